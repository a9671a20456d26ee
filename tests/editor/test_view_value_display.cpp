// The value read-out: fixed decimal places held to 0..10 and written into a bounded text,
// polling that redraws only on a change (always for a value that is not a number), the film
// strip frame for the value, and a free display that draws its body only.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Text/KT_View_ValueDisplay.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "tests/editor/ControlTestRig.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kValueDisplayTestLayers = 0xFFFFFFFFu;

/** A read-out that counts its redraws. */
class CountingValueDisplay : public KT_View_ValueDisplay {
public:
    using KT_View_ValueDisplay::KT_View_ValueDisplay;
    void redrawSelf() override
    {
        ++redraws;
        KT_View_ValueDisplay::redrawSelf();
    }
    int redraws = 0;
};

/** A module "VCA1" with "Pan" 0..1 at 0.25 and "Steps" 0..10 at 3; an editor in play mode with
 *  one read-out at (20, 20, 64, 12). */
struct ValueDisplayTestEditor {
    ValueDisplayTestEditor()
    {
        const int32_t module = audio.addModule("VCA1", "Amp");
        pan = audio.add(module, "Pan", "Pan", KT_PARAM_CONTINUOUS, 0.f, 1.f, 0.25f);
        steps = audio.add(module, "Steps", "Steps", KT_PARAM_CONTINUOUS, 0.f, 10.f, 3.f);
        view.initializeConnections(&viewMan);
        viewMan.setEditorSize(200.f, 100.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, kValueDisplayTestLayers, false);
        display = new CountingValueDisplay(&viewMan, { 20.f, 20.f, 64.f, 12.f });
        viewMan.getRootPane()->addChildControl(display, kValueDisplayTestLayers, false);
        viewMan.getEditRoot()->setEditFlag(false);
    }
    ~ValueDisplayTestEditor() { viewMan.shutdown(); }
    void bind(int32_t parameter)
    {
        BOOST_REQUIRE(display->connectParameterPort(0, view.getParameterInfo(parameter, false)));
    }
    std::string text()
    {
        char out[KT_View_ValueDisplay::kTextSize];
        display->currentText(out, sizeof out);
        return out;
    }

    ViewRig::RigAudioMan audio;
    ViewRig::RigView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    CountingValueDisplay* display = nullptr;
    int32_t pan = 0, steps = 0;
};

} // namespace

BOOST_AUTO_TEST_SUITE(ViewValueDisplay)

BOOST_AUTO_TEST_CASE(the_built_in_type_makes_a_read_out)
{
    ValueDisplayTestEditor e;
    KT_ViewControl* made
        = ViewManTest::makeBuiltInControl(e.viewMan, "ValueDisplay", { 0.f, 0.f, 64.f, 12.f });
    auto* display = dynamic_cast<KT_View_ValueDisplay*>(made);
    BOOST_REQUIRE(display != nullptr);
    e.viewMan.getRootPane()->addChildControl(display, kValueDisplayTestLayers, false);
    BOOST_TEST(std::string(display->getTypeName()->typeName) == "ValueDisplay");
    BOOST_TEST(display->getTypeName()->labelCode() == 17);
    BOOST_TEST(std::string(display->getName()).rfind("Display ", 0) == 0);
    BOOST_TEST(std::string(display->getGraphicSlotName(1)) == "DisplayValue");
}

BOOST_AUTO_TEST_CASE(decimal_places_come_from_the_skin_held_to_0_to_10)
{
    struct Case {
        const char* property;
        int32_t places;
        const char* text; ///< of "Pan" at 0.25
    };
    const Case cases[] = {
        { "2", 2, "0.25" }, { "0", 0, "0" }, { "3", 3, "0.250" }, { "99", 10, "0.2500000000" },
        { "-4", 0, "0" }, { "2147483648", 10, "0.2500000000" },
        { "abc", 4, "0.2500" }, // not a number: the places stay as they were
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("Decimal Places '" << c.property << "'")
        {
            ValueDisplayTestEditor e;
            e.bind(e.pan);
            e.display->setDecimalPlaces(4);
            e.display->setProperty("Decimal Places", 0, c.property);
            BOOST_TEST(e.display->getDecimalPlaces() == c.places);
            BOOST_TEST(e.text() == c.text);
        }
    }
}

BOOST_AUTO_TEST_CASE(decimal_places_and_text_settings_read_back_from_skin_lines)
{
    ValueDisplayTestEditor e;
    e.display->setDecimalPlaces(3);
    e.display->setProperty("displayTextAlignment", 0, "2");
    e.display->setProperty("displayTextSize", 0, "500");
    BOOST_TEST(e.display->getFontAlignment() == 2);
    BOOST_TEST(e.display->getFontSize() == 100.f);
    e.display->setProperty("displayTextSize", 0, "11");
    std::string lines;
    e.display->appendPropertyLines(lines);
    auto* fresh = new KT_View_ValueDisplay(&e.viewMan, { 0.f, 60.f, 64.f, 12.f });
    e.viewMan.getRootPane()->addChildControl(fresh, kValueDisplayTestLayers, false);
    ViewManTest::applyPropertyLines(*fresh, lines, e.display->getName());
    BOOST_TEST(fresh->getDecimalPlaces() == 3);
    BOOST_TEST(fresh->getFontAlignment() == 2);
    BOOST_TEST(fresh->getFontSize() == 11.f);
}

BOOST_AUTO_TEST_CASE(the_number_is_written_within_its_room)
{
    struct Case {
        float value;
        int32_t places;
        size_t room;
        const char* text;
    };
    const Case cases[] = {
        { 0.5f, 2, 64, "0.50" },
        { 3.4e38f, 10, KT_View_ValueDisplay::kTextSize,
            "339999995214436424907732413799364296704.0000000000" },
        { 123.456f, 1, 4, "123" },
        { 1.f, 500, 64, "1.0000000000" },
        { -2.5f, -3, 64, "-2" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.value << " with " << c.places << " places in " << c.room)
        {
            std::vector<char> out(c.room + 8, '#');
            KT_View_ValueDisplay::formatValue(c.value, c.places, out.data(), c.room);
            BOOST_TEST(std::string(out.data()) == c.text);
            // Nothing written past the room.
            for (size_t i = c.room; i < out.size(); ++i)
                BOOST_TEST(out[i] == '#');
        }
    }
}

BOOST_AUTO_TEST_CASE(a_tick_redraws_only_a_changed_value_and_always_a_nan)
{
    ValueDisplayTestEditor e;
    e.bind(e.pan);
    e.display->timer();
    const int settled = e.display->redraws;
    e.display->timer();
    e.display->timer();
    BOOST_TEST(e.display->redraws == settled);
    e.audio.values[size_t(e.pan)] = 0.75f;
    e.display->timer();
    BOOST_TEST(e.display->redraws == settled + 1);
    BOOST_TEST(e.display->getSeenValue() == 0.75f);
    e.display->timer();
    BOOST_TEST(e.display->redraws == settled + 1);
    e.audio.values[size_t(e.pan)] = std::numeric_limits<float>::quiet_NaN();
    e.display->timer();
    e.display->timer();
    BOOST_TEST(e.display->redraws == settled + 3);
    // A hidden read-out does not poll.
    e.audio.values[size_t(e.pan)] = 0.5f;
    e.display->setLayerVisible(false, kValueDisplayTestLayers, false);
    const int hidden = e.display->redraws;
    e.display->timer();
    BOOST_TEST(e.display->redraws == hidden);
    BOOST_TEST(e.display->isTimerEnabled());
}

BOOST_AUTO_TEST_CASE(a_film_strip_shows_the_frame_of_the_value)
{
    ValueDisplayTestEditor e;
    e.bind(e.steps);
    std::vector<int> drawn;
    auto* strip = new KT_MultiFrameGraphic(&e.viewMan, 0);
    strip->setName("Steps Strip");
    for (int i = 0; i < 11; ++i)
        strip->insertFrameSorted(new ViewRig::DrawnFrame(&e.viewMan, "frame", i, drawn));
    e.viewMan.graphics().add(strip);
    BOOST_REQUIRE(strip->getFrameCount() == 11);
    e.display->setGraphic(strip, KT_View_ValueDisplay::kDisplayValue);
    e.display->timer();
    KT_AGG_Context context(120, 60);
    context.beginDraw();
    e.display->draw(context);
    BOOST_TEST(drawn == std::vector<int> { 3 }, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(a_free_read_out_draws_background_and_border_only)
{
    ValueDisplayTestEditor e;
    e.viewMan.addColour(new KT_NamedColour(&e.viewMan, "test blue", 0x0000FFFFu));
    e.viewMan.addColour(new KT_NamedColour(&e.viewMan, "test red", 0xFF0000FFu));
    e.viewMan.addColour(new KT_NamedColour(&e.viewMan, "test green", 0x00FF00FFu));
    e.display->setProperty("colours", KT_View_ValueDisplay::kBackground, "test blue");
    e.display->setProperty("colours", KT_View_ValueDisplay::kBorder, "test red");
    e.display->setProperty("colours", KT_View_ValueDisplay::kText, "test green");
    for (const bool bound : { false, true }) {
        BOOST_TEST_CONTEXT("bound " << bound)
        {
            if (bound)
                e.bind(e.pan);
            KT_AGG_Context context(120, 60);
            context.beginDraw();
            e.display->draw(context);
            int green = 0;
            int blue = 0;
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 120; ++x) {
                    const uint32_t p = getContextPixel(&context, x, y);
                    green += ((p >> 8) & 0xFF) > 0x40 ? 1 : 0;
                    blue += (p & 0xFF) == 0xFF ? 1 : 0;
                }
            BOOST_TEST(blue > 0);
            BOOST_TEST((green > 0) == bound);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
