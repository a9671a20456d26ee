// The pane: layers and their names, collapsing, highlight by name, hideOnInit, click-through,
// moving and rack order by the mouse, the lines it writes and reads back, and the rounded pane's
// corners and border in pixels.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Drawing/KT_Shape.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <memory>
#include <string>
#include <vector>

namespace view_pane_tests {

constexpr uint32_t kPaneTestAllLayers = 0xFFFFFFFFu;

/** A view manager with the built-in types and a root pane that owns what is added to it. */
struct PaneRig {
    PaneRig()
    {
        viewMan.registerBuiltIns();
        root.reset(makePane({ 0.f, 0.f, 400.f, 300.f }, "TestRoot"));
        root->setEditFlag(false);
        root->setLayerVisible(true, kPaneTestAllLayers, false);
    }
    ~PaneRig()
    {
        root.reset();
        viewMan.shutdown();
    }
    PaneRig(const PaneRig&) = delete;
    PaneRig& operator=(const PaneRig&) = delete;

    KT_View_Pane* makePane(const KT_Rect& bounds, const char* name)
    {
        auto* pane = dynamic_cast<KT_View_Pane*>(viewMan.createControl("Pane", &bounds));
        BOOST_REQUIRE(pane != nullptr);
        pane->setName(name);
        return pane;
    }
    /** A pane made, named and attached to `parent` (absolute bounds), in play mode. */
    KT_View_Pane* addPane(KT_ViewControl* parent, const KT_Rect& bounds, const char* name,
        uint32_t layers = kPaneTestAllLayers)
    {
        KT_View_Pane* pane = makePane(bounds, name);
        parent->addChildControl(pane, layers, false);
        pane->setEditFlag(false);
        return pane;
    }

    KT_ViewMan viewMan { nullptr };
    std::unique_ptr<KT_View_Pane> root;
};

std::string paneAllLines(KT_ViewControl& control)
{
    std::string out;
    control.appendControlLines(out);
    control.appendPropertyLines(out);
    return out;
}

std::vector<std::string> paneChildNames(const KT_ViewControl& parent)
{
    std::vector<std::string> names;
    for (KT_Tree* node = parent.getFirstChild(); node != nullptr; node = node->getNextSibling())
        names.push_back(node->getName());
    return names;
}

BOOST_AUTO_TEST_SUITE(ViewPane)

BOOST_AUTO_TEST_CASE(a_collapsible_pane_collapses_on_a_layer_named_dash_and_the_parent_loses_its_height_once)
{
    PaneRig rig;
    KT_View_Pane* rack = rig.addPane(rig.root.get(), { 0.f, 0.f, 200.f, 250.f }, "Holder");
    KT_View_Pane* pane = rig.addPane(rack, { 0.f, 150.f, 200.f, 100.f }, "Folding");
    pane->makeCollapsible();
    pane->setProperty("layer", 1, "-");
    BOOST_REQUIRE(pane->getNumLayers() == 2);

    struct Step {
        int32_t layer;
        bool collapsed;
        float parentHeight;
    };
    // Twice "-": the 5-unit margin test keeps the second from taking the height again.
    const Step steps[] = { { 1, true, 150.f }, { 1, true, 150.f }, { 0, false, 250.f },
        { 0, false, 250.f } };
    for (const Step& s : steps) {
        BOOST_TEST_CONTEXT("layer " << s.layer)
        {
            pane->selectLayer(s.layer);
            BOOST_TEST(pane->isCollapsed() == s.collapsed);
            BOOST_TEST(rack->getBounds().h == s.parentHeight);
        }
    }
}

BOOST_AUTO_TEST_CASE(message_70_turns_the_highlight_on_and_off_by_layer_name)
{
    PaneRig rig;
    KT_NamedColour highlight(nullptr, "Glow", 0xFF8800FFu);
    KT_View_Pane* pane = rig.addPane(rig.root.get(), { 10.f, 10.f, 100.f, 100.f }, "Lit");
    pane->setProperty("layer", 0, "Osc");
    pane->setProperty("layer", 1, "Filter");
    KT_View_Pane* plain = rig.addPane(rig.root.get(), { 120.f, 10.f, 100.f, 100.f }, "Plain");
    plain->setProperty("layer", 0, "Osc");
    plain->setProperty("layer", 1, "Filter");

    struct Case {
        KT_View_Pane* pane;
        bool withColour;
        const char* name;
        int32_t argument;
        bool highlighted;
        int32_t layer;
    };
    const Case cases[] = {
        { pane, true, "Filter", 1, true, 1 },
        { pane, true, "Filter", 0, false, 1 },
        { pane, true, "Osc", 1, true, 1 }, // layer 0 is marked, the shown layer stays
        { pane, true, "Nothing", 0, true, 1 }, // no such layer: no change
        { pane, true, "Osc", 0, false, 1 },
        { plain, false, "Filter", 1, false, 1 }, // without the colour the layer is selected
        { plain, false, "Osc", 0, false, 1 }, // argument 0 does nothing then
    };
    pane->setColour(&highlight, KT_View_Pane::kBackHighlight);
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.pane->getName() << " " << c.name << " " << c.argument)
        {
            c.pane->receiveMessage(nullptr, KT_View_Pane::kMsgHighlightByName, c.argument,
                const_cast<char*>(c.name));
            BOOST_TEST(c.pane->isHighlighted() == c.highlighted);
            BOOST_TEST(c.pane->getCurrentLayer() == c.layer);
        }
    }
    pane->setColour(nullptr, KT_View_Pane::kBackHighlight);
}

BOOST_AUTO_TEST_CASE(a_hide_on_init_pane_stays_hidden_when_its_parent_shows_until_shown_directly)
{
    PaneRig rig;
    KT_View_Pane* parent = rig.addPane(rig.root.get(), { 0.f, 0.f, 200.f, 200.f }, "Outer");
    KT_View_Pane* first = rig.addPane(parent, { 0.f, 0.f, 50.f, 50.f }, "First");
    KT_View_Pane* popup = rig.addPane(parent, { 60.f, 0.f, 50.f, 50.f }, "Popup");
    KT_View_Pane* inner = rig.addPane(popup, { 60.f, 0.f, 20.f, 20.f }, "Inner");
    popup->setProperty("hideOnInit", 0, "YES");
    popup->receiveMessage(nullptr, KT_View_Pane::kMsgSkinLoaded, 0, nullptr);
    BOOST_TEST(!popup->isVisible());

    parent->setLayerVisible(false, kPaneTestAllLayers, false);
    parent->setLayerVisible(true, kPaneTestAllLayers, false);
    BOOST_TEST(first->isVisible());
    BOOST_TEST(!popup->isVisible());
    BOOST_TEST(!inner->isVisible());

    popup->selectVisibleLayer(true, kPaneTestAllLayers);
    BOOST_TEST(popup->isVisible());
    BOOST_TEST(inner->isVisible());
    popup->selectVisibleLayer(false, kPaneTestAllLayers);
    BOOST_TEST(!popup->isVisible());
}

BOOST_AUTO_TEST_CASE(a_click_through_pane_is_not_hit_itself_outside_edit_mode_but_its_children_are)
{
    PaneRig rig;
    KT_View_Pane* pane = rig.addPane(rig.root.get(), { 100.f, 100.f, 100.f, 100.f }, "Glass");
    KT_View_Pane* child = rig.addPane(pane, { 150.f, 150.f, 20.f, 20.f }, "Pebble");
    pane->setProperty("clickThrough", 0, "YES");
    BOOST_REQUIRE(pane->isClickThrough());

    struct Case {
        bool editMode;
        KT_Point point;
        const KT_ViewControl* expected;
    };
    const Case cases[] = {
        { false, { 110.f, 110.f }, rig.root.get() },
        { false, { 155.f, 155.f }, child },
        { true, { 110.f, 110.f }, pane },
        { true, { 155.f, 155.f }, child },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT((c.editMode ? "edit " : "play ") << c.point.x)
        {
            rig.root->setEditFlag(c.editMode);
            BOOST_TEST(rig.root->getControlInPoint(c.point, false, nullptr) == c.expected);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_movable_pane_dragged_beyond_its_parent_stays_inside_it)
{
    struct Case {
        const char* what;
        float width;
        KT_Point to;
        KT_Point expected;
    };
    // Parent 50..250 x 40..240; the press is at the pane's corner.
    const Case cases[] = {
        { "inside", 50.f, { 100.f, 90.f }, { 100.f, 90.f } },
        { "rounded", 50.f, { 100.4f, 90.6f }, { 100.f, 91.f } },
        { "beyond right and bottom", 50.f, { 400.f, 500.f }, { 200.f, 190.f } },
        { "beyond left and top", 50.f, { -80.f, 0.f }, { 50.f, 40.f } },
        { "wider than the parent", 260.f, { 60.f, 60.f }, { -10.f, 60.f } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            PaneRig rig;
            KT_View_Pane* parent
                = rig.addPane(rig.root.get(), { 50.f, 40.f, 200.f, 200.f }, "Field");
            KT_View_Pane* pane = rig.addPane(parent, { 60.f, 50.f, c.width, 50.f }, "Card");
            rig.addPane(parent, { 70.f, 150.f, 20.f, 20.f }, "Other");
            pane->setProperty("movable", 0, "YES");
            BOOST_TEST(pane->mouseDown({ 60.f, 50.f }, 0));
            // Brought to the top: last among its siblings.
            BOOST_TEST(paneChildNames(*parent).back() == "Card");
            pane->mouseDrag(c.to, 0);
            pane->mouseUp(c.to, 0);
            BOOST_TEST(pane->getBounds().x == c.expected.x);
            BOOST_TEST(pane->getBounds().y == c.expected.y);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_rack_member_pressed_near_an_edge_moves_past_its_visible_neighbour)
{
    struct Case {
        const char* what;
        float pressY;
        bool hideNeighbours;
        std::vector<std::string> order;
    };
    // "C" spans 100..150: near its top it goes before "B" (or "A" when "B" is hidden), near its
    // bottom after "D" (or "E"), in the middle nothing moves.
    const Case cases[] = {
        { "top", 103.f, false, { "A", "C", "B", "D", "E" } },
        { "top, hidden neighbour skipped", 103.f, true, { "C", "A", "B", "D", "E" } },
        { "bottom", 145.f, false, { "A", "B", "D", "C", "E" } },
        { "bottom, hidden neighbour skipped", 145.f, true, { "A", "B", "D", "E", "C" } },
        { "middle", 125.f, false, { "A", "B", "C", "D", "E" } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            PaneRig rig;
            KT_View_Pane* rack
                = rig.addPane(rig.root.get(), { 0.f, 0.f, 100.f, 260.f }, "RackPane");
            std::vector<KT_View_Pane*> members;
            for (const char* name : { "A", "B", "C", "D", "E" }) {
                const float y = float(members.size()) * 50.f;
                members.push_back(rig.addPane(rack, { 0.f, y, 100.f, 50.f }, name));
                members.back()->setProperty("RackMember", 0, "YES");
            }
            if (c.hideNeighbours) {
                members[1]->setLayerVisible(false, kPaneTestAllLayers, false);
                members[3]->setLayerVisible(false, kPaneTestAllLayers, false);
            }
            // An edge press ends there; one in the middle goes on to the rack (which takes
            // nothing).
            BOOST_TEST(members[2]->mouseDown({ 50.f, c.pressY }, 0) == (c.pressY != 125.f));
            BOOST_TEST(paneChildNames(*rack) == c.order, boost::test_tools::per_element());
        }
    }
}

BOOST_AUTO_TEST_CASE(layer_ids_of_32_and_more_are_refused_with_a_log_line_and_names_cut)
{
    const std::string long40(40, 'x');
    // 30 ASCII bytes and a two-byte character: the character would end past byte 31.
    const std::string splitChar = std::string(30, 'a') + "\xC3\xA9";
    struct Case {
        int32_t id;
        std::string name;
        bool stored;
        int32_t layers;
        std::string kept;
    };
    const Case cases[] = {
        { 0, "Main", true, 1, "Main" },
        { 31, "Last", true, 32, "Last" },
        { 32, "Over", false, 1, "" },
        { 1000, "Far", false, 1, "" },
        { -1, "Below", false, 1, "" },
        { 2, long40, true, 3, std::string(31, 'x') },
        { 2, std::string(31, 'y'), true, 3, std::string(31, 'y') },
        { 2, splitChar, true, 3, std::string(30, 'a') },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("id " << c.id << " name " << c.name.size() << " bytes")
        {
            PaneRig rig;
            KT_View_Pane* pane = rig.addPane(rig.root.get(), { 0.f, 0.f, 50.f, 50.f }, "Layered");
            ZarnTest::LogCapture log;
            pane->setProperty("layer", c.id, c.name.c_str());
            BOOST_TEST(pane->getNumLayers() == c.layers);
            BOOST_TEST(log.contains("refused") == !c.stored);
            if (c.stored)
                BOOST_TEST(std::string(pane->getLayerName(c.id)) == c.kept);
            // The same bound holds for a direct call.
            BOOST_TEST(pane->setLayerName(c.id, c.name.c_str()) == c.stored);
            if (c.stored) {
                BOOST_TEST(std::string(pane->getLayerName(c.id)) == c.kept);
                // And what is written reads back the same.
                KT_View_Pane* copy = rig.addPane(rig.root.get(), { 0.f, 0.f, 50.f, 50.f }, "Layered");
                ViewManTest::applyPropertyLines(*copy, paneAllLines(*pane), "Layered");
                BOOST_TEST(copy->getNumLayers() == c.layers);
                BOOST_TEST(std::string(copy->getLayerName(c.id)) == c.kept);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(radius_above_overlays_and_the_flags_survive_a_write_and_read)
{
    struct Case {
        const char* what;
        float radius;
        bool aboveOverlays;
        bool movable;
        bool hideOnInit;
    };
    const Case cases[] = {
        { "made", 12.f, false, false, false },
        { "radius 0", 0.f, false, false, false },
        { "radius 5.5 above overlays", 5.5f, true, false, false },
        { "above overlays", 12.f, true, true, true },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            PaneRig rig;
            KT_View_Pane* pane = rig.addPane(rig.root.get(), { 0.f, 0.f, 50.f, 50.f }, "Written");
            char radius[32];
            std::snprintf(radius, sizeof(radius), "%f", double(c.radius));
            pane->setProperty("Radius", 0, radius);
            pane->setProperty("isAboveOverlays", 0, c.aboveOverlays ? "YES" : "NO");
            pane->setProperty("movable", 0, c.movable ? "YES" : "NO");
            pane->setProperty("hideOnInit", 0, c.hideOnInit ? "YES" : "NO");
            BOOST_REQUIRE(pane->getRadius() == c.radius);
            BOOST_REQUIRE(pane->isAboveOverlays() == c.aboveOverlays);

            const std::string lines = paneAllLines(*pane);
            KT_View_Pane* read = rig.addPane(rig.root.get(), { 0.f, 0.f, 50.f, 50.f }, "Written");
            ViewManTest::applyPropertyLines(*read, lines, "Written");
            BOOST_TEST(read->getRadius() == c.radius, lines);
            BOOST_TEST(read->isAboveOverlays() == c.aboveOverlays, lines);
            BOOST_TEST(read->isMovable() == c.movable);
            BOOST_TEST(read->isHideOnInit() == c.hideOnInit);
            // Nothing is written for what a made pane has already.
            BOOST_TEST((lines.find("name='Radius'") != std::string::npos) == (c.radius != 12.f));
            BOOST_TEST((lines.find("name='isAboveOverlays'") != std::string::npos)
                == c.aboveOverlays);
            // And a second write says the same.
            BOOST_TEST(paneAllLines(*read) == lines);
        }
    }
}

/** A "RoundedPane" of the rig's view, attached to the rig's root in play mode. */
KT_View_Pane* paneAddRounded(PaneRig& rig, const KT_Rect& bounds, const char* name)
{
    auto* pane = dynamic_cast<KT_View_Pane*>(rig.viewMan.createControl("RoundedPane", &bounds));
    BOOST_REQUIRE(pane != nullptr);
    pane->setName(name);
    rig.root->addChildControl(pane, kPaneTestAllLayers, false);
    pane->setEditFlag(false);
    return pane;
}

/** The pane drawn at `scale` over a backdrop of 0x102030 into a context of 120 x 80 units. */
std::unique_ptr<KT_AGG_Context> paneDrawnRounded(KT_View_Pane& pane, float scale)
{
    auto context = std::make_unique<KT_AGG_Context>(int(120.f * scale), int(80.f * scale));
    context->setScale(scale);
    context->beginDraw();
    context->setColour(0x102030FFu);
    context->fillRect({ 0.f, 0.f, 120.f, 80.f });
    pane.draw(*context);
    return context;
}

/** Whether the pixel is the opaque colour 0xRRGGBB, each channel within 2. */
bool panePixelIs(const KT_Context& context, float x, float y, float scale, uint32_t rgb)
{
    const uint32_t pixel = getContextPixel(&context, int(x * scale), int(y * scale));
    for (int shift : { 0, 8, 16 })
        if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > 2)
            return false;
    return (pixel >> 24) == 0xFF;
}

BOOST_AUTO_TEST_CASE(a_rounded_pane_leaves_its_corners_and_draws_its_border_along_the_edges)
{
    struct Case {
        const char* what;
        uint32_t paneFill; ///< 0: no "Background" colour on the pane
        uint32_t paneBorder; ///< 0: no "Border" colour
        bool skinDefaults; ///< "defaultBackground" 0x405060, "defaultBorder" 0xA0B0C0
        uint32_t fill;
        uint32_t border;
    };
    const Case cases[] = {
        { "the pane's colours", 0x203A50u, 0xE08A2Cu, true, 0x203A50u, 0xE08A2Cu },
        { "the skin's default colours", 0, 0, true, 0x405060u, 0xA0B0C0u },
        { "a border of its own on the default fill", 0, 0xE08A2Cu, true, 0x405060u, 0xE08A2Cu },
        { "no colour at all: the panel look", 0, 0, false, 0x2D333Cu, 0x3D4450u },
    };
    for (const Case& c : cases) {
        for (const float scale : { 1.f, 2.f }) {
            BOOST_TEST_CONTEXT(c.what << " at " << scale)
            {
                PaneRig rig;
                if (c.skinDefaults) {
                    rig.viewMan.addColour(
                        new KT_NamedColour(&rig.viewMan, "defaultBackground", 0x405060FFu));
                    rig.viewMan.addColour(
                        new KT_NamedColour(&rig.viewMan, "defaultBorder", 0xA0B0C0FFu));
                }
                KT_NamedColour fill(nullptr, "PaneFill", (c.paneFill << 8) | 0xFFu);
                KT_NamedColour border(nullptr, "PaneBorder", (c.paneBorder << 8) | 0xFFu);
                KT_View_Pane* pane = paneAddRounded(rig, { 10.f, 10.f, 100.f, 60.f }, "Group");
                if (c.paneFill != 0)
                    pane->setColour(&fill, KT_View_Pane::kBackground);
                if (c.paneBorder != 0)
                    pane->setColour(&border, KT_View_Pane::kBorder);
                const auto context = paneDrawnRounded(*pane, scale);
                // The corner pixels show what lies behind (corner radius 10 less the border).
                BOOST_TEST(panePixelIs(*context, 10.f, 10.f, scale, 0x102030u));
                BOOST_TEST(panePixelIs(*context, 11.f, 11.f, scale, 0x102030u));
                BOOST_TEST(panePixelIs(*context, 109.5f, 69.5f, scale, 0x102030u));
                // The middles of the edges are the border (2.5 units wide), the middle the fill.
                BOOST_TEST(panePixelIs(*context, 60.f, 11.f, scale, c.border));
                BOOST_TEST(panePixelIs(*context, 60.f, 68.5f, scale, c.border));
                BOOST_TEST(panePixelIs(*context, 11.f, 40.f, scale, c.border));
                BOOST_TEST(panePixelIs(*context, 108.5f, 40.f, scale, c.border));
                BOOST_TEST(panePixelIs(*context, 60.f, 40.f, scale, c.fill));
                BOOST_TEST(panePixelIs(*context, 15.f, 15.f, scale, c.fill));
                // Nothing outside the pane.
                BOOST_TEST(panePixelIs(*context, 9.f, 40.f, scale, 0x102030u));
                BOOST_TEST(panePixelIs(*context, 60.f, 70.5f, scale, 0x102030u));
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(rounded_panes_share_one_shape_that_a_skin_may_shape_and_that_is_never_written)
{
    struct Case {
        const char* what;
        const char* skin; ///< lines read before the panes are made
        float radius; ///< the shared shape's "radius" member afterwards
        bool cornerShowsBehind; ///< at (15, 15): inside a corner of radius 30, not of 10
    };
    const Case cases[] = {
        { "made by the editor", "", 0.1f, false },
        { "the skin's own", "GRAPHIC name='defaultRoundRect' path='0' type='rounded rect'\n"
                            "GR_PROPERTY graphic='defaultRoundRect' name='radius' id='0' value='0.30'\n",
            0.3f, true },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            PaneRig rig;
            const std::string skin = c.skin;
            rig.viewMan.skin().parseSetupScript(skin.c_str(), int32_t(skin.size()), true);
            KT_View_Pane* first = paneAddRounded(rig, { 10.f, 10.f, 100.f, 60.f }, "First");
            KT_View_Pane* second = paneAddRounded(rig, { 10.f, 10.f, 100.f, 60.f }, "Second");
            auto* shape = dynamic_cast<KT_RoundRect*>(first->getLayerGraphic(0));
            BOOST_REQUIRE(shape != nullptr);
            BOOST_TEST(second->getLayerGraphic(0) == shape);
            BOOST_TEST(std::string(shape->getName()) == KT_View_Pane::kRoundRectName);
            BOOST_TEST(shape->getMember(KT_RoundRect::kRadius) == c.radius);
            KT_NamedColour fill(nullptr, "PaneFill", 0x405060FFu);
            first->setColour(&fill, KT_View_Pane::kBackground);
            const auto context = paneDrawnRounded(*first, 1.f);
            BOOST_TEST(panePixelIs(*context, 15.f, 15.f, 1.f, 0x102030u) == c.cornerShowsBehind);
            BOOST_TEST(panePixelIs(*context, 60.f, 40.f, 1.f, 0x405060u));

            // The pane names the shape in its lines, and a pane made elsewhere reads it back.
            const std::string lines = paneAllLines(*first);
            BOOST_TEST(lines.find("name='graphics' id='0' value='defaultRoundRect'")
                != std::string::npos);
            PaneRig other;
            KT_View_Pane* read = paneAddRounded(other, { 10.f, 10.f, 100.f, 60.f }, "First");
            ViewManTest::applyPropertyLines(*read, lines, "First");
            BOOST_TEST(read->getLayerGraphic(0) != nullptr);
            BOOST_TEST(read->getLayerGraphic(0) == other.viewMan.findGraphic("defaultRoundRect"));
            // The editor's own shape is written by no skin; a skin's is written as read.
            std::string written;
            for (KT_Tree* node = rig.viewMan.graphics().getHead(); node != nullptr;
                 node = node->getNextSibling())
                if (auto* graphic = dynamic_cast<KT_Graphic*>(node); graphic && graphic->isMutable())
                    graphic->writeScriptLines(written);
            BOOST_TEST((written.find("defaultRoundRect") != std::string::npos)
                == (skin.size() != 0));
        }
    }
}

BOOST_AUTO_TEST_CASE(a_highlighted_pane_with_a_radius_draws_a_rounded_outline)
{
    PaneRig rig;
    KT_NamedColour fill(nullptr, "PaneFill", 0x405060FFu);
    KT_NamedColour glow(nullptr, "Glow", 0xFF8800FFu);
    KT_View_Pane* pane = rig.addPane(rig.root.get(), { 10.f, 10.f, 100.f, 60.f }, "Lit");
    pane->setProperty("layer", 0, "Osc");
    pane->setColour(&fill, KT_View_Pane::kBackground);
    pane->setColour(&glow, KT_View_Pane::kBackHighlight);
    pane->receiveMessage(nullptr, KT_View_Pane::kMsgHighlightByName, 1, const_cast<char*>("Osc"));
    BOOST_REQUIRE(pane->isHighlighted());
    const auto context = paneDrawnRounded(*pane, 1.f);
    // Radius 12 inside the pane moved in by 1: the edges glow, the corners keep the fill.
    BOOST_TEST(panePixelIs(*context, 60.f, 11.f, 1.f, 0xFF8800u));
    BOOST_TEST(panePixelIs(*context, 11.f, 40.f, 1.f, 0xFF8800u));
    BOOST_TEST(panePixelIs(*context, 12.f, 12.f, 1.f, 0x405060u));
    BOOST_TEST(panePixelIs(*context, 60.f, 40.f, 1.f, 0x405060u));
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace view_pane_tests
