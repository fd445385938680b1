// LayoutScale.cpp: the layout's scale from the desktop's resolution and default font.
#include "LayoutScale.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kDesignDpi = 96;
constexpr double kUsualFontPoints = 10;
constexpr double kPointsPerInch = 72;
} // namespace

double layoutScale(const DesktopMetrics& metrics) {
    // In whole dots per inch: a server that works the resolution out from the screen's size in
    // millimetres reports 96 as 96.09, and that must leave the layout as drawn.
    const double dpi = std::round(metrics.dpi);
    const double byResolution = dpi > 0 ? dpi / kDesignDpi : 1;
    // A size in pixels does not grow with the resolution: it is measured against the usual
    // font's pixels at the design's resolution.
    const double usual = metrics.fontSizeInPixels ? kUsualFontPoints * kDesignDpi / kPointsPerInch
                                                  : kUsualFontPoints;
    const double byFont = metrics.fontSize > 0 ? metrics.fontSize / usual : 1;
    return std::max({1.0, byResolution, byFont});
}

int scaledPixels(int pixels, double factor) {
    return static_cast<int>(std::lround(pixels * factor));
}
