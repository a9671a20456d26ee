// The on/off button and the radio group: clicks through the view manager switch their
// parameters as host gestures, masters and slaves, push-only release, radio rows over bit
// fields, the bounded value-text table, web addresses and the lines a button writes.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Control/KT_ButtonAction.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Values/KT_View_Button.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace view_button_tests {

constexpr uint32_t kBtnTestLayers = 0xFFFFFFFFu;

using BtnView = ViewRig::GestureView;

/** A value as the recording view writes it. */
std::string btnValueText(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

/** Module "VCF1" with switches and bit fields, and a 400 x 300 editor in play mode. */
struct BtnEditor {
    BtnEditor()
    {
        const int32_t module = audio.addModule("VCF1", "Filter");
        inTune = audio.add(
            module, "InTune", "In Tune", KT_PARAM_DISCRETE, 0, 1, 0, KT_PF_Automatable);
        audio.setValueList(inTune, { "Off", "On" });
        mode = audio.add(module, "Mode", "Mode", KT_PARAM_DISCRETE, 0, 5, 0, KT_PF_Automatable);
        bitsA = audio.add(module, "BitsA", "Bits A", KT_PARAM_DISCRETE, 0, 1, 0, KT_PF_Automatable);
        bitsB = audio.add(module, "BitsB", "Bits B", KT_PARAM_DISCRETE, 0, 6, 0, KT_PF_Automatable);
        flat = audio.add(module, "Flat", "Flat", KT_PARAM_DISCRETE, 0, 0, 0, KT_PF_Automatable);
        view.initializeConnections(&viewMan);
        viewMan.registerBuiltIns();
        viewMan.setEditorSize(400.f, 300.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, kBtnTestLayers, false);
    }
    ~BtnEditor()
    {
        viewMan.shutdown();
        view.releaseConnections();
    }
    BtnEditor(const BtnEditor&) = delete;
    BtnEditor& operator=(const BtnEditor&) = delete;

    template <class T> T* add(const char* type, const KT_Rect& bounds, const char* name)
    {
        auto* control = dynamic_cast<T*>(viewMan.createControl(type, &bounds));
        BOOST_REQUIRE(control != nullptr);
        control->setName(name);
        viewMan.getRootPane()->addChildControl(control, kBtnTestLayers, false);
        viewMan.getEditRoot()->setEditFlag(false);
        return control;
    }
    KT_View_Button* button(const KT_Rect& bounds, const char* name, int32_t parameter)
    {
        auto* b = add<KT_View_Button>("Button On-Off", bounds, name);
        if (parameter >= 0)
            BOOST_REQUIRE(b->connectParameterPort(0, view.getParameterInfo(parameter, false)));
        view.events.clear();
        return b;
    }
    void click(const KT_Point& at)
    {
        viewMan.eventRouter().handleMouseDown(at, 0);
        viewMan.eventRouter().handleMouseUp(at);
    }
    float value(int32_t index)
    {
        return *static_cast<const float*>(view.getParameterValuePointer(index));
    }

    ViewRig::RigAudioMan audio;
    BtnView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    int32_t inTune = 0, mode = 0, bitsA = 0, bitsB = 0, flat = 0;
};

BOOST_AUTO_TEST_SUITE(ViewButton)

/** One switch parameter "Sw" of the given range and a button bound to it, outside any page. */
struct BtnSingle {
    BtnSingle(float minimum, float maximum)
    {
        const int32_t module = audio.addModule("VCF1", "Filter");
        index = audio.add(module, "Sw", "Switch", KT_PARAM_DISCRETE, minimum, maximum, minimum,
            KT_PF_Automatable);
        view.initializeConnections(&viewMan);
        viewMan.registerBuiltIns();
        const KT_Rect bounds { 0.f, 0.f, 26.f, 12.f };
        control.reset(viewMan.createControl("Button On-Off", &bounds));
        button = dynamic_cast<KT_View_Button*>(control.get());
        BOOST_REQUIRE(button != nullptr);
        BOOST_REQUIRE(button->connectParameterPort(0, view.getParameterInfo(index, false)));
    }
    ~BtnSingle()
    {
        control.reset();
        viewMan.shutdown();
        view.releaseConnections();
    }
    BtnSingle(const BtnSingle&) = delete;
    BtnSingle& operator=(const BtnSingle&) = delete;

    ViewRig::RigAudioMan audio;
    BtnView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    std::unique_ptr<KT_ViewControl> control;
    KT_View_Button* button = nullptr;
    int32_t index = 0;
};

// ---- toggling --------------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(button_clicks_toggle_between_minimum_and_on_value_as_host_gestures)
{
    struct Case {
        const char* what;
        bool useMode; // "Mode" 0..5 instead of "InTune" 0..1
        float onValue;
        std::vector<float> afterClicks;
    };
    const std::vector<Case> cases = {
        { "0..1, on value 1", false, 1.f, { 1.f, 0.f, 1.f } },
        { "0..5, on value 3", true, 3.f, { 3.f, 0.f, 3.f } },
        { "0..5, on value 5", true, 5.f, { 5.f, 0.f } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            BtnEditor e;
            const int32_t parameter = c.useMode ? e.mode : e.inTune;
            KT_View_Button* b = e.button({ 40.f, 40.f, 26.f, 12.f }, "VCF1_InTune", parameter);
            b->setOnValue(c.onValue);
            for (float expected : c.afterClicks) {
                e.view.events.clear();
                e.click({ 50.f, 45.f });
                BOOST_TEST(e.value(parameter) == expected);
                BOOST_TEST(b->isPressed() == (expected == c.onValue));
                const std::string p = std::to_string(parameter);
                const std::vector<std::string> gesture
                    = { "begin " + p, "perform " + p + " " + btnValueText(expected), "end " + p };
                BOOST_TEST(e.view.events == gesture, boost::test_tools::per_element());
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(button_click_names_the_value_from_its_value_texts_in_the_info_line)
{
    BtnEditor e;
    e.button({ 40.f, 40.f, 26.f, 12.f }, "VCF1_InTune", e.inTune);
    const std::vector<std::string> shown = { "On", "Off" };
    for (const std::string& text : shown) {
        e.click({ 50.f, 45.f });
        const KT_InfoLine* line = e.viewMan.getInfoLine(0);
        BOOST_REQUIRE(line != nullptr);
        BOOST_TEST(std::string(line->label) == "In Tune");
        BOOST_TEST(std::string(line->text) == text);
    }
}

BOOST_AUTO_TEST_CASE(a_slave_sets_its_masters_parameter_to_its_on_value_never_the_minimum)
{
    BtnEditor e;
    KT_View_Button* master = e.button({ 10.f, 10.f, 26.f, 12.f }, "Master", e.mode);
    master->setIsMaster(true);
    KT_View_Button* slave = e.button({ 10.f, 40.f, 26.f, 12.f }, "Slave", -1);
    slave->setMaster(master);
    slave->setOnValue(4.f);
    for (int i = 0; i < 2; ++i) {
        e.click({ 20.f, 45.f });
        BOOST_TEST(e.value(e.mode) == 4.f);
        BOOST_TEST(master->getButtonValue() == 4.f);
    }
}

// ---- push only -------------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(push_only_button_stays_pressed_three_ticks_and_releases_on_the_tick_after)
{
    struct Case {
        int ticksBeforeRelease;
        int ticksAfterReleaseUntilOff; // 0: off as the mouse goes up
    };
    const std::vector<Case> cases = { { 0, 3 }, { 1, 2 }, { 2, 1 }, { 3, 0 }, { 6, 0 } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("released after " << c.ticksBeforeRelease << " ticks")
        {
            BtnEditor e;
            KT_View_Button* b = e.button({ 40.f, 40.f, 26.f, 12.f }, "Push", e.inTune);
            b->setPushOnly(true);
            e.viewMan.eventRouter().handleMouseDown({ 50.f, 45.f }, 0);
            BOOST_TEST(e.value(e.inTune) == 1.f);
            for (int t = 0; t < c.ticksBeforeRelease; ++t)
                b->timer();
            BOOST_TEST(e.value(e.inTune) == 1.f);
            e.viewMan.eventRouter().handleMouseUp({ 50.f, 45.f });
            for (int t = 0; t < c.ticksAfterReleaseUntilOff; ++t) {
                BOOST_TEST(e.value(e.inTune) == 1.f);
                b->timer();
            }
            BOOST_TEST(e.value(e.inTune) == 0.f);
            BOOST_TEST(!b->isPressed());
        }
    }
}

// ---- value texts -----------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(value_text_table_is_bounded_by_the_range_and_checked_on_lookup)
{
    struct Case {
        float minimum;
        float maximum;
        int32_t entries;
    };
    const std::vector<Case> cases = {
        { 0.f, 1.f, 2 },
        { 0.f, 0.f, 1 },
        { 0.f, 2.5f, 3 },
        { -3.f, 3.f, 7 },
        { 5.f, 2.f, 0 }, // reversed: no table
        { 0.f, 1.0e9f, KT_View_Button::kMaxValueTexts },
        { -1.0e9f, 1.0e9f, KT_View_Button::kMaxValueTexts },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.minimum << ".." << c.maximum)
        {
            BtnSingle rig(c.minimum, c.maximum);
            KT_View_Button* b = rig.button;
            KT_ViewMan& viewMan = rig.viewMan;
            BOOST_TEST(b->getNumValueTexts() == c.entries);
            BOOST_TEST(b->getValueText(-1) == nullptr);
            BOOST_TEST(b->getValueText(c.entries) == nullptr);
            if (c.entries > 0)
                BOOST_TEST(b->getValueText(c.entries - 1) != nullptr);
            // Pressed or released, the info line is filled from inside the table or not at all.
            for (bool pressed : { true, false }) {
                b->setPressed(pressed);
                const KT_InfoLine* line = viewMan.getInfoLine(0);
                BOOST_REQUIRE(line != nullptr);
                BOOST_TEST(std::string(line->label) == "Switch");
                BOOST_TEST(strnlen(line->text, sizeof(line->text)) < sizeof(line->text));
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(a_value_past_the_capped_table_shows_the_formatted_value)
{
    BtnSingle rig(0.f, 100000.f);
    KT_View_Button* b = rig.button;
    KT_ViewMan& viewMan = rig.viewMan;
    b->setPressed(true); // the maximum, far past the table's last entry
    BOOST_TEST(std::string(viewMan.getInfoLine(0)->text) == "100000");
    b->setPressed(false);
    BOOST_REQUIRE(b->getValueText(0) != nullptr);
    BOOST_TEST(std::string(viewMan.getInfoLine(0)->text) == std::string(b->getValueText(0)));
}

// ---- radio -----------------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(radio_rows_are_the_one_bits_of_the_ports_maxima_in_port_order)
{
    struct Case {
        float y; // rows of 30 in a 90-high radio
        float bitsA;
        float bitsB;
    };
    const std::vector<Case> cases = {
        { 5.f, 1.f, 0.f },  // row 0: bit 0 of the 0..1 port
        { 35.f, 0.f, 2.f }, // row 1: bit 1 of the 0..6 port (its first 1-bit)
        { 65.f, 0.f, 4.f }, // row 2: bit 2 of the 0..6 port
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("click at y " << c.y)
        {
            BtnEditor e;
            auto* radio = e.add<KT_View_Radio>("Radio/Buttongroup", { 0.f, 0.f, 30.f, 90.f }, "R");
            BOOST_REQUIRE(radio->connectParameterPort(0, e.view.getParameterInfo(e.bitsA, false)));
            BOOST_REQUIRE(radio->connectParameterPort(1, e.view.getParameterInfo(e.bitsB, false)));
            radio->computeState();
            BOOST_TEST(radio->getNumBits() == 3);
            e.click({ 10.f, c.y });
            BOOST_TEST(e.value(e.bitsA) == c.bitsA);
            BOOST_TEST(e.value(e.bitsB) == c.bitsB);
            // A second click flips the same bit back.
            e.click({ 10.f, c.y });
            BOOST_TEST(e.value(e.bitsA) == 0.f);
            BOOST_TEST(e.value(e.bitsB) == 0.f);
        }
    }
}

BOOST_AUTO_TEST_CASE(radio_without_rows_ignores_clicks)
{
    struct Case {
        const char* what;
        bool bindFlat; // a port whose maximum 0 has no 1-bits
    };
    for (const Case& c : { Case { "no ports", false }, Case { "a 0..0 port", true } }) {
        BOOST_TEST_CONTEXT(c.what)
        {
            BtnEditor e;
            auto* radio = e.add<KT_View_Radio>("Radio/Buttongroup", { 0.f, 0.f, 30.f, 90.f }, "R");
            if (c.bindFlat)
                radio->connectParameterPort(0, e.view.getParameterInfo(e.flat, false));
            e.view.events.clear();
            for (float y : { 0.f, 45.f, 89.f })
                BOOST_TEST(!radio->mouseDown({ 10.f, radio->getBounds().y + y }, 0));
            e.click({ 10.f, 45.f });
            BOOST_TEST(radio->getNumBits() == 0);
            for (const std::string& event : e.view.events)
                BOOST_TEST(event.rfind("perform", 0) != 0);
        }
    }
}

BOOST_AUTO_TEST_CASE(flip_bit_for_max_value_finds_the_kth_one_bit)
{
    struct Case {
        uint32_t value;
        uint32_t maximum;
        int32_t k;
        uint32_t expected;
    };
    const std::vector<Case> cases = {
        { 0u, 6u, 0, 2u },
        { 0u, 6u, 1, 4u },
        { 6u, 6u, 1, 2u },
        { 0u, 0x80000000u, 0, 0x80000000u },
        { 5u, 6u, 2, 5u }, // no third 1-bit: unchanged
        { 5u, 0u, 0, 5u },
    };
    for (const Case& c : cases)
        BOOST_TEST(KT_View_Radio::flipBitForMaxValue(c.value, c.maximum, c.k) == c.expected,
            c.value << " max " << c.maximum << " k " << c.k);
}

// ---- web addresses ---------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(only_http_and_https_names_count_as_the_buttons_web_address)
{
    struct Case {
        const char* name;
        bool web;
    };
    const std::vector<Case> cases = {
        { "http://example.org/help", true },
        { "https://example.org", true },
        { "HTTPS://EXAMPLE.ORG", true },
        { "http://", false },
        { "https:/example.org", false },
        { "httpd", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "ftp://example.org", false },
        { "www.example.org", false },
    };
    for (const Case& c : cases)
        BOOST_TEST(KT_View_Button::isWebAddress(c.name) == c.web, c.name);
    BOOST_TEST(!KT_View_Button::isWebAddress(nullptr));
    // A name the button takes that is no web address sends none (the maker's home page).
    BtnEditor e;
    KT_View_Button* b = e.button({ 40.f, 40.f, 26.f, 12.f }, "Visit", -1);
    for (const char* name : { "httpd", "javascript:alert(1)", "www.example.org" }) {
        b->setName(name);
        BOOST_TEST(std::string(b->getName()) == name);
        BOOST_TEST(b->visitAddress().empty(), name);
    }
}

// ---- lines -----------------------------------------------------------------------------------

// ---- drawing ---------------------------------------------------------------------------------

/** Whether a pixel word (0xAARRGGBB) is mostly the one channel (2 red, 1 green, 0 blue). */
bool btnPixelLeans(uint32_t pixel, int channel)
{
    const int value = int((pixel >> (8 * channel)) & 0xFF);
    for (int other = 0; other < 3; ++other)
        if (other != channel && int((pixel >> (8 * other)) & 0xFF) + 60 > value)
            return false;
    return true;
}

BOOST_AUTO_TEST_CASE(text_colours_alone_keep_the_editors_own_body_under_the_skins_text)
{
    // A skin naming pictures that its image folder lacks leaves the button its text colours:
    // the body is still drawn, so the text never stands on nothing.
    struct Case {
        const char* what;
        const char* background; ///< colour slot 0, or null
        bool textColours; ///< blue text, green lit text
        bool on;
        uint32_t body; ///< the pixel at (2, 9), under the text's line
        int textChannel; ///< the channel some text pixel leans to, or -1 for none
    };
    const Case cases[] = {
        { "no colours, off: the editor's dark cell", nullptr, false, false, 0xFF1B1F25u, -1 },
        { "no colours, on: lit", nullptr, false, true, 0xFFE0A030u, -1 },
        { "text colours alone, off: the dark cell, blue text", nullptr, true, false, 0xFF1B1F25u,
            0 },
        { "text colours alone, on: lit, green text", nullptr, true, true, 0xFFE0A030u, 1 },
        { "a background colour is the skin's body", "red", true, false, 0xFFFF0000u, 0 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            BtnSingle rig(0.f, 1.f);
            if (c.background != nullptr)
                rig.button->setColour(rig.viewMan.findColour(c.background), KT_View_Button::kBackground);
            if (c.textColours) {
                KT_NamedColour* blue = rig.viewMan.findColour("blue");
                KT_NamedColour* green = rig.viewMan.findColour("green");
                BOOST_REQUIRE((blue != nullptr && green != nullptr));
                rig.button->setColour(blue, KT_View_Button::kText);
                rig.button->setColour(green, KT_View_Button::kTextHilite);
            }
            const float value = c.on ? 1.f : 0.f;
            rig.button->setParameterValue(0, &value);
            BOOST_TEST_REQUIRE(rig.button->isPressed() == c.on);
            KT_AGG_Context context(26, 12);
            context.clear();
            context.beginDraw();
            rig.button->draw(context);
            BOOST_TEST(getContextPixel(&context, 2, 9) == c.body);
            bool textSeen[3] = {};
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 26; ++x)
                    for (int channel = 0; channel < 3; ++channel)
                        textSeen[channel] = textSeen[channel]
                            || btnPixelLeans(getContextPixel(&context, x, y), channel);
            BOOST_TEST(textSeen[0] == (c.textChannel == 0));
            BOOST_TEST(textSeen[1] == (c.textChannel == 1));
        }
    }
}

BOOST_AUTO_TEST_CASE(button_options_are_written_and_read_back)
{
    BtnEditor e;
    auto* pane = e.add<KT_View_Pane>("Pane", { 200.f, 10.f, 100.f, 100.f }, "Drawer");
    KT_View_Button* master = e.button({ 10.f, 10.f, 26.f, 12.f }, "Master", e.mode);
    master->setIsMaster(true);
    KT_View_Button* b = e.button({ 10.f, 40.f, 26.f, 12.f }, "Opener", e.mode);
    b->setPushOnly(true);
    b->setMaster(master);
    b->attachClientPane(pane);
    b->configureAction(0x5F6C6E6Bu, "Go", true);
    b->setOnValue(4.f);
    std::string lines;
    b->appendControlLines(lines);
    b->appendPropertyLines(lines);
    BOOST_TEST(lines.find("name='ActionID' id='1' value='5F6C6E6B'") != std::string::npos);
    BOOST_TEST(lines.find("name='PushOnly' id='1' value='Yes'") != std::string::npos);

    KT_View_Button* copy = e.button({ 10.f, 70.f, 26.f, 12.f }, "Copy", e.mode);
    ViewManTest::applyPropertyLines(*copy, lines, "Opener");
    BOOST_TEST(copy->isPushOnly());
    BOOST_TEST(copy->getActionID() == 0x5F6C6E6Bu);
    BOOST_TEST(copy->getMaster() == master);
    BOOST_TEST(copy->getClientPane() == pane);
    BOOST_TEST(copy->getOnValue() == 4.f);

    // A name that is not there, or a control of another kind, sets nothing.
    KT_View_Button* other = e.button({ 10.f, 100.f, 26.f, 12.f }, "Other", e.mode);
    other->setProperty("master", 1, "Drawer");
    other->setProperty("clientpane", 1, "Nowhere");
    other->setProperty("ActionID", 1, "not hex");
    BOOST_TEST(other->getMaster() == nullptr);
    BOOST_TEST(other->getClientPane() == nullptr);
    BOOST_TEST(other->getActionID() == 0u);
}

BOOST_AUTO_TEST_CASE(a_client_pane_follows_its_button)
{
    BtnEditor e;
    auto* pane = e.add<KT_View_Pane>("Pane", { 200.f, 10.f, 100.f, 100.f }, "Drawer");
    KT_View_Button* b = e.button({ 10.f, 40.f, 26.f, 12.f }, "Opener", e.inTune);
    b->attachClientPane(pane);
    for (bool shown : { true, false, true }) {
        const float value = shown ? 1.f : 0.f;
        b->setParameterValue(0, &value);
        BOOST_TEST(pane->isVisible() == shown);
    }
}

BOOST_AUTO_TEST_CASE(a_button_without_a_parameter_opens_and_closes_its_client_pane)
{
    // A page button needs no setting of the instrument behind it.
    BtnEditor e;
    auto* pane = e.add<KT_View_Pane>("Pane", { 200.f, 10.f, 100.f, 100.f }, "Drawer");
    KT_View_Button* b = e.button({ 10.f, 40.f, 26.f, 12.f }, "Opener", -1);
    b->attachClientPane(pane);
    const float closed = 0.f;
    b->setParameterValue(0, &closed);
    BOOST_REQUIRE(!pane->isVisible());
    for (bool shown : { true, false, true }) {
        e.click({ 20.f, 45.f });
        BOOST_TEST(pane->isVisible() == shown);
        BOOST_TEST(b->isPressed() == shown);
    }
}

/** A control offering the actions "first" and "second"; each records its name when run. */
class BtnActProvider : public KT_ViewControl, public View_AbstractButtonActionProvider {
public:
    class Act : public View_ButtonAction {
    public:
        Act(BtnActProvider* provider, const char* name)
            : View_ButtonAction(provider, name, 0)
            , mOwner(provider)
        {
        }
        void perform() override { mOwner->performed.push_back(getActionName()); }

    private:
        BtnActProvider* mOwner;
    };

    BtnActProvider(KT_ViewMan* viewMan, const char* name)
        : KT_ViewControl(viewMan, KT_Rect { 300.f, 10.f, 40.f, 20.f })
    {
        setName(name);
        addProvidedAction(std::make_unique<Act>(this, "first"));
        addProvidedAction(std::make_unique<Act>(this, "second"));
    }
    // Its clients let go of its actions.
    ~BtnActProvider() override { sendMessage(kObjControl, kMsgControlGone, 0, nullptr); }
    View_AbstractButtonActionProvider* getButtonActionProvider() override { return this; }
    const char* getProviderName() const override { return getName(); }
    const char* getProviderTypeName() const override { return "ActTester"; }

    std::vector<std::string> performed;
};

std::vector<std::string> btnActionNames(const KT_View_Button& button)
{
    std::vector<std::string> names;
    for (const View_ButtonAction* action : button.getActions())
        names.push_back(action->getActionName());
    return names;
}

BOOST_AUTO_TEST_CASE(button_action_lines_find_their_provider_by_name)
{
    struct Case {
        const char* name;
        std::vector<std::string> values;
        std::vector<std::string> actions;
        const char* logged;
    };
    const Case cases[] = {
        { "provider and action", { "Actor->second" }, { "second" }, "yo, action found" },
        { "two equal lines append twice", { "Actor->first", "Actor->first" }, { "first", "first" },
            nullptr },
        { "':' is no delimiter", { "Actor:first" }, {},
            "no delimiter '->' found, will ignore: Actor:first" },
        { "no such provider", { "Nobody->first" }, {},
            "Okay.. provider control with name Nobody totally not found.." },
        { "a control that provides nothing", { "Plain->first" }, {}, nullptr },
        { "an action the provider lacks", { "Actor->third" }, {}, nullptr },
        { "a provider name too short to look up", { "Ac->first" }, {}, nullptr },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            BtnEditor e;
            auto* provider = new BtnActProvider(&e.viewMan, "Actor");
            e.viewMan.getRootPane()->addChildControl(provider, kBtnTestLayers, false);
            e.add<KT_ViewControl>("Pane", { 300.f, 40.f, 40.f, 40.f }, "Plain");
            KT_View_Button* b = e.button({ 10.f, 10.f, 26.f, 12.f }, "Btn", e.inTune);
            ZarnTest::LogCapture log;
            for (const std::string& value : c.values)
                b->setProperty("buttonAction", 0, value.c_str());
            BOOST_TEST(btnActionNames(*b) == c.actions, boost::test_tools::per_element());
            if (c.logged != nullptr)
                BOOST_TEST(log.contains(c.logged), c.logged);
            // Every assignment is written as its own line, and reads back the same.
            std::string lines;
            b->appendPropertyLines(lines);
            size_t written = 0;
            for (const std::string& action : c.actions)
                written = ZarnTest::countOf(lines,
                    "\nPROPERTY control='Btn' name='buttonAction' id='0' value='Actor->" + action
                        + "'");
            BOOST_TEST(ZarnTest::countOf(lines, "name='buttonAction'") == c.actions.size());
            if (!c.actions.empty())
                BOOST_TEST(written == c.actions.size());
        }
    }
}

BOOST_AUTO_TEST_CASE(a_name_holding_the_delimiter_is_never_written)
{
    BtnEditor e;
    auto* provider = new BtnActProvider(&e.viewMan, "Act->or");
    e.viewMan.getRootPane()->addChildControl(provider, kBtnTestLayers, false);
    KT_View_Button* b = e.button({ 10.f, 10.f, 26.f, 12.f }, "Btn", e.inTune);
    std::vector<View_ButtonAction*> offered;
    provider->collectActions(offered);
    BOOST_REQUIRE(offered.size() == 2u);
    b->addAction(offered[0]);
    BOOST_TEST(std::string(offered[0]->getFullName()) == "Act->or:first");
    ZarnTest::LogCapture log;
    std::string lines;
    b->appendPropertyLines(lines);
    BOOST_TEST(lines.find("buttonAction") == std::string::npos);
    BOOST_TEST(log.contains("You shall not use \"->\" in your action or control names"));
    BOOST_TEST(log.contains("provider: Act->or"));
}

BOOST_AUTO_TEST_CASE(a_press_runs_the_actions_in_order_and_a_gone_provider_leaves_none)
{
    BtnEditor e;
    auto* provider = new BtnActProvider(&e.viewMan, "Actor");
    e.viewMan.getRootPane()->addChildControl(provider, kBtnTestLayers, false);
    KT_View_Button* b = e.button({ 10.f, 10.f, 26.f, 12.f }, "Btn", e.inTune);
    b->setProperty("buttonAction", 0, "Actor->second");
    b->setProperty("buttonAction", 0, "Actor->first");
    e.click({ 15.f, 15.f });
    BOOST_TEST(e.value(e.inTune) == 1.f);
    BOOST_TEST(provider->performed == (std::vector<std::string> { "second", "first" }),
        boost::test_tools::per_element());
    provider->unlink();
    delete provider;
    BOOST_TEST(b->getActions().empty());
    e.click({ 15.f, 15.f });
    BOOST_TEST(e.value(e.inTune) == 0.f);
}

BOOST_AUTO_TEST_CASE(action_ids_send_view_commands_before_the_actions)
{
    struct Case {
        const char* name;
        uint32_t id;
        const char* text;
        const char* logged;
        bool actionsRun;
    };
    const Case cases[] = {
        { "'_lnk' sends the on-text and ends the press", KT_View_Button::kActionLink,
            "https://zarn.example/guide",
            "performCommand 5F6C6E6B '_lnk' (https://zarn.example/guide)", false },
        { "another id is sent without text", 0x5F74737Du, "On", "performCommand 5F74737D '_ts}' (no text)",
            true },
        { "id 134 ends the press", 134u, "On", "performCommand 86 '....' (no text)", false },
    };
    // The link reaches the desktop's launcher, which opens nothing here.
    static std::vector<std::string> launched;
    KT_ViewMan::setDesktopLauncher([](const char*, const char* argument) {
        launched.emplace_back(argument);
        return true;
    });
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            BtnEditor e;
            auto* provider = new BtnActProvider(&e.viewMan, "Actor");
            e.viewMan.getRootPane()->addChildControl(provider, kBtnTestLayers, false);
            KT_View_Button* b = e.button({ 10.f, 10.f, 26.f, 12.f }, "Btn", e.inTune);
            b->configureAction(c.id, c.text, false);
            b->setProperty("buttonAction", 0, "Actor->first");
            ZarnTest::LogCapture log;
            e.click({ 15.f, 15.f });
            BOOST_TEST(log.contains(c.logged), c.logged);
            BOOST_TEST(provider->performed.size() == (c.actionsRun ? 1u : 0u));
            // The parameter switched first, whatever the command.
            BOOST_TEST(e.value(e.inTune) == 1.f);
            // Only the link is a command the view manager knows: without text it opens the
            // maker's address.
            BOOST_TEST(e.viewMan.performCommand(c.id, nullptr) == (c.id == KT_View_Button::kActionLink));
        }
    }
    KT_ViewMan::setDesktopLauncher(nullptr);
    BOOST_TEST(launched
        == std::vector<std::string>({ "https://zarn.example/guide", KT_ViewMan::kMakerAddress }));
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace view_button_tests
