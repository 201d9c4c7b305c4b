// How fast the archive is turned into the HTML report and the CSV export, and
// that doing so takes the same memory whatever the archive's length.
//
//   report_bench [N] [folder]
//
// Makes an archive of N records (default 1,000,000) of the kind a shop would
// record, then writes both reports from it. Every phase runs in a child
// process of its own, for 10,000 and 100,000 records first and then for N, so
// each child's peak resident size (a high-water mark that never goes down)
// belongs to that phase alone and the sizes can be compared across N. With a
// folder the files are kept there (to compare reports byte for byte);
// otherwise they go to a fresh temporary folder that is removed at the end.
//
// The yardstick is the cost of the bytes themselves: writing as many bytes as
// the report holds into a new file in the same folder, with one write loop of
// the buffer size the report writes with. At N each report and its yardstick
// run a few times in turn, and the best time of each gives the ratio, so that
// other work on the machine weighs on both alike. Beside it stands the floor:
// reading the archive as well, as every report must.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/archive_file.h"
#include "archive/archive_lines.h"
#include "archive/os/os.h"
#include "archive/record.h"
#include "archive/report.h"
#include "editions/numora/numora_rules.h"
#include "sheet/money.h"

namespace fs = std::filesystem;

namespace {

// A fixed sequence, so every run writes the same archive.
class Random {
public:
    std::uint64_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t m_state = 0x9E3779B97F4A7C15ull;
};

// Cents as the sheet shows them: 1234.5 euros gives "1.234,50".
std::u16string Amount(std::int64_t cents)
{
    return sheet::AmountText(static_cast<double>(cents) / 100.0);
}

// Prices mostly small, now and then in the thousands.
std::int64_t Price(Random& rnd)
{
    switch (rnd.Below(10)) {
    case 0: return 100000 + rnd.Below(900000);  // 1.000,00 .. 9.999,99
    case 1:
    case 2: return 5000 + rnd.Below(95000);
    default: return 50 + rnd.Below(5000) / 5 * 5;
    }
}

const std::u16string_view kWords[] = {
    u"caffè",  u"cornetto", u"chiusura", u"apertura", u"resa",     u"cliente", u"più",
    u"pagato", u"acconto",  u"Niccolò",  u"città",    u"fattura",  u"n.",      u"12",
    u"sconto", u"però",     u"giornale", u"ricarica", u"tabacchi", u"è",       u"ok",
};

std::u16string Note(Random& rnd)
{
    std::u16string note;
    const int words = rnd.Below(4) == 0 ? 0 : rnd.Below(12);
    for (int i = 0; i < words; ++i) {
        if (i)
            note += u' ';
        note += kWords[rnd.Below(std::size(kWords))];
    }
    return note;
}

// One recording as the full edition makes it: the sheet's grand total, the
// copies the last "Resto" left and the note go through the same routine that
// writes the record line.
std::string NextRecord(Random& rnd, archive::Moment& m)
{
    m.minute += 1 + rnd.Below(40);
    if (m.minute >= 60) {
        m.hour += m.minute / 60;
        m.minute %= 60;
    }
    if (m.hour >= 21) {
        m.hour = 7 + rnd.Below(2);
        if (++m.day > 28) {
            m.day = 1;
            if (++m.month > 12) {
                m.month = 1;
                ++m.year;
            }
        }
    }

    archive::LastOperation last;
    std::u16string total;
    const int kind = rnd.Below(10);
    if (kind < 4) {
        // A plain till count: only the counted total.
        total = Amount(Price(rnd) * 10 + rnd.Below(100));
    } else if (kind < 8) {
        // A sale paid with more cash: "Resto" wrote the change into the sheet.
        const std::int64_t price = Price(rnd);
        const std::int64_t cash = (price / 1000 + 1 + rnd.Below(3)) * 1000;
        last = {Amount(price), Amount(cash), Amount(cash - price)};
        total = last.change;
    } else if (kind < 9) {
        // Cash short of the amount.
        const std::int64_t price = Price(rnd) + 1000;
        const std::int64_t cash = price / 2000 * 1000;
        last = {Amount(price), Amount(cash), Amount(cash - price)};
        total = last.change;
    } else {
        // Cash alone, no amount.
        last = {u"0,00", Amount(Price(rnd)), u"0,00"};
        total = Amount(Price(rnd));
    }
    return numora::RecordLine(m, last, total, Note(rnd));
}

// Streams the archive to disk through a buffer; never holds more than one
// line. Not AppendLine: the program appends one record per click and syncs
// each to disk, which is not what this phase is here to measure. Its time is
// mostly making up the records.
bool MakeArchive(const fs::path& path, long records)
{
    std::FILE* const file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::vector<char> buffer(1 << 16);
    std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
    Random rnd;
    archive::Moment m{2015, 1, 1, 7, 30};
    bool ok = true;
    for (long i = 0; i < records; ++i) {
        const std::string line = NextRecord(rnd, m);
        ok &= std::fwrite(line.data(), 1, line.size(), file) == line.size();
    }
    return std::fclose(file) == 0 && ok;
}

bool MakeReport(const fs::path& archivePath, const fs::path& out, archive::ReportKind kind)
{
    const archive::ReportStamp stamp{u"21/03/2021", u"09:05", u"fine giornata è ok"};
    return archive::WriteReport(archivePath, out, kind, numora::kReport, stamp).ok();
}

// The yardstick: `bytes` bytes of one block written with one write loop,
// through the same calls and in the same block size as the report.
bool PlainWrite(const fs::path& out, std::uintmax_t bytes)
{
    std::error_code error;
    archive::os::File file = archive::os::File::Open(out, archive::os::File::Mode::Create, error);
    if (error)
        return false;
    const std::string block(archive::kBlockSize, 'x');
    bool ok = true;
    while (ok && bytes > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uintmax_t>(bytes, block.size()));
        ok = !file.Write(std::string_view(block.data(), n));
        bytes -= n;
    }
    return !file.Close() && ok;
}

// The floor under any report: the archive read block by block and as many
// bytes as the report holds written, with nothing made in between.
bool ReadAndWrite(const fs::path& archivePath, const fs::path& out, std::uintmax_t bytes)
{
    std::error_code error;
    const archive::os::File in = archive::os::File::Open(archivePath, archive::os::File::Mode::Read, error);
    if (error)
        return false;
    std::string block(archive::kBlockSize, 'x');
    while (in.Read(block.data(), block.size(), error) > 0) {
    }
    return !error && PlainWrite(out, bytes);
}

enum class Phase { Nothing, Archive, Html, Csv, Plain, Floor };

struct Outcome {
    bool ok = false;
    double seconds = 0;
    double userSeconds = 0;    // CPU time in the program
    double systemSeconds = 0;  // CPU time in the kernel, mostly writing the file
    long peakKiB = 0;          // the child's ru_maxrss
};

double Seconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// Runs one phase in a fresh child and takes its time from inside the child
// (the fork itself is not timed) and its peak memory from the kernel.
Outcome RunInChild(Phase phase, const fs::path& archivePath, const fs::path& out, long records,
                   std::uintmax_t plainBytes = 0)
{
    int pipeFd[2];
    if (pipe(pipeFd) != 0)
        return {};
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0)
        return {};
    if (pid == 0) {
        close(pipeFd[0]);
        const auto start = std::chrono::steady_clock::now();
        bool ok = true;
        switch (phase) {
        case Phase::Nothing: break;
        case Phase::Archive: ok = MakeArchive(archivePath, records); break;
        case Phase::Html: ok = MakeReport(archivePath, out, archive::ReportKind::Html); break;
        case Phase::Csv: ok = MakeReport(archivePath, out, archive::ReportKind::Csv); break;
        case Phase::Plain: ok = PlainWrite(out, plainBytes); break;
        case Phase::Floor: ok = ReadAndWrite(archivePath, out, plainBytes); break;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const bool sent = write(pipeFd[1], &seconds, sizeof seconds) == sizeof seconds;
        _exit(ok && sent ? 0 : 1);
    }
    close(pipeFd[1]);
    Outcome outcome;
    const bool got = read(pipeFd[0], &outcome.seconds, sizeof outcome.seconds) == sizeof outcome.seconds;
    close(pipeFd[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return {};
    outcome.ok = got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    outcome.userSeconds = Seconds(usage.ru_utime);
    outcome.systemSeconds = Seconds(usage.ru_stime);
    outcome.peakKiB = usage.ru_maxrss;
    return outcome;
}

std::uintmax_t Bytes(const fs::path& path)
{
    std::error_code ec;
    const auto bytes = fs::file_size(path, ec);
    return ec ? 0 : bytes;
}

std::string Size(const fs::path& path)
{
    std::error_code ec;
    if (!fs::exists(path, ec))
        return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(Bytes(path)) / 1e6);
    return buf;
}

// A report against the plain write of its bytes: the best of `rounds` runs of
// each, taken in turn. Each run writes a new file, as a report does.
struct Race {
    Outcome report, plain, floor;
    std::uintmax_t bytes = 0;
};

Race RaceReport(Phase phase, const fs::path& archivePath, const fs::path& out, long records, int rounds)
{
    Race race;
    race.bytes = Bytes(out);
    const fs::path plainPath = out.parent_path() / ("plain_" + out.filename().string());
    std::error_code ec;
    for (int round = 0; round < rounds; ++round) {
        fs::remove(plainPath, ec);
        const Outcome plain = RunInChild(Phase::Plain, {}, plainPath, 0, race.bytes);
        fs::remove(out, ec);
        const Outcome report = RunInChild(phase, archivePath, out, records);
        fs::remove(plainPath, ec);
        const Outcome floor = RunInChild(Phase::Floor, archivePath, plainPath, 0, race.bytes);
        const auto keepBest = [&](Outcome& best, const Outcome& now) {
            if (round == 0 || now.seconds < best.seconds || !now.ok)
                best = now;
        };
        keepBest(race.plain, plain);
        keepBest(race.report, report);
        keepBest(race.floor, floor);
        if (!plain.ok || !report.ok || !floor.ok)
            break;
    }
    fs::remove(plainPath, ec);
    return race;
}

// The ratio is the report's time over the plain write's. The floor, reading
// the archive and writing the bytes, says how much of that no report can
// save: for the export the archive it reads is larger than what it writes.
void PrintRace(const char* what, const Race& race)
{
    const auto cpu = [](const Outcome& o) { return o.userSeconds + o.systemSeconds; };
    const auto over = [&](const Outcome& o) { return race.plain.seconds > 0 ? o.seconds / race.plain.seconds : 0.0; };
    std::printf(
        "%-5s %7.1f MB  report %.3f s  plain write %.3f s  ratio %.2f  (CPU %.3f s / %.3f s)"
        "  floor %.3f s = %.2f%s\n",
        what, static_cast<double>(race.bytes) / 1e6, race.report.seconds, race.plain.seconds, over(race.report),
        cpu(race.report), cpu(race.plain), race.floor.seconds, over(race.floor),
        race.report.ok && race.plain.ok && race.floor.ok ? "" : "  FAILED");
}

// Per-record figures are the phase's figures over the records. The user and
// system split is the kernel's sampling of the child, coarse for short phases;
// system time is mostly copying the file into the page cache, and swings with
// the cache's state from run to run.
void Print(const char* what, long records, const Outcome& o, const std::string& size)
{
    const auto perRecord = [&](double seconds) {
        char buf[32];
        if (records == 0)
            return std::string("-");
        std::snprintf(buf, sizeof buf, "%.0f ns", seconds * 1e9 / static_cast<double>(records));
        return std::string(buf);
    };
    std::printf("%-8s %9ld %8.3f s %10s %10s %10s %10s %8.1f MB%s\n", what, records, o.seconds,
                perRecord(o.seconds).c_str(), perRecord(o.userSeconds).c_str(), perRecord(o.systemSeconds).c_str(),
                size.c_str(), static_cast<double>(o.peakKiB) / 1024.0, o.ok ? "" : "  FAILED");
}

}  // namespace

int main(int argc, char** argv)
{
    const long n = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000000;
    if (n < 0) {
        std::fprintf(stderr, "usage: report_bench [records] [folder]\n");
        return 2;
    }
    const bool keep = argc > 2;
    fs::path folder;
    std::error_code ec;
    if (keep) {
        folder = argv[2];
        fs::create_directories(folder, ec);
    } else {
        std::string pattern = (fs::temp_directory_path(ec) / "report_bench_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            return 1;
        }
        folder = pattern;
    }

    // Small first, so a reader sees the peak stay put as the archive grows.
    std::vector<long> sizes;
    for (long s : {10000L, 100000L})
        if (s < n)
            sizes.push_back(s);
    sizes.push_back(n);

    std::printf("folder: %s\n", folder.c_str());
    const Outcome idle = RunInChild(Phase::Nothing, {}, {}, 0);
    std::printf("a child that does nothing peaks at %.1f MB\n\n", static_cast<double>(idle.peakKiB) / 1024.0);
    std::printf("%-8s %9s %10s %10s %10s %10s %10s %11s\n", "phase", "records", "elapsed", "per record", "user",
                "system", "file", "peak RSS");

    bool allOk = true;
    std::vector<std::pair<long, Outcome>> peaks;  // records, and the HTML and CSV peaks in turn
    for (long records : sizes) {
        const std::string tag = std::to_string(records);
        const fs::path archivePath = folder / ("Archivio_" + tag + ".csv");
        const fs::path htmlPath = folder / ("report_" + tag + ".html");
        const fs::path csvPath = folder / ("report_" + tag + ".csv");

        const Outcome made = RunInChild(Phase::Archive, archivePath, {}, records);
        Print("archive", records, made, Size(archivePath));
        const Outcome html = RunInChild(Phase::Html, archivePath, htmlPath, records);
        Print("html", records, html, Size(htmlPath));
        const Outcome csv = RunInChild(Phase::Csv, archivePath, csvPath, records);
        Print("csv", records, csv, Size(csvPath));
        std::printf("\n");
        allOk &= made.ok && html.ok && csv.ok;
        peaks.emplace_back(records, html);
        peaks.emplace_back(records, csv);

        if (records == n) {
            constexpr int kRounds = 5;
            std::printf("at %ld records, best of %d runs each, write buffer %zu KiB:\n", records, kRounds,
                        archive::kBlockSize / 1024);
            const Race htmlRace = RaceReport(Phase::Html, archivePath, htmlPath, records, kRounds);
            PrintRace("html", htmlRace);
            const Race csvRace = RaceReport(Phase::Csv, archivePath, csvPath, records, kRounds);
            PrintRace("csv", csvRace);
            for (const Race* race : {&htmlRace, &csvRace})
                allOk &= race->report.ok && race->plain.ok && race->floor.ok;
            std::printf("peak memory (html / csv):");
            for (std::size_t i = 0; i + 1 < peaks.size(); i += 2)
                std::printf("  %ld records %.1f / %.1f MB", peaks[i].first,
                            static_cast<double>(peaks[i].second.peakKiB) / 1024.0,
                            static_cast<double>(peaks[i + 1].second.peakKiB) / 1024.0);
            std::printf("\n");
        }

        if (!keep) {
            for (const fs::path& p : {archivePath, htmlPath, csvPath})
                fs::remove(p, ec);
        }
    }
    if (!keep)
        fs::remove_all(folder, ec);
    return allOk ? 0 : 1;
}
