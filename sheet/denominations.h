// The fifteen euro denominations of the count sheet.
//
// One table drives everything that goes row by row: the controls the window
// creates and where it puts them, the focus order, the row values, the grand
// total and the change breakdown. Table order is the order of summing and of
// the greedy breakdown (largest first).
#pragma once

#include <array>
#include <cstdint>

namespace sheet {

enum class Kind { Note, Coin };

struct Denomination {
    std::int32_t cents;  // face value
    Kind kind;           // which column group the row sits in
    const char* label;   // the label's text
    int labelId;         // control ids of the label, count and row-value fields
    int countId;
    int valueId;
    int row;          // row index k within its column group
    const char* key;  // short name for object names: "500", "050"

    // Rows of 1 euro and more show whole euros; the cent coins show euros
    // with two decimals and are computed in cents.
    [[nodiscard]] constexpr bool centRow() const { return cents < 100; }
    [[nodiscard]] constexpr int factor() const { return centRow() ? cents : cents / 100; }
};

inline constexpr std::size_t kRowCount = 15;

inline constexpr std::array<Denomination, kRowCount> kDenominations{{
    {50000, Kind::Note, "500", 1110, 1010, 1017, 1, "500"},
    {20000, Kind::Note, "200", 1111, 1011, 1018, 2, "200"},
    {10000, Kind::Note, "100", 1112, 1012, 1019, 3, "100"},
    {5000, Kind::Note, "50", 1113, 1013, 1020, 4, "50"},
    {2000, Kind::Note, "20", 1114, 1014, 1021, 5, "20"},
    {1000, Kind::Note, "10", 1115, 1015, 1022, 6, "10"},
    {500, Kind::Note, "5", 1116, 1016, 1023, 7, "5"},
    {200, Kind::Coin, "2", 1117, 1024, 1031, 0, "2"},
    {100, Kind::Coin, "1", 1118, 1025, 1032, 1, "1"},
    {50, Kind::Coin, "0,50", 1119, 1026, 1033, 2, "050"},
    {20, Kind::Coin, "0,20", 1120, 1027, 1034, 3, "020"},
    {10, Kind::Coin, "0,10", 1121, 1028, 1035, 4, "010"},
    {5, Kind::Coin, "0,05", 1122, 1029, 1036, 5, "005"},
    {2, Kind::Coin, "0,02", 1123, 1030, 1037, 6, "002"},
    {1, Kind::Coin, "0,01", 1124, 1038, 1039, 7, "001"},
}};

// Control id of the grand total, shown above the note rows.
inline constexpr int kTotalId = 1040;

}  // namespace sheet
