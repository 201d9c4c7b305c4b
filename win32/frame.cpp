#include "win32/frame.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <windowsx.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "archive/os/os.h"
#include "dialog/field_colours.h"
#include "dialog/till_dialog.h"
#include "draft/draft.h"
#include "win32/handles.h"
#include "win32/program_folder.h"

namespace win32 {
namespace {

constexpr int kDialogResource = 102;
constexpr int kIconResource = 128;

std::wstring Wide(std::u16string_view text)
{
    return std::wstring(text.begin(), text.end());
}
std::u16string U16(std::wstring_view text)
{
    return std::u16string(text.begin(), text.end());
}

// Whether the recycle bin can take a file at `path`: it lies on a fixed disk
// of this computer, reached by a drive letter.
bool OnDiskWithRecycleBin(std::u16string_view path)
{
    wchar_t full[MAX_PATH];
    if (GetFullPathNameW(Wide(path).c_str(), MAX_PATH, full, nullptr) == 0 || full[0] == L'\\' || full[1] != L':')
        return false;
    const wchar_t root[] = {full[0], L':', L'\\', L'\0'};
    return GetDriveTypeW(root) == DRIVE_FIXED;
}

// Called by EnumFontFamiliesExW for a family it found: one is enough. A
// CALLBACK function, not a lambda: on 32-bit Windows the system calls it
// with the stdcall convention.
int CALLBACK FoundFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

// Whether a font family of that name is installed.
bool FaceInstalled(HDC dc, std::u16string_view face)
{
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    const std::wstring name = Wide(face.substr(0, LF_FACESIZE - 1));
    name.copy(wanted.lfFaceName, name.size());
    bool found = false;
    EnumFontFamiliesExW(dc, &wanted, FoundFace, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

dialog::Rgb Rgb(COLORREF colour)
{
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

class SystemDesktopColours final : public DesktopColours {
public:
    COLORREF SystemColour(int index) const override { return GetSysColor(index); }
    bool HighContrast() const override
    {
        HIGHCONTRASTW hc{};
        hc.cbSize = sizeof hc;
        return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON);
    }
};

// A solid brush of the colour last asked for, made again when it changes.
class SolidBrush {
public:
    HBRUSH Of(COLORREF colour)
    {
        if (!m_brush || colour != m_colour) {
            m_brush.reset(CreateSolidBrush(colour));
            m_colour = colour;
        }
        return m_brush.get();
    }

private:
    unique_hbrush m_brush;
    COLORREF m_colour = 0;
};

// A static of the frame's own, outside the template: the line that says
// what a click waits for.
constexpr int kWaitingLine = 2000;

// Input the window drops while a click's work runs beside it: keys, mouse
// buttons and the wheel, on the client area and on the frame (the close box).
bool IsUserInput(UINT message)
{
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && message != WM_MOUSEMOVE) ||
           (message >= WM_NCLBUTTONDOWN && message <= WM_NCXBUTTONDBLCLK);
}

// The work a click hands beside the window, on a thread of its own with the
// apartment the shell's calls (the recycle bin, opening a file) want.
DWORD WINAPI RunWork(LPVOID work)
{
    const ComApartment com;
    (*static_cast<const std::function<void()>*>(work))();
    return 0;
}

class Frame final : public dialog::Controls, public dialog::World {
public:
    Frame(HINSTANCE instance, const dialog::Template& resource, const DesktopColours& colours)
        : m_instance(instance), m_resource(resource), m_colours(colours)
    {
    }

    void Attach(HWND window, dialog::Dialog* dlg)
    {
        m_hwnd = window;
        m_dialog = dlg;
    }
    [[nodiscard]] dialog::Dialog& Dialog() const { return *m_dialog; }
    [[nodiscard]] bool Ended() const { return m_ended; }

    // --- Messages of the dialog procedure -------------------------------------

    BOOL OnInitDialog(HWND, HWND, LPARAM)
    {
        m_hIcon = LoadIconW(m_instance, MAKEINTRESOURCEW(kIconResource));
        SendMessageW(m_hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
        SendMessageW(m_hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
        // The visible buttons say when they take the focus, as the edits do.
        for (const dialog::Control& c : m_resource.controls) {
            if (c.kind == dialog::Kind::Button && !c.Has(dialog::kHidden)) {
                const HWND button = Item(c.id);
                SetWindowLongPtrW(button, GWL_STYLE, GetWindowLongPtrW(button, GWL_STYLE) | BS_NOTIFY);
            }
        }
        // A click into an edit is told once the edit has placed its caret.
        for (const dialog::Control& c : m_resource.controls)
            if (c.kind == dialog::Kind::Edit)
                SetWindowSubclass(Item(c.id), EditClicks, static_cast<UINT_PTR>(c.id),
                                  reinterpret_cast<DWORD_PTR>(this));
        m_line = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, m_hwnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kWaitingLine)), m_instance, nullptr);
        // The focus always shows, also when the program was started with the
        // mouse: Windows hides focus frames until a key is pressed.
        SendMessageW(m_hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
        // TRUE: the dialog manager puts the focus on the first tab stop.
        return m_dialog->OnInitDialog() ? TRUE : FALSE;
    }

    static LRESULT CALLBACK EditClicks(HWND edit, UINT message, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR self)
    {
        const LRESULT result = DefSubclassProc(edit, message, w, l);
        if (message == WM_LBUTTONUP)
            reinterpret_cast<Frame*>(self)->m_dialog->Command(static_cast<int>(id), dialog::Notification::ClickedInto);
        else if (message == WM_NCDESTROY)
            RemoveWindowSubclass(edit, EditClicks, id);
        return result;
    }

    void OnCommand(HWND, int id, HWND control, UINT code)
    {
        if (id == IDCANCEL && control == nullptr) {
            // Esc, the close box, Alt+F4; never in the middle of a click's
            // work. Once the session is ending a close is not the user's.
            if (m_ended || m_busy)
                return;
            m_ended = true;
            if (!m_sessionEnding)
                m_dialog->OnEnd(dialog::Dialog::End::Closed);
            return;
        }
        const dialog::Control* c = m_resource.Find(id);
        if (c == nullptr)
            return;
        switch (code) {
        case EN_SETFOCUS:
        case BN_SETFOCUS: m_dialog->Command(id, dialog::Notification::SetFocus); return;
        case EN_CHANGE: m_dialog->Command(id, dialog::Notification::Change); return;
        case EN_KILLFOCUS: m_dialog->Command(id, dialog::Notification::KillFocus); return;
        case BN_CLICKED:
            if (c->kind == dialog::Kind::Button)
                m_dialog->Command(id, dialog::Notification::Clicked);
            return;
        default: return;
        }
    }

    // The count, row-value and total fields write on the desktop's own
    // background in the colour the sheet's rule picks for it (the blue where
    // it reads); everything else keeps the defaults.
    HBRUSH OnCtlColor(HWND, HDC dc, HWND control, int type)
    {
        if (control == m_line) {
            // The desktop's tooltip pair, which reads in every theme.
            SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
            SetBkColor(dc, GetSysColor(COLOR_INFOBK));
            return m_lineBrush.Of(GetSysColor(COLOR_INFOBK));
        }
        if (!dialog::BlueText(GetDlgCtrlID(control)))
            return nullptr;
        // A read-only edit asks as a static does and is drawn on the face
        // colour, whose text colour is the button text's.
        const bool editable = type == CTLCOLOR_EDIT;
        const COLORREF background = m_colours.SystemColour(editable ? COLOR_WINDOW : COLOR_BTNFACE);
        const COLORREF text = m_colours.SystemColour(editable ? COLOR_WINDOWTEXT : COLOR_BTNTEXT);
        const dialog::Rgb chosen = dialog::SheetFieldText(Rgb(background), Rgb(text), m_colours.HighContrast());
        SetTextColor(dc, RGB(chosen.r, chosen.g, chosen.b));
        SetBkColor(dc, background);
        return (editable ? m_editBrush : m_readOnlyBrush).Of(background);
    }

    // The desktop's colours or High Contrast changed: every control asks
    // for its colours again as it is drawn afresh; texts and focus stay.
    void OnColoursChanged(UINT message)
    {
        // The controls are told too, as top-level windows pass it on.
        if (message == WM_SYSCOLORCHANGE)
            for (HWND child = GetWindow(m_hwnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
                SendMessageW(child, WM_SYSCOLORCHANGE, 0, 0);
        RedrawWindow(m_hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }

    // Minimised: the program icon in the middle of the iconic window.
    bool OnPaintIconic()
    {
        if (!IsIconic(m_hwnd))
            return false;
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(m_hwnd, &paint);
        SendMessageW(m_hwnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        RECT client;
        GetClientRect(m_hwnd, &client);
        const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
        DrawIcon(dc, x, y, m_hIcon);
        EndPaint(m_hwnd, &paint);
        return true;
    }

    HICON OnQueryDragIcon(HWND) { return m_hIcon; }

    // The session is ending (WM_QUERYENDSESSION, then WM_ENDSESSION), or its
    // end was called off: the sheet's draft is written at once and kept,
    // since the process may be stopped at any moment after.
    void OnSessionEnding(bool ending)
    {
        m_sessionEnding = ending;
        if (ending)
            m_dialog->OnEnd(dialog::Dialog::End::SessionEnding);
    }

    // The busy cursor stays over the window while a click waits.
    bool OnSetCursor() const
    {
        if (!m_waitCursor)
            return false;
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return true;
    }

    // Enter and Tab pressed in the window or one of its controls go to the
    // dialog, not to the dialog manager. Answers whether the message was taken.
    bool TakesKey(const MSG& message)
    {
        if (message.message != WM_KEYDOWN || (message.wParam != VK_RETURN && message.wParam != VK_TAB) ||
            (message.hwnd != m_hwnd && !IsChild(m_hwnd, message.hwnd)))
            return false;
        m_dialog->OnKey(message.wParam == VK_RETURN ? dialog::NavKey::Enter : dialog::NavKey::Tab,
                        {GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0});
        return true;
    }

    // While the focus rests on the window at a disabled button's place, the
    // dialog manager must not hand it to a control. Answers whether the
    // message was taken.
    bool KeepsFocusPlace(UINT message) const { return message == WM_SETFOCUS && m_dialog->FocusParked(); }

    // --- The controls, by id ------------------------------------------------

    std::u16string Text(int id) const override
    {
        const HWND control = Item(id);
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
        return U16(text);
    }
    void SetText(int id, std::u16string_view text, dialog::Selection selection) override
    {
        const HWND control = Item(id);
        SetWindowTextW(control, Wide(text).c_str());
        const dialog::Control* c = m_resource.Find(id);
        if (c != nullptr && c->kind == dialog::Kind::Edit)
            SendMessageW(control, EM_SETSEL, WPARAM(selection.start), LPARAM(selection.end));
    }
    dialog::Selection Selected(int id) const override
    {
        DWORD start = 0, end = 0;
        SendMessageW(Item(id), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {static_cast<int>(start), static_cast<int>(end)};
    }

    void Enable(int id, bool enabled) override { EnableWindow(Item(id), enabled ? TRUE : FALSE); }
    bool IsEnabled(int id) const override { return IsWindowEnabled(Item(id)) != FALSE; }

    int Focus() const override
    {
        const HWND focus = GetFocus();
        return focus != nullptr && IsChild(m_hwnd, focus) ? GetDlgCtrlID(focus) : 0;
    }
    void SetFocus(int id, bool selectAll) override
    {
        if (id == 0) {
            ::SetFocus(m_hwnd);
            return;
        }
        // As Tab moves it: an edit's text selected, the default button kept right.
        if (selectAll)
            SendMessageW(m_hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(id)), TRUE);
        else
            ::SetFocus(Item(id));
    }

    void Place(const dialog::layout::Geometry& g) override
    {
        ShowWindow(m_hwnd, SW_SHOWMAXIMIZED);
        const WindowDC dc(m_hwnd);
        const std::wstring face = Wide(dialog::layout::InstalledFace(
            g.face, [&](std::u16string_view name) { return FaceInstalled(dc.get(), name); }));
        const auto font = [&](int pixels) {
            return unique_hfont(CreateFontW(-pixels, 0, 0, 0, g.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                            DEFAULT_CHARSET, OUT_CHARACTER_PRECIS, CLIP_CHARACTER_PRECIS,
                                            DEFAULT_QUALITY, 0, face.c_str()));
        };
        m_fontLarge = font(g.largeFontPx);
        if (g.smallFontPx > 0)
            m_fontSmall = font(g.smallFontPx);
        MoveWindow(m_hwnd, g.window.x, g.window.y, g.window.width, g.window.height, TRUE);
        for (const dialog::layout::Placement& p : g.controls) {
            const HWND control = Item(p.id);
            const HFONT f = p.smallFont ? m_fontSmall.get() : m_fontLarge.get();
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE);
            MoveWindow(control, p.rect.x, p.rect.y, p.rect.width, p.rect.height, TRUE);
        }
        // A control moved while the window shows may keep the pixels of its
        // old place (Wine keeps a label's old corner blank): all drawn afresh.
        RedrawWindow(m_hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    void Invalidate() override { InvalidateRect(m_hwnd, nullptr, TRUE); }

    // --- The world outside the window ---------------------------------------

    bool KeyDown(dialog::Key key) override
    {
        if (key == dialog::Key::Enter)
            return false;  // the dialog knows which handler Enter caused
        return GetKeyState(key == dialog::Key::Shift ? VK_SHIFT : VK_CONTROL) < 0;
    }

    dialog::Screen ScreenMeasures() override
    {
        const WindowDC dc(m_hwnd);
        return {GetDeviceCaps(dc.get(), HORZRES), GetDeviceCaps(dc.get(), VERTRES),
                GetDeviceCaps(dc.get(), LOGPIXELSY)};
    }

    dialog::Answer Ask(std::u16string_view caption, std::u16string_view text, dialog::Buttons buttons) override
    {
        const int answer = MessageBoxW(m_hwnd, Wide(text).c_str(), Wide(caption).c_str(),
                                       buttons == dialog::Buttons::YesNo ? MB_YESNO | MB_DEFBUTTON2 : MB_OK);
        switch (answer) {
        case IDOK: return dialog::Answer::Ok;
        case IDYES: return dialog::Answer::Yes;
        case IDNO: return dialog::Answer::No;
        default: return dialog::Answer::Closed;
        }
    }

    std::optional<dialog::SaveChoice> AskSavePath(const dialog::SaveChoice& proposed,
                                                  const std::vector<dialog::FileFilter>& filters) override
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
        ofn.hwndOwner = m_hwnd;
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

    void Await(const dialog::Errand& errand, const std::function<void()>& work) override
    {
        const HANDLE thread = CreateThread(nullptr, 0, RunWork, const_cast<std::function<void()>*>(&work), 0, nullptr);
        if (thread == nullptr) {
            work();  // no thread to be had: done here, as it would be beside
            return;
        }
        // The window's own loop goes on meanwhile, so it draws itself and
        // answers the system; the user's input is dropped.
        m_busy = true;
        const ULONGLONG start = GetTickCount64();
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
            const dialog::Errand::Shown shown =
                errand.At(std::chrono::milliseconds(static_cast<long long>(GetTickCount64() - start)));
            if (shown.busy && !m_waitCursor) {
                m_waitCursor = true;
                SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            }
            ShowLine(shown.line);
        }
        CloseHandle(thread);
        m_busy = false;
        ShowLine({});
        if (m_waitCursor) {
            m_waitCursor = false;
            SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        }
        if (quit)
            PostQuitMessage(static_cast<int>(*quit));
    }

    void Open(std::u16string_view path) override
    {
        ShellExecuteW(nullptr, L"open", Wide(path).c_str(), nullptr, nullptr, SW_SHOW);
    }

    std::error_code Delete(std::u16string_view path, Removal how) override
    {
        if (how == Removal::ForGood)
            return DeleteFileW(Wide(path).c_str()) ? std::error_code() : archive::os::LastError();
        // Into the recycle bin, so that it can be taken back. Only a fixed
        // disk has one: the shell would delete a file on a share or a
        // memory stick for good, saying nothing.
        if (!OnDiskWithRecycleBin(path))
            return std::make_error_code(std::errc::operation_not_supported);
        std::wstring from = Wide(path);
        from.push_back(L'\0');  // a list of names, ended by an empty one
        SHFILEOPSTRUCTW op{};
        op.hwnd = m_hwnd;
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

    std::u16string ProgramPath() override { return ProgramFilePath(); }
    std::filesystem::path DraftFolder() override { return draft::StateFolder(); }
    void ShowNotice(std::u16string_view line) override { ShowLine(std::u16string(line)); }

    archive::Moment Now() override
    {
        SYSTEMTIME t;
        GetLocalTime(&t);
        return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute};
    }

private:
    [[nodiscard]] HWND Item(int id) const { return GetDlgItem(m_hwnd, id); }

    // Shows `line` across the foot of the window, or hides it when empty.
    void ShowLine(const std::u16string& line)
    {
        if (line.empty()) {
            if (IsWindowVisible(m_line))
                ShowWindow(m_line, SW_HIDE);
            return;
        }
        const std::wstring text = Wide(line);
        if (text != m_lineText) {
            m_lineText = text;
            SetWindowTextW(m_line, text.c_str());
        }
        RECT client;
        GetClientRect(m_hwnd, &client);
        const HFONT font = m_fontSmall ? m_fontSmall.get() : m_fontLarge.get();
        SendMessageW(m_line, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        RECT needed{0, 0, client.right, 0};
        {
            const WindowDC dc(m_line);
            const HGDIOBJ was =
                SelectObject(dc.get(), font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
            DrawTextW(dc.get(), text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            SelectObject(dc.get(), was);
        }
        const int height = needed.bottom - needed.top;
        SetWindowPos(m_line, HWND_TOP, 0, client.bottom - height, client.right, height, SWP_SHOWWINDOW);
    }

    HINSTANCE m_instance;
    const dialog::Template& m_resource;
    const DesktopColours& m_colours;
    SolidBrush m_editBrush, m_readOnlyBrush;
    HWND m_hwnd = nullptr;
    dialog::Dialog* m_dialog = nullptr;
    HICON m_hIcon = nullptr;  // a resource icon: shared, never destroyed
    unique_hfont m_fontLarge, m_fontSmall;
    bool m_ended = false;
    HWND m_line = nullptr;  // the waiting line
    std::wstring m_lineText;
    SolidBrush m_lineBrush;
    bool m_busy = false;        // a click's work runs beside the window
    bool m_waitCursor = false;  // and has been long enough for the busy cursor
    bool m_sessionEnding = false;
};

// The frame and its dialog, handed to the dialog procedure on creation and
// kept in the window's user data.
struct Session {
    Frame frame;
    std::unique_ptr<dialog::Dialog> dialog;
};

// Hands a message to a typed handler and returns its result the way a
// dialog procedure must (windowsx.h's crackers).
#define NUMORA_HANDLE_DLGMSG(hwnd, message, fn) \
    case (message): return SetDlgMsgResult((hwnd), (message), HANDLE_##message((hwnd), (wParam), (lParam), (fn)))

INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, lParam);
        auto* session = reinterpret_cast<Session*>(lParam);
        session->frame.Attach(hwnd, session->dialog.get());
    }
    auto* session = reinterpret_cast<Session*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (session == nullptr)
        return FALSE;
    Frame& frame = session->frame;
    if (frame.KeepsFocusPlace(message)) {
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 0);
        return TRUE;
    }
    const auto onInit = [&](HWND h, HWND f, LPARAM l) { return frame.OnInitDialog(h, f, l); };
    const auto onCommand = [&](HWND h, int id, HWND c, UINT code) { frame.OnCommand(h, id, c, code); };
    const auto onColor = [&](HWND h, HDC dc, HWND c, int type) { return frame.OnCtlColor(h, dc, c, type); };
    switch (message) {
        NUMORA_HANDLE_DLGMSG(hwnd, WM_INITDIALOG, onInit);
        NUMORA_HANDLE_DLGMSG(hwnd, WM_COMMAND, onCommand);
        NUMORA_HANDLE_DLGMSG(hwnd, WM_CTLCOLOREDIT, onColor);
        NUMORA_HANDLE_DLGMSG(hwnd, WM_CTLCOLORSTATIC, onColor);
    // MinGW's cracker for this one narrows the icon handle to 32 bits.
    case WM_QUERYDRAGICON: return reinterpret_cast<INT_PTR>(frame.OnQueryDragIcon(hwnd));
    case WM_PAINT: return frame.OnPaintIconic() ? TRUE : FALSE;
    case WM_SETCURSOR:
        if (!frame.OnSetCursor())
            return FALSE;
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, TRUE);
        return TRUE;
    case WM_QUERYENDSESSION:
        frame.OnSessionEnding(true);
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, TRUE);  // the session may end
        return TRUE;
    case WM_ENDSESSION: frame.OnSessionEnding(wParam != FALSE); return TRUE;
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
    case WM_THEMECHANGED: frame.OnColoursChanged(message); return FALSE;  // the dialog manager sees them too
    default: return FALSE;
    }
}

#undef NUMORA_HANDLE_DLGMSG

}  // namespace

const DesktopColours& SystemColours()
{
    static const SystemDesktopColours colours;
    return colours;
}

int RunDialog(HINSTANCE instance, const dialog::Template& resource,
              const std::function<std::unique_ptr<dialog::Dialog>(dialog::Controls&, dialog::World&)>& make,
              const DesktopColours& colours)
{
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    // The shell's calls (opening a report, the recycle bin, the save
    // dialog) want COM in a single-threaded apartment on this thread.
    const ComApartment com;
    Session session{Frame(instance, resource, colours), nullptr};
    session.dialog = make(session.frame, session.frame);
    // A modal loop of our own, as an application framework's modal dialog
    // has, rather than DialogBoxParamW's: Wine's shows the window "normal"
    // once its queue first runs empty, which undoes the maximising done at
    // initialisation. There is no owner window to disable.
    const HWND window = CreateDialogParamW(instance, MAKEINTRESOURCEW(kDialogResource), nullptr, DialogProc,
                                           reinterpret_cast<LPARAM>(&session));
    if (window == nullptr)
        return 0;
    MSG message;
    while (!session.frame.Ended() && GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!session.frame.TakesKey(message) && !IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    DestroyWindow(window);
    return 0;
}

int RunTill(HINSTANCE instance, const dialog::TillEdition& edition)
{
    return RunDialog(instance, edition.resource(), [&](dialog::Controls& frame, dialog::World& world) {
        return std::make_unique<till::CDeravDlg>(frame, world, edition);
    });
}

int RunBasic(HINSTANCE instance, const basic::BasicEdition& edition)
{
    return RunDialog(instance, edition.resource(), [&](dialog::Controls& frame, dialog::World& world) {
        return std::make_unique<basic::CDeravDlg>(frame, world, edition);
    });
}

}  // namespace win32
