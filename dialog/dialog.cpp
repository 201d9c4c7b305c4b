#include "dialog/dialog.h"

#include <algorithm>
#include <utility>

namespace dialog {

Dialog::Dialog(Controls& frame, World& world, const Template& resource)
    : m_frame(frame), m_world(world), m_resource(resource)
{
}

bool Dialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void Dialog::Bind(int id, std::u16string* member)
{
    m_bindings.push_back({id, member});
}

void Dialog::Command(int id, Notification code)
{
    // The texts UpdateData writes raise notifications of their own; they
    // are the dialog's doing, not the user's.
    if (m_exchanging > 0)
        return;
    if (code == Notification::SetFocus) {
        m_parkedAt = 0;  // a click or a key put it on a control
        return;
    }
    // No handler runs in the middle of another's file work: the sheet
    // catches up once the work is back.
    if (m_busy) {
        if (code == Notification::KillFocus &&
            std::find(m_leftWhileBusy.begin(), m_leftWhileBusy.end(), id) == m_leftWhileBusy.end())
            m_leftWhileBusy.push_back(id);
        return;
    }
    if (code == Notification::Change)
        m_written.erase(id);  // the user's text now
    OnCommand(id, code);
    AfterCommand();
}

bool Dialog::OnClose()
{
    return !m_busy;
}

void Dialog::Await(const std::shared_ptr<const Errand>& errand, std::function<void(Outside&)> work)
{
    std::vector<std::u16string> before;
    for (const Binding& b : m_bindings)
        before.push_back(m_frame.Text(b.id));
    m_busy = true;
    m_leftWhileBusy.clear();
    m_world.Await(work, [&](std::chrono::milliseconds elapsed) {
        const Errand::Shown shown = errand->At(elapsed);
        m_frame.ShowWaiting(shown.busy, shown.line);
        return errand->Overdue(elapsed);
    });
    m_frame.ShowWaiting(false, {});
    m_busy = false;
    CatchUp(before);
}

void Dialog::CatchUp(const std::vector<std::u16string>& textsBefore)
{
    // A text that changed meanwhile is handled as a change now, and a field
    // left meanwhile as left now: as if told after the work.
    for (std::size_t i = 0; i < m_bindings.size(); ++i) {
        const int id = m_bindings[i].id;
        if (m_frame.Text(id) != textsBefore[i])
            Command(id, Notification::Change);
    }
    const std::vector<int> left = std::exchange(m_leftWhileBusy, {});
    for (int id : left)
        if (m_frame.Focus() != id)
            Command(id, Notification::KillFocus);
}

void Dialog::OnKey(NavKey key, KeysHeld held)
{
    if (m_busy)
        return;
    if (key == NavKey::Print) {
        OnPrint();
        return;
    }
    const int place = FocusPlace();
    if (key == NavKey::Tab) {
        MoveFocus(NextTabStop(place, held.shift));
        return;
    }
    // The click Enter causes reads the modifiers held with it.
    m_enter = held;
    const Control* focused = m_resource.Find(m_frame.Focus());
    if (focused != nullptr && focused->kind == Kind::Button && m_frame.IsEnabled(focused->id))
        Command(focused->id, Notification::Clicked);
    else
        Command(m_resource.DefaultButton(), Notification::Clicked);
    m_enter.reset();
}

bool Dialog::KeyDown(Key key) const
{
    switch (key) {
    case Key::Enter: return m_enter.has_value();
    case Key::Shift: return m_enter ? m_enter->shift : m_world.KeyDown(key);
    case Key::Control: return m_enter ? m_enter->control : m_world.KeyDown(key);
    }
    return false;
}

int Dialog::FocusPlace() const
{
    const int focus = m_frame.Focus();
    return focus != 0 ? focus : m_parkedAt;
}

bool Dialog::FocusParked() const
{
    return m_parkedAt != 0 && m_frame.Focus() == 0;
}

void Dialog::Enable(int id, bool enabled)
{
    if (!enabled && m_frame.Focus() == id) {
        m_parkedAt = id;  // first: the window, given the focus, asks whether to keep it
        m_frame.SetFocus(0, false);
    }
    m_frame.Enable(id, enabled);
    // Disabled and enabled again within one handler (Ctrl+"Resto" empties
    // the sheet): the button keeps the keys as before the press.
    if (enabled && FocusParked() && m_parkedAt == id) {
        m_parkedAt = 0;
        m_frame.SetFocus(id, false);
    }
}

void Dialog::MoveFocus(int id)
{
    m_parkedAt = 0;
    m_frame.SetFocus(id, true);
}

void Dialog::UpdateData(bool saveAndValidate)
{
    if (saveAndValidate) {
        for (const Binding& b : m_bindings)
            *b.member = m_frame.Text(b.id);
        return;
    }
    ++m_exchanging;
    const int focus = m_frame.Focus();
    for (const Binding& b : m_bindings) {
        if (m_frame.Text(b.id) == *b.member)
            continue;
        // The field being typed in keeps the user's caret and selection
        // (a note whose ";" became "."); any other shows its text from the
        // start, as a field the system writes into does.
        Selection keep;
        if (b.id == focus) {
            const int size = static_cast<int>(b.member->size());
            keep = m_frame.Selected(b.id);
            keep = {std::min(keep.start, size), std::min(keep.end, size)};
        }
        m_frame.SetText(b.id, *b.member, keep);
        m_written[b.id] = *b.member;
    }
    --m_exchanging;
}

bool Dialog::ShowsWritten(int id, std::u16string_view text) const
{
    const auto written = m_written.find(id);
    return written != m_written.end() && written->second == text && m_frame.Text(id) == text;
}

int Dialog::NextTabStop(int from, bool previous) const
{
    const std::vector<Control>& controls = m_resource.controls;
    const auto n = static_cast<std::ptrdiff_t>(controls.size());
    const auto at = std::find_if(controls.begin(), controls.end(), [&](const Control& c) { return c.id == from; });
    // From outside the template, forward starts at the first control and
    // backward at the last.
    std::ptrdiff_t i = at == controls.end() ? (previous ? 0 : n - 1) : at - controls.begin();
    for (std::ptrdiff_t step = 0; step < n; ++step) {
        i = (i + (previous ? n - 1 : 1)) % n;
        const Control& c = controls[std::size_t(i)];
        if (c.Has(kTabStop) && !c.Has(kHidden) && m_frame.IsEnabled(c.id))
            return c.id;
    }
    return from;
}

}  // namespace dialog
