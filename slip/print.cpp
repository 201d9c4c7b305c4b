/*
 * Takes a slip from content to paper: the surface gives the area and text widths, Layout makes
 * pages of them, and the surface draws these in order.
 */
#include "slip/print.h"

namespace slip {

std::error_code Print(const Content& content, Surface& surface)
{
    const Measure measure = [&surface](std::u16string_view text, const Font& font) {
        return surface.Width(text, font);
    };
    const std::vector<Page> pages = Layout(content, surface.PrintableArea(), measure);
    // The first error leaves the remaining pages undrawn.
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (const std::error_code error = surface.Draw(pages[i], i == 0))
            return error;
    return {};
}

namespace {

class Category final : public std::error_category {
public:
    const char* name() const noexcept override { return "printer"; }
    std::string message(int) const override { return "the printer did not take the document"; }
};

}  // namespace

const std::error_category& PrinterCategory()
{
    // One shared instance, since error codes compare their categories by address.
    static const Category category;
    return category;
}

}  // namespace slip
