// How long a year's report takes on a share that costs 50 ms a call, beside
// the same report on a local disk: the archive of 10,000 records read and
// the HTML report written, as REGISTRA does between the save dialog's
// Return and opening the report. Also one record appended, each way.
//
//   share_report_bench [records] [delay ms]
//
// The share is slow_folder (FUSE) over a local folder, mounted in a mount
// namespace of this program's own; it needs root and /dev/fuse.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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

}  // namespace

int main(int argc, char** argv)
{
    const int records = argc > 1 ? std::atoi(argv[1]) : 10000;
    const std::chrono::milliseconds delay(argc > 2 ? std::atoi(argv[2]) : 50);
    numora_test::TempDir dir;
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

    std::printf("%d records (%zu bytes), share %lld ms a call\n", records, year.size(),
                static_cast<long long>(delay.count()));
    for (const auto& [name, folder] : {std::pair{"local disk", local}, std::pair{"slow share", share.mount}}) {
        numora_test::WriteBytes(folder / "ArchivioNumora.csv", year);
        const fs::path archive = folder / "ArchivioNumora.csv";
        const double report = BestMs(3, [&] {
            const archive::FileStatus written =
                archive::WriteReport(archive, folder / "resoconto.html", archive::ReportKind::Html, numora::kReport,
                                     {u"21/03/2021", u"09:05", u""});
            if (!written.ok())
                std::fprintf(stderr, "report failed: %s\n", written.error.message().c_str());
        });
        const double append = BestMs(3, [&] {
            const archive::FileStatus appended = archive::AppendLine(archive, "21/03/2021;09:05;;;;;150,00;;\r\n");
            if (!appended.ok())
                std::fprintf(stderr, "append failed: %s\n", appended.error.message().c_str());
        });
        std::printf("%-10s  report %8.1f ms   append %7.1f ms\n", name, report, append);
    }
    return 0;
}
