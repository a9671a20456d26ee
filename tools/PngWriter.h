#pragma once
// Writes pixel maps as PNG files (libpng) for the tools that take pictures of the editor.
// No framework code: the plug-in host links it too.

#include <cstdint>
#include <string>

namespace ZarnPng {

/** Writes a top-down 32-bit BGRA pixel map (premultiplied, as the editor draws) as an opaque
    8-bit RGB PNG; false with a message in `error` when the file cannot be written. A file that
    fails half-way is removed. */
bool writeBgra(const std::string& path, const uint8_t* pixels, int width, int height,
    int strideBytes, std::string& error);

/** Writes the same pixel map as an 8-bit RGBA PNG with its coverage: the premultiplied colour is
    divided back by alpha (rounded), as image files store it. */
bool writeBgraWithAlpha(const std::string& path, const uint8_t* pixels, int width, int height,
    int strideBytes, std::string& error);

} // namespace ZarnPng
