#pragma once
/**
 * The PNG decoder of the image graphics (libpng). Every PNG the format allows comes out as
 * 8-bit straight BGRA (`KT_PixelMap`): palettes and grey are expanded (a transparency chunk
 * becomes alpha), 16-bit samples keep their high byte, images without alpha get 255, interlaced
 * images are read whole. The colours are gamma-corrected for the screen gamma: the file's gAMA
 * value, or 1/2.2 when it has an sRGB chunk or no gAMA chunk.
 *
 * Images come from skin folders anyone can write to, so the decoder refuses, with a reason:
 * a side above `kMaxSide`, more than `kMaxPixels` pixels, a file larger than `kMaxFileBytes`,
 * rows that do not come out as width × 4 bytes, and anything libpng reports as an error.
 *
 * Thread contract: any thread (no shared state).
 */
#include "KT_Editor/Drawing/KT_PixMapCache.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace KT_PngDecoder {

constexpr int32_t kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t(16) * 1024 * 1024;
constexpr size_t kMaxFileBytes = size_t(64) * 1024 * 1024;
/** The file gamma assumed without a gAMA chunk, and with an sRGB chunk. */
constexpr double kDefaultFileGamma = 0.45455;

/** Decodes `size` bytes into `out` (its pixels, size and gamma); false with `error` set on any
 *  failure, `out` then left as it was. */
bool decode(
    const uint8_t* data, size_t size, float screenGamma, KT_PixelMap& out, std::string& error);

/** Reads the file (a regular file within `kMaxFileBytes`) and decodes it. */
bool decodeFile(const char* path, float screenGamma, KT_PixelMap& out, std::string& error);

} // namespace KT_PngDecoder
