// The basic edition's own rules: how it reads a count, writes its grand
// total and lays out its sheet, its template and archive name. Nothing here
// needs a window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "archive/archive_file.h"
#include "dialog/basic_dialog.h"
#include "dialog/layout.h"

namespace raziz {

// A count read from at most the first 59 characters of its text, each taken
// by its low eight bits, then as a decimal integer (blanks, one sign,
// digits up to the first non-digit; clamped to 32 bits).
[[nodiscard]] std::int32_t ReadCount(std::u16string_view text);

// The grand total with a point and two decimals, no grouping ("1501.50");
// empty when the sum is exactly 0.
[[nodiscard]] std::u16string TotalText(double sum);

// The rows nine to a screen and one bold font of (2H)/5 tenths of a point.
[[nodiscard]] dialog::layout::Geometry Layout(int width, int height, int dpiY);

// The archive's fixed name beside the program.
inline constexpr std::u16string_view kArchiveName = archive::kBasicArchiveName;

// Dialog resource 102 of the basic edition.
[[nodiscard]] const dialog::Template& Resource();

// All of the above, for the basic dialog.
extern const basic::BasicEdition kRules;

}  // namespace raziz
