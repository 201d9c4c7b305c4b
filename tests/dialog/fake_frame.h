// A frame with no window, as a test wants it: control texts, carets,
// enable states and the focus kept in memory. It raises the notifications a real
// dialog manager does: replacing an edit's text raises its change, moving the
// focus off an edit raises its focus loss. And it plays the user's hands as
// an edit control takes them: typing at the caret over the selection,
// clicking, pressing Enter and Tab with their modifiers.
#pragma once

#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "archive/record.h"
#include "dialog/dialog.h"
#include "tests/fake_world.h"
#include "tests/hands/hands.h"
#include "tests/hands/sheet_ids.h"

namespace dialog_test {

using numora_test::Box;
using numora_test::Count;
using numora_test::FakeWorld;
using numora_test::Narrow;
using numora_test::Row;
using numora_test::Value;

class FakeFrame final : public dialog::Controls {
public:
    // `world` holds the keys the user's hands press with.
    FakeFrame(const dialog::Template& resource, const FakeWorld& world) : m_resource(resource), m_world(world) {}

    // Hands the frame its dialog and runs its initialisation, as opening
    // the window does.
    void Open(dialog::Dialog& dialog)
    {
        m_dialog = &dialog;
        if (dialog.OnInitDialog())
            focus = m_resource.FirstTabStop();
    }

    // --- The user's hands ---------------------------------------------------

    // Clicks into a field and puts `text` over what it holds in one change,
    // as pasting does (a digits-only field keeps any text pasted).
    void Type(int id, std::u16string_view text)
    {
        Reach(id);
        SetText(id, text, {int(text.size()), int(text.size())});
    }
    // Clicks a control: it takes the focus, an edit with its caret at the end.
    void Reach(int id)
    {
        SetFocus(id, false);
        const int end = int(Text(id).size());
        selection[id] = {end, end};
    }
    // Clicks into the middle of an edit: it takes the focus with the caret
    // in the middle of its text, then the click is told.
    void ClickInto(int id)
    {
        SetFocus(id, false);
        const int middle = int(Text(id).size()) / 2;
        selection[id] = {middle, middle};
        m_dialog->Command(id, dialog::Notification::ClickedInto);
    }
    // Clicks a button: it takes the focus, then its click is handled. A
    // disabled button takes neither.
    void Click(int id)
    {
        if (!IsEnabled(id))
            return;
        SetFocus(id, false);
        m_dialog->Command(id, dialog::Notification::Clicked);
    }
    // Enter (Ctrl+Enter when `ctrl`), handed to the dialog with the keys held.
    void Enter(bool ctrl = false, bool withShift = false)
    {
        m_dialog->OnKey(dialog::NavKey::Enter, {m_world.shift || withShift, m_world.control || ctrl});
    }
    void Tab(bool back = false) { m_dialog->OnKey(dialog::NavKey::Tab, {back, false}); }
    // Characters typed where the focus is: into an edit at its caret, over
    // its selection; a read-only edit, a digits-only edit offered another
    // character, a button or the bare window takes none.
    void Keys(std::u16string_view typed)
    {
        for (char16_t c : typed) {
            const dialog::Control* f = m_resource.Find(focus);
            if (!f || f->kind != dialog::Kind::Edit || f->Has(dialog::kReadOnly))
                continue;
            if (f->Has(dialog::kNumber) && (c < u'0' || c > u'9'))
                continue;
            std::u16string text = Text(focus);
            dialog::Selection& at = selection[focus];
            const int from = std::min(at.start, at.end), to = std::max(at.start, at.end);
            text.replace(std::size_t(from), std::size_t(to - from), 1, c);
            at = {from + 1, from + 1};
            texts[focus] = text;
            m_dialog->Command(focus, dialog::Notification::Change);
        }
    }

    // --- The frame ----------------------------------------------------------

    std::u16string Text(int id) const override
    {
        const auto it = texts.find(id);
        return it == texts.end() ? std::u16string() : it->second;
    }
    void SetText(int id, std::u16string_view text, dialog::Selection shown) override
    {
        texts[id] = std::u16string(text);
        ++writes;
        const dialog::Control* c = m_resource.Find(id);
        if (c && c->kind == dialog::Kind::Edit)
            selection[id] = shown;
        if (m_dialog && c && c->kind == dialog::Kind::Edit)
            m_dialog->Command(id, dialog::Notification::Change);
    }
    dialog::Selection Selected(int id) const override
    {
        const auto it = selection.find(id);
        return it == selection.end() ? dialog::Selection{} : it->second;
    }
    void Enable(int id, bool enabled) override
    {
        EXPECT_FALSE(!enabled && id == focus) << "a control disabled with the focus on it: " << id;
        if (enabled)
            disabled.erase(id);
        else
            disabled.insert(id);
    }
    bool IsEnabled(int id) const override { return disabled.count(id) == 0; }
    int Focus() const override { return focus; }
    void SetFocus(int id, bool selectAll) override
    {
        const dialog::Control* to = m_resource.Find(id);
        if (selectAll && to && to->kind == dialog::Kind::Edit)
            selection[id] = {0, int(Text(id).size())};
        if (id == focus)
            return;
        const int left = focus;
        focus = id;
        const dialog::Control* c = m_resource.Find(left);
        if (m_dialog && c && c->kind == dialog::Kind::Edit)
            m_dialog->Command(left, dialog::Notification::KillFocus);
        if (m_dialog && to)
            m_dialog->Command(id, dialog::Notification::SetFocus);
    }
    void Place(const dialog::layout::Geometry& geometry) override { placed = geometry; }
    void Invalidate() override { ++invalidated; }
    void ShowWaiting(bool busy, std::u16string_view line) override
    {
        waitCursor = busy;
        footLine = line;
        if (!line.empty())
            waitingLines.emplace_back(line);
    }

    // --- What the controls hold ----------------------------------------------
    std::u16string footLine;  // the line across the window's foot now
    std::map<int, std::u16string> texts;
    std::map<int, dialog::Selection> selection;  // each edit's caret and selection
    std::set<int> disabled;
    int focus = 0;
    int writes = 0;  // texts replaced, by anyone
    dialog::layout::Geometry placed;
    int invalidated = 0;
    bool waitCursor = false;
    std::vector<std::u16string> waitingLines;  // every line shown while a click waited

private:
    const dialog::Template& m_resource;
    const FakeWorld& m_world;
    dialog::Dialog* m_dialog = nullptr;
};

// A sheet on the fake frame in a folder of its own: the dialog `Dlg` of
// `edition` for the program file `program`, opened, with the hands the
// shared tables play.
template <class Dlg, class Edition>
class FakeSheet : public numora_test::SheetHands<Dlg> {
public:
    FakeSheet(const Edition& edition, const char* program)
        : frame(edition.resource(), world), dlg(frame, world, edition)
    {
        world.programPath = (dir.path() / program).u16string();
        frame.Open(dlg);
    }

    void Type(int id, std::u16string_view text) override { frame.Type(id, text); }
    void Reach(int id) override { frame.Reach(id); }
    void Click(int id) override { frame.Click(id); }
    void Enter(bool control, bool shift) override { frame.Enter(control, shift); }
    void Tab(bool back) override { frame.Tab(back); }
    void PutCaret(int id, int at) override { frame.selection[id] = {at, at}; }
    void Plant(int id, std::u16string_view text) override { frame.texts[id] = std::u16string(text); }
    std::u16string Text(int id) const override { return frame.Text(id); }
    bool Enabled(int id) const override { return frame.IsEnabled(id); }
    int Focus() const override { return frame.focus; }
    dialog::Selection Caret(int id) const override { return frame.Selected(id); }
    int Writes() const override { return frame.writes; }
    FakeWorld& World() override { return world; }
    std::filesystem::path Folder() const override { return dir.path(); }
    Dlg& Dialog() override { return dlg; }

    numora_test::TempDir dir;
    FakeWorld world;
    FakeFrame frame;
    Dlg dlg;
};

}  // namespace dialog_test
