// The preset browser's views over a library of their own: the folder tree's rows (indent, open
// mark, counts, shown flags, scrolling), a click on a folder that selects it and lists its
// presets, a click on a preset that loads it, the save button's save through the list, the
// browser's broadcasts (folder up, clear folder, restore, show directory with a recorded
// launcher) and the folder menus that come from the folders.
#include "KT_Editor/KT_AGG_Context.h"
#include "KT_Editor/KT_MenuPresenter.h"
#include "KT_Editor/KT_ViewMan.h"
#include "KT_Editor/KT_View_MessageBox.h"
#include "KT_Editor/KT_View_PresetDialogs.h"
#include "KT_Editor/KT_View_PresetViews.h"
#include "KT_Editor/KT_View_TextField.h"
#include "KT_Files/Presets/KT_PresetManager.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KT_Files/Presets/PresetFileFolders.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/support/PresetFolders.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace preset_view_tests {

namespace fs = std::filesystem;

constexpr uint32_t kPvAll = 0xFFFFFFFFu;

uint32_t pvCode(const char* text)
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16)
        | (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

std::string pvRead(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void pvWrite(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

/** An instance whose state is a text it keeps: a loaded preset becomes it, a save writes it.
 *  The texts written to data parameters are kept by index. */
class PvView : public ViewRig::RigView {
public:
    using RigView::RigView;
    std::vector<uint8_t> getStateInfo(const char*) override
    {
        return std::vector<uint8_t>(state.begin(), state.end());
    }
    void setStateInfo(const char* bytes, int32_t size, const char*) override
    {
        state.assign(bytes, size_t(size));
    }
    void view_setParameter(int32_t index, const void* value) override
    {
        const ParameterInfo* record = getParameterInfo(index, false);
        if (record != nullptr && KT_isComplexType(record->type) && value != nullptr) {
            const auto* text = static_cast<const char*>(value);
            texts[index] = std::string(text, strnlen(text, size_t(record->maxValue)));
        }
        RigView::view_setParameter(index, value);
    }
    std::string state;
    std::map<int32_t, std::string> texts;
};

/**
 * An editor in play mode over an instrument of a product name of its own, whose Local folder
 * holds Bass, Leads/Saw Lead, Pads/Warm Pad, Pads/Soft Pad and Pads/Deep/Low Pad (each a state
 * text naming the product) before its "Presets" list is made; the four views on the root pane.
 */
struct PvRig {
    PvRig()
    {
        static std::atomic<int32_t> counter { 0 };
        product = "ZarnPresetViews" + std::to_string(++counter);
        KT_PluginInfo& info = *audio.getPluginInfo();
        std::snprintf(info.productName, sizeof(info.productName), "%s", product.c_str());
        std::snprintf(info.subProductName, sizeof(info.subProductName), "%s", product.c_str());
        const int32_t core = audio.addModule("PCore", "Core");
        file = addText(core, "PFile");
        addText(core, "PFold");
        addText(core, "DFold");

        localDirectory = ZarnTest::localPresetFolder(product);
        for (const char* name :
            { "Bass", "Leads/Saw Lead", "Pads/Warm Pad", "Pads/Soft Pad", "Pads/Deep/Low Pad" })
            pvWrite(localDirectory / (std::string(name) + ".vzp"), stateText(name));
        view.state = stateText("before");

        view.initializeConnections(&viewMan);
        viewMan.registerBuiltIns();
        viewMan.setEditorSize(900.f, 600.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, ViewManTest::kEveryLayer, false);
        view.createModulePresetList("Presets", ModulePresetList::kKindInstrument);
        list = view.findModulePresetList("Presets");

        manager = place(new KT_View_PresetManager(&viewMan, { 10.f, 10.f, 300.f, 400.f }));
        selector = place(new KT_View_PresetSelector(&viewMan, { 320.f, 10.f, 300.f, 400.f }));
        saver = place(new KT_View_PresetSaver(&viewMan, { 640.f, 10.f, 40.f, 16.f }));
        browser = place(new KT_View_PresetBrowser(&viewMan, { 640.f, 40.f, 200.f, 100.f }));
        viewMan.getEditRoot()->setEditFlag(false);
        viewMan.setMenuPresenter(&script);
    }
    ~PvRig()
    {
        viewMan.shutdown();
        view.releaseConnections();
        view.clearModulePresetLists();
        KT_PresetManager::getInstance().releaseUnusedDatabasesForTesting();
    }
    PvRig(const PvRig&) = delete;
    PvRig& operator=(const PvRig&) = delete;

    template <typename T> T* place(T* control)
    {
        viewMan.getRootPane()->addChildControl(control, ViewManTest::kEveryLayer, false);
        return control;
    }
    int32_t addText(int32_t core, const char* name)
    {
        const int32_t index = audio.add(core, name, name, KT_PARAM_COMPLEX_TEXT, 0, 256, 0);
        audio.data[index] = std::vector<char>(257, '\0');
        return index;
    }
    std::string stateText(const std::string& name) const
    {
        return "#KT=" + product + "\n#Vers=10001\n#cm=PCore\nName=" + name + "\n";
    }

    /** The row of the tree showing the folder of that tree path, or -1. */
    int32_t rowOf(const std::string& treePath) const
    {
        const std::vector<KT_View_PresetManager::Row> rows = manager->getRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].folder->getPath().utf8('\\') == treePath)
                return int32_t(i);
        return -1;
    }
    /** A press and release at a point of a control (modifiers: 2 a context click). */
    void click(KT_ViewControl& control, const KT_Point& point, uint32_t modifiers = 0)
    {
        control.handleMouseDown(point, modifiers);
        control.handleMouseUp(point, modifiers);
    }
    /** A click on the name of the tree's row. */
    void clickRowName(int32_t row, uint32_t modifiers = 0)
    {
        BOOST_REQUIRE(row >= 0);
        const KT_Rect mark = manager->getMarkRect(row);
        click(*manager, { mark.x + mark.w + 20.f, mark.y + mark.h * 0.5f }, modifiers);
    }
    void clickMark(int32_t row)
    {
        BOOST_REQUIRE(row >= 0);
        const KT_Rect mark = manager->getMarkRect(row);
        click(*manager, { mark.x + mark.w * 0.5f, mark.y + mark.h * 0.5f });
    }
    /** The selector's row of a listed preset's name, or -1. */
    int32_t presetRow(const std::string& name) const
    {
        for (size_t i = 0; i < list->getPresetCount(); ++i)
            if (list->getPreset(i)->getName() == name)
                return int32_t(i);
        return -1;
    }
    std::vector<std::string> listedNames() const
    {
        std::vector<std::string> names;
        for (const PresetListItem& item : list->getPresets())
            names.push_back(item.getName());
        return names;
    }
    void clickPreset(int32_t row)
    {
        BOOST_REQUIRE(row >= 0);
        const KT_Rect r = selector->getRowRect(row);
        click(*selector, { r.x + r.w * 0.5f, r.y + r.h * 0.5f });
    }
    void draw(KT_ViewControl& control)
    {
        KT_AGG_Context context(900, 600);
        context.beginDraw();
        control.drawTree(context, { 0.f, 0.f, 900.f, 600.f }, false);
        context.endDraw();
    }

    std::string product;
    fs::path localDirectory;
    int32_t file = -1;
    ViewRig::RigAudioMan audio;
    PvView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    KT_ScriptedMenuChoice script;
    ModulePresetList* list = nullptr;
    KT_View_PresetManager* manager = nullptr;
    KT_View_PresetSelector* selector = nullptr;
    KT_View_PresetSaver* saver = nullptr;
    KT_View_PresetBrowser* browser = nullptr;
};

} // namespace preset_view_tests

using namespace preset_view_tests;

BOOST_AUTO_TEST_SUITE(PresetViews)

BOOST_AUTO_TEST_CASE(the_tree_shows_folders_with_indents_marks_and_counts)
{
    PvRig rig;
    BOOST_REQUIRE(rig.list != nullptr);
    const int32_t local = rig.rowOf("\\Local");
    const int32_t pads = rig.rowOf("\\Local\\Pads");
    const int32_t leads = rig.rowOf("\\Local\\Leads");
    BOOST_REQUIRE(local >= 0);
    BOOST_REQUIRE(pads >= 0);
    BOOST_REQUIRE(leads >= 0);
    const std::vector<KT_View_PresetManager::Row> rows = rig.manager->getRows();
    // The top level is open: its sub-folders follow it one step in, and the closed "Pads" hides
    // "Deep".
    BOOST_TEST(rows[size_t(local)].indent == 1);
    BOOST_TEST(rows[size_t(pads)].indent == 2);
    BOOST_TEST(rows[size_t(leads)].indent == 2);
    BOOST_TEST(leads < pads);
    BOOST_TEST(rig.rowOf("\\Local\\Pads\\Deep") == -1);
    BOOST_TEST(KT_View_PresetManager::hasOpenMark(rows[size_t(pads)].folder));
    BOOST_TEST(!KT_View_PresetManager::hasOpenMark(rows[size_t(leads)].folder));

    // Counts of directory folders hold everything below them.
    BOOST_TEST(rig.manager->getShownCount(rows[size_t(local)].folder).value_or(-1) == 5);
    BOOST_TEST(rig.manager->getShownCount(rows[size_t(pads)].folder).value_or(-1) == 3);
    BOOST_TEST(rig.manager->getShownCount(rows[size_t(leads)].folder).value_or(-1) == 1);

    // The open mark opens "Pads": "Deep" shows one step further in.
    rig.clickMark(pads);
    const int32_t deep = rig.rowOf("\\Local\\Pads\\Deep");
    BOOST_REQUIRE(deep == pads + 1);
    BOOST_TEST(rig.manager->getRows()[size_t(deep)].indent == 3);
    BOOST_TEST(
        rig.manager->getShownCount(rig.manager->getRows()[size_t(deep)].folder).value_or(-1) == 1);
    rig.clickMark(pads);
    BOOST_TEST(rig.rowOf("\\Local\\Pads\\Deep") == -1);
}

BOOST_AUTO_TEST_CASE(drawing_marks_only_the_rows_in_view_as_shown_and_the_wheel_scrolls)
{
    PvRig rig;
    BOOST_REQUIRE(rig.list != nullptr);
    // Three rows high.
    rig.manager->setBounds({ 10.f, 10.f, 300.f, rig.manager->getRowHeight() * 3.f + 2.f });
    BOOST_REQUIRE(rig.manager->getVisibleRowCount() == 3);
    const std::vector<KT_View_PresetManager::Row> rows = rig.manager->getRows();
    BOOST_REQUIRE(rows.size() > 4);
    for (const KT_View_PresetManager::Row& row : rows)
        row.folder->setShown(false);

    rig.draw(*rig.manager);
    for (size_t i = 0; i < rows.size(); ++i)
        BOOST_TEST_CONTEXT(i)
        {
            BOOST_TEST(rows[i].folder->isShown() == (i < 3));
        }

    rig.manager->mouseWheel(-1, 0);
    BOOST_TEST(rig.manager->getFirstRow() == 1);
    rig.draw(*rig.manager);
    BOOST_TEST(rows[3].folder->isShown());
    BOOST_TEST(!rows[4].folder->isShown());
    // Never past the end, never above the top.
    rig.manager->mouseWheel(-1000, 0);
    BOOST_TEST(rig.manager->getFirstRow() == int32_t(rows.size()) - 3);
    rig.manager->mouseWheel(1000, 0);
    BOOST_TEST(rig.manager->getFirstRow() == 0);

    // A press at the foot of the scroll bar shows the last rows, and a drag back up the first.
    const KT_Rect& r = rig.manager->getBounds();
    const KT_Point foot { r.x + r.w - 2.f, r.y + r.h - 1.f };
    rig.manager->handleMouseDown(foot, 0);
    BOOST_TEST(rig.manager->getFirstRow() == int32_t(rows.size()) - 3);
    rig.manager->handleMouseDrag({ foot.x, r.y + 1.f }, 0);
    BOOST_TEST(rig.manager->getFirstRow() == 0);
    rig.manager->handleMouseUp({ foot.x, r.y + 1.f }, 0);
    // The press chose no folder.
    BOOST_TEST(rig.list->getSelectedFolderPath().utf8('\\') == "\\");
}

BOOST_AUTO_TEST_CASE(the_timer_counts_the_shown_counted_folders)
{
    PvRig rig;
    BOOST_REQUIRE(rig.list != nullptr);
    const int32_t author = rig.rowOf("\\Author");
    BOOST_REQUIRE(author >= 0);
    // Open (the top level opens with the tree).
    if (!rig.manager->getRows()[size_t(author)].folder->isOpen())
        rig.clickMark(author);
    const std::vector<KT_View_PresetManager::Row> rows = rig.manager->getRows();

    BOOST_REQUIRE(int32_t(rows.size()) > author + 1);
    PresetFolder* first = rows[size_t(author) + 1].folder;
    BOOST_REQUIRE(first->getParent() == rows[size_t(author)].folder);
    BOOST_TEST(first->isCountPending());

    // Not drawn, not counted.
    first->setShown(false);
    rig.manager->timer();
    BOOST_TEST(first->isCountPending());

    rig.draw(*rig.manager);
    BOOST_TEST(first->isShown());
    // Each tick counts for a slice of time: on a loaded machine the folders before this one may
    // use up the first slices, so the ticks are counted, not the time.
    for (int tick = 0; tick < 100 && first->isCountPending(); ++tick)
        rig.manager->timer();
    BOOST_TEST(!first->isCountPending());
    const std::string name = first->getDisplayName();
    BOOST_TEST(name.find("(*)") == std::string::npos);
    BOOST_TEST(name.size() > 4u);
    BOOST_TEST(name.substr(name.size() - 4) == " (5)");
}

BOOST_AUTO_TEST_CASE(a_click_on_a_folder_selects_it_and_the_selector_lists_its_presets)
{
    PvRig rig;
    BOOST_REQUIRE(rig.list != nullptr);
    rig.clickRowName(rig.rowOf("\\Local\\Pads"));
    BOOST_TEST(rig.list->getSelectedFolderPath().utf8('\\') == "\\Local\\Pads");
    BOOST_TEST(rig.list->getCurrentFolderPath().utf8('\\') == "\\Local\\Pads");
    BOOST_TEST(
        rig.listedNames() == (std::vector<std::string> { "Low Pad", "Soft Pad", "Warm Pad" }),
        boost::test_tools::per_element());
    BOOST_TEST(rig.selector->countRows() == 3);

    // The selected folder heads the tree, its sub-folder one step in.
    const std::vector<KT_View_PresetManager::Row> rows = rig.manager->getRows();
    BOOST_REQUIRE(rows.size() >= 2);
    BOOST_TEST(rows[0].folder->getPath().utf8('\\') == "\\Local\\Pads");
    BOOST_TEST(rows[0].indent == 0);
    BOOST_TEST(rows[1].folder->getPath().utf8('\\') == "\\Local\\Pads\\Deep");
    BOOST_TEST(rows[1].indent == 1);

    // "Deep" lists its one preset.
    rig.clickRowName(1);
    BOOST_TEST(rig.listedNames() == (std::vector<std::string> { "Low Pad" }),
        boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(a_click_on_a_preset_loads_it_and_marks_it_current)
{
    PvRig rig;
    BOOST_REQUIRE(rig.list != nullptr);
    rig.clickRowName(rig.rowOf("\\Local\\Pads"));
    const int32_t soft = rig.presetRow("Soft Pad");
    BOOST_REQUIRE(soft >= 0);
    BOOST_TEST(rig.selector->getCurrentRow() == -1);

    rig.clickPreset(soft);
    BOOST_TEST(rig.view.state == pvRead(rig.localDirectory / "Pads" / "Soft Pad.vzp"));
    BOOST_TEST(rig.view.texts[rig.file] == "Soft Pad.vzp");
    BOOST_TEST(rig.list->getCurrentPresetName() == "Soft Pad");
    BOOST_TEST(rig.selector->getCurrentRow() == soft);
    BOOST_TEST(rig.list->isSelected(rig.list->getPreset(size_t(soft))));

    // A click below the last row loads nothing.
    const std::string loaded = rig.view.state;
    rig.click(*rig.selector, { 400.f, 400.f });
    BOOST_TEST(rig.view.state == loaded);
    BOOST_TEST(rig.list->getCurrentPresetName() == "Soft Pad");
}

BOOST_AUTO_TEST_CASE(the_saver_saves_through_the_list_and_the_new_preset_is_listed_and_current)
{
    PvRig rig;
    BOOST_REQUIRE(rig.list != nullptr);
    rig.view.state = rig.stateText("My own sound");
    const KT_Rect& button = rig.saver->getBounds();
    rig.click(*rig.saver, { button.x + 5.f, button.y + 5.f });
    auto* box = dynamic_cast<KT_View_SavePresetBox*>(rig.viewMan.getCurrentMessageBox());
    BOOST_REQUIRE(box != nullptr);
    BOOST_TEST(box->getModule() == "Presets");
    BOOST_REQUIRE(box->getField(KT_View_SavePresetBox::kName) != nullptr);
    box->getField(KT_View_SavePresetBox::kName)->editor().setText("My Pad");
    rig.viewMan.handleKeyEvent(KT_View_TextField::kKeyReturn, 0);
    rig.viewMan.tickMessageBoxes();

    PresetFileFolder* target = rig.list->getSaveTargetFolder();
    BOOST_REQUIRE(target != nullptr);
    const fs::path saved = target->getDirectory() / "My Pad.vzp";
    BOOST_REQUIRE(fs::exists(saved));
    BOOST_TEST(pvRead(saved) == rig.stateText("My own sound"));
    BOOST_TEST(rig.list->getCurrentPresetName() == "My Pad");
    const int32_t row = rig.presetRow("My Pad");
    BOOST_TEST(row >= 0);
    BOOST_TEST(rig.selector->getCurrentRow() == row);
}

BOOST_AUTO_TEST_CASE(show_directory_opens_only_an_existing_folder_inside_the_library)
{
    PvRig rig;
    BOOST_REQUIRE(rig.list != nullptr);
    std::vector<std::vector<std::string>> launched;
    rig.browser->setLauncher([&launched](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    });
    rig.clickRowName(rig.rowOf("\\Local\\Pads"));

    // Another module's broadcast is not the browser's.
    static char other[] = "Tuning";
    rig.viewMan.getRootControl()->sendMessage(0, KT_View_PresetView::kMsgShowDirectory, 0, other);
    BOOST_TEST(launched.empty());

    rig.viewMan.performCommand(pvCode("pbSD"), nullptr, 0);
    BOOST_REQUIRE(launched.size() == 1u);
    const std::vector<std::string> expected
        = { "xdg-open", fs::canonical(rig.localDirectory / "Pads").string() };
    BOOST_TEST(launched[0] == expected, boost::test_tools::per_element());

    // A folder that has become a link out of the library is not opened.
    const fs::path outside = fs::path(ZarnTest::home()) / ("outside-" + rig.product);
    fs::create_directories(outside);
    fs::remove_all(rig.localDirectory / "Pads");
    fs::create_directory_symlink(outside, rig.localDirectory / "Pads");
    rig.viewMan.performCommand(pvCode("pbSD"), nullptr, 0);
    BOOST_TEST(launched.size() == 1u);

    // Nor one that is gone.
    fs::remove(rig.localDirectory / "Pads");
    rig.viewMan.performCommand(pvCode("pbSD"), nullptr, 0);
    BOOST_TEST(launched.size() == 1u);
}

BOOST_AUTO_TEST_CASE(folder_up_clear_folder_and_restore_preset)
{
    PvRig rig;
    BOOST_REQUIRE(rig.list != nullptr);
    rig.clickRowName(rig.rowOf("\\Local\\Pads"));
    rig.clickRowName(rig.rowOf("\\Local\\Pads\\Deep"));
    BOOST_REQUIRE(rig.list->getSelectedFolderPath().utf8('\\') == "\\Local\\Pads\\Deep");

    rig.viewMan.performCommand(pvCode("folU"), nullptr, 0);
    BOOST_TEST(rig.list->getSelectedFolderPath().utf8('\\') == "\\Local\\Pads");
    BOOST_TEST(rig.list->getCurrentFolderPath().utf8('\\') == "\\Local\\Pads");
    BOOST_TEST(rig.selector->countRows() == 3);

    rig.viewMan.performCommand(pvCode("cleF"), nullptr, 0);
    BOOST_TEST(rig.list->getSelectedFolderPath().utf8('\\') == "\\");
    BOOST_TEST(rig.rowOf("\\Local") >= 0);

    // "show search": the whole tree again, with the search folders open.
    rig.clickRowName(rig.rowOf("\\Local\\Pads"));
    BOOST_REQUIRE(rig.list->getSelectedFolderPath().utf8('\\') == "\\Local\\Pads");
    rig.viewMan.performCommand(pvCode("pbSS"), nullptr, 0);
    BOOST_TEST(rig.list->getSelectedFolderPath().utf8('\\') == "\\");
    const int32_t history = rig.rowOf("\\Search History");
    BOOST_REQUIRE(history >= 0);
    BOOST_TEST(rig.manager->getRows()[size_t(history)].folder->isOpen());

    // Shown again, the browser keeps the sound of that moment; "restore preset" brings it back
    // after another preset was loaded.
    rig.browser->setLayerVisible(false, kPvAll, false);
    BOOST_TEST(!rig.list->hasRestoredState());
    const std::string before = rig.view.state;
    rig.browser->setLayerVisible(true, kPvAll, false);
    BOOST_REQUIRE(rig.list->hasRestoredState());
    rig.clickPreset(rig.presetRow("Warm Pad"));
    BOOST_REQUIRE(rig.view.state != before);
    rig.viewMan.performCommand(pvCode("resP"), nullptr, 0);
    BOOST_TEST(rig.view.state == before);
}

BOOST_AUTO_TEST_CASE(a_folder_menu_comes_from_the_folder)
{
    PvRig rig;
    BOOST_REQUIRE(rig.list != nullptr);
    struct MenuCase {
        const char* folder;
        std::vector<std::string> items;
    };
    const int32_t history = rig.rowOf("\\Search History");
    BOOST_REQUIRE(history >= 0);
    std::vector<std::string> historyItems;
    for (const std::string& entry :
        rig.manager->getRows()[size_t(history)].folder->getContextMenu())
        historyItems.push_back(entry + " ("
            + std::to_string(KT_View_PresetManager::kCmdFolderEntry + int32_t(historyItems.size()))
            + ")");
    BOOST_REQUIRE(!historyItems.empty());
    const MenuCase cases[] = {
        // A domain folder takes sub-folders but is neither renamed nor deleted.
        { "\\Local", { "New Folder (1)" } },
        { "\\Local\\Pads", { "New Folder (1)", "Rename (2)", "Delete (3)" } },
        // The search history's menu is its own.
        { "\\Search History", historyItems },
    };
    for (const MenuCase& c : cases) {
        BOOST_TEST_CONTEXT(c.folder)
        {
            rig.script.chooseNothing();
            const size_t before = rig.script.shown.size();
            rig.clickRowName(rig.rowOf(c.folder), 2);
            BOOST_REQUIRE(rig.script.shown.size() == before + 1);
            BOOST_TEST(rig.script.shown.back() == c.items, boost::test_tools::per_element());
        }
    }
    // A folder without any menu opens none.
    const int32_t author = rig.rowOf("\\Author");
    if (author >= 0) {
        const size_t before = rig.script.shown.size();
        rig.clickRowName(author, 2);
        BOOST_TEST(rig.script.shown.size() == before);
    }

    // "Rename" asks for the name and renames the folder on the disk.
    rig.script.chooseText(KT_View_PresetManager::kRenameText);
    rig.clickRowName(rig.rowOf("\\Local\\Leads"), 2);
    BOOST_REQUIRE(rig.viewMan.getTextField() != nullptr);
    rig.viewMan.getTextField()->editor().setText("Solo Leads");
    rig.viewMan.commitTextInput();
    BOOST_TEST(fs::is_directory(rig.localDirectory / "Solo Leads"));
    BOOST_TEST(!fs::exists(rig.localDirectory / "Leads"));
    BOOST_TEST(rig.rowOf("\\Local\\Solo Leads") >= 0);

    // "Delete" asks first; "Cancel" keeps the folder, "Delete" moves it to the Trash.
    for (const uint32_t answer : { KT_View_BaseModalMessageBox::kAbortCommand,
             KT_View_BaseModalMessageBox::kConfirmCommand }) {
        rig.script.chooseText(KT_View_PresetManager::kDeleteText);
        rig.clickRowName(rig.rowOf("\\Local\\Solo Leads"), 2);
        rig.viewMan.tickMessageBoxes();
        BOOST_REQUIRE(rig.viewMan.getCurrentMessageBox() != nullptr);
        BOOST_TEST(std::string(rig.viewMan.getCurrentMessageBox()->getTitle()) == "Delete Folder");
        rig.viewMan.answerMessageBox(answer);
        const bool kept = answer == KT_View_BaseModalMessageBox::kAbortCommand;
        BOOST_TEST(fs::is_directory(rig.localDirectory / "Solo Leads") == kept);
    }

    // "New Folder" on "Pads" makes the folder on the disk and in the tree.
    rig.script.chooseText(KT_View_PresetManager::kNewFolderText);
    rig.clickRowName(rig.rowOf("\\Local\\Pads"), 2);
    BOOST_TEST(fs::is_directory(rig.localDirectory / "Pads" / "New Folder"));
    BOOST_TEST(rig.rowOf("\\Local\\Pads\\New Folder") >= 0);
}

BOOST_AUTO_TEST_SUITE_END()
