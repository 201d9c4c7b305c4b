// An append whose record cannot be synced is cut back; when the cut-back
// fails too, the message says the archive's last line may be incomplete. A
// new archive's folder is synced too, so its name survives a power cut.
// The faults are injected, and the folders synced noted, by this program's
// own fsync and ftruncate, which the archive code calls in place of the C
// library's.
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/archive_file.h"
#include "dialog/messages.h"
#include "tests/test_files.h"

namespace {

bool failSync = false, failCut = false, failFolderSync = false;
std::vector<ino_t> foldersSynced;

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
        EXPECT_EQ(text.find(u"potrebbe essere incompleta") != std::u16string::npos, c.told);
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

    // Its folder's sync fails: the archive stays, empty, and the count is
    // not called recorded.
    failFolderSync = true;
    const archive::FileStatus failed = archive::AppendLine(archive, record);
    failFolderSync = false;
    EXPECT_EQ(failed.failure, archive::FileStatus::Failure::Sync);
    EXPECT_EQ(ReadBytes(archive), "");
    std::filesystem::remove(archive);

    foldersSynced.clear();
    ASSERT_TRUE(archive::AppendLine(archive, record).ok());
    EXPECT_EQ(foldersSynced, std::vector<ino_t>{folder.st_ino}) << "the new archive's folder, once";
    foldersSynced.clear();
    ASSERT_TRUE(archive::AppendLine(archive, record).ok());
    EXPECT_TRUE(foldersSynced.empty()) << "an archive that was there already needs no folder sync";
    EXPECT_EQ(ReadBytes(archive), record + record);
}

}  // namespace
