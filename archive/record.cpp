/*
 * Turns UTF-16 texts and calendar moments into the texts and single bytes that the archive and the
 * reports hold. Both encodings run through one template, AppendBytes, which asks ByteOf for each
 * character; they differ only in 0x80..0x9F and in the characters above 0xFF. RecordLine builds on
 * the Windows-1252 form and cleans each field once it is encoded. The appending functions add to
 * the caller's string and leave what it already held.
 */
#include "archive/record.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "sheet/money.h"

namespace archive {
namespace {

std::u16string Digits2(int a, char sep, int b)
{
    char buf[16];
    // Two digits are a minimum: a larger number is written in full, and snprintf cuts at the
    // buffer's end.
    std::snprintf(buf, sizeof buf, "%02d%c%02d", a, sep, b);
    return sheet::Widen(buf);
}

constexpr std::u16string_view kZero = u"0,00";

// Windows-1252's characters at 0x80..0x9F, 0 where it has none.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The byte of `c` in Windows-1252, or 0 when it has none (or it is a C1
// control, which that code page has not). NUL stays NUL.
template <bool kWindows1252>
char ByteOf(char16_t c, bool& none)
{
    none = false;
    if (c <= 0xFF && !(kWindows1252 && c >= 0x80 && c <= 0x9F))
        return static_cast<char>(c);
    if constexpr (kWindows1252) {
        // 0x0152 is the table's smallest character, so C1 controls skip the search. U+2019 is
        // found at index 18 and becomes 0x92.
        if (c >= 0x0152) {
            for (std::size_t i = 0; i < std::size(kCp1252High); ++i)
                if (kCp1252High[i] == c)
                    return static_cast<char>(0x80 + i);
        }
    }
    // The flag tells a replaced character from a real "?", which returns the same byte.
    none = true;
    return '?';
}

template <bool kWindows1252>
void AppendBytes(std::string& out, std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        bool none = false;
        out.push_back(ByteOf<kWindows1252>(c, none));
        if (!none)
            continue;
        // The lead surrogate has already put its "?", so its trail is skipped; a lone surrogate
        // gets its own.
        const bool pair =
            c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (pair)
            ++i;
    }
}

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
    AppendBytes<false>(out, text);
}

std::string Latin1(std::u16string_view text)
{
    std::string out;
    AppendLatin1(out, text);
    return out;
}

void AppendArchiveText(std::string& out, std::u16string_view text)
{
    AppendBytes<true>(out, text);
}

std::string ArchiveText(std::u16string_view text)
{
    std::string out;
    AppendArchiveText(out, text);
    return out;
}

std::string RecordLine(std::initializer_list<std::u16string_view> fields)
{
    std::string line;
    for (std::u16string_view field : fields) {
        // Replacing starts here, so the ";" that closed earlier fields stays: "a;b" and "" give
        // "a.b;;" before the line end.
        const std::size_t from = line.size();
        AppendArchiveText(line, field);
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
    return sheet::EqualsNoCase(amount, kZero) ? std::u16string() : sheet::FormatAmount(amount);
}

}  // namespace archive
