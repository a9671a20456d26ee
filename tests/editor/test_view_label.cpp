// The label control, the font control it builds on, and splitting texts into lines.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Control/KT_BuiltInControls.h"
#include "KT_Editor/Drawing/KT_Font.h"
#include "KT_Editor/Controls/Text/KT_FontControl.h"
#include "KT_Editor/Control/KT_TextUtil.h"
#include "KT_Editor/Controls/Text/KT_View_Label.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace view_label_tests {

using ViewRig::RigAudioMan;
using ViewRig::RigView;
using ViewRig::RigViewMan;

constexpr uint32_t kLabelAllLayers = 0xFFFFFFFFu;

/** An instrument with a filter, a text parameter of `textSize` bytes and the preset's metadata
 *  texts, and an editor over it. */
struct LabelRig {
    LabelRig()
    {
        const int32_t filter = audio.addModule("VCF1", "Filter");
        cutoff = audio.add(filter, "Cut", "Cutoff", KT_PARAM_CONTINUOUS, 0, 127, 64);
        shortText = audio.add(filter, "Name", "Name", KT_PARAM_COMPLEX_TEXT, 0, 16, 0);
        longText = audio.add(filter, "Note", "Note", KT_PARAM_COMPLEX_TEXT, 0, 40, 0);
        const int32_t core = audio.addModule("PCore", "Core");
        for (const char* name : { "MetaA", "MetaD", "MetaH", "MetaCat", "MetaF", "MetaCha" }) {
            const int32_t index = audio.add(core, name, name, KT_PARAM_COMPLEX_TEXT, 0, 512, 0);
            audio.data[index].assign(512, '\0');
            meta.push_back(index);
        }
        viewMan = std::make_unique<RigViewMan>(&view);
        view.initializeConnections(viewMan.get());
        viewMan->registerBuiltIns();
    }
    ~LabelRig()
    {
        viewMan->shutdown();
        view.releaseConnections();
    }
    LabelRig(const LabelRig&) = delete;
    LabelRig& operator=(const LabelRig&) = delete;

    KT_View_Label* makeLabel(const KT_Rect& bounds)
    {
        auto* label = dynamic_cast<KT_View_Label*>(viewMan->createControl("Label", &bounds));
        BOOST_REQUIRE(label != nullptr);
        owned.emplace_back(label);
        return label;
    }
    void setMeta(size_t which, const std::string& text)
    {
        std::vector<char>& data = audio.data[meta[which]];
        std::fill(data.begin(), data.end(), '\0');
        std::copy(text.begin(), text.end(), data.begin());
    }

    RigAudioMan audio;
    RigView view { audio };
    std::unique_ptr<RigViewMan> viewMan;
    std::vector<std::unique_ptr<KT_ViewControl>> owned;
    int32_t cutoff = 0, shortText = 0, longText = 0;
    std::vector<int32_t> meta;
};

std::string labelLinesOf(KT_ViewControl& control)
{
    std::string out;
    control.appendControlLines(out);
    return out;
}

size_t labelCount(const std::string& text, const std::string& fragment)
{
    size_t n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++n;
    return n;
}

BOOST_AUTO_TEST_SUITE(SplitByRegex)

BOOST_AUTO_TEST_CASE(parts_between_matches_without_an_empty_last_one)
{
    struct Case {
        std::string text;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        { "", {} },
        { "one", { "one" } },
        { "one\ntwo", { "one", "two" } },
        { "one\r\n\r\ntwo\rthree", { "one", "two", "three" } },
        { "\nlead", { "", "lead" } },
        { "\r\n\nlead", { "", "lead" } },
        { "trail\n", { "trail" } },
        { "trail\r\n\n", { "trail" } },
        { "\n", { "" } },
        { " spaces stay \n ", { " spaces stay ", " " } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("'" << c.text << "'")
        {
            // The line-break pattern is split by hand; the same pattern spelled otherwise goes
            // through the regular-expression engine and must agree.
            BOOST_TEST(splitByRegex(c.text, kLineBreakPattern) == c.parts);
            BOOST_TEST(splitByRegex(c.text, "[\r\n]+") == c.parts);
        }
    }
}

BOOST_AUTO_TEST_CASE(other_patterns_and_a_broken_one)
{
    struct Case {
        std::string text;
        std::string pattern;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        { "a,b,,c", ",", { "a", "b", "", "c" } },
        { ",a,", ",", { "", "a" } },
        { "one  two\tthree", "\\s+", { "one", "two", "three" } },
        { "no match", "x", { "no match" } },
        { "whole", "[", { "whole" } },
        { "", "[", {} },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.pattern << " '" << c.text << "'")
        {
            ZarnTest::LogCapture log;
            BOOST_TEST(splitByRegex(c.text, c.pattern) == c.parts);
            BOOST_TEST(log.contains("splitByRegex: pattern '[' refused") == (c.pattern == "["));
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(FontControl)

BOOST_AUTO_TEST_CASE(the_four_descriptors_come_first_then_the_label_s)
{
    KT_View_Label label(nullptr, { 0.f, 0.f, 64.f, 12.f });
    struct Expected {
        const char* name;
        int32_t type;
        float min, max, defaultValue;
        const char* firstChoice;
    };
    const Expected expected[] = {
        { "FontSize", kPropFloat, 7.f, 100.f, 9.f, nullptr },
        { "FontVOffset", kPropFloat, -20.f, 20.f, -2.f, nullptr },
        { "FontAlignment", kPropInt, 0.f, 2.f, 1.f, "left" },
        { "FontVAlignment", kPropInt, 0.f, 2.f, 1.f, "top" },
        { "clickThrough", kPropBool, 0.f, 1.f, 0.f, nullptr },
        { "text truncation", kPropInt, 0.f, 2.f, 0.f, "none" },
        { "Resize Type H", kPropInt, 0.f, 1.f, 0.f, "Fixed" },
        { "Resize Type V", kPropInt, 0.f, 1.f, 0.f, "Fixed" },
        { "Weight H", kPropFloat, 1.f, 1000.f, 100.f, nullptr },
        { "Weight V", kPropFloat, 1.f, 1000.f, 100.f, nullptr },
    };
    KT_PropertyDescriptor array[kMaxPropertyDescriptors];
    const int32_t count = label.getPropertyDescriptors(array);
    BOOST_REQUIRE(count == int32_t(std::size(expected)));
    for (int32_t i = 0; i < count; ++i) {
        const Expected& e = expected[i];
        const KT_PropertyDescriptor& d = array[i];
        BOOST_TEST_CONTEXT(e.name)
        {
            BOOST_TEST(std::string(d.name) == e.name);
            BOOST_TEST(d.type == e.type);
            BOOST_TEST(d.defaultValue == e.defaultValue);
            if (e.type != kPropBool) {
                BOOST_TEST(d.min == e.min);
                BOOST_TEST(d.max == e.max);
            }
            BOOST_TEST((d.choices != nullptr) == (e.firstChoice != nullptr));
            if (e.firstChoice != nullptr && d.choices != nullptr)
                BOOST_TEST(std::string(d.choices[0]) == e.firstChoice);
        }
    }
    // The font part alone answers its four.
    KT_FontControl plain(nullptr, { 0.f, 0.f, 10.f, 10.f });
    BOOST_TEST(plain.getPropertyDescriptors(array) == 4);
}

BOOST_AUTO_TEST_CASE(the_font_line_comes_first_and_a_copy_keeps_the_font)
{
    LabelRig rig;
    KT_View_Label* label = rig.makeLabel({ 0.f, 0.f, 64.f, 12.f });
    label->setName("FontLbl");
    const KT_FileObject file(KT_String("/nowhere/TestSans.ttf"), KT_FileObject::kKindFile);
    KT_Font* font = KT_FontControl::addFont(new KT_Font(file, "TestSans"));
    BOOST_REQUIRE(font != nullptr);
    BOOST_TEST(KT_FontControl::addFont(new KT_Font(file, "TestSans")) == nullptr);

    {
        ZarnTest::LogCapture log;
        label->setProperty("font", 0, "NoSuchFont");
        BOOST_TEST(label->getFont() == nullptr);
        BOOST_TEST(log.contains("FontLbl - Font unavailable: NoSuchFont"));
    }
    label->setProperty("font", 0, "TestSans");
    BOOST_TEST(label->getFont() == font);
    label->setFontSize(14.f);
    label->setFontAlignment(2);
    label->setFontVAlignment(0);
    label->setFontVOffset(3.f);

    std::string lines;
    label->appendPropertyLines(lines);
    const std::string fontLine = "\nPROPERTY control='FontLbl' name='font' id='0' value='TestSans'";
    BOOST_TEST(lines.rfind(fontLine, 0) == 0, lines);
    BOOST_TEST(lines.find("name='FontSize' id='0' value='14") != std::string::npos, lines);
    BOOST_TEST(lines.find("name='FontAlignment' id='0' value='right'") != std::string::npos);

    std::unique_ptr<KT_ViewControl> copy(label->clone(false, nullptr, 5.f, 0.f));
    auto* copied = dynamic_cast<KT_View_Label*>(copy.get());
    BOOST_REQUIRE(copied != nullptr);
    BOOST_TEST(copied->getFont() == font);
    BOOST_TEST(copied->getFontSize() == 14.f);
    BOOST_TEST(copied->getFontAlignment() == 2);
    BOOST_TEST(copied->getFontVAlignment() == 0);
    BOOST_TEST(copied->getFontVOffset() == 3.f);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(Label)

BOOST_AUTO_TEST_CASE(a_new_label_shows_its_name_and_keeps_254_bytes)
{
    LabelRig rig;
    KT_View_Label* label = rig.makeLabel({ 0.f, 0.f, 64.f, 12.f });
    const std::string name = "Label " + std::to_string(label->getObjectId());
    BOOST_TEST(std::string(label->getName()) == name);
    BOOST_TEST(label->getText() == name);
    BOOST_TEST(std::string(label->getTypeName()->typeName) == "Label");
    BOOST_TEST(label->getTypeName()->labelCode() == 0);
    BOOST_TEST(label->getNumColourSlots() == 2);
    BOOST_TEST(std::string(label->getColourSlotName(1)) == "Text");
    BOOST_TEST(label->getSlotColour(1) == rig.viewMan->findColour("black"));
    BOOST_TEST(label->getNumGraphicSlots() == 1);

    struct Case {
        std::string text;
        size_t kept;
    };
    const Case cases[] = {
        { std::string(254, 'a'), 254 },
        { std::string(300, 'b'), 254 },
        // A two-byte character across the limit is left out whole.
        { std::string(253, 'c') + "\xC3\xA9" + "d", 253 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.text.size())
        {
            label->setText(c.text.c_str());
            BOOST_TEST(label->getText() == c.text.substr(0, c.kept));
            label->setProperty("labeltext", 0, c.text.c_str());
            BOOST_TEST(label->getText() == c.text.substr(0, c.kept));
        }
    }
}

BOOST_AUTO_TEST_CASE(skin_properties_and_the_lines_the_label_writes)
{
    LabelRig rig;
    struct Case {
        const char* name;
        const char* value;
        const char* written; ///< the label's own line, or null when nothing is written
        bool (KT_View_Label::*flag)() const;
        bool set;
    };
    const Case cases[] = {
        { "parentLabel", "yes", "name='parentLabel' id='0' value='yes'",
            &KT_View_Label::isParentLabel, true },
        { "parentLabel", "no", nullptr, &KT_View_Label::isParentLabel, false },
        { "parentLabel", "YES", nullptr, &KT_View_Label::isParentLabel, false },
        { "hasShadow", "yes", "name='hasShadow' id='0' value='yes'", &KT_View_Label::hasShadow,
            true },
        { "fitTextToRect", "yes", "name='fitTextToRect' id='0' value='yes'",
            &KT_View_Label::fitsTextToRect, true },
        { "clickThrough", "yes", "name='clickThrough' id='0' value='yes'",
            &KT_View_Label::isClickThrough, true },
        { "metaDisplay", "yes", "name='metaDisplay' id='0' value='yes'",
            &KT_View_Label::isMetaDisplay, true },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name << "=" << c.value)
        {
            KT_View_Label* label = rig.makeLabel({ 0.f, 0.f, 64.f, 12.f });
            label->setName("PropLbl");
            label->setProperty(c.name, 0, c.value);
            BOOST_TEST((label->*c.flag)() == c.set);
            const std::string lines = labelLinesOf(*label);
            if (c.written != nullptr)
                BOOST_TEST(labelCount(lines, c.written) == 1u, lines);
            BOOST_TEST(labelCount(lines, "name='" + std::string(c.name) + "'")
                == (c.written != nullptr ? 1u : 0u));
        }
    }

    // The alignment and size properties are read into the font settings and never written.
    KT_View_Label* label = rig.makeLabel({ 0.f, 0.f, 64.f, 12.f });
    label->setName("ReadLbl");
    label->setProperty("labelTextAlignment", 0, "2");
    label->setProperty("labelTextVAlignment", 0, "0");
    label->setProperty("displayTextSize", 0, "11.5");
    label->setProperty("displayTextVOffset", 0, "4");
    BOOST_TEST(label->getFontAlignment() == 2);
    BOOST_TEST(label->getFontVAlignment() == 0);
    BOOST_TEST(label->getFontSize() == 11.5f);
    BOOST_TEST(label->getFontVOffset() == 4.f);
    std::string all = labelLinesOf(*label);
    label->appendPropertyLines(all);
    for (const char* never :
        { "labelTextAlignment", "labelTextVAlignment", "displayTextSize", "displayTextVOffset" })
        BOOST_TEST(all.find(never) == std::string::npos, never);
    BOOST_TEST(all.find("name='FontAlignment' id='0' value='right'") != std::string::npos);

    // A locked text ignores the skin's text.
    label->setText("Resonance");
    label->setTextLocked(true);
    label->setProperty("labeltext", 0, "Other");
    BOOST_TEST(label->getText() == "Resonance");
}

BOOST_AUTO_TEST_CASE(a_connected_text_port_writes_no_labeltext)
{
    LabelRig rig;
    KT_View_Label* label = rig.makeLabel({ 0.f, 0.f, 64.f, 12.f });
    label->setName("TextLbl");
    label->setText("Shown");
    BOOST_TEST(labelCount(labelLinesOf(*label),
                   "\nPROPERTY control='TextLbl' name='labeltext' id='0' value='Shown'")
        == 1u);
    // Only text parameters bind.
    BOOST_TEST(!label->connectParameterPort(0, rig.view.getParameterInfo(rig.cutoff, false)));
    BOOST_REQUIRE(label->connectParameterPort(0, rig.view.getParameterInfo(rig.shortText, false)));
    BOOST_TEST(labelCount(labelLinesOf(*label), "labeltext") == 0u);
    // A text that a skin line could not hold is left out, with a log line.
    label->disconnectParameterPort(0);
    label->setText("it's");
    ZarnTest::LogCapture log;
    BOOST_TEST(labelCount(labelLinesOf(*label), "labeltext") == 0u);
    BOOST_TEST(log.contains("the text of TextLbl would not read back"));
}

BOOST_AUTO_TEST_CASE(a_parameter_text_is_cut_to_its_source_and_to_the_room_and_terminated)
{
    LabelRig rig;
    // The source buffers are exactly their stated size: no terminator inside the long ones, so
    // a copy that trusted the terminator or a fixed size would read past them.
    struct Case {
        const char* what;
        bool longPort;
        std::string source;
        std::string shortText; ///< expected short text (short port)
        std::string longText;  ///< expected long text (long port)
    };
    const Case cases[] = {
        { "short source, short port", false, std::string("abc") + '\0', "abc", "" },
        { "full short port, no terminator", false, std::string(16, 'x'), std::string(16, 'x'),
            "" },
        { "short source, long port", true, std::string("hello") + '\0', "", "hello" },
        { "long source, long port", true, std::string(40, 'y'), "", std::string(39, 'y') },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            KT_View_Label* label = rig.makeLabel({ 0.f, 0.f, 64.f, 12.f });
            label->setText("before");
            const int32_t parameter = c.longPort ? rig.longText : rig.shortText;
            BOOST_REQUIRE(
                label->connectParameterPort(0, rig.view.getParameterInfo(parameter, false)));
            BOOST_TEST(label->usesLongText() == c.longPort);
            BOOST_TEST(label->getLongTextSize() == (c.longPort ? 40 : 16));
            // Heap copies of exactly the source's bytes, so that a sanitizer sees a read past.
            std::unique_ptr<char[]> source(new char[c.source.size()]);
            std::memcpy(source.get(), c.source.data(), c.source.size());
            label->setParameterValue(0, source.get());
            if (c.longPort) {
                BOOST_REQUIRE(label->getLongText() != nullptr);
                BOOST_TEST(std::string(label->getLongText()) == c.longText);
                BOOST_TEST(label->getText() == "before");
            } else {
                BOOST_TEST(label->getText() == c.shortText);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(word_wrap_breaks_at_blanks_and_marks)
{
    LabelRig rig;
    KT_AGG_Context context(400, 100);
    context.setFontSize(9.f);
    auto widthOf = [&](const char* text) { return context.getTextWidthDevice(text); };
    // Wide enough for "one two" but not for the whole text.
    const float fitsTwo = (widthOf("one two") + widthOf("one two three")) * 0.5f;
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        { "one two three", fitsTwo, { "one two", "three" } },
        { "one two three", widthOf("one two three") + 10.f, { "one two three" } },
        { "one\ntwo", 300.f, { "one", "two" } },
        { "unbreakablewordthatiswide", widthOf("unbreakable"), { "unbreakablewordthatiswide" } },
        { "alpha,beta gamma", widthOf("alpha,beta") - 2.f, { "alpha,", "beta", "gamma" } },
        { "", 100.f, {} },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("'" << c.text << "' in " << c.width)
        {
            KT_View_Label* label = rig.makeLabel({ 0.f, 0.f, c.width, 12.f });
            label->setText(c.text);
            label->mWordWrap = true;
            label->wrapText(context);
            BOOST_TEST(label->getLines() == c.lines);
            // Kept until the next setText.
            label->wrapText(context);
            BOOST_TEST(label->getLines() == c.lines);
            label->setText("x");
            BOOST_TEST(label->getLines().empty());
        }
    }
    // Without word wrap nothing is laid out.
    KT_View_Label* plain = rig.makeLabel({ 0.f, 0.f, 10.f, 12.f });
    plain->setText("one two three");
    plain->wrapText(context);
    BOOST_TEST(plain->getLines().empty());
}

BOOST_AUTO_TEST_CASE(the_metadata_text_composes_what_the_preset_has)
{
    LabelRig rig;
    struct Case {
        const char* what;
        std::vector<std::string> meta; ///< author, description, usage, categories, features, character
        std::string shown;
    };
    const Case cases[] = {
        { "nothing", { "", "", "", "", "", "" }, "- no information available -" },
        { "author and description", { "Ann", "Warm pad", "", "", "", "" }, "Warm pad\n\nAnn" },
        { "all", { "A", "D", "H", "C", "F", "X" }, "D\n\nH\n\nA\n\nC\n\nF\n\nX" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            for (size_t i = 0; i < c.meta.size(); ++i)
                rig.setMeta(i, c.meta[i]);
            KT_View_Label* label = rig.makeLabel({ 0.f, 0.f, 64.f, 12.f });
            label->setProperty("metaDisplay", 0, "yes");
            BOOST_REQUIRE(label->getLongText() != nullptr);
            BOOST_TEST(std::string(label->getLongText()) == c.shown);
            // A preset change composes it anew.
            rig.setMeta(1, "Changed");
            label->receiveMessage(nullptr, KT_View_Label::kMsgPresetChanged, 0, nullptr);
            BOOST_TEST(std::string(label->getLongText()).find("Changed") == 0u);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_metadata_label_grows_with_its_parent_16_units_a_tick)
{
    LabelRig rig;
    rig.setMeta(1, "many words that need many lines in a narrow label, many words that need many "
                   "lines in a narrow label, and then some more words to fill a few lines more");
    const KT_Rect pageBounds { 0.f, 0.f, 200.f, 50.f };
    std::unique_ptr<KT_ViewControl> page(rig.viewMan->createControl("Pane", &pageBounds));
    const KT_Rect labelBounds { 10.f, 10.f, 64.f, 12.f };
    auto* label = dynamic_cast<KT_View_Label*>(rig.viewMan->createControl("Label", &labelBounds));
    BOOST_REQUIRE(label != nullptr);
    page->addChildControl(label, kLabelAllLayers, true);
    label->setProperty("metaDisplay", 0, "yes");
    KT_AGG_Context context(300, 400);
    const float pageStart = page->getBounds().h;
    // Each draw measures the text in the room the label has; each tick grows it towards that.
    int ticks = 0;
    for (; ticks < 100; ++ticks) {
        context.beginDraw();
        label->draw(context);
        if (!label->isTimerEnabled())
            break;
        const float before = label->getBounds().h;
        const float wanted = label->getTextHeight() - before;
        label->timer();
        const float step = label->getBounds().h - before;
        BOOST_TEST(step == std::clamp(wanted, -16.f, 16.f));
        BOOST_TEST(page->getBounds().h - pageStart == label->getBounds().h - 12.f);
    }
    BOOST_TEST(ticks > 3);
    BOOST_TEST(!label->isTimerEnabled());
    BOOST_TEST(label->getBounds().h == label->getTextHeight());
    BOOST_TEST(label->getBounds().h > 60.f);
}

BOOST_AUTO_TEST_CASE(click_through_lets_play_mode_clicks_reach_the_control_beneath)
{
    LabelRig rig;
    struct Case {
        bool clickThrough;
        bool editMode;
        bool labelHit;
    };
    const Case cases[] = {
        { true, false, false },
        { true, true, true },
        { false, false, true },
        { false, true, true },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("clickThrough " << c.clickThrough << " edit " << c.editMode)
        {
            const KT_Rect pageBounds { 0.f, 0.f, 200.f, 100.f };
            std::unique_ptr<KT_ViewControl> page(rig.viewMan->createControl("Pane", &pageBounds));
            const KT_Rect knobBounds { 10.f, 10.f, 28.f, 28.f };
            KT_ViewControl* knob = rig.viewMan->createControl("Knob", &knobBounds);
            page->addChildControl(knob, kLabelAllLayers, true);
            const KT_Rect labelBounds { 5.f, 20.f, 64.f, 12.f };
            KT_ViewControl* label = rig.viewMan->createControl("Label", &labelBounds);
            page->addChildControl(label, kLabelAllLayers, true);
            page->setLayerVisible(true, kLabelAllLayers, false);
            if (c.clickThrough)
                label->setProperty("clickThrough", 0, "yes");
            page->setEditFlag(c.editMode);
            KT_ViewControl* hit = page->getControlInPoint({ 20.f, 25.f }, false, nullptr);
            BOOST_TEST(hit == (c.labelHit ? label : knob));
        }
    }
}

BOOST_AUTO_TEST_CASE(the_text_is_drawn_where_the_alignment_puts_it)
{
    LabelRig rig;
    KT_AGG_Context context(200, 60);
    const KT_Rect bounds { 20.f, 10.f, 120.f, 20.f };
    struct Case {
        int32_t alignment;
        int minX, maxX; ///< the extent the text must lie within
    };
    const Case cases[] = {
        { 0, 20, 70 },
        { 1, 45, 115 },
        { 2, 90, 140 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("alignment " << c.alignment)
        {
            KT_View_Label* label = rig.makeLabel(bounds);
            label->setText("Cutoff");
            label->setFontAlignment(c.alignment);
            label->setColour(rig.viewMan->findColour("white"), 1);
            context.clear();
            context.beginDraw();
            label->draw(context);
            int minX = 1 << 30, maxX = -1, outside = 0;
            for (int y = 0; y < context.getHeight(); ++y)
                for (int x = 0; x < context.getWidth(); ++x) {
                    if (getContextPixel(&context, x, y) == 0)
                        continue;
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    outside += x < 20 || x >= 140 || y < 10 || y >= 40 ? 1 : 0;
                }
            BOOST_TEST(maxX >= 0);
            BOOST_TEST(minX >= c.minX);
            BOOST_TEST(maxX < c.maxX);
            BOOST_TEST(outside == 0);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_skin_of_labels_reads_back_and_writes_the_same)
{
    const char* skin = R"(
CONTROL type='Pane' name='LblPage' bounds='0 0 300 200' parent='root'
CONTROL type='Label' name='LblTitle' bounds='10 10 200 14' parent='LblPage'
PROPERTY control='LblTitle' name='labeltext' id='0' value='Filter Section'
PROPERTY control='LblTitle' name='FontSize' id='0' value='12'
PROPERTY control='LblTitle' name='FontAlignment' id='0' value='left'
CONTROL type='Label' name='LblNote' bounds='10 30 60 12' parent='LblPage'
PROPERTY control='LblNote' name='labeltext' id='0' value='Cutoff'
PROPERTY control='LblNote' name='clickThrough' id='0' value='yes'
PROPERTY control='LblNote' name='fitTextToRect' id='0' value='yes'
PROPERTY control='LblNote' name='labelTextAlignment' id='0' value='2'
CONTROL type='Label' name='LblOld' bounds='10 50 60 12' parent='LblPage'
PROPERTY control='LblOld' name='text' id='0' value='From before'
)";
    std::string first;
    std::string second;
    {
        LabelRig rig;
        rig.viewMan->clearControls();
        rig.viewMan->skin().parseScriptText(skin, 1, nullptr);
        auto* title = dynamic_cast<KT_View_Label*>(
            findControlByName(rig.viewMan->getRootControl(), "LblTitle"));
        auto* note = dynamic_cast<KT_View_Label*>(
            findControlByName(rig.viewMan->getRootControl(), "LblNote"));
        auto* old = dynamic_cast<KT_View_Label*>(
            findControlByName(rig.viewMan->getRootControl(), "LblOld"));
        BOOST_REQUIRE(title != nullptr);
        BOOST_REQUIRE(note != nullptr);
        BOOST_REQUIRE(old != nullptr);
        BOOST_TEST(title->getText() == "Filter Section");
        BOOST_TEST(title->getFontSize() == 12.f);
        BOOST_TEST(title->getFontAlignment() == 0);
        BOOST_TEST(note->isClickThrough());
        BOOST_TEST(note->fitsTextToRect());
        BOOST_TEST(note->getFontAlignment() == 2);
        BOOST_TEST(old->getText() == "From before");
        first = rig.viewMan->skin().writeSetupWithResources();
    }
    for (const char* line : {
             "\nPROPERTY control='LblTitle' name='labeltext' id='0' value='Filter Section'",
             "\nPROPERTY control='LblTitle' name='FontAlignment' id='0' value='left'",
             "\nPROPERTY control='LblNote' name='fitTextToRect' id='0' value='yes'",
             "\nPROPERTY control='LblNote' name='FontAlignment' id='0' value='right'",
             "\nPROPERTY control='LblOld' name='labeltext' id='0' value='From before'" })
        BOOST_TEST(labelCount(first, line) == 1u, line);
    // Saved twice: by the descriptor and by the label's own line.
    BOOST_TEST(labelCount(first, "control='LblNote' name='clickThrough'") == 2u);
    BOOST_TEST(first.find("labelTextAlignment") == std::string::npos);
    BOOST_TEST(first.find("name='text'") == std::string::npos);
    {
        LabelRig rig;
        rig.viewMan->clearControls();
        rig.viewMan->skin().parseScriptText(first.c_str(), 1, nullptr);
        second = rig.viewMan->skin().writeSetupWithResources();
    }
    BOOST_TEST(second == first);
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace view_label_tests
