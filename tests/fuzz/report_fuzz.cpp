// Any bytes as an archive: the reader hands over every complete line but
// those of zero bytes alone, both reports hold one well-formed row per line
// and leave the archive as it was, and a record appended afterwards is read
// back whole on a line of its own, after whatever a power cut left at the
// end was dropped, kept aside or ended.
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/archive_file.h"
#include "archive/archive_lines.h"
#include "archive/line_bytes.h"
#include "archive/report.h"
#include "editions/numora/numora_rules.h"
#include "editions/orvanta/orvanta_rules.h"
#include "sheet/money.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "report_fuzz: %s\n", what);
    std::abort();
}

void Expect(bool holds, const char* what)
{
    if (!holds)
        Fail(what);
}

// A scratch folder for the run, in memory where there is one: the records
// are synced to disk on every append.
const fs::path& Scratch()
{
    // Never destroyed: the cleanup registered below, while the path is
    // being made, would run after the path's destructor.
    static const fs::path& dir = *new fs::path([] {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
#ifdef _WIN32
        // No mkdtemp on Windows: a random name, taken only if it was free.
        fs::path made;
        std::random_device random;
        for (int attempt = 0; attempt < 100 && made.empty(); ++attempt) {
            const fs::path candidate = base / ("numora-fuzz-" + std::to_string(random()));
            if (fs::create_directory(candidate))
                made = candidate;
        }
        if (made.empty())
            Fail("no scratch folder");
#else
        std::string pattern = (base / "numora-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            Fail("no scratch folder");
        const fs::path made(pattern);
#endif
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(Scratch(), ignored);
        });
        return made;
    }());
    return dir;
}

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const fs::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
        Fail("cannot write the scratch archive");
}

// The complete lines of an archive, each without its line end.
std::vector<std::string_view> Lines(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    for (std::size_t start = 0, end; (end = bytes.find('\n', start)) != std::string_view::npos; start = end + 1) {
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // A line holding a zero byte is what a power cut left: no record.
        if (line.find('\0') != std::string_view::npos)
            continue;
        lines.push_back(line);
    }
    return lines;
}

std::size_t Count(std::string_view text, char c)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

const archive::ReportStamp kStamp{u"21/03/2021", u"09:05", u"nota <&>"};

bool IsMarkup(char c)
{
    return c == '&' || c == '<' || c == '>' || c == '"';
}

std::string Escaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The report's cells of an archive line, worked out the plain way: the
// line split by SplitLine, every amount through FormatAmount.
std::array<std::string, 6> Cells(std::string_view line, const archive::ReportColumns& columns)
{
    const archive::LineFields fields = archive::SplitLine(line);
    std::array<std::string, 6> cells;
    for (std::size_t cell = 0; cell < cells.size(); ++cell) {
        const std::string_view field = fields[columns.field[cell]];
        if (cell >= 2 && cell <= 4)
            sheet::AppendFormattedAmount(cells[cell], field);
        else
            cells[cell] = field;
    }
    return cells;
}

// A whole number of any size, for sums no machine word holds: its sign and
// its magnitude in base 10^9, lowest digit first.
struct BigInt {
    bool negative = false;
    std::vector<std::uint32_t> digits;  // no leading zero digit; empty for 0

    static constexpr std::uint32_t kBase = 1000000000;

    static BigInt Of(std::uint64_t magnitude, bool negative)
    {
        BigInt n;
        for (; magnitude > 0; magnitude /= kBase)
            n.digits.push_back(static_cast<std::uint32_t>(magnitude % kBase));
        n.negative = negative && !n.digits.empty();
        return n;
    }
    void Double()
    {
        std::uint32_t carry = 0;
        for (std::uint32_t& d : digits) {
            const std::uint64_t v = std::uint64_t{d} * 2 + carry;
            d = static_cast<std::uint32_t>(v % kBase);
            carry = static_cast<std::uint32_t>(v / kBase);
        }
        if (carry)
            digits.push_back(carry);
    }
    static int CompareMagnitude(const BigInt& a, const BigInt& b)
    {
        if (a.digits.size() != b.digits.size())
            return a.digits.size() < b.digits.size() ? -1 : 1;
        for (std::size_t i = a.digits.size(); i-- > 0;)
            if (a.digits[i] != b.digits[i])
                return a.digits[i] < b.digits[i] ? -1 : 1;
        return 0;
    }
    void Add(const BigInt& other)
    {
        if (other.digits.empty())
            return;
        if (negative == other.negative || digits.empty()) {
            negative = other.negative;
            std::uint32_t carry = 0;
            for (std::size_t i = 0; i < std::max(digits.size(), other.digits.size()) || carry; ++i) {
                if (i == digits.size())
                    digits.push_back(0);
                const std::uint64_t v =
                    std::uint64_t{digits[i]} + (i < other.digits.size() ? other.digits[i] : 0) + carry;
                digits[i] = static_cast<std::uint32_t>(v % kBase);
                carry = static_cast<std::uint32_t>(v / kBase);
            }
            return;
        }
        // Opposite signs: the smaller magnitude comes off the larger.
        const bool swap = CompareMagnitude(*this, other) < 0;
        const BigInt& big = swap ? other : *this;
        const BigInt& small = swap ? *this : other;
        std::vector<std::uint32_t> out(big.digits.size());
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < big.digits.size(); ++i) {
            std::int64_t v = std::int64_t{big.digits[i]} - (i < small.digits.size() ? small.digits[i] : 0) - borrow;
            borrow = v < 0;
            out[i] = static_cast<std::uint32_t>(v + (borrow ? kBase : 0));
        }
        while (!out.empty() && out.back() == 0)
            out.pop_back();
        negative = big.negative && !out.empty();
        digits = std::move(out);
    }
    // Whether it lies in the 64-bit range, from -2^63 to 2^63 - 1.
    [[nodiscard]] bool Fits64() const
    {
        const BigInt limit = Of(negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1, false);
        return CompareMagnitude(*this, limit) <= 0;
    }
    // As cents: "%0.2f" of it / 100.
    [[nodiscard]] std::string CentsText() const
    {
        std::string text = digits.empty() ? "0" : std::to_string(digits.back());
        for (std::size_t i = digits.size() - 1; digits.size() > 1 && i-- > 0;) {
            const std::string part = std::to_string(digits[i]);
            text += std::string(9 - part.size(), '0') + part;
        }
        if (text.size() < 3)
            text.insert(0, 3 - text.size(), '0');
        text.insert(text.size() - 2, 1, '.');
        return negative ? "-" + text : text;
    }
};

// The exact cents of a double's value, rounded to the nearest (ties to the
// even cent): the value is M * 2^E, M a whole number of 53 bits.
BigInt ExactCents(double value)
{
    if (value == 0)
        return {};
    int e = 0;
    const double m = std::frexp(std::fabs(value), &e);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(m, 53));
    const int exponent = e - 53;
    const std::uint64_t hundredfold = mantissa * 100;  // below 2^60
    if (exponent >= 0) {
        BigInt n = BigInt::Of(hundredfold, false);
        for (int i = 0; i < exponent; ++i)
            n.Double();
        n.negative = value < 0;
        return n;
    }
    const int shift = -exponent;
    if (shift >= 62)
        return {};  // less than half a cent
    std::uint64_t q = hundredfold >> shift;
    const std::uint64_t rest = hundredfold & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (q & 1)))
        ++q;
    return BigInt::Of(q, value < 0);
}

// The three totals the plain way: every amount through ParseAmount, its
// value to the nearest cent, the cents summed exactly in file order; shown
// as "%0.2f" with a comma, regrouped; nothing without lines. Where a value
// or a running sum leaves 64-bit cents (values from about 9.2e16 euros),
// the plain sum of the values instead, as the report always had it.
std::array<std::string, 3> Totals(const std::vector<std::string_view>& lines, const archive::ReportColumns& columns)
{
    std::array<std::string, 3> totals;
    if (lines.empty())
        return totals;
    std::array<BigInt, 3> cents{};
    std::array<double, 3> sums{};
    std::array<bool, 3> exact{true, true, true};
    for (const std::string_view line : lines) {
        const archive::LineFields fields = archive::SplitLine(line);
        for (std::size_t k = 0; k < sums.size(); ++k) {
            const double value = sheet::ParseAmount(fields[columns.field[2 + k]]);
            sums[k] += value;
            exact[k] = exact[k] && std::fabs(value) < 9.2e16;
            cents[k].Add(ExactCents(value));
            exact[k] = exact[k] && cents[k].Fits64();
        }
    }
    for (std::size_t k = 0; k < sums.size(); ++k) {
        std::string fixed = exact[k] ? cents[k].CentsText() : sheet::FixedTwo(sums[k]);
        std::replace(fixed.begin(), fixed.end(), '.', ',');
        sheet::AppendFormattedAmount(totals[k], fixed);
    }
    return totals;
}

// The reader against the plain definition of a line: every complete line as
// it stands, split as SplitLine splits it, its ";" counted, its markup seen.
void CheckReader(const fs::path& archive, const std::vector<std::string_view>& lines)
{
    archive::ArchiveLines reader(archive);
    archive::ArchiveLine got;
    std::size_t i = 0;
    for (; reader.Next(got); ++i) {
        Expect(i < lines.size(), "the reader invented a line");
        const std::string_view line = lines[i];
        Expect(got.text == line, "a line is not read as it stands");
        Expect(got.fields == archive::SplitLine(line), "a line is split otherwise than by SplitLine");
        Expect(got.closed == std::min<std::size_t>(Count(line, ';'), 8), "a line's fields are miscounted");
        Expect(got.markup == std::any_of(line.begin(), line.end(), IsMarkup), "a line's markup is missed");
    }
    Expect(reader.status().ok(), "the archive is unread");
    Expect(i == lines.size(), "the reader lost a line");
}

// The searched form of every 64 bytes against their bytes one by one.
void CheckStructureMarks(std::string_view bytes)
{
    std::string padded(bytes);
    padded.append(64, '\0');
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const char* const p = padded.data() + at;
        archive::line_bytes::Marks expected;
        for (int i = 0; i < 64; ++i) {
            const std::uint64_t bit = std::uint64_t{1} << i;
            expected.semicolons |= p[i] == ';' ? bit : 0;
            expected.feeds |= p[i] == '\n' ? bit : 0;
            expected.markup |= IsMarkup(p[i]) ? bit : 0;
            expected.zeros |= p[i] == '\0' ? bit : 0;
        }
        Expect(archive::line_bytes::StructureMarksPortable(p) == expected, "the portable marks are wrong");
        Expect(archive::line_bytes::StructureMarks(p) == expected, "the marks are wrong");
    }
}

// The export: a head line, one line per archive line whose cells are the
// line's fields (amounts regrouped), the two totals lines.
void CheckCsv(const std::vector<std::string_view>& lines, const archive::ReportColumns& columns, std::string_view csv)
{
    const std::vector<std::string_view> rows = Lines(csv);
    Expect(rows.size() == lines.size() + 3, "the export has not one row per archive line");
    Expect(csv.size() >= 2 && csv.substr(csv.size() - 2) == "\r\n", "the export does not end with a line end");
    for (std::size_t i = 0; i < rows.size(); ++i)
        Expect(Count(rows[i], ';') == 6, "an export row has not six cells");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string expected;
        for (const std::string& cell : Cells(lines[i], columns))
            expected += cell + ';';
        Expect(rows[i + 1] == expected, "an export row is not its archive line");
    }
    const std::array<std::string, 3> totals = Totals(lines, columns);
    Expect(rows.back() == "21/03/2021;09:05;" + totals[0] + ';' + totals[1] + ';' + totals[2] + ";nota <&>;",
           "the export's totals are not the sums of its rows");
}

// The HTML: every "<" and ">" is the report's own markup, whatever the
// archive holds, so the page has as many as a page without rows plus those
// of its rows.
void CheckHtml(const std::vector<std::string_view>& archiveLines, const archive::ReportColumns& columns,
               std::string_view html)
{
    const std::size_t lines = archiveLines.size();
    static const auto markupOfNoRows = [](const archive::ReportColumns& c) {
        const fs::path empty = Scratch() / "empty.csv";
        const fs::path out = Scratch() / "empty.html";
        Write(empty, "");
        Expect(archive::WriteReport(empty, out, archive::ReportKind::Html, c, kStamp).ok(), "no empty report");
        const std::string page = Read(out);
        return std::pair(Count(page, '<'), Count(page, '>'));
    };
    static const auto full = markupOfNoRows(numora::kReport);
    static const auto bank = markupOfNoRows(orvanta::kReport);
    const auto [open, close] = &columns == &numora::kReport ? full : bank;
    constexpr std::size_t kPerRow = 14;  // <TR>, six <TD> and </TD>, </TR>
    Expect(Count(html, '<') == open + kPerRow * lines, "a report cell holds markup");
    Expect(Count(html, '>') == close + kPerRow * lines, "a report cell holds markup");
    Expect(html.size() >= 22 && html.substr(html.size() - 22) == "</TABLE></BODY></HTML>", "the page is not closed");

    // Between the header row and the totals header row: the rows, byte for
    // byte as the plain way makes them.
    std::string rows;
    for (const std::string_view line : archiveLines) {
        rows += "<TR>";
        const std::array<std::string, 6> cells = Cells(line, columns);
        for (std::size_t cell = 0; cell < cells.size(); ++cell) {
            if (cells[cell].empty())
                rows += "<TD>&nbsp</TD>";
            else
                rows += (cell == 5 ? "<TD align=\"left\">" : "<TD align=\"center\">") + Escaped(cells[cell]) + "</TD>";
        }
        rows += "</TR>";
    }
    const std::size_t from = html.find("</TR>", html.find("<BODY>")) + 5;
    const std::size_t to = html.find("<TR><TH", from);
    Expect(to != std::string_view::npos && html.substr(from, to - from) == rows,
           "the HTML rows are not the archive's lines");
    const std::array<std::string, 3> totals = Totals(archiveLines, columns);
    const std::string tail =
        "<TR><TH align=\"center\">21/03/2021</TH><TH align = \"center\">09:05</TH><TH align=\"center\">" + totals[0] +
        "</TH><TH align = \"center\">" + totals[1] + "</TH><TH align = \"center\">" + totals[2] +
        "</TH><TH align = \"left\">nota &lt;&amp;&gt;</TH></TR></TABLE></BODY></HTML>";
    Expect(html.size() >= tail.size() && html.substr(html.size() - tail.size()) == tail,
           "the HTML totals are not the sums of its rows");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const fs::path archive = Scratch() / "ArchivioNumora.csv";
    const fs::path csv = Scratch() / "report.csv";
    const fs::path html = Scratch() / "report.html";
    Write(archive, bytes);
    const std::vector<std::string_view> lines = Lines(bytes);
    const archive::ReportColumns& columns = size % 2 == 0 ? numora::kReport : orvanta::kReport;

    std::size_t read = 0;
    Expect(archive::ReadArchive(archive, [&](const archive::LineFields&) { ++read; }).ok(), "the archive is unread");
    Expect(read == lines.size(), "the reader lost or invented a line");
    CheckReader(archive, lines);
    CheckStructureMarks(bytes);

    Expect(archive::WriteReport(archive, csv, archive::ReportKind::Csv, columns, kStamp).ok(), "no export");
    CheckCsv(lines, columns, Read(csv));
    Expect(archive::WriteReport(archive, html, archive::ReportKind::Html, columns, kStamp).ok(), "no HTML report");
    CheckHtml(lines, columns, Read(html));
    Expect(Read(archive) == bytes, "a report changed the archive");

    // The next record lands whole on a line of its own. What follows the
    // last line that is a record's (no zero byte in it) goes first: zeros
    // and line ends alone are dropped; a piece with zeros inside, or fewer
    // fields than the record, is moved to the kept tails without its zeros,
    // the line ends of lines of zeros before it and its last line ends; one
    // with all its fields is ended.
    const std::string record = "21/03/2021;09:05;12,50;20,00;7,50;12,50;12,50;caff\xE8;\r\n";
    const fs::path kept = archive::KeptTailsPath(archive);
    std::error_code ignored;
    fs::remove(kept, ignored);
    Expect(archive::AppendLine(archive, record).ok(), "no append");
    std::size_t recordsEnd = 0;
    for (std::size_t start = 0, end; (end = bytes.find('\n', start)) != std::string_view::npos; start = end + 1)
        if (bytes.substr(start, end - start).find('\0') == std::string_view::npos)
            recordsEnd = end + 1;
    const std::string_view leftover = bytes.substr(recordsEnd);
    const std::size_t dataEnd = leftover.find_last_not_of(std::string_view("\0\r\n", 3)) + 1;  // 0 without data
    const std::size_t lastNonZero = leftover.find_last_not_of('\0') + 1;
    const bool zeroInside = leftover.substr(0, lastNonZero).find('\0') != std::string_view::npos;
    const bool whole = dataEnd > 0 && !zeroInside && Count(leftover.substr(0, dataEnd), ';') >= Count(record, ';');
    std::string expected(bytes.substr(0, recordsEnd));
    if (whole)
        expected.append(leftover.substr(0, dataEnd)).append("\r\n");
    const bool keptAside = dataEnd > 0 && !whole;
    Expect(Read(archive) == expected + record, "an append was glued to a line or lost one");
    Expect(fs::exists(kept) == keptAside, "a record's beginning was not kept aside, or something else was");
    if (keptAside) {
        // Without its zeros, nor the line ends of lines of zeros before it.
        std::string piece;
        bool afterZeros = false;
        for (const char c : leftover.substr(0, dataEnd)) {
            if (c == '\0')
                afterZeros = true;
            else if (!piece.empty() || !afterZeros || (c != '\r' && c != '\n'))
                piece += c;
        }
        Expect(Read(kept) == piece + "\r\n", "a record's beginning was not kept byte for byte");
    }
    return 0;
}
