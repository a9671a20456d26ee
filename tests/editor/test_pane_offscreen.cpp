// Panes that draw offscreen ("useOffscreen"): the same pixels as a pane that draws directly, at
// scale 1 and 1.5; the pane's blend mode on the copy; the three kinds of surfaces; filters that
// work on the pane's image before it is copied; the kept image and what makes the pane draw it
// again; the log lines and edit-menu items of the offscreen context; and a pane inside the view
// manager's dirty-rectangle redraw.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/Controls/Panes/KT_View_Surface.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace pane_offscreen_tests {

constexpr uint32_t kOffAllLayers = 0xFFFFFFFFu;
constexpr KT_Rect kOffWindow { 0.f, 0.f, 200.f, 120.f };

/**
 * A child that fills the top half of its bounds, a disc below and a thin diagonal stroke in its
 * colour (the other colour while port 0 is above 0.5), and records what it was drawn into. With
 * `fadeParent` it is a filter: it draws nothing and fades its parent's offscreen context.
 */
class OffProbe : public KT_ViewControl {
public:
    OffProbe(KT_ViewMan* viewMan, const KT_Rect& bounds, uint32_t colour, int32_t objectFlags = 0)
        : KT_ViewControl(viewMan, bounds)
        , mColour(colour)
    {
        setupSlots(objectFlags, 1, nullptr, false);
    }
    void draw(KT_Context& context) override
    {
        ++draws;
        lastContext = &context;
        if (fadeParent) {
            KT_ViewControl* parent = getParentControl();
            filtered = parent != nullptr ? parent->getOffscreenContext() : nullptr;
            if (filtered != nullptr)
                filtered->fade(0.5f);
            return;
        }
        if (hidden)
            return;
        context.setColour(getValue(0) > 0.5f ? otherColour : mColour);
        const KT_Rect& b = mBounds;
        // Polygons and strokes blend with the context's blend mode.
        const KT_Point top[] = { { b.x, b.y }, { b.x + b.w, b.y }, { b.x + b.w, b.y + b.h * 0.5f },
            { b.x, b.y + b.h * 0.5f } };
        context.fillPolygon(top, 4);
        context.fillCircle({ b.x + b.w * 0.5f, b.y + b.h * 0.75f }, b.h * 0.2f);
        const KT_Point line[] = { { b.x, b.y + b.h }, { b.x + b.w, b.y + b.h * 0.55f } };
        context.strokePolyline(line, 2, 1.3f, false);
    }

    uint32_t otherColour = 0x20D040FFu;
    bool fadeParent = false;
    /** Draws nothing: a change only it knows about. */
    bool hidden = false;
    int draws = 0;
    KT_Context* lastContext = nullptr;
    KT_Context* filtered = nullptr;

private:
    uint32_t mColour;
};

/** A view manager at a scale, a root pane filled with 0xC08040 that owns what is added. */
struct OffRig {
    explicit OffRig(float scale)
        : scale(scale)
    {
        viewMan.registerBuiltIns();
        viewMan.setScale(scale);
        root.reset(dynamic_cast<KT_View_Pane*>(viewMan.createControl("Pane", &kOffWindow)));
        BOOST_REQUIRE(root != nullptr);
        root->setColour(&rootFill, KT_View_Pane::kBackground);
        root->setEditFlag(false);
        root->setLayerVisible(true, kOffAllLayers, false);
        window = std::make_unique<KT_AGG_Context>(
            int(kOffWindow.w * scale + 0.5f), int(kOffWindow.h * scale + 0.5f));
        window->setScale(scale);
    }
    ~OffRig()
    {
        root.reset();
        viewMan.shutdown();
    }
    OffRig(const OffRig&) = delete;
    OffRig& operator=(const OffRig&) = delete;

    KT_View_Pane* pane(KT_ViewControl* parent, const KT_Rect& bounds, bool offscreen)
    {
        auto* made = dynamic_cast<KT_View_Pane*>(viewMan.createControl("Pane", &bounds));
        BOOST_REQUIRE(made != nullptr);
        parent->addChildControl(made, kOffAllLayers, false);
        made->setEditFlag(false);
        made->setColour(&paneFill, KT_View_Pane::kBackground);
        made->setColour(&paneBorder, KT_View_Pane::kBorder);
        made->setProperty("useOffscreen", 0, offscreen ? "YES" : "NO");
        return made;
    }
    OffProbe* probe(
        KT_ViewControl* parent, const KT_Rect& bounds, uint32_t colour, int32_t objectFlags = 0)
    {
        auto* made = new OffProbe(&viewMan, bounds, colour, objectFlags);
        parent->addChildControl(made, kOffAllLayers, false);
        made->setEditFlag(false);
        return made;
    }
    KT_View_Surface* surface(KT_ViewControl* parent, const char* compositing, const char* blend)
    {
        const KT_Rect bounds { parent->getBounds().x, parent->getBounds().y, 8.f, 8.f };
        auto* made = dynamic_cast<KT_View_Surface*>(viewMan.createControl("Surface", &bounds));
        BOOST_REQUIRE(made != nullptr);
        parent->addChildControl(made, kOffAllLayers, false);
        made->setEditFlag(false);
        made->setProperty("compositing", 0, compositing);
        made->setProperty("BlendMode", 0, blend);
        return made;
    }
    /** A redraw of the whole window, as the view manager's tick draws a dirty rectangle. */
    void drawAll()
    {
        window->beginDraw();
        window->setBlendMode(1);
        root->drawTree(*window, kOffWindow, true, true, false);
    }
    uint32_t pixelAt(float x, float y) const
    {
        return getContextPixel(window.get(), int(x * scale), int(y * scale));
    }
    std::vector<uint32_t> pixels() const
    {
        return std::vector<uint32_t>(
            window->getPixels(), window->getPixels() + window->getStride() * window->getHeight());
    }

    float scale;
    KT_ViewMan viewMan { nullptr };
    KT_NamedColour rootFill { nullptr, "RootFill", 0xC08040FFu };
    KT_NamedColour paneFill { nullptr, "PaneFill", 0x808080FFu };
    KT_NamedColour paneBorder { nullptr, "PaneBorder", 0xF0F0F0FFu };
    std::unique_ptr<KT_View_Pane> root;
    std::unique_ptr<KT_AGG_Context> window;
};

int offChannel(uint32_t pixel, int shift)
{
    return int((pixel >> shift) & 0xFF);
}

/** The largest difference of one byte between two pictures of the same size. */
int offLargestDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    BOOST_REQUIRE_EQUAL(a.size(), b.size());
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : { 0, 8, 16, 24 })
            largest
                = std::max(largest, std::abs(offChannel(a[i], shift) - offChannel(b[i], shift)));
    return largest;
}

/** Whether the pixel is opaque 0xRRGGBB, each channel within `tolerance`. */
bool offIs(uint32_t pixel, uint32_t rgb, int tolerance = 2)
{
    for (int shift : { 0, 8, 16 })
        if (std::abs(offChannel(pixel, shift) - offChannel(rgb, shift)) > tolerance)
            return false;
    return (pixel >> 24) == 0xFF;
}

/** Opaque a multiplied by opaque b, per channel. */
uint32_t offMultiply(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int shift : { 0, 8, 16 })
        out |= uint32_t((offChannel(a, shift) * offChannel(b, shift) + 127) / 255) << shift;
    return out;
}

/** Half of `top` (faded to alpha 0.5) over opaque `below`. */
uint32_t offHalfOver(uint32_t top, uint32_t below)
{
    uint32_t out = 0;
    for (int shift : { 0, 8, 16 })
        out |= uint32_t((offChannel(top, shift) + offChannel(below, shift) + 1) / 2) << shift;
    return out;
}

KT_MenuItem offMenuItem(int32_t item)
{
    KT_MenuItem menu;
    menu.command = int32_t((uint32_t(item) << 16) | uint32_t(KT_View_Pane::kMenuGroup));
    return menu;
}

constexpr uint32_t kOffRoot = 0xC08040u;
constexpr uint32_t kOffPane = 0x808080u;
constexpr uint32_t kOffRed = 0xE02010u;
constexpr uint32_t kOffBlue = 0x40C0FFu;

BOOST_AUTO_TEST_SUITE(PaneOffscreen)

BOOST_AUTO_TEST_CASE(an_offscreen_pane_draws_what_a_direct_pane_draws_and_keeps_it)
{
    struct Case {
        const char* what;
        float scale;
        KT_Rect pane;
        KT_Rect child;
    };
    // At 1.5 the first pane starts between device pixels (22.5, 19.5).
    const Case cases[] = {
        { "whole units at 1", 1.f, { 20.f, 10.f, 120.f, 80.f }, { 30.f, 20.f, 40.f, 36.f } },
        { "fractions at 1", 1.f, { 15.3f, 13.6f, 101.2f, 71.5f }, { 25.3f, 20.7f, 33.f, 31.f } },
        { "odd units at 1.5", 1.5f, { 15.f, 13.f, 101.f, 71.f }, { 25.3f, 20.7f, 33.f, 31.f } },
        { "whole units at 1.5", 1.5f, { 20.f, 10.f, 120.f, 80.f }, { 30.f, 20.f, 40.f, 36.f } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            OffRig direct(c.scale);
            KT_View_Pane* plain = direct.pane(direct.root.get(), c.pane, false);
            direct.probe(plain, c.child, 0xE02010FFu);
            direct.drawAll();
            // Normal panes make no offscreen context.
            BOOST_TEST(plain->getOffscreenContext() == nullptr);

            OffRig rig(c.scale);
            KT_View_Pane* pane = rig.pane(rig.root.get(), c.pane, true);
            OffProbe* child = rig.probe(pane, c.child, 0xE02010FFu);
            rig.drawAll();
            KT_Context* offscreen = pane->getOffscreenContext();
            BOOST_REQUIRE(offscreen != nullptr);
            BOOST_TEST(child->lastContext == offscreen);
            const KT_View_Pane::DeviceBox box = KT_View_Pane::deviceBox(c.pane, c.scale);
            BOOST_TEST(offscreen->getWidth() == box.w);
            BOOST_TEST(offscreen->getHeight() == box.h);
            BOOST_TEST(offLargestDifference(direct.pixels(), rig.pixels()) <= 1);
            BOOST_TEST(pane->isCacheValid());

            // Drawn again from the kept image: the child is not asked, the pixels are the same.
            rig.window->clear();
            rig.drawAll();
            BOOST_TEST(child->draws == 1);
            BOOST_TEST(offLargestDifference(direct.pixels(), rig.pixels()) <= 1);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_image_is_copied_with_the_pane_blend_mode)
{
    for (const float scale : { 1.f, 1.5f }) {
        BOOST_TEST_CONTEXT("scale " << scale)
        {
            OffRig rig(scale);
            KT_View_Pane* pane = rig.pane(rig.root.get(), { 20.f, 10.f, 120.f, 80.f }, true);
            pane->setProperty("BlendMode", 0, "multiply");
            rig.probe(pane, { 30.f, 20.f, 40.f, 40.f }, (kOffBlue << 8) | 0xFFu);
            rig.drawAll();
            // The pane's image as a whole multiplies the root: the child over the pane's fill
            // is the child times the root, not the child times the fill times the root.
            BOOST_TEST(offIs(rig.pixelAt(100.f, 60.f), offMultiply(kOffPane, kOffRoot)));
            BOOST_TEST(offIs(rig.pixelAt(45.f, 25.f), offMultiply(kOffBlue, kOffRoot)));
            BOOST_TEST(offIs(rig.pixelAt(10.f, 100.f), kOffRoot));
        }
    }
}

BOOST_AUTO_TEST_CASE(surfaces_switch_the_blend_mode_buffer_their_siblings_or_start_live_drawing)
{
    struct Case {
        const char* compositing;
        const char* blend;
        bool laterDrawnLive; ///< the child after the surface draws into the window
        bool laterInBuffer; ///< ... into the surface's buffer
        uint32_t later; ///< what shows where the child after the surface draws
    };
    const Case cases[] = {
        { "offscreen buffer", "normal", false, true, kOffBlue },
        { "offscreen buffer", "multiply", false, true, offMultiply(kOffBlue, kOffPane) },
        { "switch blendmode", "multiply", false, false, offMultiply(kOffBlue, kOffPane) },
        { "switch blendmode", "normal", false, false, kOffBlue },
        { "live drawing", "normal", true, false, kOffBlue },
        // Live: the child multiplies the window (the pane's image is already there).
        { "live drawing", "multiply", true, false, offMultiply(kOffBlue, kOffPane) },
    };
    for (const Case& c : cases) {
        for (const float scale : { 1.f, 1.5f }) {
            BOOST_TEST_CONTEXT(c.compositing << " " << c.blend << " at " << scale)
            {
                OffRig rig(scale);
                KT_View_Pane* pane = rig.pane(rig.root.get(), { 20.f, 10.f, 120.f, 80.f }, true);
                OffProbe* before = rig.probe(pane, { 30.f, 20.f, 40.f, 40.f }, 0xE02010FFu);
                KT_View_Surface* surface = rig.surface(pane, c.compositing, c.blend);
                // Against the pane's left edge: a buffer copied short of it would lose it.
                OffProbe* later
                    = rig.probe(pane, { 20.f, 62.f, 40.f, 24.f }, (kOffBlue << 8) | 0xFFu);
                rig.drawAll();
                BOOST_TEST(before->lastContext == pane->getOffscreenContext());
                BOOST_TEST((later->lastContext == rig.window.get()) == c.laterDrawnLive);
                BOOST_TEST((surface->getOffscreenContext() != nullptr) == c.laterInBuffer);
                if (c.laterInBuffer)
                    BOOST_TEST(later->lastContext == surface->getOffscreenContext());
                BOOST_TEST(offIs(rig.pixelAt(45.f, 25.f), kOffRed));
                BOOST_TEST(offIs(rig.pixelAt(21.5f, 63.f), c.later));
                BOOST_TEST(offIs(rig.pixelAt(50.f, 73.f), c.later));
                BOOST_TEST(offIs(rig.pixelAt(80.f, 80.f), kOffPane));

                // From the kept images the same picture, the child before the surface not
                // drawn again; the live child is.
                const int laterDraws = later->draws;
                rig.window->clear();
                rig.drawAll();
                BOOST_TEST(before->draws == 1);
                BOOST_TEST(later->draws == laterDraws + (c.laterDrawnLive ? 1 : 0));
                BOOST_TEST(offIs(rig.pixelAt(45.f, 25.f), kOffRed));
                BOOST_TEST(offIs(rig.pixelAt(21.5f, 63.f), c.later));
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(a_buffer_surface_after_live_drawing_began_is_copied_again_from_its_own_cache)
{
    OffRig rig(1.f);
    KT_View_Pane* pane = rig.pane(rig.root.get(), { 20.f, 10.f, 120.f, 80.f }, true);
    rig.surface(pane, "live drawing", "normal");
    KT_View_Surface* buffer = rig.surface(pane, "offscreen buffer", "multiply");
    OffProbe* later = rig.probe(pane, { 90.f, 20.f, 40.f, 40.f }, (kOffBlue << 8) | 0xFFu);
    rig.drawAll();
    BOOST_TEST(later->lastContext == buffer->getOffscreenContext());
    BOOST_TEST(buffer->isCacheValid());
    rig.window->clear();
    rig.drawAll();
    BOOST_TEST(later->draws == 1);
    BOOST_TEST(offIs(rig.pixelAt(105.f, 25.f), offMultiply(kOffBlue, kOffPane)));
    // A buffer surface that keeps no cache fills its buffer on every redraw.
    buffer->setProperty("keepOffscreenCached", 0, "NO");
    buffer->setCacheValid(false);
    rig.drawAll();
    rig.drawAll();
    BOOST_TEST(later->draws == 3);
}

BOOST_AUTO_TEST_CASE(a_filter_works_on_the_pane_image_before_the_copy_and_later_children_draw_live)
{
    struct Case {
        const char* what;
        bool filtersOnBackground;
        uint32_t fill; ///< the pane's fill where no child draws
    };
    const Case cases[] = {
        { "background filtered", true, offHalfOver(kOffPane, kOffRoot) },
        { "background drawn directly", false, kOffPane },
    };
    for (const Case& c : cases) {
        for (const float scale : { 1.f, 1.5f }) {
            BOOST_TEST_CONTEXT(c.what << " at " << scale)
            {
                OffRig rig(scale);
                KT_View_Pane* pane = rig.pane(rig.root.get(), { 20.f, 10.f, 120.f, 80.f }, true);
                if (!c.filtersOnBackground)
                    pane->setProperty("FxOnback", 0, "NO");
                OffProbe* before = rig.probe(pane, { 30.f, 20.f, 40.f, 40.f }, 0xE02010FFu);
                OffProbe* filter = rig.probe(pane, { 20.f, 10.f, 8.f, 8.f }, 0, kObjFilter);
                filter->fadeParent = true;
                OffProbe* after
                    = rig.probe(pane, { 90.f, 20.f, 40.f, 40.f }, (kOffBlue << 8) | 0xFFu);
                rig.drawAll();
                BOOST_TEST(filter->lastContext == pane->getOffscreenContext());
                BOOST_TEST(filter->filtered == pane->getOffscreenContext());
                BOOST_TEST(after->lastContext == rig.window.get());
                const uint32_t red = c.filtersOnBackground ? offHalfOver(kOffRed, kOffRoot)
                                                           : offHalfOver(kOffRed, kOffPane);
                BOOST_TEST(offIs(rig.pixelAt(45.f, 25.f), red));
                BOOST_TEST(offIs(rig.pixelAt(80.f, 80.f), c.fill));
                BOOST_TEST(offIs(rig.pixelAt(105.f, 25.f), kOffBlue));

                // The kept image holds everything up to the filter: only the child after it draws.
                const std::vector<uint32_t> first = rig.pixels();
                rig.drawAll();
                BOOST_TEST(before->draws == 1);
                BOOST_TEST(filter->draws == 1);
                BOOST_TEST(after->draws == 2);
                BOOST_TEST(offLargestDifference(first, rig.pixels()) == 0);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(the_kept_image_is_drawn_again_when_what_went_into_it_changes)
{
    OffRig rig(1.f);
    KT_View_Pane* pane = rig.pane(rig.root.get(), { 20.f, 10.f, 120.f, 80.f }, true);
    OffProbe* child = rig.probe(pane, { 30.f, 20.f, 40.f, 40.f }, 0xE02010FFu);
    OffProbe* filter = rig.probe(pane, { 20.f, 10.f, 8.f, 8.f }, 0, kObjFilter);
    filter->fadeParent = true;
    OffProbe* live = rig.probe(pane, { 90.f, 20.f, 40.f, 40.f }, (kOffBlue << 8) | 0xFFu);
    rig.drawAll();
    BOOST_REQUIRE(child->draws == 1);

    struct Step {
        const char* what;
        void (*change)(KT_View_Pane&, OffProbe&, OffProbe&);
        int childDraws; ///< after the redraw
    };
    const Step steps[] = {
        { "nothing", [](KT_View_Pane&, OffProbe&, OffProbe&) {}, 1 },
        { "a value of the live child",
            [](KT_View_Pane&, OffProbe&, OffProbe& l) {
                const float one = 1.f;
                l.setParameterValue(0, &one);
            },
            1 },
        { "a value of a child in the image",
            [](KT_View_Pane&, OffProbe& c, OffProbe&) {
                const float one = 1.f;
                c.setParameterValue(0, &one);
            },
            2 },
        { "the child moves",
            [](KT_View_Pane&, OffProbe& c, OffProbe&) { c.moveBy(2.f, 0.f, false); }, 3 },
        { "the child hides",
            [](KT_View_Pane&, OffProbe& c, OffProbe&) {
                c.setLayerVisible(false, kOffAllLayers, false);
            },
            3 },
        { "the child shows",
            [](KT_View_Pane&, OffProbe& c, OffProbe&) {
                c.setLayerVisible(true, kOffAllLayers, false);
            },
            4 },
        { "the pane redraws itself", [](KT_View_Pane& p, OffProbe&, OffProbe&) { p.redrawSelf(); },
            5 },
        { "un-cache",
            [](KT_View_Pane& p, OffProbe&, OffProbe&) {
                const KT_MenuItem item = offMenuItem(KT_View_Pane::kMenuUncache);
                BOOST_TEST(p.performMenu({}, KT_ViewMan::kMenuEdit, 1, &item));
                BOOST_TEST(!p.isCacheValid());
            },
            6 },
        { "the pane grows",
            [](KT_View_Pane& p, OffProbe&, OffProbe&) { p.resizeBy(0.f, 0.f, 10.f, 0.f); }, 7 },
    };
    for (const Step& s : steps) {
        BOOST_TEST_CONTEXT(s.what)
        {
            s.change(*pane, *child, *live);
            rig.drawAll();
            BOOST_TEST(child->draws == s.childDraws);
            BOOST_TEST(pane->isCacheValid());
        }
    }
    // The new value shows (halved by the filter), the live child's too.
    BOOST_TEST(offIs(rig.pixelAt(47.f, 25.f), offHalfOver(0x20D040u, kOffRoot)));
    BOOST_TEST(offIs(rig.pixelAt(105.f, 25.f), 0x20D040u));
    // A kept image follows its pane to another scale.
    rig.scale = 1.5f;
    rig.window = std::make_unique<KT_AGG_Context>(300, 180);
    rig.window->setScale(1.5f);
    rig.drawAll();
    BOOST_TEST(child->draws == 8);
    BOOST_TEST(pane->getOffscreenContext()->getWidth() == 195);
    BOOST_TEST(offIs(rig.pixelAt(47.f, 25.f), offHalfOver(0x20D040u, kOffRoot)));

    // Without "keepOffscreenCached" every redraw draws the image again.
    pane->setProperty("keepOffscreenCached", 0, "NO");
    rig.drawAll();
    rig.drawAll();
    BOOST_TEST(child->draws == 10);
    BOOST_TEST(!pane->isCacheValid());
}

BOOST_AUTO_TEST_CASE(edit_mode_draws_directly_and_drops_the_kept_image)
{
    OffRig rig(1.f);
    KT_View_Pane* pane = rig.pane(rig.root.get(), { 20.f, 10.f, 120.f, 80.f }, true);
    OffProbe* child = rig.probe(pane, { 30.f, 20.f, 40.f, 40.f }, 0xE02010FFu);
    rig.drawAll();
    BOOST_REQUIRE(pane->isCacheValid());
    pane->setEditFlag(true);
    rig.drawAll();
    BOOST_TEST(child->lastContext == rig.window.get());
    BOOST_TEST(!pane->isCacheValid());
    pane->setEditFlag(false);
    rig.drawAll();
    BOOST_TEST(child->lastContext == pane->getOffscreenContext());
    BOOST_TEST(child->draws == 3);
}

BOOST_AUTO_TEST_CASE(offscreen_contexts_are_logged_and_the_menu_items_act_on_them)
{
    OffRig rig(1.f);
    KT_View_Pane* plain = rig.pane(rig.root.get(), { 20.f, 10.f, 120.f, 80.f }, false);
    plain->setName("Plain");
    // A buffer surface in a pane that draws directly gets no buffer, moved or drawn.
    KT_View_Surface* idle = rig.surface(plain, "offscreen buffer", "multiply");
    idle->moveBy(4.f, 4.f, false);
    rig.drawAll();
    BOOST_TEST(idle->getOffscreenContext() == nullptr);
    BOOST_TEST(plain->getOffscreenContext() == nullptr);
    {
        ZarnTest::LogCapture log;
        const KT_MenuItem resize = offMenuItem(KT_View_Pane::kMenuResize);
        BOOST_TEST(plain->performMenu({}, KT_ViewMan::kMenuEdit, 1, &resize));
        BOOST_TEST(log.contains("getOffScreenContext() == NULL"));
        BOOST_TEST(!log.contains("adding OffscreenContext"));
        BOOST_TEST(plain->getOffscreenContext() == nullptr);
    }

    KT_View_Pane* pane = rig.pane(rig.root.get(), { 20.f, 10.f, 120.f, 80.f }, true);
    pane->setName("Buffered");
    {
        ZarnTest::LogCapture log;
        pane->createOffscreenContext();
        BOOST_TEST(log.contains("Buffered adding OffscreenContext"));
        BOOST_TEST(!log.contains("ALERT! - There's a context already"));
    }
    KT_Context* first = pane->getOffscreenContext();
    BOOST_REQUIRE(first != nullptr);
    {
        ZarnTest::LogCapture log;
        pane->createOffscreenContext();
        BOOST_TEST(log.contains("ALERT! - There's a context already"));
        BOOST_TEST(pane->getOffscreenContext() != nullptr);
    }
    {
        // "resize" with a context fits it to the pane's new size and logs nothing.
        pane->setBounds({ 20.f, 10.f, 60.f, 30.f });
        ZarnTest::LogCapture log;
        const KT_MenuItem resize = offMenuItem(KT_View_Pane::kMenuResize);
        BOOST_TEST(pane->performMenu({}, KT_ViewMan::kMenuEdit, 1, &resize));
        BOOST_TEST(!log.contains("getOffScreenContext() == NULL"));
        BOOST_TEST(pane->getOffscreenContext()->getWidth() == 60);
        BOOST_TEST(pane->getOffscreenContext()->getHeight() == 30);
    }
    // The ticked items toggle their flags.
    const KT_MenuItem keep = offMenuItem(KT_View_Pane::kMenuKeepCached);
    pane->performMenu({}, KT_ViewMan::kMenuEdit, 1, &keep);
    rig.drawAll();
    BOOST_TEST(!pane->isCacheValid());
    pane->performMenu({}, KT_ViewMan::kMenuEdit, 1, &keep);
    rig.drawAll();
    BOOST_TEST(pane->isCacheValid());

    // A pane of no size gets no context and draws directly, asking once.
    KT_View_Pane* empty = rig.pane(rig.root.get(), { 150.f, 10.f, 0.f, 20.f }, true);
    {
        ZarnTest::LogCapture log;
        rig.drawAll();
        rig.drawAll();
        BOOST_TEST(empty->getOffscreenContext() == nullptr);
        BOOST_TEST(ZarnTest::countOf(log.text(), "adding OffscreenContext") == 1u);
    }
    // Turning "useOffscreen" off lets the context go.
    pane->setProperty("useOffscreen", 0, "NO");
    rig.drawAll();
    BOOST_TEST(pane->getOffscreenContext() == nullptr);
}

BOOST_AUTO_TEST_CASE(a_cached_pane_follows_its_children_through_the_dirty_rectangle_redraw)
{
    for (const float scale : { 1.f, 1.5f }) {
        BOOST_TEST_CONTEXT("scale " << scale)
        {
            // Two editors alike but for "useOffscreen": after each tick they show the same.
            struct Editor {
                explicit Editor(bool offscreen, float scale)
                {
                    viewMan.registerBuiltIns();
                    KT_Rect area {};
                    viewMan.initialize(area);
                    viewMan.setScale(scale);
                    viewMan.clearControls();
                    KT_ViewControl* page = viewMan.getRootPane();
                    BOOST_REQUIRE(page != nullptr);
                    const KT_Rect bounds { 100.5f, 80.f, 300.f, 200.f };
                    pane = dynamic_cast<KT_View_Pane*>(viewMan.createControl("Pane", &bounds));
                    BOOST_REQUIRE(pane != nullptr);
                    page->addChildControl(pane, kOffAllLayers, false);
                    pane->setEditFlag(false);
                    pane->setColour(&fill, KT_View_Pane::kBackground);
                    pane->setProperty("useOffscreen", 0, offscreen ? "YES" : "NO");
                    knob = new OffProbe(&viewMan, { 130.f, 100.f, 50.f, 50.f }, 0xE02010FFu);
                    pane->addChildControl(knob, kOffAllLayers, false);
                    knob->setEditFlag(false);
                    other = new OffProbe(&viewMan, { 250.f, 100.f, 50.f, 50.f }, 0x40C0FFFFu);
                    pane->addChildControl(other, kOffAllLayers, false);
                    other->setEditFlag(false);
                    viewMan.onTimer();
                }
                ~Editor() { viewMan.shutdown(); }
                std::vector<uint32_t> pixels() const
                {
                    const KT_AGG_Context& c = *viewMan.getContext();
                    return std::vector<uint32_t>(
                        c.getPixels(), c.getPixels() + c.getStride() * c.getHeight());
                }
                KT_ViewMan viewMan { nullptr };
                KT_NamedColour fill { nullptr, "PaneFill", 0x808080FFu };
                KT_View_Pane* pane = nullptr;
                OffProbe* knob = nullptr;
                OffProbe* other = nullptr;
            };
            Editor direct(false, scale);
            Editor offscreen(true, scale);
            BOOST_REQUIRE(offscreen.pane->getOffscreenContext() != nullptr);
            BOOST_TEST(direct.pane->getOffscreenContext() == nullptr);
            BOOST_TEST(offLargestDifference(direct.pixels(), offscreen.pixels()) <= 1);
            const int otherDraws = offscreen.other->draws;
            for (Editor* e : { &direct, &offscreen }) {
                const float one = 1.f;
                e->knob->setParameterValue(0, &one); // marks its area dirty
                e->viewMan.onTimer();
                BOOST_TEST(e->viewMan.getPutCount() == 1);
            }
            // The knob's new colour is on screen in both.
            const uint32_t pixel = getContextPixel(
                offscreen.viewMan.getContext(), int(140.f * scale), int(105.f * scale));
            BOOST_TEST(offIs(pixel, 0x20D040u));
            BOOST_TEST(offLargestDifference(direct.pixels(), offscreen.pixels()) <= 1);
            BOOST_TEST(offscreen.other->draws == otherDraws + 1);
            // A redraw over the kept image that nothing in it asked for draws no child.
            const KT_Rect over { 110.f, 160.f, 20.f, 20.f };
            offscreen.viewMan.invalidateRect(&over);
            offscreen.viewMan.onTimer();
            BOOST_TEST(offscreen.other->draws == otherDraws + 1);
            BOOST_TEST(offscreen.pane->isCacheValid());
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace pane_offscreen_tests
