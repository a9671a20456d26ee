#pragma once
// Small PNG files for the image tests, written with libpng's own writer (not the decoder under
// test): any colour type and bit depth, palettes with transparency, colour keys, gAMA, Adam7.

#include "tests/support/TestLog.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace PngTest {

struct PngPicture {
    uint32_t width = 1;
    uint32_t height = 1;
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    /** Packed rows as the file stores them (height rows, no filter byte). */
    std::vector<uint8_t> rows;
    /** Palette as R, G, B triples. */
    std::vector<uint8_t> palette;
    /** tRNS: alpha per palette entry, or one colour key (grey: 1 value, RGB: 3 values). */
    std::vector<uint8_t> paletteAlpha;
    std::vector<uint16_t> colourKey;
    double gamma = 0.0;
    bool interlaced = false;
    /** Only the signature and IHDR: no image data at all. */
    bool headerOnly = false;
};

/** Writes the PNG; false when libpng refuses it. */
inline bool writePng(const std::string& path, const PngPicture& picture)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rowPointers;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth, picture.colourType,
        picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (size_t i = 0; i + 2 < picture.palette.size(); i += 3)
        palette.push_back({ picture.palette[i], picture.palette[i + 1], picture.palette[i + 2] });
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!picture.paletteAlpha.empty())
        png_set_tRNS(
            png, info, picture.paletteAlpha.data(), int(picture.paletteAlpha.size()), nullptr);
    if (!picture.colourKey.empty()) {
        png_color_16 key {};
        if (picture.colourKey.size() == 1) {
            key.gray = picture.colourKey[0];
        } else {
            key.red = picture.colourKey[0];
            key.green = picture.colourKey[1];
            key.blue = picture.colourKey[2];
        }
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    if (picture.gamma > 0.0)
        png_set_gAMA(png, info, picture.gamma);
    png_write_info(png, info);
    if (!picture.headerOnly) {
        const size_t rowBytes = picture.height > 0 ? picture.rows.size() / picture.height : 0;
        for (uint32_t y = 0; y < picture.height; ++y)
            rowPointers.push_back(const_cast<png_bytep>(picture.rows.data() + y * rowBytes));
        png_write_image(png, rowPointers.data());
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return true;
}

/** A fresh folder under the test home. */
inline std::string freshFolder(const std::string& stem)
{
    static int counter = 0;
    const std::string folder
        = ZarnTest::home() + "/" + stem + "-" + std::to_string(++counter) + "/";
    std::filesystem::create_directories(folder);
    return folder;
}

/** A w × h RGBA image of one colour. */
inline PngPicture solidRgba(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    PngPicture picture;
    picture.width = w;
    picture.height = h;
    picture.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (uint32_t i = 0; i < w * h; ++i)
        picture.rows.insert(picture.rows.end(), { r, g, b, a });
    return picture;
}

/** The BGRA word the decoder and the context use for straight R, G, B, A. */
constexpr uint32_t bgra(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return b | g << 8 | r << 16 | a << 24;
}

} // namespace PngTest
