// Control ids of the till window beyond the denomination rows. Tests and the
// layout address controls by these, and object names are made from them.
#pragma once

namespace ids {

inline constexpr int kResto = 1001;
inline constexpr int kRegistra = 1002;
inline constexpr int kAmount = 1041;
inline constexpr int kCash = 1042;
inline constexpr int kNote = 1043;
inline constexpr int kAmountLabel = 1125;
inline constexpr int kCashLabel = 1126;
inline constexpr int kNoteLabel = 1127;

}  // namespace ids
