#include "win32/world.h"

#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "archive/os/os.h"
#include "draft/draft.h"
#include "win32/handles.h"
#include "win32/print_slip.h"
#include "win32/program_folder.h"
#include "win32/shell_paths.h"
#include "win32/wide.h"

namespace win32 {
namespace {

// The shell's calls, made on the work's thread. Neither has an owner
// window: the window belongs to another thread.
class ShellOutside final : public dialog::Outside {
public:
    void Open(const std::filesystem::path& path) override
    {
        // The thread ends soon after: the shell finishes its work before
        // it returns rather than on a thread that is gone.
        const std::wstring file = ShellPath(path.u16string());
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOASYNC;
        info.lpVerb = L"open";
        info.lpFile = file.c_str();
        info.nShow = SW_SHOW;
        (void)ShellExecuteExW(&info);
    }

    std::error_code Delete(const std::filesystem::path& path, Removal how) override
    {
        if (how == Removal::ForGood)
            return DeleteFileW(archive::os::LongForm(path).c_str()) ? std::error_code() : archive::os::LastError();
        // Into the recycle bin, so that it can be taken back. Only a fixed
        // disk has one: the shell would delete a file on a share or a
        // memory stick for good, saying nothing.
        if (!OnDiskWithRecycleBin(path.u16string()))
            return std::make_error_code(std::errc::operation_not_supported);
        std::wstring from = path.native();
        from.push_back(L'\0');  // a list of names, ended by an empty one
        SHFILEOPSTRUCTW op{};
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
        const int result = SHFileOperationW(&op);
        if (result == 0 && !op.fAnyOperationsAborted)
            return {};
        // Its results below 0x71 are Win32 errors; the rest its own.
        return result != 0 && result < 0x71 ? archive::os::Win32Error(static_cast<DWORD>(result))
                                            : std::make_error_code(std::errc::io_error);
    }
};

// What the work's thread is given: its work and the shell's calls. Owned by
// that thread, which a program that ends may leave behind.
struct Beside {
    std::function<void(dialog::Outside&)> work;
    ShellOutside outside;
};

// The work a click hands beside the window, on a thread of its own with the
// apartment the shell's calls (the recycle bin, opening a file) want.
DWORD WINAPI RunWork(LPVOID parameter)
{
    const std::unique_ptr<Beside> beside(static_cast<Beside*>(parameter));
    const ComApartment com;
    beside->work(beside->outside);
    return 0;
}

// Input the window drops while a click's work runs beside it: keys, mouse
// buttons and the wheel, on the client area and on the frame (the close box).
bool IsUserInput(UINT message)
{
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && message != WM_MOUSEMOVE) ||
           (message >= WM_NCLBUTTONDOWN && message <= WM_NCXBUTTONDBLCLK);
}

}  // namespace

bool DesktopWorld::KeyDown(dialog::Key key)
{
    if (key == dialog::Key::Enter)
        return false;  // the dialog knows which handler Enter caused
    return GetKeyState(key == dialog::Key::Shift ? VK_SHIFT : VK_CONTROL) < 0;
}

dialog::Screen DesktopWorld::ScreenMeasures()
{
    const WindowDC dc(m_owner);
    return {GetDeviceCaps(dc.get(), HORZRES), GetDeviceCaps(dc.get(), VERTRES), GetDeviceCaps(dc.get(), LOGPIXELSY)};
}

dialog::Answer DesktopWorld::Ask(std::u16string_view caption, std::u16string_view text, dialog::Buttons buttons)
{
    const int answer = MessageBoxW(m_owner, Wide(text).c_str(), Wide(caption).c_str(),
                                   buttons == dialog::Buttons::YesNo ? MB_YESNO | MB_DEFBUTTON2 : MB_OK);
    switch (answer) {
    case IDOK: return dialog::Answer::Ok;
    case IDYES: return dialog::Answer::Yes;
    case IDNO: return dialog::Answer::No;
    default: return dialog::Answer::Closed;
    }
}

std::optional<dialog::SaveChoice> DesktopWorld::AskSavePath(const dialog::SaveChoice& proposed,
                                                            const std::vector<dialog::FileFilter>& filters)
{
    std::wstring filter;
    for (const dialog::FileFilter& f : filters) {
        filter += Wide(f.name) + L" (" + Wide(f.pattern) + L")";
        filter += L'\0';
        filter += Wide(f.pattern);
        filter += L'\0';
    }
    std::wstring file(32768, L'\0');
    // A full path opens the dialog in its folder with its name typed.
    Wide(proposed.path).copy(file.data(), std::min<std::size_t>(proposed.path.size(), file.size() - 1));
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = m_owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = static_cast<DWORD>(std::min(proposed.filter, filters.size() - 1) + 1);
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    // No "must exist": a report is a new file more often than not. No
    // default extension: the dialog adds the chosen type's from the name.
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&ofn))
        return std::nullopt;
    return dialog::SaveChoice{U16(file.c_str()), ofn.nFilterIndex >= 1 ? ofn.nFilterIndex - 1 : 0};
}

void DesktopWorld::Await(const std::function<void(dialog::Outside&)>& work, const Tick& tick)
{
    auto beside = std::make_unique<Beside>(Beside{work, {}});
    const HANDLE thread = CreateThread(nullptr, 0, RunWork, beside.get(), 0, nullptr);
    if (thread == nullptr) {
        // No thread to be had: done here, as it would be beside.
        beside->work(beside->outside);
        return;
    }
    (void)beside.release();  // the thread's now
    // The window's own loop goes on meanwhile, so it draws itself and
    // answers the system; the user's input is dropped.
    m_working = thread;
    m_started = GetTickCount64();
    m_tick = &tick;
    std::optional<WPARAM> quit;
    for (;;) {
        const DWORD woke = MsgWaitForMultipleObjectsEx(1, &thread, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0)
            break;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                quit = message.wParam;
            else if (!IsUserInput(message.message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        const bool overdue = tick(std::chrono::milliseconds(static_cast<long long>(GetTickCount64() - m_started)));
        // Asked to end: not before the work is back, unless a folder that
        // does not answer keeps it past its deadline.
        if (quit && overdue && WaitForSingleObject(thread, 0) != WAIT_OBJECT_0)
            ExitProcess(static_cast<UINT>(*quit));
    }
    CloseHandle(thread);
    m_working = nullptr;
    m_tick = nullptr;
    if (quit)
        PostQuitMessage(static_cast<int>(*quit));
}

void DesktopWorld::FinishBeforeSessionEnds()
{
    if (m_working == nullptr)
        return;
    while (WaitForSingleObject(m_working, 50) == WAIT_TIMEOUT)
        if ((*m_tick)(std::chrono::milliseconds(static_cast<long long>(GetTickCount64() - m_started))))
            return;
}

std::filesystem::path DesktopWorld::ProgramPath()
{
    return ProgramFilePath();
}

std::unique_ptr<slip::Printer> DesktopWorld::AskPrinter(std::u16string_view documentName)
{
    return AskSlipPrinter(m_owner, documentName);
}

archive::Moment DesktopWorld::Now()
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute};
}

std::filesystem::path DesktopWorld::DraftFolder()
{
    return draft::StateFolder();
}

}  // namespace win32
