// The dialog object the frames drive: its string members bound to controls
// by id (data exchange), the one entry point for the controls'
// notifications (the message map), and the keyboard: where Enter and Tab
// take the focus, what a move selects, where the caret stands after the
// dialog writes a field. The frames only carry these out.
//
// A handler copies every field into its member (UpdateData(true)), works on
// the members, and writes them back (UpdateData(false)). Writing back
// replaces only texts that differ, and while it runs the dialog's own
// notifications are dropped, so no handler is re-entered by the texts it
// writes and the field being typed in keeps its caret.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/dialog_template.h"
#include "dialog/frame.h"

namespace dialog {

// What a control tells its dialog.
enum class Notification {
    Change,       // an edit's text changed (EN_CHANGE)
    KillFocus,    // an edit lost the focus (EN_KILLFOCUS)
    Clicked,      // a button was pressed (BN_CLICKED)
    SetFocus,     // a control took the focus, by any means (EN_SETFOCUS, BN_SETFOCUS)
    ClickedInto,  // an edit was clicked into: the mouse has placed its caret (a button released)
};

// The keys a frame hands to its dialog before its toolkit acts on them.
enum class NavKey { Enter, Tab };

class Dialog {
public:
    Dialog(Controls& frame, World& world, const Template& resource);
    virtual ~Dialog() = default;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Run by the frame once its controls exist. True: the frame puts the
    // focus on the template's first tab stop.
    virtual bool OnInitDialog();

    // A notification from control `id`, as the frame receives it. Dropped
    // while UpdateData runs; otherwise handed to the message map.
    void Command(int id, Notification code);

    // Enter or Tab pressed in the dialog with the modifiers `held`. Enter
    // presses a focused enabled button, whose handler reads the keys held
    // with it; anywhere else it presses the default button. Tab moves to the
    // next tab stop (backwards with Shift) and selects its text.
    void OnKey(NavKey key, KeysHeld held);

    // Where the focus stands in the focus sequence: the focused control or,
    // while the focus rests on the window after a focused button disabled
    // itself, that button. 0 when neither.
    [[nodiscard]] int FocusPlace() const;
    // The focus rests on the window at a disabled button's place: the
    // window must keep it rather than hand it to a control.
    [[nodiscard]] bool FocusParked() const;

    // true: every bound control's text into its member; false: every member
    // into its control where the text differs, notifications dropped.
    void UpdateData(bool saveAndValidate);

    [[nodiscard]] const Template& Resource() const { return m_resource; }

    // How the window ended, as its frame tells it: the user closed it (Esc,
    // Alt+F4, the close box), or the session is ending and the process may
    // be stopped at any moment.
    enum class End { Closed, SessionEnding };
    virtual void OnEnd(End how) { (void)how; }

    // The tab stop after `from` in template order (before it, when
    // `previous`), going round; hidden and disabled controls are skipped.
    // `from` need not be a tab stop itself, nor enabled.
    [[nodiscard]] int NextTabStop(int from, bool previous) const;

protected:
    // Binds a member to an edit (DDX_Text); in the order data exchange visits them.
    void Bind(int id, std::u16string* member);

    // Enables or disables a control. A focused button that disables itself
    // leaves the focus on the window at its place, so that the keyboard
    // still works; enabled again at that place, it takes the focus back.
    void Enable(int id, bool enabled);
    // Moves the focus as a key does: to `id`, its text selected.
    void MoveFocus(int id);
    // Whether edit `id` shows exactly `text`, as this dialog last wrote it
    // there and nobody has changed it since.
    [[nodiscard]] bool ShowsWritten(int id, std::u16string_view text) const;

    // Whether a key is held for the handler running now: the modifiers
    // held with the Enter that caused it, otherwise the keyboard's.
    [[nodiscard]] bool KeyDown(Key key) const;

    // The message map: the handler for a notification, if any.
    virtual void OnCommand(int id, Notification code) = 0;
    // After the message map has handled a notification.
    virtual void AfterCommand() {}

    Controls& m_frame;
    World& m_world;

private:
    struct Binding {
        int id;
        std::u16string* member;
    };
    const Template& m_resource;
    std::vector<Binding> m_bindings;
    int m_exchanging = 0;
    int m_parkedAt = 0;                       // the disabled button whose place the focus keeps
    std::map<int, std::u16string> m_written;  // what UpdateData last wrote into each edit, until it is typed in
    std::optional<KeysHeld> m_enter;          // the modifiers of the Enter being handled
};

}  // namespace dialog
