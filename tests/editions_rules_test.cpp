// The rules in which the bank and the basic edition differ from the full
// one, as plain functions: what the bank edition records and totals, how the
// basic edition reads a count, writes its total and lays out its sheet, and
// the bank report against files written out by hand.
#include <algorithm>
#include <climits>
#include <filesystem>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "archive/report.h"
#include "editions/orvanta/orvanta_rules.h"
#include "editions/raziz/raziz_rules.h"
#include "sheet/denominations.h"
#include "tests/test_files.h"

namespace archive {
// Readable copies in failure messages.
void PrintTo(const LastOperation& last, std::ostream* os)
{
    *os << "{amount \"" << Latin1(last.amount) << "\", cash \"" << Latin1(last.cash) << "\", change \""
        << Latin1(last.change) << "\"}";
}
}  // namespace archive

namespace {

namespace fs = std::filesystem;
namespace layout = dialog::layout;
using archive::LastOperation;
using numora_test::FirstDifference;
using numora_test::ReadBytes;
using numora_test::TempDir;

// Turns the sheet's UTF-16 texts into Latin-1 bytes, so that gtest compares and prints them as
// plain strings.
std::string Narrow(std::u16string_view text)
{
    return archive::Latin1(text);
}

// --- Bank edition -----------------------------------------------------------

TEST(OrvantaRulesTest, NothingToRecordLooksAtBankCashAndTotalOnly)
{
    // Nothing is to be recorded when the total is empty and bank and cash are both empty or both
    // exactly "0,00". The texts are compared, not their values, so a mixed pair or "0,0" counts as
    // something entered. The change is listed to show that it has no say.
    struct Case {
        const char16_t *bank, *cash, *change, *total;
        bool nothing;
    } const cases[] = {
        {u"", u"", u"", u"", true},              // nothing ever entered
        {u"0,00", u"0,00", u"0,00", u"", true},  // "Resto" with both fields empty
        {u"", u"", u"7,50", u"", true},          // the change is not looked at
        {u"0,00", u"0,00", u"350,00", u"", true},
        {u"", u"", u"", u"1.234,50", false},  // a plain count
        {u"0,00", u"0,00", u"", u"0,20", false},
        {u"1.200,00", u"0,00", u"0,00", u"", false},  // bank alone
        {u"0,00", u"350,00", u"350,00", u"350,00", false},
        {u"0,00", u"", u"", u"", false},  // mixed: one copy "0,00", one empty
        {u"", u"0,00", u"", u"", false},
        {u"0,0", u"0,00", u"", u"", false},  // "0,00" exactly, the whole text
        {u"-50,00", u"", u"", u"", false},
    };
    for (const Case& c : cases) {
        const LastOperation last{c.bank, c.cash, c.change};
        EXPECT_EQ(orvanta::NothingToRecord(last, c.total), c.nothing)
            << testing::PrintToString(last) << " total \"" << Narrow(c.total) << '"';
    }
}

// The grand total is used just when bank and cash are both 0 or empty, and it is rewritten in
// display form, "1234,5" as "1.234,5". In any other case the result is the sum of the two: 200,00
// and -50,00 give 150,00.
TEST(OrvantaRulesTest, BankTotalIsCashPlusBankOrTheGrandTotal)
{
    struct Case {
        const char16_t *bank, *cash, *total, *expected;
    } const cases[] = {
        {u"", u"", u"1.234,50", u"1.234,50"},  // no bank, no cash: the count
        {u"", u"", u"1234,5", u"1.234,5"},     // ... through the display form
        {u"0,00", u"0,00", u"-12,50", u"-12,50"},
        {u"", u"", u"", u""},
        {u"", u"350,00", u"350,00", u"350,00"},    // cash alone
        {u"0,00", u"350,00", u"9,99", u"350,00"},  // the grand total does not enter
        {u"1.200,00", u"", u"", u"1.200,00"},      // bank alone
        {u"1.200,00", u"0,00", u"350,00", u"1.200,00"},
        {u"1.200,00", u"350,00", u"350,00", u"1.550,00"},
        {u"200,00", u"-50,00", u"-50,00", u"150,00"},  // a negative value is not 0
        {u"-200,00", u"", u"", u"-200,00"},
        {u"1.200,00", u"-1.200,00", u"", u"0,00"},  // a sum of 0 is still written
        {u"0,10", u"0,20", u"", u"0,30"},           // to the cent, not 0,30000000000000004
        {u"999.999,99", u"0,01", u"", u"1.000.000,00"},
    };
    for (const Case& c : cases) {
        // The change is left empty because the total is made of bank, cash and the grand total
        // alone.
        const LastOperation last{c.bank, c.cash, u""};
        EXPECT_EQ(Narrow(orvanta::BankTotal(last, c.total)), Narrow(c.expected))
            << "bank \"" << Narrow(c.bank) << "\" cash \"" << Narrow(c.cash) << "\" total \"" << Narrow(c.total) << '"';
    }
}

// The fields are date, time, cash, bank, total and note, so the cash comes before the bank
// although the operation holds the bank first. Where the two cancel out, the line has an empty
// total, while the function tested above answers "0,00".
TEST(OrvantaRulesTest, RecordLineHasSixFieldsCashFirst)
{
    // The state after the call is part of each case, because writing the line also changes the
    // operation passed in.
    struct Case {
        LastOperation last;
        const char16_t *total, *note;
        const char* line;
        LastOperation after;  // "0,00" copies emptied
    } const cases[] = {
        {{u"1.200,00", u"350,00", u"350,00"},
         u"350,00",
         u"chiusura",
         "25/02/2021;18:30;350,00;1.200,00;1.550,00;chiusura;\r\n",
         {u"1.200,00", u"350,00", u"350,00"}},
        {{}, u"1.234,50", u"", "25/02/2021;18:30;;;1.234,50;;\r\n", {}},
        {{u"1.200,00", u"0,00", u"0,00"},
         u"",
         u"",
         "25/02/2021;18:30;;1.200,00;1.200,00;;\r\n",
         {u"1.200,00", u"", u""}},
        {{u"0,00", u"350,00", u"350,00"},
         u"350,00",
         u"",
         "25/02/2021;18:30;350,00;;350,00;;\r\n",
         {u"", u"350,00", u"350,00"}},
        {{u"200,00", u"-50,00", u"-50,00"},
         u"-50,00",
         u"caff\u00e8",
         "25/02/2021;18:30;-50,00;200,00;150,00;caff\xe8;\r\n",
         {u"200,00", u"-50,00", u"-50,00"}},
        // A bank and cash that cancel out leave TOTALE empty in the file.
        {{u"1.200,00", u"-1.200,00", u"-1.200,00"},
         u"",
         u"",
         "25/02/2021;18:30;-1.200,00;1.200,00;;;\r\n",
         {u"1.200,00", u"-1.200,00", u"-1.200,00"}},
    };
    // Months count from 1, and day and month are written with two digits: 25/02/2021.
    const archive::Moment moment{2021, 2, 25, 18, 30};
    for (const Case& c : cases) {
        // A copy, since the call empties the "0,00" texts in the operation it is given and the
        // table is const.
        LastOperation last = c.last;
        EXPECT_EQ(orvanta::RecordLine(moment, last, c.total, c.note), c.line);
        EXPECT_EQ(Narrow(last.amount), Narrow(c.after.amount)) << c.line;
        EXPECT_EQ(Narrow(last.cash), Narrow(c.after.cash)) << c.line;
        EXPECT_EQ(Narrow(last.change), Narrow(c.after.change)) << c.line;
    }
}

// The same archive is written once as HTML and once as CSV, and each result has to equal its
// expected file byte for byte.
TEST(OrvantaReportTest, MatchesTheHandWrittenReports)
{
    const fs::path golden = NUMORA_GOLDEN_DIR;
    const archive::ReportStamp stamp{u"25/02/2021", u"18:30", u"fine mese & pi\u00f9"};
    for (const char* expected : {"orvanta_report.html", "orvanta_report.csv"}) {
        SCOPED_TRACE(expected);
        // A copy, so the report can never touch the file in the source tree.
        TempDir dir;
        const fs::path archive = dir / "ArchivioOrvanta.csv";
        fs::copy_file(golden / "orvanta_archive.csv", archive);
        // The report takes its extension from the expected file, and the kind of report is then
        // worked out from that name, so one call covers both formats.
        const fs::path out = dir / (std::string("Orvanta_2021_02_25") + fs::path(expected).extension().string());

        const archive::FileStatus st =
            archive::WriteReport(archive, out, archive::KindOfReport(out.u16string()), orvanta::kReport, stamp);
        ASSERT_TRUE(st.ok()) << st.error.message();

        const std::string got = ReadBytes(out);
        const std::string want = ReadBytes(golden / expected);
        // Compared inside EXPECT_TRUE so that a failure prints the first difference and not both
        // files in full.
        EXPECT_TRUE(got == want) << FirstDifference(got, want);
        // The archive is just read for a report; its bytes have to be the same afterwards.
        EXPECT_EQ(ReadBytes(archive), ReadBytes(golden / "orvanta_archive.csv"));
    }
}

// --- Basic edition ----------------------------------------------------------

TEST(RazizRulesTest, ReadCountTakesLowBytesOfTheFirst59Characters)
{
    // 58 zeros put the next character in the 59th place, the last one read. With two blanks in
    // front the reading ends inside the zeros, so the 7 is not reached and the count is 0.
    const std::u16string zeros58(58, u'0');
    struct Case {
        std::u16string text;
        std::int32_t count;
        const char* why;
    } const cases[] = {
        {u"", 0, "empty"},
        {u"3", 3, "digits"},
        {u"  12 pezzi", 12, "blanks, then digits up to the first non-digit"},
        {u"-1", -1, "a sign"},
        {u"+7", 7, "a plus sign"},
        {u"x5", 0, "no digits first"},
        {u"\u0131", 1, "U+0131 is the byte 0x31, '1'"},
        {u"\u0135\u0130", 50, "U+0135 U+0130 are '5' '0'"},
        {u"\u012d\u0132", -2, "U+012D is '-'"},
        {u"\u0120\u01207", 7, "U+0120 is a blank"},
        {u"\uff11", 0, "a full-width one is the byte 0x11, no digit"},
        {u"\u01005", 0, "U+0100 is the byte 0, which ends the text"},
        {zeros58 + u"7", 7, "59 characters are read"},
        {zeros58 + u"73", 7, "the 60th is not"},
        {u"  " + zeros58 + u"7", 0, "blanks count toward the 59"},
        {u"99999999999", INT32_MAX, "clamped to 32 bits"},
        {u"-99999999999", INT32_MIN, "clamped to 32 bits"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raziz::ReadCount(c.text), c.count) << c.why;
}

TEST(RazizRulesTest, TotalTextHasAPointAndNoGrouping)
{
    // Just a sum equal to 0 gives an empty text, and -0.0 is equal to 0. The test is made on the
    // sum and not on the rounded text, so 0.001 is written as "0.00".
    struct Case {
        double sum;
        const char* text;
    } const cases[] = {
        {0.0, ""},  // exactly 0: empty
        {-0.0, ""},        {1501.5, "1501.50"}, {1234567.891, "1234567.89"},
        {-12.5, "-12.50"}, {0.29, "0.29"},      {0.001, "0.00"},  // not exactly 0, so written
    };
    for (const Case& c : cases)
        EXPECT_EQ(Narrow(raziz::TotalText(c.sum)), c.text) << c.sum;
}

TEST(RazizRulesTest, FontFollowsHeightAndDpi)
{
    // The size in tenths of a point is two fifths of the height, cut to a whole number, and then
    // becomes pixels as tenths x dpi / 720, cut again. For 768 at 120 dpi: 1536 / 5 = 307 tenths,
    // 51.2, so 51.
    struct Case {
        int width, height, dpi, pixels;
    } const cases[] = {
        {800, 600, 96, 32},  // (2*600)/5 = 240 tenths
        {800, 600, 144, 48},
        {1920, 1080, 96, 57},  // 432 tenths: 57.6 truncated
        {1366, 768, 120, 51},  // 307 tenths: 51.2
    };
    for (const Case& c : cases) {
        const layout::Geometry g = raziz::Layout(c.width, c.height, c.dpi);
        EXPECT_EQ(g.largeFontPx, c.pixels) << c.width << "x" << c.height << "@" << c.dpi;
        EXPECT_EQ(g.smallFontPx, 0) << "one font only";
    }
}

TEST(RazizRulesTest, ScreenOf800x600NineRowsToIt)
{
    using layout::Rect;
    // Row r stands at r x 600 / 9 + 30, divided last: row 4 is 2400 / 9 + 30 = 296.
    const int rowY[] = {30, 96, 163, 230, 296, 363, 430, 496};
    // The rectangles have to be the same at both resolutions; the dpi changes the font and not the
    // places.
    for (int dpi : {96, 144}) {
        const layout::Geometry g = raziz::Layout(800, 600, dpi);
        EXPECT_EQ(g.window, (Rect{0, 0, 800, 600}));
        EXPECT_EQ(g.controls.size(), 46u) << "fifteen rows of three and the grand total, nothing else";
        for (const sheet::Denomination& d : sheet::kDenominations) {
            // Notes stand in the left half and coins in the right, so the kind picks the column
            // and the row picks the height.
            const bool note = d.kind == sheet::Kind::Note;
            EXPECT_EQ(g.at(d.countId), (Rect{note ? 200 : 600, rowY[d.row], 128, 61})) << d.label;
            EXPECT_EQ(g.at(d.valueId), (Rect{note ? 333 : 733, rowY[d.row], 128, 61})) << d.label;
            // Labels follow the same row steps as the fields but start at 22 and not at 30, hence
            // the offset taken off and the other put on.
            EXPECT_EQ(g.at(d.labelId), (Rect{note ? 50 : 400, rowY[d.row] - 30 + 22, 57, 66})) << d.label;
        }
        // The grand total takes the first row on the notes' side and reaches across both columns
        // there, from 200 to 333 + 128 = 461, so it is 261 wide.
        EXPECT_EQ(g.at(sheet::kTotalId), (Rect{200, 30, 261, 61}));
    }
    // Row 2 is (2*600)/9 + 30, not 2*(600/9) + 30 = 162.
    EXPECT_EQ(raziz::Layout(800, 600, 96).at(sheet::kDenominations[1].countId).y, 163);
}

}  // namespace
