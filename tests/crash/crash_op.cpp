// Archive operations as the program runs them, and nothing else, so that
// the crash-states test can trace the system calls they make. Each step is
// one of
//
//   append <archive> <record line>
//   report <archive> <report file>   (the CSV export)
//   remove <archive>                 (deleted by name)
//
// and after each the driver says "<step> ok" or "<step> failed" on its
// standard output, in one write, so that the trace shows where each step
// returned. With no steps it does nothing, to try the tracer.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "archive/archive_file.h"
#include "archive/report.h"
#include "editions/numora/numora_rules.h"

int main(int argc, char** argv)
{
    int step = 0;
    for (int at = 1; at < argc; ++step) {
        const std::string op = argv[at];
        const int needs = op == "remove" ? 2 : 3;
        if ((op != "append" && op != "report" && op != "remove") || at + needs > argc) {
            std::fprintf(stderr, "usage: %s [append <archive> <line> | report <archive> <out> | remove <archive>]...\n",
                         argv[0]);
            return 2;
        }
        const std::filesystem::path archivePath = argv[at + 1];
        archive::FileStatus status;
        if (op == "append") {
            status = archive::AppendLine(archivePath, argv[at + 2]);
        } else if (op == "report") {
            status = archive::WriteReport(archivePath, argv[at + 2], archive::ReportKind::Csv, numora::kReport,
                                          {u"17/12/2026", u"18:00", u"chiusura"});
        } else {
            status = archive::RemoveArchive(archivePath, {}, [&] {
                std::error_code error;
                std::filesystem::remove(archivePath, error);
                return error;
            });
        }
        at += needs;
        if (!status.ok())
            std::fprintf(stderr, "step %d, %s: %s\n", step, status.path.string().c_str(),
                         status.error.message().c_str());
        std::printf("%d %s\n", step, status.ok() ? "ok" : "failed");
        std::fflush(stdout);
    }
    return 0;
}
