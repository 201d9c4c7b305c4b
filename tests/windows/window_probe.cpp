// Where a program's window stands, for the black-box tests:
//
//   window_probe <title> [id...]
//
// Prints the place of the top-level window with that title and whether it is
// maximised, then exits 0 when it is maximised and covers the whole screen,
// 1 when it does not, 2 when there is no such window. Each control id named
// after the title gets a line of its own: the id, its inside on the screen
// (left, top, right, bottom) and its text.
//
//   window_probe --answers <title> <milliseconds>
//
// Asks the window WM_NULL every 100 ms for that long, as Windows asks before
// it calls a window not responding, and prints the longest it took to
// answer; exits 0 when every answer came within a second, 1 when not.
// Windows greys out a window after 5 s without an answer, and a wait for a
// file on the window's thread would keep it from answering for as long as
// the wait (5 s for a held archive): a second tells the two apart, and a
// busy machine's late turn of a few hundred milliseconds is neither.
//
//   window_probe --terminate <title>
//
// Ends every process that shows a top-level window with that title by
// TerminateProcess, as Task Manager's "End task" does when a program does
// not answer: no message reaches it first. Exits 0 once they are gone, 2
// when there was none.
//
//   window_probe --quit <title>
//
// Posts WM_QUIT to the thread of the window, as a program told to end is.
//
//   window_probe --end-session <title>
//
// Tells the window the session ends, as Windows does at a logoff
// (WM_QUERYENDSESSION, then WM_ENDSESSION), and prints how long the window
// took to return from WM_ENDSESSION, after which Windows may end it.
//
//   window_probe --char <hex>
//
// Hands the control that has the focus in the foreground window one typed
// character (WM_CHAR with the UTF-16 unit given in hex), as a keyboard
// layout that has it would: for characters xdotool cannot type reliably.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <vector>

namespace {

int Answers(HWND window, DWORD during)
{
    constexpr UINT kPatience = 1000;
    const ULONGLONG end = GetTickCount64() + during;
    ULONGLONG longest = 0;
    int asked = 0, late = 0;
    while (GetTickCount64() < end) {
        const ULONGLONG start = GetTickCount64();
        DWORD_PTR result = 0;
        // Waits for the answer however long it takes, so the time is its own.
        if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result) == 0 && !IsWindow(window))
            break;
        const ULONGLONG took = GetTickCount64() - start;
        longest = took > longest ? took : longest;
        late += took > kPatience ? 1 : 0;
        ++asked;
        Sleep(100);
    }
    std::printf("asked %d times; longest answer %llu ms; %d later than %u ms\n", asked, longest, late, kPatience);
    return late == 0 && asked > 0 ? 0 : 1;
}

struct Search {
    const wchar_t* title;
    std::vector<DWORD> processes;
};

BOOL CALLBACK FoundWindow(HWND window, LPARAM search)
{
    auto* s = reinterpret_cast<Search*>(search);
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    DWORD process = 0;
    if (std::wcscmp(title, s->title) == 0 && GetWindowThreadProcessId(window, &process) != 0)
        s->processes.push_back(process);
    return TRUE;
}

int Terminate(const wchar_t* title)
{
    Search search{title, {}};
    EnumWindows(FoundWindow, reinterpret_cast<LPARAM>(&search));
    if (search.processes.empty())
        return 2;
    for (const DWORD id : search.processes) {
        const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
        if (process == nullptr)
            return 1;
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 10000);
        CloseHandle(process);
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && std::wcscmp(argv[1], L"--char") == 0) {
        const HWND window = GetForegroundWindow();
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        if (window == nullptr || !GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ||
            info.hwndFocus == nullptr) {
            std::printf("no window or no focus\n");
            return 2;
        }
        SendMessageW(info.hwndFocus, WM_CHAR, static_cast<WPARAM>(std::wcstoul(argv[2], nullptr, 16)), 1);
        return 0;
    }
    if (argc == 3 && std::wcscmp(argv[1], L"--terminate") == 0)
        return Terminate(argv[2]);
    if (argc == 3 && (std::wcscmp(argv[1], L"--quit") == 0 || std::wcscmp(argv[1], L"--end-session") == 0)) {
        const HWND window = FindWindowW(nullptr, argv[2]);
        if (window == nullptr) {
            std::printf("no window\n");
            return 2;
        }
        if (std::wcscmp(argv[1], L"--quit") == 0)
            return PostThreadMessageW(GetWindowThreadProcessId(window, nullptr), WM_QUIT, 0, 0) ? 0 : 1;
        DWORD_PTR result = 0;
        SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 30000, &result);
        const ULONGLONG start = GetTickCount64();
        const bool answered = SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, 30000, &result) != 0;
        std::printf("%llu\n", GetTickCount64() - start);
        return answered ? 0 : 1;
    }
    if (argc == 4 && std::wcscmp(argv[1], L"--answers") == 0) {
        const HWND window = FindWindowW(nullptr, argv[2]);
        if (window == nullptr) {
            std::printf("no window\n");
            return 2;
        }
        return Answers(window, static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)));
    }
    if (argc < 2)
        return 2;
    const HWND window = FindWindowW(nullptr, argv[1]);
    if (window == nullptr) {
        std::printf("no window\n");
        return 2;
    }
    RECT r{};
    GetWindowRect(window, &r);
    const bool maximised = IsZoomed(window) != FALSE;
    const int W = GetSystemMetrics(SM_CXSCREEN);
    const int H = GetSystemMetrics(SM_CYSCREEN);
    std::printf("window %ld,%ld %ldx%ld %s; screen %dx%d\n", r.left, r.top, r.right - r.left, r.bottom - r.top,
                maximised ? "maximised" : "not maximised", W, H);
    for (int i = 2; i < argc; ++i) {
        const int id = static_cast<int>(std::wcstol(argv[i], nullptr, 10));
        const HWND control = GetDlgItem(window, id);
        RECT inside{};
        GetClientRect(control, &inside);
        MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&inside), 2);
        wchar_t text[256] = {};
        // GetWindowTextW gives no control's text across processes.
        SendMessageW(control, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
        std::printf("%d %ld %ld %ld %ld %ls\n", id, inside.left, inside.top, inside.right, inside.bottom, text);
    }
    const bool whole = r.left == 0 && r.top == 0 && r.right == W && r.bottom == H;
    return maximised && whole ? 0 : 1;
}
