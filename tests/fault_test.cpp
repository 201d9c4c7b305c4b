// The archive and the report on a disk that fills up, a read-only folder and
// the archive seen under another mount: a record is written whole or not at
// all, and a report never lands on the archive.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "archive/archive_file.h"
#include "archive/report.h"
#include "editions/numora/numora_rules.h"
#include "tests/mounts.h"
#include "tests/required.h"
#include "tests/test_files.h"

namespace archive {
namespace {

namespace fs = std::filesystem;
using numora_test::FillDisk;
using numora_test::Mount;
using numora_test::ReadBytes;
using numora_test::TempDir;
using numora_test::WriteBytes;

constexpr std::size_t kPage = 4096;
const std::string kRecord = "21/03/2021;09:05;12,50;20,00;7,50;12,50;12,50;caff\xE8;\r\n";

// Whole records of the archive's kind filling `size` bytes, the last one
// stretched by its note, ended by `tail` (a torn line, or nothing).
std::string ArchiveOf(std::size_t size, const std::string& tail)
{
    const std::string head = "21/03/2021;18:30;;;;;1.234,50;";
    std::string bytes;
    while (bytes.size() + 200 + tail.size() < size)
        bytes += kRecord;
    bytes += head + std::string(size - bytes.size() - head.size() - 3 - tail.size(), 'n') + ";\r\n" + tail;
    return bytes;
}

struct FullDiskCase {
    const char* what;
    std::size_t free;  // bytes left in the archive's last page when the disk is full
    std::string tail;
};

TEST(DiskFullTest, AppendWritesTheWholeRecordOrNothing)
{
    const FullDiskCase cases[] = {
        {"no byte left", 0, ""},
        {"room for part of the record", 10, ""},
        {"room for all but the line end", kRecord.size() - 1, ""},
        {"room for the torn line's end only", 2, "21/03/2021;09"},
        {"room for the torn line's end and part of the record", 12, "21/03/2021;09"},
    };
    for (const FullDiskCase& c : cases) {
        TempDir dir;
        Mount disk;
        if (!disk.SmallDisk(dir.path(), 8))
            NUMORA_SKIP_OUTSIDE_CI(disk.why << ": a full disk cannot be made here");
        const fs::path archive = dir / "ArchivioNumora.csv";
        const std::string before = ArchiveOf(2 * kPage - c.free, c.tail);
        WriteBytes(archive, before);
        FillDisk(dir / "filler");

        const FileStatus st = AppendLine(archive, kRecord);
        EXPECT_FALSE(st.ok()) << c.what;
        EXPECT_EQ(st.error, std::errc::no_space_on_device) << c.what << ": " << st.error.message();
        // A torn line's piece that cannot be kept aside stops the record
        // before the archive is touched.
        EXPECT_EQ(st.path, archive) << c.what;
        EXPECT_EQ(st.failure, c.tail.empty() ? FileStatus::Failure::Write : FileStatus::Failure::KeptTails) << c.what;
        EXPECT_EQ(ReadBytes(archive), before) << c.what << ": a failed append changed the archive";

        // Room again: the same record goes in whole, on a line of its own,
        // and the torn line's piece to the kept tails.
        fs::remove(dir / "filler");
        ASSERT_TRUE(AppendLine(archive, kRecord).ok()) << c.what;
        EXPECT_EQ(ReadBytes(archive), before.substr(0, before.size() - c.tail.size()) + kRecord) << c.what;
        if (!c.tail.empty()) {
            EXPECT_EQ(ReadBytes(KeptTailsPath(archive)), c.tail + "\r\n") << c.what;
        }
    }
}

TEST(DiskFullTest, ReportThatDoesNotFitLeavesNoFile)
{
    TempDir dir;
    Mount disk;
    if (!disk.SmallDisk(dir.path(), 8))
        NUMORA_SKIP_OUTSIDE_CI(disk.why << ": a full disk cannot be made here");
    // A report somewhat larger than the archive it is made of cannot fit
    // beside it on a disk the archive half fills.
    const fs::path archive = dir / "ArchivioNumora.csv";
    std::string records;
    while (records.size() < 4 * kPage)
        records += kRecord;
    WriteBytes(archive, records);
    for (const ReportKind kind : {ReportKind::Html, ReportKind::Csv}) {
        const fs::path out = dir / "report";
        const FileStatus st = WriteReport(archive, out, kind, numora::kReport, {u"21/03/2021", u"09:05", u""});
        EXPECT_FALSE(st.ok());
        EXPECT_EQ(st.error, std::errc::no_space_on_device) << st.error.message();
        EXPECT_FALSE(fs::exists(out)) << "a partial report was left";
        EXPECT_EQ(ReadBytes(archive), records);
    }
}

TEST(ReadOnlyFolderTest, NothingIsWrittenAndTheArchiveStays)
{
    TempDir dir;
    const fs::path folder = dir / "till";
    fs::create_directory(folder);
    const fs::path archive = folder / "ArchivioNumora.csv";
    WriteBytes(archive, kRecord + "torn");
    Mount readOnly;
    if (!readOnly.ReadOnly(folder))
        NUMORA_SKIP_OUTSIDE_CI(readOnly.why << ": a read-only folder cannot be made here");

    const FileStatus appended = AppendLine(archive, kRecord);
    EXPECT_EQ(appended.error, std::errc::read_only_file_system) << appended.error.message();
    const FileStatus created = AppendLine(folder / "ArchivioNuovo.csv", kRecord);
    EXPECT_EQ(created.error, std::errc::read_only_file_system) << created.error.message();
    EXPECT_FALSE(fs::exists(folder / "ArchivioNuovo.csv"));
    const FileStatus report =
        WriteReport(archive, folder / "report.html", ReportKind::Html, numora::kReport, {u"", u"", u""});
    EXPECT_EQ(report.error, std::errc::read_only_file_system) << report.error.message();
    EXPECT_EQ(ReadBytes(archive), kRecord + "torn");

    // A report elsewhere still reads a read-only archive whole.
    ASSERT_TRUE(WriteReport(archive, dir / "report.csv", ReportKind::Csv, numora::kReport, {u"", u"", u""}).ok());
    EXPECT_NE(ReadBytes(dir / "report.csv").find("21/03/2021;09:05;12,50;12,50;12,50;caff\xE8;"), std::string::npos);
}

TEST(ArchiveUnderAnotherMountTest, IsNeverTheReport)
{
    // The till's folder seen again under another name: the same archive,
    // existing or about to be created, is refused as the report.
    for (const bool exists : {true, false}) {
        TempDir dir;
        fs::create_directory(dir / "till");
        fs::create_directory(dir / "alias");
        const fs::path archive = dir / "till" / "ArchivioNumora.csv";
        if (exists)
            WriteBytes(archive, kRecord);
        Mount alias;
        if (!alias.Bind(dir / "till", dir / "alias"))
            NUMORA_SKIP_OUTSIDE_CI(alias.why << ": a second name for a folder cannot be made here");

        for (const ReportKind kind : {ReportKind::Html, ReportKind::Csv}) {
            const FileStatus st =
                WriteReport(archive, dir / "alias" / "ArchivioNumora.csv", kind, numora::kReport, {u"", u"", u""});
            EXPECT_EQ(st.failure, FileStatus::Failure::IsArchive) << (exists ? "existing" : "new") << " archive";
            if (exists)
                EXPECT_EQ(ReadBytes(archive), kRecord);
            else
                EXPECT_FALSE(fs::exists(archive) && fs::file_size(archive) != 0) << "the new archive holds a report";
        }
    }
}

}  // namespace
}  // namespace archive
