// Another process holding a file open, as a spreadsheet or a viewer does on
// a till computer, for the Windows file tests:
//
//   hold_file <mode> <file> [milliseconds]
//
// modes: "exclusive" (no sharing at all), "deny-write" (others may only
// read), "share-all" (reads and lets others read and write), "lock-end"
// (shares everything, but locks the bytes past the file's end).
// Writes one byte to standard output once the file is held, then holds it
// until standard input is closed. Given milliseconds, it lets the file go
// by itself after that long, as a user closing the spreadsheet while the
// till waits, and never reads standard input; it writes a second byte just
// before it lets go, so that what is seen before that byte was seen while
// the file was held.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <cwctype>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3 && argc != 4)
        return 2;
    DWORD holdFor = 0;
    if (argc == 4) {
        wchar_t* end = nullptr;
        const unsigned long ms = std::wcstoul(argv[3], &end, 10);
        if (!std::iswdigit(argv[3][0]) || *end != L'\0' || ms >= INFINITE)
            return 2;
        holdFor = static_cast<DWORD>(ms);
    }
    const wchar_t* mode = argv[1];
    const DWORD access = GENERIC_READ;
    DWORD share = 0;
    if (std::wcscmp(mode, L"deny-write") == 0) {
        share = FILE_SHARE_READ;
    } else if (std::wcscmp(mode, L"share-all") == 0) {
        share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    } else if (std::wcscmp(mode, L"lock-end") == 0) {
        // Reading is access enough to lock; it leaves the file open to writers.
        share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    } else if (std::wcscmp(mode, L"exclusive") != 0) {
        return 2;
    }
    const HANDLE file = CreateFileW(argv[2], access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    if (std::wcscmp(mode, L"lock-end") == 0) {
        LARGE_INTEGER size{};
        GetFileSizeEx(file, &size);
        OVERLAPPED at{};
        at.Offset = size.LowPart;
        at.OffsetHigh = static_cast<DWORD>(size.HighPart);
        if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1u << 20, 0, &at))
            return 1;
    }
    DWORD n = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "h", 1, &n, nullptr);
    if (argc == 4) {
        Sleep(holdFor);
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "r", 1, &n, nullptr);
    } else {
        char byte;
        while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &n, nullptr) && n != 0) {
        }
    }
    CloseHandle(file);
    return 0;
}
