#pragma once
// A drawn context against a kept golden PNG under tests/data/goldens. A missing golden fails the
// test unless ZARN_UPDATE_GOLDENS=1, which writes it from the drawing (with the tools' PNG writer)
// for a person to look at before it is committed.

#include "KT_Editor/Drawing/KT_Context.h"
#include "tools/PngWriter.h"

#include <boost/test/unit_test.hpp>

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace ZarnGolden {

/** The pixels of a context as straight (not premultiplied) RGBA bytes, as PNG keeps them; the
 *  rounding is the PNG writer's. */
inline std::vector<uint8_t> straightRgba(const KT_Context& context)
{
    std::vector<uint8_t> rgba;
    for (int y = 0; y < context.getHeight(); ++y) {
        for (int x = 0; x < context.getWidth(); ++x) {
            const uint32_t p = getContextPixel(&context, x, y);
            const unsigned a = p >> 24;
            const auto straight = [a](unsigned c) {
                if (a == 0)
                    return uint8_t(0);
                const unsigned v = (c * 255u + a / 2u) / a;
                return uint8_t(v > 255u ? 255u : v);
            };
            rgba.push_back(straight((p >> 16) & 0xFF));
            rgba.push_back(straight((p >> 8) & 0xFF));
            rgba.push_back(straight(p & 0xFF));
            rgba.push_back(uint8_t(a));
        }
    }
    return rgba;
}

/** Aims `context` at the view area `area` drawn at `scale`: the area's corner at the first
 *  pixel, the clip (in view units) on the area. */
inline void frameArea(KT_Context& context, const KT_Rect& area, float scale)
{
    context.setScale(scale);
    context.setOrigin(-area.x * scale, -area.y * scale);
    context.setClipRect(area);
}

/** `frameArea`, then everything cleared and the area filled with the panes' dark grey. */
inline void paintPaneBackdrop(KT_Context& context, const KT_Rect& area, float scale)
{
    frameArea(context, area, scale);
    context.clear();
    context.setColour(0x23272EFFu);
    context.fillRect(area);
}

/** Whether a missing golden may be written from the drawing (ZARN_UPDATE_GOLDENS=1); a test
 *  stops with a message otherwise. */
inline void requireGoldenUpdate(const std::filesystem::path& golden)
{
    const char* update = std::getenv("ZARN_UPDATE_GOLDENS");
    BOOST_TEST_REQUIRE((update != nullptr && std::strcmp(update, "1") == 0),
        golden.string() << " is missing (ZARN_UPDATE_GOLDENS=1 writes it)");
}

/** A PNG file's pixels as straight RGBA bytes, with its size; empty when it cannot be read. */
inline std::vector<uint8_t> readRgba(const std::filesystem::path& file, int& width, int& height)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, file.c_str()) == 0)
        return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return {};
    }
    width = int(image.width);
    height = int(image.height);
    return rgba;
}

/** Checks straight RGBA pixels of width × height against the golden file `golden`; each channel
 *  may differ by 2 (rounding of the rasteriser's coverage). */
inline void compareWithGolden(const std::vector<uint8_t>& drawn, int width, int height,
    const std::filesystem::path& golden, const std::string& name)
{
    int keptWidth = 0;
    int keptHeight = 0;
    const std::vector<uint8_t> kept = readRgba(golden, keptWidth, keptHeight);
    BOOST_TEST_REQUIRE(!kept.empty(), golden.string() << " cannot be read");
    BOOST_TEST_REQUIRE(keptWidth == width);
    BOOST_TEST_REQUIRE(keptHeight == height);
    BOOST_TEST_REQUIRE(kept.size() == drawn.size());
    int differing = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (std::abs(int(kept[i]) - int(drawn[i])) > 2) {
            if (differing++ < 5)
                BOOST_TEST_MESSAGE(name << ": pixel " << (i / 4) % size_t(width) << ", "
                                        << (i / 4) / size_t(width) << " channel " << i % 4 << ": "
                                        << int(drawn[i]) << " against " << int(kept[i]));
        }
    }
    BOOST_TEST(differing == 0, name << ": " << differing << " channels differ");
}

/** Checks the context's pixels against the golden file `name` (`compareWithGolden`). */
inline void checkAgainstGolden(const KT_Context& context, const char* name)
{
    const std::vector<uint8_t> drawn = straightRgba(context);
    const std::filesystem::path golden = std::filesystem::path(ZARN_GOLDEN_FOLDER) / name;
    if (!std::filesystem::exists(golden)) {
        requireGoldenUpdate(golden);
        std::string error;
        BOOST_TEST_REQUIRE(
            ZarnPng::writeBgraWithAlpha(golden.string(),
                reinterpret_cast<const uint8_t*>(context.getPixels()), context.getWidth(),
                context.getHeight(), context.getStride() * 4, error),
            error);
    }
    compareWithGolden(drawn, context.getWidth(), context.getHeight(), golden, name);
}

} // namespace ZarnGolden
