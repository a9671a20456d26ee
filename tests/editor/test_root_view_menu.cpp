// The root view's edit menu: its items and ticks, the grid and cloning choices, the view
// manager's switches, saving the skin from the menu and the key items' message.

#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KT_Editor/Control/KT_RootView.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "KantilFrame/Objects/KT_Object.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace RootViewMenuTest {

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

using Lines = std::vector<std::string>;

/** A view manager whose skin-editing keys are on, as in a designer's editor. */
class DesignerViewMan : public ViewRig::RigViewMan {
public:
    using RigViewMan::RigViewMan;
    void enableSkinEditingKeys() { mSkinEditingAvailable = true; }
};

/** An editor of 600 x 400 in edit mode whose menus a script answers. */
struct Editor {
    Editor()
    {
        view.initializeConnections(&viewMan);
        if (viewMan.getControlTypes() == nullptr)
            viewMan.registerBuiltIns();
        viewMan.setEditorSize(600.f, 400.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, kAllLayers, false);
        viewMan.menus().setPresenter(&script);
        viewMan.setEditMode(true);
        root = dynamic_cast<KT_RootView*>(viewMan.getRootPane());
        BOOST_REQUIRE(root != nullptr);
    }
    ~Editor() { viewMan.shutdown(); }

    /** Opens the root's edit menu with `text` chosen (null: nothing); the lines shown. */
    Lines choose(const char* text)
    {
        if (text != nullptr)
            script.chooseText(text);
        else
            script.chooseNothing();
        const size_t before = script.shown.size();
        root->buildEditMenu({ 300.f, 200.f }, true);
        BOOST_REQUIRE(script.shown.size() > before);
        return script.shown.back();
    }

    ViewRig::RigAudioMan audio;
    ViewRig::RigView view { audio };
    DesignerViewMan viewMan { &view };
    KT_ScriptedMenuChoice script;
    KT_RootView* root = nullptr;
};

/** A menu line's text without its command, flags and sub-menu mark; "-" for a separator. */
std::string textOf(const std::string& line)
{
    std::string text = line.substr(line.find_first_not_of(' '));
    for (const char* end : { " (", " [", " >" }) {
        const size_t at = text.find(end);
        if (at != std::string::npos && at > 0)
            text.resize(at);
    }
    return text;
}

bool isTop(const std::string& line)
{
    return !line.empty() && line[0] != ' ';
}

/** The top-level texts from the first "show Grid" on (the root's own part). */
Lines rootPart(const Lines& lines)
{
    Lines out;
    bool in = false;
    for (const std::string& line : lines) {
        if (!isTop(line))
            continue;
        in = in || textOf(line) == "show Grid";
        if (in)
            out.push_back(textOf(line));
    }
    return out;
}

/** The texts of sub-menu `title`'s items, with whether each is ticked. */
std::vector<std::pair<std::string, bool>> subMenu(const Lines& lines, const std::string& title)
{
    std::vector<std::pair<std::string, bool>> out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!isTop(lines[i]) || textOf(lines[i]) != title)
            continue;
        for (size_t k = i + 1; k < lines.size() && !isTop(lines[k]); ++k)
            out.emplace_back(textOf(lines[k]), lines[k].find("[x]") != std::string::npos);
        break;
    }
    return out;
}

/** Whether the top-level item `text` shows a tick. */
bool ticked(const Lines& lines, const std::string& text)
{
    for (const std::string& line : lines)
        if (isTop(line) && textOf(line) == text)
            return line.find("[x]") != std::string::npos;
    BOOST_ERROR("no item " << text);
    return false;
}

/** Counts the messages of one code and keeps the text of the last one. */
class KeyProbe : public KT_Object {
public:
    explicit KeyProbe(KT_ObjectHost* host)
        : KT_Object(host)
    {
    }
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override
    {
        if (code == KT_RootView::kMsgFakeKey) {
            keys.emplace_back(pointer != nullptr ? static_cast<const char*>(pointer) : "<null>");
            return;
        }
        KT_Object::receiveMessage(sender, code, argument, pointer);
    }
    std::vector<std::string> keys;
};

} // namespace RootViewMenuTest

BOOST_AUTO_TEST_SUITE(RootViewMenu)

using namespace RootViewMenuTest;

BOOST_AUTO_TEST_CASE(the_root_items_follow_the_base_menu_in_order)
{
    Editor e;
    const Lines lines = e.choose(nullptr);
    BOOST_REQUIRE(!lines.empty());
    BOOST_TEST(textOf(lines.front()) == "root");
    // The base items come first.
    BOOST_TEST(textOf(lines[1]) != "show Grid");
    const Lines inEdit { "show Grid", "Grid Spacing", "Construction History", "Live Scale",
        "First Click", "-", "Cloning", "-", "save changes", "-", "check out", "-", "Inspector",
        "ColurLab", "TreeView", "Transform", "ShapeLab", "-", "Undo", "Redo", "Delete Selection",
        "+", "minus" };
    BOOST_TEST(rootPart(lines) == inEdit, boost::test_tools::per_element());

    // Outside edit mode there is nothing to save and the switch leads back.
    e.viewMan.setEditMode(false);
    const Lines play = rootPart(e.choose(nullptr));
    BOOST_TEST(std::count(play.begin(), play.end(), "save changes") == 0);
    BOOST_TEST(std::count(play.begin(), play.end(), "check out") == 0);
    BOOST_TEST(std::count(play.begin(), play.end(), "back to edit") == 1);
}

BOOST_AUTO_TEST_CASE(the_choice_lists_tick_the_current_value)
{
    Editor e;
    e.root->setGridSpacing(13);
    e.root->setCloneMode(17);
    const Lines lines = e.choose(nullptr);
    const auto spacing = subMenu(lines, "Grid Spacing");
    BOOST_REQUIRE(spacing.size() == 25u);
    for (size_t i = 0; i < spacing.size(); ++i) {
        BOOST_TEST(spacing[i].first == std::to_string(8 + i) + "px");
        BOOST_TEST(spacing[i].second == (8 + i == 13));
    }
    const auto cloning = subMenu(lines, "Cloning");
    BOOST_REQUIRE(cloning.size() == size_t(KT_RootView::kNumCloneModes));
    BOOST_TEST(cloning.front().first == "empty instance");
    BOOST_TEST(cloning[4].first == "Param +4");
    BOOST_TEST(cloning.back().first == "next Module");
    for (size_t i = 0; i < cloning.size(); ++i)
        BOOST_TEST(cloning[i].second == (i + 1 == cloning.size()));
}

BOOST_AUTO_TEST_CASE(grid_and_cloning_choices_change_the_root)
{
    Editor e;
    BOOST_TEST(!e.root->isGridShown());
    // Hidden grid: a spacing is taken all the same.
    e.choose("8px");
    BOOST_TEST(e.root->getGridSpacing() == 8);
    BOOST_TEST(!e.root->isGridShown());
    e.choose("show Grid");
    BOOST_TEST(e.root->isGridShown());
    BOOST_TEST(ticked(e.choose("32px"), "show Grid"));
    BOOST_TEST(e.root->getGridSpacing() == 32);
    // The snapping follows the new spacing: 67 lies 3 past the line at 64, 50 is 18 past 32.
    KT_Point delta {};
    BOOST_TEST(e.root->snapToGrid({ 67.f, 50.f }, delta));
    BOOST_TEST(delta.x == -3.f);
    BOOST_TEST(delta.y == 0.f);
    e.choose("show Grid");
    BOOST_TEST(!e.root->isGridShown());

    {
        ZarnTest::LogCapture log;
        e.choose("Param +3");
        BOOST_TEST(log.contains("cloning mode Param +3"));
    }
    BOOST_TEST(e.root->getCloneMode() == 3);
    BOOST_TEST(e.viewMan.getCloneMode() == 3);
    e.choose("next Module");
    BOOST_TEST(e.viewMan.getCloneMode() == KT_RootView::kNumCloneModes - 1);
}

BOOST_AUTO_TEST_CASE(the_switch_items_toggle_the_view_manager_and_show_its_state)
{
    struct Case {
        const char* item;
        std::function<bool(const KT_ViewMan&)> get;
    };
    const Case cases[] = {
        { "Construction History", [](const KT_ViewMan& v) { return v.getConstructionHistory(); } },
        { "Live Scale", [](const KT_ViewMan& v) { return v.getLiveScale(); } },
        { "First Click", [](const KT_ViewMan& v) { return v.getFirstClick(); } },
        { "check out", [](const KT_ViewMan& v) { return v.isEditingActive(); } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.item)
        {
            Editor e;
            const bool before = c.get(e.viewMan);
            const Lines lines = e.choose(c.item);
            if (std::string(c.item) != "check out")
                BOOST_TEST(ticked(lines, c.item) == before);
            BOOST_TEST(c.get(e.viewMan) == !before);
        }
    }
    // Checked out, the same place leads back to edit mode.
    Editor e;
    e.choose("check out");
    BOOST_REQUIRE(!e.viewMan.isEditingActive());
    e.choose("back to edit");
    BOOST_TEST(e.viewMan.isEditingActive());
}

BOOST_AUTO_TEST_CASE(save_changes_writes_the_skin_that_reads_back)
{
    Editor e;
    const std::string folder
        = ZarnTest::home() + "/root-view-menu-" + std::to_string(reinterpret_cast<intptr_t>(&e));
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/Saved.txt";
    std::ofstream(path) << "the old skin";
    e.viewMan.skin().parseScriptText(
        "CONTROL type='Knob' name='KeptKnob' bounds='12 14 30 30' parent='root'", 1, nullptr);
    e.viewMan.skin().setCurrentScriptPath(path.c_str());
    e.choose("save changes");
    const std::string saved = ZarnTest::readFile(path);
    BOOST_TEST(saved == e.viewMan.skin().writeSetupWithResources());

    e.viewMan.clearControls();
    // Clearing makes a new root.
    e.root = dynamic_cast<KT_RootView*>(e.viewMan.getRootPane());
    BOOST_REQUIRE(e.root != nullptr);
    BOOST_REQUIRE(findControlByName(e.viewMan.getRootControl(), "KeptKnob") == nullptr);
    BOOST_REQUIRE(e.viewMan.skin().loadScript(path.c_str(), 1, nullptr));
    const KT_ViewControl* knob = findControlByName(e.viewMan.getRootControl(), "KeptKnob");
    BOOST_REQUIRE(knob != nullptr);
    BOOST_TEST(knob->getBounds().x == 12.f);
    BOOST_TEST(knob->getBounds().y == 14.f);
    e.root = dynamic_cast<KT_RootView*>(e.viewMan.getRootPane());
    BOOST_REQUIRE(e.root != nullptr);

    // A path that cannot be written leaves nothing behind and says so.
    const std::string missing = folder + "/Missing/Saved.txt";
    e.viewMan.skin().setCurrentScriptPath(missing.c_str());
    {
        ZarnTest::LogCapture log;
        e.choose("save changes");
        BOOST_TEST(log.contains("saving to " + missing));
    }
    BOOST_TEST(!std::filesystem::exists(folder + "/Missing"));
    BOOST_TEST(ZarnTest::readFile(path) == saved);
    std::filesystem::remove_all(folder);
}

BOOST_AUTO_TEST_CASE(the_key_items_tell_every_object_their_key)
{
    Editor e;
    KeyProbe probe(e.root->getHost());
    const std::pair<const char*, const char*> cases[] = { { "Inspector", "i" }, { "ColurLab", "c" },
        { "TreeView", "t" }, { "Transform", "x" }, { "ShapeLab", "s" }, { "Undo", "@u" },
        { "Redo", "@r" }, { "Delete Selection", "\b" }, { "+", "+" }, { "minus", "-" } };
    for (const auto& [item, key] : cases) {
        BOOST_TEST_CONTEXT(item)
        {
            probe.keys.clear();
            ZarnTest::LogCapture log;
            e.choose(item);
            BOOST_TEST(
                probe.keys == std::vector<std::string> { key }, boost::test_tools::per_element());
            BOOST_TEST(log.contains("fake inspector i pressed") == (std::string(key) == "i"));
        }
    }
}

BOOST_AUTO_TEST_CASE(the_shape_lab_item_shows_and_hides_the_designer_page_as_its_key_does)
{
    Editor e;
    e.viewMan.enableSkinEditingKeys();
    auto* page = new KT_View_Pane(&e.viewMan, { 10.f, 10.f, 100.f, 100.f });
    page->setName("editShapeLabPane");
    e.viewMan.getRootPane()->addChildControl(page, kAllLayers, false);
    page->setLayerVisible(false, kAllLayers, false);
    e.choose("ShapeLab");
    BOOST_TEST(page->isVisible());
    e.choose("ShapeLab");
    BOOST_TEST(!page->isVisible());
}

BOOST_AUTO_TEST_CASE(alt_with_the_context_click_opens_the_root_menu_over_a_covering_pane)
{
    // A skin's page may cover the whole root: Alt with the context click still reaches "save
    // changes"; the context click alone opens the pane's own menu.
    Editor e;
    auto* cover = new KT_View_Pane(&e.viewMan, { 0.f, 0.f, 600.f, 400.f });
    cover->setName("Cover");
    e.viewMan.getRootPane()->addChildControl(cover, kAllLayers, false);
    const std::pair<uint32_t, bool> cases[] = { { 2u | 8u, true }, { 2u, false } };
    for (const auto& [modifiers, rootMenu] : cases) {
        BOOST_TEST_CONTEXT(modifiers)
        {
            e.script.chooseNothing();
            const size_t before = e.script.shown.size();
            e.viewMan.eventRouter().handleMouseDown({ 300.f, 200.f }, modifiers);
            e.viewMan.eventRouter().handleMouseUp({ 300.f, 200.f });
            BOOST_REQUIRE(e.script.shown.size() > before);
            const Lines& lines = e.script.shown.back();
            const bool save = std::any_of(lines.begin(), lines.end(),
                [](const std::string& line) { return textOf(line) == "save changes"; });
            BOOST_TEST(save == rootMenu);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
