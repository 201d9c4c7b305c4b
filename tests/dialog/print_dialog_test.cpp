// Ctrl+P on the dialogs with no window: what the slip is made of after each
// gesture (a count, "Resto", a count changed after it, the sheet emptied),
// what the print dialog is asked, and what a cancelled dialog and a failing
// printer leave.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog/basic_dialog.h"
#include "dialog/control_ids.h"
#include "dialog/till_dialog.h"
#include "editions/numora/numora_rules.h"
#include "editions/orvanta/orvanta_rules.h"
#include "editions/raziz/raziz_rules.h"
#include "fake_frame.h"
#include "tests/hands/sheet_ids.h"
#include "slip/print.h"
#include "tests/test_files.h"

namespace dialog_test {
namespace {

// A printer that keeps what it is given and answers `result`.
class KeptPrinter final : public slip::Printer {
public:
    // The list is held by reference, so the slips outlive the printer that took them, while the
    // answer is copied when the printer is made.
    KeptPrinter(std::vector<slip::Content>& kept, std::error_code result) : m_kept(kept), m_result(result) {}
    std::u16string Name() const override { return u"Cassa 1"; }
    std::error_code Print(const slip::Content& content) override
    {
        // Kept before the answer is given, so a print that fails still counts as one slip in
        // Opened::Print().
        m_kept.push_back(content);
        return m_result;
    }

private:
    std::vector<slip::Content>& m_kept;
    std::error_code m_result;
};

// A dialog on its fake frame with a slip-keeping printer behind it. Members are built in the order
// they are declared: the frame takes the world and the dialog takes both, so world, frame and dlg
// must stay in this order. The printer factory captures `this`, so a copied or moved Opened would
// still print into the old one.
template <class Dlg, class Edition>
struct Opened {
    Opened(const Edition& edition, const char* program) : frame(edition.resource(), world), dlg(frame, world, edition)
    {
        world.programPath = (dir.path() / program).u16string();
        frame.Open(dlg);
        // `result` is read when a printer is made, not here, so a test can set the failure after
        // the dialog is open.
        world.printer = [this] { return std::make_unique<KeptPrinter>(printed, result); };
    }
    // Ctrl+P, and the slip it printed.
    slip::Content Print()
    {
        const std::size_t before = printed.size();
        dlg.OnKey(dialog::NavKey::Print, {false, true});
        EXPECT_EQ(printed.size(), before + 1);
        // The check above does not stop the test, so with nothing printed an empty slip is
        // returned rather than back() of an empty vector.
        return printed.empty() ? slip::Content{} : printed.back();
    }

    numora_test::TempDir dir;
    FakeWorld world;
    FakeFrame frame;
    Dlg dlg;
    std::vector<slip::Content> printed;
    std::error_code result;
};
using Till = Opened<till::TillDialog, dialog::TillEdition>;
using Basic = Opened<basic::BasicDialog, basic::BasicEdition>;

std::vector<std::string> Entries(const slip::Content& c)
{
    std::vector<std::string> out;
    for (const slip::Entry& e : c.entries)
        out.push_back(Narrow(e.label) + " " + Narrow(e.value));
    return out;
}

// The index of a row in the slip's pieces, which follow the order of the denomination table. The
// subtraction is valid because Row() returns a reference into that table; an unknown key throws
// there.
std::size_t RowOf(const char* key)
{
    return static_cast<std::size_t>(&Row(key) - sheet::kDenominations.data());
}

TEST(PrintDialogTest, TheSlipFollowsTheSheetThroughEachGesture)
{
    Till t(numora::kRules, "Numora");
    t.frame.Type(Count("500"), u"3");
    t.frame.Type(ids::kNote, u"sera");
    slip::Content c = t.Print();
    EXPECT_EQ(Narrow(c.edition), "Numora");
    EXPECT_EQ(Narrow(c.rowsHeading), "Conteggio");
    EXPECT_EQ(c.pieces[RowOf("500")], 3);
    EXPECT_EQ(Narrow(c.total), "1.500,00");
    EXPECT_TRUE(c.entries.empty());
    EXPECT_EQ(Narrow(c.note.value_or(u"-")), "sera");

    // "Resto": the rows are the change's pieces, the amounts follow.
    t.frame.Type(ids::kAmount, u"12,50");
    t.frame.Type(ids::kCash, u"20");
    t.frame.Click(ids::kResto);
    // 20,00 - 12,50 = 7,50, paid as 5 + 2 + 0,50: the 500 row, which held 3 pieces, falls to 0 and
    // the 5 row shows 1.
    c = t.Print();
    EXPECT_EQ(Narrow(c.rowsHeading), "Resto in banconote e monete");
    EXPECT_EQ(c.pieces[RowOf("500")], 0);
    EXPECT_EQ(c.pieces[RowOf("5")], 1);
    EXPECT_EQ(Narrow(c.total), "7,50");
    EXPECT_EQ(Entries(c), (std::vector<std::string>{"Importo 12,50", "Cash 20,00", "Resto 7,50"}));

    // A count typed over the breakdown is a count again.
    t.frame.Type(Count("50"), u"2");
    c = t.Print();
    EXPECT_EQ(Narrow(c.rowsHeading), "Conteggio");
    EXPECT_TRUE(c.entries.empty());
    EXPECT_EQ(c.pieces[RowOf("50")], 2);

    // Ctrl+"Resto" empties the sheet; the copies "Resto" left stay, but not on the slip.
    t.frame.Type(ids::kAmount, u"1");  // "Resto" on again
    // The fake keeps Ctrl down until told otherwise, so it is released again before the slip is
    // printed.
    t.world.control = true;
    t.frame.Click(ids::kResto);
    t.world.control = false;
    c = t.Print();
    EXPECT_EQ(Narrow(c.rowsHeading), "Conteggio");
    EXPECT_TRUE(c.entries.empty());
    EXPECT_EQ(Narrow(c.total), "0,00");
    // "sera", typed at the start, went with the sheet: the slip has no note at all, not an empty
    // one.
    EXPECT_FALSE(c.note.has_value());
    // Still the change of the sale, 20,00 - 12,50: the click with Ctrl worked out no new one from
    // the amount of 1.
    EXPECT_EQ(Narrow(t.dlg.LastOperation().change), "7,50");
}

TEST(PrintDialogTest, BankEditionTellsBankCashAndBoth)
{
    Till t(orvanta::kRules, "Orvanta");
    t.frame.Type(ids::kAmount, u"1200");
    t.frame.Type(ids::kCash, u"350");
    t.frame.Click(ids::kResto);
    // Here the first amount is money at the bank, not a price: the rows break down the cash of
    // 350,00 alone, and the third entry is the sum, 1.200,00 + 350,00 = 1.550,00.
    const slip::Content c = t.Print();
    EXPECT_EQ(Narrow(c.edition), "Orvanta");
    EXPECT_EQ(Narrow(c.rowsHeading), "Contanti in banconote e monete");
    EXPECT_EQ(Narrow(c.total), "350,00");
    EXPECT_EQ(Entries(c), (std::vector<std::string>{"Bank 1.200,00", "Cash 350,00", "Totale cash e bank 1.550,00"}));
}

TEST(PrintDialogTest, BasicEditionHasNoNoteAndItsTotalInTheDisplayForm)
{
    Basic b(raziz::kRules, "Raziz");
    b.frame.Type(Count("500"), u"3");
    b.frame.Type(Count("001"), u"7");
    const slip::Content c = b.Print();
    EXPECT_EQ(Narrow(c.edition), "Raziz");
    // 3 x 500 + 7 x 0,01 = 1500,07. The field of this edition writes it with a point and no
    // thousands separator; the slip does not copy that text but writes the amount as the other
    // editions do.
    EXPECT_EQ(Narrow(b.frame.Text(sheet::kTotalId)), "1500.07");
    EXPECT_EQ(Narrow(c.total), "1.500,07");
    EXPECT_FALSE(c.note.has_value());
    EXPECT_TRUE(c.entries.empty());
}

TEST(PrintDialogTest, AskedWithTheDocumentsNameAndWaitedForAsPrinting)
{
    Till t(numora::kRules, "Numora");
    t.frame.Type(Count("500"), u"3");
    (void)t.Print();
    ASSERT_EQ(t.world.printJobs.size(), 1u);
    // The fake world's date and time, the same 21/03/2021 09:05 the archive records carry, written
    // with dashes and a point in place of slashes and colon.
    EXPECT_EQ(Narrow(t.world.printJobs.front()), "Numora 21-03-2021 09.05");
    ASSERT_EQ(t.frame.waitingLines.size(), 1u);
    EXPECT_EQ(Narrow(t.frame.waitingLines.front()), "Attendere: stampa in corso sulla stampante Cassa 1.");
    EXPECT_EQ(t.world.waits, 1);
    EXPECT_TRUE(t.world.boxes.empty());
}

TEST(PrintDialogTest, ACancelledDialogPrintsAndWaitsForNothing)
{
    Till t(numora::kRules, "Numora");
    t.frame.Type(Count("500"), u"3");
    // With no printer to hand out, the print dialog ends as if cancelled. OnKey is called directly
    // because Print() expects a slip.
    t.world.printer = nullptr;
    t.dlg.OnKey(dialog::NavKey::Print, {false, true});
    // The dialog was asked for once; what must not follow is a slip, a wait or a message.
    EXPECT_EQ(t.world.printJobs.size(), 1u);
    EXPECT_TRUE(t.printed.empty());
    EXPECT_EQ(t.world.waits, 0);
    EXPECT_TRUE(t.world.boxes.empty());
}

TEST(PrintDialogTest, AFailingPrinterIsToldAndTheSheetStays)
{
    Till t(numora::kRules, "Numora");
    t.frame.Type(Count("500"), u"3");
    // This error is the one told as "disco pieno" in the message below.
    t.result = std::make_error_code(std::errc::no_space_on_device);
    (void)t.Print();
    ASSERT_EQ(t.world.boxes.size(), 1u);
    EXPECT_EQ(Narrow(t.world.boxes.front().caption), "ATTENZIONE!!");
    EXPECT_EQ(Narrow(t.world.boxes.front().text),
              "Foglio NON stampato: errore sulla stampante\nCassa 1\n(disco pieno).\n"
              "Il conteggio resta sul foglio: premere di nuovo Ctrl+P.");
    EXPECT_EQ(Narrow(t.frame.Text(Count("500"))), "3");
    EXPECT_TRUE(t.frame.IsEnabled(ids::kRegistra));
    // Printing records nothing: the archive is not even created, and REGISTRA stays on for the
    // count.
    EXPECT_FALSE(std::filesystem::exists(t.dlg.ArchivePath()));
}

}  // namespace
}  // namespace dialog_test
