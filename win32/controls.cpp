#include "win32/controls.h"

#include <commctrl.h>
#include <windowsx.h>

#include "dialog/field_colours.h"
#include "win32/wide.h"

namespace win32 {
namespace {

// A static of the frame's own, outside the template: the line that says
// what a click waits for.
constexpr int kWaitingLine = 2000;
constexpr int kIconResource = 128;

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

}  // namespace

const DesktopColours& SystemColours()
{
    static const SystemDesktopColours colours;
    return colours;
}

HBRUSH SolidBrush::Of(COLORREF colour)
{
    if (!m_brush || colour != m_colour) {
        m_brush.reset(CreateSolidBrush(colour));
        m_colour = colour;
    }
    return m_brush.get();
}

BOOL WindowControls::OnInitDialog(HWND, HWND, LPARAM)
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
            SetWindowSubclass(Item(c.id), EditClicks, static_cast<UINT_PTR>(c.id), reinterpret_cast<DWORD_PTR>(this));
    m_line = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, m_hwnd,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kWaitingLine)), m_instance, nullptr);
    // The focus always shows, also when the program was started with the
    // mouse: Windows hides focus frames until a key is pressed.
    SendMessageW(m_hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    // TRUE: the dialog manager puts the focus on the first tab stop.
    return m_dialog->OnInitDialog() ? TRUE : FALSE;
}

LRESULT CALLBACK WindowControls::EditClicks(HWND edit, UINT message, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR self)
{
    const LRESULT result = DefSubclassProc(edit, message, w, l);
    if (message == WM_LBUTTONUP)
        reinterpret_cast<WindowControls*>(self)->m_dialog->Command(static_cast<int>(id),
                                                                   dialog::Notification::ClickedInto);
    else if (message == WM_NCDESTROY)
        RemoveWindowSubclass(edit, EditClicks, id);
    return result;
}

void WindowControls::OnCommand(HWND, int id, HWND control, UINT code)
{
    if (id == IDCANCEL && control == nullptr) {
        // Esc, the close box, Alt+F4: the dialog says whether now.
        m_ended = m_ended || m_dialog->OnClose();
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

HBRUSH WindowControls::OnCtlColor(HWND, HDC dc, HWND control, int type)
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

void WindowControls::OnColoursChanged(UINT message)
{
    // The controls are told too, as top-level windows pass it on.
    if (message == WM_SYSCOLORCHANGE)
        for (HWND child = GetWindow(m_hwnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
            SendMessageW(child, WM_SYSCOLORCHANGE, 0, 0);
    RedrawWindow(m_hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

bool WindowControls::OnPaintIconic()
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

bool WindowControls::OnSetCursor() const
{
    if (!m_waitCursor)
        return false;
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    return true;
}

bool WindowControls::TakesKey(const MSG& message)
{
    if (message.message != WM_KEYDOWN || (message.hwnd != m_hwnd && !IsChild(m_hwnd, message.hwnd)))
        return false;
    // Ctrl+P prints, from any control; the control never sees it (nor its
    // character), so no button is pressed. Ctrl+Alt is AltGr, which types.
    if (message.wParam == 'P' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0) {
        m_dialog->OnKey(dialog::NavKey::Print, {GetKeyState(VK_SHIFT) < 0, true});
        return true;
    }
    if (message.wParam != VK_RETURN && message.wParam != VK_TAB)
        return false;
    m_dialog->OnKey(message.wParam == VK_RETURN ? dialog::NavKey::Enter : dialog::NavKey::Tab,
                    {GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0});
    return true;
}

std::u16string WindowControls::Text(int id) const
{
    const HWND control = Item(id);
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return U16(text);
}

void WindowControls::SetText(int id, std::u16string_view text, dialog::Selection selection)
{
    const HWND control = Item(id);
    SetWindowTextW(control, Wide(text).c_str());
    const dialog::Control* c = m_resource.Find(id);
    if (c != nullptr && c->kind == dialog::Kind::Edit)
        SendMessageW(control, EM_SETSEL, WPARAM(selection.start), LPARAM(selection.end));
}

dialog::Selection WindowControls::Selected(int id) const
{
    DWORD start = 0, end = 0;
    SendMessageW(Item(id), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {static_cast<int>(start), static_cast<int>(end)};
}

int WindowControls::Focus() const
{
    const HWND focus = GetFocus();
    return focus != nullptr && IsChild(m_hwnd, focus) ? GetDlgCtrlID(focus) : 0;
}

void WindowControls::SetFocus(int id, bool selectAll)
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

void WindowControls::Place(const dialog::layout::Geometry& g)
{
    ShowWindow(m_hwnd, SW_SHOWMAXIMIZED);
    const WindowDC dc(m_hwnd);
    const std::wstring face = Wide(
        dialog::layout::InstalledFace(g.face, [&](std::u16string_view name) { return FaceInstalled(dc.get(), name); }));
    const auto font = [&](int pixels) {
        return unique_hfont(CreateFontW(-pixels, 0, 0, 0, g.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                        DEFAULT_CHARSET, OUT_CHARACTER_PRECIS, CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY,
                                        0, face.c_str()));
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

void WindowControls::ShowWaiting(bool busy, std::u16string_view line)
{
    if (busy != m_waitCursor) {
        m_waitCursor = busy;
        SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
    }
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
    // Across the foot of the window, over whatever lies there while it waits.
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

}  // namespace win32
