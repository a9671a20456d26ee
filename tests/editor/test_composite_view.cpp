// The composite view: layers composed with their masks, opacity and blend modes; the effects
// measured in the result (shadow, blur, bump); the script lines it writes and reads back with
// the ids it refuses; the "comp" graphic that publishes the result; the inspector fields.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Control/KT_CompositeView.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Text/KT_View_EditField.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace composite_view_tests {

constexpr uint32_t kCvAllLayers = 0xFFFFFFFFu;
constexpr float kCvX = 10.f;
constexpr float kCvY = 20.f;

/** A control that fills its bounds with one colour (0xRRGGBBAA). */
class CvFillBox : public KT_ViewControl {
public:
    CvFillBox(KT_ViewMan* viewMan, const KT_Rect& bounds, uint32_t rgba)
        : KT_ViewControl(viewMan, bounds)
        , mRgba(rgba)
    {
        setupSlots(0, 0, nullptr, false);
    }
    void draw(KT_Context& context) override
    {
        ++draws;
        context.setColour(mRgba);
        context.fillRect(mBounds);
    }
    int draws = 0;

private:
    uint32_t mRgba;
};

/** A control that keeps the pointers of the graphic messages (50) it receives. */
class CvGraphicUser : public KT_ViewControl {
public:
    explicit CvGraphicUser(KT_ViewMan* viewMan)
        : KT_ViewControl(viewMan, KT_Rect { 0.f, 0.f, 4.f, 4.f })
    {
        setupSlots(0, 0, nullptr, false);
    }
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override
    {
        if (code == KT_CompositeView::kMsgGraphicChanged)
            graphics.push_back(pointer);
        KT_ViewControl::receiveMessage(sender, code, argument, pointer);
    }
    std::vector<void*> graphics;
};

/** The rig's view manager (its graphic list's deletion is the graphic store's). */
class CvViewMan : public ViewRig::RigViewMan {
public:
    using ViewRig::RigViewMan::RigViewMan;
};

/** An editor with the built-in types and one composite view of `size` x `size` at (10, 20). */
struct CvRig {
    explicit CvRig(float size = 16.f)
    {
        view.initializeConnections(&viewMan);
        if (viewMan.getControlTypes() == nullptr)
            viewMan.registerBuiltIns();
        viewMan.setEditorSize(400.f, 300.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, kCvAllLayers, false);
        comp = makeView(size);
    }
    ~CvRig() { viewMan.shutdown(); }
    CvRig(const CvRig&) = delete;
    CvRig& operator=(const CvRig&) = delete;

    KT_CompositeView* makeView(float size)
    {
        const KT_Rect bounds { kCvX, kCvY, size, size };
        auto* made
            = dynamic_cast<KT_CompositeView*>(viewMan.createControl("CompositeView", &bounds));
        BOOST_REQUIRE(made != nullptr);
        viewMan.getRootPane()->addChildControl(made, kCvAllLayers, false);
        return made;
    }
    /** A box at (x, y) inside the view (view units), on the layers of `mask`. */
    CvFillBox* box(float x, float y, float w, float h, uint32_t rgba, uint32_t mask)
    {
        auto* made = new CvFillBox(&viewMan, { kCvX + x, kCvY + y, w, h }, rgba);
        comp->addChildControl(made, mask, false);
        return made;
    }
    KT_CompositeView::Layer& layer(int32_t n)
    {
        KT_CompositeView::Layer* record = comp->getLayer(n);
        BOOST_REQUIRE(record != nullptr);
        return *record;
    }
    uint32_t at(int x, int y) const { return getContextPixel(comp->getResultContext(), x, y); }

    ViewRig::RigAudioMan audio;
    ViewRig::RigView view { audio };
    CvViewMan viewMan { &view };
    KT_CompositeView* comp = nullptr;
};

int cvAlpha(uint32_t p)
{
    return int(p >> 24);
}
int cvRed(uint32_t p)
{
    return int((p >> 16) & 0xFFu);
}
int cvGreen(uint32_t p)
{
    return int((p >> 8) & 0xFFu);
}
int cvBlue(uint32_t p)
{
    return int(p & 0xFFu);
}

/** Whether every pixel of the context is a valid premultiplied pixel (colour bytes <= alpha). */
bool cvAllPremultiplied(const KT_Context& context)
{
    for (uint32_t p : ViewManTest::pixelsOf(context))
        if (cvRed(p) > cvAlpha(p) || cvGreen(p) > cvAlpha(p) || cvBlue(p) > cvAlpha(p))
            return false;
    return true;
}

std::string cvLines(KT_ViewControl& control)
{
    std::string out;
    control.appendControlLines(out);
    return out;
}

BOOST_AUTO_TEST_SUITE(CompositeView)

BOOST_AUTO_TEST_CASE(a_new_view_has_its_slots_one_layer_of_32_named_ones_and_contexts_of_its_size)
{
    CvRig rig;
    KT_CompositeView& v = *rig.comp;
    BOOST_TEST(std::string(v.getTypeName()->typeName) == "CompositeView");
    BOOST_TEST(std::string(v.getName()).rfind("CompositeView ", 0) == 0);
    BOOST_TEST(v.isContainer());
    BOOST_TEST(v.getNumPorts() == 1);
    BOOST_REQUIRE(v.getNumColourSlots() == 3);
    BOOST_TEST(std::string(v.getColourSlotName(0)) == "CompositeViewBackground");
    BOOST_TEST(std::string(v.getColourSlotName(2)) == "Highlight");
    BOOST_REQUIRE(v.getNumGraphicSlots() == 2);
    BOOST_TEST(std::string(v.getGraphicSlotName(1)) == "Shape");
    BOOST_TEST(v.getNumLayers() == 1);
    BOOST_TEST(std::string(v.getLayerName(0)) == "Layer 1");
    BOOST_TEST(std::string(v.getLayerName(31)) == "Layer 32");
    BOOST_TEST(v.getLayerName(32) == nullptr);
    BOOST_TEST(rig.layer(31).opacity == 100);
    for (KT_Context* c :
        { v.getResultContext(), v.getLayerContext(), v.getScratchContext(), v.getMaskContext() }) {
        BOOST_REQUIRE(c != nullptr);
        BOOST_TEST(c->getWidth() == 16);
        BOOST_TEST(c->getHeight() == 16);
    }
    BOOST_TEST(v.getOffscreenContext() == v.getResultContext());
    // A new size makes contexts of that size.
    v.setBounds({ kCvX, kCvY, 24.f, 8.f });
    v.boundsChanged();
    BOOST_TEST(v.getResultContext()->getWidth() == 24);
    BOOST_TEST(v.getMaskContext()->getHeight() == 8);
}

BOOST_AUTO_TEST_CASE(
    a_layer_lands_in_the_result_at_the_view_corner_and_the_result_reaches_the_window)
{
    CvRig rig;
    rig.box(0.f, 0.f, 8.f, 16.f, 0xFF0000FFu, 1u);
    rig.comp->recompose();
    BOOST_TEST(rig.at(0, 0) == 0xFFFF0000u);
    BOOST_TEST(rig.at(7, 15) == 0xFFFF0000u);
    BOOST_TEST(rig.at(8, 0) == 0u);
    BOOST_TEST(rig.at(15, 15) == 0u);
    // Drawn into a window-sized context, the result sits over the view's bounds.
    KT_AGG_Context window(64, 64);
    rig.comp->draw(window);
    BOOST_TEST(getContextPixel(&window, 10, 20) == 0xFFFF0000u);
    BOOST_TEST(getContextPixel(&window, 17, 35) == 0xFFFF0000u);
    BOOST_TEST(getContextPixel(&window, 18, 20) == 0u);
    BOOST_TEST(getContextPixel(&window, 9, 20) == 0u);
    BOOST_TEST(rig.comp->isChanged());
}

BOOST_AUTO_TEST_CASE(the_children_draw_into_the_layers_only_and_the_window_gets_the_result)
{
    CvRig rig;
    CvFillBox* red = rig.box(0.f, 0.f, 8.f, 16.f, 0xFF0000FFu, 1u);
    CvFillBox* unused = rig.box(8.f, 0.f, 8.f, 16.f, 0x00FF00FFu, 2u); // layer 1 is not in use
    KT_AGG_Context window(64, 64);
    rig.comp->drawTree(window, { 0.f, 0.f, 64.f, 64.f }, true, false, false);
    BOOST_TEST(red->draws == 1);
    BOOST_TEST(unused->draws == 0);
    BOOST_TEST(getContextPixel(&window, 12, 25) == 0xFFFF0000u);
    BOOST_TEST(getContextPixel(&window, 20, 25) == 0u);
    // A view outside the clip composes nothing.
    rig.comp->drawTree(window, { 40.f, 40.f, 10.f, 10.f }, true, false, false);
    BOOST_TEST(red->draws == 1);
}

BOOST_AUTO_TEST_CASE(at_twice_the_scale_the_contexts_have_twice_the_pixels_and_fill_the_view)
{
    CvRig rig;
    rig.viewMan.setScale(2.f);
    rig.comp->boundsChanged();
    BOOST_REQUIRE(rig.comp->getResultContext() != nullptr);
    BOOST_TEST(rig.comp->getResultContext()->getWidth() == 32);
    rig.box(0.f, 0.f, 8.f, 16.f, 0xFF0000FFu, 1u);
    rig.comp->recompose();
    BOOST_TEST(rig.at(15, 31) == 0xFFFF0000u);
    BOOST_TEST(rig.at(16, 0) == 0u);
    KT_AGG_Context window(100, 100);
    window.setScale(2.f);
    rig.comp->draw(window);
    BOOST_TEST(getContextPixel(&window, 20, 40) == 0xFFFF0000u);
    BOOST_TEST(getContextPixel(&window, 35, 71) == 0xFFFF0000u);
    BOOST_TEST(getContextPixel(&window, 36, 40) == 0u);
    BOOST_TEST(getContextPixel(&window, 19, 40) == 0u);
}

BOOST_AUTO_TEST_CASE(a_layer_at_opacity_0_or_hidden_adds_nothing_and_leaves_the_mask_below_it)
{
    struct Case {
        const char* name;
        int32_t opacity;
        int32_t hidden;
    };
    for (const Case& c : { Case { "opacity 0", 0, 0 }, Case { "hidden", 100, 1 } }) {
        BOOST_TEST_CONTEXT(c.name)
        {
            CvRig rig;
            rig.comp->setProperty("layer", 2, "top");
            rig.box(0.f, 0.f, 8.f, 16.f, 0xFF0000FFu, 1u); // layer 0: the left half, red
            rig.box(0.f, 0.f, 16.f, 16.f, 0x00FF00FFu, 2u); // layer 1: everything, green
            rig.box(0.f, 0.f, 16.f, 16.f, 0x0000FFFFu, 4u); // layer 2: everything, blue, masked
            rig.layer(1).opacity = c.opacity;
            rig.layer(1).hidden = c.hidden;
            rig.comp->setProperty("MaskMode", 2, "masked");
            rig.comp->recompose();
            // The mask is still layer 0's: blue shows on the left half only, green nowhere (a
            // full mask keeps 254 of 255).
            BOOST_TEST(cvBlue(rig.at(3, 5)) >= 254);
            BOOST_TEST(cvRed(rig.at(3, 5)) <= 1);
            BOOST_TEST(rig.at(12, 5) == 0u);
            for (uint32_t p : ViewManTest::pixelsOf(*rig.comp->getResultContext()))
                BOOST_REQUIRE(cvGreen(p) == 0);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_mask_only_layer_masks_the_layers_above_and_shows_nothing_itself)
{
    CvRig rig;
    rig.comp->setProperty("layer", 1, "content");
    rig.box(0.f, 0.f, 8.f, 16.f, 0xFF0000FFu, 1u);
    rig.box(0.f, 0.f, 16.f, 16.f, 0x0000FFFFu, 2u);
    rig.comp->setProperty("MaskMode", 0, "mask only");
    rig.comp->setProperty("MaskMode", 1, "1");
    rig.comp->recompose();
    BOOST_TEST(cvBlue(rig.at(3, 3)) >= 254);
    BOOST_TEST(cvAlpha(rig.at(3, 3)) >= 254);
    BOOST_TEST(rig.at(12, 3) == 0u);
    for (uint32_t p : ViewManTest::pixelsOf(*rig.comp->getResultContext()))
        BOOST_REQUIRE(cvRed(p) == 0);
}

BOOST_AUTO_TEST_CASE(layer_0_masked_or_behind_fades_only_below_full_opacity)
{
    struct Case {
        const char* mask;
        int32_t opacity;
        int lowest;
        int highest;
    };
    const Case cases[]
        = { { "normal", 100, 255, 255 }, { "masked", 100, 255, 255 }, { "behind", 100, 255, 255 },
              { "normal", 50, 120, 130 }, { "masked", 50, 120, 130 }, { "behind", 50, 120, 130 } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.mask << " at " << c.opacity)
        {
            CvRig rig;
            rig.box(0.f, 0.f, 16.f, 16.f, 0xFFFFFFFFu, 1u);
            rig.comp->setProperty("MaskMode", 0, c.mask);
            rig.layer(0).opacity = c.opacity;
            rig.comp->recompose();
            BOOST_TEST(cvAlpha(rig.at(8, 8)) >= c.lowest);
            BOOST_TEST(cvAlpha(rig.at(8, 8)) <= c.highest);
        }
    }
}

BOOST_AUTO_TEST_CASE(intersect_keeps_the_layer_inside_the_mask_and_cut_out_outside_it)
{
    struct Case {
        const char* mask;
        bool topLeft;
        bool topRight;
    };
    for (const Case& c : { Case { "intersect", true, false }, Case { "cut out", false, true },
             Case { "normal", true, true } }) {
        BOOST_TEST_CONTEXT(c.mask)
        {
            CvRig rig;
            rig.comp->setProperty("layer", 1, "top half");
            rig.box(0.f, 0.f, 8.f, 16.f, 0xFF0000FFu, 1u); // the mask: the left half
            rig.box(0.f, 0.f, 16.f, 8.f, 0x0000FFFFu, 2u); // the top half, blue
            rig.comp->setProperty("MaskMode", 1, c.mask);
            rig.comp->recompose();
            BOOST_TEST((cvBlue(rig.at(3, 3)) >= 254) == c.topLeft);
            BOOST_TEST((cvBlue(rig.at(12, 3)) >= 254) == c.topRight);
            BOOST_TEST(cvBlue(rig.at(3, 12)) == 0);
            BOOST_TEST(cvBlue(rig.at(12, 12)) == 0);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_layer_is_composited_with_its_blend_mode)
{
    struct Case {
        const char* mode;
        int red;
    };
    // Blue-tinted grey over mid grey: the red channel shows the mode.
    for (const Case& c : { Case { "normal", 128 }, Case { "multiply", 64 }, Case { "screen", 192 },
             Case { "0", 128 } }) {
        BOOST_TEST_CONTEXT(c.mode)
        {
            CvRig rig;
            rig.comp->setProperty("layer", 1, "over");
            rig.box(0.f, 0.f, 16.f, 16.f, 0x808080FFu, 1u);
            rig.box(0.f, 0.f, 16.f, 16.f, 0x8080FFFFu, 2u);
            rig.comp->setProperty("BlendMode", 1, c.mode);
            rig.comp->recompose();
            BOOST_TEST(std::abs(cvRed(rig.at(5, 5)) - c.red) <= 1);
            BOOST_TEST(cvAlpha(rig.at(5, 5)) == 255);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_shadow_falls_outside_the_layer_towards_its_offset)
{
    CvRig rig(32.f);
    rig.box(8.f, 8.f, 8.f, 8.f, 0xFFFFFFFFu, 1u);
    rig.comp->setProperty("FX_0_type", 0, "shadow");
    rig.comp->setProperty("FX_0_param_2", 0, "40"); // 4 pixels right
    rig.comp->setProperty("FX_0_param_3", 0, "20"); // 2 pixels down
    rig.comp->setProperty("FX_0_param_4", 0, "100");
    rig.comp->recompose();
    int64_t rightOrBelow = 0;
    int64_t leftOrAbove = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t p = rig.at(x, y);
            const bool inLayer = x >= 8 && x < 16 && y >= 8 && y < 16;
            if (inLayer) {
                BOOST_TEST_REQUIRE(
                    p == 0xFFFFFFFFu, "the layer keeps its colour at " << x << "," << y);
                continue;
            }
            if (p == 0u)
                continue;
            BOOST_TEST_REQUIRE((p & 0x00FFFFFFu) == 0u, "the shadow is black");
            if (x >= 16 || y >= 16)
                ++rightOrBelow;
            else
                ++leftOrAbove;
        }
    BOOST_TEST(rightOrBelow > 20);
    BOOST_TEST(leftOrAbove == 0);
    BOOST_TEST(cvAlpha(rig.at(18, 12)) >= 254); // right of the box, inside the offset shape
    BOOST_TEST(cvAlpha(rig.at(12, 17)) >= 254); // below the box
    BOOST_TEST(rig.at(21, 12) == 0u); // past the offset shape
    BOOST_TEST(rig.at(12, 6) == 0u); // above the box
}

BOOST_AUTO_TEST_CASE(an_effect_type_takes_a_name_or_a_number_and_none_or_0_keeps_the_type)
{
    struct Case {
        const char* value;
        int32_t expected;
    };
    const Case cases[]
        = { { "2", KT_CompositeView::kFxBlur }, { "blur", KT_CompositeView::kFxBlur },
              { "HSV", KT_CompositeView::kFxHSV }, { "112", KT_CompositeView::kFxBump2 },
              { "none", KT_CompositeView::kFxShadow }, { "0", KT_CompositeView::kFxShadow },
              { "99", KT_CompositeView::kFxShadow }, { "glow", KT_CompositeView::kFxShadow } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.value)
        {
            CvRig rig;
            rig.comp->setProperty("FX_0_type", 0, "shadow");
            rig.comp->setProperty("FX_0_type", 0, c.value);
            BOOST_TEST(rig.layer(0).effectType[0] == c.expected);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_blur_effect_spreads_the_layer_over_its_edge)
{
    CvRig rig;
    rig.box(0.f, 0.f, 8.f, 16.f, 0xFFFFFFFFu, 1u);
    rig.comp->recompose();
    BOOST_TEST(rig.at(9, 8) == 0u);
    rig.comp->setProperty("FX_0_type", 0, "2");
    rig.comp->setProperty("FX_0_param_1", 0, "60");
    rig.comp->recompose();
    BOOST_TEST(cvAlpha(rig.at(9, 8)) > 0);
    BOOST_TEST(cvAlpha(rig.at(7, 8)) < 255);
    BOOST_TEST(cvAllPremultiplied(*rig.comp->getResultContext()));
}

BOOST_AUTO_TEST_CASE(the_bump_lights_the_rising_edge_and_shades_the_falling_one)
{
    CvRig rig;
    rig.box(4.f, 4.f, 8.f, 8.f, 0x808080FFu, 1u);
    rig.comp->setProperty("FX_0_type", 0, "bump");
    rig.comp->setProperty("FX_0_param_3", 0, "100");
    rig.comp->recompose();
    // Default light (255, 255, 128): the top-left edge brightens, the bottom-right one darkens.
    BOOST_TEST(cvRed(rig.at(4, 8)) > 200);
    BOOST_TEST(cvRed(rig.at(8, 4)) > 200);
    BOOST_TEST(cvRed(rig.at(11, 8)) < 60);
    BOOST_TEST(cvRed(rig.at(8, 11)) < 60);
    BOOST_TEST(cvRed(rig.at(8, 8)) == 128); // the flat inside stays
    BOOST_TEST(cvAllPremultiplied(*rig.comp->getResultContext()));
}

BOOST_AUTO_TEST_CASE(a_bump_without_rising_or_falling_edges_leaves_the_pixels_as_they_were)
{
    struct Case {
        const char* name;
        KT_Rect box;
        const char* blur;
    };
    // Blur 100 holds the field at 0 (no edge either way); a layer in row 0 only has no falling
    // edge, and its lit pixels stay valid.
    const Case cases[] = { { "field held at 0", { 4.f, 4.f, 8.f, 8.f }, "100" },
        { "empty layer", { 0.f, 0.f, 0.f, 0.f }, "0" } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            CvRig rig;
            if (c.box.w > 0.f)
                rig.box(c.box.x, c.box.y, c.box.w, c.box.h, 0x808080FFu, 1u);
            rig.comp->recompose();
            const std::vector<uint32_t> plain
                = ViewManTest::pixelsOf(*rig.comp->getResultContext());
            rig.comp->setProperty("FX_0_type", 0, "bump");
            rig.comp->setProperty("FX_0_param_1", 0, c.blur);
            rig.comp->setProperty("FX_0_param_3", 0, "100");
            rig.comp->recompose();
            BOOST_TEST(ViewManTest::pixelsOf(*rig.comp->getResultContext()) == plain);
        }
    }
    CvRig rig;
    rig.box(0.f, 0.f, 16.f, 1.f, 0x808080FFu, 1u);
    rig.comp->setProperty("FX_0_type", 0, "bump");
    rig.comp->setProperty("FX_0_param_3", 0, "100");
    rig.comp->recompose();
    BOOST_TEST(cvAllPremultiplied(*rig.comp->getResultContext()));
    for (int x = 0; x < 16; ++x) {
        BOOST_TEST(cvAlpha(rig.at(x, 0)) >= 254);
        BOOST_TEST(cvRed(rig.at(x, 0)) >= 127); // lit or kept, never shaded
    }
    BOOST_TEST(rig.at(5, 1) == 0u);
}

BOOST_AUTO_TEST_CASE(the_second_bump_leaves_a_flat_layer_and_logs_its_strengths)
{
    CvRig rig;
    rig.box(0.f, 0.f, 16.f, 16.f, 0x808080FFu, 1u);
    rig.comp->setProperty("FX_0_type", 0, "112");
    rig.comp->setProperty("FX_0_param_2", 0, "50");
    ZarnTest::LogCountScope counts;
    ZarnTest::LogCapture log;
    rig.comp->recompose();
    BOOST_TEST(log.contains("bump 0.00 0.50"), log.text());
    BOOST_TEST(rig.at(8, 8) == 0xFF808080u);
    BOOST_TEST(cvAllPremultiplied(*rig.comp->getResultContext()));
}

BOOST_AUTO_TEST_CASE(effect_values_above_100_act_as_100_and_values_below_1_are_not_stored)
{
    for (const char* type :
        { "shadow", "blur", "sharpen", "noise", "tint", "HSV", "bump", "112" }) {
        BOOST_TEST_CONTEXT(type)
        {
            std::vector<uint32_t> results[2];
            for (int run = 0; run < 2; ++run) {
                CvRig rig;
                rig.box(3.f, 3.f, 8.f, 7.f, 0x60A0C0FFu, 1u);
                rig.comp->setProperty("FX_2_type", 0, type);
                for (int k = 1; k <= 4; ++k) {
                    const std::string name = "FX_2_param_" + std::to_string(k);
                    rig.comp->setProperty(name.c_str(), 0, run == 0 ? "100" : "100000");
                    rig.comp->setProperty(name.c_str(), 0, "-7");
                    rig.comp->setProperty(name.c_str(), 0, "0");
                }
                BOOST_TEST(rig.layer(0).effectParams[2][0] == (run == 0 ? 100 : 100000));
                rig.comp->recompose();
                results[run] = ViewManTest::pixelsOf(*rig.comp->getResultContext());
            }
            BOOST_TEST(results[0] == results[1]);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_saved_view_reads_back_with_full_opacity_and_no_hidden_layer)
{
    CvRig rig;
    KT_CompositeView& source = *rig.comp;
    source.setProperty("layer", 0, "base");
    source.setProperty("layer", 1, "shine");
    source.setProperty("layer", 2, "relief");
    source.setProperty("BlendMode", 1, "screen");
    source.setProperty("MaskMode", 1, "behind");
    source.setProperty("FX_0_type", 1, "shadow");
    source.setProperty("FX_0_param_1", 1, "30");
    source.setProperty("FX_0_param_4", 1, "80");
    source.setProperty("FX_3_type", 2, "112");
    source.setProperty("FX_3_param_2", 2, "45");
    source.setProperty("rayDepth", 2, "3");
    source.setProperty("oversampling", 0, "2");
    source.setProperty("enable_specular", 2, "whatever");
    source.setProperty("enable_cast_object_shadow", 0, "YES");
    rig.layer(1).opacity = 40;
    rig.layer(2).hidden = 1;
    const std::string lines = cvLines(source);
    BOOST_TEST(lines.find("name='FX_3_type' id='2' value='112'") != std::string::npos);
    BOOST_TEST(lines.find("opacity") == std::string::npos);

    KT_CompositeView* copy = rig.makeView(16.f);
    ViewManTest::applyPropertyLines(*copy, lines, source.getName());
    BOOST_TEST(copy->getNumLayers() == 3);
    for (int32_t i = 0; i < 3; ++i) {
        BOOST_TEST_CONTEXT("layer " << i)
        {
            const KT_CompositeView::Layer& a = *source.getLayer(i);
            const KT_CompositeView::Layer& b = *copy->getLayer(i);
            BOOST_TEST(std::string(a.name) == b.name);
            BOOST_TEST(a.blendMode == b.blendMode);
            BOOST_TEST(a.maskMode == b.maskMode);
            for (int32_t e = 0; e < KT_CompositeView::kNumEffects; ++e) {
                BOOST_TEST(a.effectType[e] == b.effectType[e]);
                for (int32_t k = 0; k < KT_CompositeView::kNumEffectParams; ++k)
                    BOOST_TEST(a.effectParams[e][k] == b.effectParams[e][k]);
            }
            BOOST_TEST(a.rayDepth == b.rayDepth);
            BOOST_TEST(a.oversampling == b.oversampling);
            BOOST_TEST(std::memcmp(a.flags, b.flags, sizeof a.flags) == 0);
            BOOST_TEST(b.opacity == 100);
            BOOST_TEST(b.hidden == 0);
        }
    }
    BOOST_TEST(copy->getLayer(2)->flags[2] == 1);
    BOOST_TEST(copy->getLayer(1)->effectType[0] == KT_CompositeView::kFxShadow);
}

BOOST_AUTO_TEST_CASE(layer_and_effect_ids_outside_their_ranges_are_refused_and_logged)
{
    struct Case {
        const char* name;
        int32_t id;
        const char* value;
    };
    const Case cases[] = { { "layer", 32, "past" }, { "layer", -1, "before" },
        { "BlendMode", 32, "multiply" }, { "MaskMode", -1, "masked" }, { "rayDepth", 40, "2" },
        { "enable_diffuse", 32, "YES" }, { "FX_0_type", 32, "blur" }, { "FX_4_type", 0, "blur" },
        { "FX_4_param_1", 0, "50" }, { "FX_-1_type", 0, "blur" }, { "FX_0_param_5", 0, "50" },
        { "FX_99999999999_type", 0, "blur" } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name << " id " << c.id)
        {
            CvRig rig;
            std::vector<KT_CompositeView::Layer> before;
            for (int32_t i = 0; i < KT_CompositeView::kMaxLayers; ++i)
                before.push_back(*rig.comp->getLayer(i));
            ZarnTest::LogCountScope counts;
            ZarnTest::LogCapture log;
            rig.comp->setProperty(c.name, c.id, c.value);
            BOOST_TEST(log.contains("refused"));
            BOOST_TEST(rig.comp->getNumLayers() == 1);
            for (int32_t i = 0; i < KT_CompositeView::kMaxLayers; ++i)
                BOOST_TEST(std::memcmp(&before[size_t(i)], rig.comp->getLayer(i),
                               sizeof(KT_CompositeView::Layer))
                    == 0);
        }
    }
    CvRig rig;
    rig.comp->setProperty("layer", 31, "last");
    BOOST_TEST(rig.comp->getNumLayers() == 32);
    rig.comp->addLayer();
    BOOST_TEST(rig.comp->getNumLayers() == 32);
}

BOOST_AUTO_TEST_CASE(
    a_comp_graphic_line_makes_a_graphic_the_view_binds_and_draws_its_result_through)
{
    CvRig rig;
    rig.viewMan.skin().parseScriptText("GRAPHIC name='compA' path='0' type='comp'", 1, nullptr);
    auto* graphic = dynamic_cast<KT_CompositeGraphic*>(rig.viewMan.findGraphic("compA"));
    BOOST_REQUIRE(graphic != nullptr);
    BOOST_TEST(std::string(graphic->getTypeName()) == "comp");
    BOOST_TEST(graphic->getView() == nullptr);

    rig.box(0.f, 0.f, 8.f, 16.f, 0x00FF00FFu, 1u);
    rig.comp->setProperty("CompositeGraphic", 0, "compA");
    BOOST_TEST(rig.comp->getCompositeGraphic() == graphic);
    BOOST_TEST(graphic->getView() == rig.comp);
    BOOST_TEST(graphic->getWidth() == 16.f);
    BOOST_TEST(cvLines(*rig.comp).find("name='CompositeGraphic' id='0' value='compA'")
        != std::string::npos);
    rig.comp->recompose();

    // Drawn like any graphic: the composed image, stretched into the rectangle.
    KT_AGG_Context target(40, 40);
    graphic->drawDefault(&target, { 4.f, 4.f, 32.f, 32.f });
    BOOST_TEST(getContextPixel(&target, 5, 20) == 0xFF00FF00u);
    BOOST_TEST(getContextPixel(&target, 34, 20) == 0u);
    BOOST_TEST(getContextPixel(&target, 2, 20) == 0u);

    // After a draw the controls hear of the graphic once.
    auto* user = new CvGraphicUser(&rig.viewMan);
    rig.viewMan.getRootPane()->addChildControl(user, kCvAllLayers, false);
    KT_AGG_Context window(64, 64);
    rig.comp->draw(window);
    rig.comp->timer();
    rig.comp->timer();
    BOOST_REQUIRE(user->graphics.size() == 1u);
    BOOST_TEST(user->graphics[0] == static_cast<void*>(graphic));

    // A deleted view leaves a graphic that draws nothing.
    rig.viewMan.skin().parseScriptText("GRAPHIC name='compB' path='0' type='comp'", 1, nullptr);
    auto* second = dynamic_cast<KT_CompositeGraphic*>(rig.viewMan.findGraphic("compB"));
    BOOST_REQUIRE(second != nullptr);
    auto alone = std::make_unique<KT_CompositeView>(&rig.viewMan, KT_Rect { 0.f, 0.f, 8.f, 8.f });
    alone->setProperty("CompositeGraphic", 0, "compB");
    BOOST_TEST(second->getView() == alone.get());
    alone.reset();
    BOOST_TEST(second->getView() == nullptr);
    KT_AGG_Context after(8, 8);
    second->drawDefault(&after, { 0.f, 0.f, 8.f, 8.f });
    BOOST_TEST(getContextPixel(&after, 2, 2) == 0u);
}

BOOST_AUTO_TEST_CASE(a_graphic_name_makes_a_graphic_once_and_a_foreign_graphic_is_not_taken)
{
    CvRig rig;
    // No name: no graphic.
    BOOST_TEST(!rig.comp->ensureCompositeGraphic());
    rig.comp->setProperty("CompositeGraphic", 0, "made");
    KT_CompositeGraphic* made = rig.comp->getCompositeGraphic();
    BOOST_REQUIRE(made != nullptr);
    BOOST_TEST(rig.viewMan.findGraphic("made") == made);
    rig.comp->boundsChanged();
    BOOST_TEST(rig.comp->getCompositeGraphic() == made);

    // A second view cannot take a graphic another view shows, nor a graphic of another type.
    KT_CompositeView* other = rig.makeView(16.f);
    ZarnTest::LogCountScope counts;
    ZarnTest::LogCapture log;
    other->setProperty("CompositeGraphic", 0, "made");
    BOOST_TEST(other->getCompositeGraphic() == nullptr);
    BOOST_TEST(made->getView() == rig.comp);
    rig.viewMan.skin().parseScriptText("GRAPHIC name='roundy' path='0' type='roundrect'", 1, nullptr);
    if (rig.viewMan.findGraphic("roundy") != nullptr) {
        other->setProperty("CompositeGraphic", 0, "roundy");
        BOOST_TEST(other->getCompositeGraphic() == nullptr);
        BOOST_TEST(log.contains("not a composite graphic"));
    }
    // The graphics' deletion makes their views forget them.
    rig.viewMan.graphics().deleteAll();
    BOOST_TEST(rig.comp->getCompositeGraphic() == nullptr);
    KT_AGG_Context window(64, 64);
    rig.comp->draw(window);
    rig.comp->timer();
}

BOOST_AUTO_TEST_CASE(the_inspector_fields_follow_the_current_layer_and_the_eye_hides_a_layer)
{
    CvRig rig;
    auto make
        = [&](const char* type, const char* name, const KT_Rect& bounds, KT_ViewControl* parent) {
              KT_ViewControl* control = rig.viewMan.createControl(type, &bounds);
              BOOST_REQUIRE(control != nullptr);
              control->setName(name);
              parent->addChildControl(control, kCvAllLayers, false);
              return control;
          };
    KT_ViewControl* root = rig.viewMan.getRootPane();
    KT_ViewControl* pane = make("Pane", "*i*CompLayer_Pane1", { 200.f, 10.f, 100.f, 20.f }, root);
    make("EditMenus", "first field", { 200.f, 10.f, 60.f, 20.f }, pane);
    make("EditMenus", "second field", { 260.f, 10.f, 20.f, 20.f }, pane);
    auto* alpha = dynamic_cast<KT_View_EditMenus*>(
        make("EditMenus", "*i*CompLayerAlpha", { 200.f, 100.f, 60.f, 20.f }, root));
    auto* blend = dynamic_cast<KT_View_EditMenus*>(
        make("EditMenus", "*i*CompLayerBlend", { 200.f, 120.f, 60.f, 20.f }, root));
    auto* fx = dynamic_cast<KT_View_EditMenus*>(
        make("EditMenus", "*i*CompFX1", { 200.f, 140.f, 60.f, 20.f }, root));
    make("EditMenus", "*i*CompFX1_P1", { 200.f, 160.f, 60.f, 20.f }, root);
    make("Label", "*Label_FX1_1", { 140.f, 160.f, 60.f, 20.f }, root);
    BOOST_REQUIRE(alpha != nullptr && blend != nullptr && fx != nullptr);

    rig.comp->setProperty("layer", 1, "second");
    rig.layer(1).opacity = 60;
    rig.comp->setProperty("BlendMode", 1, "multiply");
    rig.comp->setProperty("FX_1_type", 1, "shadow");
    rig.comp->selectLayer(1);
    BOOST_TEST(alpha->getValue() == 60);
    BOOST_TEST(alpha->displayText() == "60");
    BOOST_TEST(blend->displayText() == "multiply");
    BOOST_TEST(fx->displayText() == "none");

    // One pane a layer: the second is cloned a row below, with its fields named.
    auto* pane2 = findControlByName(rig.viewMan.getRootControl(), "*i*CompLayer_Pane2");
    BOOST_REQUIRE(pane2 != nullptr);
    BOOST_TEST(pane2->getBounds().y == 30.f);
    auto* eye2 = dynamic_cast<KT_View_EditMenus*>(
        findControlByName(rig.viewMan.getRootControl(), "*i*CompLayer_Eye2"));
    BOOST_REQUIRE(eye2 != nullptr);
    BOOST_TEST(
        findControlByName(rig.viewMan.getRootControl(), "*i*Comp_LayerSelector1") != nullptr);
    BOOST_TEST(eye2->displayText() == "*");
    eye2->mouseDown({ 261.f, 31.f }, 0);
    BOOST_TEST(rig.layer(1).hidden == 1);
    BOOST_TEST(eye2->displayText() == "-");

    // The effect rows: the shadow's four parameters, labelled, a row apart.
    auto* fx2 = dynamic_cast<KT_View_EditMenus*>(
        findControlByName(rig.viewMan.getRootControl(), "*i*CompFX2"));
    BOOST_REQUIRE(fx2 != nullptr);
    BOOST_TEST(fx2->displayText() == "shadow");
    KT_ViewControl* label = findControlByName(rig.viewMan.getRootControl(), "*Label_FX2_3");
    BOOST_REQUIRE(label != nullptr);
    BOOST_TEST(label->getText() == "offset-y");
    auto* p4 = findControlByName(rig.viewMan.getRootControl(), "*i*CompFX2_P4");
    BOOST_REQUIRE(p4 != nullptr);
    BOOST_TEST(p4->getBounds().y == 160.f + 5.f * 20.f + 3.f * 20.f);

    // Changing a field reaches the view: the alpha of the current layer.
    alpha->setValue(25);
    alpha->applyValue();
    BOOST_TEST(rig.layer(1).opacity == 25);
}

BOOST_AUTO_TEST_CASE(the_edit_menu_renames_the_layer_and_adds_the_graphic_by_text_input)
{
    CvRig rig;
    KT_ScriptedMenuChoice script;
    rig.viewMan.menus().setPresenter(&script);
    rig.viewMan.setEditMode(true);
    script.chooseText("hasShadow");
    rig.comp->buildEditMenu({ 12.f, 22.f }, true);
    BOOST_TEST(rig.comp->hasShadow());
    BOOST_REQUIRE(!script.shown.empty());
    BOOST_TEST(ViewManTest::anyLineHas(script.shown.back(), "rename Layer 1"));
    BOOST_TEST(ViewManTest::anyLineHas(script.shown.back(), "add Composite Graphic"));

    // The name typed for the graphic makes it when the input ends.
    script.chooseText("add Composite Graphic");
    rig.comp->buildEditMenu({ 12.f, 22.f }, true);
    BOOST_REQUIRE(rig.viewMan.getOpenTextInputCount() == 1);
    ZarnTest::LogCountScope counts;
    ZarnTest::LogCapture log;
    for (const char* p = "typed"; *p != '\0'; ++p) {
        const char one[2] = { *p, '\0' };
        rig.viewMan.handleTextKey(0, 0, one);
    }
    rig.viewMan.commitTextInput();
    BOOST_TEST(log.contains("we gotta create a CompositeGrphic!"));
    BOOST_TEST(std::string(rig.comp->getGraphicName()) == "typed");
    BOOST_REQUIRE(rig.comp->getCompositeGraphic() != nullptr);
    BOOST_TEST(std::string(rig.comp->getCompositeGraphic()->getName()) == "typed");
    BOOST_TEST(rig.viewMan.findGraphic("typed") == rig.comp->getCompositeGraphic());
    script.chooseNothing();
    rig.comp->buildEditMenu({ 12.f, 22.f }, true);
    BOOST_TEST(!ViewManTest::anyLineHas(script.shown.back(), "add Composite Graphic"));
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace composite_view_tests
