// Archives no till writes but a disk can hold: a line of 64 MiB, 4 GiB of
// zero bytes (a sparse file, as a cut write can leave), a note of 600 MiB,
// an archive of zeros alone, an amount longer than any amount. The report
// gives each line that is a record its one row, with the totals, and its
// memory stays a few MiB: on Linux it runs in a child process under an
// address-space limit (RLIMIT_AS); on Windows the committed memory's peak is
// read, and the x86 build has no more than 2 GiB to run in anyway.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "archive/report.h"
#include "editions/numora/numora_rules.h"
#include "sheet/money.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;
using numora_test::TempDir;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = kMiB << 10;

// A file's bytes as runs: a text, or one byte many times over; zero bytes
// that lie in a hole of the file are never written.
struct Run {
    std::string text;
    char byte = 0;
    std::uint64_t times = 0;
};
using Runs = std::vector<Run>;

Run Text(std::string text)
{
    return {std::move(text), 0, 0};
}
Run Times(char byte, std::uint64_t times)
{
    return {{}, byte, times};
}

// Writes the runs to `path`; runs of zero bytes become a hole (the file is
// made longer with a cut to size, which leaves it sparse).
void WriteRuns(const fs::path& path, const Runs& runs)
{
    std::uint64_t size = 0;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const std::string block(kMiB, '\0');
        for (const Run& run : runs) {
            if (!run.text.empty() || run.byte == '\0') {
                out.write(run.text.data(), static_cast<std::streamsize>(run.text.size()));
                size += run.text.size();
                if (run.times == 0)
                    continue;
                out.close();
                fs::resize_file(path, size + run.times);
                size += run.times;
                out.open(path, std::ios::binary | std::ios::app);
                continue;
            }
            const std::string bytes(kMiB, run.byte);
            for (std::uint64_t left = run.times; left > 0;) {
                const std::uint64_t n = std::min<std::uint64_t>(left, kMiB);
                out.write(bytes.data(), static_cast<std::streamsize>(n));
                left -= n;
            }
            size += run.times;
        }
        ASSERT_TRUE(out.flush()) << path;
    }
    ASSERT_EQ(fs::file_size(path), size);
}

// Whether the file at `path` holds the runs and nothing else; where not,
// the first byte that differs.
std::string Differs(const fs::path& path, const Runs& runs)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(kMiB);
    std::uint64_t at = 0;
    const auto expect = [&](const char* bytes, char same, std::uint64_t n) -> std::string {
        for (std::uint64_t done = 0; done < n;) {
            const std::uint64_t want = std::min<std::uint64_t>(n - done, buffer.size());
            in.read(buffer.data(), static_cast<std::streamsize>(want));
            if (static_cast<std::uint64_t>(in.gcount()) != want)
                return "the file ends at byte " + std::to_string(at + static_cast<std::uint64_t>(in.gcount()));
            for (std::uint64_t i = 0; i < want; ++i) {
                const char wanted = bytes ? bytes[done + i] : same;
                if (buffer[i] != wanted)
                    return "byte " + std::to_string(at + i) + " differs";
            }
            done += want;
            at += want;
        }
        return {};
    };
    for (const Run& run : runs) {
        std::string why =
            run.times == 0 ? expect(run.text.data(), 0, run.text.size()) : expect(nullptr, run.byte, run.times);
        if (run.times != 0 && !run.text.empty() && why.empty())
            why = "a run holds both a text and a byte";
        if (!why.empty())
            return why;
    }
    in.get();
    return in.eof() ? std::string() : "more bytes after byte " + std::to_string(at);
}

const archive::ReportStamp kStamp{u"21/03/2021", u"09:05", u""};
const std::string kSale = "21/03/2021;09:05;12,50;20,00;7,50;12,50;12,50;caff\xE8;\r\n";
const std::string kCount = "21/03/2021;18:30;;;;;1.234,50;chiusura;\r\n";
const std::string kHead = "DATA;ORA;IMPORTO;CASH;TOTALE;NOTA;\r\n";
const std::string kTotalsHead = "DATA;ORA;IMPORTO;TOTALE CASH;TOTALE DERAV;NOTA;\r\n";

struct OddArchive {
    const char* what;
    Runs archive;
    Runs csv;  // the whole export
};

std::vector<OddArchive> OddArchives()
{
    // Sixty-four MiB of zeros before "12,50": the value is 12.5, shown with
    // its every zero grouped.
    std::string longAmountShown;
    sheet::AppendFormattedAmount(longAmountShown, std::string(64 * kMiB, '0') + "12,50");
    return {
        {"a line of 64 MiB between two records",
         {Text(kSale), Text("21/03/2021;09:05;;;;;1,00;<"), Times('n', 64 * kMiB), Text(">;\r\n"), Text(kCount)},
         {Text(kHead + "21/03/2021;09:05;12,50;12,50;12,50;caff\xE8;\r\n21/03/2021;09:05;;;1,00;<"),
          Times('n', 64 * kMiB),
          Text(">;\r\n21/03/2021;18:30;;;1.234,50;chiusura;\r\n" + kTotalsHead +
               "21/03/2021;09:05;12,50;12,50;1.248,00;;\r\n")}},
        {"4 GiB of zeros, sparse, then a record",
         {Text(kSale), Times('\0', 4 * kGiB), Text("\r\n" + kCount)},
         {Text(kHead + "21/03/2021;09:05;12,50;12,50;12,50;caff\xE8;\r\n21/03/2021;18:30;;;1.234,50;chiusura;\r\n" +
               kTotalsHead + "21/03/2021;09:05;12,50;12,50;1.247,00;;\r\n")}},
        {"4 GiB of zeros glued to a record: no record",
         {Text(kSale), Times('\0', 4 * kGiB), Text(kCount)},
         {Text(kHead + "21/03/2021;09:05;12,50;12,50;12,50;caff\xE8;\r\n" + kTotalsHead +
               "21/03/2021;09:05;12,50;12,50;12,50;;\r\n")}},
        {"a note of 600 MiB",
         {Text(kCount), Text("21/03/2021;10:00;;;;;2,00;"), Times('x', 600 * kMiB), Text(";\r\n")},
         {Text(kHead + "21/03/2021;18:30;;;1.234,50;chiusura;\r\n21/03/2021;10:00;;;2,00;"), Times('x', 600 * kMiB),
          Text(";\r\n" + kTotalsHead + "21/03/2021;09:05;0,00;0,00;1.236,50;;\r\n")}},
        {"an archive of zeros alone",
         {Times('\0', 4 * kGiB)},
         {Text(kHead + kTotalsHead + "21/03/2021;09:05;;;;;\r\n")}},
        {"an amount longer than any amount",
         {Text("21/03/2021;10:00;;;;;"), Times('0', 64 * kMiB), Text("12,50;lunga;\r\n"), Text(kCount)},
         {Text(kHead + "21/03/2021;10:00;;;" + longAmountShown +
               ";lunga;\r\n21/03/2021;18:30;;;1.234,50;chiusura;\r\n" + kTotalsHead +
               "21/03/2021;09:05;0,00;0,00;1.247,00;;\r\n")}},
    };
}

// The report of `archivePath` into `out`, made where its memory is bounded
// and measured: true when it was made; `why` says otherwise.
#if defined(__SANITIZE_ADDRESS__)
#define NUMORA_NO_MEMORY_LIMIT 1  // the sanitizer's shadow memory takes terabytes of addresses
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NUMORA_NO_MEMORY_LIMIT 1
#endif
#endif

// What the report may take beyond the test program itself.
constexpr std::uint64_t kMostMemory = 16 * kMiB;

#ifdef _WIN32
std::uint64_t PeakCommitted()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) ? counters.PeakPagefileUsage : 0;
}
#endif

bool BoundedReport(const fs::path& archivePath, const fs::path& out, std::string& why)
{
#ifdef _WIN32
    // The peak so far is the test program's own: a report that stays in a
    // few MiB leaves it where the earlier cases left it, or near.
    const std::uint64_t before = PeakCommitted();
    const archive::FileStatus status =
        archive::WriteReport(archivePath, out, archive::ReportKind::Csv, numora::kReport, kStamp);
    const std::uint64_t after = PeakCommitted();
    if (!status.ok()) {
        why = "no report: " + status.error.message();
        return false;
    }
    if (before == 0 || after > before + kMostMemory) {
        why = "the committed memory grew from " + std::to_string(before) + " to " + std::to_string(after);
        return false;
    }
    return true;
#else
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        why = "no child process";
        return false;
    }
    if (child == 0) {
#ifndef NUMORA_NO_MEMORY_LIMIT
        // The limit is the child's address space now, and a few MiB more.
        std::uint64_t pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%llu", reinterpret_cast<unsigned long long*>(&pages)) != 1)
                pages = 0;
            std::fclose(statm);
        }
        if (pages == 0)
            ::_exit(3);
        const rlim_t limit =
            static_cast<rlim_t>(pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) + kMostMemory);
        const struct rlimit bound {
            limit, limit
        };
        if (::setrlimit(RLIMIT_AS, &bound) != 0)
            ::_exit(3);
#endif
        // Nothing may leave the child but its exit code: an exception caught
        // by the test framework would run the rest of the tests in it.
        try {
            const archive::FileStatus status =
                archive::WriteReport(archivePath, out, archive::ReportKind::Csv, numora::kReport, kStamp);
            const bool outOfMemory = status.error == std::errc::not_enough_memory;
            ::_exit(status.ok() ? 0 : outOfMemory ? 2 : 1);
        } catch (...) {
            ::_exit(4);
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    why = !WIFEXITED(status)         ? "the report's process was killed"
          : WEXITSTATUS(status) == 2 ? "the report ran out of its few MiB"
          : WEXITSTATUS(status) == 3 ? "no memory limit could be set"
          : WEXITSTATUS(status) == 4 ? "the report threw (std::bad_alloc), so the program would end"
                                     : "the report failed";
    return false;
#endif
}

TEST(OddArchiveTest, EachRecordItsRowInAFewMiB)
{
    for (const OddArchive& c : OddArchives()) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path archivePath = dir / "ArchivioNumora.csv";
        WriteRuns(archivePath, c.archive);
        const fs::path out = dir / "resoconto.csv";
        std::string why;
        ASSERT_TRUE(BoundedReport(archivePath, out, why)) << why;
        EXPECT_EQ(Differs(out, c.csv), "");
        // The archive is as it was: a report only reads it.
        EXPECT_EQ(Differs(archivePath, c.archive), "");
    }
}

// The HTML of a long line: its cells escaped on the way, as a short line's.
TEST(OddArchiveTest, ALongLineIsEscapedInTheHtml)
{
    TempDir dir;
    const fs::path archivePath = dir / "ArchivioNumora.csv";
    WriteRuns(archivePath, {Text("21/03/2021;09:05;;;;;1,00;<b>&\""), Times('n', 3 * kMiB), Text("\";\r\n")});
    const fs::path out = dir / "resoconto.html";
    ASSERT_TRUE(archive::WriteReport(archivePath, out, archive::ReportKind::Html, numora::kReport, kStamp).ok());
    const std::string page = numora_test::ReadBytes(out);
    const std::string row =
        "<TR><TD align=\"center\">21/03/2021</TD><TD align=\"center\">09:05</TD><TD>&nbsp</TD>"
        "<TD>&nbsp</TD><TD align=\"center\">1,00</TD><TD align=\"left\">&lt;b&gt;&amp;&quot;" +
        std::string(3 * kMiB, 'n') + "&quot;</TD></TR>";
    EXPECT_NE(page.find(row), std::string::npos);
    EXPECT_NE(page.find("<TH align = \"center\">1,00</TH>"), std::string::npos);
}

}  // namespace
