// The colour the count, row-value and total fields write in, against the
// backgrounds desktops give them.
#include "dialog/field_colours.h"

#include <algorithm>
#include <ostream>

#include <gtest/gtest.h>

namespace dialog {
// Colours as (r,g,b) in failures; found by argument-dependent lookup.
void PrintTo(const Rgb& c, std::ostream* os)
{
    *os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}
}  // namespace dialog

namespace {

using dialog::Rgb;

constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0};
constexpr Rgb kBlue = dialog::kSheetBlue;

// Published WCAG 2.x ratios, not values worked out from the formula here.
TEST(ContrastRatioTest, KnownPairs)
{
    const struct {
        Rgb a, b;
        double ratio;
    } cases[] = {
        {kBlack, kWhite, 21.0},
        {kWhite, kBlack, 21.0},  // either order
        {kWhite, kWhite, 1.0},
        {{0x76, 0x76, 0x76}, kWhite, 4.54},  // the lightest grey that passes AA on white
        {{0x77, 0x77, 0x77}, kWhite, 4.48},  // one step lighter fails
        {kBlue, kWhite, 8.59},
        {kBlue, kBlack, 2.44},
        {{255, 0, 0}, kWhite, 4.00},
        {{0, 128, 0}, kWhite, 5.14},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(dialog::ContrastRatio(c.a, c.b), c.ratio, 0.005)
            << testing::PrintToString(c.a) << " on " << testing::PrintToString(c.b);
}

TEST(SheetFieldTextTest, BlueWhereItReadsElseTheDesktopsText)
{
    constexpr Rgb kLightText{0xf0, 0xf0, 0xf0};
    const struct {
        const char* desktop;
        Rgb background, desktopText;
        bool highContrast;
        Rgb expected;
    } cases[] = {
        // Light desktops keep the sheet's blue.
        {"white field", kWhite, kBlack, false, kBlue},
        {"Windows face grey (read-only field)", {240, 240, 240}, kBlack, false, kBlue},
        {"Qt Fusion window grey", {0xef, 0xef, 0xef}, kBlack, false, kBlue},
        // Dark ones do not: blue would read at under 2.5:1.
        {"black", kBlack, kWhite, false, kWhite},
        {"Adwaita dark field base", {0x24, 0x24, 0x24}, kLightText, false, kLightText},
        {"Adwaita dark window", {0x32, 0x32, 0x32}, kLightText, false, kLightText},
        {"mid grey", {128, 128, 128}, kBlack, false, kBlack},
        // Around 4.5:1: grey 188 gives blue 4.52, grey 187 gives 4.48.
        {"light grey just passing", {188, 188, 188}, kBlack, false, kBlue},
        {"light grey just failing", {187, 187, 187}, kBlack, false, kBlack},
        // High Contrast: the user's pair, even where blue would read.
        {"High Contrast Black", kBlack, kWhite, true, kWhite},
        {"High Contrast White", kWhite, kBlack, true, kBlack},
        {"High Contrast #1 (yellow text)", kBlack, {255, 255, 0}, true, {255, 255, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dialog::SheetFieldText(c.background, c.desktopText, c.highContrast), c.expected) << c.desktop;
}

// Whatever the rule picks off High Contrast reads at 4.5:1 wherever the
// desktop's own text does: the blue is never kept below it.
TEST(SheetFieldTextTest, NeverBelowTheLineWhereTheDesktopReads)
{
    for (int v = 0; v <= 255; ++v) {
        const Rgb grey{std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)};
        const Rgb desktopText = v < 128 ? kWhite : kBlack;
        const Rgb chosen = dialog::SheetFieldText(grey, desktopText, false);
        EXPECT_GE(dialog::ContrastRatio(chosen, grey),
                  std::min(dialog::kReadableContrast, dialog::ContrastRatio(desktopText, grey)))
            << "grey " << v;
    }
}

}  // namespace
