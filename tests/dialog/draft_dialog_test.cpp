// The sheet's draft through the dialogs, with no window: what a start
// brings back after each way the last run ended, field by field, with the
// buttons and the line at the foot that the restored texts give.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog/basic_dialog.h"
#include "dialog/control_ids.h"
#include "dialog/till_dialog.h"
#include "editions/numora/numora_rules.h"
#include "editions/raziz/raziz_rules.h"
#include "fake_frame.h"
#include "tests/hands/sheet_ids.h"
#include "tests/test_files.h"

namespace dialog_test {
namespace {

namespace fs = std::filesystem;

// One run of a program: its window and dialog, ended by going away (a
// kill, as far as the draft can tell) or by the frame's word.
template <class Dlg, class Edition>
struct Run {
    // Opening the frame runs the dialog's OnInitDialog, so a draft is brought back before the
    // constructor returns. The world's programPath and draftFolder must therefore be set before a
    // Run is made.
    Run(FakeWorld& world, const Edition& edition) : frame(edition.resource(), world), dlg(frame, world, edition)
    {
        frame.Open(dlg);
    }
    std::u16string Text(int id) const { return frame.Text(id); }
    // Declared before dlg, which is built on it and so has to be destroyed first. Leaving the
    // scope calls neither OnClose nor OnSessionEnding, and that is what stands for a kill.
    FakeFrame frame;
    Dlg dlg;
};
using Till = Run<till::TillDialog, dialog::TillEdition>;
using Basic = Run<basic::BasicDialog, basic::BasicEdition>;

class DraftDialogTest : public testing::Test {
protected:
    DraftDialogTest()
    {
        world.programPath = (dir.path() / "Numora").u16string();
        world.draftFolder = state.path() / "bozze";
    }
    // Two separate folders: the program and its archive live in dir, the drafts under state, so a
    // test can look at the drafts' place alone.
    numora_test::TempDir dir, state;
    FakeWorld world;
};

// The date and time are those the fake world's clock gives here, as no test in this file sets it.
const std::u16string kResumed = u"Conteggio ripreso del 21/03/2021 alle 09:05: non ancora registrato";

TEST_F(DraftDialogTest, WhatTheNextStartShows)
{
    struct Case {
        const char* what;
        std::function<void(Till&, FakeWorld&)> run;
        // An empty count500 also means that the value beside it is expected empty.
        std::u16string count500, amount, cash, total;  // after the next start
        bool registraOn, restoOn, resumed;
    };
    const auto threeNotes = [](Till& t, FakeWorld&) { t.frame.Type(Count("500"), u"3"); };
    const Case cases[] = {
        {"three notes of 500, killed", threeNotes, u"3", u"0,00", u"0,00", u"1.500,00", true, false, true},
        {"a sale typed after the count, killed",
         [](Till& t, FakeWorld&) {
             t.frame.Type(Count("500"), u"3");
             t.frame.Type(ids::kAmount, u"12,50");
             // The cash is still the focused field when the run ends, so no focus loss reaches it
             // and its text is expected back as typed, "20".
             t.frame.Type(ids::kCash, u"20");
         },
         u"3", u"12,50", u"20", u"1.500,00", false, true, true},
        {"the session ending, then the window closed by the system",
         [](Till& t, FakeWorld&) {
             t.frame.Type(Count("500"), u"3");
             // The order matters: a close that follows the session's ending keeps the draft, while
             // OnClose alone, as in the Esc case below, leaves nothing to bring back.
             t.dlg.OnSessionEnding(true);
             EXPECT_TRUE(t.dlg.OnClose());  // the system closes the window
         },
         u"3", u"0,00", u"0,00", u"1.500,00", true, false, true},
        {"a record that failed (a folder where the archive goes)",
         [](Till& t, FakeWorld&) {
             // Has to exist before the click: a folder standing at the archive's path makes the
             // record fail, and a count not recorded must keep its draft.
             fs::create_directory(t.dlg.ArchivePath());
             t.frame.Type(Count("500"), u"3");
             t.frame.Click(ids::kRegistra);
         },
         u"3", u"0,00", u"0,00", u"1.500,00", true, false, true},
        // Nothing comes back.
        {"closed with Esc",
         [](Till& t, FakeWorld&) {
             t.frame.Type(Count("500"), u"3");
             EXPECT_TRUE(t.dlg.OnClose());
         },
         u"", u"", u"", u"", true, true, false},
        {"recorded, its report not wanted, killed",
         [](Till& t, FakeWorld&) {
             t.frame.Type(Count("500"), u"3");
             t.frame.Click(ids::kRegistra);
         },
         u"", u"", u"", u"", true, true, false},
        {"emptied by Ctrl+Resto, killed",
         [](Till& t, FakeWorld& w) {
             t.frame.Type(Count("500"), u"3");
             t.frame.Type(ids::kAmount, u"12,50");  // "Resto" on
             w.control = true;
             t.frame.Click(ids::kResto);
             // One world serves the next start and the cases after it, so a key left held would
             // change their clicks.
             w.control = false;
         },
         u"", u"", u"", u"", true, true, false},
    };
    for (const Case& c : cases) {
        // New folders for each case replace the fixture's, so neither a draft nor an archive
        // passes from one case to the next.
        const numora_test::TempDir program, drafts;
        world.programPath = (program.path() / "Numora").u16string();
        world.draftFolder = drafts.path();
        {
            // The inner scope ends the first run before the next start, since a draft still held
            // by a running instance is not handed over.
            Till first(world, numora::kRules);
            c.run(first, world);
        }
        const Till next(world, numora::kRules);
        EXPECT_EQ(Narrow(next.Text(Count("500"))), Narrow(c.count500)) << c.what;
        // 3 notes of 500 give "1500" here, with no separator or decimals, while the total of the
        // same count reads "1.500,00".
        EXPECT_EQ(Narrow(next.Text(Value("500"))), c.count500.empty() ? "" : "1500") << c.what;
        EXPECT_EQ(Narrow(next.Text(ids::kAmount)), Narrow(c.amount)) << c.what;
        EXPECT_EQ(Narrow(next.Text(ids::kCash)), Narrow(c.cash)) << c.what;
        EXPECT_EQ(Narrow(next.Text(ids::kTotal)), Narrow(c.total)) << c.what;
        // With nothing brought back both buttons are expected on; a restored count alone turns
        // "Resto" off, and a restored amount turns "REGISTRA" off instead.
        EXPECT_EQ(next.frame.IsEnabled(ids::kRegistra), c.registraOn) << c.what;
        EXPECT_EQ(next.frame.IsEnabled(ids::kResto), c.restoOn) << c.what;
        EXPECT_EQ(Narrow(next.frame.footLine), c.resumed ? Narrow(kResumed) : "") << c.what;
    }
}

TEST_F(DraftDialogTest, TheLineGoesAtTheFirstChangeAndARunningInstanceKeepsItsDraft)
{
    {
        Till first(world, numora::kRules);
        first.frame.Type(Count("500"), u"3");
    }
    {
        Till next(world, numora::kRules);
        ASSERT_EQ(Narrow(next.frame.footLine), Narrow(kResumed));
        next.frame.Click(ids::kAmount);  // a click changes nothing: the line stays
        EXPECT_EQ(Narrow(next.frame.footLine), Narrow(kResumed));
        // Adds 1 x 200 to the restored 3 x 500, hence the total of 1.700,00.
        next.frame.Type(Count("200"), u"1");
        EXPECT_EQ(Narrow(next.frame.footLine), "");
        EXPECT_EQ(Narrow(next.Text(ids::kTotal)), "1.700,00");
        // Opened while next is still alive and with the same paths, so only the other instance's
        // hold on the draft can keep this sheet empty.
        const Till meanwhile(world, numora::kRules);  // a second instance while the first runs
        EXPECT_EQ(Narrow(meanwhile.frame.footLine), "") << "took the draft a running instance holds";
        EXPECT_EQ(Narrow(meanwhile.Text(Count("500"))), "");
    }
    // Starts after both instances are gone; 1.700,00 shows that the empty second one did not
    // replace the draft either.
    const Till last(world, numora::kRules);
    EXPECT_EQ(Narrow(last.Text(ids::kTotal)), "1.700,00") << "the draft kept its last change";
}

TEST_F(DraftDialogTest, NoDraftFolderNoDraft)
{
    world.draftFolder.clear();
    {
        Till first(world, numora::kRules);
        first.frame.Type(Count("500"), u"3");
    }
    const Till next(world, numora::kRules);
    EXPECT_EQ(Narrow(next.Text(Count("500"))), "");
    // The count typed above must leave no file even in the folder the fixture had set aside for
    // drafts.
    EXPECT_TRUE(fs::is_empty(state.path()));
}

TEST_F(DraftDialogTest, TheBasicEditionsRecordRemovesItsDraftThoughTheSheetStays)
{
    // Set before the first Run, because the dialog works from the program's path as soon as it
    // opens.
    world.programPath = (dir.path() / "Raziz").u16string();
    {
        Basic first(world, raziz::kRules);
        first.frame.Type(Count("500"), u"3");
        first.frame.Click(ids::basic::kRegistra);
        EXPECT_EQ(Narrow(first.Text(Count("500"))), "3") << "the basic sheet keeps its count after a record";
    }
    const Basic next(world, raziz::kRules);
    EXPECT_EQ(Narrow(next.Text(Count("500"))), "") << "a recorded count came back";
    {
        // Leaves an unrecorded count behind on purpose, so that the start below has a draft in the
        // same folder that it must pass over.
        Basic other(world, raziz::kRules);
        other.frame.Type(Count("200"), u"2");
    }
    world.programPath = (dir.path() / "Numora").u16string();
    const Till numora(world, numora::kRules);
    EXPECT_EQ(Narrow(numora.Text(Count("200"))), "") << "another program's draft";
}

}  // namespace
}  // namespace dialog_test
