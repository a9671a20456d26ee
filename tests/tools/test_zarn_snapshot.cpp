// zarn-snapshot run as a program: the editor it builds from the shipped skin is the skin's size
// times the GUI scale that the instance's "GScale" parameter or, with GScale 0, the
// "DefaultUISize" view preference chooses; its PNG has that size. A page's picture is the page's
// rectangle at that scale. The whole shipped editor at 100 % and 150 % is kept as a golden.

#include "tests/editor/GoldenPicture.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace ZarnSnapshotTest {

namespace bdata = boost::unit_test::data;
namespace fs = std::filesystem;

struct PixelSize {
    int width = 0;
    int height = 0;
};

/** The size a PNG file's header gives. */
PixelSize pngSize(const fs::path& path)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    BOOST_TEST_REQUIRE(png_image_begin_read_from_file(&image, path.c_str()) != 0, path.string());
    const PixelSize size { int(image.width), int(image.height) };
    png_image_free(&image);
    return size;
}

/** The bounds of the committed skin's pane `name` (a "Pane" or a "RoundedPane", in its parent). */
std::array<float, 4> paneBounds(const std::string& name)
{
    std::ifstream in(ZARN_SOURCE_SKIN_SCRIPT, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    const std::string key = "Pane' name='" + name + "' bounds='";
    const size_t at = text.find(key);
    BOOST_TEST_REQUIRE(at != std::string::npos, "the skin has no pane " << name);
    std::array<float, 4> b {};
    BOOST_TEST_REQUIRE(
        std::sscanf(text.c_str() + at + key.size(), "%f %f %f %f", &b[0], &b[1], &b[2], &b[3])
        == 4);
    return b;
}

/** The size of the shipped skin's backdrop, its one top-level control, from the committed text:
 *  what the editor is at scale 1. */
PixelSize skinSize()
{
    const std::array<float, 4> b = paneBounds("Pages");
    BOOST_TEST_REQUIRE(b[2] >= 100.f);
    BOOST_TEST_REQUIRE(b[3] >= 100.f);
    return { int(std::lround(b[2])), int(std::lround(b[3])) };
}

struct ScaleCase {
    const char* options;
    double scale;
};

std::ostream& operator<<(std::ostream& out, const ScaleCase& c)
{
    return out << "'" << c.options << "' -> " << c.scale;
}

const ScaleCase kScaleCases[] = {
    { "", 1.0 },
    { "--gscale -3", 0.7 },
    { "--gscale 10", 2.0 },
    { "--gscale 0 --ui-size 120%", 1.2 },
    // The parameter decides whenever it is not 0.
    { "--gscale 5 --ui-size 120%", 1.5 },
    // A text that names no size leaves the scale alone.
    { "--ui-size 125%", 1.0 },
};

/** A fresh folder for the pictures (removed at the end). */
struct SnapshotFolder {
    fs::path root;
    SnapshotFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "zarn-snapshot-test-XXXXXX").string();
        BOOST_TEST_REQUIRE(mkdtemp(pattern.data()) != nullptr);
        root = pattern;
    }
    ~SnapshotFolder()
    {
        std::error_code error;
        fs::remove_all(root, error);
    }
    SnapshotFolder(const SnapshotFolder&) = delete;
    SnapshotFolder& operator=(const SnapshotFolder&) = delete;
};

} // namespace ZarnSnapshotTest

using namespace ZarnSnapshotTest;

BOOST_AUTO_TEST_SUITE(SnapshotSize)

BOOST_DATA_TEST_CASE(TheWindowIsTheSkinTimesTheGuiScale, bdata::make(kScaleCases), scaleCase)
{
    const PixelSize skin = skinSize();
    SnapshotFolder folder;
    const fs::path out = folder.root / "editor.png";
    const std::string command = std::string("env -u DISPLAY '") + ZARN_SNAPSHOT_PATH + "' --out '"
        + out.string() + "' " + scaleCase.options + " >/dev/null 2>&1";
    BOOST_TEST_REQUIRE(std::system(command.c_str()) == 0, command);
    const PixelSize picture = pngSize(out);
    // Scaled sizes land on whole pixels, whichever way they are rounded.
    BOOST_TEST(std::abs(picture.width - skin.width * scaleCase.scale) < 1.0,
        picture.width << " wide, the skin " << skin.width);
    BOOST_TEST(std::abs(picture.height - skin.height * scaleCase.scale) < 1.0,
        picture.height << " high, the skin " << skin.height);
}

// The filters' panel at 150 %: its bounds in the committed skin times the scale; a name the skin
// does not hold writes nothing and fails.
BOOST_AUTO_TEST_CASE(APageIsItsRectangleOfTheWindow)
{
    const std::array<float, 4> panel = paneBounds("Filters");
    SnapshotFolder folder;
    for (const char* page : { "Filters", "NoSuchPage" }) {
        const fs::path out = folder.root / (std::string(page) + ".png");
        const std::string command = std::string("env -u DISPLAY '") + ZARN_SNAPSHOT_PATH
            + "' --out '" + out.string() + "' --gscale 5 --page " + page + " >/dev/null 2>&1";
        const bool known = std::string(page) == "Filters";
        BOOST_TEST((std::system(command.c_str()) == 0) == known, command);
        BOOST_TEST(fs::exists(out) == known);
        if (known) {
            const PixelSize picture = pngSize(out);
            BOOST_TEST(std::abs(picture.width - panel[2] * 1.5) <= 1.0, picture.width << " wide");
            BOOST_TEST(std::abs(picture.height - panel[3] * 1.5) <= 1.0, picture.height << " high");
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

// The whole shipped editor as a fresh instance shows it, against the kept pictures: a change of
// the skin, a control's look or the fonts shows here first. ZARN_UPDATE_GOLDENS=1 writes a missing
// golden for a person to look at before it is committed.
BOOST_AUTO_TEST_SUITE(ShippedEditorGolden, *boost::unit_test::disabled())

BOOST_AUTO_TEST_CASE(TheEditorAt100And150Percent)
{
    struct Case {
        const char* options;
        const char* golden;
    };
    const Case cases[] = { { "", "editor-100.png" }, { "--gscale 5", "editor-150.png" } };
    SnapshotFolder folder;
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.golden)
        {
            const fs::path out = folder.root / c.golden;
            const std::string command = std::string("env -u DISPLAY '") + ZARN_SNAPSHOT_PATH
                + "' --out '" + out.string() + "' " + c.options + " >/dev/null 2>&1";
            BOOST_TEST_REQUIRE(std::system(command.c_str()) == 0, command);
            const fs::path golden = fs::path(ZARN_GOLDEN_FOLDER) / c.golden;
            if (!fs::exists(golden)) {
                ZarnGolden::requireGoldenUpdate(golden);
                fs::copy_file(out, golden);
            }
            int width = 0;
            int height = 0;
            const std::vector<uint8_t> drawn = ZarnGolden::readRgba(out, width, height);
            BOOST_TEST_REQUIRE(!drawn.empty());
            ZarnGolden::compareWithGolden(drawn, width, height, golden, c.golden);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
