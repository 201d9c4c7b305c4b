// The archive's bytes searched 64 at a time for what gives a line its
// shape: ";" that ends a field, the line feed that ends a line, and the
// characters that HTML escaping changes. The lines are short and many; a
// call or a branch per character or per field costs more than the search.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define NUMORA_LINE_BYTES_SSE2 1
#endif

namespace archive::line_bytes {

// Eight bytes from `at`, the first one in the lowest bits.
inline std::uint64_t Word(const char* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

// The top bit of every byte of `word` that is zero, and no other bit (no
// borrow runs from one byte into the next).
inline std::uint64_t ZeroBytes(std::uint64_t word)
{
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    return ~(((word & kLow7) + kLow7) | word | kLow7);
}

inline constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;

// The top bit of every byte of `word` equal to `c`.
inline std::uint64_t BytesEqual(std::uint64_t word, unsigned char c)
{
    return ZeroBytes(word ^ (kEveryByte * c));
}

// What the 64 bytes at `at` hold, bit i for byte i: ";", line feeds, "&",
// "<", ">" or a double quote, and zero bytes. "<" and ">" differ only in bit
// 1, a double quote and "&" only in bit 2, so one comparison finds each pair.
struct Marks {
    std::uint64_t semicolons = 0, feeds = 0, markup = 0, zeros = 0;
    bool operator==(const Marks&) const = default;
};

inline Marks StructureMarksPortable(const char* at)
{
    // The eight top bits of a word gathered into one byte, byte j's as bit j.
    const auto gather = [](std::uint64_t tops) { return ((tops >> 7) * 0x0102040810204080ull) >> 56; };
    Marks marks;
    for (int i = 0; i < 8; ++i) {
        const std::uint64_t word = Word(at + 8 * i);
        const int shift = 8 * i;
        marks.semicolons |= gather(BytesEqual(word, ';')) << shift;
        marks.feeds |= gather(BytesEqual(word, '\n')) << shift;
        marks.markup |= gather(BytesEqual(word | kEveryByte * 0x02, '>') | BytesEqual(word | kEveryByte * 0x04, '&'))
                        << shift;
        marks.zeros |= gather(ZeroBytes(word)) << shift;
    }
    return marks;
}

#ifdef NUMORA_LINE_BYTES_SSE2
inline Marks StructureMarks(const char* at)
{
    const __m128i semicolon = _mm_set1_epi8(';');
    const __m128i feed = _mm_set1_epi8('\n');
    const __m128i angle = _mm_set1_epi8('>');
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i bit1 = _mm_set1_epi8(0x02);
    const __m128i bit2 = _mm_set1_epi8(0x04);
    const __m128i zero = _mm_setzero_si128();
    const auto bits = [](__m128i hits, int i) {
        return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hits))} << (16 * i);
    };
    Marks marks;
    for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * i));
        marks.semicolons |= bits(_mm_cmpeq_epi8(v, semicolon), i);
        marks.feeds |= bits(_mm_cmpeq_epi8(v, feed), i);
        marks.markup |= bits(
            _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(v, bit1), angle), _mm_cmpeq_epi8(_mm_or_si128(v, bit2), amp)), i);
        marks.zeros |= bits(_mm_cmpeq_epi8(v, zero), i);
    }
    return marks;
}
#else
inline Marks StructureMarks(const char* at)
{
    return StructureMarksPortable(at);
}
#endif

}  // namespace archive::line_bytes
