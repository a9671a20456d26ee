// Skin colours: packing, premultiplied pixels, gradient lookup, HSV, tint and fade on the colour
// value; the named colour's gradient stops, copies, generated and refused names; its COLOUR and
// COL_ELEMENT lines as the tokenizer reads them back, and the lines written on the skin writer's
// broadcast.

#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_View/KT_ScriptLine.h"
#include "KantilFrame/Objects/KT_Object.h"
#include "tests/support/TestLog.h"
#include "tests/support/TestNumbers.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace skin_colours_tests {

constexpr float kColourTolerance = 1e-5f;

struct Rgba {
    float r, g, b, a;
};

bool sameColour(const KT_Colour& c, const Rgba& expected, float tolerance = kColourTolerance)
{
    return std::fabs(c.getRed() - expected.r) <= tolerance
        && std::fabs(c.getGreen() - expected.g) <= tolerance
        && std::fabs(c.getBlue() - expected.b) <= tolerance
        && std::fabs(c.getAlpha() - expected.a) <= tolerance;
}

std::string describe(const KT_Colour& c)
{
    char text[96];
    std::snprintf(text, sizeof(text), "(%g %g %g %g)", double(c.getRed()), double(c.getGreen()),
        double(c.getBlue()), double(c.getAlpha()));
    return text;
}

/** A gradient "ramp": opaque black at 0 and the given stops (owned by the ramp). */
struct Ramp {
    struct Stop {
        uint32_t rgba;
        float location;
    };
    explicit Ramp(const std::vector<Stop>& stops)
        : head(new KT_NamedColour(nullptr, "ramp", 0x000000ffu))
    {
        int n = 1;
        for (const Stop& s : stops) {
            const std::string name = "stop" + std::to_string(n++);
            auto* element = new KT_NamedColour(nullptr, name.c_str(), s.rgba);
            element->setLocation(s.location);
            head->addElement(element);
        }
    }
    ~Ramp() { delete head; }
    Ramp(const Ramp&) = delete;
    Ramp& operator=(const Ramp&) = delete;
    KT_NamedColour* stop(int n) const { return static_cast<KT_NamedColour*>(head->getElement(n)); }

    KT_NamedColour* head;
};

/** What the skin writer's broadcast '#' makes the view's objects write. */
std::string broadcastColourLines(KT_ViewMan& viewMan)
{
    char* buffer = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&buffer, &size);
    BOOST_REQUIRE(file != nullptr);
    viewMan.getObjectHost()->broadcast(nullptr, 0, KT_NamedColour::kMsgWriteScriptLines, 0, file);
    std::fclose(file);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

/** The attributes of one written line as the script tokenizer gives them back. */
struct ReadBack {
    std::string keyword;
    std::string name;
    std::string parent;
    int rgbaCount = 0;
    uint32_t rgba = 0;
    int locationCount = 0;
    float location = 0.f;
};

ReadBack readColourLine(const std::string& text)
{
    // The writer puts two line feeds first; the tokenizer reads one line at a time.
    int32_t position = 0;
    KT_ScriptLine line;
    const int32_t length = int32_t(text.size());
    while (position < length) {
        readScriptLine(position, text.c_str(), length, line);
        if (line.token(0) != nullptr && line.token(0)[0] != '\0')
            break;
    }
    ReadBack back;
    back.keyword = line.token(0) != nullptr ? line.token(0) : "";
    const bool element = back.keyword == "COL_ELEMENT";
    int32_t count = 0;
    if (const char* name = getScriptAttribute(line, element ? 25 : 22, &count))
        back.name = name;
    if (element) {
        if (const char* parent = getScriptAttribute(line, 26, &count))
            back.parent = parent;
    }
    getScriptAttribute(line, element ? 27 : 23, &back.rgbaCount);
    back.rgba = line.hexValues[0];
    getScriptAttribute(line, element ? 28 : 24, &back.locationCount);
    back.location = line.floats[0];
    return back;
}

BOOST_AUTO_TEST_SUITE(SkinColours)

BOOST_AUTO_TEST_CASE(every_byte_packs_back_to_itself_and_halves_truncate)
{
    for (uint32_t byte = 0; byte < 256; ++byte) {
        const uint32_t rgba = (byte << 24) | ((255 - byte) << 16) | (byte << 8) | (byte ^ 0x5a);
        BOOST_TEST(KT_Colour(rgba).getPacked() == rgba, "byte " << byte);
    }
    struct Case {
        Rgba value;
        uint32_t packed;
    };
    const Case cases[] = {
        { { 1.f, 0.5f, 0.f, 1.f }, 0xff7f00ffu }, // 127.5 truncates to 127
        { { 2.f, -1.f, 0.25f, 0.999f }, 0xff003ffeu }, // limited to a byte, 63.75 and 254.7
        { { TestNumbers::kNaN, 0.f, 0.f, 1.f }, 0x000000ffu },
    };
    for (const Case& c : cases)
        BOOST_TEST(KT_Colour(c.value.r, c.value.g, c.value.b, c.value.a).getPacked() == c.packed);
    const KT_Colour silver(0xc0c0c0ffu);
    BOOST_TEST(sameColour(silver, { 192.f / 255.f, 192.f / 255.f, 192.f / 255.f, 1.f }, 0.f));
}

BOOST_AUTO_TEST_CASE(premultiplied_pixels_scale_the_colour_bytes_by_alpha)
{
    struct Case {
        Rgba value;
        uint32_t pixel; // 0xAARRGGBB
    };
    const Case cases[] = {
        { { 1.f, 0.5f, 0.f, 1.f }, 0xffff7f00u },
        { { 1.f, 1.f, 1.f, 0.5f }, 0x7f7f7f7fu }, // A = trunc(127.5); each byte 1 × 127
        { { 0.5f, 0.25f, 1.f, 0.5f }, 0x7f3f1f7fu }, // 63.5, 31.75, 127
        { { 0.3f, 0.6f, 0.9f, 0.f }, 0x00000000u },
        { { 3.f, -2.f, 0.5f, 7.f }, 0xffff007fu }, // out of range limited to bytes
    };
    for (const Case& c : cases) {
        const KT_Colour colour(c.value.r, c.value.g, c.value.b, c.value.a);
        BOOST_TEST(colour.toPixel() == c.pixel, describe(colour));
    }

    // Reading a pixel undoes the premultiplication (to byte precision).
    KT_Colour read;
    read.setFromPixel(0x7f7f3f00u);
    BOOST_TEST(sameColour(read, { 1.f, 63.f / 127.f, 0.f, 127.f / 255.f }), describe(read));
    for (const Rgba& value : { Rgba { 0.2f, 0.4f, 0.8f, 1.f }, Rgba { 1.f, 0.f, 0.6f, 0.6f } }) {
        const KT_Colour original(value.r, value.g, value.b, value.a);
        KT_Colour back;
        back.setFromPixel(original.toPixel());
        BOOST_TEST(sameColour(back, value, 2.f / 255.f / value.a), describe(back));
    }
    // A transparent pixel has no colour to recover: zeros, never a division by 0.
    read.setFromPixel(0);
    BOOST_TEST(sameColour(read, { 0.f, 0.f, 0.f, 0.f }, 0.f), describe(read));
}

BOOST_AUTO_TEST_CASE(gradient_lookup_mixes_neighbouring_stops)
{
    struct Case {
        const char* what;
        std::vector<Ramp::Stop> stops;
        float position;
        Rgba expected;
    };
    const float grey = 0.5f;
    const Case cases[] = {
        { "own colour only: no gradient", {}, 0.7f, { 0.f, 0.f, 0.f, 1.f } },
        { "black to white at 0.5, before it", { { 0xffffffffu, 0.5f } }, 0.25f,
            { grey, grey, grey, 1.f } },
        { "at the stop", { { 0xffffffffu, 0.5f } }, 0.5f, { 1.f, 1.f, 1.f, 1.f } },
        { "after the last stop", { { 0xffffffffu, 0.5f } }, 0.75f, { 1.f, 1.f, 1.f, 1.f } },
        { "beyond 1", { { 0xffffffffu, 0.5f } }, 2.f, { 1.f, 1.f, 1.f, 1.f } },
        { "below 0", { { 0xffffffffu, 0.5f } }, -1.f, { 0.f, 0.f, 0.f, 1.f } },
        { "not a number", { { 0xffffffffu, 0.5f } }, TestNumbers::kNaN, { 0.f, 0.f, 0.f, 1.f } },
        { "between two elements", { { 0xff0000ffu, 0.25f }, { 0x0000ff00u, 0.75f } }, 0.5f,
            { 0.5f, 0.f, 0.5f, 0.5f } },
        { "between the head and the first element",
            { { 0xff0000ffu, 0.25f }, { 0x0000ff00u, 0.75f } }, 0.125f, { 0.5f, 0.f, 0.f, 1.f } },
        { "stops given out of order", { { 0x0000ffffu, 0.75f }, { 0xff0000ffu, 0.25f } }, 0.5f,
            { 0.5f, 0.f, 0.5f, 1.f } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            Ramp ramp(c.stops);
            BOOST_TEST(ramp.head->isGradient() == !c.stops.empty());
            KT_Colour result(0.3f, 0.3f, 0.3f, 0.3f);
            result.blend(ramp.head, c.position);
            BOOST_TEST(sameColour(result, c.expected), describe(result));
        }
    }

    // The stop in the middle of a grey ramp as a premultiplied pixel: 0.5 × 255 truncated.
    Ramp ramp({ { 0xffffffffu, 0.5f } });
    BOOST_TEST(ramp.head->pixelAt(0.25f) == 0xff7f7f7fu);
    BOOST_TEST(ramp.head->pixelAt(0.9f) == 0xffffffffu);
    KT_Colour unchanged(0.1f, 0.2f, 0.3f, 0.4f);
    unchanged.blend(nullptr, 0.5f);
    BOOST_TEST(sameColour(unchanged, { 0.1f, 0.2f, 0.3f, 0.4f }, 0.f));
}

BOOST_AUTO_TEST_CASE(elements_are_numbered_from_the_colour_itself)
{
    Ramp ramp({ { 0xff0000ffu, 0.25f }, { 0x00ff00ffu, 0.75f } });
    BOOST_TEST(ramp.head->getNumElements() == 3);
    BOOST_TEST(ramp.head->getElement(0) == ramp.head);
    BOOST_TEST(ramp.stop(1)->getName() == std::string("stop1"));
    BOOST_TEST(ramp.stop(2)->getName() == std::string("stop2"));
    for (int n : { 3, 5, -1 })
        BOOST_TEST(ramp.head->getElement(n) == nullptr, "element " << n);
    BOOST_TEST(ramp.stop(1)->isElement());
    BOOST_TEST(!ramp.head->isElement());

    KT_Colour plain;
    BOOST_TEST(!plain.isGradient());
    BOOST_TEST(plain.getNumElements() == 1);
    BOOST_TEST(plain.getElement(0) == &plain);
    BOOST_TEST(plain.getElement(1) == nullptr);
}

BOOST_AUTO_TEST_CASE(stops_must_be_new_colours_and_never_close_a_loop)
{
    ZarnTest::LogCountScope counting;
    Ramp ramp({ { 0xff0000ffu, 0.25f } });
    KT_GuiObject stranger(nullptr);
    KT_NamedColour* stop = ramp.stop(1);
    ZarnTest::LogCapture log;
    ramp.head->addChild(&stranger); // not a colour
    ramp.head->addElement(ramp.head); // itself
    stop->addElement(ramp.head); // its own parent
    ramp.head->addElement(stop); // linked already
    BOOST_TEST(ZarnTest::occurrences(log.text(), "takes only new colours as its stops") == 4u);
    BOOST_TEST(ramp.head->getNumElements() == 2);
    BOOST_TEST(stop->getFirstChild() == nullptr);
    BOOST_TEST(stranger.getParent() == nullptr);
}

BOOST_AUTO_TEST_CASE(hsv_form_round_trips_and_shifts_wrap)
{
    struct Case {
        Rgba rgb;
        float hue, saturation, value;
    };
    const Case cases[] = {
        { { 1.f, 0.f, 0.f, 1.f }, 0.f, 1.f, 1.f },
        { { 0.f, 1.f, 0.f, 1.f }, 120.f, 1.f, 1.f },
        { { 0.f, 0.f, 1.f, 1.f }, 240.f, 1.f, 1.f },
        { { 1.f, 0.f, 1.f, 1.f }, 300.f, 1.f, 1.f },
        { { 1.f, 0.5f, 0.f, 1.f }, 30.f, 1.f, 1.f },
        { { 1.f, 0.f, 0.5f, 1.f }, 330.f, 1.f, 1.f }, // negative sector wraps to below 360
        { { 0.2f, 0.4f, 0.4f, 1.f }, 180.f, 0.5f, 0.4f },
        { { 0.5f, 0.5f, 0.5f, 1.f }, 0.f, 0.f, 0.5f }, // a grey
        { { 0.f, 0.f, 0.f, 1.f }, 0.f, 0.f, 0.f },
    };
    for (const Case& c : cases) {
        KT_Colour colour(c.rgb.r, c.rgb.g, c.rgb.b, c.rgb.a);
        colour.setHSV(77.f, 0.7f, 0.7f); // stale values must not survive
        colour.computeHSV();
        BOOST_TEST_CONTEXT(describe(colour))
        {
            BOOST_TEST(colour.getHue() == c.hue, boost::test_tools::tolerance(1e-4f));
            BOOST_TEST(colour.getSaturation() == c.saturation, boost::test_tools::tolerance(1e-5f));
            BOOST_TEST(colour.getValue() == c.value, boost::test_tools::tolerance(1e-5f));
            colour.setRGBA(0.f, 0.f, 0.f, c.rgb.a);
            colour.applyHSV();
            BOOST_TEST(sameColour(colour, c.rgb), describe(colour));
        }
    }

    struct Shift {
        float hue, saturation, value, dh, ds, dv;
        float hueAfter, saturationAfter, valueAfter;
    };
    const Shift shifts[] = {
        { 350.f, 0.5f, 0.5f, 20.f, 0.f, 0.f, 10.f, 0.5f, 0.5f },
        { 10.f, 0.5f, 0.5f, -20.f, 0.f, 0.f, 350.f, 0.5f, 0.5f },
        { 100.f, 0.9f, 0.1f, 0.f, 0.2f, -0.5f, 100.f, 1.f, 0.f },
        { 100.f, 0.3f, 0.3f, 260.f, 0.f, 0.f, 0.f, 0.3f, 0.3f },
    };
    for (const Shift& s : shifts) {
        KT_Colour colour;
        colour.setHSV(s.hue, s.saturation, s.value);
        colour.shiftHSV(s.dh, s.ds, s.dv);
        BOOST_TEST(colour.getHue() == s.hueAfter, boost::test_tools::tolerance(1e-4f));
        BOOST_TEST(colour.getSaturation() == s.saturationAfter);
        BOOST_TEST(colour.getValue() == s.valueAfter);
    }

    // A hue of 360 counts as 0, a negative saturation as 0; the sector never leaves its range.
    KT_Colour colour(0.f, 0.f, 0.f, 1.f);
    colour.setHSV(360.f, 1.f, 1.f);
    colour.applyHSV();
    BOOST_TEST(sameColour(colour, { 1.f, 0.f, 0.f, 1.f }), describe(colour));
    colour.setHSV(120.f, -0.5f, 0.8f);
    colour.applyHSV();
    BOOST_TEST(sameColour(colour, { 0.8f, 0.8f, 0.8f, 1.f }), describe(colour));
    colour.setHSV(TestNumbers::kNaN, 1.f, 1.f);
    colour.applyHSV();
    BOOST_TEST(sameColour(colour, { 1.f, 0.f, 0.f, 1.f }), describe(colour));
}

BOOST_AUTO_TEST_CASE(tint_keeps_brightness_and_takes_hue_by_the_tints_alpha)
{
    struct Case {
        Rgba colour, tint, expected;
    };
    const float root3by2 = std::sqrt(0.75f);
    const Case cases[] = {
        { { 0.2f, 0.4f, 0.6f, 1.f }, { 1.f, 0.f, 0.f, 0.f }, { 0.2f, 0.4f, 0.6f, 1.f } },
        // Grey of length sqrt(0.75) takes pure blue of the same length.
        { { 0.5f, 0.5f, 0.5f, 1.f }, { 0.f, 0.f, 1.f, 1.f }, { 0.f, 0.f, root3by2, 1.f } },
        { { 0.5f, 0.5f, 0.5f, 0.3f }, { 0.f, 0.f, 1.f, 0.5f },
            { 0.25f, 0.25f, 0.25f + 0.5f * root3by2, 0.3f } },
        // A black tint has no direction: k is 1 × alpha, and the colour only darkens.
        { { 0.6f, 0.6f, 0.6f, 1.f }, { 0.f, 0.f, 0.f, 0.5f }, { 0.3f, 0.3f, 0.3f, 1.f } },
        // Bright white towards red: limited to 1.
        { { 1.f, 1.f, 1.f, 1.f }, { 1.f, 0.f, 0.f, 1.f }, { 1.f, 0.f, 0.f, 1.f } },
    };
    for (const Case& c : cases) {
        KT_Colour colour(c.colour.r, c.colour.g, c.colour.b, c.colour.a);
        colour.tint(KT_Colour(c.tint.r, c.tint.g, c.tint.b, c.tint.a));
        BOOST_TEST(sameColour(colour, c.expected), describe(colour));
    }
}

BOOST_AUTO_TEST_CASE(fading_and_transparency_cover_every_stop)
{
    Ramp ramp({ { 0xff0000ffu, 0.25f }, { 0x00ff00ffu, 0.5f }, { 0x0000ffffu, 0.75f } });
    auto* next = new KT_NamedColour(nullptr, "listed after", 0xffffffffu);
    ramp.head->appendSibling(next); // a later colour of the list, not a stop
    BOOST_TEST(!ramp.head->hasTransparency(false));

    // The last stop alone being transparent makes the gradient transparent.
    ramp.stop(3)->setRGBA(0.f, 0.f, 1.f, 0.5f);
    BOOST_TEST(ramp.head->hasTransparency(false));
    BOOST_TEST(!ramp.stop(1)->hasTransparency(false));
    BOOST_TEST(ramp.stop(1)->hasTransparency(true));
    ramp.stop(3)->setRGBA(0.f, 0.f, 1.f, 1.f);
    next->setRGBA(1.f, 1.f, 1.f, 0.2f);
    BOOST_TEST(!ramp.head->hasTransparency(false));
    BOOST_TEST(ramp.head->hasTransparency(true));

    // One call fades the gradient whole; the list's next colour is no stop and keeps its alpha.
    ramp.head->fadeAlpha(0.5f);
    for (int n = 0; n < 4; ++n)
        BOOST_TEST(ramp.stop(n)->getAlpha() == 0.5f, "stop " << n);
    BOOST_TEST(next->getAlpha() == 0.2f);
    // An element passes it on to the later stops only.
    ramp.stop(2)->fadeAlpha(0.5f);
    const float alphas[] = { 0.5f, 0.5f, 0.25f, 0.25f };
    for (int n = 0; n < 4; ++n)
        BOOST_TEST(ramp.stop(n)->getAlpha() == alphas[n], "stop " << n);
    KT_Colour plain(1.f, 1.f, 1.f, 0.8f);
    plain.fadeAlpha(0.5f);
    BOOST_TEST(plain.getAlpha() == 0.4f);
}

BOOST_AUTO_TEST_CASE(a_copy_is_a_free_gradient_of_copied_stops)
{
    KT_ViewMan viewMan(nullptr);
    auto* ramp = new KT_NamedColour(&viewMan, "GRADIENT");
    ramp->setRGBA(0.1f, 0.2f, 0.3f, 0.4f);
    ramp->setLocation(0.125f);
    auto* stop = new KT_NamedColour(&viewMan, "ramp stop", 0xff8000ffu);
    stop->setLocation(0.5f);
    ramp->addElement(stop);
    viewMan.addColour(ramp);

    const KT_NamedColour copy(*ramp);
    BOOST_TEST(copy.getName() == "Copy of " + std::string(ramp->getName()));
    BOOST_TEST(sameColour(copy, { 0.1f, 0.2f, 0.3f, 0.4f }, 0.f));
    BOOST_TEST(copy.getLocation() == 0.125f);
    BOOST_TEST(copy.getViewMan() == nullptr);
    BOOST_TEST((copy.getObjectFlags() & kObjColour) == 0);
    BOOST_TEST(copy.getNumElements() == 2);
    const auto* stopCopy = dynamic_cast<const KT_NamedColour*>(copy.getElement(1));
    BOOST_REQUIRE(stopCopy != nullptr);
    BOOST_TEST(stopCopy != stop);
    BOOST_TEST(stopCopy->getName() == std::string("Copy of ramp stop"));
    BOOST_TEST(stopCopy->isElement());
    BOOST_TEST(stopCopy->getLocation() == 0.5f);
    BOOST_TEST(stopCopy->getPacked() == 0xff8000ffu);
    // The list still finds the original stop, never the copy.
    BOOST_TEST(viewMan.findColour("ramp stop") == stop);
    BOOST_TEST(viewMan.findColour("Copy of ramp stop") == nullptr);
}

BOOST_AUTO_TEST_CASE(generated_names_count_every_construction)
{
    const int32_t first = KT_NamedColour::peekNameCounter();
    const KT_NamedColour unnamed(nullptr, nullptr, 0x112233ffu);
    const KT_NamedColour named(nullptr, "skin accent", 0x112233ffu);
    const KT_NamedColour emptyName(nullptr, "", 0x112233ffu);
    const KT_NamedColour gradient(nullptr, "GRADIENT");
    const KT_NamedColour plainHead(nullptr, nullptr);
    const KT_NamedColour namedHead(nullptr, "pane fill");
    const KT_Colour scratch(0x808080ffu); // a plain value does not count
    BOOST_TEST(KT_NamedColour::peekNameCounter() == first + 6);
    BOOST_TEST(scratch.getPacked() == 0x808080ffu);
    BOOST_TEST(unnamed.getName() == "Colour " + std::to_string(first));
    BOOST_TEST(named.getName() == std::string("skin accent"));
    BOOST_TEST(emptyName.getName() == "Colour " + std::to_string(first + 2));
    BOOST_TEST(gradient.getName() == "Gradient " + std::to_string(first + 3));
    BOOST_TEST(plainHead.getName() == "Colour " + std::to_string(first + 4));
    BOOST_TEST(namedHead.getName() == std::string("pane fill"));
    BOOST_TEST(sameColour(namedHead, { 0.f, 0.f, 0.f, 1.f }, 0.f));
    BOOST_TEST((named.getObjectFlags() & kObjColour) != 0);
}

BOOST_AUTO_TEST_CASE(names_that_would_not_read_back_are_refused)
{
    ZarnTest::LogCountScope counting;
    const char* refused[] = { "it's", "a=b", "half//way", "open/*", "two\nlines", "tab\there" };
    for (const char* name : refused) {
        ZarnTest::LogCapture log;
        const int32_t number = KT_NamedColour::peekNameCounter();
        KT_NamedColour made(nullptr, name, 0xffffffffu);
        BOOST_TEST(made.getName() == "Colour " + std::to_string(number), name);
        made.setName("kept name");
        made.setName(name);
        BOOST_TEST(made.getName() == std::string("kept name"), name);
        BOOST_TEST(
            ZarnTest::occurrences(log.text(), "refused, a skin line could not hold it") == 2u,
            name);
    }
    for (const char* name : { "trans white", "a/b", "ramp-1 *" }) {
        KT_NamedColour made(nullptr, name, 0xffffffffu);
        BOOST_TEST(made.getName() == std::string(name));
    }
}

BOOST_AUTO_TEST_CASE(written_lines_read_back_through_the_tokenizer)
{
    struct Case {
        const char* name;
        Rgba value;
        float location;
        bool element;
        const char* expected;
        uint32_t readRgba;
    };
    const Case cases[] = {
        { "accent", { 1.f, 0.5f, 0.f, 1.f }, 0.f, false, "\n\nCOLOUR name='accent' rgba='ff7f00ff'",
            0xff7f00ffu },
        { "low bytes", { 0.f, 0.f, 0.f, 1.f }, 0.f, false, "\n\nCOLOUR name='low bytes' rgba='ff'",
            0xffu },
        { "placed", { 0.f, 0.f, 1.f, 1.f }, 0.25f, false,
            "\n\nCOLOUR name='placed' rgba='ffff' location='0.250000'", 0xffffu },
        // Transparent black would read as "no colour": transparent white draws the same.
        { "clear", { 0.f, 0.f, 0.f, 0.f }, 0.f, false, "\n\nCOLOUR name='clear' rgba='ffffff00'",
            0xffffff00u },
        { "clear stop", { 0.f, 0.f, 0.f, 0.f }, 0.f, true,
            "\n\nCOL_ELEMENT name='clear stop' parent='holder' rgba='ffffff00' "
            "location='0.000000'",
            0xffffff00u },
        { "mid stop", { 1.f, 1.f, 1.f, 1.f }, 0.5f, true,
            "\n\nCOL_ELEMENT name='mid stop' parent='holder' rgba='ffffffff' location='0.500000'",
            0xffffffffu },
        { "thirty one characters of name!!", { 0.2f, 0.4f, 0.6f, 0.8f }, 1.f / 3.f, false,
            "\n\nCOLOUR name='thirty one characters of name!!' rgba='336699cc' "
            "location='0.333333'",
            0x336699ccu },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            KT_NamedColour holder(nullptr, "holder", 0xffu);
            auto* colour = new KT_NamedColour(nullptr, c.name, 0u);
            colour->setRGBA(c.value.r, c.value.g, c.value.b, c.value.a);
            colour->setLocation(c.location);
            if (c.element)
                holder.addElement(colour);
            std::string text;
            colour->writeScriptLines(text);
            if (!c.element)
                delete colour;
            BOOST_TEST(text == c.expected);

            const ReadBack back = readColourLine(text);
            BOOST_TEST(back.keyword == (c.element ? "COL_ELEMENT" : "COLOUR"));
            BOOST_TEST(back.name == c.name);
            BOOST_TEST(back.parent == (c.element ? "holder" : ""));
            BOOST_TEST(back.rgbaCount == 1);
            BOOST_TEST(back.rgba == c.readRgba);
            BOOST_TEST(back.locationCount == ((c.element || c.location != 0.f) ? 1 : 0));
            // "%f" keeps six decimals.
            BOOST_TEST(back.location == c.location, boost::test_tools::tolerance(2e-6f));

            // What the value read back writes again is the same line.
            KT_NamedColour holderAgain(nullptr, "holder", 0xffu);
            auto* again = new KT_NamedColour(nullptr, back.name.c_str(), back.rgba);
            again->setLocation(back.location);
            if (c.element)
                holderAgain.addElement(again);
            std::string rewritten;
            again->writeScriptLines(rewritten);
            if (!c.element)
                delete again;
            BOOST_TEST(rewritten == text);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_writers_broadcast_reaches_every_mutable_colour_and_stop)
{
    KT_ViewMan viewMan(nullptr);
    auto* system = new KT_NamedColour(&viewMan, "system grey", 0x7f7f7fffu);
    system->setObjectFlags(true, true, false);
    viewMan.addColour(system);
    auto* ramp = new KT_NamedColour(&viewMan, "skin ramp", 0x000000ffu);
    viewMan.addColour(ramp);
    auto* stop = new KT_NamedColour(&viewMan, "skin ramp end", 0xffffffffu);
    stop->setLocation(1.f);
    ramp->addElement(stop);
    viewMan.addColour(new KT_NamedColour(&viewMan, "skin text", 0xeeeeeeffu));

    BOOST_TEST(broadcastColourLines(viewMan)
        == "\n\nCOLOUR name='skin ramp' rgba='ff'"
           "\n\nCOL_ELEMENT name='skin ramp end' parent='skin ramp' rgba='ffffffff' "
           "location='1.000000'"
           "\n\nCOLOUR name='skin text' rgba='eeeeeeff'");

    // A colour the system made for itself writes nothing; neither does a message without file.
    viewMan.getObjectHost()->broadcast(
        nullptr, 0, KT_NamedColour::kMsgWriteScriptLines, 0, nullptr);
    ramp->setObjectFlags(true, true, false);
    BOOST_TEST(broadcastColourLines(viewMan) == "\n\nCOLOUR name='skin text' rgba='eeeeeeff'");
}

BOOST_AUTO_TEST_CASE(a_skins_colours_survive_the_reader_and_write_again_the_same)
{
    KT_ViewMan first(nullptr);
    auto* ramp = new KT_NamedColour(&first, "GRADIENT");
    first.addColour(ramp);
    const struct {
        const char* name;
        uint32_t rgba;
        float location;
    } stops[] = { { "ramp middle", 0x80402010u, 0.4f }, { "ramp clear", 0u, 1.f } };
    for (const auto& s : stops) {
        auto* stop = new KT_NamedColour(&first, s.name, s.rgba);
        stop->setLocation(s.location);
        ramp->addElement(stop);
    }
    first.addColour(new KT_NamedColour(&first, "invisible ink", 0u));
    auto* placed = new KT_NamedColour(&first, "placed blue", 0x0000ffffu);
    placed->setLocation(0.75f);
    first.addColour(placed);
    const std::string skin = broadcastColourLines(first);

    KT_ViewMan second(nullptr);
    second.skin().parseSetupScript(skin.c_str(), int32_t(skin.size()), true);
    BOOST_TEST(broadcastColourLines(second) == skin);

    // Colours of RGBA 0 come back (as transparent white), and the gradient keeps its stops.
    const KT_NamedColour* ink = second.findColour("invisible ink");
    BOOST_REQUIRE(ink != nullptr);
    BOOST_TEST(ink->getAlpha() == 0.f);
    const KT_NamedColour* readRamp = second.findColour(ramp->getName());
    BOOST_REQUIRE(readRamp != nullptr);
    BOOST_TEST(readRamp->getNumElements() == 3);
    KT_Colour middle;
    middle.blend(readRamp, 0.2f);
    KT_Colour expected;
    expected.blend(ramp, 0.2f);
    BOOST_TEST(sameColour(middle,
        { expected.getRed(), expected.getGreen(), expected.getBlue(), expected.getAlpha() }));
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace skin_colours_tests
