// What may follow an archive's last record: the leftover of a power cut or
// of a failed append, never a record the program confirmed (every confirmed
// record was synced with its line end, and no record holds a zero byte).
// Decided here for the append, which deals with it, and for the reader,
// which never shows a line holding a zero byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace archive::leftover {

// Where an archive's leftover starts and what it holds: the bytes after its
// last line that is a record's, which are the unterminated tail after the
// last line feed and any whole lines before it that hold a zero byte (a
// power cut left them where a write's length reached the disk before some
// of its data).
struct Shape {
    std::int64_t start = 0;      // where the leftover starts
    std::int64_t dataEnd = 0;    // past its last byte that is neither zero nor a line end; `start` when none
    std::size_t separators = 0;  // its ";"
    bool zeroInData = false;     // a zero byte before its last byte that is not zero
};

enum class Kind {
    None,       // nothing after the last record
    Zeros,      // zero bytes and line ends only
    Beginning,  // a record's beginning (fewer ";" than a record, or zeros inside: never confirmed)
    Whole,      // a record with all its ";" and no zero inside, only its line end missing
};

// The kind of the leftover `shape` of an archive of `size` bytes, before a
// record with `recordSeparators` ";".
[[nodiscard]] constexpr Kind KindOf(std::int64_t size, const Shape& shape, std::size_t recordSeparators)
{
    if (shape.start == size)
        return Kind::None;
    if (shape.dataEnd == shape.start)
        return Kind::Zeros;
    if (shape.zeroInData || shape.separators < recordSeparators)
        return Kind::Beginning;
    return Kind::Whole;
}

// Finds the leftover from the archive's bytes read backwards from its end,
// a block at a time: usually the last line alone tells.
class BackwardScan {
public:
    // Takes the `size` bytes at `at`, which come right before those taken so
    // far; false once the leftover's start is known, and then `shape` is.
    [[nodiscard]] bool Take(std::int64_t at, const char* bytes, std::size_t size)
    {
        for (std::size_t i = size; i-- > 0;) {
            const char c = bytes[i];
            const std::int64_t past = at + static_cast<std::int64_t>(i) + 1;
            if (c == '\n') {
                // The line after this feed is whole: a record's ends the leftover.
                if (m_inLine && !m_line.zero) {
                    m_shape.start = m_candidate;
                    return Done();
                }
                Accept();
                m_candidate = past;
                m_inLine = true;
                m_line.lastNonZero = past;  // the feed ends the line before it
                continue;
            }
            if (c == '\0') {
                m_line.zero = true;
                m_line.zeroInData |= m_line.lastNonZero >= 0 || m_lastNonZero >= 0;
            } else {
                if (m_line.lastNonZero < 0)
                    m_line.lastNonZero = past;
                if (c != '\r' && m_line.lastData < 0)
                    m_line.lastData = past;
            }
            m_line.separators += c == ';';
        }
        return true;
    }

    // Told that the bytes taken reach the archive's start.
    void AtStart()
    {
        if (m_inLine && !m_line.zero) {
            m_shape.start = m_candidate;
        } else {
            Accept();
            m_shape.start = 0;
        }
        (void)Done();
    }

    [[nodiscard]] const Shape& shape() const { return m_shape; }

private:
    struct Line {
        std::size_t separators = 0;
        std::int64_t lastNonZero = -1, lastData = -1;
        bool zero = false, zeroInData = false;
    };

    // The line scanned belongs to the leftover.
    void Accept()
    {
        m_shape.separators += m_line.separators;
        if (m_lastNonZero < 0)
            m_lastNonZero = m_line.lastNonZero;
        if (m_lastData < 0)
            m_lastData = m_line.lastData;
        m_shape.zeroInData |= m_line.zeroInData;
        m_line = {};
    }
    bool Done()
    {
        m_shape.dataEnd = m_lastData < 0 ? m_shape.start : m_lastData;
        return false;
    }

    Shape m_shape;
    Line m_line;
    std::int64_t m_candidate = 0;  // past the feed that ends the line being scanned
    bool m_inLine = false;         // a feed was met: the line being scanned ends with one
    std::int64_t m_lastNonZero = -1, m_lastData = -1;
};

}  // namespace archive::leftover
