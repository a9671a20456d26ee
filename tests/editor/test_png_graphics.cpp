// Image graphics over the pixmap cache: one decoded map a key shared by its graphics, a gamma
// change reaching every graphic of an image, the graphic flags, names, sizes and loading, the
// scaled copies, the pixels the AGG context draws (1:1, blended, stretched, turned) and the
// menu picture.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_AGG_Graphic.h"
#include "KT_Editor/Drawing/KT_PixMapCache.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "tests/editor/PngTestFixtures.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace png_graphics_tests {

using PngTest::bgra;
using PngTest::PngPicture;

/** A folder with one image file; answers the folder. */
std::string folderWith(const std::string& stem, const std::string& file, const PngPicture& picture)
{
    const std::string folder = PngTest::freshFolder(stem);
    BOOST_TEST_REQUIRE(PngTest::writePng(folder + file, picture));
    return folder;
}

PngPicture greyImage(uint8_t grey)
{
    PngPicture picture;
    picture.colourType = PNG_COLOR_TYPE_GRAY;
    picture.width = 2;
    picture.height = 2;
    picture.rows.assign(4, grey);
    return picture;
}

BOOST_AUTO_TEST_SUITE(png_graphics)

BOOST_AUTO_TEST_CASE(graphics_of_one_file_share_one_decoded_map)
{
    const std::string folder = folderWith("png-share", "knob.png", greyImage(90));
    const std::string path = folder + "knob.png";
    const size_t entriesBefore = KT_PixMapCache::entryCount();
    auto* first = new KT_AGG_Graphic(nullptr, path.c_str(), "knob.png", 0);
    BOOST_TEST_REQUIRE(first->loadImage());
    // The file goes: the second graphic must not need it.
    std::filesystem::remove(path);
    ZarnTest::LogCapture log;
    KT_AGG_Graphic second(nullptr, path.c_str(), "knob.png", 0);
    BOOST_TEST_REQUIRE(second.loadImage());
    BOOST_TEST(!log.contains("Can't open"));
    BOOST_TEST(second.getPixelMap() == first->getPixelMap());
    BOOST_TEST(KT_PixMapCache::entryCount() == entriesBefore + 1);
    BOOST_TEST(KT_PixMapCache::useCount(second.getPixelMap()) == 2);

    // Deleting one keeps the map for the other.
    delete first;
    BOOST_TEST(KT_PixMapCache::useCount(second.getPixelMap()) == 1);
    BOOST_TEST(second.getPixelMap()->pixelAt(1, 1) == bgra(90, 90, 90, 255));
    second.unloadImage();
    BOOST_TEST(KT_PixMapCache::entryCount() == entriesBefore);

    // The same file name in another folder is another image.
    const std::string other = folderWith("png-share", "knob.png", greyImage(20));
    KT_AGG_Graphic third(nullptr, (other + "knob.png").c_str(), "knob.png", 0);
    BOOST_TEST(third.getPixelMap()->pixelAt(0, 0) == bgra(20, 20, 20, 255));
}

BOOST_AUTO_TEST_CASE(the_cache_keeps_one_entry_a_key)
{
    const size_t before = KT_PixMapCache::entryCount();
    auto make = [](uint8_t value) {
        auto map = std::make_unique<KT_PixelMap>();
        map->width = 1;
        map->height = 1;
        map->pixels = { value, value, value, 255 };
        return map;
    };
    KT_PixelMap* a = KT_PixMapCache::add(make(1), "/images/", "same.png");
    KT_PixelMap* b = KT_PixMapCache::add(make(2), "/images/", "same.png");
    KT_PixelMap* c = KT_PixMapCache::add(make(3), "/images/x", "same.png");
    BOOST_TEST(a == b);
    BOOST_TEST(a != c);
    BOOST_TEST(KT_PixMapCache::entryCount() == before + 2);
    BOOST_TEST(KT_PixMapCache::useCount(a) == 2);
    // The later decode's pixels are the entry's, for both users.
    BOOST_TEST(a->pixels[0] == 2);
    BOOST_TEST(KT_PixMapCache::find("/images/", "same.png") == a);
    for (int i = 0; i < 3; ++i)
        KT_PixMapCache::release(a);
    KT_PixMapCache::release(c);
    BOOST_TEST(KT_PixMapCache::entryCount() == before);
}

BOOST_AUTO_TEST_CASE(a_gamma_change_reaches_every_graphic_of_an_image)
{
    const std::string folder = folderWith("png-gamma-share", "panel.png", greyImage(128));
    const std::string path = folder + "panel.png";
    KT_ViewMan viewMan(nullptr);
    auto* a = new KT_AGG_Graphic(&viewMan, path.c_str(), "panel.png", 0);
    auto* b = new KT_AGG_Graphic(&viewMan, path.c_str(), "panel.png", 0);
    auto* later = new KT_AGG_Graphic(&viewMan, path.c_str(), "panel.png", 0);
    viewMan.graphics().add(a);
    viewMan.graphics().add(b);
    viewMan.graphics().add(later);
    BOOST_TEST_REQUIRE(a->loadImage());
    BOOST_TEST_REQUIRE(b->loadImage());
    BOOST_TEST(a->getPixelMap()->pixels[0] == 128);

    ZarnTest::LogCapture log;
    viewMan.setGraphicsGamma(0); // "brighter": screen gamma 2.6
    BOOST_TEST(log.contains("RELOAD INITIATED"));
    for (KT_AGG_Graphic* graphic : { a, b }) {
        BOOST_TEST(graphic->isLoaded());
        BOOST_TEST(graphic->getPixelMap()->gamma == 2.6f);
        BOOST_TEST(graphic->getPixelMap()->pixels[0] > 128);
    }
    BOOST_TEST(a->getPixelMap() == b->getPixelMap());
    // One not loaded at the change loads at the new gamma.
    BOOST_TEST(!later->isLoaded());
    BOOST_TEST(later->getPixelMap()->pixels[0] == a->getPixelMap()->pixels[0]);

    viewMan.setGraphicsGamma(4); // "darker": 1.9
    BOOST_TEST(a->getPixelMap()->pixels[0] < 128);
    BOOST_TEST(later->getPixelMap()->gamma == 1.9f);
    viewMan.shutdown();
}

BOOST_AUTO_TEST_CASE(screen_gamma_of_each_setting)
{
    const std::vector<std::pair<int32_t, float>> cases = { { 0, 2.6f }, { 1, 2.4f }, { 2, 2.2f },
        { 3, 2.05f }, { 4, 1.9f }, { 7, 2.2f }, { -1, 2.2f } };
    for (const auto& [setting, gamma] : cases)
        BOOST_TEST(KT_AGG_Graphic::screenGammaFor(setting) == gamma, "setting " << setting);
    KT_AGG_Graphic alone(nullptr, "/nowhere/a.png", "a.png", 0);
    BOOST_TEST(alone.getScreenGamma() == 2.2f);
}

BOOST_AUTO_TEST_CASE(graphic_flags_tell_transparency)
{
    struct FlagCase {
        const char* name;
        PngPicture picture;
        bool editMode;
        int32_t flags;
        bool overrideLogged;
    };
    PngPicture opaquePalette;
    opaquePalette.colourType = PNG_COLOR_TYPE_PALETTE;
    opaquePalette.width = 2;
    opaquePalette.rows = { 0, 1 };
    opaquePalette.palette = { 1, 2, 3, 4, 5, 6 };
    opaquePalette.paletteAlpha = { 255, 255 };
    PngPicture oneClear = PngTest::solidRgba(3, 1, 9, 9, 9, 255);
    oneClear.rows[7] = 254;
    const std::vector<FlagCase> cases = {
        { "opaque", greyImage(5), false, 0, false },
        { "one pixel not opaque", oneClear, false, 1, false },
        { "palette whose transparency is all opaque", opaquePalette, false, 0, false },
        { "opaque in edit mode", greyImage(5), true, 1, true },
        { "transparent in edit mode", oneClear, true, 1, false },
    };
    for (const FlagCase& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            const std::string folder = folderWith("png-flags", "flagged.png", c.picture);
            KT_ViewMan viewMan(nullptr);
            viewMan.setEditingActive(c.editMode);
            KT_AGG_Graphic graphic(&viewMan, (folder + "flagged.png").c_str(), "flagged.png", 0);
            ZarnTest::LogCapture log;
            BOOST_TEST_REQUIRE(graphic.loadImage());
            BOOST_TEST(graphic.getGraphicFlags() == c.flags);
            BOOST_TEST(log.contains("overriding Alpha - flagged.png") == c.overrideLogged);
            viewMan.shutdown();
        }
    }
}

BOOST_AUTO_TEST_CASE(names_sizes_and_loading)
{
    const std::string folder = PngTest::freshFolder("png-names");
    const std::string longName = std::string(36, 'k') + ".png"; // 40 characters
    const std::vector<std::pair<std::string, std::string>> names
        = { { "knob_big.png", "knob_big" }, { longName, std::string(30, 'k') } };
    for (const auto& [file, name] : names) {
        KT_AGG_Graphic graphic(nullptr, (folder + file).c_str(), file.c_str(), 0);
        BOOST_TEST(graphic.getName() == name);
    }

    // A missing file: the base size, a log line, no pixels; once the file is there,
    // `ensureLoaded` tries again.
    const std::string path = folder + "late.png";
    KT_AGG_Graphic late(nullptr, path.c_str(), "late.png", 0);
    {
        ZarnTest::LogCapture log;
        BOOST_TEST(late.getWidth() == 256.f);
        BOOST_TEST(log.contains("Can't open '" + path + "'"));
    }
    BOOST_TEST(late.hasLoadFailed());
    BOOST_TEST(late.getPixelMap() == nullptr);
    BOOST_TEST_REQUIRE(PngTest::writePng(path, PngTest::solidRgba(5, 3, 1, 1, 1, 255)));
    BOOST_TEST(late.ensureLoaded());
    BOOST_TEST(late.getWidth() == 5.f);
    BOOST_TEST(late.getHeight() == 3.f);

    // A size query loads; a reload of an unloaded graphic does not.
    KT_AGG_Graphic queried(nullptr, path.c_str(), "late.png", 0);
    BOOST_TEST(!queried.isLoaded());
    BOOST_TEST(queried.getHeight() == 3.f);
    BOOST_TEST(queried.isLoaded());
    KT_AGG_Graphic idle(nullptr, path.c_str(), "late.png", 0);
    idle.reloadImages();
    BOOST_TEST(!idle.isLoaded());

    // A broken file is a reading problem, not a missing one.
    const std::string broken = folder + "broken.png";
    {
        std::FILE* file = std::fopen(broken.c_str(), "wb");
        std::fputs("\x89PNG\r\n\x1a\n not really", file);
        std::fclose(file);
    }
    ZarnTest::LogCapture log;
    KT_AGG_Graphic bad(nullptr, broken.c_str(), "broken.png", 0);
    BOOST_TEST(!bad.loadImage());
    BOOST_TEST(log.contains("problem reading '" + broken + "'"));
}

/** A context of w × h pixels filled with one premultiplied word. */
std::unique_ptr<KT_AGG_Context> filledContext(int w, int h, uint32_t word)
{
    auto context = std::make_unique<KT_AGG_Context>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            context->getPixels()[size_t(y) * size_t(context->getStride()) + size_t(x)] = word;
    return context;
}

BOOST_AUTO_TEST_CASE(one_to_one_copies_opaque_and_blends_transparent_images)
{
    PngPicture picture;
    picture.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    picture.width = 2;
    picture.height = 1;
    picture.rows = { 200, 100, 50, 255, 255, 0, 0, 128 };
    const std::string folder = folderWith("png-draw", "pair.png", picture);
    KT_AGG_Graphic graphic(nullptr, (folder + "pair.png").c_str(), "pair.png", 0);
    const uint32_t white = 0xFFFFFFFFu;
    auto context = filledContext(4, 3, white);
    graphic.draw(context.get(), { 1.f, 1.f, 2.f, 1.f }, 0.f, 0.f, 1.f, nullptr, nullptr);

    // Red at alpha 128 over white: the premultiplied source plus the white left showing.
    const auto over = [](uint32_t s, uint32_t a, uint32_t d) {
        return (s * a + 127) / 255 + (d * (255 - a) + 127) / 255;
    };
    const uint32_t blended = bgra(over(255, 128, 255), over(0, 128, 255), over(0, 128, 255), 255);
    BOOST_TEST(getContextPixel(context.get(), 1, 1) == bgra(200, 100, 50, 255));
    BOOST_TEST(getContextPixel(context.get(), 2, 1) == blended);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            if (y != 1 || (x != 1 && x != 2))
                BOOST_TEST(getContextPixel(context.get(), x, y) == white, x << "," << y);

    // Clipped: nothing outside the clip rectangle changes.
    auto clipped = filledContext(4, 3, white);
    clipped->setClipRect({ 2.f, 0.f, 2.f, 3.f });
    graphic.draw(clipped.get(), { 1.f, 1.f, 2.f, 1.f }, 0.f, 0.f, 1.f, nullptr, nullptr);
    BOOST_TEST(getContextPixel(clipped.get(), 1, 1) == white);
    BOOST_TEST(getContextPixel(clipped.get(), 2, 1) == blended);
}

BOOST_AUTO_TEST_CASE(stretched_and_turned_images)
{
    // A 3 x 3 dark image with a bright pixel at the top centre.
    PngPicture picture;
    picture.colourType = PNG_COLOR_TYPE_GRAY;
    picture.width = 3;
    picture.height = 3;
    picture.rows = { 0, 250, 0, 0, 0, 0, 0, 0, 0 };
    const std::string folder = folderWith("png-turn", "mark.png", picture);
    KT_AGG_Graphic graphic(nullptr, (folder + "mark.png").c_str(), "mark.png", 0);
    const auto brightest = [](const KT_AGG_Context& c) {
        int best = -1;
        int at = -1;
        for (int y = 0; y < c.getHeight(); ++y)
            for (int x = 0; x < c.getWidth(); ++x) {
                const int green = int((getContextPixel(&c, x, y) >> 8) & 0xFF);
                if (green > best) {
                    best = green;
                    at = y * c.getWidth() + x;
                }
            }
        return at;
    };
    // Stretched to 9 x 9: the mark is in the top row's middle third, the edges stay opaque.
    KT_AGG_Context stretched(9, 9);
    graphic.draw(&stretched, { 0.f, 0.f, 9.f, 9.f }, 0.f, 0.f, 1.f, nullptr, nullptr);
    BOOST_TEST(brightest(stretched) == 4);
    for (const int corner : { 0, 8, 72, 80 })
        BOOST_TEST((getContextPixel(&stretched, corner % 9, corner / 9) >> 24) == 255u);

    // Turned clockwise by 90 and 180 degrees: the mark moves to the right, then the bottom.
    // (The mark's centre lies one device pixel inside the edge: 3 pixels an image pixel.)
    const std::vector<std::pair<float, int>> turns
        = { { 90.f, 4 * 9 + 7 }, { 180.f, 7 * 9 + 4 }, { -90.f, 4 * 9 + 1 } };
    for (const auto& [degrees, expected] : turns) {
        KT_AGG_Context turned(9, 9);
        graphic.draw(&turned, { 0.f, 0.f, 9.f, 9.f }, 0.f, degrees, 1.f, nullptr, nullptr);
        BOOST_TEST(brightest(turned) == expected, degrees << " degrees");
    }

    // Faded: half the opacity gives about half the alpha.
    KT_AGG_Context faded(3, 3);
    graphic.draw(&faded, { 0.f, 0.f, 3.f, 3.f }, 0.f, 0.f, 0.5f, nullptr, nullptr);
    const uint32_t alpha = getContextPixel(&faded, 1, 1) >> 24;
    BOOST_TEST((alpha >= 126u && alpha <= 129u));
}

BOOST_AUTO_TEST_CASE(scaled_copies_one_a_width_sixteen_at_most)
{
    const std::string folder
        = folderWith("png-copies", "tile.png", PngTest::solidRgba(8, 8, 10, 200, 30, 255));
    KT_AGG_Graphic graphic(nullptr, (folder + "tile.png").c_str(), "tile.png", 0);
    KT_AGG_Context context(64, 64);
    context.setScale(2.f);
    graphic.draw(&context, { 0.f, 0.f, 8.f, 8.f }, 0.f, 0.f, 1.f, nullptr, nullptr);
    BOOST_TEST(graphic.getScaledCopyCount() == 1);
    BOOST_TEST(getContextPixel(&context, 15, 15) == bgra(10, 200, 30, 255));
    BOOST_TEST(getContextPixel(&context, 16, 16) == 0u);
    graphic.draw(&context, { 0.f, 0.f, 8.f, 8.f }, 0.f, 0.f, 1.f, nullptr, nullptr);
    BOOST_TEST(graphic.getScaledCopyCount() == 1);
    // At the image's own width no copy is made.
    context.setScale(1.f);
    graphic.draw(&context, { 0.f, 0.f, 8.f, 8.f }, 0.f, 0.f, 1.f, nullptr, nullptr);
    BOOST_TEST(graphic.getScaledCopyCount() == 1);

    ZarnTest::LogCapture log;
    // Widths 9 to 25 with 16 among them: the 17th distinct width finds no slot.
    for (int w = 9; w <= 24; ++w)
        graphic.draw(&context, { 0.f, 0.f, float(w), 8.f }, 0.f, 0.f, 1.f, nullptr, nullptr);
    BOOST_TEST(graphic.getScaledCopyCount() == 16);
    BOOST_TEST(!log.contains("no cache for tile"));
    graphic.draw(&context, { 0.f, 0.f, 25.f, 8.f }, 0.f, 0.f, 1.f, nullptr, nullptr);
    BOOST_TEST(graphic.getScaledCopyCount() == 16);
    BOOST_TEST(log.contains("no cache for tile"));
    // It is still drawn, stretched directly.
    BOOST_TEST(getContextPixel(&context, 24, 7) == bgra(10, 200, 30, 255));

    graphic.receiveMessage(nullptr, KT_AGG_Graphic::kMsgDropCopies, 0, nullptr);
    BOOST_TEST(graphic.getScaledCopyCount() == 0);
}

BOOST_AUTO_TEST_CASE(only_a_turn_or_a_fade_takes_the_turned_path)
{
    // The straight path keeps a scaled copy of each width it draws; the turned path never does.
    struct TurnCase {
        const char* what;
        float rotation;
        float opacity;
        bool copied;
    };
    const TurnCase cases[] = {
        { "neither turned nor faded", 0.f, 1.f, true },
        { "a rotation of minus zero is none", -0.f, 1.f, true },
        { "turned", 90.f, 1.f, false },
        { "a full turn is still a turn", 360.f, 1.f, false },
        { "faded", 0.f, 0.5f, false },
        { "fully transparent", 0.f, 0.f, false },
    };
    const std::string folder
        = folderWith("png-turn-path", "dial.png", PngTest::solidRgba(8, 8, 200, 40, 10, 255));
    for (const TurnCase& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            KT_AGG_Graphic graphic(nullptr, (folder + "dial.png").c_str(), "dial.png", 0);
            KT_AGG_Context context(32, 32);
            graphic.draw(
                &context, { 0.f, 0.f, 16.f, 16.f }, 0.f, c.rotation, c.opacity, nullptr, nullptr);
            BOOST_TEST(graphic.getScaledCopyCount() == (c.copied ? 1 : 0));
        }
    }
}

BOOST_AUTO_TEST_CASE(menu_picture_is_premultiplied_and_sized)
{
    const std::string folder
        = folderWith("png-menu", "icon.png", PngTest::solidRgba(32, 32, 255, 100, 0, 128));
    KT_AGG_Graphic graphic(nullptr, (folder + "icon.png").c_str(), "icon.png", 0);
    std::vector<uint32_t> picture;
    BOOST_TEST_REQUIRE(graphic.makeMenuBitmap(16, picture));
    BOOST_TEST(picture.size() == 256u);
    const auto pre = [](uint32_t v) { return (v * 128 + 127) / 255; };
    const uint32_t expected = bgra(pre(255), pre(100), 0, 128);
    for (const uint32_t word : picture) {
        // The filter may round by one.
        for (int shift = 0; shift < 32; shift += 8) {
            const int got = int((word >> shift) & 0xFF);
            const int want = int((expected >> shift) & 0xFF);
            BOOST_TEST(std::abs(got - want) <= 1);
        }
    }
    KT_AGG_Graphic missing(nullptr, (folder + "none.png").c_str(), "none.png", 0);
    BOOST_TEST(!missing.makeMenuBitmap(16, picture));
    BOOST_TEST(picture.empty());
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace png_graphics_tests
