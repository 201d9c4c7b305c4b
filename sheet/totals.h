// Row values, the grand total and the change breakdown over the fifteen
// count texts of the sheet, in denomination-table order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "sheet/denominations.h"

namespace sheet {

using CountTexts = std::array<std::u16string, kRowCount>;

// How a count text is read; the basic edition reads counts its own way.
using CountReader = std::int32_t (*)(std::u16string_view);

// The row value a denomination shows for a count: RowValue or CentRowValue.
[[nodiscard]] std::u16string RowText(const Denomination& d, std::int32_t count);

// The sum of all rows, each row value computed afresh from its count and read
// back as a number, as the grand total adds them up.
[[nodiscard]] double SheetSum(const CountTexts& counts, CountReader read);

// The grand total: empty when the sum is exactly 0, else its display form.
[[nodiscard]] std::u16string TotalText(double sum);

// The notes and coins that make up a change, greedy, largest first: the count
// text for each row ("%d", "-1" for a negative change), empty for none. The
// change is taken in whole cents as its two-decimal display text shows it.
[[nodiscard]] CountTexts ChangeBreakdown(std::u16string_view changeText);

}  // namespace sheet
