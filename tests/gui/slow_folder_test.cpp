// The till window while a click waits for its files: an archive another
// program holds, a share that takes 50 ms a call, a share that stops
// answering. The window goes on drawing itself and answering, takes no
// input, says what it waits for, and records once.
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <map>
#include <optional>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "app/qt_frame.h"
#include "archive/os/os.h"
#include "editions/numora/numora_rules.h"
#include "sheet_driver.h"
#include "tests/required.h"
#include "tests/slow_folder/slow_folder.h"
#include "tests/test_files.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// How the window's thread did while a click ran: the longest it went
// without turning its event loop, and without drawing the window when asked
// to every 50 ms.
class Watch : public QObject {
public:
    explicit Watch(QWidget* window) : m_window(window)
    {
        m_since.start();
        m_window->installEventFilter(this);
        m_tick.setInterval(10);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_since.elapsed();
            longestTurn = std::max(longestTurn, now - m_lastTurn);
            m_lastTurn = now;
            if (now - m_asked >= 50) {
                m_asked = now;
                m_window->update();
            }
        });
        m_tick.start();
    }
    ~Watch() override { m_window->removeEventFilter(this); }

    // Runs `act` once `at` has gone by, from the window's own loop.
    void At(std::chrono::milliseconds at, std::function<void()> act)
    {
        QTimer::singleShot(int(at.count()), this, std::move(act));
    }
    void Done()
    {
        m_tick.stop();
        const qint64 now = m_since.elapsed();
        longestTurn = std::max(longestTurn, now - m_lastTurn);
        longestPaintGap = std::max(longestPaintGap, now - m_lastPaint);
    }

    qint64 longestTurn = 0, longestPaintGap = 0;  // milliseconds
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const qint64 now = m_since.elapsed();
            longestPaintGap = std::max(longestPaintGap, now - m_lastPaint);
            m_lastPaint = now;
            ++paints;
        }
        return false;
    }

private:
    QWidget* m_window;
    QElapsedTimer m_since;
    QTimer m_tick;
    qint64 m_lastTurn = 0, m_asked = 0, m_lastPaint = 0;
};

// What the window shows at the foot while it waits; empty when nothing.
QString WaitingLine(QWidget* window)
{
    const auto* line = window->findChild<QLabel*>(QStringLiteral("waitingLine"));
    return line && line->isVisible() ? line->text() : QString();
}

bool BusyCursor()
{
    return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

// Another program holding the archive for a while, as a spreadsheet that
// shows it does; it lets go from a thread of its own.
class Spreadsheet {
public:
    Spreadsheet(const fs::path& archive, std::chrono::milliseconds length)
    {
        std::error_code error;
        m_held = archive::os::File::Open(archive, archive::os::File::Mode::Append, error);
        holds = !error;
        why = error.message();
        if (holds)
            m_thread = std::thread([this, length] {
                std::this_thread::sleep_for(length);
                (void)m_held.Close();
            });
    }
    ~Spreadsheet() { LetGo(); }
    Spreadsheet(const Spreadsheet&) = delete;
    Spreadsheet& operator=(const Spreadsheet&) = delete;

    // Returns once it has let go.
    void LetGo()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    bool holds = false;
    std::string why;

private:
    archive::os::File m_held;
    std::thread m_thread;
};

class SlowFolderTest : public testing::Test, public WindowFixture<TillWindow> {
public:
    void TearDown() override { CloseAndCheckNoneLeaked(); }

    void OpenIn(const fs::path& folder)
    {
        OpenWindow(QString::fromStdString((folder / "Numora").string()),
                   [](dialog::World& w) { return std::make_unique<TillWindow>(numora::kRules, w); });
    }
    void CountThreeFifties() { Type("count50", QStringLiteral("3")); }
    static std::size_t Records(const std::string& archive, const std::string& record)
    {
        std::size_t found = 0;
        for (std::size_t at = archive.find(record); at != std::string::npos; at = archive.find(record, at + 1))
            ++found;
        return found;
    }

    numora_test::TempDir dir;
};

const std::string kRecord = "21/03/2021;09:05;;;;;150,00;;\r\n";

// A spreadsheet has the archive open for 3 s: the window waits, drawing
// itself, deaf to keys, Esc and its close box, and says why.
TEST_F(SlowFolderTest, AHeldArchiveIsWaitedForWithTheWindowAlive)
{
    OpenIn(dir.path());
    const fs::path archive = dir.path() / "ArchivioNumora.csv";
    Spreadsheet spreadsheet(archive, 3s);
    ASSERT_TRUE(spreadsheet.holds) << spreadsheet.why;
    CountThreeFifties();

    Watch watch(window);
    QString typedInto, lineEarly, line;
    bool busyEarly = true, busy = false, openAfterClose = false;
    watch.At(150ms, [&] { busyEarly = BusyCursor(); });
    watch.At(800ms, [&] {
        QTest::keyClick(Field("count50"), Qt::Key_7);
        QTest::keyClick(window, Qt::Key_Escape);
        window->close();
        typedInto = Field("count50")->text();
        openAfterClose = window->isVisible();
        lineEarly = WaitingLine(window);
    });
    watch.At(2500ms, [&] {
        busy = BusyCursor();
        line = WaitingLine(window);
        // A picture of the window as it waits, for a person to look at.
        if (const QByteArray shots = qgetenv("NUMORA_SHOTS"); !shots.isEmpty()) {
            fs::create_directories(shots.toStdString());
            window->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/waiting_for_held_archive.png"));
        }
    });
    Click("registra");
    watch.Done();
    spreadsheet.LetGo();

    EXPECT_FALSE(busyEarly) << "no busy cursor for a wait too short to see";
    EXPECT_TRUE(busy) << "the busy cursor while it waits";
    EXPECT_TRUE(lineEarly.isEmpty()) << lineEarly.toStdString();
    EXPECT_TRUE(line.contains(QString::fromStdString(archive.string()) +
                              QStringLiteral(" \u00e8 aperto in un altro programma")))
        << line.toStdString();
    EXPECT_EQ(typedInto, QStringLiteral("3")) << "a key typed while it waits changes nothing";
    EXPECT_TRUE(openAfterClose) << "neither Esc nor the close box ends it in the middle of a record";
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(WaitingLine(window).isEmpty()) << "the line goes with the wait";
    EXPECT_FALSE(BusyCursor());
    EXPECT_EQ(numora_test::ReadBytes(archive), kRecord);
    EXPECT_LT(watch.longestTurn, 300) << "the window's thread answered";
    EXPECT_LT(watch.longestPaintGap, 300) << "the window drew itself";
    std::printf("held archive, 3 s: longest without answering %lld ms, without drawing %lld ms, %d paints\n",
                static_cast<long long>(watch.longestTurn), static_cast<long long>(watch.longestPaintGap), watch.paints);
}

// A year's archive of 10,000 records on a share that takes 50 ms and at
// most 128 KiB a call (the kernel's FUSE default): the report is written
// and opened with the window answering throughout, and costs the share
// only what its work needs: the report's name looked up once, no question
// of what disk either file lies on, the archive read and the report
// written in the largest pieces the share takes.
TEST_F(SlowFolderTest, AReportOnASlowShareLeavesTheWindowAnswering)
{
    constexpr std::size_t kCallBytes = 128 * 1024;
    ::setenv("SLOW_FOLDER_TRACE", "1", 1);
    ::setenv("SLOW_FOLDER_CALL_BYTES", std::to_string(kCallBytes).c_str(), 1);
    numora_test::SlowFolder share(dir.path(), 50ms);
    ::unsetenv("SLOW_FOLDER_TRACE");
    ::unsetenv("SLOW_FOLDER_CALL_BYTES");
    if (!share.why.empty())
        NUMORA_SKIP_OUTSIDE_CI(share.why);
    std::string year;
    for (int i = 0; i < 10000; ++i)
        year += "21/03/2021;09:05;12,50;20,00;7,50;12,50;1.234,50;cassa " + std::to_string(i) + ";\r\n";
    numora_test::WriteBytes(share.real / "ArchivioNumora.csv", year);
    OpenIn(share.mount);
    world.savePath = U16(QString::fromStdString((share.mount / "resoconto.html").string()));

    const fs::path log = dir.path() / "slow_folder.log";
    const std::size_t logged = numora_test::ReadBytes(log).size();
    Watch watch(window);
    QElapsedTimer took;
    took.start();
    Click("registra");  // nothing on the sheet: the report alone
    const qint64 opened = took.elapsed();
    watch.Done();
    std::map<std::string, int> calls;
    for (const std::string& call : numora_test::CallsSince(log, logged))
        ++calls[call];

    ASSERT_EQ(Opened(world), QStringList{Q(*world.savePath)}) << Texts(world).join(QStringLiteral(" | ")).toStdString();
    const std::string report = numora_test::ReadBytes(share.real / "resoconto.html");
    EXPECT_NE(report.find("cassa 9999"), std::string::npos);
    EXPECT_LT(watch.longestTurn, 300) << "the window's thread answered";
    EXPECT_LT(watch.longestPaintGap, 300) << "the window drew itself";

    std::string all;
    for (const auto& [call, n] : calls)
        all += "  " + call + " x" + std::to_string(n) + "\n";
    std::printf("the share's calls for the report:\n%s", all.c_str());
    const auto pieces = [&](std::size_t bytes) { return int((bytes + kCallBytes - 1) / kCallBytes); };
    EXPECT_LE(calls["Read /ArchivioNumora.csv"], pieces(year.size())) << "the archive read in smaller pieces";
    EXPECT_LE(calls["Write /resoconto.html"], pieces(report.size()) + 1) << "the report written in smaller pieces";
    EXPECT_EQ(calls["Create /resoconto.html"], 1);
    // Once by its name, once more by the file just made.
    EXPECT_LE(calls["Getattr /resoconto.html"], 2) << "the report's name looked up again";
    for (const char* needless : {"Statfs /resoconto.html", "Truncate /resoconto.html", "Statfs /ArchivioNumora.csv"})
        EXPECT_EQ(calls[needless], 0) << needless;
    std::printf(
        "report of 10,000 records (%zu bytes) on a 50 ms share: opened after %lld ms; longest without "
        "answering %lld ms, without drawing %lld ms\n",
        report.size(), static_cast<long long>(opened), static_cast<long long>(watch.longestTurn),
        static_cast<long long>(watch.longestPaintGap));
}

// The share's server goes quiet in the middle of REGISTRA for 7 s: the
// window says the folder does not answer and that the count will be
// recorded, never that it was not; once it answers, the count is recorded
// once and the sheet cleared.
TEST_F(SlowFolderTest, AStoppedShareIsWaitedForAndTheCountRecordedOnce)
{
    numora_test::SlowFolder share(dir.path(), 5ms);
    if (!share.why.empty())
        NUMORA_SKIP_OUTSIDE_CI(share.why);
    numora_test::WriteBytes(share.real / "ArchivioNumora.csv", "");
    OpenIn(share.mount);
    world.savePath = std::nullopt;  // no report asked for
    CountThreeFifties();

    Watch watch(window);
    QString early, late;
    int toldWhileStopped = -1;
    watch.At(3000ms, [&] { early = WaitingLine(window); });
    watch.At(6500ms, [&] {
        late = WaitingLine(window);
        toldWhileStopped = int(Texts(world).size());
    });
    // The server answers again from a thread of its own: were the file
    // work on the window's thread, its loop would be stuck on the share and
    // the test would fail by the gaps measured, not hang.
    share.Stop();
    std::thread server([&] {
        std::this_thread::sleep_for(7000ms);
        share.Go();
    });
    Click("registra");
    watch.Done();
    server.join();

    const QString folder = QString::fromStdString(share.mount.string());
    EXPECT_TRUE(early.contains(QStringLiteral("la cartella ") + folder + QStringLiteral(" non risponde")))
        << early.toStdString();
    EXPECT_TRUE(late.contains(QStringLiteral("non risponde. Il conteggio sar\u00e0 registrato appena risponde")))
        << late.toStdString();
    EXPECT_EQ(toldWhileStopped, 0) << "no message while a write may still land";
    EXPECT_TRUE(Texts(world).isEmpty()) << Texts(world).join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(Records(numora_test::ReadBytes(share.real / "ArchivioNumora.csv"), kRecord), 1u);
    EXPECT_TRUE(Field("count50")->text().isEmpty()) << "recorded: the sheet is cleared";
    EXPECT_LT(watch.longestTurn, 300) << "the window's thread answered";
    std::printf("share stopped for 7 s: longest without answering %lld ms, without drawing %lld ms\n",
                static_cast<long long>(watch.longestTurn), static_cast<long long>(watch.longestPaintGap));
}

}  // namespace

namespace {

// The cashier switches to another program while the count waits for an
// archive a spreadsheet holds: the sheet loses the focus in the middle of
// the record, which changes nothing; the count is recorded once and the
// sheet cleared, and the keys go on where they would have.
TEST_F(SlowFolderTest, AnotherWindowActivatedDuringAWaitChangesNothing)
{
    OpenIn(dir.path());
    const fs::path archive = dir.path() / "ArchivioNumora.csv";
    Spreadsheet spreadsheet(archive, 1s);
    ASSERT_TRUE(spreadsheet.holds) << spreadsheet.why;
    CountThreeFifties();
    Type("note", QStringLiteral("chiusura"));
    Field("amount")->setFocus();

    QWidget other;
    other.setObjectName(QStringLiteral("anotherProgram"));
    Watch watch(window);
    bool activeMeanwhile = true;
    watch.At(300ms, [&] {
        // Leaving the sheet from the amount field: its focus loss reaches
        // the dialog in the middle of the record.
        other.show();
        QApplication::setActiveWindow(&other);
    });
    watch.At(600ms, [&] { activeMeanwhile = window->isActiveWindow(); });
    Click("registra");
    watch.Done();
    spreadsheet.LetGo();

    EXPECT_FALSE(activeMeanwhile) << "the other window took the keyboard";
    EXPECT_EQ(Records(numora_test::ReadBytes(archive), "21/03/2021;09:05;;;;;150,00;chiusura;\r\n"), 1u)
        << numora_test::ReadBytes(archive);
    EXPECT_TRUE(Texts(world).isEmpty()) << Texts(world).join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(Field("count50")->text().isEmpty()) << "recorded: the sheet is cleared";
    EXPECT_EQ(Text("amount"), QStringLiteral("0,00"));
    other.hide();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(dialog->Dialog().FocusParked()) << "the keys go on from REGISTRA's place, as without the switch";
}

// The program asked to end (a quit, the session ending) while a record
// waits: it ends once the record is back (written, or refused for an
// archive held too long), or once the wait is overdue on a folder that
// stopped answering; it never hangs and never writes half a record. Each
// case ends a process of its own, which records into this test's folder.
class QuitDuringAWaitTest : public SlowFolderTest {
public:
    static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    void TearDown() override
    {
        qunsetenv("NUMORA_QUIT_FOLDER");
        SlowFolderTest::TearDown();
    }

    // The folder the process that ends records into: the test's, handed on.
    fs::path Folder()
    {
        if (qEnvironmentVariableIsEmpty("NUMORA_QUIT_FOLDER"))
            qputenv("NUMORA_QUIT_FOLDER", QByteArray::fromStdString(dir.path().string()));
        return fs::path(qgetenv("NUMORA_QUIT_FOLDER").toStdString());
    }

    // How the archive stands in the way: held for a while, held for good,
    // or on a share that stops answering.
    enum class Block { HeldAWhile, HeldForGood, ShareStopped };

    // The sheet with a count and the archive blocked; a quit asked with
    // `code` 300 ms into the record. Ends this process.
    [[noreturn]] void RecordAndQuit(const fs::path& folder, Block block, int code)
    {
        ::alarm(20);  // a hang fails, in time
        if (folder != dir.path())
            fs::remove(dir.path());  // this process's own folder, unused
        fs::path archive = folder / "ArchivioNumora.csv";
        std::optional<numora_test::SlowFolder> share;
        if (block == Block::ShareStopped) {
            share.emplace(folder, 5ms);
            if (!share->why.empty())
                std::_Exit(89);
            numora_test::WriteBytes(share->real / "ArchivioNumora.csv", "");
            // Ended without its destructor: the share's server goes too.
            static pid_t server = share->Pid();
            std::at_quick_exit([] { ::kill(server, SIGKILL); });
            OpenIn(share->mount);
        } else {
            OpenIn(folder);
        }
        dialog->Dialog().SetArchiveWait(1s);
        // Held for good: this process ends before it would let go.
        std::optional<Spreadsheet> spreadsheet;
        if (block != Block::ShareStopped) {
            spreadsheet.emplace(archive, block == Block::HeldAWhile ? 700ms : std::chrono::milliseconds(1h));
            if (!spreadsheet->holds)
                std::_Exit(90);
        }
        CountThreeFifties();
        if (share)
            share->Stop();
        QTimer::singleShot(300, [code] { QCoreApplication::exit(code); });
        Click("registra");
        if (block == Block::HeldAWhile)
            spreadsheet->LetGo();
        // The program's loops, told to quit, end at once.
        QEventLoop after;
        QTimer::singleShot(2000, &after, [&after] { after.exit(91); });
        std::_Exit(after.exec() == -1 ? code : 92);
    }
};

TEST_F(QuitDuringAWaitTest, EndsOnceTheRecordIsWritten)
{
    const fs::path folder = Folder();
    EXPECT_EXIT(RecordAndQuit(folder, Block::HeldAWhile, 3), testing::ExitedWithCode(3), "");
    EXPECT_EQ(numora_test::ReadBytes(folder / "ArchivioNumora.csv"), kRecord);
}

TEST_F(QuitDuringAWaitTest, EndsOnceAnArchiveHeldTooLongRefusesTheCount)
{
    const fs::path folder = Folder();
    EXPECT_EXIT(RecordAndQuit(folder, Block::HeldForGood, 4), testing::ExitedWithCode(4), "");
    EXPECT_EQ(numora_test::ReadBytes(folder / "ArchivioNumora.csv"), "") << "no record, not half of one";
}

TEST_F(QuitDuringAWaitTest, EndsOnceTheWaitIsOverdueOnAStoppedShare)
{
    const fs::path folder = Folder();
    EXPECT_EXIT(RecordAndQuit(folder, Block::ShareStopped, 5), testing::ExitedWithCode(5), "");
    EXPECT_EQ(numora_test::ReadBytes(folder / "real" / "ArchivioNumora.csv"), "") << "no record, not half of one";
}

}  // namespace
