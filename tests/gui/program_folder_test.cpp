// Wherever a shop puts the program, its count lands beside it: the three
// Qt editions' windows (program_folder_probe, with the desktop's own
// program path) copied into folders whose names are not text, hold
// characters beyond Latin-1, lie deeper than the 4096 bytes a path may
// have, or are renamed while the program runs. Where the system cannot say
// where the program is, REGISTRA refuses the count, says so, and nothing is
// written anywhere.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;

struct Edition {
    const char* probe;    // the probe's argument
    const char* program;  // the program file's name
    const char* archive;
    const char* total;  // how the archive writes 3 x 500
};
constexpr Edition kEditions[] = {
    {"numora", "Numora", "ArchivioNumora.csv", "1.500,00"},
    {"orvanta", "Orvanta", "ArchivioOrvanta.csv", "1.500,00"},
    {"raziz", "Raziz", "DirididuDuzer.csv", "1500.00"},
};

// A folder held by its descriptor, so that one deeper than a path may name
// is made and read all the same.
class Folder {
public:
    // `names` one inside the other under `base`.
    Folder(const fs::path& base, const std::vector<std::string>& names)
    {
        m_fd = ::open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        for (const std::string& name : names) {
            EXPECT_EQ(::mkdirat(m_fd, name.c_str(), 0755), 0) << name.size();
            const int inner = ::openat(m_fd, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            ::close(m_fd);
            m_fd = inner;
            m_length += 1 + name.size();
        }
        m_length += base.native().size();
    }
    ~Folder() { ::close(m_fd); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    [[nodiscard]] int fd() const { return m_fd; }
    [[nodiscard]] std::size_t length() const { return m_length; }

    // The bytes of the file `name` in it; "absent" when there is none.
    [[nodiscard]] std::string Read(const char* name) const
    {
        const int file = ::openat(m_fd, name, O_RDONLY | O_CLOEXEC);
        if (file < 0)
            return "absent";
        std::string bytes;
        char block[4096];
        for (ssize_t n; (n = ::read(file, block, sizeof block)) > 0;)
            bytes.append(block, static_cast<std::size_t>(n));
        ::close(file);
        return bytes;
    }
    // A copy of the probe in it, under `name`.
    void CopyProbe(const char* name) const
    {
        const int from = ::open(NUMORA_PROBE, O_RDONLY | O_CLOEXEC);
        const int to = ::openat(m_fd, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
        ASSERT_GE(from, 0);
        ASSERT_GE(to, 0);
        char block[65536];
        for (ssize_t n; (n = ::read(from, block, sizeof block)) > 0;)
            ASSERT_EQ(::write(to, block, static_cast<std::size_t>(n)), n);
        ::close(from);
        ASSERT_EQ(::close(to), 0);
    }

private:
    int m_fd = -1;
    std::size_t m_length = 0;
};

// How the program is started: by its full path from elsewhere, as "./Numora"
// from inside its folder, or found through PATH from inside it.
enum class Start { FullPath, FromInside, ThroughPath };

struct ProbeRun {
    std::string output;
    int status = -1;
};

// Starts the probe of `edition` in `folder`; with `between`, waits for the
// window and runs `between` before REGISTRA is pressed.
template <class Between>
ProbeRun RunProbe(const Folder& folder, const fs::path& folderPath, const Edition& edition, Start start,
                  Between&& between, bool wait)
{
    int out[2], in[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0)
        return {};
    const std::string full = (folderPath / edition.program).native();
    const std::string inside = std::string("./") + edition.program;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(in[0], STDIN_FILENO);
        if (start != Start::FullPath && ::fchdir(folder.fd()) != 0)
            ::_exit(126);
        if (start == Start::FullPath)
            ::execl(full.c_str(), full.c_str(), edition.probe, wait ? "wait" : nullptr, nullptr);
        else if (start == Start::FromInside)
            ::execl(inside.c_str(), inside.c_str(), edition.probe, wait ? "wait" : nullptr, nullptr);
        else {
            ::setenv("PATH", ".", 1);
            ::execlp(edition.program, edition.program, edition.probe, wait ? "wait" : nullptr, nullptr);
        }
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(in[0]);
    ProbeRun run;
    char block[4096];
    const auto readUntil = [&](const std::string& mark) {
        for (ssize_t n; run.output.find(mark) == std::string::npos && (n = ::read(out[0], block, sizeof block)) > 0;)
            run.output.append(block, static_cast<std::size_t>(n));
    };
    if (wait) {
        readUntil("READY\n");
        between();
        (void)!::write(in[1], "\n", 1);
    }
    ::close(in[1]);
    readUntil("\x01");  // to the end
    ::close(out[0]);
    ::waitpid(pid, &run.status, 0);
    return run;
}

// Everything in the folder `fd`, however deep, by descriptors: a path to
// the deepest files would be longer than the system takes.
void EmptyFolder(int fd)
{
    DIR* folder = ::fdopendir(::dup(fd));
    if (folder == nullptr)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(folder))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            names.push_back(entry->d_name);
    ::closedir(folder);
    for (const std::string& name : names) {
        if (::unlinkat(fd, name.c_str(), 0) == 0)
            continue;
        const int inner = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (inner >= 0) {
            EmptyFolder(inner);
            ::close(inner);
        }
        (void)::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    }
}

std::string Repeated(char c, std::size_t n)
{
    return std::string(n, c);
}

// A record of 3 x 500 on 21/03/2021 at 09:05, as `edition` writes it.
bool HoldsTheRecord(const std::string& archive, const Edition& edition)
{
    return archive.rfind("21/03/2021;09:05;", 0) == 0 && archive.find(edition.total) != std::string::npos &&
           archive.size() > 2 && archive.compare(archive.size() - 2, 2, "\r\n") == 0 &&
           archive.find("\r\n") == archive.size() - 2;
}

struct FolderCase {
    const char* what;
    std::vector<std::string> names;  // under the test's folder, one inside the other
    Start start;
    const char* renamedTo;    // the innermost folder's new name while the program runs, or null
    bool lands;               // the count lands beside the program; otherwise it is refused
    const char* shownFolder;  // how the basic edition's confirmation names the folder's last name
};

TEST(ProgramFolderTest, TheCountLandsBesideTheProgramOrIsRefusedAndTold)
{
    const std::vector<std::string> deep(21, Repeated('c', 200));  // 4221 bytes and more
    const FolderCase cases[] = {
        // Unpacked from a zip made on Windows: a Latin-1 byte, shown as U+FFFD.
        {"a Latin-1 byte", {"caff\xE8"}, Start::FullPath, nullptr, true, "caff\xEF\xBF\xBD/"},
        {"beyond Latin-1",
         {"Cassa \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC"},
         Start::FullPath,
         nullptr,
         true,
         "Cassa \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC/"},
        {"over 4096 bytes, started from inside", deep, Start::FromInside, nullptr, true, "/"},
        {"renamed while it runs", {"Cassa"}, Start::FullPath, "Cassa spostata", true, "Cassa spostata/"},
        // Nothing names the folder: neither the system (too long a path) nor
        // the start (a name found through PATH).
        {"over 4096 bytes, found through PATH", deep, Start::ThroughPath, nullptr, false, nullptr},
    };
    for (const FolderCase& c : cases) {
        for (const Edition& edition : kEditions) {
            SCOPED_TRACE(std::string(c.what) + ", " + edition.program);
            const numora_test::TempDir dir;
            struct Emptied {
                const fs::path& path;
                ~Emptied()
                {
                    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                    EmptyFolder(fd);
                    ::close(fd);
                }
            } emptied{dir.path()};
            const Folder folder(dir.path(), c.names);
            if (c.names.size() > 1) {
                ASSERT_GT(folder.length(), 4096u);
            }
            folder.CopyProbe(edition.program);
            fs::path folderPath = dir.path();
            for (const std::string& name : c.names)
                folderPath /= name;
            const fs::path atRoot = fs::path("/") / edition.archive;
            const bool rootHadOne = fs::exists(atRoot);
            const ProbeRun run = RunProbe(
                folder, folderPath, edition, c.start,
                [&] { EXPECT_EQ(::rename(folderPath.c_str(), (dir.path() / c.renamedTo).c_str()), 0); },
                c.renamedTo != nullptr);
            ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
            const std::string archive = folder.Read(edition.archive);
            if (c.renamedTo) {
                EXPECT_FALSE(fs::exists(folderPath)) << "a folder was made in the old one's place";
            }
            if (!rootHadOne) {
                EXPECT_FALSE(fs::exists(atRoot)) << "recorded at the disk's root";
            }
            if (c.lands) {
                EXPECT_TRUE(HoldsTheRecord(archive, edition)) << archive;
                if (std::string(edition.probe) == "raziz") {
                    const std::string shown = std::string(c.shownFolder) + edition.archive;
                    EXPECT_NE(run.output.find("BOX Registrato: 1500.00 in data: 21/03/2021 09:05 /"), std::string::npos)
                        << run.output;
                    EXPECT_NE(run.output.find(shown + "\n"), std::string::npos) << run.output;
                } else {
                    EXPECT_EQ(run.output.find("BOX"), std::string::npos) << run.output;
                    EXPECT_NE(run.output.find("COUNT \n"), std::string::npos) << "the sheet was not cleared";
                }
            } else {
                EXPECT_EQ(archive, "absent");
                EXPECT_NE(run.output.find("BOX Conteggio NON registrato: il sistema non dice in quale cartella si "
                                          "trova il programma"),
                          std::string::npos)
                    << run.output;
                EXPECT_NE(run.output.find("COUNT 3\n"), std::string::npos) << "the count went: " << run.output;
            }
        }
    }
}

}  // namespace
