// The framework layer the dialogs are written against: a dialog window
// addressed by the control ids of its template, and the few things the
// program asks of the world outside it. Each front end implements both once
// (app/ on Qt, win32/ on Windows); tests answer in their place.
//
// Texts are UTF-16, as the controls of both toolkits hold them. No member is
// named like a function that <windows.h> turns into a macro.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "archive/record.h"
#include "dialog/layout.h"
#include "slip/print.h"

namespace dialog {

// The keys whose state a handler reads at the moment it runs. Enter: the
// handler was reached by the Enter key.
enum class Key { Shift, Control, Enter };

// The modifiers held with a key the frame hands to its dialog.
struct KeysHeld {
    bool shift = false, control = false;
};

// A message box's buttons, and what the user answered. `Closed`: the box was
// closed without an answer.
// YesNo has No as its default button: Enter alone never answers Yes.
enum class Buttons { Ok, YesNo };
enum class Answer { Closed, Ok, Yes, No };

// The primary screen in physical pixels and its vertical dots per inch.
struct Screen {
    int width = 0, height = 0, dpiY = 0;
};

// One entry of a save dialog's type list: "Html file" for "*.html".
struct FileFilter {
    std::u16string name;
    std::u16string pattern;
};

// The path a save dialog was confirmed with, as typed, and the index of the
// type chosen in its list at that moment.
struct SaveChoice {
    std::u16string path;
    std::size_t filter = 0;
};

// What is selected in an edit: the characters from `start` to `end`, the
// caret at `end`; nothing selected when they are equal.
struct Selection {
    int start = 0, end = 0;
};

// The dialog window's controls, addressed by the ids of its template. Every
// call is made on the window's thread.
class Controls {
public:
    virtual ~Controls() = default;

    // A control's text, and replacing it. An edit shows `selection` of the
    // new text (buttons and labels have none). Replacing an edit's text
    // raises its change notification, as typing does.
    [[nodiscard]] virtual std::u16string Text(int id) const = 0;
    virtual void SetText(int id, std::u16string_view text, Selection selection) = 0;
    // An edit's caret and selection as the user left them.
    [[nodiscard]] virtual Selection Selected(int id) const = 0;

    // The dialog never disables the control that has the focus: it moves
    // the focus to the window first.
    virtual void Enable(int id, bool enabled) = 0;
    [[nodiscard]] virtual bool IsEnabled(int id) const = 0;

    // The control that has the focus; 0 when none of the dialog's has it
    // (the window itself, or another window).
    [[nodiscard]] virtual int Focus() const = 0;
    // Moves the focus to a control, selecting the whole text of an edit when
    // `selectAll`, otherwise leaving its caret where it was; 0 puts it on the
    // window itself, where typed keys reach no field. Leaving an edit raises
    // its focus-loss notification, reaching a control its focus notification.
    virtual void SetFocus(int id, bool selectAll) = 0;

    // Fills the screen and puts every control, with its font, where
    // `geometry` says; controls it does not name keep their template place
    // and font.
    virtual void Place(const layout::Geometry& geometry) = 0;
    // Has the whole window drawn again.
    virtual void Invalidate() = 0;

    // While a click's work runs beside the window: the busy cursor over the
    // window when `busy`, and `line` across its foot (none when empty).
    virtual void ShowWaiting(bool busy, std::u16string_view line) = 0;
};

// What the work beside the window may ask of the desktop. Its members are
// called on the work's thread and never wait for the window's.
class Outside {
public:
    virtual ~Outside() = default;

    // Opens a file with the program the desktop associates with it; the
    // result is not looked at. Paths as the system names them: a folder's
    // name need not be text.
    virtual void Open(const std::filesystem::path& path) = 0;
    // Deletes a file: into the desktop's trash, so that it can be taken
    // back, or for good. What failed, if anything; operation_not_supported
    // when the trash cannot take this file (a share, a disk without one),
    // which is then left where it is.
    enum class Removal { ToTrash, ForGood };
    [[nodiscard]] virtual std::error_code Delete(const std::filesystem::path& path, Removal how) = 0;
};

// The world outside the window: keys, screen, questions, the clock, and the
// thread beside the window's that a click's work runs on. Called on the
// window's thread.
class World {
public:
    virtual ~World() = default;

    // Whether Shift or Control is held down right now.
    [[nodiscard]] virtual bool KeyDown(Key key) = 0;
    [[nodiscard]] virtual Screen ScreenMeasures() = 0;
    // A modal message box owned by the dialog, without icon.
    virtual Answer Ask(std::u16string_view caption, std::u16string_view text, Buttons buttons) = 0;
    // A modal save dialog proposing `proposed.path` (a name, or a full path
    // whose folder it opens in) with `filters` in order, the one at
    // `proposed.filter` selected; the full path as confirmed, with no
    // extension added, and the type chosen; nothing when cancelled.
    [[nodiscard]] virtual std::optional<SaveChoice> AskSavePath(const SaveChoice& proposed,
                                                                const std::vector<FileFilter>& filters) = 0;
    // The full path of the running program file, in the system's own
    // characters (archive::os::ProgramFile); empty when it cannot tell.
    [[nodiscard]] virtual std::filesystem::path ProgramPath() = 0;
    // The local calendar time now, to the minute.
    [[nodiscard]] virtual archive::Moment Now() = 0;
    // The system's print dialog, owned by the dialog, for a document named
    // `documentName`: the printer chosen with its settings; null when
    // cancelled.
    [[nodiscard]] virtual std::unique_ptr<slip::Printer> AskPrinter(std::u16string_view documentName) = 0;
    // The folder of the user's own where the sheet being typed is kept as a
    // draft; empty: none is kept.
    [[nodiscard]] virtual std::filesystem::path DraftFolder() { return {}; }

    // Runs `work` on a thread beside the window's, handing it the desktop's
    // calls it may make there, and returns once it is done. Meanwhile the
    // window's messages go on: it draws itself and answers the system, the
    // user's keys and clicks are dropped, and every 50 ms or so `tick` is
    // told how long the work has run. When the program is asked to end
    // meanwhile (a quit, the session ending), it ends once the work is back,
    // or as soon as `tick` answers that the work is overdue.
    using Tick = std::function<bool(std::chrono::milliseconds elapsed)>;
    virtual void Await(const std::function<void(Outside&)>& work, const Tick& tick) = 0;
};

}  // namespace dialog
