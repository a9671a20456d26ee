// The preset browser's views over a library of their own: the folder tree's rows (indent, open
// mark, counts, shown flags, scrolling), a click on a folder that selects it and lists its
// presets, a click on a preset that loads it, the save button's save through the list, the
// browser's broadcasts (folder up, clear folder, restore, show directory with a recorded
// launcher) and the folder menus that come from the folders.
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Text/KT_View_MessageBox.h"
#include "KT_Editor/Presets/KT_View_PresetDialogs.h"
#include "KT_Editor/Presets/KT_View_PresetViews.h"
#include "KT_Editor/Controls/Text/KT_View_TextField.h"
#include "KT_Editor/Presets/KT_ViewPresetHost.h"
#include "KT_Files/Presets/KT_PresetDatabase.h"
#include "KT_Files/Presets/KT_PresetManager.h"
#include "KT_Files/Presets/KT_Sqlite.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KT_Files/Presets/PresetFileFolders.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/support/PresetFolders.h"
#include "Platform/KT_Platform.h"
#include "KT_Editor/Window/KT_DragDrop.h"
#include "KT_Editor/ViewMan/KT_MessageBoxes.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "KT_Files/KT_DirectoryManager.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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
    void setParameterFromEditor(
        int32_t index, const void* value, const KT_ParameterPort* sender = nullptr) override
    {
        const ParameterInfo* record = getParameterInfo(index, false);
        if (record != nullptr && KT_isComplexType(record->type) && value != nullptr) {
            const auto* text = static_cast<const char*>(value);
            texts[index] = std::string(text, strnlen(text, size_t(record->maxValue)));
        }
        RigView::setParameterFromEditor(index, value, sender);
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
    /** `tags`: the text of the library's tag definitions (none: only the favourites);
     *  `beforeList` runs with the product name once the presets are written, before the list is
     *  made. */
    explicit PvRig(const char* tags = nullptr,
        const std::function<void(const std::string& product)>& beforeList = {})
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
        if (tags != nullptr) {
            // Where the editor's preset host looks for the product's data.
            const std::u16string wide(product.begin(), product.end());
            const fs::path data
                = KT_String(KT_DirectoryManager::makeFolderPath(0, 1, u"k-vz", wide, u""))
                      .toUtf8();
            pvWrite(data / (product + "_Presets.tags"), tags);
        }

        if (beforeList)
            beforeList(product);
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
        viewMan.menus().setPresenter(&script);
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
    /** A context click on the listed preset of that name: its menu (answered by the script). */
    void contextClickPreset(const std::string& name)
    {
        const int32_t row = presetRow(name);
        BOOST_REQUIRE(row >= 0);
        const KT_Rect r = selector->getRowRect(row);
        click(*selector, { r.x + r.w * 0.5f, r.y + r.h * 0.5f }, 2);
    }
    /** The command of the folder `text` in the last menu's sub-menu `subMenu`, or -1. */
    int32_t folderCommand(const std::string& subMenu, const std::string& text) const
    {
        BOOST_REQUIRE(!script.shown.empty());
        bool inside = false;
        for (const std::string& line : script.shown.back()) {
            if (line.rfind("  ", 0) != 0) {
                inside = line == subMenu + " >";
                continue;
            }
            const std::string item = line.substr(2);
            if (inside && item.rfind(text + " (", 0) == 0)
                return std::stoi(item.substr(text.size() + 2));
        }
        return -1;
    }
    /** The boxes waiting and shown, each answered with its first button: "title: text". */
    std::vector<std::string> drainBoxes()
    {
        std::vector<std::string> boxes;
        for (int i = 0; i < 8; ++i) {
            viewMan.messageBoxes().tick();
            KT_View_IModalMessageBox* box = viewMan.messageBoxes().getCurrent();
            if (box == nullptr)
                break;
            boxes.push_back(std::string(box->getTitle()) + ": " + box->getMessage());
            viewMan.messageBoxes().answer(KT_View_BaseModalMessageBox::kConfirmCommand);
        }
        return boxes;
    }
    /** Every file below the library's Local folder with its content. */
    std::map<std::string, std::string> libraryFiles() const
    {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(localDirectory))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), localDirectory).string()] = pvRead(entry.path());
        return files;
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
    auto* box = dynamic_cast<KT_View_SavePresetBox*>(rig.viewMan.messageBoxes().getCurrent());
    BOOST_REQUIRE(box != nullptr);
    BOOST_TEST(box->getModule() == "Presets");
    BOOST_REQUIRE(box->getField(KT_View_SavePresetBox::kName) != nullptr);
    box->getField(KT_View_SavePresetBox::kName)->editor().setText("My Pad");
    rig.viewMan.eventRouter().handleKeyEvent(KT_View_TextField::kKeyReturn, 0);
    rig.viewMan.messageBoxes().tick();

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
    // The name box opens on the next tick, after the menu's focus changes.
    BOOST_TEST(rig.viewMan.getTextField() == nullptr);
    rig.manager->timer();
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
        rig.viewMan.messageBoxes().tick();
        BOOST_REQUIRE(rig.viewMan.messageBoxes().getCurrent() != nullptr);
        BOOST_TEST(std::string(rig.viewMan.messageBoxes().getCurrent()->getTitle()) == "Delete Folder");
        rig.viewMan.messageBoxes().answer(answer);
        const bool kept = answer == KT_View_BaseModalMessageBox::kAbortCommand;
        BOOST_TEST(fs::is_directory(rig.localDirectory / "Solo Leads") == kept);
    }

    // "New Folder" on "Pads" makes the folder on the disk and in the tree.
    rig.script.chooseText(KT_View_PresetManager::kNewFolderText);
    rig.clickRowName(rig.rowOf("\\Local\\Pads"), 2);
    BOOST_TEST(fs::is_directory(rig.localDirectory / "Pads" / "New Folder"));
    BOOST_TEST(rig.rowOf("\\Local\\Pads\\New Folder") >= 0);
}

BOOST_AUTO_TEST_CASE(a_preset_menu_offers_the_library_operations)
{
    PvRig rig;
    BOOST_REQUIRE(rig.list != nullptr);
    rig.clickRowName(rig.rowOf("\\Local\\Pads"));
    rig.script.chooseNothing();
    rig.contextClickPreset("Warm Pad");
    BOOST_REQUIRE(!rig.script.shown.empty());
    const std::vector<std::string>& menu = rig.script.shown.back();
    // The top entries; the folder sub-menus list the library's file folders from the top.
    const std::vector<std::string> top(menu.begin(), menu.begin() + 4);
    BOOST_TEST(top
            == (std::vector<std::string> {
                "Rename (1)", "Copy to User Folder (2)", "Delete (3)", "-" }),
        boost::test_tools::per_element());
    BOOST_TEST(rig.folderCommand(KT_View_PresetSelector::kCopyToText, "Local/Leads")
        >= KT_View_PresetSelector::kCmdCopyTo);
    BOOST_TEST(rig.folderCommand(KT_View_PresetSelector::kMoveToText, "Local/Pads/Deep")
        >= KT_View_PresetSelector::kCmdMoveTo);
    BOOST_TEST(std::count(menu.begin(), menu.end(), "Convert to .vzp (4)") == 1);
    BOOST_TEST(std::count(menu.begin(), menu.end(), "Export as NKS (5)") == 1);
    // The menu is for the pressed preset, which is selected now; nothing was loaded.
    BOOST_REQUIRE(rig.list->getSelection().size() == 1);
    BOOST_TEST(rig.list->getSelection().front()->getName() == "Warm Pad");
    BOOST_TEST(rig.view.state == rig.stateText("before"));
}

BOOST_AUTO_TEST_CASE(the_preset_menu_and_a_drag_change_the_library_on_disk)
{
    struct OperationCase {
        const char* what;
        /** Plays the operation on "Warm Pad" of "Pads". */
        std::function<void(PvRig&)> play;
        /** Files of the Local folder that must be there afterwards with the preset's text, and
         *  those that must be gone. */
        std::vector<std::string> present;
        std::vector<std::string> gone;
        /** The preset's text must reach the Trash. */
        bool trashed;
    };
    auto chooseCommand = [](PvRig& rig, int32_t command) {
        rig.script.chooseCommand(command);
        rig.contextClickPreset("Warm Pad");
    };
    auto chooseFolder = [](PvRig& rig, const char* subMenu, const char* folder) {
        rig.script.chooseNothing();
        rig.contextClickPreset("Warm Pad");
        const int32_t command = rig.folderCommand(subMenu, folder);
        BOOST_REQUIRE(command > 0);
        rig.script.chooseCommand(command);
        rig.contextClickPreset("Warm Pad");
    };
    const OperationCase cases[] = {
        { "rename",
            [](PvRig& rig) {
                rig.script.chooseText(KT_View_PresetSelector::kRenameText);
                rig.contextClickPreset("Warm Pad");
                // The name box opens on the next tick.
                rig.selector->timer();
                BOOST_REQUIRE(rig.viewMan.getTextField() != nullptr);
                rig.viewMan.getTextField()->editor().setText("Hot Pad");
                rig.viewMan.commitTextInput();
            },
            { "Pads/Hot Pad.vzp" }, { "Pads/Warm Pad.vzp" }, false },
        // "Always Save Into User Folder" is on by default: the copy goes to "User".
        { "duplicate into the User folder",
            [&](PvRig& rig) { chooseCommand(rig, KT_View_PresetSelector::kCmdDuplicate); },
            { "Pads/Warm Pad.vzp", "<User>/Warm Pad 2.vzp" }, {}, false },
        { "delete to the Trash",
            [&](PvRig& rig) {
                chooseCommand(rig, KT_View_PresetSelector::kCmdDelete);
                rig.viewMan.messageBoxes().tick();
                BOOST_REQUIRE(rig.viewMan.messageBoxes().getCurrent() != nullptr);
                BOOST_TEST(std::string(rig.viewMan.messageBoxes().getCurrent()->getTitle())
                    == "Delete Preset");
                rig.viewMan.messageBoxes().answer(KT_View_BaseModalMessageBox::kConfirmCommand);
            },
            {}, { "Pads/Warm Pad.vzp" }, true },
        { "move to a folder",
            [&](PvRig& rig) {
                chooseFolder(rig, KT_View_PresetSelector::kMoveToText, "Local/Leads");
            },
            { "Leads/Warm Pad.vzp" }, { "Pads/Warm Pad.vzp" }, false },
        { "copy to a folder",
            [&](PvRig& rig) {
                chooseFolder(rig, KT_View_PresetSelector::kCopyToText, "Local/Leads");
            },
            { "Pads/Warm Pad.vzp", "Leads/Warm Pad.vzp" }, {}, false },
        { "drag onto a folder",
            [](PvRig& rig) {
                // The tree shows the selected "Pads" with its sub-folder "Deep".
                KT_ScriptedDrag drag;
                // Drops are checked against the library of the editor's product.
                rig.viewMan.setPluginInfo(*rig.audio.getPluginInfo());
                const int32_t deep = rig.rowOf("\\Local\\Pads\\Deep");
                BOOST_REQUIRE(deep >= 0);
                const KT_Rect target = rig.manager->getRowRect(deep);
                const KT_Rect source = rig.selector->getRowRect(rig.presetRow("Warm Pad"));
                drag.moveTo(source.x + 40.f, source.y + source.h * 0.5f + 20.f);
                drag.moveTo(target.x + 60.f, target.y + target.h * 0.5f);
                drag.releaseAt(target.x + 60.f, target.y + target.h * 0.5f);
                rig.viewMan.eventRouter().setDragTracker(&drag);
                const KT_Point press { source.x + 40.f, source.y + source.h * 0.5f };
                rig.selector->handleMouseDown(press, 0);
                // A move of a few units is still a click; further it is a drag.
                rig.selector->handleMouseDrag({ press.x + 2.f, press.y + 2.f }, 0);
                BOOST_TEST(drag.answers.empty());
                rig.selector->handleMouseDrag({ press.x, press.y + 20.f }, 0);
                rig.selector->handleMouseUp({ press.x, press.y + 20.f }, 0);
                rig.viewMan.eventRouter().setDragTracker(nullptr);
                // The drag loaded nothing.
                BOOST_TEST(rig.view.state == rig.stateText("before"));
                // Over the folder the drag showed a move.
                BOOST_TEST(!drag.answers.empty());
                BOOST_TEST(drag.answers.back() == int32_t(KT_ViewControl::kDropMove));
            },
            { "Pads/Deep/Warm Pad.vzp" }, { "Pads/Warm Pad.vzp" }, false },
    };
    for (const OperationCase& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            PvRig rig;
            BOOST_REQUIRE(rig.list != nullptr);
            rig.clickRowName(rig.rowOf("\\Local\\Pads"));
            const std::string text = pvRead(rig.localDirectory / "Pads" / "Warm Pad.vzp");
            BOOST_REQUIRE(!text.empty());
            c.play(rig);
            const std::vector<std::string> boxes = rig.drainBoxes();
            BOOST_TEST(boxes.empty(), "boxes: " << (boxes.empty() ? "" : boxes.front()));
            for (const std::string& file : c.present) {
                const std::string user = "<User>/";
                PresetFileFolder* userFolder = rig.list->getUserFolder();
                BOOST_REQUIRE(userFolder != nullptr);
                const fs::path where = file.rfind(user, 0) == 0
                    ? userFolder->getDirectory() / file.substr(user.size())
                    : rig.localDirectory / file;
                BOOST_TEST(pvRead(where) == text, file);
            }
            for (const std::string& file : c.gone)
                BOOST_TEST(!fs::exists(rig.localDirectory / file), file);
            // The other presets are where they were.
            BOOST_TEST(pvRead(rig.localDirectory / "Pads" / "Soft Pad.vzp")
                == rig.stateText("Pads/Soft Pad"));
            if (c.trashed) {
                bool found = false;
                const fs::path trash = fs::path(KT_Platform::dataHomeFolder(false)) / "Trash";
                for (const fs::directory_entry& entry : fs::directory_iterator(trash / "files"))
                    found = found || pvRead(entry.path()) == text;
                BOOST_TEST(found);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(a_refused_operation_says_why_and_changes_nothing_on_disk)
{
    struct RefusalCase {
        const char* what;
        std::function<void(PvRig&)> play;
        /** The title of the box that must say why. */
        const char* title;
    };
    auto renamePresetTo = [](PvRig& rig, const char* name) {
        rig.clickRowName(rig.rowOf("\\Local\\Pads"));
        rig.script.chooseText(KT_View_PresetSelector::kRenameText);
        rig.contextClickPreset("Warm Pad");
        rig.selector->timer();
        BOOST_REQUIRE(rig.viewMan.getTextField() != nullptr);
        rig.viewMan.getTextField()->editor().setText(name);
        rig.viewMan.commitTextInput();
    };
    auto renameFolderTo = [](PvRig& rig, const char* name) {
        rig.script.chooseText(KT_View_PresetManager::kRenameText);
        rig.clickRowName(rig.rowOf("\\Local\\Leads"), 2);
        rig.manager->timer();
        BOOST_REQUIRE(rig.viewMan.getTextField() != nullptr);
        rig.viewMan.getTextField()->editor().setText(name);
        rig.viewMan.commitTextInput();
    };
    const RefusalCase cases[] = {
        { "a preset renamed to a name that exists",
            [&](PvRig& rig) { renamePresetTo(rig, "Soft Pad"); }, "Rename Preset Error" },
        { "a preset name with a slash", [&](PvRig& rig) { renamePresetTo(rig, "../Escaped"); },
            "Renaming preset failed" },
        { "a preset name of two dots", [&](PvRig& rig) { renamePresetTo(rig, ".."); },
            "Renaming preset failed" },
        { "a folder renamed to a sibling's name",
            [&](PvRig& rig) { renameFolderTo(rig, "Pads"); }, "Rename Preset Folder Error" },
        { "a folder name with a slash", [&](PvRig& rig) { renameFolderTo(rig, "a/b"); },
            "Renaming folder failed" },
        { "a move onto a preset of the same name",
            [](PvRig& rig) {
                rig.clickRowName(rig.rowOf("\\Local\\Pads"));
                rig.script.chooseNothing();
                rig.contextClickPreset("Warm Pad");
                const int32_t command
                    = rig.folderCommand(KT_View_PresetSelector::kMoveToText, "Local/Leads");
                BOOST_REQUIRE(command > 0);
                rig.script.chooseCommand(command);
                rig.contextClickPreset("Warm Pad");
            },
            "Move Presets Error" },
    };
    for (const RefusalCase& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            PvRig rig;
            BOOST_REQUIRE(rig.list != nullptr);
            if (std::string(c.what).find("same name") != std::string::npos)
                pvWrite(rig.localDirectory / "Leads" / "Warm Pad.vzp", "other");
            const std::map<std::string, std::string> before = rig.libraryFiles();
            c.play(rig);
            const std::vector<std::string> boxes = rig.drainBoxes();
            BOOST_REQUIRE(!boxes.empty());
            BOOST_TEST(boxes.front().rfind(std::string(c.title) + ": ", 0) == 0, boxes.front());
            BOOST_TEST(rig.libraryFiles() == before);
            BOOST_TEST(!fs::exists(rig.localDirectory.parent_path() / "Escaped.vzp"));
        }
    }
}

BOOST_AUTO_TEST_CASE(the_tags_menu_sets_and_takes_off_a_tag_in_the_database_and_the_file)
{
    PvRig rig("tagGlobals | NKSKind=0 | displaysGroups=1\n"
              "group | 1 | Favourites | Favs | - | 0..4 | exclusive\n"
              "group | 2 | Categories | Category List | - | 20000..29999 | multiple\n"
              "group | 10 | Pad | Pad | 2 | 20000..20099 | multiple\n"
              "tag | 20000 | Warm\n"
              "tag | 20001 | Glassy\n"
              "group | 3 | Features | Feature List | - | 30000..30099 | multiple\n"
              "tag | 30000 | Mono\n");
    BOOST_REQUIRE(rig.list != nullptr);
    KT_Presets::Database* db
        = rig.list->getDatabase(ModulePresetList::TransactionType::kReadWrite);
    BOOST_REQUIRE(db != nullptr);
    rig.clickRowName(rig.rowOf("\\Local\\Pads"));
    const fs::path file = rig.localDirectory / "Pads" / "Warm Pad.vzp";
    const int64_t id = rig.list->getPreset(size_t(rig.presetRow("Warm Pad")))->getPresetID();

    rig.script.chooseNothing();
    rig.contextClickPreset("Warm Pad");
    const std::vector<std::string>& menu = rig.script.shown.back();
    const std::vector<std::string> tags(std::find(menu.begin(), menu.end(), "Tags >"), menu.end());
    BOOST_TEST(tags
            == (std::vector<std::string> { "Tags >", "  Category List >", "    Pad >",
                "      Warm (5000) [ ]", "      Glassy (5001) [ ]", "  Feature List >",
                "    Mono (5002) [ ]" }),
        boost::test_tools::per_element());

    auto carries = [&](int64_t tagID) {
        for (const auto& group : db->getPresetMetaData(id).tags)
            if (std::find(group.second.begin(), group.second.end(), tagID) != group.second.end())
                return true;
        return false;
    };
    rig.script.chooseText("Glassy");
    rig.contextClickPreset("Warm Pad");
    BOOST_TEST(carries(20001));
    BOOST_TEST(pvRead(file).find("Pad:Glassy") != std::string::npos);
    // The body after the header is the preset's own.
    BOOST_TEST(pvRead(file).find(rig.stateText("Pads/Warm Pad")) != std::string::npos);

    // Checked now; chosen again it comes off.
    rig.script.chooseText("Glassy");
    rig.contextClickPreset("Warm Pad");
    BOOST_TEST(std::count(rig.script.shown.back().begin(), rig.script.shown.back().end(),
                   "      Glassy (5001) [x]")
        == 1);
    BOOST_TEST(!carries(20001));
    BOOST_TEST(pvRead(file).find("Glassy") == std::string::npos);
    BOOST_TEST(rig.drainBoxes().empty());
}

BOOST_AUTO_TEST_CASE(a_locked_database_is_said_below_the_presets_until_the_timer_opens_it)
{
    std::shared_ptr<KT_Sqlite::Connection> blocker;
    PvRig rig(nullptr, [&blocker](const std::string& product) {
        // Another program holds the database file before the editor makes its list.
        const std::u16string wide(product.begin(), product.end());
        const fs::path folder = KT_String(KT_DirectoryManager::makeFolderPath(
                                              KT_PresetManager::kFolderIndexPresetDatabase,
                                              KT_PresetManager::kDomainUser, u"k-vz", wide, wide))
                                    .toUtf8();
        fs::create_directories(folder);
        blocker = std::make_shared<KT_Sqlite::Connection>(folder / (product + "_Presets.presetsdb"));
        blocker->exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;");
    });
    BOOST_REQUIRE(rig.list != nullptr);
    const std::string problem = rig.list->getDatabaseProblem();
    BOOST_TEST(problem.rfind("The preset database is locked by another program", 0) == 0u, problem);
    const int32_t local = rig.rowOf("\\Local");
    BOOST_REQUIRE(local >= 0);
    rig.clickRowName(local);
    BOOST_TEST(rig.listedNames().size() == 5u);

    // The line under the rows: the list's own words, rows above it only, a click there no row.
    rig.selector->timer();
    BOOST_TEST(rig.selector->getStatusLine() == problem);
    const KT_Rect& bounds = rig.selector->getBounds();
    const float lineTop = bounds.y + bounds.h - 1.f - rig.selector->getStatusHeight();
    BOOST_TEST(rig.selector->getStatusHeight() > rig.selector->getRowHeight());
    const KT_Rect lastRow = rig.selector->getRowRect(rig.selector->getVisibleRowCount() - 1);
    BOOST_TEST(lastRow.y + lastRow.h <= lineTop);
    BOOST_TEST(rig.selector->rowAt({ bounds.x + 20.f, lineTop + 4.f }) == -1);

    // Drawn: the rows' names above, the line's text in the accent on its own band.
    KT_AGG_Context context(900, 600);
    context.beginDraw();
    rig.selector->drawTree(context, { 0.f, 0.f, 900.f, 600.f }, false);
    context.endDraw();
    int32_t accentPixels = 0;
    for (int y = int(lineTop) + 2; y < int(bounds.y + bounds.h) - 2; ++y)
        for (int x = int(bounds.x) + 4; x < int(bounds.x + bounds.w) - 4; ++x) {
            const uint32_t pixel = getContextPixel(&context, x, y);
            // The accent (0xE08A2C) is the band's only orange: red well above blue.
            if (int((pixel >> 16) & 0xFF) > int(pixel & 0xFF) + 80)
                ++accentPixels;
        }
    BOOST_TEST(accentPixels > 50);

    // The editor's timer tries again: still locked, still said; a tick within the interval rests.
    KT_ViewPresetHost* host = rig.view.getPresetHost();
    BOOST_REQUIRE(host != nullptr);
    BOOST_TEST(host->getTimerClients().size() == 1u);
    const auto start = std::chrono::steady_clock::now();
    BOOST_TEST(host->tick(start));
    BOOST_TEST(rig.list->getDatabaseProblem() == problem);
    blocker.reset();
    BOOST_TEST(!host->tick(start + std::chrono::milliseconds(500)));
    BOOST_TEST(rig.list->getDatabaseProblem() == problem);
    BOOST_TEST(host->tick(start + KT_ViewPresetHost::kDatabaseRetryInterval));

    // Open: the list comes from the database and the line is gone.
    BOOST_TEST(rig.list->getDatabaseProblem().empty(), rig.list->getDatabaseProblem());
    BOOST_TEST(
        rig.list->getDatabase(ModulePresetList::TransactionType::kReadWrite) != nullptr);
    rig.selector->timer();
    BOOST_TEST(rig.selector->getStatusLine().empty());
    BOOST_TEST(rig.selector->getStatusHeight() == 0.f);
    rig.clickRowName(rig.rowOf("\\Local"));
    BOOST_TEST(rig.listedNames().size() == 5u);
}

BOOST_AUTO_TEST_CASE(a_change_another_program_makes_is_listed_at_the_next_poll)
{
    PvRig rig;
    BOOST_REQUIRE(rig.list != nullptr);
    KT_Presets::Database* database
        = rig.list->getDatabase(ModulePresetList::TransactionType::kReadWrite);
    BOOST_REQUIRE(database != nullptr);
    rig.clickRowName(rig.rowOf("\\Local"));
    const auto listsBass = [&rig](const char* name) {
        const std::vector<std::string> names = rig.listedNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    BOOST_REQUIRE(listsBass("Bass"));
    KT_ViewPresetHost* host = rig.view.getPresetHost();
    BOOST_REQUIRE(host != nullptr);
    const auto start = std::chrono::steady_clock::now();
    BOOST_TEST(host->tick(start));

    // Another program (the other format's host, say) renames a preset in the shared database.
    const auto renameElsewhere = [database](const char* from, const char* to) {
        sqlite3* other = nullptr;
        BOOST_REQUIRE(sqlite3_open(database->getFile().string().c_str(), &other) == SQLITE_OK);
        sqlite3_busy_timeout(other, 2000);
        const std::string sql = std::string("UPDATE presets SET name = '") + to
            + "' WHERE name = '" + from + "';";
        BOOST_TEST(sqlite3_exec(other, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK);
        sqlite3_close(other);
    };
    renameElsewhere("Bass", "Bass Elsewhere");
    BOOST_TEST(listsBass("Bass"));
    // Within the interval nothing is asked; the timer's next poll lists the change.
    BOOST_TEST(!host->tick(start + std::chrono::milliseconds(500)));
    BOOST_TEST(listsBass("Bass"));
    BOOST_TEST(host->tick(start + KT_ViewPresetHost::kDatabaseRetryInterval));
    BOOST_TEST(listsBass("Bass Elsewhere"));
    BOOST_TEST(!listsBass("Bass"));

    // Gaining the keyboard focus asks at once.
    renameElsewhere("Bass Elsewhere", "Bass Again");
    rig.view.pollPresetDatabase();
    BOOST_TEST(listsBass("Bass Again"));
}

BOOST_AUTO_TEST_SUITE_END()
