// Icons: the tool's icon as PNG files embedded in the binary.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

struct EmbeddedPng {
    const unsigned char* data;
    std::size_t size;
    int pixels;
};

// The tool's icon at 16, 32 and 48 pixels.
extern const EmbeddedPng kIconPngs[3];

// The three images as data and length, the way windows take an icon.
inline std::vector<std::pair<const unsigned char*, std::size_t>> iconImages() {
    std::vector<std::pair<const unsigned char*, std::size_t>> images;
    for (const EmbeddedPng& png : kIconPngs)
        images.emplace_back(png.data, png.size);
    return images;
}
