/*
 * Computes rectangles and font heights from the screen's size, its dots per inch and the
 * denomination table. TillLayout sets the fonts, lets PlaceSheet append the rows and the grand
 * total, then appends its own controls on the same grid of twelve rows. Choosing a face is a
 * separate step: InstalledFace walks the list that NarrowSubstitutes gives for it.
 */
#include "dialog/layout.h"

#include <iterator>

#include "dialog/control_ids.h"
#include "sheet/denominations.h"

namespace dialog::layout {

Rect Geometry::at(int id) const
{
    for (const Placement& p : controls)
        if (p.id == id)
            return p.rect;
    return {};
}

// A point is 1/72 inch, so 720 tenths make an inch. The fraction is dropped: 308 tenths at 96 dpi
// give 29568 / 720 = 41 pixels.
int FontPixels(int tenthsOfPoint, int dpiY)
{
    return (dpiY * tenthsOfPoint) / 720;
}

// Appends to what g already holds. rows divides the height, so it must not be 0.
void PlaceSheet(Geometry& g, int W, int H, int rows)
{
    // The 5 pixels are the gap to the next field: 1920 x 1080 with 12 rows gives fields of 315 x
    // 85 on a grid of 320 x 90.
    const int fieldW = W / 6 - 5;
    const int fieldH = H / rows - 5;
    const auto line = [&](int k) { return (k * H) / rows; };
    // Four columns of fields at 0, 1, 3 and 4 sixths of the width, plus 200.
    const auto column = [&](const sheet::Denomination& d, bool value) {
        // A coin's value field is at 3 + 1 = 4 sixths, which for W = 1920 is x = 1280 + 200 =
        // 1480.
        const int sixths = (d.kind == sheet::Kind::Note ? 0 : 3) + (value ? 1 : 0);
        return (sixths * W) / 6 + 200;
    };
    for (bool value : {false, true})
        for (const sheet::Denomination& d : sheet::kDenominations)
            g.controls.push_back({value ? d.valueId : d.countId, {column(d, value), line(d.row) + 30, fieldW, fieldH}});
    g.controls.push_back({sheet::kTotalId, {200, 30, (2 * W) / 6 - 5, fieldH}});
    for (const sheet::Denomination& d : sheet::kDenominations)
        g.controls.push_back(
            {d.labelId, {d.kind == sheet::Kind::Note ? 50 : (3 * W) / 6, line(d.row) + H / 27, W / 14, H / rows}});
}

Geometry TillLayout(int W, int H, int dpiY)
{
    Geometry g;
    g.window = {0, 0, W, H};
    g.largeFontPx = FontPixels((2 * H) / 7, dpiY);
    g.smallFontPx = FontPixels((2 * H) / 9, dpiY);
    g.face = u"Bernard MT Condensed";
    PlaceSheet(g, W, H, 12);
    const int fieldW = W / 6 - 5;
    const int fieldH = H / 12 - 5;
    const int row8 = (8 * H) / 12;
    const int row9 = (9 * H) / 12;
    // Half a row below row 8: for H = 1080 this is 45 + 720 = 765, midway between the rows at 720
    // and 810.
    const int noteRow = H / 24 + row8;
    const Placement more[] = {
        {ids::kAmount, {250, row8 + 30, fieldW, fieldH}},
        {ids::kCash, {250, row9 + 30, fieldW, fieldH}},
        {ids::kNote, {(3 * W) / 6 + 200, noteRow + 30, (2 * W) / 6 - 5, fieldH}, true},
        {ids::kAmountLabel, {50, row8 + H / 27, W / 14 + 100, H / 12}},
        {ids::kCashLabel, {50, row9 + H / 27, W / 14 + 100, H / 12}},
        {ids::kNoteLabel, {W / 2, noteRow + H / 27, W / 14 + 100, H / 12}},
        {ids::kRegistra, {W / 6 + 250, row9 + 30, W / 6 - 55, fieldH}},
        {ids::kResto, {W / 6 + 250, row8 + 30, W / 6 - 55, fieldH}},
    };
    g.controls.insert(g.controls.end(), std::begin(more), std::end(more));
    return g;
}

std::span<const std::u16string_view> NarrowSubstitutes(std::u16string_view face)
{
    // Static, because the returned span only points at the array.
    static constexpr std::u16string_view kBernard[] = {u"Bahnschrift SemiBold Condensed", u"Arial Narrow",
                                                       u"Liberation Sans Narrow", u"DejaVu Sans Condensed"};
    static constexpr std::u16string_view kArialNarrow[] = {u"Bahnschrift SemiCondensed", u"Liberation Sans Narrow"};
    if (face == u"Bernard MT Condensed")
        return kBernard;
    if (face == u"Arial Narrow")
        return kArialNarrow;
    return {};
}

std::u16string_view InstalledFace(std::u16string_view face, const std::function<bool(std::u16string_view)>& installed)
{
    if (installed(face))
        return face;
    for (std::u16string_view substitute : NarrowSubstitutes(face))
        if (installed(substitute))
            return substitute;
    return face;
}

}  // namespace dialog::layout
