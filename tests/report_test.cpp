/*
 * Runs the report writer on archives written byte by byte into a fresh temporary folder and
 * compares what comes out, mostly as whole texts. A record's fields become a row, the amounts are
 * summed, and the last row joins those sums with the date, time and note of the stamp. The tests
 * also cover the choices made before writing: which format a path asks for, which extension a
 * typed name gets, and which targets are refused because they are an archive. Several tests read
 * the archive back, since a report must leave its records unchanged.
 */
#include "archive/report.h"
#include "editions/numora/numora_rules.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/test_files.h"

namespace archive {
namespace {

namespace fs = std::filesystem;
using numora_test::ReadBytes;
using numora_test::TempDir;
using numora_test::WriteBytes;

// The characters of Latin-1 bytes.
std::u16string FromLatin1(std::string_view bytes)
{
    std::u16string text;
    // Through unsigned char, since a plain char can be signed: 0xE8 would then widen to 0xFFE8
    // instead of U+00E8.
    for (const char c : bytes)
        text.push_back(static_cast<unsigned char>(c));
    return text;
}

// A fixed stamp keeps the totals row predictable; its empty note leaves the last column of that
// row empty.
const ReportStamp kStamp{u"21/03/2021", u"09:05", u""};

// What lies between the header row and the totals header row of an HTML report.
std::string HtmlDataRows(const std::string& html)
{
    // The first NOTA heading closes the header row. The search for the totals header starts from
    // there, so that an earlier DATA heading cannot match.
    const std::string head = "<TH align=\"center\">NOTA</TH></TR>";
    const std::size_t from = html.find(head);
    const std::size_t to = html.find("<TR><TH align=\"center\">DATA</TH>", from);
    // Returns a text that no expected value holds, so a missing table fails the caller's
    // comparison with a readable message.
    if (from == std::string::npos || to == std::string::npos)
        return "<no table>";
    return html.substr(from + head.size(), to - from - head.size());
}

// The totals row of an HTML report, from its first cell to the end.
std::string HtmlTotalsRow(const std::string& html)
{
    // Searched from the end, because the totals header row opens with the same cell and comes
    // first. Nothing is cut off after the row, so callers compare the page's closing tags too.
    const std::size_t from = html.rfind("<TR><TH align=\"center\">");
    return from == std::string::npos ? "<no totals>" : html.substr(from);
}

// ---------------------------------------------------------------------------
// HTML or export

struct KindCase {
    std::u16string path;
    ReportKind kind;
};

TEST(KindOfReportTest, OnlyHtmlAfterTheLastDotMakesHtml)
{
    // What follows the last dot must be "html" and nothing more, in any letter case; all else is
    // the export, even a path with no dot. In "/home/cassa.html/report" the last dot is followed
    // by "html/report", so that is an export as well.
    const KindCase cases[] = {
        {u"/home/cassa/report.html", ReportKind::Html},
        {u"/home/cassa/report.HTML", ReportKind::Html},
        {u"/home/cassa/report.HtMl", ReportKind::Html},
        {u"/home/cassa/report.csv.html", ReportKind::Html},
        {u"/home/cassa/report.CSV", ReportKind::Csv},
        {u"/home/cassa/report.txt", ReportKind::Csv},
        {u"/home/cassa/report", ReportKind::Csv},
        {u"report", ReportKind::Csv},
        {u"/home/cassa/report.htm", ReportKind::Csv},
        {u"/home/cassa/report.xhtml", ReportKind::Csv},
        {u"/home/cassa/report.html5", ReportKind::Csv},
        {u"/home/cassa/report.html.csv", ReportKind::Csv},
        {u"/home/cassa/report.", ReportKind::Csv},
        // The last dot of the whole path, even in a folder name.
        {u"/home/cassa.html/report", ReportKind::Csv},
        {u"", ReportKind::Csv},
    };
    for (const KindCase& c : cases)
        EXPECT_EQ(KindOfReport(c.path), c.kind) << fs::path(c.path);
}

// A name confirmed without an extension takes the chosen type's, decided
// from the file name alone (a Windows save dialog's own count is not to be
// trusted: without a default extension it points at the name's end).
struct NameCase {
    std::u16string typed, pattern, written;
};

TEST(WithTypeExtensionTest, ANameWithoutOneTakesTheChosenTypes)
{
    // An extension already typed stays, even against the chosen type. The pattern "*.*" has no
    // extension to offer, so "rapporto" is left as it is.
    const NameCase cases[] = {
        {u"rapporto", u"*.html", u"rapporto.html"},
        {u"rapporto", u"*.csv", u"rapporto.csv"},
        {u"rapporto", u"*.*", u"rapporto"},
        {u"rapporto.html", u"*.csv", u"rapporto.html"},
        {u"rapporto.csv", u"*.html", u"rapporto.csv"},
        {u"rapporto.txt", u"*.html", u"rapporto.txt"},
        // Windows drops a name's last dot: the type's extension goes in its place.
        {u"rapporto.", u"*.html", u"rapporto.html"},
        // Only the file name counts, whichever separator ends the folder.
        {u"/home/cassa.2026/rapporto", u"*.csv", u"/home/cassa.2026/rapporto.csv"},
#ifdef _WIN32
        {u"C:\\Cassa.2026\\rapporto", u"*.html", u"C:\\Cassa.2026\\rapporto.html"},
        {u"\\\\server\\share\\r", u"*.html", u"\\\\server\\share\\r.html"},
        {u"Cassa \u00e8 \u20ac\\r", u"*.csv", u"Cassa \u00e8 \u20ac\\r.csv"},
        {u"Z:\\Cassa \u00e8 \u20ac\\r.html", u"*.csv", u"Z:\\Cassa \u00e8 \u20ac\\r.html"},
#else
        // Elsewhere a backslash is a character of a name like any other.
        {u"/home/cassa/r.2026\\rapporto", u"*.html", u"/home/cassa/r.2026\\rapporto"},
#endif
    };
    for (const NameCase& c : cases) {
        const std::u16string written = WithTypeExtension(c.typed, c.pattern);
        EXPECT_EQ(written, c.written) << fs::path(c.typed) << " with " << fs::path(c.pattern);
    }
}

// ---------------------------------------------------------------------------
// The archive is never its own report

TEST(WriteReportTest, RefusesTheArchiveItselfUnderAnyName)
{
    TempDir dir;
    fs::create_directory(dir / "till");
    fs::create_directory(dir / "till" / "sub");
    const fs::path archive = dir / "till" / "ArchivioNumora.csv";
    const std::string bytes = "21/03/2021;09:05;12,50;20,00;7,50;12,50;12,50;caff\xE8;\r\n";
    WriteBytes(archive, bytes);
    // A hard link is a second name for the same file with no trace of the first in its path, so
    // comparing path texts would miss it.
    fs::create_hard_link(archive, dir / "hard.csv");
    std::vector<fs::path> names = {
        archive,
        dir / "till" / "sub" / ".." / "ArchivioNumora.csv",
        dir / "till" / "." / "ArchivioNumora.csv",
        dir / "hard.csv",
    };
    // A relative name, where one leads there (not from another drive).
    if (const fs::path sub = fs::relative(dir / "till" / "sub", fs::current_path()); !sub.empty()) {
        ASSERT_TRUE(sub.is_relative());
        // `sub` exists, so going into it and back up reaches the archive from the current folder.
        names.push_back(sub / ".." / "ArchivioNumora.csv");
    }
    // Where the link cannot be made, this name is left out and the others are still tested.
    if (numora_test::TryCreateSymlink(archive, dir / "link.html"))
        names.push_back(dir / "link.html");
    for (const fs::path& name : names) {
        // Both kinds for each name, as the refusal may depend neither on the format nor on the
        // extension: link.html leads to the archive too.
        for (const ReportKind kind : {ReportKind::Html, ReportKind::Csv}) {
            const FileStatus st = WriteReport(archive, name, kind, numora::kReport, kStamp);
            EXPECT_FALSE(st.ok()) << name;
            EXPECT_EQ(st.failure, FileStatus::Failure::IsArchive) << name;
            // The status alone would not show an archive cut to size or added to before the
            // refusal; its bytes do.
            EXPECT_EQ(ReadBytes(archive), bytes) << name;
        }
    }
}

TEST(WriteReportTest, RefusesAnArchiveNotCreatedYet)
{
    // The first report of a new till: the archive does not exist, and the
    // chosen name leads to where it will be.
    TempDir dir;
    // Not created here, so there is no file to compare by identity and the symbolic link points at
    // nothing. The match has to come from where each name leads.
    const fs::path archive = dir / "ArchivioNumora.csv";
    std::vector<fs::path> names = {archive, dir / "." / "ArchivioNumora.csv"};
    if (numora_test::TryCreateSymlink(archive, dir / "link.csv"))
        names.push_back(dir / "link.csv");
    for (const fs::path& name : names) {
        const FileStatus st = WriteReport(archive, name, ReportKind::Html, numora::kReport, kStamp);
        EXPECT_FALSE(st.ok()) << name;
        EXPECT_EQ(st.failure, FileStatus::Failure::IsArchive) << name;
        // An empty archive is accepted, since a report creates a missing one (see
        // MissingArchiveIsCreatedAndReportedEmpty); content would mean that the report went into
        // it.
        EXPECT_FALSE(fs::exists(archive) && fs::file_size(archive) != 0) << name << ": the archive holds a report";
    }
}

// Another edition's archive, or kept tails, not made yet: a report there
// would be read as records by that edition once it runs.
TEST(WriteReportTest, RefusesEveryEditionsArchiveNameMadeYetOrNot)
{
    TempDir dir;
    const fs::path archive = dir / "ArchivioNumora.csv";
    // None of these files exists, so the name alone has to be enough. "archivioorvanta.CSV" shows
    // that letter case makes no difference, on file systems that tell case apart as well.
    std::vector<fs::path> names = {dir / "ArchivioOrvanta.csv", dir / "archivioorvanta.CSV", dir / "DirididuDuzer.csv",
                                   dir / "ArchivioNumora-interrotte.csv"};
    // The link's own name is an ordinary one; it is refused because its missing target bears an
    // archive's name.
    if (numora_test::TryCreateSymlink(dir / "ArchivioOrvanta.csv", dir / "chiusura.csv"))
        names.push_back(dir / "chiusura.csv");
    for (const fs::path& name : names) {
        for (const ReportKind kind : {ReportKind::Html, ReportKind::Csv}) {
            const FileStatus st = WriteReport(archive, name, kind, numora::kReport, kStamp);
            EXPECT_EQ(st.failure, FileStatus::Failure::IsArchive) << name;
            for (const char* other : {"ArchivioOrvanta.csv", "DirididuDuzer.csv", "ArchivioNumora-interrotte.csv"})
                EXPECT_FALSE(fs::exists(dir / other) && fs::file_size(dir / other) != 0) << name << " holds a report";
        }
    }
}

// ---------------------------------------------------------------------------
// Output that cannot be written

TEST(WriteReportTest, UnwritableOutputFailsAndLeavesNoFile)
{
    TempDir dir;
    const fs::path archive = dir / "ArchivioNumora.csv";
    const std::string bytes = "21/03/2021;09:05;;;;;5,00;x;\r\n";
    WriteBytes(archive, bytes);
    WriteBytes(dir / "plain-file", "not a folder");
    fs::create_directory(dir / "a-folder");

    // Three ways to fail: the parent is a plain file, the parent is missing, and the target is
    // itself a folder.
    std::vector<fs::path> outputs = {
        dir / "plain-file" / "report.html",
        dir / "no-such-folder" / "report.csv",
        dir / "a-folder",
    };
#ifndef _WIN32
    // /dev/full fails each write for lack of space, so the error expected below, invalid_seek,
    // tells an early refusal from a write that was tried.
    fs::create_symlink("/dev/full", dir / "full.html");
    outputs.push_back(dir / "full.html");
#endif
    for (const fs::path& out : outputs) {
        for (const ReportKind kind : {ReportKind::Html, ReportKind::Csv}) {
            const FileStatus st = WriteReport(archive, out, kind, numora::kReport, kStamp);
            EXPECT_FALSE(st.ok()) << out;
            // The failure must name the output and not the archive, so that the user is pointed to
            // the right file.
            EXPECT_EQ(st.path, out);
            EXPECT_TRUE(st.error) << out;
            if (out == dir / "full.html") {
                // A device is no report file: refused before a byte is written.
                EXPECT_EQ(st.error, std::errc::invalid_seek);
            } else if (out != dir / "a-folder") {
                // symlink_status looks at the name itself without following a link, so even a
                // dangling link would count as left behind.
                EXPECT_FALSE(fs::exists(fs::symlink_status(out))) << out << " was left behind";
            }
        }
    }
    EXPECT_EQ(ReadBytes(archive), bytes);
    EXPECT_EQ(ReadBytes(dir / "plain-file"), "not a folder");
    // The folder must stay in place and empty: the failed report neither replaced it nor put a
    // file inside.
    EXPECT_TRUE(fs::is_empty(dir / "a-folder"));
}

TEST(WriteReportTest, ReplacesAnOlderReport)
{
    TempDir dir;
    const fs::path archive = dir / "ArchivioNumora.csv";
    WriteBytes(archive, "");
    const fs::path out = dir / "report.csv";
    // Far longer than the new report, so writing over it without cutting it first would leave a
    // tail of 'z'. The new report has no small 'z' of its own.
    WriteBytes(out, std::string(100000, 'z'));
    ASSERT_TRUE(WriteReport(archive, out, ReportKind::Csv, numora::kReport, kStamp).ok());
    EXPECT_EQ(ReadBytes(out).find('z'), std::string::npos);
}

// ---------------------------------------------------------------------------
// HTML cells

struct EscapeCase {
    const char* what;
    std::string note;     // as the archive holds it
    std::string escaped;  // as the cell shows it
};

TEST(WriteReportTest, HtmlEscapesCopiedText)
{
    // A note of "&nbsp" must come out as "&amp;nbsp", which keeps it apart from the bare &nbsp
    // that the report puts into empty cells.
    const EscapeCase cases[] = {
        {"ampersand", "A&B", "A&amp;B"},
        {"tags", "<script>x</script>", "&lt;script&gt;x&lt;/script&gt;"},
        {"quotes", "\"caff\xE8\"", "&quot;caff\xE8&quot;"},
        {"an entity stays text", "&nbsp", "&amp;nbsp"},
        {"apostrophe is harmless", "l'ora", "l'ora"},
    };
    for (const EscapeCase& c : cases) {
        TempDir dir;
        const fs::path archive = dir / "ArchivioNumora.csv";
        // The note, and the date and time fields the archive could hold anything in.
        WriteBytes(archive, c.note + ";" + c.note + ";;;;;1,00;" + c.note + ";\r\n");
        const fs::path out = dir / "report.html";
        // The stamp's note is UTF-16 while the archive's is bytes, yet both must end as the same
        // cell text: 0xE8 goes in as U+00E8 and comes out as 0xE8 again.
        const ReportStamp stamp{u"21/03/2021", u"09:05", FromLatin1(c.note)};
        ASSERT_TRUE(WriteReport(archive, out, ReportKind::Html, numora::kReport, stamp).ok()) << c.what;
        const std::string html = ReadBytes(out);

        const std::string cell = "<TD align=\"center\">" + c.escaped + "</TD>";
        // The two &nbsp cells are the record's empty third and sixth fields; the 1,00 is its
        // seventh.
        EXPECT_EQ(HtmlDataRows(html), "<TR>" + cell + cell +
                                          "<TD>&nbsp</TD><TD>&nbsp</TD>"
                                          "<TD align=\"center\">1,00</TD><TD align=\"left\">" +
                                          c.escaped + "</TD></TR>")
            << c.what;
        // One record was read, so the sums with no amount in them show 0,00 and are not left
        // empty.
        EXPECT_EQ(HtmlTotalsRow(html),
                  "<TR><TH align=\"center\">21/03/2021</TH><TH align = \"center\">09:05</TH>"
                  "<TH align=\"center\">0,00</TH><TH align = \"center\">0,00</TH><TH align = \"center\">1,00</TH>"
                  "<TH align = \"left\">" +
                      c.escaped + "</TH></TR></TABLE></BODY></HTML>")
            << c.what;
    }
}

TEST(WriteReportTest, CsvCopiesTextAsItIs)
{
    TempDir dir;
    const fs::path archive = dir / "ArchivioNumora.csv";
    // The note's quotes are neither doubled nor wrapped, as the export has no quoting. A note
    // stored through RecordLine needs none, because separators and line breaks are replaced there.
    WriteBytes(archive, "21/03/2021;09:05;;;;;1,00;A&B <i>\"x\";\r\n");
    const fs::path out = dir / "report.csv";
    ASSERT_TRUE(
        WriteReport(archive, out, ReportKind::Csv, numora::kReport, {u"21/03/2021", u"09:05", u"<b>&\u00e8\u20ac"})
            .ok());
    // The stamp's note is written in the archive's code page, where the euro sign is byte 0x80;
    // plain Latin-1 would give '?'.
    EXPECT_EQ(ReadBytes(out),
              "DATA;ORA;IMPORTO;CASH;TOTALE;NOTA;\r\n"
              "21/03/2021;09:05;;;1,00;A&B <i>\"x\";\r\n"
              "DATA;ORA;IMPORTO;TOTALE CASH;TOTALE DERAV;NOTA;\r\n"
              "21/03/2021;09:05;0,00;0,00;1,00;<b>&\xE8\x80;\r\n");
}

// ---------------------------------------------------------------------------
// Rows and totals

struct TotalsCase {
    const char* what;
    std::string archive;
    std::string csv;  // the whole export
};

// A line counts once its CR LF is there. A bare CR LF is a record of empty fields and gets a row,
// while a line that looks complete but has no end gets none and leaves the totals empty. In a line
// that is too short the absent fields read as empty, so "d;t;5" still shows and sums its 5,00.
TEST(WriteReportTest, CsvRowsAndTotals)
{
    // Of a record's eight fields the export shows six, the 1st, 2nd, 3rd, 6th, 7th and 8th, and
    // sums the 3rd, 6th and 7th into the three totals.
    const std::string head = "DATA;ORA;IMPORTO;CASH;TOTALE;NOTA;\r\n";
    const std::string totalsHead = "DATA;ORA;IMPORTO;TOTALE CASH;TOTALE DERAV;NOTA;\r\n";
    // Rounding comes before adding. As doubles, 1,005 and 2,675 lie just under the half cent and
    // count as 1,00 and 2,67, which gives 3,67 where adding first would show 3,68; each 0,004
    // counts as nothing. In the case of lost cents, ,31 and ,21 and ,24 add up to ,76. An amount
    // of 100.000.000.000.000.000,00 is 10^19 cents, above the signed 64-bit limit of about 9.22 *
    // 10^18; in doubles of that size neighbours are 16 apart, so the added 0,01 vanishes.
    const TotalsCase cases[] = {
        // No rows: the totals are empty, not zero.
        {"empty archive", "", head + totalsHead + "21/03/2021;09:05;;;;;\r\n"},
        {"only an unended line", "21/03/2021;09:05;1,00;;;1,00;1,00;x;",
         head + totalsHead + "21/03/2021;09:05;;;;;\r\n"},
        // With rows, a zero sum shows.
        {"empty line", "\r\n", head + ";;;;;;\r\n" + totalsHead + "21/03/2021;09:05;0,00;0,00;0,00;;\r\n"},
        {"sums cancel", "21/03/2021;09:05;12,50;;;-3,00;3,00;a;\r\n21/03/2021;09:06;-12,50;;;3,00;-3,00;b;\r\n",
         head + "21/03/2021;09:05;12,50;-3,00;3,00;a;\r\n21/03/2021;09:06;-12,50;3,00;-3,00;b;\r\n" + totalsHead +
             "21/03/2021;09:05;0,00;0,00;0,00;;\r\n"},
        // Amounts are regrouped in the rows and summed with groups.
        {"thousands", "21/03/2021;09:05;1.000,00;;;;1000;;\r\n21/03/2021;09:06;234,50;;;;234,5;;\r\n",
         head + "21/03/2021;09:05;1.000,00;;1.000,00;;\r\n21/03/2021;09:06;234,50;;234,5;;\r\n" + totalsHead +
             "21/03/2021;09:05;1.234,50;0,00;1.234,50;;\r\n"},
        // A negative CASH lowers the CASH and TOTALE sums.
        {"negative cash",
         "21/03/2021;09:05;12,50;20,00;7,50;12,50;12,50;;\r\n21/03/"
         "2021;18:30;12,50;20,00;7,50;-1.214,50;-1.214,50;;\r\n",
         head + "21/03/2021;09:05;12,50;12,50;12,50;;\r\n21/03/2021;18:30;12,50;-1.214,50;-1.214,50;;\r\n" +
             totalsHead + "21/03/2021;09:05;25,00;-1.202,00;-1.202,00;;\r\n"},
        // Fields 4 and 5 are stored but not shown or summed.
        {"cash handed over and change", "d;t;;99,00;88,00;;;;\r\n",
         head + "d;t;;;;;\r\n" + totalsHead + "21/03/2021;09:05;0,00;0,00;0,00;;\r\n"},
        {"short line", "d;t;5\r\n", head + "d;t;5,00;;;;\r\n" + totalsHead + "21/03/2021;09:05;5,00;0,00;0,00;;\r\n"},
        {"text in an amount field", "d;t;abc;;;;;;\r\n",
         head + "d;t;abc,00;;;;\r\n" + totalsHead + "21/03/2021;09:05;0,00;0,00;0,00;;\r\n"},
        // Totals are whole cents: three amounts whose sum in doubles is a
        // cent off (-26.153.638.081.605,77).
        {"cents a double loses",
         "d;t;;;;;-9.314.238.057.585,31;;\r\nd;t;;;;;-9.360.507.601.462,21;;\r\nd;t;;;;;-7.478.892.422.558,24;;\r\n",
         head + "d;t;;;-9.314.238.057.585,31;;\r\nd;t;;;-9.360.507.601.462,21;;\r\nd;t;;;-7.478.892.422.558,24;;\r\n" +
             totalsHead + "21/03/2021;09:05;0,00;0,00;-26.153.638.081.605,76;;\r\n"},
        // Each amount counts as the cents "%0.2f" shows of its value.
        {"amounts past the cent", "d;t;0,004;;;;1,005;;\r\nd;t;0,004;;;;2,675;;\r\n",
         head + "d;t;0,004;;1,005;;\r\nd;t;0,004;;2,675;;\r\n" + totalsHead + "21/03/2021;09:05;0,00;0,00;3,67;;\r\n"},
        // Past 64-bit cents the sum is the doubles' one, as it always was.
        {"beyond 92 million billion euros", "d;t;;;;;100.000.000.000.000.000,00;;\r\nd;t;;;;;0,01;;\r\n",
         head + "d;t;;;100.000.000.000.000.000,00;;\r\nd;t;;;0,01;;\r\n" + totalsHead +
             "21/03/2021;09:05;0,00;0,00;100.000.000.000.000.000,00;;\r\n"},
    };
    for (const TotalsCase& c : cases) {
        TempDir dir;
        const fs::path archive = dir / "ArchivioNumora.csv";
        WriteBytes(archive, c.archive);
        // The name has no extension: the format follows the kind passed in, not the path.
        const fs::path out = dir / "report";
        ASSERT_TRUE(WriteReport(archive, out, ReportKind::Csv, numora::kReport, kStamp).ok()) << c.what;
        EXPECT_EQ(ReadBytes(out), c.csv) << c.what;
        EXPECT_EQ(ReadBytes(archive), c.archive) << c.what << ": the report changed the archive";
    }
}

TEST(WriteReportTest, HtmlEmptyCellsAndEmptyTotals)
{
    TempDir dir;
    const fs::path archive = dir / "ArchivioNumora.csv";
    const fs::path out = dir / "report.html";

    WriteBytes(archive, "");
    ASSERT_TRUE(WriteReport(archive, out, ReportKind::Html, numora::kReport, kStamp).ok());
    std::string html = ReadBytes(out);
    EXPECT_EQ(HtmlDataRows(html), "");
    // With no record the total cells are empty and hold no &nbsp, unlike the empty cells of a data
    // row.
    EXPECT_EQ(HtmlTotalsRow(html),
              "<TR><TH align=\"center\">21/03/2021</TH><TH align = \"center\">09:05</TH><TH align=\"center\">"
              "</TH><TH align = \"center\"></TH><TH align = \"center\"></TH><TH align = \"left\"></TH></TR>"
              "</TABLE></BODY></HTML>");

    // The same two paths again: the archive now holds one record of empty fields, and this report
    // has to replace the one before.
    WriteBytes(archive, "\r\n");
    ASSERT_TRUE(WriteReport(archive, out, ReportKind::Html, numora::kReport, kStamp).ok());
    html = ReadBytes(out);
    // An empty cell has no align attribute, whatever its column.
    EXPECT_EQ(HtmlDataRows(html),
              "<TR><TD>&nbsp</TD><TD>&nbsp</TD><TD>&nbsp</TD><TD>&nbsp</TD><TD>&nbsp</TD><TD>&nbsp</TD></TR>");
    // One record, even an empty one, is enough to turn the empty totals into 0,00.
    EXPECT_EQ(HtmlTotalsRow(html),
              "<TR><TH align=\"center\">21/03/2021</TH><TH align = \"center\">09:05</TH><TH align=\"center\">0,00"
              "</TH><TH align = \"center\">0,00</TH><TH align = \"center\">0,00</TH><TH align = \"left\"></TH></TR>"
              "</TABLE></BODY></HTML>");
}

TEST(WriteReportTest, MissingArchiveIsCreatedAndReportedEmpty)
{
    TempDir dir;
    const fs::path archive = dir / "ArchivioNumora.csv";
    const fs::path out = dir / "report.csv";
    // A missing archive is no failure: the call succeeds and leaves an empty archive behind.
    ASSERT_TRUE(WriteReport(archive, out, ReportKind::Csv, numora::kReport, kStamp).ok());
    EXPECT_TRUE(fs::is_regular_file(archive));
    EXPECT_EQ(fs::file_size(archive), 0u);
    // Both header rows and the stamp, with empty totals, exactly as for an archive that exists but
    // holds no bytes.
    EXPECT_EQ(ReadBytes(out),
              "DATA;ORA;IMPORTO;CASH;TOTALE;NOTA;\r\n"
              "DATA;ORA;IMPORTO;TOTALE CASH;TOTALE DERAV;NOTA;\r\n"
              "21/03/2021;09:05;;;;;\r\n");
}

TEST(WriteReportTest, LongLinesDoNotEndTheReport)
{
    TempDir dir;
    const fs::path archive = dir / "ArchivioNumora.csv";
    // 3 << 20 is 3,145,728 characters, so this one field is 3 MiB long.
    const std::string longNote(3 << 20, 'n');
    // The short record after the long one shows that reading goes on at the right byte: its 2,00
    // must join the 1,00 for a sum of 3,00.
    WriteBytes(archive, "d;t;1,00;;;;;" + longNote + ";\r\nd;t;2,00;;;;;after;\r\n");
    const fs::path out = dir / "report.csv";
    ASSERT_TRUE(WriteReport(archive, out, ReportKind::Csv, numora::kReport, kStamp).ok());
    EXPECT_EQ(ReadBytes(out),
              "DATA;ORA;IMPORTO;CASH;TOTALE;NOTA;\r\n"
              "d;t;1,00;;;" +
                  longNote +
                  ";\r\n"
                  "d;t;2,00;;;after;\r\n"
                  "DATA;ORA;IMPORTO;TOTALE CASH;TOTALE DERAV;NOTA;\r\n"
                  "21/03/2021;09:05;3,00;0,00;0,00;;\r\n");
}

TEST(WriteReportTest, ArchiveThatCannotBeReadLeavesNoReport)
{
    TempDir dir;
    // A folder in the archive's place exists but cannot be read as a file. Taking away read
    // permission would not do for a test run as root, which ignores it.
    fs::create_directory(dir / "ArchivioNumora.csv");
    const fs::path out = dir / "report.html";
    const FileStatus st = WriteReport(dir / "ArchivioNumora.csv", out, ReportKind::Html, numora::kReport, kStamp);
    EXPECT_FALSE(st.ok());
    // The output's folder can be written to, so a file here would be a report begun before the
    // archive was known to be readable and then left behind.
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace archive
