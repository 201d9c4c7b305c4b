// The basic edition's dialog with no window: the count sheet alone, a grand
// total with a point, and "REGISTRA" appending date, time and total to
// DirididuDuzer.csv beside the program with a confirmation.
#include "dialog/basic_dialog.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "dialog/control_ids.h"
#include "editions/raziz/raziz_rules.h"
#include "fake_frame.h"
#include "sheet_ids.h"
#include "tests/test_files.h"

namespace dialog_test {
namespace {

namespace fs = std::filesystem;
using numora_test::ReadBytes;

class BasicDialogTest : public testing::Test {
public:
    BasicDialogTest() : frame(raziz::kRules.resource(), world), dlg(frame, world, raziz::kRules)
    {
        world.programPath = (dir / "Conta.derav").u16string();
        frame.Open(dlg);
    }

    std::string Archive() const { return ReadBytes(dir / "DirididuDuzer.csv"); }
    std::string Confirmation(const std::string& total) const
    {
        return "Registrato: " + total + " in data: 21/03/2021 09:05 " + (dir / "DirididuDuzer.csv").string();
    }

    numora_test::TempDir dir;
    FakeWorld world;
    FakeFrame frame;
    basic::CDeravDlg dlg;
};

TEST_F(BasicDialogTest, OpensOnThe500CountWithItsOwnLayout)
{
    EXPECT_EQ(frame.focus, Count("500"));
    EXPECT_EQ(dlg.ArchivePath(), dir / "DirididuDuzer.csv") << "the name does not follow the program's";
    EXPECT_EQ(frame.placed.largeFontPx, 32);
    EXPECT_TRUE(frame.placed.bold);
    EXPECT_EQ(Narrow(frame.placed.face), "Arial Narrow");
    EXPECT_EQ(frame.placed.at(ids::basic::kRegistra).width, 0) << "REGISTRA keeps its template place";
}

TEST_F(BasicDialogTest, TotalHasAPointAndCountsAreReadTheBasicWay)
{
    struct Step {
        int id;
        std::u16string typed;
        std::string value, total;
    } const steps[] = {
        {Count("500"), u"3", "1500", "1500.00"},
        {Count("050"), u"3", "1.50", "1501.50"},
        // At most the first 59 characters, each by its low eight bits.
        {Count("5"), std::u16string(58, u'0') + u"73", "35", "1536.50"},
        {Count("1"), u"\u0131\u0132", "12", "1548.50"},
        {Count("500"), u"", "", "48.50"},
        {Count("050"), u"", "", "47.00"},
        {Count("5"), u"", "", "12.00"},
        {Count("1"), u"0", "", ""},
    };
    for (const Step& s : steps) {
        frame.Type(s.id, s.typed);
        for (const sheet::Denomination& d : sheet::kDenominations) {
            if (d.countId == s.id) {
                EXPECT_EQ(Narrow(frame.Text(d.valueId)), s.value) << d.label;
            }
        }
        EXPECT_EQ(Narrow(frame.Text(ids::kTotal)), s.total);
        EXPECT_TRUE(frame.IsEnabled(ids::basic::kRegistra));
    }
}

// Every click appends one line whatever keys are held, and confirms it.
TEST_F(BasicDialogTest, RegistraAppendsAndConfirmsWhateverKeysAreHeld)
{
    frame.Type(Count("500"), u"3");
    frame.Type(Count("050"), u"3");
    world.answer = dialog::Answer::Yes;  // a deletion prompt would delete
    std::string expected;
    for (int keys = 0; keys < 4; ++keys) {
        world.shift = keys & 1;
        world.control = keys & 2;
        frame.Click(ids::basic::kRegistra);
        expected += "21/03/2021;09:05;1501.50;\r\n";
        EXPECT_EQ(Archive(), expected) << keys;
        ASSERT_EQ(world.boxes.size(), std::size_t(keys + 1));
        EXPECT_EQ(Narrow(world.boxes.back().caption), "Attenzione..");
        EXPECT_EQ(world.boxes.back().buttons, dialog::Buttons::Ok);
        EXPECT_EQ(Narrow(world.boxes.back().text), Confirmation("1501.50"));
    }
    EXPECT_EQ(Narrow(frame.Text(Count("500"))), "3") << "the sheet is kept";
    EXPECT_TRUE(world.opened.empty());
    EXPECT_TRUE(world.proposedNames.empty());
}

TEST_F(BasicDialogTest, EmptySheetIsRecordedToo)
{
    frame.Click(ids::basic::kRegistra);
    EXPECT_EQ(Archive(), "21/03/2021;09:05;;\r\n");
    ASSERT_EQ(world.boxes.size(), 1u);
    EXPECT_EQ(Narrow(world.boxes[0].text), Confirmation(""));
}

TEST_F(BasicDialogTest, ArchiveThatCannotBeWrittenIsToldInsteadOfConfirmed)
{
    fs::create_directory(dir / "DirididuDuzer.csv");
    frame.Click(ids::basic::kRegistra);
    ASSERT_EQ(world.boxes.size(), 1u);
    EXPECT_NE(Narrow(world.boxes[0].caption), "Attenzione..");
    EXPECT_NE(Narrow(world.boxes[0].text).find((dir / "DirididuDuzer.csv").string()), std::string::npos);
    EXPECT_EQ(Narrow(world.boxes[0].text).find("Registrato:"), std::string::npos);
}

// A power cut's record beginning is moved aside and told before the
// confirmation; a beginning that cannot be kept aside stops the record.
TEST_F(BasicDialogTest, AnInterruptedCountIsToldAndOneThatCannotBeKeptStopsTheRecord)
{
    const fs::path archive = dir / "DirididuDuzer.csv";
    const fs::path kept = dir / "DirididuDuzer-interrotte.csv";
    numora_test::WriteBytes(archive, "20/03/2021;18:30;3.347,00;\r\n20/03/2021;18");
    fs::create_directory(kept);
    frame.Click(ids::basic::kRegistra);
    ASSERT_EQ(world.boxes.size(), 1u);
    EXPECT_NE(Narrow(world.boxes[0].text).find("NON registrato"), std::string::npos);
    EXPECT_NE(Narrow(world.boxes[0].text).find(kept.string()), std::string::npos)
        << "names the file it could not write";
    EXPECT_EQ(Archive(), "20/03/2021;18:30;3.347,00;\r\n20/03/2021;18") << "the archive stays as it was";

    fs::remove(kept);
    world.boxes.clear();
    frame.Click(ids::basic::kRegistra);
    ASSERT_EQ(world.boxes.size(), 2u);
    EXPECT_NE(Narrow(world.boxes[0].text).find("conteggio interrotto"), std::string::npos);
    EXPECT_EQ(Narrow(world.boxes[1].text), Confirmation(""));
    EXPECT_EQ(Archive(), "20/03/2021;18:30;3.347,00;\r\n21/03/2021;09:05;;\r\n");
    EXPECT_EQ(ReadBytes(kept), "20/03/2021;18\r\n");
}

TEST_F(BasicDialogTest, EnterReachesAndPressesRegistra)
{
    frame.Reach(Value("001"));
    frame.Enter();
    EXPECT_EQ(frame.focus, ids::basic::kRegistra);
    EXPECT_FALSE(fs::exists(dir / "DirididuDuzer.csv")) << "moving the focus records nothing";
    frame.Enter();
    EXPECT_EQ(Archive(), "21/03/2021;09:05;;\r\n");
    EXPECT_EQ(frame.focus, ids::basic::kRegistra);
    frame.Reach(dlg.NextTabStop(frame.focus, false));
    EXPECT_EQ(frame.focus, Count("500"));
    frame.Enter(true);
    EXPECT_EQ(frame.focus, ids::basic::kRegistra);
}

}  // namespace
}  // namespace dialog_test
