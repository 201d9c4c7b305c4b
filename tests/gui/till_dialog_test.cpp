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
#include "tests/hands/sheet_tables.h"
#include "tests/keyboard/key_table.h"
#include "tests/test_files.h"
#include "sheet/denominations.h"

namespace {

namespace fs = std::filesystem;

using numora_test::ExpectClearedSheet;
using numora_test::ExpectCountsOnly;
using numora_test::ReadBytes;
using numora_test::Sale;

// The window is built over the fixture's own world. A test sets its answers there, such as
// savePath, before a click, and afterwards reads there what the window asked for or opened.
class TillDialogTest : public SheetWindowTest<TillWindow> {
public:
    TillDialogTest() : SheetWindowTest("Numora") {}
    std::unique_ptr<TillWindow> MakeDialog() override { return std::make_unique<TillWindow>(numora::kRules, world); }

    // Every click turns "REGISTRA" off until a count changes.
    void CountOneMore() { QTest::keyClicks(Field("count001"), QStringLiteral("1")); }
    // The two buttons work against each other: typing a count leaves REGISTRA on and RESTO off,
    // typing an amount does the reverse, and pressing RESTO turns REGISTRA back on.
    bool RegistraOn() const { return Button("registra")->isEnabled(); }
    bool RestoOn() const { return Button("resto")->isEnabled(); }

    // Compared as raw bytes, so the tests also pin the line ending and the encoding of accented
    // letters.
    std::string Archive() const { return ReadBytes(dialog->Dialog().ArchivePath()); }
    bool ArchiveExists() const { return fs::exists(dialog->Dialog().ArchivePath()); }
    QString ReportPath(const char* name) const { return dir.filePath(QLatin1String(name)); }
};

TEST_F(TillDialogTest, OpensEmptyOnThe500Count)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Numora 1.0"));
    // The search by type takes in the row values and totals as well as the fields a user types in.
    // The object name goes into the message because a failure in the loop would not say which
    // field was filled.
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
    // Amount and cash opened empty; the first count typed fills both with zero.
    EXPECT_EQ(Text("amount"), QStringLiteral("0,00"));
    EXPECT_EQ(Text("cash"), QStringLiteral("0,00"));
    EXPECT_TRUE(RegistraOn());
    EXPECT_FALSE(RestoOn());

    // The digit lands after the 3 already there, so the count is 30 and the row 30 x 500 = 15000.
    // The row shows no thousands separator, the total does.
    QTest::keyClicks(Field("count500"), QStringLiteral("0"));
    EXPECT_EQ(Text("value500"), QStringLiteral("15000"));
    EXPECT_EQ(Text("total"), QStringLiteral("15.000,00"));

    // 2 x 0,50 = 1, added to 15000. The row writes its decimals with a point, while the total uses
    // a comma and keeps the point for thousands.
    Type("count050", QStringLiteral("2"));
    EXPECT_EQ(Text("value050"), QStringLiteral("1.00"));
    EXPECT_EQ(Text("total"), QStringLiteral("15.001,00"));

    // Deleting every count empties its row and, at zero, the grand total.
    Field("count500")->selectAll();
    // One field is emptied with Delete and the other with Backspace, so both keys must lead to a
    // new calculation.
    QTest::keyClick(Field("count500"), Qt::Key_Delete);
    Field("count050")->selectAll();
    QTest::keyClick(Field("count050"), Qt::Key_Backspace);
    EXPECT_EQ(Text("value500"), QString());
    EXPECT_EQ(Text("total"), QString());
}

TEST_F(TillDialogTest, CountFieldsRefuseTypedNonDigitsButKeepPastedText)
{
    // The letters, the minus, the space and the semicolon are dropped one by one as they are
    // typed; 1 and 2 remain, and 12 x 5 = 60.
    QTest::keyClicks(Field("count5"), QStringLiteral("1a-2 ;x"));
    EXPECT_EQ(Text("count5"), QStringLiteral("12"));
    EXPECT_EQ(Text("value5"), QStringLiteral("60"));

    // The filter works on typed keys, not on the field's content, so whatever reads a count must
    // cope with text that is not a number.
    Paste("count10", QStringLiteral("7 pezzi"));
    EXPECT_EQ(Text("count10"), QStringLiteral("7 pezzi"));
    EXPECT_EQ(Text("value10"), QStringLiteral("70"));  // read up to the first non-digit
}

TEST_F(TillDialogTest, AmountAndCashNormalizeWhenLeft)
{
    // A typed point is accepted as the decimal sign. The text is rewritten with a comma and two
    // decimals on leaving the field, while the buttons change already during typing.
    Type("amount", QStringLiteral("12.5"));
    EXPECT_FALSE(RegistraOn());
    EXPECT_TRUE(RestoOn());
    Key(Qt::Key_Tab);
    EXPECT_EQ(Text("amount"), QStringLiteral("12,50"));

    // The point is a decimal sign here too, not a thousands separator: the result is 1,23 and not
    // 1234,00. Cutting and rounding give the same result for this value, so the test does not tell
    // them apart.
    QTest::keyClicks(Field("cash"), QStringLiteral("1.234"));
    Key(Qt::Key_Return);  // Enter leaves the field like Tab
    EXPECT_EQ(Text("cash"), QStringLiteral("1,23"));
    EXPECT_EQ(Focused(), QStringLiteral("resto"));

    // Text without a number becomes zero. This time the field is left with the mouse, so the
    // rewriting cannot depend on Tab or Enter.
    Type("amount", QStringLiteral("abc"));
    QTest::mouseClick(Field("note"), Qt::LeftButton);
    EXPECT_EQ(Text("amount"), QStringLiteral("0,00"));
}

TEST_F(TillDialogTest, SaleShowsBreakdownAndRecords)
{
    // The change is 20 - 12,50 = 7,50, laid out as 5 + 2 + 0,50 with one piece each.
    Sale(*hands, u"12,50", u"20");
    EXPECT_EQ(Text("amount"), QStringLiteral("12,50"));
    EXPECT_EQ(Text("cash"), QStringLiteral("20,00"));
    ExpectCountsOnly(*hands, {{"5", u"1"}, {"2", u"1"}, {"050", u"1"}});
    EXPECT_EQ(Text("total"), QStringLiteral("7,50"));
    EXPECT_EQ(dialog->Dialog().LastOperation().change, u"7,50");
    EXPECT_TRUE(RegistraOn());
    EXPECT_FALSE(RestoOn());

    // The semicolon separates the archive's fields, so a typed one turns into a full stop; kept as
    // it was, it would split the note into two fields.
    Type("note", QStringLiteral("caffè; latte"));
    EXPECT_EQ(Text("note"), QStringLiteral("caffè. latte"));

    // Must be set before the click, because the save dialog is answered while the click is being
    // handled.
    world.savePath = U16(ReportPath("report.html"));
    Click("registra");
    // The first three figures are amount, cash and change. The accented letter is the single byte
    // E8, not the two bytes it takes in UTF-8, and the report below has to use the same byte.
    EXPECT_EQ(Archive(), "21/03/2021;09:05;12,50;20,00;7,50;12,50;12,50;caff\xE8. latte;\r\n");
    EXPECT_EQ(ProposedNames(world), QStringList{QStringLiteral("Numora_2021_03_21")});
    EXPECT_EQ(SaveFilters(world).value(0), QStringLiteral("Html file (*.html)"));
    EXPECT_EQ(Opened(world), QStringList{Q(*world.savePath)});
    EXPECT_NE(ReadBytes(Q(*world.savePath).toStdString()).find("<TD align=\"left\">caff\xE8. latte</TD>"),
              std::string::npos);

    // Recorded: the sheet is empty again, ready for the next count.
    ExpectClearedSheet(*hands);
}

TEST_F(TillDialogTest, SmallChangeAndNegativeChange)
{
    // 10 - 9,71 = 0,29, which is 0,20 + 0,05 + 2 x 0,02.
    Sale(*hands, u"9,71", u"10");
    ExpectCountsOnly(*hands, {{"020", u"1"}, {"005", u"1"}, {"002", u"2"}});
    EXPECT_EQ(Text("total"), QStringLiteral("0,29"));

    // Empty cash counts as zero, so the change is -12,50 and its pieces come out as negative
    // counts: -10 - 2 - 0,50. The coins of the sale before must be gone as well.
    Sale(*hands, u"12,50", u"");
    EXPECT_EQ(Text("amount"), QStringLiteral("12,50"));
    EXPECT_EQ(Text("cash"), QStringLiteral("0,00"));
    ExpectCountsOnly(*hands, {{"10", u"-1"}, {"2", u"-1"}, {"050", u"-1"}});
    EXPECT_EQ(Text("total"), QStringLiteral("-12,50"));
}

TEST_F(TillDialogTest, RestoWithNothingEnteredEmptiesTheSheet)
{
    // Typing a count writes 0,00 into amount and cash, so both are cleared afterwards to get a
    // sheet with nothing entered there.
    QTest::keyClicks(Field("count20"), QStringLiteral("4"));
    Field("amount")->clear();
    Field("cash")->clear();
    Click("resto");
    ExpectCountsOnly(*hands, {});
    EXPECT_EQ(Text("total"), QString());
    EXPECT_EQ(Text("amount"), QStringLiteral("0,00"));
    EXPECT_EQ(dialog->Dialog().LastOperation().change, u"0,00");

    // All three copies "0,00" and no total: only the report is asked for.
    world.savePath = std::nullopt;
    Click("registra");
    EXPECT_EQ(ProposedNames(world).size(), 1);
    EXPECT_FALSE(ArchiveExists());
}

TEST_F(TillDialogTest, EscapeEndsTheSheet)
{
    // The spy has to exist before the key is sent, since it counts only signals emitted after it
    // was connected.
    QSignalSpy rejected(dialog.get(), &QDialog::rejected);
    Key(Qt::Key_Escape);
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(ArchiveExists());
}

TEST_F(TillDialogTest, PlainCountRecordsTotalOnly)
{
    // 1000 + 200 + 20 + 10 + 4 + 0,50 = 1234,50. An ASSERT, because the archive line checked below
    // is built on this total.
    TypeCounts({{"500", "2"}, {"100", "2"}, {"20", "1"}, {"10", "1"}, {"2", "2"}, {"050", "1"}});
    ASSERT_EQ(Text("total"), QStringLiteral("1.234,50"));
    world.savePath = U16(ReportPath("report.csv"));
    Click("registra");
    // With counts alone the four figures before the total stay empty in the record, even though
    // amount and cash show 0,00 on the sheet.
    EXPECT_EQ(Archive(), "21/03/2021;09:05;;;;;1.234,50;;\r\n");
    // The chosen name ends in .csv, so the report starts with a header line instead of HTML; 34 is
    // the length of the header text compared.
    EXPECT_EQ(ReadBytes(Q(*world.savePath).toStdString()).substr(0, 34), "DATA;ORA;IMPORTO;CASH;TOTALE;NOTA;");
}

TEST_F(TillDialogTest, CancelledReportStillRecordsAndClears)
{
    QTest::keyClicks(Field("count5"), QStringLiteral("1"));
    // No path stands for a cancelled save dialog. The record does not depend on the report: it is
    // written, and the sheet cleared, all the same.
    world.savePath = std::nullopt;
    Click("registra");
    EXPECT_EQ(Archive(), "21/03/2021;09:05;;;;;5,00;;\r\n");
    EXPECT_TRUE(Opened(world).isEmpty());
    EXPECT_EQ(Text("count5"), QString());
}

TEST_F(TillDialogTest, EmptySheetOnlyReportsAndKeepsTheSheet)
{
    // A note alone is nothing to record, so REGISTRA goes straight to the report and the note must
    // survive the cancel.
    Type("note", QStringLiteral("solo report"));
    world.savePath = std::nullopt;
    Click("registra");
    EXPECT_EQ(ProposedNames(world).size(), 1);
    EXPECT_FALSE(ArchiveExists()) << "a cancelled report must not create the archive";
    EXPECT_EQ(Text("note"), QStringLiteral("solo report"));
}

// "REGISTRA" with the focus looks different from "REGISTRA" without it,
// however the focus came: walked to with Enter, or back from another window
// (a message box). The pictures go to NUMORA_SHOTS when it is set.
TEST_F(TillDialogTest, TheFocusedButtonShowsItsFocus)
{
    QPushButton* registra = Button("registra");
    // Grabs the button's current pixels, so two states can be compared exactly as images; saving
    // them to disk is a side effect that does not change the result.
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
    // Each Enter goes to whichever widget has the focus at that moment. The limit of 40 makes a
    // broken focus chain end in the ASSERT below instead of an endless loop.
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
    // Must equal the earlier focused picture pixel for pixel, not merely differ from the unfocused
    // one.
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
        // Done while the window of the previous case is still open, since the path is asked from
        // it. Without this the archive would hold the earlier records too and the exact comparison
        // at the end would fail. Removing a file that does not exist is no error.
        std::filesystem::remove(dialog->Dialog().ArchivePath());
        OpenWindow(dir.filePath(QStringLiteral("Numora")),
                   [](FakeWorld& w) { return std::make_unique<TillWindow>(numora::kRules, w); });
        for (const keyboard_test::Stroke& stroke : c.strokes) {
            // Looked up again for every stroke, because the one before may have moved the focus.
            QWidget* at = QApplication::focusWidget();
            ASSERT_NE(at, nullptr);
            if (!stroke.clickInto.empty()) {
                QLineEdit* field = Field(stroke.clickInto.c_str());
                QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
                continue;
            }
            // A stroke without a key name is text, typed one character at a time into the focused
            // widget.
            if (stroke.key.empty()) {
                for (char16_t ch : stroke.text) {
                    if (ch < 0x80) {
                        QTest::keyClick(QApplication::focusWidget(), char(ch));
                        continue;
                    }
                    // Letters beyond ASCII arrive as text with no key code of their own.
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(ch)));
                    // sendEvent delivers the event before it returns, so an event living on the
                    // stack is fine here.
                    QApplication::sendEvent(QApplication::focusWidget(), &press);
                }
                continue;
            }
            const Qt::KeyboardModifiers mods = (stroke.shift ? Qt::ShiftModifier : Qt::NoModifier) |
                                               (stroke.control ? Qt::ControlModifier : Qt::NoModifier);
            // Qt reports Shift+Tab as a key of its own, Backtab, with the Shift modifier still
            // set. Return stays Return with or without Shift, and every other key name is taken as
            // Tab.
            const Qt::Key key = stroke.key == "Return" ? Qt::Key_Return : stroke.shift ? Qt::Key_Backtab : Qt::Key_Tab;
            QTest::keyClick(at, key, mods);
        }
        EXPECT_EQ(Archive(), "21/03/2021;09:05;" + c.fields + "\r\n");
        EXPECT_EQ(ProposedNames(world).size(), 1) << "the report of the record was asked for";
    }
}

// Renders the sheet after a sale to m_numora<W>x<H>.png in the working folder,
// for a person to look at, and checks the amounts are drawn in pure blue.
TEST_F(TillDialogTest, RendersAmountsInBlue)
{
    Sale(*hands, u"12,50", u"20");
    Type("note", QStringLiteral("caffè"));
    const QImage shot = dialog->grab().toImage();
    shot.save(QStringLiteral("numora_%1x%2.png").arg(shot.width()).arg(shot.height()));

    const auto bluePixels = [&](const char* name) {
        // The intersection keeps the scan inside the picture, so pixelColor is never asked for a
        // point outside it.
        const QRect area = Field(name)->geometry() & shot.rect();
        int count = 0;
        // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=
        // in both loops.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += shot.pixelColor(x, y) == QColor(0, 0, 255);
        return count;
    };
    // Only exact blue is counted, and smoothed letter edges are mixed colours, so the checks ask
    // for some blue pixels and not for a number. Both fields hold text after the sale: the total
    // 7,50 and one piece of 5.
    EXPECT_GT(bluePixels("total"), 0);
    EXPECT_GT(bluePixels("count5"), 0);
    EXPECT_EQ(bluePixels("amount"), 0) << "amount keeps the default colour";
}

// The behaviours every frame shares (tests/hands/sheet_tables.h), on the window.
class FullEditionTable
    : public SheetWindowTest<TillWindow, testing::TestWithParam<numora_test::Behaviour<till::TillDialog>>> {
public:
    // Same window as in TillDialogTest, but on a base that takes a parameter, so each behaviour of
    // the table runs as a test of its own on a fresh window.
    FullEditionTable() : SheetWindowTest("Numora") {}
    std::unique_ptr<TillWindow> MakeDialog() override { return std::make_unique<TillWindow>(numora::kRules, world); }
};

// The behaviour acts only through the hands it is given, which is how one table can serve
// different frames.
TEST_P(FullEditionTable, OnTheQtWindow)
{
    GetParam().run(*hands);
    EXPECT_TRUE(dialog->isVisible()) << "nothing in the table ends the sheet, Enter least of all";
}

INSTANTIATE_TEST_SUITE_P(Shared, FullEditionTable, testing::ValuesIn(numora_test::kFullEdition),
                         numora_test::BehaviourName());

}  // namespace
