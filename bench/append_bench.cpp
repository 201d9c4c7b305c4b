// What one REGISTRA's append costs on a long archive, and what of that the
// program adds to the disk's own cost.
//
//   append_bench [N] [appends] [folder]
//
// Makes an archive of N records (default 1,000,000, about 50 MB), then
// appends `appends` records (default 200) to it with AppendLine, as the
// program does at each click: held, its end looked at, written, synced. The
// yardstick is the same record written and synced with a plain descriptor
// opened for appending, turn about with the program's, so that the disk's
// moods weigh on both alike. Prints the median and the best of each.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_file.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

const std::string kRecord = "17/12/2026;10:15;12,50;20,00;7,50;12,50;12,50;chiusura;\r\n";

double Micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

bool PlainAppend(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok =
        ::write(fd, kRecord.data(), kRecord.size()) == static_cast<ssize_t>(kRecord.size()) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

void Print(const char* what, std::vector<double>& times)
{
    std::sort(times.begin(), times.end());
    std::printf("%-34s median %9.1f us   best %9.1f us\n", what, times[times.size() / 2], times.front());
}

}  // namespace

int main(int argc, char** argv)
{
    const long records = argc > 1 ? std::atol(argv[1]) : 1000000;
    const int appends = argc > 2 ? std::atoi(argv[2]) : 200;
    const bool keep = argc > 3;
    const fs::path folder =
        keep ? fs::path(argv[3]) : fs::temp_directory_path() / ("append_bench." + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path archive = folder / "ArchivioNumora.csv";
    {
        std::FILE* const file = std::fopen(archive.c_str(), "wb");
        if (!file)
            return 1;
        for (long i = 0; i < records; ++i)
            std::fwrite(kRecord.data(), 1, kRecord.size(), file);
        if (std::fclose(file) != 0)
            return 1;
    }
    std::printf("archive of %ld records, %.1f MB; %d appends each\n", records,
                static_cast<double>(fs::file_size(archive)) / 1e6, appends);

    std::vector<double> program, plain;
    for (int i = 0; i < appends; ++i) {
        Clock::time_point start = Clock::now();
        if (!archive::AppendLine(archive, kRecord).ok())
            return 1;
        program.push_back(Micros(Clock::now() - start));
        start = Clock::now();
        if (!PlainAppend(archive))
            return 1;
        plain.push_back(Micros(Clock::now() - start));
    }
    Print("AppendLine (held, end checked)", program);
    Print("write + fsync (yardstick)", plain);
    if (!keep)
        fs::remove_all(folder);
    return 0;
}
