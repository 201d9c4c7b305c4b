// Appends records to an archive, as the program does on each click. Once a
// record is on disk its index goes to the standard output, so a test knows
// which records were confirmed; a record that could not be appended is
// noted as "!" and its index.
//
//   append_loop <archive> <round>             until killed; stops at a failure
//   append_loop <archive> <round> <records>   that many tries, failures and all
//
// Built for Linux and for Windows (run under Wine), so the same test drives
// both.
#include <cstdio>
#include <string>

#include "archive/archive_file.h"
#include "tests/crash/crash_record.h"

namespace {

// Said at once: a kill may come right after.
bool Say(const std::string& text)
{
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s <archive> <round> [<records>]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path archive = argv[1];
    const int round = std::stoi(argv[2]);
    const bool untilKilled = argc == 3;
    const int records = untilKilled ? 10000 : std::stoi(argv[3]);  // a bound, should no kill come
    // Other instances hold the archive for as long as an append takes.
    const archive::Patience patience{archive::kArchiveWait, {}};
    for (int index = 0; index < records; ++index) {
        const archive::FileStatus st = archive::AppendLine(archive, numora_test::CrashRecord(round, index), patience);
        if (!st.ok()) {
            std::fprintf(stderr, "append failed: %s\n", st.error.message().c_str());
            if (untilKilled)
                return 1;
        }
        if (!Say((st.ok() ? "" : "!") + std::to_string(index) + "\n"))
            return 1;
    }
    return 0;
}
