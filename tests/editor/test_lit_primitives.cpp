// Lit primitives and lights: the footprints the shapes render, the normals of caps and bevels,
// hits that always carry a point and a normal, light placement and shadows, the registries'
// limits, the descriptors' defaults, a pane registering its lights and primitives, and a
// picture of a lit sphere.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_LitPrimitives.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "tests/support/TestLog.h"
#include "tools/PngWriter.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace lit_primitive_tests {

constexpr uint32_t kMarker = 0x80402010u;
constexpr uint32_t kAll = 0xFFFFFFFFu;

struct LitRig {
    LitRig() = default;
    ~LitRig()
    {
        controls.clear();
        viewMan.shutdown();
    }
    LitRig(const LitRig&) = delete;
    LitRig& operator=(const LitRig&) = delete;

    KT_ViewPrimitive* primitive(const KT_Rect& bounds, int32_t shape, int32_t cap)
    {
        auto* made = new KT_ViewPrimitive(&viewMan, bounds);
        controls.emplace_back(made);
        made->setProperty("baseShape", 0, std::to_string(shape).c_str());
        made->setProperty("capStyle", 0, std::to_string(cap).c_str());
        return made;
    }
    KT_ViewLight* light(const KT_Rect& bounds, float x, float y, float z)
    {
        auto* made = new KT_ViewLight(&viewMan, bounds);
        controls.emplace_back(made);
        made->setProperty("x", 0, std::to_string(x).c_str());
        made->setProperty("y", 0, std::to_string(y).c_str());
        made->setProperty("z", 0, std::to_string(z).c_str());
        return made;
    }
    static void fill(KT_Context& context, uint32_t pixel)
    {
        for (int i = 0; i < context.getHeight(); ++i)
            for (int j = 0; j < context.getWidth(); ++j)
                context.getPixels()[i * context.getStride() + j] = pixel;
    }

    KT_ViewMan viewMan { nullptr };
    std::vector<std::unique_ptr<KT_ViewControl>> controls;
};

bool finite(const KT_Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
float norm(const KT_Vec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

/** A context without pixels of its own. */
class BareContext : public KT_Context {
public:
    bool isValid() const override { return true; }
};

BOOST_AUTO_TEST_SUITE(LitPrimitives)

BOOST_AUTO_TEST_CASE(solids_render_their_footprint_and_leave_the_rest)
{
    // Sphere: a disc of diameter w; cylinder: a disc of radius extent2 × w; box: the rectangle
    // of extents around the centre. Pixels near the outline are not judged.
    struct Case {
        int32_t shape;
        KT_Rect bounds;
    };
    const Case cases[] = { { KT_ViewPrimitive::kSphere, { 10.f, 8.f, 40.f, 20.f } },
        { KT_ViewPrimitive::kSphere, { 3.f, 2.f, 31.f, 60.f } },
        { KT_ViewPrimitive::kCylinder, { 6.f, 4.f, 50.f, 30.f } },
        { KT_ViewPrimitive::kBox, { 12.f, 9.f, 40.f, 30.f } } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("shape " << c.shape << " at " << c.bounds.x)
        {
            LitRig rig;
            KT_ViewPrimitive* p = rig.primitive(c.bounds, c.shape, KT_ViewPrimitive::kFlat);
            KT_AGG_Context context(80, 72);
            LitRig::fill(context, kMarker);
            context.addPrimitive(p);
            p->draw(context);
            const float cx = c.bounds.x + c.bounds.w / 2, cy = c.bounds.y + c.bounds.h / 2;
            int wrong = 0, inside = 0;
            for (int i = 0; i < context.getHeight(); ++i) {
                for (int j = 0; j < context.getWidth(); ++j) {
                    const float dx = float(j) - cx, dy = float(i) - cy;
                    float edge; // > 0 inside, < 0 outside, in pixels
                    if (c.shape == KT_ViewPrimitive::kBox)
                        edge = std::min(
                            c.bounds.w * 0.5f - std::fabs(dx), c.bounds.h * 0.4f - std::fabs(dy));
                    else
                        edge = (c.shape == KT_ViewPrimitive::kSphere ? c.bounds.w * 0.5f
                                                                     : c.bounds.w * 0.4f)
                            - std::sqrt(dx * dx + dy * dy);
                    if (std::fabs(edge) < 0.6f)
                        continue;
                    const uint32_t pixel = getContextPixel(&context, j, i);
                    const bool drawn = pixel != kMarker;
                    inside += edge > 0.f ? 1 : 0;
                    wrong += drawn != (edge > 0.f) || (drawn && (pixel >> 24) != 0xFF) ? 1 : 0;
                }
            }
            BOOST_TEST(inside > 100);
            BOOST_TEST(wrong == 0);
        }
    }
}

BOOST_AUTO_TEST_CASE(every_hit_carries_a_finite_point_and_a_unit_normal)
{
    // Vertical rays over a grid (the axis itself included), oblique rays through the side and
    // rays parallel to the caps, for each shape and cap style; a vertical ray outside a
    // cylinder's top misses.
    const KT_Rect bounds { 20.f, 10.f, 40.f, 30.f };
    std::vector<std::pair<KT_Vec3, KT_Vec3>> rays;
    for (float x = 10.f; x <= 70.f; x += 2.5f)
        for (float y = 0.f; y <= 50.f; y += 2.5f)
            rays.push_back({ { x, y, 1000.f }, { 0.f, 0.f, -1.f } });
    const float s = 1.f / std::sqrt(2.f);
    for (float z : { -20.f, 1.f, 5.f, 9.f, 30.f }) {
        rays.push_back({ { -100.f, 25.f, z }, { 1.f, 0.f, 0.f } });
        rays.push_back({ { -100.f, 25.f, z }, { s, 0.f, -s * 0.1f } });
        rays.push_back({ { 40.f, 25.f, z + 100.f }, { s, 0.f, -s } });
        rays.push_back({ { 40.f, 25.f, z - 100.f }, { 0.f, s, s } });
    }
    // Through the wall of the cylinder between its caps, upwards and downwards, off the axis too.
    for (float dy : { 0.f, 10.f, -12.f }) {
        rays.push_back({ { -100.f, 25.f + dy, -2.f }, { 1.f, 0.f, 0.05f } });
        rays.push_back({ { -100.f, 25.f + dy, 12.f }, { 1.f, 0.f, -0.05f } });
    }
    for (int32_t shape : { 0, 1, 2 }) {
        for (int32_t cap : { 0, 1, 2 }) {
            BOOST_TEST_CONTEXT("shape " << shape << " cap " << cap)
            {
                LitRig rig;
                KT_ViewPrimitive* p = rig.primitive(bounds, shape, cap);
                p->setProperty("bevel", 0, "0.3");
                p->setProperty("anisotropy_density", 0, "0.8");
                KT_AGG_Context context(8, 8);
                context.addPrimitive(p);
                int hits = 0, bad = 0, cylinderOutside = 0;
                for (const auto& ray : rays) {
                    const float nan = std::nanf("");
                    KT_Vec3 normal { nan, nan, nan }, hit { nan, nan, nan };
                    float distance = 0.f;
                    const bool answer
                        = p->intersect(ray.first, ray.second, &normal, &hit, distance);
                    BOOST_TEST(std::isfinite(distance));
                    if (shape == 1 && ray.second.z == -1.f) {
                        const float dx = ray.first.x - 40.f, dy = ray.first.y - 25.f;
                        if (std::sqrt(dx * dx + dy * dy) > 16.f + 0.01f)
                            cylinderOutside += answer ? 1 : 0;
                    }
                    if (!answer)
                        continue;
                    ++hits;
                    bad += finite(hit) && finite(normal) && std::fabs(norm(normal) - 1.f) < 1e-4f
                        ? 0
                        : 1;
                }
                BOOST_TEST(hits > 50);
                BOOST_TEST(bad == 0);
                BOOST_TEST(cylinderOutside == 0);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(cylinders_with_every_cap_style_render_lit_finite_pixels)
{
    for (int32_t cap : { 0, 1, 2 }) {
        BOOST_TEST_CONTEXT("cap " << cap)
        {
            LitRig rig;
            KT_ViewPrimitive* p = rig.primitive({ 0.f, 0.f, 60.f, 40.f }, 1, cap);
            p->setProperty("anisotropy_density", 0, "1.3");
            KT_ViewLight* l = rig.light({ 0.f, 0.f, 60.f, 40.f }, -3.f, -3.f, 8.f);
            KT_AGG_Context context(60, 40);
            LitRig::fill(context, kMarker);
            context.addLight(l);
            context.addPrimitive(p);
            p->draw(context);
            // The centre pixel (r = 0 on the rippled cap) and its neighbours are shaded, and
            // the lit top is brighter than the ambient floor.
            int lit = 0;
            for (int i = 0; i < 40; ++i)
                for (int j = 0; j < 60; ++j) {
                    const uint32_t pixel = getContextPixel(&context, j, i);
                    if (pixel != kMarker && (pixel & 0xFF) > 0x20)
                        ++lit;
                }
            BOOST_TEST(getContextPixel(&context, 30, 20) != kMarker);
            BOOST_TEST((getContextPixel(&context, 30, 20) & 0xFF) > 0x20);
            BOOST_TEST(lit > 400);
        }
    }
}

BOOST_AUTO_TEST_CASE(cap_normals_at_the_centre_and_without_ripple_height)
{
    LitRig rig;
    const KT_Rect bounds { 0.f, 0.f, 40.f, 40.f };
    KT_ViewPrimitive* rippled = rig.primitive(bounds, 1, KT_ViewPrimitive::kRippled);
    rippled->setProperty("anisotropy_height", 0, "0");
    rippled->setProperty("anisotropy_density", 0, "0.5");
    KT_AGG_Context context(4, 4);
    context.addPrimitive(rippled);
    const KT_Vec3 centre { 20.f, 20.f, 10.f };
    // At the centre the ripples are flat.
    KT_Vec3 n;
    rippled->capNormal(n, centre, centre);
    BOOST_TEST((n.x == 0.f && n.y == 0.f && n.z == 1.f));
    // Height 0: horizontal wherever sin a is not 0, along the line to the centre.
    for (float r : { 1.f, 2.5f, 4.f, 9.f, 11.f }) {
        BOOST_TEST_CONTEXT("r " << r)
        {
            const KT_Vec3 point { 20.f + r * 0.6f, 20.f - r * 0.8f, 10.f };
            rippled->capNormal(n, centre, point);
            BOOST_TEST(std::fabs(n.z) < 1e-6f);
            BOOST_TEST(std::fabs(norm(n) - 1.f) < 1e-5f);
            // Parallel to the offset (cross product 0).
            BOOST_TEST(std::fabs(n.x * -0.8f - n.y * 0.6f) < 1e-5f);
        }
    }
    // The dome's centre and beyond its radius face straight up.
    KT_ViewPrimitive* domed = rig.primitive(bounds, 1, KT_ViewPrimitive::kDomed);
    context.addPrimitive(domed);
    for (const KT_Vec3& point : { centre, KT_Vec3 { 60.f, 20.f, 10.f } }) {
        domed->capNormal(n, centre, point);
        BOOST_TEST((n.x == 0.f && n.y == 0.f && n.z == 1.f));
    }
}

BOOST_AUTO_TEST_CASE(box_bevels_tilt_the_outer_strips_towards_their_edges)
{
    LitRig rig;
    // The box spans 10..90 × 20..60 (extents 0.5 and 0.4 of 80 × 50); a bevel of 0.5 is 8 wide.
    const KT_Rect bounds { 10.f, 15.f, 80.f, 50.f };
    struct Case {
        float x, y;
        int sx, sy; // expected signs of the normal's x and y
    };
    const Case cases[] = { { 50.f, 40.f, 0, 0 }, { 12.f, 40.f, -1, 0 }, { 88.f, 40.f, 1, 0 },
        { 50.f, 22.f, 0, -1 }, { 50.f, 58.f, 0, 1 }, { 13.f, 23.f, -1, -1 }, { 87.f, 57.f, 1, 1 },
        { 19.f, 40.f, 0, 0 } };
    for (const char* bevel : { "0", "0.5" }) {
        KT_ViewPrimitive* box
            = rig.primitive(bounds, KT_ViewPrimitive::kBox, KT_ViewPrimitive::kFlat);
        box->setProperty("bevel", 0, bevel);
        KT_AGG_Context context(4, 4);
        context.addPrimitive(box);
        const bool bevelled = std::string(bevel) != "0";
        for (const Case& c : cases) {
            BOOST_TEST_CONTEXT("bevel " << bevel << " at " << c.x << ", " << c.y)
            {
                KT_Vec3 n, hit;
                float distance = 0.f;
                BOOST_REQUIRE(
                    box->intersect({ c.x, c.y, 1000.f }, { 0.f, 0.f, -1.f }, &n, &hit, distance));
                const auto sign = [](float v) { return v > 1e-6f ? 1 : v < -1e-6f ? -1 : 0; };
                BOOST_TEST(sign(n.x) == (bevelled ? c.sx : 0));
                BOOST_TEST(sign(n.y) == (bevelled ? c.sy : 0));
                BOOST_TEST(n.z > 0.f);
                BOOST_TEST(std::fabs(norm(n) - 1.f) < 1e-5f);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(light_properties_are_signed_roots_of_the_offsets)
{
    LitRig rig;
    struct Case {
        float x, y, z;
        KT_Vec3 offset;
    };
    const Case cases[] = { { 10.f, 0.f, 0.f, { 100.f, 0.f, 0.f } },
        { -3.f, 5.f, 4.f, { -9.f, 25.f, 16.f } }, { 0.5f, -2.f, -2.f, { 0.25f, -4.f, -4.f } } };
    for (const Case& c : cases) {
        KT_ViewLight* l = rig.light({ 30.f, 20.f, 40.f, 10.f }, c.x, c.y, c.z);
        const KT_Vec3 p = l->getPosition();
        BOOST_TEST(p.x == 50.f + c.offset.x);
        BOOST_TEST(p.y == 25.f + c.offset.y);
        BOOST_TEST(p.z == c.offset.z);
    }
}

BOOST_AUTO_TEST_CASE(a_primitive_between_light_and_point_casts_a_shadow)
{
    // A sphere of radius 10 at (50, 50, 10) and the point (50, 50, -40) right below it; the
    // light 100 units above. A hard light (size 1) is blocked; a soft one whose blocker lies
    // deep in the path gives nothing; moved aside, both light the point fully.
    for (const char* size : { "1", "2" }) {
        BOOST_TEST_CONTEXT("size " << size)
        {
            LitRig rig;
            KT_ViewPrimitive* blocker = rig.primitive({ 40.f, 40.f, 20.f, 20.f }, 0, 2);
            KT_ViewPrimitive* shaded = rig.primitive({ 0.f, 0.f, 8.f, 8.f }, 0, 2);
            KT_ViewLight* l = rig.light({ 40.f, 40.f, 20.f, 20.f }, 0.f, 0.f, 10.f);
            l->setProperty("size", 0, size);
            l->setProperty("brightness", 0, "0.75");
            KT_AGG_Context context(4, 4);
            context.addPrimitive(blocker);
            context.addPrimitive(shaded);
            context.addLight(l);
            KT_Vec3 direction;
            float intensity = -1.f;
            const bool lit
                = l->illuminate(context, shaded, { 50.f, 50.f, -40.f }, direction, intensity);
            BOOST_TEST((!lit || intensity == 0.f));
            // The blocker itself is never its own shadow.
            BOOST_TEST(l->illuminate(context, blocker, { 50.f, 50.f, 0.f }, direction, intensity));
            BOOST_TEST(intensity == 0.75f);
            // Far aside from the blocker: full light, pointing from the light to the point.
            BOOST_TEST(l->illuminate(context, shaded, { 250.f, 50.f, 0.f }, direction, intensity));
            BOOST_TEST(intensity == 0.75f);
            BOOST_TEST(direction.x > 0.f);
            BOOST_TEST(direction.z < 0.f);
            BOOST_TEST(std::fabs(norm(direction) - 1.f) < 1e-5f);
        }
    }
}

BOOST_AUTO_TEST_CASE(registries_stop_at_their_limits_and_registration_prepares)
{
    LitRig rig;
    KT_NamedColour red { nullptr, "Red", 0xFF0000FFu };
    KT_AGG_Context context(4, 4);
    std::vector<KT_ViewLight*> lights;
    for (int i = 0; i < KT_Context::kMaxLights + 1; ++i) {
        lights.push_back(rig.light({ 0.f, 0.f, 10.f, 10.f }, 0.f, 0.f, 0.f));
        lights.back()->setColour(&red, KT_ViewLight::kLight);
        context.addLight(lights.back());
    }
    BOOST_TEST(context.getNumLights() == 32);
    BOOST_TEST(context.getLight(31) == lights[31]);
    // Registered lights took their colour; the 33rd was never prepared.
    BOOST_TEST(lights[31]->getLightColour().getGreen() == 0.f);
    BOOST_TEST(lights[32]->getLightColour().getGreen() == 1.f);
    std::vector<KT_ViewPrimitive*> primitives;
    for (int i = 0; i < KT_Context::kMaxPrimitives + 1; ++i) {
        primitives.push_back(rig.primitive({ float(i), 0.f, 10.f, 10.f }, 0, 2));
        context.addPrimitive(primitives.back());
    }
    BOOST_TEST(context.getNumPrimitives() == 256);
    BOOST_TEST(context.getPrimitive(255) == primitives[255]);
    BOOST_TEST(primitives[255]->getCentre().x == 255.f + 5.f);
    BOOST_TEST(primitives[256]->getCentre().x == 0.f);
}

BOOST_AUTO_TEST_CASE(descriptor_defaults_equal_the_construction_values)
{
    // A setting equal to its default is not written, so the default must be what a new control
    // starts with.
    LitRig rig;
    for (KT_ViewControl* control :
        std::initializer_list<KT_ViewControl*> { rig.primitive({ 0.f, 0.f, 1.f, 1.f }, 1, 2),
            rig.light({ 0.f, 0.f, 1.f, 1.f }, 0, 0, 0) }) {
        auto* fresh = control->getTypeName()->factory(nullptr, { 0.f, 0.f, 1.f, 1.f });
        std::unique_ptr<KT_ViewControl> owner(fresh);
        KT_PropertyDescriptor d[kMaxPropertyDescriptors];
        const int32_t n = fresh->getPropertyDescriptors(d);
        int checked = 0;
        for (int32_t i = 0; i < n; ++i) {
            BOOST_TEST_CONTEXT(d[i].name)
            {
                if (d[i].type == kPropFloat) {
                    BOOST_TEST(*static_cast<float*>(d[i].value) == d[i].defaultValue);
                    ++checked;
                } else if (d[i].type == kPropInt) {
                    BOOST_TEST(*static_cast<int32_t*>(d[i].value) == int32_t(d[i].defaultValue));
                    ++checked;
                } else if (d[i].type == kPropBool) {
                    BOOST_TEST(*static_cast<bool*>(d[i].value) == (d[i].defaultValue == 1.f));
                    ++checked;
                }
            }
        }
        BOOST_TEST(checked >= 8);
    }
}

BOOST_AUTO_TEST_CASE(without_pixels_nothing_is_drawn_and_it_is_logged)
{
    LitRig rig;
    KT_ViewPrimitive* p = rig.primitive({ 0.f, 0.f, 10.f, 10.f }, 0, 2);
    BareContext bare;
    ZarnTest::LogCapture log;
    p->render(bare);
    p->renderBall(bare, 5.f, 5.f, 4.f);
    const std::string text = log.text();
    size_t count = 0;
    for (size_t at = text.find("but not offscreen..."); at != std::string::npos;
         at = text.find("but not offscreen...", at + 1))
        ++count;
    BOOST_TEST(count == 2u);
}

BOOST_AUTO_TEST_CASE(a_pane_registers_its_shown_lights_and_primitives_each_frame)
{
    LitRig rig;
    rig.viewMan.registerBuiltIns();
    const KT_Rect paneBounds { 0.f, 0.f, 80.f, 60.f };
    std::unique_ptr<KT_View_Pane> pane(
        dynamic_cast<KT_View_Pane*>(rig.viewMan.createControl("Pane", &paneBounds)));
    BOOST_REQUIRE(pane != nullptr);
    pane->setEditFlag(false);
    pane->setLayerVisible(true, kAll, false);
    pane->setProperty("useOffscreen", 0, "YES");
    const KT_Rect place { 20.f, 10.f, 40.f, 40.f };
    auto* light = dynamic_cast<KT_ViewLight*>(rig.viewMan.createControl("ViewLight", &place));
    auto* hidden = dynamic_cast<KT_ViewLight*>(rig.viewMan.createControl("ViewLight", &place));
    auto* sphere
        = dynamic_cast<KT_ViewPrimitive*>(rig.viewMan.createControl("ViewPrimitive", &place));
    BOOST_REQUIRE((light != nullptr && hidden != nullptr && sphere != nullptr));
    sphere->setProperty("baseShape", 0, "0");
    light->setProperty("z", 0, "8");
    for (KT_ViewControl* child : std::initializer_list<KT_ViewControl*> { light, hidden, sphere }) {
        pane->addChildControl(child, kAll, false);
        child->setEditFlag(false);
    }
    hidden->setLayerVisible(false, kAll, false);
    KT_AGG_Context window(80, 60);
    ZarnTest::LogCapture log;
    window.beginDraw();
    pane->drawTree(window, paneBounds, true, true, false);
    const uint32_t ring = getContextPixel(&window, 40, 14);
    BOOST_TEST(ring != getContextPixel(&window, 3, 3));
    KT_Context* offscreen = pane->getOffscreenContext();
    BOOST_REQUIRE(offscreen != nullptr);
    BOOST_TEST(offscreen->getNumLights() == 1);
    BOOST_TEST(offscreen->getLight(0) == static_cast<KT_ContextLight*>(light));
    BOOST_TEST(offscreen->getNumPrimitives() == 1);
    BOOST_TEST(log.contains(std::string(pane->getName()) + " adds Light " + light->getName()));
    BOOST_TEST(log.contains(std::string(pane->getName()) + " adds Primitive " + sphere->getName()));
    // The sphere went into the pane's image, lit from above: its middle is bright and opaque.
    const uint32_t middle = getContextPixel(&window, 40, 30);
    BOOST_TEST((middle >> 24) == 0xFFu);
    BOOST_TEST((middle & 0xFF) > 0x80u);
    // A property change takes effect at the next frame's registration.
    sphere->setProperty("radius", 0, "0.25");
    pane->redrawSelf();
    window.clear();
    pane->drawTree(window, paneBounds, true, true, false);
    BOOST_TEST(getContextPixel(&window, 40, 30) == middle);
    BOOST_TEST(getContextPixel(&window, 40, 14) != ring);
    BOOST_TEST(getContextPixel(&window, 40, 14) == getContextPixel(&window, 3, 3));
}

BOOST_AUTO_TEST_CASE(a_sphere_lit_from_the_upper_left_is_brightest_there)
{
    LitRig rig;
    const KT_Rect bounds { 0.f, 0.f, 96.f, 96.f };
    KT_ViewPrimitive* sphere = rig.primitive(bounds, KT_ViewPrimitive::kSphere, 2);
    KT_NamedColour blue { nullptr, "Blue", 0x3070E0FFu };
    KT_NamedColour white { nullptr, "White", 0xFFFFFFFFu };
    sphere->setColour(&blue, KT_ViewPrimitive::kDiffuse);
    sphere->setColour(&white, KT_ViewPrimitive::kSpecular);
    sphere->setProperty("ambient", 0, "0.15");
    sphere->setProperty("diffuse", 0, "0.9");
    KT_ViewLight* l = rig.light(bounds, -6.f, -6.f, 9.f);
    KT_AGG_Context context(96, 96);
    LitRig::fill(context, 0xFF202020u);
    context.addLight(l);
    context.addPrimitive(sphere);
    sphere->draw(context);
    if (const char* folder = std::getenv("ZARN_LIT_PICTURE_DIR")) {
        std::string error;
        ZarnPng::writeBgra(std::string(folder) + "/lit_sphere.png",
            reinterpret_cast<const uint8_t*>(context.getPixels()), 96, 96, 96 * 4, error);
    }
    const auto brightness = [&](int x, int y) {
        const uint32_t p = getContextPixel(&context, x, y);
        return int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
    };
    int bestX = 0, bestY = 0, best = -1;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x)
            if (brightness(x, y) > best) {
                best = brightness(x, y);
                bestX = x;
                bestY = y;
            }
    // The highlight lies towards the light, and the lit side outshines the far side.
    BOOST_TEST(bestX < 48);
    BOOST_TEST(bestY < 48);
    BOOST_TEST(brightness(30, 30) > brightness(66, 66));
    // The far side keeps the ambient floor: blue above red.
    const uint32_t far = getContextPixel(&context, 70, 70);
    BOOST_TEST((far & 0xFF) > ((far >> 16) & 0xFF));
    // Outside the disc the background stays.
    BOOST_TEST(getContextPixel(&context, 2, 2) == 0xFF202020u);
}

BOOST_AUTO_TEST_CASE(a_ball_covers_its_disc_with_soft_edges)
{
    LitRig rig;
    KT_ViewPrimitive* p = rig.primitive({ 0.f, 0.f, 40.f, 40.f }, 0, 2);
    KT_NamedColour grey { nullptr, "Grey", 0x808080FFu };
    p->setColour(&grey, KT_ViewPrimitive::kDiffuse);
    p->setColour(&grey, KT_ViewPrimitive::kAmbient);
    KT_AGG_Context context(40, 40);
    context.clear();
    p->renderBall(context, 20.f, 20.f, 10.f);
    int partial = 0;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j) {
            const float d = std::hypot(float(j) - 20.f, float(i) - 20.f);
            const uint32_t alpha = getContextPixel(&context, j, i) >> 24;
            if (d > 11.5f)
                BOOST_TEST(alpha == 0u);
            else if (d < 9.f)
                BOOST_TEST(alpha == 255u);
            else if (alpha > 0u && alpha < 255u)
                ++partial;
        }
    BOOST_TEST(partial > 20);
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace lit_primitive_tests
