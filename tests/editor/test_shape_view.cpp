// The shape lab: its layout (three previews and the parameter strip), the strip's click and drag
// editing the picked member of a shape, the preview size listeners, the menu that creates,
// selects and colours shapes, the colour views it keeps told, and its offscreen drawing matching
// the direct drawing pixel for pixel.

#include "KT_Editor/Control/Companions/KT_ControlLabel.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Drawing/KT_Shape.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Designer/KT_View_ColourView.h"
#include "KT_Editor/Controls/Curves/KT_View_ShapeView.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "tests/editor/ControlTestRig.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ShapeViewTests {

std::vector<int> gDrawn;

struct Rig {
    explicit Rig(const KT_Rect& bounds = { 10.f, 20.f, 300.f, 100.f })
    {
        e.open(400.f, 300.f);
        view = static_cast<KT_View_ShapeView*>(
            ViewManTest::makeBuiltInControl(e.viewMan, "ShapeEditView", bounds));
        BOOST_REQUIRE(view != nullptr);
        e.place(view);
        e.addGreyLabel(*view);
    }
    /** A shape of that GRAPHIC type in the view manager's graphics, selected. */
    KT_Shape* addShape(const char* type)
    {
        KT_Shape* shape = KT_Shape::create(type, &e.viewMan, 0);
        BOOST_REQUIRE(shape != nullptr);
        e.viewMan.graphics().add(shape);
        view->selectShape(shape);
        return shape;
    }
    /** Sixteen colour views "*i*Col_Co1".. on the root pane, each first showing `start`. */
    std::vector<KT_View_ColourView*> addColourViews(KT_NamedColour* start)
    {
        std::vector<KT_View_ColourView*> views;
        for (int i = 0; i < KT_View_ShapeView::kColourViews; ++i) {
            auto* v = static_cast<KT_View_ColourView*>(ViewManTest::makeBuiltInControl(
                e.viewMan, "ColourView", { 320.f, float(i) * 10.f, 10.f, 10.f }));
            char name[32];
            std::snprintf(name, sizeof name, "*i*Col_Co%d", i + 1);
            v->setName(name);
            e.viewMan.getRootPane()->addChildControl(v, ViewManTest::kEveryLayer, false);
            KT_ViewControl::ColourViewShow show { nullptr, 0, start };
            v->receiveMessage(nullptr, KT_ViewControl::kMsgColourViewShow, 0, &show);
            views.push_back(v);
        }
        return views;
    }
    void drag(const KT_Point& from, const std::vector<KT_Point>& path)
    {
        e.viewMan.eventRouter().handleMouseDown(from, 0);
        for (const KT_Point& p : path)
            e.viewMan.eventRouter().handleMouseDrag(p);
        e.viewMan.eventRouter().handleMouseUp(path.empty() ? from : path.back());
    }

    ViewRig::ControlTestEditor e;
    KT_View_ShapeView* view = nullptr;
};

bool sameRect(const KT_Rect& a, const KT_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

BOOST_AUTO_TEST_SUITE(ShapeView)

BOOST_AUTO_TEST_CASE(layout_puts_three_square_previews_over_a_16_pixel_strip)
{
    // s = min(w, h - 16) and c = floor((w - s) / 2); a control too low for a preview gets
    // empty previews, never negative ones.
    struct Case {
        KT_Rect bounds;
        float s;
        float c;
    };
    const Case cases[] = {
        { { 10.f, 20.f, 300.f, 100.f }, 84.f, 108.f },
        { { 0.f, 0.f, 100.f, 200.f }, 100.f, 0.f },
        { { 5.f, 5.f, 51.f, 10.f }, 0.f, 25.f },
    };
    for (const Case& c : cases) {
        Rig rig(c.bounds);
        const KT_Rect& b = c.bounds;
        BOOST_TEST_CONTEXT("bounds " << b.w << " x " << b.h)
        {
            BOOST_TEST(sameRect(rig.view->getSmallPreview(), { b.x, b.y, c.s, c.s }));
            BOOST_TEST(sameRect(rig.view->getLargePreview(), { b.x + c.c, b.y, c.s, c.s }));
            BOOST_TEST(sameRect(rig.view->getMediumPreview(), { b.x + 2.f * c.c, b.y, c.s, c.s }));
            BOOST_TEST(sameRect(rig.view->getStrip(), { b.x, b.y + b.h - 16.f, b.w, 16.f }));
        }
    }

    // Moving and resizing lays out again and the offscreen context follows the size.
    Rig rig;
    rig.view->setBounds({ 0.f, 0.f, 200.f, 66.f });
    BOOST_TEST(sameRect(rig.view->getLargePreview(), { 75.f, 0.f, 50.f, 50.f }));
    BOOST_TEST(sameRect(rig.view->getStrip(), { 0.f, 50.f, 200.f, 16.f }));
    KT_Context* offscreen = rig.view->getOffscreenContext();
    BOOST_REQUIRE(offscreen != nullptr);
    BOOST_TEST(offscreen->getWidth() == int(std::ceil(200.f * offscreen->getScale())));
    BOOST_TEST(offscreen->getHeight() == int(std::ceil(66.f * offscreen->getScale())));
}

BOOST_AUTO_TEST_CASE(a_strip_click_picks_the_cell_under_the_mouse_and_upward_travel_raises_it)
{
    Rig rig;
    KT_Shape* circ = rig.addShape("circ");
    const int32_t n = circ->getNumParameters();
    BOOST_REQUIRE(n == 8);
    const KT_Rect s = rig.view->getStrip();
    const float y = s.y + 8.f;
    // The cell is (x - Sx) * n / Sw, kept within the cells at both edges.
    struct Case {
        float x;
        int32_t picked;
    };
    const Case cases[] = { { s.x, 0 }, { s.x + s.w * 3.f / 8.f, 3 },
        { s.x + s.w * 3.f / 8.f - 0.5f, 2 }, { s.x + s.w, n - 1 } };
    for (const Case& c : cases) {
        rig.drag({ c.x, y }, {});
        BOOST_TEST(rig.view->getPickedParameter() == c.picked, "x " << c.x);
    }

    // "RO0" (minRadiusOuter) with room above it: 10 pixels up add 10 steps of 0.02.
    rig.drag({ s.x + s.w * 3.f / 8.f + 1.f, y }, {});
    BOOST_TEST(std::string(circ->getParameterName(rig.view->getPickedParameter())) == "RO0");
    circ->setMember(2, 0.f);
    circ->setMember(3, 0.1f);
    rig.drag({ s.x + s.w * 3.f / 8.f + 1.f, y }, { { s.x + 120.f, y - 4.f }, { s.x, y - 10.f } });
    BOOST_TEST(circ->getMember(3) == 0.3f, boost::test_tools::tolerance(1e-5f));
    // Far up it stops at the top of its range; back down below its inner radius it stops there.
    rig.drag({ s.x + s.w * 3.f / 8.f + 1.f, y }, { { s.x, y - 200.f } });
    BOOST_TEST(circ->getMember(3) == 0.499f, boost::test_tools::tolerance(1e-5f));
    circ->setMember(2, 0.2f);
    rig.drag({ s.x + s.w * 3.f / 8.f + 1.f, y }, { { s.x, y + 300.f } });
    BOOST_TEST(circ->getMember(3) == 0.2f, boost::test_tools::tolerance(1e-5f));
}

BOOST_AUTO_TEST_CASE(preview_size_listeners_shrink_the_value_preview_and_size_the_shape)
{
    Rig rig;
    KT_Shape* star = rig.addShape("star shape");
    const KT_Rect l = rig.view->getLargePreview();
    // Factor 0 shows the value preview at about a fifth of L, 1 at full size, centred in L.
    for (const float v : { 0.f, 0.5f, 1.f }) {
        rig.view->listenerValueChanged(1, &v);
        rig.view->listenerValueChanged(2, &v);
        const KT_Rect p = rig.view->getValuePreview();
        const float expected = (0.2f + 0.8f * v) * l.w;
        BOOST_TEST_CONTEXT("factor " << v)
        {
            BOOST_TEST(std::fabs(p.w - expected) <= 1.f);
            BOOST_TEST(std::fabs(p.h - expected) <= 1.f);
            BOOST_TEST(p.x + p.w / 2.f == l.x + l.w / 2.f);
            BOOST_TEST(p.y + p.h / 2.f == l.y + l.h / 2.f);
            BOOST_TEST(std::fabs(star->getWidth() - expected) <= 0.5f);
            BOOST_TEST(std::fabs(star->getHeight() - expected) <= 0.5f);
        }
    }
    // A value that is not a number leaves the factor as it was.
    const KT_Rect before = rig.view->getValuePreview();
    const float nan = std::nanf("");
    rig.view->listenerValueChanged(1, &nan);
    BOOST_TEST(sameRect(rig.view->getValuePreview(), before));
}

BOOST_AUTO_TEST_CASE(colour_views_show_the_selected_shapes_slots_and_nothing_without_a_shape)
{
    Rig rig;
    auto* red = new KT_NamedColour(&rig.e.viewMan, "redFF", 0xFF0000FFu);
    rig.e.viewMan.addColour(red);
    const std::vector<KT_View_ColourView*> views = rig.addColourViews(red);

    KT_Shape* circ = rig.addShape("circ");
    const int32_t colours = circ->getNumColours();
    BOOST_REQUIRE(colours > 0);
    BOOST_REQUIRE(colours < KT_View_ShapeView::kColourViews);
    circ->setColour(0, red);
    rig.view->updateColourViews();
    for (int32_t i = 0; i < KT_View_ShapeView::kColourViews; ++i) {
        BOOST_TEST(views[size_t(i)]->getShownColour() == (i == 0 ? red : nullptr), "view " << i);
        BOOST_TEST(views[size_t(i)]->getShownSlot() == i);
    }

    for (KT_View_ColourView* v : views) {
        KT_ViewControl::ColourViewShow show { nullptr, 0, red };
        v->receiveMessage(nullptr, KT_ViewControl::kMsgColourViewShow, 0, &show);
    }
    rig.view->selectShape(nullptr);
    for (int32_t i = 0; i < KT_View_ShapeView::kColourViews; ++i)
        BOOST_TEST(views[size_t(i)]->getShownColour() == nullptr, "view " << i);
    BOOST_TEST(std::string(KT_ControlLabel(*rig.view).getLabelText()) == "shape lab");

    // A skin without the views is logged, not a fault.
    views.back()->setName("other view");
    ZarnTest::LogCapture log;
    rig.view->updateColourViews();
    BOOST_TEST(log.contains("no colour view *i*Col_Co16"));
}

BOOST_AUTO_TEST_CASE(the_menu_creates_selects_and_colours_shapes)
{
    Rig rig;
    auto* blue = new KT_NamedColour(&rig.e.viewMan, "blueFF", 0x0000FFFFu);
    rig.e.viewMan.addColour(blue);
    // A plain graphic is not offered as a shape.
    auto* plain = new ViewRig::DrawnFrame(&rig.e.viewMan, "plain", 1, gDrawn);
    rig.e.viewMan.graphics().add(plain);
    const KT_Point above { 50.f, 30.f };

    rig.e.script.chooseText("Star Shape");
    rig.e.viewMan.eventRouter().handleMouseDown(above, 0);
    rig.e.viewMan.eventRouter().handleMouseUp(above);
    KT_Shape* made = rig.view->getShape();
    BOOST_REQUIRE(made != nullptr);
    BOOST_TEST(made->getNumParameters() > 0);
    BOOST_TEST(std::string(KT_ControlLabel(*rig.view).getLabelText()) == made->getName());
    BOOST_TEST(rig.e.viewMan.graphics().findInList(made->getName(), 0) == made);
    BOOST_TEST(rig.view->getPickedParameter() == -1);

    KT_Shape* other = KT_Shape::create("rounded rect", &rig.e.viewMan, 0);
    rig.e.viewMan.graphics().add(other);
    rig.e.script.chooseText(other->getName());
    rig.e.viewMan.eventRouter().handleMouseDown(above, 0);
    rig.e.viewMan.eventRouter().handleMouseUp(above);
    BOOST_TEST(rig.view->getShape() == other);
    BOOST_REQUIRE(!rig.e.script.shown.empty());
    const std::vector<std::string>& menu = rig.e.script.shown.back();
    BOOST_TEST(ViewManTest::anyLineHas(menu, made->getName()));
    BOOST_TEST(!ViewManTest::anyLineHas(menu, plain->getName()));

    // The colour sub-menus: every slot lists the colours; choosing one sets that slot.
    BOOST_REQUIRE(other->getNumColours() > 1);
    rig.e.script.chooseText("blueFF");
    rig.e.viewMan.eventRouter().handleMouseDown(above, 0);
    rig.e.viewMan.eventRouter().handleMouseUp(above);
    BOOST_TEST(other->getColour(0) == blue);
    BOOST_TEST(ViewManTest::anyLineHas(rig.e.script.shown.back(), "colour 2"));
    rig.e.script.chooseText("no colour");
    rig.e.viewMan.eventRouter().handleMouseDown(above, 0);
    rig.e.viewMan.eventRouter().handleMouseUp(above);
    BOOST_TEST(other->getColour(0) == nullptr);

    // Message 100 sets a slot inside the shape's count only.
    rig.view->receiveMessage(nullptr, KT_View_ShapeView::kMsgSetShapeColour, 1, blue);
    rig.view->receiveMessage(nullptr, KT_View_ShapeView::kMsgSetShapeColour, 15, blue);
    BOOST_TEST(other->getColour(1) == blue);
    BOOST_TEST(other->getColour(15) == nullptr);

    rig.e.script.chooseText("prefer native drawing");
    rig.e.viewMan.eventRouter().handleMouseDown(above, 0);
    rig.e.viewMan.eventRouter().handleMouseUp(above);
    BOOST_TEST(rig.view->prefersNativeDrawing());
}

BOOST_AUTO_TEST_CASE(offscreen_drawing_matches_native_drawing)
{
    for (const char* type : { "", "circ", "tick ring" }) {
        Rig rig;
        auto* grey = new KT_NamedColour(&rig.e.viewMan, "grey40", 0x404040FFu);
        rig.e.viewMan.addColour(grey);
        rig.view->setColour(grey, 0);
        if (*type != '\0')
            rig.addShape(type);
        const float v = 0.6f;
        rig.view->listenerValueChanged(0, &v);
        std::unique_ptr<KT_AGG_Context> pictures[2];
        for (int native = 0; native < 2; ++native) {
            if (rig.view->prefersNativeDrawing() != (native == 1)) {
                rig.e.script.chooseText("prefer native drawing");
                rig.e.viewMan.eventRouter().handleMouseDown({ 50.f, 30.f }, 0);
                rig.e.viewMan.eventRouter().handleMouseUp({ 50.f, 30.f });
            }
            pictures[native] = rig.e.viewMan.createOffscreenContext({ 0.f, 0.f, 400.f, 300.f });
            BOOST_REQUIRE(pictures[native] != nullptr);
            rig.view->draw(*pictures[native]);
        }
        const KT_AGG_Context& a = *pictures[0];
        const KT_AGG_Context& b = *pictures[1];
        BOOST_REQUIRE(a.getWidth() == b.getWidth());
        int maxDifference = 0;
        int drawn = 0;
        int outside = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x) {
                const uint32_t pa = a.getPixels()[y * a.getStride() + x];
                const uint32_t pb = b.getPixels()[y * b.getStride() + x];
                int worst = 0;
                for (int shift = 0; shift < 32; shift += 8)
                    worst = std::max(
                        worst, std::abs(int((pa >> shift) & 0xFFu) - int((pb >> shift) & 0xFFu)));
                // The strip's names may land a pixel apart: glyph placement rounds in the
                // target's own pixels. The previews must match.
                if (y < 104)
                    maxDifference = std::max(maxDifference, worst);
                drawn += pa != 0;
                const bool inside = x >= 10 && x < 310 && y >= 20 && y < 120;
                outside += !inside && (pa != 0 || pb != 0);
            }
        BOOST_TEST_CONTEXT("shape '" << type << "'")
        {
            BOOST_TEST(maxDifference <= 2);
            BOOST_TEST(drawn > 0);
            BOOST_TEST(outside == 0);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace ShapeViewTests
