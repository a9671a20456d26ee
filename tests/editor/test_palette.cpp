// The tool palette: the cells its client's shown items take (downwards or to the right, at most
// sixteen), clicks handed back by item kind, clients moving between palettes, palettes and
// clients that go away never being called afterwards, the edit menu's client list, and the
// attachments written into the skin and read back. The unordered spline editor is a real client:
// a click on a tool cell switches its tool.

#include "KT_Editor/Controls/Designer/KT_PaletteClient.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Designer/KT_View_Palette.h"
#include "KT_Editor/Controls/Curves/KT_View_UnoSplineWave.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "tests/editor/ControlTestRig.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace PaletteTests {

/** A client control whose items the test sets; it keeps the clicks it got. */
class ToolClient : public KT_ViewControl, public iPaletteClient {
public:
    explicit ToolClient(KT_ViewMan* viewMan)
        : KT_ViewControl(viewMan, KT_Rect { 0.f, 0.f, 10.f, 10.f })
    {
    }
    /** Items (id, shown, selected, kind), ended by id 0. */
    void setItems(const std::vector<std::vector<int>>& rows)
    {
        items.assign(rows.size() + 1, KT_PaletteItem {});
        for (size_t i = 0; i < rows.size(); ++i) {
            items[i].id = rows[i][0];
            std::snprintf(items[i].label, sizeof items[i].label, "T%d", rows[i][0]);
            items[i].visible = uint8_t(rows[i][1]);
            items[i].selected = uint8_t(rows[i][2]);
            items[i].kind = rows[i][3];
        }
        paletteChanged();
    }
    const KT_PaletteItem* getPaletteItems() override { return items.data(); }
    void paletteItemClicked(int32_t id, bool selected) override
    {
        clicks.emplace_back(id, selected);
    }

    std::vector<KT_PaletteItem> items { KT_PaletteItem {} };
    std::vector<std::pair<int32_t, bool>> clicks;
};

struct Rig {
    Rig() { e.open(400.f, 300.f); }
    KT_View_Palette* addPalette(const KT_Rect& bounds)
    {
        auto* palette = static_cast<KT_View_Palette*>(
            ViewManTest::makeBuiltInControl(e.viewMan, "Palette", bounds));
        BOOST_REQUIRE(palette != nullptr);
        e.viewMan.getRootPane()->addChildControl(palette, ViewManTest::kEveryLayer, false);
        // Play mode, where presses reach the controls.
        e.viewMan.getEditRoot()->setEditFlag(false);
        return palette;
    }
    /** Presses through the view manager, as a mouse would. */
    void click(const KT_Point& p)
    {
        e.viewMan.eventRouter().handleMouseDown(p, 0);
        e.viewMan.eventRouter().handleMouseUp(p);
    }

    ViewRig::ControlTestEditor e;
};

BOOST_AUTO_TEST_SUITE(Palette)

BOOST_AUTO_TEST_CASE(shown_items_take_square_cells_down_or_across_and_at_most_sixteen)
{
    struct Case {
        KT_Rect bounds;
        bool vertical;
        float side;
        float dx;
        float dy;
    };
    const Case cases[] = {
        { { 5.f, 7.f, 24.f, 300.f }, true, 24.f, 0.f, 24.f },
        { { 3.f, 40.f, 380.f, 20.f }, false, 20.f, 20.f, 0.f },
    };
    for (const Case& c : cases) {
        Rig rig;
        KT_View_Palette* palette = rig.addPalette(c.bounds);
        palette->setVertical(c.vertical);
        ToolClient client(&rig.e.viewMan);
        palette->connectClient(&client, true);
        // Items 2 and 5 are hidden: item 3 takes the second cell.
        client.setItems({ { 1, 1, 0, 1 }, { 2, 0, 0, 1 }, { 3, 1, 0, 1 }, { 4, 1, 1, 2 },
            { 5, 0, 0, 2 }, { 6, 1, 0, 3 } });
        BOOST_TEST_CONTEXT((c.vertical ? "vertical" : "horizontal"))
        {
            const int32_t shownIds[] = { 1, 3, 4, 6 };
            BOOST_REQUIRE(palette->getItemCount() == 4);
            for (int32_t i = 0; i < 4; ++i) {
                const KT_Rect& r = palette->getItemRect(i);
                BOOST_TEST(palette->getItem(i).id == shownIds[i]);
                BOOST_TEST(r.x == c.bounds.x + float(i) * c.dx);
                BOOST_TEST(r.y == c.bounds.y + float(i) * c.dy);
                BOOST_TEST(r.w == c.side);
                BOOST_TEST(r.h == c.side);
            }
            // Twenty shown items: sixteen cells.
            std::vector<std::vector<int>> many;
            for (int id = 1; id <= 20; ++id)
                many.push_back({ id, 1, 0, 1 });
            client.setItems(many);
            BOOST_TEST(palette->getItemCount() == KT_View_Palette::kMaxItems);
            BOOST_TEST(palette->getItem(15).id == 16);
        }
    }
}

BOOST_AUTO_TEST_CASE(clicks_go_to_the_first_client_by_kind_with_the_state_inverted)
{
    Rig rig;
    KT_View_Palette* palette = rig.addPalette({ 0.f, 0.f, 24.f, 200.f });
    ToolClient first(&rig.e.viewMan);
    ToolClient second(&rig.e.viewMan);
    palette->connectClient(&first, true);
    palette->connectClient(&second, true);
    second.setItems({ { 99, 1, 0, 1 } });
    // (kind, selected) per cell, and the click each should send.
    struct Case {
        int kind;
        int selected;
        bool sends;
        bool state;
    };
    const Case cases[] = { { 1, 1, true, false }, { 1, 0, true, true }, { 2, 1, true, false },
        { 2, 0, true, true }, { 3, 0, false, false }, { 0, 1, false, false } };
    std::vector<std::vector<int>> rows;
    for (int i = 0; i < 6; ++i)
        rows.push_back({ 10 + i, 1, cases[i].selected, cases[i].kind });
    first.setItems(rows);
    for (int i = 0; i < 6; ++i) {
        first.clicks.clear();
        rig.click({ 12.f, 24.f * float(i) + 12.f });
        BOOST_TEST_CONTEXT("kind " << cases[i].kind << " selected " << cases[i].selected)
        {
            BOOST_TEST(first.clicks.size() == (cases[i].sends ? 1u : 0u));
            if (cases[i].sends && !first.clicks.empty()) {
                BOOST_TEST(first.clicks[0].first == 10 + i);
                BOOST_TEST(first.clicks[0].second == cases[i].state);
            }
        }
    }
    BOOST_TEST(second.clicks.empty());
    // Below the last cell nothing is clicked, but the press is still the palette's.
    first.clicks.clear();
    BOOST_TEST(palette->mouseDown({ 12.f, 190.f }, 0));
    BOOST_TEST(first.clicks.empty());

    // Without clients the press is refused.
    palette->connectClient(&first, false);
    palette->connectClient(&second, false);
    BOOST_TEST(!palette->mouseDown({ 12.f, 12.f }, 0));
}

BOOST_AUTO_TEST_CASE(a_client_moves_between_palettes_and_a_ninth_one_is_refused)
{
    Rig rig;
    KT_View_Palette* a = rig.addPalette({ 0.f, 0.f, 24.f, 100.f });
    KT_View_Palette* b = rig.addPalette({ 30.f, 0.f, 24.f, 100.f });
    ToolClient moving(&rig.e.viewMan);
    moving.setItems({ { 7, 1, 0, 1 } });
    a->connectClient(&moving, true);
    BOOST_TEST(moving.mPalette == a);
    BOOST_TEST(a->getItemCount() == 1);

    b->connectClient(&moving, true);
    BOOST_TEST(moving.mPalette == b);
    BOOST_TEST(!a->isClientConnected(&moving));
    BOOST_TEST(b->isClientConnected(&moving));
    BOOST_TEST(a->getItemCount() == 0);
    BOOST_TEST(b->getItemCount() == 1);
    // Attached twice to the same palette it still takes one slot.
    b->connectClient(&moving, true);
    BOOST_TEST(b->getClient(0) == &moving);
    BOOST_TEST(b->getClient(1) == nullptr);

    std::vector<std::unique_ptr<ToolClient>> more;
    for (int i = 0; i < KT_View_Palette::kMaxClients; ++i) {
        more.push_back(std::make_unique<ToolClient>(&rig.e.viewMan));
        a->connectClient(more.back().get(), true);
    }
    for (int i = 0; i < KT_View_Palette::kMaxClients; ++i)
        BOOST_TEST(a->getClient(i) == more[size_t(i)].get());
    auto ninth = std::make_unique<ToolClient>(&rig.e.viewMan);
    a->connectClient(ninth.get(), true);
    BOOST_TEST(!a->isClientConnected(ninth.get()));
    BOOST_TEST(ninth->mPalette == nullptr);
    // A full palette refuses a client of another palette, which stays where it was.
    a->connectClient(&moving, true);
    BOOST_TEST(moving.mPalette == b);
    BOOST_TEST(b->isClientConnected(&moving));
    BOOST_TEST(!a->isClientConnected(&moving));
}

BOOST_AUTO_TEST_CASE(palettes_and_clients_that_go_away_are_never_called_afterwards)
{
    Rig rig;
    KT_View_Palette* palette = rig.addPalette({ 0.f, 0.f, 24.f, 100.f });
    auto client = std::make_unique<ToolClient>(&rig.e.viewMan);
    ToolClient survivor(&rig.e.viewMan);
    client->setItems({ { 1, 1, 0, 1 } });
    survivor.setItems({ { 2, 1, 0, 1 } });
    palette->connectClient(client.get(), true);
    palette->connectClient(&survivor, true);
    BOOST_TEST(palette->getItem(0).id == 1);

    // The first client goes: its slot empties, and a press finds no cell of it (a sanitizer
    // build reports any call into the freed client).
    client.reset();
    BOOST_TEST(palette->getClient(0) == nullptr);
    BOOST_TEST(palette->getClient(1) == &survivor);
    BOOST_TEST(palette->getItemCount() == 0);
    BOOST_TEST(!palette->mouseDown({ 12.f, 12.f }, 0));
    auto picture = rig.e.viewMan.createOffscreenContext({ 0.f, 0.f, 24.f, 100.f });
    BOOST_REQUIRE(picture != nullptr);
    palette->draw(*picture);
    BOOST_TEST(survivor.clicks.empty());

    // The palette goes: the survivor forgets it, and its later changes reach nothing.
    palette->unlink();
    delete palette;
    BOOST_TEST(survivor.mPalette == nullptr);
    survivor.setItems({ { 3, 1, 0, 1 } });
}

BOOST_AUTO_TEST_CASE(a_tool_cell_switches_the_spline_editors_tool)
{
    Rig rig;
    KT_View_Palette* palette = rig.addPalette({ 0.f, 0.f, 24.f, 150.f });
    auto* editor = static_cast<KT_UnorderedSplineEditor*>(ViewManTest::makeBuiltInControl(
        rig.e.viewMan, "UnoSplineWave", { 40.f, 0.f, 256.f, 64.f }));
    BOOST_REQUIRE(editor != nullptr);
    rig.e.viewMan.getRootPane()->addChildControl(editor, ViewManTest::kEveryLayer, false);
    rig.e.viewMan.getEditRoot()->setEditFlag(false);
    palette->connectClient(editor, true);
    BOOST_REQUIRE(palette->getItemCount() > 1);
    // Each choice cell (kind 2) pressed becomes the only selected choice.
    for (int32_t i = palette->getItemCount() - 1; i >= 0; --i) {
        const KT_PaletteItem chosen = palette->getItem(i);
        if (chosen.kind != 2)
            continue;
        const KT_Rect& r = palette->getItemRect(i);
        rig.click({ r.x + r.w / 2.f, r.y + r.h / 2.f });
        palette->rebuildItems();
        BOOST_TEST_CONTEXT("tool " << chosen.label)
        {
            for (int32_t j = 0; j < palette->getItemCount(); ++j)
                if (palette->getItem(j).kind == 2)
                    BOOST_TEST((palette->getItem(j).selected != 0) == (j == i));
        }
    }
    // The editor going detaches it.
    editor->unlink();
    delete editor;
    BOOST_TEST(palette->getClient(0) == nullptr);
}

BOOST_AUTO_TEST_CASE(the_edit_menu_lists_clients_and_toggles_them)
{
    Rig rig;
    KT_View_Palette* palette = rig.addPalette({ 0.f, 0.f, 24.f, 100.f });
    auto* client = new ToolClient(&rig.e.viewMan);
    client->setName("Tool One");
    rig.e.viewMan.getRootPane()->addChildControl(client, ViewManTest::kEveryLayer, false);
    rig.e.viewMan.menus().setPresenter(&rig.e.script);

    for (const bool attached : { true, false }) {
        rig.e.script.chooseText("Tool One");
        ZarnTest::LogCapture log;
        palette->buildEditMenu({ 5.f, 5.f }, true);
        BOOST_TEST(client->mPalette == (attached ? palette : nullptr));
        BOOST_REQUIRE(!rig.e.script.shown.empty());
        BOOST_TEST(ViewManTest::anyLineHas(rig.e.script.shown.back(), "Palette Clients"));
        BOOST_TEST(log.contains("found 1 Palettes"));
    }
    // Ticked while attached.
    palette->connectClient(client, true);
    rig.e.script.chooseNothing();
    palette->buildEditMenu({ 5.f, 5.f }, true);
    BOOST_TEST(ViewManTest::anyLineHas(rig.e.script.shown.back(), "Tool One (16) [x]"));
}

BOOST_AUTO_TEST_CASE(clients_are_attached_again_when_the_skin_is_read_back)
{
    std::string written;
    {
        Rig rig;
        KT_View_Palette* palette = rig.addPalette({ 0.f, 0.f, 24.f, 100.f });
        palette->setName("ToolPal");
        for (const char* name : { "SplineA", "SplineB" }) {
            KT_ViewControl* editor = ViewManTest::makeBuiltInControl(
                rig.e.viewMan, "UnoSplineWave", { 40.f, 0.f, 256.f, 64.f });
            editor->setName(name);
            rig.e.viewMan.getRootPane()->addChildControl(editor, ViewManTest::kEveryLayer, false);
        }
        palette->setProperty("client", 0, "SplineB");
        palette->setProperty("client", 0, "SplineA");
        // A control that is no client is logged and not attached.
        ZarnTest::LogCapture log;
        palette->setProperty("client", 0, "ToolPal");
        BOOST_TEST(log.contains("NULL -> iPaletteClient*"));
        // Names too short for a lookup, or of no control, attach nothing.
        for (const char* name : { "", "Sp", "Nowhere" })
            palette->setProperty("client", 0, name);
        BOOST_TEST(palette->getClient(2) == nullptr);
        written = rig.e.viewMan.skin().writeSetupWithResources();
    }
    BOOST_TEST(written.find("PROPERTY control='ToolPal' name='client' id='0' value='SplineB'")
        != std::string::npos);
    BOOST_TEST(written.find("PROPERTY control='ToolPal' name='client' id='1' value='SplineA'")
        != std::string::npos);

    Rig rig;
    rig.e.viewMan.skin().parseScriptText(written.c_str(), 1, nullptr);
    auto* palette = dynamic_cast<KT_View_Palette*>(
        findControlByName(rig.e.viewMan.getRootControl(), "ToolPal"));
    BOOST_REQUIRE(palette != nullptr);
    const char* order[] = { "SplineB", "SplineA" };
    for (int32_t i = 0; i < 2; ++i) {
        auto* control = dynamic_cast<KT_ViewControl*>(palette->getClient(i));
        BOOST_REQUIRE(control != nullptr);
        BOOST_TEST(std::string(control->getName()) == order[i]);
        BOOST_TEST(palette->getClient(i)->mPalette == palette);
    }
    BOOST_TEST(palette->getClient(2) == nullptr);
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace PaletteTests
