// ColorContrast.cpp: relative luminance, contrast ratio and the choice of a readable colour.
#include "ColorContrast.h"

#include <algorithm>
#include <cmath>

namespace {

// One sRGB channel of 8 bits, linearised.
double linear(uint32_t channel) {
    const double c = channel / 255.0;
    // Channels up to 10 (10/255 = 0.039) take the straight segment, 11 and above the power curve.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

bool standsOut(uint32_t color, uint32_t background) {
    return contrastRatio(color, background) >= kMinTextContrast;
}

} // namespace

double relativeLuminance(uint32_t color) {
    // Red is the low byte, so it takes the first weight; the top byte is ignored. The weights add
    // up to 1, which keeps white at 1.
    return 0.2126 * linear(color & 0xFF) + 0.7152 * linear((color >> 8) & 0xFF) +
           0.0722 * linear((color >> 16) & 0xFF);
}

double contrastRatio(uint32_t a, uint32_t b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // Max and min make the argument order irrelevant, and 0.05 keeps the divisor above zero for
    // black. Pure red 0x0000FF on white gives 1.05 / 0.2626, about 4.0, so standsOut rejects it.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

uint32_t readableColor(uint32_t wanted, uint32_t background, std::optional<uint32_t> link,
                       uint32_t text) {
    if (standsOut(wanted, background))
        return wanted;
    if (link && standsOut(*link, background))
        return *link;
    // Returned unmeasured, so the result can still fall below kMinTextContrast.
    return text;
}
