// Power cuts on a real file system. The shop's folder lies on an XFS disk
// (an image file on a loop device, mounted where only this test sees it) and
// two tills append to their archives in it, as the editions share a folder.
// While they append, the file system is shut down without writing out its
// log, the way xfstests cut the power: whatever the log did not hold yet is
// gone. Mounted again, the log replayed, every record a till had been told
// was on disk before the cut is in its archive whole, once and on a line of
// its own; anything else is a torn tail at the very end, and the next record
// appended lands whole on a line of its own, a torn piece moved to the
// kept-tails file beside the archive.
//
// NUMORA_XFS_CUTS sets how many cuts (kDefaultCuts when unset).
#include <fcntl.h>
#include <linux/loop.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "archive/archive_file.h"
#include "tests/required.h"
#include "tests/crash/crash_record.h"
#include "tests/mounts.h"
#include "tests/test_files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using numora_test::CrashRecord;
using numora_test::ReadBytes;
using numora_test::RecordId;
using numora_test::TempDir;
using numora_test::WholeRecord;

constexpr int kDefaultCuts = 16;
// The editions whose archives share the folder, one till each. A second
// till's sync writes out the log with the first one's half-done append in
// it: that is what leaves torn tails behind a cut.
constexpr std::array<const char*, 2> kArchives = {"ArchivioNumora.csv", "ArchivioOrvanta.csv"};
// The index of the record the test appends itself after each cut: above any
// a till reaches in one run, and a short one.
constexpr int kAfterCut = 1000000;
// An archive's size past which the next cut starts it afresh: some twenty
// cuts' worth. Each cut's check reads the whole archive, and the disk must
// not fill in a long run.
constexpr std::uintmax_t kFreshAfter = std::uintmax_t{8} << 20;

int CutsWanted()
{
    const char* text = std::getenv("NUMORA_XFS_CUTS");
    if (text == nullptr || *text == '\0')
        return kDefaultCuts;
    char* end = nullptr;
    const long cuts = std::strtol(text, &end, 10);
    return *end == '\0' && cuts > 0 && cuts <= 100000 ? static_cast<int>(cuts) : -1;
}

// A program on the PATH or in the system folders, which a user's PATH may
// leave out; empty when missing.
std::string FindProgram(const std::string& name)
{
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/sbin:/sbin";
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string candidate = path.substr(start, end - start) + "/" + name;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

struct Started {
    pid_t pid = -1;
    int out = -1;  // its standard output, read here
};

// Starts a program in this process's mount namespace, its output to a pipe,
// its errors too or to nowhere.
Started Start(const std::vector<std::string>& argv, bool keepErrors)
{
    Started started;
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe: " << std::strerror(errno);
        return started;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    if (keepErrors)
        posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const int error = posix_spawn(&started.pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (error != 0) {
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(error);
        ::close(pipe[0]);
        started.pid = -1;
        return started;
    }
    started.out = pipe[0];
    return started;
}

// Reads what is left in a pipe whose writer has ended.
void ReadToEnd(int fd, std::string& into)
{
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0)
            into.append(buffer, static_cast<std::size_t>(got));
}

struct Ran {
    int status = -1;  // as waitpid tells it; -1 when it never started
    std::string output;
};

// Runs a program to its end.
Ran RunToEnd(const std::vector<std::string>& argv)
{
    Ran ran;
    const Started started = Start(argv, true);
    if (started.pid < 0)
        return ran;
    ReadToEnd(started.out, ran.output);
    ::close(started.out);
    ::waitpid(started.pid, &ran.status, 0);
    return ran;
}

bool Succeeded(const Ran& ran)
{
    return WIFEXITED(ran.status) && WEXITSTATUS(ran.status) == 0;
}

// An image file seen as a disk. The device clears itself when its last user
// lets go, so a test killed outright leaves none behind either; the
// destructor detaches it at once, as losetup -d does.
class LoopDevice {
public:
    explicit LoopDevice(const fs::path& image)
    {
        const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
        if (control < 0) {
            why = "this machine has no loop devices (/dev/loop-control: " + std::string(std::strerror(errno)) + ")";
            return;
        }
        const int backing = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
        if (backing < 0) {
            why = "cannot open the disk image: " + std::string(std::strerror(errno));
            ::close(control);
            return;
        }
        // Another program may take the free device first: ask again.
        for (int attempt = 0; attempt < 20 && m_fd < 0 && why.empty(); ++attempt) {
            const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
            if (number < 0) {
                why = "this machine gives no free loop device (" + std::string(std::strerror(errno)) + ")";
                break;
            }
            const std::string device = "/dev/loop" + std::to_string(number);
            const int fd = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0) {
                why = "this machine forbids opening " + device + " (" + std::strerror(errno) + ")";
                break;
            }
            loop_config config{};
            config.fd = static_cast<__u32>(backing);
            config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
            image.string().copy(reinterpret_cast<char*>(config.info.lo_file_name), LO_NAME_SIZE - 1);
            if (::ioctl(fd, LOOP_CONFIGURE, &config) == 0) {
                m_fd = fd;
                m_path = device;
            } else {
                if (errno != EBUSY)
                    why = "this machine forbids attaching a loop device (" + std::string(std::strerror(errno)) + ")";
                ::close(fd);
            }
        }
        if (m_fd < 0 && why.empty())
            why = "every free loop device was taken by another program";
        ::close(backing);
        ::close(control);
    }
    ~LoopDevice()
    {
        if (m_fd >= 0) {
            ::ioctl(m_fd, LOOP_CLR_FD);
            ::close(m_fd);
        }
    }
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;

    [[nodiscard]] const fs::path& path() const { return m_path; }
    std::string why;

private:
    int m_fd = -1;
    fs::path m_path;
};

// The XFS disk on a folder, mounted and unmounted again after each cut;
// unmounted for good when it goes, before the device is detached.
class XfsMount {
public:
    XfsMount(fs::path device, fs::path folder) : m_device(std::move(device)), m_folder(std::move(folder)) {}
    ~XfsMount()
    {
        if (m_mounted && ::umount2(m_folder.c_str(), 0) != 0)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    XfsMount(const XfsMount&) = delete;
    XfsMount& operator=(const XfsMount&) = delete;

    // Mounting replays the log of a file system that was cut. 0 or errno.
    int Mount()
    {
        if (::mount(m_device.c_str(), m_folder.c_str(), "xfs", 0, nullptr) != 0)
            return errno;
        m_mounted = true;
        return 0;
    }
    // A real unmount, not a lazy one: mounting the device again while the
    // cut file system lingers would bring that one back, log unreplayed.
    int Unmount()
    {
        int error = 0;
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (::umount2(m_folder.c_str(), 0) == 0) {
                m_mounted = false;
                return 0;
            }
            error = errno;
            if (error != EBUSY)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return error;
    }

private:
    fs::path m_device, m_folder;
    bool m_mounted = false;
};

// A till: append_loop appending to one archive until it is killed.
struct Till {
    Started process;
    std::string said;
    bool open = true;
};

// Reads whatever the tills have said, waiting up to `timeoutMs` for it.
bool Hear(std::vector<Till>& tills, int timeoutMs)
{
    std::vector<pollfd> fds;
    for (const Till& till : tills)
        if (till.open)
            fds.push_back({till.process.out, POLLIN, 0});
    if (fds.empty() || ::poll(fds.data(), fds.size(), timeoutMs) <= 0)
        return false;
    for (Till& till : tills) {
        const auto p = std::find_if(fds.begin(), fds.end(), [&](const pollfd& f) { return f.fd == till.process.out; });
        if (!till.open || p == fds.end() || p->revents == 0)
            continue;
        char buffer[4096];
        const ssize_t got = ::read(till.process.out, buffer, sizeof buffer);
        if (got > 0)
            till.said.append(buffer, static_cast<std::size_t>(got));
        else
            till.open = false;
    }
    return true;
}

// The indexes a till confirmed, which it says in order from 0.
std::vector<int> Confirmed(const std::string& said)
{
    std::vector<int> indexes;
    for (std::size_t start = 0, end; (end = said.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = said.substr(start, end - start);
        EXPECT_TRUE(!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
            << "a till said " << line;
        indexes.push_back(std::atoi(line.c_str()));
        EXPECT_EQ(indexes.back(), static_cast<int>(indexes.size()) - 1) << "a till confirmed out of order";
    }
    return indexes;
}

// What a cut left after an archive's last line end.
enum class Tail { None, Zeros, Beginning, WholeWithoutLineEnd, Count };
constexpr std::array<const char*, static_cast<int>(Tail::Count)> kTailNames = {
    "none", "zero bytes", "a record's beginning", "a whole record without its line end"};

// What the test knows about one archive across all cuts.
struct Archive {
    fs::path path;
    fs::path kept;                      // where the torn tails go
    std::set<RecordId> confirmed;       // by its till before a cut, or by the test's own append
    std::set<RecordId> found;           // whole after an earlier cut: on disk since
    std::vector<std::string> keptFrom;  // the record each kept torn tail began, in order
};

// The lines of a byte string up to its last CR LF, without their line ends.
std::vector<std::string_view> Lines(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    for (std::size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    return lines;
}

struct Counts {
    std::size_t confirmedBefore = 0, confirmedDuring = 0, lostDuring = 0, wholeUnconfirmed = 0;
    std::size_t zeroPadded = 0;                       // tails with a piece of a record, then zero bytes
    std::set<std::pair<std::size_t, RecordId>> lost;  // confirmed before a cut, by archive
    std::array<int, static_cast<int>(Tail::Count)> tails{};
};

// After the cut and the remount. `round` is the till's run: it had said
// `before` records were on disk when the shutdown was started, and `said`
// in all. Those it said while the shutdown went on are not known to
// precede the cut: a file system being shut down may still report a sync
// as done, which a power cut never does.
void CheckAfterCut(Archive& archive, std::size_t which, int round, int before, int said, Counts& counts)
{
    const std::string bytes = ReadBytes(archive.path);
    const std::size_t lastEnd = bytes.rfind("\r\n");
    const std::string head = bytes.substr(0, lastEnd == std::string::npos ? 0 : lastEnd + 2);
    const std::string tail = bytes.substr(head.size());

    // Every line a whole record, in the order appended, each once.
    std::set<RecordId> whole;
    std::optional<RecordId> last;
    int ofRound = 0;  // this run's records found, which are its first ones
    for (const std::string_view line : Lines(head)) {
        const std::optional<RecordId> id = WholeRecord(line);
        if (!id) {
            ADD_FAILURE() << "a line that is no whole record: " << std::string(line.substr(0, 80));
            continue;
        }
        EXPECT_TRUE(!last || *last < *id) << "record " << id->round << "/" << id->index << " out of order";
        EXPECT_TRUE(whole.insert(*id).second) << "record " << id->round << "/" << id->index << " twice";
        last = id;
        if (id->round != round || id->index == kAfterCut)
            continue;
        EXPECT_EQ(id->index, ofRound) << "records of run " << round << " missing before " << id->index;
        // Whatever is past the record in flight was never written.
        EXPECT_LE(id->index, said) << "record " << round << "/" << id->index << " was never appended";
        ofRound = id->index + 1;
    }
    for (const RecordId& id : archive.confirmed) {
        EXPECT_TRUE(whole.count(id)) << "confirmed record " << id.round << "/" << id.index << " is missing";
        if (!whole.count(id))
            counts.lost.insert({which, id});
    }
    for (const RecordId& id : archive.found)
        EXPECT_TRUE(whole.count(id)) << "record " << id.round << "/" << id.index
                                     << ", whole after an earlier cut, is gone";
    for (const RecordId& id : whole) {
        if (archive.confirmed.count(id) || archive.found.count(id))
            continue;
        EXPECT_EQ(id.round, round) << "record " << id.round << "/" << id.index << " came back after a later cut";
        archive.found.insert(id);
    }
    for (int index = before; index < said; ++index)
        ++(whole.count({round, index}) ? counts.confirmedDuring : counts.lostDuring);
    counts.wholeUnconfirmed += ofRound > said;
    const std::string inFlight = CrashRecord(round, ofRound);  // the first one not whole

    // The tail: a piece of the record in flight, perhaps followed by blocks
    // the log gave the file but the cut kept from being written.
    Tail kind = Tail::None;
    const std::size_t written = tail.find_last_not_of('\0') + 1;  // 0 when all zeros
    const std::string_view piece = std::string_view(tail).substr(0, written);
    if (tail.empty())
        kind = Tail::None;
    else if (piece.empty())
        kind = Tail::Zeros;
    else if (!std::string_view(inFlight).starts_with(piece))
        ADD_FAILURE() << "the archive ends in bytes that are no piece of the record in flight: "
                      << std::string(piece.substr(0, 80));
    else if (piece.size() >= inFlight.size() - 2)  // all but its line end, or but its LF
        kind = Tail::WholeWithoutLineEnd;
    else
        kind = Tail::Beginning;
    ++counts.tails[static_cast<int>(kind)];
    counts.zeroPadded += !piece.empty() && piece.size() < tail.size();

    // The next record: whole, on a line of its own, after every line there
    // was and the in-flight record if it had come whole; a torn piece moved
    // out of the archive to the kept-tails file, zero bytes dropped.
    const RecordId after{round, kAfterCut};
    const std::string afterRecord = CrashRecord(after.round, after.index);
    const archive::FileStatus st = archive::AppendLine(archive.path, afterRecord);
    ASSERT_TRUE(st.ok()) << "append after the cut failed: " << st.error.message();
    archive.confirmed.insert(after);
    const std::string expected = head + (kind == Tail::WholeWithoutLineEnd ? inFlight : "") + afterRecord;
    const std::string now = ReadBytes(archive.path);
    EXPECT_TRUE(now == expected) << "after a tail of " << kTailNames[static_cast<int>(kind)] << ": "
                                 << numora_test::FirstDifference(now, expected);

    if (kind == Tail::Beginning)
        archive.keptFrom.push_back(inFlight);
    if (archive.keptFrom.empty()) {
        EXPECT_FALSE(fs::exists(archive.kept)) << "torn tails kept where no tail was torn";
        return;
    }
    // Each kept line the beginning of a record the cut tore, byte for byte.
    if (!fs::exists(archive.kept)) {
        ADD_FAILURE() << "a torn tail was moved nowhere";
        return;
    }
    const std::string keptBytes = ReadBytes(archive.kept);
    EXPECT_TRUE(keptBytes.ends_with("\r\n")) << "the kept tails end in a torn line";
    const std::vector<std::string_view> kept = Lines(keptBytes);
    EXPECT_EQ(kept.size(), archive.keptFrom.size()) << "kept tails: " << keptBytes.substr(0, 200);
    for (std::size_t i = 0; i < std::min(kept.size(), archive.keptFrom.size()); ++i) {
        const std::string& from = archive.keptFrom[i];
        EXPECT_TRUE(!kept[i].empty() && kept[i].size() < from.size() - 2 && std::string_view(from).starts_with(kept[i]))
            << "kept tail " << i
            << " is no beginning of the record it came from: " << std::string(kept[i].substr(0, 80));
    }
}

TEST(XfsCutTest, PowerCutsLoseNoConfirmedRecordAndLeaveOnlyATornTail)
{
    const int cuts = CutsWanted();
    ASSERT_GT(cuts, 0) << "NUMORA_XFS_CUTS must be a count of cuts";
    const std::string mkfs = FindProgram("mkfs.xfs"), xfsIo = FindProgram("xfs_io");
    if (mkfs.empty() || xfsIo.empty())
        NUMORA_SKIP_OUTSIDE_CI("mkfs.xfs or xfs_io is missing (Debian's xfsprogs)");
    if (const std::string& why = numora_test::PrivateMounts(); !why.empty())
        NUMORA_SKIP_OUTSIDE_CI(why);

    TempDir dir;
    const fs::path image = dir / "disk.img", mountPoint = dir / "disk";
    fs::create_directory(mountPoint);
    {
        // Sparse: the disk takes only the space written to it. XFS makes no
        // smaller file system than 300 MiB.
        const int fd = ::open(image.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        const int sized = ::ftruncate(fd, off_t{300} << 20);
        ::close(fd);
        ASSERT_EQ(sized, 0) << std::strerror(errno);
    }
    const Ran made = RunToEnd({mkfs, "-q", "-f", image.string()});
    ASSERT_TRUE(Succeeded(made)) << "mkfs.xfs failed: " << made.output;

    LoopDevice loop(image);
    if (!loop.why.empty())
        NUMORA_SKIP_OUTSIDE_CI(loop.why);
    XfsMount disk(loop.path(), mountPoint);
    if (const int error = disk.Mount(); error != 0)
        NUMORA_SKIP_OUTSIDE_CI("cannot mount XFS here (" << std::strerror(error) << ")");
    const fs::path shop = mountPoint / "cassa";
    fs::create_directory(shop);

    std::vector<Archive> archives;
    for (const char* name : kArchives) {
        archives.push_back({shop / name, archive::KeptTailsPath(shop / name), {}, {}, {}});
    }

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("random seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 50000);
    Counts counts;
    // Stopped at the first fault that leaves nothing to check; what was
    // measured until then is told all the same.
    const auto cutAgainAndAgain = [&] {
        for (int cut = 0; cut < cuts; ++cut) {
            SCOPED_TRACE("cut " + std::to_string(cut));
            // A long run starts an archive afresh now and then, as a shop may.
            for (Archive& a : archives) {
                std::error_code error;
                if (const std::uintmax_t size = fs::file_size(a.path, error); !error && size > kFreshAfter) {
                    fs::remove(a.path);
                    fs::remove(a.kept);
                    a = {a.path, a.kept, {}, {}, {}};
                }
            }
            std::vector<Till> tills;
            for (std::size_t i = 0; i < archives.size(); ++i) {
                const int round = cut * static_cast<int>(archives.size()) + static_cast<int>(i);
                tills.push_back(
                    {Start({NUMORA_APPEND_LOOP, archives[i].path.string(), std::to_string(round)}, false), {}, true});
            }
            // Every till appending: the cut lands among appends, not at start-up.
            const auto allStarted = [&] {
                return std::all_of(tills.begin(), tills.end(),
                                   [](const Till& t) { return t.said.find('\n') != std::string::npos; });
            };
            while (!allStarted() && Hear(tills, 10000))
                ;
            EXPECT_TRUE(allStarted()) << "a till confirmed nothing";
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));

            // What the tills said up to here was on disk before the cut.
            while (Hear(tills, 0))
                ;
            std::vector<int> before;
            for (const Till& till : tills)
                before.push_back(static_cast<int>(Confirmed(till.said).size()));
            const Ran shutdown = RunToEnd({xfsIo, "-x", "-c", "shutdown", mountPoint.string()});
            for (Till& till : tills) {
                if (till.process.pid < 0)
                    continue;
                ::kill(till.process.pid, SIGKILL);
                ::waitpid(till.process.pid, nullptr, 0);
                ReadToEnd(till.process.out, till.said);
                ::close(till.process.out);
            }
            ASSERT_TRUE(Succeeded(shutdown)) << "xfs_io shutdown failed: " << shutdown.output;
            ASSERT_EQ(disk.Unmount(), 0) << "cannot unmount the cut file system";
            const int mounted = disk.Mount();
            ASSERT_EQ(mounted, 0) << "the log did not replay: " << std::strerror(mounted);

            for (std::size_t i = 0; i < archives.size(); ++i) {
                const int round = cut * static_cast<int>(archives.size()) + static_cast<int>(i);
                const int said = static_cast<int>(Confirmed(tills[i].said).size());
                for (int index = 0; index < before[i]; ++index)
                    archives[i].confirmed.insert({round, index});
                counts.confirmedBefore += static_cast<std::size_t>(before[i]);
                CheckAfterCut(archives[i], i, round, before[i], said, counts);
            }
            if (HasFatalFailure())
                return;
        }
    };
    cutAgainAndAgain();

    std::printf(
        "%d cuts: %zu records confirmed before the cut, %zu of them lost; %zu confirmed while the shutdown ran, "
        "%zu of those lost; %zu whole but never confirmed; tails:",
        cuts, counts.confirmedBefore, counts.lost.size(), counts.confirmedDuring + counts.lostDuring, counts.lostDuring,
        counts.wholeUnconfirmed);
    for (std::size_t i = 0; i < kTailNames.size(); ++i)
        std::printf("%s %d %s", i == 0 ? "" : ",", counts.tails[i], kTailNames[i]);
    std::printf(" (%zu of the pieces followed by zero bytes)\n", counts.zeroPadded);
}

}  // namespace
