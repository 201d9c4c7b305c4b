// The three windows when another till shares their folder: an archive that
// another process holds is waited for, and only when it stays held the user
// is told and the count stays; a report is never written over any edition's
// archive, and the save dialog comes back with what the user had chosen.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <string_view>

#include "editions_under_test.h"
#include "fake_world.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;
using numora_test::ReadBytes;
using numora_test::WriteBytes;

// Another till's process holding the archive with the lock the programs
// take, for `ms` milliseconds, then appending `record` as it lets go:
// started, and holding it, once constructed.
class OtherTill {
public:
    OtherTill(const fs::path& archive, long ms, std::string_view record = {})
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only what is safe between fork and exit in a threaded program.
            const int fd = ::open(archive.c_str(), O_RDWR | O_APPEND);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            const char said = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 'h' : 'x';
            (void)::write(ready[1], &said, 1);
            const timespec hold{ms / 1000, (ms % 1000) * 1000000};
            ::nanosleep(&hold, nullptr);
            (void)::write(fd, record.data(), record.size());
            ::_exit(0);
        }
        ::close(ready[1]);
        char said = 0;
        m_holding = ::read(ready[0], &said, 1) == 1 && said == 'h';
        ::close(ready[0]);
    }
    ~OtherTill() { Gone(); }
    OtherTill(const OtherTill&) = delete;
    OtherTill& operator=(const OtherTill&) = delete;

    [[nodiscard]] bool holding() const { return m_holding; }
    // Waits until it has let go.
    void Gone()
    {
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_holding = false;
};

const std::string kOlder = "20/03/2021;18:30;;;;;1.234,50;chiusura;\r\n";
const std::string kOthers = "21/03/2021;09:04;;;;;5,00;altra cassa;\r\n";

class SharedArchiveTest : public EditionWindowTest {
public:
    void CountThreeFifties() { Type("count50", QStringLiteral("3")); }
    bool SheetKept() const { return Text("count50") == QStringLiteral("3") && Text("total") == GetParam().total; }
    bool SheetCleared() const { return Text("count50").isEmpty() && Text("total").isEmpty(); }
};

TEST_P(SharedArchiveTest, AnArchiveHeldElsewhereIsWaitedForThenTold)
{
    const Edition& edition = GetParam();
    const fs::path folder = dir / "till";
    fs::create_directory(folder);
    const fs::path archive = folder / edition.archive;
    WriteBytes(archive, kOlder);
    Open(folder);
    world.savePath = std::nullopt;

    // Held for a second: the click waits it out and records after the other
    // till's record, telling nothing but what a recording always tells.
    {
        OtherTill other(archive, 1000, kOthers);
        ASSERT_TRUE(other.holding());
        CountThreeFifties();
        Click("registra");
    }
    EXPECT_EQ(ReadBytes(archive), kOlder + kOthers + edition.record);
    if (edition.till) {
        EXPECT_TRUE(Texts(world).isEmpty()) << Texts(world).join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(SheetCleared());
    } else {
        ASSERT_EQ(Texts(world).size(), 1);
        EXPECT_TRUE(Texts(world)[0].startsWith(QStringLiteral("Registrato: 150.00")));
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the busy cursor stayed";

    // Held past the wait, as a spreadsheet keeps it: the user is told, the
    // count stays, and the next click, once it is free, records it.
    world.boxes.clear();
    world.proposedNames.clear();
    const std::string before = ReadBytes(archive);
    {
        OtherTill other(archive, static_cast<long>(archive::kArchiveWait.count()) + 1500);
        ASSERT_TRUE(other.holding());
        CountThreeFifties();
        Click("registra");
        ASSERT_EQ(Texts(world).size(), 1);
        EXPECT_TRUE(Texts(world)[0].contains(QStringLiteral("il file \u00e8 aperto in un altro programma")))
            << Texts(world)[0].toStdString();
        EXPECT_TRUE(Texts(world)[0].contains(QString::fromStdString(archive.string())));
        EXPECT_EQ(ReadBytes(archive), before);
        EXPECT_TRUE(SheetKept());
        EXPECT_TRUE(Button("registra")->isEnabled());
        EXPECT_TRUE(ProposedNames(world).isEmpty()) << "a report while the count was not recorded";
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the busy cursor stayed";
    }
    world.boxes.clear();
    Click("registra");
    EXPECT_EQ(ReadBytes(archive), before + edition.record);
    EXPECT_EQ(edition.till ? SheetCleared() : SheetKept(), true);
}

INSTANTIATE_TEST_SUITE_P(Editions, SharedArchiveTest, testing::Values(kNumora, kOrvanta, kRaziz), EditionName);

class SharedFolderReportTest : public SharedArchiveTest {};

TEST_P(SharedFolderReportTest, AReportNamedAsAnotherEditionsArchiveIsRefused)
{
    const Edition& edition = GetParam();
    const fs::path folder = dir / "till";
    fs::create_directory(folder);
    std::map<std::string, std::string> archives = {
        {"ArchivioNumora.csv", kOlder},
        {"ArchivioOrvanta.csv", "20/03/2021;18:30;;;1.234,50;chiusura;\r\n"},
        {"DirididuDuzer.csv", "20/03/2021;18:30;1234.50;\r\n"},
    };
    for (const auto& [name, bytes] : archives)
        WriteBytes(folder / name, bytes);
    Open(folder);

    // The other two archives, typed as a shopkeeper would: whole, or without
    // the ".csv" that the type chosen adds.
    QStringList typed;
    for (const auto& [name, bytes] : archives) {
        if (name != edition.archive) {
            typed << QString::fromStdString((folder / name).string());
            typed << QString::fromStdString((folder / fs::path(name).stem()).string());
        }
    }
    for (const QString& name : typed)
        world.savePaths.push_back(U16(name));
    world.savePaths.push_back(std::nullopt);
    world.saveFilter = 1;  // "Csv file"
    CountThreeFifties();
    Click("registra");

    archives[edition.archive] += edition.record;
    for (const auto& [name, bytes] : archives)
        EXPECT_EQ(ReadBytes(folder / name), bytes) << name;
    ASSERT_EQ(Texts(world).size(), typed.size());
    for (const QString& text : Texts(world))
        EXPECT_TRUE(text.startsWith(QStringLiteral("Il report non pu\u00f2 sostituire il file archivio")))
            << text.toStdString();
    ASSERT_EQ(ProposedNames(world).size(), typed.size() + 1);
    for (qsizetype i = 1; i < ProposedNames(world).size(); ++i) {
        EXPECT_EQ(ProposedNames(world)[i], typed[i - 1]) << "the name typed comes back";
        EXPECT_EQ(world.proposedFilters[i], 1) << "and the type chosen";
    }
    EXPECT_TRUE(Opened(world).isEmpty());
}

// The desktop's own save dialog comes back in the folder, with the name and
// the type the user had chosen.
TEST_P(SharedFolderReportTest, TheSaveDialogComesBackWithTheNameAndTypeChosen)
{
    const fs::path folder = dir / "till";
    fs::create_directory(folder);
    const std::string orvanta = "20/03/2021;18:30;;;1.234,50;chiusura;\r\n";
    WriteBytes(folder / "ArchivioOrvanta.csv", orvanta);
    WriteBytes(folder / "ArchivioNumora.csv", kOlder);
    WriteBytes(folder / "DirididuDuzer.csv", "20/03/2021;18:30;1234.50;\r\n");
    Open(folder);
    world.realSaveDialog = true;
    const QString where = QString::fromStdString(folder.string());
    // The user chooses "Csv file" and types another edition's archive's name, without its ".csv".
    const QString typed = GetParam().archive == std::string("ArchivioOrvanta.csv") ? QStringLiteral("DirididuDuzer")
                                                                                   : QStringLiteral("ArchivioOrvanta");
    int shown = 0;
    QString nameBack, typeBack, folderBack;
    std::function<void(QFileDialog*)> drive = [&](QFileDialog* save) {
        auto* name = save->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* types = save->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(name, nullptr);
        ASSERT_NE(types, nullptr);
        if (++shown == 1) {
            save->setDirectory(where);
            name->setFocus();
            name->selectAll();
            QTest::keyClicks(name, typed);
            types->setFocus();
            QTest::keyClick(types, Qt::Key_Down);
            name->setFocus();
            QTest::keyClick(name, Qt::Key_Return);
            OnNextSaveDialog(drive);  // after the refusal, the dialog again
            return;
        }
        nameBack = name->text();
        typeBack = types->currentText();
        folderBack = save->directory().absolutePath();
        save->reject();
    };
    OnNextSaveDialog(drive);
    CountThreeFifties();
    Click("registra");

    EXPECT_EQ(shown, 2);
    ASSERT_EQ(Texts(world).size(), 1);
    EXPECT_TRUE(Texts(world)[0].startsWith(QStringLiteral("Il report non pu\u00f2 sostituire il file archivio")));
    EXPECT_EQ(nameBack, typed);
    EXPECT_EQ(typeBack, QStringLiteral("Csv file (*.csv)"));
    EXPECT_EQ(folderBack, where);
    EXPECT_EQ(ReadBytes(folder / "ArchivioOrvanta.csv"),
              GetParam().archive == std::string("ArchivioOrvanta.csv") ? orvanta + GetParam().record : orvanta);
    EXPECT_TRUE(Opened(world).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Editions, SharedFolderReportTest, testing::Values(kNumora, kOrvanta), EditionName);

}  // namespace
