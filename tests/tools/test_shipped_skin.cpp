// The committed skin (data/Zarn.data/Data/Scripts/Zarn.txt) read by the editor of a real
// instance: written back it is the same text, and read again and written once more still the
// same; every automatable parameter has a control; every control has a name of its own that a
// skin line can hold; its knobs and on/off buttons show pictures of the build's image folder.

#include "KT_Editor/KT_AGG_Graphic.h"
#include "KT_Editor/KT_Graphic.h"
#include "KT_Editor/KT_ViewControl.h"
#include "KT_Editor/KT_ViewMan.h"
#include "KT_Editor/KT_View_Button.h"
#include "KT_Editor/KT_View_Knob.h"
#include "KT_View/KT_ScriptLine.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"
#include "Projects/Zarn/Zarn_AudioMan.h"
#include "Projects/Zarn/Zarn_Version.h"
#include "tests/support/TestLog.h"
#include "tools/HeadlessView.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

/** The committed skin's text. */
std::string ShipSkin_committedText()
{
    const std::string text = ZarnTest::readFile(ZARN_SOURCE_SKIN_SCRIPT);
    BOOST_TEST_REQUIRE(!text.empty(), "no skin at " << ZARN_SOURCE_SKIN_SCRIPT);
    return text;
}

/** The first line where two texts differ, for the failure message. */
std::string ShipSkin_firstDifference(const std::string& a, const std::string& b)
{
    const std::vector<std::string> linesA = ZarnTest::linesOf(a);
    const std::vector<std::string> linesB = ZarnTest::linesOf(b);
    for (size_t i = 0; i < linesA.size() || i < linesB.size(); ++i) {
        const std::string lineA = i < linesA.size() ? linesA[i] : "(end)";
        const std::string lineB = i < linesB.size() ? linesB[i] : "(end)";
        if (lineA != lineB)
            return "line " + std::to_string(i + 1) + ": '" + lineA + "' / '" + lineB + "'";
    }
    return "the line ends";
}

/** A Zarn instance with an editor that has no window, as the skin generator makes it. */
struct ShipSkin_Editor {
    ShipSkin_Editor()
    {
        audioMan.engage();
        view = std::make_unique<ZarnTool::HeadlessView>(audioMan);
        viewMan = std::make_unique<KT_ViewMan>(view.get());
        KT_PluginInfo info;
        if (const KT_PluginInfo* own = audioMan.getPluginInfo())
            info = *own;
        viewMan->setPluginInfo(info);
        viewMan->setPluginInfo(audioMan.getProductName(), Zarn_Version::kText);
        viewMan->registerBuiltIns();
        // The pictures the skin names, as an opening editor finds them in its image folder.
        viewMan->loadStickerFolders(ZARN_BUILD_IMAGES, 0);
    }
    ~ShipSkin_Editor()
    {
        view->releaseConnections();
        viewMan->shutdown();
        viewMan.reset();
        view.reset();
    }
    ShipSkin_Editor(const ShipSkin_Editor&) = delete;
    ShipSkin_Editor& operator=(const ShipSkin_Editor&) = delete;

    /** Replaces the editor's controls by those of the skin text (the skin being edited). */
    void load(const std::string& text)
    {
        viewMan->clearControls();
        viewMan->parseScriptText(text.c_str(), 1, nullptr);
    }

    /** Nothing ticks in the background: the test drives the editor. */
    const bool noTimerThread = (KT_TimerService::get().setBackgroundThreadAllowed(false), true);
    Zarn_AudioMan audioMan { Zarn_AudioMan::kPluginID };
    std::unique_ptr<ZarnTool::HeadlessView> view;
    std::unique_ptr<KT_ViewMan> viewMan;
};

void ShipSkin_collectNames(
    KT_Tree* first, std::map<std::string, int>& names, std::vector<KT_ViewControl*>& controls)
{
    for (KT_Tree* node = first; node != nullptr; node = node->getNextSibling()) {
        if (auto* control = dynamic_cast<KT_ViewControl*>(node)) {
            ++names[control->getName()];
            controls.push_back(control);
        }
        ShipSkin_collectNames(node->getFirstChild(), names, controls);
    }
}

} // namespace

BOOST_AUTO_TEST_SUITE(ShippedSkin)

BOOST_AUTO_TEST_CASE(the_skin_reads_back_to_the_same_text_twice)
{
    ZarnTest::LogCountScope counts;
    const std::string committed = ShipSkin_committedText();
    ShipSkin_Editor editor;
    editor.load(committed);
    const std::string first = editor.viewMan->writeSetupWithResources();
    // What the generator committed is what the editor writes of it: nothing is lost on reading.
    BOOST_TEST(first == committed, ShipSkin_firstDifference(committed, first));
    editor.load(first);
    const std::string second = editor.viewMan->writeSetupWithResources();
    BOOST_TEST(second == first, ShipSkin_firstDifference(first, second));
}

BOOST_AUTO_TEST_CASE(every_automatable_parameter_has_a_control)
{
    ZarnTest::LogCountScope counts;
    ShipSkin_Editor editor;
    editor.load(ShipSkin_committedText());
    KT_View_Interface& view = *editor.view;
    std::string missing;
    int32_t automatable = 0;
    for (int32_t i = 0; i < view.getNumAllParameters(); ++i) {
        const ParameterInfo* info = view.getParameterInfo(i, false);
        if (info == nullptr || (info->flags & KT_PF_Automatable) == 0)
            continue;
        ++automatable;
        if (!view.isParameterConnected(i))
            missing += std::string(" ") + info->shortName;
    }
    BOOST_TEST(automatable > 100);
    BOOST_TEST(missing.empty(), "without a control:" << missing);
    ZarnTest::LogCapture log;
    view.warnUnconnectedAutomatables();
    BOOST_TEST(!log.contains("Automatable Parameter w/o UI Control"), log.text());
}

BOOST_AUTO_TEST_CASE(every_module_with_parameters_has_its_page_and_every_control_its_name)
{
    ZarnTest::LogCountScope counts;
    ShipSkin_Editor editor;
    editor.load(ShipSkin_committedText());
    std::map<std::string, int> names;
    std::vector<KT_ViewControl*> controls;
    ShipSkin_collectNames(editor.viewMan->getRootPane()->getFirstChild(), names, controls);
    BOOST_TEST_REQUIRE(controls.size() > 500u);
    std::set<std::string> attributes;
    for (const KT_ScriptAttribute& attribute : kScriptAttributes)
        attributes.insert(attribute.name);
    for (const auto& [name, count] : names) {
        BOOST_TEST_CONTEXT(name)
        {
            BOOST_TEST(count == 1);
            // The reader's name search takes no shorter name.
            BOOST_TEST(name.size() >= 3u);
            BOOST_TEST(attributes.count(name) == 0u);
        }
    }
    // The modules whose parameters have controls each have a page of their short name.
    KT_View_Interface& view = *editor.view;
    for (KT_ViewControl* control : controls) {
        const ParameterInfo* info = control->getParamInfo(0);
        if (info == nullptr)
            continue;
        const KT_ObjectInfoRow* module = view.getModuleInfo(info->moduleID);
        BOOST_REQUIRE(module != nullptr);
        BOOST_TEST_CONTEXT(control->getName())
        {
            BOOST_TEST(names.count(module->shortName) == 1u);
            KT_ViewControl* page = control->getParentControl();
            BOOST_REQUIRE(page != nullptr);
            BOOST_TEST(std::string(page->getName()) == module->shortName);
        }
    }
}

/** Whether a graphic draws pixels: a loadable image, or a film strip whose frames all load. */
bool ShipSkin_picturesLoad(KT_Graphic* graphic, int32_t& frames)
{
    if (graphic == nullptr)
        return false;
    if (auto* image = dynamic_cast<KT_AGG_Graphic*>(graphic)) {
        ++frames;
        return image->getPixelMap() != nullptr;
    }
    auto* strip = dynamic_cast<KT_MultiFrameGraphic*>(graphic);
    if (strip == nullptr || strip->getFrameCount() < 2)
        return false;
    for (int32_t i = 0; i < strip->getFrameCount(); ++i)
        if (!ShipSkin_picturesLoad(strip->getFrame(i), frames))
            return false;
    return true;
}

BOOST_AUTO_TEST_CASE(knobs_and_buttons_show_pictures_of_the_image_folder)
{
    ZarnTest::LogCountScope counts;
    ShipSkin_Editor editor;
    editor.load(ShipSkin_committedText());
    std::map<std::string, int> names;
    std::vector<KT_ViewControl*> controls;
    ShipSkin_collectNames(editor.viewMan->getRootPane()->getFirstChild(), names, controls);
    int32_t knobs = 0;
    int32_t buttons = 0;
    for (KT_ViewControl* control : controls) {
        BOOST_TEST_CONTEXT(control->getName())
        {
            int32_t frames = 0;
            if (dynamic_cast<KT_View_Knob*>(control) != nullptr) {
                ++knobs;
                // A strip of frames over the value, each an image that loads.
                BOOST_TEST(ShipSkin_picturesLoad(
                    control->getSlotGraphic(KT_View_Knob::kBackgroundGraphic), frames));
                BOOST_TEST(frames > 2);
            } else if (auto* button = dynamic_cast<KT_View_Button*>(control)) {
                ++buttons;
                KT_Graphic* on = button->getSlotGraphic(KT_View_Button::kGraphicOn);
                KT_Graphic* off = button->getSlotGraphic(KT_View_Button::kGraphicOff);
                BOOST_TEST(on != off);
                BOOST_TEST(ShipSkin_picturesLoad(on, frames));
                BOOST_TEST(ShipSkin_picturesLoad(off, frames));
                // Pictures without text colours would leave the button unlabelled.
                BOOST_TEST(button->getSlotColour(KT_View_Button::kText) != nullptr);
                BOOST_TEST(button->getSlotColour(KT_View_Button::kTextHilite) != nullptr);
            }
        }
    }
    BOOST_TEST(knobs > 50);
    BOOST_TEST(buttons > 10);
}

BOOST_AUTO_TEST_SUITE_END()
