// Icons: the tool's icon as PNG files embedded in the binary.
#pragma once

#include <cstddef>

struct EmbeddedPng {
    const unsigned char* data;
    std::size_t size;
    int pixels;
};

// The tool's icon at 16, 32 and 48 pixels.
extern const EmbeddedPng kIconPngs[3];
