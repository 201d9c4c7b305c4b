// A program killed while it appends: many times over, a process appending
// records is killed with SIGKILL at a random moment. Afterwards every record
// it confirmed is in the archive whole and nothing else is there: the torn
// piece of the record being written when a kill came went to the kept
// tails at the next append, one a line, and the next record still starts
// afresh.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <cstdio>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "archive/archive_lines.h"
#include "archive/archive_file.h"
#include "tests/crash/crash_record.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;
using numora_test::CrashRecord;
using numora_test::ReadBytes;
using numora_test::TempDir;

constexpr int kKills = 200;

// One run of the appending program, killed once it has confirmed its first
// record and then `delay` has passed. The indexes it confirmed.
std::vector<int> AppendUntilKilled(const fs::path& archive, int round, std::chrono::microseconds delay)
{
    int out[2];
    if (::pipe(out) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    const std::string roundText = std::to_string(round);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execl(NUMORA_APPEND_LOOP, NUMORA_APPEND_LOOP, archive.c_str(), roundText.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(out[1]);
    std::string said;
    const auto readSome = [&](int timeoutMs) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
        char buf[4096];
        const ssize_t got = ::read(out[0], buf, sizeof buf);
        if (got <= 0)
            return false;
        said.append(buf, static_cast<std::size_t>(got));
        return true;
    };
    // Started and appending: the kill lands among appends, not at start-up.
    while (said.find('\n') == std::string::npos && readSome(10000))
        ;
    std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    while (readSome(0))
        ;
    ::close(out[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "round " << round << ": the appending program ended by itself, status " << status;

    std::vector<int> confirmed;
    for (std::size_t start = 0, end; (end = said.find('\n', start)) != std::string::npos; start = end + 1)
        confirmed.push_back(std::stoi(said.substr(start, end - start)));
    return confirmed;
}

using Id = numora_test::RecordId;
using numora_test::WholeRecord;

// A piece of a record cut short by a kill: the start of the record after
// `last`, the one being written, perhaps with the CR of a line end whose LF
// never came.
bool TornPiece(std::string_view piece, const std::optional<Id>& last)
{
    if (!last)
        return false;  // every round confirms a record before its kill
    if (!piece.empty() && piece.back() == '\r')
        piece.remove_suffix(1);
    const std::string record = CrashRecord(last->round, last->index + 1);
    return piece.size() < record.size() - 1 && std::string_view(record).substr(0, piece.size()) == piece;
}

TEST(CrashTest, KilledAppendsLoseNoConfirmedRecordAndTheirTornPiecesGoAside)
{
    TempDir dir;
    const fs::path archive = dir / "ArchivioNumora.csv";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("random seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 10000);

    std::set<Id> confirmed;  // every record confirmed on disk
    for (int round = 0; round < kKills; ++round)
        for (const int index : AppendUntilKilled(archive, round, std::chrono::microseconds(delayUs(random))))
            confirmed.insert({round, index});
    ASSERT_FALSE(confirmed.empty());

    const std::string bytes = ReadBytes(archive);
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string_view line(bytes.data() + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
    }
    const std::string_view tail = std::string_view(bytes).substr(start);

    std::set<Id> whole;
    std::map<int, int> lastOf;  // each round's last whole record
    std::optional<Id> last;
    for (const std::string_view line : lines) {
        const std::optional<Id> id = WholeRecord(line);
        EXPECT_TRUE(id) << "a line that is no whole record: " << line.substr(0, 80);
        if (!id)
            continue;
        EXPECT_TRUE(!last || *last < *id) << "record " << id->round << "/" << id->index << " out of order";
        EXPECT_TRUE(whole.insert(*id).second) << "record " << id->round << "/" << id->index << " twice";
        lastOf[id->round] = id->index;
        last = id;
    }
    for (const Id& id : confirmed)
        EXPECT_TRUE(whole.count(id)) << "confirmed record " << id.round << "/" << id.index << " is missing";
    if (!tail.empty()) {
        EXPECT_TRUE(TornPiece(tail, last)) << "the last line is no piece of a record";
    }

    // Every kept line is the beginning of the record a round was writing
    // when its kill came (a kill while it was kept may leave it twice, or
    // a beginning of it).
    const std::string keptBytes =
        fs::exists(archive::KeptTailsPath(archive)) ? ReadBytes(archive::KeptTailsPath(archive)) : "";
    std::set<int> tornRounds;
    for (std::size_t s = 0, e; (e = keptBytes.find("\r\n", s)) != std::string::npos; s = e + 2) {
        const std::string_view piece = std::string_view(keptBytes).substr(s, e - s);
        const auto from = std::find_if(lastOf.begin(), lastOf.end(), [&](const auto& round) {
            return TornPiece(piece, Id{round.first, round.second});
        });
        EXPECT_NE(from, lastOf.end()) << "a kept line that is no beginning of a record: " << piece.substr(0, 80);
        if (from != lastOf.end())
            tornRounds.insert(from->first);
    }

    // The reader sees the same lines.
    std::size_t read = 0;
    ASSERT_TRUE(archive::ReadArchive(archive, [&](const archive::LineFields&) { ++read; }).ok());
    EXPECT_EQ(read, lines.size());

    // One more append after all that: whole, on a fresh line, nothing before
    // it touched, the torn tail kept aside.
    const std::string after = CrashRecord(kKills, 0);
    const archive::FileStatus appended = archive::AppendLine(archive, after);
    ASSERT_TRUE(appended.ok());
    EXPECT_EQ(ReadBytes(archive), bytes.substr(0, bytes.size() - tail.size()) + after);
    EXPECT_EQ(appended.keptAside.empty(), tail.empty());
    if (!tail.empty()) {
        EXPECT_TRUE(ReadBytes(archive::KeptTailsPath(archive)).ends_with(std::string(tail) + "\r\n"));
    }

    std::printf("%d kills, %zu records confirmed, %zu rounds' torn pieces kept aside, %s torn tail\n", kKills,
                confirmed.size(), tornRounds.size(), tail.empty() ? "no" : "a");
}

}  // namespace
