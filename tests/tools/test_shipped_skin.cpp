// The committed skin (data/Zarn.data/Data/Scripts/Zarn.txt) read by the editor of a real
// instance: written back it is the same text, and read again and written once more still the
// same; every automatable parameter has a control; every control has a name of its own that a
// skin line can hold; its knobs and on/off buttons show pictures of the build's image folder.
// Its layout at 100 %: no two controls that can show at once overlap unless one holds the other,
// every control lies inside the pane that holds it, no label or value text is cut or shrunk, and
// no control type of the skin is a placeholder.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_AGG_Graphic.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Control/KT_PlaceholderControl.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Values/KT_View_Button.h"
#include "KT_Editor/Controls/Text/KT_View_Display.h"
#include "KT_Editor/Controls/Graphs/KT_View_Keyboard.h"
#include "KT_Editor/Controls/Values/KT_View_Knob.h"
#include "KT_Editor/Controls/Text/KT_View_Label.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "KT_Files/Presets/KT_Tags.h"
#include "KT_View/KT_ScriptLine.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"
#include "Projects/Zarn/Zarn_AudioMan.h"
#include "Projects/Zarn/Zarn_Version.h"
#include "tests/support/TestLog.h"
#include "tools/HeadlessView.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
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
        viewMan->graphics().loadStickerFolders(ZARN_BUILD_IMAGES, 0);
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
        viewMan->skin().parseScriptText(text.c_str(), 1, nullptr);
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
    const std::string first = editor.viewMan->skin().writeSetupWithResources();
    // What the generator committed is what the editor writes of it: nothing is lost on reading.
    BOOST_TEST(first == committed, ShipSkin_firstDifference(committed, first));
    editor.load(first);
    const std::string second = editor.viewMan->skin().writeSetupWithResources();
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

BOOST_AUTO_TEST_CASE(every_control_has_a_name_of_its_own_and_a_real_type)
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
    // A shipped skin shows the instrument's own controls, never a stand-in box.
    for (KT_ViewControl* control : controls)
        BOOST_TEST(dynamic_cast<KT_PlaceholderControl*>(control) == nullptr,
            control->getName() << " is a placeholder " << control->getTypeName()->typeName);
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

// The instrument reads its tag definitions and NKS map from the data folder it finds beside the
// library (the folder of "Scripts", "Images" and "Fonts"): both the build's and the VST3 bundle's.
BOOST_AUTO_TEST_CASE(the_data_folders_hold_the_tags_and_the_nks_map)
{
    const std::filesystem::path folders[] = {
        std::filesystem::path(ZARN_BUILD_IMAGES).parent_path(),
        std::filesystem::path(ZARN_VST3_BUNDLE) / "Contents" / "Resources" / "Zarn.data" / "Data",
    };
    for (const std::filesystem::path& folder : folders) {
        BOOST_TEST_CONTEXT(folder.string())
        {
            BOOST_TEST(std::filesystem::is_regular_file(folder / "Zarn_Presets.tags"));
            BOOST_TEST(std::filesystem::is_regular_file(folder / "Zarn.nksmap"));
            KT_Tags::Description tags;
            BOOST_TEST(tags.load(folder / "Zarn_Presets.tags", folder / "Zarn.nksmap"));
        }
    }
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

BOOST_AUTO_TEST_CASE(the_keyboard_has_its_pictures_and_plays_the_voice_circuit)
{
    ZarnTest::LogCountScope counts;
    ShipSkin_Editor editor;
    editor.load(ShipSkin_committedText());
    std::map<std::string, int> names;
    std::vector<KT_ViewControl*> controls;
    ShipSkin_collectNames(editor.viewMan->getRootPane()->getFirstChild(), names, controls);
    std::vector<KT_View_KeyboardV2*> keyboards;
    for (KT_ViewControl* control : controls)
        if (auto* keyboard = dynamic_cast<KT_View_KeyboardV2*>(control))
            keyboards.push_back(keyboard);
    BOOST_TEST_REQUIRE(keyboards.size() == 1u);
    KT_View_KeyboardV2& keys = *keyboards.front();
    // Without the picture at rest and the plain white key it has no layout and ignores presses.
    for (const int32_t slot : { int32_t(KT_View_KeyboardV2::kGraphicBackground),
             int32_t(KT_View_KeyboardV2::kGraphicWhiteKey) }) {
        int32_t frames = 0;
        BOOST_TEST(ShipSkin_picturesLoad(keys.getSlotGraphic(slot), frames), "slot " << slot);
    }
    BOOST_TEST(keys.hasLayout());
    // Its proportions are the picture's, so that the keys it hits are the keys it shows.
    const KT_Graphic* board = keys.getSlotGraphic(KT_View_KeyboardV2::kGraphicBackground);
    BOOST_REQUIRE(board != nullptr);
    const KT_Rect& b = keys.getBounds();
    BOOST_TEST(std::abs(b.w / b.h - board->getWidth() / board->getHeight()) < 0.02f);
    const struct {
        int32_t port;
        const char* parameter;
    } kPlayed[] = { { KT_View_KeyboardV2::kPortInternalKey, "RNote" },
        { KT_View_KeyboardV2::kPortInternalVel, "RVel" },
        { KT_View_KeyboardV2::kPortKeyPressed, "KeyP" } };
    for (const auto& played : kPlayed) {
        const ParameterInfo* info = keys.getParamInfo(played.port);
        BOOST_TEST_REQUIRE(info != nullptr, "port " << played.port);
        BOOST_TEST(std::string(info->shortName) == played.parameter);
    }
}

/** The panes a control lies in, the outermost first and the nearest last, each with the layer
 *  bits of the child of that pane on the control's path. */
struct ShipSkin_Placed {
    KT_ViewControl* control;
    std::vector<std::pair<KT_View_Pane*, uint32_t>> panes;
};

void ShipSkin_place(KT_Tree* first, std::vector<std::pair<KT_View_Pane*, uint32_t>> panes,
    std::vector<ShipSkin_Placed>& out)
{
    for (KT_Tree* node = first; node != nullptr; node = node->getNextSibling()) {
        auto* control = dynamic_cast<KT_ViewControl*>(node);
        if (control == nullptr)
            continue;
        auto path = panes;
        // The control is on its pane's layers its mask names.
        if (!path.empty() && control->getParentControl() == path.back().first)
            path.back().second = control->getLayerMask();
        out.push_back({ control, path });
        auto inner = path;
        if (auto* pane = dynamic_cast<KT_View_Pane*>(control))
            inner.push_back({ pane, 0xFFFFFFFFu });
        ShipSkin_place(control->getFirstChild(), inner, out);
    }
}

bool ShipSkin_holds(const KT_ViewControl* outer, const KT_ViewControl* inner)
{
    for (const KT_ViewControl* c = inner; c != nullptr; c = c->getParentControl())
        if (c == outer)
            return true;
    return false;
}

/** The outermost page (a pane hidden until a button shows it) a control lies in, or null. */
const KT_View_Pane* ShipSkin_page(const ShipSkin_Placed& p)
{
    for (const auto& [pane, bits] : p.panes)
        if (pane->isHideOnInit())
            return pane;
    return dynamic_cast<const KT_View_Pane*>(p.control) != nullptr
            && static_cast<const KT_View_Pane*>(p.control)->isHideOnInit()
        ? static_cast<const KT_View_Pane*>(p.control)
        : nullptr;
}

/** Whether two controls are laid out side by side: not on different layers of one pane, and
 *  not one on a page that covers the other (a page is drawn over the panels on purpose). */
bool ShipSkin_canShowTogether(const ShipSkin_Placed& a, const ShipSkin_Placed& b)
{
    if (ShipSkin_page(a) != ShipSkin_page(b))
        return false;
    for (const auto& [paneA, bitsA] : a.panes)
        for (const auto& [paneB, bitsB] : b.panes)
            if (paneA == paneB && (bitsA & bitsB) == 0)
                return false;
    return true;
}

std::vector<ShipSkin_Placed> ShipSkin_layout(ShipSkin_Editor& editor)
{
    std::vector<ShipSkin_Placed> placed;
    KT_ViewControl* root = editor.viewMan->getRootPane();
    ShipSkin_place(root->getFirstChild(), {}, placed);
    return placed;
}

std::string ShipSkin_rectText(const KT_Rect& r)
{
    std::ostringstream out;
    out << r.x << "," << r.y << " " << r.w << "x" << r.h;
    return out.str();
}

BOOST_AUTO_TEST_CASE(no_two_controls_that_show_at_once_overlap_unless_one_holds_the_other)
{
    ZarnTest::LogCountScope counts;
    ShipSkin_Editor editor;
    editor.load(ShipSkin_committedText());
    const std::vector<ShipSkin_Placed> placed = ShipSkin_layout(editor);
    BOOST_TEST_REQUIRE(placed.size() > 500u);
    int32_t layered = 0;
    for (size_t i = 0; i < placed.size(); ++i) {
        const KT_Rect& a = placed[i].control->getBounds();
        layered += placed[i].panes.empty() || placed[i].panes.back().second == 0xFFFFFFFFu ? 0 : 1;
        for (size_t j = i + 1; j < placed.size(); ++j) {
            const KT_ViewControl* x = placed[i].control;
            const KT_ViewControl* y = placed[j].control;
            if (ShipSkin_holds(x, y) || ShipSkin_holds(y, x)
                || !ShipSkin_canShowTogether(placed[i], placed[j]))
                continue;
            const KT_Rect& b = y->getBounds();
            const bool overlap
                = a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
            BOOST_TEST(!overlap,
                x->getName() << " (" << ShipSkin_rectText(a) << ") overlaps " << y->getName()
                             << " (" << ShipSkin_rectText(b) << ")");
        }
    }
    // The effect slots' pages lie on top of each other on their layers: the walk saw them.
    BOOST_TEST(layered > 20);
}

BOOST_AUTO_TEST_CASE(every_control_lies_inside_the_pane_that_holds_it)
{
    ZarnTest::LogCountScope counts;
    ShipSkin_Editor editor;
    editor.load(ShipSkin_committedText());
    const std::vector<ShipSkin_Placed> placed = ShipSkin_layout(editor);
    int32_t checked = 0;
    for (const ShipSkin_Placed& p : placed) {
        if (p.panes.empty())
            continue;
        const KT_Rect& pane = p.panes.back().first->getBounds();
        const KT_Rect& own = p.control->getBounds();
        ++checked;
        BOOST_TEST((own.x >= pane.x && own.y >= pane.y && own.x + own.w <= pane.x + pane.w
                       && own.y + own.h <= pane.y + pane.h),
            p.control->getName() << " (" << ShipSkin_rectText(own) << ") leaves "
                                 << p.panes.back().first->getName() << " ("
                                 << ShipSkin_rectText(pane) << ")");
    }
    BOOST_TEST(checked > 500);
}

/** The width of a text in a font control's font and size at 100 %. */
float ShipSkin_textWidth(KT_AGG_Context& context, KT_FontControl& control, const char* text)
{
    context.setFont(control.getFont());
    context.setFontSize(control.getFontSize());
    return context.getTextWidthDevice(text);
}

// A display's text room: its width less 3 units each side and the menu chevron's 10.
constexpr float kShipSkinDisplayMargins = 16.f;

BOOST_AUTO_TEST_CASE(no_label_or_value_text_is_cut_at_100_percent)
{
    ZarnTest::LogCountScope counts;
    ShipSkin_Editor editor;
    editor.load(ShipSkin_committedText());
    KT_AGG_Context context(8, 8);
    std::map<std::string, int> names;
    std::vector<KT_ViewControl*> controls;
    ShipSkin_collectNames(editor.viewMan->getRootPane()->getFirstChild(), names, controls);
    int32_t labels = 0;
    int32_t displays = 0;
    for (KT_ViewControl* control : controls) {
        BOOST_TEST_CONTEXT(control->getName())
        {
            if (auto* label = dynamic_cast<KT_View_Label*>(control)) {
                ++labels;
                // A label ends its text with "..." past 90 % of its width when it is bound to a
                // parameter, past that and 8 units more when it truncates; else it clips at its
                // edges.
                const float width = ShipSkin_textWidth(context, *label, label->getText().c_str());
                const KT_ParameterPort* port = label->getPort(0);
                const float room = label->getBounds().w;
                if (port != nullptr && port->isBound())
                    BOOST_TEST(width <= 0.9f * room, label->getText() << " " << width);
                else if (label->getTextTruncation() != KT_TextTruncationMode::kNone)
                    BOOST_TEST(width - 8.f <= 0.9f * room, label->getText() << " " << width);
                else
                    BOOST_TEST(width <= room, label->getText() << " " << width);
                BOOST_TEST(label->getText().find("...") == std::string::npos);
            } else if (auto* display = dynamic_cast<KT_View_Display*>(control)) {
                // Every value name fits at the display's own font size: none is set smaller.
                const ParameterInfo* info = display->getParamInfo(0);
                BOOST_REQUIRE(info != nullptr);
                ++displays;
                KT_View_Interface& view = *editor.view;
                view.buildValueTexts(info);
                int32_t count = 0;
                const KT_ValueText* texts = view.getValueTexts(&count);
                const float room = display->getBounds().w - kShipSkinDisplayMargins;
                for (int32_t i = 0; texts != nullptr && i < count; ++i)
                    BOOST_TEST(ShipSkin_textWidth(context, *display, texts[i].text) <= room,
                        "'" << texts[i].text << "' in " << room);
            }
        }
    }
    BOOST_TEST(labels > 300);
    BOOST_TEST(displays > 50);
}

BOOST_AUTO_TEST_SUITE_END()
