// The cashier's keys of tests/keyboard/sales.keys played on the dialog with
// no window, and where the caret stands after the dialog writes a field.
#include <gtest/gtest.h>

#include "dialog/control_ids.h"
#include "dialog/till_dialog.h"
#include "editions/numora/numora_rules.h"
#include "fake_frame.h"
#include "tests/keyboard/key_table.h"
#include "tests/test_files.h"

namespace dialog_test {
namespace {

using keyboard_test::KeyCase;
using keyboard_test::Stroke;

// A fresh Numora sheet in a folder of its own, played key by key.
class Sheet {
public:
    Sheet() : frame(numora::kRules.resource(), world), dlg(frame, world, numora::kRules)
    {
        world.programPath = (dir.path() / "Numora").u16string();
        frame.Open(dlg);
    }

    void Play(const Stroke& stroke)
    {
        if (!stroke.text.empty())
            frame.Keys(stroke.text);
        else if (!stroke.clickInto.empty())
            frame.ClickInto(stroke.clickInto == "amount" ? ids::kAmount : ids::kCash);
        else if (stroke.key == "Tab")
            frame.Tab(stroke.shift);
        else
            frame.Enter(stroke.control, stroke.shift);
    }

    numora_test::TempDir dir;
    FakeWorld world;
    FakeFrame frame;
    till::TillDialog dlg;
};

class KeyboardTest : public testing::Test, public Sheet {};

TEST(KeyTableTest, EveryCaseLeavesItsRecord)
{
    for (const KeyCase& c : keyboard_test::ReadKeyTable()) {
        SCOPED_TRACE(c.what);
        Sheet t;
        for (const Stroke& stroke : c.strokes)
            t.Play(stroke);
        EXPECT_EQ(numora_test::ReadBytes(t.dlg.ArchivePath()), "21/03/2021;09:05;" + c.fields + "\r\n");
        EXPECT_EQ(t.world.proposedNames.size(), 1u) << "the report of the record was asked for";
    }
}

// A field the dialog writes shows its text from the start, as a field the
// system writes into does; the field being typed in keeps the user's caret.
TEST_F(KeyboardTest, WrittenFieldsShowTheirStartTheFocusedOneKeepsItsCaret)
{
    frame.Keys(u"3");  // 500 count: its row value and the total are written
    const dialog::Selection value = frame.Selected(sheet::kDenominations[0].valueId);
    EXPECT_EQ(value.start, 0);
    EXPECT_EQ(value.end, 0);
    EXPECT_EQ(frame.Selected(ids::kAmount).end, 0) << "the amount's 0,00";

    frame.Type(ids::kNote, u"caff\u00e8 latte");
    frame.selection[ids::kNote] = {5, 5};  // the caret after "caffè"
    frame.Keys(u";");
    EXPECT_EQ(frame.texts[ids::kNote], u"caff\u00e8. latte");
    EXPECT_EQ(frame.Selected(ids::kNote).start, 6);
    EXPECT_EQ(frame.Selected(ids::kNote).end, 6);

    // A selection of the focused field stays selected.
    frame.selection[ids::kNote] = {0, 5};
    frame.Keys(u"x;");
    EXPECT_EQ(frame.texts[ids::kNote], u"x.. latte");
    EXPECT_EQ(frame.Selected(ids::kNote).end, 2);
}

}  // namespace
}  // namespace dialog_test
