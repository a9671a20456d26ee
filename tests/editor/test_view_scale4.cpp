// The scale editor: where its four points lie for a key and a velocity curve, how a drag moves a
// point within its limits and past its neighbours, what it sends and shows in the info line, its
// mode lines and menu, and that it takes no more than its 16 bytes from a parameter whatever size
// the parameter claims. Its look at 100 % and 200 % is kept as golden files (that suite runs in
// the release pass only).

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Values/KT_View_Scale4.h"
#include "KT_Editor/ViewMan/KT_UndoHistory.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "tests/editor/GoldenPicture.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

/** A view interface that keeps every curve block sent to a complex parameter, and the engine's
 *  copy of it. */
class Scl4TestView : public ViewRig::RigView {
public:
    using RigView::RigView;
    void setParameterFromEditor(
        int32_t index, const void* value, const KT_ParameterPort* sender = nullptr) override
    {
        const ParameterInfo* record = getParameterInfo(index, false);
        if (record != nullptr && KT_isComplexType(record->type)) {
            std::array<uint32_t, 4> block {};
            std::memcpy(block.data(), value, sizeof block);
            sent.push_back(block);
            // The engine keeps the block, as the instrument's parameter does.
            std::vector<char>& kept = audio.data[index];
            std::memcpy(kept.data(), value, std::min(kept.size(), sizeof block));
        }
        RigView::setParameterFromEditor(index, value, sender);
    }
    std::vector<std::array<uint32_t, 4>> sent;
};

/** Four 7-bit values as a word, point 0 in the top byte. */
constexpr uint32_t scl4Word(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return (a << 24) | (b << 16) | (c << 8) | d;
}

/**
 * A module "VCA1" with the complex "Scl" (a 16-byte curve block) and "Big" (claiming 64 bytes);
 * an editor in play mode with one scale editor at (20, 30, 132 x 68), made by the built-in
 * "Scale4" factory, so that its inner rectangle is (25, 35, 122 x 58).
 */
struct Scl4TestEditor {
    Scl4TestEditor()
    {
        const int32_t vca = audio.addModule("VCA1", "Amplifier");
        curve = audio.add(vca, "Scl", "Scaling", KT_PARAM_COMPLEX_DATA | 0x200, 0, 16, 0);
        audio.data[curve] = std::vector<char>(16, 0);
        big = audio.add(vca, "Big", "Big", KT_PARAM_COMPLEX_DATA | 0x200, 0, 64, 0);
        audio.data[big] = std::vector<char>(64, 0);
        view.initializeConnections(&viewMan);
        viewMan.setEditorSize(400.f, 300.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, ViewManTest::kEveryLayer, false);
        scale = dynamic_cast<KT_View_Scale4*>(
            ViewManTest::makeBuiltInControl(viewMan, "Scale4", { 20.f, 30.f, 132.f, 68.f }));
        BOOST_REQUIRE(scale != nullptr);
        viewMan.getRootPane()->addChildControl(scale, ViewManTest::kEveryLayer, false);
        viewMan.getEditRoot()->setEditFlag(false);
    }
    ~Scl4TestEditor() { viewMan.shutdown(); }

    /** The parameter's block is `block`, and the control is bound to it. */
    void bind(int32_t parameter, const std::array<uint32_t, 4>& block)
    {
        std::vector<char>& bytes = audio.data[parameter];
        std::fill(bytes.begin(), bytes.end(), 0);
        std::memcpy(bytes.data(), block.data(), sizeof block);
        BOOST_REQUIRE(scale->connectParameterPort(0, view.getParameterInfo(parameter, false)));
        view.sent.clear();
    }
    std::vector<int32_t> inputs() const
    {
        return { scale->inputOf(0), scale->inputOf(1), scale->inputOf(2), scale->inputOf(3) };
    }

    ViewRig::RigAudioMan audio;
    Scl4TestView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    KT_View_Scale4* scale = nullptr;
    int32_t curve = 0, big = 0;
};

constexpr std::array<uint32_t, 4> kScl4Default
    = { scl4Word(48, 64, 80, 96), 0x7F7F7F7Fu, scl4Word(48, 64, 80, 96), 0x7F7F7F7Fu };

} // namespace

BOOST_AUTO_TEST_SUITE(ViewScale4)

BOOST_AUTO_TEST_CASE(the_default_points_lie_where_their_inputs_and_levels_say)
{
    Scl4TestEditor e;
    BOOST_TEST(e.scale->getBlock() == kScl4Default, boost::test_tools::per_element());
    // Key inputs 48, 64, 80, 96 at 28/90 ... 76/90 of the inner width, all levels at the top.
    const int32_t shares[] = { 28, 44, 60, 76 };
    for (int32_t i = 0; i < 4; ++i) {
        const KT_Point p = e.scale->pointPosition(i);
        BOOST_TEST(
            p.x == 25.f + float(shares[i]) / 90.f * 122.f, boost::test_tools::tolerance(1e-4f));
        BOOST_TEST(p.y == 35.f, boost::test_tools::tolerance(1e-4f));
    }
    // The velocity curve spans 0 to 127 over the width.
    e.scale->setMode(KT_View_Scale4::kMode_Velocity);
    BOOST_TEST(e.scale->pointPosition(0).x == 25.f + 48.f / 127.f * 122.f,
        boost::test_tools::tolerance(1e-4f));
}

BOOST_AUTO_TEST_CASE(a_drag_moves_its_point_within_the_limits_and_past_its_neighbours)
{
    struct Case {
        const char* what;
        int32_t mode;
        int32_t point;
        float t; ///< where the point is dragged: share of the inner width ...
        float u; ///< ... and height, from its top left corner
        std::vector<int32_t> inputs;
        int32_t selected;
        int32_t level; ///< the dragged point's level
    };
    const Case cases[] = {
        { "key point 1 to 90 passes point 2 and stops before point 3", KT_View_Scale4::kMode_Key, 1,
            70.f / 90.f, 0.f, { 48, 80, 90, 96 }, 2, 127 },
        { "velocity point 2 to 10 passes points 1 and 0", KT_View_Scale4::kMode_Velocity, 2,
            10.f / 127.f, 0.5f, { 10, 48, 64, 96 }, 0, 63 },
        { "key inputs stop at 109", KT_View_Scale4::kMode_Key, 3, 3.f, 0.f, { 48, 64, 80, 109 }, 3,
            127 },
        { "key inputs stop at 21", KT_View_Scale4::kMode_Key, 0, -1.f, 0.f, { 21, 64, 80, 96 }, 0,
            127 },
        { "velocity inputs stop at 127", KT_View_Scale4::kMode_Velocity, 3, 2.f, 0.f,
            { 48, 64, 80, 127 }, 3, 127 },
        { "velocity inputs stop at 0", KT_View_Scale4::kMode_Velocity, 0, -2.f, 0.f,
            { 0, 64, 80, 96 }, 0, 127 },
        { "above the inner rectangle the level is 127", KT_View_Scale4::kMode_Key, 2, 60.f / 90.f,
            -0.5f, { 48, 64, 80, 96 }, 2, 127 },
        { "below it the level is 0", KT_View_Scale4::kMode_Key, 2, 60.f / 90.f, 1.5f,
            { 48, 64, 80, 96 }, 2, 0 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            Scl4TestEditor e;
            e.bind(e.curve, kScl4Default);
            e.scale->setMode(c.mode);
            const KT_Point start = e.scale->pointPosition(c.point);
            const KT_Point target { 25.f + c.t * 122.f, 35.f + c.u * 58.f };
            BOOST_TEST_REQUIRE(e.viewMan.eventRouter().handleMouseDown(start, 0));
            e.viewMan.eventRouter().handleMouseDrag({ (start.x + target.x) * 0.5f, (start.y + target.y) * 0.5f });
            e.viewMan.eventRouter().handleMouseDrag(target);
            BOOST_TEST(e.inputs() == c.inputs, boost::test_tools::per_element());
            BOOST_TEST(e.scale->getSelectedPoint() == c.selected);
            BOOST_TEST(e.scale->outputOf(c.selected) == c.level);
            e.viewMan.eventRouter().handleMouseUp(target);
            // What was sent last is the control's block, and the other curve is untouched.
            BOOST_TEST_REQUIRE(!e.view.sent.empty());
            BOOST_TEST(e.view.sent.back() == e.scale->getBlock(), boost::test_tools::per_element());
            const size_t other = c.mode == KT_View_Scale4::kMode_Key ? 2 : 0;
            BOOST_TEST(e.scale->getBlock()[other] == kScl4Default[other]);
            BOOST_TEST(e.scale->getBlock()[other + 1] == kScl4Default[other + 1]);
            // A drag that changed the curve is one undo step.
            const bool changed = e.scale->getBlock() != kScl4Default;
            BOOST_TEST(e.viewMan.undoHistory().getSteps().size() == (changed ? 1u : 0u));
            // Undo puts the curve back, in the engine and on screen.
            e.viewMan.undoHistory().undo();
            BOOST_TEST(e.scale->getBlock() == kScl4Default, boost::test_tools::per_element());
        }
    }
}

BOOST_AUTO_TEST_CASE(a_press_far_from_every_point_is_refused)
{
    Scl4TestEditor e;
    e.bind(e.curve, kScl4Default);
    const KT_Point p = e.scale->pointPosition(0);
    BOOST_TEST(!e.scale->mouseDown({ p.x + 5.f, p.y + 5.f }, 0)); // 50 > 49
    BOOST_TEST(e.scale->getSelectedPoint() == -1);
    e.scale->mouseDrag({ p.x + 40.f, p.y + 20.f }, 0);
    BOOST_TEST(e.view.sent.empty());
    BOOST_TEST(e.scale->mouseDown({ p.x + 4.f, p.y + 5.f }, 0)); // 41
    BOOST_TEST(e.scale->getSelectedPoint() == 0);
    BOOST_TEST(e.view.sent.size() == 1u);
}

BOOST_AUTO_TEST_CASE(the_info_line_names_the_curve_and_the_point)
{
    struct Case {
        int32_t mode;
        uint32_t input;
        uint32_t level;
        const char* label;
        const char* text;
    };
    const Case cases[] = {
        { KT_View_Scale4::kMode_Key, 61, 100, "Key Scale", "C#2 -> 100" },
        { KT_View_Scale4::kMode_Key, 60, 0, "Key Scale", "C2 -> 0" },
        { KT_View_Scale4::kMode_Key, 21, 127, "Key Scale", "A-2 -> 127" },
        { KT_View_Scale4::kMode_Velocity, 90, 33, "Velocity Scale", "Vel90 -> 33" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.text)
        {
            Scl4TestEditor e;
            const uint32_t in = scl4Word(c.input, 100, 110, 120);
            const uint32_t out = scl4Word(c.level, 1, 2, 3);
            e.bind(e.curve, { in, out, in, out });
            e.scale->setMode(c.mode);
            BOOST_TEST_REQUIRE(e.scale->mouseDown(e.scale->pointPosition(0), 0));
            const KT_InfoLine* line = e.viewMan.getInfoLine(0);
            BOOST_REQUIRE(line != nullptr);
            BOOST_TEST(std::string(line->label) == c.label);
            BOOST_TEST(std::string(line->text) == c.text);
            BOOST_TEST(line->owner == e.view.getModuleInfo(0));
        }
    }
}

BOOST_AUTO_TEST_CASE(the_block_takes_at_most_its_own_16_bytes)
{
    struct Case {
        const char* what;
        float claimed; ///< the parameter's maximum: its byte size
        std::array<uint32_t, 4> expected;
    };
    // The parameter holds the words 1, 2, 3, 4 and then 0x01 bytes; its top bits are set.
    const std::array<uint32_t, 4> words = { 0x81010101u, 0x02020202u, 0x03030303u, 0x04040404u };
    const Case cases[] = {
        { "64 bytes claimed", 64.f, { 0x01010101u, 0x02020202u, 0x03030303u, 0x04040404u } },
        { "16 bytes", 16.f, { 0x01010101u, 0x02020202u, 0x03030303u, 0x04040404u } },
        { "8 bytes: the rest stays", 8.f,
            { 0x01010101u, 0x02020202u, kScl4Default[2], kScl4Default[3] } },
        { "a negative size takes nothing", -5.f, kScl4Default },
        { "not a number takes nothing", NAN, kScl4Default },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            Scl4TestEditor e;
            e.view.getParameterInfo(e.big, false)->maxValue = c.claimed;
            std::vector<char>& bytes = e.audio.data[e.big];
            std::fill(bytes.begin(), bytes.end(), char(1));
            std::memcpy(bytes.data(), words.data(), sizeof words);
            BOOST_REQUIRE(e.scale->connectParameterPort(0, e.view.getParameterInfo(e.big, false)));
            BOOST_TEST(e.scale->getBlock() == c.expected, boost::test_tools::per_element());
            // What follows the block in the control is as it was made.
            BOOST_TEST(e.scale->getMode() == KT_View_Scale4::kMode_Key);
            BOOST_TEST(e.scale->getLineWidth() == 1.f);
            BOOST_TEST(e.scale->getDotSize() == 5.f);
            BOOST_TEST(e.scale->getDotShape() == 0);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_velocity_mode_is_a_line_of_its_own_and_a_menu_item)
{
    struct Case {
        const char* value;
        int32_t mode;
    };
    const Case cases[] = { { "YES", KT_View_Scale4::kMode_Velocity },
        { "NO", KT_View_Scale4::kMode_Key }, { "", KT_View_Scale4::kMode_Key } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("scaleVal '" << c.value << "'")
        {
            Scl4TestEditor e;
            e.scale->setProperty("scaleVal", 0, c.value);
            BOOST_TEST(e.scale->getMode() == c.mode);
            std::string lines;
            e.scale->appendPropertyLines(lines);
            BOOST_TEST((lines.find("name='scaleVal' id='0' value='YES'") != std::string::npos)
                == (c.mode == KT_View_Scale4::kMode_Velocity));
            Scl4TestEditor other;
            ViewManTest::applyPropertyLines(*other.scale, lines, e.scale->getName());
            BOOST_TEST(other.scale->getMode() == c.mode);
        }
    }
    Scl4TestEditor e;
    KT_ScriptedMenuChoice script;
    e.viewMan.menus().setPresenter(&script);
    script.chooseCommand(KT_View_Scale4::kMenuSecondary);
    script.chooseCommand(KT_View_Scale4::kMenuSecondary);
    e.scale->buildEditMenu({ 30.f, 40.f }, true);
    BOOST_TEST(e.scale->getMode() == KT_View_Scale4::kMode_Velocity);
    // A copy shows the same curve.
    auto* copy = dynamic_cast<KT_View_Scale4*>(e.scale->clone(false, nullptr, 0.f, 80.f));
    BOOST_REQUIRE(copy != nullptr);
    BOOST_TEST(copy->getMode() == KT_View_Scale4::kMode_Velocity);
    e.scale->buildEditMenu({ 30.f, 40.f }, true);
    BOOST_TEST(e.scale->getMode() == KT_View_Scale4::kMode_Key);
    BOOST_REQUIRE(script.shown.size() == 2u);
    const auto secondary = std::find_if(script.shown[0].begin(), script.shown[0].end(),
        [](const std::string& line) { return line.find("secondary") != std::string::npos; });
    BOOST_REQUIRE(secondary != script.shown[0].end());
    BOOST_TEST(secondary->find("[ ]") != std::string::npos);
}

BOOST_AUTO_TEST_CASE(sizes_and_shapes_read_back_and_stay_in_their_ranges)
{
    struct Case {
        const char* name;
        const char* value;
        float lineWidth;
        float dotSize;
        int32_t dotShape;
    };
    const Case cases[] = {
        { "dot shape", "circle", 1.f, 5.f, 1 },
        { "line width", "2.5", 2.5f, 5.f, 0 },
        { "line width", "80", 1.f, 5.f, 0 },
        { "dot size", "1e30", 1.f, 5.f, 0 },
        { "dot size", "7", 1.f, 7.f, 0 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name << " " << c.value)
        {
            Scl4TestEditor e;
            e.scale->setProperty(c.name, 0, c.value);
            std::string lines;
            e.scale->appendPropertyLines(lines);
            Scl4TestEditor other;
            ViewManTest::applyPropertyLines(*other.scale, lines, e.scale->getName());
            for (const KT_View_Scale4* s : { e.scale, other.scale }) {
                BOOST_TEST(s->getLineWidth() == c.lineWidth);
                BOOST_TEST(s->getDotSize() == c.dotSize);
                BOOST_TEST(s->getDotShape() == c.dotShape);
            }
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

// The scale editor with the skin's empty colour slots (the editor's palette) as a person sees it
// at 100 % and 200 %: a key curve falling towards the high notes, and a velocity curve with
// round dots.
BOOST_AUTO_TEST_SUITE(Scale4Golden, *boost::unit_test::disabled())

BOOST_AUTO_TEST_CASE(the_scale_editor_pictures_match_the_golden_files)
{
    struct Case {
        float scale;
        int32_t mode;
        const char* file;
    };
    const Case cases[] = { { 1.f, KT_View_Scale4::kMode_Key, "scale4-key-100.png" },
        { 2.f, KT_View_Scale4::kMode_Key, "scale4-key-200.png" },
        { 1.f, KT_View_Scale4::kMode_Velocity, "scale4-vel-100.png" },
        { 2.f, KT_View_Scale4::kMode_Velocity, "scale4-vel-200.png" } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.file)
        {
            Scl4TestEditor e;
            const uint32_t keys = scl4Word(36, 60, 84, 100);
            const uint32_t keyLevels = scl4Word(127, 110, 80, 40);
            const uint32_t velocities = scl4Word(0, 40, 90, 127);
            const uint32_t velocityLevels = scl4Word(20, 60, 105, 127);
            e.bind(e.curve, { keys, keyLevels, velocities, velocityLevels });
            e.scale->setMode(c.mode);
            if (c.mode == KT_View_Scale4::kMode_Velocity)
                e.scale->setProperty("dot shape", 0, "circle");
            const int width = int(std::lround(140.f * c.scale));
            const int height = int(std::lround(76.f * c.scale));
            KT_AGG_Context context(width, height);
            ZarnGolden::frameArea(context, { 16.f, 26.f, 140.f, 76.f }, c.scale);
            e.scale->draw(context);
            ZarnGolden::checkAgainstGolden(context, c.file);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
