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
    const double dpi = metrics.dpi > 0 ? std::round(metrics.dpi) : kDesignDpi;
    // Fonts compare by the pixels they take on this screen: 14 points at 192 dpi are 2.8 times
    // the usual font at the design's resolution, and the layout must grow as much. A size in
    // pixels is the same at any resolution.
    const double usualPixels = kUsualFontPoints * kDesignDpi / kPointsPerInch;
    const double fontPixels =
        metrics.fontSizeInPixels ? metrics.fontSize : metrics.fontSize * dpi / kPointsPerInch;
    const double byFont = metrics.fontSize > 0 ? fontPixels / usualPixels : 1;
    return std::max(resolutionScale(dpi), byFont);
}

double resolutionScale(double dpi) {
    return dpi > 0 ? std::max(1.0, std::round(dpi) / kDesignDpi) : 1.0;
}

int scaledPixels(int pixels, double factor) {
    return static_cast<int>(std::lround(pixels * factor));
}

int fitOnScreen(int start, int length, int screenStart, int screenLength) {
    return std::max(screenStart, std::min(start, screenStart + screenLength - length));
}
