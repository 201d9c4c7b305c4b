// The money texts on any input: every routine takes what a user could type
// or an archive could hold, and each is checked against a second way of
// computing the same thing. A disagreement or a crash stops the run.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <stdlib.h>
#include <string>
#include <string_view>

#include "sheet/denominations.h"
#include "sheet/money.h"
#include "sheet/totals.h"

namespace {

[[noreturn]] void Disagree(const char* what, std::string_view input)
{
    std::fprintf(stderr, "money_fuzz: %s for input of %zu bytes:", what, input.size());
    for (const char c : input)
        std::fprintf(stderr, " %02x", static_cast<unsigned char>(c));
    std::fprintf(stderr, "\n");
    std::abort();
}

void Expect(bool holds, const char* what, std::string_view input)
{
    if (!holds)
        Disagree(what, input);
}

// Equal values, or both not a number.
bool Same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Each byte as the character of the same value.
std::u16string FromLatin1(std::string_view bytes)
{
    std::u16string text;
    for (const char c : bytes)
        text.push_back(static_cast<unsigned char>(c));
    return text;
}

// Every two bytes as one UTF-16 unit, lone surrogates and all.
std::u16string FromPairs(std::string_view bytes)
{
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             static_cast<unsigned char>(bytes[i + 1]) << 8));
    return text;
}

// The C library's own conversions in the classic locale, the reference the
// money texts follow. A NUL ends the text for them, as it ends a number.
double ClassicStrtod(std::string_view text)
{
#ifdef __MINGW32__
    // msvcrt's strtod, but for the C99 forms it predates (hexadecimal,
    // infinity, NaN), which MinGW's own reads.
    const std::string nul(text);
    std::size_t i = 0;
    while (i < nul.size() && (nul[i] == ' ' || (nul[i] >= '\t' && nul[i] <= '\r')))
        ++i;
    if (i < nul.size() && (nul[i] == '+' || nul[i] == '-'))
        ++i;
    const char c = i < nul.size() ? static_cast<char>(nul[i] | 0x20) : '\0';
    if (c == 'i' || c == 'n' || (c == '0' && i + 1 < nul.size() && (nul[i + 1] | 0x20) == 'x'))
        return __mingw_strtod(nul.c_str(), nullptr);
    static const _locale_t classic = _create_locale(LC_ALL, "C");
    return _strtod_l(nul.c_str(), nullptr, classic);
#else
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(std::string(text).c_str(), nullptr, classic);
#endif
}

std::int32_t ClassicCount(std::u16string_view text)
{
    std::string narrow;
    for (const char16_t c : text)
        narrow.push_back(c < 0x80 ? static_cast<char>(c) : '\x7f');
    const long long value = std::strtoll(narrow.c_str(), nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
}

// What reading a display text means: "." dropped, "," read as the point.
std::string ParseCopy(std::u16string_view text)
{
    std::string copy;
    for (const char16_t c : text) {
        if (c == u'.')
            continue;
        copy.push_back(c == u',' ? '.' : (c < 0x80 ? static_cast<char>(c) : '\x7f'));
    }
    return copy;
}

void CheckText(std::u16string_view text, std::string_view input)
{
    Expect(Same(sheet::ParseAmount(text), sheet::Money(sheet::CDouble(ParseCopy(text)))),
           "ParseAmount differs from its definition", input);

    const std::int32_t count = sheet::ReadCount(text);
    Expect(count == ClassicCount(text), "ReadCount differs from strtoll", input);
    for (const sheet::Denomination& d : sheet::kDenominations) {
        const std::u16string row = sheet::RowText(d, count);
        Expect(row.empty() == (count == 0), "a row value shows for no count", input);
        // Whole euros, or euros with two decimals: either way count x factor.
        const double shown = sheet::CDouble(std::string(row.begin(), row.end()));
        Expect(std::llround(shown * (d.centRow() ? 100 : 1)) == std::int64_t{count} * d.factor(),
               "a row value is not count times factor", input);
    }

    const sheet::Normalized n = sheet::NormalizeAmount(text);
    Expect(n.text == sheet::AmountText(n.value), "NormalizeAmount's text is not its value's", input);
}

// The report's fast reading of amounts against the general routine: where it
// takes a text, the text is already in the display form and the value is the
// very double ParseAmount (and its definition) gives.
void CheckCanonical(std::string_view bytes, std::string_view input)
{
    double fast = 0;
    if (!sheet::ParseCanonicalAmount(bytes, fast))
        return;
    const std::u16string wide = FromLatin1(bytes);
    Expect(Same(fast, sheet::ParseAmount(bytes)), "the fast amount differs from ParseAmount", input);
    Expect(Same(fast, sheet::Money(sheet::CDouble(ParseCopy(wide)))), "the fast amount differs from strtod", input);
    Expect(sheet::FormatAmount(wide) == wide, "the fast path takes a text FormatAmount changes", input);
}

// An amount read in pieces, as the report reads a field too long to hold,
// against the whole text: the same value and the same grouping, whatever the
// pieces.
void CheckPieces(std::string_view bytes)
{
    const std::size_t step = bytes.empty() ? 1 : 1 + static_cast<unsigned char>(bytes[0]) % 5;
    sheet::AmountPieces pieces;
    for (std::size_t at = 0; at < bytes.size(); at += step)
        pieces.Take(bytes.substr(at, step));
    Expect(Same(pieces.Value(), sheet::ParseAmount(bytes)), "an amount read in pieces has another value", bytes);
    sheet::AmountPieces::Regroup regroup(pieces);
    std::string shown;
    regroup.Start(shown);
    for (std::size_t at = 0; at < bytes.size(); at += step)
        regroup.Piece(shown, bytes.substr(at, step));
    if (!bytes.empty())
        regroup.End(shown);
    std::string whole;
    sheet::AppendFormattedAmount(whole, bytes);
    Expect(shown == whole, "an amount regrouped in pieces differs", bytes);
}

// A value through its display text and back.
void CheckValue(double value, std::string_view input)
{
    const std::u16string text = sheet::AmountText(value);
    Expect(sheet::FormatAmount(text) == text, "FormatAmount changes an AmountText", input);
    // Whatever the sheet records in a shop is read the fast way.
    if (std::isfinite(value) && std::fabs(value) < 1e11) {
        const std::string bytes(text.begin(), text.end());
        double fast = 0;
        Expect(sheet::ParseCanonicalAmount(bytes, fast), "the fast path refuses an AmountText", input);
        CheckCanonical(bytes, input);
    }
    Expect(Same(sheet::ParseAmount(text), sheet::Money(sheet::CDouble(sheet::FixedTwo(value)))),
           "an AmountText does not read back as its two-decimal value", input);
    if (!std::isfinite(value) || std::fabs(value) >= 1e15)
        return;
    // The change breakdown adds up to the change, cent for cent: the
    // change's two-decimal text holds its cents as digits.
    std::int64_t change = 0;
    for (const char16_t c : text)
        if (c >= u'0' && c <= u'9')
            change = change * 10 + (c - u'0');
    if (text.find(u'-') != std::u16string::npos)
        change = -change;
    const sheet::CountTexts counts = sheet::ChangeBreakdown(text);
    std::int64_t cents = 0;
    for (std::size_t i = 0; i < sheet::kRowCount; ++i) {
        const sheet::Denomination& d = sheet::kDenominations[i];
        const std::int64_t pieces = counts[i].empty() ? 0 : std::stoll(std::string(counts[i].begin(), counts[i].end()));
        cents += pieces * d.factor() * (d.centRow() ? 1 : 100);
    }
    Expect(cents == change, "the breakdown does not add up to the change", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The archive's bytes and the window's characters are read alike.
    const std::u16string wide = FromLatin1(bytes);
    std::string formatted;
    sheet::AppendFormattedAmount(formatted, bytes);
    Expect(sheet::FormatAmount(wide) == FromLatin1(formatted), "FormatAmount differs on bytes and characters", bytes);
    Expect(Same(sheet::ParseAmount(bytes), sheet::ParseAmount(wide)), "ParseAmount differs on bytes and characters",
           bytes);

    CheckCanonical(bytes, bytes);
    CheckPieces(bytes);

    const double value = sheet::CDouble(bytes);
    Expect(Same(value, ClassicStrtod(bytes)), "CDouble differs from strtod", bytes);

    CheckText(wide, bytes);
    CheckText(FromPairs(bytes), bytes);
    CheckValue(value, bytes);
    if (size >= sizeof(double)) {
        double raw;
        std::memcpy(&raw, data, sizeof raw);
        CheckValue(raw, bytes);
    }
    return 0;
}
