// The look switch: its menu lists the skins, the sizes with the editor's exact pixel sizes, text
// antialiasing and the gamma; a size writes its step to "GScale" and scales the editor, a skin is
// loaded on the next tick (the switch itself goes with the old skin), and the wheel changes
// nothing. Its own icon stays inside its bounds and shows the accent.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Values/KT_View_GSwitch.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "tests/editor/GoldenPicture.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

/** The skin: an 800 x 500 page holding the switch at its top right, and a second skin. */
constexpr const char* kGSwitchTestSkin
    = "CONTROL type='Pane' name='Page' bounds='0 0 800 500' parent='root'\n"
      "CONTROL type='GSwitch' name='Look' bounds='776 8 16 16' parent='Page'\n"
      "ALTERNATIVE filename='Small.txt' name='SmallSkin'\n";
constexpr const char* kGSwitchTestSmallSkin
    = "CONTROL type='Pane' name='SmallPage' bounds='0 0 300 200' parent='root'\n"
      "CONTROL type='GSwitch' name='SmallLook' bounds='276 8 16 16' parent='SmallPage'\n";

/** Keeps the texts the editor sends to one data parameter ("GFile"). */
class GSwitchTestView : public ViewRig::RigView {
public:
    using RigView::RigView;
    void setParameterFromEditor(
        int32_t index, const void* value, const KT_ParameterPort* sender = nullptr) override
    {
        if (index == textParameter && value != nullptr)
            texts.emplace_back(static_cast<const char*>(value));
        RigView::setParameterFromEditor(index, value, sender);
    }
    int32_t textParameter = -1;
    std::vector<std::string> texts;
};

/** An instrument with the core's GUI parameters and an editor opened on the skin above, in play
 *  mode, its menus answered by a script. Each test names its own product, so that no other
 *  test shares its preference records. */
struct GSwitchTestEditor {
    explicit GSwitchTestEditor(const std::string& productName)
        : product(productName)
    {
        core = audio.addModule("PCore", "Core");
        gscale = audio.add(core, "GScale", "GUI Scale", KT_PARAM_DISCRETE, -3, 10, 0);
        gfile = audio.add(core, "GFile", "GUI FileName", KT_PARAM_COMPLEX_TEXT, 0, 64, 0);
        audio.data[gfile] = std::vector<char>(64, 0);
        view.textParameter = gfile;
        static int folders = 0;
        scripts = ZarnTest::home() + "/gswitch-" + std::to_string(++folders) + "/Scripts/";
        std::filesystem::create_directories(scripts);
        std::ofstream(scripts + product + ".txt") << kGSwitchTestSkin;
        std::ofstream(scripts + "Small.txt") << kGSwitchTestSmallSkin;
        viewMan = std::make_unique<ViewRig::RigViewMan>(&view);
        KT_PluginInfo info;
        std::memset(info.productName, 0, sizeof info.productName);
        std::strncpy(info.productName, product.c_str(), sizeof info.productName - 1);
        viewMan->setPluginInfo(info);
        viewMan->setFolder(KT_ViewMan::kScripts, scripts.c_str());
        KT_Rect area { 0.f, 0.f, 10.f, 10.f };
        BOOST_REQUIRE(viewMan->initialize(area));
        if (viewMan->isEditMode())
            viewMan->setEditMode(false);
        gswitch
            = dynamic_cast<KT_View_GSwitch*>(findControlByName(viewMan->getRootControl(), "Look"));
        BOOST_REQUIRE(gswitch != nullptr);
        viewMan->menus().setPresenter(&script);
    }
    ~GSwitchTestEditor()
    {
        viewMan->menus().setPresenter(nullptr);
        viewMan->shutdown();
        view.releaseConnections();
    }
    GSwitchTestEditor(const GSwitchTestEditor&) = delete;
    GSwitchTestEditor& operator=(const GSwitchTestEditor&) = delete;

    /** A click on the switch (window pixels at the GUI scale); the menu shown is kept in
     *  `script.shown`. */
    void click()
    {
        const float scale = viewMan->getGuiScale();
        viewMan->eventRouter().handleMouseDown({ 784.f * scale, 16.f * scale }, 0);
    }
    float gscaleValue() const { return audio.values[size_t(gscale)]; }
    /** The last text sent to "GFile". */
    std::string gfileText() const { return view.texts.empty() ? "" : view.texts.back(); }
    const std::vector<std::string>& lastMenu() const
    {
        BOOST_REQUIRE(!script.shown.empty());
        return script.shown.back();
    }

    std::string product;
    std::string scripts;
    ViewRig::RigAudioMan audio;
    GSwitchTestView view { audio };
    std::unique_ptr<ViewRig::RigViewMan> viewMan;
    KT_ScriptedMenuChoice script;
    KT_View_GSwitch* gswitch = nullptr;
    int32_t core = 0, gscale = 0, gfile = 0;
};

/** A menu line as the scripted presenter writes it: text, command (index x 65536 + group),
 *  check mark. */
std::string gswitchLine(const std::string& text, int32_t index, int32_t group, bool ticked)
{
    return text + " (" + std::to_string(index * 65536 + group) + ")" + (ticked ? " [x]" : " [ ]");
}

bool gswitchHasLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

BOOST_AUTO_TEST_SUITE(ViewGSwitch)

BOOST_AUTO_TEST_CASE(the_size_items_give_exact_pixel_sizes_from_the_whole_percentage)
{
    struct Case {
        int32_t row;
        float width, height;
        const char* text;
    };
    const Case cases[] = {
        // An 800 x 500 editor, every row: 0.7 x 800 in binary is 559.99..., the item says 560.
        { 1, 800.f, 500.f, "70% - 560 x 350" },
        { 2, 800.f, 500.f, "80% - 640 x 400" },
        { 3, 800.f, 500.f, "90% - 720 x 450" },
        { 4, 800.f, 500.f, "100% - 800 x 500" },
        { 5, 800.f, 500.f, "110% - 880 x 550" },
        { 6, 800.f, 500.f, "120% - 960 x 600" },
        { 7, 800.f, 500.f, "130% - 1040 x 650" },
        { 8, 800.f, 500.f, "140% - 1120 x 700" },
        { 9, 800.f, 500.f, "150% - 1200 x 750" },
        { 10, 800.f, 500.f, "160% - 1280 x 800" },
        { 11, 800.f, 500.f, "170% - 1360 x 850" },
        { 12, 800.f, 500.f, "180% - 1440 x 900" },
        { 13, 800.f, 500.f, "190% - 1520 x 950" },
        { 14, 800.f, 500.f, "200% - 1600 x 1000" },
        // Sizes that do not divide evenly are cut to whole pixels.
        { 1, 1234.f, 677.f, "70% - 863 x 473" },
        { 3, 333.f, 111.f, "90% - 299 x 99" },
        // No such row.
        { 0, 800.f, 500.f, "" },
        { 15, 800.f, 500.f, "" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("row " << c.row << " of " << c.width << " x " << c.height)
        {
            BOOST_TEST(KT_View_GSwitch::sizeItemText(c.row, c.width, c.height) == c.text);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_menu_lists_skins_sizes_antialiasing_and_gamma_with_the_current_ticked)
{
    GSwitchTestEditor e("GSwitchMenu");
    BOOST_REQUIRE(e.viewMan->getGuiScale() == 1.f);
    e.script.chooseNothing();
    e.click();
    const std::vector<std::string>& menu = e.lastMenu();
    std::vector<std::string> expected;
    // The skin list: the product's own skin in use is not in it; the alternative is not ticked.
    expected.push_back(gswitchLine("SmallSkin", 0, 23, false));
    expected.push_back("-");
    expected.push_back("make default (" + std::to_string(999 * 65536 + 23) + ")");
    expected.push_back("-");
    for (int32_t row = 1; row <= KT_View_GSwitch::kSizeCount; ++row)
        expected.push_back(
            gswitchLine(KT_View_GSwitch::sizeItemText(row, 800.f, 500.f), row, 5, row == 4));
    expected.push_back("-");
    expected.push_back(gswitchLine("Text Antialiasing", 0, 30, true));
    expected.push_back("Gamma >");
    const char* gammas[] = { "brighter", "bright", "neutral", "dark", "darker" };
    for (int32_t i = 0; i < 5; ++i)
        expected.push_back("  " + gswitchLine(gammas[i], i, 31, i == 2));
    BOOST_TEST(menu == expected, boost::test_tools::per_element());
    // Nothing was chosen: nothing changed.
    BOOST_TEST(e.gscaleValue() == 0.f);
    BOOST_TEST(e.viewMan->getGuiScale() == 1.f);
    // Showing the menu stored the missing antialiasing preference as its default.
    const char* stored = e.viewMan->getPreferenceValue("AllViews", "Text Antialiasing", 0);
    BOOST_REQUIRE(stored != nullptr);
    BOOST_TEST(std::string(stored) == "YES");
    // A right click opens the same menu, and no parameter menu after it.
    e.script.chooseNothing();
    e.viewMan->eventRouter().handleMouseDown({ 784.f, 16.f }, KT_View_GSwitch::kContextClick);
    e.viewMan->eventRouter().handleMouseUp({ 784.f, 16.f });
    BOOST_REQUIRE(e.script.shown.size() == 2u);
    BOOST_TEST(e.lastMenu() == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(a_size_writes_its_step_to_gscale_and_scales_the_editor)
{
    struct Case {
        const char* item;
        float step;
        float scale;
        int width, height;
    };
    const Case cases[] = {
        { "150% - 1200 x 750", 5.f, 1.5f, 1200, 750 },
        { "70% - 560 x 350", -3.f, 0.7f, 560, 350 },
        { "200% - 1600 x 1000", 10.f, 2.f, 1600, 1000 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.item)
        {
            GSwitchTestEditor e("GSwitchSize");
            e.script.chooseText(c.item);
            e.click();
            BOOST_TEST(e.gscaleValue() == c.step);
            BOOST_TEST(e.viewMan->getGuiScale() == c.scale);
            BOOST_TEST(e.viewMan->getContext()->getWidth() == c.width);
            BOOST_TEST(e.viewMan->getContext()->getHeight() == c.height);
            // The next menu ticks the size in use, and only that one.
            e.script.chooseNothing();
            e.click();
            BOOST_REQUIRE(e.script.shown.size() == 2u);
            const std::vector<std::string>& menu = e.lastMenu();
            const auto ticked = std::count_if(menu.begin(), menu.end(), [](const std::string& l) {
                return l.find("% - ") != std::string::npos && l.find("[x]") != std::string::npos;
            });
            BOOST_TEST(ticked == 1);
            BOOST_TEST(gswitchHasLine(menu,
                std::string(c.item) + " (" + std::to_string(int32_t(c.step + 4.f) * 65536 + 5)
                    + ") [x]"));
        }
    }
}

BOOST_AUTO_TEST_CASE(text_antialiasing_is_ticked_by_default_and_toggles_its_preference)
{
    struct Case {
        const char* stored; ///< null: no preference yet
        bool tickedBefore;
        const char* after;
    };
    const Case cases[] = {
        { nullptr, true, "NO" },
        { "YES", true, "NO" },
        { "NO", false, "YES" },
        // Any other text counts as off.
        { "maybe", false, "YES" },
    };
    int n = 0;
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT((c.stored != nullptr ? c.stored : "missing"))
        {
            GSwitchTestEditor e("GSwitchAlias" + std::to_string(++n));
            KT_ViewMan& viewMan = *e.viewMan;
            if (c.stored != nullptr)
                viewMan.setPreference("AllViews", "Text Antialiasing", c.stored, 0, 1, false);
            else
                BOOST_REQUIRE(
                    viewMan.getPreferenceValue("AllViews", "Text Antialiasing", 0) == nullptr);
            e.script.chooseText("Text Antialiasing");
            e.click();
            BOOST_TEST(gswitchHasLine(
                e.lastMenu(), gswitchLine("Text Antialiasing", 0, 30, c.tickedBefore)));
            const char* stored = viewMan.getPreferenceValue("AllViews", "Text Antialiasing", 0);
            BOOST_REQUIRE(stored != nullptr);
            BOOST_TEST(std::string(stored) == c.after);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_gamma_item_sets_the_graphics_gamma)
{
    GSwitchTestEditor e("GSwitchGamma");
    e.script.chooseText("dark");
    e.click();
    BOOST_TEST(e.viewMan->getGraphicsGamma() == 3);
    const char* stored = e.viewMan->getPreferenceValue("AllViews", "Graphics Gamma", 0);
    BOOST_REQUIRE(stored != nullptr);
    BOOST_TEST(std::string(stored) == "dark");
    e.script.chooseNothing();
    e.click();
    BOOST_TEST(gswitchHasLine(e.lastMenu(), "  " + gswitchLine("dark", 3, 31, true)));
}

BOOST_AUTO_TEST_CASE(a_skin_is_loaded_on_the_next_tick_and_named_in_gfile)
{
    GSwitchTestEditor e("GSwitchSkin");
    e.script.chooseText("SmallSkin");
    e.click();
    // Not yet: the switch that was clicked is still there, and the choice travels in "GFile".
    BOOST_TEST(e.viewMan->getSelectedSkin() == 0);
    BOOST_TEST(findControlByName(e.viewMan->getRootControl(), "Look") == e.gswitch);
    BOOST_TEST(e.gfileText() == "SmallSkin");
    e.viewMan->onTimer();
    BOOST_TEST(e.viewMan->getSelectedSkin() == -1);
    BOOST_TEST(findControlByName(e.viewMan->getRootControl(), "Look") == nullptr);
    BOOST_TEST(findControlByName(e.viewMan->getRootControl(), "SmallPage") != nullptr);
    BOOST_TEST(e.viewMan->skin().getSkinPath() == e.scripts + "Small.txt");

    // The new skin's switch ticks the skin in use, and makes it the default one.
    if (e.viewMan->isEditMode())
        e.viewMan->setEditMode(false);
    e.script.chooseText("make default");
    e.viewMan->eventRouter().handleMouseDown({ 284.f, 16.f }, 0);
    BOOST_REQUIRE(e.script.shown.size() == 2u);
    BOOST_TEST(gswitchHasLine(e.lastMenu(), gswitchLine("SmallSkin", 0, 23, true)));
    BOOST_TEST(gswitchHasLine(e.lastMenu(), gswitchLine("100% - 300 x 200", 4, 5, true)));
    BOOST_TEST(ZarnTest::readFile(e.scripts + e.product + "default.txt")
        == "INCLUDE filename='Small.txt'\n");
}

BOOST_AUTO_TEST_CASE(the_wheel_and_edit_mode_presses_change_nothing)
{
    GSwitchTestEditor e("GSwitchWheel");
    e.script.chooseText("150% - 1200 x 750");
    e.viewMan->eventRouter().handleMouseWheel({ 784.f, 16.f }, 0, 3);
    e.viewMan->eventRouter().handleMouseWheel({ 784.f, 16.f }, 0, -2);
    BOOST_TEST(e.script.shown.empty());
    BOOST_TEST(e.gscaleValue() == 0.f);
    BOOST_TEST(e.viewMan->getGuiScale() == 1.f);
    // In edit mode a press selects; the look menu stays closed.
    e.viewMan->setEditMode(true);
    BOOST_TEST(!e.gswitch->mouseDown({ 784.f, 16.f }, 0));
    BOOST_TEST(e.script.shown.empty());
    // The edit menu's size-1 command and control items are taken and do nothing.
    KT_MenuItem item;
    item.command = (1 << 16) + 5;
    BOOST_TEST(e.gswitch->performMenu({ 0.f, 0.f }, KT_ViewMan::kMenuEdit, 1, &item));
    BOOST_TEST(e.viewMan->getGuiScale() == 1.f);
    BOOST_TEST(e.gscaleValue() == 0.f);
}

BOOST_AUTO_TEST_CASE(without_the_core_parameters_a_size_still_scales_the_editor)
{
    // An instrument without "GScale" and "GFile": the ports stay free.
    ViewRig::RigAudioMan audio;
    audio.addModule("VCF1", "Filter");
    ViewRig::RigView view(audio);
    ViewRig::RigViewMan viewMan(&view);
    view.initializeConnections(&viewMan);
    viewMan.setEditorSize(400.f, 300.f);
    viewMan.clearControls();
    auto* gswitch = dynamic_cast<KT_View_GSwitch*>(
        ViewManTest::makeBuiltInControl(viewMan, "GSwitch", { 10.f, 10.f, 16.f, 16.f }));
    BOOST_REQUIRE(gswitch != nullptr);
    viewMan.getRootPane()->addChildControl(gswitch, ViewManTest::kEveryLayer, false);
    BOOST_TEST(!gswitch->getPort(KT_View_GSwitch::kFilePort)->isBound());
    BOOST_TEST(!gswitch->getPort(KT_View_GSwitch::kScalePort)->isBound());
    KT_ScriptedMenuChoice script;
    script.chooseText("120% - 480 x 360");
    viewMan.menus().setPresenter(&script);
    BOOST_TEST(gswitch->openLookMenu({ 12.f, 12.f }));
    BOOST_TEST(viewMan.getGuiScale() == 1.2f);
    viewMan.menus().setPresenter(nullptr);
    viewMan.shutdown();
}

BOOST_AUTO_TEST_CASE(its_own_icon_stays_inside_and_shows_the_accent_at_every_scale)
{
    for (const float scale : { 1.f, 2.f }) {
        BOOST_TEST_CONTEXT("scale " << scale)
        {
            GSwitchTestEditor e("GSwitchIcon");
            const int size = int(40.f * scale);
            KT_AGG_Context context(size, size);
            context.setScale(scale);
            // The switch at (776, 8): its 16 units sit at 12..28 of the picture.
            context.setOrigin(-764.f * scale, 4.f * scale);
            context.clear();
            context.beginDraw();
            e.gswitch->draw(context);
            int outside = 0;
            int orange = 0;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    const uint32_t pixel = getContextPixel(&context, x, y);
                    const bool in = x >= int(12.f * scale) && x < int(28.f * scale)
                        && y >= int(12.f * scale) && y < int(28.f * scale);
                    outside += !in && pixel != 0 ? 1 : 0;
                    // Premultiplied 0xAARRGGBB: red well above blue marks the orange lens.
                    const int red = int((pixel >> 16) & 0xFF);
                    const int blue = int(pixel & 0xFF);
                    orange += in && red > 150 && red > blue + 80 ? 1 : 0;
                }
            }
            BOOST_TEST(outside == 0);
            BOOST_TEST(orange >= int(6.f * scale * scale));
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

// The switch's own icon (no skin colours or pictures) at 100 % and 200 %, on the editor's
// background with a margin of 10 units.
BOOST_AUTO_TEST_SUITE(GSwitchGolden, *boost::unit_test::disabled())

BOOST_AUTO_TEST_CASE(the_switch_pictures_match_the_golden_files)
{
    struct Case {
        float scale;
        const char* file;
    };
    for (const Case& c : { Case { 1.f, "gswitch-100.png" }, Case { 2.f, "gswitch-200.png" } }) {
        BOOST_TEST_CONTEXT(c.file)
        {
            GSwitchTestEditor e("GSwitchGolden");
            const int size = int(std::lround(36.f * c.scale));
            KT_AGG_Context context(size, size);
            context.setScale(c.scale);
            context.setOrigin(-766.f * c.scale, 2.f * c.scale);
            context.clear();
            context.beginDraw();
            context.setColour(0x23272EFFu);
            context.fillRect({ 766.f, -2.f, 36.f, 36.f });
            e.gswitch->draw(context);
            ZarnGolden::checkAgainstGolden(context, c.file);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
