#include "archive/report.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "archive/file_io.h"
#include "archive/record.h"
#include "sheet/money.h"

namespace archive {
namespace {

constexpr std::string_view kCrLf = "\r\n";

using Cells = std::array<std::string_view, 6>;
using Totals = std::array<std::string, 3>;  // "%0.2f" with a comma, or empty without rows
constexpr std::size_t kFirstAmount = 2;

// Report text in its two forms; the driver streams each piece to the file.
class Form {
public:
    virtual ~Form() = default;
    virtual void Head(std::string& out, const ReportColumns& columns) const = 0;
    virtual void Row(std::string& out, const Cells& cells) const = 0;
    virtual void Tail(std::string& out, const ReportColumns& columns, const ReportStamp& stamp,
                      const Totals& totals) const = 0;
};

// Cell text copied from the archive or the note must not become markup.
// Runs without such characters, nearly every cell, are appended in one piece.
void AppendEscaped(std::string& out, std::string_view text)
{
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string_view entity;
        switch (text[i]) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        default: continue;
        }
        out.append(text, run, i - run);
        out += entity;
        run = i + 1;
    }
    out.append(text, run);
}

class HtmlForm final : public Form {
public:
    void Head(std::string& out, const ReportColumns& columns) const override
    {
        // The page says its encoding: a browser left to guess it from a few
        // accented letters may take another code page ("lunedì" as "lunedė").
        out += "<HTML><HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">"
               "<TITLE>Report</TITLE><style type=\"text/css\">.Font {font-family: "
               "Arial Narrow;font-size: 12px;}";
        out += kCrLf;
        for (const char* line :
             {".ShdFotoMenu{", "font-family: Bernard MT Condensed,arial,verdana,Helvetica,sans-serif;",
              "font-size: 12px;", "font-color: #fff;", "width: 100%;", "border: 2px solid #222;",
              "background: #fed;", "vertical-align: middle;",
              "-moz-box-shadow: 5px 5px 10px 7px #555;",
              "-webkit-box-shadow: 5px 5px 10px 7px #555;", "box-shadow: 5px 5px 10px 7px #555;",
              "}", "</style>", "</HEAD>"}) {
            out += line;
            out += kCrLf;
        }
        out += "<BODY><TABLE class=\"ShdFotoMenu\" align=\"center\" valign=\"center\" border=\"1\">";
        HeadRow(out, columns.htmlHeads);
    }

    void Row(std::string& out, const Cells& cells) const override
    {
        using namespace std::string_view_literals;  // lengths known at compile time
        out += "<TR>"sv;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (cells[i].empty()) {
                out += "<TD>&nbsp</TD>"sv;
                continue;
            }
            out += i + 1 == cells.size() ? "<TD align=\"left\">"sv : "<TD align=\"center\">"sv;
            AppendEscaped(out, cells[i]);
            out += "</TD>"sv;
        }
        out += "</TR>"sv;
    }

    void Tail(std::string& out, const ReportColumns& columns, const ReportStamp& stamp,
              const Totals& totals) const override
    {
        HeadRow(out, columns.htmlTotalHeads);
        const char* const opens[] = {
            "<TR><TH align=\"center\">", "</TH><TH align = \"center\">", "</TH><TH align=\"center\">",
            "</TH><TH align = \"center\">", "</TH><TH align = \"center\">", "</TH><TH align = \"left\">"};
        std::string text;
        const auto put = [&](std::size_t i, std::string_view value) {
            out += opens[i];
            AppendEscaped(out, value);
        };
        put(0, Latin1(stamp.date));
        put(1, Latin1(stamp.time));
        for (std::size_t i = 0; i < totals.size(); ++i) {
            text.clear();
            sheet::AppendFormattedAmount(text, totals[i]);
            put(kFirstAmount + i, text);
        }
        put(5, Latin1(stamp.note));
        out += "</TH></TR></TABLE></BODY></HTML>";
    }

private:
    static void HeadRow(std::string& out, const ReportColumns::Words& words)
    {
        out += "<TR>";
        for (const char* word : words) {
            out += "<TH align=\"center\">";
            out += word;
            out += "</TH>";
        }
        out += "</TR>";
    }
};

class CsvForm final : public Form {
public:
    void Head(std::string& out, const ReportColumns& columns) const override
    {
        Words(out, columns.csvHeads);
    }

    void Row(std::string& out, const Cells& cells) const override
    {
        for (std::string_view cell : cells) {
            out += cell;
            out += ';';
        }
        out += kCrLf;
    }

    void Tail(std::string& out, const ReportColumns& columns, const ReportStamp& stamp,
              const Totals& totals) const override
    {
        Words(out, columns.csvTotalHeads);
        AppendLatin1(out, stamp.date);
        out += ';';
        AppendLatin1(out, stamp.time);
        out += ';';
        for (const std::string& total : totals) {
            sheet::AppendFormattedAmount(out, total);
            out += ';';
        }
        AppendLatin1(out, stamp.note);
        out += ';';
        out += kCrLf;
    }

private:
    static void Words(std::string& out, const ReportColumns::Words& words)
    {
        for (const char* word : words) {
            out += word;
            out += ';';
        }
        out += kCrLf;
    }
};

// Where a name leads once every link on it is followed, also when the file
// at its end does not exist yet: a link to where a new archive will be
// created is that archive too.
std::filesystem::path Destination(const std::filesystem::path& name)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path path = fs::weakly_canonical(name, ec);
    if (ec)
        return name;
    // weakly_canonical leaves a last link alone when its target is missing.
    for (int hops = 0; hops < 40 && fs::symlink_status(path, ec).type() == fs::file_type::symlink; ++hops) {
        const fs::path target = fs::read_symlink(path, ec);
        if (ec)
            break;
        fs::path next = fs::weakly_canonical(path.parent_path() / target, ec);
        if (ec)
            break;
        path = std::move(next);
    }
    return path;
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec))
        return true;
    return Destination(a) == Destination(b);
}

}  // namespace

ReportKind KindOfReport(std::u16string_view chosenPath)
{
    const std::size_t dot = chosenPath.rfind(u'.');
    if (dot == std::u16string_view::npos)
        return ReportKind::Csv;
    const std::u16string_view ext = chosenPath.substr(dot + 1);
    constexpr std::u16string_view kHtml = u"html";
    const bool html = std::equal(ext.begin(), ext.end(), kHtml.begin(), kHtml.end(), [](char16_t c, char16_t l) {
        return (c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c) == l;
    });
    return html ? ReportKind::Html : ReportKind::Csv;
}

FileStatus WriteReport(const std::filesystem::path& archivePath,
                       const std::filesystem::path& outPath, ReportKind kind,
                       const ReportColumns& columns, const ReportStamp& stamp)
{
    using Failure = FileStatus::Failure;
    const auto status = [&](Failure failure, int err) {
        return FileStatus{failure, std::error_code(err, std::generic_category()), outPath};
    };
    if (SameFile(archivePath, outPath))
        return FileStatus{Failure::IsArchive, std::make_error_code(std::errc::file_exists), outPath};

    std::vector<char> buffer(1 << 16);  // outlives the stream that uses it
    FilePtr out = OpenFile(outPath, "wb");
    if (!out)
        return status(Failure::Open, errno);
    // A name no path comparison ties to an archive not created yet (its
    // folder seen under another mount) is found out once the output exists.
    if (std::error_code ec; std::filesystem::equivalent(archivePath, outPath, ec)) {
        out.reset();
        std::filesystem::remove(outPath, ec);
        return FileStatus{Failure::IsArchive, std::make_error_code(std::errc::file_exists), outPath};
    }
    std::setvbuf(out.get(), buffer.data(), _IOFBF, buffer.size());

    const HtmlForm html;
    const CsvForm csv;
    const Form& form = kind == ReportKind::Html ? static_cast<const Form&>(html) : csv;
    std::string text;
    bool writeFailed = false;
    const auto flushText = [&] {
        writeFailed |= std::fwrite(text.data(), 1, text.size(), out.get()) != text.size();
        text.clear();
    };

    form.Head(text, columns);
    flushText();

    std::array<double, 3> sums{};
    bool anyLine = false;
    std::array<std::string, 3> amounts;
    const FileStatus read = ReadArchive(archivePath, [&](const LineFields& fields) {
        anyLine = true;
        Cells cells;
        for (std::size_t i = 0; i < cells.size(); ++i)
            cells[i] = fields[columns.field[i]];
        for (std::size_t i = 0; i < amounts.size(); ++i) {
            const std::string_view raw = cells[kFirstAmount + i];
            sums[i] += sheet::ParseAmount(raw);
            amounts[i].clear();
            sheet::AppendFormattedAmount(amounts[i], raw);
            cells[kFirstAmount + i] = amounts[i];
        }
        form.Row(text, cells);
        if (text.size() >= buffer.size())
            flushText();
    });

    Totals totals;
    if (anyLine) {
        for (std::size_t i = 0; i < totals.size(); ++i) {
            totals[i] = sheet::FixedTwo(sums[i]);
            std::replace(totals[i].begin(), totals[i].end(), '.', ',');
        }
    }
    form.Tail(text, columns, stamp, totals);
    flushText();

    errno = 0;
    const bool flushed = std::fflush(out.get()) == 0 && !writeFailed && !std::ferror(out.get());
    const int writeErr = errno ? errno : EIO;
    const bool closed = std::fclose(out.release()) == 0;
    if (!read.ok() || !flushed || !closed) {
        std::error_code ignored;
        std::filesystem::remove(outPath, ignored);  // a partial report would mislead
        if (!read.ok())
            return read;
        return status(Failure::Write, flushed ? errno : writeErr);
    }
    return FileStatus::Ok();
}

}  // namespace archive
