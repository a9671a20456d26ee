// The image-folder scan: which PNG files become graphics, the film strips of "Animations" and
// "Stickers", other skins' folders left out whatever the listing order, and the limits.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_AGG_Graphic.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "tests/editor/PngTestFixtures.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace image_folder_tests {

/** Writes a tiny PNG at each relative path (folders made as needed); answers the root. */
std::string makeImageTree(const std::vector<std::string>& files)
{
    const std::string root = PngTest::freshFolder("image-folders");
    for (const std::string& file : files) {
        const std::string path = root + file;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        BOOST_TEST_REQUIRE(PngTest::writePng(path, PngTest::solidRgba(2, 2, 1, 2, 3, 255)));
    }
    return root;
}

/** The graphic list as "name" for images and "name[frame,frame]" for film strips, with the
 *  theme id after a '@' when it is not 0. */
std::vector<std::string> listGraphics(const KT_ViewMan& viewMan)
{
    std::vector<std::string> names;
    for (KT_Tree* node = viewMan.graphics().getHead(); node != nullptr; node = node->getNextSibling()) {
        auto* graphic = dynamic_cast<KT_Graphic*>(node);
        std::string entry = graphic->getName();
        if (dynamic_cast<KT_MultiFrameGraphic*>(graphic) != nullptr) {
            entry += '[';
            for (KT_Tree* frame = node->getFirstChild(); frame != nullptr;
                 frame = frame->getNextSibling()) {
                entry += static_cast<KT_Graphic*>(frame)->getName();
                entry += frame->getNextSibling() != nullptr ? "," : "";
            }
            entry += ']';
        }
        if (graphic->getThemeId() != 0)
            entry += "@" + std::to_string(graphic->getThemeId());
        names.push_back(entry);
    }
    return names;
}

BOOST_AUTO_TEST_SUITE(image_folders)

BOOST_AUTO_TEST_CASE(which_files_become_graphics)
{
    struct FolderCase {
        const char* name;
        std::vector<std::string> files;
        std::vector<std::string> expected;
    };
    const std::vector<FolderCase> cases = {
        { "direct files, in name order (bytes: capitals first)",
            { "b.png", "a.png", "notes.txt", "UPPER.PNG", "c.pngx" }, { "a", "b" } },
        { "stickers: one film strip a folder, loose files of their own",
            { "Stickers/Set1/b.png", "Stickers/Set1/a.png", "Stickers/loose.png" },
            { "Set1[a,b]", "loose" } },
        { "animations and their path",
            { "Animations/spin_rot90/f2.png", "Animations/spin_rot90/f1.png" },
            { "spin_rot90[f1,f2]" } },
        // The files directly inside another skin's folder are left out, and what is listed
        // after that folder still counts.
        { "another skin's folder",
            { "Skins/AOther/x.png", "Skins/Zarn/y.png", "Skins/zz.png", "Skins/AOther/deep/w.png" },
            { "w", "y", "zz" } },
        { "deeper folders of the current skin", { "Skins/Zarn/parts/p.png" }, { "p" } },
    };
    for (const FolderCase& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            const std::string root = makeImageTree(c.files);
            KT_ViewMan viewMan(nullptr);
            viewMan.graphics().loadStickerFolders(root.c_str(), 0);
            BOOST_TEST(listGraphics(viewMan) == c.expected, boost::test_tools::per_element());
            viewMan.shutdown();
        }
    }
}

BOOST_AUTO_TEST_CASE(strips_images_and_themes)
{
    const std::string root
        = makeImageTree({ "Animations/lamp_LED/on.png", "Stickers/Set1/a.png", "panel.png" });
    KT_ViewMan viewMan(nullptr);
    viewMan.graphics().loadStickerFolders(root.c_str(), 3);
    BOOST_TEST(listGraphics(viewMan)
            == std::vector<std::string>({ "lamp_LED[on]@3", "Set1[a]@3", "panel@3" }),
        boost::test_tools::per_element());
    auto* lamp = dynamic_cast<KT_MultiFrameGraphic*>(viewMan.graphics().findInList("lamp_LED", 3));
    BOOST_TEST_REQUIRE(lamp != nullptr);
    BOOST_TEST(lamp->isLed());
    BOOST_TEST(lamp->getPathIndex() == 4);
    BOOST_TEST(viewMan.graphics().findInList("Set1", 3)->getPathIndex() == 6);
    auto* panel = dynamic_cast<KT_AGG_Graphic*>(viewMan.graphics().findInList("panel", 3));
    BOOST_TEST_REQUIRE(panel != nullptr);
    BOOST_TEST(std::string(panel->getPath()) == root + "panel.png");
    BOOST_TEST(!panel->isLoaded());
    BOOST_TEST(panel->getWidth() == 2.f);
    viewMan.shutdown();
}

BOOST_AUTO_TEST_CASE(a_film_strip_of_files_draws_the_frame_of_its_value)
{
    // Three frames of their own colours, listed out of order.
    const std::string root = PngTest::freshFolder("image-strip");
    const std::string strip = root + "Animations/dial/";
    std::filesystem::create_directories(strip);
    const uint8_t colours[3][3] = { { 200, 0, 0 }, { 0, 200, 0 }, { 0, 0, 200 } };
    for (const int i : { 2, 0, 1 }) {
        const std::string file = strip + "f" + std::to_string(i) + ".png";
        BOOST_TEST_REQUIRE(PngTest::writePng(
            file, PngTest::solidRgba(4, 4, colours[i][0], colours[i][1], colours[i][2], 255)));
    }
    KT_ViewMan viewMan(nullptr);
    viewMan.graphics().loadStickerFolders(root.c_str(), 0);
    KT_Graphic* dial = viewMan.findGraphic("dial");
    BOOST_TEST_REQUIRE(dial != nullptr);
    dial->use();
    BOOST_TEST(dial->getWidth() == 4.f);
    const std::vector<std::pair<float, int>> cases = { { 0.f, 0 }, { 0.5f, 1 }, { 1.f, 2 } };
    for (const auto& [value, frame] : cases) {
        KT_AGG_Context context(4, 4);
        dial->draw(&context, { 0.f, 0.f, 4.f, 4.f }, value, 0.f, 1.f, nullptr, nullptr);
        BOOST_TEST(getContextPixel(&context, 2, 2)
                == PngTest::bgra(colours[frame][0], colours[frame][1], colours[frame][2], 255),
            "value " << value);
    }
    viewMan.shutdown();
}

BOOST_AUTO_TEST_CASE(links_and_missing_folders_are_skipped)
{
    const std::string root = makeImageTree({ "a.png", "Skins/Zarn/in.png" });
    // A link to the folder itself would loop; a link to a file outside leaves the folder.
    const std::string outside = makeImageTree({ "secret.png" });
    std::filesystem::create_directory_symlink(root, root + "Skins/Zarn/loop");
    std::filesystem::create_symlink(outside + "secret.png", root + "linked.png");
    KT_ViewMan viewMan(nullptr);
    viewMan.graphics().loadStickerFolders(root.c_str(), 0);
    BOOST_TEST(listGraphics(viewMan) == std::vector<std::string>({ "in", "a" }),
        boost::test_tools::per_element());
    viewMan.graphics().loadStickerFolders((root + "missing/").c_str(), 0);
    viewMan.graphics().loadStickerFolders(nullptr, 0); // no images folder set
    BOOST_TEST(listGraphics(viewMan).size() == 2u);
    viewMan.shutdown();
}

BOOST_AUTO_TEST_CASE(the_skin_folder_is_found_by_the_skin_name)
{
    // Before a skin is read the product's name stands in; afterwards the script's file name
    // without ".txt" (never its path).
    const std::string root = makeImageTree({ "Skins/Alpha/a.png", "Skins/Zarn/z.png" });
    const std::string script = root + "Alpha.txt";
    {
        std::FILE* file = std::fopen(script.c_str(), "w");
        std::fputs("// a skin without lines\n", file);
        std::fclose(file);
    }
    KT_ViewMan viewMan(nullptr);
    BOOST_TEST(viewMan.graphics().getSkinFolderName() == "Zarn");
    BOOST_TEST_REQUIRE(viewMan.skin().loadScript(script.c_str(), 0, nullptr));
    BOOST_TEST(viewMan.graphics().getSkinFolderName() == "Alpha");
    viewMan.graphics().loadStickerFolders(root.c_str(), 0);
    BOOST_TEST(listGraphics(viewMan) == std::vector<std::string>({ "a" }),
        boost::test_tools::per_element());
    viewMan.shutdown();
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace image_folder_tests
