/*
 * Chooses a sheet field's text colour by turning colours into luminances and comparing their
 * contrast with the readable minimum.
 */
#include "dialog/field_colours.h"

#include <algorithm>
#include <cmath>

namespace dialog {
namespace {

// An 8-bit sRGB channel made linear.
double Linear(std::uint8_t channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double RelativeLuminance(Rgb colour)
{
    return 0.2126 * Linear(colour.r) + 0.7152 * Linear(colour.g) + 0.0722 * Linear(colour.b);
}

double ContrastRatio(Rgb a, Rgb b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // The lighter goes on top, so argument order is irrelevant.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb SheetFieldText(Rgb background, Rgb desktopText, bool highContrast)
{
    // Blue on white gives 1.05 / 0.1222, about 8.6, and stays; on black 0.1222 / 0.05, about 2.4,
    // yields to the desktop's colour.
    if (highContrast || ContrastRatio(kSheetBlue, background) < kReadableContrast)
        return desktopText;
    return kSheetBlue;
}

}  // namespace dialog
