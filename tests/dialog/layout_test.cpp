// Where every control of the till goes, and how high its fonts are.
#include "dialog/layout.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "dialog/control_ids.h"
#include "dialog/dialog_template.h"
#include "editions/raziz/raziz_rules.h"
#include "sheet/denominations.h"

namespace {

namespace layout = dialog::layout;

using layout::Rect;
using sheet::kDenominations;

// Sizes are whole numbers cut at each division. For 600 lines at 96 dpi, 1200/7 gives 171 tenths
// of a point and 96*171/720 gives 22; at 144 dpi the same 171 gives 34.
TEST(TillLayoutTest, FontsFollowHeightAndDpiOnly)
{
    struct Case {
        int width, height, dpi, large, small;
    } const cases[] = {
        {800, 600, 96, 22, 17},
        {800, 600, 144, 34, 26},
        {1920, 1080, 96, 41, 32},  // (2*1080)/7 = 308 tenths; (96*308)/720
    };
    for (const Case& c : cases) {
        const layout::Geometry g = layout::TillLayout(c.width, c.height, c.dpi);
        EXPECT_EQ(g.largeFontPx, c.large) << c.width << "x" << c.height << "@" << c.dpi;
        EXPECT_EQ(g.smallFontPx, c.small) << c.width << "x" << c.height << "@" << c.dpi;
    }
}

TEST(TillLayoutTest, ScreenOf800x600)
{
    const layout::Geometry g = layout::TillLayout(800, 600, 96);
    EXPECT_EQ(g.window, (Rect{0, 0, 800, 600}));
    // With 600 lines a row is 50 pixels high. Notes start at a quarter of the width and coins at
    // three quarters; the value begins 133 right of its count, which leaves a gap of 5 after the
    // 128 wide field. Labels sit 8 pixels above their fields.
    for (const sheet::Denomination& d : kDenominations) {
        const int left = d.kind == sheet::Kind::Note ? 200 : 600;
        const int right = d.kind == sheet::Kind::Note ? 333 : 733;
        const int y = 50 * d.row + 30;
        EXPECT_EQ(g.at(d.countId), (Rect{left, y, 128, 45})) << d.label;
        EXPECT_EQ(g.at(d.valueId), (Rect{right, y, 128, 45})) << d.label;
        EXPECT_EQ(g.at(d.labelId), (Rect{d.kind == sheet::Kind::Note ? 50 : 400, 50 * d.row + 22, 57, 50})) << d.label;
    }
    // The total takes row 0 of the notes' side and spans both columns: 133 + 128 = 261, so it ends
    // at 461 like the values below it.
    EXPECT_EQ(g.at(sheet::kTotalId), (Rect{200, 30, 261, 45}));
    // Amount and cash continue the grid as rows 8 and 9 (50*8 + 30 = 430). The note field lies
    // halfway between them at 455, and the buttons end at 461 with the notes' values.
    EXPECT_EQ(g.at(ids::kAmount), (Rect{250, 430, 128, 45}));
    EXPECT_EQ(g.at(ids::kCash), (Rect{250, 480, 128, 45}));
    EXPECT_EQ(g.at(ids::kNote), (Rect{600, 455, 261, 45}));
    EXPECT_EQ(g.at(ids::kAmountLabel), (Rect{50, 422, 157, 50}));
    EXPECT_EQ(g.at(ids::kCashLabel), (Rect{50, 472, 157, 50}));
    EXPECT_EQ(g.at(ids::kNoteLabel), (Rect{400, 447, 157, 50}));
    EXPECT_EQ(g.at(ids::kResto), (Rect{383, 430, 78, 45}));
    EXPECT_EQ(g.at(ids::kRegistra), (Rect{383, 480, 78, 45}));

    // Nothing is clipped: the coin values run past the right edge.
    const Rect coinValue = g.at(kDenominations.back().valueId);
    // 733 + 128 = 861, which is 61 pixels beyond the 800 wide window. The layout has to return
    // this as it is, not shrink or move it.
    EXPECT_EQ(coinValue.x + coinValue.width, 861);
}

TEST(TillLayoutTest, DpiChangesNoRectangle)
{
    const layout::Geometry at96 = layout::TillLayout(800, 600, 96);
    const layout::Geometry at144 = layout::TillLayout(800, 600, 144);
    // Must stop the test on a mismatch, since the loop indexes both lists by the same `i`. The
    // comparison by position also fixes the order of the placements.
    ASSERT_EQ(at96.controls.size(), at144.controls.size());
    for (std::size_t i = 0; i < at96.controls.size(); ++i) {
        EXPECT_EQ(at96.controls[i].id, at144.controls[i].id);
        EXPECT_EQ(at96.controls[i].rect, at144.controls[i].rect);
    }
}

TEST(TillLayoutTest, RowsMultiplyBeforeDividing)
{
    // On 800 lines, 7*(800/12) would put row 7 at 492.
    const layout::Geometry g = layout::TillLayout(1280, 800, 96);
    // Row 1 comes out at 66 + 30 = 96 whichever way it is worked out; only a later row tells the
    // two apart.
    EXPECT_EQ(g.at(kDenominations[0].countId).y, 96);   // 500 notes, row 1
    // 7*800/12 is 466, and 30 more gives 496. A screen of 600 lines could not show the difference,
    // because 12 divides it evenly.
    EXPECT_EQ(g.at(kDenominations[6].countId).y, 496);  // 5 notes, row 7
}

TEST(TillLayoutTest, EveryControlPlacedOnce)
{
    const layout::Geometry g = layout::TillLayout(1024, 768, 96);
    // 15 rows of three controls, the grand total, three fields, three labels, two buttons.
    EXPECT_EQ(g.controls.size(), 15u * 3 + 1 + 3 + 3 + 2);
    for (const layout::Placement& p : g.controls)
        EXPECT_EQ(std::count_if(g.controls.begin(), g.controls.end(),
                                [&](const layout::Placement& q) { return q.id == p.id; }),
                  1)
            << p.id;
}

// What the user sees is placed by the layout or stays where the template
// puts it; what is hidden (the default button, the statics that name the
// fields for screen readers) is never placed, so never shown.
TEST(TillLayoutTest, PlacesWhatIsShownAndNothingHidden)
{
    // Each edition's template is paired with the layout that goes with it; a template checked
    // against the other edition's geometry would prove nothing.
    struct Case {
        const char* edition;
        dialog::Template resource;
        layout::Geometry geometry;
    } const cases[] = {
        {"full", dialog::TillTemplate(u"Importo"), layout::TillLayout(1024, 768, 96)},
        {"basic", dialog::BasicTemplate(), raziz::Layout(1024, 768, 96)},
    };
    for (const Case& c : cases) {
        for (const dialog::Control& control : c.resource.controls) {
            // An id the layout does not place comes back from `at` with no width, so width serves
            // as the test for "placed".
            const bool placed = c.geometry.at(control.id).width > 0;
            if (control.Has(dialog::kHidden))
                EXPECT_FALSE(placed) << c.edition << " " << control.id;
            else
                EXPECT_NE(placed, control.place.width > 0) << c.edition << " " << control.id;
        }
        // The other direction: the loop above walks the template's controls, so a placement for an
        // id the template lacks would slip past it.
        for (const layout::Placement& p : c.geometry.controls)
            EXPECT_NE(c.resource.Find(p.id), nullptr) << c.edition << " places " << p.id;
    }
}

// Where the sheet's face is missing, a narrow one that is installed, in the
// order Windows 10, an older Windows and Wine on Linux offer them.
struct FaceCase {
    const char* what;
    std::u16string_view face;
    std::vector<std::u16string_view> installed;
    // Equal to `face` when the face is installed or when no substitute for it is found.
    std::u16string_view chosen;
};

TEST(InstalledFaceTest, ANarrowFaceTakesTheMissingOnesPlace)
{
    // The order of `installed` must not decide. In the Windows 10 case Arial Narrow is listed
    // first and the Bahnschrift face still wins; on the Linux desktop Liberation Sans Narrow wins
    // over the DejaVu face listed before it. A face with no substitutes is kept even where Arial
    // Narrow is there.
    const FaceCase cases[] = {
        {"installed", u"Bernard MT Condensed", {u"Bernard MT Condensed", u"Arial Narrow"}, u"Bernard MT Condensed"},
        {"Windows 10",
         u"Bernard MT Condensed",
         {u"Arial Narrow", u"Bahnschrift SemiBold Condensed"},
         u"Bahnschrift SemiBold Condensed"},
        {"an older Windows", u"Bernard MT Condensed", {u"Arial", u"Arial Narrow"}, u"Arial Narrow"},
        {"Wine on Linux",
         u"Bernard MT Condensed",
         {u"Liberation Sans", u"Liberation Sans Narrow"},
         u"Liberation Sans Narrow"},
        {"a Linux desktop",
         u"Bernard MT Condensed",
         {u"DejaVu Sans Condensed", u"Liberation Sans Narrow"},
         u"Liberation Sans Narrow"},
        {"no Liberation faces", u"Bernard MT Condensed", {u"DejaVu Sans Condensed"}, u"DejaVu Sans Condensed"},
        {"nothing narrow", u"Bernard MT Condensed", {u"Arial"}, u"Bernard MT Condensed"},
        {"Arial Narrow on Windows 10", u"Arial Narrow", {u"Bahnschrift SemiCondensed"}, u"Bahnschrift SemiCondensed"},
        {"Arial Narrow under Wine",
         u"Arial Narrow",
         {u"Liberation Sans Narrow", u"Liberation Sans"},
         u"Liberation Sans Narrow"},
        {"a face with no substitutes", u"MS Sans Serif", {u"Arial Narrow"}, u"MS Sans Serif"},
    };
    for (const FaceCase& c : cases) {
        // InstalledFace learns what is installed only through this question, so no real fonts are
        // needed. Names must match exactly.
        const auto installed = [&](std::u16string_view name) {
            return std::find(c.installed.begin(), c.installed.end(), name) != c.installed.end();
        };
        EXPECT_TRUE(layout::InstalledFace(c.face, installed) == c.chosen) << c.what;
    }
}

}  // namespace
