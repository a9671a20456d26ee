// The root view: what it is made as, the grid snapping, the edit-mode background and grid (as
// drawing calls and as pixels), the grid switch by message, the spacing, cloning and transform
// settings, and the script lines it writes outside edit mode. The picture of a small root with
// its grid is kept as a golden file (its suite runs in the release pass only).

#include "KT_Editor/Control/Companions/KT_ControlLinks.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Control/KT_RootView.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "tests/editor/GoldenPicture.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRootAllLayers = 0xFFFFFFFFu;

/** A view manager whose dirty rectangles a test can read and clear. */
class Root_ViewMan : public KT_ViewMan {
public:
    using KT_ViewMan::KT_ViewMan;
    bool anyDirty() const
    {
        for (const KT_Rect& r : mDirtyRects)
            if (r.w * r.h >= 1.f)
                return true;
        return false;
    }
    void clearDirty()
    {
        for (KT_Rect& r : mDirtyRects)
            r = {};
        mHasDirty = false;
    }
};

/** A root view of the given size, shown, in the tree of a view manager without instance. */
struct Root_Editor {
    explicit Root_Editor(const KT_Rect& bounds = { 0.f, 0.f, 100.f, 60.f })
    {
        root = new KT_RootView(&viewMan, bounds);
        viewMan.addControl(root, nullptr);
        root->setLayerVisible(true, kRootAllLayers, false);
        viewMan.clearDirty();
    }
    ~Root_Editor() { viewMan.shutdown(); }
    /** The root in edit mode with its grid shown, drawn whole into a fresh context. */
    void drawWithGrid(KT_AGG_Context& context)
    {
        root->setGridShown(true);
        context.clear();
        context.beginDraw();
        root->drawTree(context, root->getBounds(), true, true, false);
    }

    Root_ViewMan viewMan { nullptr };
    KT_RootView* root = nullptr;
};

/** Records lines and rectangles with their colour (0xRRGGBBAA). */
class Root_RecordingContext : public KT_Context {
public:
    struct Op {
        std::string kind;
        KT_Point a, b;
        KT_Rect rect;
        uint32_t colour;
    };
    bool isValid() const override { return true; }
    void drawLine(const KT_Point& a, const KT_Point& b, float width) override
    {
        ops.push_back({ "line", a, b, {}, colour() });
    }
    void fillRect(const KT_Rect& r) override { ops.push_back({ "fillRect", {}, {}, r, colour() }); }
    void frameRect(const KT_Rect& r, float width) override
    {
        ops.push_back({ "frameRect", {}, {}, r, colour() });
    }
    uint32_t colour() const { return getPaint() != nullptr ? getPaint()->getPacked() : 0; }
    std::vector<Op> ops;
};

/** Another control's port for the root's listener ports to follow. */
class Root_Source : public KT_ViewControl {
public:
    explicit Root_Source(KT_ViewMan* viewMan)
        : KT_ViewControl(viewMan, KT_Rect { 0.f, 0.f, 10.f, 10.f })
    {
        setupSlots(0, 1, kPorts, false);
        setName("source");
    }
    static inline const int32_t kTypes[] = { 0 };
    static inline const KT_PortDefinition kPorts[] = { { 0, "out", 1, kTypes } };
};

} // namespace

BOOST_AUTO_TEST_SUITE(RootView)

BOOST_AUTO_TEST_CASE(the_root_is_a_locked_container_with_six_listener_ports)
{
    Root_Editor editor;
    KT_RootView& root = *editor.root;
    BOOST_TEST(std::string(root.getName()) == "root");
    BOOST_TEST(root.getTypeName() == nullptr);
    BOOST_TEST(root.isContainer());
    BOOST_TEST(root.getNumPorts() == 0);
    BOOST_TEST(root.getNumColourSlots() == 0);
    BOOST_TEST(root.getNumGraphicSlots() == 0);
    const uint32_t flags = kCtlEditMode | kCtlLocked | kCtlNoResize | KT_RootView::kCtlRootMark;
    BOOST_TEST(root.getControlFlags() == flags);
    struct Port {
        const char* name;
        int32_t accepted;
        int32_t refused;
    };
    const Port ports[] = { { "Gamma", 1, 0 }, { "FontGamma", 1, 0 }, { "FontWeight", 1, 0 },
        { "FontRenderer", 1, 0 }, { "FontFace", 1, 0 }, { "GridSize", 0, 1 } };
    BOOST_REQUIRE(KT_ControlLinks(root).getNumListenerPorts() == 6);
    for (int32_t i = 0; i < 6; ++i) {
        BOOST_TEST(std::string(KT_ControlLinks(root).getListenerPort(i)->name) == ports[i].name);
        BOOST_TEST(KT_ControlLinks(root).getListenerPort(i)->acceptsType(ports[i].accepted));
        BOOST_TEST(!KT_ControlLinks(root).getListenerPort(i)->acceptsType(ports[i].refused));
        BOOST_TEST(KT_ControlLinks(root).findListenerPort(ports[i].name) == i);
    }
    BOOST_TEST(root.getGridSpacing() == 20);
    BOOST_TEST(!root.isGridShown());
    BOOST_TEST(root.getCloneMode() == 0);
    BOOST_TEST(root.getCloneArray() == 8);
    BOOST_TEST(root.getTransformX() == 0);
    BOOST_TEST(root.getTransformY() == 0);
    BOOST_TEST(root.getTransformW() == 100);
    BOOST_TEST(root.getTransformH() == 100);
}

BOOST_AUTO_TEST_CASE(points_snap_to_the_grid_line_within_eight_units)
{
    struct Case {
        int32_t spacing;
        KT_Point point;
        bool snapped;
        KT_Point delta; // from { 100, 100 }: an axis that does not snap keeps its 100
    };
    const Case cases[] = {
        { 20, { 47.f, 110.f }, true, { -7.f, 100.f } },
        { 20, { 49.f, 200.f }, true, { 100.f, 0.f } },
        { 20, { 49.f, 109.f }, false, { 100.f, 100.f } },
        { 20, { -5.f, 110.f }, true, { 5.f, 100.f } },
        { 20, { -13.f, -27.f }, true, { 100.f, 7.f } },
        { 20, { -12.f, -28.f }, false, { 100.f, 100.f } },
        { 20, { 40.f, 53.f }, true, { 0.f, 100.f } },
        { 20, { 47.5f, 61.5f }, true, { -7.5f, -1.5f } },
        { 8, { 13.f, 12.f }, true, { -5.f, -4.f } },
        { 32, { 40.f, 72.f }, false, { 100.f, 100.f } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("spacing " << c.spacing << " at " << c.point.x << ", " << c.point.y)
        {
            Root_Editor editor;
            editor.root->setGridSpacing(c.spacing);
            KT_Point delta { 100.f, 100.f };
            // Nothing snaps while the grid is hidden.
            BOOST_TEST(!editor.root->snapToGrid(c.point, delta));
            BOOST_TEST(delta.x == 100.f);
            BOOST_TEST(delta.y == 100.f);
            editor.root->setGridShown(true);
            BOOST_TEST(editor.root->snapToGrid(c.point, delta) == c.snapped);
            BOOST_TEST(delta.x == c.delta.x);
            BOOST_TEST(delta.y == c.delta.y);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_grid_is_drawn_over_the_children_in_edit_mode_only)
{
    struct Case {
        const char* name;
        bool editMode;
        bool shown;
        KT_Rect bounds;
        int32_t spacing;
        std::vector<float> columns; // x of the vertical lines
        std::vector<float> rows; // y of the horizontal lines
    };
    const Case cases[] = {
        { "play mode", false, true, { 0.f, 0.f, 100.f, 60.f }, 20, {}, {} },
        { "edit mode, grid hidden", true, false, { 0.f, 0.f, 100.f, 60.f }, 20, {}, {} },
        { "100 x 60 at 20", true, true, { 0.f, 0.f, 100.f, 60.f }, 20,
            { 20.5f, 40.5f, 60.5f, 80.5f }, { 20.5f, 40.5f } },
        { "moved and uneven", true, true, { 10.f, 5.f, 95.f, 41.f }, 20, { 30.5f, 50.5f, 70.5f },
            { 25.5f } },
        { "spacing 8", true, true, { 0.f, 0.f, 45.f, 20.f }, 8, { 8.5f, 16.5f, 24.5f, 32.5f },
            { 8.5f } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            Root_Editor editor(c.bounds);
            editor.root->setGridSpacing(c.spacing);
            editor.root->setGridShown(c.shown);
            editor.root->setEditFlag(c.editMode);
            Root_RecordingContext context;
            editor.root->drawLockMark(context);
            std::vector<float> columns, rows;
            const KT_Rect& b = c.bounds;
            for (size_t i = 0; i < context.ops.size(); ++i) {
                const auto& op = context.ops[i];
                BOOST_REQUIRE(op.kind == "line");
                if (op.a.x == op.b.x) {
                    columns.push_back(op.a.x);
                    BOOST_TEST(op.a.y == b.y + 0.5f);
                    BOOST_TEST(op.b.y == b.y + b.h + 0.5f);
                    // Every fourth line stands out.
                    const int index = int(columns.size());
                    BOOST_TEST(op.colour == (index % 4 == 0 ? 0xA080FF80u : 0xA080FF30u));
                } else {
                    rows.push_back(op.a.y);
                    BOOST_TEST(op.a.x == b.x + 0.5f);
                    BOOST_TEST(op.b.x == b.x + b.w + 0.5f);
                }
            }
            BOOST_TEST(columns == c.columns, boost::test_tools::per_element());
            BOOST_TEST(rows == c.rows, boost::test_tools::per_element());
        }
    }
}

BOOST_AUTO_TEST_CASE(a_100_wide_root_shows_four_vertical_grid_lines)
{
    Root_Editor editor;
    KT_AGG_Context context(100, 60);
    editor.drawWithGrid(context);
    // Row 10 lies between horizontal lines: the grid's columns differ from the background there.
    const uint32_t background = getContextPixel(&context, 10, 10);
    std::vector<int> lines;
    for (int x = 1; x < 99; ++x)
        if (getContextPixel(&context, x, 10) != background)
            lines.push_back(x);
    const std::vector<int> expected { 20, 40, 60, 80 };
    BOOST_TEST(lines == expected, boost::test_tools::per_element());
    // The fourth is the stronger one: the further from the background.
    const auto distance = [&](int x) {
        const uint32_t p = getContextPixel(&context, x, 10);
        return std::abs(int(p & 0xFF) - int(background & 0xFF))
            + std::abs(int((p >> 8) & 0xFF) - int((background >> 8) & 0xFF))
            + std::abs(int((p >> 16) & 0xFF) - int((background >> 16) & 0xFF));
    };
    BOOST_TEST(distance(80) > distance(20));
    // The background is the light grey, the frame's blue at the left edge.
    BOOST_TEST(background == 0xFFE0E0E0u);
    const uint32_t frame = getContextPixel(&context, 0, 30);
    BOOST_TEST((frame & 0xFF) > ((frame >> 16) & 0xFF));

    // Out of edit mode the root draws neither background nor grid.
    editor.root->setEditFlag(false);
    context.clear();
    editor.root->drawTree(context, editor.root->getBounds(), true, true, false);
    for (int x = 0; x < 100; ++x)
        BOOST_TEST_REQUIRE(getContextPixel(&context, x, 10) == 0u);
}

BOOST_AUTO_TEST_CASE(the_edit_background_and_frame_lie_half_a_unit_inside)
{
    Root_Editor editor({ 10.f, 20.f, 100.f, 60.f });
    Root_RecordingContext context;
    editor.root->drawEditOverlay(context);
    BOOST_REQUIRE(context.ops.size() == 2u);
    BOOST_TEST(context.ops[0].kind == "fillRect");
    BOOST_TEST(context.ops[0].colour == 0xE0E0E0FFu);
    BOOST_TEST(context.ops[1].kind == "frameRect");
    BOOST_TEST(context.ops[1].colour == 0x0000FF60u);
    for (const auto& op : context.ops) {
        BOOST_TEST(op.rect.x == 10.5f);
        BOOST_TEST(op.rect.y == 20.5f);
        BOOST_TEST(op.rect.w == 99.f);
        BOOST_TEST(op.rect.h == 59.f);
    }
    editor.root->setEditFlag(false);
    context.ops.clear();
    editor.root->drawEditOverlay(context);
    BOOST_TEST(context.ops.empty());
}

BOOST_AUTO_TEST_CASE(the_grid_message_flips_the_grid_and_says_so)
{
    Root_Editor editor;
    editor.root->setGridSpacing(12);
    struct Step {
        bool shown;
        const char* label;
    };
    const Step steps[] = { { true, "Grid ON" }, { false, "Grid OFF" }, { true, "Grid ON" } };
    for (const Step& step : steps) {
        editor.viewMan.clearDirty();
        editor.root->receiveMessage(nullptr, KT_RootView::kMsgToggleGrid, 0, nullptr);
        BOOST_TEST(editor.root->isGridShown() == step.shown);
        const KT_InfoLine* line = editor.viewMan.getInfoLine(0);
        BOOST_TEST(line->owner == editor.root);
        BOOST_TEST(std::string(line->label) == step.label);
        BOOST_TEST(std::string(line->text) == "pix: 12");
        BOOST_TEST(line->changed == 1);
        BOOST_TEST(editor.viewMan.anyDirty());
    }
}

BOOST_AUTO_TEST_CASE(the_spacing_changes_redraw_only_while_the_grid_shows)
{
    struct Case {
        bool shown;
        int32_t chosen;
        int32_t spacing;
        bool redraws;
    };
    const Case cases[] = {
        { false, 8, 8, false },
        { true, 8, 8, true },
        { true, 32, 32, true },
        { false, 4, 8, false },
        { false, 40, 32, false },
    };
    // The spacing choices are 8 to 32 pixels, ending with a negative value.
    int32_t count = 0;
    for (const KT_RootView::GridChoice* choice = KT_RootView::kGridChoices; choice->value >= 0;
         ++choice, ++count) {
        BOOST_TEST(choice->value == 8 + count);
        BOOST_TEST(std::string(choice->label) == std::to_string(choice->value) + "px");
    }
    BOOST_TEST(count == 25);
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("shown " << c.shown << ", chosen " << c.chosen)
        {
            Root_Editor editor;
            editor.root->setGridShown(c.shown);
            editor.viewMan.clearDirty();
            editor.root->setGridSpacing(c.chosen);
            BOOST_TEST(editor.root->getGridSpacing() == c.spacing);
            BOOST_TEST(editor.viewMan.anyDirty() == c.redraws);
        }
    }
}

BOOST_AUTO_TEST_CASE(cloning_and_transform_settings_stay_in_their_ranges)
{
    ZarnTest::LogCountScope scope;
    Root_Editor editor;
    BOOST_TEST(std::string(KT_RootView::kCloneModeNames[0]) == "empty instance");
    BOOST_TEST(std::string(KT_RootView::kCloneModeNames[1]) == "Param +1");
    BOOST_TEST(std::string(KT_RootView::kCloneModeNames[16]) == "Param +16");
    BOOST_TEST(std::string(KT_RootView::kCloneModeNames[17]) == "next Module");
    struct Mode {
        int32_t chosen;
        int32_t kept;
    };
    for (const Mode& m : { Mode { 5, 5 }, Mode { 17, 17 }, Mode { 18, 17 }, Mode { -1, 0 } }) {
        ZarnTest::LogCapture log;
        editor.root->setCloneMode(m.chosen);
        BOOST_TEST(editor.root->getCloneMode() == m.kept);
        // The view manager's clone command reads the same mode.
        BOOST_TEST(editor.viewMan.getCloneMode() == m.kept);
        BOOST_TEST(
            log.contains(std::string("cloning mode ") + KT_RootView::kCloneModeNames[m.kept]));
    }
    for (const Mode& m : { Mode { 1, 2 }, Mode { 2, 2 }, Mode { 16, 16 }, Mode { 17, 16 } }) {
        editor.root->setCloneArray(m.chosen);
        BOOST_TEST(editor.root->getCloneArray() == m.kept);
    }
    editor.root->setTransform(-101, 100, 24, 401);
    BOOST_TEST(editor.root->getTransformX() == -100);
    BOOST_TEST(editor.root->getTransformY() == 100);
    BOOST_TEST(editor.root->getTransformW() == 25);
    BOOST_TEST(editor.root->getTransformH() == 400);
}

BOOST_AUTO_TEST_CASE(checking_out_takes_the_whole_tree_out_of_edit_mode)
{
    Root_Editor editor;
    auto* ticking = new ViewManTest::ProbeControl(
        &editor.viewMan, KT_Rect { 10.f, 10.f, 10.f, 10.f }, 0, true);
    editor.root->addChildControl(ticking, kRootAllLayers, false);
    // The switches' defaults: history and handles on, first click off.
    BOOST_TEST(editor.viewMan.getConstructionHistory());
    BOOST_TEST(editor.viewMan.getLiveScale());
    BOOST_TEST(!editor.viewMan.getFirstClick());

    for (const bool on : { false, true, false }) {
        BOOST_TEST_CONTEXT("editing " << on)
        {
            editor.viewMan.clearDirty();
            editor.viewMan.setEditingActive(on);
            BOOST_TEST(editor.viewMan.isEditMode() == on);
            BOOST_TEST(editor.viewMan.isEditingActive() == on);
            BOOST_TEST(editor.root->isInEditMode() == on);
            BOOST_TEST(ticking->isInEditMode() == on);
            // Control timers run in play only.
            BOOST_TEST((editor.viewMan.getTimerChain() == ticking) == !on);
            BOOST_TEST(editor.viewMan.anyDirty());
        }
    }
    // The handles come and go with the live-scale switch: everything repaints.
    editor.viewMan.clearDirty();
    editor.viewMan.setLiveScale(false);
    BOOST_TEST(!editor.viewMan.getLiveScale());
    BOOST_TEST(editor.viewMan.anyDirty());
}

BOOST_AUTO_TEST_CASE(a_followed_value_redraws_the_root)
{
    Root_Editor editor;
    editor.viewMan.clearDirty();
    const float value = 1.f;
    editor.root->listenerValueChanged(5, &value);
    BOOST_TEST(editor.viewMan.anyDirty());
}

BOOST_AUTO_TEST_CASE(outside_edit_mode_the_root_still_writes_its_property_lines)
{
    ZarnTest::LogCountScope scope;
    Root_Editor editor;
    auto* source = new Root_Source(&editor.viewMan);
    editor.root->addChildControl(source, kRootAllLayers, false);
    KT_ControlLinks(*editor.root).setListener(5, source->getPort(0));
    for (const bool editMode : { false, true }) {
        BOOST_TEST_CONTEXT("edit mode " << editMode)
        {
            editor.root->setEditFlag(editMode);
            std::FILE* file = std::tmpfile();
            BOOST_REQUIRE(file != nullptr);
            ZarnTest::LogCapture log;
            editor.root->receiveMessage(nullptr, kMsgWriteProperties, 0, file);
            std::rewind(file);
            std::string written;
            char buffer[256];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
                written.append(buffer, n);
            std::fclose(file);
            // Once, whichever mode.
            BOOST_TEST(
                ZarnTest::occurrences(written,
                    "LISTENER control='root' port='GridSize' listento='source' extport='out'")
                == 1u);
            BOOST_TEST(log.contains("RootControl outputs properties anyway :-p") == !editMode);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

// The picture of a 100 x 60 root in edit mode with its grid, against the kept golden file.
BOOST_AUTO_TEST_SUITE(RootGridGolden, *boost::unit_test::disabled())

BOOST_AUTO_TEST_CASE(the_grid_picture_matches_the_golden_file)
{
    Root_Editor editor;
    KT_AGG_Context context(100, 60);
    editor.drawWithGrid(context);
    ZarnGolden::checkAgainstGolden(context, "root-grid-100.png");
}

BOOST_AUTO_TEST_SUITE_END()
