// zarn-image-gen run as a program into temporary folders; its PNG files read back with libpng and
// measured: sizes that fit together, coverage, the knob pointer's travel, pressed keys, and the
// same bytes on every run. Also the unpremultiplying PNG writer it uses.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "tools/PngWriter.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace ZarnImageGenTest {

namespace bdata = boost::unit_test::data;
namespace fs = std::filesystem;

/** An RGBA picture as read from a file (straight, not premultiplied, alpha). */
struct Picture {
    int width = 0;
    int height = 0;
    bool fileHasAlpha = false;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const
    {
        return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    }
    int alpha(int x, int y) const { return at(x, y)[3]; }
    int luma(int x, int y) const
    {
        const uint8_t* p = at(x, y);
        return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000;
    }
};

Picture readPng(const fs::path& path)
{
    Picture picture;
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    BOOST_TEST_REQUIRE(png_image_begin_read_from_file(&image, path.c_str()) != 0, path.string());
    picture.fileHasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    BOOST_TEST_REQUIRE(png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) != 0,
        path.string());
    return picture;
}

std::string bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/**
 * The tool's pictures, made once for the whole suite in a temporary folder (removed at exit):
 * every case reads the same run. The tool runs with TMPDIR inside that folder, so that what it
 * leaves behind there can be checked.
 */
struct ImageRun {
    fs::path root;
    fs::path folder;
    ImageRun()
    {
        std::string pattern = (fs::temp_directory_path() / "zarn-image-gen-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        root = pattern;
        fs::create_directories(root / "tmp");
        folder = run("images");
    }
    ~ImageRun()
    {
        std::error_code error;
        if (!root.empty())
            fs::remove_all(root, error);
    }
    /** Runs the tool into root/<name> (a folder it makes itself); empty when it failed. */
    fs::path run(const std::string& name) const
    {
        const fs::path out = root / name;
        const std::string command = std::string("TMPDIR='") + (root / "tmp").string() + "' '"
            + ZARN_IMAGE_GEN_PATH + "' '" + out.string() + "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0 ? out : fs::path();
    }
};

struct GeneratedImages {
    static ImageRun& shared()
    {
        static ImageRun images;
        return images;
    }
    fs::path root;
    fs::path folder;
    GeneratedImages()
        : root(shared().root)
        , folder(shared().folder)
    {
        BOOST_TEST_REQUIRE(!root.empty(), "no temporary folder");
        BOOST_TEST_REQUIRE(!folder.empty(), "zarn-image-gen failed");
    }
    fs::path run(const std::string& name) const
    {
        const fs::path out = shared().run(name);
        BOOST_TEST_REQUIRE(!out.empty(), "zarn-image-gen failed into " << name);
        return out;
    }
    Picture read(const std::string& name) const { return readPng(folder / name); }
};

/** The knob strip the folder holds and the sweep its name carries ("knob_rot<degrees>.png"). */
fs::path findKnobStrip(const fs::path& folder, int& sweep)
{
    fs::path found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("knob_rot", 0) == 0 && entry.path().extension() == ".png") {
            BOOST_TEST_REQUIRE(found.empty(), "two knob strips");
            found = entry.path();
            sweep = std::atoi(name.c_str() + 8);
        }
    }
    BOOST_TEST_REQUIRE(!found.empty(), "no knob strip");
    return found;
}

/** Angle (degrees, 0 up, clockwise) of the centroid of a frame's near-white pixels. */
double pointerAngle(const Picture& strip, int frame, int size)
{
    double sx = 0.0;
    double sy = 0.0;
    double n = 0.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const uint8_t* p = strip.at(x, frame * size + y);
            if (p[3] > 200 && p[0] > 200 && p[1] > 200 && p[2] > 200) {
                sx += x + 0.5 - size * 0.5;
                sy += y + 0.5 - size * 0.5;
                n += 1.0;
            }
        }
    BOOST_TEST_REQUIRE(n > 0.0, "frame " << frame << " shows no pointer");
    return std::atan2(sx / n, -sy / n) * 180.0 / 3.14159265358979323846;
}

BOOST_FIXTURE_TEST_SUITE(ImageGenerator, GeneratedImages)

BOOST_AUTO_TEST_CASE(KnobStripFramesAreRoundAndOpaqueInside)
{
    int sweep = 0;
    const Picture strip = readPng(findKnobStrip(folder, sweep));
    BOOST_TEST(strip.fileHasAlpha);
    const int size = strip.width;
    BOOST_TEST_REQUIRE(size >= 16);
    BOOST_TEST(strip.height % size == 0);
    const int frames = strip.height / size;
    BOOST_TEST_REQUIRE(frames >= 2);
    for (int f = 0; f < frames; ++f) {
        const int top = f * size;
        // Each frame's corners lie outside the round knob; its middle is solid.
        BOOST_TEST(strip.alpha(0, top) == 0, "frame " << f);
        BOOST_TEST(strip.alpha(size - 1, top) == 0, "frame " << f);
        BOOST_TEST(strip.alpha(0, top + size - 1) == 0, "frame " << f);
        BOOST_TEST(strip.alpha(size - 1, top + size - 1) == 0, "frame " << f);
        BOOST_TEST(strip.alpha(size / 2, top + size / 2) == 255, "frame " << f);
        BOOST_TEST(strip.alpha(size / 4, top + size / 2) == 255, "frame " << f);
    }
}

BOOST_AUTO_TEST_CASE(KnobPointerTurnsThroughTheNamedSweep)
{
    int sweep = 0;
    const Picture strip = readPng(findKnobStrip(folder, sweep));
    BOOST_TEST_REQUIRE(sweep > 0);
    BOOST_TEST_REQUIRE(sweep < 360);
    const int size = strip.width;
    const int frames = strip.height / size;
    const double step = double(sweep) / double(frames - 1);
    double previous = 0.0;
    for (int f = 0; f < frames; ++f) {
        const double angle = pointerAngle(strip, f, size);
        // Frame f points at -sweep/2 + f * step: measured from the drawn pixels.
        BOOST_TEST(
            std::abs(angle - (-0.5 * sweep + f * step)) < 3.0, "frame " << f << " at " << angle);
        if (f > 0)
            BOOST_TEST(angle > previous,
                "frame " << f << " turns back: " << angle << " after " << previous);
        previous = angle;
    }
}

BOOST_AUTO_TEST_CASE(ButtonStatesMatchAndTheOnStateIsLit)
{
    const Picture off = read("button_off.png");
    const Picture on = read("button_on.png");
    BOOST_TEST(off.fileHasAlpha);
    BOOST_TEST(on.width == off.width);
    BOOST_TEST(on.height == off.height);
    BOOST_TEST_REQUIRE(off.width > off.height);
    // Rounded corners: the very corner is (nearly) clear, the middle solid.
    BOOST_TEST(off.alpha(0, 0) < 128);
    BOOST_TEST(on.alpha(on.width - 1, on.height - 1) < 128);
    BOOST_TEST(off.alpha(off.width / 2, off.height / 2) == 255);
    long brightestOff = 0;
    long brightestOn = 0;
    for (int y = 0; y < off.height; ++y)
        for (int x = 0; x < off.width; ++x) {
            brightestOff = std::max<long>(brightestOff, off.luma(x, y));
            brightestOn = std::max<long>(brightestOn, on.luma(x, y));
        }
    BOOST_TEST(brightestOn > brightestOff + 60);
}

BOOST_AUTO_TEST_CASE(KeyboardPicturesFitTogether)
{
    const Picture board = read("KeyboardBackground.png");
    const Picture white = read("key_wp.png");
    const Picture cSharp = read("key_csp.png");
    BOOST_TEST(board.width == 36 * white.width);
    BOOST_TEST(board.height == white.height);
    for (const char* name : { "key_cp.png", "key_dp.png", "key_ep.png", "key_fp.png", "key_gp.png",
             "key_ap.png", "key_hp.png" }) {
        const Picture key = read(name);
        BOOST_TEST(key.width == white.width, name);
        BOOST_TEST(key.height == white.height, name);
    }
    for (const char* name : { "key_dsp.png", "key_fsp.png", "key_gsp.png", "key_asp.png" }) {
        const Picture key = read(name);
        BOOST_TEST(key.width == cSharp.width, name);
        BOOST_TEST(key.height == cSharp.height, name);
    }
    BOOST_TEST(cSharp.width < white.width);
    BOOST_TEST(cSharp.height < white.height);
    // The black key between the first C and D as the background draws it: a dark run across the
    // line between the two white keys, as wide and as long as key_csp.
    const int row = cSharp.height / 3;
    int left = white.width;
    while (left > 0 && board.luma(left - 1, row) < 100)
        --left;
    int right = white.width;
    while (right < board.width && board.luma(right, row) < 100)
        ++right;
    BOOST_TEST(std::abs((right - left) - cSharp.width) <= 1, "black key " << right - left);
    const int column = white.width;
    int bottom = 0;
    while (bottom < board.height && board.luma(column, bottom) < 100)
        ++bottom;
    BOOST_TEST(std::abs(bottom - cSharp.height) <= 1, "black key length " << bottom);
    // The background is a whole picture; the white key covers its own picture below the notches.
    for (int y = 0; y < board.height; ++y)
        for (int x = 0; x < board.width; ++x)
            if (board.alpha(x, y) != 255)
                BOOST_FAIL("background not opaque at " << x << "," << y);
}

/** Where a pressed white key's top is cut away for the black keys beside it. */
struct KeyShapeCase {
    const char* name;
    bool notchLeft;
    bool notchRight;
};
std::ostream& operator<<(std::ostream& os, const KeyShapeCase& c)
{
    return os << c.name;
}
const KeyShapeCase kKeyShapes[] = { { "key_wp.png", false, false }, { "key_cp.png", false, true },
    { "key_dp.png", true, true }, { "key_ep.png", true, false }, { "key_fp.png", false, true },
    { "key_gp.png", true, true }, { "key_ap.png", true, true }, { "key_hp.png", true, false } };

BOOST_DATA_TEST_CASE_F(
    GeneratedImages, PressedWhiteKeysHaveTheirShape, bdata::make(kKeyShapes), shape)
{
    const Picture key = read(shape.name);
    const Picture black = read("key_csp.png");
    BOOST_TEST(key.fileHasAlpha);
    const int y = black.height / 2;
    // Clear where a black key lies over the white one, solid where the white key shows.
    BOOST_TEST((key.alpha(1, y) == 0) == shape.notchLeft);
    BOOST_TEST((key.alpha(key.width - 2, y) == 0) == shape.notchRight);
    BOOST_TEST(key.alpha(key.width / 2, y) == 255);
    BOOST_TEST(key.alpha(key.width / 2, black.height + (key.height - black.height) / 2) == 255);
}

/** A black key of the octave and where the keyboard control's hit test puts its centre by
 *  default, as a share of the octave. */
struct BlackKeyCase {
    const char* name;
    double centre;
};
std::ostream& operator<<(std::ostream& os, const BlackKeyCase& c)
{
    return os << c.name;
}
const BlackKeyCase kBlackKeys[] = { { "C sharp", 0.13 }, { "D sharp", 0.3 }, { "F sharp", 0.55 },
    { "G sharp", 0.71 }, { "A sharp", 0.87 } };

BOOST_DATA_TEST_CASE_F(
    GeneratedImages, BlackKeysLieWhereTheKeyboardLooksForThem, bdata::make(kBlackKeys), key)
{
    // In every octave of the background the black key's dark run is centred where the control's
    // default position puts it, within a pixel; so a click lands on the key it shows.
    const Picture board = read("KeyboardBackground.png");
    const Picture white = read("key_wp.png");
    const Picture cSharp = read("key_csp.png");
    const int octave = 7 * white.width;
    const int row = cSharp.height / 2;
    for (int o = 0; (o + 1) * octave <= board.width; ++o) {
        const int expected = o * octave + int(std::lround(key.centre * octave));
        int left = expected;
        while (left > o * octave && board.luma(left - 1, row) < 100)
            --left;
        int right = expected;
        while (right < board.width && board.luma(right, row) < 100)
            ++right;
        BOOST_TEST(std::abs((right - left) - cSharp.width) <= 1, "octave " << o);
        BOOST_TEST(std::abs((left + right) * 0.5 - (o * octave + key.centre * octave)) <= 1.0,
            "octave " << o << ": " << left << " to " << right);
    }
}

BOOST_AUTO_TEST_CASE(PressedKeysLookDifferentFromResting)
{
    const Picture white = read("key_wp.png");
    const Picture board = read("KeyboardBackground.png");
    for (const char* name : { "key_cp.png", "key_dp.png", "key_ep.png", "key_fp.png", "key_gp.png",
             "key_ap.png", "key_hp.png" }) {
        const Picture key = read(name);
        int differing = 0;
        for (int y = 0; y < key.height; ++y)
            for (int x = 0; x < key.width; ++x)
                if (key.alpha(x, y) == 255 && white.alpha(x, y) == 255
                    && std::abs(key.luma(x, y) - white.luma(x, y)) > 8)
                    ++differing;
        BOOST_TEST(differing > key.width * key.height / 4, name << ": " << differing);
    }
    // A pressed black key against the C sharp at rest in the background.
    for (const char* name :
        { "key_csp.png", "key_dsp.png", "key_fsp.png", "key_gsp.png", "key_asp.png" }) {
        const Picture key = read(name);
        const int x0 = white.width - key.width / 2;
        int differing = 0;
        for (int y = 0; y < key.height; ++y)
            for (int x = 0; x < key.width; ++x)
                if (std::abs(key.luma(x, y) - board.luma(x0 + x, y)) > 8)
                    ++differing;
        BOOST_TEST(differing > key.width * key.height / 4, name << ": " << differing);
    }
}

BOOST_AUTO_TEST_CASE(PanelBackgroundIsADarkOpaqueGradient)
{
    const Picture panel = read("background.png");
    BOOST_TEST_REQUIRE(panel.height >= 64);
    long topSum = 0;
    long bottomSum = 0;
    for (int x = 0; x < panel.width; ++x)
        for (int y = 0; y < 8; ++y) {
            BOOST_TEST_REQUIRE(panel.alpha(x, y) == 255);
            BOOST_TEST_REQUIRE(panel.alpha(x, panel.height - 1 - y) == 255);
            topSum += panel.luma(x, y);
            bottomSum += panel.luma(x, panel.height - 1 - y);
        }
    const double top = double(topSum) / (8.0 * panel.width);
    const double bottom = double(bottomSum) / (8.0 * panel.width);
    BOOST_TEST(top < 80.0);
    BOOST_TEST(bottom < top - 3.0);
}

BOOST_AUTO_TEST_CASE(KnobFramesFolderHoldsTheStripFrameByFrame)
{
    // The image folders make a film strip of "Animations/<name>/": one file a frame, taken in
    // name order, the strip's name carrying the sweep.
    int sweep = 0;
    const Picture strip = readPng(findKnobStrip(folder, sweep));
    const int size = strip.width;
    const fs::path frames = folder / "Animations" / ("knobstrip_rot" + std::to_string(sweep));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(frames))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    BOOST_TEST_REQUIRE(int(names.size()) == strip.height / size);
    for (size_t f = 0; f < names.size(); ++f) {
        const Picture frame = readPng(frames / names[f]);
        BOOST_TEST_REQUIRE(frame.width == size);
        BOOST_TEST_REQUIRE(frame.height == size);
        const auto* expected = strip.rgba.data() + f * size_t(size) * size_t(size) * 4;
        BOOST_TEST(std::equal(frame.rgba.begin(), frame.rgba.end(), expected), names[f]);
    }
}

/** The skin's orange of a value arc, against the grey track and the dark body. */
bool isArcOrange(const uint8_t* p)
{
    return p[3] > 200 && p[0] > 180 && p[1] > 90 && p[1] < 200 && p[2] < 120;
}

BOOST_AUTO_TEST_CASE(ArcKnobFramesShowTheValueOnTheTrack)
{
    // "Animations/knobarc/": frame i shows the value i / (frames - 1) as an orange arc over
    // 270 degrees from -135, ending where the pointer points.
    const fs::path strip = folder / "Animations" / "knobarc";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(strip))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    BOOST_TEST_REQUIRE(names.size() >= 33u);
    const int frames = int(names.size());
    const Picture full = readPng(strip / names.back());
    const int size = full.width;
    BOOST_TEST_REQUIRE(full.height == size);
    // The ring's middle, from the top of the full arc straight above the centre.
    int top = 0;
    while (top < size / 2 && !isArcOrange(full.at(size / 2, top)))
        ++top;
    int bottom = top;
    while (bottom < size / 2 && isArcOrange(full.at(size / 2, bottom)))
        ++bottom;
    BOOST_TEST_REQUIRE(bottom > top + 1, "no arc above the centre");
    const double radius = size * 0.5 - (top + bottom) * 0.5;
    const double pi = 3.14159265358979323846;
    for (int f = 0; f < frames; ++f) {
        const Picture frame = readPng(strip / names[size_t(f)]);
        BOOST_TEST_REQUIRE(frame.width == size);
        BOOST_TEST_REQUIRE(frame.height == size);
        const double end = -135.0 + 270.0 * f / (frames - 1);
        for (double angle = -130.0; angle <= 130.0; angle += 5.0) {
            if (std::abs(angle - end) < 6.0)
                continue;
            const double a = angle * pi / 180.0;
            const int x = int(size * 0.5 + radius * std::sin(a));
            const int y = int(size * 0.5 - radius * std::cos(a));
            BOOST_TEST(isArcOrange(frame.at(x, y)) == (angle < end),
                names[size_t(f)] << " at " << angle << " degrees");
        }
        BOOST_TEST(std::abs(pointerAngle(frame, 0, size) - end) < 3.0, names[size_t(f)]);
        // Round: the corners are clear, the middle solid.
        BOOST_TEST(frame.alpha(0, 0) == 0);
        BOOST_TEST(frame.alpha(size - 1, size - 1) == 0);
        BOOST_TEST(frame.alpha(size / 2, size / 2) == 255);
    }
}

BOOST_AUTO_TEST_CASE(TwoRunsWriteTheSameBytes)
{
    const fs::path again = run("again");
    // Every file, those of sub-folders too, by its path inside the folder.
    const auto filesOf = [](const fs::path& root) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), root).string()] = bytesOf(entry.path());
        return files;
    };
    std::map<std::string, std::string> first = filesOf(folder);
    std::map<std::string, std::string> second = filesOf(again);
    BOOST_TEST_REQUIRE(first.size() == second.size());
    for (const auto& [name, bytes] : first) {
        BOOST_TEST(!bytes.empty(), name);
        BOOST_TEST((second.count(name) == 1 && second[name] == bytes), name << " differs");
    }
}

// The tool's temporary home is gone when it exits: nothing of it stays in the temporary folder
// (the log once made its desktop folder again at exit).
BOOST_AUTO_TEST_CASE(NothingIsLeftInTheTemporaryFolder)
{
    run("leaves");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(root / "tmp"))
        left.push_back(entry.path().filename().string());
    BOOST_TEST(left.empty(), "left behind: " << (left.empty() ? "" : left.front()));
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_CASE(AlphaWriterUnpremultipliesEveryLevel)
{
    // Every premultiplied level c <= a of every alpha, one pixel each, in one picture.
    std::vector<uint8_t> bgra;
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c <= a; ++c) {
            const int other = a / 2;
            bgra.insert(bgra.end(), { uint8_t(other), uint8_t(c), uint8_t(a - c), uint8_t(a) });
        }
    const int width = int(bgra.size() / 4);
    const fs::path path
        = fs::temp_directory_path() / ("zarn-alpha-writer-" + std::to_string(getpid()) + ".png");
    std::string error;
    BOOST_TEST_REQUIRE(
        ZarnPng::writeBgraWithAlpha(path.string(), bgra.data(), width, 1, width * 4, error), error);
    const Picture picture = readPng(path);
    fs::remove(path);
    BOOST_TEST(picture.fileHasAlpha);
    BOOST_TEST_REQUIRE(picture.width == width);
    auto straight = [](int c, int a) { return a == 0 ? 0 : int(std::lround(c * 255.0 / a)); };
    int wrong = 0;
    for (int i = 0; i < width; ++i) {
        const uint8_t* in = &bgra[size_t(i) * 4];
        const uint8_t* out = picture.at(i, 0);
        const int a = in[3];
        if (out[3] != a || out[0] != straight(in[2], a) || out[1] != straight(in[1], a)
            || out[2] != straight(in[0], a)) {
            if (++wrong <= 5)
                BOOST_ERROR("alpha " << a << " levels " << int(in[2]) << "," << int(in[1]) << ","
                                     << int(in[0]) << " read back as " << int(out[0]) << ","
                                     << int(out[1]) << "," << int(out[2]) << "," << int(out[3]));
        }
    }
    BOOST_TEST(wrong == 0);
}

} // namespace ZarnImageGenTest
