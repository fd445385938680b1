// ColorContrast.h: whether a text colour stands out from its background, as WCAG 2 measures it.
#pragma once

#include <cstdint>
#include <optional>

// Colours are 0x00BBGGRR, as in TFont.

// The relative luminance, 0 for black to 1 for white.
double relativeLuminance(uint32_t color);
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours to 21 for black on white.
double contrastRatio(uint32_t a, uint32_t b);

// What WCAG AA asks of normal text.
inline constexpr double kMinTextContrast = 4.5;

// `wanted` while it stands out from the background; otherwise the theme's link colour, if it has
// one that stands out; otherwise the theme's text colour.
uint32_t readableColor(uint32_t wanted, uint32_t background, std::optional<uint32_t> link,
                       uint32_t text);
