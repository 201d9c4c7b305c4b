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
#include "tests/hands/sheet_tables.h"
#include "tests/hands/sheet_ids.h"
#include "tests/test_files.h"

namespace dialog_test {
namespace {

namespace fs = std::filesystem;
using numora_test::Confirmation;
using numora_test::ReadBytes;

// The archive is named for the edition, not for the program file.
class BasicDialogTest : public testing::Test, public FakeSheet<basic::BasicDialog, basic::BasicEdition> {
public:
    BasicDialogTest() : FakeSheet(raziz::kRules, "Conta.derav") {}
};

TEST_F(BasicDialogTest, OpensOnThe500CountWithItsOwnLayout)
{
    EXPECT_EQ(frame.focus, Count("500"));
    EXPECT_EQ(dlg.ArchivePath(), dir / "DirididuDuzer.csv") << "the name does not follow the program's";
    // The fake screen is 800x600 at 96 dpi, where TillLayout gives 22: the 32 shows that this
    // edition's own layout was used.
    EXPECT_EQ(frame.placed.largeFontPx, 32);
    EXPECT_TRUE(frame.placed.bold);
    EXPECT_EQ(Narrow(frame.placed.face), "Arial Narrow");
    EXPECT_EQ(frame.placed.at(ids::basic::kRegistra).width, 0) << "REGISTRA keeps its template place";
}

TEST_F(BasicDialogTest, TotalHasAPointAndCountsAreReadTheBasicWay)
{
    // The steps build on one sheet, so each total carries the rows before it: 1500 + 1.50 + 35 +
    // 12 = 1548.50, then the rows are emptied one by one. In the third step 58 zeros and "73" make
    // 60 characters; the 59 kept end in 7, and 7 x 5 = 35. A sheet back at zero shows a blank
    // total, not 0.00.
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
    EXPECT_EQ(Narrow(world.boxes[1].text), Confirmation(*this, ""));
    EXPECT_EQ(Archive(), "20/03/2021;18:30;3.347,00;\r\n21/03/2021;09:05;;\r\n");
    EXPECT_EQ(ReadBytes(kept), "20/03/2021;18\r\n");
}

}  // namespace
}  // namespace dialog_test
