// The rack: units named by "layer" lines, the stack of the shown units' children eased into
// place, the indent while the stack fits and the thumb when it does not, scrolling by the wheel
// and the bar, selection by name (message 70 once per change, scrolling every time), embedding
// and the lines it writes back.

#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/Controls/Panes/KT_View_Rack.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <memory>
#include <string>
#include <vector>

namespace rack_tests {

constexpr uint32_t kRackTestAll = 0xFFFFFFFFu;

/** Counts the unit selections (message 70) that reach the controls. */
class SelectionProbe : public KT_ViewControl {
public:
    explicit SelectionProbe(KT_ViewMan* viewMan)
        : KT_ViewControl(viewMan, KT_Rect { 0.f, 0.f, 1.f, 1.f })
    {
        setupSlots(0, 0, nullptr, false);
    }
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override
    {
        if (code == KT_View_Rack::kMsgUnitSelected)
            seen.push_back(std::to_string(argument) + ":"
                + (pointer != nullptr ? static_cast<const char*>(pointer) : "(null)"));
        KT_ViewControl::receiveMessage(sender, code, argument, pointer);
    }
    std::vector<std::string> seen;
};

/** A view manager, a root pane in play mode and a 200 x 100 rack at (10, 20) in it. */
struct RackRig {
    RackRig()
    {
        viewMan.registerBuiltIns();
        const KT_Rect rootBounds { 0.f, 0.f, 400.f, 300.f };
        root.reset(dynamic_cast<KT_View_Pane*>(viewMan.createControl("Pane", &rootBounds)));
        BOOST_REQUIRE(root != nullptr);
        root->setEditFlag(false);
        root->setLayerVisible(true, kRackTestAll, false);
        const KT_Rect rackBounds { 10.f, 20.f, 200.f, 100.f };
        rack = dynamic_cast<KT_View_Rack*>(viewMan.createControl("Rack", &rackBounds));
        BOOST_REQUIRE(rack != nullptr);
        root->addChildControl(rack, kRackTestAll, false);
        rack->setEditFlag(false);
    }
    ~RackRig()
    {
        root.reset();
        viewMan.shutdown();
    }
    RackRig(const RackRig&) = delete;
    RackRig& operator=(const RackRig&) = delete;

    /** A pane of `height` in unit `unit` (named "U<unit>" first). */
    KT_ViewControl* member(int32_t unit, float height)
    {
        const std::string name = "U" + std::to_string(unit);
        rack->setProperty("layer", unit, name.c_str());
        const KT_Rect bounds { 300.f, 250.f, 150.f, height };
        KT_ViewControl* pane = viewMan.createControl("Pane", &bounds);
        BOOST_REQUIRE(pane != nullptr);
        pane->setName(("P" + std::to_string(unit)).c_str());
        rack->addChildControl(pane, 1u << uint32_t(unit), false);
        pane->setEditFlag(false);
        return pane;
    }
    /** Ticks until nothing moves any more. */
    void settle()
    {
        for (int i = 0; i < 60; ++i)
            rack->timer();
    }

    KT_ViewMan viewMan { nullptr };
    std::unique_ptr<KT_View_Pane> root;
    KT_View_Rack* rack = nullptr;
};

BOOST_AUTO_TEST_SUITE(ViewRack)

BOOST_AUTO_TEST_CASE(layer_lines_name_units_grow_the_count_and_ids_past_31_are_refused)
{
    struct Case {
        int32_t id;
        std::string value;
        int32_t layers;
        std::string stored; // the name of unit `id` afterwards ("" when refused)
    };
    const std::string long40(40, 'n');
    const Case cases[] = {
        { 5, "Delay", 6, "Delay" },
        { 0, "Main", 1, "Main" },
        { 31, "Last", 32, "Last" },
        { 40, "Far", 1, "" },
        { 32, "Over", 1, "" },
        { -1, "Below", 1, "" },
        { 2, long40, 3, std::string(31, 'n') },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("id " << c.id)
        {
            RackRig rig;
            ZarnTest::LogCapture log;
            rig.rack->setProperty("layer", c.id, c.value.c_str());
            BOOST_TEST(rig.rack->getNumLayers() == c.layers);
            if (c.stored.empty()) {
                BOOST_TEST(log.text().find("refused") != std::string::npos);
                for (int32_t i = 0; i < KT_View_Rack::kMaxUnits; ++i)
                    BOOST_TEST(std::string(rig.rack->getLayerName(i))
                        == "RackUnit " + std::to_string(i + 1));
            } else {
                BOOST_TEST(std::string(rig.rack->getLayerName(c.id)) == c.stored);
            }
            BOOST_TEST(rig.rack->getLayerName(c.id < 0 || c.id >= 32 ? c.id : 32) == nullptr);
        }
    }
}

BOOST_AUTO_TEST_CASE(children_stack_in_child_order_indented_while_they_fit_and_flush_left_after)
{
    RackRig rig;
    KT_View_Rack& rack = *rig.rack;
    KT_ViewControl* a = rig.member(0, 40.f);
    KT_ViewControl* b = rig.member(1, 30.f);
    rig.settle();
    // 70 of 100: stacked from the top, indented by 6, no thumb.
    BOOST_TEST(a->getBounds().x == 16.f);
    BOOST_TEST(a->getBounds().y == 20.f);
    BOOST_TEST(b->getBounds().x == 16.f);
    BOOST_TEST(b->getBounds().y == 60.f);
    BOOST_TEST(rack.getContentHeight() == 70.f);
    BOOST_TEST(!rack.scrolls());
    BOOST_TEST(rack.thumbRect().h == 0.f);

    // 120 of 100: every child moves left by 6 and the thumb shows the visible part.
    KT_ViewControl* c = rig.member(2, 50.f);
    rig.settle();
    BOOST_TEST(a->getBounds().x == 10.f);
    BOOST_TEST(b->getBounds().x == 10.f);
    BOOST_TEST(c->getBounds().x == 10.f);
    BOOST_TEST(c->getBounds().y == 90.f);
    BOOST_TEST(rack.getContentHeight() == 120.f);
    BOOST_TEST(rack.scrolls());
    BOOST_TEST(rack.thumbRect().h == (100.f - 3.f) * (100.f / 120.f));
    BOOST_TEST(c->isVisible());

    // Hiding unit 1 takes b out of the stack (and out of sight); c closes the gap.
    rack.setUnitState("U1", KT_View_Rack::kUnitHide);
    rig.settle();
    BOOST_TEST(!b->isVisible());
    BOOST_TEST(c->getBounds().y == 60.f);
    BOOST_TEST(rack.getContentHeight() == 90.f);
    BOOST_TEST(c->getBounds().x == 16.f);
    rack.setUnitState("U1", KT_View_Rack::kUnitShow);
    rig.settle();
    BOOST_TEST(b->isVisible());
    BOOST_TEST(b->getBounds().y == 60.f);
}

BOOST_AUTO_TEST_CASE(long_moves_ease_in_and_short_ones_jump)
{
    RackRig rig;
    KT_ViewControl* a = rig.member(0, 40.f);
    // Added with the rack shown: one layout ran; 230 units up at 0.75 becomes 172 (whole units).
    BOOST_TEST(a->getBounds().y == 250.f - 172.f);
    rig.rack->timer();
    BOOST_TEST(rig.rack->getEasing() == 0.75f);
    rig.settle();
    BOOST_TEST(a->getBounds().y == 20.f);
    BOOST_TEST(rig.rack->getEasing() == 0.35f);
}

BOOST_AUTO_TEST_CASE(the_wheel_scrolls_only_content_taller_than_the_rack_and_stays_in_range)
{
    struct Case {
        const char* what;
        int32_t members; // 40 units each
        std::vector<int32_t> notches;
        float offset;
    };
    const Case cases[] = {
        { "fits: nothing", 2, { -1, -3 }, 0.f },
        { "one notch down", 4, { -1 }, -30.f },
        { "down past the end stops at the end", 4, { -1, -1, -1 }, -60.f },
        { "up past the top stops at 0", 4, { -1, 2 }, 0.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            RackRig rig;
            for (int32_t i = 0; i < c.members; ++i)
                rig.member(i, 40.f);
            rig.settle();
            for (int32_t n : c.notches)
                rig.rack->mouseWheel(n, 0);
            BOOST_TEST(rig.rack->getScrollOffset() == c.offset);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_scroll_bar_takes_presses_at_the_right_edge_and_drags_scroll_by_content)
{
    RackRig rig;
    for (int32_t i = 0; i < 4; ++i)
        rig.member(i, 50.f);
    rig.settle();
    KT_View_Rack& rack = *rig.rack;
    // Content 200 in 100: a press on the bar is taken, one elsewhere goes on.
    BOOST_TEST(!rack.mouseDown({ 100.f, 50.f }, 0));
    BOOST_TEST(rack.mouseDown({ 205.f, 50.f }, 0));
    BOOST_TEST(rack.getEasing() == 1.f);
    rack.mouseDrag({ 205.f, 60.f }, 0);
    BOOST_TEST(rack.getScrollOffset() == -20.f);
    rack.mouseDrag({ 205.f, 200.f }, 0);
    BOOST_TEST(rack.getScrollOffset() == -100.f);
    rig.settle();
    // The first child left the top: it is hidden; the last one shows.
    BOOST_TEST(!dynamic_cast<KT_ViewControl*>(rack.getFirstChild())->isVisible());
}

BOOST_AUTO_TEST_CASE(selecting_a_unit_scrolls_it_into_view_and_tells_the_change_once)
{
    RackRig rig;
    auto* probe = new SelectionProbe(&rig.viewMan);
    rig.root->addChildControl(probe, kRackTestAll, false);
    for (int32_t i = 0; i < 5; ++i)
        rig.member(i, 50.f);
    rig.settle();
    KT_View_Rack& rack = *rig.rack;
    BOOST_TEST(rack.getContentHeight() == 250.f);

    // Unit 4 (200 to 250 down the stack) is centred: -200 + (100 - 50) / 2 = -175, held at -150.
    rack.setUnitState("U4", KT_View_Rack::kUnitSelect);
    BOOST_TEST(rack.getScrollOffset() == -150.f);
    BOOST_TEST(
        probe->seen == (std::vector<std::string> { "1:U4" }), boost::test_tools::per_element());
    rig.settle();

    rack.setUnitState("U1", KT_View_Rack::kUnitSelect);
    BOOST_TEST(probe->seen == (std::vector<std::string> { "1:U4", "0:U4", "1:U1" }),
        boost::test_tools::per_element());
    // U1 lies at 50 to 100 of the stack: centred, -25.
    BOOST_TEST(rack.getScrollOffset() == -25.f);
    rig.settle();

    // Scrolled away, then the same unit again: no message, but it scrolls back.
    rack.mouseWheel(-5, 0);
    rig.settle();
    BOOST_TEST(rack.getScrollOffset() == -150.f);
    rack.setUnitState("U1", KT_View_Rack::kUnitSelect);
    BOOST_TEST(probe->seen.size() == 3u);
    BOOST_TEST(rack.getScrollOffset() == -25.f);
    BOOST_TEST(rack.getSelectedUnit() == "U1");

    // A name no unit has changes nothing.
    rack.setUnitState("Nope", KT_View_Rack::kUnitSelect);
    BOOST_TEST(rack.getSelectedUnit() == "U1");
}

BOOST_AUTO_TEST_CASE(selected_on_top_moves_the_units_children_first_keeping_their_order)
{
    RackRig rig;
    KT_View_Rack& rack = *rig.rack;
    for (int32_t i = 0; i < 3; ++i)
        rig.member(i, 50.f);
    // A second child of unit 2.
    const KT_Rect bounds { 0.f, 0.f, 100.f, 20.f };
    KT_ViewControl* extra = rig.viewMan.createControl("Pane", &bounds);
    extra->setName("P2b");
    rack.addChildControl(extra, 1u << 2, false);
    rack.setScrollMode(KT_View_Rack::kScrollSelectedOnTop);
    rack.mouseWheel(-2, 0);
    rack.setUnitState("U2", KT_View_Rack::kUnitSelect);
    std::vector<std::string> order;
    for (KT_Tree* node = rack.getFirstChild(); node != nullptr; node = node->getNextSibling())
        order.push_back(node->getName());
    BOOST_TEST(order == (std::vector<std::string> { "P2", "P2b", "P0", "P1" }),
        boost::test_tools::per_element());
    BOOST_TEST(rack.getScrollOffset() == 0.f);
}

BOOST_AUTO_TEST_CASE(a_mask_of_all_bits_adds_a_unit_and_embedding_never_takes_an_ancestor)
{
    RackRig rig;
    KT_View_Rack& rack = *rig.rack;
    const KT_Rect bounds { 0.f, 0.f, 100.f, 20.f };
    KT_ViewControl* pane = rig.viewMan.createControl("Pane", &bounds);
    rack.addChildControl(pane, kRackTestAll, false);
    BOOST_TEST(rack.getNumLayers() == 2);
    BOOST_TEST(rack.getCurrentLayer() == 1);
    BOOST_TEST(pane->getLayerMask() == 2u);

    // A selected control outside asks to be embedded into unit 0: it moves into the rack.
    KT_ViewControl* outside = rig.viewMan.createControl("Pane", &bounds);
    rig.root->addChildControl(outside, kRackTestAll, false);
    rack.receiveMessage(outside, KT_View_Rack::kMsgEmbedToUnit, 1, nullptr);
    BOOST_TEST(outside->getParentControl() == &rack);
    BOOST_TEST(outside->getLayerMask() == 1u);

    // The rack's own parent would become its child: refused, logged.
    ZarnTest::LogCapture log;
    rack.receiveMessage(rig.root.get(), KT_View_Rack::kMsgEmbedToUnit, 1, nullptr);
    BOOST_TEST(rack.getParentControl() == rig.root.get());
    BOOST_TEST(log.text().find("holds the rack") != std::string::npos);
}

BOOST_AUTO_TEST_CASE(the_rack_writes_its_units_and_flags_and_reads_them_back)
{
    RackRig rig;
    KT_View_Rack& rack = *rig.rack;
    rack.setName("MyRack");
    rack.setProperty("layer", 2, "Echo");
    rack.setProperty("movable", 0, "YES");
    rack.setProperty("allowSwapping", 0, "NO");
    std::string out;
    rack.appendControlLines(out);
    for (const char* line : { "\nPROPERTY control='MyRack' name='layer' id='0' value='RackUnit 1'",
             "\nPROPERTY control='MyRack' name='layer' id='2' value='Echo'",
             "\nPROPERTY control='MyRack' name='movable' id='0' value='YES'",
             "\nPROPERTY control='MyRack' name='allowSwapping' id='0' value='NO'" })
        BOOST_TEST(out.find(line) != std::string::npos, line);
    BOOST_TEST(out.find("name='layer' id='3'") == std::string::npos);
    BOOST_TEST(out.find("hideOnInit") == std::string::npos);

    // hideOnInit: the rack hides itself when the skin has loaded.
    rack.setProperty("hideOnInit", 0, "YES");
    BOOST_TEST(rack.isVisible());
    rack.receiveMessage(nullptr, KT_View_Rack::kMsgSkinLoaded, 0, nullptr);
    BOOST_TEST(!rack.isVisible());
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace rack_tests
