// Several tills record into one archive on a small disk that fills up, round
// after round: every record a till was told is recorded is in the archive
// once and whole, nothing else is there, and no record is glued to another.
//
// The tills are append_loop processes: Linux ones, or the Windows build's
// under Wine when NUMORA_WINDOWS_APPEND_LOOP names it (and WINEPREFIX a
// prefix to start from). Under Wine the server opens the files, so the test
// gives it a prefix and a server of its own, started in the test's own
// mount namespace where the small disk is.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/crash/crash_record.h"
#include "tests/crash/run_together.h"
#include "tests/mounts.h"
#include "tests/required.h"
#include "tests/test_files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using numora_test::CrashRecord;
using numora_test::RecordId;
using numora_test::RunTogether;
using numora_test::TempDir;
using numora_test::WholeRecord;

constexpr int kTills = 4;

// How a till is started: the program and what comes before its arguments.
struct Launcher {
    std::vector<std::string> command;
    bool windows = false;
};

// The test's own Wine: a copy of the prefix it was given, whose server is
// started here, in this process's mount namespace, and ended with the test.
class OwnWine {
public:
    explicit OwnWine(const fs::path& prefix) : m_prefix(prefix)
    {
        const char* given = std::getenv("WINEPREFIX");
        if (given == nullptr || !fs::is_directory(given)) {
            why = "no Wine prefix to start from (WINEPREFIX)";
            return;
        }
        std::error_code error;
        fs::copy(given, m_prefix, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
        if (error) {
            why = "cannot copy the Wine prefix: " + error.message();
            return;
        }
        ::setenv("WINEPREFIX", m_prefix.c_str(), 1);
        ::setenv("WINEDEBUG", "-all", 1);
    }
    ~OwnWine()
    {
        if (why.empty())
            (void)std::system("wineserver -k >/dev/null 2>&1");
    }
    std::string why;

private:
    fs::path m_prefix;
};

// Z: is the root of the Linux file system in every Wine prefix.
std::string WindowsPath(const fs::path& path)
{
    std::string text = "Z:" + path.string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

TEST(SharedDiskTest, TillsFillingOneDiskLoseNoConfirmedRecord)
{
    TempDir dir;
    Launcher launcher{{NUMORA_APPEND_LOOP}};
    std::unique_ptr<OwnWine> wine;
    if (const char* windowsLoop = std::getenv("NUMORA_WINDOWS_APPEND_LOOP")) {
        // The namespace first, so the server started next lives in it.
        if (const std::string& why = numora_test::PrivateMounts(); !why.empty())
            NUMORA_SKIP_OUTSIDE_CI(why);
        wine = std::make_unique<OwnWine>(dir / "wine");
        if (!wine->why.empty())
            NUMORA_SKIP_OUTSIDE_CI(wine->why);
        launcher = {{std::getenv("NUMORA_WINE") ? std::getenv("NUMORA_WINE") : "wine", windowsLoop}, true};
    }
    const fs::path folder = dir / "disk";
    fs::create_directory(folder);
    numora_test::Mount disk;
    if (!disk.SmallDisk(folder, 256))
        NUMORA_SKIP_OUTSIDE_CI(disk.why << ": a full disk cannot be made here");
    const fs::path archive = folder / "ArchivioNumora.csv";

    const int rounds = launcher.windows ? 3 : 8;
    const int records = launcher.windows ? 40 : 80;
    std::size_t confirmedInAll = 0, failedInAll = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove(archive);
        std::vector<std::vector<std::string>> commands;
        for (int till = 0; till < kTills; ++till) {
            std::vector<std::string> command = launcher.command;
            command.push_back(launcher.windows ? WindowsPath(archive) : archive.string());
            command.push_back(std::to_string(round * kTills + till));
            command.push_back(std::to_string(records));
            commands.push_back(std::move(command));
        }
        const std::vector<std::string> said = RunTogether(commands);

        std::set<RecordId> confirmed;
        std::size_t failed = 0;
        for (std::size_t till = 0; till < said.size(); ++till) {
            const int tillRound = round * kTills + static_cast<int>(till);
            for (std::size_t start = 0, end; (end = said[till].find('\n', start)) != std::string::npos;
                 start = end + 1) {
                const std::string line = said[till].substr(start, end - start);
                if (line.starts_with("!"))
                    ++failed;
                else
                    confirmed.insert({tillRound, std::stoi(line)});
            }
        }
        EXPECT_FALSE(confirmed.empty()) << "no till recorded anything";
        EXPECT_GT(failed, 0u) << "the disk never filled";
        confirmedInAll += confirmed.size();
        failedInAll += failed;

        // The archive holds exactly the confirmed records, each once, whole
        // and on a line of its own.
        const std::string bytes = numora_test::ReadBytes(archive);
        EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n")) << "the archive ends in a torn line";
        std::map<RecordId, int> found;
        for (std::size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
            const std::string_view line = std::string_view(bytes).substr(start, end - start);
            const std::optional<RecordId> id = WholeRecord(line);
            if (!id) {
                ADD_FAILURE() << "a line that is no whole record: " << line.substr(0, 80);
                continue;
            }
            EXPECT_TRUE(confirmed.count(*id)) << "record " << id->round << "/" << id->index << " was never confirmed";
            EXPECT_EQ(++found[*id], 1) << "record " << id->round << "/" << id->index << " twice";
        }
        for (const RecordId& id : confirmed)
            EXPECT_TRUE(found.count(id)) << "confirmed record " << id.round << "/" << id.index << " is missing";
    }
    std::printf("%d tills, %d rounds: %zu records confirmed, %zu refused by the full disk\n", kTills, rounds,
                confirmedInAll, failedInAll);
}

}  // namespace
