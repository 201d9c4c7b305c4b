// How long a year's report takes on a share that costs 50 ms a call and
// takes 128 KiB a call, beside the same report on a local disk: the archive
// of 10,000 records read and the HTML report written, as REGISTRA does
// between the save dialog's Return and opening the report. Also one record
// appended, each way. On the share, the calls each costs, by kind.
//
//   share_report_bench [records] [delay ms] [KiB a call] [show]
//
// "show" prints every call the share answered, with its path.
//
// The share is slow_folder (FUSE) over a local folder, mounted in a mount
// namespace of this program's own; it needs root and /dev/fuse.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "archive/report.h"
#include "editions/numora/numora_rules.h"
#include "tests/slow_folder/slow_folder.h"
#include "tests/test_files.h"

namespace fs = std::filesystem;

namespace {

// The best of `times` runs of `step`, in milliseconds.
template <class F>
double BestMs(int times, F&& step)
{
    double best = 1e300;
    for (int i = 0; i < times; ++i) {
        const auto start = std::chrono::steady_clock::now();
        step();
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        best = std::min(best, spent.count());
    }
    return best;
}

// The calls the share answered since `from` bytes of its log, by kind
// ("Read 6 Getattr 2"), and how many in all; each call printed when `show`.
std::pair<std::string, int> CallsByKind(const fs::path& log, std::size_t from, bool show)
{
    const std::vector<std::string> calls = numora_test::CallsSince(log, from);
    std::map<std::string, int> kinds;
    for (const std::string& call : calls) {
        if (show)
            std::printf("              %s\n", call.c_str());
        ++kinds[call.substr(0, call.find(' '))];
    }
    std::string text;
    for (const auto& [kind, n] : kinds)
        text += " " + kind + " " + std::to_string(n);
    return {text, static_cast<int>(calls.size())};
}

}  // namespace

int main(int argc, char** argv)
{
    const int records = argc > 1 ? std::atoi(argv[1]) : 10000;
    const std::chrono::milliseconds delay(argc > 2 ? std::atoi(argv[2]) : 50);
    const int callKiB = argc > 3 ? std::atoi(argv[3]) : 128;
    const bool show = argc > 4 && std::string(argv[4]) == "show";
    numora_test::TempDir dir;
    ::setenv("SLOW_FOLDER_TRACE", "1", 1);
    ::setenv("SLOW_FOLDER_CALL_BYTES", std::to_string(callKiB * 1024).c_str(), 1);
    const numora_test::SlowFolder share(dir.path(), delay);
    if (!share.why.empty()) {
        std::fprintf(stderr, "no slow share here: %s\n", share.why.c_str());
        return 77;
    }
    std::string year;
    for (int i = 0; i < records; ++i)
        year += "21/03/2021;09:05;12,50;20,00;7,50;12,50;1.234,50;cassa " + std::to_string(i) + ";\r\n";
    const fs::path local = dir.path() / "local";
    fs::create_directory(local);

    std::printf("%d records (%zu bytes), share %lld ms and %d KiB a call\n", records, year.size(),
                static_cast<long long>(delay.count()), callKiB);
    const fs::path log = dir.path() / "slow_folder.log";
    for (const auto& [name, folder] : {std::pair{"local disk", local}, std::pair{"slow share", share.mount}}) {
        numora_test::WriteBytes(folder / "ArchivioNumora.csv", year);
        const fs::path archive = folder / "ArchivioNumora.csv";
        const auto reportOnce = [&] {
            const archive::FileStatus written =
                archive::WriteReport(archive, folder / "resoconto.html", archive::ReportKind::Html, numora::kReport,
                                     {u"21/03/2021", u"09:05", u""});
            if (!written.ok())
                std::fprintf(stderr, "report failed: %s\n", written.error.message().c_str());
        };
        const auto appendOnce = [&] {
            const archive::FileStatus appended = archive::AppendLine(archive, "21/03/2021;09:05;;;;;150,00;;\r\n");
            if (!appended.ok())
                std::fprintf(stderr, "append failed: %s\n", appended.error.message().c_str());
        };
        const double report = BestMs(3, reportOnce);
        const double append = BestMs(3, appendOnce);
        std::printf("%-10s  report %8.1f ms   append %7.1f ms\n", name, report, append);
        if (folder == share.mount) {
            std::size_t from = numora_test::ReadBytes(log).size();
            reportOnce();
            const auto [reportKinds, reportCalls] = CallsByKind(log, from, show);
            from = numora_test::ReadBytes(log).size();
            appendOnce();
            const auto [appendKinds, appendCalls] = CallsByKind(log, from, show);
            std::printf("            report %d calls:%s\n            append %d calls:%s\n", reportCalls,
                        reportKinds.c_str(), appendCalls, appendKinds.c_str());
        }
    }
    return 0;
}
