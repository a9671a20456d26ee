// The info line: what the preset view and the info view draw (name or product, the name's three
// sizes, the mode watermark), the hold-off after a preset load, the mode poll, the info menu
// with and without channel info and what its items set, the init state and its question box,
// the presets of the "Presets" list loaded from the menu, and its skin lines.

#include "KT_Editor/Control/Companions/KT_ControlEditing.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Values/KT_View_Button.h"
#include "KT_Editor/Controls/Text/KT_View_InfoDisplay.h"
#include "KT_Editor/Controls/Text/KT_View_MessageBox.h"
#include "KT_Editor/ViewMan/KT_UndoHistory.h"
#include "KT_Editor/ViewMan/KT_MessageBoxes.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "KT_Files/Presets/KT_PresetManager.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "KantilFrame/Parameters/KT_PresetText.h"
#include "ObjectLibrary/KT_PreferencesView.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/support/PresetFolders.h"

#include <boost/test/unit_test.hpp>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace InfoDisplayTests {

namespace fs = std::filesystem;

/** A context that keeps each text it is asked to draw, with the size, alignment and colour of
 *  the moment. A text is half as wide as its font size per character. */
class TextContext : public KT_Context {
public:
    struct Text {
        std::string text;
        KT_Rect rect;
        int alignment;
        int vertical;
        float size;
        uint32_t colour;
    };
    bool isValid() const override { return true; }
    float getTextWidthDevice(const char* text) override
    {
        return 0.5f * getFontSize() * float(std::strlen(text != nullptr ? text : ""));
    }
    void drawText(const char* text, const KT_Rect& r, int alignment, int flags) override
    {
        texts.push_back({ text != nullptr ? text : "", r, alignment, flags, getFontSize(),
            getPaint() != nullptr ? getPaint()->getPacked() : 0u });
    }
    std::vector<Text> texts;
};

/** What one draw drew. */
struct Drawn {
    /** The drawn text equal to `text`, or null. */
    const TextContext::Text* find(const std::string& text) const
    {
        for (const TextContext::Text& t : texts)
            if (t.text == text)
                return &t;
        return nullptr;
    }
    std::vector<TextContext::Text> texts;
};

/** An instance that keeps the texts written to data parameters and the states it is given. */
class InfoView : public ViewRig::RigView {
public:
    using RigView::RigView;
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
    std::vector<uint8_t> getStateInfo(const char*) override
    {
        return std::vector<uint8_t>(state.begin(), state.end());
    }
    void setStateInfo(const char* bytes, int32_t size, const char* module) override
    {
        state.assign(bytes, size_t(size));
        states.emplace_back(module != nullptr ? module : "<whole>", state);
    }
    void refreshAllParameters() override
    {
        ++refreshes;
        RigView::refreshAllParameters();
    }
    std::map<int32_t, std::string> texts;
    std::string state;
    std::vector<std::pair<std::string, std::string>> states;
    int refreshes = 0;
};

/**
 * An instrument of a product name of its own: "PCore" with the MIDI-learn mode and type, the
 * page switch, the channel layout, the surround output and the preset file and folder texts;
 * "OPT" (Options) with "Mode" 0..3 and "Mode1" 1..4 (named values), "Cutoff" continuous. An
 * editor of 400 x 200 in play mode with one info display made by its factory at (20, 20,
 * 200, 24); menus answered by a script. With `presets`, the Local folder holds three presets
 * before the "Presets" list is made.
 */
struct InfoRig {
    explicit InfoRig(bool presets = false, bool core = true)
    {
        static std::atomic<int32_t> counter { 0 };
        product = "ZarnInfoDisplay" + std::to_string(++counter);
        KT_PluginInfo& info = *audio.getPluginInfo();
        std::snprintf(info.productName, sizeof(info.productName), "%s", product.c_str());
        std::snprintf(info.subProductName, sizeof(info.subProductName), "%s", product.c_str());
        const int32_t pcore = audio.addModule("PCore", "Core");
        if (core) {
            midiMode = audio.add(pcore, "MidiL", "MIDI Learn Mode", KT_PARAM_DISCRETE, 0, 2, 0);
            audio.setValueList(midiMode, { "Off", "Learn", "Lock" });
            midiType = audio.add(pcore, "MidiT", "MIDI Learn Type", KT_PARAM_DISCRETE, 0, 1, 1);
            audio.setValueList(midiType, { "CC", "NRPN" });
            pages = audio.add(pcore, "PagesOn", "Pages", KT_PARAM_DISCRETE, 0, 1, 0);
            layout = audio.add(pcore, "ChLay", "Channel Layout", KT_PARAM_DISCRETE, 0, 8, 2);
            surround = audio.add(pcore, "SurrO", "Surround", KT_PARAM_DISCRETE, 0, 2, 1);
            file = addText(pcore, "PFile");
            folder = addText(pcore, "PFold");
        }
        const int32_t opt = audio.addModule("OPT", "Options");
        mode = audio.add(opt, "Mode", "Mode", KT_PARAM_DISCRETE, 0, 3, 0);
        audio.setValueList(mode, { "Vintage Warm", "Clean", "Hot Wire", "Modern" });
        mode1 = audio.add(opt, "Mode1", "Mode One", KT_PARAM_DISCRETE, 1, 4, 1);
        audio.setValueList(mode1, { "Soft Knee", "Hard", "Fold Back", "Native" });
        cutoff = audio.add(opt, "Cut", "Cutoff", KT_PARAM_CONTINUOUS, 0, 127, 64);

        if (presets) {
            const fs::path local = ZarnTest::localPresetFolder(product);
            for (const char* name : { "Bass", "Lead", "Pad" }) {
                fs::create_directories(local);
                std::ofstream(local / (std::string(name) + ".vzp"), std::ios::binary)
                    << stateText(name);
            }
        }
        viewMan.setPluginInfo(product.c_str(), "1.0");
        view.initializeConnections(&viewMan);
        viewMan.registerBuiltIns();
        viewMan.setEditorSize(400.f, 200.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, ViewManTest::kEveryLayer, false);
        if (presets) {
            view.createModulePresetList("Presets", ModulePresetList::kKindInstrument);
            list = view.findModulePresetList("Presets");
        }
        display = dynamic_cast<KT_View_InfoDisplay*>(
            ViewManTest::makeBuiltInControl(viewMan, "InfoDisplay", { 20.f, 20.f, 200.f, 24.f }));
        BOOST_REQUIRE(display != nullptr);
        viewMan.getRootPane()->addChildControl(display, ViewManTest::kEveryLayer, false);
        viewMan.getEditRoot()->setEditFlag(false);
        viewMan.menus().setPresenter(&script);
    }
    ~InfoRig()
    {
        viewMan.shutdown();
        view.releaseConnections();
        view.clearModulePresetLists();
        KT_PresetManager::getInstance().releaseUnusedDatabasesForTesting();
    }
    InfoRig(const InfoRig&) = delete;
    InfoRig& operator=(const InfoRig&) = delete;

    int32_t addText(int32_t module, const char* name)
    {
        const int32_t index = audio.add(module, name, name, KT_PARAM_COMPLEX_TEXT, 0, 256, 0);
        audio.data[index] = std::vector<char>(257, '\0');
        return index;
    }
    std::string stateText(const std::string& name) const
    {
        return "#KT=" + product + "\n#Vers=10001\n#cm=PCore\nName=" + name + "\n";
    }
    void bindMode(int32_t parameter)
    {
        BOOST_REQUIRE(display->connectParameterPort(0, view.getParameterInfo(parameter, false)));
    }
    void set(int32_t index, float v)
    {
        audio.values[size_t(index)] = v;
        view.setParameterFromEngine(index, &v, false);
    }
    float value(int32_t index)
    {
        return *static_cast<const float*>(view.getParameterValuePointer(index));
    }
    void presetName(const char* name)
    {
        display->receiveMessage(
            nullptr, KT_View_InfoDisplay::kMsgPresetName, 0, const_cast<char*>(name));
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            display->timer();
    }
    /** Info line `n` as a control posts it. */
    void post(int32_t n, const void* owner, const char* label, const char* text)
    {
        KT_InfoLine* line = viewMan.getInfoLine(n);
        BOOST_REQUIRE(line != nullptr);
        line->owner = owner;
        std::snprintf(line->label, sizeof line->label, "%s", label);
        std::snprintf(line->text, sizeof line->text, "%s", text);
        viewMan.postInfoLine(n, true);
    }
    Drawn draw()
    {
        TextContext context;
        display->draw(context);
        return Drawn { context.texts };
    }
    /** The lines of the menu a click in the middle shows ("<no menu>" when none). */
    std::vector<std::string> click(uint32_t modifiers)
    {
        const size_t before = script.shown.size();
        const KT_Rect& r = display->getBounds();
        const KT_Point centre { r.x + r.w / 2.f, r.y + r.h / 2.f };
        viewMan.eventRouter().handleMouseDown(centre, modifiers);
        viewMan.eventRouter().handleMouseUp(centre);
        return script.shown.size() > before ? script.shown.back()
                                            : std::vector<std::string> { "<no menu>" };
    }

    std::string product;
    ViewRig::RigAudioMan audio;
    InfoView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    KT_ScriptedMenuChoice script;
    ModulePresetList* list = nullptr;
    KT_View_InfoDisplay* display = nullptr;
    int32_t midiMode = -1, midiType = -1, pages = -1, layout = -1, surround = -1, file = -1,
            folder = -1, mode = -1, mode1 = -1, cutoff = -1;
};

/** Sets the process-wide author for one test and puts the old one back. */
struct AuthorScope {
    explicit AuthorScope(const std::string& author)
        : before(KT_PreferencesView::getAuthor())
    {
        KT_PreferencesView::setAuthor(author.c_str());
    }
    ~AuthorScope() { KT_PreferencesView::setAuthor(before.c_str()); }
    std::string before;
};

bool hasLine(const std::vector<std::string>& lines, const std::string& fragment)
{
    return ViewManTest::anyLineHas(lines, fragment);
}

/** The check mark of the item whose text is `text`: "[x]", "[ ]", "" for a plain item, "<none>"
 *  when the menu has no such item. */
std::string markOf(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines) {
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || line.compare(start, text.size() + 2, text + " (") != 0)
            continue;
        if (line.size() >= 3 && line.compare(line.size() - 3, 3, "[x]") == 0)
            return "[x]";
        if (line.size() >= 3 && line.compare(line.size() - 3, 3, "[ ]") == 0)
            return "[ ]";
        return "";
    }
    return "<none>";
}

constexpr uint32_t kContext = 2;

} // namespace InfoDisplayTests

using namespace InfoDisplayTests;

BOOST_AUTO_TEST_SUITE(InfoDisplay)

BOOST_AUTO_TEST_CASE(the_preset_view_shows_the_name_or_the_product_for_the_init_names)
{
    const struct {
        const char* name;
        bool productShown;
    } cases[] = {
        { "initialize", true },
        { "-- INIT --", true },
        { "Initialize", false },
        { "", true },
        { "Warm Pad", false },
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT("name '" << c.name << "'")
        {
            InfoRig rig;
            rig.presetName(c.name);
            BOOST_TEST(!rig.display->isInfoViewShown());
            const Drawn drawn = rig.draw();
            // The product line: the product's name and the version the editor was given.
            BOOST_TEST((drawn.find(rig.product + " 1.0") != nullptr) == c.productShown);
            if (!c.productShown) {
                const TextContext::Text* name = drawn.find(c.name);
                BOOST_REQUIRE(name != nullptr);
                BOOST_TEST(name->alignment == 1);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(a_name_takes_the_largest_size_it_fits_and_moves_on_when_it_does_not)
{
    // Font size 9, large scale 2.4: large 21.6 (10.8 a character), medium 14.4 (7.2), small
    // 10.35. The display is `width` wide.
    const struct {
        float width;
        size_t length;
        float size;
        int vertical;
    } cases[] = {
        { 200.f, 15, 21.6f, 0 }, // 162 fits at the top
        { 200.f, 20, 14.4f, 1 }, // too long for the large size: 144 fits, centred
        { 200.f, 30, 10.35f, 1 }, // too long for both
        { 150.f, 15, 14.4f, 1 }, // 162 does not fit: the medium size, 108
        { 120.f, 20, 10.35f, 1 }, // 144 does not fit either: the small size
        { 200.f, 26, 14.4f, 1 }, // 187 still fits at the medium size
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT("width " << c.width << ", " << c.length << " characters")
        {
            InfoRig rig;
            KT_Rect bounds = rig.display->getBounds();
            bounds.w = c.width;
            rig.display->setBounds(bounds);
            const std::string name(c.length, 'x');
            rig.presetName(name.c_str());
            const Drawn drawn = rig.draw();
            const TextContext::Text* shown = drawn.find(name);
            BOOST_REQUIRE(shown != nullptr);
            BOOST_TEST(shown->size == c.size, boost::test_tools::tolerance(1e-4f));
            BOOST_TEST(shown->vertical == c.vertical);
            // R(bigOffset): a tenth of the height above the display.
            BOOST_TEST(shown->rect.y == 20.f - 2.4f, boost::test_tools::tolerance(1e-4f));
        }
    }
}

BOOST_AUTO_TEST_CASE(
    parameter_reports_wait_out_the_hold_off_after_a_preset_load_edit_reports_do_not)
{
    const struct {
        int ticksAfterLoad;
        int32_t line;
        bool shown;
    } cases[] = {
        { 0, 0, false },
        { 9, 0, false },
        { 10, 0, true },
        { 0, 1, true },
        { 5, 1, true },
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT(c.ticksAfterLoad << " ticks, line " << c.line)
        {
            InfoRig rig;
            rig.ticks(20);
            rig.presetName("Bass");
            rig.ticks(c.ticksAfterLoad);
            rig.post(c.line, rig.display, "Label", "12");
            BOOST_TEST(rig.display->isInfoViewShown() == c.shown);
            const Drawn drawn = rig.draw();
            BOOST_TEST((drawn.find("Bass") != nullptr) == !c.shown);
            BOOST_TEST((drawn.find("Label") != nullptr) == c.shown);
        }
    }
    // A module's preset change holds parameter reports off too.
    InfoRig rig;
    rig.ticks(20);
    rig.display->receiveMessage(nullptr, KT_View_InfoDisplay::kMsgModulePresetChanged, 0, nullptr);
    rig.post(0, nullptr, "Label", "1");
    BOOST_TEST(!rig.display->isInfoViewShown());
}

BOOST_AUTO_TEST_CASE(a_touched_control_shows_module_label_and_value_then_the_name_returns)
{
    InfoRig rig;
    rig.presetName("Warm Pad");
    KT_ViewControl* knob
        = ViewManTest::makeBuiltInControl(rig.viewMan, "Knob", { 250.f, 20.f, 28.f, 28.f });
    BOOST_REQUIRE(knob != nullptr);
    rig.viewMan.getRootPane()->addChildControl(knob, ViewManTest::kEveryLayer, false);
    knob->setEditFlag(false);
    BOOST_REQUIRE(knob->connectParameterPort(0, rig.view.getParameterInfo(rig.cutoff, false)));
    rig.ticks(10);
    const float value = 100.f;
    knob->changeParameterValue(0, &value);
    BOOST_TEST(rig.display->isInfoViewShown());

    const Drawn info = rig.draw();
    const TextContext::Text* module = info.find("Options");
    BOOST_REQUIRE(module != nullptr);
    BOOST_TEST(module->alignment == 0);
    BOOST_TEST(info.find("Cutoff") != nullptr);
    const KT_InfoLine* line = rig.viewMan.getInfoLine(0);
    const TextContext::Text* shown = info.find(line->text);
    BOOST_REQUIRE(shown != nullptr);
    BOOST_TEST(shown->alignment == 2);
    BOOST_TEST(shown->size == 2.4f * 9.f, boost::test_tools::tolerance(1e-4f));
    BOOST_TEST(info.find("Warm Pad") == nullptr);

    rig.ticks(99);
    BOOST_TEST(rig.display->isInfoViewShown());
    rig.ticks(1);
    BOOST_TEST(!rig.display->isInfoViewShown());
    BOOST_TEST(rig.draw().find("Warm Pad") != nullptr);

    // A hover returns at once; a long value goes to the bottom row at the normal size.
    rig.post(1, knob, "Bounds", "x/y 250/20 w/h 28x28 and more");
    const Drawn edit = rig.draw();
    const TextContext::Text* longValue = edit.find("x/y 250/20 w/h 28x28 and more");
    BOOST_REQUIRE(longValue != nullptr);
    BOOST_TEST(longValue->size == 9.f);
    BOOST_TEST(edit.find(knob->getName()) != nullptr);
    rig.display->mouseEnter({ 30.f, 30.f });
    BOOST_TEST(!rig.display->isInfoViewShown());
}

BOOST_AUTO_TEST_CASE(a_grid_report_is_not_read_as_a_module_record)
{
    // Line 0 owned by something other than a module record shows no owner text at all.
    InfoRig rig;
    rig.ticks(10);
    rig.post(0, rig.display, "Grid ON", "pix: 8");
    const Drawn drawn = rig.draw();
    BOOST_TEST(drawn.find("Grid ON") != nullptr);
    BOOST_TEST(drawn.texts.size() == 2u);
}

BOOST_AUTO_TEST_CASE(the_watermark_shows_each_mode_but_the_native_one)
{
    const struct {
        bool fromOne;
        float value;
        const char* watermark;
    } cases[] = {
        { false, 0, "Vintage" },
        { false, 1, "Clean" },
        { false, 2, "Hot" },
        { false, 3, "" },
        { true, 1, "Soft" },
        { true, 2, "Hard" },
        { true, 3, "Fold" },
        { true, 4, "" },
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT((c.fromOne ? "Mode1 " : "Mode ") << c.value)
        {
            InfoRig rig;
            const int32_t parameter = c.fromOne ? rig.mode1 : rig.mode;
            rig.bindMode(parameter);
            rig.set(parameter, c.value);
            rig.presetName("Bass");
            BOOST_TEST(rig.display->getMode() == int32_t(c.value));
            BOOST_TEST(rig.display->watermarkText() == c.watermark);
            const Drawn drawn = rig.draw();
            const TextContext::Text* mark = drawn.find(c.watermark);
            BOOST_TEST((mark != nullptr) == (c.watermark[0] != '\0'));
            if (mark != nullptr) {
                BOOST_TEST(mark->alignment == 2);
                BOOST_TEST(mark->size == 2.4f * 9.f, boost::test_tools::tolerance(1e-4f));
                // Opaque black without a "Text" colour: a tenth of its alpha.
                BOOST_TEST((mark->colour & 0xFFu)
                    == (rig.display->getSlotColour(2) != nullptr ? 0xFFu / 10u : 0xFFu));
            }
        }
    }
    InfoRig rig;
    rig.bindMode(rig.mode);
    const std::vector<KT_View_InfoDisplay::NameText>& names = rig.display->getModeNames();
    BOOST_REQUIRE(names.size() == 4u);
    BOOST_TEST(std::string(names[0].data()) == "Vintage Warm mode");
    BOOST_TEST(std::string(names[3].data()) == "Modern mode (native)");
}

BOOST_AUTO_TEST_CASE(a_mode_name_without_a_blank_is_the_whole_watermark_and_wide_ranges_get_none)
{
    InfoRig rig;
    rig.audio.setValueList(rig.mode, { "Clean", "B", "C", "D" });
    rig.bindMode(rig.mode);
    rig.set(rig.mode, 0);
    rig.presetName("Bass");
    BOOST_TEST(rig.display->watermarkText() == "Clean");

    const int32_t wide = rig.audio.add(0, "Wide", "Wide", KT_PARAM_DISCRETE, 0, 1.0e7f, 5);
    rig.view.initializeConnections(&rig.viewMan);
    rig.bindMode(wide);
    BOOST_TEST(rig.display->getModeNames().empty());
    BOOST_TEST(rig.display->watermarkText() == "");
    rig.draw();
    BOOST_TEST(!hasLine(rig.click(kContext), "mode"));
}

BOOST_AUTO_TEST_CASE(a_plain_click_offers_presets_and_init_a_context_click_the_channel_items)
{
    InfoRig rig(true);
    BOOST_REQUIRE(rig.list != nullptr);
    BOOST_REQUIRE(rig.list->getPresetCount() > 0u);
    rig.script.chooseNothing();
    const std::vector<std::string> plain = rig.click(0);
    for (const PresetListItem& item : rig.list->getPresets())
        BOOST_TEST(hasLine(plain, item.getDisplayName()));
    BOOST_TEST(hasLine(plain, "init"));
    BOOST_TEST(!hasLine(plain, "MIDI Controllers"));
    BOOST_TEST(!hasLine(plain, "stereo 1+2"));

    rig.display->setProperty("channel", 0, "x");
    rig.bindMode(rig.mode);
    rig.script.chooseNothing();
    const std::vector<std::string> context = rig.click(kContext);
    for (const PresetListItem& item : rig.list->getPresets())
        BOOST_TEST(!hasLine(context, item.getDisplayName()));
    for (const char* item : { "auto/surround", "multichannel", "stereo 1+2", "stereo 3+4",
             "stereo 5+6", "stereo 7+8", "mono", "stereo-surround", "mono-surround", "all channels",
             "no lfe", "dry c + lfe", "MIDI Controllers", "Show Midi pages", "init",
             "Vintage Warm mode", "Modern mode (native)" })
        BOOST_TEST(hasLine(context, item), item);
    // The current layout (2) and surround output (1) are checked.
    BOOST_TEST(markOf(context, "stereo 1+2") == "[x]");
    BOOST_TEST(markOf(context, "no lfe") == "[x]");
    BOOST_TEST(markOf(context, "mono") == "[ ]");
    BOOST_TEST(markOf(context, "Vintage Warm mode") == "[x]");
    BOOST_TEST(markOf(context, "NRPN") == "[x]");
    BOOST_TEST(markOf(context, "init") == "");
}

BOOST_AUTO_TEST_CASE(menu_items_set_what_they_name)
{
    const struct {
        const char* item;
        bool channel;
        int32_t InfoRig::*parameter;
        float value;
    } cases[] = {
        { "stereo-surround", true, &InfoRig::layout, 7 },
        { "auto/surround", true, &InfoRig::layout, 0 },
        { "dry c + lfe", true, &InfoRig::surround, 2 },
        { "Lock", false, &InfoRig::midiMode, 2 },
        { "CC", false, &InfoRig::midiType, 0 },
        { "Show Midi pages", false, &InfoRig::pages, 1 },
        { "Hot Wire mode", false, &InfoRig::mode, 2 },
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT(c.item)
        {
            InfoRig rig;
            if (c.channel)
                rig.display->setProperty("channel", 0, "yes");
            rig.bindMode(rig.mode);
            rig.script.chooseText(c.item);
            rig.click(kContext);
            BOOST_TEST(rig.value(rig.*c.parameter) == c.value);
        }
    }
}

BOOST_AUTO_TEST_CASE(without_the_midi_ports_or_with_a_learn_pane_no_midi_items_are_offered)
{
    InfoRig bare(false, false);
    bare.script.chooseNothing();
    const std::vector<std::string> lines = bare.click(kContext);
    BOOST_TEST(!hasLine(lines, "MIDI Controllers"));
    BOOST_TEST(hasLine(lines, "init"));

    InfoRig pane;
    KT_ViewControl* learn
        = ViewManTest::makeBuiltInControl(pane.viewMan, "Pane", { 0.f, 100.f, 20.f, 20.f });
    BOOST_REQUIRE(learn != nullptr);
    learn->setName("MidiLearnPane");
    pane.viewMan.getRootPane()->addChildControl(learn, ViewManTest::kEveryLayer, false);
    BOOST_REQUIRE(pane.viewMan.hasMidiLearnPane());
    pane.script.chooseNothing();
    BOOST_TEST(!hasLine(pane.click(kContext), "MIDI Controllers"));
}

BOOST_AUTO_TEST_CASE(a_mode_chosen_in_the_menu_is_read_within_eleven_ticks)
{
    InfoRig rig;
    rig.bindMode(rig.mode);
    rig.ticks(1);
    BOOST_REQUIRE(rig.display->getModePoll() == KT_View_InfoDisplay::kModePollTicks);
    // A value that changes elsewhere waits for the regular poll.
    rig.set(rig.mode, 1);
    rig.ticks(11);
    BOOST_TEST(rig.display->getMode() == 0);

    rig.script.chooseText("Hot Wire mode");
    rig.click(kContext);
    BOOST_TEST(rig.value(rig.mode) == 2.f);
    rig.ticks(11);
    BOOST_TEST(rig.display->getMode() == 2);
}

BOOST_AUTO_TEST_CASE(the_init_state_names_its_file_and_author_and_loads_nothing_else)
{
    const char* const body = "#cm=main\nCcOp=100.00\n \n";
    const struct {
        const char* author;
    } cases[] = {
        { "" },
        { "Jo" },
        { "O'Brien */\nCcOp=0.00\n#cm=other\nVol=0" },
        { "back\\slash\r\n'quoted' */ */" },
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT("author '" << c.author << "'")
        {
            // The editor's first use of its preferences starts the author afresh: a first menu
            // comes before the author is set.
            InfoRig rig;
            rig.script.chooseNothing();
            rig.click(0);
            AuthorScope author(c.author);
            rig.script.chooseText("init");
            rig.click(0);
            BOOST_REQUIRE(rig.view.states.size() == 1u);
            BOOST_TEST(rig.view.states[0].first == "Presets");
            BOOST_TEST(rig.view.texts[rig.file] == "....vzp");
            BOOST_TEST(rig.view.texts[rig.folder] == "/");
            BOOST_TEST(rig.view.refreshes >= 1);
            // The size handed over counts the terminator.
            std::string state = rig.view.states[0].second;
            BOOST_REQUIRE(!state.empty());
            BOOST_TEST(state.back() == '\0');
            state.pop_back();
            if (c.author[0] == '\0') {
                BOOST_TEST(state == std::string("\n") + body);
                continue;
            }
            const std::string open = "\n/*@meta\nAuthor:\n";
            BOOST_TEST_INFO("state: " << state);
            BOOST_REQUIRE(state.rfind(open, 0) == 0);
            int values = 0;
            std::string decoded;
            const size_t end = KT_PresetText::walkMetaHeader(state.data(), open.size() - 8,
                state.size(), [&](int key, size_t start, size_t length) {
                    ++values;
                    BOOST_TEST(key == 0);
                    decoded.assign(state, start, length);
                });
            BOOST_TEST(values == 1);
            BOOST_REQUIRE(end < state.size());
            BOOST_TEST(state.substr(end) == std::string("*/\n") + body);
            std::vector<char> text(decoded.begin(), decoded.end());
            text.push_back('\0');
            KT_PresetText::unescapeMetaText(text.data());
            std::vector<char> expected(c.author, c.author + std::strlen(c.author) + 1);
            expected.resize(expected.size() + 64, '\0');
            KT_PresetText::pairLineEnds(expected.data(), expected.size());
            BOOST_TEST(std::string(text.data()) == std::string(expected.data()));
        }
    }
}

BOOST_AUTO_TEST_CASE(the_init_state_without_preset_parameters_still_loads)
{
    InfoRig rig(false, false);
    AuthorScope author("");
    rig.script.chooseText("init");
    rig.click(0);
    BOOST_REQUIRE(rig.view.states.size() == 1u);
    BOOST_TEST(rig.view.texts.empty());
}

BOOST_AUTO_TEST_CASE(the_button_actions_load_at_once_or_after_the_question)
{
    const struct {
        const char* action;
        uint32_t answer;
        size_t loads;
    } cases[] = {
        { "init plugin state", 0, 1 },
        { "init plugin state confirm", KT_View_BaseModalMessageBox::kConfirmCommand, 1 },
        { "init plugin state confirm", KT_View_BaseModalMessageBox::kAbortCommand, 0 },
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT(c.action << " " << c.answer)
        {
            InfoRig rig;
            AuthorScope author("");
            std::vector<View_ButtonAction*> actions;
            rig.display->getButtonActionProvider()->collectActions(actions);
            BOOST_REQUIRE(actions.size() == 2u);
            View_ButtonAction* action
                = std::string(actions[0]->getActionName()) == c.action ? actions[0] : actions[1];
            BOOST_TEST(std::string(action->getActionName()) == c.action);
            BOOST_TEST(std::string(action->getFullName())
                == std::string(rig.display->getName()) + ":" + c.action);
            action->perform();
            if (c.answer != 0) {
                BOOST_TEST(rig.view.states.empty());
                rig.viewMan.messageBoxes().tick();
                KT_View_IModalMessageBox* box = rig.viewMan.messageBoxes().getCurrent();
                BOOST_REQUIRE(box != nullptr);
                BOOST_TEST(std::string(box->getTitle()) == "Load Init Preset?");
                BOOST_TEST(
                    std::string(box->getMessage()) == "Beware, current setting will be lost!");
                BOOST_TEST(std::string(box->getConfirmText()) == "OK");
                BOOST_TEST(box->hasAbortButton());
                // The display may go while the question waits.
                KT_ControlEditing(*rig.display).deleteControl();
                rig.viewMan.undoHistory().commit();
                BOOST_TEST(rig.viewMan.messageBoxes().answer(c.answer));
            }
            BOOST_TEST(rig.view.states.size() == c.loads);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_button_bound_to_an_action_lets_go_of_it_when_the_display_goes)
{
    InfoRig rig;
    auto* button = dynamic_cast<KT_View_Button*>(
        ViewManTest::makeBuiltInControl(rig.viewMan, "Button On-Off", { 250.f, 20.f, 26.f, 12.f }));
    BOOST_REQUIRE(button != nullptr);
    rig.viewMan.getRootPane()->addChildControl(button, ViewManTest::kEveryLayer, false);
    const std::string binding = std::string(rig.display->getName()) + "->init plugin state";
    button->setProperty("buttonAction", 0, binding.c_str());
    BOOST_REQUIRE(button->getActions().size() == 1u);
    button->performActions();
    BOOST_TEST(rig.view.states.size() == 1u);

    rig.display->unlink();
    delete rig.display;
    rig.display = nullptr;
    BOOST_TEST(button->getActions().empty());
    button->performActions();
    BOOST_TEST(rig.view.states.size() == 1u);
}

BOOST_AUTO_TEST_CASE(a_preset_chosen_in_the_menu_loads_and_its_name_shows)
{
    InfoRig rig(true);
    BOOST_REQUIRE(rig.list != nullptr);
    BOOST_REQUIRE(rig.list->getPresetCount() > 0u);
    const std::string name = rig.list->getPreset(0)->getName();
    rig.script.chooseText(rig.list->getPreset(0)->getDisplayName().c_str());
    rig.click(0);
    BOOST_TEST(rig.view.state == rig.stateText(name));
    BOOST_TEST(rig.display->getPresetName() == name);
    BOOST_TEST(!rig.display->isInfoViewShown());
    BOOST_TEST(rig.draw().find(name) != nullptr);
    // The current preset comes checked the next time.
    rig.script.chooseNothing();
    BOOST_TEST(markOf(rig.click(0), rig.list->getPreset(0)->getDisplayName()) == "[x]");
}

BOOST_AUTO_TEST_CASE(free_midi_and_page_ports_follow_the_core_parameters_when_shown)
{
    InfoRig rig;
    BOOST_TEST(rig.display->getParamInfo(1) != nullptr);
    BOOST_TEST(rig.display->getParamInfo(1)->ParamID == rig.midiMode);
    BOOST_TEST(rig.display->getParamInfo(2)->ParamID == rig.midiType);
    BOOST_TEST(rig.display->getParamInfo(3)->ParamID == rig.pages);
    // A port the skin bound keeps its parameter.
    InfoRig other;
    other.display->setLayerVisible(false, ViewManTest::kEveryLayer, false);
    BOOST_REQUIRE(
        other.display->connectParameterPort(3, other.view.getParameterInfo(other.mode, false)));
    other.display->setLayerVisible(true, ViewManTest::kEveryLayer, false);
    BOOST_TEST(other.display->getParamInfo(3)->ParamID == other.mode);
    // Integer parameters only.
    BOOST_TEST(
        !other.display->connectParameterPort(0, other.view.getParameterInfo(other.cutoff, false)));
    BOOST_TEST(other.display->getParamInfo(0) == nullptr);
}

BOOST_AUTO_TEST_CASE(with_channel_info_the_hit_zone_reaches_below_the_display)
{
    InfoRig rig;
    KT_ViewControl* root = rig.viewMan.getRootControl();
    const KT_Point below { 100.f, 20.f + 24.f + 6.f };
    BOOST_TEST(root->getControlInPoint(below, false, nullptr) != rig.display);
    rig.display->setProperty("channel", 0, "");
    BOOST_TEST(root->getControlInPoint(below, false, nullptr) == rig.display);
    BOOST_TEST(
        root->getControlInPoint({ 100.f, 20.f + 24.f + 13.f }, false, nullptr) != rig.display);
}

BOOST_AUTO_TEST_CASE(a_new_display_writes_its_sizes_and_every_skin_reads_back_alike)
{
    const struct {
        std::vector<std::pair<const char*, const char*>> properties;
        std::vector<const char*> lines;
    } cases[] = {
        { {},
            { "name='bigFontScale' id='0' value='2.40'", "name='bottomOffset' id='0' value='0.50'",
                "name='infodisplaytype' id='0' value='FFFF'" } },
        { { { "bigFontScale", "3" }, { "bottomOffset", "0.52" }, { "infodisplaytype", "2" },
              { "channel", "no" } },
            { "name='bigFontScale' id='0' value='3.00'", "name='bottomOffset' id='0' value='0.52'",
                "name='infodisplaytype' id='0' value='2'", "name='channel' id='0' value='YES'" } },
        { { { "bigFontScale", "nan" }, { "topOffset", "7" }, { "infodisplaytype", "zz" } },
            { "name='bigFontScale' id='0' value='2.40'", "name='topOffset' id='0' value='1.00'",
                "name='infodisplaytype' id='0' value='FFFF'" } },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        BOOST_TEST_CONTEXT("case " << i)
        {
            InfoRig rig;
            for (const auto& [name, value] : cases[i].properties)
                rig.display->setProperty(name, 0, value);
            std::string lines;
            rig.display->appendPropertyLines(lines);
            for (const char* line : cases[i].lines)
                BOOST_TEST(lines.find(line) != std::string::npos, line);

            InfoRig reload;
            reload.display->setName(rig.display->getName());
            ViewManTest::applyPropertyLines(*reload.display, lines, rig.display->getName());
            std::string again;
            reload.display->appendPropertyLines(again);
            BOOST_TEST(again == lines);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_edit_menu_switches_the_info_lines_and_channel_info)
{
    const struct {
        const char* item;
        uint32_t types;
        bool channel;
    } cases[] = {
        { "parameter info", 0xFFFEu, false },
        { "edit info", 0xFFFDu, false },
        { "channel info", 0xFFFFu, true },
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT(c.item)
        {
            InfoRig rig;
            rig.script.chooseText(c.item);
            rig.display->buildEditMenu({ 30.f, 30.f }, true);
            BOOST_TEST(rig.display->getInfoTypes() == c.types);
            BOOST_TEST(rig.display->isChannelInfo() == c.channel);
        }
    }
    // With parameter info off, line 0 reports are not taken.
    InfoRig rig;
    rig.display->setProperty("infodisplaytype", 0, "2");
    rig.ticks(20);
    rig.post(0, nullptr, "Label", "1");
    BOOST_TEST(!rig.display->isInfoViewShown());
    rig.post(1, rig.display, "Label", "1");
    BOOST_TEST(rig.display->isInfoViewShown());
}

BOOST_AUTO_TEST_SUITE_END()
