/*
 * Checks the arithmetic of a counting sheet in both directions: counts per denomination added up
 * to a formatted total, and a change amount broken down into counts. Expected sheets are built by
 * row name through one helper and printed through another when a comparison fails. Most tests walk
 * a table of cases, while the last two feed AmountText's output to ChangeBreakdown, and one of
 * them sums the result again to see that the amount survives the round trip.
 */
#include "sheet/totals.h"

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "sheet/denominations.h"
#include "sheet/money.h"

namespace sheet {
namespace {

// A sheet from the rows that hold something, by row name: {"500", u"3"}.
CountTexts Sheet(std::initializer_list<std::pair<const char*, const char16_t*>> rows)
{
    // Rows that are not named stay empty, which the breakdown tests rely on when they compare
    // whole sheets. A row named twice keeps the later count.
    CountTexts counts;
    for (const auto& [key, count] : rows) {
        std::size_t i = 0;
        // Compared as std::string, so the characters decide and not the addresses of the two
        // literals.
        while (i < kRowCount && std::string(kDenominations[i].key) != key)
            ++i;
        // A mistyped row name stops the test here; skipped silently, it would leave a sheet with
        // fewer rows than the case says.
        if (i == kRowCount)
            throw std::invalid_argument(std::string("no row ") + key);
        counts[i] = count;
    }
    return counts;
}

// Makes a sheet readable in a failure message: 3 in row 500 and 7 in row 001 come out as "500:3
// 001:7 ". Empty rows are left out, but a row holding "0" is shown, so the two can be told apart.
std::string Describe(const CountTexts& counts)
{
    std::string out;
    for (std::size_t i = 0; i < kRowCount; ++i) {
        if (counts[i].empty())
            continue;
        out += kDenominations[i].key;
        out += ':';
        // Narrowing each UTF-16 unit to a char keeps digits and the minus sign intact, which is
        // all a breakdown should hold.
        out += std::string(counts[i].begin(), counts[i].end());
        out += ' ';
    }
    return out.empty() ? "(empty sheet)" : out;
}

// ---------------------------------------------------------------------------
// Row values by denomination

TEST(RowTextTest, EachRowShowsItsOwnForm)
{
    // Three pieces of every denomination, in table order.
    const char16_t* const three[kRowCount] = {u"1500", u"600",  u"300",  u"150",  u"60",   u"30",   u"15",  u"6",
                                              u"3",    u"1.50", u"0.60", u"0.30", u"0.15", u"0.06", u"0.03"};
    for (std::size_t i = 0; i < kRowCount; ++i) {
        EXPECT_EQ(RowText(kDenominations[i], 3), three[i]) << "row " << kDenominations[i].key;
        // A count of zero gives an empty text, not "0" or "0.00".
        EXPECT_EQ(RowText(kDenominations[i], 0), u"") << "row " << kDenominations[i].key;
    }
}

// ---------------------------------------------------------------------------
// The grand total

struct TotalCase {
    const char* what;
    CountTexts counts;
    std::u16string total;
};

TEST(SheetTotalTest, SumsEveryRow)
{
    // Row 001 is worth one cent, so 7 x 0,10 + 4 x 0,20 + 50 x 0,01 makes 2,00. In the large cases
    // each count fits 32 bits, but 5,000,000 x 500 is 2,500,000,000, past the signed limit of
    // 2,147,483,647.
    const TotalCase cases[] = {
        {"three notes of 500", Sheet({{"500", u"3"}}), u"1.500,00"},
        {"thirty notes of 500", Sheet({{"500", u"30"}}), u"15.000,00"},
        {"two coins of 0,50", Sheet({{"050", u"2"}}), u"1,00"},
        {"one of each",
         Sheet({{"500", u"1"},
                {"200", u"1"},
                {"100", u"1"},
                {"50", u"1"},
                {"20", u"1"},
                {"10", u"1"},
                {"5", u"1"},
                {"2", u"1"},
                {"1", u"1"},
                {"050", u"1"},
                {"020", u"1"},
                {"010", u"1"},
                {"005", u"1"},
                {"002", u"1"},
                {"001", u"1"}}),
         u"888,88"},
        {"cents adding up to whole euros", Sheet({{"010", u"7"}, {"020", u"4"}, {"001", u"50"}}), u"2,00"},
        // Nothing counted: no total at all, never "0,00".
        {"all empty", Sheet({}), u""},
        {"all zero", Sheet({{"500", u"0"}, {"001", u"0"}, {"050", u"00"}}), u""},
        {"plus and minus cancel", Sheet({{"5", u"1"}, {"1", u"-5"}}), u""},
        // Negative counts lower the total.
        {"negative counts", Sheet({{"5", u"-1"}, {"2", u"-1"}, {"020", u"-1"}, {"010", u"-1"}}), u"-7,30"},
        {"change given back", Sheet({{"50", u"1"}, {"10", u"-1"}, {"050", u"-1"}}), u"39,50"},
        // Counts read up to their first non-digit.
        {"pasted text", Sheet({{"5", u"12abc"}, {"001", u"7 coins"}}), u"60,07"},
        // Rows beyond 32 bits add up without wrapping.
        {"five million notes of 500", Sheet({{"500", u"5000000"}}), u"2.500.000.000,00"},
        {"five million of each note", Sheet({{"500", u"5000000"}, {"200", u"5000000"}, {"100", u"5000000"}}),
         u"4.000.000.000,00"},
    };
    for (const TotalCase& c : cases)
        EXPECT_EQ(TotalText(SheetSum(c.counts, ReadCount)), c.total) << c.what;
}

// Neither "x" nor "y" holds a digit, so the expected total can come only from the reader passed
// in: 2 x 500 + 2 x 0,01 = 1.000,02.
TEST(SheetTotalTest, UsesTheGivenCountReader)
{
    // The basic edition reads counts its own way; the sum must ask it.
    const auto everyCountIsTwo = [](std::u16string_view text) -> std::int32_t { return text.empty() ? 0 : 2; };
    EXPECT_EQ(TotalText(SheetSum(Sheet({{"500", u"x"}, {"001", u"y"}}), everyCountIsTwo)), u"1.000,02");
}

struct TotalTextCase {
    double sum;
    std::u16string text;
};

TEST(SheetTotalTest, TotalTextIsEmptyOnlyForExactlyZero)
{
    // Negative zero compares equal to zero, so it gives an empty text too, while -0.001 keeps its
    // sign after rounding.
    const TotalTextCase cases[] = {
        {0, u""},
        {-0.0, u""},
        {1500, u"1.500,00"},
        {-7.3, u"-7,30"},
        // Not exactly zero: shown, even when it rounds to nothing.
        {0.001, u"0,00"},
        {-0.001, u"-0,00"},
    };
    for (const TotalTextCase& c : cases)
        EXPECT_EQ(TotalText(c.sum), c.text) << "sum " << c.sum;
}

// ---------------------------------------------------------------------------
// The change breakdown

struct BreakdownCase {
    std::u16string change;
    CountTexts counts;
};

TEST(ChangeBreakdownTest, GreedyLargestFirst)
{
    // Each step takes as many of the largest piece as fit: 0,29 is 0,20, then 0,05, then twice
    // 0,02. Rows that get nothing must be empty, since the comparison covers the whole sheet and
    // "0" would differ.
    const BreakdownCase cases[] = {
        {u"7,50", Sheet({{"5", u"1"}, {"2", u"1"}, {"050", u"1"}})},
        {u"0,29", Sheet({{"020", u"1"}, {"005", u"1"}, {"002", u"2"}})},
        {u"888,88", Sheet({{"500", u"1"},
                           {"200", u"1"},
                           {"100", u"1"},
                           {"50", u"1"},
                           {"20", u"1"},
                           {"10", u"1"},
                           {"5", u"1"},
                           {"2", u"1"},
                           {"1", u"1"},
                           {"050", u"1"},
                           {"020", u"1"},
                           {"010", u"1"},
                           {"005", u"1"},
                           {"002", u"1"},
                           {"001", u"1"}})},
        {u"1.234,56", Sheet({{"500", u"2"},
                             {"200", u"1"},
                             {"20", u"1"},
                             {"10", u"1"},
                             {"2", u"2"},
                             {"050", u"1"},
                             {"005", u"1"},
                             {"001", u"1"}})},
        {u"0,99", Sheet({{"050", u"1"}, {"020", u"2"}, {"005", u"1"}, {"002", u"2"}})},
        {u"4,44", Sheet({{"2", u"2"}, {"020", u"2"}, {"002", u"2"}})},
        {u"0,01", Sheet({{"001", u"1"}})},
        {u"2.500,00", Sheet({{"500", u"5"}})},
        // A negative change breaks down into negative counts.
        {u"-12,50", Sheet({{"10", u"-1"}, {"2", u"-1"}, {"050", u"-1"}})},
        {u"-0,29", Sheet({{"020", u"-1"}, {"005", u"-1"}, {"002", u"-2"}})},
        {u"-1.000,01", Sheet({{"500", u"-2"}, {"001", u"-1"}})},
        // No change: the sheet stays empty.
        {u"0,00", Sheet({})},
        {u"-0,00", Sheet({})},
        {u"", Sheet({})},
    };
    for (const BreakdownCase& c : cases) {
        const CountTexts got = ChangeBreakdown(c.change);
        EXPECT_EQ(got, c.counts) << "change \"" << std::string(c.change.begin(), c.change.end()) << "\" gave "
                                 << Describe(got);
    }
}

// Runs from -3.000,00 to nearly 3.000,00. The step of 13 shares no factor with 100, so every
// ending in cents comes up without trying all 600,001 amounts.
TEST(ChangeBreakdownTest, CountedBackTheSheetShowsTheChange)
{
    // After "Resto" the grand total over the breakdown is the change itself.
    for (std::int64_t cents = -300000; cents <= 300000; cents += 13) {
        const std::u16string change = AmountText(static_cast<double>(cents) / 100.0);
        const CountTexts counts = ChangeBreakdown(change);
        const std::u16string expected = cents == 0 ? u"" : change;
        // ASSERT stops at the first amount that fails, which keeps one mistake from printing
        // thousands of messages.
        ASSERT_EQ(TotalText(SheetSum(counts, ReadCount)), expected) << Describe(counts);
    }
}

TEST(ChangeBreakdownTest, HugeChangeDoesNotBreak)
{
    // 1e18 would need 2e15 notes of 500, far more than a 32-bit count holds, so only the sign and
    // the form of the counts are checked, not their values.
    for (const double value : {1e308, -1e308, 1e18, -1e18}) {
        const CountTexts counts = ChangeBreakdown(AmountText(value));
        SCOPED_TRACE(Describe(counts));
        // Almost all of it goes into notes of 500, with the sign of the change.
        ASSERT_FALSE(counts[0].empty());
        // Row 0 is the 500 note. Its count must begin with a minus exactly when the change is
        // negative.
        EXPECT_EQ(counts[0][0] == u'-', value < 0);
        for (const std::u16string& count : counts) {
            EXPECT_NE(count, u"0");
            // An empty row passes, as there is nothing to find in it. Letters, separators or an
            // exponent in a count would fail.
            EXPECT_EQ(count.find_first_not_of(u"-0123456789"), std::u16string::npos);
        }
    }
}

}  // namespace
}  // namespace sheet
