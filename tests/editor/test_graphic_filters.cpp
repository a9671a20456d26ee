// The graphic filters on small contexts: how they are made and set up, when they apply and on
// which context, the bump's lighting, the shadow's highlight, shade and masks, the standard
// chain and its overlay, and the Perlin noise with its sampling and painting.

#include "KT_Editor/Control/Companions/KT_ControlLinks.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_Colour.h"
#include "KT_Editor/Drawing/KT_GraphicFilters.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/support/TestLog.h"
#include "tools/PngWriter.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace graphic_filters_tests {

using ViewRig::RigAudioMan;
using ViewRig::RigView;
using ViewRig::RigViewMan;

constexpr uint32_t kGfAllLayers = 0xFFFFFFFFu;
/** The parent of every test: at (10, 20), 64 x 48. */
constexpr KT_Rect kGfParent { 10.f, 20.f, 64.f, 48.f };
/** Where the filters sit inside it. */
constexpr KT_Rect kGfFilter { 14.f, 24.f, 20.f, 10.f };

/** A parent control with an offscreen context of its own size that it owns (pixel 0, 0 at its
 *  corner), or, `withPixels` false, a context without pixels, or none at all. */
class OffscreenParent : public KT_ViewControl {
public:
    enum class Offscreen { kWithPixels, kWithoutPixels, kNone };

    OffscreenParent(KT_ViewMan* viewMan, const KT_Rect& bounds, Offscreen kind)
        : KT_ViewControl(viewMan, bounds)
    {
        setupSlots(0, 0, nullptr, false);
        if (kind == Offscreen::kWithPixels)
            offscreen = std::make_unique<KT_AGG_Context>(int(bounds.w), int(bounds.h));
        else if (kind == Offscreen::kWithoutPixels)
            offscreen = std::make_unique<KT_AGG_Context>();
        if (offscreen != nullptr && offscreen->getPixels() != nullptr) {
            offscreen->setOrigin(-bounds.x, -bounds.y);
            offscreen->setClipRect(bounds);
        }
    }
    KT_Context* getOffscreenContext() const override { return offscreen.get(); }

    std::unique_ptr<KT_AGG_Context> offscreen;
};

/** How often a control itself was drawn. */
struct DrawCounter {
    virtual ~DrawCounter() = default;
    int draws = 0;
};

/** A filter that counts how often the control itself is drawn. */
template <typename Filter> class DrawCounting : public Filter, public DrawCounter {
public:
    DrawCounting(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : Filter(viewMan, bounds)
    {
    }
    void draw(KT_Context& context) override { ++draws; }
};

/** An editor over an empty instrument with the built-in types, and a parent for the filters. */
struct FilterRig {
    explicit FilterRig(OffscreenParent::Offscreen kind = OffscreenParent::Offscreen::kWithPixels)
    {
        viewMan = std::make_unique<RigViewMan>(&view);
        view.initializeConnections(viewMan.get());
        viewMan->registerBuiltIns();
        parent = std::make_unique<OffscreenParent>(viewMan.get(), kGfParent, kind);
    }
    ~FilterRig()
    {
        parent.reset();
        viewMan->shutdown();
        view.releaseConnections();
    }
    FilterRig(const FilterRig&) = delete;
    FilterRig& operator=(const FilterRig&) = delete;

    /** `filter` inside the parent, shown, in play mode. */
    template <typename T> T* adopt(T* filter)
    {
        BOOST_REQUIRE(filter != nullptr);
        parent->addChildControl(filter, kGfAllLayers, false);
        parent->setLayerVisible(true, kGfAllLayers, false);
        parent->setEditFlag(false);
        return filter;
    }
    /** A filter of skin type `type` made by the view manager, adopted. */
    KT_GraphicFilter* add(const char* type)
    {
        return adopt(dynamic_cast<KT_GraphicFilter*>(viewMan->createControl(type, &kGfFilter)));
    }
    KT_AGG_Context& offscreen() { return *parent->offscreen; }
    /** Draws the filter's tree into `target` with the parent's bounds as dirty rectangle. */
    void draw(KT_ViewControl& filter, KT_Context& target, const KT_Rect& clip = kGfParent)
    {
        filter.drawTree(target, clip, true, true, false);
    }

    RigAudioMan audio;
    RigView view { audio };
    std::unique_ptr<RigViewMan> viewMan;
    std::unique_ptr<OffscreenParent> parent;
};

// ---- pixels ----------------------------------------------------------------------------------

std::vector<uint32_t> gfPixels(const KT_Context& context)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < context.getHeight(); ++y)
        for (int x = 0; x < context.getWidth(); ++x)
            pixels.push_back(getContextPixel(&context, x, y));
    return pixels;
}

int gfChannel(uint32_t pixel, int byte)
{
    return int((pixel >> (8 * byte)) & 0xFFu);
}

/** A premultiplied word from straight bytes. */
constexpr uint32_t gfPixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return (a << 24) | (r * a / 255u << 16) | (g * a / 255u << 8) | (b * a / 255u);
}

void gfFill(KT_Context& context, uint32_t pixel)
{
    for (int y = 0; y < context.getHeight(); ++y)
        for (int x = 0; x < context.getWidth(); ++x)
            context.getPixels()[size_t(y) * size_t(context.getStride()) + size_t(x)] = pixel;
}

/** Aims a context of the parent's size at it: the parent's corner at pixel (0, 0), the clip
 *  on its bounds. */
void gfFrame(KT_Context& context)
{
    context.setOrigin(-kGfParent.x, -kGfParent.y);
    context.setClipRect(kGfParent);
}

/** The disc of the pictures: centre of the parent, radius 16, colour 0xRRGGBBAA, on a cleared
 *  context framed by `gfFrame`. */
void gfDisc(KT_Context& context, uint32_t rgba)
{
    context.clear();
    context.setColour(rgba);
    context.fillCircle({ kGfParent.x + 32.f, kGfParent.y + 24.f }, 16.f);
}

/** Where a device pixel of the parent's context lies against the disc. */
struct GfPlace {
    float dx;
    float dy;
    float distance;
    /** cos of the angle to the upper-left diagonal (1: straight up-left, -1: down-right). */
    float upLeft;
};

GfPlace gfPlace(int x, int y)
{
    const float dx = float(x) + 0.5f - 32.f;
    const float dy = float(y) + 0.5f - 24.f;
    const float distance = std::sqrt(dx * dx + dy * dy);
    const float upLeft = distance > 0.f ? -(dx + dy) / (std::sqrt(2.f) * distance) : 0.f;
    return { dx, dy, distance, upLeft };
}

/** Writes two pictures side by side, four times enlarged, as a PNG into the temporary folder
 *  for a person to look at; the path goes to the test log. */
void gfWritePicture(const KT_Context& before, const KT_Context& after, const char* name)
{
    constexpr int kZoom = 4;
    const int width = before.getWidth();
    const int height = before.getHeight();
    const int rowPixels = 2 * width * kZoom;
    std::vector<uint32_t> pair(size_t(rowPixels) * size_t(height * kZoom));
    for (int y = 0; y < height * kZoom; ++y)
        for (int x = 0; x < 2 * width * kZoom; ++x) {
            const int column = x / kZoom;
            const KT_Context& source = column < width ? before : after;
            pair[size_t(y) * size_t(rowPixels) + size_t(x)]
                = getContextPixel(&source, column % width, y / kZoom);
        }
    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / "zarn-graphic-filters";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::string path = (folder / name).string();
    std::string error;
    if (ZarnPng::writeBgraWithAlpha(path, reinterpret_cast<const uint8_t*>(pair.data()), rowPixels,
            height * kZoom, rowPixels * 4, error))
        BOOST_TEST_MESSAGE("picture (before | after): " << path);
    else
        BOOST_TEST_MESSAGE("picture not written: " << error);
}

/** The closed form of one noise octave with the process's tables. */
double gfOctave(double x, double y)
{
    const auto curve = [](double f) { return f * f * (3.0 - 2.0 * f); };
    const double fx = x - std::floor(x);
    const double fy = y - std::floor(y);
    return (curve(fx) - fx + curve(fy) - fy) / std::sqrt(2.0);
}

BOOST_AUTO_TEST_SUITE(GraphicFilters)

// ---- making and properties --------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(filters_are_made_by_type_with_their_slots_and_construction_defaults)
{
    struct Case {
        const char* type;
        const char* namePrefix;
        const char* colourSlot;
        std::vector<std::string> properties;
    };
    const Case cases[] = {
        { "BumpFilter", "Bump ", nullptr, { "highLight", "shade" } },
        { "PNoise", "PNoise ", "NoiseGradient",
            { "Octaves", "Alpha", "Beta", "zoomX", "zoomY", "ParentBounds" } },
        { "Shadow", "Shadow ", "Highlight",
            { "angle", "distance", "blur", "alpha", "inside", "ParentBounds", "highLight", "shade",
                "depth", "softness" } },
        { "StandardFilter", "Standard Filter ", "Overlay",
            { "alpha", "brightness", "contrast", "gamma", "noise", "gauss", "hue", "saturation",
                "value", "Colour BlendMode" } },
    };
    FilterRig rig;
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.type)
        {
            std::unique_ptr<KT_ViewControl> control(rig.viewMan->createControl(c.type, nullptr));
            auto* filter = dynamic_cast<KT_GraphicFilter*>(control.get());
            BOOST_REQUIRE(filter != nullptr);
            BOOST_TEST(std::string(filter->getTypeName()->typeName) == c.type);
            BOOST_TEST(filter->getBounds().w == 128.f);
            BOOST_TEST(filter->getBounds().h == 32.f);
            BOOST_TEST(std::string(filter->getName()).rfind(c.namePrefix, 0) == 0);
            BOOST_TEST((filter->getFlags() & kObjFilter) != 0);
            BOOST_TEST(filter->getNumPorts() == 0);
            BOOST_TEST(KT_ControlLinks(*filter).getNumListenerPorts() == 0);
            BOOST_TEST(filter->getNumGraphicSlots() == 0);
            BOOST_TEST(filter->getNumColourSlots() == (c.colourSlot != nullptr ? 1 : 0));
            if (c.colourSlot != nullptr)
                BOOST_TEST(std::string(filter->getColourSlotName(0)) == c.colourSlot);

            // The filter's own descriptors follow the base's, in order, each default equal to
            // the value the constructor set (so an unwritten property reads back unchanged).
            std::vector<KT_PropertyDescriptor> base(kMaxPropertyDescriptors);
            KT_ViewControl plain(rig.viewMan.get(), kGfFilter);
            const int32_t baseCount = plain.getPropertyDescriptors(base.data());
            std::vector<KT_PropertyDescriptor> own(kMaxPropertyDescriptors);
            const int32_t count = filter->getPropertyDescriptors(own.data());
            BOOST_REQUIRE(count == baseCount + int32_t(c.properties.size()));
            for (size_t i = 0; i < c.properties.size(); ++i) {
                const KT_PropertyDescriptor& d = own[size_t(baseCount) + i];
                BOOST_TEST_CONTEXT(d.name)
                {
                    BOOST_TEST(std::string(d.name) == c.properties[i]);
                    if (d.type == kPropFloat)
                        BOOST_TEST(*static_cast<float*>(d.value) == d.defaultValue);
                    else if (d.type == kPropInt)
                        BOOST_TEST(*static_cast<int32_t*>(d.value) == int32_t(d.defaultValue));
                    else if (d.type == kPropBool)
                        BOOST_TEST(*static_cast<bool*>(d.value) == (d.defaultValue == 1.f));
                }
            }
            std::string lines;
            filter->appendPropertyLines(lines);
            BOOST_TEST(lines.find("PROPERTY") == std::string::npos, lines);
        }
    }
}

BOOST_AUTO_TEST_CASE(changed_properties_are_written_and_read_back_and_out_of_range_is_limited)
{
    struct Case {
        const char* type;
        const char* name;
        const char* value;
        /** As written back; null: limited to the construction value, so not written. */
        const char* written;
    };
    const Case cases[] = {
        { "BumpFilter", "shade", "2.5", "2.50" },
        { "PNoise", "Octaves", "3", "3" },
        { "PNoise", "ParentBounds", "NO", "NO" },
        { "Shadow", "angle", "135", "135.00" },
        { "Shadow", "inside", "YES", "YES" },
        { "Shadow", "softness", "7", "1.00" },
        { "StandardFilter", "Colour BlendMode", "multiply", "multiply" },
        { "StandardFilter", "gauss", "-4", nullptr },
        { "StandardFilter", "hue", "nan", nullptr },
    };
    FilterRig rig;
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.type << " " << c.name << " = " << c.value)
        {
            std::unique_ptr<KT_ViewControl> filter(rig.viewMan->createControl(c.type, nullptr));
            BOOST_REQUIRE(filter != nullptr);
            filter->setName("FilterA");
            filter->setProperty(c.name, 0, c.value);
            std::string lines;
            filter->appendPropertyLines(lines);
            const std::string expected = std::string("name='") + c.name + "' id='0' value='";
            const size_t at = lines.find(expected);
            if (c.written == nullptr) {
                BOOST_TEST(at == std::string::npos, lines);
                continue;
            }
            BOOST_REQUIRE(at != std::string::npos);
            const size_t start = at + expected.size();
            BOOST_TEST(lines.substr(start, lines.find('\'', start) - start) == c.written);

            std::unique_ptr<KT_ViewControl> copy(rig.viewMan->createControl(c.type, nullptr));
            copy->setName("FilterA");
            copy->setProperty(
                c.name, 0, lines.substr(start, lines.find('\'', start) - start).c_str());
            std::string again;
            copy->appendPropertyLines(again);
            BOOST_TEST(again == lines);
        }
    }
}

BOOST_AUTO_TEST_CASE(noise_and_shadow_cover_their_parent_with_parent_bounds_the_bump_itself)
{
    FilterRig rig;
    KT_GraphicFilter* noise = rig.add("PNoise");
    KT_GraphicFilter* shadow = rig.add("Shadow");
    KT_GraphicFilter* bump = rig.add("BumpFilter");
    const auto same = [](const KT_Rect& a, const KT_Rect& b) {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    };
    BOOST_TEST(same(noise->getEffectBounds(), kGfParent));
    BOOST_TEST(same(shadow->getEffectBounds(), kGfParent));
    BOOST_TEST(same(bump->getEffectBounds(), kGfFilter));
    noise->setProperty("ParentBounds", 0, "NO");
    shadow->setProperty("ParentBounds", 0, "NO");
    BOOST_TEST(same(noise->getEffectBounds(), kGfFilter));
    BOOST_TEST(same(shadow->getEffectBounds(), kGfFilter));
}

// ---- when and where a filter works ---------------------------------------------------------

BOOST_AUTO_TEST_CASE(a_filter_applies_only_when_shown_in_play_mode_and_touched_but_always_draws)
{
    // Each filter set up so that it visibly changes the disc picture when it applies.
    struct Setup {
        const char* name;
        std::function<KT_GraphicFilter*(FilterRig&)> make;
    };
    const Setup setups[] = {
        { "bump",
            [](FilterRig& rig) {
                return rig.adopt(
                    new DrawCounting<KT_View_BumpFilter>(rig.viewMan.get(), kGfFilter));
            } },
        { "noise",
            [](FilterRig& rig) {
                auto* filter = new DrawCounting<KT_View_PNoise>(rig.viewMan.get(), kGfFilter);
                filter->setProperty("ParentBounds", 0, "NO");
                return rig.adopt(filter);
            } },
        { "shadow",
            [](FilterRig& rig) {
                auto* filter = new DrawCounting<KT_View_Shadow>(rig.viewMan.get(), kGfFilter);
                return rig.adopt(filter);
            } },
        { "standard",
            [](FilterRig& rig) {
                auto* filter
                    = new DrawCounting<KT_View_StandardFilter>(rig.viewMan.get(), kGfFilter);
                filter->setProperty("brightness", 0, "0.3");
                return rig.adopt(filter);
            } },
    };
    enum class State { kPlay, kEdit, kHidden, kClipApart, kClipOnEdge };
    struct Case {
        const char* name;
        State state;
        bool applies;
    };
    const Case cases[] = {
        { "play mode", State::kPlay, true },
        { "edit mode", State::kEdit, false },
        { "hidden", State::kHidden, false },
        { "dirty rectangle apart", State::kClipApart, false },
        { "dirty rectangle on the edge", State::kClipOnEdge, true },
    };
    for (const Setup& setup : setups) {
        for (const Case& c : cases) {
            BOOST_TEST_CONTEXT(setup.name << ", " << c.name)
            {
                FilterRig rig;
                KT_GraphicFilter* filter = setup.make(rig);
                auto* counter = dynamic_cast<DrawCounter*>(filter);
                BOOST_REQUIRE(counter != nullptr);
                gfDisc(rig.offscreen(), 0x808080FFu);
                const std::vector<uint32_t> before = gfPixels(rig.offscreen());
                // A target of another size: shadow and standard filter take the offscreen one.
                KT_AGG_Context target(8, 8);
                KT_Rect clip = kGfParent;
                if (c.state == State::kEdit)
                    rig.parent->setEditFlag(true);
                if (c.state == State::kHidden)
                    filter->setControlFlags(filter->getControlFlags() | kCtlHidden);
                // Shadow and noise are gated by the parent, bump and standard by themselves:
                // a rectangle right of the parent misses all, one on its right edge touches
                // the parent; the filters themselves are moved onto that edge for the case.
                if (c.state == State::kClipApart)
                    clip = { kGfParent.x + kGfParent.w + 1.f, kGfParent.y, 5.f, 5.f };
                if (c.state == State::kClipOnEdge) {
                    clip = { kGfParent.x + kGfParent.w, kGfParent.y, 5.f, 5.f };
                    filter->moveBy(
                        kGfParent.x + kGfParent.w - (kGfFilter.x + kGfFilter.w), 0.f, false);
                }
                rig.draw(*filter, target, clip);
                const bool changed = gfPixels(rig.offscreen()) != before;
                BOOST_TEST(changed == c.applies);
                // The control itself is drawn whenever it is shown and touched.
                const bool drawn = c.state != State::kHidden && c.state != State::kClipApart;
                BOOST_TEST(counter->draws == (drawn ? 1 : 0));
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(shadow_and_standard_take_a_parent_sized_target_bump_and_noise_the_offscreen)
{
    struct Case {
        const char* type;
        int targetWidth;
        bool targetChanges;
        bool offscreenChanges;
    };
    const Case cases[] = {
        { "Shadow", 64, true, false },
        { "Shadow", 63, false, true },
        { "StandardFilter", 64, true, false },
        { "StandardFilter", 65, false, true },
        { "BumpFilter", 64, false, true },
        { "PNoise", 64, false, true },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.type << " on a target " << c.targetWidth << " wide")
        {
            FilterRig rig;
            KT_GraphicFilter* filter = rig.add(c.type);
            filter->setProperty("brightness", 0, "0.3");
            gfDisc(rig.offscreen(), 0x808080FFu);
            KT_AGG_Context target(c.targetWidth, 48);
            gfFrame(target);
            gfDisc(target, 0x808080FFu);
            const std::vector<uint32_t> offscreenBefore = gfPixels(rig.offscreen());
            const std::vector<uint32_t> targetBefore = gfPixels(target);
            rig.draw(*filter, target);
            BOOST_TEST((gfPixels(target) != targetBefore) == c.targetChanges);
            BOOST_TEST((gfPixels(rig.offscreen()) != offscreenBefore) == c.offscreenChanges);
        }
    }
}

BOOST_AUTO_TEST_CASE(filters_without_a_working_context_skip_their_work_and_say_so)
{
    struct Case {
        const char* type;
        OffscreenParent::Offscreen offscreen;
        const char* logged;
    };
    const Case cases[] = {
        { "BumpFilter", OffscreenParent::Offscreen::kWithoutPixels, "Bump on NULL" },
        { "PNoise", OffscreenParent::Offscreen::kWithoutPixels, "Perlin on NULL" },
        { "StandardFilter", OffscreenParent::Offscreen::kWithoutPixels, "Standard on NULL" },
        { "Shadow", OffscreenParent::Offscreen::kWithoutPixels,
            "KT_View_Shadow::paintShadow without OffScreenContext" },
        { "BumpFilter", OffscreenParent::Offscreen::kWithPixels, "finish bump" },
        { "PNoise", OffscreenParent::Offscreen::kWithPixels, "finish perlin" },
        { "StandardFilter", OffscreenParent::Offscreen::kWithPixels, "finish standard" },
        { "Shadow", OffscreenParent::Offscreen::kWithPixels, "done painting Shadow 64 48" },
    };
    ZarnTest::LogCountScope fresh;
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.type << ": " << c.logged)
        {
            FilterRig rig(c.offscreen);
            KT_GraphicFilter* filter = rig.add(c.type);
            KT_AGG_Context target(8, 8);
            ZarnTest::LogCapture log;
            rig.draw(*filter, target);
            BOOST_TEST(log.contains(c.logged), log.text());
            if (c.offscreen == OffscreenParent::Offscreen::kWithPixels) {
                const std::string name = std::string(c.type) == "BumpFilter" ? "bump"
                    : std::string(c.type) == "PNoise"                        ? "perlin"
                                                                             : "standard";
                if (std::string(c.type) != "Shadow")
                    BOOST_TEST(log.contains("start " + name));
            } else {
                BOOST_TEST(!log.contains("start "));
            }
        }
    }
    // No offscreen context at all: nothing happens, nothing is logged, the control still draws.
    FilterRig bare(OffscreenParent::Offscreen::kNone);
    auto* bump = bare.adopt(new DrawCounting<KT_View_BumpFilter>(bare.viewMan.get(), kGfFilter));
    auto* standard
        = bare.adopt(new DrawCounting<KT_View_StandardFilter>(bare.viewMan.get(), kGfFilter));
    KT_AGG_Context target(8, 8);
    ZarnTest::LogCapture log;
    bare.draw(*bump, target);
    bare.draw(*standard, target);
    BOOST_TEST(!log.contains("NULL"));
    BOOST_TEST(bump->draws == 1);
    BOOST_TEST(standard->draws == 1);
}

// ---- bump --------------------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(a_bump_on_a_flat_area_changes_nothing_inside_it)
{
    // The context's border falls off to nothing outside it, so the border changes (the filter
    // did work); in place, a changed pixel above or left of a neighbourhood reaches one step
    // further in where the border's alpha changed much (half transparent).
    struct Case {
        const char* name;
        uint32_t pixel;
        int margin;
        bool edgesChange;
    };
    const Case cases[] = {
        { "opaque grey", gfPixel(0x80, 0x80, 0x80, 0xFF), 2, true },
        { "opaque colour", gfPixel(0xE0, 0x40, 0x10, 0xFF), 2, true },
        { "half transparent", gfPixel(0x40, 0x80, 0xC0, 0x80), 3, true },
        { "transparent", 0u, 0, false },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            KT_AGG_Context context(24, 16);
            gfFill(context, c.pixel);
            KT_View_BumpFilter bump(nullptr, kGfFilter);
            bump.applyBump(context);
            int changedInside = 0;
            int changedEdge = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 24; ++x) {
                    const bool inside
                        = x >= c.margin && y >= c.margin && x < 24 - c.margin && y < 16 - c.margin;
                    if (getContextPixel(&context, x, y) != c.pixel)
                        ++(inside ? changedInside : changedEdge);
                }
            BOOST_TEST(changedInside == 0);
            BOOST_TEST((changedEdge > 0) == c.edgesChange);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_bump_on_a_disc_lights_the_upper_left_rim_and_darkens_the_lower_right)
{
    FilterRig rig;
    KT_GraphicFilter* bump = rig.add("BumpFilter");
    gfDisc(rig.offscreen(), 0x808080FFu);
    KT_AGG_Context before(64, 48);
    gfFrame(before);
    gfDisc(before, 0x808080FFu);
    KT_AGG_Context target(8, 8);
    rig.draw(*bump, target);
    gfWritePicture(before, rig.offscreen(), "bump-disc.png");

    int litSum = 0;
    int litDarker = 0;
    int litCount = 0;
    int shadedSum = 0;
    int shadedBrighter = 0;
    int shadedCount = 0;
    int centreChanged = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            const uint32_t was = getContextPixel(&before, x, y);
            const uint32_t now = getContextPixel(&rig.offscreen(), x, y);
            const GfPlace place = gfPlace(x, y);
            if (place.distance < 12.f) {
                centreChanged += was != now ? 1 : 0;
                continue;
            }
            // The rim: the outer band of the disc, where it is at least half covered.
            if ((was >> 24) < 128 || place.distance > 16.5f)
                continue;
            const int change = gfChannel(now, 2) - gfChannel(was, 2);
            if (place.upLeft > 0.87f) {
                ++litCount;
                litSum += change;
                litDarker += change < 0 ? 1 : 0;
            } else if (place.upLeft < -0.87f) {
                ++shadedCount;
                shadedSum += change;
                shadedBrighter += change > 0 ? 1 : 0;
            }
        }
    }
    BOOST_TEST_REQUIRE(litCount > 3);
    BOOST_TEST_REQUIRE(shadedCount > 3);
    BOOST_TEST(litSum > 10 * litCount / 4, "lit rim: " << litSum << " over " << litCount);
    BOOST_TEST(litDarker == 0);
    BOOST_TEST(shadedSum < -10 * shadedCount / 4, "shaded rim: " << shadedSum);
    BOOST_TEST(shadedBrighter == 0);
    BOOST_TEST(centreChanged == 0);
}

// ---- shadow ------------------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(shadow_highlight_and_shade_need_a_whole_strength_and_light_opposite_sides)
{
    struct Case {
        const char* name;
        const char* property;
        const char* value;
        /** +1 brighter on the upper left, -1 darker on the lower right, 0 unchanged. */
        int effect;
    };
    const Case cases[] = {
        { "highLight 0.5", "highLight", "0.5", 0 },
        { "highLight 1", "highLight", "1", 1 },
        { "highLight 2.9", "highLight", "2.9", 1 },
        { "shade 0.99", "shade", "0.99", 0 },
        { "shade 1", "shade", "1", -1 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            FilterRig rig;
            KT_GraphicFilter* shadow = rig.add("Shadow");
            shadow->setProperty("alpha", 0, "0");
            shadow->setProperty("depth", 0, "0.5");
            shadow->setProperty(c.property, 0, c.value);
            gfDisc(rig.offscreen(), 0x808080FFu);
            const std::vector<uint32_t> before = gfPixels(rig.offscreen());
            KT_AGG_Context target(8, 8);
            ZarnTest::LogCapture log;
            rig.draw(*shadow, target);
            const std::vector<uint32_t> after = gfPixels(rig.offscreen());
            // The highlight's mask is made even when its strength adds nothing.
            if (std::string(c.property) == "highLight")
                BOOST_TEST(log.contains("done painting Highlight 64 48"));

            int brighter = 0;
            int darker = 0;
            float upLeft = 0.f;
            for (size_t i = 0; i < before.size(); ++i) {
                const int change = gfChannel(after[i], 2) - gfChannel(before[i], 2);
                if (change == 0)
                    continue;
                ++(change > 0 ? brighter : darker);
                upLeft += gfPlace(int(i % 64), int(i / 64)).upLeft;
            }
            if (c.effect == 0) {
                BOOST_TEST((after == before));
            } else if (c.effect > 0) {
                BOOST_TEST(brighter > 10);
                BOOST_TEST(darker == 0);
                BOOST_TEST(upLeft / float(brighter) > 0.5f);
            } else {
                BOOST_TEST(darker > 10);
                BOOST_TEST(brighter == 0);
                BOOST_TEST(upLeft / float(darker) < -0.5f);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(the_drop_shadow_falls_beyond_the_lower_right_rim_and_keeps_colours)
{
    FilterRig rig;
    KT_GraphicFilter* shadow = rig.add("Shadow");
    gfDisc(rig.offscreen(), 0x808080FFu);
    const std::vector<uint32_t> before = gfPixels(rig.offscreen());
    KT_AGG_Context target(8, 8);
    ZarnTest::LogCapture log;
    rig.draw(*shadow, target);
    BOOST_TEST(log.contains("painting Shadow -2 -2"));
    const std::vector<uint32_t> after = gfPixels(rig.offscreen());
    int lowerRight = 0;
    int upperLeft = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        // Colour bytes are kept; only the coverage grows.
        BOOST_TEST_REQUIRE((after[i] & 0xFFFFFFu) == (before[i] & 0xFFFFFFu));
        BOOST_TEST_REQUIRE((after[i] >> 24) >= (before[i] >> 24));
        const GfPlace place = gfPlace(int(i % 64), int(i / 64));
        if (place.distance < 17.f || place.distance > 19.f)
            continue;
        if (place.upLeft < -0.87f)
            lowerRight += int(after[i] >> 24);
        else if (place.upLeft > 0.87f)
            upperLeft += int(after[i] >> 24);
    }
    BOOST_TEST(lowerRight > 2 * upperLeft, lowerRight << " against " << upperLeft);
}

BOOST_AUTO_TEST_CASE(shadow_masks_follow_the_painted_context_and_the_exclude_mask_stays_clear)
{
    KT_View_Shadow shadow(nullptr, kGfFilter);
    shadow.setProperty("highLight", 0, "1");
    shadow.setProperty("shade", 0, "1");
    shadow.setProperty("depth", 0, "0.7");
    struct Size {
        int width;
        int height;
    };
    // Growing, shrinking and growing again, through lines of one pixel.
    const Size sizes[]
        = { { 1, 1 }, { 20, 10 }, { 64, 48 }, { 1, 30 }, { 30, 1 }, { 100, 3 }, { 64, 48 } };
    for (const Size& size : sizes) {
        BOOST_TEST_CONTEXT(size.width << " x " << size.height)
        {
            KT_AGG_Context context(size.width, size.height);
            gfFill(context, gfPixel(0x80, 0x80, 0x80, 0xFF));
            context.getPixels()[0] = 0u;
            shadow.paintShadow(context, { 0.f, 0.f, float(size.width), float(size.height) });
            BOOST_TEST(shadow.getMaskWidth() == size.width);
            BOOST_TEST(shadow.getMaskHeight() == size.height);
            const uint8_t* exclude = shadow.getExcludeMask();
            BOOST_REQUIRE(exclude != nullptr);
            BOOST_TEST(std::all_of(exclude, exclude + size_t(size.width) * size_t(size.height),
                [](uint8_t b) { return b == 0; }));
        }
    }
    // A context shrunk in place (its stride follows the new width) is painted within its size.
    KT_AGG_Context context(40, 30);
    gfFill(context, gfPixel(0x80, 0x80, 0x80, 0xFF));
    shadow.paintShadow(context, { 0.f, 0.f, 40.f, 30.f });
    context.setSize(7, 5);
    shadow.paintShadow(context, { 0.f, 0.f, 7.f, 5.f });
    BOOST_TEST(shadow.getMaskWidth() == 7);
    BOOST_TEST(shadow.getMaskHeight() == 5);
}

// ---- standard filter ---------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(a_standard_filter_at_construction_values_changes_nothing_but_an_overlay)
{
    FilterRig rig;
    KT_GraphicFilter* standard = rig.add("StandardFilter");
    gfDisc(rig.offscreen(), 0x3070B0FFu);
    const std::vector<uint32_t> before = gfPixels(rig.offscreen());
    KT_AGG_Context target(8, 8);
    {
        ZarnTest::LogCapture log;
        rig.draw(*standard, target);
        BOOST_TEST(log.contains("start standard"));
        BOOST_TEST(log.contains("finish standard"));
        BOOST_TEST(!log.contains("useContext->originX"));
        BOOST_TEST((gfPixels(rig.offscreen()) == before));
    }
    auto* red = new KT_NamedColour(rig.viewMan.get(), "overlayRed", 0xFF0000FFu);
    rig.viewMan->addColour(red);
    standard->setColour(red, 0);
    const int paintBefore = int(rig.offscreen().getPaint()->getPacked());
    {
        ZarnTest::LogCapture log;
        rig.draw(*standard, target);
        BOOST_TEST(log.contains("useContext->originX -10"));
    }
    const std::vector<uint32_t> after = gfPixels(rig.offscreen());
    // The overlay covers the parent's bounds: every covered pixel of the disc turns redder; the
    // context's blend mode and paint are put back.
    int covered = 0;
    int redder = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        if ((before[i] >> 24) != 0xFFu)
            continue;
        ++covered;
        redder += gfChannel(after[i], 2) > gfChannel(before[i], 2) ? 1 : 0;
    }
    BOOST_TEST_REQUIRE(covered > 500);
    BOOST_TEST(redder == covered);
    BOOST_TEST(rig.offscreen().getBlendMode() == 1);
    BOOST_TEST(int(rig.offscreen().getPaint()->getPacked()) == paintBefore);
}

BOOST_AUTO_TEST_CASE(each_standard_setting_changes_the_picture_and_a_hue_turn_keeps_greys_grey)
{
    struct Case {
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        { "brightness", "0.2" },
        { "contrast", "-0.3" },
        { "gamma", "1.5" },
        { "noise", "0.8" },
        { "gauss", "3" },
        { "hue", "0.3" },
        { "saturation", "-0.5" },
        { "value", "-0.4" },
        { "alpha", "0.5" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name << " = " << c.value)
        {
            FilterRig rig;
            KT_GraphicFilter* standard = rig.add("StandardFilter");
            standard->setProperty(c.name, 0, c.value);
            gfDisc(rig.offscreen(), 0x3070B0FFu);
            const std::vector<uint32_t> before = gfPixels(rig.offscreen());
            KT_AGG_Context target(8, 8);
            rig.draw(*standard, target);
            BOOST_TEST((gfPixels(rig.offscreen()) != before));
        }
    }
    // A hue turn moves colours round the wheel but leaves saturation and value: a grey disc
    // stays grey and as bright, a blue one changes its hue only.
    for (const uint32_t rgba : { 0x808080FFu, 0x3070B0FFu }) {
        BOOST_TEST_CONTEXT(std::hex << rgba)
        {
            FilterRig rig;
            KT_GraphicFilter* standard = rig.add("StandardFilter");
            standard->setProperty("hue", 0, "0.5");
            gfDisc(rig.offscreen(), rgba);
            const std::vector<uint32_t> before = gfPixels(rig.offscreen());
            KT_AGG_Context target(8, 8);
            rig.draw(*standard, target);
            const std::vector<uint32_t> after = gfPixels(rig.offscreen());
            const uint32_t centreBefore = before[24 * 64 + 32];
            const uint32_t centreAfter = after[24 * 64 + 32];
            KT_Colour was;
            was.setFromPixel(centreBefore);
            was.computeHSV();
            KT_Colour now;
            now.setFromPixel(centreAfter);
            now.computeHSV();
            BOOST_TEST(std::fabs(now.getSaturation() - was.getSaturation()) < 0.02f);
            BOOST_TEST(std::fabs(now.getValue() - was.getValue()) < 0.02f);
            if (rgba == 0x808080FFu) {
                for (size_t i = 0; i < after.size(); ++i) {
                    BOOST_TEST_REQUIRE(gfChannel(after[i], 0) == gfChannel(after[i], 1));
                    BOOST_TEST_REQUIRE(gfChannel(after[i], 1) == gfChannel(after[i], 2));
                    BOOST_TEST_REQUIRE(
                        std::abs(gfChannel(after[i], 0) - gfChannel(before[i], 0)) <= 1);
                }
            } else {
                BOOST_TEST(std::fabs(std::fabs(now.getHue() - was.getHue()) - 180.f) < 2.f);
            }
        }
    }
}

// ---- noise ---------------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(noise_samples_over_the_longer_side_of_the_context)
{
    struct Case {
        int column;
        int row;
        int width;
        int height;
        float zoomX;
        float zoomY;
        float u;
        float v;
    };
    const Case cases[] = {
        { 0, 0, 200, 100, 1.f, 1.f, 0.f, 0.f },
        { 199, 99, 200, 100, 1.f, 1.f, 0.995f, 0.495f },
        { 99, 199, 100, 200, 1.f, 1.f, 0.495f, 0.995f },
        { 199, 99, 200, 100, 2.f, 0.5f, 1.99f, 0.2475f },
        { 5, 5, 200, 100, 0.f, 0.f, 0.f, 0.f },
        { 0, 0, 1, 1, 100.f, 100.f, 0.f, 0.f },
        { 3, 2, 0, 0, 1.f, 1.f, 0.f, 0.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.column << ", " << c.row << " of " << c.width << " x " << c.height)
        {
            const KT_Point at = KT_View_PNoise::noiseSamplePoint(
                c.column, c.row, c.width, c.height, c.zoomX, c.zoomY);
            BOOST_TEST(at.x == c.u, boost::test_tools::tolerance(1e-5f));
            BOOST_TEST(at.y == c.v, boost::test_tools::tolerance(1e-5f));
        }
    }
}

BOOST_AUTO_TEST_CASE(perlin_noise_follows_the_closed_form_of_its_fixed_tables)
{
    KT_Perlin::initPerlinTables();
    const float points[][2] = { { 0.f, 0.f }, { 0.25f, 0.75f }, { 0.995f, 0.495f },
        { 3.5f, 17.125f }, { 250.3f, 255.9f }, { 1000.7f, 0.1f } };
    for (const auto& p : points) {
        BOOST_TEST_CONTEXT(p[0] << ", " << p[1])
        {
            BOOST_TEST(KT_Perlin::noise2(p[0], p[1]) == gfOctave(p[0], p[1]),
                boost::test_tools::tolerance(1e-4));
            // Three octaves with alpha 2 and beta 2: each octave at twice the frequency and
            // half the weight.
            double sum = 0.0;
            for (int i = 0; i < 3; ++i)
                sum += gfOctave(p[0] * std::pow(2.0, i), p[1] * std::pow(2.0, i))
                    / std::pow(2.0, i);
            BOOST_TEST(KT_Perlin::perlinNoise2D(p[0], p[1], 2.f, 2.f, 3) == sum,
                boost::test_tools::tolerance(1e-3));
        }
    }
    // Weights that would be infinite (alpha 0) leave the higher octaves out; coordinates far
    // beyond the int range or not numbers still give a finite value.
    BOOST_TEST(KT_Perlin::perlinNoise2D(0.3f, 0.6f, 0.f, 2.f, 8) == KT_Perlin::noise2(0.3f, 0.6f));
    BOOST_TEST(std::isfinite(KT_Perlin::perlinNoise2D(0.7f, 0.2f, 9.f, 9.f, 9)));
    BOOST_TEST(std::isfinite(KT_Perlin::noise2(3.0e12f, -7.0e11f)));
    BOOST_TEST(std::isfinite(KT_Perlin::noise2(std::nanf(""), INFINITY)));
}

BOOST_AUTO_TEST_CASE(noise_painting_maps_the_field_between_its_extremes_keeping_alpha)
{
    // One octave over 20 x 10: the expected picture from the closed form at the sample points.
    FilterRig rig;
    auto* noise = dynamic_cast<KT_View_PNoise*>(rig.add("PNoise"));
    BOOST_REQUIRE(noise != nullptr);
    noise->setProperty("Octaves", 0, "1");
    noise->setProperty("zoomX", 0, "3");
    noise->setProperty("zoomY", 0, "2");
    const int width = 20;
    const int height = 10;
    std::vector<double> field;
    double largest = 0.0;
    double smallest = 1.0;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const KT_Point at
                = KT_View_PNoise::noiseSamplePoint(column, row, width, height, 3.f, 2.f);
            field.push_back(gfOctave(at.x, at.y));
            largest = std::max(largest, field.back());
            smallest = std::min(smallest, field.back());
        }
    BOOST_REQUIRE(largest > smallest);

    KT_AGG_Context grey(width, height);
    gfFill(grey, gfPixel(0x20, 0x90, 0xF0, 0xFF));
    grey.getPixels()[3] = gfPixel(0x20, 0x90, 0xF0, 0x80);
    noise->paintPerlinNoise(grey);
    // The gradient black to white gives the same picture through the colour path.
    auto* ramp = new KT_NamedColour(rig.viewMan.get(), "GRADIENT");
    auto* white = new KT_NamedColour(rig.viewMan.get(), "rampWhite", 0xFFFFFFFFu);
    white->setLocation(1.f);
    ramp->addElement(white);
    rig.viewMan->addColour(ramp);
    KT_AGG_Context ramped(width, height);
    gfFill(ramped, gfPixel(0x20, 0x90, 0xF0, 0xFF));
    noise->paintPerlinNoiseGradient(ramped, ramp->colour());

    int worst = 0;
    int worstRamp = 0;
    for (int i = 0; i < width * height; ++i) {
        const double t = (field[size_t(i)] - smallest) / (largest - smallest);
        const uint32_t p = getContextPixel(&grey, i % width, i / width);
        const uint32_t alpha = i == 3 ? 0x80u : 0xFFu;
        BOOST_TEST_REQUIRE((p >> 24) == alpha);
        const int expected = int(double(alpha) * t);
        for (int byte = 0; byte < 3; ++byte)
            worst = std::max(worst, std::abs(gfChannel(p, byte) - expected));
        const uint32_t q = getContextPixel(&ramped, i % width, i / width);
        for (int byte = 0; byte < 3; ++byte)
            worstRamp = std::max(worstRamp, std::abs(gfChannel(q, byte) - int(255.0 * t)));
        BOOST_TEST_REQUIRE((q >> 24) >= 0xFEu);
    }
    BOOST_TEST(worst <= 1);
    BOOST_TEST(worstRamp <= 2);
}

BOOST_AUTO_TEST_CASE(a_constant_noise_field_paints_every_pixel_at_the_start_of_the_range)
{
    // Zoom 0 samples one point everywhere: no span to divide by, so t = 0 for every pixel.
    FilterRig rig;
    KT_GraphicFilter* noise = rig.add("PNoise");
    noise->setProperty("zoomX", 0, "0");
    noise->setProperty("zoomY", 0, "0");
    gfFill(rig.offscreen(), gfPixel(0x20, 0x90, 0xF0, 0xC0));
    KT_AGG_Context target(8, 8);
    rig.draw(*noise, target);
    for (const uint32_t p : gfPixels(rig.offscreen()))
        BOOST_TEST_REQUIRE(p == 0xC0000000u);

    auto* blue = new KT_NamedColour(rig.viewMan.get(), "noiseBlue", 0x0000FFFFu);
    rig.viewMan->addColour(blue);
    noise->setColour(blue, 0);
    gfFill(rig.offscreen(), gfPixel(0x20, 0x90, 0xF0, 0xFF));
    rig.draw(*noise, target);
    for (const uint32_t p : gfPixels(rig.offscreen()))
        BOOST_TEST_REQUIRE(p == 0xFE0000FEu);
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace graphic_filters_tests
