// Compressed image data: a mostly transparent context kept as runs of its visible pixels, encoded
// row by row and drawn back, shifted, into a context, byte for byte as it was painted.

#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_ViewCompressedImageData.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <ostream>
#include <vector>

namespace {

class RunTestContext : public KT_Context {
public:
    RunTestContext(int width, int height) { setSize(width, height); }
    bool isValid() const override { return true; }
    void set(int x, int y, uint32_t word)
    {
        mPixels[size_t(y) * size_t(mStride) + size_t(x)] = word;
    }
    void fillWith(uint32_t word)
    {
        for (int i = 0; i < mWidth * mHeight; ++i)
            mPixels[i] = word;
    }
};

/** Opaque red as the context holds it: bytes blue 0, green 0, red 255, alpha 255. */
constexpr uint32_t kRunRed = 0xffff0000u;

struct RunSpan {
    int x;
    int y;
    int length;
};

struct EncodeCase {
    const char* name;
    int width;
    int height;
    std::vector<RunSpan> painted; // stretches of opaque pixels
    std::vector<RunSpan> runs; // what encode makes of them, in order
};

std::ostream& operator<<(std::ostream& out, const EncodeCase& c)
{
    return out << c.name;
}

const EncodeCase kEncodeCases[] = {
    { "transparent: no runs", 12, 3, {}, {} },
    { "pixels 3 to 5", 12, 3, { { 3, 1, 3 } }, { { 3, 1, 3 } } },
    { "from 7 to the last column", 12, 3, { { 7, 2, 5 } }, { { 7, 2, 5 } } },
    { "one transparent pixel splits", 12, 1, { { 1, 0, 3 }, { 5, 0, 4 } },
        { { 1, 0, 3 }, { 5, 0, 4 } } },
    { "runs end with their row", 4, 3, { { 0, 0, 4 }, { 0, 1, 4 }, { 2, 2, 1 } },
        { { 0, 0, 4 }, { 0, 1, 4 }, { 2, 2, 1 } } },
    { "single pixels in the corners", 5, 2, { { 0, 0, 1 }, { 4, 1, 1 } },
        { { 0, 0, 1 }, { 4, 1, 1 } } },
};

} // namespace

BOOST_AUTO_TEST_SUITE(CompressedImageData)

BOOST_DATA_TEST_CASE(EncodeMakesRuns, boost::unit_test::data::make(kEncodeCases), ec)
{
    RunTestContext source(ec.width, ec.height);
    // Transparent pixels with colour bytes left in them still count as transparent.
    source.fillWith(0x00123456u);
    for (const RunSpan& s : ec.painted)
        for (int k = 0; k < s.length; ++k)
            source.set(s.x + k, s.y, kRunRed);
    KT_ViewCompressedImageData data;
    BOOST_TEST(!data.isFilled());
    data.encode(&source);
    BOOST_TEST(data.isFilled());
    BOOST_REQUIRE(data.getNumRuns() == int(ec.runs.size()));
    for (int i = 0; i < data.getNumRuns(); ++i) {
        const KT_ViewPixelRun* run = data.getRun(i);
        BOOST_TEST(run->mX == ec.runs[size_t(i)].x, "run " << i);
        BOOST_TEST(run->mY == ec.runs[size_t(i)].y, "run " << i);
        BOOST_TEST(run->mLength == ec.runs[size_t(i)].length, "run " << i);
    }
}

// Red is held as the bytes red, green, blue, alpha and comes back as the context's own pixel.
BOOST_AUTO_TEST_CASE(RedPixelRoundTrip)
{
    RunTestContext source(3, 1);
    source.set(1, 0, kRunRed);
    KT_ViewCompressedImageData data;
    data.encode(&source);
    BOOST_REQUIRE(data.getNumRuns() == 1);
    const uint8_t* bytes = data.getRun(0)->mData.get();
    BOOST_TEST(bytes[0] == 255);
    BOOST_TEST(bytes[1] == 0);
    BOOST_TEST(bytes[2] == 0);
    BOOST_TEST(bytes[3] == 255);
    RunTestContext target(3, 1);
    data.draw(&target, 0, 0);
    BOOST_TEST(data.isBusy());
    BOOST_TEST(getContextPixel(&target, 1, 0) == kRunRed);
    BOOST_TEST(getContextPixel(&target, 0, 0) == 0u);
}

// A wire drawn from its runs is the wire as painted, byte for byte, half-covered pixels too.
BOOST_AUTO_TEST_CASE(CachedWireLooksPainted)
{
    RunTestContext painted(90, 60);
    painted.setColourRGBA(0.9f, 0.4f, 0.1f, 0.8f);
    const KT_Point wire[] = { { 5.3f, 50.2f }, { 30.f, 10.7f }, { 60.5f, 40.f }, { 85.f, 8.f } };
    painted.strokePolyline(wire, 4, 3.f, false);
    painted.fillCircle({ 45.f, 30.f }, 6.5f);
    KT_ViewCompressedImageData data;
    data.encode(&painted);
    BOOST_TEST(data.getNumRuns() > 0);
    RunTestContext cached(90, 60);
    data.draw(&cached, 0, 0);
    int partial = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 90; ++x) {
            const uint32_t p = getContextPixel(&painted, x, y);
            BOOST_TEST(getContextPixel(&cached, x, y) == p, "pixel " << x << "," << y);
            partial += (p >> 24) != 0 && (p >> 24) < 204;
        }
    }
    BOOST_TEST(partial > 0);
}

namespace {

struct DrawCase {
    const char* name;
    int dx;
    int dy;
};

std::ostream& operator<<(std::ostream& out, const DrawCase& c)
{
    return out << c.name;
}

const DrawCase kDrawCases[] = {
    { "in place", 0, 0 },
    { "shifted inside", 2, 1 },
    { "half off the left", -3, 0 },
    { "half off the right", 5, 2 },
    { "off the top", 0, -2 },
    { "off the bottom", 1, 3 },
    { "entirely outside", 40, 40 },
};

} // namespace

// Runs replace what lies under them (no blending) and skip what falls outside the buffer.
BOOST_DATA_TEST_CASE(DrawShiftsAndClips, boost::unit_test::data::make(kDrawCases), dc)
{
    RunTestContext source(8, 4);
    // Half-transparent premultiplied pixels in a varied pattern.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x + y) % 3 != 0)
                source.set(x, y, 0x80000000u | uint32_t(x * 16) << 16 | uint32_t(y * 30) << 8 | 7u);
    KT_ViewCompressedImageData data;
    data.encode(&source);
    const uint32_t under = 0xff0000ffu; // opaque blue
    RunTestContext target(8, 4);
    target.fillWith(under);
    data.draw(&target, dc.dx, dc.dy);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int sx = x - dc.dx;
            const int sy = y - dc.dy;
            const uint32_t from = getContextPixel(&source, sx, sy);
            const uint32_t want = (from >> 24) != 0 ? from : under;
            BOOST_TEST(getContextPixel(&target, x, y) == want, "pixel " << x << "," << y);
        }
    }
}

BOOST_AUTO_TEST_CASE(ClearEmptiesAndEncodeAppends)
{
    RunTestContext source(6, 2);
    source.set(2, 1, kRunRed);
    KT_ViewCompressedImageData data;
    data.encode(&source);
    data.encode(&source);
    BOOST_TEST(data.getNumRuns() == 2);
    data.clear();
    BOOST_TEST(!data.isFilled());
    BOOST_TEST(data.getNumRuns() == 0);
    RunTestContext target(6, 2);
    target.set(2, 1, 0xff00ff00u);
    data.draw(&target, 0, 0);
    BOOST_TEST(getContextPixel(&target, 2, 1) == 0xff00ff00u);

    // No buffer on either side: nothing to encode, nothing drawn, no fault.
    RunTestContext none(0, 0);
    data.encode(&none);
    BOOST_TEST(data.isFilled());
    BOOST_TEST(data.getNumRuns() == 0);
    data.encode(&source);
    data.draw(&none, 0, 0);
}

// A row longer than one run can count is split, and still drawn back whole.
BOOST_AUTO_TEST_CASE(LongRowsSplit)
{
    const int width = KT_ViewPixelRun::kMaxLength + 100;
    RunTestContext source(width, 1);
    source.fillWith(kRunRed);
    source.set(width - 1, 0, 0x80400000u);
    KT_ViewCompressedImageData data;
    data.encode(&source);
    BOOST_REQUIRE(data.getNumRuns() == 2);
    BOOST_TEST(data.getRun(0)->mLength == KT_ViewPixelRun::kMaxLength);
    BOOST_TEST(data.getRun(1)->mX == KT_ViewPixelRun::kMaxLength);
    BOOST_TEST(data.getRun(1)->mLength == 100);
    RunTestContext target(width, 1);
    data.draw(&target, 0, 0);
    BOOST_TEST(getContextPixel(&target, 0, 0) == kRunRed);
    BOOST_TEST(getContextPixel(&target, KT_ViewPixelRun::kMaxLength, 0) == kRunRed);
    BOOST_TEST(getContextPixel(&target, width - 1, 0) == 0x80400000u);
}

BOOST_AUTO_TEST_SUITE_END()
