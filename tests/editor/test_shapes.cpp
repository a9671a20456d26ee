// The vector shapes: what each one draws for its members, colours, value and opacity (recorded
// drawing calls, and pixels where the drawn marks themselves are the point), the bounds kept on
// members read from a skin (a star's corner count above all), mouse editing within the ranges,
// the lines they write and read back, the skin reader making them by type, and a knob drawing a
// shape in its graphic slot. The picture of every shape at 100 % and 200 % is kept as golden
// files (that suite runs in the release pass only).

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Drawing/KT_Shape.h"
#include "KT_Editor/Drawing/KT_ShapePaths.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Values/KT_View_Knob.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "tests/editor/GoldenPicture.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace shape_tests {

/** Records what a shape asks of the context, with the colour set at the time. */
class ShapeRecorder : public KT_Context {
public:
    struct Call {
        std::string op;
        std::vector<KT_Point> points;
        KT_Rect rect {};
        float width = 0.f;
        bool closed = false;
        KT_Colour colour;
    };

    bool isValid() const override { return true; }
    KT_Colour* setColourRGBA(float r, float g, float b, float a) override
    {
        current = KT_Colour(r, g, b, a);
        return KT_Context::setColourRGBA(r, g, b, a);
    }
    void fillPolygon(const KT_Point* points, int count, KT_Shader* shader) override
    {
        add("fillPolygon", points, count, {}, 0.f, true);
    }
    void strokePolyline(const KT_Point* points, int count, float width, bool closed) override
    {
        add("strokePolyline", points, count, {}, width, closed);
    }
    void fillRect(const KT_Rect& r) override { add("fillRect", nullptr, 0, r, 0.f, false); }
    void frameRect(const KT_Rect& r, float width) override
    {
        add("frameRect", nullptr, 0, r, width, true);
    }
    void drawArc(const KT_Point& centre, float inner, float outer, float start, float end) override
    {
        const KT_Point data[] = { centre, { inner, outer }, { start, end } };
        add("drawArc", data, 3, {}, 0.f, false);
    }
    void drawLine(const KT_Point& a, const KT_Point& b, float width) override
    {
        const KT_Point data[] = { a, b };
        add("drawLine", data, 2, {}, width, false);
    }
    std::vector<std::string> ops() const
    {
        std::vector<std::string> names;
        for (const Call& c : calls)
            names.push_back(c.op);
        return names;
    }
    std::vector<const Call*> of(const std::string& op) const
    {
        std::vector<const Call*> found;
        for (const Call& c : calls)
            if (c.op == op)
                found.push_back(&c);
        return found;
    }

    std::vector<Call> calls;
    KT_Colour current;

private:
    void add(const char* op, const KT_Point* points, int count, const KT_Rect& r, float width,
        bool closed)
    {
        Call call;
        call.op = op;
        if (points != nullptr && count > 0)
            call.points.assign(points, points + count);
        call.rect = r;
        call.width = width;
        call.closed = closed;
        call.colour = current;
        calls.push_back(call);
    }
};

/** A view manager (no view interface) with a few named colours. */
struct ShapeRig {
    explicit ShapeRig(bool withColours = true)
    {
        if (!withColours)
            return;
        for (const auto& [name, rgba] : { std::pair { "ShapeRed", 0xFF0000FFu },
                 std::pair { "ShapeBlue", 0x0000FFFFu }, std::pair { "ShapeGreen", 0x00FF00FFu },
                 std::pair { "ShapeWhite", 0xFFFFFFFFu }, std::pair { "ShapeGrey", 0x808080FFu } })
            viewMan.addColour(new KT_NamedColour(&viewMan, name, rgba));
    }
    ~ShapeRig() { viewMan.shutdown(); }
    ShapeRig(const ShapeRig&) = delete;
    ShapeRig& operator=(const ShapeRig&) = delete;

    /** A shape of that type, in the view's graphic list (which owns it). */
    KT_Shape* make(const char* type, const char* name = nullptr)
    {
        KT_Shape* shape = KT_Shape::create(type, &viewMan, 0);
        BOOST_REQUIRE(shape != nullptr);
        if (name != nullptr)
            shape->setName(name);
        viewMan.graphics().add(shape);
        return shape;
    }
    KT_NamedColour* colour(const char* name) { return viewMan.findColour(name); }

    KT_ViewMan viewMan { nullptr };
};

const char* const kShapeTestTypes[] = { "rounded rect", "captioned rect", "lolli rect", "circ",
    "rotate tri", "star shape", "tick ring" };

float shapeTestDistance(const KT_Point& a, const KT_Point& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool shapeTestSameColour(const KT_Colour& c, float r, float g, float b, float a = 1.f)
{
    const float e = 0.002f;
    return std::fabs(c.getRed() - r) < e && std::fabs(c.getGreen() - g) < e
        && std::fabs(c.getBlue() - b) < e && std::fabs(c.getAlpha() - a) < e;
}

/** Every graphic of the view's list that a skin writer would write, one after the other. */
std::string shapeTestWrittenLines(KT_ViewMan& viewMan)
{
    std::string out;
    for (KT_Tree* node = viewMan.graphics().getHead(); node != nullptr; node = node->getNextSibling())
        if (auto* graphic = dynamic_cast<KT_Graphic*>(node);
            graphic != nullptr && graphic->isMutable())
            graphic->writeScriptLines(out);
    return out;
}

/** Whether the pixel's channels are within 2 of the opaque colour 0xRRGGBB. */
bool shapeTestPixelIs(uint32_t pixel, uint32_t rgb)
{
    for (int shift : { 0, 8, 16 })
        if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > 2)
            return false;
    return (pixel >> 24) == 0xFF;
}

BOOST_AUTO_TEST_SUITE(VectorShapes)

BOOST_AUTO_TEST_CASE(every_type_name_makes_its_shape_with_its_slots_and_name)
{
    struct Case {
        const char* type;
        int32_t colours;
        int32_t parameters;
        const char* namePrefix;
    };
    const Case cases[] = {
        { "rounded rect", 2, 2, "Rounded Rect #" },
        { "captioned rect", 4, 3, "Captioned Rect #" },
        { "lolli rect", 4, 4, "Lolli Rect #" },
        { "circ", 9, 8, "Circ #" },
        { "rotate tri", 1, 5, "Shape " },
        { "star shape", 2, 6, "Star Shape #" },
        { "tick ring", 1, 10, "Tick Ring #" },
    };
    ShapeRig rig;
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.type)
        {
            KT_Shape* shape = rig.make(c.type);
            BOOST_TEST(std::string(shape->getTypeName()) == c.type);
            BOOST_TEST(shape->getNumColours() == c.colours);
            BOOST_TEST(shape->getNumParameters() == c.parameters);
            BOOST_TEST(std::string(shape->getName()).rfind(c.namePrefix, 0) == 0);
            BOOST_TEST(shape->getSourceType() == KT_Shape::kShapeSourceType);
            BOOST_TEST((shape->getObjectFlags() & kObjShape) != 0);
            BOOST_TEST(shape->getWidth() == 256.f);
        }
    }
    // A circ starts with the skin's "defaultCirc<n>" colours where there are such.
    rig.viewMan.addColour(new KT_NamedColour(&rig.viewMan, "defaultCirc2", 0x112233FFu));
    KT_Shape* circ = rig.make("circ");
    BOOST_TEST(circ->getColour(1) == rig.colour("defaultCirc2"));
    BOOST_TEST(circ->getColour(0) == nullptr);
    BOOST_TEST(KT_Shape::create("png", &rig.viewMan, 0) == nullptr);
    BOOST_TEST(KT_Shape::create("comp", &rig.viewMan, 0) == nullptr);
    BOOST_TEST(KT_Shape::create(nullptr, &rig.viewMan, 0) == nullptr);
}

BOOST_AUTO_TEST_CASE(a_rounded_rect_takes_plain_rectangles_below_its_corner_sizes)
{
    struct Case {
        const char* what;
        KT_Rect rect;
        float border;
        float radius;
        std::vector<std::string> ops;
        size_t outlinePoints; ///< of the filled polygon, when there is one
    };
    const Case cases[] = {
        // Under one pixel of radius: a filled and a framed plain rectangle.
        { "radius 0.5 px", { 10.f, 10.f, 100.f, 60.f }, 0.1f, 0.005f, { "fillRect", "frameRect" },
            0 },
        { "no border, radius 0", { 10.f, 10.f, 100.f, 60.f }, 0.f, 0.f, { "fillRect" }, 0 },
        // From 1 to below 2 pixels: the 4-point rectangle as a polygon.
        { "radius 1.5 px", { 10.f, 10.f, 100.f, 60.f }, 0.f, 0.015f, { "fillPolygon" }, 4 },
        // 100 pixels of radius in a 10 x 10 rectangle: limited to 5, 5 points a corner.
        { "radius 1.0 in 10 x 10", { 0.f, 0.f, 10.f, 10.f }, 0.f, 1.f, { "fillPolygon" }, 20 },
        // 10 pixels less half the 2.5-pixel border: 8 points a corner, outlined closed.
        { "the defaults", { 10.f, 10.f, 100.f, 60.f }, 0.1f, 0.1f,
            { "fillPolygon", "strokePolyline" }, 32 },
    };
    ShapeRig rig;
    auto* shape = dynamic_cast<KT_RoundRect*>(rig.make("rounded rect"));
    BOOST_REQUIRE(shape != nullptr);
    shape->setColour(0, rig.colour("ShapeGrey"));
    shape->setColour(1, rig.colour("ShapeWhite"));
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            shape->setMember(KT_RoundRect::kBorder, c.border);
            shape->setMember(KT_RoundRect::kRadius, c.radius);
            ShapeRecorder context;
            shape->draw(&context, c.rect, 0.f, 0.f, 1.f, nullptr, nullptr);
            BOOST_TEST(context.ops() == c.ops, boost::test_tools::per_element());
            const auto fills = context.of("fillPolygon");
            if (c.outlinePoints != 0 && fills.size() == 1)
                BOOST_TEST(fills[0]->points.size() == c.outlinePoints);
            for (const ShapeRecorder::Call& call : context.calls) {
                const bool outline = call.op == "strokePolyline" || call.op == "frameRect";
                BOOST_TEST(shapeTestSameColour(
                    call.colour, outline ? 1.f : 0.5f, outline ? 1.f : 0.5f, outline ? 1.f : 0.5f));
            }
        }
    }
    // The limited corner reaches the middle of each side of the 10 x 10 square.
    shape->setMember(KT_RoundRect::kBorder, 0.f);
    shape->setMember(KT_RoundRect::kRadius, 1.f);
    ShapeRecorder context;
    shape->draw(&context, { 0.f, 0.f, 10.f, 10.f }, 0.f, 0.f, 1.f, nullptr, nullptr);
    BOOST_REQUIRE(context.calls.size() == 1);
    const std::vector<KT_Point>& p = context.calls[0].points;
    BOOST_TEST(p.front().x == 0.f);
    BOOST_TEST(p.front().y == 5.f);
    BOOST_TEST(std::fabs(p[4].x - 5.f) < 1e-4f);
    BOOST_TEST(std::fabs(p[4].y - 0.f) < 1e-4f);
}

BOOST_AUTO_TEST_CASE(a_captioned_rect_bands_its_top_and_splits_its_outline_in_two_tones)
{
    ShapeRig rig;
    KT_Shape* shape = rig.make("captioned rect");
    // Body grey, caption white, light outline red, dark outline blue.
    const char* colours[] = { "ShapeGrey", "ShapeWhite", "ShapeRed", "ShapeBlue" };
    for (int32_t i = 0; i < 4; ++i)
        shape->setColour(i, rig.colour(colours[i]));
    const KT_Rect rect { 0.f, 0.f, 100.f, 60.f };

    // Square corners: the band fills the inside, the body all but its top 12 units, and the
    // outline is two open polylines, light over the top left, dark over the bottom right.
    shape->setMember(KT_CaptionRect::kRadius, 0.f);
    ShapeRecorder square;
    shape->draw(&square, rect, 0.f, 0.f, 1.f, nullptr, nullptr);
    BOOST_TEST(square.ops()
            == (std::vector<std::string> {
                "fillRect", "fillRect", "strokePolyline", "strokePolyline" }),
        boost::test_tools::per_element());
    if (square.calls.size() == 4) {
        BOOST_TEST(square.calls[0].rect.y == 2.5f); // inside the 2.5-unit border
        BOOST_TEST(square.calls[0].rect.h == 55.f);
        BOOST_TEST(shapeTestSameColour(square.calls[0].colour, 1.f, 1.f, 1.f));
        BOOST_TEST(square.calls[1].rect.y == 14.5f);
        BOOST_TEST(square.calls[1].rect.h == 43.f);
        BOOST_TEST(shapeTestSameColour(square.calls[1].colour, 0.5f, 0.5f, 0.5f));
        const std::vector<KT_Point>& light = square.calls[2].points;
        const std::vector<KT_Point>& dark = square.calls[3].points;
        BOOST_REQUIRE(light.size() == 3);
        BOOST_REQUIRE(dark.size() == 3);
        BOOST_TEST(light[1].x == 1.25f); // through the top-left corner
        BOOST_TEST(light[1].y == 1.25f);
        BOOST_TEST(dark[1].x == 98.75f); // through the bottom-right corner
        BOOST_TEST(dark[1].y == 58.75f);
        BOOST_TEST(shapeTestSameColour(square.calls[2].colour, 1.f, 0.f, 0.f));
        BOOST_TEST(shapeTestSameColour(square.calls[3].colour, 0.f, 0.f, 1.f));
    }

    // Rounded corners: the two tones meet in the middles of the bottom-left and top-right
    // corners, so each runs over half the outline and the light one ends where the dark begins.
    shape->setMember(KT_CaptionRect::kRadius, 0.1f);
    ShapeRecorder rounded;
    shape->draw(&rounded, rect, 0.f, 0.f, 1.f, nullptr, nullptr);
    BOOST_TEST(rounded.ops()
            == (std::vector<std::string> {
                "fillPolygon", "fillPolygon", "strokePolyline", "strokePolyline" }),
        boost::test_tools::per_element());
    if (rounded.calls.size() == 4) {
        // The band reaches 12 units below the outline's top (its corners start 8.75 lower).
        float bandBottom = 0.f;
        for (const KT_Point& p : rounded.calls[0].points)
            bandBottom = std::max(bandBottom, p.y);
        BOOST_TEST(std::fabs(bandBottom - (1.25f + 12.f)) < 1e-4f);
        const std::vector<KT_Point>& light = rounded.calls[2].points;
        const std::vector<KT_Point>& dark = rounded.calls[3].points;
        BOOST_TEST(!rounded.calls[2].closed);
        BOOST_TEST(light.size() == dark.size());
        BOOST_TEST(light.front().x == dark.back().x);
        BOOST_TEST(light.front().y == dark.back().y);
        BOOST_TEST(light.back().x == dark.front().x);
        BOOST_TEST(light.back().y == dark.front().y);
        // Light starts on the bottom-left corner and ends on the top-right one.
        BOOST_TEST(light.front().x < 10.f);
        BOOST_TEST(light.front().y > 50.f);
        BOOST_TEST(light.back().x > 90.f);
        BOOST_TEST(light.back().y < 10.f);
        // The light part keeps away from the bottom-right corner, which the dark part runs by.
        float lightFurthest = 0.f;
        float darkFurthest = 0.f;
        for (const KT_Point& p : light)
            lightFurthest = std::max(lightFurthest, p.x + p.y);
        for (const KT_Point& p : dark)
            darkFurthest = std::max(darkFurthest, p.x + p.y);
        BOOST_TEST(lightFurthest < 110.f);
        BOOST_TEST(darkFurthest > 150.f);
    }
}

BOOST_AUTO_TEST_CASE(a_lolli_rect_lays_a_fading_shadow_under_its_body)
{
    struct Case {
        const char* what;
        KT_Rect rect;
        float shadowSize;
        std::vector<float> shadowAlphas; ///< of the layers, innermost first
    };
    const Case cases[] = {
        { "no shadow", { 0.f, 0.f, 80.f, 40.f }, 0.f, {} },
        { "4 units: 2 layers", { 0.f, 0.f, 80.f, 40.f }, 0.4f, { 0.6f, 0.6f * 0.707f } },
        { "7 units: 4 layers", { 0.f, 0.f, 80.f, 40.f }, 0.75f,
            { 0.6f, 0.6f * 0.707f, 0.6f * 0.707f * 0.707f, 0.6f * 0.707f * 0.707f * 0.707f } },
        { "under 16 units high: none", { 0.f, 0.f, 80.f, 15.f }, 0.4f, {} },
    };
    ShapeRig rig;
    KT_Shape* shape = rig.make("lolli rect");
    shape->setColour(0, rig.colour("ShapeGrey"));
    shape->setColour(1, rig.colour("ShapeWhite"));
    shape->setColour(2, rig.colour("ShapeBlue"));
    shape->setMember(KT_LolliRect::kShadowAlpha, 0.6f);
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            shape->setMember(KT_LolliRect::kShadowSize, c.shadowSize);
            ShapeRecorder context;
            shape->draw(&context, c.rect, 0.f, 0.f, 0.f, nullptr, nullptr);
            const auto fills = context.of("fillPolygon");
            BOOST_REQUIRE(fills.size() == c.shadowAlphas.size() + 1);
            for (size_t i = 0; i < c.shadowAlphas.size(); ++i) {
                BOOST_TEST(shapeTestSameColour(fills[i]->colour, 0.f, 0.f, 1.f, c.shadowAlphas[i]));
                // Each layer one unit wider on every side than the one inside it.
                if (i > 0)
                    BOOST_TEST(std::fabs(fills[i]->points[0].x - (fills[i - 1]->points[0].x - 1.f))
                        < 1e-4f);
            }
            // The body over the shadow, outlined, both drawn whatever the opacity.
            BOOST_TEST(shapeTestSameColour(fills.back()->colour, 0.5f, 0.5f, 0.5f));
            BOOST_TEST(context.calls.back().op == "strokePolyline");
        }
    }
}

BOOST_AUTO_TEST_CASE(opacity_0_draws_nothing_but_the_captioned_and_lolli_rectangles)
{
    ShapeRig rig;
    for (const char* type : kShapeTestTypes) {
        BOOST_TEST_CONTEXT(type)
        {
            KT_Shape* shape = rig.make(type);
            for (int32_t i = 0; i < shape->getNumColours(); ++i)
                shape->setColour(i, rig.colour("ShapeGrey"));
            shape->setMember(shape->findMember("shadowSize", 0), 0.5f);
            shape->setMember(shape->findMember("divLen", 0), 90.f);
            const std::string name = type;
            const bool ignoresOpacity = name == "captioned rect" || name == "lolli rect";
            for (const float opacity : { 1.f, 0.5f, 0.f }) {
                ShapeRecorder context;
                shape->draw(
                    &context, { 0.f, 0.f, 64.f, 64.f }, 0.5f, 0.f, opacity, nullptr, nullptr);
                BOOST_TEST_CONTEXT("opacity " << opacity)
                {
                    BOOST_TEST((!context.calls.empty()) == (opacity > 0.f || ignoresOpacity));
                    // Half opacity halves the alpha of the fills that take it.
                    if (opacity == 0.5f && !ignoresOpacity && !context.calls.empty())
                        BOOST_TEST(context.calls.front().colour.getAlpha() == 0.5f);
                }
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(a_circ_mixes_its_colours_along_the_value_and_sweeps_its_arc)
{
    struct Case {
        float value;
        bool slot0, slot1, slot2;
        float r, g, b;
    };
    // Slot 0 red, 1 blue, 2 green.
    const Case cases[] = {
        { 0.25f, true, true, false, 0.5f, 0.f, 0.5f }, // halfway between slots 0 and 1
        { 0.75f, true, true, true, 0.f, 0.5f, 0.5f }, // halfway between slots 1 and 2
        { 0.75f, true, true, false, 0.f, 0.f, 1.f }, // slot 1 alone without slot 2
        { 0.25f, false, true, true, 0.f, 0.f, 1.f }, // a missing first colour takes the second
        { 0.f, true, true, true, 1.f, 0.f, 0.f }, { 1.f, true, true, true, 0.f, 1.f, 0.f },
        { 0.5f, false, false, false, 0.f, 0.f, 0.f }, // none: opaque black
    };
    ShapeRig rig;
    auto* circ = dynamic_cast<KT_ShapeCirc*>(rig.make("circ"));
    BOOST_REQUIRE(circ != nullptr);
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("value " << c.value << " slots " << c.slot0 << c.slot1 << c.slot2)
        {
            circ->setColour(0, c.slot0 ? rig.colour("ShapeRed") : nullptr);
            circ->setColour(1, c.slot1 ? rig.colour("ShapeBlue") : nullptr);
            circ->setColour(2, c.slot2 ? rig.colour("ShapeGreen") : nullptr);
            ShapeRecorder context;
            circ->draw(&context, { 0.f, 0.f, 100.f, 80.f }, c.value, 0.f, 1.f, nullptr, nullptr);
            const auto arcs = context.of("drawArc");
            BOOST_REQUIRE(arcs.size() == 1);
            BOOST_TEST(shapeTestSameColour(arcs[0]->colour, c.r, c.g, c.b));
        }
    }
    // The arc at a quarter: start and arc moved a quarter of the way, radii of the smaller side,
    // and the pointer line of colour 3 at the end of the arc.
    circ->setMember(KT_ShapeCirc::kMinRadiusInner, 0.2f);
    circ->setMember(KT_ShapeCirc::kMaxRadiusInner, 0.4f);
    circ->setMember(KT_ShapeCirc::kMaxAngleStart, -95.f);
    circ->setColour(3, rig.colour("ShapeWhite"));
    ShapeRecorder context;
    circ->draw(&context, { 0.f, 0.f, 100.f, 80.f }, 0.25f, 0.f, 1.f, nullptr, nullptr);
    const auto arcs = context.of("drawArc");
    BOOST_REQUIRE(arcs.size() == 1);
    const std::vector<KT_Point>& a = arcs[0]->points;
    BOOST_TEST(a[0].x == 50.f);
    BOOST_TEST(a[0].y == 40.f);
    BOOST_TEST(std::fabs(a[1].x - 80.f * 0.25f) < 1e-4f); // inner: 80 x lerp(0.2, 0.4, 0.25)
    BOOST_TEST(std::fabs(a[1].y - 80.f * 0.4125f) < 1e-4f); // outer: 80 x lerp(0.4, 0.45)
    BOOST_TEST(std::fabs(a[2].x - -125.f) < 1e-4f);
    BOOST_TEST(std::fabs(a[2].y - (-125.f + 1.f + 269.f * 0.25f)) < 1e-3f);
    const auto lines = context.of("drawLine");
    BOOST_REQUIRE(lines.size() == 1);
    const float e = a[2].y * 0.017453292f;
    BOOST_TEST(std::fabs(lines[0]->points[1].x - (50.f + a[1].y * std::sin(e))) < 1e-3f);
    BOOST_TEST(std::fabs(lines[0]->points[1].y - (40.f - a[1].y * std::cos(e))) < 1e-3f);
}

BOOST_AUTO_TEST_CASE(a_tick_ring_of_5_ticks_and_1_division_draws_9_ticks_every_second_short)
{
    ShapeRig rig;
    auto* ring = dynamic_cast<KT_ShapeTickRing*>(rig.make("tick ring"));
    BOOST_REQUIRE(ring != nullptr);
    // A gradient from black to white: tick k takes the colour at k / 8.
    auto* ramp = new KT_NamedColour(&rig.viewMan, "GRADIENT");
    auto* white = new KT_NamedColour(&rig.viewMan, "RampEnd", 0xFFFFFFFFu);
    white->setLocation(1.f);
    ramp->addElement(white);
    rig.viewMan.addColour(ramp);
    ring->setColour(0, ramp);
    ring->setProperty("numDivs", 0, "1");
    ring->setProperty("divLen", 0, "80");
    BOOST_TEST(ring->getTickCount() == 9);

    ShapeRecorder context;
    ring->draw(&context, { 0.f, 0.f, 100.f, 100.f }, 0.f, 0.f, 1.f, nullptr, nullptr);
    const auto ticks = context.of("fillPolygon");
    BOOST_REQUIRE(ticks.size() == 9);
    const KT_Point centre { 50.f, 50.f };
    for (size_t k = 0; k < ticks.size(); ++k) {
        BOOST_TEST_CONTEXT("tick " << k + 1)
        {
            const std::vector<KT_Point>& p = ticks[k]->points;
            BOOST_REQUIRE(p.size() == 4);
            const bool division = k % 2 == 1; // the 2nd, 4th, 6th and 8th
            const KT_Point outer { (p[2].x + p[3].x) / 2.f, (p[2].y + p[3].y) / 2.f };
            const KT_Point inner { (p[0].x + p[1].x) / 2.f, (p[0].y + p[1].y) / 2.f };
            // Inner end at 50 % of the half width, outer at 70 % (divisions 80 % of that).
            BOOST_TEST(std::fabs(shapeTestDistance(inner, centre) - 25.f) < 1e-3f);
            BOOST_TEST(
                std::fabs(shapeTestDistance(outer, centre) - (division ? 28.f : 35.f)) < 1e-3f);
            // Width: 2 % of the half width, divisions 1 % of that.
            BOOST_TEST(std::fabs(shapeTestDistance(p[2], p[3]) - (division ? 0.01f : 1.f)) < 1e-3f);
            // Angle: from -150 to 150 degrees in eighths, 0 straight up.
            const float degrees = float(std::atan2(outer.x - 50.f, 50.f - outer.y) * 180.0 / M_PI);
            BOOST_TEST(std::fabs(degrees - (-150.f + 37.5f * float(k))) < 1e-2f);
            BOOST_TEST(shapeTestSameColour(
                ticks[k]->colour, float(k) / 8.f, float(k) / 8.f, float(k) / 8.f));
        }
    }
}

BOOST_AUTO_TEST_CASE(the_nine_ticks_are_nine_separate_marks_in_the_pixels)
{
    for (const float scale : { 1.f, 2.f }) {
        BOOST_TEST_CONTEXT("scale " << scale)
        {
            ShapeRig rig;
            KT_Shape* ring = rig.make("tick ring");
            ring->setColour(0, rig.colour("ShapeWhite"));
            for (const auto& [name, value] :
                { std::pair { "numDivs", "1" }, std::pair { "divLen", "80" },
                    std::pair { "tickWidth", "8" }, std::pair { "divWidth", "50" } })
                ring->setProperty(name, 0, value);
            const int size = int(100.f * scale);
            KT_AGG_Context context(size, size);
            context.setScale(scale);
            context.beginDraw();
            ring->draw(&context, { 0.f, 0.f, 100.f, 100.f }, 0.f, 0.f, 1.f, nullptr, nullptr);
            // Marks met on a circle, walked clockwise from straight down (where the ring is
            // open): between the inner ends (25) and the division ends (28) every tick is met,
            // between the division ends and the main ends (35) only the main ones.
            const auto marksAt = [&](float radius) {
                int marks = 0;
                bool lit = false;
                for (int step = 0; step < 1440; ++step) {
                    const double a = (180.0 + step * 0.25) * M_PI / 180.0;
                    const int x = int((50.0 + radius * std::sin(a)) * scale);
                    const int y = int((50.0 - radius * std::cos(a)) * scale);
                    const bool on = (getContextPixel(&context, x, y) >> 24) > 128;
                    marks += on && !lit ? 1 : 0;
                    lit = on;
                }
                return marks;
            };
            BOOST_TEST(marksAt(26.5f) == 9);
            BOOST_TEST(marksAt(31.5f) == 5);
            BOOST_TEST(marksAt(40.f) == 0);
        }
    }
}

BOOST_AUTO_TEST_CASE(star_corners_bows_and_outline)
{
    struct Case {
        float edges;
        float cornerRadius;
        float edgeBow;
        size_t points;
    };
    const Case cases[] = {
        { 5.f, 0.f, 0.f, 5 }, // sharp corners: exactly one point a corner
        { 5.f, 0.f, 50.f, 5 }, // no rounding, no bow points either
        { 7.f, 0.f, 0.f, 7 }, { 23.f, 0.f, 0.f, 23 },
        { 5.f, 3.f, 0.f, 5 }, // a rounding under 2 points stays sharp
        { 5.f, 20.f, 0.f, 50 }, // 10 points a corner, no bow points
        { 5.f, 20.f, 50.f, 100 }, // and 10 for each bowed edge
        { 23.f, 50.f, 100.f, 460 }, // the most a star can take
    };
    ShapeRig rig;
    KT_Shape* star = rig.make("star shape");
    star->setColour(0, rig.colour("ShapeGrey"));
    star->setColour(1, rig.colour("ShapeWhite"));
    star->setMember(KT_ShapeStar::kOutline, 2.f);
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.edges << " edges, corner " << c.cornerRadius << ", bow " << c.edgeBow)
        {
            star->setMember(KT_ShapeStar::kNumEdges, c.edges);
            star->setMember(KT_ShapeStar::kCornerRadius, c.cornerRadius);
            star->setMember(KT_ShapeStar::kEdgeBow, c.edgeBow);
            ShapeRecorder context;
            star->draw(&context, { 0.f, 0.f, 100.f, 100.f }, 0.f, 0.f, 1.f, nullptr, nullptr);
            BOOST_TEST(
                context.ops() == (std::vector<std::string> { "fillPolygon", "strokePolyline" }),
                boost::test_tools::per_element());
            if (context.calls.size() != 2)
                continue;
            BOOST_TEST(context.calls[0].points.size() == c.points);
            BOOST_TEST(context.calls[1].width == 2.f);
            BOOST_TEST(context.calls[1].closed);
            if (c.cornerRadius == 0.f) {
                // Sharp corners lie on the circle through the rectangle's sides.
                for (const KT_Point& p : context.calls[0].points)
                    BOOST_TEST(std::fabs(shapeTestDistance(p, { 50.f, 50.f }) - 50.f) < 1e-3f);
            }
            KT_Point outline[KT_ShapeStar::kOutlinePoints];
            BOOST_TEST(size_t(star->getOutline(outline, { 0.f, 0.f, 100.f, 100.f }, 0.f, 0.f,
                           KT_ShapeStar::kOutlinePoints))
                == c.points);
            // An outline with as many points as the room, or more, is refused.
            BOOST_TEST(
                star->getOutline(outline, { 0.f, 0.f, 100.f, 100.f }, 0.f, 0.f, int32_t(c.points))
                == 0);
        }
    }
    // The value turns the star from minAngle to maxAngle.
    star->setMember(KT_ShapeStar::kNumEdges, 5.f);
    star->setMember(KT_ShapeStar::kCornerRadius, 0.f);
    star->setMember(KT_ShapeStar::kMaxAngle, 90.f);
    KT_Point outline[8];
    BOOST_REQUIRE(star->getOutline(outline, { 0.f, 0.f, 100.f, 100.f }, 1.f, 0.f, 8) == 5);
    BOOST_TEST(std::fabs(outline[0].x - 50.f) < 1e-3f);
    BOOST_TEST(std::fabs(outline[0].y - 100.f) < 1e-3f);
}

BOOST_AUTO_TEST_CASE(a_hostile_corner_count_is_kept_within_3_and_23_and_the_outline_in_its_buffer)
{
    struct Case {
        const char* text;
        float edges;
    };
    const Case cases[] = {
        { "0", 3.f },
        { "-5", 3.f },
        { "1e9", 23.f },
        { "inf", 23.f },
        { "-inf", 3.f },
        { "nan", 5.f }, // not a number: the corners it had
        { "seven", 5.f },
        { "7.5", 7.5f },
        { "23", 23.f },
    };
    ShapeRig rig;
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("numEdges '" << c.text << "'")
        {
            KT_Shape* star = rig.make("star shape");
            star->setColour(0, rig.colour("ShapeGrey"));
            star->setProperty("numEdges", 0, c.text);
            BOOST_TEST(star->getMember(KT_ShapeStar::kNumEdges) == c.edges);
            // The roundest star of that corner count still fits its buffer.
            star->setProperty("cornerRadius", 0, "1e9");
            star->setProperty("edgeBow", 0, "1e9");
            BOOST_TEST(star->getMember(KT_ShapeStar::kCornerRadius) == 50.f);
            BOOST_TEST(star->getMember(KT_ShapeStar::kEdgeBow) == 100.f);
            ShapeRecorder context;
            star->draw(&context, { 0.f, 0.f, 400.f, 400.f }, 0.5f, 0.f, 1.f, nullptr, nullptr);
            const auto fills = context.of("fillPolygon");
            BOOST_REQUIRE(fills.size() == 1);
            BOOST_TEST(fills[0]->points.size() == size_t(int(c.edges)) * 20);
        }
    }
    // The mouse keeps the same range.
    KT_Shape* star = rig.make("star shape");
    star->adjustParameter(KT_ShapeStar::kNumEdges, 1000.f);
    BOOST_TEST(star->getMember(KT_ShapeStar::kNumEdges) == 23.f);
    star->adjustParameter(KT_ShapeStar::kNumEdges, -1000.f);
    BOOST_TEST(star->getMember(KT_ShapeStar::kNumEdges) == 3.f);

    // The path builder itself never writes past its room: a star that needs more gives nothing.
    KT_Point room[64];
    for (KT_Point& p : room)
        p = { -1.f, -1.f };
    BOOST_TEST(KT_ShapePaths::buildStarPath(room, 50, 0.f, 0.f, 100.f, 50.f, 2.f, 0.f, 23) == 0);
    BOOST_TEST(KT_ShapePaths::buildStarPath(room, 50, 0.f, 0.f, 100.f, 0.f, 1.f, 0.f, 51) == 0);
    BOOST_TEST(KT_ShapePaths::buildStarPath(room, 50, 0.f, 0.f, 100.f, 0.f, 1.f, 0.f, 50) == 50);
    BOOST_TEST(room[50].x == -1.f);
    BOOST_TEST(KT_ShapePaths::buildStarPath(room, 50, 0.f, 0.f, 100.f, 0.f, 1.f, 0.f, 0) == 0);
}

BOOST_AUTO_TEST_CASE(members_read_from_a_skin_stay_in_their_ranges)
{
    struct Case {
        const char* type;
        const char* name;
        int32_t id;
        const char* text;
        const char* member; ///< script name of the member that takes it
        int32_t memberId;
        float expected;
    };
    const Case cases[] = {
        { "tick ring", "numTicks", 0, "1e9", "numTicks", 0, 100.f },
        { "tick ring", "numTicks", 0, "-3", "numTicks", 0, 2.f },
        { "tick ring", "numDivs", 0, "1e9", "numDivs", 0, 10.f },
        { "tick ring", "numDivs", 0, "nan", "numDivs", 0, 0.f },
        { "tick ring", "tickWidth", 0, "0", "tickWidth", 0, 0.1f },
        { "rotate tri", "arrowAngle", 0, "500", "arrowAngle", 0, 120.f },
        { "rotate tri", "minAngle", 0, "nan", "minAngle", 0, -150.f },
        { "circ", "angles", 1, "1e30", "angles", 1, 359.f },
        { "circ", "angles", 2, "-1e30", "angles", 2, -360.f },
        { "circ", "radius", 3, "7", "radius", 3, 0.499f },
        { "circ", "angles", 9, "12", "angles", 0, -135.f }, // other ids are ignored
        { "rounded rect", "radius", 0, "-2", "radius", 0, 0.f },
        { "rounded rect", "border", 0, "nan", "border", 0, 0.1f },
        { "captioned rect", "caption", 0, "1000", "caption", 0, 100.f },
        { "captioned rect", "caption", 0, "1", "caption", 0, 5.f },
        { "lolli rect", "shadowSize", 0, "1e9", "shadowSize", 0, 1.f },
        { "star shape", "outlineWidth", 0, "-1", "outlineWidth", 0, 0.f },
    };
    ShapeRig rig;
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.type << " " << c.name << " id " << c.id << " = " << c.text)
        {
            KT_Shape* shape = rig.make(c.type);
            shape->setProperty(c.name, c.id, c.text);
            const int32_t index = shape->findMember(c.member, c.memberId);
            BOOST_REQUIRE(index >= 0);
            BOOST_TEST(shape->getMember(index) == c.expected);
        }
    }
    // A ring at its largest stays a bounded walk.
    KT_Shape* ring = rig.make("tick ring");
    ring->setColour(0, rig.colour("ShapeWhite"));
    ring->setProperty("numTicks", 0, "1e30");
    ring->setProperty("numDivs", 0, "1e30");
    ShapeRecorder context;
    ring->draw(&context, { 0.f, 0.f, 64.f, 64.f }, 0.f, 0.f, 1.f, nullptr, nullptr);
    BOOST_TEST(context.calls.size() == size_t(11 * 99 + 1));
}

BOOST_AUTO_TEST_CASE(mouse_edits_move_by_the_step_within_the_ranges_and_show_in_the_info_line)
{
    struct Case {
        const char* type;
        int32_t index;
        float delta;
        float expected;
        const char* label; ///< info line 1, or "" when the shape fills none
        const char* text;
    };
    const Case cases[] = {
        { "rounded rect", KT_RoundRect::kRadius, 10.f, 0.2f, "RRParam", "radius: 0.20" },
        { "rounded rect", KT_RoundRect::kBorder, 500.f, 1.f, "RRParam", "border: 1.00" },
        { "captioned rect", KT_CaptionRect::kCaption, -100.f, 5.f, "RRParam", "caption: 5.00" },
        { "lolli rect", KT_LolliRect::kShadowAlpha, -30.f, 0.7f, "RRParam", "shadowAlpha: 0.70" },
        { "circ", KT_ShapeCirc::kMinAngleStart, 5.f, -130.f, "CircParam",
            "minAngleStart: -130.00" },
        { "circ", KT_ShapeCirc::kMaxAngleArc, 500.f, 359.f, "CircParam", "maxAngleArc: 359.00" },
        // An inner radius stops at its outer one, an outer one at its inner one and at 0.499.
        { "circ", KT_ShapeCirc::kMinRadiusInner, 5.f, 0.4f, "CircParam", "minRadiusInner: 0.40" },
        { "circ", KT_ShapeCirc::kMaxRadiusOuter, -5.f, 0.45f, "CircParam", "maxRadiusOuter: 0.45" },
        { "circ", KT_ShapeCirc::kMaxRadiusOuter, 2.f, 0.49f, "CircParam", "maxRadiusOuter: 0.49" },
        { "circ", KT_ShapeCirc::kMaxRadiusOuter, 50.f, 0.499f, "CircParam",
            "maxRadiusOuter: 0.50" },
        { "star shape", KT_ShapeStar::kOutline, 3.f, 3.f, "RRParam", "outline: 3.00" },
        // The published members move by their descriptor step and fill no info line.
        { "tick ring", KT_ShapeTickRing::kTickWidth, 5.f, 2.5f, "", "" },
        { "tick ring", KT_ShapeTickRing::kNumTicks, -50.f, 2.f, "", "" },
        { "rotate tri", KT_ShapeRotateTri::kArrowAngle, 100.f, 120.f, "", "" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.type << " " << c.index << " by " << c.delta)
        {
            ShapeRig rig;
            KT_Shape* shape = rig.make(c.type);
            KT_InfoLine* line = rig.viewMan.getInfoLine(KT_Shape::kEditInfoLine);
            BOOST_REQUIRE(line != nullptr);
            shape->adjustParameter(c.index, c.delta);
            BOOST_TEST(std::fabs(shape->getMember(c.index) - c.expected) < 1e-5f);
            BOOST_TEST(std::string(line->label) == c.label);
            BOOST_TEST(std::string(line->text) == c.text);
            BOOST_TEST((line->owner == shape) == (c.label[0] != '\0'));
        }
    }
    // An index outside the members changes nothing and names nothing.
    ShapeRig rig;
    KT_Shape* rect = rig.make("rounded rect");
    KT_Shape* ring = rig.make("tick ring");
    rect->adjustParameter(2, 10.f);
    rect->adjustParameter(-1, 10.f);
    BOOST_TEST(rect->getMember(KT_RoundRect::kBorder) == 0.1f);
    BOOST_TEST(rect->getMember(KT_RoundRect::kRadius) == 0.1f);
    BOOST_TEST(std::string(rect->getParameterName(2)) == "huh?");
    BOOST_TEST(std::string(rect->getParameterName(1)) == "radius");
    BOOST_TEST(std::string(ring->getParameterName(10)) == "none");
    BOOST_TEST(std::string(ring->getParameterName(9)) == "shape");
    KT_Shape* star = rig.make("star shape");
    BOOST_TEST(std::string(star->getParameterName(KT_ShapeStar::kOutline)) == "outline");
    KT_Shape* circ = rig.make("circ");
    BOOST_TEST(std::string(circ->getParameterName(KT_ShapeCirc::kMaxRadiusInner)) == "RI1");
}

BOOST_AUTO_TEST_CASE(written_shapes_read_back_with_every_member_and_colour)
{
    ShapeRig first;
    std::vector<KT_Shape*> made;
    for (const char* type : kShapeTestTypes) {
        KT_Shape* shape = first.make(type, (std::string("Test ") + type).c_str());
        shape->setPathIndex(2);
        shape->setWidth(64.f);
        shape->setHeight(48.f);
        shape->setScalable(false);
        const char* colours[] = { "ShapeRed", "ShapeBlue", "ShapeGreen", "ShapeWhite" };
        for (int32_t i = 0; i < shape->getNumColours(); ++i)
            if (i != 1) // one slot left empty: it must stay empty
                shape->setColour(i, first.colour(colours[i % 4]));
        // Every member away from its construction value, with two decimals.
        for (int32_t i = 0; i < shape->getNumMembers(); ++i) {
            const KT_ShapeMember& m = shape->getMemberTable()[i];
            const double v = m.min + (m.max - m.min) * (0.3 + 0.07 * i);
            shape->setMember(i, float(std::round(v * 100.0) / 100.0));
            BOOST_TEST(shape->getMember(i) != m.construction);
        }
        made.push_back(shape);
    }
    // The skin writer's whole text: the colours, then the graphics.
    const std::string written = first.viewMan.skin().writeSetupWithResources();
    // Member lines of the shapes that write them, descriptor lines of the others.
    BOOST_TEST(written.find("GR_PROPERTY graphic='Test circ' name='angles' id='3' value=")
        != std::string::npos);
    BOOST_TEST(written.find("GR_PROPERTY graphic='Test circ' name='colour' id='8' value='ShapeRed'")
        != std::string::npos);
    BOOST_TEST(
        written.find("graphic='Test tick ring' name='numTicks' id='0'") != std::string::npos);
    BOOST_TEST(written.find("name='colour' id='1'") == std::string::npos);

    // Read by an editor that has neither the colours nor the shapes yet, and written again.
    ShapeRig second(false);
    second.viewMan.skin().parseSetupScript(written.c_str(), int32_t(written.size()), true);
    BOOST_TEST(second.viewMan.skin().writeSetupWithResources() == written);
    BOOST_TEST(shapeTestWrittenLines(second.viewMan) == shapeTestWrittenLines(first.viewMan));
    for (const KT_Shape* source : made) {
        BOOST_TEST_CONTEXT(source->getTypeName())
        {
            auto* copy = dynamic_cast<KT_Shape*>(second.viewMan.findGraphic(source->getName()));
            BOOST_REQUIRE(copy != nullptr);
            BOOST_TEST(std::string(copy->getTypeName()) == source->getTypeName());
            BOOST_TEST(copy->getPathIndex() == 2);
            BOOST_TEST(copy->getHeight() == 48.f);
            BOOST_TEST(!copy->isScalable());
            for (int32_t i = 0; i < source->getNumMembers(); ++i)
                BOOST_TEST(copy->getMember(i) == source->getMember(i));
            for (int32_t i = 0; i < source->getNumColours(); ++i) {
                const KT_NamedColour* a = source->getColour(i);
                const KT_NamedColour* b = copy->getColour(i);
                BOOST_TEST((a == nullptr) == (b == nullptr));
                if (a != nullptr && b != nullptr)
                    BOOST_TEST(std::string(a->getName()) == b->getName());
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(colour_lines_take_known_colours_of_used_slots_only)
{
    struct Case {
        int32_t id;
        const char* value;
        bool set;
        bool written;
    };
    const Case cases[] = {
        { 0, "ShapeRed", true, true },
        { 1, "NoSuchColour", false, false }, // an unknown name leaves the slot empty
        { 3, "ShapeBlue", true, false }, // carried beyond the used slots, not written
        { 15, "ShapeBlue", true, false },
        { 16, "ShapeBlue", false, false }, // outside the 16 slots: ignored
        { -1, "ShapeBlue", false, false },
        { 0, "ab", false, false }, // too short to be a colour's name
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("id " << c.id << " " << c.value)
        {
            ShapeRig rig;
            KT_Shape* shape = rig.make("rounded rect", "Colour Test");
            shape->setProperty("colour", c.id, c.value);
            BOOST_TEST((shape->getColour(c.id) != nullptr) == c.set);
            std::string out;
            shape->writeScriptLines(out);
            BOOST_TEST((out.find("name='colour'") != std::string::npos) == c.written);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_controls_hear_of_a_shape_that_changed)
{
    ShapeRig rig;
    ViewRig::RecordingControl listener(&rig.viewMan, "Listener");
    listener.setHost(rig.viewMan.getObjectHost()); // as the tree's controls are
    KT_Shape* shape = rig.make("rounded rect");
    shape->setColour(0, rig.colour("ShapeRed"));
    shape->setColour(5, rig.colour("ShapeWhite")); // carried, not used by a rounded rect
    struct Case {
        const char* what;
        std::function<void()> act;
        bool heard;
    };
    const auto colourChanged = [&](const char* name) {
        return [&rig, shape, name] {
            shape->receiveMessage(nullptr, KT_Shape::kMsgColourChanged, 0, rig.colour(name));
        };
    };
    const Case cases[] = {
        { "a colour set", [&] { shape->setColour(1, rig.colour("ShapeBlue")); }, true },
        { "a member edited", [&] { shape->adjustParameter(0, 1.f); }, true },
        { "a used colour changed", colourChanged("ShapeRed"), true },
        { "the outline colour changed", colourChanged("ShapeBlue"), true },
        { "a colour it does not use changed", colourChanged("ShapeGrey"), false },
        { "a colour beyond its used slots changed", colourChanged("ShapeWhite"), false },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            listener.messages.clear();
            c.act();
            const bool heard = std::any_of(listener.messages.begin(), listener.messages.end(),
                [](const auto& m) { return m.code == KT_Shape::kMsgShapeChanged; });
            BOOST_TEST(heard == c.heard);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_knob_draws_a_shape_in_its_slot_at_its_value)
{
    ShapeRig rig;
    rig.viewMan.registerBuiltIns();
    KT_Shape* circ = rig.make("circ", "KnobArc");
    circ->setColour(0, rig.colour("ShapeWhite"));
    circ->setProperty("radius", 0, "0.3");
    circ->setProperty("radius", 2, "0.3");
    std::unique_ptr<KT_ViewControl> knob(
        ViewManTest::makeBuiltInControl(rig.viewMan, "Knob", { 0.f, 0.f, 60.f, 60.f }));
    BOOST_REQUIRE(knob != nullptr);
    knob->setProperty("graphics", KT_View_Knob::kBackgroundGraphic, "KnobArc");
    BOOST_REQUIRE(knob->getSlotGraphic(KT_View_Knob::kBackgroundGraphic) == circ);
    int previous = -1;
    for (const float value : { 0.f, 0.3f, 0.7f, 1.f }) {
        BOOST_TEST_CONTEXT("value " << value)
        {
            knob->setParameterValue(0, &value);
            KT_AGG_Context context(60, 60);
            context.beginDraw();
            knob->draw(context);
            int lit = 0;
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 60; ++x)
                    lit += (getContextPixel(&context, x, y) >> 24) > 128 ? 1 : 0;
            BOOST_TEST(lit > previous);
            previous = lit;
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

// ---- the picture ------------------------------------------------------------------------------

/** Every shape at the positions 0, 0.5 and 1, one column each, and a rounded pane with a knob
 *  drawn with a tick ring and a circ, as the editor's palette shows them. */
void shapeShowcase(KT_AGG_Context& context)
{
    ShapeRig rig;
    rig.viewMan.registerBuiltIns();
    const std::pair<const char*, uint32_t> palette[] = { { "ShowPanel", 0x2D333CFF },
        { "ShowFrame", 0x4B5463FF }, { "ShowTrack", 0x3A414CFF }, { "ShowAccent", 0xE08A2CFF },
        { "ShowBright", 0xF5B35EFF }, { "ShowLight", 0xD8DCE2FF }, { "ShowShade", 0x000000FF },
        { "ShowDark", 0x1B1F24FF }, { "ShowCaption", 0x434B58FF } };
    for (const auto& [name, rgba] : palette)
        rig.viewMan.addColour(new KT_NamedColour(&rig.viewMan, name, rgba));
    const auto set = [&rig](KT_Shape* shape, std::initializer_list<const char*> colours,
                         std::initializer_list<std::pair<const char*, const char*>> members) {
        int32_t slot = 0;
        for (const char* colour : colours)
            shape->setColour(slot++, colour != nullptr ? rig.colour(colour) : nullptr);
        for (const auto& [name, value] : members) {
            const std::string text(name);
            const size_t hash = text.find('#');
            if (hash == std::string::npos)
                shape->setProperty(name, 0, value);
            else
                shape->setProperty(
                    text.substr(0, hash).c_str(), std::stoi(text.substr(hash + 1)), value);
        }
    };
    KT_Shape* shapes[7] = {};
    shapes[0] = rig.make("rounded rect");
    set(shapes[0], { "ShowPanel", "ShowFrame" }, { { "border", "0.06" }, { "radius", "0.08" } });
    shapes[1] = rig.make("captioned rect");
    set(shapes[1], { "ShowPanel", "ShowCaption", "ShowFrame", "ShowDark" },
        { { "border", "0.06" }, { "radius", "0.06" }, { "caption", "12" } });
    shapes[2] = rig.make("lolli rect");
    set(shapes[2], { "ShowTrack", "ShowFrame", "ShowShade" },
        { { "border", "0.04" }, { "radius", "0.08" }, { "shadowSize", "0.4" },
            { "shadowAlpha", "0.6" } });
    shapes[3] = rig.make("circ");
    set(shapes[3], { "ShowTrack", "ShowAccent", "ShowBright", "ShowLight" },
        { { "radius#0", "0.32" }, { "radius#1", "0.44" }, { "radius#2", "0.32" },
            { "radius#3", "0.44" } });
    shapes[4] = rig.make("rotate tri");
    set(shapes[4], { "ShowAccent" },
        { { "innerRadius", "40" }, { "outerRadius", "88" }, { "arrowAngle", "40" } });
    shapes[5] = rig.make("star shape");
    set(shapes[5], { "ShowAccent", "ShowLight" },
        { { "cornerRadius", "12" }, { "edgeBow", "70" }, { "outlineWidth", "1" },
            { "minAngle", "-90" }, { "maxAngle", "90" } });
    shapes[6] = rig.make("tick ring");
    set(shapes[6], { "ShowLight" },
        { { "numTicks", "11" }, { "numDivs", "1" }, { "innerRadius", "76" },
            { "outerRadius", "96" }, { "tickWidth", "6" }, { "divWidth", "60" },
            { "divLen", "90" } });

    context.clear();
    context.beginDraw();
    context.setColour(0x23272EFF);
    context.fillRect({ 0.f, 0.f, 436.f, 280.f });
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 7; ++column)
            shapes[column]->draw(&context,
                { 8.f + 61.f * float(column), 8.f + 61.f * float(row), 52.f, 52.f },
                0.5f * float(row), 0.f, 1.f, nullptr, nullptr);

    // A rounded pane of the skin's colours holding a knob drawn from a tick ring and a circ.
    rig.viewMan.addColour(new KT_NamedColour(&rig.viewMan, "defaultBackground", 0x2D333CFF));
    rig.viewMan.addColour(new KT_NamedColour(&rig.viewMan, "defaultBorder", 0x4B5463FF));
    const KT_Rect paneBounds { 8.f, 192.f, 420.f, 80.f };
    std::unique_ptr<KT_ViewControl> pane(rig.viewMan.createControl("RoundedPane", &paneBounds));
    pane->draw(context);
    KT_Shape* arc = rig.make("circ", "ShowKnobArc");
    set(arc, { "ShowAccent", "ShowAccent", "ShowBright", "ShowLight" },
        { { "radius#0", "0.28" }, { "radius#1", "0.35" }, { "radius#2", "0.28" },
            { "radius#3", "0.35" } });
    shapes[6]->setName("ShowKnobTicks");
    for (int k = 0; k < 5; ++k) {
        std::unique_ptr<KT_ViewControl> knob(ViewManTest::makeBuiltInControl(
            rig.viewMan, "Knob", { 24.f + 84.f * float(k), 200.f, 64.f, 64.f }));
        knob->setProperty("graphics", KT_View_Knob::kBackgroundGraphic, "ShowKnobTicks");
        knob->setProperty("graphics", KT_View_Knob::kForeGroundGraphic, "ShowKnobArc");
        // The knob's first colour is the one its shapes draw with in place of their first.
        knob->setProperty("colours", KT_View_Knob::kBackground, "ShowFrame");
        const float value = 0.25f * float(k);
        knob->setParameterValue(0, &value);
        knob->draw(context);
    }
}

BOOST_AUTO_TEST_SUITE(ShapesGolden, *boost::unit_test::disabled())

BOOST_AUTO_TEST_CASE(the_shape_pictures_match_the_golden_files)
{
    struct Case {
        float scale;
        const char* file;
    };
    for (const Case& c : { Case { 1.f, "shapes-100.png" }, Case { 2.f, "shapes-200.png" } }) {
        BOOST_TEST_CONTEXT(c.file)
        {
            KT_AGG_Context context(int(436.f * c.scale), int(280.f * c.scale));
            context.setScale(c.scale);
            shapeShowcase(context);
            ZarnGolden::checkAgainstGolden(context, c.file);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace shape_tests
