/*
 * Converts counts to row values and a grand total, and splits a change into counts. SheetSum
 * parses the text RowText returns, so the total adds the values in their row-text form;
 * ChangeBreakdown works separately, in integer cents. Both loops pair counts[i] with
 * kDenominations[i], so the two orders must match.
 */
#include "sheet/totals.h"

#include <limits>
#include <string>

#include "sheet/money.h"

namespace sheet {

std::u16string RowText(const Denomination& d, std::int32_t count)
{
    return d.centRow() ? CentRowValueOf(count, d.factor()) : RowValueOf(count, d.factor());
}

double SheetSum(const CountTexts& counts, CountReader read)
{
    double sum = 0;
    for (std::size_t i = 0; i < kRowCount; ++i) {
        const std::u16string row = RowText(kDenominations[i], read(counts[i]));
        sum += CDouble(std::string(row.begin(), row.end()));  // row texts are ASCII
    }
    return sum;
}

std::u16string TotalText(double sum)
{
    return sum == 0 ? std::u16string() : AmountText(sum);
}

CountTexts ChangeBreakdown(std::u16string_view changeText)
{
    // Whole cents from the digits of the two-decimal text; a change too large
    // for 64 bits saturates instead of wrapping.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t cents = 0;
    // Separators are skipped, so "1.234,50" gives 123450; a text without two decimals would be
    // misscaled.
    for (char16_t c : changeText) {
        if (c < u'0' || c > u'9')
            continue;
        const int digit = c - u'0';
        cents = cents > (kMax - digit) / 10 ? kMax : cents * 10 + digit;
    }
    if (changeText.find(u'-') != std::u16string_view::npos)
        cents = -cents;

    // Division truncates toward zero: -1250 gives -12 euros and leaves -50 cents, both negative.
    const std::int64_t euros = cents / 100;
    CountTexts counts;
    std::int64_t rest = euros;
    bool inCents = false;
    for (std::size_t i = 0; i < kRowCount; ++i) {
        const Denomination& d = kDenominations[i];
        if (d.centRow() && !inCents) {  // the table lists every euro row first
            inCents = true;
            rest = cents - 100 * euros;
        }
        const std::int64_t pieces = rest / d.factor();
        if (pieces != 0)
            counts[i] = Widen(std::to_string(pieces));
        // Only the remainder reaches the next row, so larger factors must come first.
        rest -= pieces * d.factor();
    }
    return counts;
}

}  // namespace sheet
