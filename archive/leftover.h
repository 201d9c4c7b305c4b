// What may follow an archive's last line feed: the leftover of a power cut
// or of a failed append, never a record the program confirmed (every
// confirmed record was synced with its line end). Decided here for the
// append, which deals with it, and for the reader, which skips the zero
// lines an older version left.
#pragma once

#include <cstddef>
#include <string_view>

namespace archive::leftover {

// What a leftover's bytes hold, gathered by whoever reads them.
struct Shape {
    std::size_t data = 0;        // bytes up to its last one that is not zero
    std::size_t separators = 0;  // its ";"
    bool zeroInData = false;     // a zero byte before its last other byte
};

enum class Kind {
    None,       // nothing after the last line feed
    Zeros,      // zero bytes only: a new length that reached the disk before its data
    Beginning,  // a record's beginning (fewer ";" than a record, or zeros inside: never confirmed)
    Whole,      // a record with all its ";" and no zero inside, only its line end missing
};

// The kind of a leftover of `length` bytes shaped `shape`, before a record
// with `recordSeparators` ";".
[[nodiscard]] constexpr Kind KindOf(std::size_t length, const Shape& shape, std::size_t recordSeparators)
{
    if (length == 0)
        return Kind::None;
    if (shape.data == 0)
        return Kind::Zeros;
    if (shape.zeroInData || shape.separators < recordSeparators)
        return Kind::Beginning;
    return Kind::Whole;
}

// Whether a line is zero bytes alone: an older version ended a power cut's
// zeros as a line. No record, and not shown.
[[nodiscard]] constexpr bool IsZeroLine(std::string_view text)
{
    return !text.empty() && text.find_first_not_of('\0') == std::string_view::npos;
}

}  // namespace archive::leftover
