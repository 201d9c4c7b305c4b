// What no one should type, pasted into the real windows: counts with
// letters, signs, blanks and hundreds of digits; amounts that are no amounts
// or far too long; a note of a hundred thousand characters with ";" and
// characters outside Latin-1. The sheet keeps working, every record stays
// one line of its edition's fields and every report stays well-formed.
#include <QLineEdit>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <iconv.h>
#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "editions_under_test.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;
using numora_test::ReadBytes;

const QString kThreeHundredNines = QString(300, QLatin1Char('9'));

// The archive's lines, each checked to end with CR LF.
std::vector<std::string> ArchiveLines(const fs::path& archive)
{
    const std::string bytes = ReadBytes(archive);
    EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n")) << "the archive ends inside a line";
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    return lines;
}

// Every record a line of `fields` fields, none holding a line break.
void ExpectWholeRecords(const fs::path& archive, int fields, std::size_t records)
{
    const std::vector<std::string> lines = ArchiveLines(archive);
    ASSERT_EQ(lines.size(), records);
    for (const std::string& line : lines) {
        EXPECT_EQ(std::count(line.begin(), line.end(), ';'), fields) << line.substr(0, 120);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a line break inside a record";
    }
}

// The export: one line per record between its two head lines and its
// totals line, six cells each. The page: one table row per record and its
// three own rows, and nothing after its end.
void ExpectWellFormedReport(const fs::path& report, std::size_t records)
{
    if (report.extension() == ".csv") {
        const std::vector<std::string> rows = ArchiveLines(report);
        ASSERT_EQ(rows.size(), records + 3);
        for (const std::string& row : rows)
            EXPECT_EQ(std::count(row.begin(), row.end(), ';'), 6) << row.substr(0, 120);
        return;
    }
    const std::string page = ReadBytes(report);
    std::size_t tableRows = 0;
    for (std::size_t at = 0; (at = page.find("<TR>", at)) != std::string::npos; at += 4)
        ++tableRows;
    EXPECT_EQ(tableRows, records + 3);
    EXPECT_TRUE(page.ends_with("</TR></TABLE></BODY></HTML>"));
}

class BadInputTest : public EditionWindowTest {
public:
    void SetUp() override { Open(dir.path()); }
    fs::path Archive() const { return dir / GetParam().archive; }

    // REGISTRA, which records one more; a till window's report of the
    // whole archive saved as `report` and checked.
    void Record(const char* report)
    {
        ++records;
        world.savePath = U16(QString::fromStdString((dir / report).string()));
        Click("registra");
        ExpectWholeRecords(Archive(), GetParam().fields, records);
        if (GetParam().till) {
            ASSERT_EQ(Opened(world).size(), static_cast<qsizetype>(records)) << "no report";
            ExpectWellFormedReport(dir / report, records);
        }
    }

    std::size_t records = 0;
};

struct PastedCount {
    QString text;
    QString value500;  // what the 500 row shows
};

TEST_P(BadInputTest, PastedCountsKeepTheSheetAndTheRecordWhole)
{
    const PastedCount cases[] = {
        {QStringLiteral("12abc"), QStringLiteral("6000")},
        {QStringLiteral("abc"), QString()},
        {QStringLiteral("-3"), QStringLiteral("-1500")},
        {QStringLiteral("+4"), QStringLiteral("2000")},
        {QStringLiteral("--5"), QString()},
        {QStringLiteral("+-5"), QString()},
        {QStringLiteral("  7 pezzi"), QStringLiteral("3500")},
        {QStringLiteral("\t9"), QStringLiteral("4500")},
        {QStringLiteral("1 2"), QStringLiteral("500")},
        {QStringLiteral("5\u20ac"), QStringLiteral("2500")},
        {QStringLiteral("\u20ac5"), QString()},
        {QStringLiteral("\U0001F600 3"), QString()},
        // Beyond 32 bits a count is taken at its limit.
        {kThreeHundredNines, QStringLiteral("1073741823500")},
        {QLatin1Char('-') + kThreeHundredNines, QStringLiteral("-1073741824000")},
        {QString(10000, QLatin1Char('1')), QStringLiteral("1073741823500")},
    };
    for (const PastedCount& c : cases) {
        Paste("count500", c.text);
        EXPECT_EQ(Text("count500"), c.text) << "a paste is kept as it is";
        EXPECT_EQ(Text("value500"), c.value500) << c.text.left(40).toStdString();
        EXPECT_EQ(Text("total").isEmpty(), c.value500.isEmpty()) << c.text.left(40).toStdString();
    }

    // Every row at its limit at once, then recorded.
    for (const sheet::Denomination& d : sheet::kDenominations)
        Paste(("count" + std::string(d.key)).c_str(), kThreeHundredNines);
    EXPECT_EQ(Text("value001"), QStringLiteral("21474836.47"));
    EXPECT_FALSE(Text("total").isEmpty());
    Record("report.csv");
    Paste("count500", kThreeHundredNines);
    Record("report.html");
}

INSTANTIATE_TEST_SUITE_P(Editions, BadInputTest, testing::Values(kNumora, kOrvanta, kRaziz), EditionName);

class TillBadInputTest : public BadInputTest {};

struct PastedAmount {
    QString text;
    QString shown;  // what the field shows once left; empty: any text ending in ",00"
};

TEST_P(TillBadInputTest, AmountsThatAreNoAmountsKeepRecordsAndReportsWhole)
{
    const PastedAmount cases[] = {
        {QStringLiteral("1.2.3,4,5"), QStringLiteral("123,40")},
        {QStringLiteral("--5"), QStringLiteral("0,00")},
        {QStringLiteral("- 5"), QStringLiteral("0,00")},
        {QStringLiteral("12,5 euro"), QStringLiteral("12,50")},
        {QStringLiteral("\u20ac 12"), QStringLiteral("0,00")},
        {QStringLiteral("1e3"), QStringLiteral("1.000,00")},
        {QStringLiteral("1e308"), QString()},
        {QStringLiteral("-1e308"), QString()},
        {QStringLiteral("1e-400"), QStringLiteral("0,00")},
        {QStringLiteral("nan"), QStringLiteral("0,00")},
        {QStringLiteral("inf"), QStringLiteral("0,00")},
        {QStringLiteral("-infinity"), QStringLiteral("0,00")},
        {QString(10000, QLatin1Char('9')), QStringLiteral("0,00")},
        {QStringLiteral("1.2,3-").repeated(1700), QStringLiteral("12,30")},
    };
    for (const PastedAmount& c : cases) {
        SCOPED_TRACE(c.text.left(40).toStdString());
        for (const char* field : {"amount", "cash"}) {
            Paste(field, c.text);
            Key(Qt::Key_Tab);  // leaving the field shows it as an amount
            if (c.shown.isEmpty()) {
                EXPECT_TRUE(Text(field).endsWith(QStringLiteral(",00"))) << Text(field).left(80).toStdString();
            } else {
                EXPECT_EQ(Text(field), c.shown);
            }
        }
        // The same text against a plain cash, then the change and its record.
        Paste("cash", QStringLiteral("20"));
        Click("resto");
        Paste("note", c.text.left(200));
        Record(records % 2 == 0 ? "report.csv" : "report.html");
    }
}

struct PastedNote {
    const char* what;
    QString text;
};

TEST_P(TillBadInputTest, LongAndForeignNotesStayInTheirField)
{
    const QString mix = QStringLiteral("caff\u00e8; 5\u20ac \U0001F600 <b>&\"x\" ");
    const PastedNote cases[] = {
        {"a hundred thousand characters", mix.repeated(100000 / mix.size() + 1).left(100000)},
        {"line breaks", QStringLiteral("prima riga\r\nseconda\nterza\rquarta")},
        {"only separators", QString(500, QLatin1Char(';'))},
        {"characters outside Latin-1 alone", QStringLiteral("\u20ac\u20ac\U0001F4B6\u0100\uFFFD")},
    };
    for (const PastedNote& c : cases) {
        SCOPED_TRACE(c.what);
        Paste("note", c.text);
        const QString shown = Text("note");
        EXPECT_FALSE(shown.contains(QLatin1Char(';'))) << "a note never holds the field separator";
        EXPECT_FALSE(shown.contains(QLatin1Char('\r')) || shown.contains(QLatin1Char('\n'))) << "nor a line break";
        Paste("count5", QStringLiteral("1"));
        Record(records % 2 == 0 ? "report.html" : "report.csv");

        // The note is the record's last field, one byte a character.
        const std::string last = ArchiveLines(Archive()).back();
        const std::size_t from = last.rfind(';', last.size() - 2) + 1;
        const std::string note = last.substr(from, last.size() - 1 - from);
        const std::u16string wide = shown.toStdU16String();
        const auto pairs =
            std::count_if(wide.begin(), wide.end(), [](char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; });
        EXPECT_EQ(note.size(), wide.size() - static_cast<std::size_t>(pairs));
    }
}

// A page's bytes as a browser reads a page declared ISO-8859-1: the
// Encoding Standard takes that label for windows-1252.
QString AsBrowserReads(const std::string& page)
{
    iconv_t cd = iconv_open("UTF-8", "WINDOWS-1252");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "no windows-1252 in iconv";
    std::string in = page, out(page.size() * 4 + 4, '\0');
    char* from = in.data();
    char* to = out.data();
    std::size_t inLeft = in.size(), outLeft = out.size();
    EXPECT_NE(iconv(cd, &from, &inLeft, &to, &outLeft), static_cast<std::size_t>(-1)) << "not windows-1252";
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return QString::fromStdString(out);
}

// The euro a cashier types, and its neighbours of Windows-1252 (quotes,
// dashes, the ellipsis), are stored as that code page's bytes and shown in
// the report as typed; what neither code page has becomes "?".
TEST_P(TillBadInputTest, TheEuroReachesTheArchiveAndTheReport)
{
    const QString typed = QStringLiteral("caff\u00e8 \u20ac5 \u201cs\u00ec\u201d \u2013 \u2026\u0100");
    Type("note", typed);
    Paste("count5", QStringLiteral("1"));
    Record("report.html");
    const std::string last = ArchiveLines(Archive()).back();
    EXPECT_TRUE(
        last.ends_with(";caff\xE8 \x80"
                       "5 \x93s\xEC\x94 \x96 \x85?;"))
        << last;
    const std::string page = ReadBytes(dir / "report.html");
    EXPECT_NE(page.find("charset=ISO-8859-1"), std::string::npos);
    const QString shown = AsBrowserReads(page);
    EXPECT_TRUE(
        shown.contains(QStringLiteral("<TD align=\"left\">caff\u00e8 \u20ac5 \u201cs\u00ec\u201d \u2013 \u2026?</TD>")))
        << shown.toStdString();
    // The totals row's note, typed anew, goes the same way.
    Type("note", QStringLiteral("\u20ac"));
    Paste("count5", QStringLiteral("2"));
    Record("report.csv");
    EXPECT_TRUE(ReadBytes(dir / "report.csv").ends_with(";\x80;\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Editions, TillBadInputTest, testing::Values(kNumora, kOrvanta), EditionName);

}  // namespace
