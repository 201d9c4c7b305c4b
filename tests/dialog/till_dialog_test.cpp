// The till dialog of the full and bank editions with no window at all: a
// fake frame plays the user's hands and the dialog manager, and the tables
// say what every field, button and the focus show after each gesture.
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
#include "editions/orvanta/orvanta_rules.h"
#include "fake_frame.h"
#include "sheet_ids.h"
#include "tests/test_files.h"

namespace dialog_test {
namespace {

namespace fs = std::filesystem;
using numora_test::ReadBytes;

class TillDialogTest : public testing::Test {
public:
    explicit TillDialogTest(const dialog::TillEdition& edition = numora::kRules, const char* program = "Numora")
        : frame(edition.resource(), world), dlg(frame, world, edition)
    {
        world.programPath = (dir.path() / program).u16string();
        frame.Open(dlg);
    }

    std::u16string Text(int id) const { return frame.Text(id); }
    bool RegistraOn() const { return frame.IsEnabled(ids::kRegistra); }
    bool RestoOn() const { return frame.IsEnabled(ids::kResto); }
    std::string Archive() const { return ReadBytes(dlg.ArchivePath()); }
    bool ArchiveExists() const { return fs::exists(dlg.ArchivePath()); }

    void Sale(std::u16string_view amount, std::u16string_view cash)
    {
        frame.Type(ids::kAmount, amount);
        frame.Type(ids::kCash, cash);
        frame.Click(ids::kResto);
    }

    // Every count empty but those named, every row value empty.
    void ExpectCountsOnly(const std::map<std::string, std::u16string>& expected) const
    {
        for (const sheet::Denomination& d : sheet::kDenominations) {
            const auto it = expected.find(d.key);
            EXPECT_EQ(Narrow(Text(d.countId)), it == expected.end() ? "" : Narrow(it->second)) << d.label;
            EXPECT_EQ(Narrow(Text(d.valueId)), "") << d.label;
        }
    }

    numora_test::TempDir dir;
    FakeWorld world;
    FakeFrame frame;
    till::CDeravDlg dlg;
};

TEST_F(TillDialogTest, OpensEmptyOnThe500CountAndPlacesItself)
{
    EXPECT_EQ(frame.focus, Count("500"));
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

TEST_F(TillDialogTest, ButtonStatesFollowEachEvent)
{
    struct Step {
        const char* what;
        std::function<void(FakeFrame&)> act;
        bool registra, resto;
    } const steps[] = {
        {"count typed", [](FakeFrame& f) { f.Type(Count("1"), u"5"); }, true, false},
        {"amount edited", [](FakeFrame& f) { f.Type(ids::kAmount, u"3"); }, false, true},
        {"count typed again", [](FakeFrame& f) { f.Type(Count("2"), u"1"); }, true, false},
        {"cash edited", [](FakeFrame& f) { f.Type(ids::kCash, u"9"); }, false, true},
        {"Resto", [](FakeFrame& f) { f.Click(ids::kResto); }, true, false},
        {"REGISTRA, report cancelled", [](FakeFrame& f) { f.Click(ids::kRegistra); }, false, true},
        {"REGISTRA off: a click does nothing", [](FakeFrame& f) { f.Click(ids::kRegistra); }, false, true},
        {"Ctrl+Resto", [this](FakeFrame& f) { world.control = true, f.Click(ids::kResto), world.control = false; },
         false, true},
        {"Resto", [](FakeFrame& f) { f.Click(ids::kResto); }, true, false},
        {"Shift+REGISTRA, prompt refused",
         [this](FakeFrame& f) { world.shift = true, f.Click(ids::kRegistra), world.shift = false; }, false, true},
    };
    for (const Step& step : steps) {
        step.act(frame);
        EXPECT_EQ(RegistraOn(), step.registra) << step.what;
        EXPECT_EQ(RestoOn(), step.resto) << step.what;
    }
}

TEST_F(TillDialogTest, RestoBreaksTheChangeDown)
{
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
        Sale(c.amount, c.cash);
        EXPECT_EQ(Narrow(Text(ids::kAmount)), Narrow(c.shownAmount));
        EXPECT_EQ(Narrow(Text(ids::kCash)), Narrow(c.shownCash));
        ExpectCountsOnly(c.counts);
        EXPECT_EQ(Narrow(Text(ids::kTotal)), Narrow(c.total));
        EXPECT_EQ(Narrow(dlg.LastOperation().change), Narrow(c.change));
        EXPECT_EQ(Narrow(dlg.LastOperation().amount), Narrow(c.shownAmount));
        EXPECT_EQ(Narrow(dlg.LastOperation().cash), Narrow(c.shownCash));
        EXPECT_TRUE(RegistraOn());
        EXPECT_FALSE(RestoOn());
    }
    EXPECT_EQ(frame.invalidated, 5) << "each Resto has the window drawn again";
}

TEST_F(TillDialogTest, CtrlRestoEmptiesTheSheetButKeepsTheLastSale)
{
    Sale(u"12,50", u"20");
    frame.Type(ids::kNote, u"x");
    frame.Type(ids::kAmount, u"1");
    world.control = true;
    frame.Click(ids::kResto);
    ExpectCountsOnly({});
    EXPECT_EQ(Narrow(Text(ids::kTotal)), "");
    EXPECT_EQ(Narrow(Text(ids::kNote)), "");
    EXPECT_EQ(Narrow(Text(ids::kAmount)), "0,00");
    EXPECT_EQ(Narrow(Text(ids::kCash)), "0,00");
    EXPECT_FALSE(RegistraOn());
    EXPECT_TRUE(RestoOn());
    EXPECT_EQ(Narrow(dlg.LastOperation().amount), "12,50");
    EXPECT_EQ(Narrow(dlg.LastOperation().cash), "20,00");
    EXPECT_EQ(Narrow(dlg.LastOperation().change), "7,50");
}

// Data exchange: writing the members back replaces only texts that differ,
// and the change notifications it raises run no handler.
TEST_F(TillDialogTest, UpdateDataWritesOnlyDifferencesAndStaysQuiet)
{
    frame.Type(Count("200"), u"12");
    const int before = frame.writes;
    dlg.UpdateData(true);
    dlg.UpdateData(false);
    EXPECT_EQ(frame.writes, before);

    // A member that differs from its field is written, and its change
    // notification is dropped: the row stays uncomputed.
    frame.texts[Count("100")] = u"9";
    dlg.UpdateData(true);
    frame.texts[Count("100")] = u"";
    dlg.UpdateData(false);
    EXPECT_EQ(frame.writes, before + 1);
    EXPECT_EQ(Narrow(Text(Count("100"))), "9");
    EXPECT_EQ(Narrow(Text(Value("100"))), "");

    // Outside UpdateData the same notification is handled.
    dlg.Command(Count("100"), dialog::Notification::Change);
    EXPECT_EQ(Narrow(Text(Value("100"))), "900");
}

TEST_F(TillDialogTest, EnterWalksTheFocusSequence)
{
    const std::vector<int> forward = {
        Count("500"), Count("200"), Count("100"), Count("50"),    Count("20"),  Count("10"),  Count("5"),
        Count("2"),   Count("1"),   Count("050"), Count("020"),   Count("010"), Count("005"), Count("002"),
        Count("001"), ids::kTotal,  Value("500"), Value("200"),   Value("100"), Value("50"),  Value("20"),
        Value("10"),  Value("5"),   Value("2"),   Value("1"),     Value("050"), Value("020"), Value("010"),
        Value("005"), Value("002"), Value("001"), ids::kRegistra, ids::kAmount, ids::kCash,   ids::kResto,
        ids::kNote,   Count("500")};
    for (std::size_t i = 1; i < forward.size(); ++i) {
        // Enter on a button presses it; the walk goes on past it as Tab would.
        if (forward[i - 1] == ids::kRegistra || forward[i - 1] == ids::kResto)
            frame.Reach(dlg.NextTabStop(frame.focus, false));
        else
            frame.Enter();
        EXPECT_EQ(frame.focus, forward[i]) << "after " << forward[i - 1];
    }
    for (std::size_t i = forward.size() - 1; i > 0; --i) {
        frame.Reach(forward[i]);
        if (forward[i] == ids::kRegistra || forward[i] == ids::kResto)
            continue;
        frame.Enter(true);
        EXPECT_EQ(frame.focus, forward[i - 1]) << "Ctrl+Enter from " << forward[i];
    }
    // Shift is not looked at: Shift+Enter goes forward.
    frame.Reach(Count("500"));
    world.shift = true;
    frame.Enter();
    EXPECT_EQ(frame.focus, Count("200"));
}

TEST_F(TillDialogTest, TheDefaultButtonMovesOnlyWithEnterDown)
{
    frame.Reach(Count("50"));
    dlg.Command(ids::kTab, dialog::Notification::Clicked);
    EXPECT_EQ(frame.focus, Count("50"));
    world.control = true;
    dlg.Command(ids::kTab, dialog::Notification::Clicked);
    EXPECT_EQ(frame.focus, Count("50"));
}

TEST_F(TillDialogTest, EnterSkipsADisabledButtonAndPressesAFocusedOne)
{
    frame.Type(ids::kAmount, u"5");  // REGISTRA off
    ASSERT_FALSE(RegistraOn());
    frame.Reach(Value("001"));
    frame.Enter();
    EXPECT_EQ(frame.focus, ids::kAmount);
    frame.Enter(true);
    EXPECT_EQ(frame.focus, Value("001"));

    frame.Reach(ids::kResto);
    EXPECT_EQ(Narrow(Text(ids::kAmount)), "5,00") << "leaving the amount normalises it";
    frame.Enter();
    EXPECT_EQ(Narrow(Text(ids::kTotal)), "-5,00") << "Resto ran";
    EXPECT_EQ(dlg.FocusPlace(), ids::kResto);
    EXPECT_EQ(frame.focus, 0) << "on the window, where typed keys reach no field";
}

// A button that disables itself keeps the focus's place: the next Enter
// moves on from there.
TEST_F(TillDialogTest, EnterMovesOnFromASelfDisabledButton)
{
    struct Case {
        const char* what;
        std::function<void(FakeFrame&)> press;
        int next, previous;
    } const cases[] = {
        {"Resto", [](FakeFrame& f) { f.Type(ids::kAmount, u"3"), f.Click(ids::kResto); }, ids::kNote, ids::kCash},
        {"REGISTRA", [](FakeFrame& f) { f.Type(Count("5"), u"1"), f.Click(ids::kRegistra); }, ids::kAmount,
         Value("001")},
    };
    for (const Case& c : cases) {
        for (bool back : {false, true}) {
            c.press(frame);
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
    Sale(u"12,50", u"20");
    frame.Type(ids::kNote, u"caff\u00e8; latte");
    world.savePath = (dir / "report.html").u16string();
    frame.Click(ids::kRegistra);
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

    ExpectCountsOnly({});
    EXPECT_EQ(Narrow(Text(ids::kTotal)), "");
    EXPECT_EQ(Narrow(Text(ids::kNote)), "");
    EXPECT_EQ(Narrow(Text(ids::kAmount)), "0,00");
    EXPECT_EQ(Narrow(Text(ids::kCash)), "0,00");
    EXPECT_FALSE(RegistraOn());
    EXPECT_TRUE(RestoOn());
}

// Each click of "REGISTRA" on a sheet left by the gestures before it.
TEST_F(TillDialogTest, WhatEachClickRecords)
{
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
    std::string archive;
    for (const Case& c : cases) {
        c.before(frame);
        frame.Type(ids::kNote, u"n");
        const std::size_t reports = world.proposedNames.size();
        frame.Click(ids::kRegistra);
        archive += c.appended;
        EXPECT_EQ(ArchiveExists() ? Archive() : "", archive) << c.what;
        EXPECT_EQ(world.proposedNames.size(), reports + 1) << c.what << ": the report is always asked for";
        EXPECT_EQ(Narrow(Text(ids::kNote)), c.sheetKept ? "n" : "") << c.what;
    }
}

TEST_F(TillDialogTest, ShiftOffersDeletionAndOnlyYesDeletes)
{
    frame.Type(Count("5"), u"1");
    frame.Click(ids::kRegistra);
    ASSERT_TRUE(ArchiveExists());
    const std::string before = Archive();

    world.shift = world.control = true;  // Shift wins
    for (dialog::Answer refusal : {dialog::Answer::No, dialog::Answer::Closed}) {
        world.answer = refusal;
        frame.Type(Count("001"), u"1");
        frame.Click(ids::kRegistra);
        EXPECT_EQ(Archive(), before);
    }
    ASSERT_EQ(world.boxes.size(), 2u);
    EXPECT_EQ(Narrow(world.boxes[0].caption), "ATTENZIONE!!");
    EXPECT_EQ(world.boxes[0].buttons, dialog::Buttons::YesNo);
    EXPECT_EQ(Narrow(world.boxes[0].text),
              "Cancellare il File Archivio Numora? " + (dir / "ArchivioNumora.csv").string());
    EXPECT_TRUE(world.opened.empty());
    EXPECT_EQ(world.proposedNames.size(), 1u) << "no report";

    world.answer = dialog::Answer::Yes;
    frame.Type(Count("001"), u"2");
    frame.Click(ids::kRegistra);
    EXPECT_FALSE(ArchiveExists());
    EXPECT_EQ(world.boxes.size(), 3u) << "a deletion that worked says nothing more";
    EXPECT_EQ(Narrow(Text(Count("001"))), "2") << "the sheet is left as it was";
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
    world.trash = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        numora_test::WriteBytes(dlg.ArchivePath(), "x;\r\n");
        world.boxes.clear();
        world.removals.clear();
        world.answers = {dialog::Answer::Yes, c.second};
        frame.Type(Count("5"), u"1");  // REGISTRA on again
        world.shift = true;
        frame.Click(ids::kRegistra);
        world.shift = false;
        ASSERT_EQ(world.boxes.size(), 2u);
        EXPECT_NE(Narrow(world.boxes[1].text).find("Il cestino non pu\xF2 accogliere il file archivio"),
                  std::string::npos);
        EXPECT_NE(Narrow(world.boxes[1].text).find(dlg.ArchivePath().string()), std::string::npos);
        EXPECT_EQ(world.boxes[1].buttons, dialog::Buttons::YesNo);
        EXPECT_EQ(ArchiveExists(), !c.gone);
        const std::vector<Removal> removals =
            c.gone ? std::vector<Removal>{Removal::ToTrash, Removal::ForGood} : std::vector<Removal>{Removal::ToTrash};
        EXPECT_EQ(world.removals, removals);
    }
}

// A count a power cut interrupted at the archive's end: moved aside, and the
// cashier told where before anything else.
TEST_F(TillDialogTest, AnInterruptedCountMovedAsideIsToldOnce)
{
    numora_test::WriteBytes(dlg.ArchivePath(), "20/03/2021;18:30;;;;;1.234,50;;\r\n20/03/2021;18:4");
    frame.Type(Count("5"), u"1");
    frame.Click(ids::kRegistra);
    EXPECT_EQ(Archive(), "20/03/2021;18:30;;;;;1.234,50;;\r\n21/03/2021;09:05;;;;;5,00;;\r\n");
    ASSERT_EQ(world.boxes.size(), 1u);
    const std::string told = Narrow(world.boxes[0].text);
    EXPECT_NE(told.find("conteggio interrotto"), std::string::npos) << told;
    EXPECT_NE(told.find(archive::KeptTailsPath(dlg.ArchivePath()).string()), std::string::npos) << told;
    EXPECT_EQ(world.proposedNames.size(), 1u) << "then the report, as after every count";

    world.boxes.clear();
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
    ASSERT_EQ(world.boxes.size(), 2u);
    EXPECT_NE(Narrow(world.boxes[1].text).find("cartella"), std::string::npos);
}

TEST_F(TillDialogTest, CtrlOpensTheArchiveWhenThereIsOne)
{
    world.control = true;
    frame.Click(ids::kRegistra);
    EXPECT_TRUE(world.opened.empty());
    EXPECT_FALSE(ArchiveExists());

    numora_test::WriteBytes(dlg.ArchivePath(), "x;\r\n");
    world.control = false;
    frame.Type(Count("001"), u"1");
    world.control = true;
    frame.Click(ids::kRegistra);
    ASSERT_EQ(world.opened.size(), 1u);
    EXPECT_EQ(fs::path(world.opened[0]), dlg.ArchivePath());
    EXPECT_TRUE(world.proposedNames.empty()) << "no report";
    EXPECT_EQ(Archive(), "x;\r\n");
}

TEST_F(TillDialogTest, ArchiveThatCannotBeWrittenKeepsTheCount)
{
    fs::create_directory(dlg.ArchivePath());  // a folder in the archive's place
    frame.Type(Count("50"), u"3");
    frame.Type(ids::kNote, u"chiusura");
    world.savePath = (dir / "report.html").u16string();
    frame.Click(ids::kRegistra);

    ASSERT_EQ(world.boxes.size(), 1u);
    EXPECT_NE(Narrow(world.boxes[0].text).find(dlg.ArchivePath().string()), std::string::npos);
    EXPECT_NE(Narrow(world.boxes[0].text).find("cartella"), std::string::npos);
    EXPECT_TRUE(world.proposedNames.empty()) << "no report after a failed recording";
    EXPECT_EQ(Narrow(Text(ids::kTotal)), "150,00");
    EXPECT_EQ(Narrow(Text(ids::kNote)), "chiusura");
    EXPECT_TRUE(RegistraOn()) << "the user can try again";
}

TEST_F(TillDialogTest, ReportsThatCannotBeWrittenAreToldAndNotOpened)
{
    // The archive itself is refused and the save dialog comes back, so the
    // report of the record just made is still written under another name.
    frame.Type(Count("5"), u"1");
    world.savePaths = {dlg.ArchivePath().u16string(), (dir / "report").u16string()};
    frame.Click(ids::kRegistra);
    EXPECT_EQ(Archive(), "21/03/2021;09:05;;;;;5,00;;\r\n");
    ASSERT_EQ(world.boxes.size(), 1u);
    EXPECT_NE(Narrow(world.boxes[0].text).find("archivio"), std::string::npos);
    EXPECT_EQ(world.proposedNames.size(), 2u);
    EXPECT_EQ(world.opened, std::vector<std::u16string>{(dir / "report.html").u16string()});
    EXPECT_EQ(ReadBytes(dir / "report.html").substr(0, 6), "<HTML>");

    // Refused, then cancelled: nothing more is asked or opened.
    world.savePaths = {dlg.ArchivePath().u16string(), std::nullopt};
    frame.Click(ids::kResto);
    frame.Click(ids::kRegistra);
    EXPECT_EQ(world.boxes.size(), 2u);
    EXPECT_EQ(world.proposedNames.size(), 4u);
    EXPECT_EQ(world.opened.size(), 1u);

    // Any other failure is told once; the report is not asked for again.
    world.savePath = (dir / "missing-folder" / "report.html").u16string();
    frame.Click(ids::kResto);
    frame.Click(ids::kRegistra);
    ASSERT_EQ(world.boxes.size(), 3u);
    EXPECT_NE(Narrow(world.boxes[2].text).find("missing-folder"), std::string::npos);
    EXPECT_EQ(world.proposedNames.size(), 5u);
    EXPECT_EQ(world.opened.size(), 1u);
}

// The three programs share a folder, so their archives do: a report named
// like any of them is refused, and the save dialog comes back with the name
// and the type the user had chosen.
TEST_F(TillDialogTest, AReportNeverReplacesAnyEditionsArchive)
{
    const std::map<std::string, std::string> archives = {
        {"ArchivioOrvanta.csv", "21/03/2021;09:05;350,00;1.200,00;1.550,00;banca;\r\n"},
        {"DirididuDuzer.csv", "21/03/2021;09:05;1501.50;\r\n"},
        // The archive of a program renamed Vecchio, its name written in capitals.
        {"ARCHIVIOVECCHIO.CSV", "20/03/2021;18:30;;;;;1.234,50;chiusura;\r\n"},
    };
    for (const auto& [name, bytes] : archives)
        numora_test::WriteBytes(dir / name, bytes);
    fs::create_directory(dir / "sub");
    std::vector<std::u16string> typed = {
        (dir / "ArchivioOrvanta.csv").u16string(),
        (dir / "sub" / ".." / "DirididuDuzer").u16string(),  // ".." and the ".csv" of the type chosen
        (dir / "ARCHIVIOVECCHIO.CSV").u16string(),
    };
    if (numora_test::TryCreateSymlink(dir / "ArchivioOrvanta.csv", dir / "ultimo.csv"))
        typed.push_back((dir / "ultimo.csv").u16string());
    world.saveFilter = 1;  // "Csv file"
    frame.Type(Count("5"), u"1");
    for (const std::u16string& name : typed)
        world.savePaths.push_back(name);
    world.savePaths.push_back(std::nullopt);
    frame.Click(ids::kRegistra);

    EXPECT_EQ(Archive(), "21/03/2021;09:05;;;;;5,00;;\r\n") << "the count is recorded";
    for (const auto& [name, bytes] : archives)
        EXPECT_EQ(ReadBytes(dir / name), bytes) << name;
    ASSERT_EQ(world.boxes.size(), typed.size());
    for (const Box& box : world.boxes)
        EXPECT_NE(Narrow(box.text).find("non pu\xF2 sostituire il file archivio"), std::string::npos)
            << Narrow(box.text);
    ASSERT_EQ(world.proposedNames.size(), typed.size() + 1);
    EXPECT_EQ(Narrow(world.proposedNames[0]), "Numora_2021_03_21");
    EXPECT_EQ(world.proposedFilters[0], 0u);
    for (std::size_t i = 1; i < world.proposedNames.size(); ++i) {
        EXPECT_EQ(world.proposedNames[i], typed[i - 1]) << "comes back with the name typed";
        EXPECT_EQ(world.proposedFilters[i], 1u) << "and the type chosen";
    }
    EXPECT_TRUE(world.opened.empty());
}

// Another till records into the same archive through a shared folder: while
// it holds the archive, this one waits with the busy cursor, then records.
TEST_F(TillDialogTest, AnArchiveHeldByAnotherTillIsWaitedFor)
{
    std::error_code error;
    archive::os::File held = archive::os::File::Open(dlg.ArchivePath(), archive::os::File::Mode::Append, error);
    ASSERT_FALSE(error) << error.message();
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        (void)held.Close();
    });
    frame.Type(Count("5"), u"1");
    frame.Click(ids::kRegistra);
    other.join();

    EXPECT_EQ(Archive(), "21/03/2021;09:05;;;;;5,00;;\r\n");
    EXPECT_TRUE(world.boxes.empty());
    ASSERT_EQ(frame.waitingLines.size(), 1u);
    EXPECT_NE(Narrow(frame.waitingLines[0])
                  .find(Narrow(dlg.ArchivePath().u16string()) + " \xE8 aperto in un altro programma"),
              std::string::npos)
        << "the window says what it waits for: " << Narrow(frame.waitingLines[0]);
    EXPECT_EQ(Narrow(Text(Count("5"))), "") << "the sheet is cleared for the next count";
}

// The bank edition on the same dialog: "Resto" breaks down the cash itself
// and a recording holds cash, bank and their sum.
class BankDialogTest : public TillDialogTest {
public:
    BankDialogTest() : TillDialogTest(orvanta::kRules, "Orvanta") {}
};

TEST_F(BankDialogTest, RestoBreaksDownTheCashAloneAndRecordsBankPlusCash)
{
    EXPECT_EQ(dlg.ArchivePath(), dir / "ArchivioOrvanta.csv");
    Sale(u"1200", u"350");
    EXPECT_EQ(Narrow(Text(ids::kAmount)), "1.200,00");
    ExpectCountsOnly({{"200", u"1"}, {"100", u"1"}, {"50", u"1"}});
    EXPECT_EQ(Narrow(Text(ids::kTotal)), "350,00");
    EXPECT_EQ(Narrow(dlg.LastOperation().change), "350,00");

    frame.Type(ids::kNote, u"chiusura");
    frame.Click(ids::kRegistra);
    EXPECT_EQ(Archive(), "21/03/2021;09:05;350,00;1.200,00;1.550,00;chiusura;\r\n");
    ASSERT_EQ(world.proposedNames.size(), 1u);
    EXPECT_EQ(Narrow(world.proposedNames[0]), "Orvanta_2021_03_21");
}

}  // namespace
}  // namespace dialog_test
