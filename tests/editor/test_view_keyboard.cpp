// The on-screen keyboard: its layout from the pictures' sizes, the note and velocity under a
// point, the key and velocity values a press, a drag and a release send, the notes the engine
// holds lit by the timer, its properties and lines, and that a keyboard without pictures or with
// pictures of many octaves stays within its keys and within notes 0 to 127. Its vector look at
// 100 % and 200 % is kept as golden files (that suite runs in the release pass only).

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Graphs/KT_View_Keyboard.h"
#include "KT_Editor/ViewMan/KT_UndoHistory.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "tests/editor/GoldenPicture.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

/** A picture of a given size that keeps where and how it was drawn. */
class KbdTestGraphic : public KT_Graphic {
public:
    KbdTestGraphic(KT_ViewMan* viewMan, const char* name, float width, float height)
        : KT_Graphic(viewMan, 0)
    {
        setName(name);
        setWidth(width);
        setHeight(height);
    }
    void draw(KT_Context* context, const KT_Rect& rect, float value, float rotation, float opacity,
        KT_Colour* colourA, KT_Colour* colourB) override
    {
        draws.push_back({ rect, opacity });
    }
    struct Draw {
        KT_Rect rect;
        float opacity;
    };
    std::vector<Draw> draws;
};

constexpr const char* kKbdTestPressedNames[12] = { "key_cp", "key_csp", "key_dp", "key_dsp",
    "key_ep", "key_fp", "key_fsp", "key_gp", "key_gsp", "key_ap", "key_asp", "key_hp" };

/**
 * A module "VCC" with the voice circuit's "RNote" and "RVel" (discrete 0..127) and "KeyP" (16
 * bytes of held notes); an editor in play mode with one keyboard at (10, 20) bound to them, made
 * by the built-in "KeyboardV2" factory, 100 units high (so that 100-unit-high pictures draw at
 * scale 1).
 */
struct KbdTestEditor {
    explicit KbdTestEditor(float width = 720.f)
    {
        const int32_t vcc = audio.addModule("VCC", "Voices");
        note = audio.add(vcc, "RNote", "Internal Note", KT_PARAM_DISCRETE, 0, 127, 0, 0x100);
        velocity = audio.add(vcc, "RVel", "Internal Velocity", KT_PARAM_DISCRETE, 0, 127, 0, 0x180);
        held = audio.add(vcc, "KeyP", "KeyPressed", KT_PARAM_COMPLEX_DATA, 0, 16, 1, 0x400);
        audio.data[held] = std::vector<char>(16, 0);
        view.initializeConnections(&viewMan);
        viewMan.setEditorSize(2000.f, 300.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, ViewManTest::kEveryLayer, false);
        keyboard = dynamic_cast<KT_View_KeyboardV2*>(
            ViewManTest::makeBuiltInControl(viewMan, "KeyboardV2", { 10.f, 20.f, width, 100.f }));
        BOOST_REQUIRE(keyboard != nullptr);
        viewMan.getRootPane()->addChildControl(keyboard, ViewManTest::kEveryLayer, false);
        viewMan.getEditRoot()->setEditFlag(false);
    }
    ~KbdTestEditor() { viewMan.shutdown(); }

    /** The pictures: a background `whites` plain keys wide, white keys 20 x 100, black 12 x 65. */
    void addPictures(float whites)
    {
        background = picture("KeyboardBackground", whites * 20.f, 100.f, 0);
        white = picture("key_wp", 20.f, 100.f, KT_View_KeyboardV2::kGraphicWhiteKey);
        for (int32_t c = 0; c < 12; ++c) {
            const bool black = KT_View_KeyboardV2::isBlackKey(c);
            pressed[size_t(c)] = picture(kKbdTestPressedNames[c], black ? 12.f : 20.f,
                black ? 65.f : 100.f, KT_View_KeyboardV2::kGraphicPressedC + c);
        }
    }
    KbdTestGraphic* picture(const char* name, float w, float h, int32_t slot)
    {
        auto* graphic = new KbdTestGraphic(&viewMan, name, w, h);
        viewMan.graphics().add(graphic);
        keyboard->setGraphic(graphic, slot);
        return graphic;
    }
    void bind()
    {
        BOOST_REQUIRE(keyboard->connectParameterPort(
            KT_View_KeyboardV2::kPortInternalKey, view.getParameterInfo(note, false)));
        BOOST_REQUIRE(keyboard->connectParameterPort(
            KT_View_KeyboardV2::kPortInternalVel, view.getParameterInfo(velocity, false)));
        BOOST_REQUIRE(keyboard->connectParameterPort(
            KT_View_KeyboardV2::kPortKeyPressed, view.getParameterInfo(held, false)));
        view.events.clear();
    }
    /** The engine holds these notes (bits of "KeyP"), and the keyboard's timer reads them. */
    void hold(const std::vector<int32_t>& notes)
    {
        std::vector<char>& bytes = audio.data[held];
        std::fill(bytes.begin(), bytes.end(), 0);
        for (const int32_t n : notes)
            bytes[size_t(n / 8)] = char(uint8_t(bytes[size_t(n / 8)]) | (1u << (n % 8)));
        keyboard->timer();
    }
    /** The point of key `note` (x at its middle) at `depth` (0 back to 1 front) of its length. */
    KT_Point at(int32_t note, float depth) const
    {
        const KT_Rect r = keyboard->keyRect(note);
        return { r.x + r.w * 0.5f, r.y + r.h * depth };
    }
    std::string perform(int32_t parameter, int value) const
    {
        return "perform " + std::to_string(parameter) + " " + std::to_string(value);
    }

    ViewRig::RigAudioMan audio;
    ViewRig::GestureView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    KT_View_KeyboardV2* keyboard = nullptr;
    KbdTestGraphic* background = nullptr;
    KbdTestGraphic* white = nullptr;
    std::array<KbdTestGraphic*, 12> pressed {};
    int32_t note = 0, velocity = 0, held = 0;
};

} // namespace

BOOST_AUTO_TEST_SUITE(ViewKeyboard)

BOOST_AUTO_TEST_CASE(the_background_width_gives_the_keys_and_no_note_passes_127)
{
    struct Case {
        float whites; ///< background width in plain white keys
        int32_t whiteKeys;
        int32_t keys;
        int32_t highest;
    };
    const Case cases[] = {
        { 36.f, 36, 61, 96 }, // five octaves and the top C
        { 36.9f, 36, 61, 96 }, // a part key is no key
        { 7.f, 7, 13, 48 },
        { 3.f, 3, 1, 36 }, // less than an octave: the top C alone
        { 56.f, 56, 97, 127 }, // eight octaves: 132 would be the top key
        { 80.f, 80, 133, 127 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("background of " << c.whites << " white keys")
        {
            KbdTestEditor e(c.whites * 20.f);
            e.addPictures(c.whites);
            BOOST_TEST(e.keyboard->hasLayout());
            BOOST_TEST(e.keyboard->getWhiteKeyCount() == c.whiteKeys);
            BOOST_TEST(e.keyboard->getKeyCount() == c.keys);
            BOOST_TEST(e.keyboard->getHighestNote() == c.highest);
            // Across the whole width, front and back, every note is one of the keys.
            int32_t lowest = 1000;
            int32_t highest = -1;
            for (float x = 5.f; x < 10.f + c.whites * 20.f + 30.f; x += 0.5f) {
                for (const float y : { 25.f, 110.f }) {
                    const int32_t n = e.keyboard->noteFromPoint({ x, y });
                    if (n < 0)
                        continue;
                    lowest = std::min(lowest, n);
                    highest = std::max(highest, n);
                }
            }
            BOOST_TEST(lowest == KT_View_KeyboardV2::kLowestNote);
            BOOST_TEST(highest == c.highest);
            // Every note lit: each key up to the highest is drawn once, none past 127.
            e.keyboard->setEditFlag(false);
            std::vector<char> all(16, char(0xFF));
            e.bind();
            e.audio.data[e.held] = all;
            e.keyboard->timer();
            KT_AGG_Context context(int(c.whites * 20.f) + 40, 140);
            e.keyboard->draw(context);
            size_t drawn = 0;
            for (const KbdTestGraphic* g : e.pressed)
                drawn += g->draws.size();
            drawn += e.white->draws.size();
            BOOST_TEST(drawn == size_t(c.highest - KT_View_KeyboardV2::kLowestNote + 1));
            // The top key is a C drawn with the plain white key, when it is within 127.
            const int32_t top = KT_View_KeyboardV2::kLowestNote - 1 + c.keys;
            BOOST_TEST(e.white->draws.size() == (top <= 127 ? 1u : 0u));
        }
    }
}

BOOST_AUTO_TEST_CASE(the_note_under_a_point)
{
    // Pictures of 36 white keys at scale 1 from (10, 20): white keys 20 wide, octaves 140, black
    // keys 12 wide centred at 0.13, 0.3, 0.55, 0.71, 0.87 of the octave and 65 long.
    struct Case {
        const char* what;
        float x; ///< from the keyboard's left edge
        float y; ///< from its top edge
        int32_t note;
    };
    const Case cases[] = {
        { "left of the first octave, in front", -4.f, 90.f, 36 },
        { "C sharp", 18.2f, 10.f, 37 },
        { "the front of C below C sharp", 18.2f, 90.f, 36 },
        { "between the black keys in the upper zone: the white key D", 30.f, 10.f, 38 },
        { "E behind, right of D sharp", 50.f, 10.f, 40 },
        { "beyond A sharp in the upper zone: B", 132.f, 10.f, 47 },
        { "C sharp of the second octave", 158.2f, 10.f, 49 },
        { "the top C, in its upper zone too", 705.f, 10.f, 96 },
        { "past the top key", 730.f, 90.f, -1 },
        { "far past the top key", 1e30f, 90.f, -1 },
        { "not a number", NAN, 90.f, -1 },
    };
    KbdTestEditor e;
    e.addPictures(36.f);
    BOOST_TEST(e.keyboard->getBlackKeyBottom() == 65.f);
    for (const Case& c : cases)
        BOOST_TEST(e.keyboard->noteFromPoint({ 10.f + c.x, 20.f + c.y }) == c.note, c.what);
}

BOOST_AUTO_TEST_CASE(the_velocity_grows_towards_the_front_of_the_key)
{
    struct Case {
        int32_t note;
        float y; ///< from the top edge
        float velocity;
    };
    const Case cases[] = {
        { 60, 50.f, 63.f }, // 50 of 100: 63.5 cut
        { 60, 100.f, 127.f },
        { 61, 32.5f, 63.f }, // a black key's length is the black-key bottom, 65
        { 61, 65.f, 127.f },
        { 60, 0.f, 1.f }, // a press never sends 0, which releases
        { 60, 250.f, 127.f },
    };
    KbdTestEditor e;
    e.addPictures(36.f);
    for (const Case& c : cases)
        BOOST_TEST(e.keyboard->velocityFromPoint(c.note, 20.f + c.y) == c.velocity,
            "note " << c.note << " at " << c.y);
}

BOOST_AUTO_TEST_CASE(presses_drags_and_releases_send_the_key_then_the_velocity)
{
    enum Step { kDown, kDrag, kUp };
    struct Action {
        Step step;
        int32_t note;
        float depth;
    };
    struct Case {
        const char* what;
        int32_t controlMode;
        std::vector<int32_t> held;
        std::vector<Action> actions;
        /** Pairs of key and velocity, in the order sent. */
        std::vector<std::pair<int, int>> sent;
    };
    // At depth 0.5 a white key plays 63; at 0.8 101.
    const Case cases[] = {
        { "a click plays the key and releasing sends velocity 0", 1, {},
            { { kDown, 60, 0.5f }, { kUp, 60, 0.5f } }, { { 0, 0 }, { 60, 63 }, { 60, 0 } } },
        { "a click on a sounding key releases it alone", 1, { 60 }, { { kDown, 60, 0.5f } },
            { { 60, 0 } } },
        { "dragging within a key sends nothing", 1, {},
            { { kDown, 60, 0.5f }, { kDrag, 60, 0.8f } }, { { 0, 0 }, { 60, 63 } } },
        { "dragging onto a new key releases the old one first", 1, {},
            { { kDown, 60, 0.5f }, { kDrag, 62, 0.8f }, { kUp, 62, 0.8f } },
            { { 0, 0 }, { 60, 63 }, { 60, 0 }, { 62, 101 }, { 62, 0 } } },
        { "without note off on mouse up the key sounds on", 0, {},
            { { kDown, 60, 0.5f }, { kUp, 60, 0.5f } }, { { 0, 0 }, { 60, 63 } } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            KbdTestEditor e;
            e.addPictures(36.f);
            e.bind();
            e.keyboard->setProperty("controlMode", 0, std::to_string(c.controlMode).c_str());
            e.hold(c.held);
            e.view.events.clear();
            for (const Action& a : c.actions) {
                const KT_Point p = e.at(a.note, a.depth);
                if (a.step == kDown)
                    BOOST_TEST(e.viewMan.eventRouter().handleMouseDown(p, 0));
                else if (a.step == kDrag)
                    e.viewMan.eventRouter().handleMouseDrag(p);
                else
                    e.viewMan.eventRouter().handleMouseUp(p);
            }
            std::vector<std::string> expected;
            for (const auto& [key, vel] : c.sent) {
                expected.push_back(e.perform(e.note, key));
                expected.push_back(e.perform(e.velocity, vel));
            }
            // Playing is no edit: no host gesture frames it and no undo step is left.
            BOOST_TEST(e.view.events == expected, boost::test_tools::per_element());
            BOOST_TEST(e.viewMan.undoHistory().getSteps().empty());
        }
    }
}

BOOST_AUTO_TEST_CASE(without_pictures_a_click_neither_hangs_nor_sends_a_note)
{
    for (const float width : { 720.f, 6.f }) {
        BOOST_TEST_CONTEXT("width " << width)
        {
            KbdTestEditor e(width);
            e.bind();
            BOOST_TEST(!e.keyboard->hasLayout());
            BOOST_TEST(e.keyboard->getWhiteKeyWidth() > 0.f);
            BOOST_TEST(e.keyboard->getOctaveWidth() > 0.f);
            for (const KT_Point p : { KT_Point { 12.f, 110.f }, KT_Point { 300.f, 30.f },
                     KT_Point { 10.f + width - 1.f, 60.f } }) {
                e.viewMan.eventRouter().handleMouseDown(p, 0);
                e.viewMan.eventRouter().handleMouseDrag({ p.x + 40.f, p.y });
                e.viewMan.eventRouter().handleMouseUp(p);
            }
            BOOST_TEST(e.view.events.empty());
            // Pictures of sizes that are no widths give no layout either.
            e.picture("KeyboardBackground", 720.f, 100.f, 0);
            const float sizes[][2] = { { 0.f, 100.f }, { NAN, 100.f }, { INFINITY, 100.f },
                { 20.f, NAN }, { 1e30f, 1e-30f } };
            for (const auto& size : sizes) {
                e.picture("key_wp", size[0], size[1], KT_View_KeyboardV2::kGraphicWhiteKey);
                BOOST_TEST(!e.keyboard->hasLayout(), size[0] << " x " << size[1]);
                BOOST_TEST(std::isfinite(e.keyboard->getOctaveWidth()));
                e.viewMan.eventRouter().handleMouseDown({ 100.f, 110.f }, 0);
                e.viewMan.eventRouter().handleMouseUp({ 100.f, 110.f });
            }
            BOOST_TEST(e.view.events.empty());
        }
    }
}

BOOST_AUTO_TEST_CASE(the_timer_lights_the_notes_the_engine_holds)
{
    KbdTestEditor e;
    e.addPictures(36.f);
    e.bind();
    e.hold({ 0, 60, 64, 127 });
    for (int32_t n = 0; n < 128; ++n)
        BOOST_TEST(e.keyboard->isLit(n) == (n == 0 || n == 60 || n == 64 || n == 127), n);
    e.hold({});
    BOOST_TEST(!e.keyboard->isLit(60));
    // A shorter set from the engine: the rest reads as not held.
    ParameterInfo* record = e.view.getParameterInfo(e.held, false);
    record->maxValue = 4.f;
    e.audio.data[e.held] = std::vector<char>(16, char(0xFF));
    e.keyboard->timer();
    BOOST_TEST(e.keyboard->isLit(31));
    BOOST_TEST(!e.keyboard->isLit(32));
}

BOOST_AUTO_TEST_CASE(keys_outside_0_to_127_leave_the_velocities_alone)
{
    KbdTestEditor e;
    for (const float key : { -1.f, 128.f, 1e9f, NAN }) {
        BOOST_TEST_CONTEXT("key " << key)
        {
            const float velocity = 100.f;
            e.keyboard->setParameterValue(KT_View_KeyboardV2::kPortKeyMeter, &key);
            e.keyboard->setParameterValue(KT_View_KeyboardV2::kPortVelMeter, &velocity);
            e.keyboard->setParameterValue(KT_View_KeyboardV2::kPortInternalKey, &key);
            e.keyboard->setParameterValue(KT_View_KeyboardV2::kPortInternalVel, &velocity);
            for (int32_t n = 0; n < 128; ++n)
                BOOST_TEST(e.keyboard->getKeyVelocity(n) == 0.f, n);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_velocity_fades_a_lit_key_as_far_as_asked)
{
    struct Case {
        const char* effect;
        float velocity;
        float opacity;
    };
    const Case cases[] = {
        { "0", 0.f, 1.f }, { "0", 127.f, 1.f }, { "1", 0.f, 0.f }, { "1", 127.f, 1.f },
        { "0.5", 63.5f, 0.75f }, { "7", 0.f, 0.f }, // beyond the range: 1
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("effect " << c.effect << ", velocity " << c.velocity)
        {
            KbdTestEditor e;
            e.addPictures(36.f);
            e.bind();
            e.keyboard->setProperty("velocityEffectOnAlpha", 0, c.effect);
            const float key = 60.f;
            e.keyboard->setParameterValue(KT_View_KeyboardV2::kPortInternalKey, &key);
            e.keyboard->setParameterValue(KT_View_KeyboardV2::kPortInternalVel, &c.velocity);
            e.hold({ 60 });
            KT_AGG_Context context(760, 140);
            e.keyboard->draw(context);
            const KbdTestGraphic* c4 = e.pressed[0];
            BOOST_TEST_REQUIRE(c4->draws.size() == 1u);
            BOOST_TEST(c4->draws[0].opacity == c.opacity, boost::test_tools::tolerance(1e-5f));
            // Drawn where the key is: the fourth octave's C, a plain key high.
            BOOST_TEST(c4->draws[0].rect.x == 10.f + 2.f * 140.f);
            BOOST_TEST(c4->draws[0].rect.h == 100.f);
        }
    }
}

BOOST_AUTO_TEST_CASE(properties_place_the_black_keys_and_read_back_from_their_lines)
{
    struct Case {
        const char* name;
        const char* value;
        float blackBottom;
        bool separationWritten;
        int32_t noteAtUpperX30; ///< the note at x 30, y 10
    };
    const Case cases[] = {
        { "RelHeightSeparation", "0", 65.f, false, 38 },
        { "RelHeightSeparation", "1", 65.f, false, 38 },
        { "RelHeightSeparation", "0.05", 5.f, true, 38 },
        // D sharp moved left over x 30.
        { "ds_pos_norm", "0.22", 65.f, false, 39 },
        { "ds_pos_norm", "-3", 65.f, false, 38 }, // outside 0..1: the default
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name << " " << c.value)
        {
            KbdTestEditor e;
            e.addPictures(36.f);
            e.keyboard->setProperty(c.name, 0, c.value);
            BOOST_TEST(e.keyboard->getBlackKeyBottom() == c.blackBottom);
            BOOST_TEST(e.keyboard->noteFromPoint({ 40.f, 30.f }) == c.noteAtUpperX30);
            std::string lines;
            e.keyboard->appendPropertyLines(lines);
            BOOST_TEST((lines.find("name='RelHeightSeparation'") != std::string::npos)
                == c.separationWritten);
            BOOST_TEST(lines.find("name='controlMode' id='0' value='1'") != std::string::npos);
            // A new keyboard reading the lines answers alike.
            KbdTestEditor other;
            other.addPictures(36.f);
            ViewManTest::applyPropertyLines(*other.keyboard, lines, e.keyboard->getName());
            BOOST_TEST(other.keyboard->getBlackKeyBottom() == c.blackBottom);
            BOOST_TEST(other.keyboard->noteFromPoint({ 40.f, 30.f }) == c.noteAtUpperX30);
        }
    }
}

BOOST_AUTO_TEST_CASE(without_pictures_a_held_key_lights_in_its_own_place)
{
    // The vector look at 100 % and 200 %: holding E (a white key) and F sharp (a black one)
    // changes pixels inside those keys only, and nothing is drawn outside the keyboard.
    for (const float scale : { 1.f, 2.f }) {
        BOOST_TEST_CONTEXT("scale " << scale)
        {
            KbdTestEditor e;
            e.bind();
            const int width = int(760.f * scale);
            const int height = int(140.f * scale);
            KT_AGG_Context context(width, height);
            context.setScale(scale);
            context.setClipRect({ 0.f, 0.f, 760.f, 140.f });
            e.keyboard->draw(context);
            const std::vector<uint32_t> atRest = ViewManTest::pixelsOf(context);
            e.hold({ 64, 66 });
            context.clear();
            e.keyboard->draw(context);
            const std::vector<uint32_t> held = ViewManTest::pixelsOf(context);
            for (const int32_t note : { 64, 66 }) {
                const KT_Rect r = e.keyboard->keyRect(note);
                const ViewManTest::PixelChange change
                    = ViewManTest::changedPixels(atRest, held, width, int(r.x * scale),
                        int(r.y * scale), int((r.x + r.w) * scale), int((r.y + r.h) * scale));
                BOOST_TEST(change.inside > int64_t(r.w * r.h * scale * scale * 0.5), note);
            }
            // Everything that changed lies within the two keys' columns.
            const KT_Rect e4 = e.keyboard->keyRect(64);
            const KT_Rect fSharp = e.keyboard->keyRect(66);
            const ViewManTest::PixelChange both = ViewManTest::changedPixels(atRest, held, width,
                int(e4.x * scale), 0, int((fSharp.x + fSharp.w) * scale) + 1, height);
            BOOST_TEST(both.outside == 0);
            int64_t outsideKeyboard = 0;
            for (size_t i = 0; i < held.size(); ++i) {
                const float x = float(i % size_t(width)) / scale;
                const float y = float(i / size_t(width)) / scale;
                const bool in
                    = x >= 10.f - 1.f && x < 730.f + 1.f && y >= 20.f - 1.f && y < 120.f + 1.f;
                outsideKeyboard += !in && held[i] != 0 ? 1 : 0;
            }
            BOOST_TEST(outsideKeyboard == 0);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_edit_menu_switches_note_off_on_mouse_up)
{
    KbdTestEditor e;
    KT_ScriptedMenuChoice script;
    e.viewMan.menus().setPresenter(&script);
    script.chooseCommand(KT_View_KeyboardV2::kMenuNoteOffOnMouseUp);
    script.chooseCommand(KT_View_KeyboardV2::kMenuVertical);
    script.chooseCommand(KT_View_KeyboardV2::kMenuNoteOffOnMouseUp);
    const int32_t modes[] = { 0, 0, 1 };
    for (const int32_t mode : modes) {
        e.keyboard->buildEditMenu({ 20.f, 30.f }, true);
        BOOST_TEST(e.keyboard->getControlMode() == mode);
    }
    // The first menu offered the item ticked, the last one unticked.
    const auto ticked = [](const std::vector<std::string>& lines, const char* text) {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return line.find("[x]") != std::string::npos;
        return false;
    };
    BOOST_REQUIRE(script.shown.size() == 3u);
    BOOST_TEST(ticked(script.shown[0], "NoteOffOnMouseUp"));
    BOOST_TEST(!ticked(script.shown[2], "NoteOffOnMouseUp"));
    // A copy keeps the mode.
    auto* copy = dynamic_cast<KT_View_KeyboardV2*>(e.keyboard->clone(false, nullptr, 0.f, 120.f));
    BOOST_REQUIRE(copy != nullptr);
    BOOST_TEST(copy->getControlMode() == 1);
}

BOOST_AUTO_TEST_SUITE_END()

// The keyboard without pictures as a person sees it at 100 % and 200 %: ivory keys in a dark
// case, a C major chord and F sharp held.
BOOST_AUTO_TEST_SUITE(KeyboardGolden, *boost::unit_test::disabled())

BOOST_AUTO_TEST_CASE(the_keyboard_pictures_match_the_golden_files)
{
    struct Case {
        float scale;
        const char* file;
    };
    for (const Case& c : { Case { 1.f, "keyboard-100.png" }, Case { 2.f, "keyboard-200.png" } }) {
        BOOST_TEST_CONTEXT(c.file)
        {
            KbdTestEditor e;
            e.bind();
            e.hold({ 48, 52, 55, 60, 66 });
            const int width = int(std::lround(728.f * c.scale));
            const int height = int(std::lround(108.f * c.scale));
            KT_AGG_Context context(width, height);
            ZarnGolden::frameArea(context, { 6.f, 16.f, 728.f, 108.f }, c.scale);
            e.keyboard->draw(context);
            ZarnGolden::checkAgainstGolden(context, c.file);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
