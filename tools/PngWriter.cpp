#include "tools/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace ZarnPng {

namespace {

/** One row of the file from one row of the map. */
using RowConverter = void (*)(const uint8_t* in, int width, uint8_t* out);

void opaqueRow(const uint8_t* in, int width, uint8_t* out)
{
    // The window shows the map opaque: the premultiplied colour is what is seen.
    for (int x = 0; x < width; ++x) {
        out[x * 3 + 0] = in[x * 4 + 2];
        out[x * 3 + 1] = in[x * 4 + 1];
        out[x * 3 + 2] = in[x * 4 + 0];
    }
}

uint8_t unpremultiply(uint8_t c, uint8_t a)
{
    if (a == 0)
        return 0;
    const unsigned v = (unsigned(c) * 255u + a / 2u) / a;
    return uint8_t(v > 255u ? 255u : v);
}

void alphaRow(const uint8_t* in, int width, uint8_t* out)
{
    for (int x = 0; x < width; ++x) {
        const uint8_t a = in[x * 4 + 3];
        out[x * 4 + 0] = unpremultiply(in[x * 4 + 2], a);
        out[x * 4 + 1] = unpremultiply(in[x * 4 + 1], a);
        out[x * 4 + 2] = unpremultiply(in[x * 4 + 0], a);
        out[x * 4 + 3] = a;
    }
}

bool writeRows(const std::string& path, const uint8_t* pixels, int width, int height,
    int strideBytes, bool withAlpha, std::string& error)
{
    const RowConverter convert = withAlpha ? alphaRow : opaqueRow;
    const int channels = withAlpha ? 4 : 3;
    if (pixels == nullptr || width <= 0 || height <= 0 || strideBytes < width * 4) {
        error = "no picture to write";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot open '" + path + "' for writing";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool written = false;
    std::vector<uint8_t> row(size_t(width) * size_t(channels));
    if (png != nullptr && info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
            withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
            PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            convert(pixels + size_t(y) * size_t(strideBytes), width, row.data());
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr);
    if (std::fclose(file) != 0)
        written = false;
    if (!written) {
        std::remove(path.c_str());
        error = "writing '" + path + "' failed";
    }
    return written;
}

} // namespace

bool writeBgra(const std::string& path, const uint8_t* pixels, int width, int height,
    int strideBytes, std::string& error)
{
    return writeRows(path, pixels, width, height, strideBytes, false, error);
}

bool writeBgraWithAlpha(const std::string& path, const uint8_t* pixels, int width, int height,
    int strideBytes, std::string& error)
{
    return writeRows(path, pixels, width, height, strideBytes, true, error);
}

} // namespace ZarnPng
