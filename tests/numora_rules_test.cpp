// The full edition's rules as plain functions: the record decision and the
// derived CASH and TOTALE fields of its eight-field record.
#include "editions/numora/numora_rules.h"

#include <string>

#include <gtest/gtest.h>

namespace numora {
namespace {

using archive::LastOperation;
using archive::Moment;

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

TEST(NumoraRecordLineTest, DerivedCashAndTotal)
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
        {"sale over a thousand",
         {u"1.250,00", u"2.000,00", u"750,00"},
         u"750,00",
         "1.250,00;2.000,00;750,00;1.250,00;1.250,00;"},
        {"negative amount", {u"-5,00", u"10,00", u"15,00"}, u"15,00", "-5,00;10,00;15,00;-5,00;-5,00;"},
        // Cash above the amount, counts changed since: cash less the counted total.
        {"count after a sale", {u"12,50", u"20,00", u"7,50"}, u"1.234,50", "12,50;20,00;7,50;-1.214,50;-1.214,50;"},
        {"sheet emptied after a sale", {u"12,50", u"20,00", u"7,50"}, u"", "12,50;20,00;7,50;20,00;20,00;"},
        {"breakdown altered", {u"12,50", u"20,00", u"7,50"}, u"7,00", "12,50;20,00;7,50;13,00;13,00;"},
        // Cash below the amount: both fields are the cash.
        {"short cash", {u"20,00", u"12,50", u"-7,50"}, u"-7,50", "20,00;12,50;-7,50;12,50;12,50;"},
        {"short cash over a thousand",
         {u"2.000,00", u"1.500,00", u"-500,00"},
         u"",
         "2.000,00;1.500,00;-500,00;1.500,00;1.500,00;"},
        // Exact cash: CASH empty, TOTALE the grand total as it was.
        {"exact cash", {u"12,50", u"12,50", u"0,00"}, u"", "12,50;12,50;;;;"},
        {"exact cash, counted", {u"12,50", u"12,50", u"0,00"}, u"3,00", "12,50;12,50;;;3,00;"},
    };
    for (const DerivedCase& c : cases) {
        LastOperation last = c.last;
        const std::string line = RecordLine(kMoment, last, c.total, u"");
        EXPECT_EQ(AmountFields(line), c.fields3to7) << c.what << ": " << line;
    }
}

TEST(NumoraRecordLineTest, WholeLines)
{
    LastOperation sale{u"12,50", u"20,00", u"7,50"};
    EXPECT_EQ(RecordLine({2021, 3, 21, 9, 5}, sale, u"7,50", u"caff\u00e8"),
              "21/03/2021;09:05;12,50;20,00;7,50;12,50;12,50;caff\xE8;\r\n");

    LastOperation count{u"", u"", u""};
    EXPECT_EQ(RecordLine({2021, 3, 21, 18, 30}, count, u"1.234,50", u"chiusura"),
              "21/03/2021;18:30;;;;;1.234,50;chiusura;\r\n");

    // A note can never add a field or a line.
    LastOperation again{u"", u"", u""};
    const std::string line = RecordLine({2021, 3, 21, 18, 31}, again, u"1,00", u"a;b\r\n\u20ac");
    EXPECT_EQ(line, "21/03/2021;18:31;;;;;1,00;a.b  \x80;\r\n");
}

struct EmptyCopiesCase {
    LastOperation before;
    LastOperation after;
};

TEST(NumoraRecordLineTest, EmptiesZeroCopiesInTheCallersOperation)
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
        (void)RecordLine(kMoment, last, u"1,00", u"");
        EXPECT_EQ(last.amount, c.after.amount);
        EXPECT_EQ(last.cash, c.after.cash);
        EXPECT_EQ(last.change, c.after.change);

        LastOperation direct = c.before;
        dialog::EmptyZeroCopies(direct);
        EXPECT_EQ(direct.amount, c.after.amount);
        EXPECT_EQ(direct.cash, c.after.cash);
        EXPECT_EQ(direct.change, c.after.change);
    }
}

TEST(NumoraRecordLineTest, ALaterCountStillFindsTheSale)
{
    // The copies survive a recording; the next plain count derives from them.
    LastOperation last{u"12,50", u"20,00", u"7,50"};
    (void)RecordLine(kMoment, last, u"7,50", u"");
    const std::string next = RecordLine({2021, 3, 21, 18, 30}, last, u"1.234,50", u"");
    EXPECT_EQ(next, "21/03/2021;18:30;12,50;20,00;7,50;-1.214,50;-1.214,50;;\r\n");
}

}  // namespace
}  // namespace numora
