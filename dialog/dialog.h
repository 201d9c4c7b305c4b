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
//
// A click's file work runs beside the window through Run, the one place
// that waits for it: the work gets copies of what it needs and hands back a
// result; meanwhile the dialog is busy, drops every notification and key,
// and answers a close with "not now".
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "archive/file_wait.h"
#include "dialog/dialog_template.h"
#include "dialog/errand.h"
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
// Print: Ctrl+P, from any control.
enum class NavKey { Enter, Tab, Print };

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
    // while UpdateData runs and while the dialog is busy; otherwise handed
    // to the message map.
    void Command(int id, Notification code);

    // The user asks to end the dialog (Esc, Alt+F4, the close box). False:
    // not now, a click's work is still running.
    [[nodiscard]] virtual bool OnClose();

    // A click's work runs beside the window.
    [[nodiscard]] bool Busy() const { return m_busy; }

    // Enter or Tab pressed in the dialog with the modifiers `held`. Enter
    // presses a focused enabled button, whose handler reads the keys held
    // with it; anywhere else it presses the default button. Tab moves to the
    // next tab stop (backwards with Shift) and selects its text. Print
    // prints the sheet and touches no handler of the other keys.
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

    // How long one click waits for an archive another till or program holds.
    void SetArchiveWait(std::chrono::milliseconds length) { m_archiveWait = length; }

    // The session is ending (`ending`) and the process may be stopped at
    // any moment after: what must outlive it is written now, and a close
    // that follows is not the user's. False: its end was called off.
    virtual void OnSessionEnding(bool ending) { (void)ending; }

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
    // Ctrl+P: prints the sheet as it stands.
    virtual void OnPrint() {}

    // Runs `work(patience, outside)` beside the window for `job` on `file`
    // and returns its result, on the window's thread. `work` holds copies
    // of what it needs (captured by value): it never touches the dialog,
    // its members or the frame. Meanwhile the window shows what the wait is
    // for; afterwards the sheet catches up with what the frame told the
    // dialog meanwhile (a field left, a text changed), once.
    template <class Work>
    auto Run(Errand::Job job, const std::filesystem::path& file, Work work)
    {
        using Result = std::invoke_result_t<Work&, const archive::Patience&, Outside&>;
        // Shared with the work, which keeps them for as long as it runs.
        auto errand = std::make_shared<const Errand>(job, file, m_archiveWait);
        if constexpr (std::is_void_v<Result>) {
            Await(errand,
                  [errand, work = std::move(work)](Outside& outside) mutable { work(errand->patience(), outside); });
        } else {
            auto result = std::make_shared<Result>();
            Await(errand, [errand, result, work = std::move(work)](Outside& outside) mutable {
                *result = work(errand->patience(), outside);
            });
            return Result(std::move(*result));
        }
    }
    // After the message map has handled a notification.
    virtual void AfterCommand() {}

    Controls& m_frame;
    World& m_world;
    std::chrono::milliseconds m_archiveWait = archive::kArchiveWait;

private:
    struct Binding {
        int id;
        std::u16string* member;
    };
    // Busy from here until the work is back; then the sheet catches up.
    void Await(const std::shared_ptr<const Errand>& errand, std::function<void(Outside&)> work);
    void CatchUp(const std::vector<std::u16string>& textsBefore);

    const Template& m_resource;
    std::vector<Binding> m_bindings;
    int m_exchanging = 0;
    int m_parkedAt = 0;                       // the disabled button whose place the focus keeps
    std::map<int, std::u16string> m_written;  // what UpdateData last wrote into each edit, until it is typed in
    std::optional<KeysHeld> m_enter;          // the modifiers of the Enter being handled
    bool m_busy = false;                      // a click's work runs beside the window
    std::vector<int> m_leftWhileBusy;         // the edits that lost the focus meanwhile
};

}  // namespace dialog
