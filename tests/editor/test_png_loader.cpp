// The PNG decoder: every colour type and bit depth comes out as the exact straight BGRA bytes,
// gamma follows the screen gamma, and bad or absurd files are refused with a reason and leave
// the output untouched.

#include "KT_Editor/Drawing/KT_PngDecoder.h"
#include "tests/editor/PngTestFixtures.h"

#include <boost/test/unit_test.hpp>
#include <zlib.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace png_loader_tests {

using PngTest::bgra;
using PngTest::PngPicture;

struct DecodeCase {
    const char* name;
    PngPicture picture;
    std::vector<uint32_t> expected;
};

PngPicture makePicture(uint32_t w, uint32_t h, int type, int depth, std::vector<uint8_t> rows)
{
    PngPicture picture;
    picture.width = w;
    picture.height = h;
    picture.colourType = type;
    picture.bitDepth = depth;
    picture.rows = std::move(rows);
    return picture;
}

std::vector<DecodeCase> decodeCases()
{
    std::vector<DecodeCase> cases;
    cases.push_back({ "rgb", makePicture(2, 1, PNG_COLOR_TYPE_RGB, 8, { 10, 20, 30, 200, 100, 50 }),
        { bgra(10, 20, 30, 255), bgra(200, 100, 50, 255) } });
    cases.push_back(
        { "rgba", makePicture(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, { 1, 2, 3, 4, 250, 251, 252, 0 }),
            { bgra(1, 2, 3, 4), bgra(250, 251, 252, 0) } });
    {
        PngPicture picture = makePicture(3, 1, PNG_COLOR_TYPE_PALETTE, 8, { 2, 0, 1 });
        picture.palette = { 255, 0, 0, 0, 255, 0, 0, 0, 255 };
        picture.paletteAlpha = { 0, 128 }; // entry 2 has none: opaque
        cases.push_back({ "palette with transparency", picture,
            { bgra(0, 0, 255, 255), bgra(255, 0, 0, 0), bgra(0, 255, 0, 128) } });
    }
    {
        PngPicture picture = makePicture(2, 1, PNG_COLOR_TYPE_PALETTE, 4, { 0x10 });
        picture.palette = { 9, 8, 7, 60, 70, 80 };
        cases.push_back(
            { "4-bit palette", picture, { bgra(60, 70, 80, 255), bgra(9, 8, 7, 255) } });
    }
    cases.push_back({ "grey", makePicture(2, 1, PNG_COLOR_TYPE_GRAY, 8, { 0, 77 }),
        { bgra(0, 0, 0, 255), bgra(77, 77, 77, 255) } });
    cases.push_back({ "1-bit grey", makePicture(4, 1, PNG_COLOR_TYPE_GRAY, 1, { 0xA0 }),
        { bgra(255, 255, 255, 255), bgra(0, 0, 0, 255), bgra(255, 255, 255, 255),
            bgra(0, 0, 0, 255) } });
    cases.push_back({ "grey with alpha",
        makePicture(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, { 90, 60 }), { bgra(90, 90, 90, 60) } });
    {
        PngPicture picture = makePicture(2, 1, PNG_COLOR_TYPE_GRAY, 8, { 40, 41 });
        picture.colourKey = { 41 };
        cases.push_back(
            { "grey colour key", picture, { bgra(40, 40, 40, 255), bgra(41, 41, 41, 0) } });
    }
    {
        PngPicture picture = makePicture(2, 1, PNG_COLOR_TYPE_RGB, 8, { 10, 20, 30, 10, 20, 31 });
        picture.colourKey = { 10, 20, 30 };
        cases.push_back(
            { "rgb colour key", picture, { bgra(10, 20, 30, 0), bgra(10, 20, 31, 255) } });
    }
    cases.push_back({ "16-bit rgb",
        makePicture(1, 1, PNG_COLOR_TYPE_RGB, 16, { 0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00 }),
        { bgra(0x12, 0xAB, 0xFF, 255) } });
    cases.push_back({ "16-bit rgba",
        makePicture(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, { 1, 2, 3, 4, 5, 6, 0x80, 0x00 }),
        { bgra(1, 3, 5, 0x80) } });
    cases.push_back({ "16-bit grey", makePicture(1, 1, PNG_COLOR_TYPE_GRAY, 16, { 0xC0, 0xDE }),
        { bgra(0xC0, 0xC0, 0xC0, 255) } });
    {
        // Adam7 with every pass holding pixels: 9 x 9, each pixel telling its position.
        PngPicture picture = makePicture(9, 9, PNG_COLOR_TYPE_RGB, 8, {});
        std::vector<uint32_t> expected;
        for (uint8_t y = 0; y < 9; ++y) {
            for (uint8_t x = 0; x < 9; ++x) {
                picture.rows.insert(picture.rows.end(), { uint8_t(x * 20), uint8_t(y * 20), 7 });
                expected.push_back(bgra(x * 20u, y * 20u, 7, 255));
            }
        }
        picture.interlaced = true;
        cases.push_back({ "interlaced", picture, expected });
    }
    return cases;
}

std::vector<uint32_t> wordsOf(const KT_PixelMap& map)
{
    std::vector<uint32_t> words;
    for (int32_t y = 0; y < map.height; ++y)
        for (int32_t x = 0; x < map.width; ++x)
            words.push_back(map.pixelAt(x, y));
    return words;
}

BOOST_AUTO_TEST_SUITE(png_loader)

BOOST_AUTO_TEST_CASE(every_colour_type_gives_the_exact_bgra_bytes)
{
    const std::string folder = PngTest::freshFolder("png-decode");
    for (const DecodeCase& c : decodeCases()) {
        BOOST_TEST_CONTEXT(c.name)
        {
            const std::string path = folder + "fixture.png";
            BOOST_TEST_REQUIRE(PngTest::writePng(path, c.picture));
            KT_PixelMap map;
            std::string error;
            BOOST_TEST_REQUIRE(KT_PngDecoder::decodeFile(path.c_str(), 2.2f, map, error), error);
            BOOST_TEST(map.width == int32_t(c.picture.width));
            BOOST_TEST(map.height == int32_t(c.picture.height));
            BOOST_TEST(map.pixels.size() == size_t(map.width) * size_t(map.height) * 4);
            BOOST_TEST(wordsOf(map) == c.expected, boost::test_tools::per_element());
        }
    }
}

BOOST_AUTO_TEST_CASE(colours_follow_the_screen_gamma)
{
    // A mid grey without gAMA (taken as 1/2.2) and one with gAMA 1/2.2: the neutral screen
    // gamma keeps it, a brighter setting raises it, a darker one lowers it.
    const std::string folder = PngTest::freshFolder("png-gamma");
    for (const double fileGamma : { 0.0, 1.0 / 2.2, 1.0 }) {
        PngPicture picture = makePicture(1, 1, PNG_COLOR_TYPE_GRAY, 8, { 128 });
        picture.gamma = fileGamma;
        const std::string path = folder + "grey.png";
        BOOST_TEST_REQUIRE(PngTest::writePng(path, picture));
        const double taken = fileGamma > 0.0 ? fileGamma : KT_PngDecoder::kDefaultFileGamma;
        for (const float screen : { 2.6f, 2.2f, 1.9f }) {
            BOOST_TEST_CONTEXT("file gamma " << fileGamma << ", screen gamma " << screen)
            {
                KT_PixelMap map;
                std::string error;
                BOOST_TEST_REQUIRE(KT_PngDecoder::decodeFile(path.c_str(), screen, map, error));
                const double corrected
                    = 255.0 * std::pow(128.0 / 255.0, 1.0 / (double(screen) * taken));
                const int grey = int(map.pixels[0]);
                BOOST_TEST(std::abs(grey - corrected) <= 1.0);
                BOOST_TEST(map.pixels[1] == map.pixels[0]);
                BOOST_TEST(map.pixels[3] == 255);
                BOOST_TEST(map.gamma == screen);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(bad_files_are_refused_and_the_output_stays)
{
    const std::string folder = PngTest::freshFolder("png-refused");
    const std::string good = folder + "good.png";
    BOOST_TEST_REQUIRE(PngTest::writePng(good, PngTest::solidRgba(4, 4, 1, 2, 3, 4)));
    const std::string goodBytes = ZarnTest::readFile(good);

    struct RefusedCase {
        const char* name;
        std::string bytes;
        const char* reason; // a fragment of the error, or empty for libpng's own text
    };
    std::vector<RefusedCase> cases;
    const auto header = [&](uint32_t w, uint32_t h) {
        PngPicture picture = makePicture(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8, {});
        picture.headerOnly = true;
        const std::string path = folder + "header.png";
        BOOST_TEST_REQUIRE(PngTest::writePng(path, picture));
        return ZarnTest::readFile(path);
    };
    // A header followed by image data: the size is judged before a row is read.
    const auto withData = [](std::string bytes) {
        const std::string body = "IDAT" + std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
        const uint32_t crc
            = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
        const auto be = [](uint32_t v) {
            return std::string { char(v >> 24), char(v >> 16), char(v >> 8), char(v) };
        };
        return bytes + be(uint32_t(body.size() - 4)) + body + be(crc);
    };
    cases.push_back({ "absurd sides", withData(header(100000, 100000)), "" });
    cases.push_back(
        { "too many pixels", withData(header(16384, 2048)), "16384 x 2048 pixels is refused" });
    cases.push_back({ "no image data", header(4, 4), "" });
    cases.push_back({ "not a PNG", "GIF89a and more text", "no PNG signature" });
    cases.push_back({ "empty", "", "no PNG signature" });
    cases.push_back({ "cut short", goodBytes.substr(0, goodBytes.size() / 2), "" });
    {
        // An ancillary chunk after the header that claims 1.6 GB in an 80-byte file: libpng
        // would allocate the claimed size before finding the file too short.
        const size_t afterHeader = 8 + 12 + 13;
        std::string lying = goodBytes.substr(0, afterHeader);
        lying += std::string("\x61\x6d\x47\x65", 4) + "sPLT" + std::string(16, '\0');
        cases.push_back({ "a chunk longer than the file", lying, "more than the file holds" });
        // The same chunk at the very end, its header whole but fewer than its CRC's 4 bytes after
        // it: libpng reads that header too.
        cases.push_back({ "a lying chunk cut before its CRC", lying.substr(0, afterHeader + 11),
            "more than the file holds" });
    }
    {
        // A flipped byte inside the image data: its checksum no longer matches.
        std::string broken = goodBytes;
        const size_t data = broken.find("IDAT");
        BOOST_TEST_REQUIRE(data != std::string::npos);
        broken[data + 6] = char(broken[data + 6] ^ 0x55);
        cases.push_back({ "bad checksum", broken, "" });
    }
    for (const RefusedCase& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            KT_PixelMap map;
            map.width = 3;
            map.height = 1;
            map.pixels.assign(12, 0xEE);
            map.gamma = 1.5f;
            std::string error;
            const auto* data = reinterpret_cast<const uint8_t*>(c.bytes.data());
            BOOST_TEST(!KT_PngDecoder::decode(data, c.bytes.size(), 2.2f, map, error));
            BOOST_TEST(!error.empty());
            if (c.reason[0] != '\0')
                BOOST_TEST(error.find(c.reason) != std::string::npos, error);
            BOOST_TEST(map.width == 3);
            BOOST_TEST(map.pixels == std::vector<uint8_t>(12, 0xEE));
            BOOST_TEST(map.gamma == 1.5f);
        }
    }
    KT_PixelMap map;
    std::string error;
    BOOST_TEST(!KT_PngDecoder::decodeFile((folder + "missing.png").c_str(), 2.2f, map, error));
    BOOST_TEST(error == "no such file");
    BOOST_TEST(!KT_PngDecoder::decodeFile(folder.c_str(), 2.2f, map, error));
    BOOST_TEST(KT_PngDecoder::decodeFile(good.c_str(), 2.2f, map, error));
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace png_loader_tests
