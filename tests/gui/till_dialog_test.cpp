// The full edition's window, driven by keys and clicks as a user drives it.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "app/qt_frame.h"
#include "editions/numora/numora_rules.h"
#include "fake_world.h"
#include "sheet_driver.h"
#include "tests/keyboard/key_table.h"
#include "tests/test_files.h"
#include "sheet/denominations.h"

namespace {

namespace fs = std::filesystem;

using numora_test::ReadBytes;

class TillDialogTest : public SheetWindowTest<TillWindow> {
public:
    TillDialogTest() : SheetWindowTest("Numora") {}
    std::unique_ptr<TillWindow> MakeDialog() override { return std::make_unique<TillWindow>(numora::kRules, world); }

    // Every click turns "REGISTRA" off until a count changes.
    void CountOneMore() { QTest::keyClicks(Field("count001"), QStringLiteral("1")); }
    bool RegistraOn() const { return Button("registra")->isEnabled(); }
    bool RestoOn() const { return Button("resto")->isEnabled(); }

    std::string Archive() const { return ReadBytes(dialog->Dialog().ArchivePath()); }
    bool ArchiveExists() const { return fs::exists(dialog->Dialog().ArchivePath()); }
    QString ReportPath(const char* name) const { return dir.filePath(QLatin1String(name)); }

    // The sheet as ClearSheet leaves it: ready for the next count.
    void ExpectClearedSheet() const
    {
        ExpectCountsOnly({});
        EXPECT_EQ(Text("total"), QString());
        EXPECT_EQ(Text("note"), QString());
        EXPECT_EQ(Text("amount"), QStringLiteral("0,00"));
        EXPECT_EQ(Text("cash"), QStringLiteral("0,00"));
        EXPECT_FALSE(RegistraOn());
        EXPECT_TRUE(RestoOn());
    }

    void Sale(const QString& amount, const QString& cash)
    {
        Type("amount", amount);
        Type("cash", cash);
        Click("resto");
    }
};

TEST_F(TillDialogTest, OpensEmptyOnThe500Count)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Numora 1.0"));
    for (QLineEdit* field : dialog->findChildren<QLineEdit*>())
        EXPECT_TRUE(field->text().isEmpty()) << field->objectName().toStdString();
    EXPECT_EQ(Focused(), QStringLiteral("count500"));
    EXPECT_TRUE(RegistraOn());
    EXPECT_TRUE(RestoOn());
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("amountLabel"))->text(), QStringLiteral("Importo"));
    EXPECT_EQ(dialog->Dialog().ArchivePath(),
              fs::path(dir.filePath(QStringLiteral("ArchivioNumora.csv")).toStdString()));
}

TEST_F(TillDialogTest, TypingACountUpdatesRowTotalAndButtons)
{
    QTest::keyClicks(Field("count500"), QStringLiteral("3"));
    EXPECT_EQ(Text("value500"), QStringLiteral("1500"));
    EXPECT_EQ(Text("total"), QStringLiteral("1.500,00"));
    EXPECT_EQ(Text("amount"), QStringLiteral("0,00"));
    EXPECT_EQ(Text("cash"), QStringLiteral("0,00"));
    EXPECT_TRUE(RegistraOn());
    EXPECT_FALSE(RestoOn());

    QTest::keyClicks(Field("count500"), QStringLiteral("0"));
    EXPECT_EQ(Text("value500"), QStringLiteral("15000"));
    EXPECT_EQ(Text("total"), QStringLiteral("15.000,00"));

    Type("count050", QStringLiteral("2"));
    EXPECT_EQ(Text("value050"), QStringLiteral("1.00"));
    EXPECT_EQ(Text("total"), QStringLiteral("15.001,00"));

    // Deleting every count empties its row and, at zero, the grand total.
    Field("count500")->selectAll();
    QTest::keyClick(Field("count500"), Qt::Key_Delete);
    Field("count050")->selectAll();
    QTest::keyClick(Field("count050"), Qt::Key_Backspace);
    EXPECT_EQ(Text("value500"), QString());
    EXPECT_EQ(Text("total"), QString());
}

TEST_F(TillDialogTest, CountFieldsRefuseTypedNonDigitsButKeepPastedText)
{
    QTest::keyClicks(Field("count5"), QStringLiteral("1a-2 ;x"));
    EXPECT_EQ(Text("count5"), QStringLiteral("12"));
    EXPECT_EQ(Text("value5"), QStringLiteral("60"));

    Paste("count10", QStringLiteral("7 pezzi"));
    EXPECT_EQ(Text("count10"), QStringLiteral("7 pezzi"));
    EXPECT_EQ(Text("value10"), QStringLiteral("70"));  // read up to the first non-digit
}

TEST_F(TillDialogTest, AmountAndCashNormalizeWhenLeft)
{
    Type("amount", QStringLiteral("12.5"));
    EXPECT_FALSE(RegistraOn());
    EXPECT_TRUE(RestoOn());
    Key(Qt::Key_Tab);
    EXPECT_EQ(Text("amount"), QStringLiteral("12,50"));

    QTest::keyClicks(Field("cash"), QStringLiteral("1.234"));
    Key(Qt::Key_Return);  // Enter leaves the field like Tab
    EXPECT_EQ(Text("cash"), QStringLiteral("1,23"));
    EXPECT_EQ(Focused(), QStringLiteral("resto"));

    Type("amount", QStringLiteral("abc"));
    QTest::mouseClick(Field("note"), Qt::LeftButton);
    EXPECT_EQ(Text("amount"), QStringLiteral("0,00"));
}

TEST_F(TillDialogTest, SaleShowsBreakdownAndRecords)
{
    Sale(QStringLiteral("12,50"), QStringLiteral("20"));
    EXPECT_EQ(Text("amount"), QStringLiteral("12,50"));
    EXPECT_EQ(Text("cash"), QStringLiteral("20,00"));
    ExpectCountsOnly({{"5", "1"}, {"2", "1"}, {"050", "1"}});
    EXPECT_EQ(Text("total"), QStringLiteral("7,50"));
    EXPECT_EQ(dialog->Dialog().LastOperation().change, u"7,50");
    EXPECT_TRUE(RegistraOn());
    EXPECT_FALSE(RestoOn());

    Type("note", QStringLiteral("caffè; latte"));
    EXPECT_EQ(Text("note"), QStringLiteral("caffè. latte"));

    world.savePath = U16(ReportPath("report.html"));
    Click("registra");
    EXPECT_EQ(Archive(), "21/03/2021;09:05;12,50;20,00;7,50;12,50;12,50;caff\xE8. latte;\r\n");
    EXPECT_EQ(ProposedNames(world), QStringList{QStringLiteral("Numora_2021_03_21")});
    EXPECT_EQ(SaveFilters(world).value(0), QStringLiteral("Html file (*.html)"));
    EXPECT_EQ(Opened(world), QStringList{Q(*world.savePath)});
    EXPECT_NE(ReadBytes(Q(*world.savePath).toStdString()).find("<TD align=\"left\">caff\xE8. latte</TD>"),
              std::string::npos);

    // Recorded: the sheet is empty again, ready for the next count.
    ExpectClearedSheet();
}

TEST_F(TillDialogTest, SmallChangeAndNegativeChange)
{
    Sale(QStringLiteral("9,71"), QStringLiteral("10"));
    ExpectCountsOnly({{"020", "1"}, {"005", "1"}, {"002", "2"}});
    EXPECT_EQ(Text("total"), QStringLiteral("0,29"));

    Sale(QStringLiteral("12,50"), QString());
    EXPECT_EQ(Text("amount"), QStringLiteral("12,50"));
    EXPECT_EQ(Text("cash"), QStringLiteral("0,00"));
    ExpectCountsOnly({{"10", "-1"}, {"2", "-1"}, {"050", "-1"}});
    EXPECT_EQ(Text("total"), QStringLiteral("-12,50"));
}

TEST_F(TillDialogTest, RestoWithNothingEnteredEmptiesTheSheet)
{
    QTest::keyClicks(Field("count20"), QStringLiteral("4"));
    Field("amount")->clear();
    Field("cash")->clear();
    Click("resto");
    ExpectCountsOnly({});
    EXPECT_EQ(Text("total"), QString());
    EXPECT_EQ(Text("amount"), QStringLiteral("0,00"));
    EXPECT_EQ(dialog->Dialog().LastOperation().change, u"0,00");

    // All three copies "0,00" and no total: only the report is asked for.
    world.savePath = std::nullopt;
    Click("registra");
    EXPECT_EQ(ProposedNames(world).size(), 1);
    EXPECT_FALSE(ArchiveExists());
}

TEST_F(TillDialogTest, CtrlRestoEmptiesSheetButKeepsTheLastSale)
{
    Sale(QStringLiteral("12,50"), QStringLiteral("20"));
    Type("note", QStringLiteral("x"));
    Type("amount", QStringLiteral("1"));  // "Resto" is on again after an edit
    Hold(world, Qt::ControlModifier);
    Click("resto");
    ExpectClearedSheet();
    EXPECT_EQ(dialog->Dialog().LastOperation().amount, u"12,50");
    EXPECT_EQ(dialog->Dialog().LastOperation().cash, u"20,00");
    EXPECT_EQ(dialog->Dialog().LastOperation().change, u"7,50");
}

TEST_F(TillDialogTest, ButtonStatesFollowEachEvent)
{
    struct Step {
        const char* what;
        std::function<void(TillDialogTest&)> act;
        bool registra, resto;
    } const steps[] = {
        {"count typed", [](TillDialogTest& t) { QTest::keyClicks(t.Field("count1"), "5"); }, true, false},
        {"amount edited", [](TillDialogTest& t) { t.Type("amount", "3"); }, false, true},
        {"count typed again", [](TillDialogTest& t) { t.Type("count2", "1"); }, true, false},
        {"cash edited", [](TillDialogTest& t) { t.Type("cash", "9"); }, false, true},
        {"Resto", [](TillDialogTest& t) { t.Click("resto"); }, true, false},
        {"REGISTRA, report cancelled", [](TillDialogTest& t) { t.Click("registra"); }, false, true},
        {"Ctrl+Resto",
         [](TillDialogTest& t) {
             Hold(t.world, Qt::ControlModifier);
             t.Click("resto");
             Hold(t.world, Qt::KeyboardModifiers());
         },
         false, true},
    };
    for (const Step& step : steps) {
        step.act(*this);
        EXPECT_EQ(RegistraOn(), step.registra) << step.what;
        EXPECT_EQ(RestoOn(), step.resto) << step.what;
    }
}

TEST_F(TillDialogTest, EnterWalksTheFocusSequence)
{
    const QStringList forward = {"count500", "count200", "count100", "count50",  "count20",  "count10",  "count5",
                                 "count2",   "count1",   "count050", "count020", "count010", "count005", "count002",
                                 "count001", "total",    "value500", "value200", "value100", "value50",  "value20",
                                 "value10",  "value5",   "value2",   "value1",   "value050", "value020", "value010",
                                 "value005", "value002", "value001", "registra", "amount",   "cash",     "resto",
                                 "note",     "count500"};
    Field("count500")->setFocus();
    for (int i = 1; i < forward.size(); ++i) {
        Key(forward[i - 1] == "registra" || forward[i - 1] == "resto" ? Qt::Key_Tab : Qt::Key_Return);
        EXPECT_EQ(Focused(), forward[i]) << "after " << forward[i - 1].toStdString();
    }
    // Shift+Enter goes forward too; Ctrl+Enter goes back.
    Key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), QStringLiteral("count200"));
    Key(Qt::Key_Return, Qt::ControlModifier);
    Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Focused(), QStringLiteral("note"));
    EXPECT_TRUE(dialog->isVisible()) << "Enter must never end the sheet";
}

TEST_F(TillDialogTest, EnterSkipsADisabledRegistraAndClicksAFocusedButton)
{
    Type("amount", QStringLiteral("5"));  // REGISTRA off
    ASSERT_FALSE(RegistraOn());
    Field("value001")->setFocus();
    Key(Qt::Key_Return);
    EXPECT_EQ(Focused(), QStringLiteral("amount"));
    Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Focused(), QStringLiteral("value001"));

    Button("resto")->setFocus();
    Key(Qt::Key_Return);
    EXPECT_EQ(Text("amount"), QStringLiteral("5,00"));
    EXPECT_EQ(Text("total"), QStringLiteral("-5,00"));  // Resto ran
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(TillDialogTest, EscapeEndsTheSheet)
{
    QSignalSpy rejected(dialog.get(), &QDialog::rejected);
    Key(Qt::Key_Escape);
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(ArchiveExists());
}

TEST_F(TillDialogTest, PlainCountRecordsTotalOnly)
{
    TypeCounts({{"500", "2"}, {"100", "2"}, {"20", "1"}, {"10", "1"}, {"2", "2"}, {"050", "1"}});
    ASSERT_EQ(Text("total"), QStringLiteral("1.234,50"));
    world.savePath = U16(ReportPath("report.csv"));
    Click("registra");
    EXPECT_EQ(Archive(), "21/03/2021;09:05;;;;;1.234,50;;\r\n");
    EXPECT_EQ(ReadBytes(Q(*world.savePath).toStdString()).substr(0, 34), "DATA;ORA;IMPORTO;CASH;TOTALE;NOTA;");
}

TEST_F(TillDialogTest, CancelledReportStillRecordsAndClears)
{
    QTest::keyClicks(Field("count5"), QStringLiteral("1"));
    world.savePath = std::nullopt;
    Click("registra");
    EXPECT_EQ(Archive(), "21/03/2021;09:05;;;;;5,00;;\r\n");
    EXPECT_TRUE(Opened(world).isEmpty());
    EXPECT_EQ(Text("count5"), QString());
}

TEST_F(TillDialogTest, EmptySheetOnlyReportsAndKeepsTheSheet)
{
    Type("note", QStringLiteral("solo report"));
    world.savePath = std::nullopt;
    Click("registra");
    EXPECT_EQ(ProposedNames(world).size(), 1);
    EXPECT_FALSE(ArchiveExists()) << "a cancelled report must not create the archive";
    EXPECT_EQ(Text("note"), QStringLiteral("solo report"));
}

TEST_F(TillDialogTest, ShiftOffersDeletionAndOnlyYesDeletes)
{
    QTest::keyClicks(Field("count5"), QStringLiteral("1"));
    world.savePath = std::nullopt;
    Click("registra");
    ASSERT_TRUE(ArchiveExists());
    const std::string before = Archive();

    Hold(world, Qt::ShiftModifier | Qt::ControlModifier);  // Shift wins
    for (QMessageBox::StandardButton refusal : {QMessageBox::No, QMessageBox::NoButton}) {
        world.answer = AnswerOf(refusal);
        CountOneMore();
        Click("registra");
        EXPECT_EQ(Archive(), before);
    }
    EXPECT_EQ(Captions(world).value(0), QStringLiteral("ATTENZIONE!!"));
    EXPECT_EQ(Texts(world).value(0),
              QStringLiteral("Cancellare il File Archivio Numora? ") + dir.filePath("ArchivioNumora.csv"));
    EXPECT_TRUE(Opened(world).isEmpty());

    world.answer = dialog::Answer::Yes;
    CountOneMore();
    Click("registra");
    EXPECT_FALSE(ArchiveExists());
    EXPECT_EQ(Texts(world).size(), 3) << "a deletion that worked says nothing more";
}

TEST_F(TillDialogTest, CtrlOpensTheArchiveWhenThereIsOne)
{
    Hold(world, Qt::ControlModifier);
    Click("registra");
    EXPECT_TRUE(Opened(world).isEmpty());
    EXPECT_FALSE(ArchiveExists());

    std::ofstream(dialog->Dialog().ArchivePath()) << "x;\r\n";
    CountOneMore();
    Click("registra");
    EXPECT_EQ(Opened(world), QStringList{dir.filePath("ArchivioNumora.csv")});
    EXPECT_TRUE(ProposedNames(world).isEmpty()) << "no report";
}

TEST_F(TillDialogTest, ArchiveThatCannotBeWrittenKeepsTheCount)
{
    fs::create_directory(dialog->Dialog().ArchivePath());  // a folder in the archive's place
    QTest::keyClicks(Field("count50"), QStringLiteral("3"));
    Type("note", QStringLiteral("chiusura"));
    world.savePath = U16(ReportPath("report.html"));
    Click("registra");

    ASSERT_EQ(Texts(world).size(), 1);
    EXPECT_TRUE(Texts(world)[0].contains(dir.filePath("ArchivioNumora.csv"))) << Texts(world)[0].toStdString();
    EXPECT_TRUE(Texts(world)[0].contains(QStringLiteral("cartella")));
    EXPECT_TRUE(ProposedNames(world).isEmpty()) << "no report after a failed recording";
    EXPECT_EQ(Text("count50"), QStringLiteral("3"));
    EXPECT_EQ(Text("total"), QStringLiteral("150,00"));
    EXPECT_EQ(Text("note"), QStringLiteral("chiusura"));
    EXPECT_TRUE(RegistraOn()) << "the user can try again";
}

// "REGISTRA" with the focus looks different from "REGISTRA" without it,
// however the focus came: walked to with Enter, or back from another window
// (a message box). The pictures go to NUMORA_SHOTS when it is set.
TEST_F(TillDialogTest, TheFocusedButtonShowsItsFocus)
{
    QPushButton* registra = Button("registra");
    const auto picture = [&](const char* name) {
        const QImage image = registra->grab().toImage();
        if (const QString shots = qEnvironmentVariable("NUMORA_SHOTS"); !shots.isEmpty()) {
            QDir().mkpath(shots);
            image.save(shots + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
        }
        return image;
    };
    CountOneMore();  // REGISTRA on, the focus in the 1 cent count
    const QImage without = picture("registra_without_focus");
    for (int i = 0; i < 40 && QApplication::focusWidget() != registra; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), registra) << "Enter never reached REGISTRA";
    const QImage with = picture("registra_with_focus");
    EXPECT_NE(with, without) << "REGISTRA with the focus is drawn as without it";

    // Away to another window with the mouse and back, as after a message box.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QTest::mouseClick(&other, Qt::LeftButton);
    QApplication::setActiveWindow(dialog.get());
    ASSERT_EQ(QApplication::focusWidget(), registra);
    EXPECT_EQ(picture("registra_focus_back"), with) << "the focus came back unseen";

    // Leaving it: the frame goes with the focus.
    QTest::keyClick(registra, Qt::Key_Tab);
    EXPECT_EQ(picture("registra_left"), without);
}

// The cashier's keys of tests/keyboard/sales.keys, as the keyboard sends
// them to the window, leave the same records as on the dialog alone.
TEST_F(TillDialogTest, TheKeyTableLeavesItsRecords)
{
    for (const keyboard_test::KeyCase& c : keyboard_test::ReadKeyTable()) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dialog->Dialog().ArchivePath());
        OpenWindow(dir.filePath(QStringLiteral("Numora")),
                   [](FakeWorld& w) { return std::make_unique<TillWindow>(numora::kRules, w); });
        for (const keyboard_test::Stroke& stroke : c.strokes) {
            QWidget* at = QApplication::focusWidget();
            ASSERT_NE(at, nullptr);
            if (!stroke.clickInto.empty()) {
                QLineEdit* field = Field(stroke.clickInto.c_str());
                QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
                continue;
            }
            if (stroke.key.empty()) {
                for (char16_t ch : stroke.text) {
                    if (ch < 0x80) {
                        QTest::keyClick(QApplication::focusWidget(), char(ch));
                        continue;
                    }
                    // Letters beyond ASCII arrive as text with no key code of their own.
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(ch)));
                    QApplication::sendEvent(QApplication::focusWidget(), &press);
                }
                continue;
            }
            const Qt::KeyboardModifiers mods = (stroke.shift ? Qt::ShiftModifier : Qt::NoModifier) |
                                               (stroke.control ? Qt::ControlModifier : Qt::NoModifier);
            const Qt::Key key = stroke.key == "Return" ? Qt::Key_Return : stroke.shift ? Qt::Key_Backtab : Qt::Key_Tab;
            QTest::keyClick(at, key, mods);
        }
        EXPECT_EQ(Archive(), "21/03/2021;09:05;" + c.fields + "\r\n");
        EXPECT_EQ(ProposedNames(world).size(), 1) << "the report of the record was asked for";
    }
}

TEST_F(TillDialogTest, ReportOntoTheArchiveIsRefused)
{
    // Refused, the save dialog comes back; a name without an extension
    // takes the chosen type's.
    QTest::keyClicks(Field("count5"), QStringLiteral("1"));
    world.savePaths = {U16(dir.filePath("ArchivioNumora.csv")), U16(dir.filePath("rapporto"))};
    Click("registra");
    const std::string archive = Archive();
    EXPECT_EQ(archive, "21/03/2021;09:05;;;;;5,00;;\r\n");
    ASSERT_EQ(Texts(world).size(), 1);
    EXPECT_TRUE(Texts(world)[0].contains(QStringLiteral("archivio")));
    EXPECT_EQ(ProposedNames(world).size(), 2);
    EXPECT_EQ(Opened(world), QStringList{dir.filePath("rapporto.html")});
}

TEST_F(TillDialogTest, ReportThatCannotBeWrittenIsNotOpened)
{
    world.savePath = U16(dir.filePath("missing-folder/report.html"));
    Click("registra");
    ASSERT_EQ(Texts(world).size(), 1);
    EXPECT_TRUE(Texts(world)[0].contains(Q(*world.savePath)));
    EXPECT_TRUE(Opened(world).isEmpty());
}

// Renders the sheet after a sale to numora_<W>x<H>.png in the working folder,
// for a person to look at, and checks the amounts are drawn in pure blue.
TEST_F(TillDialogTest, RendersAmountsInBlue)
{
    Sale(QStringLiteral("12,50"), QStringLiteral("20"));
    Type("note", QStringLiteral("caffè"));
    const QImage shot = dialog->grab().toImage();
    shot.save(QStringLiteral("numora_%1x%2.png").arg(shot.width()).arg(shot.height()));

    const auto bluePixels = [&](const char* name) {
        const QRect area = Field(name)->geometry() & shot.rect();
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += shot.pixelColor(x, y) == QColor(0, 0, 255);
        return count;
    };
    EXPECT_GT(bluePixels("total"), 0);
    EXPECT_GT(bluePixels("count5"), 0);
    EXPECT_EQ(bluePixels("amount"), 0) << "amount keeps the default colour";
}

// Data exchange: writing the members back replaces only texts that differ
// and runs no handler.
TEST_F(TillDialogTest, UpdateDataWritesOnlyDifferencesAndStaysQuiet)
{
    QLineEdit* count = Field("count200");
    QTest::keyClicks(count, QStringLiteral("12"));
    count->setCursorPosition(1);
    QSignalSpy changes(count, &QLineEdit::textChanged);

    dialog->Dialog().UpdateData(true);
    dialog->Dialog().UpdateData(false);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(count->cursorPosition(), 1);

    // A member that differs from its field is written, and the change
    // notification it raises runs no handler: the row stays uncomputed.
    QLineEdit* other = Field("count100");
    other->blockSignals(true);
    other->setText(QStringLiteral("9"));
    dialog->Dialog().UpdateData(true);
    other->setText(QString());
    other->blockSignals(false);
    QSignalSpy otherChanges(other, &QLineEdit::textChanged);
    dialog->Dialog().UpdateData(false);
    EXPECT_EQ(other->text(), QStringLiteral("9"));
    EXPECT_EQ(otherChanges.count(), 1);
    EXPECT_EQ(Text("value100"), QString());
}

}  // namespace
