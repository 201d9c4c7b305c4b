// The sheet window's controls on Win32: the dialog of resource 102 as the
// system's dialog manager runs it, its controls addressed by id for the
// toolkit-free dialog, and the messages the dialog procedure hands on
// (notifications, colours, the iconic paint, the cursor, Enter and Tab).
// It binds, routes and draws; every rule is the dialog's.
#pragma once

#include <windows.h>

#include <string>

#include "dialog/dialog.h"
#include "win32/handles.h"

namespace win32 {

// The desktop's colours, read each time a field is drawn: the system's, or
// a test's answer where Wine cannot switch High Contrast on.
class DesktopColours {
public:
    virtual ~DesktopColours() = default;
    // A system colour by its COLOR_ index, as GetSysColor gives it.
    [[nodiscard]] virtual COLORREF SystemColour(int index) const = 0;
    // Whether High Contrast is on (SPI_GETHIGHCONTRAST).
    [[nodiscard]] virtual bool HighContrast() const = 0;
};

// The system's own colours and High Contrast setting.
[[nodiscard]] const DesktopColours& SystemColours();

// A solid brush of the colour last asked for, made again when it changes.
class SolidBrush {
public:
    HBRUSH Of(COLORREF colour);

private:
    unique_hbrush m_brush;
    COLORREF m_colour = 0;
};

class WindowControls final : public dialog::Controls {
public:
    WindowControls(HINSTANCE instance, const dialog::Template& resource, const DesktopColours& colours)
        : m_instance(instance), m_resource(resource), m_colours(colours)
    {
    }

    void Attach(HWND window, dialog::Dialog* dlg)
    {
        m_hwnd = window;
        m_dialog = dlg;
    }
    // Whether the user ended the sheet and the dialog let them.
    [[nodiscard]] bool Ended() const { return m_ended; }

    // --- Messages of the dialog procedure -------------------------------------

    BOOL OnInitDialog(HWND, HWND, LPARAM);
    void OnCommand(HWND, int id, HWND control, UINT code);
    // The count, row-value and total fields write on the desktop's own
    // background in the colour the sheet's rule picks for it (the blue where
    // it reads); everything else keeps the defaults.
    HBRUSH OnCtlColor(HWND, HDC dc, HWND control, int type);
    // The desktop's colours or High Contrast changed: every control asks
    // for its colours again as it is drawn afresh; texts and focus stay.
    void OnColoursChanged(UINT message);
    // Minimised: the program icon in the middle of the iconic window.
    bool OnPaintIconic();
    HICON OnQueryDragIcon(HWND) { return m_hIcon; }
    // The busy cursor stays over the window while a click waits.
    bool OnSetCursor() const;
    // Enter, Tab and Ctrl+P pressed in the window or one of its controls go
    // to the dialog, not to the dialog manager. Answers whether the message
    // was taken.
    bool TakesKey(const MSG& message);
    // While the focus rests on the window at a disabled button's place, the
    // dialog manager must not hand it to a control. Answers whether the
    // message was taken.
    [[nodiscard]] bool KeepsFocusPlace(UINT message) const { return message == WM_SETFOCUS && m_dialog->FocusParked(); }

    // --- The controls, by id ------------------------------------------------

    std::u16string Text(int id) const override;
    void SetText(int id, std::u16string_view text, dialog::Selection selection) override;
    dialog::Selection Selected(int id) const override;
    void Enable(int id, bool enabled) override { EnableWindow(Item(id), enabled ? TRUE : FALSE); }
    bool IsEnabled(int id) const override { return IsWindowEnabled(Item(id)) != FALSE; }
    int Focus() const override;
    void SetFocus(int id, bool selectAll) override;
    void Place(const dialog::layout::Geometry& g) override;
    void Invalidate() override { InvalidateRect(m_hwnd, nullptr, TRUE); }
    void ShowWaiting(bool busy, std::u16string_view line) override;

private:
    static LRESULT CALLBACK EditClicks(HWND edit, UINT message, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR self);
    [[nodiscard]] HWND Item(int id) const { return GetDlgItem(m_hwnd, id); }

    HINSTANCE m_instance;
    const dialog::Template& m_resource;
    const DesktopColours& m_colours;
    SolidBrush m_editBrush, m_readOnlyBrush;
    HWND m_hwnd = nullptr;
    dialog::Dialog* m_dialog = nullptr;
    HICON m_hIcon = nullptr;  // a resource icon: shared, never destroyed
    unique_hfont m_fontLarge, m_fontSmall;
    bool m_ended = false;
    HWND m_line = nullptr;  // the waiting line, a static of the frame's own
    std::wstring m_lineText;
    SolidBrush m_lineBrush;
    bool m_waitCursor = false;
};

}  // namespace win32
