// The graphics scene: where each item of the bound list draws its graphic, the background alone
// for an empty or missing list, and items with a graphic id outside the slots skipped (logged
// once) while the others still draw.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Controls/Graphs/KT_View_GraphicsScene.h"
#include "KantilFrame/Base/KT_Types.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace graphics_scene_tests {

/** A graphic of a given size that records where and how it is drawn. */
class SceneGraphic : public KT_Graphic {
public:
    SceneGraphic(float width, float height)
        : KT_Graphic(nullptr, 0)
    {
        setWidth(width);
        setHeight(height);
    }
    void draw(KT_Context* context, const KT_Rect& rect, float value, float rotation, float opacity,
        KT_Colour* colourA, KT_Colour* colourB) override
    {
        drawn.push_back({ rect, opacity });
    }
    struct Draw {
        KT_Rect rect;
        float opacity;
    };
    std::vector<Draw> drawn;
};

/** A scene bound to a data parameter whose value is `list`. */
struct SceneRig {
    SceneRig()
    {
        KT_PluginInfo info;
        std::memset(info.productName, 0, sizeof info.productName);
        std::strncpy(info.productName, "SceneTests", sizeof info.productName - 1);
        viewMan.setPluginInfo(info);
        const int32_t module = audio.addModule("Scene", "Scene");
        parameter = audio.add(module, "Items", "Items", KT_PARAM_COMPLEX_DATA, 0.f, 16.f, 0.f);
        audio.records[parameter] = &list;
        view.initializeConnections(&viewMan);
        scene = std::make_unique<KT_View_GraphicsPlotter>(
            &viewMan, KT_Rect { 0.f, 0.f, 100.f, 103.f });
        BOOST_REQUIRE(scene->connectParameterPort(0, view.getParameterInfo(parameter, false)));
    }
    ~SceneRig()
    {
        scene.reset();
        viewMan.shutdown();
    }
    SceneRig(const SceneRig&) = delete;
    SceneRig& operator=(const SceneRig&) = delete;

    void setItems(const std::vector<KT_GraphicsPlotterItem>& source)
    {
        items = source;
        list = { items.data(), items.data() + items.size() };
    }

    ViewRig::RigAudioMan audio;
    ViewRig::RigView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    int32_t parameter = -1;
    std::vector<KT_GraphicsPlotterItem> items;
    KT_GraphicsPlotterList list { nullptr, nullptr };
    std::unique_ptr<KT_View_GraphicsPlotter> scene;
};

BOOST_AUTO_TEST_SUITE(GraphicsScene)

BOOST_AUTO_TEST_CASE(items_place_their_graphics_centred_and_scaled)
{
    SceneRig rig;
    SceneGraphic small(10.f, 10.f), wide(30.f, 8.f);
    rig.scene->setGraphic(&small, 3);
    rig.scene->setGraphic(&wide, 19);
    // (x, y, id, opacity, scale) → where its graphic lands in the 100 × 103 scene.
    struct Case {
        KT_GraphicsPlotterItem item;
        const SceneGraphic* graphic;
        KT_Rect expected;
    };
    const Case cases[] = { { { 0.5f, 0.5f, 3, 1.f, 2.f }, &small, { 40.f, 41.5f, 20.f, 20.f } },
        { { 0.f, 0.f, 3, 0.25f, 1.f }, &small, { -5.f, -5.f, 10.f, 10.f } },
        { { 1.f, 1.f, 19, 0.5f, 0.5f }, &wide, { 92.5f, 101.f, 15.f, 4.f } } };
    std::vector<KT_GraphicsPlotterItem> items;
    for (const Case& c : cases)
        items.push_back(c.item);
    // An empty slot draws nothing.
    items.push_back({ 0.5f, 0.5f, 7, 1.f, 1.f });
    rig.setItems(items);
    KT_AGG_Context context(100, 103);
    rig.scene->draw(context);
    std::vector<SceneGraphic::Draw> all = small.drawn;
    all.insert(all.end(), wide.drawn.begin(), wide.drawn.end());
    BOOST_REQUIRE(small.drawn.size() == 2u);
    BOOST_REQUIRE(wide.drawn.size() == 1u);
    BOOST_TEST(rig.scene->getDrawnItems() == 3);
    for (size_t i = 0; i < 3; ++i) {
        BOOST_TEST_CONTEXT("item " << i)
        {
            const SceneGraphic::Draw& d = all[i];
            const KT_Rect& e = cases[i].expected;
            BOOST_TEST(d.rect.x == e.x);
            BOOST_TEST(d.rect.y == e.y);
            BOOST_TEST(d.rect.w == e.w);
            BOOST_TEST(d.rect.h == e.h);
            BOOST_TEST(d.opacity == cases[i].item.opacity);
        }
    }
}

BOOST_AUTO_TEST_CASE(an_empty_or_missing_list_draws_the_background_only)
{
    for (const int variant : { 0, 1, 2, 3 }) {
        BOOST_TEST_CONTEXT("variant " << variant)
        {
            SceneRig rig;
            SceneGraphic graphic(10.f, 10.f);
            rig.scene->setGraphic(&graphic, 0);
            KT_NamedColour background { nullptr, "SceneBack", 0x336699FFu };
            rig.scene->setColour(&background, KT_View_GraphicsPlotter::kBackground);
            if (variant == 0)
                rig.setItems({});
            else if (variant == 1)
                rig.audio.records.erase(rig.parameter); // no list at all
            else if (variant == 2)
                rig.scene->disconnectParameterPort(0);
            else {
                // A plain number's value is a float, never a list.
                const int32_t number
                    = rig.audio.add(0, "Num", "Num", KT_PARAM_CONTINUOUS, 0.f, 1.f, 0.5f);
                rig.view.initializeConnections(&rig.viewMan);
                rig.scene->connectParameterPort(0, number, rig.view);
                BOOST_TEST(rig.scene->getParamInfo(0) != nullptr);
            }
            KT_AGG_Context context(100, 103);
            context.clear();
            rig.scene->draw(context);
            BOOST_TEST(graphic.drawn.empty());
            BOOST_TEST(getContextPixel(&context, 50, 50) == 0xFF336699u);
            BOOST_TEST(getContextPixel(&context, 99, 102) == 0xFF336699u);
        }
    }
}

BOOST_AUTO_TEST_CASE(items_outside_the_slots_are_skipped_and_the_others_drawn)
{
    SceneRig rig;
    SceneGraphic first(4.f, 4.f), last(6.f, 6.f);
    rig.scene->setGraphic(&first, 0);
    rig.scene->setGraphic(&last, 19);
    rig.setItems({ { 0.1f, 0.1f, 25, 1.f, 1.f }, { 0.2f, 0.2f, 0, 1.f, 1.f },
        { 0.3f, 0.3f, -1, 1.f, 1.f }, { 0.4f, 0.4f, 20, 1.f, 1.f }, { 0.5f, 0.5f, 19, 1.f, 1.f },
        { 0.6f, 0.6f, int32_t(0x80000000u), 1.f, 1.f } });
    KT_AGG_Context context(100, 103);
    ZarnTest::LogCapture log;
    rig.scene->draw(context);
    rig.scene->draw(context);
    BOOST_TEST(first.drawn.size() == 2u);
    BOOST_TEST(last.drawn.size() == 2u);
    BOOST_TEST(rig.scene->getSkippedItems() == 4);
    // Logged once, not per item or per draw.
    const std::string text = log.text();
    const size_t at = text.find("graphic id");
    BOOST_TEST(at != std::string::npos);
    BOOST_TEST(text.find("graphic id", at + 1) == std::string::npos);
}

BOOST_AUTO_TEST_CASE(a_reversed_or_huge_list_is_read_within_bounds)
{
    std::vector<KT_GraphicsPlotterItem> items(
        8, KT_GraphicsPlotterItem { 0.5f, 0.5f, 0, 1.f, 1.f });
    const KT_GraphicsPlotterList reversed { items.data() + 8, items.data() };
    const KT_GraphicsPlotterList forward { items.data(), items.data() + 8 };
    const KT_GraphicsPlotterList empty { nullptr, nullptr };
    BOOST_TEST(KT_View_GraphicsPlotter::readableItems(&reversed) == 0);
    BOOST_TEST(KT_View_GraphicsPlotter::readableItems(&forward) == 8);
    BOOST_TEST(KT_View_GraphicsPlotter::readableItems(&empty) == 0);
    BOOST_TEST(KT_View_GraphicsPlotter::readableItems(nullptr) == 0);
    std::vector<KT_GraphicsPlotterItem> many(
        size_t(KT_View_GraphicsPlotter::kMaxItems) + 10, items[0]);
    const KT_GraphicsPlotterList huge { many.data(), many.data() + many.size() };
    BOOST_TEST(KT_View_GraphicsPlotter::readableItems(&huge) == KT_View_GraphicsPlotter::kMaxItems);
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace graphics_scene_tests
