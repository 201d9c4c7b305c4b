// The dialog templates: the controls both frames create, in template order.
#include "dialog/dialog_template.h"

#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "dialog/control_ids.h"
#include "fake_frame.h"
#include "tests/hands/sheet_ids.h"

namespace dialog_test {
namespace {

using dialog::Kind;

// The ids in the order the template lists its controls. Tab order follows that list, so the order
// tests below guard how the focus travels as well as what is there.
std::vector<int> Order(const dialog::Template& t)
{
    std::vector<int> ids;
    for (const dialog::Control& c : t.controls)
        ids.push_back(c.id);
    return ids;
}

// The count sheet, shared by both templates: each field right after the
// invisible static that names it.
std::vector<int> SheetOrder()
{
    std::vector<int> order;
    // Adds two ids per field, the naming static first, because a screen reader takes the static
    // just before an edit as its name.
    const auto field = [&](int id) { order.insert(order.end(), {ids::NameOf(id), id}); };
    for (const char* key :
         {"500", "200", "100", "50", "20", "10", "5", "2", "1", "050", "020", "010", "005", "002", "001"})
        field(Count(key));
    field(ids::kTotal);
    // The visible labels do not run strictly by value: 200 stands before 500 here, and 1 before 2
    // further down. The list mirrors the template as it is, so sorting it breaks both order tests.
    for (const char* key : {"200", "500", "100", "50", "20", "10", "5"})
        order.push_back(Row(key).labelId);
    for (const char* key : {"500", "200", "100", "50", "20", "10", "5"})
        field(Value(key));
    for (const char* key : {"1", "2", "050", "020", "010", "005", "002"})
        order.push_back(Row(key).labelId);
    for (const char* key : {"2", "1", "050", "020", "010", "005", "002"})
        field(Value(key));
    // The 0,01 row closes the sheet with its label and value together, which makes Value("001")
    // the last sheet field: it is where Ctrl+Enter lands when going back from REGISTRA.
    order.push_back(Row("001").labelId);
    field(Value("001"));
    return order;
}

TEST(TemplateTest, TillTemplateOrder)
{
    // The argument is the edition's word for the first amount; it turns up as the text of that
    // label.
    const dialog::Template t = dialog::TillTemplate(u"Bank");
    std::vector<int> expected = SheetOrder();
    expected.insert(expected.end(), {ids::kTab, ids::kRegistra, ids::kAmountLabel, ids::kAmount, ids::kCashLabel,
                                     ids::kCash, ids::kResto, ids::kNoteLabel, ids::kNote});
    EXPECT_EQ(Order(t), expected);
    EXPECT_EQ(Narrow(t.caption), "Numora 1.0");
    EXPECT_EQ(Narrow(t.Find(ids::kAmountLabel)->text), "Bank");
    // The hidden button, not REGISTRA, is the default, so Enter in a field does not press REGISTRA
    // and record the sheet.
    EXPECT_EQ(t.DefaultButton(), ids::kTab);
    EXPECT_EQ(t.FirstTabStop(), Count("500"));
}

TEST(TemplateTest, BasicTemplateOrder)
{
    const dialog::Template t = dialog::BasicTemplate();
    // The same sheet as the till's, followed by two buttons: no amount, cash, "Resto" or note.
    std::vector<int> expected = SheetOrder();
    expected.insert(expected.end(), {ids::basic::kTab, ids::basic::kRegistra});
    EXPECT_EQ(Order(t), expected);
    EXPECT_EQ(Narrow(t.caption), "Raziz");
    EXPECT_EQ(t.DefaultButton(), ids::basic::kTab);
    const dialog::Control* registra = t.Find(ids::basic::kRegistra);
    ASSERT_NE(registra, nullptr);
    EXPECT_EQ(registra->place.x, 7);
    EXPECT_EQ(registra->place.y, 12);
    EXPECT_EQ(registra->place.width, 70);
    EXPECT_EQ(registra->place.height, 45);
}

TEST(TemplateTest, KindsAndStyles)
{
    // `has` lists styles the control must carry and `hasNot` styles of which none may be set; 0
    // asks for nothing. A style in neither goes unchecked, as kNumber does on the total.
    struct Case {
        int id;
        Kind kind;
        unsigned has, hasNot;
    } const cases[] = {
        {Count("500"), Kind::Edit, dialog::kTabStop | dialog::kNumber | dialog::kCentred, dialog::kReadOnly},
        {ids::kTotal, Kind::Edit, dialog::kTabStop | dialog::kReadOnly | dialog::kCentred, 0},
        {Value("001"), Kind::Edit, dialog::kTabStop | dialog::kReadOnly | dialog::kNumber, 0},
        {Row("050").labelId, Kind::Static, 0, dialog::kTabStop | dialog::kHidden},
        {ids::NameOf(Value("050")), Kind::Static, dialog::kHidden, dialog::kTabStop},
        {ids::kTab, Kind::Button, dialog::kDefault | dialog::kHidden | dialog::kTabStop, 0},
        {ids::kRegistra, Kind::Button, dialog::kTabStop, dialog::kHidden | dialog::kDefault},
        {ids::kAmount, Kind::Edit, dialog::kTabStop | dialog::kCentred, dialog::kNumber | dialog::kReadOnly},
        {ids::kNote, Kind::Edit, dialog::kTabStop, dialog::kCentred | dialog::kNumber},
    };
    const dialog::Template t = dialog::TillTemplate(u"Importo");
    for (const Case& c : cases) {
        const dialog::Control* control = t.Find(c.id);
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_EQ(control->kind, c.kind) << c.id;
        EXPECT_TRUE(control->Has(c.has)) << c.id;
        EXPECT_EQ(control->style & c.hasNot, 0u) << c.id;
    }
    // The visible label points at the count of its row, and the count carries a name built on the
    // row's key.
    EXPECT_EQ(t.Find(Row("050").labelId)->buddy, Count("050"));
    EXPECT_EQ(t.Find(Count("050"))->name, "count050");
}

// Windows' screen readers name an edit by the static right before it: each
// sheet field has one of its own, invisible, saying what the Qt frame says
// of the field, and no id is taken twice.
TEST(TemplateTest, EverySheetFieldFollowsItsName)
{
    for (const dialog::Template& t : {dialog::TillTemplate(u"Importo"), dialog::BasicTemplate()}) {
        SCOPED_TRACE(Narrow(t.caption));
        // Made anew per template: an id must be unique within one template, but the two may share
        // ids, as they do for the sheet.
        std::set<int> seen;
        for (std::size_t i = 0; i < t.controls.size(); ++i) {
            const dialog::Control& c = t.controls[i];
            EXPECT_TRUE(seen.insert(c.id).second) << "id " << c.id << " twice";
            // Only counts, row values and the total need a naming static; the duplicate check
            // above has already covered the control by then.
            if (!dialog::BlueText(c.id))
                continue;
            // Stops the test before i - 1 wraps round on an unsigned index.
            ASSERT_GT(i, 0u) << c.id;
            const dialog::Control& name = t.controls[i - 1];
            EXPECT_EQ(name.kind, Kind::Static) << c.id;
            // Compared whole, not by flag: a naming static that also took a tab stop would fail
            // here.
            EXPECT_EQ(name.style, unsigned{dialog::kHidden}) << c.id;
            EXPECT_EQ(name.buddy, c.id);
            EXPECT_FALSE(c.description.empty()) << c.id;
            EXPECT_EQ(Narrow(name.text), Narrow(c.description)) << c.id;
        }
    }
    const dialog::Template t = dialog::TillTemplate(u"Importo");
    EXPECT_EQ(Narrow(t.Find(ids::NameOf(Count("050")))->text), "Pezzi da 0,50 euro");
    EXPECT_EQ(Narrow(t.Find(ids::NameOf(Value("5")))->text), "Valore dei pezzi da 5 euro");
    EXPECT_EQ(Narrow(t.Find(ids::NameOf(ids::kTotal))->text), "Totale");
}

TEST(TemplateTest, BlueAreTheCountsValuesAndTotal)
{
    const dialog::Template t = dialog::TillTemplate(u"Importo");
    for (const dialog::Control& c : t.controls) {
        // Worked out by exclusion: an edit added to the template is expected to be blue unless it
        // is listed here beside the amount, the cash and the note.
        const bool sheetField =
            c.kind == Kind::Edit && c.id != ids::kAmount && c.id != ids::kCash && c.id != ids::kNote;
        EXPECT_EQ(dialog::BlueText(c.id), sheetField) << c.id;
    }
}

}  // namespace
}  // namespace dialog_test
