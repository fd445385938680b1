// LayoutScale.h: the one factor by which the window layer scales a layout drawn at 96 dpi.
#pragma once

// The desktop's resolution and default font, as the toolkit reports them.
struct DesktopMetrics {
    double dpi = 0;                // the resolution texts are drawn at; 0: not known
    double fontSize = 0;           // the default font's size; 0: not given
    bool fontSizeInPixels = false; // fontSize counts pixels, not points
};

// The resolution over 96 or the default font's pixels over the usual one's ("Sans 10" at 96 dpi),
// whichever is larger, and never below 1: a layout drawn for 96 dpi and the usual font keeps its
// pixels.
double layoutScale(const DesktopMetrics& metrics);

// The resolution over 96 dpi, in whole dots per inch, and never below 1; the layout's factor
// where the default font is not larger.
double resolutionScale(double dpi);

// Design pixels at the factor, to the nearest pixel.
int scaledPixels(int pixels, double factor);

// Where a window's span along one axis (start, length) runs off the screen's span, the start
// that moves it just enough to fit; a span that fits keeps its start. One longer than the
// screen's starts where the screen does.
int fitOnScreen(int start, int length, int screenStart, int screenLength);
