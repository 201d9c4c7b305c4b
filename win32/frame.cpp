#include "win32/frame.h"

#include <commctrl.h>
#include <windowsx.h>

#include "dialog/till_dialog.h"
#include "win32/handles.h"
#include "win32/world.h"

namespace win32 {

// The controls, the world and the dialog, handed to the dialog procedure
// on creation and kept in the window's user data.
struct Sheet::Session {
    WindowControls controls;
    DesktopWorld desktop;
    dialog::World* given;  // the world the dialog asks instead of the desktop
    std::unique_ptr<dialog::Dialog> dialog;

    dialog::World& World() { return given ? *given : desktop; }
};

namespace {

using Session = Sheet::Session;

constexpr int kDialogResource = 102;

// Hands a message to a typed handler and returns its result the way a
// dialog procedure must (windowsx.h's crackers).
#define NUMORA_HANDLE_DLGMSG(hwnd, message, fn) \
    case (message): return SetDlgMsgResult((hwnd), (message), HANDLE_##message((hwnd), (wParam), (lParam), (fn)))

INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, lParam);
        auto* session = reinterpret_cast<Session*>(lParam);
        session->controls.Attach(hwnd, session->dialog.get());
        session->desktop.SetOwner(hwnd);
    }
    auto* session = reinterpret_cast<Session*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (session == nullptr)
        return FALSE;
    WindowControls& controls = session->controls;
    if (controls.KeepsFocusPlace(message)) {
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 0);
        return TRUE;
    }
    const auto onInit = [&](HWND h, HWND f, LPARAM l) { return controls.OnInitDialog(h, f, l); };
    const auto onCommand = [&](HWND h, int id, HWND c, UINT code) { controls.OnCommand(h, id, c, code); };
    const auto onColor = [&](HWND h, HDC dc, HWND c, int type) { return controls.OnCtlColor(h, dc, c, type); };
    switch (message) {
        NUMORA_HANDLE_DLGMSG(hwnd, WM_INITDIALOG, onInit);
        NUMORA_HANDLE_DLGMSG(hwnd, WM_COMMAND, onCommand);
        NUMORA_HANDLE_DLGMSG(hwnd, WM_CTLCOLOREDIT, onColor);
        NUMORA_HANDLE_DLGMSG(hwnd, WM_CTLCOLORSTATIC, onColor);
    // MinGW's cracker for this one narrows the icon handle to 32 bits.
    case WM_QUERYDRAGICON: return reinterpret_cast<INT_PTR>(controls.OnQueryDragIcon(hwnd));
    case WM_PAINT: return controls.OnPaintIconic() ? TRUE : FALSE;
    case WM_SETCURSOR:
        if (!controls.OnSetCursor())
            return FALSE;
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, TRUE);
        return TRUE;
    case WM_QUERYENDSESSION:
        // The session may end: the sheet's draft is written now and kept,
        // and a close that follows is no closing.
        session->dialog->OnSessionEnding(true);
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, TRUE);
        return TRUE;
    case WM_ENDSESSION:
        // Windows may end the program once this returns: a record being
        // written is finished first. FALSE: the session goes on after all.
        if (wParam)
            session->desktop.FinishBeforeSessionEnds();
        session->dialog->OnSessionEnding(wParam != FALSE);
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 0);
        return TRUE;
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
    case WM_THEMECHANGED: controls.OnColoursChanged(message); return FALSE;  // the dialog manager sees them too
    default: return FALSE;
    }
}

#undef NUMORA_HANDLE_DLGMSG

}  // namespace

Sheet::Sheet(HINSTANCE instance, const dialog::Template& resource, const MakeDialog& make,
             const DesktopColours& colours, dialog::World* world)
{
    const INITCOMMONCONTROLSEX common{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&common);
    m_session.reset(new Session{WindowControls(instance, resource, colours), DesktopWorld(), world, nullptr});
    m_session->dialog = make(m_session->controls, m_session->World());
    // Modeless, run by a loop of our own as an application framework's
    // modal dialog is, rather than DialogBoxParamW's: Wine's shows the
    // window "normal" once its queue first runs empty, which undoes the
    // maximising done at initialisation. There is no owner window to disable.
    m_window = CreateDialogParamW(instance, MAKEINTRESOURCEW(kDialogResource), nullptr, DialogProc,
                                  reinterpret_cast<LPARAM>(m_session.get()));
}

Sheet::~Sheet()
{
    if (m_window != nullptr)
        DestroyWindow(m_window);
}

dialog::Dialog& Sheet::Dialog() const
{
    return *m_session->dialog;
}

bool Sheet::Ended() const
{
    return m_session->controls.Ended();
}

void Sheet::Pass(MSG& message)
{
    if (!m_session->controls.TakesKey(message) && !IsDialogMessageW(m_window, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

int RunDialog(HINSTANCE instance, const dialog::Template& resource, const MakeDialog& make,
              const DesktopColours& colours)
{
    // The save dialog and the message boxes want COM in a single-threaded
    // apartment on this thread.
    const ComApartment com;
    Sheet sheet(instance, resource, make, colours);
    if (sheet.Window() == nullptr)
        return 0;
    MSG message;
    while (!sheet.Ended() && GetMessageW(&message, nullptr, 0, 0) > 0)
        sheet.Pass(message);
    return 0;
}

int RunTill(HINSTANCE instance, const dialog::TillEdition& edition)
{
    return RunDialog(instance, edition.resource(), [&](dialog::Controls& frame, dialog::World& world) {
        return std::make_unique<till::TillDialog>(frame, world, edition);
    });
}

int RunBasic(HINSTANCE instance, const basic::BasicEdition& edition)
{
    return RunDialog(instance, edition.resource(), [&](dialog::Controls& frame, dialog::World& world) {
        return std::make_unique<basic::BasicDialog>(frame, world, edition);
    });
}

}  // namespace win32
