// The software drawing context: buffer sizing, state setters, the clip stack, text fitting,
// truncation and word wrap, the paint colour and the light and primitive registries.

#include "KT_Editor/Drawing/KT_Context.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace {

/** A context whose text is `unitWidth` device pixels a character and whose drawText records
    the lines it is given. */
class MeasuringContext : public KT_Context {
public:
    explicit MeasuringContext(float unitWidth = 10.f)
        : mUnitWidth(unitWidth)
    {
    }
    bool isValid() const override { return true; }
    float getTextWidthDevice(const char* text) override
    {
        return mUnitWidth * float(std::string(text ? text : "").size());
    }
    void drawText(const char* text, const KT_Rect& r, int alignment, int flags) override
    {
        lines.push_back(text);
        lineRects.push_back(r);
    }
    std::vector<std::string> lines;
    std::vector<KT_Rect> lineRects;

private:
    float mUnitWidth;
};

bool sameClip(const KT_Rect& a, const KT_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool isOpaqueBlack(const KT_Colour* c)
{
    return c && c->getRed() == 0.f && c->getGreen() == 0.f && c->getBlue() == 0.f
        && c->getAlpha() == 1.f;
}

struct FitCase {
    const char* name;
    std::string text;
    float unitWidth;
    float maxWidth;
    std::string expected;
};

std::ostream& operator<<(std::ostream& out, const FitCase& c)
{
    return out << c.name;
}

const std::string kTwenty = "abcdefghijklmnopqrst"; // 200 device pixels at 10 a character

const FitCase kFitCases[] = {
    // The 8-pixel margin: 200 - 8 = 192 fits exactly.
    { "fits within the margin", kTwenty, 10.f, 192.f, kTwenty },
    // n = trunc(20 * 100 / 192) = 10: five characters, "...", the last two.
    { "shortened in the middle", kTwenty, 10.f, 100.f, "abcde...st" },
    // n = trunc(20 * 50 / 192) = 5: up to seven characters keep only the head.
    { "short keeps the head", kTwenty, 10.f, 50.f, "abcde" },
    { "zero width", kTwenty, 10.f, 0.f, "" },
    { "negative width", kTwenty, 10.f, -5.f, "" },
    // One character 8 pixels wide: w - 8 is 0, the width below it must not divide by it.
    { "margin-less text, negative width", "a", 8.f, -1.f, "" },
    { "margin-less text, positive width", "a", 8.f, 1.f, "a" },
    { "empty text", "", 10.f, 10.f, "" },
    // A text too long for the buffer that fits is cut to 255 characters.
    { "long text fits", std::string(300, 'x'), 0.f, 10.f, std::string(255, 'x') },
};

struct WrapCase {
    const char* name;
    const char* text;
    float width;
    std::vector<std::string> lines;
};

std::ostream& operator<<(std::ostream& out, const WrapCase& c)
{
    return out << c.name;
}

const WrapCase kWrapCases[] = {
    // The long word stands on its own line, cut at the first break after it; the text after it
    // starts with the space that ended it.
    { "word wider than the rect", "ab Supercalifragilistic cd", 50.f,
        { "ab", "Supercalifragilistic", " cd" } },
    { "cut at the last space", "one two three four", 90.f, { "one two", "three", "four" } },
    { "CR LF ends a line", "one\r\ntwo", 200.f, { "one", "two" } },
    { "LF CR ends a line", "one\n\rtwo", 200.f, { "one", "two" } },
    { "all on one line", "one two", 200.f, { "one two" } },
};

} // namespace

BOOST_AUTO_TEST_SUITE(ContextBase)

BOOST_AUTO_TEST_CASE(set_size_keeps_the_buffer_while_the_area_does_not_grow)
{
    MeasuringContext c;
    BOOST_TEST(c.getPixels() == nullptr);
    c.setSize(40, 30);
    uint32_t* first = c.getPixels();
    BOOST_REQUIRE(first != nullptr);
    BOOST_TEST(first[40 * 30 - 1] == 0u);
    first[5] = 0xff00ff00u;
    BOOST_TEST(sameClip(c.getClipRect(), KT_Rect { 0, 0, 40, 30 }));

    c.setSize(0, 30);
    BOOST_TEST(c.getPixels() == first);
    BOOST_TEST(c.getWidth() == 0);
    BOOST_TEST(c.getStride() == 0);
    BOOST_TEST(c.getHeight() == 30);

    c.setSize(20, 20);
    // The capacity was 0 x 30: a larger area gets a fresh, cleared buffer.
    BOOST_REQUIRE(c.getPixels() != nullptr);
    BOOST_TEST(c.getPixels()[5] == 0u);
    uint32_t* second = c.getPixels();
    second[7] = 0x12345678u;
    c.setSize(10, 40);
    BOOST_TEST(c.getPixels() == second);
    BOOST_TEST(c.getPixels()[7] == 0x12345678u); // kept, not cleared
    c.clear();
    BOOST_TEST(c.getPixels()[7] == 0u);
}

BOOST_AUTO_TEST_CASE(blend_mode_zero_keeps_the_mode)
{
    MeasuringContext c;
    BOOST_TEST(c.getBlendMode() == 1);
    c.setBlendMode(3);
    c.setBlendMode(0);
    BOOST_TEST(c.getBlendMode() == 3);
}

BOOST_AUTO_TEST_CASE(seven_pushes_fit_and_the_eighth_is_logged_and_changes_nothing)
{
    MeasuringContext c;
    c.setSize(100, 100);
    for (int i = 1; i <= 7; ++i) {
        c.setClipRect({ float(i), 0, 10, 10 });
        c.pushClip();
        BOOST_TEST(c.getClipDepth() == i);
    }
    c.setClipRect({ 8, 0, 10, 10 });
    ZarnTest::LogCountScope counting;
    ZarnTest::LogCapture log;
    BOOST_CHECK_NO_THROW(c.pushClip());
    BOOST_TEST(log.contains("Assert failed at KT_ViewGraphic line "));
    BOOST_TEST(log.contains(": \"currentState < (sizeof(stateClipBounds)/sizeof(KT_Rect*))\""));
    BOOST_TEST(c.getClipDepth() == 7);
    BOOST_TEST(sameClip(c.getClipRect(), KT_Rect { 8, 0, 10, 10 }));
    // Every saved clip is still there, in order: the refused push wrote no entry.
    for (int i = 7; i >= 1; --i) {
        BOOST_TEST(c.popClip() == i - 1);
        BOOST_TEST(c.getClipRect().x == float(i));
    }
}

BOOST_AUTO_TEST_CASE(disjoint_intersection_leaves_an_empty_clip)
{
    MeasuringContext c;
    c.setSize(50, 50);
    c.setClipRect({ 0, 0, 10, 10 });
    c.intersectClipRect({ 20, 20, 5, 5 });
    BOOST_TEST(c.getClipRect().w == 0.f);
    BOOST_TEST(c.getClipRect().h == 0.f);
}

BOOST_DATA_TEST_CASE(fit_text, boost::unit_test::data::make(kFitCases), fit)
{
    MeasuringContext c(fit.unitWidth);
    BOOST_TEST(std::string(c.fitText(fit.text.c_str(), fit.maxWidth)) == fit.expected);
}

BOOST_AUTO_TEST_CASE(truncate_text_cuts_on_either_side)
{
    MeasuringContext c;
    // "abcdefghij" is 100 pixels; 92 + 8 fits it whole.
    BOOST_TEST(c.truncateText("abcdefghij", 92.f, KT_TextTruncationMode::kLeft) == "abcdefghij");
    // The longest tail whose "..." form is at most 60 + 8 = 68 pixels: "..." and three
    // characters.
    BOOST_TEST(c.truncateText("abcdefghij", 60.f, KT_TextTruncationMode::kLeft) == "...hij");
    BOOST_TEST(c.truncateText("abcdefghij", 0.f, KT_TextTruncationMode::kLeft) == "...");
    // Whole UTF-8 characters are dropped ("é" is two bytes, 20 pixels here): "...éxyz" is too
    // wide for 65 + 8, and a byte-wise cut would stop inside the last "é".
    BOOST_TEST(c.truncateText("\xc3\xa9\xc3\xa9\xc3\xa9xyz", 65.f, KT_TextTruncationMode::kLeft)
        == "...xyz");
    // From the right the start stays, with the same room and the same whole characters.
    BOOST_TEST(c.truncateText("abcdefghij", 92.f, KT_TextTruncationMode::kRight) == "abcdefghij");
    BOOST_TEST(c.truncateText("abcdefghij", 60.f, KT_TextTruncationMode::kRight) == "abc...");
    BOOST_TEST(c.truncateText("abcdefghij", 0.f, KT_TextTruncationMode::kRight) == "...");
    BOOST_TEST(c.truncateText("xyz\xc3\xa9\xc3\xa9\xc3\xa9", 65.f, KT_TextTruncationMode::kRight)
        == "xyz...");
    auto endsWith = [](const char* expected) {
        return [expected](const char* m) {
            const std::string s(m);
            const std::string e = std::string(": \"") + expected + "\"";
            return s.rfind("Assert failed at KT_ViewGraphic line ", 0) == 0 && s.size() > e.size()
                && s.compare(s.size() - e.size(), e.size(), e) == 0;
        };
    };
    BOOST_CHECK_EXCEPTION(c.truncateText("abc", 1.f, KT_TextTruncationMode::kNone), const char*,
        endsWith("mode != KT_TextTruncationMode::kNone"));
    BOOST_CHECK_EXCEPTION(c.truncateText("abc", 1.f, KT_TextTruncationMode(3)), const char*,
        endsWith("mode is kLeft or kRight"));
}

BOOST_DATA_TEST_CASE(draw_text_in_rect_wraps, boost::unit_test::data::make(kWrapCases), wrap)
{
    MeasuringContext c;
    c.setSize(400, 400);
    const KT_Rect clip { 0, 0, 400, 400 };
    c.setClipRect(clip);
    const float used = c.drawTextInRect(wrap.text, { 10, 20, wrap.width, 300 }, 0, 12.f);
    BOOST_TEST(c.lines == wrap.lines, boost::test_tools::per_element());
    BOOST_TEST(used == 12.f * float(wrap.lines.size()));
    for (size_t i = 0; i < c.lineRects.size(); ++i)
        BOOST_TEST(c.lineRects[i].y == 20.f + 12.f * float(i));
    BOOST_TEST(c.getClipDepth() == 0);
    BOOST_TEST(sameClip(c.getClipRect(), clip));
}

BOOST_AUTO_TEST_CASE(draw_text_in_rect_stops_at_the_bottom)
{
    MeasuringContext c;
    c.setSize(400, 400);
    c.setClipRect({ 0, 0, 400, 400 });
    // Bottom = 0 + 30 - 6 = 24: lines at 0 and 12 are drawn; after the second, y = 24 is not
    // below it, so the third line (y = 24) is measured but not drawn, and the wrap stops.
    const float used = c.drawTextInRect("a b c d e", { 0, 0, 10, 30 }, 0, 12.f);
    BOOST_TEST(
        c.lines == (std::vector<std::string> { "a", "b" }), boost::test_tools::per_element());
    BOOST_TEST(used == 36.f);
}

BOOST_AUTO_TEST_CASE(lights_and_primitives_stop_at_their_capacity)
{
    struct Prepared : KT_ContextLight, KT_ContextPrimitive {
        void prepare(KT_Context*) override { ++count; }
        int count = 0;
    };
    MeasuringContext c;
    Prepared item;
    for (int i = 0; i < 33; ++i)
        c.addLight(&item);
    BOOST_TEST(c.getNumLights() == 32);
    BOOST_TEST(item.count == 32);
    BOOST_TEST(c.getLight(31) == static_cast<KT_ContextLight*>(&item));
    item.count = 0;
    for (int i = 0; i < 257; ++i)
        c.addPrimitive(&item);
    BOOST_TEST(c.getNumPrimitives() == 256);
    BOOST_TEST(item.count == 256);
    c.clearLights();
    c.clearPrimitives();
    BOOST_TEST(c.getNumLights() == 0);
    BOOST_TEST(c.getNumPrimitives() == 0);
}

BOOST_AUTO_TEST_CASE(missing_colours_paint_opaque_black)
{
    MeasuringContext c;
    KT_Colour red(0xff0000ffu);
    c.setColour(0x00ff00ffu);
    c.setColourAt(nullptr, 0.5f);
    BOOST_TEST(isOpaqueBlack(c.getPaint()));
    c.setColour(0x00ff00ffu);
    c.setPaint(nullptr);
    BOOST_TEST(isOpaqueBlack(c.getPaint()));

    // A caller's colour is the paint itself; a colour at a position is copied.
    c.setPaint(&red);
    BOOST_TEST(c.getPaint() == &red);
    c.setColourAt(&red, 0.3f);
    BOOST_TEST(c.getPaint() != &red);
    BOOST_TEST(c.getPaint()->getRed() == 1.f);
    BOOST_TEST(c.getPaint()->getAlpha() == 1.f);
}

BOOST_AUTO_TEST_CASE(packed_colours_split_red_first)
{
    MeasuringContext c;
    const KT_Colour* paint = c.setColour(0xff804000u);
    BOOST_TEST(paint->getRed() == 1.f);
    BOOST_TEST(paint->getGreen() == 128.f / 255.f);
    BOOST_TEST(paint->getBlue() == 64.f / 255.f);
    BOOST_TEST(paint->getAlpha() == 0.f);
}

BOOST_AUTO_TEST_CASE(resolve_colour_tints_a_copy)
{
    MeasuringContext c;
    KT_Colour grey(0.5f, 0.5f, 0.5f, 1.f);
    BOOST_TEST(c.resolveColour(&grey) != &grey);
    BOOST_TEST(c.resolveColour(&grey)->getRed() == 0.5f);
    // A full red tint keeps the brightness (length of the RGB vector) and takes red's hue.
    KT_Colour tint(1.f, 0.f, 0.f, 1.f);
    c.setTintColour(&tint);
    const KT_Colour* tinted = c.resolveColour(&grey);
    BOOST_TEST(tinted->getRed() == 0.8660254f, boost::test_tools::tolerance(1e-5f));
    BOOST_TEST(tinted->getGreen() == 0.f);
    BOOST_TEST(grey.getGreen() == 0.5f);
    // A tint without alpha changes nothing.
    KT_Colour clearTint(1.f, 0.f, 0.f, 0.f);
    c.setTintColour(&clearTint);
    BOOST_TEST(c.resolveColour(&grey)->getGreen() == 0.5f);
}

BOOST_AUTO_TEST_SUITE_END()
