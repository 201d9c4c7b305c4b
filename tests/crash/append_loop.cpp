// Appends records to an archive, as the program does on each click, until
// it is killed. Once a record is on disk its index goes to the standard
// output, so the test knows which records were confirmed.
//
//   append_loop <archive> <round>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "archive/archive_file.h"
#include "tests/crash/crash_record.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <archive> <round>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path archive = argv[1];
    const int round = std::stoi(argv[2]);
    for (int index = 0; index < 10000; ++index) {  // a bound, should no kill come
        const archive::FileStatus st = archive::AppendLine(archive, numora_test::CrashRecord(round, index));
        if (!st.ok()) {
            std::fprintf(stderr, "append failed: %s\n", st.error.message().c_str());
            return 1;
        }
        const std::string done = std::to_string(index) + "\n";
        if (::write(STDOUT_FILENO, done.data(), done.size()) != static_cast<ssize_t>(done.size()))
            return 1;
    }
    return 0;
}
