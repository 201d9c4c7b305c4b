// Money texts of the count sheet.
//
// Amounts live as text. The display form is Italian: an optional "-", "."
// between groups of three integer digits and "," before the decimals
// (1.234,50). Every conversion between number and text goes through the "C"
// conventions (a point, no grouping) whatever the process locale is, so the
// user's regional settings never change what is shown or recorded.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

namespace sheet {

// Regroups an amount text into the display form: every "-" moves to the front,
// points are taken as group separators, ",00" is added when there are no
// decimals, and "." is put before every third integer digit. Characters that
// are not "-", "," or "." are carried over and counted like digits.
[[nodiscard]] std::u16string FormatAmount(std::u16string_view text);

// FormatAmount, appending to `out`; the form the report writers stream with.
void AppendFormattedAmount(std::string& out, std::string_view text);

// The display form of a value with two decimals: 1234.5 gives "1.234,50".
[[nodiscard]] std::u16string AmountText(double value);

// The value of a display-form text; a point is a group separator there,
// "," the decimal one. Text that holds no finite number ("abc", "nan",
// "inf", "1e400") reads as 0.
[[nodiscard]] double ParseAmount(std::u16string_view text);
[[nodiscard]] double ParseAmount(std::string_view text);
// The fast reading of an amount already in the form AmountText makes: an
// optional "-", one to three digits, groups of "." and three digits, ","
// and two digits ("-1.234,50"), at most twelve integer digits. True for
// exactly such texts, with `value` set to what ParseAmount gives (cents /
// 100.0: both exact, one rounding, as the C conversion rounds); each such
// text is also its own FormatAmount. False for any other text, `value`
// untouched.
// Inline: the report calls it for every amount of the archive.
[[nodiscard, gnu::always_inline]] inline bool ParseCanonicalAmount(std::string_view text, double& value);
// The same reading, as whole cents: exactly such a text gives its cents.
[[nodiscard, gnu::always_inline]] inline bool ParseCanonicalCents(std::string_view text, std::int64_t& cents);
// A parsed value as money: itself when finite, else 0.
[[nodiscard]] double Money(double value);

// A value in whole cents as "%0.2f" rounds it (the nearest cent of the
// double's exact value, ties to even); false when the cents do not fit 64
// bits (beyond about 92 million billion euros).
[[nodiscard]] bool CentsOf(double value, std::int64_t& cents);
// "%0.2f" of cents / 100, exactly: "-1234.50", "0.05".
[[nodiscard]] std::string FixedTwoCents(std::int64_t cents);

// An amount read in pieces, as the report reads a field too long to hold:
// what ParseAmount and FormatAmount make of the whole text, found in
// bounded memory. Feed every piece to Take, in order; then Value is
// ParseAmount of the text, and a Regroup, given the same pieces again,
// writes its FormatAmount.
//
// The value: the C conversion reads a longest numeric prefix, and beyond
// the first 800 significant digits (40 in hexadecimal) only whether any
// later digit is not zero can change its rounding. So the prefix is kept
// as its sign, those digits, one "1" standing for every later digit that
// is not zero, and its exponent counted (points moved, digits dropped),
// and that short text is converted as ParseAmount converts the whole.
class AmountPieces {
public:
    void Take(std::string_view piece);
    [[nodiscard]] double Value() const;
    [[nodiscard]] bool empty() const { return m_bytes == 0; }

    // FormatAmount of the same text, piece by piece.
    class Regroup {
    public:
        explicit Regroup(const AmountPieces& scanned)
            : m_k(scanned.m_keptBeforeComma), m_comma(scanned.m_comma), m_minus(scanned.m_minus)
        {
        }
        void Start(std::string& out) const;  // the "-", when the text holds one
        void Piece(std::string& out, std::string_view piece);
        void End(std::string& out) const;  // ",00" when it has no comma

    private:
        std::uint64_t m_k;
        bool m_comma, m_minus;
        std::uint64_t m_j = 0;
    };

private:
    enum class State { Lead, First, Zero, Int, Frac, ExpStart, ExpSign, ExpDigits, Done };
    static constexpr std::size_t kKeep = 800, kKeepHex = 40;
    void Step(char c);
    void Digit(int value);

    // FormatAmount's view of the text.
    std::uint64_t m_bytes = 0, m_keptBeforeComma = 0;
    bool m_minus = false, m_comma = false;
    // ParseAmount's view: the numeric prefix of the text with "." dropped
    // and "," as the point.
    State m_state = State::Lead;
    bool m_negative = false, m_hex = false, m_anyDigit = false, m_sticky = false, m_expNegative = false;
    std::string m_kept;                                           // significant digits
    std::int64_t m_intDigits = 0, m_leadingZeros = 0, m_exp = 0;  // saturated
};

// What leaving the amount or cash field makes of the typed text: a point
// alone is taken as the decimal separator; no finite number gives 0.
struct Normalized {
    std::u16string text;  // AmountText of value
    double value = 0;
};
[[nodiscard]] Normalized NormalizeAmount(std::u16string_view typed);

// The count in a count text, read like the C library's decimal text-to-integer
// conversion: leading blanks and one sign, digits up to the first non-digit,
// no digits give 0, values beyond 32 bits clamp to its ends.
[[nodiscard]] std::int32_t ReadCount(std::u16string_view text);

// The row value of a whole-euro row: count x factor as plain digits ("1500"),
// empty for a count of 0. Computed in 64 bits, so a huge count never wraps.
[[nodiscard]] std::u16string RowValue(std::u16string_view countText, int factor);
[[nodiscard]] std::u16string RowValueOf(std::int32_t count, int factor);

// The row value of a cent row: count x factor cents as euros with a point and
// two decimals ("1.50"), empty for a count of 0.
[[nodiscard]] std::u16string CentRowValue(std::u16string_view countText, int factorCents);
[[nodiscard]] std::u16string CentRowValueOf(std::int32_t count, int factorCents);

// Text-to-double in the "C" conventions, like strtod in the classic locale:
// leading blanks, one sign, the longest numeric prefix; no number gives 0.
[[nodiscard]] double CDouble(std::string_view text);

// "%0.2f" in the "C" conventions: "1234.50", "-0.00", "inf".
[[nodiscard]] std::string FixedTwo(double value);

// Text conversions between the sheet's UTF-16 texts and plain ASCII literals.
[[nodiscard]] std::u16string Widen(std::string_view ascii);

// Equal but for the case of ASCII letters: the fixed words the program
// compares ("0,00", "html", archive names) are ASCII, and no other letter's
// case depends on the user's locale.
[[nodiscard]] bool EqualsNoCase(std::u16string_view a, std::u16string_view b);

// Details.

[[gnu::always_inline]] inline bool ParseCanonicalCents(std::string_view text, std::int64_t& centsOut)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    const auto digit = [](char c) { return static_cast<unsigned>(c - '0') <= 9; };
    const bool negative = p != end && *p == '-';
    if (negative)
        ++p;
    std::int64_t cents = 0;
    const char* const lead = p;
    while (p != end && p - lead < 3 && digit(*p))
        cents = cents * 10 + (*p++ - '0');
    if (p == lead)
        return false;
    // Twelve integer digits and two decimals stay far below 2^53, so the
    // cents are exact in a double.
    for (int groups = 0; p != end && *p == '.'; ++groups, p += 4) {
        if (groups == 3 || end - p < 4 || !digit(p[1]) || !digit(p[2]) || !digit(p[3]))
            return false;
        cents = cents * 1000 + (p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0');
    }
    if (end - p != 3 || p[0] != ',' || !digit(p[1]) || !digit(p[2]))
        return false;
    cents = cents * 100 + (p[1] - '0') * 10 + (p[2] - '0');
    // The sign goes on without a branch: one would be mispredicted at every
    // negative amount.
    centsOut = (cents ^ -std::int64_t{negative}) + std::int64_t{negative};
    return true;
}

[[gnu::always_inline]] inline bool ParseCanonicalAmount(std::string_view text, double& value)
{
    std::int64_t cents;
    if (!ParseCanonicalCents(text, cents))
        return false;
    // "-0,00" is -0: the sign goes on as a bit.
    const bool negative = !text.empty() && text[0] == '-';
    const double magnitude = static_cast<double>(cents < 0 ? -cents : cents) / 100.0;
    value = std::bit_cast<double>(std::bit_cast<std::uint64_t>(magnitude) | std::uint64_t{negative} << 63);
    return true;
}

}  // namespace sheet
