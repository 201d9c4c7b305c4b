#include "sheet/money.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <locale.h>
#include <stdlib.h>

namespace sheet {
namespace {

// Shared by the UTF-16 texts of the window and the Latin-1 bytes of the
// archive, which the report regroups without widening them first.
template <class Ch>
void FormatInto(std::basic_string<Ch>& out, std::basic_string_view<Ch> text)
{
    if (text.empty())
        return;
    // Every "-" goes, and every "." (they are group separators, or the amount
    // is in whole euros); what is left keeps its order.
    auto kept = [](Ch c) { return c != Ch('-') && c != Ch('.'); };
    const auto comma = std::find(text.begin(), text.end(), Ch(','));
    const bool wholeEuros = comma == text.end();
    // k: where the first comma lands in what is kept; groups count back from it.
    const std::size_t k = std::count_if(text.begin(), comma, kept);

    if (text.find(Ch('-')) != std::basic_string_view<Ch>::npos)
        out.push_back(Ch('-'));
    std::size_t j = 0;
    for (Ch c : text) {
        if (!kept(c))
            continue;
        if (j >= 1 && j < k && (k - j) % 3 == 0)
            out.push_back(Ch('.'));
        out.push_back(c);
        ++j;
    }
    if (wholeEuros) {
        out.push_back(Ch(','));
        out.push_back(Ch('0'));
        out.push_back(Ch('0'));
    }
}

bool IsCSpace(char32_t c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

double StrtodClassic(const std::string& text)
{
#if defined(__MINGW32__)
    // msvcrt's strtod predates C99 and reads no hexadecimal: that form is
    // read by from_chars, which knows no locale either.
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(static_cast<unsigned char>(text[i])))
        ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    if (text.compare(i, 2, "0x") == 0 || text.compare(i, 2, "0X") == 0) {
        double value = 0;
        const char* digits = text.data() + i + 2;
        const auto res = std::from_chars(digits, text.data() + text.size(), value, std::chars_format::hex);
        if (res.ec == std::errc::result_out_of_range)
            return __mingw_strtod(text.c_str(), nullptr);  // infinite or 0, as C99 says
        if (res.ec != std::errc())
            value = 0;  // "0x" alone reads as its 0
        return negative ? -value : value;
    }
    static const _locale_t classic = _create_locale(LC_NUMERIC, "C");
    return _strtod_l(text.c_str(), nullptr, classic);
#else
    static const locale_t classic = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    return strtod_l(text.c_str(), nullptr, classic);
#endif
}

// Narrows a UTF-16 text for the numeric parsers: anything outside ASCII
// cannot be part of a number and becomes a byte that ends one.
std::string Narrow(std::u16string_view text)
{
    std::string out(text.size(), '\0');
    std::transform(text.begin(), text.end(), out.begin(), [](char16_t c) { return c < 0x80 ? char(c) : '\x7f'; });
    return out;
}

// A plain display amount ("-1.234,50": an optional leading "-", digits with
// any points, at most one "," with digits after it), read as whole digits
// and one division. Both operands are exact and the division rounds once,
// so the value is the one the C conversion gives for the same text. False
// for anything else, or when the digits do not fit a double exactly.
template <class Ch>
bool ParsePlainAmount(std::basic_string_view<Ch> text, double& value)
{
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::uint64_t kExact = std::uint64_t{1} << 53;
    const bool negative = !text.empty() && text[0] == Ch('-');
    std::uint64_t digits = 0;
    std::size_t whole = 0, decimals = 0;
    bool comma = false;
    for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        const Ch c = text[i];
        if (c == Ch('.'))
            continue;
        if (c == Ch(',') && !comma) {
            comma = true;
            continue;
        }
        if (c < Ch('0') || c > Ch('9') || digits > (kExact - 10) / 10)
            return false;
        digits = digits * 10 + static_cast<std::uint64_t>(c - Ch('0'));
        if (comma)
            ++decimals;
        else
            ++whole;
    }
    if (whole == 0 || (comma && decimals == 0) || decimals >= std::size(kPow10))
        return false;
    const double magnitude = static_cast<double>(digits) / kPow10[decimals];
    value = negative ? -magnitude : magnitude;
    return true;
}

template <class Ch>
double ParseDisplay(std::basic_string_view<Ch> text)
{
    if (text.empty())
        return 0;
    if (double value; ParsePlainAmount(text, value))
        return value;
    std::string copy;
    copy.reserve(text.size());
    for (Ch c : text) {
        if (c == Ch('.'))
            continue;
        const auto u = static_cast<std::make_unsigned_t<Ch>>(c);
        copy.push_back(c == Ch(',') ? '.' : (u < 0x80 ? char(u) : '\x7f'));
    }
    return CDouble(copy);
}

}  // namespace

std::u16string FormatAmount(std::u16string_view text)
{
    std::u16string out;
    FormatInto(out, text);
    return out;
}

void AppendFormattedAmount(std::string& out, std::string_view text)
{
    FormatInto(out, text);
}

std::string FixedTwo(double value)
{
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    return std::string(buf, res.ptr);
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b)
{
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

std::u16string Widen(std::string_view ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

std::u16string AmountText(double value)
{
    std::string fixed = FixedTwo(value);
    std::replace(fixed.begin(), fixed.end(), '.', ',');
    return FormatAmount(Widen(fixed));
}

double CDouble(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::string_view rest = text.substr(i);
    // from_chars is locale-free and fast but knows no hexadecimal and gives
    // up on overflow; the classic-locale strtod settles those rare texts.
    if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))
        return StrtodClassic(std::string(text));
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-'))
        return 0;  // a second sign: no number
    double value = 0;
    const auto res = std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range)
        return StrtodClassic(std::string(text));
    if (res.ec != std::errc())
        return 0;
    return negative ? -value : value;
}

// Money is a finite number: "nan", "inf" or a value beyond the double
// range would turn every total it enters into nonsense, so it counts as 0
// like any other text that is no amount.
double Money(double value)
{
    return std::isfinite(value) ? value : 0;
}

double ParseAmount(std::u16string_view text)
{
    return Money(ParseDisplay(text));
}

double ParseAmount(std::string_view text)
{
    return Money(ParseDisplay(text));
}

Normalized NormalizeAmount(std::u16string_view typed)
{
    std::string copy = Narrow(typed);
    if (copy.find(',') != std::string::npos && copy.find('.') != std::string::npos)
        std::erase(copy, '.');  // points beside a comma group the digits
    std::replace(copy.begin(), copy.end(), ',', '.');
    const double value = Money(CDouble(copy));
    return {AmountText(value), value};
}

std::int32_t ReadCount(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        magnitude = std::min<std::int64_t>(magnitude * 10 + (text[i] - u'0'), -kMin);
    const std::int64_t value = negative ? -magnitude : magnitude;
    return static_cast<std::int32_t>(std::clamp(value, kMin, kMax));
}

std::u16string RowValueOf(std::int32_t count, int factor)
{
    if (count == 0)
        return {};
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::int64_t{count} * factor);
    return Widen(std::string_view(buf, res.ptr - buf));
}

std::u16string CentRowValueOf(std::int32_t count, int factorCents)
{
    if (count == 0)
        return {};
    return Widen(FixedTwo(static_cast<double>(std::int64_t{count} * factorCents) / 100.0));
}

std::u16string RowValue(std::u16string_view countText, int factor)
{
    return RowValueOf(ReadCount(countText), factor);
}

std::u16string CentRowValue(std::u16string_view countText, int factorCents)
{
    return CentRowValueOf(ReadCount(countText), factorCents);
}

}  // namespace sheet

namespace sheet {

bool CentsOf(double value, std::int64_t& cents)
{
    // 2^63 cents and more do not fit; "%0.2f" rounds the exact value, so
    // its text is read back rather than value * 100 rounded again.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e16)
        return false;
    const std::string fixed = FixedTwo(value);
    std::int64_t magnitude = 0;
    for (const char c : fixed)
        if (c >= '0' && c <= '9')
            magnitude = magnitude * 10 + (c - '0');
    cents = fixed.front() == '-' ? -magnitude : magnitude;
    return true;
}

std::string FixedTwoCents(std::int64_t cents)
{
    const bool negative = cents < 0;
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    char digits[24];
    const auto res = std::to_chars(digits, digits + sizeof digits, magnitude);
    std::string text(digits, res.ptr);
    if (text.size() < 3)
        text.insert(0, 3 - text.size(), '0');
    text.insert(text.size() - 2, 1, '.');
    if (negative)
        text.insert(0, 1, '-');
    return text;
}

namespace {

constexpr std::int64_t kSaturated = std::int64_t{1} << 50;  // far past every double's exponent

void AddSaturated(std::int64_t& to, std::int64_t by)
{
    to = std::clamp<std::int64_t>(to + by, -kSaturated, kSaturated);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

void AmountPieces::Take(std::string_view piece)
{
    m_bytes += piece.size();
    for (const char c : piece) {
        if (c == '-') {
            m_minus = true;
        } else if (c == ',') {
            m_comma = true;
        } else if (c != '.' && !m_comma) {
            ++m_keptBeforeComma;
        }
        // ParseAmount reads the text with every "." dropped and "," as the
        // point, and anything outside ASCII as a byte that ends a number.
        if (m_state == State::Done || c == '.')
            continue;
        const auto u = static_cast<unsigned char>(c);
        Step(c == ',' ? '.' : (u < 0x80 ? c : '\x7f'));
    }
}

void AmountPieces::Digit(int value)
{
    m_anyDigit = true;
    const bool fraction = m_state == State::Frac;
    if (m_kept.empty() && value == 0) {
        // Zeros before the first significant digit: after the point they
        // move it, before it they are nothing.
        if (fraction)
            AddSaturated(m_leadingZeros, 1);
        return;
    }
    if (!fraction)
        AddSaturated(m_intDigits, 1);
    if (m_kept.size() < (m_hex ? kKeepHex : kKeep))
        m_kept.push_back("0123456789abcdef"[value]);
    else if (value != 0)
        m_sticky = true;
}

void AmountPieces::Step(char c)
{
    const bool blank = c == ' ' || (c >= '\t' && c <= '\r');
    const bool digit = c >= '0' && c <= '9';
    switch (m_state) {
    case State::Lead:
        if (blank)
            return;
        m_state = State::First;
        if (c == '+' || c == '-') {
            m_negative = c == '-';
            return;
        }
        Step(c);
        return;
    case State::First:
        // A second sign, a letter ("inf" and "nan" are no money either):
        // nothing more counts.
        if (c == '0') {
            m_anyDigit = true;
            m_state = State::Zero;
        } else if (digit) {
            m_state = State::Int;
            Digit(c - '0');
        } else if (c == '.') {
            m_state = State::Frac;
        } else {
            m_state = State::Done;
        }
        return;
    case State::Zero:
        m_state = State::Int;
        if (c == 'x' || c == 'X') {
            m_hex = true;
            return;
        }
        Step(c);
        return;
    case State::Int:
    case State::Frac: {
        const int value = m_hex ? HexValue(c) : (digit ? c - '0' : -1);
        if (value >= 0)
            Digit(value);
        else if (c == '.' && m_state == State::Int)
            m_state = State::Frac;
        else if (m_anyDigit && (m_hex ? (c == 'p' || c == 'P') : (c == 'e' || c == 'E')))
            m_state = State::ExpStart;
        else
            m_state = State::Done;
        return;
    }
    case State::ExpStart:
        if (c == '+' || c == '-') {
            m_expNegative = c == '-';
            m_state = State::ExpSign;
            return;
        }
        [[fallthrough]];
    case State::ExpSign:
    case State::ExpDigits:
        if (!digit) {
            m_state = State::Done;
            return;
        }
        m_state = State::ExpDigits;
        m_exp = std::min(m_exp * 10 + (c - '0'), kSaturated);
        return;
    case State::Done: return;
    }
}

double AmountPieces::Value() const
{
    // An exponent begun but not ended ("1e", "1e+") is not part of the
    // number, as in the C conversion.
    const bool expRead = m_state == State::ExpDigits || (m_state == State::Done && m_exp != 0);
    if (!m_anyDigit)
        return 0;  // no number at all, signed or not
    if (m_kept.empty())
        return m_negative ? -0.0 : 0.0;
    std::int64_t exponent = 0;
    AddSaturated(exponent, m_intDigits);
    AddSaturated(exponent, -m_leadingZeros);
    std::string text = m_negative ? "-" : "";
    text += m_hex ? "0x0." : "0.";
    text += m_kept;
    if (m_sticky)
        text += '1';
    if (m_hex)
        exponent = std::clamp<std::int64_t>(exponent * 4, -kSaturated, kSaturated);
    if (expRead)
        AddSaturated(exponent, m_expNegative ? -m_exp : m_exp);
    text += m_hex ? 'p' : 'e';
    text += std::to_string(exponent);
    return Money(CDouble(text));
}

void AmountPieces::Regroup::Start(std::string& out) const
{
    if (m_minus)
        out.push_back('-');
}

void AmountPieces::Regroup::Piece(std::string& out, std::string_view piece)
{
    for (const char c : piece) {
        if (c == '-' || c == '.')
            continue;
        if (m_j >= 1 && m_j < m_k && (m_k - m_j) % 3 == 0)
            out.push_back('.');
        out.push_back(c);
        ++m_j;
    }
}

void AmountPieces::Regroup::End(std::string& out) const
{
    if (!m_comma)
        out += ",00";
}

}  // namespace sheet
