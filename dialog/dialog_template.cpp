#include "dialog/dialog_template.h"

#include <iterator>

#include "dialog/control_ids.h"
#include "sheet/denominations.h"

namespace dialog {
namespace {

std::u16string Widen(const char* ascii)
{
    return std::u16string(ascii, ascii + std::char_traits<char>::length(ascii));
}

// The count sheet, first in both templates: the fifteen counts, the grand
// total, then per column group its labels and its row values. Within each
// group the template lists its second label before its first.
//
// Each of these 31 fields follows an invisible static holding its name:
// Windows' screen readers name an edit by the static right before it in
// template order, and the visible labels stand elsewhere in that order
// (after the counts, and a column's labels all before its values).
std::vector<Control> SheetControls()
{
    using sheet::kDenominations;
    std::vector<Control> controls;
    const unsigned count = kTabStop | kNumber | kCentred;
    const auto field = [&](int id, unsigned style, const std::string& name, const std::u16string& description) {
        controls.push_back({ids::NameOf(id), Kind::Static, description, kHidden, name + "Name", u"", id});
        controls.push_back({id, Kind::Edit, u"", style, name, description});
    };
    for (const sheet::Denomination& d : kDenominations)
        field(d.countId, count, std::string("count") + d.key, u"Pezzi da " + Widen(d.label) + u" euro");
    field(ids::kTotal, count | kReadOnly, "total", u"Totale");

    const auto label = [&](std::size_t i) {
        const sheet::Denomination& d = kDenominations[i];
        controls.push_back({d.labelId, Kind::Static, Widen(d.label), 0, std::string("label") + d.key, u"", d.countId});
    };
    const auto value = [&](std::size_t i) {
        const sheet::Denomination& d = kDenominations[i];
        field(d.valueId, count | kReadOnly, std::string("value") + d.key,
              u"Valore dei pezzi da " + Widen(d.label) + u" euro");
    };
    // Notes are rows 0 to 6, the coins to 0,02 rows 7 to 13, the 0,01 row 14.
    for (std::size_t first : {std::size_t(0), std::size_t(7)}) {
        label(first + 1);
        label(first);
        for (std::size_t i = first + 2; i < first + 7; ++i)
            label(i);
        for (std::size_t i = first; i < first + 7; ++i)
            value(i);
    }
    label(14);
    value(14);
    return controls;
}

}  // namespace

const Control* Template::Find(int id) const
{
    for (const Control& c : controls)
        if (c.id == id)
            return &c;
    return nullptr;
}

int Template::DefaultButton() const
{
    for (const Control& c : controls)
        if (c.kind == Kind::Button && c.Has(kDefault))
            return c.id;
    return 0;
}

int Template::FirstTabStop() const
{
    for (const Control& c : controls)
        if (c.Has(kTabStop) && !c.Has(kHidden))
            return c.id;
    return 0;
}

Template TillTemplate(std::u16string_view amountLabel)
{
    Template t{u"Numora 1.0", SheetControls()};
    const unsigned field = kTabStop | kCentred;
    const Control more[] = {
        {ids::kTab, Kind::Button, u"TAB", kDefault | kHidden | kTabStop, "tab"},
        {ids::kRegistra, Kind::Button, u"REGISTRA", kTabStop, "registra"},
        {ids::kAmountLabel, Kind::Static, std::u16string(amountLabel), 0, "amountLabel", u"", ids::kAmount},
        {ids::kAmount, Kind::Edit, u"", field, "amount"},
        {ids::kCashLabel, Kind::Static, u"Cash", 0, "cashLabel", u"", ids::kCash},
        {ids::kCash, Kind::Edit, u"", field, "cash"},
        {ids::kResto, Kind::Button, u"Resto", kTabStop, "resto"},
        {ids::kNoteLabel, Kind::Static, u"Nota", 0, "noteLabel", u"", ids::kNote},
        {ids::kNote, Kind::Edit, u"", kTabStop, "note"},
    };
    t.controls.insert(t.controls.end(), std::begin(more), std::end(more));
    return t;
}

Template BasicTemplate()
{
    Template t{u"Raziz", SheetControls()};
    const Control more[] = {
        {ids::basic::kTab, Kind::Button, u"TAB", kDefault | kHidden | kTabStop, "tab"},
        {ids::basic::kRegistra, Kind::Button, u"REGISTRA", kTabStop, "registra", u"", 0, {7, 12, 70, 45}},
    };
    t.controls.insert(t.controls.end(), std::begin(more), std::end(more));
    return t;
}

}  // namespace dialog
