// Two PCs recording into one archive on a shared folder: one folder served
// over SFTP by an sshd on 127.0.0.1 that the test starts with keys of its
// own, mounted twice with sshfs, as two PCs see a share whose locks stay on
// each PC and whose file sizes each PC caches for a while. Every record a
// till was told is recorded stays in the archive whole: a till never takes
// another PC's fresh record for a power cut's leftover.
//
// Everything runs in the test's own mount namespace; /run there is a memory
// disk of the test's, where sshd finds the folder it needs.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "archive/archive_file.h"
#include "archive/archive_names.h"
#include "dialog/messages.h"
#include "tests/crash/crash_record.h"
#include "tests/crash/run_together.h"
#include "tests/mounts.h"
#include "tests/processes.h"
#include "tests/required.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;
using numora_test::CrashRecord;
using numora_test::RecordId;
using numora_test::Spawn;
using numora_test::Stop;
using numora_test::TempDir;
using numora_test::WaitFor;

// A port on 127.0.0.1 nothing listens on now.
int FreePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

bool Answers(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return connected;
}

// The served folder and the two PCs' mounts of it; `why` says what this
// machine could not do.
class Share {
public:
    explicit Share(const fs::path& dir) : served(dir / "served") { why = Start(dir); }
    ~Share()
    {
        for (int i = 0; i < 2; ++i) {
            if (!pc[i].empty())
                ::umount2(pc[i].c_str(), MNT_DETACH);
            Stop(m_sshfs[i]);
        }
        Stop(m_sshd);
    }

    fs::path served, pc[2];
    std::string why;

private:
    // The server and both mounts; why not, when this machine cannot.
    std::string Start(const fs::path& dir)
    {
        for (const char* tool : {"/usr/sbin/sshd", "/usr/bin/ssh-keygen", "/usr/bin/sshfs"})
            if (!fs::exists(tool))
                return std::string(tool) + " is missing (Debian's openssh-server, openssh-client, sshfs)";
        if (!fs::exists("/dev/fuse"))
            return "no /dev/fuse";
        if (::geteuid() != 0)
            return "mounting a FUSE folder in a namespace of the test's own needs root";
        if (!m_run.SmallDisk("/run", 256))
            return m_run.why;
        fs::create_directory("/run/sshd");
        fs::permissions("/run/sshd", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);

        const fs::path keys = dir / "keys";
        fs::create_directory(keys);
        fs::create_directory(served);
        for (const char* key : {"host", "client"}) {
            const std::string make = "ssh-keygen -q -N '' -t ed25519 -f '" + (keys / key).string() + "'";
            if (std::system(make.c_str()) != 0)
                return "ssh-keygen failed";
        }
        fs::copy_file(keys / "client.pub", keys / "authorized_keys");
        const int port = FreePort();
        const fs::path config = dir / "sshd_config";
        numora_test::WriteBytes(config, "ListenAddress 127.0.0.1\nPort " + std::to_string(port) + "\nHostKey " +
                                            (keys / "host").string() + "\nAuthorizedKeysFile " +
                                            (keys / "authorized_keys").string() +
                                            "\nPidFile none\nUsePAM no\nStrictModes no\n"
                                            "PermitRootLogin prohibit-password\nPasswordAuthentication no\n"
                                            "KbdInteractiveAuthentication no\nSubsystem sftp internal-sftp\n");
        m_sshd = Spawn({"/usr/sbin/sshd", "-D", "-e", "-f", config.string()}, dir / "sshd.log");
        if (m_sshd < 0 || !WaitFor([&] { return Answers(port); }))
            return "sshd did not start: " + numora_test::ReadBytes(dir / "sshd.log");

        for (int i = 0; i < 2; ++i) {
            pc[i] = dir / ("pc" + std::to_string(i));
            fs::create_directory(pc[i]);
            const fs::path log = dir / ("sshfs" + std::to_string(i) + ".log");
            m_sshfs[i] = Spawn(
                {"sshfs", "-f", "root@127.0.0.1:" + served.string(), pc[i].string(), "-p", std::to_string(port), "-o",
                 "IdentityFile=" + (keys / "client").string() +
                     ",StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,BatchMode=yes,LogLevel=ERROR"},
                log);
            if (m_sshfs[i] < 0 || !WaitFor([&] { return numora_test::IsFuseMount(pc[i]); }))
                return "sshfs did not mount: " + numora_test::ReadBytes(log);
        }
        return {};
    }

    numora_test::Mount m_run;
    pid_t m_sshd = -1;
    pid_t m_sshfs[2] = {-1, -1};
};

// What the tills said they recorded, by round: one round per till.
std::set<RecordId> Confirmed(const std::vector<std::string>& said, const std::vector<int>& rounds)
{
    std::set<RecordId> confirmed;
    for (std::size_t till = 0; till < said.size(); ++till)
        for (std::size_t start = 0, end; (end = said[till].find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = said[till].substr(start, end - start);
            EXPECT_FALSE(line.starts_with("!")) << "a till could not record";
            if (!line.starts_with("!"))
                confirmed.insert({rounds[till], std::stoi(line)});
        }
    return confirmed;
}

struct Found {
    std::size_t records = 0;  // confirmed records found whole, once each
    std::size_t others = 0;   // lines that are no record: the leftover ended, or what ending it left
};

// Every confirmed record is in the archive whole and once; besides them
// only `older`, the leftover `piece` on a line of its own, and empty lines.
Found Check(const std::string& bytes, const std::set<RecordId>& confirmed, const std::string& older,
            const std::string& piece)
{
    Found found;
    std::map<RecordId, int> seen;
    for (std::size_t start = 0, end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string_view line = std::string_view(bytes).substr(start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line == std::string_view(older).substr(0, older.size() - 2))
            continue;
        if (const std::optional<RecordId> id = numora_test::WholeRecord(line)) {
            EXPECT_TRUE(confirmed.count(*id)) << "record " << id->round << "/" << id->index << " was never confirmed";
            EXPECT_EQ(++seen[*id], 1) << "record " << id->round << "/" << id->index << " twice";
            continue;
        }
        EXPECT_TRUE(line.empty() || (!piece.empty() && line == piece)) << "a line that is no record: " << line;
        ++found.others;
    }
    for (const RecordId& id : confirmed) {
        EXPECT_TRUE(seen.count(id)) << "confirmed record " << id.round << "/" << id.index << " is missing";
        found.records += seen.count(id);
    }
    return found;
}

TEST(TwoPcShareTest, EveryConfirmedRecordStaysWhateverEachPcSees)
{
    TempDir dir;
    if (const std::string& why = numora_test::PrivateMounts(); !why.empty())
        NUMORA_SKIP_OUTSIDE_CI(why);
    const Share share(dir.path());
    if (!share.why.empty())
        NUMORA_SKIP_OUTSIDE_CI(share.why);

    // A folder of its own each round: a PC keeps what it saw of a folder's
    // names for a while, and a file taken away under it would read as
    // missing, which is no question here.
    const std::string name = "ArchivioNumora.csv";
    int round = numora_test::kShortRounds;
    fs::path archive;
    std::string folder;
    const auto newRound = [&](const std::string& bytes) {
        folder = "round" + std::to_string(round);
        fs::create_directory(share.served / folder);
        archive = share.served / folder / name;
        numora_test::WriteBytes(archive, bytes);
        for (const fs::path& pc : share.pc)
            (void)fs::file_size(pc / folder / name);  // each PC has looked at it, as a till's window does
    };
    const std::string older = CrashRecord(0, 0);
    const std::string piece = CrashRecord(0, 1).substr(0, 15);  // a record's beginning a power cut left
    std::size_t rounds = 0, confirmedInAll = 0, foundInAll = 0, others = 0;
    const auto till = [&](int pc, int tillRound, int records) {
        return std::vector<std::string>{NUMORA_APPEND_LOOP, (share.pc[pc] / folder / name).string(),
                                        std::to_string(tillRound), std::to_string(records)};
    };

    // One PC records, the other 0.3 s later, while it still sees the
    // archive as it was before the first: with and without a leftover.
    for (const std::string& tail : {piece, std::string()}) {
        for (int r = 0; r < 3; ++r) {
            SCOPED_TRACE((tail.empty() ? "no leftover, round " : "a leftover, round ") + std::to_string(r));
            newRound(older + tail);
            const int first = round++, second = round++;
            const std::vector<std::string> a = numora_test::RunTogether({till(0, first, 1)});
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // What the round is about: the second PC still sees the archive
            // as it was before the first PC's record. Were sshfs to show it
            // the new size, the round would pass without asking anything.
            EXPECT_EQ(fs::file_size(share.pc[1] / folder / name), older.size() + tail.size())
                << "sshfs showed the second PC the first one's record: nothing stale to be fooled by";
            const std::vector<std::string> b = numora_test::RunTogether({till(1, second, 1)});
            const std::set<RecordId> confirmed = Confirmed({a[0], b[0]}, {first, second});
            EXPECT_EQ(confirmed.size(), 2u);
            const Found found = Check(numora_test::ReadBytes(archive), confirmed, older, tail);
            if (!tail.empty()) {
                const std::string kept = numora_test::ReadBytes(archive::KeptTailsPath(archive));
                EXPECT_TRUE(kept.starts_with(tail + "\r\n")) << "the leftover is kept aside too: " << kept;
            }
            ++rounds;
            confirmedInAll += confirmed.size();
            foundInAll += found.records;
            others += found.others;
        }
    }

    // Both PCs at once, short records, many each.
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE("both at once, round " + std::to_string(r));
        newRound(older);
        const int first = round++, second = round++;
        const std::vector<std::string> said = numora_test::RunTogether({till(0, first, 40), till(1, second, 40)});
        const std::set<RecordId> confirmed = Confirmed(said, {first, second});
        EXPECT_EQ(confirmed.size(), 80u);
        const Found found = Check(numora_test::ReadBytes(archive), confirmed, older, "");
        ++rounds;
        confirmedInAll += confirmed.size();
        foundInAll += found.records;
        others += found.others;
    }
    std::printf("two PCs on one share, %zu rounds: %zu records confirmed, %zu found whole, %zu other lines\n", rounds,
                confirmedInAll, foundInAll, others);
}

// The other PC deleted the archive (a shopkeeper's Shift+REGISTRA there):
// this PC still sees its name for a while, and its open of it is refused as
// missing. The name is looked up once more, and the count goes into a new
// archive rather than being refused as if the folder were gone. A folder
// on the share that stops answering is told as the network disk's.
TEST(TwoPcShareTest, AnArchiveTheOtherPcDeletedIsMadeAgain)
{
    TempDir dir;
    if (const std::string& why = numora_test::PrivateMounts(); !why.empty())
        NUMORA_SKIP_OUTSIDE_CI(why);
    const Share share(dir.path());
    if (!share.why.empty())
        NUMORA_SKIP_OUTSIDE_CI(share.why);

    const std::string name = "ArchivioNumora.csv", line = CrashRecord(1, 1);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string folder = "stale" + std::to_string(round);
        fs::create_directory(share.served / folder);
        numora_test::WriteBytes(share.served / folder / name, CrashRecord(1, 0));
        const fs::path mine = share.pc[1] / folder / name;
        ASSERT_GT(fs::file_size(mine), 0u);  // this PC has seen it
        ASSERT_GT(fs::file_size(share.pc[0] / folder / name), 0u);
        fs::remove(share.pc[0] / folder / name);  // the other PC deletes it
        // What the round is about: this PC still sees the name it saw.
        EXPECT_TRUE(fs::exists(mine)) << "sshfs showed this PC the deletion at once: nothing stale to be fooled by";
        const archive::FileStatus appended = archive::AppendLine(mine, line);
        ASSERT_TRUE(appended.ok()) << appended.error.message();
        EXPECT_EQ(numora_test::ReadBytes(share.served / folder / name), line);
    }
    EXPECT_EQ(dialog::ReasonText(std::make_error_code(std::errc::not_connected), share.pc[1] / name),
              u"il disco di rete non risponde");
    EXPECT_EQ(dialog::ReasonText(std::make_error_code(std::errc::not_connected), dir.path() / name),
              u"la cartella non risponde");
}

}  // namespace
