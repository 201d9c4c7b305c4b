// Dialog resource 102 as data: the window's caption and every control with
// its id, kind, text and style, in template order. Template order is the
// focus order; both frames create their controls from this table, and the
// layout (dialog/layout.h), not the template, says where they go.
//
// A hidden static names the field right after it for Windows' screen
// readers and is never shown nor placed; the Qt frame gives the same name,
// the field's description, to the field itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dialog {

enum class Kind { Edit, Static, Button };

// Styles of a control. Every edit has a border and scrolls sideways; every
// static is left-aligned text.
enum Style : unsigned {
    kTabStop = 1u << 0,
    kNumber = 1u << 1,    // only digits can be typed (pasted text is kept)
    kReadOnly = 1u << 2,  // shows text, still takes the focus
    kCentred = 1u << 3,
    kHidden = 1u << 4,   // never shown, never takes the focus
    kDefault = 1u << 5,  // the default button: what Enter in an edit presses
};

// A rectangle in dialog units, for the few controls the layout leaves where
// the template puts them.
struct DialogUnits {
    int x = 0, y = 0, width = 0, height = 0;
};

struct Control {
    int id;
    Kind kind;
    std::u16string text;  // a static's or button's text; empty for edits
    unsigned style;
    std::string name;              // a stable name for the id: "count500", "registra"
    std::u16string description{};  // what a screen reader says of an edit; may be empty
    int buddy = 0;                 // a static's field, named by it for screen readers
    DialogUnits place{};           // where the template puts it (unplaced controls only)

    [[nodiscard]] bool Has(unsigned s) const { return (style & s) == s; }
};

struct Template {
    std::u16string caption;
    std::vector<Control> controls;  // in template order

    // The control with `id`, or null.
    [[nodiscard]] const Control* Find(int id) const;
    // The default button's id: the hidden button Enter presses; 0 if none.
    [[nodiscard]] int DefaultButton() const;
    // The first tab stop in template order: where the focus starts.
    [[nodiscard]] int FirstTabStop() const;
};

// The full and bank editions' template; only the amount label differs.
[[nodiscard]] Template TillTemplate(std::u16string_view amountLabel);

// The basic edition's: the count sheet, the hidden 1041 and "REGISTRA" 1003
// in the top left corner.
[[nodiscard]] Template BasicTemplate();

// The fields whose text is drawn in pure blue: every count, row value and
// the grand total (1010 to 1040).
[[nodiscard]] constexpr bool BlueText(int id)
{
    return id >= 1010 && id <= 1040;
}

}  // namespace dialog
