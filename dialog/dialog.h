// The dialog object the frames drive: its string members bound to controls
// by id (data exchange), the one entry point for the controls'
// notifications (the message map), and the walk along the tab stops.
//
// A handler copies every field into its member (UpdateData(true)), works on
// the members, and writes them back (UpdateData(false)). Writing back
// replaces only texts that differ, and while it runs the dialog's own
// notifications are dropped, so no handler is re-entered by the texts it
// writes and the field being typed in keeps its caret.
#pragma once

#include <string>
#include <vector>

#include "dialog/dialog_template.h"
#include "dialog/frame.h"

namespace dialog {

// What a control tells its dialog.
enum class Notification {
    Change,     // an edit's text changed (EN_CHANGE)
    KillFocus,  // an edit lost the focus (EN_KILLFOCUS)
    Clicked,    // a button was pressed (BN_CLICKED)
};

class Dialog {
public:
    Dialog(Frame& frame, const Template& resource);
    virtual ~Dialog() = default;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Run by the frame once its controls exist. True: the frame puts the
    // focus on the template's first tab stop.
    virtual bool OnInitDialog();

    // A notification from control `id`, as the frame receives it. Dropped
    // while UpdateData runs; otherwise handed to the message map.
    void Command(int id, Notification code);

    // true: every bound control's text into its member; false: every member
    // into its control where the text differs, notifications dropped.
    void UpdateData(bool saveAndValidate);

    [[nodiscard]] const Template& Resource() const { return m_resource; }

    // The tab stop after `from` in template order (before it, when
    // `previous`), going round; hidden and disabled controls are skipped.
    // `from` need not be a tab stop itself, nor enabled.
    [[nodiscard]] int NextTabStop(int from, bool previous) const;

protected:
    // Binds a member to an edit (DDX_Text); in the order data exchange visits them.
    void Bind(int id, std::u16string* member);

    // The message map: the handler for a notification, if any.
    virtual void OnCommand(int id, Notification code) = 0;

    Frame& m_frame;

private:
    struct Binding {
        int id;
        std::u16string* member;
    };
    const Template& m_resource;
    std::vector<Binding> m_bindings;
    int m_exchanging = 0;
};

}  // namespace dialog
