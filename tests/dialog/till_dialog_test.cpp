// The till dialog of the full and bank editions with no window at all: a
// fake frame plays the user's hands and the dialog manager, and the tables
// say what every field, button and the focus show after each gesture. The
// behaviours every frame shares are tests/hands/sheet_tables.h's, played in
// shared_tables_test.cpp.
#include "dialog/till_dialog.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "archive/os/os.h"
#include "dialog/control_ids.h"
#include "editions/numora/numora_rules.h"
#include "fake_frame.h"
#include "tests/hands/sheet_tables.h"
#include "tests/hands/sheet_ids.h"
#include "tests/test_files.h"

namespace dialog_test {
namespace {

namespace fs = std::filesystem;
using numora_test::ExpectCountsOnly;
using numora_test::ReadBytes;
using numora_test::Sale;

// The Numora dialog on a fake frame. GoogleTest builds a new fixture for each test, so no sheet or
// archive carries over between tests, but the steps and cases looped over inside one test all act
// on the same sheet.
class TillDialogTest : public testing::Test, public FakeSheet<till::TillDialog, dialog::TillEdition> {
public:
    TillDialogTest() : FakeSheet(numora::kRules, "Numora") {}

    bool RegistraOn() const { return frame.IsEnabled(ids::kRegistra); }
    bool RestoOn() const { return frame.IsEnabled(ids::kResto); }
};

TEST_F(TillDialogTest, OpensEmptyOnThe500CountAndPlacesItself)
{
    EXPECT_EQ(frame.focus, Count("500"));
    // The amounts and the total are blank at this point too; "0,00" first appears when a count is
    // typed.
    EXPECT_TRUE(frame.texts.empty()) << "nothing written into a fresh sheet";
    EXPECT_TRUE(RegistraOn());
    EXPECT_TRUE(RestoOn());
    EXPECT_EQ(dlg.ArchivePath(), dir / "ArchivioNumora.csv");
    EXPECT_EQ(frame.placed.window.width, 800);
    EXPECT_EQ(frame.placed.largeFontPx, 22);
    EXPECT_EQ(frame.placed.at(ids::kNote).y, 455);
    EXPECT_EQ(Narrow(frame.placed.face), "Bernard MT Condensed");
}

// Each step: a gesture, then what the sheet and the two buttons show.
TEST_F(TillDialogTest, EventsAndWhatTheSheetShows)
{
    // `shows` names just the controls a step is checked on; the two buttons are checked after
    // every step. Steps build on each other, so their order matters: 30 x 500 = 15.000, then 2 x
    // 0,50 makes 15.001 and 7 x 10 makes 15.071. Typing a count turns REGISTRA on and "Resto" off,
    // typing an amount does the reverse, and a note leaves both as they were.
    struct Step {
        const char* what;
        std::function<void(FakeFrame&)> act;
        std::map<int, std::u16string> shows;
        bool registra, resto;
    } const steps[] = {
        {"3 in the 500 row",
         [](FakeFrame& f) { f.Type(Count("500"), u"3"); },
         {{Value("500"), u"1500"}, {ids::kTotal, u"1.500,00"}, {ids::kAmount, u"0,00"}, {ids::kCash, u"0,00"}},
         true,
         false},
        {"30 in the 500 row",
         [](FakeFrame& f) { f.Type(Count("500"), u"30"); },
         {{Value("500"), u"15000"}, {ids::kTotal, u"15.000,00"}},
         true,
         false},
        {"two coins of 0,50",
         [](FakeFrame& f) { f.Type(Count("050"), u"2"); },
         {{Value("050"), u"1.00"}, {ids::kTotal, u"15.001,00"}},
         true,
         false},
        {"a pasted count read to its first non-digit",
         [](FakeFrame& f) { f.Type(Count("10"), u"7 pezzi"); },
         {{Value("10"), u"70"}, {ids::kTotal, u"15.071,00"}},
         true,
         false},
        {"amount typed", [](FakeFrame& f) { f.Type(ids::kAmount, u"12.5"); }, {{ids::kAmount, u"12.5"}}, false, true},
        {"amount left: a point alone is the decimal separator",
         [](FakeFrame& f) { f.Reach(ids::kCash); },
         {{ids::kAmount, u"12,50"}},
         false,
         true},
        {"cash typed and left",
         [](FakeFrame& f) { f.Type(ids::kCash, u"1.234"), f.Reach(ids::kNote); },
         {{ids::kCash, u"1,23"}},
         false,
         true},
        {"a count changed again",
         [](FakeFrame& f) { f.Type(Count("10"), u""); },
         {{Value("10"), u""}, {ids::kTotal, u"15.001,00"}, {ids::kAmount, u"12,50"}},
         true,
         false},
        {"every count deleted",
         [](FakeFrame& f) { f.Type(Count("500"), u""), f.Type(Count("050"), u"0"); },
         {{Value("500"), u""}, {Value("050"), u""}, {ids::kTotal, u""}},
         true,
         false},
        {"a minus count lowers the total",
         [](FakeFrame& f) {
             // The earlier counts were emptied by the step before, so the total is -5 - 2 - 0,20 -
             // 0,10 = -7,30.
             f.Type(Count("5"), u"-1"), f.Type(Count("1"), u"-2"), f.Type(Count("020"), u"-1"),
                 f.Type(Count("010"), u"-1");
         },
         {{Value("5"), u"-5"}, {ids::kTotal, u"-7,30"}},
         true,
         false},
        {"a note with ';'",
         [](FakeFrame& f) { f.Type(ids::kNote, u"caff\u00e8; latte"); },
         {{ids::kNote, u"caff\u00e8. latte"}},
         true,
         false},
        {"a pasted line break",
         [](FakeFrame& f) { f.Type(ids::kNote, u"a\r\nb"); },
         {{ids::kNote, u"a  b"}},
         true,
         false},
    };
    for (const Step& step : steps) {
        step.act(frame);
        for (const auto& [id, text] : step.shows)
            EXPECT_EQ(Narrow(Text(id)), Narrow(text)) << step.what << ", control " << id;
        EXPECT_EQ(RegistraOn(), step.registra) << step.what;
        EXPECT_EQ(RestoOn(), step.resto) << step.what;
    }
}

TEST_F(TillDialogTest, RestoBreaksTheChangeDown)
{
    // The change is cash less amount, and `counts` is how it is broken down: 10,00 - 9,71 = 0,29
    // gives 0,20 + 0,05 + 2 x 0,02. With less cash than the amount the pieces turn negative, as
    // -12,50 gives -10 - 2 - 0,50. The shown texts are the typed ones put in form: "1.234" is cut
    // to 1,23 and "abc" counts as 0,00. With nothing entered the total stays blank while the
    // change reads 0,00.
    struct Case {
        const char16_t *amount, *cash;
        const char16_t *shownAmount, *shownCash;
        std::map<std::string, std::u16string> counts;
        const char16_t *total, *change;
    } const cases[] = {
        {u"12,50", u"20", u"12,50", u"20,00", {{"5", u"1"}, {"2", u"1"}, {"050", u"1"}}, u"7,50", u"7,50"},
        {u"9,71", u"10", u"9,71", u"10,00", {{"020", u"1"}, {"005", u"1"}, {"002", u"2"}}, u"0,29", u"0,29"},
        {u"12,50", u"", u"12,50", u"0,00", {{"10", u"-1"}, {"2", u"-1"}, {"050", u"-1"}}, u"-12,50", u"-12,50"},
        {u"", u"", u"0,00", u"0,00", {}, u"", u"0,00"},
        {u"1.234",
         u"abc",
         u"1,23",
         u"0,00",
         {{"1", u"-1"}, {"020", u"-1"}, {"002", u"-1"}, {"001", u"-1"}},
         u"-1,23",
         u"-1,23"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.amount) + " / " + Narrow(c.cash));
        frame.Type(Count("20"), u"4");  // counts on the sheet are emptied first
        Sale(*this, c.amount, c.cash);
        EXPECT_EQ(Narrow(Text(ids::kAmount)), Narrow(c.shownAmount));
        EXPECT_EQ(Narrow(Text(ids::kCash)), Narrow(c.shownCash));
        // Rows not listed must be empty, the 4 in the 20 row typed above included.
        ExpectCountsOnly(*this, c.counts);
        EXPECT_EQ(Narrow(Text(ids::kTotal)), Narrow(c.total));
        EXPECT_EQ(Narrow(dlg.LastOperation().change), Narrow(c.change));
        EXPECT_EQ(Narrow(dlg.LastOperation().amount), Narrow(c.shownAmount));
        EXPECT_EQ(Narrow(dlg.LastOperation().cash), Narrow(c.shownCash));
        EXPECT_TRUE(RegistraOn());
        EXPECT_FALSE(RestoOn());
    }
    // One "Resto" per case, so this number grows with the table.
    EXPECT_EQ(frame.invalidated, 5) << "each Resto has the window drawn again";
}

TEST_F(TillDialogTest, TheDefaultButtonMovesOnlyWithEnterDown)
{
    frame.Reach(Count("50"));
    // The click arrives with no Enter key down, as opposed to frame.Enter(), which does move the
    // focus. Ctrl alone must not move it either.
    dlg.Command(ids::kTab, dialog::Notification::Clicked);
    EXPECT_EQ(frame.focus, Count("50"));
    world.control = true;
    dlg.Command(ids::kTab, dialog::Notification::Clicked);
    EXPECT_EQ(frame.focus, Count("50"));
}

// A button that disables itself keeps the focus's place: the next Enter
// moves on from there.
TEST_F(TillDialogTest, EnterMovesOnFromASelfDisabledButton)
{
    struct Case {
        const char* what;
        // `next` and `previous` follow the template's order past whatever cannot take the focus:
        // from REGISTRA forward over the amount's label to the amount, back over the hidden
        // default button to the last row value.
        std::function<void(FakeFrame&)> press;
        int next, previous;
    } const cases[] = {
        {"Resto", [](FakeFrame& f) { f.Type(ids::kAmount, u"3"), f.Click(ids::kResto); }, ids::kNote, ids::kCash},
        {"REGISTRA", [](FakeFrame& f) { f.Type(Count("5"), u"1"), f.Click(ids::kRegistra); }, ids::kAmount,
         Value("001")},
    };
    for (const Case& c : cases) {
        for (bool back : {false, true}) {
            // Pressed again for each direction, since Enter has moved the focus away. The typing
            // in `press` is what turns the button on again after its last click.
            c.press(frame);
            // 0 means no control has the focus. The dialog remembers the button's place on its
            // own, and Enter starts from there.
            ASSERT_EQ(frame.focus, 0) << c.what;
            ASSERT_TRUE(dlg.FocusParked()) << c.what;
            ASSERT_FALSE(frame.IsEnabled(dlg.FocusPlace())) << c.what;
            frame.Enter(back);
            EXPECT_EQ(frame.focus, back ? c.previous : c.next) << c.what << (back ? " then Ctrl+Enter" : " then Enter");
        }
    }
}

TEST_F(TillDialogTest, SaleIsRecordedReportedAndCleared)
{
    Sale(*this, u"12,50", u"20");
    frame.Type(ids::kNote, u"caff\u00e8; latte");
    // Stands for the file the user picks in the save dialog; the same path must then be opened.
    world.savePath = (dir / "report.html").u16string();
    frame.Click(ids::kRegistra);
    // After date and time come amount, cash, change, two figures and the note. Both figures equal
    // the cash less the pieces on the sheet, 20,00 - 7,50 = 12,50. The semicolon separates fields,
    // so the one typed in the note became a point, and the accented letter is stored as the single
    // byte E8.
    EXPECT_EQ(Archive(), "21/03/2021;09:05;12,50;20,00;7,50;12,50;12,50;caff\xE8. latte;\r\n");
    ASSERT_EQ(world.proposedNames.size(), 1u);
    EXPECT_EQ(Narrow(world.proposedNames[0]), "Numora_2021_03_21");
    ASSERT_EQ(world.filters.size(), 3u);
    EXPECT_EQ(Narrow(world.filters[0].name), "Html file");
    EXPECT_EQ(Narrow(world.filters[0].pattern), "*.html");
    EXPECT_EQ(Narrow(world.filters[1].pattern), "*.csv");
    EXPECT_EQ(Narrow(world.filters[2].pattern), "*.*");
    ASSERT_EQ(world.opened.size(), 1u);
    EXPECT_EQ(world.opened[0], *world.savePath);
    EXPECT_NE(ReadBytes(dir / "report.html").find("<TD align=\"left\">caff\xE8. latte</TD>"), std::string::npos);

    ExpectCountsOnly(*this, {});
    EXPECT_EQ(Narrow(Text(ids::kTotal)), "");
    EXPECT_EQ(Narrow(Text(ids::kNote)), "");
    // The amounts go back to 0,00 while total and note go blank, and the buttons end up as after
    // typing an amount: REGISTRA off, "Resto" on.
    EXPECT_EQ(Narrow(Text(ids::kAmount)), "0,00");
    EXPECT_EQ(Narrow(Text(ids::kCash)), "0,00");
    EXPECT_FALSE(RegistraOn());
    EXPECT_TRUE(RestoOn());
}

// Each click of "REGISTRA" on a sheet left by the gestures before it.
TEST_F(TillDialogTest, WhatEachClickRecords)
{
    // The cases run on one sheet and one archive, so their order matters: "a count after that
    // sale" works only because the case before it left its amount, cash and change behind.
    struct Case {
        const char* what;
        std::function<void(FakeFrame&)> before;
        std::string appended;  // empty: nothing recorded, only the report asked for
        bool sheetKept;
    } const cases[] = {
        {"empty sheet, no Resto ever", [](FakeFrame&) {}, "", true},
        {"Resto with nothing entered", [](FakeFrame& f) { f.Click(ids::kResto); }, "", true},
        {"plain count",
         [](FakeFrame& f) {
             // 2 x 500 + 2 x 100 + 20 + 10 + 2 x 2 + 0,50 = 1.234,50. With no sale the four fields
             // before the total stay blank. In the later count after a sale the two last figures
             // are 20,00 - 5,00 = 15,00.
             f.Type(Count("500"), u"2"), f.Type(Count("100"), u"2"), f.Type(Count("20"), u"1"),
                 f.Type(Count("10"), u"1"), f.Type(Count("2"), u"2"), f.Type(Count("050"), u"1");
         },
         "21/03/2021;09:05;;;;;1.234,50;n;\r\n", false},
        {"sale", [](FakeFrame& f) { f.Type(ids::kAmount, u"12,50"), f.Type(ids::kCash, u"20"), f.Click(ids::kResto); },
         "21/03/2021;09:05;12,50;20,00;7,50;12,50;12,50;n;\r\n", false},
        {"a count after that sale", [](FakeFrame& f) { f.Type(Count("5"), u"1"); },
         "21/03/2021;09:05;12,50;20,00;7,50;15,00;15,00;n;\r\n", false},
        {"exact cash",
         [](FakeFrame& f) { f.Type(ids::kAmount, u"12,50"), f.Type(ids::kCash, u"12,50"), f.Click(ids::kResto); },
         "21/03/2021;09:05;12,50;12,50;;;;n;\r\n", false},
    };
    // Grows with each case, so the whole file is compared and a click that touched an earlier
    // record would fail too.
    std::string archive;
    for (const Case& c : cases) {
        c.before(frame);
        // Typed in every case as a marker: it survives when nothing is recorded and is wiped along
        // with a recorded sheet.
        frame.Type(ids::kNote, u"n");
        const std::size_t reports = world.proposedNames.size();
        frame.Click(ids::kRegistra);
        archive += c.appended;
        // The first two cases record nothing, so there is no archive file to read yet.
        EXPECT_EQ(ArchiveExists() ? Archive() : "", archive) << c.what;
        EXPECT_EQ(world.proposedNames.size(), reports + 1) << c.what << ": the report is always asked for";
        EXPECT_EQ(Narrow(Text(ids::kNote)), c.sheetKept ? "n" : "") << c.what;
    }
}

// Where the trash cannot take the archive the till says so and asks again;
// only a second Yes deletes it for good.
TEST_F(TillDialogTest, AnArchiveTheTrashRefusesIsDeletedForGoodOnlyWhenAskedTwice)
{
    using Removal = dialog::Outside::Removal;
    struct Case {
        const char* what;
        dialog::Answer second;
        bool gone;
    };
    const Case cases[] = {
        {"No", dialog::Answer::No, false},
        {"the box closed", dialog::Answer::Closed, false},
        {"Yes", dialog::Answer::Yes, true},
    };
    // From here on the fake system refuses to move a file to the trash.
    world.trash = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, as the last answer of a case may have deleted it; what was
        // asked and removed before is forgotten as well.
        numora_test::WriteBytes(dlg.ArchivePath(), "x;\r\n");
        world.boxes.clear();
        world.removals.clear();
        // One answer per box in turn: Yes to deleting the archive, then the case's own answer to
        // deleting it for good.
        world.answers = {dialog::Answer::Yes, c.second};
        frame.Type(Count("5"), u"1");  // REGISTRA on again
        // With Shift down, REGISTRA deletes the archive instead of recording the count.
        world.shift = true;
        frame.Click(ids::kRegistra);
        world.shift = false;
        ASSERT_EQ(world.boxes.size(), 2u);
        EXPECT_NE(Narrow(world.boxes[1].text).find("Il cestino non pu\xF2 accogliere il file archivio"),
                  std::string::npos);
        EXPECT_NE(Narrow(world.boxes[1].text).find(dlg.ArchivePath().string()), std::string::npos);
        EXPECT_EQ(world.boxes[1].buttons, dialog::Buttons::YesNo);
        EXPECT_EQ(ArchiveExists(), !c.gone);
        // The trash is tried first in every case; deletion for good follows on Yes, and closing
        // the box counts as No.
        const std::vector<Removal> removals =
            c.gone ? std::vector<Removal>{Removal::ToTrash, Removal::ForGood} : std::vector<Removal>{Removal::ToTrash};
        EXPECT_EQ(world.removals, removals);
    }
}

// A count a power cut interrupted at the archive's end: moved aside, and the
// cashier told where before anything else.
TEST_F(TillDialogTest, AnInterruptedCountMovedAsideIsToldOnce)
{
    // One whole record, then one that breaks off inside the time with no line end. Appending
    // straight after it would run the new record into the broken one.
    numora_test::WriteBytes(dlg.ArchivePath(), "20/03/2021;18:30;;;;;1.234,50;;\r\n20/03/2021;18:4");
    frame.Type(Count("5"), u"1");
    frame.Click(ids::kRegistra);
    EXPECT_EQ(Archive(), "20/03/2021;18:30;;;;;1.234,50;;\r\n21/03/2021;09:05;;;;;5,00;;\r\n");
    ASSERT_EQ(world.boxes.size(), 1u);
    const std::string told = Narrow(world.boxes[0].text);
    EXPECT_NE(told.find("conteggio interrotto"), std::string::npos) << told;
    // The message must name the file the broken piece was moved to, so that the cashier can find
    // it.
    EXPECT_NE(told.find(archive::KeptTailsPath(dlg.ArchivePath()).string()), std::string::npos) << told;
    EXPECT_EQ(world.proposedNames.size(), 1u) << "then the report, as after every count";

    world.boxes.clear();
    // The archive now ends in a whole record, so a second count has nothing to move and must raise
    // no box.
    frame.Type(Count("5"), u"2");
    frame.Click(ids::kRegistra);
    EXPECT_TRUE(world.boxes.empty()) << "told again with nothing moved";
}

// Only a file is deleted: a folder standing at the archive's path stays,
// and the user is told why.
TEST_F(TillDialogTest, DeletionNeverRemovesAFolder)
{
    fs::create_directory(dlg.ArchivePath());
    world.shift = true;
    world.answer = dialog::Answer::Yes;
    frame.Click(ids::kRegistra);
    EXPECT_TRUE(fs::is_directory(dlg.ArchivePath()));
    // The question comes first and is answered Yes; the second box is the refusal, which names a
    // folder as the reason.
    ASSERT_EQ(world.boxes.size(), 2u);
    EXPECT_NE(Narrow(world.boxes[1].text).find("cartella"), std::string::npos);
}

// Another till records into the same archive through a shared folder: while
// it holds the archive, this one waits with the busy cursor, then records.
TEST_F(TillDialogTest, AnArchiveHeldByAnotherTillIsWaitedFor)
{
    std::error_code error;
    // Opening for append is what holds the archive. It also creates the file empty, so the one
    // record expected below is all it contains.
    archive::os::File held = archive::os::File::Open(dlg.ArchivePath(), archive::os::File::Mode::Append, error);
    ASSERT_FALSE(error) << error.message();
    // The thread closes `held` through a reference, and destroying a thread not yet joined ends
    // the program. No check that can leave the test early may therefore stand between here and
    // join().
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        (void)held.Close();
    });
    frame.Type(Count("5"), u"1");
    frame.Click(ids::kRegistra);
    other.join();

    // The wait ended by itself: the count is recorded once, with no box to answer and a single
    // waiting line shown.
    EXPECT_EQ(Archive(), "21/03/2021;09:05;;;;;5,00;;\r\n");
    EXPECT_TRUE(world.boxes.empty());
    ASSERT_EQ(frame.waitingLines.size(), 1u);
    EXPECT_NE(Narrow(frame.waitingLines[0])
                  .find(Narrow(dlg.ArchivePath().u16string()) + " \xE8 aperto in un altro programma"),
              std::string::npos)
        << "the window says what it waits for: " << Narrow(frame.waitingLines[0]);
    EXPECT_EQ(Narrow(Text(Count("5"))), "") << "the sheet is cleared for the next count";
}

}  // namespace
}  // namespace dialog_test
