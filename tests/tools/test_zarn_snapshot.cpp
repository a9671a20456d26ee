// zarn-snapshot run as a program: the editor it builds from the shipped skin is the skin's size
// times the GUI scale that the instance's "GScale" parameter or, with GScale 0, the
// "DefaultUISize" view preference chooses; its PNG has that size.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <unistd.h>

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

/** The size of the shipped skin's backdrop, its one top-level control, from the committed text:
 *  what the editor is at scale 1. */
PixelSize skinSize()
{
    std::ifstream in(ZARN_SOURCE_SKIN_SCRIPT, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    const std::string key = "type='Pane' name='Pages' bounds='";
    const size_t at = text.find(key);
    BOOST_TEST_REQUIRE(at != std::string::npos, "the skin has no backdrop");
    float x = 0.f;
    float y = 0.f;
    float w = 0.f;
    float h = 0.f;
    BOOST_TEST_REQUIRE(
        std::sscanf(text.c_str() + at + key.size(), "%f %f %f %f", &x, &y, &w, &h) == 4);
    BOOST_TEST_REQUIRE(w >= 100.f);
    BOOST_TEST_REQUIRE(h >= 100.f);
    return { int(std::lround(w)), int(std::lround(h)) };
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

BOOST_AUTO_TEST_SUITE_END()
