// Surfaces and collapsible panes: the surface's slots, effect bounds and properties, a surface
// without a parent asking for its offscreen context, and a skin holding a "CollPane" and a
// "Surface" that reads back and writes the same bytes.

#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/Controls/Panes/KT_View_Surface.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <memory>
#include <string>

namespace view_surface_tests {

using ViewRig::RigAudioMan;
using ViewRig::RigView;
using ViewRig::RigViewMan;

constexpr uint32_t kSurfTestAllLayers = 0xFFFFFFFFu;

/** An editor over an empty instrument, with the built-in types. */
struct SurfaceRig {
    SurfaceRig()
    {
        viewMan = std::make_unique<RigViewMan>(&view);
        view.initializeConnections(viewMan.get());
        viewMan->registerBuiltIns();
    }
    ~SurfaceRig()
    {
        owned.clear();
        viewMan->shutdown();
        view.releaseConnections();
    }
    SurfaceRig(const SurfaceRig&) = delete;
    SurfaceRig& operator=(const SurfaceRig&) = delete;

    template <typename T> T* make(const char* type, const KT_Rect& bounds)
    {
        auto* control = dynamic_cast<T*>(viewMan->createControl(type, &bounds));
        BOOST_REQUIRE(control != nullptr);
        return control;
    }

    RigAudioMan audio;
    RigView view { audio };
    std::unique_ptr<RigViewMan> viewMan;
    std::vector<std::unique_ptr<KT_ViewControl>> owned;
};

std::string surfAllLines(KT_ViewControl& control)
{
    std::string out;
    control.appendControlLines(out);
    control.appendPropertyLines(out);
    return out;
}

BOOST_AUTO_TEST_SUITE(view_surface)

BOOST_AUTO_TEST_CASE(a_surface_has_one_graphic_slot_no_port_and_covers_its_parent)
{
    SurfaceRig rig;
    auto* pane = rig.make<KT_View_Pane>("Pane", { 10.f, 20.f, 200.f, 100.f });
    rig.owned.emplace_back(pane);
    auto* surface = rig.make<KT_View_Surface>("Surface", { 30.f, 40.f, 32.f, 32.f });
    BOOST_TEST(std::string(surface->getTypeName()->typeName) == "Surface");
    BOOST_TEST(surface->getNumPorts() == 0);
    BOOST_TEST(surface->getNumColourSlots() == 0);
    BOOST_REQUIRE(surface->getNumGraphicSlots() == 1);
    BOOST_TEST(std::string(surface->getGraphicSlotName(0)) == "SurfaceBackground");
    BOOST_TEST((surface->getFlags() & kObjSurface) != 0);
    BOOST_TEST(std::string(surface->getName()).rfind("Surface ", 0) == 0);
    // Alone it covers itself; inside a pane, the pane.
    const KT_Rect alone = surface->getEffectBounds();
    BOOST_TEST(alone.x == 30.f);
    BOOST_TEST(alone.w == 32.f);
    pane->addChildControl(surface, kSurfTestAllLayers, false);
    const KT_Rect inside = surface->getEffectBounds();
    BOOST_TEST(inside.x == 10.f);
    BOOST_TEST(inside.y == 20.f);
    BOOST_TEST(inside.w == 200.f);
    BOOST_TEST(inside.h == 100.f);
    BOOST_TEST(!surface->isValueControl());
}

BOOST_AUTO_TEST_CASE(surface_properties_are_written_only_when_changed_and_read_back)
{
    struct Case {
        const char* name;
        const char* value;
        int32_t compositing;
        int32_t blendMode;
        bool keepCached;
    };
    const Case cases[] = {
        { "compositing", "offscreen buffer", 1, 0, true },
        { "compositing", "live drawing", 2, 0, true },
        { "BlendMode", "multiply", 0, 2, true },
        { "BlendMode", "erase", 0, 12, true },
        { "keepOffscreenCached", "no", 0, 0, false },
    };
    SurfaceRig rig;
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name << " = " << c.value)
        {
            auto* surface = rig.make<KT_View_Surface>("Surface", { 0.f, 0.f, 32.f, 32.f });
            rig.owned.emplace_back(surface);
            surface->setName("SurfA");
            const std::string plain = surfAllLines(*surface);
            BOOST_TEST(plain.find(std::string("name='") + c.name + "'") == std::string::npos);
            surface->setProperty(c.name, 0, c.value);
            BOOST_TEST(surface->getCompositing() == c.compositing);
            BOOST_TEST(surface->getBlendMode() == c.blendMode);
            BOOST_TEST(surface->keepsOffscreenCached() == c.keepCached);
            const std::string lines = surfAllLines(*surface);
            BOOST_TEST(ZarnTest::countOf(lines, std::string("name='") + c.name + "'") == 1u);

            auto* copy = rig.make<KT_View_Surface>("Surface", { 0.f, 0.f, 32.f, 32.f });
            rig.owned.emplace_back(copy);
            copy->setName("SurfA");
            const std::string head = "PROPERTY control='SurfA' name='";
            for (size_t at = lines.find(head); at != std::string::npos; at = lines.find(head, at + 1)) {
                const size_t nameEnd = lines.find('\'', at + head.size());
                const std::string name = lines.substr(at + head.size(), nameEnd - at - head.size());
                const size_t valueStart = lines.find("value='", nameEnd) + 7;
                const std::string value
                    = lines.substr(valueStart, lines.find('\'', valueStart) - valueStart);
                copy->setProperty(name.c_str(), 0, value.c_str());
            }
            BOOST_TEST(copy->getCompositing() == c.compositing);
            BOOST_TEST(copy->getBlendMode() == c.blendMode);
            BOOST_TEST(copy->keepsOffscreenCached() == c.keepCached);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_surface_without_parent_logs_and_makes_no_context)
{
    SurfaceRig rig;
    auto* surface = rig.make<KT_View_Surface>("Surface", { 0.f, 0.f, 32.f, 32.f });
    rig.owned.emplace_back(surface);
    ZarnTest::LogCapture log;
    surface->addOffScreenContext();
    BOOST_TEST(log.contains("KT_View_Surface::addOffScreenContext() with parent NULL"));
    BOOST_TEST(surface->getOffscreenContext() == nullptr);
}

BOOST_AUTO_TEST_CASE(a_coll_pane_is_a_collapsible_pane_and_its_copies_too)
{
    SurfaceRig rig;
    auto* parent = rig.make<KT_View_Pane>("Pane", { 0.f, 0.f, 300.f, 300.f });
    rig.owned.emplace_back(parent);
    auto* pane = rig.make<KT_View_Pane>("CollPane", { 0.f, 100.f, 300.f, 200.f });
    parent->addChildControl(pane, kSurfTestAllLayers, false);
    BOOST_TEST(std::string(pane->getTypeName()->typeName) == "CollPane");
    BOOST_TEST(pane->getBounds().w == 300.f);
    BOOST_TEST(pane->isCollapsible());
    KT_Rect defaults { 0.f, 0.f, 0.f, 0.f };
    auto* sized = dynamic_cast<KT_View_Pane*>(rig.viewMan->createControl("CollPane", nullptr));
    BOOST_REQUIRE(sized != nullptr);
    rig.owned.emplace_back(sized);
    defaults = sized->getBounds();
    BOOST_TEST(defaults.w == 200.f);
    BOOST_TEST(defaults.h == 200.f);
    // A layer named "-" collapses it: the parent loses its height once.
    pane->setLayerName(0, "-");
    BOOST_TEST(pane->isCollapsed());
    BOOST_TEST(parent->getBounds().h == 100.f);
    auto* copy = dynamic_cast<KT_View_Pane*>(pane->clone(false, parent, 0.f, 0.f));
    BOOST_REQUIRE(copy != nullptr);
    BOOST_TEST(copy->isCollapsible());
    BOOST_TEST(std::string(copy->getTypeName()->typeName) == "CollPane");
}

BOOST_AUTO_TEST_CASE(a_skin_with_a_coll_pane_and_surfaces_reads_back_and_writes_the_same)
{
    const char* skin = R"(
CONTROL type='Pane' name='SfPage' bounds='0 0 300 200' parent='root'
CONTROL type='CollPane' name='SfFold' bounds='10 10 200 120' parent='SfPage'
PROPERTY control='SfFold' name='layer' id='0' value='Open'
PROPERTY control='SfFold' name='layer' id='1' value='-'
CONTROL type='Surface' name='SfBlend' bounds='20 20 32 32' parent='SfFold'
PROPERTY control='SfBlend' name='BlendMode' id='0' value='screen'
CONTROL type='Label' name='SfText' bounds='20 60 60 12' parent='SfFold'
CONTROL type='Surface' name='SfBuffer' bounds='60 20 32 32' parent='SfFold'
PROPERTY control='SfBuffer' name='compositing' id='0' value='offscreen buffer'
PROPERTY control='SfBuffer' name='keepOffscreenCached' id='0' value='no'
)";
    std::string first;
    std::string second;
    {
        SurfaceRig rig;
        rig.viewMan->clearControls();
        rig.viewMan->skin().parseScriptText(skin, 1, nullptr);
        KT_ViewControl* root = rig.viewMan->getRootControl();
        auto* fold = dynamic_cast<KT_View_Pane*>(findControlByName(root, "SfFold"));
        auto* blend = dynamic_cast<KT_View_Surface*>(findControlByName(root, "SfBlend"));
        auto* buffer = dynamic_cast<KT_View_Surface*>(findControlByName(root, "SfBuffer"));
        BOOST_REQUIRE(fold != nullptr);
        BOOST_REQUIRE(blend != nullptr);
        BOOST_REQUIRE(buffer != nullptr);
        BOOST_TEST(fold->isCollapsible());
        BOOST_TEST(fold->getNumLayers() == 2);
        BOOST_TEST(blend->getBlendMode() == 3);
        BOOST_TEST(buffer->getCompositing() == 1);
        BOOST_TEST(!buffer->keepsOffscreenCached());
        BOOST_TEST(blend->getParentControl() == fold);
        first = rig.viewMan->skin().writeSetupWithResources();
    }
    for (const char* line : { "CONTROL type='CollPane' name='SfFold'",
             "CONTROL type='Surface' name='SfBlend'",
             "\nPROPERTY control='SfBlend' name='BlendMode' id='0' value='screen'",
             "\nPROPERTY control='SfBuffer' name='compositing' id='0' value='offscreen buffer'" })
        BOOST_TEST(ZarnTest::countOf(first, line) == 1u, line);
    {
        SurfaceRig rig;
        rig.viewMan->clearControls();
        rig.viewMan->skin().parseScriptText(first.c_str(), 1, nullptr);
        second = rig.viewMan->skin().writeSetupWithResources();
    }
    BOOST_TEST(second == first);
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace view_surface_tests
