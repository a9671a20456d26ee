#include "tools/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace ZarnPng {

bool writeBgra(const std::string& path, const uint8_t* pixels, int width, int height,
    int strideBytes, std::string& error)
{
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
    std::vector<uint8_t> row(size_t(width) * 3);
    if (png != nullptr && info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
            PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            const uint8_t* in = pixels + size_t(y) * size_t(strideBytes);
            // The window shows the map opaque: the premultiplied colour is what is seen.
            for (int x = 0; x < width; ++x) {
                row[size_t(x) * 3 + 0] = in[x * 4 + 2];
                row[size_t(x) * 3 + 1] = in[x * 4 + 1];
                row[size_t(x) * 3 + 2] = in[x * 4 + 0];
            }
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

} // namespace ZarnPng
