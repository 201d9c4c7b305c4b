#include "archive/record.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

namespace archive {
namespace {

// ---------------------------------------------------------------------------
// Date and time texts

struct MomentCase {
    Moment moment;
    std::u16string date;
    std::u16string time;
    std::u16string reportName;  // for the program base name "Numora"
};

TEST(MomentTextTest, DateTimeAndReportName)
{
    const MomentCase cases[] = {
        {{2021, 3, 21, 9, 5}, u"21/03/2021", u"09:05", u"Numora_2021_03_21"},
        {{2021, 3, 21, 18, 30}, u"21/03/2021", u"18:30", u"Numora_2021_03_21"},
        {{1999, 12, 31, 23, 59}, u"31/12/1999", u"23:59", u"Numora_1999_12_31"},
        {{2000, 1, 1, 0, 0}, u"01/01/2000", u"00:00", u"Numora_2000_01_01"},
        // Always four year digits.
        {{987, 7, 4, 12, 0}, u"04/07/0987", u"12:00", u"Numora_0987_07_04"},
    };
    for (const MomentCase& c : cases) {
        EXPECT_EQ(DateText(c.moment), c.date);
        EXPECT_EQ(TimeText(c.moment), c.time);
        EXPECT_EQ(ReportBaseName(u"Numora", c.moment), c.reportName);
    }
    EXPECT_EQ(ReportBaseName(u"Conta", {2021, 3, 21, 9, 5}), u"Conta_2021_03_21");
}

// ---------------------------------------------------------------------------
// The archive's Latin-1 codec

struct Latin1Case {
    const char* what;
    std::u16string text;
    std::string bytes;
};

TEST(Latin1Test, OneByteACharacter)
{
    const Latin1Case cases[] = {
        {"ASCII", u"21/03/2021;caffe", "21/03/2021;caffe"},
        {"accented letter", u"caff\u00e8", "caff\xE8"},
        {"top of the range", u"\u00ff\u00a0\u0080", "\xFF\xA0\x80"},
        {"NUL kept", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
        {"euro sign", u"5\u20ac", "5?"},
        {"just past the range", u"\u0100", "?"},
        {"surrogate pair is one character", u"ok \U0001F600!", "ok ?!"},
        {"two pairs", u"\U0001F600\U0001F4B6", "??"},
        {"lone high surrogate", std::u16string{u'a', char16_t(0xD83D), u'b'}, "a?b"},
        {"lone low surrogate", std::u16string{u'a', char16_t(0xDE00), u'b'}, "a?b"},
        {"high surrogate at the end", std::u16string{u'a', char16_t(0xD83D)}, "a?"},
        {"low before high", std::u16string{char16_t(0xDE00), char16_t(0xD83D)}, "??"},
        {"empty", u"", ""},
    };
    for (const Latin1Case& c : cases) {
        EXPECT_EQ(Latin1(c.text), c.bytes) << c.what;
        std::string out = "x";
        AppendLatin1(out, c.text);
        EXPECT_EQ(out, "x" + c.bytes) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Record lines

struct RecordLineCase {
    const char* what;
    std::initializer_list<std::u16string_view> fields;
    std::string line;
};

TEST(RecordLineTest, EveryFieldEndsInASeparator)
{
    const RecordLineCase cases[] = {
        {"sale", {u"21/03/2021", u"09:05", u"12,50", u"20,00", u"7,50", u"12,50", u"12,50", u"caff\u00e8"},
         "21/03/2021;09:05;12,50;20,00;7,50;12,50;12,50;caff\xE8;\r\n"},
        {"empty fields", {u"21/03/2021", u"18:30", u"", u"", u"", u"", u"1.234,50", u"chiusura"},
         "21/03/2021;18:30;;;;;1.234,50;chiusura;\r\n"},
        {"separator in a field", {u"a;b", u";;"}, "a.b;..;\r\n"},
        {"line breaks in a field", {u"one\r\ntwo", u"\n", u"\r"}, "one  two; ; ;\r\n"},
        {"outside Latin-1", {u"5\u20ac \U0001F600"}, "5? ?;\r\n"},
        {"no fields", {}, "\r\n"},
    };
    for (const RecordLineCase& c : cases)
        EXPECT_EQ(RecordLine(c.fields), c.line) << c.what;
}

TEST(RecordLineTest, ANoteCannotSplitTheRecord)
{
    const std::string line =
        RecordLine({u"21/03/2021", u"09:05", u"", u"", u"", u"", u"5,00", u"a;b\r\nc;d\n\u20ac;\r"});
    EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 8);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\r'), 1);
    EXPECT_EQ(line.substr(line.size() - 3), ";\r\n");
}

struct StoredAmountCase {
    std::u16string amount;
    std::u16string stored;
};

TEST(StoredAmountTest, ZeroIsStoredAsNothing)
{
    const StoredAmountCase cases[] = {
        {u"", u""},
        {u"0,00", u""},
        {u"-0,00", u"-0,00"},
        {u"0,0", u"0,0"},
        {u"12,50", u"12,50"},
        {u"1234,5", u"1.234,5"},
        {u"1.234,50", u"1.234,50"},
        {u"-1214,50", u"-1.214,50"},
    };
    for (const StoredAmountCase& c : cases)
        EXPECT_EQ(StoredAmount(c.amount), c.stored);
}

// ---------------------------------------------------------------------------
// The record decision

struct DecisionCase {
    const char* what;
    LastOperation last;
    std::u16string total;
    bool nothing;
};

TEST(NothingToRecordTest, OnlyAnEmptySheetWithNoSaleReportsAlone)
{
    const DecisionCase cases[] = {
        {"fresh sheet, no Resto ever", {u"", u"", u""}, u"", true},
        {"Resto with nothing entered", {u"0,00", u"0,00", u"0,00"}, u"", true},
        {"plain count", {u"", u"", u""}, u"1.234,50", false},
        {"count after an empty Resto", {u"0,00", u"0,00", u"0,00"}, u"5,00", false},
        {"sale", {u"12,50", u"20,00", u"7,50"}, u"7,50", false},
        {"sale, sheet emptied since", {u"12,50", u"20,00", u"7,50"}, u"", false},
        // Mixed copies are something to record.
        {"amount only zero", {u"0,00", u"", u""}, u"", false},
        {"cash only", {u"", u"20,00", u""}, u"", false},
        {"change not zero", {u"0,00", u"0,00", u"-0,00"}, u"", false},
        // Exactly "0,00", the whole text.
        {"zero with a blank", {u" 0,00", u"0,00", u"0,00"}, u"", false},
        {"zero with three decimals", {u"0,000", u"0,000", u"0,000"}, u"", false},
    };
    for (const DecisionCase& c : cases)
        EXPECT_EQ(NothingToRecord(c.last, c.total), c.nothing) << c.what;
}

// ---------------------------------------------------------------------------
// The derived CASH and TOTALE fields

constexpr Moment kMoment{2021, 3, 21, 9, 5};

struct DerivedCase {
    const char* what;
    LastOperation last;
    std::u16string total;
    std::string fields3to7;  // amount;cash;change;CASH;TOTALE;
};

// Fields 3 to 7 of the record line, each with its separator.
std::string AmountFields(const std::string& line)
{
    std::size_t from = 0;
    for (int i = 0; i < 2; ++i)
        from = line.find(';', from) + 1;
    std::size_t to = from;
    for (int i = 0; i < 5; ++i)
        to = line.find(';', to) + 1;
    return line.substr(from, to - from);
}

TEST(FullRecordLineTest, DerivedCashAndTotal)
{
    const DerivedCase cases[] = {
        // No amount, no cash: TOTALE is the grand total.
        {"plain count", {u"", u"", u""}, u"1.234,50", ";;;;1.234,50;"},
        {"plain count, total regrouped", {u"", u"", u""}, u"1234,5", ";;;;1.234,5;"},
        {"count after an empty Resto", {u"0,00", u"0,00", u"0,00"}, u"5,00", ";;;;5,00;"},
        {"nothing at all", {u"0,00", u"", u""}, u"", ";;;;;"},
        // No amount, cash received: both fields are the cash.
        {"cash in", {u"", u"20,00", u""}, u"", ";20,00;;20,00;20,00;"},
        {"cash in after Resto", {u"0,00", u"20,00", u"20,00"}, u"20,00", ";20,00;20,00;20,00;20,00;"},
        // No amount, cash paid out: only TOTALE.
        {"cash out", {u"", u"-5,00", u""}, u"", ";-5,00;;;-5,00;"},
        {"cash out after Resto", {u"0,00", u"-5,00", u"-5,00"}, u"-5,00", ";-5,00;-5,00;;-5,00;"},
        // An amount and no cash: nothing derived.
        {"amount, no cash", {u"12,50", u"0,00", u"-12,50"}, u"-12,50", "12,50;;-12,50;;;"},
        {"amount, no cash, counted", {u"12,50", u"", u""}, u"1.234,50", "12,50;;;;;"},
        // Cash above the amount, breakdown untouched: both fields are the amount.
        {"sale", {u"12,50", u"20,00", u"7,50"}, u"7,50", "12,50;20,00;7,50;12,50;12,50;"},
        {"sale over a thousand", {u"1.250,00", u"2.000,00", u"750,00"}, u"750,00",
         "1.250,00;2.000,00;750,00;1.250,00;1.250,00;"},
        {"negative amount", {u"-5,00", u"10,00", u"15,00"}, u"15,00", "-5,00;10,00;15,00;-5,00;-5,00;"},
        // Cash above the amount, counts changed since: cash less the counted total.
        {"count after a sale", {u"12,50", u"20,00", u"7,50"}, u"1.234,50",
         "12,50;20,00;7,50;-1.214,50;-1.214,50;"},
        {"sheet emptied after a sale", {u"12,50", u"20,00", u"7,50"}, u"", "12,50;20,00;7,50;20,00;20,00;"},
        {"breakdown altered", {u"12,50", u"20,00", u"7,50"}, u"7,00", "12,50;20,00;7,50;13,00;13,00;"},
        // Cash below the amount: both fields are the cash.
        {"short cash", {u"20,00", u"12,50", u"-7,50"}, u"-7,50", "20,00;12,50;-7,50;12,50;12,50;"},
        {"short cash over a thousand", {u"2.000,00", u"1.500,00", u"-500,00"}, u"",
         "2.000,00;1.500,00;-500,00;1.500,00;1.500,00;"},
        // Exact cash: CASH empty, TOTALE the grand total as it was.
        {"exact cash", {u"12,50", u"12,50", u"0,00"}, u"", "12,50;12,50;;;;"},
        {"exact cash, counted", {u"12,50", u"12,50", u"0,00"}, u"3,00", "12,50;12,50;;;3,00;"},
    };
    for (const DerivedCase& c : cases) {
        LastOperation last = c.last;
        const std::string line = FullRecordLine(kMoment, last, c.total, u"");
        EXPECT_EQ(AmountFields(line), c.fields3to7) << c.what << ": " << line;
    }
}

TEST(FullRecordLineTest, WholeLines)
{
    LastOperation sale{u"12,50", u"20,00", u"7,50"};
    EXPECT_EQ(FullRecordLine({2021, 3, 21, 9, 5}, sale, u"7,50", u"caff\u00e8"),
              "21/03/2021;09:05;12,50;20,00;7,50;12,50;12,50;caff\xE8;\r\n");

    LastOperation count{u"", u"", u""};
    EXPECT_EQ(FullRecordLine({2021, 3, 21, 18, 30}, count, u"1.234,50", u"chiusura"),
              "21/03/2021;18:30;;;;;1.234,50;chiusura;\r\n");

    // A note can never add a field or a line.
    LastOperation again{u"", u"", u""};
    const std::string line = FullRecordLine({2021, 3, 21, 18, 31}, again, u"1,00", u"a;b\r\n\u20ac");
    EXPECT_EQ(line, "21/03/2021;18:31;;;;;1,00;a.b  ?;\r\n");
}

struct EmptyCopiesCase {
    LastOperation before;
    LastOperation after;
};

TEST(FullRecordLineTest, EmptiesZeroCopiesInTheCallersOperation)
{
    const EmptyCopiesCase cases[] = {
        {{u"0,00", u"0,00", u"0,00"}, {u"", u"", u""}},
        {{u"12,50", u"0,00", u"-12,50"}, {u"12,50", u"", u"-12,50"}},
        {{u"12,50", u"12,50", u"0,00"}, {u"12,50", u"12,50", u""}},
        {{u"12,50", u"20,00", u"7,50"}, {u"12,50", u"20,00", u"7,50"}},
        {{u"-0,00", u"0,0", u""}, {u"-0,00", u"0,0", u""}},
    };
    for (const EmptyCopiesCase& c : cases) {
        LastOperation last = c.before;
        (void)FullRecordLine(kMoment, last, u"1,00", u"");
        EXPECT_EQ(last.amount, c.after.amount);
        EXPECT_EQ(last.cash, c.after.cash);
        EXPECT_EQ(last.change, c.after.change);

        LastOperation direct = c.before;
        EmptyZeroCopies(direct);
        EXPECT_EQ(direct.amount, c.after.amount);
        EXPECT_EQ(direct.cash, c.after.cash);
        EXPECT_EQ(direct.change, c.after.change);
    }
}

TEST(FullRecordLineTest, ALaterCountStillFindsTheSale)
{
    // The copies survive a recording; the next plain count derives from them.
    LastOperation last{u"12,50", u"20,00", u"7,50"};
    (void)FullRecordLine(kMoment, last, u"7,50", u"");
    const std::string next = FullRecordLine({2021, 3, 21, 18, 30}, last, u"1.234,50", u"");
    EXPECT_EQ(next, "21/03/2021;18:30;12,50;20,00;7,50;-1.214,50;-1.214,50;;\r\n");
}

}  // namespace
}  // namespace archive
