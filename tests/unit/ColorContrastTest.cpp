// ColorContrastTest.cpp: WCAG contrast, and the colour a label with a colour of its own shows.
#include "ColorContrast.h"

#include <gtest/gtest.h>

#include "CaseName.h"

namespace {

using twtest::PrintTo;

constexpr uint32_t kBlue = 0xFF0000; // 0x00BBGGRR
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
// GTK 2's default window background #DCDAD5, and Adwaita-dark's #33393B with its text #EEEEEC.
constexpr uint32_t kDefaultBackground = 0xD5DADC;
constexpr uint32_t kDarkBackground = 0x3B3933;
constexpr uint32_t kDarkText = 0xECEEEE;

struct RatioCase {
    const char* name;
    uint32_t a, b;
    double ratio;
};

class ContrastRatio : public testing::TestWithParam<RatioCase> {};

TEST_P(ContrastRatio, IsWcagsAndSymmetric) {
    const RatioCase& c = GetParam();
    EXPECT_NEAR(contrastRatio(c.a, c.b), c.ratio, 0.001);
    EXPECT_DOUBLE_EQ(contrastRatio(c.a, c.b), contrastRatio(c.b, c.a));
}

INSTANTIATE_TEST_SUITE_P(
    Colors, ContrastRatio,
    testing::Values(RatioCase{"BlackOnWhite", kBlack, kWhite, 21.0},
                    RatioCase{"Equal", kDarkBackground, kDarkBackground, 1.0},
                    RatioCase{"BlueOnWhite", kBlue, kWhite, 8.592},
                    // What the credit line had on Adwaita-dark.
                    RatioCase{"BlueOnAdwaitaDark", kBlue, kDarkBackground, 1.366},
                    RatioCase{"BlueOnGtkDefault", kBlue, kDefaultBackground, 6.15},
                    // Mid grey: the linear part of sRGB (0x0A) and the curve (0x80) both count.
                    RatioCase{"GreyOnBlack", 0x808080, kBlack, 5.317},
                    RatioCase{"DarkestGreyOnBlack", 0x0A0A0A, kBlack, 1.061},
                    // Green weighs most, blue least.
                    RatioCase{"GreenOnBlack", 0x00FF00, kBlack, 15.304},
                    RatioCase{"RedOnBlack", 0x0000FF, kBlack, 5.252}),
    twtest::CaseNamer());

struct ChoiceCase {
    const char* name;
    uint32_t background;
    std::optional<uint32_t> link;
    uint32_t shown;
};

class ReadableColor : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ReadableColor, KeepsTheOwnColourWhileItStandsOut) {
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(readableColor(kBlue, c.background, c.link, kDarkText), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Themes, ReadableColor,
    testing::Values(ChoiceCase{"LightThemeKeepsBlue", kDefaultBackground, std::nullopt, kBlue},
                    ChoiceCase{"LightThemeKeepsBlueOverItsLink", kWhite, 0x0000EE, kBlue},
                    ChoiceCase{"DarkThemeTakesItsLinkColour", kDarkBackground, 0xF8B48A, 0xF8B48A},
                    ChoiceCase{"DarkThemeWithoutLinkColourTakesText", kDarkBackground, std::nullopt,
                               kDarkText},
                    // GTK's own default link colour, #0000EE, vanishes on a dark theme as well.
                    ChoiceCase{"DarkThemeLinkColourThatVanishesTakesText", kDarkBackground,
                               0xEE0000, kDarkText}),
    twtest::CaseNamer());

// The threshold itself: 4.5 passes, just below it does not.
TEST(ReadableColor, StandsOutFromExactlyFourAndAHalf) {
    // #767676 on white is the lightest grey with 4.54:1; #777777 has 4.48:1.
    EXPECT_EQ(readableColor(0x767676, kWhite, std::nullopt, kBlack), 0x767676u);
    EXPECT_EQ(readableColor(0x777777, kWhite, std::nullopt, kBlack), kBlack);
}

} // namespace
