// A frame with no window, as a test wants it: control texts, enable states
// and the focus kept in memory; the world outside answered from fields and
// every question logged. It raises the notifications a real dialog
// manager does: replacing an edit's text raises its change, moving the
// focus off an edit raises its focus loss. And it plays the user's hands:
// typing into a field, clicking a button, pressing Enter.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "archive/record.h"
#include "dialog/dialog.h"

namespace dialog_test {

// Readable UTF-16 in failure messages.
inline std::string Narrow(std::u16string_view text)
{
    return archive::Latin1(text);
}

struct Box {
    std::u16string caption, text;
    dialog::Buttons buttons;
};

class FakeFrame final : public dialog::Frame {
public:
    explicit FakeFrame(const dialog::Template& resource) : m_resource(resource) {}

    // Hands the frame its dialog and runs its initialisation, as opening
    // the window does.
    void Open(dialog::Dialog& dialog)
    {
        m_dialog = &dialog;
        if (dialog.OnInitDialog())
            focus = m_resource.FirstTabStop();
    }

    // --- The user's hands ---------------------------------------------------

    // Clicks into a field and types over what it holds, in one change.
    void Type(int id, std::u16string_view text)
    {
        SetFocus(id);
        SetText(id, text);
    }
    // Clicks a button: it takes the focus, then its click is handled. A
    // disabled button takes neither.
    void Click(int id)
    {
        if (!IsEnabled(id))
            return;
        SetFocus(id);
        m_dialog->Command(id, dialog::Notification::Clicked);
    }
    // Enter (Ctrl+Enter when `ctrl`): a focused, enabled button is pressed;
    // anywhere else the hidden default button is.
    void Enter(bool ctrl = false)
    {
        const dialog::Control* focused = m_resource.Find(focus);
        if (focused && focused->kind == dialog::Kind::Button && IsEnabled(focus)) {
            m_dialog->Command(focus, dialog::Notification::Clicked);
            return;
        }
        enter = true;
        const bool held = control;
        control = control || ctrl;
        m_dialog->Command(m_resource.DefaultButton(), dialog::Notification::Clicked);
        control = held;
        enter = false;
    }

    // --- The frame ----------------------------------------------------------

    std::u16string Text(int id) const override
    {
        const auto it = texts.find(id);
        return it == texts.end() ? std::u16string() : it->second;
    }
    void SetText(int id, std::u16string_view text) override
    {
        texts[id] = std::u16string(text);
        ++writes;
        const dialog::Control* c = m_resource.Find(id);
        if (m_dialog && c && c->kind == dialog::Kind::Edit)
            m_dialog->Command(id, dialog::Notification::Change);
    }
    void Enable(int id, bool enabled) override
    {
        // A focused button that disables itself keeps the focus's place.
        if (enabled)
            disabled.erase(id);
        else
            disabled.insert(id);
    }
    bool IsEnabled(int id) const override { return disabled.count(id) == 0; }
    int Focus() const override { return focus; }
    void SetFocus(int id) override
    {
        if (id == focus)
            return;
        const int left = focus;
        focus = id;
        const dialog::Control* c = m_resource.Find(left);
        if (m_dialog && c && c->kind == dialog::Kind::Edit)
            m_dialog->Command(left, dialog::Notification::KillFocus);
    }
    void Place(const dialog::layout::Geometry& geometry) override { placed = geometry; }
    void Invalidate() override { ++invalidated; }

    bool KeyDown(dialog::Key key) override
    {
        switch (key) {
        case dialog::Key::Shift: return shift;
        case dialog::Key::Control: return control;
        case dialog::Key::Enter: return enter;
        }
        return false;
    }
    dialog::Screen ScreenMeasures() override { return screen; }
    dialog::Answer Ask(std::u16string_view caption, std::u16string_view text, dialog::Buttons buttons) override
    {
        boxes.push_back({std::u16string(caption), std::u16string(text), buttons});
        return answer;
    }
    std::optional<std::u16string> AskSavePath(std::u16string_view initialName,
                                              const std::vector<dialog::FileFilter>& offered) override
    {
        proposedNames.emplace_back(initialName);
        filters = offered;
        return savePath;
    }
    void Open(std::u16string_view path) override { opened.emplace_back(path); }
    std::error_code Delete(std::u16string_view path) override
    {
        std::error_code error;
        std::filesystem::remove(std::filesystem::path(path), error);
        return error;
    }
    std::u16string ProgramPath() override { return programPath; }
    archive::Moment Now() override { return now; }

    // --- What the controls hold ----------------------------------------------
    std::map<int, std::u16string> texts;
    std::set<int> disabled;
    int focus = 0;
    int writes = 0;  // texts replaced, by anyone
    dialog::layout::Geometry placed;
    int invalidated = 0;

    // --- The world, as the test sets it ---------------------------------------
    bool shift = false, control = false, enter = false;
    dialog::Screen screen{800, 600, 96};
    std::u16string programPath;
    archive::Moment now{2021, 3, 21, 9, 5};
    std::optional<std::u16string> savePath;  // nothing: the save dialog is cancelled
    dialog::Answer answer = dialog::Answer::Closed;

    // --- And what the program asked of it --------------------------------------
    std::vector<Box> boxes;
    std::vector<std::u16string> proposedNames;
    std::vector<dialog::FileFilter> filters;
    std::vector<std::u16string> opened;

private:
    const dialog::Template& m_resource;
    dialog::Dialog* m_dialog = nullptr;
};

}  // namespace dialog_test
