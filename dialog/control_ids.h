// Control ids of the dialog templates beyond the denomination rows (whose
// label, count and row-value ids are in sheet/denominations.h). Frames,
// layouts and tests address controls by these; object names come with them
// in the template table.
#pragma once

#include "sheet/denominations.h"

namespace ids {

inline constexpr int kTotal = sheet::kTotalId;

// The full and bank editions.
inline constexpr int kResto = 1001;
inline constexpr int kRegistra = 1002;
inline constexpr int kAmount = 1041;
inline constexpr int kCash = 1042;
inline constexpr int kNote = 1043;
inline constexpr int kTab = 1044;  // hidden default button that Enter presses
inline constexpr int kAmountLabel = 1125;
inline constexpr int kCashLabel = 1126;
inline constexpr int kNoteLabel = 1127;

// The invisible static that names sheet field `id` (a count, a row value,
// the grand total) for Windows' screen readers, which name an edit by the
// static just before it in template order: id + 200, so 1210 to 1240, a run
// of their own beside the visible labels' 1110 to 1127.
[[nodiscard]] constexpr int NameOf(int id)
{
    return id + 200;
}

// The basic edition numbers its two buttons differently.
namespace basic {
inline constexpr int kTab = 1041;
inline constexpr int kRegistra = 1003;
}  // namespace basic

}  // namespace ids
