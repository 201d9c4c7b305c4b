// The basic edition's window: the count sheet alone, a grand total with a
// point, and "REGISTRA" appending date, time and total to DirididuDuzer.csv
// beside the program with a confirmation.
//
// The layout checks expect the screen of screen_800x600.json, which CTest
// gives this program.
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include "app/qt_frame.h"
#include "dialog/control_ids.h"
#include "editions/raziz/raziz_rules.h"
#include "fake_world.h"
#include "sheet_driver.h"
#include "tests/hands/sheet_tables.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;
using numora_test::CountTheUsualSheet;
using numora_test::ReadBytes;

// Folder of the expected files; its path is a macro, to be defined by the build.
const fs::path kGolden = NUMORA_GOLDEN_DIR;

// The archive helpers look in the fixture's own folder, so what they read is what this test's
// window wrote.
class RazizDialogTest : public SheetWindowTest<BasicWindow> {
public:
    RazizDialogTest() : SheetWindowTest("Raziz") {}
    std::unique_ptr<BasicWindow> MakeDialog() override { return std::make_unique<BasicWindow>(raziz::kRules, world); }

    QString ArchiveText() const { return dir.filePath(QStringLiteral("DirididuDuzer.csv")); }
    fs::path ArchiveFile() const { return ArchiveText().toStdString(); }
    std::string Archive() const { return ReadBytes(ArchiveFile()); }
};

TEST_F(RazizDialogTest, IsTheCountSheetAloneWithOneButton)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Raziz"));
    // One grand total plus a count and a value for each of fifteen denominations: 1 + 2 * 15 = 31.
    EXPECT_EQ(dialog->findChildren<QLineEdit*>().size(), 31);
    for (const char* absent : {"amount", "cash", "note"})
        EXPECT_EQ(dialog->findChild<QLineEdit*>(QLatin1String(absent)), nullptr) << absent;
    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->objectName(), QStringLiteral("registra"));
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("REGISTRA"));
    EXPECT_EQ(dialog->Control(ids::basic::kRegistra), buttons[0]);
    for (int id : {ids::kResto, ids::kRegistra, ids::kCash, ids::kNote, ids::kTab, ids::kAmountLabel, ids::kCashLabel,
                   ids::kNoteLabel})
        EXPECT_EQ(dialog->Control(id), nullptr) << id;
    // The hidden default button must not turn up as an edit field. The cast of a null pointer is
    // null too, so having no widget also passes.
    EXPECT_EQ(qobject_cast<QLineEdit*>(dialog->Control(ids::basic::kTab)), nullptr);
    EXPECT_EQ(Focused(), QStringLiteral("count500"));
    EXPECT_EQ(dialog->Dialog().ArchivePath(), ArchiveFile());
}

TEST_F(RazizDialogTest, FillsTheScreenNineRowsToIt)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The rectangles below hold for this size and resolution only, so a different screen stops the
    // test here instead of failing every line.
    ASSERT_EQ(screen->geometry().size(), QSize(800, 600)) << "run through CTest, which sets the screen";
    ASSERT_EQ(screen->logicalDotsPerInchY(), 96);

    // A row is 600 / 9 = 66.67 pixels high and fractions are dropped: the top row starts at 30,
    // the next at 96 and the eighth at 30 + 7 * 66.67 = 496. The total spans the count and value
    // columns, from 200 to 333 + 128 = 461, and the right half repeats the left one 400 pixels
    // further on.
    EXPECT_EQ(Field("total")->geometry(), QRect(200, 30, 261, 61));
    EXPECT_EQ(Field("count500")->geometry(), QRect(200, 96, 128, 61));
    EXPECT_EQ(Field("value5")->geometry(), QRect(333, 496, 128, 61));
    EXPECT_EQ(Field("count2")->geometry(), QRect(600, 30, 128, 61));
    EXPECT_EQ(Field("value050")->geometry(), QRect(733, 163, 128, 61));
    EXPECT_EQ(Field("value001")->geometry(), QRect(733, 496, 128, 61));
    const auto* label = dialog->findChild<QLabel*>(QStringLiteral("label001"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->geometry(), QRect(400, 488, 57, 66));

    const QFont font = Field("count500")->font();
    EXPECT_EQ(font.pixelSize(), 32);
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(font.family(), QStringLiteral("Arial Narrow"));
    EXPECT_EQ(label->font().pixelSize(), 32);

    // REGISTRA keeps the small dialog font and sits in the top left corner,
    // left of the grand total.
    const QPushButton* registra = Button("registra");
    EXPECT_NE(registra->font().pixelSize(), 32);
    EXPECT_TRUE(registra->isVisible());
    EXPECT_GT(registra->width(), 0);
    EXPECT_GT(registra->height(), 0);
    EXPECT_LT(registra->geometry().right(), Field("total")->x());
    EXPECT_LT(registra->y(), Field("count500")->y());
}

TEST_F(RazizDialogTest, TotalHasAPointAndNoGrouping)
{
    // The usual sheet fills only two counts: three of 500 give 1500 and three of 0.50 give 1.50.
    CountTheUsualSheet(*hands);
    EXPECT_EQ(Text("value500"), QStringLiteral("1500"));
    EXPECT_EQ(Text("value050"), QStringLiteral("1.50"));
    EXPECT_EQ(Text("total"), QStringLiteral("1501.50"));

    // Clearing these two must empty every field, the computed values and the total included; a
    // leftover "0" or "0.00" would fail.
    for (const char* name : {"count500", "count050"}) {
        Field(name)->selectAll();
        QTest::keyClick(Field(name), Qt::Key_Delete);
    }
    for (QLineEdit* field : dialog->findChildren<QLineEdit*>())
        EXPECT_EQ(field->text(), QString()) << field->objectName().toStdString();
}

// A count is read from its first 59 characters, each by its low eight bits.
TEST_F(RazizDialogTest, PastedCountsAreReadTheBasicWay)
{
    // Fifty-eight zeros and a 7 make exactly 59 characters. The 3 pasted after them is the
    // sixtieth and is ignored, so the value is 7 * 5 = 35; had it been read, the count would be 73
    // and the value 365.
    const QString first59 = QString(58, QLatin1Char('0')) + QLatin1Char('7');
    Paste("count5", first59 + QLatin1Char('3'));
    EXPECT_EQ(Text("value5"), QStringLiteral("35"));
    Paste("count5", first59);
    EXPECT_EQ(Text("value5"), QStringLiteral("35"));

    Paste("count1", QString(QChar(0x0131)) + QChar(0x0132));  // low bytes "12"
    EXPECT_EQ(Text("value1"), QStringLiteral("12"));
    // Reading stops at the first character that is no digit, so this counts as 4 and gives 4 *
    // 0.10 = 0.40.
    Paste("count010", QStringLiteral("4 monete"));
    EXPECT_EQ(Text("value010"), QStringLiteral("0.40"));
    // The counts pasted above are still there: 35 + 12 + 0.40 = 47.40.
    EXPECT_EQ(Text("total"), QStringLiteral("47.40"));
}

TEST_F(RazizDialogTest, ArchiveNameDoesNotFollowTheProgramName)
{
    FakeWorld renamed;
    // Same folder, other program name: the archive path must take the folder from the program and
    // nothing else.
    renamed.programPath = U16(dir.filePath(QStringLiteral("Conta.derav")));
    const BasicWindow other(raziz::kRules, renamed);
    EXPECT_EQ(other.Dialog().ArchivePath(), ArchiveFile());
}

// Two clicks at two moments against the file written out by hand.
TEST_F(RazizDialogTest, ArchiveMatchesTheHandWrittenFile)
{
    CountTheUsualSheet(*hands);
    // The first record is written at the time the fixture's world starts with.
    Click("registra");
    // Both counts are emptied, so the second click records a sheet without a total.
    Type("count500", QString());
    Type("count050", QString());
    // One-digit month and day and a zero hour and minute, so the expected file also fixes how such
    // values are written.
    world.now = {2022, 1, 1, 0, 0};
    Click("registra");
    // The comparison is byte for byte, so separators and line ends count as well as the figures.
    EXPECT_EQ(Archive(), ReadBytes(kGolden / "raziz_archive.csv"));
}

// The behaviours every frame shares (tests/hands/sheet_tables.h), on the window.
class BasicEditionTable
    : public SheetWindowTest<BasicWindow, testing::TestWithParam<numora_test::Behaviour<basic::BasicDialog>>> {
public:
    BasicEditionTable() : SheetWindowTest("Raziz") {}
    std::unique_ptr<BasicWindow> MakeDialog() override { return std::make_unique<BasicWindow>(raziz::kRules, world); }
};

TEST_P(BasicEditionTable, OnTheQtWindow)
{
    // Each behaviour drives the window only through the hands and does its own checking, on a
    // window made afresh for it.
    GetParam().run(*hands);
    EXPECT_TRUE(dialog->isVisible()) << "nothing in the table ends the sheet, Enter least of all";
}

// Makes one test per entry of the shared table, so a new entry there runs here without any change
// to this code.
INSTANTIATE_TEST_SUITE_P(Shared, BasicEditionTable, testing::ValuesIn(numora_test::kBasicEdition),
                         numora_test::BehaviourName());

}  // namespace
