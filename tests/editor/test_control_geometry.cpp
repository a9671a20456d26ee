// The control base's share of the editor's drawing and editing: which controls a redraw reaches
// and in which order, the edit-mode frames and handles, the lock and MIDI-learn marks, showing
// and hiding by layer, moves, resizes and scales of subtrees (and along the selection), the
// bounds a control shows, and the searches for the control under a point or in a rectangle.

#include "KT_Editor/Control/Companions/KT_ControlLinks.h"
#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Control/Companions/KT_ControlEditing.h"
#include "KT_Editor/Control/Companions/KT_ControlSearch.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "tests/editor/ViewInterfaceRig.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ViewRig::RigAudioMan;
using ViewRig::RigView;
using ViewRig::RigViewMan;

constexpr uint32_t kGeoAllLayers = 0xFFFFFFFFu;

std::string geoRectText(const KT_Rect& r)
{
    std::ostringstream out;
    out << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}";
    return out.str();
}

bool geoSame(const KT_Rect& a, const KT_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

/** A control that says when it is drawn; optionally a container, round, or a light. */
class Geo_Box : public KT_ViewControl {
public:
    Geo_Box(KT_ViewMan* viewMan, const char* name, const KT_Rect& bounds,
        std::vector<std::string>* drawn = nullptr, bool container = false, int32_t objectFlags = 0)
        : KT_ViewControl(viewMan, bounds)
        , mDrawn(drawn)
    {
        setupSlots(objectFlags, 1, nullptr, false);
        setName(name);
        mIsContainer = container;
    }
    void draw(KT_Context& context) override
    {
        if (mDrawn != nullptr)
            mDrawn->push_back(getName());
    }
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override
    {
        if (code == kMsgPrototypeResized) {
            const float* d = static_cast<const float*>(pointer);
            resizeMessages.push_back({ d[0], d[1], d[2], d[3] });
        }
        KT_ViewControl::receiveMessage(sender, code, argument, pointer);
    }
    bool isRound() const override { return round; }
    void boundsChanged() override { ++boundsChanges; }

    bool round = false;
    int boundsChanges = 0;
    std::vector<KT_Rect> resizeMessages;

private:
    std::vector<std::string>* mDrawn;
};

/** A view manager whose dirty rectangles a test can clear (there is no window to draw them). */
class Geo_ViewMan : public KT_ViewMan {
public:
    using KT_ViewMan::KT_ViewMan;
    void clearDirty()
    {
        for (KT_Rect& r : mDirtyRects)
            r = {};
        mHasDirty = false;
    }
};

/** A view manager without instance, with a shown root of 400 x 300. */
struct Geo_Editor {
    Geo_Editor()
    {
        root = new Geo_Box(&viewMan, "root", { 0.f, 0.f, 400.f, 300.f }, &drawn, true);
        viewMan.addControl(root, nullptr);
        root->setLayerVisible(true, kGeoAllLayers, false);
    }
    ~Geo_Editor() { viewMan.shutdown(); }
    Geo_Box* add(KT_ViewControl* parent, const char* name, const KT_Rect& bounds,
        bool container = false, uint32_t layers = kGeoAllLayers, int32_t objectFlags = 0)
    {
        auto* box = new Geo_Box(&viewMan, name, bounds, &drawn, container, objectFlags);
        parent->addChildControl(box, layers, false);
        return box;
    }
    /** The dirty rectangles, cleared. */
    std::vector<KT_Rect> takeDirty()
    {
        std::vector<KT_Rect> rects;
        for (int32_t i = 0; i < KT_ViewMan::kDirtySlots; ++i) {
            const KT_Rect& r = viewMan.getDirtyRect(i);
            if (r.w * r.h >= 1.f)
                rects.push_back(r);
        }
        viewMan.clearDirty();
        return rects;
    }

    Geo_ViewMan viewMan { nullptr };
    std::vector<std::string> drawn;
    Geo_Box* root = nullptr;
};

const char* geoName(const KT_ViewControl* control)
{
    return control != nullptr ? control->getName() : "none";
}

/** Records what is drawn and in which colour (0xRRGGBBAA). */
class Geo_RecordingContext : public KT_Context {
public:
    struct Op {
        std::string kind;
        KT_Rect rect;
        uint32_t colour;
        std::string text;
    };
    bool isValid() const override { return true; }
    void fillRect(const KT_Rect& r) override { ops.push_back({ "fillRect", r, colour(), "" }); }
    void frameRect(const KT_Rect& r, float width) override
    {
        ops.push_back({ "frameRect", r, colour(), "" });
    }
    void fillCircle(const KT_Point& c, float radius) override
    {
        ops.push_back({ "fillCircle", { c.x, c.y, radius, radius }, colour(), "" });
    }
    void frameCircle(const KT_Point& c, float radius, float width) override
    {
        ops.push_back({ "frameCircle", { c.x, c.y, radius, radius }, colour(), "" });
    }
    void drawText(const char* text, const KT_Rect& r, int alignment, int flags) override
    {
        ops.push_back({ "drawText", r, colour(), text });
    }
    uint32_t colour() const { return getPaint() != nullptr ? getPaint()->getPacked() : 0; }
    std::vector<Op> ops;
};

/** A graphic that records where it is asked to draw. */
class Geo_Graphic : public KT_Graphic {
public:
    Geo_Graphic(KT_ViewMan* viewMan, float width, float height)
        : KT_Graphic(viewMan, 0)
    {
        setName("Lock");
        setWidth(width);
        setHeight(height);
    }
    void draw(KT_Context* context, const KT_Rect& rect, float value, float rotation, float opacity,
        KT_Colour* colourA, KT_Colour* colourB) override
    {
        drawnAt.push_back(rect);
    }
    std::vector<KT_Rect> drawnAt;
};

/** An instance with one module of three parameters, and an editor over it. */
struct Geo_Instance {
    Geo_Instance()
    {
        // A product of its own, so that no other test's preference records are seen.
        KT_PluginInfo info;
        std::memset(info.productName, 0, sizeof info.productName);
        std::strncpy(info.productName, "GeoControls", sizeof info.productName - 1);
        viewMan.setPluginInfo(info);
        module = audio.addModule("VCF1", "Filter");
        cutoff = audio.add(module, "Cut", "Cutoff", KT_PARAM_CONTINUOUS, 0, 127, 64);
        fixed = audio.add(module, "Fix", "Fixed", KT_PARAM_CONTINUOUS, 1, 1, 1);
        view.initializeConnections(&viewMan);
        root = new Geo_Box(&viewMan, "root", { 0.f, 0.f, 400.f, 300.f }, nullptr, true);
        viewMan.addControl(root, nullptr);
        root->setLayerVisible(true, kGeoAllLayers, false);
    }
    ~Geo_Instance() { viewMan.shutdown(); }
    ParameterInfo* record(int32_t parameter)
    {
        return const_cast<ParameterInfo*>(view.getParameterInfo(parameter, false));
    }

    RigAudioMan audio;
    RigView view { audio };
    RigViewMan viewMan { &view };
    int32_t module = 0, cutoff = 0, fixed = 0;
    Geo_Box* root = nullptr;
};

} // namespace

BOOST_AUTO_TEST_SUITE(ControlGeometry)

BOOST_AUTO_TEST_CASE(the_control_under_a_point_is_the_topmost_shown_one)
{
    struct Case {
        const char* name;
        bool editMode;
        KT_Point point;
        const char* expected;
    };
    // a and b overlap (b later, so on top); c is a container whose child d reaches outside it;
    // e carries the hidden flag though it is shown.
    const Case cases[] = {
        { "overlap: the later one", false, { 45.f, 45.f }, "b" },
        { "only the earlier one", false, { 15.f, 15.f }, "a" },
        { "right edge of a is inside", false, { 60.f, 20.f }, "a" },
        { "bottom edge of b is inside", false, { 80.f, 90.f }, "b" },
        { "just past the right edge", false, { 90.01f, 50.f }, "root" },
        { "child inside its container", false, { 140.f, 140.f }, "d" },
        { "child outside its container, play", false, { 165.f, 165.f }, "root" },
        { "child outside its container, edit", true, { 165.f, 165.f }, "d" },
        { "the container itself", false, { 105.f, 105.f }, "c" },
        { "hidden flag: the one below", false, { 255.f, 255.f }, "a2" },
        { "outside the root", false, { 401.f, 10.f }, "none" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            Geo_Editor editor;
            editor.add(editor.root, "a", { 10.f, 10.f, 50.f, 50.f });
            editor.add(editor.root, "b", { 40.f, 40.f, 50.f, 50.f });
            KT_ViewControl* container
                = editor.add(editor.root, "c", { 100.f, 100.f, 50.f, 50.f }, true);
            editor.add(container, "d", { 130.f, 130.f, 40.f, 40.f });
            editor.add(editor.root, "a2", { 250.f, 250.f, 20.f, 20.f });
            KT_ViewControl* hidden = editor.add(editor.root, "e", { 250.f, 250.f, 20.f, 20.f });
            hidden->setControlFlags(hidden->getControlFlags() | kCtlHidden);
            editor.root->setEditFlag(c.editMode);
            BOOST_TEST(hidden->isVisible(false));
            BOOST_TEST(!hidden->isVisible());
            const KT_ViewControl* hit = editor.root->getControlInPoint(c.point, false, nullptr);
            BOOST_TEST(std::string(geoName(hit)) == c.expected);
        }
    }
}

BOOST_AUTO_TEST_CASE(hiding_the_upper_control_on_its_layer_uncovers_the_lower)
{
    Geo_Editor editor;
    KT_ViewControl* a = editor.add(editor.root, "a", { 10.f, 10.f, 50.f, 50.f });
    KT_ViewControl* b = editor.add(editor.root, "b", { 40.f, 40.f, 50.f, 50.f }, false, 0x2);
    const KT_Point overlap { 45.f, 45.f };
    BOOST_TEST(editor.root->getControlInPoint(overlap, false, nullptr) == b);
    // A layer b is not on leaves it alone.
    b->setLayerVisible(false, 0x4, false);
    BOOST_TEST(editor.root->getControlInPoint(overlap, false, nullptr) == b);
    b->setLayerVisible(false, 0x2, false);
    BOOST_TEST(!b->isVisible());
    BOOST_TEST(editor.root->getControlInPoint(overlap, false, nullptr) == a);
    // b lies below nothing that is shown; a lies below b once b shows again.
    b->setLayerVisible(true, 0x2, false);
    BOOST_TEST(KT_ControlSearch(*b).getControlBelow(overlap) == a);
    BOOST_TEST(KT_ControlSearch(*a).getControlBelow(overlap) == nullptr);
    a->setLayerVisible(false, kGeoAllLayers, false);
    BOOST_TEST(KT_ControlSearch(*b).getControlBelow(overlap) == nullptr);
}

BOOST_AUTO_TEST_CASE(priority_controls_win_over_the_plain_ones_they_overlap)
{
    struct Case {
        const char* name;
        // Sibling order (later lies on top), priorities, and the order of registration.
        std::vector<std::string> order;
        std::vector<int32_t> priorities;
        std::vector<std::string> registered;
        const char* expected;
    };
    const Case cases[] = {
        { "a wire below a plain control", { "wire", "plain" }, { 1, 0 }, { "wire" }, "wire" },
        { "a wire above a plain control", { "plain", "wire" }, { 0, 1 }, { "wire" }, "wire" },
        { "the higher priority, below", { "high", "low" }, { 2, 1 }, { "low", "high" }, "high" },
        { "the higher priority, above", { "low", "high" }, { 1, 2 }, { "low", "high" }, "high" },
        { "equal: later in the list wins", { "wire1", "wire2" }, { 1, 1 }, { "wire1", "wire2" },
            "wire2" },
        { "equal: later in the list wins though below", { "wire1", "wire2" }, { 1, 1 },
            { "wire2", "wire1" }, "wire1" },
        { "plain ones: the later", { "plain1", "plain2" }, { 0, 0 }, {}, "plain2" },
        // Two wires under a plain control: the one the wires hand on is the later listed.
        { "equal wires below a plain one", { "wire1", "wire2", "plain" }, { 1, 1, 0 },
            { "wire1", "wire2" }, "wire2" },
        { "equal wires below a plain one, listed the other way", { "wire1", "wire2", "plain" },
            { 1, 1, 0 }, { "wire2", "wire1" }, "wire1" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            Geo_Editor editor;
            std::vector<KT_ViewControl*> made;
            for (size_t i = 0; i < c.order.size(); ++i) {
                KT_ViewControl* control
                    = editor.add(editor.root, c.order[i].c_str(), { 10.f, 10.f, 100.f, 100.f });
                control->setPriority(c.priorities[i]);
                made.push_back(control);
            }
            for (const std::string& name : c.registered)
                editor.viewMan.registerPriorityControl(
                    findControlByName(editor.root, name.c_str()), true, 0);
            // In play mode (in edit mode every control can be picked).
            editor.root->setEditFlag(false);
            const KT_ViewControl* hit
                = editor.root->getControlInPoint({ 50.f, 50.f }, false, nullptr);
            BOOST_TEST(std::string(geoName(hit)) == c.expected);
            for (KT_ViewControl* control : made)
                editor.viewMan.unregisterPriorityControl(control);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_redraw_reaches_what_is_shown_and_meets_the_clip)
{
    struct Case {
        const char* name;
        bool editMode;
        KT_Rect clip;
        std::vector<std::string> expected;
    };
    // c is a container at 100..150 whose child d reaches to 170; e has the hidden flag; f lies
    // beside the root's children, touching the clip only on its edge.
    const Case cases[] = {
        { "everything", false, { 0.f, 0.f, 400.f, 300.f }, { "root", "c", "d", "f" } },
        { "outside the container, play: clipped away", false, { 155.f, 155.f, 10.f, 10.f },
            { "root" } },
        { "outside the container, edit: drawn", true, { 155.f, 155.f, 10.f, 10.f },
            { "root", "d" } },
        { "an edge touching counts", false, { 200.f, 200.f, 10.f, 10.f }, { "root", "f" } },
        { "the hidden one never", true, { 250.f, 250.f, 5.f, 5.f }, { "root" } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            Geo_Editor editor;
            KT_ViewControl* container
                = editor.add(editor.root, "c", { 100.f, 100.f, 50.f, 50.f }, true);
            editor.add(container, "d", { 130.f, 130.f, 40.f, 40.f });
            KT_ViewControl* hidden = editor.add(editor.root, "e", { 240.f, 240.f, 30.f, 30.f });
            hidden->setControlFlags(hidden->getControlFlags() | kCtlHidden);
            editor.add(editor.root, "f", { 180.f, 180.f, 20.f, 20.f });
            editor.root->setEditFlag(c.editMode);
            Geo_RecordingContext context;
            editor.drawn.clear();
            editor.root->drawTree(context, c.clip, true, false, false);
            BOOST_TEST(editor.drawn == c.expected, boost::test_tools::per_element());
        }
    }
}

BOOST_AUTO_TEST_CASE(content_and_overlays_are_drawn_on_request_and_drawAll_takes_everything)
{
    Geo_Editor editor;
    KT_ViewControl* a = editor.add(editor.root, "a", { 10.f, 10.f, 20.f, 20.f });
    KT_ViewControl* hidden = editor.add(editor.root, "h", { 50.f, 10.f, 20.f, 20.f });
    hidden->setLayerVisible(false, kGeoAllLayers, false);
    editor.add(a, "a-child", { 12.f, 12.f, 4.f, 4.f });

    // Overlays alone: frames for the four shown controls in edit mode, nothing drawn inside.
    Geo_RecordingContext overlays;
    editor.root->drawTree(overlays, { 0.f, 0.f, 400.f, 300.f }, false, true, false);
    BOOST_TEST(editor.drawn.empty());
    int frames = 0;
    for (const auto& op : overlays.ops)
        frames += op.kind == "frameRect" ? 1 : 0;
    BOOST_TEST(frames == 3);

    // drawAll asks no question: the hidden control too, in tree order.
    editor.drawn.clear();
    Geo_RecordingContext context;
    editor.root->drawAll(context, false);
    const std::vector<std::string> all { "root", "a", "a-child", "h" };
    BOOST_TEST(editor.drawn == all, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(edit_frames_take_the_colour_of_the_kind_and_the_selection)
{
    struct Case {
        const char* name;
        int32_t objectFlags;
        uint32_t controlFlags;
        uint32_t frame;
    };
    const Case cases[] = {
        { "plain", 0, 0, 0x8080FF40 },
        { "plain selected", 0, kCtlSelected, 0xFF0000FF },
        { "plain in a selection", 0, kCtlInSelection, 0x8080FFA0 },
        { "plain both", 0, kCtlSelected | kCtlInSelection, 0xFF0000A0 },
        { "surface", kObjSurface, 0, 0x80FFFF40 },
        { "filter selected", kObjFilter, kCtlSelected, 0x00FFFFFF },
        { "surface in a selection", kObjSurface, kCtlInSelection, 0x8080FFA0 },
        { "filter both", kObjFilter, kCtlSelected | kCtlInSelection, 0x00FFFFA0 },
        { "light", kObjLight, 0, 0x80FF8040 },
        { "light selected", kObjLight, kCtlSelected, 0x00FF00FF },
        { "light in a selection", kObjLight, kCtlInSelection, 0x80FF80A0 },
        { "light both", kObjLight, kCtlSelected | kCtlInSelection, 0x00FF00A0 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            Geo_Editor editor;
            KT_ViewControl* box = editor.add(editor.root, "box", { 10.f, 20.f, 40.f, 30.f }, false,
                kGeoAllLayers, c.objectFlags);
            box->setControlFlags(box->getControlFlags() | c.controlFlags);
            Geo_RecordingContext context;
            box->drawEditOverlay(context);
            BOOST_REQUIRE(!context.ops.empty());
            BOOST_TEST(context.ops[0].kind == "frameRect");
            BOOST_TEST(geoSame(context.ops[0].rect, { 10.5f, 20.5f, 39.f, 29.f }),
                geoRectText(context.ops[0].rect));
            BOOST_TEST(context.ops[0].colour == c.frame);
            // Surfaces, filters and lights have no look of their own: their name shows.
            bool named = false;
            for (const auto& op : context.ops)
                named = named || (op.kind == "drawText" && op.text == "box");
            BOOST_TEST(named == (c.objectFlags != 0));
        }
    }
}

BOOST_AUTO_TEST_CASE(a_selected_resizable_control_shows_eight_handles_in_its_pixels)
{
    struct Case {
        const char* name;
        uint32_t flags;
        bool liveScale;
        bool handles;
    };
    const Case cases[] = {
        { "selected", kCtlSelected, true, true },
        { "selected, live scale off", kCtlSelected, false, false },
        { "selected, not resizable", kCtlSelected | kCtlNoResize, true, false },
        { "selected, locked", kCtlSelected | kCtlLocked, true, false },
        { "selected, no lock item", kCtlSelected | kCtlNoLockItem, true, false },
        { "selected inside a selected container", kCtlSelected | kCtlInSelection, true, false },
        { "not selected", 0, true, false },
    };
    // The box 10, 10, 40 x 30: the handles' centres lie 2 inside each corner and edge middle.
    const int centres[8][2] = { { 12, 12 }, { 30, 12 }, { 47, 12 }, { 12, 25 }, { 47, 25 },
        { 12, 37 }, { 30, 37 }, { 47, 37 } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            Geo_Editor editor;
            editor.viewMan.setLiveScale(c.liveScale);
            KT_ViewControl* box = editor.add(editor.root, "box", { 10.f, 10.f, 40.f, 30.f });
            box->setControlFlags(box->getControlFlags() | c.flags);
            KT_AGG_Context context(64, 48);
            context.clear();
            context.beginDraw();
            box->drawEditOverlay(context);
            // The frame shows in every case: the left column half way down.
            BOOST_TEST((getContextPixel(&context, 10, 25) >> 24) != 0u);
            for (const auto& centre : centres) {
                const uint32_t pixel = getContextPixel(&context, centre[0], centre[1]);
                BOOST_TEST(((pixel >> 24) != 0u) == c.handles,
                    "handle at " << centre[0] << ", " << centre[1]);
            }
            // Nothing beyond the bounds.
            for (int x = 0; x < 64; ++x)
                for (int y = 0; y < 48; ++y)
                    if (x < 10 || x >= 50 || y < 10 || y >= 40)
                        BOOST_TEST_REQUIRE(getContextPixel(&context, x, y) == 0u);
        }
    }
}

BOOST_AUTO_TEST_CASE(mark_shapes_are_rectangles_or_discs_inside_the_bounds)
{
    Geo_Editor editor;
    auto* box = editor.add(editor.root, "box", { 10.f, 20.f, 40.f, 30.f });
    const KT_Colour frame(0x11223344u);
    const KT_Colour fill(0x55667788u);
    struct Case {
        const char* name;
        bool round;
        bool fill;
        const KT_Colour* frameColour;
        const KT_Colour* fillColour;
        std::vector<std::string> kinds;
        std::vector<uint32_t> colours;
    };
    const Case cases[] = {
        { "outline in the current colour", false, false, nullptr, nullptr, { "frameRect" },
            { 0xABCDEFFFu } },
        { "filled and framed", false, true, &frame, &fill, { "fillRect", "frameRect" },
            { 0x55667788u, 0x11223344u } },
        { "disc outline", true, false, &frame, &fill, { "frameCircle" }, { 0x11223344u } },
        { "disc filled", true, true, &frame, &fill, { "fillCircle", "frameCircle" },
            { 0x55667788u, 0x11223344u } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            box->round = c.round;
            Geo_RecordingContext context;
            context.setColour(0xABCDEFFFu);
            box->drawMarkShape(context, c.fill, c.frameColour, c.fillColour);
            BOOST_REQUIRE(context.ops.size() == c.kinds.size());
            for (size_t i = 0; i < c.kinds.size(); ++i) {
                BOOST_TEST(context.ops[i].kind == c.kinds[i]);
                BOOST_TEST(context.ops[i].colour == c.colours[i]);
                if (c.round) {
                    // Centred in {11, 21, 38, 28}, radius 28 / 2 - 1.
                    BOOST_TEST(geoSame(context.ops[i].rect, { 30.f, 35.f, 13.f, 13.f }),
                        geoRectText(context.ops[i].rect));
                } else {
                    BOOST_TEST(geoSame(context.ops[i].rect, { 11.f, 21.f, 38.f, 28.f }),
                        geoRectText(context.ops[i].rect));
                }
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(a_locked_parameter_shows_the_lock_graphic_fitted_or_the_word)
{
    struct Case {
        const char* name;
        float graphicW, graphicH;
        KT_Rect expected;
    };
    // The control is 40 x 30 at 100, 50: the graphic is shrunk to fit (never grown), centred
    // across and standing on the bottom edge.
    const Case cases[] = {
        { "small: its own size", 10.f, 8.f, { 115.f, 72.f, 10.f, 8.f } },
        { "too wide: fitted across", 80.f, 20.f, { 100.f, 70.f, 40.f, 10.f } },
        { "too tall: fitted down", 30.f, 60.f, { 112.5f, 50.f, 15.f, 30.f } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            Geo_Instance instance;
            auto* lock = new Geo_Graphic(&instance.viewMan, c.graphicW, c.graphicH);
            instance.viewMan.graphics().add(lock);
            auto* box = new Geo_Box(&instance.viewMan, "box", { 100.f, 50.f, 40.f, 30.f });
            instance.root->addChildControl(box, kGeoAllLayers, false);
            BOOST_REQUIRE(box->connectParameterPort(0, instance.record(instance.cutoff)));
            Geo_RecordingContext context;
            box->drawLockMark(context);
            BOOST_TEST(lock->drawnAt.empty());
            instance.record(instance.cutoff)->flags |= KT_PF_Locked;
            box->drawLockMark(context);
            BOOST_REQUIRE(lock->drawnAt.size() == 1u);
            BOOST_TEST(geoSame(lock->drawnAt[0], c.expected), geoRectText(lock->drawnAt[0]));
            BOOST_TEST(lock->getUseCount() >= 1);
            // A hidden control shows no mark.
            box->setLayerVisible(false, kGeoAllLayers, false);
            box->drawLockMark(context);
            BOOST_TEST(lock->drawnAt.size() == 1u);
        }
    }
    // Without the graphic: the word, in orange.
    Geo_Instance instance;
    auto* box = new Geo_Box(&instance.viewMan, "box", { 100.f, 50.f, 40.f, 30.f });
    instance.root->addChildControl(box, kGeoAllLayers, false);
    BOOST_REQUIRE(box->connectParameterPort(0, instance.record(instance.cutoff)));
    instance.record(instance.cutoff)->flags |= KT_PF_Locked;
    Geo_RecordingContext context;
    box->drawLockMark(context);
    BOOST_REQUIRE(context.ops.size() == 1u);
    BOOST_TEST(context.ops[0].text == "locked");
    BOOST_TEST(context.ops[0].colour == 0xFF8800FFu);
    BOOST_TEST(context.getFontSize() != 10.f);
}

BOOST_AUTO_TEST_CASE(the_midi_learn_mark_tells_assigned_and_picked_apart)
{
    class Query : public KT_ViewControl::MidiLearnQuery {
    public:
        bool isAssigned(int32_t parameter) const override { return assigned.count(parameter) != 0; }
        bool isPicked(int32_t parameter) const override { return picked.count(parameter) != 0; }
        std::set<int32_t> assigned, picked;
    };
    struct Case {
        const char* name;
        bool learnable; // bound to the cutoff, else to the fixed value (minimum = maximum)
        bool assigned;
        bool picked;
        std::vector<std::string> kinds;
        std::vector<uint32_t> colours;
    };
    const uint32_t set = 0x00FF00FFu, unset = 0x808080FFu, select = 0xFF0000FFu;
    const Case cases[] = {
        { "nothing learnable", false, true, true, {}, {} },
        { "learnable, free", true, false, false, { "frameRect" }, { unset } },
        { "assigned", true, true, false, { "fillRect", "frameRect" }, { set, unset } },
        { "picked", true, false, true, { "frameRect" }, { select } },
        { "assigned and picked", true, true, true, { "fillRect", "frameRect" }, { set, select } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            Geo_Instance instance;
            instance.viewMan.addColour(new KT_NamedColour(&instance.viewMan, "CC set", set));
            instance.viewMan.addColour(new KT_NamedColour(&instance.viewMan, "CC unset", unset));
            instance.viewMan.addColour(new KT_NamedColour(&instance.viewMan, "CC select", select));
            auto* box = new Geo_Box(&instance.viewMan, "box", { 10.f, 10.f, 30.f, 30.f });
            instance.root->addChildControl(box, kGeoAllLayers, false);
            const int32_t parameter = c.learnable ? instance.cutoff : instance.fixed;
            BOOST_REQUIRE(box->connectParameterPort(0, instance.record(parameter)));
            Query query;
            if (c.assigned)
                query.assigned.insert(parameter);
            if (c.picked)
                query.picked.insert(parameter);
            Geo_RecordingContext context;
            box->drawMidiLearnOverlay(context, query);
            BOOST_REQUIRE(context.ops.size() == c.kinds.size());
            for (size_t i = 0; i < c.kinds.size(); ++i) {
                BOOST_TEST(context.ops[i].kind == c.kinds[i]);
                BOOST_TEST(context.ops[i].colour == c.colours[i]);
            }
        }
    }
    // What may be learnt.
    struct Learnable {
        int32_t type;
        int32_t flags;
        float min, max;
        bool expected;
    };
    const Learnable kinds[]
        = { { KT_PARAM_CONTINUOUS, 0, 0.f, 1.f, true }, { KT_PARAM_DISCRETE, 0, 0.f, 3.f, true },
              { KT_PARAM_METER, 0, 0.f, 1.f, false }, { 4, 0, 0.f, 1.f, false },
              { 5, 0, -1.f, 9.f, false }, { KT_PARAM_CONTINUOUS, KT_PF_NoKeyStep, 0.f, 1.f, false },
              { KT_PARAM_CONTINUOUS, KT_PF_NotLearnable, 0.f, 1.f, false },
              { KT_PARAM_CONTINUOUS, KT_PF_Hidden, 0.f, 1.f, false },
              { KT_PARAM_CONTINUOUS, KT_PF_Locked, 0.f, 1.f, true },
              { KT_PARAM_CONTINUOUS, 0, 2.f, 2.f, false } };
    for (const Learnable& k : kinds) {
        ParameterInfo record;
        record.type = k.type;
        record.flags = k.flags;
        record.minValue = k.min;
        record.maxValue = k.max;
        BOOST_TEST(KT_ControlMenus::isMidiLearnable(record) == k.expected,
            "type " << k.type << " flags " << k.flags);
    }
}

BOOST_AUTO_TEST_CASE(the_focus_mark_shows_in_play_mode_with_keyboard_control)
{
    Geo_Instance instance;
    auto* box = new Geo_Box(&instance.viewMan, "box", { 10.f, 10.f, 30.f, 30.f });
    instance.root->addChildControl(box, kGeoAllLayers, false);
    BOOST_REQUIRE(box->connectParameterPort(0, instance.record(instance.cutoff)));
    box->setEditFlag(false);
    instance.viewMan.eventRouter().setFocusControl(box);
    Geo_RecordingContext context;

    // Keyboard control is off until the preference says "YES".
    instance.viewMan.setPreference("AllViews", "KeyControl", "NO", 0, 0, false);
    box->drawEditOverlay(context);
    BOOST_TEST(context.ops.empty());
    BOOST_TEST(!box->isFocusMarkShown());

    instance.viewMan.setPreference("AllViews", "KeyControl", "YES", 0, 0, false);
    BOOST_TEST(box->isKeyboardControllable());
    box->drawEditOverlay(context);
    BOOST_REQUIRE(context.ops.size() == 1u);
    BOOST_TEST(context.ops[0].kind == "frameRect");
    BOOST_TEST(context.ops[0].colour == 0xFF800080u);
    BOOST_TEST(box->isFocusMarkShown());

    // Not for a parameter closed to keys, nor for another control than the focus.
    instance.record(instance.cutoff)->flags |= KT_PF_NoKeyStep;
    BOOST_TEST(!box->isKeyboardControllable());
    instance.record(instance.cutoff)->flags &= ~KT_PF_NoKeyStep;
    instance.viewMan.eventRouter().setFocusControl(instance.root);
    context.ops.clear();
    box->drawEditOverlay(context);
    BOOST_TEST(context.ops.empty());
}

BOOST_AUTO_TEST_CASE(layers_show_and_hide_subtrees_and_siblings)
{
    Geo_Editor editor;
    KT_ViewControl* a = editor.add(editor.root, "a", { 10.f, 10.f, 50.f, 50.f }, false, 0x1);
    KT_ViewControl* child = editor.add(a, "child", { 12.f, 12.f, 8.f, 8.f }, false, 0x8);
    KT_ViewControl* b = editor.add(editor.root, "b", { 100.f, 10.f, 50.f, 50.f }, false, 0x2);
    KT_ViewControl* c = editor.add(editor.root, "c", { 200.f, 10.f, 50.f, 50.f }, false, 0x1);
    editor.takeDirty();

    // Hiding layer 1 with the siblings: a (with its child, on every layer) and c; b stays.
    a->setControlFlags(a->getControlFlags() | kCtlSelected);
    a->setLayerVisible(false, 0x1, true);
    BOOST_TEST(!a->isVisible());
    BOOST_TEST(!child->isVisible());
    BOOST_TEST(b->isVisible());
    BOOST_TEST(!c->isVisible());
    BOOST_TEST((a->getControlFlags() & kCtlSelected) == 0u);
    // The areas that went repaint (in edit mode the subtree's box).
    const std::vector<KT_Rect> dirty = editor.takeDirty();
    bool aDirty = false, cDirty = false;
    for (const KT_Rect& r : dirty) {
        aDirty = aDirty || (r.x <= 10.f && r.x + r.w >= 60.f);
        cDirty = cDirty || (r.x <= 200.f && r.x + r.w >= 250.f);
    }
    BOOST_TEST(aDirty);
    BOOST_TEST(cDirty);

    // Without siblings only a comes back, its child with it.
    a->setLayerVisible(true, 0x1, false);
    BOOST_TEST(a->isVisible());
    BOOST_TEST(child->isVisible());
    BOOST_TEST(!c->isVisible());

    // A hidden control asks for nothing when it repaints.
    editor.takeDirty();
    c->redrawSelf();
    BOOST_TEST(editor.takeDirty().empty());
}

BOOST_AUTO_TEST_CASE(a_play_mode_control_repaints_only_what_shows)
{
    Geo_Editor editor;
    KT_ViewControl* container = editor.add(editor.root, "c", { 100.f, 100.f, 50.f, 50.f }, true);
    KT_ViewControl* outside = editor.add(container, "out", { 200.f, 200.f, 20.f, 20.f });
    KT_ViewControl* inside = editor.add(container, "in", { 140.f, 140.f, 20.f, 20.f });
    editor.root->setEditFlag(false);
    editor.takeDirty();
    outside->redrawSelf();
    BOOST_TEST(editor.takeDirty().empty());
    inside->redrawSelf();
    const std::vector<KT_Rect> dirty = editor.takeDirty();
    BOOST_REQUIRE(dirty.size() == 1u);
    BOOST_TEST(geoSame(dirty[0], { 140.f, 140.f, 10.f, 10.f }), geoRectText(dirty[0]));
}

BOOST_AUTO_TEST_CASE(visible_bounds_are_cut_to_a_container_and_edit_bounds_hold_the_subtree)
{
    struct Case {
        const char* name;
        bool container;
        bool editMode;
        KT_Rect child;
        KT_Rect expected;
    };
    // The parent lies at 100, 100, 50 x 50.
    const Case cases[] = {
        { "wholly outside a container: empty at the origin", true, false,
            { 200.f, 210.f, 20.f, 20.f }, { 200.f, 210.f, 0.f, 0.f } },
        { "partly outside: cut", true, false, { 140.f, 90.f, 20.f, 20.f },
            { 140.f, 100.f, 10.f, 10.f } },
        { "inside: its bounds", true, false, { 110.f, 110.f, 20.f, 20.f },
            { 110.f, 110.f, 20.f, 20.f } },
        { "outside a plain parent: not cut", false, false, { 200.f, 210.f, 20.f, 20.f },
            { 200.f, 210.f, 20.f, 20.f } },
        { "edit mode: its edit bounds", true, true, { 200.f, 210.f, 20.f, 20.f },
            { 200.f, 210.f, 25.f, 25.f } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            Geo_Editor editor;
            KT_ViewControl* parent
                = editor.add(editor.root, "parent", { 100.f, 100.f, 50.f, 50.f }, c.container);
            KT_ViewControl* child = editor.add(parent, "child", c.child);
            // A grandchild reaching 5 beyond the child's far corner.
            editor.add(child, "grandchild", { c.child.x + 15.f, c.child.y + 15.f, 10.f, 10.f });
            editor.root->setEditFlag(c.editMode);
            const KT_Rect visible = child->getVisibleBounds();
            BOOST_TEST(geoSame(visible, c.expected), geoRectText(visible));
        }
    }
    // Edit bounds: the control and its subtree; accumulated over the later siblings.
    Geo_Editor editor;
    KT_ViewControl* a = editor.add(editor.root, "a", { 10.f, 10.f, 20.f, 20.f });
    editor.add(a, "a-child", { 25.f, 40.f, 10.f, 10.f });
    editor.add(editor.root, "b", { 100.f, 0.f, 10.f, 10.f });
    KT_Rect box;
    KT_ControlEditing::getEditBounds(*a, box, false);
    BOOST_TEST(geoSame(box, { 10.f, 10.f, 25.f, 40.f }), geoRectText(box));
    box = { 10.f, 10.f, 1.f, 1.f };
    KT_ControlEditing::getEditBounds(*a, box, true);
    BOOST_TEST(geoSame(box, { 10.f, 0.f, 100.f, 50.f }), geoRectText(box));
    // Out of edit mode the subtree does not count.
    a->setEditFlag(false);
    KT_ControlEditing::getEditBounds(*a, box, false);
    BOOST_TEST(geoSame(box, { 10.f, 10.f, 20.f, 20.f }), geoRectText(box));
    // The root has no parent: its bounds.
    editor.root->setEditFlag(false);
    BOOST_TEST(geoSame(editor.root->getVisibleBounds(), { 0.f, 0.f, 400.f, 300.f }));
}

BOOST_AUTO_TEST_CASE(resizes_pull_the_edges_and_keep_a_least_size)
{
    struct Case {
        const char* name;
        KT_Rect start;
        float left, top, right, bottom;
        KT_Rect expected;
    };
    const Case cases[] = {
        { "left out by 10", { 50.f, 50.f, 4.f, 20.f }, 10.f, 0.f, 0.f, 0.f,
            { 40.f, 50.f, 14.f, 20.f } },
        { "left in below the least width", { 50.f, 50.f, 12.f, 20.f }, -10.f, 0.f, 0.f, 0.f,
            { 60.f, 50.f, 6.f, 20.f } },
        { "top in below the least height", { 50.f, 50.f, 20.f, 10.f }, 0.f, -8.f, 0.f, 0.f,
            { 50.f, 58.f, 20.f, 6.f } },
        { "right and bottom out", { 50.f, 50.f, 20.f, 10.f }, 0.f, 0.f, 5.f, 7.f,
            { 50.f, 50.f, 25.f, 17.f } },
        { "right in past zero", { 50.f, 50.f, 20.f, 10.f }, 0.f, 0.f, -30.f, 0.f,
            { 50.f, 50.f, 6.f, 10.f } },
        { "all four", { 50.f, 50.f, 20.f, 20.f }, 1.f, 2.f, 3.f, 4.f, { 49.f, 48.f, 24.f, 26.f } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            Geo_Editor editor;
            auto* box = editor.add(editor.root, "box", c.start);
            KT_ViewControl* child = editor.add(box, "child", { c.start.x, c.start.y, 3.f, 3.f });
            box->resizeBy(c.left, c.top, c.right, c.bottom);
            BOOST_TEST(geoSame(box->getBounds(), c.expected), geoRectText(box->getBounds()));
            BOOST_TEST(geoSame(child->getBounds(), { c.start.x, c.start.y, 3.f, 3.f }));
            BOOST_TEST(box->boundsChanges == 1);
        }
    }
}

BOOST_AUTO_TEST_CASE(copies_follow_their_prototype_resizes_while_history_is_on)
{
    for (const bool history : { true, false }) {
        BOOST_TEST_CONTEXT("construction history " << history)
        {
            Geo_Editor editor;
            editor.viewMan.setConstructionHistory(history);
            auto* prototype = editor.add(editor.root, "proto", { 10.f, 10.f, 20.f, 20.f });
            auto* copy = editor.add(editor.root, "copy", { 100.f, 10.f, 20.f, 20.f });
            auto* selectedCopy = editor.add(editor.root, "selcopy", { 200.f, 10.f, 20.f, 20.f });
            auto* stranger = editor.add(editor.root, "stranger", { 300.f, 10.f, 20.f, 20.f });
            KT_ControlLinks(*copy).setPrototype(prototype);
            KT_ControlLinks(*selectedCopy).setPrototype(prototype);
            selectedCopy->setControlFlags(selectedCopy->getControlFlags() | kCtlSelected);
            prototype->resizeBy(2.f, 0.f, 3.f, 4.f);
            BOOST_TEST(geoSame(prototype->getBounds(), { 8.f, 10.f, 25.f, 24.f }));
            // The prototype tells everyone, and so does the copy that followed (its own copies
            // would follow it in turn).
            BOOST_TEST(stranger->resizeMessages.size() == (history ? 2u : 0u));
            for (const KT_Rect& deltas : stranger->resizeMessages)
                BOOST_TEST(geoSame(deltas, { 2.f, 0.f, 3.f, 4.f }));
            const KT_Rect followed = history ? KT_Rect { 98.f, 10.f, 25.f, 24.f }
                                             : KT_Rect { 100.f, 10.f, 20.f, 20.f };
            BOOST_TEST(geoSame(copy->getBounds(), followed), geoRectText(copy->getBounds()));
            BOOST_TEST(geoSame(selectedCopy->getBounds(), { 200.f, 10.f, 20.f, 20.f }));
            BOOST_TEST(geoSame(stranger->getBounds(), { 300.f, 10.f, 20.f, 20.f }));
        }
    }
}

BOOST_AUTO_TEST_CASE(a_scaled_pane_takes_its_layout_along)
{
    Geo_Editor editor;
    auto* pane = editor.add(editor.root, "pane", { 0.f, 0.f, 100.f, 50.f }, true);
    KT_ViewControl* child = editor.add(pane, "child", { 10.f, 10.f, 20.f, 20.f });
    KT_ViewControl* grandchild = editor.add(child, "grandchild", { 15.f, 15.f, 4.f, 4.f });
    KT_ViewControl* sibling = editor.add(editor.root, "sibling", { 150.f, 0.f, 10.f, 10.f });
    KT_ControlEditing(*pane).scaleBy(2.f, 2.f, false);
    BOOST_TEST(geoSame(pane->getBounds(), { 0.f, 0.f, 200.f, 100.f }));
    BOOST_TEST(
        geoSame(child->getBounds(), { 20.f, 20.f, 40.f, 40.f }), geoRectText(child->getBounds()));
    BOOST_TEST(geoSame(grandchild->getBounds(), { 30.f, 30.f, 8.f, 8.f }),
        geoRectText(grandchild->getBounds()));
    BOOST_TEST(geoSame(sibling->getBounds(), { 150.f, 0.f, 10.f, 10.f }));
    // With its siblings, about each one's own origin; in x only.
    KT_ControlEditing(*pane).scaleBy(0.5f, 1.f, true);
    BOOST_TEST(geoSame(pane->getBounds(), { 0.f, 0.f, 100.f, 100.f }));
    BOOST_TEST(
        geoSame(child->getBounds(), { 10.f, 20.f, 20.f, 40.f }), geoRectText(child->getBounds()));
    BOOST_TEST(geoSame(sibling->getBounds(), { 150.f, 0.f, 5.f, 10.f }));
}

BOOST_AUTO_TEST_CASE(edits_run_down_the_selection_chain_from_a_selected_control)
{
    Geo_Editor editor;
    auto* a = editor.add(editor.root, "a", { 0.f, 0.f, 20.f, 20.f });
    auto* b = editor.add(editor.root, "b", { 50.f, 0.f, 20.f, 20.f });
    auto* c = editor.add(editor.root, "c", { 100.f, 0.f, 20.f, 20.f });
    auto* d = editor.add(editor.root, "d", { 150.f, 0.f, 20.f, 20.f });
    // a -> b -> c -> d, d back to a (a loop ends where it started); c is not selected, so the
    // chain stops after it.
    KT_ControlEditing(*a).setNextSelected(b);
    KT_ControlEditing(*b).setNextSelected(c);
    KT_ControlEditing(*c).setNextSelected(d);
    KT_ControlEditing(*d).setNextSelected(a);
    for (KT_ViewControl* control : { a, b })
        control->setControlFlags(control->getControlFlags() | kCtlSelected);

    a->moveBy(5.f, 1.f, false, true);
    BOOST_TEST(a->getBounds().x == 5.f);
    BOOST_TEST(b->getBounds().x == 55.f);
    BOOST_TEST(c->getBounds().x == 105.f);
    BOOST_TEST(d->getBounds().x == 150.f);
    // Without the selection only the control moves.
    a->moveTo({ 0.f, 0.f });
    BOOST_TEST(b->getBounds().x == 55.f);
    // From a control that is not selected nothing follows.
    c->resizeBy(0.f, 0.f, 10.f, 0.f, true);
    BOOST_TEST(d->getBounds().w == 20.f);
    b->resizeBy(0.f, 0.f, 10.f, 0.f, true);
    BOOST_TEST(b->getBounds().w == 30.f);
    BOOST_TEST(c->getBounds().w == 40.f);
    // Aligning: each control of the chain against the same rectangle (inside left, top).
    const KT_Rect frame { 300.f, 200.f, 80.f, 80.f };
    KT_ControlEditing(*a).alignBounds(frame, 2 * 6 + 2, true);
    BOOST_TEST(geoSame(a->getBounds(), { 300.f, 200.f, 20.f, 20.f }), geoRectText(a->getBounds()));
    BOOST_TEST(geoSame(b->getBounds(), { 300.f, 200.f, 30.f, 20.f }), geoRectText(b->getBounds()));
    BOOST_TEST(geoSame(c->getBounds(), { 300.f, 200.f, 40.f, 20.f }), geoRectText(c->getBounds()));

    // The visitor sees the whole chain once, the loop not twice.
    class Names : public KT_ControlEditing::Visitor {
    public:
        void visit(KT_ViewControl& control) override { seen += control.getName(); }
        std::string seen;
    };
    Names names;
    KT_ControlEditing(*a).visit(names);
    BOOST_TEST(names.seen == "abcd");
}

BOOST_AUTO_TEST_CASE(moves_carry_the_subtree_and_the_siblings_when_asked)
{
    Geo_Editor editor;
    auto* a = editor.add(editor.root, "a", { 10.f, 10.f, 20.f, 20.f });
    KT_ViewControl* inner = editor.add(a, "inner", { 12.f, 12.f, 4.f, 4.f });
    KT_ViewControl* b = editor.add(editor.root, "b", { 40.f, 10.f, 20.f, 20.f });
    a->moveBy(3.f, 4.f, true);
    BOOST_TEST(geoSame(a->getBounds(), { 13.f, 14.f, 20.f, 20.f }));
    BOOST_TEST(geoSame(inner->getBounds(), { 15.f, 16.f, 4.f, 4.f }));
    BOOST_TEST(geoSame(b->getBounds(), { 43.f, 14.f, 20.f, 20.f }));
    BOOST_TEST(a->boundsChanges == 1);
    a->moveTo({ 0.f, 0.f });
    BOOST_TEST(geoSame(inner->getBounds(), { 2.f, 2.f, 4.f, 4.f }));
    BOOST_TEST(geoSame(b->getBounds(), { 43.f, 14.f, 20.f, 20.f }));
}

BOOST_AUTO_TEST_CASE(searches_by_rectangle_by_type_and_up_to_the_rack)
{
    Geo_Editor editor;
    editor.viewMan.registerBuiltIns();
    const KT_Rect rackBounds { 10.f, 10.f, 200.f, 200.f };
    KT_ViewControl* rack = editor.viewMan.createControl("Rack", &rackBounds);
    BOOST_REQUIRE(rack != nullptr);
    editor.root->addChildControl(rack, kGeoAllLayers, false);
    const KT_Rect paneBounds { 20.f, 20.f, 100.f, 100.f };
    KT_ViewControl* pane = editor.viewMan.createControl("Pane", &paneBounds);
    rack->addChildControl(pane, kGeoAllLayers, false);
    const KT_Rect knobBounds { 30.f, 30.f, 28.f, 28.f };
    KT_ViewControl* knob = editor.viewMan.createControl("Knob", &knobBounds);
    pane->addChildControl(knob, kGeoAllLayers, false);
    const KT_Rect otherBounds { 300.f, 30.f, 28.f, 28.f };
    KT_ViewControl* other = editor.viewMan.createControl("Knob", &otherBounds);
    editor.root->addChildControl(other, kGeoAllLayers, false);

    BOOST_TEST(KT_ControlSearch(*knob).findParentRack() == rack);
    BOOST_TEST(KT_ControlSearch(*pane).findParentRack() == rack);
    // The search stops at a parent without type record (the root here).
    BOOST_TEST(KT_ControlSearch(*other).findParentRack() == nullptr);
    BOOST_TEST(KT_ControlSearch(*rack).findParentRack() == nullptr);

    std::vector<KT_ViewControl*> knobs;
    KT_ControlSearch(*editor.root).findControlsByType("Knob", knobs);
    BOOST_TEST(
        knobs == (std::vector<KT_ViewControl*> { knob, other }), boost::test_tools::per_element());
    std::vector<KT_ViewControl*> racks;
    KT_ControlSearch(*pane).findControlsByType("Rack", racks);
    BOOST_TEST(racks.empty());

    // The rectangle search goes down to the deepest control that meets it, edges counting.
    struct Case {
        KT_Rect rect;
        KT_ViewControl* expected;
    };
    const Case cases[] = {
        { { 40.f, 40.f, 2.f, 2.f }, knob },
        { { 58.f, 58.f, 1.f, 1.f }, knob },
        { { 100.f, 100.f, 5.f, 5.f }, pane },
        { { 150.f, 150.f, 5.f, 5.f }, rack },
        { { 310.f, 40.f, 5.f, 5.f }, other },
        { { 250.f, 250.f, 5.f, 5.f }, editor.root },
        { { 500.f, 500.f, 5.f, 5.f }, nullptr },
    };
    for (const Case& c : cases)
        BOOST_TEST(KT_ControlEditing(*editor.root).getControlInRect(c.rect, false) == c.expected,
            geoRectText(c.rect) << " found "
                                << geoName(KT_ControlEditing(*editor.root).getControlInRect(c.rect, false)));
    // A hidden control is passed over.
    knob->setLayerVisible(false, kGeoAllLayers, false);
    BOOST_TEST(KT_ControlEditing(*editor.root).getControlInRect({ 40.f, 40.f, 2.f, 2.f }, false) == pane);
}

BOOST_AUTO_TEST_SUITE_END()
