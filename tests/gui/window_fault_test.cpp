// The three windows when the machine says no: the archive's folder is a
// file, read-only, or on a disk that fills up mid-record; the archive or the
// report is a device or a FIFO; the kept tails cannot be written; the
// report cannot be written or is the
// archive under another name; the archive cannot be deleted. Each time the
// user is told what and why, and no count is lost: the archive is as it was
// or one whole record longer, and a count that was not recorded stays on
// the sheet for another try.
#include <sys/stat.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "editions_under_test.h"
#include "fake_world.h"
#include "sheet_driver.h"
#include "tests/mounts.h"
#include "tests/required.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;
using numora_test::FillDisk;
using numora_test::Mount;
using numora_test::ReadBytes;
using numora_test::TempDir;
using numora_test::WriteBytes;

// Puts the working folder back when a case has moved it.
class WorkingFolder {
public:
    WorkingFolder() : m_home(fs::current_path()) {}
    ~WorkingFolder() { fs::current_path(m_home); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    fs::path m_home;
};

// Unit for sizing archives against small disks: 2 * kPage - 10 bytes leave ten bytes free in the
// second page.
constexpr std::size_t kPage = 4096;
// A complete record of 41 bytes, ending in the ";\r\n" that a whole line has.
const std::string kOlder = "20/03/2021;18:30;;;;;1.234,50;chiusura;\r\n";

// Older records filling `size` bytes, the last one stretched to fit.
std::string OlderRecords(std::size_t size)
{
    std::string bytes;
    // Stops with 42 to 82 bytes still to fill, provided `size` is more than two records. The
    // closing line needs 29 bytes besides its padding, so the unsigned subtraction below cannot
    // wrap. For 8182 bytes, 198 records take 8118 and leave 64.
    while (bytes.size() + 2 * kOlder.size() < size)
        bytes += kOlder;
    const std::string head = "20/03/2021;18:30;;;;;1,00;";
    // The 3 is the length of ";\r\n". With 64 bytes left, the padding is 64 - 26 - 3 = 35 letters
    // in the note field.
    return bytes + head + std::string(size - bytes.size() - head.size() - 3, 'n') + ";\r\n";
}

class WindowFaultTest : public EditionWindowTest {
public:
    // Three notes of 50 on the sheet.
    void CountThreeFifties()
    {
        Type("count50", QStringLiteral("3"));
        // The editions write the total differently, so the expected text comes from the parameter.
        // A failed ASSERT here leaves this helper, not the calling test.
        ASSERT_EQ(Text("total"), GetParam().total);
    }
    // Compares both the count and the total, so a sheet that was only partly cleared counts as
    // neither kept nor cleared.
    bool SheetKept() const { return Text("count50") == QStringLiteral("3") && Text("total") == GetParam().total; }
    bool SheetCleared() const { return Text("count50").isEmpty() && Text("total").isEmpty(); }
    bool RegistraOn() const { return Button("registra")->isEnabled(); }

    // The one message shown since the window opened names `file` and says `why`.
    void ExpectToldOnce(const fs::path& file, const QString& why) const
    {
        ASSERT_EQ(Texts(world).size(), 1) << Texts(world).join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(Captions(world)[0], QStringLiteral("ATTENZIONE!!"));
        EXPECT_TRUE(Texts(world)[0].contains(QString::fromStdString(file.string()))) << Texts(world)[0].toStdString();
        EXPECT_TRUE(Texts(world)[0].contains(why))
            << Texts(world)[0].toStdString() << " does not say " << why.toStdString();
    }
};

// ---------------------------------------------------------------------------
// The record cannot be written

// A way for the archive to refuse a record. `Make` sets it up in `folder`
// (where the program file is) and returns the archive's bytes before the
// click, or why it cannot be made here; `clear`, when set, takes the fault
// away again.
struct RecordFault {
    // Names the case in failure traces and in the list of skipped cases.
    const char* what;
    QString reason;  // what the message says about it
    std::function<std::optional<std::string>(const fs::path& folder, std::string& skip, std::function<void()>& clear)>
        make;
};

TEST_P(WindowFaultTest, RecordThatCannotBeWrittenIsToldAndTheCountStays)
{
    const Edition& edition = GetParam();
    std::vector<std::string> skipped;
    std::unique_ptr<Mount> mount;
    const RecordFault faults[] = {
        {"the program's folder is a file", QStringLiteral("la cartella non esiste"),
         [&](const fs::path& folder, std::string&, std::function<void()>&) -> std::optional<std::string> {
             WriteBytes(folder, "not a folder");
             return std::nullopt;
         }},
        // Whatever stands in the archive's place, the click comes back at once.
        {"a folder in the archive's place", QStringLiteral("al suo posto c'\u00e8 una cartella"),
         [&](const fs::path& folder, std::string&, std::function<void()>&) -> std::optional<std::string> {
             fs::create_directories(folder / edition.archive);
             return std::nullopt;
         }},
        {"the archive is a link to itself", QStringLiteral("troppi collegamenti nel percorso"),
         [&](const fs::path& folder, std::string&, std::function<void()>&) -> std::optional<std::string> {
             fs::create_directory(folder);
             fs::create_symlink(edition.archive, folder / edition.archive);
             return std::nullopt;
         }},
        {"the archive is a link into a missing folder", QStringLiteral("la cartella non esiste"),
         [&](const fs::path& folder, std::string&, std::function<void()>&) -> std::optional<std::string> {
             fs::create_directory(folder);
             fs::create_symlink(dir / "unplugged" / edition.archive, folder / edition.archive);
             return std::nullopt;
         }},
        {"the archive leads to a device", QStringLiteral("non \u00e8 un file"),
         [&](const fs::path& folder, std::string&, std::function<void()>&) -> std::optional<std::string> {
             fs::create_directory(folder);
             fs::create_symlink("/dev/null", folder / edition.archive);
             return std::nullopt;
         }},
        {"a FIFO in the archive's place, read by no one", QStringLiteral("non \u00e8 un file"),
         [&](const fs::path& folder, std::string&, std::function<void()>&) -> std::optional<std::string> {
             fs::create_directory(folder);
             EXPECT_EQ(::mkfifo((folder / edition.archive).c_str(), 0600), 0);
             return std::nullopt;
         }},
        {"the kept tails cannot be written: a folder in their place", QStringLiteral("un conteggio interrotto"),
         [&](const fs::path& folder, std::string&, std::function<void()>& clear) -> std::optional<std::string> {
             fs::create_directory(folder);
             const std::string before = kOlder + "20/03/2021;18";
             WriteBytes(folder / edition.archive, before);
             const fs::path kept = archive::KeptTailsPath(folder / edition.archive);
             fs::create_directory(kept);
             clear = [kept] { fs::remove(kept); };
             return before;
         }},
        {"the disk fills up in the middle of the record", QStringLiteral("disco pieno"),
         [&](const fs::path& folder, std::string& skip, std::function<void()>& clear) -> std::optional<std::string> {
             fs::create_directory(folder);
             mount = std::make_unique<Mount>();
             if (!mount->SmallDisk(folder, 8)) {
                 skip = mount->why;
                 return std::nullopt;
             }
             // Ten bytes left: a record begins to fit, then the disk is full.
             const std::string before = OlderRecords(2 * kPage - 10);
             WriteBytes(folder / edition.archive, before);
             FillDisk(folder / "filler");
             clear = [folder] { fs::remove(folder / "filler"); };
             return before;
         }},
        {"the folder is read-only", QStringLiteral("sola lettura"),
         [&](const fs::path& folder, std::string& skip, std::function<void()>& clear) -> std::optional<std::string> {
             fs::create_directory(folder);
             const std::string before = kOlder + "20/03/2021;18";  // and a torn line
             WriteBytes(folder / edition.archive, before);
             mount = std::make_unique<Mount>();
             if (!mount->ReadOnly(folder))
                 skip = mount->why;
             clear = [&mount] { mount.reset(); };
             return before;
         }},
    };

    for (const RecordFault& fault : faults) {
        SCOPED_TRACE(fault.what);
        const fs::path folder = dir / "till";
        std::string skip;
        std::function<void()> clear;
        const std::optional<std::string> before = fault.make(folder, skip, clear);
        if (!skip.empty()) {
            skipped.push_back(std::string(fault.what) + ": " + skip);
            mount.reset();
            fs::remove_all(folder);
            continue;
        }
        Open(folder);
        const fs::path archive = folder / edition.archive;
        CountThreeFifties();
        world.savePath = std::nullopt;
        Click("registra");

        ExpectToldOnce(archive, fault.reason);
        EXPECT_FALSE(Texts(world).value(0).contains(QStringLiteral("Registrato"))) << "told it was recorded";
        EXPECT_TRUE(ProposedNames(world).isEmpty()) << "a report after a count that was not recorded";
        EXPECT_TRUE(Opened(world).isEmpty());
        EXPECT_TRUE(SheetKept()) << "the count left the sheet";
        EXPECT_TRUE(RegistraOn()) << "the user cannot try again";
        // Not recorded means unchanged: "Resto" stays off as the count left
        // it, and REGISTRA keeps the focus the click gave it.
        if (edition.till) {
            EXPECT_FALSE(Button("resto")->isEnabled()) << "Resto came on";
            EXPECT_EQ(QApplication::focusWidget(), Button("registra"));
        }
        if (before) {
            EXPECT_EQ(ReadBytes(archive), *before) << "the archive changed";
        }

        if (clear) {
            // The fault is gone: the same click now records the count whole.
            clear();
            world.boxes.clear();
            Click("registra");
            // A record's beginning at the archive's end is moved to the kept
            // tails first.
            // tails first, and the user is told where it went.
            const std::size_t lines = before->rfind('\n') + 1;
            const bool interrupted = lines < before->size();
            EXPECT_EQ(ReadBytes(archive), before->substr(0, lines) + edition.record);
            const fs::path kept = archive::KeptTailsPath(archive);
            if (interrupted) {
                EXPECT_EQ(ReadBytes(kept), before->substr(lines) + "\r\n");
                ASSERT_GE(Texts(world).size(), 1);
                EXPECT_TRUE(
                    Texts(world)[0].startsWith(QStringLiteral("Alla fine del file archivio c'era un conteggio")));
                EXPECT_TRUE(Texts(world)[0].contains(QString::fromStdString(kept.string()))) << "names its file";
            }
            EXPECT_EQ(edition.till ? SheetCleared() : SheetKept(), true);
            if (!edition.till) {
                ASSERT_EQ(Texts(world).size(), interrupted ? 2 : 1);
                EXPECT_TRUE(Texts(world).back().startsWith(QStringLiteral("Registrato: 150.00")));
            } else {
                EXPECT_EQ(Texts(world).size(), interrupted ? 1 : 0) << "told more than once";
            }
        }
        Close();
        mount.reset();
        fs::remove_all(folder);
    }
    if (!skipped.empty())
        NUMORA_SKIP_OUTSIDE_CI("not run here: " << testing::PrintToString(skipped));
}

// Runs for all three editions, since recording is common to them; the report tests further down
// leave out kRaziz.
INSTANTIATE_TEST_SUITE_P(Editions, WindowFaultTest, testing::Values(kNumora, kOrvanta, kRaziz), EditionName);

// ---------------------------------------------------------------------------
// The report, in the editions that make one

class TillFaultTest : public WindowFaultTest {};

// A way for the report's target to refuse it while the archive stays writable. The caller owns
// `mount`, so the fault lasts until the caller resets it.
struct ReportFault {
    const char* what;
    QString reason;
    // Makes the report's target in `dir`, returns its path; `skip` says why not.
    std::function<fs::path(const fs::path& dir, std::unique_ptr<Mount>& mount, std::string& skip)> make;
};

TEST_P(TillFaultTest, ReportThatCannotBeWrittenIsToldAndNotOpened)
{
    const Edition& edition = GetParam();
    std::vector<std::string> skipped;
    const ReportFault faults[] = {
        {"a folder in the report's place", QStringLiteral("cartella"),
         [](const fs::path& dir, std::unique_ptr<Mount>&, std::string&) {
             fs::create_directory(dir / "report.html");
             return dir / "report.html";
         }},
        {"the report's folder is a file", QStringLiteral("la cartella non esiste"),
         [](const fs::path& dir, std::unique_ptr<Mount>&, std::string&) {
             WriteBytes(dir / "plain", "not a folder");
             return dir / "plain" / "report.html";
         }},
        // Chosen in the save dialog, neither blocks the window nor is written.
        {"the report leads to a device", QStringLiteral("non \u00e8 un file"),
         [](const fs::path& dir, std::unique_ptr<Mount>&, std::string&) {
             fs::create_symlink("/dev/null", dir / "null.csv");
             return dir / "null.csv";
         }},
        {"the report is a FIFO read by no one", QStringLiteral("non \u00e8 un file"),
         [](const fs::path& dir, std::unique_ptr<Mount>&, std::string&) {
             EXPECT_EQ(::mkfifo((dir / "pipe.csv").c_str(), 0600), 0);
             return dir / "pipe.csv";
         }},
        {"a read-only folder", QStringLiteral("sola lettura"),
         [](const fs::path& dir, std::unique_ptr<Mount>& mount, std::string& skip) {
             fs::create_directory(dir / "shelf");
             mount = std::make_unique<Mount>();
             if (!mount->ReadOnly(dir / "shelf"))
                 skip = mount->why;
             return dir / "shelf" / "report.html";
         }},
        {"a disk that fills up", QStringLiteral("disco pieno"),
         [](const fs::path& dir, std::unique_ptr<Mount>& mount, std::string& skip) {
             fs::create_directory(dir / "stick");
             mount = std::make_unique<Mount>();
             if (!mount->SmallDisk(dir / "stick", 2))
                 skip = mount->why;
             return dir / "stick" / "report.html";
         }},
    };

    for (const ReportFault& fault : faults) {
        SCOPED_TRACE(fault.what);
        const fs::path folder = dir / "till";
        fs::create_directory(folder);
        fs::create_directory(dir / "out");
        // More than two pages of older records: the report cannot fit on the small disk.
        const std::string before = OlderRecords(3 * kPage);
        WriteBytes(folder / edition.archive, before);
        std::unique_ptr<Mount> mount;
        std::string skip;
        const fs::path target = fault.make(dir / "out", mount, skip);
        if (!skip.empty()) {
            skipped.push_back(std::string(fault.what) + ": " + skip);
        } else {
            Open(folder);
            CountThreeFifties();
            world.savePath = U16(QString::fromStdString(target.string()));
            Click("registra");

            ExpectToldOnce(target, fault.reason);
            EXPECT_TRUE(Opened(world).isEmpty()) << "a report that was not written was opened";
            EXPECT_EQ(ReadBytes(folder / edition.archive), before + edition.record);
            EXPECT_TRUE(SheetCleared()) << "the count was recorded; the sheet is ready for the next";
            EXPECT_FALSE(fs::is_regular_file(target)) << "a partial report was left";
            Close();
        }
        mount.reset();
        fs::remove_all(folder);
        fs::remove_all(dir / "out");
    }
    if (!skipped.empty())
        NUMORA_SKIP_OUTSIDE_CI("not run here: " << testing::PrintToString(skipped));
}

// A name under which the archive is chosen as the report, from the till's
// folder and the folder around it; empty where it cannot be made here.
struct ArchiveAlias {
    // Combined with "after a record" or "no archive yet" in the trace, since each alias runs
    // twice.
    const char* what;
    std::function<fs::path(const fs::path& till, const fs::path& around, const fs::path& archive,
                           std::unique_ptr<Mount>& mount, std::string& skip)>
        make;
};

TEST_P(TillFaultTest, ArchiveUnderAnotherNameIsRefusedAsTheReport)
{
    const Edition& edition = GetParam();
    std::vector<std::string> skipped;
    const ArchiveAlias aliases[] = {
        {"a link to it",
         [](const fs::path&, const fs::path& around, const fs::path& archive, auto&, auto&) {
             fs::create_symlink(archive, around / "link.html");
             return around / "link.html";
         }},
        {"a link to a link to it",
         [](const fs::path&, const fs::path& around, const fs::path& archive, auto&, auto&) {
             fs::create_symlink(archive, around / "first.csv");
             fs::create_symlink(around / "first.csv", around / "second.html");
             return around / "second.html";
         }},
        {"its name alone, from its folder",
         [](const fs::path& till, const fs::path&, const fs::path& archive, auto&, auto&) {
             fs::current_path(till);
             return archive.filename();
         }},
        {"a relative path through another folder",
         [](const fs::path& till, const fs::path& around, const fs::path& archive, auto&, auto&) {
             fs::current_path(around);
             return fs::path("..") / till.filename() / "." / archive.filename();
         }},
        {"a link to its folder",
         [](const fs::path& till, const fs::path& around, const fs::path& archive, auto&, auto&) {
             fs::create_directory_symlink(till, around / "alias");
             return around / "alias" / archive.filename();
         }},
        {"its folder mounted a second time",
         [](const fs::path& till, const fs::path& around, const fs::path& archive, std::unique_ptr<Mount>& mount,
            std::string& skip) {
             fs::create_directory(around / "again");
             mount = std::make_unique<Mount>();
             if (!mount->Bind(till, around / "again"))
                 skip = mount->why;
             return around / "again" / archive.filename();
         }},
    };

    for (const ArchiveAlias& alias : aliases) {
        // Once as the report of a click that records, once as the first
        // report of a till whose archive is not there yet.
        for (const bool recording : {true, false}) {
            SCOPED_TRACE(std::string(alias.what) + (recording ? ", after a record" : ", no archive yet"));
            const WorkingFolder working;
            const fs::path till = dir / "till";
            const fs::path around = dir / "around";
            fs::create_directory(till);
            fs::create_directory(around);
            const fs::path archive = till / edition.archive;
            if (recording)
                WriteBytes(archive, kOlder);
            std::unique_ptr<Mount> mount;
            std::string skip;
            const fs::path name = alias.make(till, around, archive, mount, skip);
            if (!skip.empty()) {
                skipped.push_back(std::string(alias.what) + ": " + skip);
            } else {
                Open(till);
                if (recording)
                    CountThreeFifties();
                // Refused; the save dialog comes back and is cancelled.
                world.savePaths = {name.u16string(), std::nullopt};
                Click("registra");

                EXPECT_EQ(ProposedNames(world).size(), 2) << "the save dialog came back";
                ASSERT_EQ(Texts(world).size(), 1) << "nothing said";
                EXPECT_TRUE(Texts(world)[0].contains(QStringLiteral("archivio"))) << Texts(world)[0].toStdString();
                EXPECT_TRUE(Opened(world).isEmpty());
                if (recording) {
                    EXPECT_EQ(ReadBytes(archive), kOlder + edition.record);
                } else {
                    EXPECT_FALSE(fs::exists(archive) && fs::file_size(archive) != 0) << "the archive holds a report";
                }
                Close();
            }
            mount.reset();
            fs::remove_all(till);
            fs::remove_all(around);
        }
    }
    if (!skipped.empty())
        NUMORA_SKIP_OUTSIDE_CI("not run here: " << testing::PrintToString(skipped));
}

TEST_P(TillFaultTest, DeletionThatFailsIsToldAndTheArchiveStays)
{
    const Edition& edition = GetParam();
    const fs::path till = dir / "till";
    fs::create_directory(till);
    const fs::path archive = till / edition.archive;

    struct Refusal {
        const char* what;
        QString reason;
        bool needsMount;
    } const refusals[] = {
        {"a folder with files in the archive's place", QString(), false},
        {"the archive's folder is read-only", QStringLiteral("sola lettura"), true},
    };
    std::vector<std::string> skipped;
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        auto readOnly = std::make_unique<Mount>();
        if (refusal.needsMount) {
            WriteBytes(archive, kOlder);
            if (!readOnly->ReadOnly(till)) {
                skipped.push_back(std::string(refusal.what) + ": " + readOnly->why);
                readOnly.reset();
                fs::remove_all(archive);
                continue;
            }
        } else {
            fs::create_directory(archive);
            WriteBytes(archive / "inside", kOlder);
        }
        Open(till);
        Type("count5", QStringLiteral("1"));  // a count the deletion must not touch
        Hold(world, Qt::ShiftModifier);
        world.answer = dialog::Answer::Yes;
        Click("registra");

        ASSERT_EQ(Texts(world).size(), 2) << "the prompt, then what went wrong";
        EXPECT_TRUE(Texts(world)[0].startsWith(QStringLiteral("Cancellare il File Archivio Numora? ")));
        EXPECT_TRUE(Texts(world)[1].contains(QString::fromStdString(archive.string())))
            << Texts(world)[1].toStdString();
        EXPECT_TRUE(Texts(world)[1].contains(refusal.reason)) << Texts(world)[1].toStdString();
        if (refusal.needsMount) {
            EXPECT_EQ(ReadBytes(archive), kOlder);
        } else {
            EXPECT_EQ(ReadBytes(archive / "inside"), kOlder);
        }
        EXPECT_EQ(Text("count5"), QStringLiteral("1"));
        EXPECT_TRUE(ProposedNames(world).isEmpty()) << "no report after a deletion";
        Close();
        readOnly.reset();
        fs::remove_all(archive);
    }
    if (!skipped.empty())
        NUMORA_SKIP_OUTSIDE_CI("not run here: " << testing::PrintToString(skipped));
}

// The two editions whose click can end in a report.
INSTANTIATE_TEST_SUITE_P(Editions, TillFaultTest, testing::Values(kNumora, kOrvanta), EditionName);

}  // namespace
