/*
 * Adapts the shared sheet and dialog helpers to one edition and gathers the results in one
 * constant.
 */
#include "editions/raziz/raziz_rules.h"

#include <algorithm>

#include "sheet/money.h"

namespace raziz {

std::int32_t ReadCount(std::u16string_view text)
{
    std::u16string bytes(text.substr(0, 59));
    // Masking precedes parsing, so U+0131 becomes 0x31 and is read as the digit 1.
    std::transform(bytes.begin(), bytes.end(), bytes.begin(), [](char16_t c) { return char16_t(c & 0xFF); });
    return sheet::ReadCount(bytes);
}

std::u16string TotalText(double sum)
{
    // Negative zero also gives empty text, while 0.001 gives "0.00".
    return sum == 0 ? std::u16string() : sheet::Widen(sheet::FixedTwo(sum));
}

dialog::layout::Geometry Layout(int width, int height, int dpiY)
{
    namespace layout = dialog::layout;
    layout::Geometry g;
    g.window = {0, 0, width, height};
    // Integer division truncates: a height of 768 gives 307.
    g.largeFontPx = layout::FontPixels((2 * height) / 5, dpiY);
    g.face = u"Arial Narrow";
    g.bold = true;
    layout::PlaceSheet(g, width, height, 9);
    return g;
}

const dialog::Template& Resource()
{
    // Built on the first call; later calls return the same object.
    static const dialog::Template resource = dialog::BasicTemplate();
    return resource;
}

const basic::BasicEdition kRules{Resource, {ReadCount, TotalText, Layout, u"Raziz"}, kArchiveName};

}  // namespace raziz
