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

bool EqualsNoCase(std::u16string_view a, std::u16string_view b)
{
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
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
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() &&
                          text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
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
    return EqualsNoCase(amount, kZero) ? std::u16string() : sheet::FormatAmount(amount);
}

bool NothingToRecord(const LastOperation& last, std::u16string_view total)
{
    if (!total.empty())
        return false;
    const auto all = [&](std::u16string_view v) {
        return last.amount == v && last.cash == v && last.change == v;
    };
    return all(u"") || all(kZero);
}

void EmptyZeroCopies(LastOperation& last)
{
    for (std::u16string* copy : {&last.amount, &last.cash, &last.change})
        if (EqualsNoCase(*copy, kZero))
            copy->clear();
}

CashAndTotal DeriveCashAndTotal(const LastOperation& last, std::u16string_view total)
{
    const double a = sheet::ParseAmount(last.amount);
    const double c = sheet::ParseAmount(last.cash);
    const double t = sheet::ParseAmount(total);
    const auto both = [](std::u16string text) { return CashAndTotal{text, text}; };

    if (a == 0) {
        if (c == 0)
            return {u"", sheet::FormatAmount(total)};
        if (c > 0)
            return both(sheet::AmountText(c));
        if (c < 0)
            return {u"", sheet::AmountText(c)};
    } else {
        if (c == 0)
            return {u"", u""};
        if (c > a)
            return EqualsNoCase(total, last.change) ? both(last.amount) : both(sheet::AmountText(c - t));
        if (c < a)
            return both(sheet::AmountText(c));
    }
    // C = A.
    return {u"", std::u16string(total)};
}

std::string FullRecordLine(const Moment& m, LastOperation& last, std::u16string_view total,
                           std::u16string_view note)
{
    EmptyZeroCopies(last);
    const CashAndTotal derived = DeriveCashAndTotal(last, total);
    return RecordLine({DateText(m), TimeText(m), StoredAmount(last.amount), StoredAmount(last.cash),
                       StoredAmount(last.change), StoredAmount(derived.cash),
                       StoredAmount(derived.total), note});
}

}  // namespace archive
