// An append whose record cannot be synced is cut back; when the cut-back
// fails too, the message says the archive's last line may be incomplete. A
// new archive's folder is synced too, so its name survives a power cut. On
// a folder that keeps no locks a failed append is never cut back, and what
// it left is dealt with at the next append.
// The faults are injected, and the folders synced noted, by this program's
// own fsync, ftruncate, write and fcntl, which the archive code calls in
// place of the C library's.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/archive_lines.h"
#include "archive/archive_file.h"
#include "dialog/messages.h"
#include "tests/test_files.h"

namespace {

bool failSync = false, failCut = false, failFolderSync = false;
int refuseLocks = 0;  // the error every lock gets, or 0 for none
// Bytes the next writes to regular files may still take before the disk is
// full; negative for no limit.
long writable = -1;
std::vector<ino_t> foldersSynced;

bool RegularFile(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

extern "C" int fsync(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        foldersSynced.push_back(st.st_ino);
        if (failFolderSync) {
            errno = EIO;
            return -1;
        }
    }
    if (failSync) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(syscall(SYS_fsync, fd));
}

extern "C" int ftruncate(int fd, off_t length)
{
    if (failCut) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(syscall(SYS_ftruncate, fd, length));
}

// As a file system without locks answers: NFS without its lock service, an
// SMB mount without byte-range locks.
extern "C" int fcntl(int fd, int cmd, ...)
{
    va_list args;
    va_start(args, cmd);
    void* const arg = va_arg(args, void*);
    va_end(args);
    if (refuseLocks && (cmd == F_OFD_SETLK || cmd == F_OFD_SETLKW || cmd == F_SETLK || cmd == F_SETLKW)) {
        errno = refuseLocks;
        return -1;
    }
    return static_cast<int>(syscall(SYS_fcntl, fd, cmd, arg));
}

extern "C" ssize_t write(int fd, const void* bytes, size_t size)
{
    if (writable >= 0 && RegularFile(fd)) {
        if (writable == 0) {
            errno = ENOSPC;
            return -1;
        }
        size = std::min(size, static_cast<size_t>(writable));
        writable -= static_cast<long>(size);
    }
    return syscall(SYS_write, fd, bytes, size);
}

namespace {

using numora_test::ReadBytes;

struct CutBack {
    const char* what;
    bool cutFails;
    const char* left;  // the archive afterwards
    bool told;         // the message speaks of an incomplete last line
};

TEST(CutBackTest, AFailedCutBackIsTold)
{
    const std::string older = "20/03/2021;18:30;;;;;1.234,50;chiusura;\r\n";
    const std::string record = "21/03/2021;09:05;;;;;5,00;;\r\n";
    const CutBack cases[] = {
        {"the record cut off again", false, "", false},
        {"the cut-back fails too", true, "21/03/2021;09:05;;;;;5,00;;\r\n", true},
    };
    for (const CutBack& c : cases) {
        SCOPED_TRACE(c.what);
        numora_test::TempDir dir;
        const std::filesystem::path archive = dir.path() / "ArchivioNumora.csv";
        numora_test::WriteBytes(archive, older);
        failSync = true;
        failCut = c.cutFails;
        const archive::FileStatus status = archive::AppendLine(archive, record);
        failSync = failCut = false;

        EXPECT_FALSE(status.ok());
        EXPECT_EQ(status.torn, c.told);
        EXPECT_EQ(ReadBytes(archive), older + c.left);
        const std::u16string text = dialog::RecordFailedText(status);
        EXPECT_EQ(text.find(u"la prossima registrazione la mette da parte") != std::u16string::npos, c.told);
        EXPECT_NE(text.find(archive.u16string()), std::u16string::npos) << "the file is named";
    }
}

TEST(FolderSyncTest, ANewArchivesFolderIsSynced)
{
    numora_test::TempDir dir;
    const std::filesystem::path archive = dir.path() / "ArchivioNumora.csv";
    const std::string record = "21/03/2021;09:05;;;;;5,00;;\r\n";
    struct stat folder {};
    ASSERT_EQ(::stat(dir.path().c_str(), &folder), 0);
    const std::vector<ino_t> once{folder.st_ino};

    // A report's first reading makes the archive, and its name durable.
    foldersSynced.clear();
    ASSERT_TRUE(archive::ReadArchive(archive, [](const archive::LineFields&) {}).ok());
    EXPECT_EQ(foldersSynced, once) << "the archive a report made";

    // Its folder's sync fails: the archive stays, empty, and the count is
    // not called recorded.
    failFolderSync = true;
    const archive::FileStatus failed = archive::AppendLine(archive, record);
    failFolderSync = false;
    EXPECT_EQ(failed.failure, archive::FileStatus::Failure::Sync);
    EXPECT_EQ(ReadBytes(archive), "");

    // Tried again at the next append, whoever made the file.
    foldersSynced.clear();
    ASSERT_TRUE(archive::AppendLine(archive, record).ok());
    EXPECT_EQ(foldersSynced, once) << "the first record's archive, once";
    foldersSynced.clear();
    ASSERT_TRUE(archive::AppendLine(archive, record).ok());
    EXPECT_TRUE(foldersSynced.empty()) << "an archive with records needs no folder sync";
    EXPECT_EQ(ReadBytes(archive), record + record);
}

// A disk that fills up in the middle of a record. Held, the archive is cut
// back to what it was; on a folder without locks it is not, since its end
// may be another till's record by then, and the next append ends the piece
// on a line of its own, never cutting, and keeps a copy in the kept tails.
TEST(NoLockTest, AFailedAppendIsCutBackOnlyWhereTheArchiveIsHeld)
{
    const std::string older = "20/03/2021;18:30;;;;;1.234,50;chiusura;\r\n";
    const std::string record = "21/03/2021;09:05;;;;;5,00;;\r\n";
    const std::string next = "21/03/2021;09:30;;;;;7,00;;\r\n";
    const std::string piece = record.substr(0, 12);
    struct Case {
        const char* what;
        int lockError;  // what the folder answers a lock, 0 when it keeps them
        std::string afterFailure;
        std::string afterNext;
        std::string kept;  // in the kept tails after the next append
    };
    const Case cases[] = {
        {"held", 0, older, older + next, "<missing>"},
        {"no lock service", ENOLCK, older + piece, older + piece + "\r\n" + next, piece + "\r\n"},
        {"no lock support at all", ENOSYS, older + piece, older + piece + "\r\n" + next, piece + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        numora_test::TempDir dir;
        const std::filesystem::path archive = dir.path() / "ArchivioNumora.csv";
        numora_test::WriteBytes(archive, older);
        refuseLocks = c.lockError;
        writable = static_cast<long>(piece.size());
        const archive::FileStatus failed = archive::AppendLine(archive, record);
        writable = -1;
        EXPECT_EQ(failed.failure, archive::FileStatus::Failure::Write);
        EXPECT_EQ(failed.torn, c.lockError != 0) << "the message says part of the count may be left";
        EXPECT_EQ(ReadBytes(archive), c.afterFailure);

        EXPECT_TRUE(archive::AppendLine(archive, next).ok());
        refuseLocks = 0;
        EXPECT_EQ(ReadBytes(archive), c.afterNext);
        const std::filesystem::path kept = dir.path() / "ArchivioNumora-interrotte.csv";
        EXPECT_EQ(std::filesystem::exists(kept) ? ReadBytes(kept) : "<missing>", c.kept);
    }
}

}  // namespace
