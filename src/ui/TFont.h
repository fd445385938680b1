// TFont.h: the font a label draws with, when it has one of its own.
#pragma once

#include <cstdint>
#include <string>

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4 };
enum TFontPitch : uint8_t { fpDefault, fpVariable, fpFixed };
enum TFontQuality : uint8_t { fqDefault, fqDraft, fqProof };

constexpr uint32_t clDefault = 0x1FFFFFFF;
constexpr uint32_t clBlue = 0xFF0000; // 0x00BBGGRR

constexpr uint8_t DEFAULT_CHARSET = 1;
constexpr uint8_t RUSSIAN_CHARSET = 204;

struct TFont {
    std::string Name;  // empty: the toolkit's default family
    int Height = 0;    // negative: character height in pixels; 0: default size
    uint8_t Style = 0; // TFontStyle bits
    uint32_t Color = clDefault;
    // Kept as set; Pango chooses glyphs by itself, so these change nothing on screen.
    uint8_t CharSet = DEFAULT_CHARSET;
    TFontPitch Pitch = fpDefault;
    TFontQuality Quality = fqDefault;
};
