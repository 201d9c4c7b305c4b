// The colour the sheet's fields (dialog::BlueText) write their text in,
// decided once for both frames from what the desktop draws them on.
//
// The sheet's own blue stays wherever it can be read: WCAG 2.x asks 4.5:1
// for body text, which pure blue reaches on every light background and
// misses on dark themes. There, and always while High Contrast is on (the
// user chose those colours to see at all), the desktop's text colour wins.
#pragma once

#include <cstdint>

namespace dialog {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The blue the counts, row values and total are drawn in where it reads.
inline constexpr Rgb kSheetBlue{0, 0, 255};

// The contrast text needs against its background to be read: WCAG 2.x,
// normal text, level AA.
inline constexpr double kReadableContrast = 4.5;

// WCAG 2.x relative luminance of an sRGB colour: 0 for black, 1 for white.
[[nodiscard]] double RelativeLuminance(Rgb colour);

// WCAG 2.x contrast ratio of two colours, in either order: 1 to 21.
[[nodiscard]] double ContrastRatio(Rgb a, Rgb b);

// The text colour of a sheet field drawn on `background`, where the desktop
// would write that field's text in `desktopText`: the sheet's blue where it
// reaches kReadableContrast and High Contrast is off, else `desktopText`.
[[nodiscard]] Rgb SheetFieldText(Rgb background, Rgb desktopText, bool highContrast);

}  // namespace dialog
