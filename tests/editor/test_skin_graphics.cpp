// Skin graphics: names (generated, refused, from file names, film-strip suffixes), children that
// must be graphics, frames kept in name order, the frame a film strip draws for a value, use
// counts, the GRAPHIC and GR_PROPERTY lines and their reading back, the messages of the skin
// writer and the image passes, and the view manager's graphic list.

#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "KT_View/KT_ScriptLine.h"
#include "KantilFrame/Objects/KT_Object.h"
#include "tests/support/TestLog.h"
#include "tests/support/TestNumbers.h"

#include <boost/test/unit_test.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace skin_graphics_tests {

struct DrawCall {
    std::string frame;
    float value;
    float rotation;
    float opacity;
};

/** A frame that records how it is drawn. */
class RecordingFrame : public KT_Graphic {
public:
    RecordingFrame(const char* name, std::vector<DrawCall>* calls)
        : KT_Graphic(nullptr, 0)
        , mCalls(calls)
    {
        setName(name);
        setWidth(40.f);
        setHeight(30.f);
    }
    void draw(KT_Context* context, const KT_Rect& rect, float value, float rotation, float opacity,
        KT_Colour* colourA, KT_Colour* colourB) override
    {
        mCalls->push_back({ getName(), value, rotation, opacity });
    }

private:
    std::vector<DrawCall>* mCalls;
};

/** A graphic of its own type with one property of each kind; values agree with the defaults. */
class DialShape : public KT_Graphic {
public:
    static constexpr KT_ChoiceName kStyles[] = { "flat", "raised", "sunken", "" };

    explicit DialShape(KT_ViewMan* viewMan = nullptr, int32_t themeId = 0)
        : KT_Graphic(viewMan, themeId)
    {
    }
    const char* getTypeName() const override { return "dial"; }
    void draw(KT_Context* context, const KT_Rect& rect, float value, float rotation, float opacity,
        KT_Colour* colourA, KT_Colour* colourB) override
    {
    }
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override
    {
        array[0] = KT_PropertyDescriptor::makeFloat("depth", &depth, 0.f, 10.f, 0.5f, 0.01f);
        array[1] = KT_PropertyDescriptor::makeFloat("fine", &fine, 0.f, 1.f, 0.f, 0.001f);
        array[2] = KT_PropertyDescriptor::makeInt("style", &style, 0.f, 2.f, 1.f, kStyles);
        array[3] = KT_PropertyDescriptor::makeInt("ticks", &ticks, 0.f, 100.f, 11.f);
        array[4] = KT_PropertyDescriptor::makeBool("shadow", &shadow, 1.f);
        return 5;
    }

    float depth = 0.5f;
    float fine = 0.f;
    int32_t style = 1;
    int32_t ticks = 11;
    bool shadow = true;
};

/** A PNG graphic whose image "loads": counts the loads, may fail them. */
class LoadingPng : public KT_PngGraphic {
public:
    LoadingPng(KT_ViewMan* viewMan, const char* fileName, bool fails = false)
        : KT_PngGraphic(viewMan, fileName, 0)
        , mFails(fails)
    {
    }
    bool isLoaded() const override { return mLoaded; }
    bool loadImage() override
    {
        ++loads;
        mLoaded = !mFails;
        return mLoaded;
    }
    int loads = 0;

private:
    bool mFails;
    bool mLoaded = false;
};

/** Counts the messages of one code that reach the controls. */
class ControlEar : public KT_Object {
public:
    explicit ControlEar(int32_t code)
        : mCode(code)
    {
        mFlags = kObjControl;
    }
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override
    {
        heard += code == mCode ? 1 : 0;
    }
    int heard = 0;

private:
    int32_t mCode;
};

/** A film strip of `frames` recording frames named "f00", "f01", ... (owned by the strip). */
KT_MultiFrameGraphic* filmStrip(const char* name, int frames, std::vector<DrawCall>* calls)
{
    auto* strip = new KT_MultiFrameGraphic(nullptr, 0);
    strip->setName(name);
    for (int i = frames - 1; i >= 0; --i) { // added backwards: the strip sorts them
        char frameName[16];
        std::snprintf(frameName, sizeof(frameName), "f%02d", i);
        strip->addChild(new RecordingFrame(frameName, calls));
    }
    return strip;
}

std::string childNames(const KT_Tree* parent)
{
    std::string names;
    for (const KT_Tree* child = parent->getFirstChild(); child != nullptr;
         child = child->getNextSibling())
        names += std::string(names.empty() ? "" : " ") + child->getName();
    return names;
}

/** What one broadcast of `code` with a memory file makes the view's objects write. */
std::string broadcastGraphicLines(KT_ViewMan& viewMan, int32_t code)
{
    char* buffer = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&buffer, &size);
    BOOST_REQUIRE(file != nullptr);
    viewMan.getObjectHost()->broadcast(nullptr, 0, code, 0, file);
    std::fclose(file);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

std::string graphicLines(KT_Graphic& graphic)
{
    std::string text;
    graphic.writeScriptLines(text);
    return text;
}

/**
 * Reads written GRAPHIC and GR_PROPERTY lines back through the script tokenizer: each GRAPHIC
 * line names its graphic, path and type (checked against `graphics`), each GR_PROPERTY line goes
 * to `setProperty` of the graphic it names.
 */
void readGraphicLines(const std::string& text, const std::map<std::string, KT_Graphic*>& graphics)
{
    const int32_t length = int32_t(text.size());
    int32_t position = 0;
    KT_ScriptLine line;
    while (position < length) {
        readScriptLine(position, text.c_str(), length, line);
        const char* keyword = line.token(0);
        if (keyword == nullptr || keyword[0] == '\0')
            continue;
        int32_t count = 0;
        if (std::strcmp(keyword, "GRAPHIC") == 0) {
            const std::string name = getScriptAttribute(line, 7, &count);
            const auto found = graphics.find(name);
            BOOST_REQUIRE(found != graphics.end());
            getScriptAttribute(line, 8, &count);
            BOOST_TEST(line.integers[0] == found->second->getPathIndex());
            BOOST_TEST(
                getScriptAttribute(line, 9, &count) == std::string(found->second->getTypeName()));
            continue;
        }
        BOOST_REQUIRE(std::strcmp(keyword, "GR_PROPERTY") == 0);
        const std::string graphic = getScriptAttribute(line, 15, &count);
        const std::string name = getScriptAttribute(line, 16, &count);
        getScriptAttribute(line, 17, &count);
        const int32_t id = line.integers[0];
        const char* value = getScriptAttribute(line, 18, &count);
        BOOST_REQUIRE(value != nullptr);
        const auto found = graphics.find(graphic);
        BOOST_REQUIRE(found != graphics.end());
        found->second->setProperty(name.c_str(), id, value);
    }
}

BOOST_AUTO_TEST_SUITE(SkinGraphics)

BOOST_AUTO_TEST_CASE(a_film_strip_draws_the_frames_its_value_picks)
{
    struct Expected {
        const char* frame;
        float value, rotation, opacity;
    };
    struct Case {
        const char* what;
        const char* name;
        int frames;
        float ledValue;
        float value;
        std::vector<Expected> draws;
    };
    const Case cases[] = {
        { "halfway: exactly frame 15, frame 16 faded out", "knob_rot300", 31, 0.f, 0.5f,
            { { "f15", 0.5f, 0.f, 1.f }, { "f16", 0.5f, 10.f, 0.f } } },
        { "between frames: both turned to the exact angle", "knob_rot300", 31, 0.f, 0.51f,
            { { "f15", 0.51f, -3.f, 1.f }, { "f16", 0.51f, 7.f, 0.3f } } },
        { "0: the first frame alone", "knob_rot300", 31, 0.f, 0.f, { { "f00", 0.f, 0.f, 1.f } } },
        { "1: the last frame alone", "knob_rot300", 31, 0.f, 1.f, { { "f30", 0.f, 0.f, 1.f } } },
        { "a plain strip rounds to the nearest frame", "fader", 5, 0.f, 0.6f,
            { { "f02", 0.f, 0.f, 1.f } } },
        { "a plain strip just past a half", "fader", 5, 0.f, 0.63f, { { "f03", 0.f, 0.f, 1.f } } },
        { "LED at 1 with two frames: the second only", "lamp_LED", 2, 1.f, 0.8f,
            { { "f01", 1.f, 0.f, 0.8f } } },
        { "LED between frames cross-fades", "lamp_LED", 3, 0.25f, 1.f,
            { { "f00", 1.f, 0.f, 1.f }, { "f01", 1.f, 0.f, 0.5f } } },
        { "a single frame with rotation draws it plainly", "knob_rot300", 1, 0.f, 0.4f,
            { { "f00", 0.f, 0.f, 1.f } } },
        { "past the strip: nothing", "fader", 5, 0.f, 2.f, {} },
        { "not a number: nothing", "knob_rot300", 31, 0.f, TestNumbers::kNaN, {} },
        { "no frames: nothing", "fader", 0, 0.f, 0.5f, {} },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            std::vector<DrawCall> calls;
            KT_MultiFrameGraphic* strip = filmStrip(c.name, c.frames, &calls);
            strip->setDisplayValue(c.ledValue);
            strip->draw(
                nullptr, KT_Rect { 0.f, 0.f, 40.f, 30.f }, c.value, 0.f, 1.f, nullptr, nullptr);
            BOOST_TEST_REQUIRE(calls.size() == c.draws.size());
            for (size_t i = 0; i < calls.size(); ++i) {
                BOOST_TEST(calls[i].frame == c.draws[i].frame);
                BOOST_TEST(calls[i].value == c.draws[i].value, boost::test_tools::tolerance(1e-5f));
                BOOST_TEST(calls[i].rotation + 100.f == c.draws[i].rotation + 100.f,
                    boost::test_tools::tolerance(1e-5f));
                BOOST_TEST(calls[i].opacity + 1.f == c.draws[i].opacity + 1.f,
                    boost::test_tools::tolerance(1e-5f));
            }
            delete strip;
        }
    }
}

BOOST_AUTO_TEST_CASE(names_give_the_strip_its_rotation_and_led_mark)
{
    struct Case {
        const char* name;
        float rotation;
        bool led;
    };
    const Case cases[] = {
        { "knob_rot300", 300.f, false },
        { "pan_rot-90_big", -90.f, false },
        { "knob_rot0", 0.f, false },
        { "knob_rotx", 0.f, false },
        { "knob", 0.f, false },
        { "lamp_LED", 0.f, true },
        { "lamp_LED_rot45", 45.f, true },
        { "lamp_led", 0.f, false },
    };
    for (const Case& c : cases) {
        KT_MultiFrameGraphic strip(nullptr, 0);
        strip.setName("meter_rot120_LED");
        strip.setName(c.name); // a new name replaces what the old one set
        BOOST_TEST(strip.getRotation() == c.rotation, c.name);
        BOOST_TEST(strip.isLed() == c.led, c.name);
    }
    // A refused name changes nothing.
    ZarnTest::LogCountScope counting;
    KT_MultiFrameGraphic strip(nullptr, 0);
    strip.setName("knob_rot300");
    strip.setName("knob_rot90 'x'");
    BOOST_TEST(strip.getName() == std::string("knob_rot300"));
    BOOST_TEST(strip.getRotation() == 300.f);
}

BOOST_AUTO_TEST_CASE(frames_are_kept_in_name_order_and_only_graphics_join)
{
    ZarnTest::LogCountScope counting;
    std::vector<DrawCall> calls;
    KT_MultiFrameGraphic strip(nullptr, 0);
    char name[32];
    strip.getFrameName(0, name, sizeof(name));
    BOOST_TEST(name == std::string(""));

    for (const char* frame : { "b", "a", "c", "b", "0" })
        strip.addChild(new RecordingFrame(frame, &calls));
    BOOST_TEST(childNames(&strip) == "0 a b b c");
    BOOST_TEST(strip.getFrameCount() == 5);
    for (const KT_Tree* child = strip.getFirstChild(); child != nullptr;
         child = child->getNextSibling())
        BOOST_TEST(child->getParent() == &strip);
    BOOST_TEST(strip.getFirstChild()->getPrevSibling() == nullptr);

    BOOST_TEST(strip.getFrameIndex("c") == 4);
    BOOST_TEST(strip.getFrameIndex("0") == 0);
    BOOST_TEST(strip.getFrameIndex("zz") == -1);
    struct NameCase {
        int index;
        const char* name;
    };
    for (const NameCase& c :
        { NameCase { 1, "a" }, NameCase { 4, "c" }, NameCase { 9, "c" }, NameCase { -3, "0" } }) {
        strip.getFrameName(c.index, name, sizeof(name));
        BOOST_TEST(name == std::string(c.name), "frame " << c.index);
    }
    char tiny[2];
    strip.getFrameName(1, tiny, sizeof(tiny));
    BOOST_TEST(tiny == std::string("a"));

    ZarnTest::LogCapture log;
    KT_GuiObject stranger(nullptr);
    strip.addChild(&stranger);
    KT_Graphic* linked = strip.getFrame(2);
    strip.addChild(linked); // a frame of the strip already
    strip.addChild(&strip); // itself
    BOOST_TEST(ZarnTest::occurrences(log.text(),
                   "TROUBLE in KT_Graphic::add! you can only add KT_Graphics as children of "
                   "KT_Graphic.. right? call will be ignored")
        == 3u);
    BOOST_TEST(strip.getFrameCount() == 5);
    BOOST_TEST(childNames(&strip) == "0 a b b c");

    // The plain graphic takes graphics in the order they come.
    DialShape composite;
    composite.addChild(new RecordingFrame("zeta", &calls));
    composite.addChild(new RecordingFrame("alpha", &calls));
    composite.addChild(&stranger);
    BOOST_TEST(childNames(&composite) == "zeta alpha");
}

BOOST_AUTO_TEST_CASE(first_use_reaches_the_frames_and_sizes_the_strip)
{
    std::vector<DrawCall> calls;
    KT_MultiFrameGraphic* strip = filmStrip("knob_rot300", 3, &calls);
    BOOST_TEST(strip->getWidth() == 256.f);
    strip->use();
    strip->use();
    BOOST_TEST(strip->getUseCount() == 2);
    for (int i = 0; i < 3; ++i)
        BOOST_TEST(strip->getFrame(i)->getUseCount() == 1, "frame " << i);
    BOOST_TEST(strip->getWidth() == 40.f);
    BOOST_TEST(strip->getHeight() == 30.f);
    delete strip;
}

BOOST_AUTO_TEST_CASE(png_graphics_are_named_by_their_file)
{
    const std::string thirty(26, 'w');
    struct Case {
        std::string file;
        std::string name; // empty: "png %d"
    };
    const Case cases[] = {
        { "background.png", "background" }, { thirty + ".png", thirty }, { thirty + "x.png", "" },
        { std::string(36, 'k') + ".png", "" }, { "x.png", "x" }, { "abc", "abc" },
        { "logo'.png", "" }, // refused: keeps the generated name
    };
    ZarnTest::LogCountScope counting;
    for (const Case& c : cases) {
        const int32_t number = KT_Graphic::peekNameCounter();
        KT_PngGraphic png(nullptr, c.file.c_str(), 0);
        BOOST_TEST(png.getFileName() == c.file);
        BOOST_TEST(png.getSourceType() == 1);
        BOOST_TEST(png.getFrameCount() == 1);
        BOOST_TEST(std::string(png.getTypeName()) == "png");
        if (c.name.empty()) {
            const std::string generated = c.file.size() > 30 ? "png " : "Shape ";
            const int32_t used = c.file.size() > 30 ? number + 1 : number;
            BOOST_TEST(png.getName() == generated + std::to_string(used), c.file);
        } else {
            BOOST_TEST(png.getName() == c.name, c.file);
        }
    }

    const std::string fits(254, 'p');
    const std::string tooLong(255, 'p');
    BOOST_TEST(KT_PngGraphic::fileNameFits(fits.c_str()));
    BOOST_TEST(!KT_PngGraphic::fileNameFits(tooLong.c_str()));
    BOOST_TEST(!KT_PngGraphic::fileNameFits(nullptr));
    KT_PngGraphic longest(nullptr, fits.c_str(), 0);
    BOOST_TEST(longest.getFileName() == fits);
    const auto fileNameAssertion = [](const char* message) {
        return std::string(message).find(": \"strlen(pngFileName) < sizeof(fileName) - 1\"")
            != std::string::npos;
    };
    BOOST_CHECK_EXCEPTION(
        KT_PngGraphic(nullptr, tooLong.c_str(), 0), const char*, fileNameAssertion);
}

BOOST_AUTO_TEST_CASE(a_png_without_pixels_draws_nothing_and_says_so_once)
{
    ZarnTest::LogCountScope counting;
    ZarnTest::LogCapture log;
    KT_PngGraphic png(nullptr, "panel.png", 0);
    for (int i = 0; i < 3; ++i)
        png.drawDefault(nullptr, KT_Rect { 0.f, 0.f, 10.f, 10.f });
    BOOST_TEST(ZarnTest::occurrences(log.text(), "panel (panel.png) has no pixels") == 1u);
    BOOST_TEST(!png.isLoaded());

    auto* second = new KT_PngGraphic(nullptr, "knob.png", 0);
    png.appendSibling(second);
    png.appendSibling(new DialShape);
    auto* third = new KT_PngGraphic(nullptr, "knob.png", 0);
    png.appendSibling(third);
    BOOST_TEST(png.findByFileName("knob.png") == second);
    BOOST_TEST(third->findByFileName("knob.png") == third);
    BOOST_TEST(png.findByFileName("panel.png") == &png);
    BOOST_TEST(png.findByFileName("none.png") == nullptr);
}

BOOST_AUTO_TEST_CASE(graphic_names_that_would_not_read_back_are_refused)
{
    ZarnTest::LogCountScope counting;
    for (const char* name : { "it's", "a=b", "x//y", "", "a\rb" }) {
        ZarnTest::LogCapture log;
        DialShape shape;
        const std::string generated = shape.getName();
        shape.setName(name);
        BOOST_TEST(shape.getName() == generated, name);
        BOOST_TEST(log.contains("refused, a skin line could not hold it"), name);
    }
    const int32_t number = KT_Graphic::peekNameCounter();
    DialShape shape;
    BOOST_TEST(shape.getName() == "Shape " + std::to_string(number));
    BOOST_TEST(KT_Graphic::peekNameCounter() == number + 1);
    shape.setName("dial / big");
    BOOST_TEST(shape.getName() == std::string("dial / big"));
}

BOOST_AUTO_TEST_CASE(defaults_write_the_head_and_three_lines_only)
{
    DialShape shape;
    shape.setName("dial");
    shape.setPathIndex(3);
    BOOST_TEST(graphicLines(shape)
        == "\n\nGRAPHIC name='dial' path='3' type='dial'"
           "\nGR_PROPERTY graphic='dial' name='width' id='0' value='256.00'"
           "\nGR_PROPERTY graphic='dial' name='height' id='0' value='256.00'"
           "\nGR_PROPERTY graphic='dial' name='scalable' id='0' value='yes'");

    shape.setWidth(12.345f);
    shape.setScalable(false);
    shape.depth = 2.f;
    shape.fine = 0.25f;
    shape.style = 2;
    shape.ticks = 7;
    shape.shadow = false;
    BOOST_TEST(graphicLines(shape)
        == "\n\nGRAPHIC name='dial' path='3' type='dial'"
           "\nGR_PROPERTY graphic='dial' name='width' id='0' value='12.35'"
           "\nGR_PROPERTY graphic='dial' name='height' id='0' value='256.00'"
           "\nGR_PROPERTY graphic='dial' name='scalable' id='0' value='no'"
           "\nGR_PROPERTY graphic='dial' name='depth' id='0' value='2.00'"
           "\nGR_PROPERTY graphic='dial' name='fine' id='0' value='0.25000'"
           "\nGR_PROPERTY graphic='dial' name='style' id='0' value='sunken'"
           "\nGR_PROPERTY graphic='dial' name='ticks' id='0' value='7'"
           "\nGR_PROPERTY graphic='dial' name='shadow' id='0' value='NO'");
}

BOOST_AUTO_TEST_CASE(written_lines_read_back_into_an_equal_graphic)
{
    struct Case {
        const char* what;
        float width, height;
        bool scalable;
        float depth, fine;
        int32_t style, ticks;
        bool shadow;
    };
    const Case cases[] = {
        { "defaults", 256.f, 256.f, true, 0.5f, 0.f, 1, 11, true },
        { "all changed", 12.25f, 7.5f, false, 9.75f, 0.125f, 0, 0, false },
        { "fine steps keep five decimals", 1.f, 2.f, true, 0.5f, 0.00025f, 2, 100, true },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            DialShape source;
            source.setName("source dial");
            source.setPathIndex(2);
            source.setWidth(c.width);
            source.setHeight(c.height);
            source.setScalable(c.scalable);
            source.depth = c.depth;
            source.fine = c.fine;
            source.style = c.style;
            source.ticks = c.ticks;
            source.shadow = c.shadow;
            const std::string text = graphicLines(source);

            DialShape target;
            target.setName("source dial");
            target.setPathIndex(2);
            readGraphicLines(text, { { "source dial", &target } });
            BOOST_TEST(graphicLines(target) == text);
            BOOST_TEST(target.getWidth() == c.width);
            BOOST_TEST(target.isScalable() == c.scalable);
            BOOST_TEST(target.fine == c.fine);
            BOOST_TEST(target.style == c.style);
            BOOST_TEST(target.shadow == c.shadow);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_script_reader_gives_written_properties_back)
{
    KT_ViewMan first(nullptr);
    auto* dial = new DialShape(&first);
    dial->setName("big dial");
    dial->setPathIndex(4);
    dial->setHeight(64.f);
    dial->fine = 0.0125f;
    dial->style = 0;
    dial->shadow = false;
    first.graphics().add(dial);
    const std::string skin = broadcastGraphicLines(first, KT_Graphic::kMsgWriteScriptLines);

    // The reader makes no graphic of this type: it finds the one of that name and sets it.
    KT_ViewMan second(nullptr);
    auto* target = new DialShape(&second);
    target->setName("big dial");
    target->setPathIndex(4);
    second.graphics().add(target);
    second.skin().parseSetupScript(skin.c_str(), int32_t(skin.size()), true);
    BOOST_TEST(broadcastGraphicLines(second, KT_Graphic::kMsgWriteScriptLines) == skin);
    BOOST_TEST(target->fine == 0.0125f);
    BOOST_TEST(target->style == 0);
}

BOOST_AUTO_TEST_CASE(property_texts_are_read_as_the_lines_mean_them)
{
    struct Case {
        const char* name;
        const char* value;
        int32_t style;
        bool shadow;
        bool scalable;
    };
    const Case cases[] = {
        { "style", "raised", 1, true, true },
        { "style", "sunken", 2, true, true },
        { "style", "2", 2, true, true }, // a number within the range, as written beyond a list
        { "style", "wobbly", 1, true, true }, // not a choice: the default
        { "style", "7", 1, true, true }, // out of range: the default
        { "shadow", "NO", 0, false, true },
        { "shadow", "yes", 0, false, true }, // only "YES" is true for a property
        { "shadow", "YES", 0, true, true },
        { "scalable", "no", 0, true, false },
        { "scalable", "YES", 0, true, false }, // only "yes" is true for scalable
        { "scalable", "yes", 0, true, true },
        { "no such property", "1", 0, true, true },
    };
    for (const Case& c : cases) {
        DialShape shape;
        shape.style = 0;
        shape.setProperty(c.name, 0, c.value);
        BOOST_TEST_CONTEXT(c.name << " = " << c.value)
        {
            BOOST_TEST(shape.style == c.style);
            BOOST_TEST(shape.shadow == c.shadow);
            BOOST_TEST(shape.isScalable() == c.scalable);
            BOOST_TEST(shape.getWidth() == 256.f);
        }
    }
    DialShape shape;
    shape.setProperty("width", 0, "abc"); // not a number: unchanged
    shape.setProperty("height", 0, "17.5");
    BOOST_TEST(shape.getWidth() == 256.f);
    BOOST_TEST(shape.getHeight() == 17.5f);
}

BOOST_AUTO_TEST_CASE(the_writers_broadcast_and_the_image_passes)
{
    ZarnTest::LogCountScope counting;
    KT_ViewMan viewMan(nullptr);
    auto* system = new DialShape(&viewMan);
    system->setName("system dial");
    system->setObjectFlags(false, true, false);
    viewMan.graphics().add(system);
    auto* skin = new DialShape(&viewMan);
    skin->setName("skin dial");
    viewMan.graphics().add(skin);
    auto* unusedPng = new KT_PngGraphic(&viewMan, "unused.png", 0);
    viewMan.graphics().add(unusedPng);
    auto* usedPng = new KT_PngGraphic(&viewMan, "used.png", 0);
    usedPng->use();
    viewMan.graphics().add(usedPng);
    auto* strip = new KT_MultiFrameGraphic(&viewMan, 0);
    strip->setName("unused_rot90");
    viewMan.graphics().add(strip);

    BOOST_TEST(broadcastGraphicLines(viewMan, KT_Graphic::kMsgWriteScriptLines)
        == "\n\nGRAPHIC name='skin dial' path='0' type='dial'"
           "\nGR_PROPERTY graphic='skin dial' name='width' id='0' value='256.00'"
           "\nGR_PROPERTY graphic='skin dial' name='height' id='0' value='256.00'"
           "\nGR_PROPERTY graphic='skin dial' name='scalable' id='0' value='yes'"
           "\n\nGRAPHIC name='used' path='0' type='png' filename='used.png'"
           "\nGR_PROPERTY graphic='used' name='width' id='0' value='256.00'"
           "\nGR_PROPERTY graphic='used' name='height' id='0' value='256.00'"
           "\nGR_PROPERTY graphic='used' name='scalable' id='0' value='yes'");
    BOOST_TEST(broadcastGraphicLines(viewMan, KT_Graphic::kMsgWriteExtraLines).empty());

    // Image passes: used images that are not loaded, at most ten a pass; a failed load waits
    // for the next reload.
    std::vector<LoadingPng*> images;
    for (int i = 0; i < 12; ++i) {
        const std::string file = "image" + std::to_string(i) + ".png";
        images.push_back(new LoadingPng(&viewMan, file.c_str(), i == 0));
        if (i != 11)
            images.back()->use();
        viewMan.graphics().add(images.back());
    }
    int32_t counter = 0;
    viewMan.getObjectHost()->broadcast(nullptr, 0, KT_Graphic::kMsgLoadImages, 0, &counter);
    // usedPng (no decoder) takes the first place; images 0 to 8 the other nine.
    BOOST_TEST(counter == 10);
    BOOST_TEST(usedPng->hasLoadFailed());
    for (int i = 0; i < 12; ++i)
        BOOST_TEST(images[i]->loads == (i < 9 ? 1 : 0), "image " << i);
    counter = 0;
    viewMan.getObjectHost()->broadcast(nullptr, 0, KT_Graphic::kMsgLoadImages, 0, &counter);
    BOOST_TEST(counter == 2); // images 9 and 10; failed ones and loaded ones are left alone
    for (int i = 0; i < 12; ++i)
        BOOST_TEST(images[i]->loads == (i < 11 ? 1 : 0), "image " << i);

    BOOST_TEST(viewMan.graphics().reloadImages());
    BOOST_TEST(!usedPng->hasLoadFailed());
    counter = 0;
    viewMan.getObjectHost()->broadcast(nullptr, 0, KT_Graphic::kMsgLoadImages, 0, &counter);
    BOOST_TEST(counter == 2); // usedPng and image 0 try again
    BOOST_TEST(images[0]->loads == 2);
}

BOOST_AUTO_TEST_CASE(the_view_finds_graphics_by_theme_then_common)
{
    KT_ViewMan viewMan(nullptr);
    BOOST_TEST(viewMan.graphics().getHead() == nullptr);
    BOOST_TEST(viewMan.findGraphic("knob") == nullptr);
    BOOST_TEST(!viewMan.graphics().reloadImages());

    auto* common = new DialShape(&viewMan, 0);
    common->setName("knob");
    auto* themed = new DialShape(&viewMan, 2);
    themed->setName("knob");
    auto* onlyCommon = new DialShape(&viewMan, 0);
    onlyCommon->setName("panel");
    std::vector<DrawCall> calls;
    auto* strip = new KT_MultiFrameGraphic(&viewMan, 0);
    strip->setName("meter");
    strip->addChild(new RecordingFrame("meter frame", &calls)); // theme 0
    viewMan.graphics().add(common);
    viewMan.graphics().add(themed);
    viewMan.graphics().add(onlyCommon);
    viewMan.graphics().add(strip);
    viewMan.graphics().add(nullptr);
    {
        ZarnTest::LogCountScope counting;
        ZarnTest::LogCapture log;
        viewMan.graphics().add(themed); // listed already
        viewMan.graphics().add(common);
        BOOST_TEST(ZarnTest::occurrences(log.text(), "is linked already; call ignored") == 2u);
    }

    BOOST_TEST(viewMan.graphics().getHead() == common);
    int listed = 0;
    for (KT_Tree* node = viewMan.graphics().getHead(); node != nullptr; node = node->getNextSibling())
        ++listed;
    BOOST_TEST(listed == 4);
    BOOST_TEST(common->getHost() == viewMan.getObjectHost());
    BOOST_TEST(strip->getFirstChild()->getHost() == viewMan.getObjectHost());

    struct Case {
        int32_t theme;
        const char* name;
        KT_Graphic* expected;
    };
    const Case cases[] = {
        { 0, "knob", common },
        { 2, "knob", themed },
        { 2, "panel", onlyCommon },
        { 3, "knob", common },
        { 0, "meter frame", strip->getFrame(0) },
        { 2, "missing", nullptr },
        { 0, "kn", nullptr },
    };
    for (const Case& c : cases) {
        viewMan.graphics().setCurrentTheme(c.theme);
        BOOST_TEST(viewMan.findGraphic(c.name) == c.expected, c.name << " in theme " << c.theme);
    }
    BOOST_TEST(viewMan.graphics().findInList("knob", 2) == themed);
    BOOST_TEST(viewMan.graphics().findInList("panel", 2) == nullptr);
    BOOST_TEST(viewMan.findGraphic(nullptr) == nullptr);
}

BOOST_AUTO_TEST_CASE(the_led_value_reaches_led_strips_along_the_list)
{
    KT_ViewMan viewMan(nullptr);
    auto* dial = new DialShape(&viewMan);
    auto* lamp = new KT_MultiFrameGraphic(&viewMan, 0);
    lamp->setName("lamp_LED");
    auto* knob = new KT_MultiFrameGraphic(&viewMan, 0);
    knob->setName("knob_rot300");
    viewMan.graphics().add(dial);
    viewMan.graphics().add(lamp);
    viewMan.graphics().add(knob);
    ControlEar ear(KT_Graphic::kMsgLedChanged);
    ear.setHost(viewMan.getObjectHost());

    // The view interface hands the LED parameter to the view manager, which passes it on.
    viewMan.setLedValue(0.7f);
    BOOST_TEST(lamp->getLedValue() == 0.7f);
    BOOST_TEST(knob->getLedValue() == 0.f);
    BOOST_TEST(ear.heard == 1);
    ear.setHost(nullptr);
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace skin_graphics_tests
