// LayoutScaleTest.cpp: the layout's scale from the desktop's resolution and default font.
#include "LayoutScale.h"

#include <gtest/gtest.h>

#include "CaseName.h"

namespace {

using twtest::PrintTo;

struct ScaleCase {
    const char* name;
    DesktopMetrics metrics;
    double factor;
};

class LayoutScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(LayoutScale, IsTheLargerOfResolutionAndFontAndNeverBelowOne) {
    EXPECT_DOUBLE_EQ(layoutScale(GetParam().metrics), GetParam().factor);
}

// Exactly 1, not nearly: at 1 the layout must keep every pixel.
TEST(LayoutScale, IsExactlyOneAt96DpiWithTheUsualFont) {
    EXPECT_EQ(layoutScale({96, 10, false}), 1.0);
    EXPECT_EQ(layoutScale({96.09, 10, false}), 1.0);
    EXPECT_EQ(layoutScale({}), 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, LayoutScale,
    testing::Values(ScaleCase{"NothingKnown", {}, 1.0}, ScaleCase{"Usual", {96, 10, false}, 1.0},
                    // Xvfb -dpi 96 gives a screen of 203 mm for 768 pixels: 96.09 dpi.
                    ScaleCase{"96FromMillimetres", {96.09, 10, false}, 1.0},
                    ScaleCase{"Xvfb100", {100.04, 10, false}, 100.0 / 96},
                    ScaleCase{"Xft192", {192, 10, false}, 2.0},
                    ScaleCase{"Xft144", {144, 0, false}, 1.5},
                    ScaleCase{"Sans14", {96, 14, false}, 1.4},
                    // The font as large as it shows: 14 points at 192 dpi.
                    ScaleCase{"Xft192Sans14", {192, 14, false}, 2.8},
                    ScaleCase{"Xft192Sans8", {192, 8, false}, 2.0},
                    ScaleCase{"Sans20At120", {120, 20, false}, 2.5},
                    // 20 pixels against the usual 10 points at 96 dpi, 13.3 pixels.
                    ScaleCase{"Pixels20", {96, 20, true}, 1.5},
                    ScaleCase{"Pixels20At192", {192, 20, true}, 2.0},
                    ScaleCase{"SmallFontLowResolution", {72, 8, false}, 1.0}),
    twtest::CaseNamer());

TEST(ScaledPixels, RoundToTheNearestPixel) {
    EXPECT_EQ(scaledPixels(337, 1.0), 337);
    EXPECT_EQ(scaledPixels(337, 2.0), 674);
    EXPECT_EQ(scaledPixels(25, 1.4), 35);
    EXPECT_EQ(scaledPixels(17, 1.5), 26); // 25.5: half away from zero
    EXPECT_EQ(scaledPixels(13, 100.0 / 96), 14);
}

} // namespace
