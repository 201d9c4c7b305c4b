#include "archive/report.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "archive/archive_lines.h"
#include "archive/os/os.h"
#include "archive/record.h"
#include "sheet/money.h"

namespace archive {
namespace {

using Cells = std::array<std::string_view, 6>;
constexpr std::size_t kFirstAmount = 2;  // cells 2 to 4 are amounts

// Text put at `to`, which has room for it; the end of what was put.
char* Put(char* to, std::string_view text)
{
    std::memcpy(to, text.data(), text.size());
    return to + text.size();
}

// Text of the archive's block put at `to` in whole steps, at least one: the
// bytes after its end that come along lie within the block (kBytesPastLine)
// and within the room reserved for the row, and what follows writes over
// them. The archive's cells are short; a call per cell, or a branch on
// whether a cell is empty, would cost more than the copy.
constexpr std::size_t kStep = 32;
static_assert(kStep <= kBytesPastLine);
char* PutFromBlock(char* to, std::string_view text)
{
    std::size_t done = 0;
    do {
        std::memcpy(to + done, text.data() + done, kStep);
        done += kStep;
    } while (done < text.size());
    return to + text.size();
}

// Cell text copied from the archive or the note must not become markup.
constexpr std::size_t kMostPerEscape = 6;  // "&quot;"
char* PutEscaped(char* to, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
        case '&': to = Put(to, "&amp;"); break;
        case '<': to = Put(to, "&lt;"); break;
        case '>': to = Put(to, "&gt;"); break;
        case '"': to = Put(to, "&quot;"); break;
        default: *to++ = c;
        }
    }
    return to;
}

// The output file behind one buffer: text is made in place, and every block
// that fills goes out whole, so the file is written in blocks of the size a
// plain copy would use.
class BlockWriter {
public:
    explicit BlockWriter(const os::File& file)
        : m_file(file), m_capacity(kFirstBlock + kRoom), m_buffer(std::make_unique_for_overwrite<char[]>(m_capacity))
    {
    }

    // Where `bytes` more can be put; Commit says how far they went.
    [[nodiscard]] char* Reserve(std::size_t bytes)
    {
        if (bytes > m_capacity - m_used)
            Grow(bytes);
        return m_buffer.get() + m_used;
    }
    void Commit(const char* end)
    {
        m_used = static_cast<std::size_t>(end - m_buffer.get());
        if (m_used < m_block)
            return;
        // A long report is written in full blocks; until it proves that
        // long, the block grows rather than go out small.
        while (m_used >= m_block && m_block < kBlockSize)
            m_block *= 2;
        if (m_used < m_block) {
            if (m_capacity < m_block + kRoom)
                Grow(m_block - m_used);
            return;
        }
        WriteBlocks();
    }
    void Append(std::string_view text) { Commit(Put(Reserve(text.size()), text)); }
    void AppendEscaped(std::string_view text) { Commit(PutEscaped(Reserve(kMostPerEscape * text.size()), text)); }

    // The first write that failed; later blocks are dropped.
    [[nodiscard]] const std::error_code& error() const { return m_error; }

    // Writes what is left; the first failure, if any.
    [[nodiscard]] std::error_code Finish()
    {
        if (!m_error && m_used > 0)
            m_error = m_file.Write(std::string_view(m_buffer.get(), m_used));
        m_used = 0;
        return m_error;
    }

private:
    // Room past the block for the row that fills it; a row of a longer line
    // makes the buffer grow.
    static constexpr std::size_t kRoom = std::size_t{1} << 14;

    void WriteBlocks()
    {
        std::size_t done = 0;
        for (; m_used - done >= kBlockSize; done += kBlockSize)
            if (!m_error)
                m_error = m_file.Write(std::string_view(m_buffer.get() + done, kBlockSize));
        m_used -= done;
        std::memmove(m_buffer.get(), m_buffer.get() + done, m_used);
    }
    void Grow(std::size_t bytes)
    {
        m_capacity = m_used + bytes + kRoom;
        std::unique_ptr<char[]> bigger = std::make_unique_for_overwrite<char[]>(m_capacity);
        std::memcpy(bigger.get(), m_buffer.get(), m_used);
        m_buffer = std::move(bigger);
    }

    const os::File& m_file;
    std::size_t m_block = kFirstBlock;  // what fills before it is written
    std::size_t m_capacity;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_used = 0;
    std::error_code m_error;
};

// One report in the making: the head, a row per archive line with the
// running sums, the totals. Rows are put straight into the output buffer.
class ReportWriter {
public:
    ReportWriter(BlockWriter& out, ReportKind kind, const ReportColumns& columns)
        : m_out(out), m_html(kind == ReportKind::Html), m_columns(columns)
    {
        // Cells of neighbouring fields stand in the line as they stand in
        // the export, ";" and all: one copy each run.
        for (std::size_t i = 0; i < columns.field.size(); ++i) {
            if (i > 0 && columns.field[i] == columns.field[i - 1] + 1)
                m_runs[m_runCount - 1].last = i;
            else
                m_runs[m_runCount++] = {i, i};
            m_closedForRuns = std::max(m_closedForRuns, static_cast<std::size_t>(columns.field[i]) + 1);
        }
    }

    void Head()
    {
        if (m_html) {
            // The page says its encoding: a browser left to guess it from a
            // few accented letters may take another code page ("lunedì" as
            // "lunedė").
            m_out.Append(
                "<HTML><HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">"
                "<TITLE>Report</TITLE><style type=\"text/css\">.Font {font-family: "
                "Arial Narrow;font-size: 12px;}\r\n");
            for (const char* line :
                 {".ShdFotoMenu{", "font-family: Bernard MT Condensed,arial,verdana,Helvetica,sans-serif;",
                  "font-size: 12px;", "font-color: #fff;", "width: 100%;", "border: 2px solid #222;",
                  "background: #fed;", "vertical-align: middle;", "-moz-box-shadow: 5px 5px 10px 7px #555;",
                  "-webkit-box-shadow: 5px 5px 10px 7px #555;", "box-shadow: 5px 5px 10px 7px #555;", "}", "</style>",
                  "</HEAD>"}) {
                m_out.Append(line);
                m_out.Append("\r\n");
            }
            m_out.Append("<BODY><TABLE class=\"ShdFotoMenu\" align=\"center\" valign=\"center\" border=\"1\">");
            HeadRow(m_columns.htmlHeads);
        } else {
            Words(m_columns.csvHeads);
        }
    }

    void Line(const ArchiveLine& line, ArchiveLines& lines)
    {
        if (!line.whole) {
            LongLine(lines);
            return;
        }
        // Made whole at once: an array filled in a loop is first cleared.
        const auto& f = line.fields;
        const auto& c = m_columns.field;
        Cells cells{f[c[0]], f[c[1]], f[c[2]], f[c[3]], f[c[4]], f[c[5]]};
        // Amounts as AmountText wrote them are already in the display form
        // and read straight as cents; any other text takes the general way.
        std::size_t textBytes = line.text.size();
        unsigned regrouped = 0;  // bit i: cell i is no longer in the block
        for (std::size_t k = 0; k < m_totals.size(); ++k) {
            std::string_view& cell = cells[kFirstAmount + k];
            std::int64_t cents = 0;
            if (!cell.empty() && !sheet::ParseCanonicalCents(cell, cents)) {
                m_totals[k].AddValue(sheet::ParseAmount(cell));
                m_regrouped[k].clear();
                sheet::AppendFormattedAmount(m_regrouped[k], cell);
                cell = m_regrouped[k];
                textBytes += cell.size();
                regrouped |= 1u << (kFirstAmount + k);
            } else {
                m_totals[k].AddCents(cents);
            }
        }
        m_anyLine = true;
        if (m_html)
            HtmlRow(cells, textBytes, regrouped, line.markup);
        else if (regrouped == 0 && line.closed >= m_closedForRuns)
            CsvRuns(cells, textBytes);
        else
            CsvRow(cells, textBytes);
    }

    void Tail(const ReportStamp& stamp)
    {
        // After the rows the sums are the totals: "%0.2f" with a comma for
        // the decimal point, then regrouped; nothing without rows.
        std::array<std::string, 3> totals;
        for (std::size_t k = 0; m_anyLine && k < totals.size(); ++k) {
            std::string fixed = m_totals[k].Fixed();
            std::replace(fixed.begin(), fixed.end(), '.', ',');
            sheet::AppendFormattedAmount(totals[k], fixed);
        }
        const std::string date = ArchiveText(stamp.date), time = ArchiveText(stamp.time),
                          note = ArchiveText(stamp.note);
        if (m_html) {
            HeadRow(m_columns.htmlTotalHeads);
            const std::string_view opens[] = {"<TR><TH align=\"center\">",    "</TH><TH align = \"center\">",
                                              "</TH><TH align=\"center\">",   "</TH><TH align = \"center\">",
                                              "</TH><TH align = \"center\">", "</TH><TH align = \"left\">"};
            const std::string_view texts[] = {date, time, totals[0], totals[1], totals[2], note};
            for (std::size_t i = 0; i < std::size(opens); ++i) {
                m_out.Append(opens[i]);
                m_out.AppendEscaped(texts[i]);
            }
            m_out.Append("</TH></TR></TABLE></BODY></HTML>");
        } else {
            Words(m_columns.csvTotalHeads);
            for (const std::string_view text :
                 {std::string_view(date), std::string_view(time), std::string_view(totals[0]),
                  std::string_view(totals[1]), std::string_view(totals[2]), std::string_view(note)}) {
                m_out.Append(text);
                m_out.Append(";");
            }
            m_out.Append("\r\n");
        }
    }

private:
    // A column's total, in whole cents: exact however many rows there are.
    // Beside it the plain sum of the values, which is what is left to show
    // once the cents would leave 64 bits (92 million billion euros).
    struct Total {
        std::int64_t cents = 0;
        double sum = 0;
        bool exact = true;

        void AddCents(std::int64_t more)
        {
            sum += static_cast<double>(more) / 100.0;
            exact = !__builtin_add_overflow(cents, more, &cents) && exact;
        }
        void AddValue(double value)
        {
            sum += value;
            std::int64_t more = 0;
            exact = sheet::CentsOf(value, more) && !__builtin_add_overflow(cents, more, &cents) && exact;
        }
        // "%0.2f" of the total.
        [[nodiscard]] std::string Fixed() const { return exact ? sheet::FixedTwoCents(cents) : sheet::FixedTwo(sum); }
    };

    // A line longer than the block, its fields read again from the archive:
    // short ones whole, as any line's; a long one in pieces, an amount
    // twice (its value and its grouping first, then its text).
    void LongLine(ArchiveLines& lines)
    {
        constexpr std::uint64_t kHeld = std::uint64_t{1} << 16;
        struct Cell {
            std::uint64_t size = 0;
            bool held = false;
            std::string text;  // when held: as shown
            sheet::AmountPieces amount;
        };
        std::array<Cell, 6> cells;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            Cell& cell = cells[i];
            const std::size_t field = static_cast<std::size_t>(m_columns.field[i]);
            const bool isAmount = i >= kFirstAmount && i < kFirstAmount + m_totals.size();
            cell.size = lines.FieldSize(field);
            cell.held = cell.size <= kHeld;
            if (cell.held) {
                std::string raw;
                if (!lines.ReadField(field, [&](std::string_view piece) { raw += piece; }))
                    return;
                if (!isAmount) {
                    cell.text = std::move(raw);
                    continue;
                }
                Total& total = m_totals[i - kFirstAmount];
                std::int64_t cents = 0;
                if (raw.empty() || sheet::ParseCanonicalCents(raw, cents)) {
                    total.AddCents(cents);
                    cell.text = std::move(raw);
                } else {
                    total.AddValue(sheet::ParseAmount(raw));
                    sheet::AppendFormattedAmount(cell.text, raw);
                }
            } else if (isAmount) {
                if (!lines.ReadField(field, [&](std::string_view piece) { cell.amount.Take(piece); }))
                    return;
                m_totals[i - kFirstAmount].AddValue(cell.amount.Value());
            }
        }
        m_anyLine = true;

        if (m_html)
            m_out.Append("<TR>");
        for (std::size_t i = 0; i < cells.size(); ++i) {
            Cell& cell = cells[i];
            if (m_html) {
                if (cell.size == 0) {
                    m_out.Append("<TD>&nbsp</TD>");
                    continue;
                }
                m_out.Append(i + 1 == cells.size() ? std::string_view(kLeft.text, kLeft.size)
                                                   : std::string_view(kCenter.text, kCenter.size));
            }
            if (cell.held) {
                Long(cell.text);
            } else if (i >= kFirstAmount && i < kFirstAmount + m_totals.size()) {
                sheet::AmountPieces::Regroup regroup(cell.amount);
                std::string shown;
                regroup.Start(shown);
                Long(shown);
                const std::size_t field = static_cast<std::size_t>(m_columns.field[i]);
                (void)lines.ReadField(field, [&](std::string_view piece) {
                    shown.clear();
                    regroup.Piece(shown, piece);
                    Long(shown);
                });
                shown.clear();
                regroup.End(shown);
                Long(shown);
            } else {
                (void)lines.ReadField(static_cast<std::size_t>(m_columns.field[i]),
                                      [&](std::string_view piece) { Long(piece); });
            }
            m_out.Append(m_html ? "</TD>" : ";");
        }
        m_out.Append(m_html ? "</TR>" : "\r\n");
    }

    // Text of any length put out a bounded piece at a time, escaped in the
    // HTML.
    void Long(std::string_view text)
    {
        constexpr std::size_t kPiece = std::size_t{1} << 16;
        for (std::size_t at = 0; at < text.size(); at += kPiece) {
            const std::string_view piece = text.substr(at, kPiece);
            if (m_html)
                m_out.AppendEscaped(piece);
            else
                m_out.Append(piece);
        }
    }

    // The longest a row's markup around its texts can be: "<TR>", six cells
    // of at most "<TD align=\"center\">" and "</TD>", "</TR>".
    static constexpr std::size_t kHtmlRowMarkup = 4 + 6 * (19 + 5) + 5;

    // A cell's opening tag, copied in one step of its whole array: the bytes
    // past its end are written over. An empty cell's "&nbsp" comes with it.
    struct Opening {
        char text[32];
        std::size_t size;
    };
    static constexpr Opening kCenter{"<TD align=\"center\">", 19};
    static constexpr Opening kLeft{"<TD align=\"left\">", 17};
    static constexpr Opening kNoText{"<TD>&nbsp", 9};

    void HtmlRow(const Cells& cells, std::size_t textBytes, unsigned regrouped, bool markup)
    {
        char* to = m_out.Reserve(kHtmlRowMarkup + (markup ? kMostPerEscape : 1) * textBytes +
                                 cells.size() * (kStep + sizeof(Opening::text)));
        to = Put(to, "<TR>");
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const Opening& open = cells[i].empty() ? kNoText : i + 1 == cells.size() ? kLeft : kCenter;
            std::memcpy(to, open.text, sizeof open.text);
            to += open.size;
            if (markup)
                to = PutEscaped(to, cells[i]);
            else if (regrouped & (1u << i))
                to = Put(to, cells[i]);
            else
                to = PutFromBlock(to, cells[i]);
            to = Put(to, "</TD>");
        }
        m_out.Commit(Put(to, "</TR>"));
    }

    // Every shown field closed by its ";" in the line and no cell changed:
    // the row is the line's runs of shown fields.
    void CsvRuns(const Cells& cells, std::size_t textBytes)
    {
        char* to = m_out.Reserve(textBytes + cells.size() + 2 + m_runCount * kStep);
        for (std::size_t r = 0; r < m_runCount; ++r) {
            const std::string_view first = cells[m_runs[r].first];
            const std::string_view last = cells[m_runs[r].last];
            const std::size_t length = static_cast<std::size_t>(last.data() + last.size() + 1 - first.data());
            to = PutFromBlock(to, std::string_view(first.data(), length));
        }
        m_out.Commit(Put(to, "\r\n"));
    }

    void CsvRow(const Cells& cells, std::size_t textBytes)
    {
        char* to = m_out.Reserve(textBytes + cells.size() + 2);
        for (const std::string_view cell : cells) {
            to = Put(to, cell);
            *to++ = ';';
        }
        m_out.Commit(Put(to, "\r\n"));
    }

    void HeadRow(const ReportColumns::Words& words)
    {
        m_out.Append("<TR>");
        for (const char* word : words) {
            m_out.Append("<TH align=\"center\">");
            m_out.Append(word);
            m_out.Append("</TH>");
        }
        m_out.Append("</TR>");
    }

    void Words(const ReportColumns::Words& words)
    {
        for (const char* word : words) {
            m_out.Append(word);
            m_out.Append(";");
        }
        m_out.Append("\r\n");
    }

    BlockWriter& m_out;
    const bool m_html;
    const ReportColumns& m_columns;
    std::array<Total, 3> m_totals{};
    bool m_anyLine = false;
    std::array<std::string, 3> m_regrouped;  // amounts not yet in the display form
    struct Run {
        std::size_t first, last;  // cells
    };
    std::array<Run, 6> m_runs{};
    std::size_t m_runCount = 0;
    std::size_t m_closedForRuns = 0;  // fields a line must close for its runs to be whole
};

}  // namespace

ReportKind KindOfReport(std::u16string_view chosenPath)
{
    const std::size_t dot = chosenPath.rfind(u'.');
    if (dot == std::u16string_view::npos)
        return ReportKind::Csv;
    const std::u16string_view ext = chosenPath.substr(dot + 1);
    return sheet::EqualsNoCase(ext, u"html") ? ReportKind::Html : ReportKind::Csv;
}

std::u16string WithTypeExtension(std::u16string_view name, std::u16string_view pattern)
{
    const auto cut = std::find_if(name.rbegin(), name.rend(), os::IsSeparator);
    const std::u16string_view file = name.substr(static_cast<std::size_t>(name.rend() - cut));
    const std::size_t dot = file.rfind(u'.');
    const bool hasExtension = dot != std::u16string_view::npos && dot + 1 < file.size();
    std::u16string named(name);
    if (hasExtension || pattern.size() < 3 || pattern.substr(0, 2) != u"*." || pattern == u"*.*")
        return named;
    if (!named.empty() && named.back() == u'.')
        named.pop_back();
    named += pattern.substr(1);
    return named;
}

FileStatus WriteReport(const std::filesystem::path& archivePath, const std::filesystem::path& outPath, ReportKind kind,
                       const ReportColumns& columns, const ReportStamp& stamp, const Patience& patience)
{
    using Failure = FileStatus::Failure;
    const auto isArchive = [&] {
        return FileStatus{Failure::IsArchive, std::make_error_code(std::errc::file_exists), outPath};
    };
    // The name chosen first, which costs no call: no report goes where an
    // edition would read it as its archive.
    if (NamedLikeArchive(os::ShownText(outPath.filename().native())))
        return isArchive();

    std::error_code openError;
    os::File file = os::File::Open(outPath, os::File::Mode::Create, openError);
    if (openError)
        return FileStatus{Failure::Open, openError, outPath};
    // Opened and not yet emptied, the file itself tells what no comparison
    // of paths could, and without looking its name up again: whether it is
    // the archive under another name (a link, a hard link, "..", the folder
    // mounted twice), or has, as the file system names it, an archive's
    // name. Such a file is left as it stands; one just made through a link
    // to an archive not made yet stays empty, as an edition makes a missing
    // archive itself, and another till may be writing to it already.
    if (file.IsNamed(archivePath) || NamedLikeArchive(file.Name())) {
        (void)file.Close();
        return isArchive();
    }
    // An earlier report of the same name is emptied; a new file costs no call.
    os::Offset had = 0;
    std::error_code emptied = file.Size(had);
    if (!emptied && had > 0)
        emptied = file.CutTo(0);
    if (emptied) {
        (void)file.Close();
        return FileStatus{Failure::Open, emptied, outPath};
    }

    // The memory is a few blocks whatever the archive holds; should even
    // that be refused, the report is not made, and the user is told so.
    try {
        BlockWriter out(file);
        ReportWriter report(out, kind, columns);
        report.Head();
        // Held against writers while read: no half of another till's record.
        ArchiveLines lines(archivePath, patience);
        // Once a write failed the report is lost; reading on would not save it.
        for (ArchiveLine line; !out.error() && lines.Next(line);)
            report.Line(line, lines);
        report.Tail(stamp);
        const std::error_code written = out.Finish();
        const std::error_code closed = file.Close();
        const FileStatus read = lines.status();
        if (!read.ok() || written || closed) {
            std::error_code ignored;
            std::filesystem::remove(outPath, ignored);  // a partial report would mislead
            if (!read.ok())
                return read;
            return FileStatus{Failure::Write, written ? written : closed, outPath};
        }
        return FileStatus::Ok();
    } catch (const std::bad_alloc&) {
        (void)file.Close();
        std::error_code ignored;
        std::filesystem::remove(outPath, ignored);
        return FileStatus{Failure::Write, std::make_error_code(std::errc::not_enough_memory), outPath};
    }
}

}  // namespace archive
