#include "sheet/money.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace sheet {
namespace {

// ---------------------------------------------------------------------------
// FormatAmount

struct FormatCase {
    std::u16string in;
    std::u16string out;
};

TEST(FormatAmountTest, RegroupsIntoTheDisplayForm)
{
    const FormatCase cases[] = {
        // Nothing in, nothing out.
        {u"", u""},
        // Whole euros get ",00" and groups of three.
        {u"0", u"0,00"},
        {u"1234567", u"1.234.567,00"},
        {u"123", u"123,00"},
        {u"1234", u"1.234,00"},
        // Decimals are kept as they are, neither padded nor cut.
        {u"1234,5", u"1.234,5"},
        {u"1234,567", u"1.234,567"},
        // Groups already in place are rebuilt, not doubled.
        {u"1.234,56", u"1.234,56"},
        {u"1.2.3.4,5", u"1.234,5"},
        // A point without a comma groups whole euros.
        {u"12.50", u"1.250,00"},
        {u"1.234.567", u"1.234.567,00"},
        // Every "-" moves to the front, once.
        {u"-1234,50", u"-1.234,50"},
        {u"12-3", u"-123,00"},
        {u"--5", u"-5,00"},
        {u"1-2-3-4", u"-1.234,00"},
        {u"-", u"-,00"},
        // Anything else counts like a digit.
        {u"0012", u"0.012,00"},
        {u"abcd", u"a.bcd,00"},
        // Groups count back from the first comma.
        {u"1,2,3", u"1,2,3"},
        {u"1234,5,6", u"1.234,5,6"},
        {u"1.2.3,4,5", u"123,4,5"},
        {u",5", u",5"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatAmount(c.in), c.out) << "in: \"" << std::string(c.in.begin(), c.in.end()) << '"';
}

TEST(FormatAmountTest, AppendFormattedAmountMatchesOnLatin1Bytes)
{
    const FormatCase cases[] = {
        {u"", u""},
        {u"1234,5", u"1.234,5"},
        {u"-1.234.567", u"-1.234.567,00"},
        {u"12-3", u"-123,00"},
    };
    for (const FormatCase& c : cases) {
        std::string out = "x;";  // appends, never replaces
        AppendFormattedAmount(out, std::string(c.in.begin(), c.in.end()));
        EXPECT_EQ(out, "x;" + std::string(c.out.begin(), c.out.end()));
    }
    // Bytes above 0x7F are characters of their own and count like digits.
    std::string out;
    AppendFormattedAmount(out, "\xE8\xE8\xE8\xE8");
    EXPECT_EQ(out, "\xE8.\xE8\xE8\xE8,00");
}

TEST(FormatAmountTest, IsIdempotentOnAnyText)
{
    const std::u16string texts[] = {
        u"1.2.3,4,5",
        u"--5",
        u"1e308",
        u"nan",
        u"inf",
        u"-,",
        u".,.",
        u"a-b.c,d",
        std::u16string(10000, u'9'),
        std::u16string(10000, u'.'),
        std::u16string(10000, u'-'),
    };
    for (const std::u16string& text : texts) {
        const std::u16string once = FormatAmount(text);
        EXPECT_EQ(FormatAmount(once), once) << "text of " << text.size() << " characters";
    }
}

TEST(FormatAmountTest, GroupsAVeryLongNumber)
{
    const std::u16string digits(10000, u'1');
    const std::u16string out = FormatAmount(digits);
    // 10000 digits make 3334 groups, so 3333 points, then ",00".
    EXPECT_EQ(out.size(), 10000u + 3333u + 3u);
    EXPECT_EQ(out.substr(0, 6), u"1.111.");
    EXPECT_EQ(out.substr(out.size() - 7), u".111,00");
}

// ---------------------------------------------------------------------------
// AmountText

struct AmountTextCase {
    double value;
    std::u16string text;
};

TEST(AmountTextTest, TwoDecimalsInTheDisplayForm)
{
    const AmountTextCase cases[] = {
        {0, u"0,00"},
        {1234.5, u"1.234,50"},
        {-7.3, u"-7,30"},
        {1000000, u"1.000.000,00"},
        {999.999, u"1.000,00"},
        {100, u"100,00"},
        {0.5, u"0,50"},
        // Rounded to the nearest cent; the sign stays on a value that rounds to 0.
        {0.001, u"0,00"},
        {-0.001, u"-0,00"},
        // The nearest two-decimal text of the stored double, not of the literal:
        // 2.675 is stored just below 2.675, 1.005 just below 1.005.
        {2.675, u"2,67"},
        {1.005, u"1,00"},
        {0.125, u"0,12"},  // exact tie, to even
        {1e15, u"1.000.000.000.000.000,00"},
        {-1234567.891, u"-1.234.567,89"},
    };
    for (const AmountTextCase& c : cases)
        EXPECT_EQ(AmountText(c.value), c.text) << "value " << c.value;
}

TEST(AmountTextTest, SurvivesFormatAndParsesBackToTheCent)
{
    std::vector<std::int64_t> cents;
    for (std::int64_t c = -250000; c <= 250000; ++c)
        cents.push_back(c);
    // And larger amounts, up to where a double still holds every cent.
    for (std::int64_t c = 1; c < 1'000'000'000'000'000; c = c * 7 + 3) {
        cents.push_back(c);
        cents.push_back(-c);
    }
    for (std::int64_t c : cents) {
        const double value = static_cast<double>(c) / 100.0;
        const std::u16string text = AmountText(value);
        ASSERT_EQ(FormatAmount(text), text) << c << " cents";
        ASSERT_EQ(ParseAmount(text), value) << c << " cents";
    }
}

// ---------------------------------------------------------------------------
// ParseAmount

struct ParseCase {
    std::u16string text;
    double value;
};

TEST(ParseAmountTest, ReadsTheDisplayForm)
{
    const ParseCase cases[] = {
        // No number reads as 0.
        {u"", 0},
        {u"abc", 0},
        {u"-", 0},
        {u",", 0},
        {u"--5", 0},
        {u"+-5", 0},
        {u"- 5", 0},
        // "," is the decimal separator.
        {u"12,5", 12.5},
        {u"-12,50", -12.5},
        {u"3,", 3},
        {u",5", 0.5},
        // "." is always a group separator here.
        {u"1.234,56", 1234.56},
        {u"12.50", 1250},
        {u"1.2.3,4,5", 123.4},
        // Leading blanks and one sign, then the longest number.
        {u"  7,5", 7.5},
        {u"\t\n7", 7},
        {u"+3", 3},
        {u"12,5abc", 12.5},
        {u"12 34", 12},
        {u"1e3", 1000},
        {u"1e308", 1e308},
        // Characters outside ASCII end a number, never join it.
        {u"12\u00b9", 12},
        {u"\uff11", 0},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(ParseAmount(c.text), c.value) << "text \"" << std::string(c.text.begin(), c.text.end()) << '"';
}

TEST(ParseAmountTest, Latin1BytesReadLikeTheWideText)
{
    const ParseCase cases[] = {
        {u"", 0},
        {u"1.234,56", 1234.56},
        {u"-7,30", -7.3},
        {u"abc", 0},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(ParseAmount(std::string(c.text.begin(), c.text.end())), c.value);
    // A byte above 0x7F ends the number.
    EXPECT_EQ(ParseAmount(std::string_view("12\xB9")), 12);
    EXPECT_EQ(ParseAmount(std::string_view("\xE8"
                                           "5")),
              0);
}

TEST(ParseAmountTest, AgreesWithTheCConversionOnManyTexts)
{
    // Display-like texts of every length, against the C library's own strtod
    // of the same text with "," as the point and the group points dropped.
    std::uint64_t seed = 12345;
    const auto next = [&seed](unsigned below) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        return static_cast<unsigned>((seed >> 33) % below);
    };
    const char16_t pieces[] = u"0123456789012345678901234567890123456789.,-";
    for (int n = 0; n < 200000; ++n) {
        std::u16string text;
        if (next(4) == 0)
            text += u'-';
        const unsigned length = 1 + next(n % 3 == 0 ? 40 : 24);
        for (unsigned i = 0; i < length; ++i)
            text += pieces[next(n % 5 == 0 ? sizeof pieces / sizeof pieces[0] - 1 : 40)];
        if (n % 2 == 0)
            text = FormatAmount(text);
        std::string c;
        for (char16_t ch : text) {
            if (ch != u'.')
                c += ch == u',' ? '.' : static_cast<char>(ch);
        }
        const double expected = std::strtod(c.c_str(), nullptr);
        ASSERT_EQ(ParseAmount(text), expected) << std::string(text.begin(), text.end());
        ASSERT_EQ(ParseAmount(std::string(text.begin(), text.end())), expected);
    }
}

TEST(ParseAmountTest, NoFiniteNumberReadsAsZero)
{
    // Not a number, infinite, or beyond the double range: no amount at all.
    for (const std::u16string& text : {std::u16string(u"1e400"), std::u16string(u"-1e400"), std::u16string(10000, u'9'),
                                       std::u16string(u"inf"), std::u16string(u"-infinity"), std::u16string(u"nan")}) {
        EXPECT_EQ(ParseAmount(text), 0) << std::string(text.begin(),
                                                       text.begin() + std::min<std::size_t>(text.size(), 12));
        EXPECT_EQ(NormalizeAmount(text).text, u"0,00");
    }
    EXPECT_EQ(ParseAmount(u"1e308"), 1e308);  // huge, but a number
    EXPECT_EQ(ParseAmount(u"0x10"), 16);
    EXPECT_EQ(ParseAmount(u"1e-400"), 0);
}

// ---------------------------------------------------------------------------
// NormalizeAmount

struct NormalizeCase {
    std::u16string typed;
    std::u16string text;
    double value;
};

TEST(NormalizeAmountTest, TypedAmountsBecomeTwoDecimalDisplayTexts)
{
    const NormalizeCase cases[] = {
        // Nothing or no number: 0.
        {u"", u"0,00", 0},
        {u"abc", u"0,00", 0},
        {u"-", u"0,00", 0},
        // A comma alone is the decimal separator.
        {u"12", u"12,00", 12},
        {u"12,5", u"12,50", 12.5},
        {u"12,556", u"12,56", 12.556},
        // A point alone is one too, so 1.234 is about one euro.
        {u"12.5", u"12,50", 12.5},
        {u"1.234", u"1,23", 1.234},
        {u"1.234.567", u"1,23", 1.234},
        // Beside a comma, points group the digits.
        {u"1.234,5", u"1.234,50", 1234.5},
        {u"1.234.567,891", u"1.234.567,89", 1234567.891},
        // Sign and blanks.
        {u"-5", u"-5,00", -5},
        {u"-1.234,5", u"-1.234,50", -1234.5},
        {u"  7", u"7,00", 7},
        {u"+7", u"7,00", 7},
        // Reading stops at what is not part of a number.
        {u"12abc", u"12,00", 12},
        {u"12\u20ac", u"12,00", 12},
    };
    for (const NormalizeCase& c : cases) {
        const Normalized n = NormalizeAmount(c.typed);
        EXPECT_EQ(n.text, c.text) << "typed \"" << std::string(c.typed.begin(), c.typed.end()) << '"';
        EXPECT_EQ(n.value, c.value) << "typed \"" << std::string(c.typed.begin(), c.typed.end()) << '"';
    }
}

// ---------------------------------------------------------------------------
// ReadCount

struct CountCase {
    std::u16string text;
    std::int32_t count;
};

TEST(ReadCountTest, ReadsLikeTheCDecimalConversion)
{
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const CountCase cases[] = {
        // No digits: 0.
        {u"", 0},
        {u"abc", 0},
        {u"-", 0},
        {u"+", 0},
        {u"--4", 0},
        {u"- 4", 0},
        // Digits up to the first non-digit.
        {u"42", 42},
        {u"0042", 42},
        {u"12abc", 12},
        {u"4 2", 4},
        {u"3,5", 3},
        {u"7\u0663", 7},  // an Arabic-Indic digit is not a digit here
        // Leading blanks and one sign.
        {u"  42", 42},
        {u"\t\n\v\f\r42", 42},
        {u"+42", 42},
        {u"-42", -42},
        {u"  -2", -2},
        // The 32-bit ends, and beyond them clamped.
        {u"2147483647", kMax},
        {u"2147483648", kMax},
        {u"99999999999999999999999", kMax},
        {u"-2147483648", kMin},
        {u"-2147483649", kMin},
        {u"-99999999999999999999999", kMin},
        {std::u16string(10000, u'9'), kMax},
        {u"-" + std::u16string(10000, u'9'), kMin},
        {std::u16string(10000, u'0') + u"5", 5},
    };
    for (const CountCase& c : cases)
        EXPECT_EQ(ReadCount(c.text), c.count) << "text of " << c.text.size() << " characters";
}

// ---------------------------------------------------------------------------
// RowValue and CentRowValue

struct RowCase {
    std::u16string count;
    int factor;
    int factorCents;
    std::u16string rowValue;
    std::u16string centRowValue;
};

TEST(RowValueTest, WholeEuroAndCentRows)
{
    const RowCase cases[] = {
        {u"3", 500, 50, u"1500", u"1.50"},
        {u"30", 500, 50, u"15000", u"15.00"},
        // An empty or zero count shows nothing.
        {u"", 500, 50, u"", u""},
        {u"0", 20, 20, u"", u""},
        {u"000", 1, 1, u"", u""},
        {u"abc", 5, 5, u"", u""},
        // Read up to the first non-digit.
        {u"12abc", 5, 5, u"60", u"0.60"},
        // Negative counts, as the change breakdown writes them.
        {u"-2", 20, 20, u"-40", u"-0.40"},
        {u"-1", 10, 1, u"-10", u"-0.01"},
        {u"1", 1, 1, u"1", u"0.01"},
        {u"2", 2, 2, u"4", u"0.04"},
        // Products beyond 32 bits do not wrap.
        {u"5000000", 500, 50, u"2500000000", u"2500000.00"},
        {u"-5000000", 500, 50, u"-2500000000", u"-2500000.00"},
        {u"99999999999", 500, 50, u"1073741823500", u"1073741823.50"},
        {u"-99999999999", 1, 1, u"-2147483648", u"-21474836.48"},
    };
    for (const RowCase& c : cases) {
        const std::string count(c.count.begin(), c.count.end());
        EXPECT_EQ(RowValue(c.count, c.factor), c.rowValue) << count << " x " << c.factor;
        EXPECT_EQ(CentRowValue(c.count, c.factorCents), c.centRowValue) << count << " x " << c.factorCents;
    }
}

// ---------------------------------------------------------------------------
// Hostile texts

TEST(MoneyRobustnessTest, BadTextNeverBreaksTheRoutines)
{
    const std::u16string texts[] = {
        u"1.2.3,4,5",
        u"--5",
        u"1e308",
        u"-1e308",
        u"1e999",
        u"nan",
        u"-nan",
        u"inf",
        u"-inf",
        u"infinity",
        u"0x1p1000",
        std::u16string(3, u'\0'),
        std::u16string{u'\uffff', char16_t(0xD800)},
        u";\r\n",
        std::u16string(10000, u'7'),
        std::u16string(10000, u','),
        std::u16string(10000, u'.'),
        std::u16string(10000, u'-'),
        u"1." + std::u16string(10000, u'0') + u",5",
    };
    for (const std::u16string& text : texts) {
        SCOPED_TRACE("text of " + std::to_string(text.size()) + " characters");
        const Normalized n = NormalizeAmount(text);
        // What leaving the field shows is the display form of the value kept.
        EXPECT_EQ(n.text, AmountText(n.value));
        EXPECT_EQ(FormatAmount(n.text), n.text);
        const double parsed = ParseAmount(text);
        EXPECT_EQ(FormatAmount(AmountText(parsed)), AmountText(parsed));
        // Row values are plain numbers or nothing.
        const std::u16string row = RowValue(text, 500);
        EXPECT_EQ(row.find_first_not_of(u"-0123456789"), std::u16string::npos);
        const std::u16string cents = CentRowValue(text, 50);
        EXPECT_EQ(cents.find_first_not_of(u"-0123456789."), std::u16string::npos);
    }
}

// ---------------------------------------------------------------------------
// The user's regional settings

// A double as the shortest text that reads back to it, free of any locale.
std::string Exact(double value)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

// The same results whatever LC_NUMERIC says, even when the C library's own
// conversions would use a comma.
class HostileLocaleTest : public ::testing::Test {
protected:
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(HostileLocaleTest, SameResultsUnderACommaDecimalLocale)
{
    const std::vector<std::function<std::string()>> probes = {
        [] {
            const auto t = AmountText(1234.5);
            return std::string(t.begin(), t.end());
        },
        [] {
            const auto t = AmountText(-0.07);
            return std::string(t.begin(), t.end());
        },
        [] { return Exact(ParseAmount(u"1.234,56")); },
        [] { return Exact(ParseAmount(u"3,25")); },
        [] {
            const auto n = NormalizeAmount(u"12.5");
            return std::string(n.text.begin(), n.text.end());
        },
        [] {
            const auto n = NormalizeAmount(u"1.234,5");
            return std::string(n.text.begin(), n.text.end());
        },
        [] {
            const auto t = CentRowValue(u"3", 50);
            return std::string(t.begin(), t.end());
        },
        [] { return FixedTwo(1.5); },
        [] { return Exact(CDouble("1.5")); },
        [] { return Exact(CDouble("0x1.8p1")); },
        [] { return Exact(CDouble("1e400")); },
    };
    std::setlocale(LC_ALL, "C");
    std::vector<std::string> classic;
    for (const auto& probe : probes)
        classic.push_back(probe());
    // What the routines must give, whatever the locale.
    ASSERT_EQ(classic[0], "1.234,50");
    ASSERT_EQ(classic[4], "12,50");
    ASSERT_EQ(classic[6], "1.50");
    ASSERT_EQ(classic[7], "1.50");

    const char* const candidates[] = {"it_IT.UTF-8", "it_IT.utf8",  "it_IT",      "de_DE.UTF-8", "de_DE.utf8",
                                      "de_DE",       "fr_FR.UTF-8", "fr_FR.utf8", "es_ES.UTF-8", "nl_NL.UTF-8"};
    const char* chosen = nullptr;
    for (const char* name : candidates) {
        if (std::setlocale(LC_ALL, name) != nullptr && std::string(std::localeconv()->decimal_point) == ",") {
            chosen = name;
            break;
        }
    }
    if (chosen == nullptr) {
        std::setlocale(LC_ALL, "C");
        GTEST_SKIP() << "no locale with a decimal comma is installed (tried it_IT, de_DE, fr_FR, es_ES, "
                        "nl_NL); generate one, e.g. it_IT.UTF-8, to run this test";
    }
    // The locale really is hostile: the C library itself now writes a comma.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.2f", 1.5);
    ASSERT_STREQ(buf, "1,50") << chosen;

    for (std::size_t i = 0; i < probes.size(); ++i)
        EXPECT_EQ(probes[i](), classic[i]) << "probe " << i << " under " << chosen;
}

// ---------------------------------------------------------------------------
// An amount read in pieces gives what the whole text gives

TEST(AmountPiecesTest, SameValueAndGroupingAsTheWholeText)
{
    const std::string zeros(1000, '0');
    // 2^53 + 1 is halfway between two doubles: a digit far after it decides.
    const std::string halfway = "9007199254740993";
    const std::string texts[] = {
        "",
        "0",
        "-0",
        "12,50",
        "1.234,56",
        "12.50",
        "  -12,5",
        "+7",
        "+-5",
        "-",
        ",",
        ",5",
        "3,",
        "1,2,3",
        "12-3",
        "abc",
        "5\x80",
        "\xE8"
        "1",
        "1e5",
        "1e",
        "1e+",
        "1e-2x",
        "1,5e3",
        ".e5",
        "1e400",
        "-1e400",
        "1e-400",
        "inf",
        "nan",
        "-infinity",
        "0x1p3",
        "0x1,8",
        "0x",
        "0xp3",
        "-0x10",
        "0x1p",
        "0x.8p1",
        "0X1P-1080",
        "0x1e5",
        "0012",
        "1" + std::string(400, '0'),
        halfway,
        halfway + zeros,
        halfway + zeros + "1",
        halfway + "," + zeros + "1",
        "0," + zeros + "12",
        "0," + zeros + "12e1003",
        zeros + "12,50",
        std::string(3000, '9') + "e-2990",
        "0x" + std::string(100, 'f') + "p-400",
        "0x1" + std::string(100, '0') + "1p-400",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        for (const std::size_t step : {text.size() + 1, std::size_t{1}, std::size_t{7}}) {
            AmountPieces pieces;
            for (std::size_t at = 0; at < text.size(); at += step)
                pieces.Take(std::string_view(text).substr(at, step));
            const double whole = ParseAmount(std::string_view(text));
            const double read = pieces.Value();
            EXPECT_TRUE(read == whole && std::signbit(read) == std::signbit(whole)) << read << " for " << whole;
            AmountPieces::Regroup regroup(pieces);
            std::string shown;
            regroup.Start(shown);
            for (std::size_t at = 0; at < text.size(); at += step)
                regroup.Piece(shown, std::string_view(text).substr(at, step));
            if (!text.empty())
                regroup.End(shown);
            std::string expected;
            AppendFormattedAmount(expected, text);
            EXPECT_EQ(shown, expected);
        }
    }
}

// Totals are whole cents, from each value as "%0.2f" shows it.
TEST(CentsTest, AsFixedTwoShowsThem)
{
    struct Case {
        double value;
        bool fits;
        std::int64_t cents;
    };
    const Case cases[] = {
        {0, true, 0},
        {-0.0, true, 0},
        {12.5, true, 1250},
        {-1214.5, true, -121450},
        {0.005, true, 1},
        {1.005, true, 100},
        {2.675, true, 267},
        {-0.004, true, 0},
        {9.1e16, true, 9100000000000000000},
        {9.3e16, false, 0},
        {1e300, false, 0},
        {std::numeric_limits<double>::infinity(), false, 0},
    };
    for (const Case& c : cases) {
        std::int64_t cents = -7;
        EXPECT_EQ(CentsOf(c.value, cents), c.fits) << c.value;
        if (c.fits) {
            EXPECT_EQ(cents, c.cents) << c.value;
        }
    }
    const std::pair<std::int64_t, const char*> texts[] = {
        {0, "0.00"},
        {5, "0.05"},
        {-5, "-0.05"},
        {123450, "1234.50"},
        {std::numeric_limits<std::int64_t>::min(), "-92233720368547758.08"},
    };
    for (const auto& [cents, text] : texts)
        EXPECT_EQ(FixedTwoCents(cents), text);
}

}  // namespace
}  // namespace sheet
