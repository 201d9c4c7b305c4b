// Where every control of the count sheet goes on a screen of W x H pixels,
// and how high its fonts are at Y dots per inch.
//
// Everything is a fixed fraction of the screen plus a few pixel offsets, in
// integer arithmetic with the product formed before the division: (7*H)/12,
// not 7*(H/12). Only the font heights depend on Y. Nothing here needs a window.
#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace dialog::layout {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Placement {
    int id;  // the control's id
    Rect rect;
    bool smallFont = false;  // the note's smaller font instead of the large one
};

struct Geometry {
    Rect window;                      // the whole screen
    std::vector<Placement> controls;  // in the order they are placed
    int largeFontPx = 0;              // character height of the sheet's font
    int smallFontPx = 0;              // the note's font; 0 where there is none
    std::u16string_view face;         // both fonts' face name
    bool bold = false;                // both fonts' weight: bold or normal

    // The rectangle of control `id`; an empty one when it is not placed.
    [[nodiscard]] Rect at(int id) const;
};

// Character height in pixels of a font of `tenthsOfPoint` at `dpiY`.
[[nodiscard]] int FontPixels(int tenthsOfPoint, int dpiY);

// The fifteen rows and the grand total, rows H/rowsPerScreen apart: count and
// value fields, then the grand total, then the labels.
void PlaceSheet(Geometry& g, int width, int height, int rowsPerScreen);

// The full sheet: the rows twelve to a screen, then amount, cash and note with
// their labels and the two buttons; a large font of (2H)/7 and a small one of
// (2H)/9 tenths of a point, both "Bernard MT Condensed".
[[nodiscard]] Geometry TillLayout(int width, int height, int dpiY);

// The narrow faces that take the place of `face` where it is missing, best
// first: Windows' own condensed Bahnschrift, Arial Narrow, then the narrow
// faces of a Linux desktop (which Wine sees too), narrowest first, so that
// "REGISTRA" fits its button at 150 % on a small screen. Empty for any other
// face.
[[nodiscard]] std::span<const std::u16string_view> NarrowSubstitutes(std::u16string_view face);

// The face to ask for: `face` where it is installed, else the first of its
// narrow substitutes that is, else `face` itself, left to the font mapper.
[[nodiscard]] std::u16string_view InstalledFace(std::u16string_view face,
                                                const std::function<bool(std::u16string_view)>& installed);

}  // namespace dialog::layout
