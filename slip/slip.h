// The printed slip of a count: what it says, taken from the sheet as it
// stands, and where each piece of text goes on the page, in points, for any
// paper from an 80 mm till roll to A4. The frames measure text with their
// printer's font and draw the laid-out pages; every decision is made here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/record.h"
#include "sheet/totals.h"

namespace slip {

// A line below the rows: "Importo ... 12,50".
struct Entry {
    std::u16string label, value;
};

// What "Resto" left, in an edition's words: the heading of the rows it
// broke down and the amounts it took them from.
struct Operation {
    std::u16string rowsHeading;
    std::vector<Entry> entries;
};

// What a slip says.
struct Content {
    std::u16string edition;  // "Numora"
    archive::Moment moment;
    std::u16string rowsHeading;                           // "Conteggio", or what "Resto" broke down
    std::array<std::int32_t, sheet::kRowCount> pieces{};  // each row's count, as the edition reads it
    std::u16string total;                                 // the grand total in the display form
    std::vector<Entry> entries;                           // what "Resto" took, when it ran
    std::optional<std::u16string> note;                   // none: the edition has no note
};

// The slip of a sheet: the counts read as the edition reads them, the grand
// total summed as the sheet sums it, in the display form whatever form the
// edition's own total field has. `operation`: "Resto" made these rows.
[[nodiscard]] Content MakeContent(std::u16string edition, const archive::Moment& moment,
                                  const sheet::CountTexts& counts, sheet::CountReader read,
                                  const std::optional<Operation>& operation, std::optional<std::u16string> note);

// An amount as a slip shows it: an empty one as "0,00".
[[nodiscard]] std::u16string Shown(std::u16string_view amount);

// The name the print job carries: "Numora 21-03-2021 09.05".
[[nodiscard]] std::u16string DocumentName(const Content& content);

// --- Layout ------------------------------------------------------------------

struct Font {
    double size = 10;  // points
    bool bold = false;
    friend bool operator==(const Font&, const Font&) = default;
};

// A piece of text: its left edge and baseline, in points from the top left
// corner of the printable area.
struct Text {
    double x = 0, baseline = 0;
    std::u16string text;
    Font font;
};

// A straight line across, `y` its middle.
struct Rule {
    double x1 = 0, x2 = 0, y = 0, thickness = 0.5;
};

struct Page {
    std::vector<Text> texts;
    std::vector<Rule> rules;
};

// The printable area in points.
struct Paper {
    double width = 0, height = 0;
};

// The width of a text in the printer's font, in points.
using Measure = std::function<double(std::u16string_view text, const Font& font)>;

// The slip on pages of `paper`: columns narrowed, the font made smaller
// (never below kSmallest) and text wrapped as the width asks; no text runs
// past the printable width, none overlaps another.
[[nodiscard]] std::vector<Page> Layout(const Content& content, const Paper& paper, const Measure& measure);

inline constexpr double kBodySize = 10;
inline constexpr double kSmallest = 6;
// The slip's width on wide paper: a slip, not a letter.
inline constexpr double kWidest = 300;

}  // namespace slip
