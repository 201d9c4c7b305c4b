/*
 * Turns moments, amounts and field texts into the strings of an archive record. The formatting
 * functions return UTF-16; RecordLine narrows each field through AppendLatin1 and cleans the bytes
 * in place, so the separators it adds itself are the only ones in the line.
 */
#include "archive/record.h"

#include <algorithm>
#include <cstdio>

#include "sheet/money.h"

namespace archive {
namespace {

std::u16string Digits2(int a, char sep, int b)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%c%02d", a, sep, b);
    return sheet::Widen(buf);
}

constexpr std::u16string_view kZero = u"0,00";

}  // namespace

std::u16string DateText(const Moment& m)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", m.day, m.month, m.year);
    return sheet::Widen(buf);
}

std::u16string TimeText(const Moment& m)
{
    return Digits2(m.hour, ':', m.minute);
}

std::u16string ReportBaseName(std::u16string_view baseName, const Moment& m)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "_%04d_%02d_%02d", m.year, m.month, m.day);
    return std::u16string(baseName) + sheet::Widen(buf);
}

void AppendLatin1(std::string& out, std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c <= 0xFF) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        out.push_back('?');
        // The length is tested before the next unit is read. D83D DE00 gives one "?"; a high
        // surrogate alone gives one too, and the unit after it is converted by itself.
        const bool pair =
            c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (pair)
            ++i;
    }
}

std::string Latin1(std::u16string_view text)
{
    std::string out;
    AppendLatin1(out, text);
    return out;
}

std::string RecordLine(std::initializer_list<std::u16string_view> fields)
{
    std::string line;
    for (std::u16string_view field : fields) {
        const std::size_t from = line.size();
        AppendLatin1(line, field);
        // Starting at `from` spares the ";" that closed earlier fields: "a;b" and then an empty
        // field give "a.b;;" before the CR LF.
        std::replace(line.begin() + from, line.end(), ';', '.');
        std::replace(line.begin() + from, line.end(), '\r', ' ');
        std::replace(line.begin() + from, line.end(), '\n', ' ');
        line.push_back(';');
    }
    line += "\r\n";
    return line;
}

std::u16string StoredAmount(std::u16string_view amount)
{
    // Only the exact text "0,00" becomes empty; "0" still goes through FormatAmount.
    return sheet::EqualsNoCase(amount, kZero) ? std::u16string() : sheet::FormatAmount(amount);
}

}  // namespace archive
