// Another process holding a file open, as a spreadsheet or a viewer does on
// a till computer, for the Windows file tests:
//
//   hold_file <mode> <file>
//
// modes: "exclusive" (no sharing at all), "deny-write" (others may only
// read), "share-all" (reads and lets others read and write), "lock-end"
// (shares everything, but locks the bytes past the file's end).
// Writes one byte to standard output once the file is held, then holds it
// until standard input is closed.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3)
        return 2;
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
    char byte;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &n, nullptr) && n != 0) {
    }
    CloseHandle(file);
    return 0;
}
