// One set of hands on a count sheet, whatever frame shows it: a user's
// gestures by control id, and what the sheet, the archive and the world show
// afterwards. The fake frame (tests/dialog), the Qt window (tests/gui) and
// the Win32 window (tests/windows) each implement it, so a behaviour's table
// is written once and run on all three.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "archive/record.h"
#include "dialog/dialog.h"
#include "tests/fake_world.h"
#include "tests/test_files.h"

namespace numora_test {

// Readable UTF-16 in failure messages: the archive's Latin-1.
inline std::string Narrow(std::u16string_view text)
{
    return archive::Latin1(text);
}

class Hands {
public:
    virtual ~Hands() = default;

    // --- The user's hands ---------------------------------------------------

    // Clicks into an edit and puts `text` over what it holds.
    virtual void Type(int id, std::u16string_view text) = 0;
    // Moves the focus to a control without pressing it; an edit keeps its
    // text with the caret at its end.
    virtual void Reach(int id) = 0;
    // Clicks a button with the mouse.
    virtual void Click(int id) = 0;
    // Enter where the focus is, with Ctrl and Shift down when asked.
    virtual void Enter(bool control = false, bool shift = false) = 0;
    // Tab, or Shift+Tab.
    virtual void Tab(bool back = false) = 0;
    // Holds the modifier keys for the handlers that look at them.
    void Hold(bool shift, bool control)
    {
        World().shift = shift;
        World().control = control;
    }
    // Puts an edit's caret at `at`.
    virtual void PutCaret(int id, int at) = 0;
    // Changes a field's text without the dialog hearing of it, as a field
    // can differ from the member the dialog keeps for it.
    virtual void Plant(int id, std::u16string_view text) = 0;

    // --- What the sheet shows -----------------------------------------------

    virtual std::u16string Text(int id) const = 0;
    virtual bool Enabled(int id) const = 0;
    // The control with the focus; 0 when it is on the window itself, where
    // typed keys reach no field.
    virtual int Focus() const = 0;
    virtual dialog::Selection Caret(int id) const = 0;
    // How many times a field's text was replaced since the sheet opened.
    virtual int Writes() const = 0;

    // --- Around it -----------------------------------------------------------

    // The world the sheet asks: keys held, the answers, and the boxes shown,
    // the save dialogs asked for and the files opened.
    virtual FakeWorld& World() = 0;
    // The folder the program file stands in.
    virtual std::filesystem::path Folder() const = 0;
};

// Hands on the sheet of dialog `Dlg` (full and bank, or basic).
template <class Dlg>
class SheetHands : public Hands {
public:
    virtual Dlg& Dialog() = 0;

    std::string Archive() { return ReadBytes(Dialog().ArchivePath()); }
    bool ArchiveExists() { return std::filesystem::exists(Dialog().ArchivePath()); }
};

}  // namespace numora_test
