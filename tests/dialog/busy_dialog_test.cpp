// What reaches the till dialog while a click's work runs beside the window:
// focus losses, changes, clicks, keys and a close, delivered as a frame
// delivers them in the middle of each kind of wait. None runs a handler;
// the work is done once; afterwards the sheet is what it would be without
// them, or what the field left meanwhile gets once the work is back.
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog/control_ids.h"
#include "dialog/till_dialog.h"
#include "editions/numora/numora_rules.h"
#include "fake_frame.h"
#include "tests/hands/sheet_ids.h"
#include "tests/test_files.h"

namespace dialog_test {
namespace {

namespace fs = std::filesystem;
using numora_test::ReadBytes;

// A till sheet of its own, in a folder of its own.
struct Sheet {
    Sheet() : frame(numora::kRules.resource(), world), dlg(frame, world, numora::kRules)
    {
        world.programPath = (dir.path() / "Numora").u16string();
        frame.Open(dlg);
    }
    std::string Archive() const { return ReadBytes(dlg.ArchivePath()); }

    numora_test::TempDir dir;
    FakeWorld world;
    FakeFrame frame;
    till::TillDialog dlg;
};

// The waits: what leads to each, and the click that starts it.
struct Wait {
    const char* what;
    std::function<void(Sheet&)> before;  // the sheet and the world made ready
    std::function<void(Sheet&)> click;
};

const std::vector<Wait>& Waits()
{
    static const std::vector<Wait> waits = {
        {"the record",
         [](Sheet& s) {
             s.frame.Type(ids::kAmount, u"12.5");
             s.frame.Type(ids::kCash, u"20");
             s.frame.Click(ids::kResto);
             s.frame.Type(ids::kNote, u"caff\u00E8");
         },
         [](Sheet& s) { s.frame.Click(ids::kRegistra); }},
        {"the report",
         [](Sheet& s) {
             numora_test::WriteBytes(s.dlg.ArchivePath(), "20/03/2021;18:30;;;;;1.234,50;;\r\n");
             s.world.savePath = (s.dir / "rapporto.html").u16string();
             s.frame.Type(ids::kNote, u"chiusura");
         },
         [](Sheet& s) { s.frame.Click(ids::kRegistra); }},
        {"the archive opened", [](Sheet& s) { numora_test::WriteBytes(s.dlg.ArchivePath(), "x;\r\n"); },
         [](Sheet& s) {
             s.world.control = true;
             s.frame.Click(ids::kRegistra);
             s.world.control = false;
         }},
        {"the deletion",
         [](Sheet& s) {
             numora_test::WriteBytes(s.dlg.ArchivePath(), "x;\r\n");
             s.world.answer = dialog::Answer::Yes;
         },
         [](Sheet& s) {
             s.world.shift = true;
             s.frame.Click(ids::kRegistra);
             s.world.shift = false;
         }},
    };
    return waits;
}

// What a frame may deliver meanwhile: a window losing the focus, a queued
// message, a screen reader's press. A field left is handled once the work is
// back, as if it had been left then; a change of no text is nothing to catch
// up; clicks, keys and a close are dropped for good.
struct Delivery {
    const char* what;
    std::function<void(Sheet&)> deliver;
    bool caughtUp = false;
};

const std::vector<Delivery>& Deliveries()
{
    static const std::vector<Delivery> deliveries = {
        {"the amount left", [](Sheet& s) { s.dlg.Command(ids::kAmount, dialog::Notification::KillFocus); }, true},
        {"the cash left", [](Sheet& s) { s.dlg.Command(ids::kCash, dialog::Notification::KillFocus); }, true},
        {"the note left", [](Sheet& s) { s.dlg.Command(ids::kNote, dialog::Notification::KillFocus); }, true},
        {"a count's change", [](Sheet& s) { s.dlg.Command(Count("10"), dialog::Notification::Change); }},
        {"the note's change", [](Sheet& s) { s.dlg.Command(ids::kNote, dialog::Notification::Change); }},
        {"Resto pressed", [](Sheet& s) { s.dlg.Command(ids::kResto, dialog::Notification::Clicked); }},
        {"Ctrl+Resto pressed",
         [](Sheet& s) {
             s.world.control = true;
             s.dlg.Command(ids::kResto, dialog::Notification::Clicked);
             s.world.control = false;
         }},
        {"REGISTRA pressed", [](Sheet& s) { s.dlg.Command(ids::kRegistra, dialog::Notification::Clicked); }},
        {"Enter", [](Sheet& s) { s.dlg.OnKey(dialog::NavKey::Enter, {}); }},
        {"Tab", [](Sheet& s) { s.dlg.OnKey(dialog::NavKey::Tab, {}); }},
        {"a click into the amount", [](Sheet& s) { s.dlg.Command(ids::kAmount, dialog::Notification::ClickedInto); }},
        {"the close box", [](Sheet& s) { EXPECT_FALSE(s.dlg.OnClose()) << "not in the middle of a click's work"; }},
    };
    return deliveries;
}

// Everything a test can see of a sheet once the click is over.
struct Seen {
    std::map<int, std::u16string> texts;
    std::set<int> disabled;
    int focus;
    std::string archive;
    bool archiveThere;
    std::size_t boxes, opened, removals, saveDialogs;
    bool operator==(const Seen&) const = default;
};

Seen SeenOf(const Sheet& s)
{
    return {s.frame.texts,
            s.frame.disabled,
            s.frame.focus,
            fs::exists(s.dlg.ArchivePath()) ? s.Archive() : std::string(),
            fs::exists(s.dlg.ArchivePath()),
            s.world.boxes.size(),
            s.world.opened.size(),
            s.world.removals.size(),
            s.world.proposedNames.size()};
}

TEST(BusyDialogTest, NothingDeliveredDuringAWaitRunsAHandler)
{
    for (const Wait& wait : Waits()) {
        for (const Delivery& delivery : Deliveries()) {
            SCOPED_TRACE(std::string(wait.what) + ", " + delivery.what);
            // The same click with nothing delivered meanwhile; what is
            // caught up, delivered once it is over.
            Sheet quiet;
            wait.before(quiet);
            wait.click(quiet);
            ASSERT_EQ(quiet.world.waits, 1);
            if (delivery.caughtUp)
                delivery.deliver(quiet);
            const Seen expected = SeenOf(quiet);

            Sheet s;
            wait.before(s);
            int delivered = 0;
            s.world.duringWait = [&] {
                ASSERT_TRUE(s.dlg.Busy());
                const std::map<int, std::u16string> texts = s.frame.texts;
                const std::set<int> disabled = s.frame.disabled;
                const int focus = s.frame.focus;
                const std::size_t boxes = s.world.boxes.size();
                delivery.deliver(s);
                ++delivered;
                EXPECT_EQ(s.frame.texts, texts) << "nothing written while the work runs";
                EXPECT_EQ(s.frame.disabled, disabled);
                EXPECT_EQ(s.frame.focus, focus);
                EXPECT_EQ(s.world.boxes.size(), boxes);
            };
            wait.click(s);
            EXPECT_EQ(delivered, 1);
            EXPECT_EQ(s.world.waits, 1) << "the work is done once";
            EXPECT_FALSE(s.dlg.Busy());
            EXPECT_TRUE(s.dlg.OnClose()) << "the sheet can be closed again";
            const Seen seen = SeenOf(s);
            EXPECT_EQ(seen.texts, expected.texts);
            EXPECT_EQ(seen.disabled, expected.disabled);
            EXPECT_EQ(seen.focus, expected.focus);
            EXPECT_EQ(seen.archive, expected.archive);
            EXPECT_EQ(seen.archiveThere, expected.archiveThere);
            EXPECT_TRUE(seen == expected) << "boxes " << seen.boxes << ", opened " << seen.opened << ", removals "
                                          << seen.removals << ", save dialogs " << seen.saveDialogs;
        }
    }
}

// A field the program left while the report's work ran gets what leaving it
// gives, once the work is back: the amount normalised, "REGISTRA" off and
// "Resto" on for the amount that changed.
TEST(BusyDialogTest, AFieldLeftDuringTheWaitIsHandledOnceTheWorkIsBack)
{
    Sheet s;
    s.world.savePath = (s.dir / "rapporto.csv").u16string();
    s.frame.focus = ids::kAmount;
    s.world.duringWait = [&] {
        // As a screen reader sets a value: the text is there, the dialog
        // is told, and the focus goes to another window.
        s.frame.texts[ids::kAmount] = u"7.5";
        s.dlg.Command(ids::kAmount, dialog::Notification::Change);
        s.frame.focus = 0;
        s.dlg.Command(ids::kAmount, dialog::Notification::KillFocus);
        EXPECT_EQ(Narrow(s.frame.Text(ids::kAmount)), "7.5") << "nothing done while the work runs";
    };
    const int writes = s.frame.writes;
    s.dlg.Command(ids::kRegistra, dialog::Notification::Clicked);
    EXPECT_EQ(s.world.waits, 1);
    EXPECT_EQ(Narrow(s.frame.Text(ids::kAmount)), "7,50");
    EXPECT_GT(s.frame.writes, writes);
    EXPECT_FALSE(s.frame.IsEnabled(ids::kRegistra));
    EXPECT_TRUE(s.frame.IsEnabled(ids::kResto));
}

// The report's work holds its own copy of the note: a note the window
// changes meanwhile is the next report's.
TEST(BusyDialogTest, TheReportHoldsTheNoteAsItWasWhenItsWorkBegan)
{
    Sheet s;
    const fs::path report = s.dir / "rapporto.csv";
    s.world.savePath = report.u16string();
    s.frame.Type(ids::kNote, u"prima");
    s.world.duringWait = [&] {
        s.frame.texts[ids::kNote] = u"dopo";
        s.dlg.Command(ids::kNote, dialog::Notification::Change);
        s.dlg.Command(ids::kNote, dialog::Notification::KillFocus);
    };
    s.frame.Click(ids::kRegistra);
    EXPECT_NE(ReadBytes(report).find("prima"), std::string::npos) << ReadBytes(report);
    EXPECT_EQ(ReadBytes(report).find("dopo"), std::string::npos);
    EXPECT_EQ(Narrow(s.frame.Text(ids::kNote)), "dopo") << "the window's text stays";
}

// A count that cannot be recorded leaves the focus where it was, also when
// the window moved it meanwhile: Windows' dialog manager, given back a
// window that had no focus of its own (REGISTRA's, let go of while the
// button is off), puts it on the first tab stop.
TEST(BusyDialogTest, ACountNotRecordedGetsTheFocusBackWhereverTheWaitLeftIt)
{
    Sheet s;
    fs::create_directory(s.dlg.ArchivePath());  // no archive can be written there
    s.frame.Type(Count("50"), u"3");
    s.frame.focus = ids::kRegistra;
    int focusDuringWait = -1;
    s.world.duringWait = [&] {
        focusDuringWait = s.frame.focus;
        s.frame.focus = Count("500");
        s.dlg.Command(Count("500"), dialog::Notification::SetFocus);
    };
    s.dlg.OnKey(dialog::NavKey::Enter, {});
    EXPECT_EQ(focusDuringWait, 0) << "the disabled REGISTRA let go of the focus";
    ASSERT_EQ(s.world.boxes.size(), 1u) << "the failure is told";
    EXPECT_EQ(s.frame.focus, ids::kRegistra);
    EXPECT_TRUE(s.frame.IsEnabled(ids::kRegistra));
    EXPECT_EQ(Narrow(s.frame.Text(Count("50"))), "3") << "the count stays";
}

}  // namespace
}  // namespace dialog_test
