// Building the editor from its skin: the GUI scale and the graphics gamma it opens with, the size
// it takes from the skin, the installation messages of a missing or empty skin, the theme list,
// the choice of the skin ("GFile", the "DefaultSkin" preference, the default skin file), the
// default skin file's reading and writing, reloading another skin, and a container's controls
// written as a part and loaded under another parent.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Control/KT_RootView.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "KT_Editor/ViewMan/KT_MessageBoxes.h"
#include "KT_Files/KT_DirectoryManager.h"
#include "KT_Files/KT_FileObject.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace skin_loading_tests {

using ViewRig::RigAudioMan;
using ViewRig::RigView;
using ViewRig::RigViewMan;

KT_PluginInfo SkinLoad_info(const std::string& product)
{
    KT_PluginInfo info;
    std::memset(info.productName, 0, sizeof info.productName);
    std::strncpy(info.productName, product.c_str(), sizeof info.productName - 1);
    return info;
}

/** A data folder of its own under the test home, with its Scripts folder. */
struct SkinLoad_Folder {
    SkinLoad_Folder()
    {
        static int folders = 0;
        data = ZarnTest::home() + "/skin-loading-" + std::to_string(++folders);
        scripts = data + "/Scripts/";
        std::filesystem::create_directories(scripts);
    }
    void write(const std::string& name, const std::string& text) const
    {
        std::ofstream(scripts + name, std::ios::binary) << text;
    }
    std::string read(const std::string& name) const { return ZarnTest::readFile(scripts + name); }
    bool exists(const std::string& name) const { return std::filesystem::exists(scripts + name); }

    std::string data;
    std::string scripts;
};

/** An instrument with the core's GUI parameters and a filter, and an editor on it named after a
 *  product of the test's own (so that no other test shares its preference records). */
struct SkinLoad_Editor {
    explicit SkinLoad_Editor(const std::string& productName)
        : product(productName)
    {
        core = audio.addModule("PCore", "Core");
        gscale = audio.add(core, "GScale", "GUI Scale", KT_PARAM_DISCRETE, -3, 10, 0);
        gfile = audio.add(core, "GFile", "GUI FileName", KT_PARAM_COMPLEX_TEXT, 0, 64, 0);
        audio.data[gfile] = std::vector<char>(64, 0);
        filter = audio.addModule("VCF1", "Filter");
        cutoff = audio.add(filter, "Cut", "Cutoff", KT_PARAM_CONTINUOUS, 0, 127, 64);
        viewMan = std::make_unique<RigViewMan>(&view);
        viewMan->setPluginInfo(SkinLoad_info(product));
        viewMan->setFolder(KT_ViewMan::kScripts, folder.scripts.c_str());
    }
    ~SkinLoad_Editor()
    {
        viewMan->shutdown();
        view.releaseConnections();
    }
    SkinLoad_Editor(const SkinLoad_Editor&) = delete;
    SkinLoad_Editor& operator=(const SkinLoad_Editor&) = delete;

    void setGFile(const std::string& text)
    {
        std::vector<char>& bytes = audio.data[gfile];
        std::fill(bytes.begin(), bytes.end(), 0);
        std::memcpy(bytes.data(), text.data(), std::min(text.size(), bytes.size()));
    }
    /** The skin "<product>.txt" of the script folder. */
    void writeSkin(const std::string& text) const { folder.write(product + ".txt", text); }
    KT_Rect open()
    {
        KT_Rect area { 0.f, 0.f, 10.f, 10.f };
        BOOST_REQUIRE(viewMan->initialize(area));
        return area;
    }
    KT_ViewControl* find(const char* name) const
    {
        return findControlByName(viewMan->getRootControl(), name);
    }

    std::string product;
    SkinLoad_Folder folder;
    RigAudioMan audio;
    RigView view { audio };
    std::unique_ptr<RigViewMan> viewMan;
    int32_t core = 0, gscale = 0, gfile = 0, filter = 0, cutoff = 0;
};

/** The product's "Themes" folder in the support folder of the test home. */
std::string SkinLoad_themesFolder(const std::string& product)
{
    int error = 0;
    KT_Directory folder;
    KT_DirectoryManager::getFolder(error, folder, KT_DirectoryManager::kFolderSupport, 1,
        KT_DirectoryManager::kMakerName, product.c_str());
    BOOST_REQUIRE_EQUAL(error, 0);
    std::string path = folder.getPathUtf8();
    if (path.back() != '/')
        path += '/';
    return path + "Themes/";
}

/** Theme folders made for a test and removed after it (the support folder is shared). */
struct SkinLoad_Themes {
    explicit SkinLoad_Themes(const std::string& productName)
        : product(productName)
        , root(SkinLoad_themesFolder(productName))
    {
    }
    ~SkinLoad_Themes()
    {
        std::error_code error;
        for (const std::string& name : made)
            std::filesystem::remove_all(root + name, error);
    }
    SkinLoad_Themes(const SkinLoad_Themes&) = delete;
    SkinLoad_Themes& operator=(const SkinLoad_Themes&) = delete;

    /** A theme folder; with `script` its skin script, with `setup` an "EditorSetup.txt". */
    std::string add(const std::string& name, const char* script, bool setup = false)
    {
        const std::string scripts = root + name + "/Scripts/";
        std::filesystem::create_directories(scripts);
        std::filesystem::create_directories(root + name + "/Images");
        made.push_back(name);
        if (script != nullptr)
            std::ofstream(scripts + product + ".txt", std::ios::binary) << script;
        if (setup)
            std::ofstream(scripts + "EditorSetup.txt", std::ios::binary) << "// tools\n";
        return scripts + product + ".txt";
    }

    std::string product;
    std::string root;
    std::vector<std::string> made;
};

/** "x y w h" of a rectangle, for comparisons that print what they found. */
std::string SkinLoad_rect(const KT_Rect& r)
{
    char text[96];
    std::snprintf(
        text, sizeof(text), "%g %g %g %g", double(r.x), double(r.y), double(r.w), double(r.h));
    return text;
}

/** A preference's text, empty when there is none. */
std::string SkinLoad_preference(KT_ViewMan& viewMan, const char* key)
{
    const char* value = viewMan.getPreferenceValue("AllViews", key, 0);
    return value != nullptr ? value : "";
}

std::vector<std::string> SkinLoad_childNames(const KT_ViewControl* parent)
{
    std::vector<std::string> names;
    if (parent == nullptr)
        return names;
    for (KT_Tree* node = parent->getFirstChild(); node != nullptr; node = node->getNextSibling())
        names.emplace_back(node->getName());
    return names;
}

/** Two top-level panes whose union runs from (50, 40) to (400, 250): 350 x 210. */
constexpr const char* kSkinLoadTwoPanes
    = "CONTROL type='Pane' name='LeftPane' bounds='50 40 100 60' parent='root'\n"
      "CONTROL type='Knob' name='LeftKnob' bounds='10 10 30 30' parent='LeftPane'\n"
      "CONTROL type='Pane' name='RightPane' bounds='200 150 200 100' parent='root'\n";

BOOST_AUTO_TEST_SUITE(SkinLoading)

BOOST_AUTO_TEST_CASE(the_gui_scale_sizes_the_window_by_the_union_of_the_skins_controls)
{
    ZarnTest::LogCountScope counts;
    struct Case {
        float gscale;
        const char* uiSize; // the "DefaultUISize" preference, or none
        float expected;
    };
    // A scale set before the editor opens is what "unchanged" means: 1.5.
    const Case cases[] = {
        { -3.f, nullptr, 0.7f },
        { 10.f, nullptr, 2.0f },
        { 1.f, nullptr, 1.1f },
        { -1.f, "200%", 0.9f }, // a setting of its own: the preference does not count
        { 0.f, "120%", 1.2f },
        { 0.f, "70%", 0.7f },
        { 0.f, nullptr, 1.5f },
        { 0.f, "125%", 1.5f }, // no size of the list
        { 14.f, nullptr, 2.0f }, // beyond the parameter's range: the nearest end
        { -9.f, nullptr, 0.7f },
    };
    int product = 0;
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("GScale " << c.gscale << " size " << (c.uiSize ? c.uiSize : "none"))
        {
            SkinLoad_Editor editor("SkinLoadScale" + std::to_string(++product));
            editor.writeSkin(kSkinLoadTwoPanes);
            editor.audio.values[size_t(editor.gscale)] = c.gscale;
            if (c.uiSize != nullptr)
                editor.viewMan->setPreference("AllViews", "DefaultUISize", c.uiSize, 0, 1, false);
            editor.viewMan->setScale(1.5f);
            const KT_Rect area = editor.open();

            BOOST_TEST(editor.viewMan->getGuiScale() == c.expected);
            BOOST_TEST(area.x == 0.f);
            BOOST_TEST(area.y == 0.f);
            BOOST_TEST(area.w == std::round(350.f * c.expected));
            BOOST_TEST(area.h == std::round(210.f * c.expected));
            const KT_AGG_Context* context = editor.viewMan->getContext();
            BOOST_REQUIRE(context != nullptr);
            BOOST_TEST(context->getWidth() == int(area.w));
            BOOST_TEST(context->getHeight() == int(area.h));

            // The union's corner moved to the origin; the editor is the union, unscaled.
            for (const KT_ViewControl* part :
                { editor.viewMan->getEditRoot(), editor.viewMan->getRootPane() })
                BOOST_TEST(SkinLoad_rect(part->getBounds()) == "0 0 350 210");
            BOOST_TEST(SkinLoad_rect(editor.viewMan->getRootViewBounds()) == "0 0 350 210");
            const KT_ViewControl* left = editor.find("LeftPane");
            const KT_ViewControl* knob = editor.find("LeftKnob");
            const KT_ViewControl* right = editor.find("RightPane");
            BOOST_REQUIRE(left != nullptr);
            BOOST_REQUIRE(knob != nullptr);
            BOOST_REQUIRE(right != nullptr);
            BOOST_TEST(SkinLoad_rect(left->getBounds()) == "0 0 100 60");
            BOOST_TEST(SkinLoad_rect(knob->getBounds()) == "10 10 30 30");
            BOOST_TEST(SkinLoad_rect(right->getBounds()) == "150 110 200 100");
            BOOST_TEST(left->getParentControl() == editor.viewMan->getRootPane());
        }
    }
}

BOOST_AUTO_TEST_CASE(the_skin_loads_into_the_root_pane_out_of_edit_mode)
{
    ZarnTest::LogCountScope counts;
    SkinLoad_Editor editor("SkinLoadTree");
    editor.writeSkin(kSkinLoadTwoPanes);
    ZarnTest::LogCapture log;
    editor.open();

    KT_ViewMan& viewMan = *editor.viewMan;
    KT_ViewControl* editRoot = viewMan.getEditRoot();
    BOOST_REQUIRE(editRoot != nullptr);
    BOOST_TEST(std::string(editRoot->getName()) == "editRootControl");
    BOOST_TEST(viewMan.getRootControl() == editRoot);
    BOOST_TEST(dynamic_cast<KT_RootView*>(viewMan.getRootPane()) != nullptr);
    BOOST_TEST(viewMan.getRootPane()->getParentControl() == editRoot);
    BOOST_TEST(SkinLoad_childNames(viewMan.getRootPane())
        == (std::vector<std::string> { "LeftPane", "RightPane" }));
    BOOST_TEST(viewMan.skin().getSkinPath() == editor.folder.scripts + "SkinLoadTree.txt");
    BOOST_TEST(viewMan.skin().getCurrentScriptPath() == viewMan.skin().getSkinPath());
    BOOST_TEST(viewMan.skin().getSkinName() == viewMan.skin().getSkinPath());
    BOOST_TEST(viewMan.messageBoxes().getLastMessage().empty());
    BOOST_TEST(!viewMan.isSkinEditingAvailable());
    BOOST_TEST(!viewMan.isEditMode());
    // Not editable: the system's own controls, shown, their timers free to run.
    const KT_ViewControl* knob = editor.find("LeftKnob");
    BOOST_REQUIRE(knob != nullptr);
    BOOST_TEST(!knob->isMutable());
    BOOST_TEST(!knob->isInEditMode());
    BOOST_TEST(knob->isVisible());
    BOOST_TEST(!viewMan.getRootPane()->isInEditMode());
    BOOST_TEST(log.contains("LOADING " + viewMan.skin().getSkinPath()));
    BOOST_TEST(log.contains("NO INITIAL SCALE, try to load default scale"));
    // Nothing of the skin is written back: it is not being edited.
    BOOST_TEST(viewMan.skin().writeSetupWithResources().find("CONTROL ") == std::string::npos);
}

BOOST_AUTO_TEST_CASE(with_skin_editing_the_skin_is_editable_and_keeps_its_place)
{
    ZarnTest::LogCountScope counts;
    SkinLoad_Editor editor("SkinLoadEditing");
    editor.writeSkin(kSkinLoadTwoPanes);
    // The edit tools come first, beside the skin, hidden until asked for.
    editor.folder.write("EditorSetup.txt",
        "CONTROL type='Pane' name='ToolPane' bounds='0 0 200 100' parent='editRootControl'\n"
        "CONTROL type='Knob' name='ToolKnob' bounds='5 5 30 30' parent='ToolPane'\n");
    KT_PluginInfo info = SkinLoad_info(editor.product);
    info.mSkinEditing = true;
    editor.viewMan->setPluginInfo(info);
    const KT_Rect area = editor.open();

    BOOST_TEST(editor.viewMan->isSkinEditingAvailable());
    BOOST_TEST(editor.viewMan->isEditMode());
    BOOST_TEST(area.w == 1200.f);
    BOOST_TEST(area.h == 670.f);
    const KT_ViewControl* left = editor.find("LeftPane");
    BOOST_REQUIRE(left != nullptr);
    BOOST_TEST(SkinLoad_rect(left->getBounds()) == "50 40 100 60");
    BOOST_TEST(left->isMutable());
    BOOST_TEST(left->isInEditMode());
    BOOST_TEST(editor.viewMan->getRootPane()->isInEditMode());
    const std::string skin = editor.viewMan->skin().writeSetupWithResources();
    BOOST_TEST(skin.find("CONTROL type='Pane' name='LeftPane' bounds='50.00 40.00 100.00 60.00' "
                         "parent='root'")
        != std::string::npos);
    BOOST_TEST(skin.find("Tool") == std::string::npos);
    const KT_ViewControl* tools = editor.find("ToolPane");
    BOOST_REQUIRE(tools != nullptr);
    BOOST_TEST(!tools->isVisible());
    BOOST_TEST(!tools->isMutable());
    BOOST_TEST(SkinLoad_childNames(editor.viewMan->getEditRoot())
        == (std::vector<std::string> { "root", "ToolPane" }));
    BOOST_TEST(editor.viewMan->skin().getCurrentScriptPath() == editor.viewMan->skin().getSkinPath());
}

BOOST_AUTO_TEST_CASE(a_missing_or_empty_skin_is_said_and_leaves_an_empty_editor)
{
    ZarnTest::LogCountScope counts;
    struct Case {
        const char* what;
        std::optional<std::string> skin; // none: no file
        bool folder;
        const char* message;
    };
    const Case cases[] = {
        { "missing", std::nullopt, true, KT_SkinLoader::kNoGuiResources },
        { "a folder", std::nullopt, true, KT_SkinLoader::kNoGuiResources },
        { "empty", std::string(), true, KT_SkinLoader::kGuiScriptEmpty },
        { "no script folder", std::nullopt, false, KT_SkinLoader::kNoGuiResources },
    };
    int product = 0;
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            SkinLoad_Editor editor("SkinLoadBroken" + std::to_string(++product));
            if (c.skin)
                editor.writeSkin(*c.skin);
            if (std::string(c.what) == "a folder")
                std::filesystem::create_directories(
                    editor.folder.scripts + editor.product + ".txt");
            if (!c.folder)
                editor.viewMan->setFolder(KT_ViewMan::kScripts, "");
            ZarnTest::LogCapture log;
            const KT_Rect area = editor.open();
            BOOST_TEST(editor.viewMan->messageBoxes().getLastMessage() == c.message);
            BOOST_TEST(log.contains(c.message));
            BOOST_TEST(area.w == 1200.f);
            BOOST_TEST(area.h == 670.f);
            BOOST_REQUIRE(editor.viewMan->getRootPane() != nullptr);
            BOOST_TEST(editor.viewMan->getRootPane()->getFirstChild() == nullptr);
            // The empty editor draws.
            editor.viewMan->onTimer();
            BOOST_TEST(editor.viewMan->redrawCount() == 1);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_whole_skin_cut_short_is_refused_like_a_missing_one_and_left_as_it_is)
{
    ZarnTest::LogCountScope counts;
    // A whole skin as the editor writes it back: banners, controls, properties, last line.
    std::string whole;
    {
        SkinLoad_Editor writer("SkinLoadCutWriter");
        writer.viewMan->registerBuiltIns();
        writer.open();
        // Parsed as an edited skin: the writer writes back what may be edited.
        writer.viewMan->skin().parseScriptText(kSkinLoadTwoPanes, 1, nullptr);
        whole = writer.viewMan->skin().writeSetupWithResources();
    }
    const size_t lastLine = whole.rfind("V_PROPERTY name='ObjectInstance'");
    BOOST_TEST_REQUIRE(lastLine != std::string::npos);
    const size_t rightPane = whole.find("name='RightPane'");
    BOOST_TEST_REQUIRE(rightPane != std::string::npos);
    struct Case {
        const char* what;
        std::string skin;
        bool refused;
    };
    const Case cases[] = {
        { "whole", whole, false },
        { "whole with a line end after its last line", whole + "\n", false },
        { "cut before its last control", whole.substr(0, rightPane), true },
        { "cut at a half", whole.substr(0, whole.size() / 2), true },
        { "cut before its last line", whole.substr(0, lastLine), true },
        { "cut inside its last line", whole.substr(0, whole.size() - 2), true },
    };
    int product = 0;
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            SkinLoad_Editor editor("SkinLoadCut" + std::to_string(++product));
            editor.viewMan->registerBuiltIns();
            editor.writeSkin(c.skin);
            ZarnTest::LogCapture log;
            editor.open();
            BOOST_REQUIRE(editor.viewMan->getRootPane() != nullptr);
            if (c.refused) {
                BOOST_TEST(editor.viewMan->messageBoxes().getLastMessage()
                    == "Installation Issue: GUI Script incomplete");
                BOOST_TEST(log.contains("Installation Issue: GUI Script incomplete"));
                // Never a part of the skin: the editor stays empty, as for a missing skin.
                BOOST_TEST(editor.viewMan->getRootPane()->getFirstChild() == nullptr);
            } else {
                BOOST_TEST(editor.find("RightPane") != nullptr);
                BOOST_TEST(editor.find("LeftKnob") != nullptr);
            }
            // Refusing a skin never writes it.
            BOOST_TEST((editor.folder.read(editor.product + ".txt") == c.skin));
        }
    }
}

BOOST_AUTO_TEST_CASE(the_graphics_gamma_takes_only_its_five_names)
{
    ZarnTest::LogCountScope counts;
    struct Case {
        const char* stored; // none: no preference
        int32_t expected;
    };
    // Each editor starts from "brighter" (0): a value it does not take leaves that.
    const Case cases[] = {
        { "bright", 1 }, { "darker", 4 }, { "neutral", 2 }, { "sparkly", 0 }, { "Dark", 0 },
        { "", 0 }, { nullptr, 2 }, // no preference: "neutral"
    };
    int product = 0;
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT((c.stored ? c.stored : "none"))
        {
            SkinLoad_Editor editor("SkinLoadGamma" + std::to_string(++product));
            // Setting a gamma stores its option (saved): the value under test replaces it the
            // same way, as a hand-edited preferences file would. Without a preference nothing
            // may be set first.
            if (c.stored != nullptr) {
                editor.viewMan->setGraphicsGamma(0);
                editor.viewMan->setPreference("AllViews", "Graphics Gamma", c.stored, 0, 1, true);
            }
            editor.open();
            BOOST_TEST(editor.viewMan->getGraphicsGamma() == c.expected);
        }
    }
    KT_ViewMan viewMan(nullptr);
    for (const int32_t refused : { -1, 5 })
        viewMan.setGraphicsGamma(refused);
    BOOST_TEST(viewMan.getGraphicsGamma() == KT_ViewMan::kNeutralGamma);
}

BOOST_AUTO_TEST_CASE(themes_are_numbered_in_name_order_and_only_with_their_script)
{
    ZarnTest::LogCountScope counts;
    SkinLoad_Editor editor("SkinLoadThemes");
    editor.viewMan->registerBuiltIns();
    SkinLoad_Themes themes(editor.product);
    // Made out of name order; "Charlie" has no skin script, "Other" only another product's.
    const std::string delta = themes.add("Delta", "CONTROL type='Knob' name='FromDelta'");
    themes.add("Charlie", nullptr);
    const std::string bravo
        = themes.add("Bravo", "CONTROL type='Knob' name='FromBravo' parent='root'", true);
    const std::string alpha = themes.add("Alpha", "CONTROL type='Knob' name='FromAlpha'");
    themes.add("Quote'd", "CONTROL type='Knob' name='FromQuote'");
    std::filesystem::create_directories(themes.root + "Other/Scripts");
    themes.made.push_back("Other");
    std::ofstream(themes.root + "Other/Scripts/Zarn.txt") << "CONTROL type='Knob'";
    std::ofstream(themes.root + "NotAFolder.txt") << "x";
    themes.made.push_back("NotAFolder.txt");

    ZarnTest::LogCapture log;
    editor.viewMan->skin().collectThemes();
    struct Expected {
        const char* name;
        int32_t index;
        std::string path;
        bool setup;
    };
    const Expected expected[] = {
        { "Alpha", 1, alpha, false },
        { "Bravo", 2, bravo, true },
        { "Delta", 3, delta, false },
    };
    for (int32_t i = 0; i < 3; ++i) {
        const KT_SkinLoader::ThemeScript* entry = editor.viewMan->skin().getThemeScript(i);
        BOOST_REQUIRE(entry != nullptr);
        BOOST_TEST(std::string(entry->name) == expected[i].name);
        BOOST_TEST(entry->themeIndex == expected[i].index);
        BOOST_TEST(std::string(entry->path) == expected[i].path);
        BOOST_TEST(entry->hasEditorSetup == expected[i].setup);
    }
    BOOST_TEST(editor.viewMan->skin().getThemeScript(3) == nullptr);
    BOOST_TEST(log.contains("theme 'Quote'd' skipped"));
    BOOST_TEST(log.contains("ImagePath: " + themes.root + "Bravo/Images/"));
    // Found again, nothing is added twice.
    editor.viewMan->skin().collectThemes();
    BOOST_TEST(editor.viewMan->skin().getThemeScript(3) == nullptr);

    // A THEME line loads a theme's script from its folder, and the theme becomes the current one.
    editor.viewMan->clearControls();
    editor.viewMan->skin().parseScriptText("THEME name='Bravo'", 0, nullptr);
    BOOST_TEST(editor.viewMan->graphics().getCurrentTheme() == 2);
    BOOST_TEST(SkinLoad_childNames(editor.viewMan->getRootPane())
        == (std::vector<std::string> { "FromBravo" }));
}

BOOST_AUTO_TEST_CASE(the_default_skin_file_names_an_entry_of_the_list)
{
    ZarnTest::LogCountScope counts;
    SkinLoad_Editor editor("SkinLoadDefault");
    const std::string themePath = "/themes/Bravo/Scripts/SkinLoadDefault.txt";
    BOOST_REQUIRE(editor.viewMan->skin().addThemeScript(themePath.c_str(), "Bravo", 1, false));
    BOOST_REQUIRE(editor.viewMan->skin().addThemeScript("Other.txt", "OtherSkin", 0, false));
    struct Case {
        std::optional<std::string> line; // none: no file
        bool found;
        const char* name;
    };
    const Case cases[] = {
        { "THEME name='Bravo'\n", true, "Bravo" },
        { "THEME name='Bravo' and more\r\n", true, "Bravo" }, // the value ends at its quote
        { "THEME name='" + themePath + "'", true, "Bravo" },
        { "INCLUDE filename='Other.txt'\nTHEME name='Bravo'", true, "OtherSkin" },
        { "INCLUDE filename='OtherSkin'", false, "" }, // an INCLUDE names a path
        { "THEME name='Nobody'", false, "" },
        { "THEME name=Bravo", false, "" },
        { "garbage", false, "" },
        { "\nTHEME name='Bravo'", false, "" }, // only the first line counts
        { std::string(), false, "" },
        { std::nullopt, false, "" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT((c.line ? *c.line : std::string("no file")))
        {
            std::filesystem::remove(editor.folder.scripts + "SkinLoadDefaultdefault.txt");
            if (c.line)
                editor.folder.write("SkinLoadDefaultdefault.txt", *c.line);
            std::string name = "stale";
            BOOST_TEST(editor.viewMan->skin().readDefaultSkinFile(name) == c.found);
            BOOST_TEST(name == c.name);
        }
    }
    std::string name;
    BOOST_TEST(editor.viewMan->skin().findThemeNameOfScript("Other.txt", name));
    BOOST_TEST(name == "OtherSkin");
    BOOST_TEST(!editor.viewMan->skin().findThemeNameOfScript("Bravo", name));
    BOOST_TEST(name.empty());
}

BOOST_AUTO_TEST_CASE(the_default_skin_file_is_written_for_the_current_skin)
{
    ZarnTest::LogCountScope counts;
    SkinLoad_Editor editor("SkinLoadMake");
    editor.writeSkin("CONTROL type='Knob' name='OwnKnob' parent='root'");
    editor.folder.write("Other.txt", "CONTROL type='Knob' name='OtherKnob' parent='root'");
    editor.open();
    const std::string file = "SkinLoadMakedefault.txt";
    KT_ViewMan& viewMan = *editor.viewMan;
    {
        // The product's own skin is the default already.
        ZarnTest::LogCapture log;
        BOOST_TEST(!viewMan.skin().makeDefaultSkin());
        BOOST_TEST(log.contains("Couldn't make default: Editor opened on default theme..."));
        BOOST_TEST(!editor.folder.exists(file));
    }
    {
        // A current theme with no list.
        ZarnTest::LogCapture log;
        viewMan.graphics().setCurrentTheme(3);
        BOOST_TEST(!viewMan.skin().makeDefaultSkin());
        BOOST_TEST(log.contains("No scripts, can't make default"));
        BOOST_TEST(!editor.folder.exists(file));
    }
    BOOST_REQUIRE(viewMan.skin().addThemeScript("/themes/A/Scripts/SkinLoadMake.txt", "ThemeA", 1, false));
    BOOST_REQUIRE(viewMan.skin().addThemeScript("/themes/B/Scripts/SkinLoadMake.txt", "ThemeB", 2, false));
    BOOST_REQUIRE(viewMan.skin().addThemeScript("Other.txt", "OtherSkin", 0, false));
    struct Case {
        int32_t theme;
        const char* line;
        const char* preference;
    };
    const Case cases[] = {
        { 2, "THEME name='ThemeB'\n", "ThemeB" }, { 1, "THEME name='ThemeA'\n", "ThemeA" },
        { 9, "THEME name='OtherSkin'\n", "OtherSkin" }, // no entry of that index: the last
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("theme " << c.theme)
        {
            viewMan.graphics().setCurrentTheme(c.theme);
            BOOST_TEST(viewMan.skin().makeDefaultSkin());
            BOOST_TEST(editor.folder.read(file) == c.line);
            BOOST_TEST(SkinLoad_preference(viewMan, "DefaultSkin") == c.preference);
        }
    }
    // A plain script of the list, reloaded as the skin: its file name is included.
    BOOST_REQUIRE(viewMan.reloadSkin(2));
    BOOST_TEST(viewMan.skin().getSkinPath() == editor.folder.scripts + "Other.txt");
    BOOST_TEST(viewMan.skin().makeDefaultSkin());
    BOOST_TEST(editor.folder.read(file) == "INCLUDE filename='Other.txt'\n");
    BOOST_TEST(SkinLoad_preference(viewMan, "DefaultSkin") == "OtherSkin");
    std::string name;
    BOOST_TEST(viewMan.skin().readDefaultSkinFile(name));
    BOOST_TEST(name == "OtherSkin");
    // No temporaries are left beside it: the skin, the other script and the default skin file.
    int files = 0;
    for ([[maybe_unused]] const auto& entry :
        std::filesystem::directory_iterator(editor.folder.scripts))
        ++files;
    BOOST_TEST(files == 3);
}

BOOST_AUTO_TEST_CASE(the_skin_choice_takes_gfile_as_an_entry_name_only)
{
    ZarnTest::LogCountScope counts;
    const std::string evil = "CONTROL type='Knob' name='FromEvil' parent='root'";
    struct Case {
        std::string gfile;
        const char* preference; // "DefaultSkin", or none
        const char* loaded;
        int32_t theme;
    };
    int product = 0;
    const std::string outside = ZarnTest::home() + "/skin-loading-evil.txt";
    std::ofstream(outside) << evil;
    const Case cases[] = {
        { "", nullptr, "FromDefault", 0 },
        { "OtherSkin", nullptr, "FromOther", 0 },
        { "OtherSkin", "Nowhere", "FromOther", 0 },
        { "Nowhere", nullptr, "FromDefault", 0 },
        { "Nowhere", "OtherSkin", "FromOther", 0 },
        { "", "Bravo", "FromBravo", 1 },
        { "Bravo", nullptr, "FromBravo", 1 },
        // Paths and file names are no entry names: the default skin, never the file.
        { "Evil.txt", nullptr, "FromDefault", 0 },
        { outside, nullptr, "FromDefault", 0 },
        { "../Scripts/Evil.txt", nullptr, "FromDefault", 0 },
        { "", "Evil.txt", "FromDefault", 0 },
        { "", "../Scripts/Evil.txt", "FromDefault", 0 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(
            "GFile '" << c.gfile << "' preference " << (c.preference ? c.preference : "none"))
        {
            SkinLoad_Editor editor("SkinLoadChoice" + std::to_string(++product));
            SkinLoad_Themes themes(editor.product);
            themes.add("Bravo", "CONTROL type='Knob' name='FromBravo' parent='root'");
            editor.folder.write(editor.product + "default.txt",
                "CONTROL type='Knob' name='FromDefault' parent='root'");
            editor.folder.write("Other.txt", "CONTROL type='Knob' name='FromOther' parent='root'");
            editor.folder.write("Evil.txt", evil);
            editor.writeSkin("ALTERNATIVE filename='Other.txt' name='OtherSkin'");
            editor.setGFile(c.gfile);
            if (c.preference != nullptr)
                editor.viewMan->setPreference("AllViews", "DefaultSkin", c.preference, 0, 1, false);
            editor.open();

            ZarnTest::LogCapture log;
            BOOST_TEST(editor.viewMan->skin().loadSetup("default"));
            BOOST_TEST(SkinLoad_childNames(editor.viewMan->getRootPane())
                == (std::vector<std::string> { c.loaded }));
            BOOST_TEST(editor.viewMan->graphics().getCurrentTheme() == c.theme);
            BOOST_TEST(!log.contains("FromEvil"));
        }
    }
    std::filesystem::remove(outside);
}

BOOST_AUTO_TEST_CASE(default_without_its_file_loads_nothing)
{
    ZarnTest::LogCountScope counts;
    SkinLoad_Editor editor("SkinLoadNoDefault");
    editor.writeSkin("CONTROL type='Knob' name='OwnKnob' parent='root'");
    editor.open();
    ZarnTest::LogCapture log;
    BOOST_TEST(!editor.viewMan->skin().loadSetup("default"));
    BOOST_TEST(log.contains("'default' loads nothing: no skin file " + editor.folder.scripts
        + "SkinLoadNoDefaultdefault.txt"));
    BOOST_TEST(SkinLoad_childNames(editor.viewMan->getRootPane())
        == (std::vector<std::string> { "OwnKnob" }));
}

BOOST_AUTO_TEST_CASE(a_container_is_written_as_a_part_and_loads_under_any_parent)
{
    ZarnTest::LogCountScope counts;
    SkinLoad_Editor editor("SkinLoadPart");
    KT_PluginInfo info = SkinLoad_info(editor.product);
    info.mSkinEditing = true;
    editor.viewMan->setPluginInfo(info);
    editor.writeSkin("CONTROL type='Pane' name='FXRack' bounds='100 100 300 200' parent='root'\n"
                     "CONTROL type='Knob' name='FXKnob' bounds='10 20 30 30' parent='FXRack'\n"
                     "CONTROL type='Pane' name='FXInner' bounds='50 20 100 100' parent='FXRack'\n"
                     "CONTROL type='Knob' name='InnerKnob' bounds='5 5 30 30' parent='FXInner'\n"
                     "CONTROL type='Pane' name='Target' bounds='500 100 300 200' parent='root'\n");
    editor.open();
    KT_ViewMan& viewMan = *editor.viewMan;
    KT_ViewControl* fx = editor.find("FXRack");
    BOOST_REQUIRE(fx != nullptr);

    BOOST_TEST(viewMan.skin().saveSetup(fx));
    BOOST_TEST(std::string(fx->getName()) == "FXRack");
    const std::string partFile = editor.folder.scripts + "SkinLoadPartFXRack.txt";
    const std::string part = ZarnTest::readFile(partFile);
    BOOST_TEST(
        part.find("\n*\t\t\t\t\t Controls                           *") != std::string::npos);
    BOOST_TEST(part.find("FXRack") == std::string::npos);
    BOOST_TEST(part.find("CONTROL type='Knob' name='FXKnob' bounds='10.00 20.00 30.00 30.00' "
                         "parent='*placeholder*'")
        != std::string::npos);
    BOOST_TEST(part.find("CONTROL type='Pane' name='FXInner' bounds='50.00 20.00 100.00 100.00' "
                         "parent='*placeholder*'")
        != std::string::npos);
    BOOST_TEST(part.find("name='InnerKnob' bounds='5.00 5.00 30.00 30.00' parent='FXInner'")
        != std::string::npos);

    // Under a parent name the part's controls join that container, at their places in it.
    viewMan.clearControls();
    viewMan.skin().parseScriptText("CONTROL type='Pane' name='Target' bounds='500 100 300 200' "
                            "parent='root'",
        1, nullptr);
    KT_ViewControl* target = editor.find("Target");
    BOOST_REQUIRE(target != nullptr);
    BOOST_TEST(viewMan.skin().loadScript(partFile.c_str(), 1, "Target"));
    BOOST_TEST(SkinLoad_childNames(target) == (std::vector<std::string> { "FXKnob", "FXInner" }));
    BOOST_TEST(SkinLoad_rect(editor.find("FXKnob")->getBounds()) == "510 120 30 30");
    BOOST_TEST(editor.find("InnerKnob")->getParentControl() == editor.find("FXInner"));
    // A part loaded under a parent is no skin: the script path stays.
    BOOST_TEST(viewMan.skin().getCurrentScriptPath() == viewMan.skin().getSkinPath());

    // Without one nothing is named "*placeholder*": the controls go to the root control.
    viewMan.clearControls();
    {
        ZarnTest::LogCapture log;
        BOOST_TEST(viewMan.skin().loadScript(partFile.c_str(), 1, nullptr));
        BOOST_TEST(log.contains(
            "CONSISTENCY ERROR: Control FXKnob wants parent *placeholder*, but couldn't find it"));
        BOOST_TEST(editor.find("FXKnob")->getParentControl() == viewMan.getRootControl());
        BOOST_TEST(viewMan.skin().getCurrentScriptPath() == partFile);
    }
    // The inject script is a part too.
    viewMan.clearControls();
    viewMan.skin().parseScriptText("CONTROL type='Pane' name='Target' parent='root'", 1, nullptr);
    editor.folder.write("Inject.txt", "CONTROL type='Knob' name='Injected' parent='*placeholder*'");
    BOOST_TEST(viewMan.skin().loadInjectScript(1, "Target"));
    BOOST_TEST(
        SkinLoad_childNames(editor.find("Target")) == (std::vector<std::string> { "Injected" }));
    // A text without a placeholder is not read under a parent name.
    viewMan.clearControls();
    {
        ZarnTest::LogCapture log;
        viewMan.skin().parseScriptText("CONTROL type='Knob' name='Stray' parent='root'", 1, "Target");
        BOOST_TEST(log.contains("'*placeholder*' not found but parent set in loadSetup!"));
        BOOST_TEST(editor.find("Stray") == nullptr);
        editor.folder.write("NoPlace.txt", "CONTROL type='Knob' name='Stray' parent='root'");
        BOOST_TEST(!viewMan.skin().loadScript((editor.folder.scripts + "NoPlace.txt").c_str(), 1, "root"));
        BOOST_TEST(editor.find("Stray") == nullptr);
    }
}

BOOST_AUTO_TEST_CASE(a_part_is_not_written_outside_the_script_folder)
{
    ZarnTest::LogCountScope counts;
    SkinLoad_Editor editor("SkinLoadPartNames");
    editor.viewMan->registerBuiltIns();
    editor.viewMan->clearControls();
    editor.viewMan->skin().setCurrentScriptPath((editor.folder.scripts + "Skin.txt").c_str());
    editor.viewMan->skin().parseScriptText(
        "CONTROL type='Pane' name='Box' parent='root'\nCONTROL type='Knob' name='In' parent='Box'",
        1, nullptr);
    KT_ViewControl* box = editor.find("Box");
    BOOST_REQUIRE(box != nullptr);
    for (const char* name : { "../Up", "a/b", "x\\y" }) {
        BOOST_TEST_CONTEXT(name)
        {
            box->setName(name);
            ZarnTest::LogCapture log;
            BOOST_TEST(!editor.viewMan->skin().saveSetup(box));
            BOOST_TEST(log.contains("is no file name: not saved"));
        }
    }
    BOOST_TEST(!std::filesystem::exists(editor.folder.data + "/Up.txt"));
    box->setName("Box");
    editor.viewMan->skin().setCurrentScriptPath((editor.folder.scripts + "Skin.json").c_str());
    BOOST_TEST(!editor.viewMan->skin().saveSetup(box));
    editor.viewMan->skin().setCurrentScriptPath((editor.folder.scripts + "Skin.txt").c_str());
    BOOST_TEST(editor.viewMan->skin().saveSetup(box));
    BOOST_TEST(editor.folder.exists("SkinBox.txt"));
}

BOOST_AUTO_TEST_CASE(reloading_takes_an_entry_of_the_list_and_nothing_past_its_end)
{
    ZarnTest::LogCountScope counts;
    SkinLoad_Editor editor("SkinLoadReload");
    editor.writeSkin(
        std::string(kSkinLoadTwoPanes) + "ALTERNATIVE filename='Small.txt' name='SmallSkin'\n");
    editor.folder.write("Small.txt",
        "CONTROL type='Pane' name='SmallPane' bounds='30 30 80 50' parent='root'\n"
        "ALTERNATIVE filename='Later.txt' name='LaterSkin'\n");
    editor.audio.values[size_t(editor.gscale)] = 1.f; // 1.1
    editor.open();
    KT_ViewMan& viewMan = *editor.viewMan;
    KT_ViewControl* left = editor.find("LeftPane");
    BOOST_REQUIRE(left != nullptr);

    for (const int32_t past : { 1, 7, -1 }) {
        BOOST_TEST(!viewMan.reloadSkin(past));
        BOOST_TEST(!viewMan.isDrawingSuspended());
        BOOST_TEST(editor.find("LeftPane") == left);
        BOOST_TEST(viewMan.skin().getSkinPath() == editor.folder.scripts + "SkinLoadReload.txt");
    }

    std::string printed
        = ZarnTest::captureStdout([&viewMan] { BOOST_TEST(viewMan.reloadSkin(0)); });
    BOOST_TEST(
        printed.find("done loading '" + editor.folder.scripts + "Small.txt'") != std::string::npos);
    BOOST_TEST(!viewMan.isDrawingSuspended());
    BOOST_TEST(
        SkinLoad_childNames(viewMan.getRootPane()) == (std::vector<std::string> { "SmallPane" }));
    BOOST_TEST(viewMan.skin().getSkinPath() == editor.folder.scripts + "Small.txt");
    BOOST_TEST(viewMan.skin().getCurrentScriptPath() == viewMan.skin().getSkinPath());
    BOOST_TEST(SkinLoad_rect(editor.find("SmallPane")->getBounds()) == "0 0 80 50");
    BOOST_TEST(SkinLoad_rect(viewMan.getRootViewBounds()) == "0 0 80 50");
    BOOST_TEST(viewMan.getContext()->getWidth() == 88);
    BOOST_TEST(viewMan.getContext()->getHeight() == 55);
    // The new skin's own lines added to the list while it loaded.
    BOOST_REQUIRE(viewMan.skin().getThemeScript(1) != nullptr);
    BOOST_TEST(std::string(viewMan.skin().getThemeScript(1)->name) == "LaterSkin");
}

BOOST_AUTO_TEST_CASE(the_whole_skin_is_saved_through_a_temporary_file)
{
    ZarnTest::LogCountScope counts;
    SkinLoad_Editor editor("SkinLoadSave");
    KT_ViewMan& viewMan = *editor.viewMan;
    viewMan.registerBuiltIns();
    viewMan.clearControls();
    viewMan.skin().parseScriptText(
        "CONTROL type='Knob' name='Saved' bounds='1 2 30 30' parent='root'", 1, nullptr);
    const std::string path = editor.folder.scripts + "Saved.txt";
    editor.folder.write("Saved.txt", "the old skin");
    viewMan.skin().setCurrentScriptPath(path.c_str());
    BOOST_TEST(viewMan.skin().saveSetupWithResources());
    const std::string saved = ZarnTest::readFile(path);
    BOOST_TEST(saved == viewMan.skin().writeSetupWithResources());
    BOOST_TEST(saved.find("CONTROL type='Knob' name='Saved'") != std::string::npos);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry :
        std::filesystem::directory_iterator(editor.folder.scripts))
        ++entries;
    BOOST_TEST(entries == 1);

    for (const std::string& bad : { editor.folder.data + "/Missing/Saved.txt", std::string() }) {
        BOOST_TEST_CONTEXT("'" << bad << "'")
        {
            viewMan.skin().setCurrentScriptPath(bad.c_str());
            ZarnTest::LogCapture log;
            BOOST_TEST(!viewMan.skin().saveSetupWithResources());
            BOOST_TEST(log.contains("Contact us - I'll have our support team assigned to you"));
        }
    }
    BOOST_TEST(!std::filesystem::exists(editor.folder.data + "/Missing"));
    BOOST_TEST(ZarnTest::readFile(path) == saved);
}

BOOST_AUTO_TEST_CASE(script_paths_stay_within_their_room)
{
    ZarnTest::LogCountScope counts;
    struct Case {
        std::string product;
        bool skinPath;
    };
    const Case cases[] = {
        { std::string(60, 'p'), true }, // 64 characters with ".txt"
        { std::string(61, 'p'), false },
        { "Up..Over", false },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.product)
        {
            SkinLoad_Editor editor(c.product);
            ZarnTest::LogCapture log;
            editor.open();
            BOOST_TEST(editor.viewMan->skin().getSkinPath().empty() == !c.skinPath);
            BOOST_TEST(editor.viewMan->skin().getInjectPath() == editor.folder.scripts + "Inject.txt");
            BOOST_TEST(editor.viewMan->skin().getPreferencesMenuPath()
                == editor.folder.scripts + "PreferencesMenu.txt");
            BOOST_TEST(
                editor.viewMan->skin().getEditorSetupPath() == editor.folder.scripts + "EditorSetup.txt");
            if (!c.skinPath)
                BOOST_TEST(log.contains("does not fit: not made"));
        }
    }
    BOOST_TEST(std::string(KT_SkinLoader::fileNamePart("/a/b\\c.txt")) == "c.txt");
    BOOST_TEST(std::string(KT_SkinLoader::fileNamePart("plain.txt")) == "plain.txt");
    BOOST_TEST(std::string(KT_SkinLoader::fileNamePart("folder/")).empty());
    BOOST_TEST(std::string(KT_SkinLoader::fileNamePart(nullptr)).empty());
}

BOOST_AUTO_TEST_CASE(controls_are_cleared_before_the_editor_opens_too)
{
    ZarnTest::LogCountScope counts;
    KT_ViewMan viewMan(nullptr);
    viewMan.setEditorSize(640.f, 480.f);
    viewMan.clearControls();
    KT_ViewControl* editRoot = viewMan.getEditRoot();
    BOOST_REQUIRE(editRoot != nullptr);
    BOOST_TEST(SkinLoad_rect(editRoot->getBounds()) == "0 0 640 480");
    BOOST_REQUIRE(viewMan.getRootPane() != nullptr);
    BOOST_TEST(SkinLoad_rect(viewMan.getRootPane()->getBounds()) == "0 0 640 480");
    BOOST_TEST(std::string(viewMan.getRootPane()->getName()) == "root");

    // A snapping root pane answers through the view manager.
    auto* root = dynamic_cast<KT_RootView*>(viewMan.getRootPane());
    BOOST_REQUIRE(root != nullptr);
    KT_Point delta { 5.f, 5.f };
    BOOST_TEST(!viewMan.snapToGrid({ 43.f, 10.f }, delta));
    BOOST_TEST(delta.x == 5.f);
    root->setGridShown(true);
    BOOST_TEST(viewMan.snapToGrid({ 43.f, 10.f }, delta));
    BOOST_TEST(delta.x == -3.f); // 43 lies 3 past a line of the 20 grid
    BOOST_TEST(delta.y == 5.f); // 10 lies too far from one

    // Clearing again replaces the pane and all it held; the edit root stays.
    viewMan.registerBuiltIns();
    viewMan.skin().parseScriptText("CONTROL type='Pane' name='Gone' parent='root'\n"
                            "CONTROL type='Knob' name='GoneToo' parent='Gone'",
        1, nullptr);
    BOOST_REQUIRE(findControlByName(editRoot, "GoneToo") != nullptr);
    viewMan.eventRouter().setFocusControl(findControlByName(editRoot, "GoneToo"));
    viewMan.clearControls();
    BOOST_TEST(viewMan.getEditRoot() == editRoot);
    BOOST_TEST(findControlByName(editRoot, "Gone") == nullptr);
    BOOST_TEST(viewMan.eventRouter().getFocusControl() == nullptr);
    BOOST_TEST(viewMan.getRootPane()->getFirstChild() == nullptr);
    BOOST_TEST(SkinLoad_childNames(editRoot) == (std::vector<std::string> { "root" }));
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace skin_loading_tests
