// The bank edition's window, driven by keys and clicks: the amount field is
// the bank, "Resto" breaks down the cash alone, and a recording writes cash,
// bank and their sum.
#include <QLabel>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include "app/qt_frame.h"
#include "editions/orvanta/orvanta_rules.h"
#include "fake_world.h"
#include "sheet_driver.h"
#include "tests/hands/sheet_tables.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;
using numora_test::ExpectCountsOnly;
using numora_test::ReadBytes;
using numora_test::Sale;

// Drives one till window, built on the bank edition's rules, through a fake world, then compares
// the sheet's fields and the archive's raw bytes. The tests type into the sheet, press "Resto" or
// go straight to "REGISTRA", and read the archive back from the fixture's folder. The window keeps
// the amounts of the last "Resto" between clicks, so the order of the clicks decides what a record
// holds. A second fixture runs the shared behaviour table on the same kind of window.
class OrvantaDialogTest : public SheetWindowTest<TillWindow> {
public:
    OrvantaDialogTest() : SheetWindowTest("Orvanta") {}
    // The window works on the fixture's own world, not a snapshot: tests set the save path, held
    // keys or answer after it is built, and the next click sees them.
    std::unique_ptr<TillWindow> MakeDialog() override { return std::make_unique<TillWindow>(orvanta::kRules, world); }

    // The archive beside the program, named after it.
    QString ArchiveText() const { return dir.filePath(QStringLiteral("ArchivioOrvanta.csv")); }
    fs::path ArchiveFile() const { return ArchiveText().toStdString(); }
    std::string Archive() const { return ReadBytes(ArchiveFile()); }
    // Asks the disk, so that an archive never created is told apart from an empty one.
    bool ArchiveExists() const { return fs::exists(ArchiveFile()); }
};

TEST_F(OrvantaDialogTest, KeepsTheFullTitleAndLabelsTheAmountBank)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Numora 1.0"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("amountLabel"))->text(), QStringLiteral("Bank"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("cashLabel"))->text(), QStringLiteral("Cash"));
    EXPECT_EQ(dialog->Dialog().ArchivePath(), ArchiveFile());
}

// Each case: bank and cash typed, "Resto", then "REGISTRA" with no note.
TEST_F(OrvantaDialogTest, RestoThenRegistraForEachMixOfBankAndCash)
{
    struct Case {
        const char* bank;
        const char* cash;
        const char* shownBank;
        const char* shownCash;
        // Keyed by the end of the count field's name: "020" is the 20 cent piece, so one of them
        // gives the total 0,20.
        std::map<std::string, std::u16string> counts;
        const char* total;
        const char* recorded;  // fields 3 to 6
    } const cases[] = {
        {"1200", "", "1.200,00", "0,00", {}, "", ";1.200,00;1.200,00;;"},
        {"", "350", "0,00", "350,00", {{"200", u"1"}, {"100", u"1"}, {"50", u"1"}}, "350,00", "350,00;;350,00;;"},
        {"200", "-50", "200,00", "-50,00", {{"50", u"-1"}}, "-50,00", "-50,00;200,00;150,00;;"},
        {"0,10", "0,20", "0,10", "0,20", {{"020", u"1"}}, "0,20", "0,20;0,10;0,30;;"},
    };
    // Grows with the cases, since the recordings append to one archive: each comparison also
    // proves that the earlier records were left as they were.
    std::string expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("bank ") + c.bank + ", cash " + c.cash);
        Sale(*hands, U16(QString::fromLatin1(c.bank)), U16(QString::fromLatin1(c.cash)));
        EXPECT_EQ(Text("amount"), QString::fromLatin1(c.shownBank));
        EXPECT_EQ(Text("cash"), QString::fromLatin1(c.shownCash));
        ExpectCountsOnly(*hands, c.counts);
        EXPECT_EQ(Text("total"), QString::fromLatin1(c.total));
        // The change is the cash itself, not cash less amount: with bank 200 and cash -50 it is
        // -50, and the bank enters only the recorded sum, 150,00.
        EXPECT_EQ(dialog->Dialog().LastOperation().change, dialog->Dialog().LastOperation().cash);

        Click("registra");  // the report is cancelled
        expected += std::string("21/03/2021;09:05;") + c.recorded + "\r\n";
        EXPECT_EQ(Archive(), expected);
    }
}

TEST_F(OrvantaDialogTest, PlainCountRecordsItsTotalOnly)
{
    // 1000 + 200 + 20 + 10 + 4 + 0,50 = 1.234,50.
    TypeCounts({{"500", "2"}, {"100", "2"}, {"20", "1"}, {"10", "1"}, {"2", "2"}, {"050", "1"}});
    ASSERT_EQ(Text("total"), QStringLiteral("1.234,50"));
    // With a path set the save dialog is accepted and the report written, so its bytes can be
    // compared too.
    world.savePath = U16(dir.filePath(QStringLiteral("report.csv")));
    Click("registra");
    EXPECT_EQ(Archive(), "21/03/2021;09:05;;;1.234,50;;\r\n");
    // The report holds two tables: the first leaves cash and bank empty as the archive does, the
    // second writes them as 0,00.
    EXPECT_EQ(ReadBytes(Q(*world.savePath).toStdString()),
              "DATA;ORA;CASH;IMPORTO;TOTALE;NOTA;\r\n"
              "21/03/2021;09:05;;;1.234,50;;\r\n"
              "DATA;ORA;DERAV;BANCA;TOTALE;NOTA;\r\n"
              "21/03/2021;09:05;0,00;0,00;1.234,50;;\r\n");
}

// The copies of the last "Resto" outlive a recording: with both bank and
// cash set, the counted total does not enter the record.
TEST_F(OrvantaDialogTest, PlainCountAfterASaleRepeatsThatSale)
{
    Sale(*hands, u"1200", u"350");
    Click("registra");
    // Counts 5,00, a sum that would show in the second record if the count were used; 1.550,00 is
    // again 350 + 1200.
    QTest::keyClicks(Field("count5"), QStringLiteral("1"));
    Click("registra");
    EXPECT_EQ(Archive(),
              "21/03/2021;09:05;350,00;1.200,00;1.550,00;;\r\n"
              "21/03/2021;09:05;350,00;1.200,00;1.550,00;;\r\n");
}

TEST_F(OrvantaDialogTest, RestoWithBothFieldsEmptyOnlyReports)
{
    // Leftover pieces worth 80,00, which "Resto" must clear even though it has nothing to break
    // down.
    QTest::keyClicks(Field("count20"), QStringLiteral("4"));
    Sale(*hands, u"", u"");
    ExpectCountsOnly(*hands, {});
    EXPECT_EQ(Text("total"), QString());
    EXPECT_EQ(Text("amount"), QStringLiteral("0,00"));
    EXPECT_EQ(Text("cash"), QStringLiteral("0,00"));

    Type("note", QStringLiteral("solo report"));
    Click("registra");
    EXPECT_EQ(ProposedNames(world), QStringList{QStringLiteral("Orvanta_2021_03_21")});
    EXPECT_FALSE(ArchiveExists());
    EXPECT_EQ(Text("note"), QStringLiteral("solo report")) << "a report alone keeps the sheet";
}

TEST_F(OrvantaDialogTest, DeletionPromptNamesTheBankArchive)
{
    // Gives the deletion something to act on; the same bytes at the end prove that answering No
    // kept the file.
    numora_test::WriteBytes(ArchiveFile(), "x;\r\n");
    Hold(world, Qt::ShiftModifier);
    world.answer = dialog::Answer::No;
    Click("registra");
    // Stops here unless exactly one box came up, as the lines below index the first.
    ASSERT_EQ(Texts(world).size(), 1);
    EXPECT_EQ(Captions(world)[0], QStringLiteral("ATTENZIONE!!"));
    EXPECT_EQ(world.boxes[0].buttons, dialog::Buttons::YesNo);
    // The fixed wording says Numora in this edition too; the path after it tells which archive is
    // meant.
    EXPECT_EQ(Texts(world)[0], QStringLiteral("Cancellare il File Archivio Numora? ") + ArchiveText());
    EXPECT_EQ(Archive(), "x;\r\n");
}

// The behaviours every frame shares (tests/hands/sheet_tables.h), on the window.
class BankEditionTable
    : public SheetWindowTest<TillWindow, testing::TestWithParam<numora_test::Behaviour<till::TillDialog>>> {
public:
    BankEditionTable() : SheetWindowTest("Orvanta") {}
    std::unique_ptr<TillWindow> MakeDialog() override { return std::make_unique<TillWindow>(orvanta::kRules, world); }
};

// Runs once for each behaviour in the table, each on a fresh fixture, so no behaviour inherits
// another's sheet.
TEST_P(BankEditionTable, OnTheQtWindow)
{
    GetParam().run(*hands);
    EXPECT_TRUE(dialog->isVisible()) << "nothing in the table ends the sheet";
}

INSTANTIATE_TEST_SUITE_P(Shared, BankEditionTable, testing::ValuesIn(numora_test::kBankEdition),
                         numora_test::BehaviourName());

}  // namespace
