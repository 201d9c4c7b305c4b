#include "dialog/dialog.h"

#include <algorithm>

namespace dialog {

Dialog::Dialog(Frame& frame, const Template& resource) : m_frame(frame), m_resource(resource) {}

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
    OnCommand(id, code);
}

void Dialog::UpdateData(bool saveAndValidate)
{
    if (saveAndValidate) {
        for (const Binding& b : m_bindings)
            *b.member = m_frame.Text(b.id);
        return;
    }
    ++m_exchanging;
    for (const Binding& b : m_bindings)
        if (m_frame.Text(b.id) != *b.member)
            m_frame.SetText(b.id, *b.member);
    --m_exchanging;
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
