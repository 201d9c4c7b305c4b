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
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;
using numora_test::ReadBytes;

const fs::path kGolden = NUMORA_GOLDEN_DIR;

class RazizDialogTest : public SheetWindowTest<BasicWindow> {
public:
    RazizDialogTest() : SheetWindowTest("Raziz") {}
    std::unique_ptr<BasicWindow> MakeDialog() override { return std::make_unique<BasicWindow>(raziz::kRules, world); }

    // Three notes of 500 and three coins of 0,50.
    void CountTheUsualSheet()
    {
        Type("count500", QStringLiteral("3"));
        Type("count050", QStringLiteral("3"));
    }
    QString ArchiveText() const { return dir.filePath(QStringLiteral("DirididuDuzer.csv")); }
    fs::path ArchiveFile() const { return ArchiveText().toStdString(); }
    std::string Archive() const { return ReadBytes(ArchiveFile()); }
    QString Confirmation(const QString& total) const
    {
        return QStringLiteral("Registrato: ") + total + QStringLiteral(" in data: 21/03/2021 09:05 ") + ArchiveText();
    }
};

TEST_F(RazizDialogTest, IsTheCountSheetAloneWithOneButton)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Raziz"));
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
    EXPECT_EQ(qobject_cast<QLineEdit*>(dialog->Control(ids::basic::kTab)), nullptr);
    EXPECT_EQ(Focused(), QStringLiteral("count500"));
    EXPECT_EQ(dialog->Dialog().ArchivePath(), ArchiveFile());
}

TEST_F(RazizDialogTest, FillsTheScreenNineRowsToIt)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->geometry().size(), QSize(800, 600)) << "run through CTest, which sets the screen";
    ASSERT_EQ(screen->logicalDotsPerInchY(), 96);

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
    CountTheUsualSheet();
    EXPECT_EQ(Text("value500"), QStringLiteral("1500"));
    EXPECT_EQ(Text("value050"), QStringLiteral("1.50"));
    EXPECT_EQ(Text("total"), QStringLiteral("1501.50"));

    for (const char* name : {"count500", "count050"}) {
        Field(name)->selectAll();
        QTest::keyClick(Field(name), Qt::Key_Delete);
    }
    for (QLineEdit* field : dialog->findChildren<QLineEdit*>())
        EXPECT_EQ(field->text(), QString()) << field->objectName().toStdString();
}

TEST_F(RazizDialogTest, RegistraAppendsAndConfirmsAndKeepsTheSheet)
{
    CountTheUsualSheet();
    Click("registra");
    EXPECT_EQ(Archive(), "21/03/2021;09:05;1501.50;\r\n");
    EXPECT_EQ(Captions(world), QStringList{QStringLiteral("Attenzione..")});
    ASSERT_FALSE(world.boxes.empty());
    EXPECT_EQ(world.boxes[0].buttons, dialog::Buttons::Ok);
    EXPECT_EQ(Texts(world), QStringList{Confirmation(QStringLiteral("1501.50"))});
    EXPECT_EQ(Text("count500"), QStringLiteral("3"));
    EXPECT_EQ(Text("total"), QStringLiteral("1501.50"));
    EXPECT_TRUE(Button("registra")->isEnabled());
}

TEST_F(RazizDialogTest, EmptySheetIsRecordedToo)
{
    Click("registra");
    EXPECT_EQ(Archive(), "21/03/2021;09:05;;\r\n");
    ASSERT_EQ(Texts(world).size(), 1);
    EXPECT_EQ(Texts(world)[0], Confirmation(QString()));
    EXPECT_TRUE(Texts(world)[0].startsWith(QStringLiteral("Registrato:  in data:")));
}

// Every click appends one line whatever keys are held: no deletion, no
// opening of the archive, no report.
TEST_F(RazizDialogTest, ModifierKeysChangeNothing)
{
    CountTheUsualSheet();
    const Qt::KeyboardModifiers held[] = {Qt::NoModifier, Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier,
                                          Qt::ShiftModifier | Qt::ControlModifier};
    std::string expected;
    for (Qt::KeyboardModifiers mods : held) {
        Hold(world, mods);
        world.answer = dialog::Answer::Yes;  // a deletion prompt would delete
        Click("registra");
        expected += "21/03/2021;09:05;1501.50;\r\n";
        EXPECT_EQ(Archive(), expected) << mods.toInt();
        EXPECT_EQ(Texts(world).back(), Confirmation(QStringLiteral("1501.50"))) << mods.toInt();
        EXPECT_TRUE(Button("registra")->isEnabled());
    }
    EXPECT_EQ(Texts(world).size(), 5);
    EXPECT_TRUE(Opened(world).isEmpty());
    EXPECT_TRUE(ProposedNames(world).isEmpty());
}

// A count is read from its first 59 characters, each by its low eight bits.
TEST_F(RazizDialogTest, PastedCountsAreReadTheBasicWay)
{
    const QString first59 = QString(58, QLatin1Char('0')) + QLatin1Char('7');
    Paste("count5", first59 + QLatin1Char('3'));
    EXPECT_EQ(Text("value5"), QStringLiteral("35"));
    Paste("count5", first59);
    EXPECT_EQ(Text("value5"), QStringLiteral("35"));

    Paste("count1", QString(QChar(0x0131)) + QChar(0x0132));  // low bytes "12"
    EXPECT_EQ(Text("value1"), QStringLiteral("12"));
    Paste("count010", QStringLiteral("4 monete"));
    EXPECT_EQ(Text("value010"), QStringLiteral("0.40"));
    EXPECT_EQ(Text("total"), QStringLiteral("47.40"));
}

TEST_F(RazizDialogTest, EnterReachesAndClicksRegistra)
{
    Field("value001")->setFocus();
    Key(Qt::Key_Return);
    EXPECT_EQ(Focused(), QStringLiteral("registra"));
    EXPECT_FALSE(fs::exists(ArchiveFile())) << "moving the focus records nothing";
    Key(Qt::Key_Return);
    EXPECT_EQ(Archive(), "21/03/2021;09:05;;\r\n");
    EXPECT_EQ(Focused(), QStringLiteral("registra"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(Focused(), QStringLiteral("count500"));
    Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Focused(), QStringLiteral("registra"));
    EXPECT_EQ(Texts(world).size(), 1);
    EXPECT_TRUE(dialog->isVisible()) << "Enter must never end the sheet";
}

TEST_F(RazizDialogTest, ArchiveThatCannotBeWrittenIsToldInsteadOfConfirmed)
{
    fs::create_directory(ArchiveFile());  // a folder in the archive's place
    CountTheUsualSheet();
    Click("registra");
    ASSERT_EQ(Texts(world).size(), 1);
    EXPECT_TRUE(Texts(world)[0].contains(ArchiveText())) << Texts(world)[0].toStdString();
    EXPECT_FALSE(Texts(world)[0].contains(QStringLiteral("Registrato:")));
    EXPECT_NE(Captions(world)[0], QStringLiteral("Attenzione.."));
    EXPECT_TRUE(fs::is_empty(ArchiveFile()));
    EXPECT_EQ(Text("total"), QStringLiteral("1501.50"));
    EXPECT_TRUE(Button("registra")->isEnabled());
}

TEST_F(RazizDialogTest, ArchiveNameDoesNotFollowTheProgramName)
{
    FakeWorld renamed;
    renamed.programPath = U16(dir.filePath(QStringLiteral("Conta.derav")));
    const BasicWindow other(raziz::kRules, renamed);
    EXPECT_EQ(other.Dialog().ArchivePath(), ArchiveFile());
}

// Two clicks at two moments against the file written out by hand.
TEST_F(RazizDialogTest, ArchiveMatchesTheHandWrittenFile)
{
    CountTheUsualSheet();
    Click("registra");
    Type("count500", QString());
    Type("count050", QString());
    world.now = {2022, 1, 1, 0, 0};
    Click("registra");
    EXPECT_EQ(Archive(), ReadBytes(kGolden / "raziz_archive.csv"));
}

}  // namespace
