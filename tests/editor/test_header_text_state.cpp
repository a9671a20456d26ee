// The section header (its height from its one child, collapsing by the triangle, the text cut
// once per text), the text input (placeholder, truncation, the inline edit and its delegate, the
// alignment menu, its skin lines) and the state button (its state table, the fill bar, sizing
// to its text, clipping).

#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Control/KT_ViewLayout.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Text/KT_View_Header.h"
#include "KT_Editor/Controls/Values/KT_View_StateButton.h"
#include "KT_Editor/Controls/Text/KT_View_TextInput.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace header_text_state_tests {

constexpr uint32_t kHtsLayers = 0xFFFFFFFFu;

/** Text `unitWidth` device pixels a character (or `fixedWidth` for any text when set); keeps
 *  what is filled and written, with the paint's packed colour and the clip at the time. */
class HtsContext : public KT_Context {
public:
    struct Op {
        std::string kind;
        KT_Rect rect;
        uint32_t colour;
        std::string text;
        KT_Rect clip;
    };
    bool isValid() const override { return true; }
    float getTextWidthDevice(const char* text) override
    {
        return fixedWidth > 0.f ? fixedWidth : 10.f * float(std::string(text ? text : "").size());
    }
    void fillRect(const KT_Rect& r) override
    {
        ops.push_back({ "fill", r, colour(), "", getClipRect() });
    }
    void drawText(const char* text, const KT_Rect& r, int, int) override
    {
        ops.push_back({ "text", r, colour(), text, getClipRect() });
    }
    uint32_t colour() const { return getPaint() != nullptr ? getPaint()->getPacked() : 0; }
    std::vector<Op> of(const std::string& kind) const
    {
        std::vector<Op> out;
        for (const Op& op : ops)
            if (op.kind == kind)
                out.push_back(op);
        return out;
    }
    std::vector<Op> ops;
    float fixedWidth = 0.f;
};

/** An editor without an instance, in play mode, menus answered by a script. */
struct HtsEditor {
    HtsEditor()
    {
        viewMan.registerBuiltIns();
        viewMan.setEditorSize(600.f, 400.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, kHtsLayers, false);
        viewMan.menus().setPresenter(&script);
    }
    ~HtsEditor()
    {
        viewMan.menus().setPresenter(nullptr);
        viewMan.shutdown();
    }
    HtsEditor(const HtsEditor&) = delete;
    HtsEditor& operator=(const HtsEditor&) = delete;

    /** A control of type T on the root pane (or in `parent`), shown, in play mode. */
    template <typename T> T* make(const KT_Rect& bounds, KT_ViewControl* parent = nullptr)
    {
        auto* made = new T(&viewMan, bounds);
        (parent != nullptr ? parent : viewMan.getRootPane())
            ->addChildControl(made, kHtsLayers, false);
        made->setLayerVisible(true, kHtsLayers, false);
        made->setEditFlag(false);
        return made;
    }
    KT_NamedColour* colour(const char* name, uint32_t rgba)
    {
        auto* made = new KT_NamedColour(&viewMan, name, rgba);
        viewMan.addColour(made);
        return made;
    }
    void type(const char* text)
    {
        for (const char* p = text; *p != '\0'; ++p) {
            const char one[2] = { *p, '\0' };
            viewMan.handleTextKey(0, 0, one);
        }
    }

    KT_ViewMan viewMan { nullptr };
    KT_ScriptedMenuChoice script;
};

BOOST_AUTO_TEST_SUITE(TextInputControl)

struct EndedEdit {
    std::string text;
    bool aborted;
};

class RecordingDelegate : public KT_TextInputDelegate {
public:
    void textInputEnded(KT_View_TextInput& input, const std::string& text, bool aborted) override
    {
        ended.push_back({ text, aborted });
    }
    std::vector<EndedEdit> ended;
};

BOOST_AUTO_TEST_CASE(an_empty_field_shows_its_placeholder_in_the_not_set_colour)
{
    HtsEditor e;
    auto* input = e.make<KT_View_TextInput>({ 10.f, 10.f, 100.f, 12.f });
    HtsContext context;
    input->draw(context);
    std::vector<HtsContext::Op> texts = context.of("text");
    BOOST_REQUIRE(texts.size() == 1u);
    BOOST_TEST(texts[0].text == "");

    input->setPlaceholder("Search");
    KT_NamedColour* text = e.colour("htsText", 0x112233FFu);
    input->setColour(text, 2);
    context.ops.clear();
    input->draw(context);
    BOOST_REQUIRE(context.of("text").size() == 1u);
    BOOST_TEST(context.of("text")[0].text == "Search");
    BOOST_TEST(context.of("text")[0].colour == 0x112233FFu);

    input->setColour(e.colour("htsNotSet", 0x808080FFu), 4);
    context.ops.clear();
    input->draw(context);
    BOOST_TEST(context.of("text")[0].colour == 0x808080FFu);
    // A set text is drawn in the text colour.
    input->setText("Pads");
    context.ops.clear();
    input->draw(context);
    BOOST_TEST(context.of("text")[0].text == "Pads");
    BOOST_TEST(context.of("text")[0].colour == 0x112233FFu);
}

BOOST_AUTO_TEST_CASE(a_long_text_is_cut_on_the_left_once_and_whole_without_truncation)
{
    HtsEditor e;
    auto* input = e.make<KT_View_TextInput>({ 0.f, 0.f, 100.f, 12.f });
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += char('a' + i % 26);
    input->setText(text);
    HtsContext context;
    context.setClipRect({ 0.f, 0.f, 600.f, 400.f });
    input->draw(context);
    const std::string expected
        = context.truncateText(text.c_str(), 90.f, KT_TextTruncationMode::kLeft);
    BOOST_REQUIRE(context.of("text").size() == 1u);
    const std::string shown = context.of("text")[0].text;
    BOOST_TEST(shown == expected);
    BOOST_TEST(shown.rfind("...", 0) == 0u);
    BOOST_TEST(text.substr(text.size() - (shown.size() - 3)) == shown.substr(3));
    // The clip is the bounds, one and a half times as high.
    BOOST_TEST(context.of("text")[0].clip.h == 18.f);

    input->setTruncationMode(0);
    context.ops.clear();
    input->draw(context);
    BOOST_TEST(context.of("text")[0].text == text);
}

BOOST_AUTO_TEST_CASE(an_edit_ends_in_the_text_and_an_aborted_one_leaves_it)
{
    HtsEditor e;
    auto* input = e.make<KT_View_TextInput>({ 20.f, 20.f, 100.f, 12.f });
    RecordingDelegate delegate;
    input->setDelegate(&delegate);
    input->setText("old");

    BOOST_TEST(!input->mouseDown({ 30.f, 25.f }, 0));
    e.type("new");
    e.viewMan.cancelTextInput();
    BOOST_TEST(input->getText() == "old");
    BOOST_REQUIRE(delegate.ended.size() == 1u);
    BOOST_TEST(delegate.ended[0].aborted);
    BOOST_TEST(delegate.ended[0].text == "old");

    input->mouseDown({ 30.f, 25.f }, 0);
    e.type("new");
    e.viewMan.commitTextInput();
    BOOST_TEST(input->getText() == "new");
    BOOST_REQUIRE(delegate.ended.size() == 2u);
    BOOST_TEST(!delegate.ended[1].aborted);
    BOOST_TEST(delegate.ended[1].text == "new");

    // The end of an input the field did not open (a rename) leaves its text alone.
    input->receiveMessage(nullptr, KT_ViewMan::kMsgTextInputEnded, 0, nullptr);
    BOOST_TEST(input->getText() == "new");
    BOOST_TEST(delegate.ended.size() == 2u);
}

BOOST_AUTO_TEST_CASE(align_right_from_the_menu_is_checked_next_time)
{
    HtsEditor e;
    auto* input = e.make<KT_View_TextInput>({ 20.f, 20.f, 100.f, 12.f });
    e.script.chooseText("align right");
    input->buildEditMenu({ 25.f, 25.f }, true);
    BOOST_TEST(input->getFontAlignment() == 2);
    e.script.chooseNothing();
    input->buildEditMenu({ 25.f, 25.f }, true);
    BOOST_REQUIRE(e.script.shown.size() == 2u);
    const std::vector<std::string>& items = e.script.shown.back();
    auto has = [&](const std::string& line) {
        return std::find(items.begin(), items.end(), line) != items.end();
    };
    // Commands 0x30005, 0x40005, 0x50005: the check mark on the current alignment.
    BOOST_TEST(has("align right (327685) [x]"));
    BOOST_TEST(has("align center (262149) [ ]"));
    BOOST_TEST(has("align left (196613) [ ]"));
    BOOST_TEST(input->getFontAlignment() == 2);
}

BOOST_AUTO_TEST_CASE(skin_lines_set_the_text_and_fit_to_rect_only_when_yes)
{
    HtsEditor e;
    auto* input = e.make<KT_View_TextInput>({ 20.f, 20.f, 100.f, 12.f });
    input->setProperty("labeltext", 0, "Hello");
    BOOST_TEST(input->getText() == "Hello");
    input->setProperty("labelTextAlignment", 0, "7");
    BOOST_TEST(input->getFontAlignment() == 2);
    input->setProperty("displayTextSize", 0, "0");
    BOOST_TEST(input->getFontSize() == 7.f);

    std::string lines;
    input->appendControlLines(lines);
    BOOST_TEST(lines.find("fitTextToRect") == std::string::npos);
    input->setProperty("fitTextToRect", 0, "no");
    BOOST_TEST(!input->fitsTextToRect());
    input->setProperty("fitTextToRect", 0, "yes");
    BOOST_TEST(input->fitsTextToRect());
    input->setProperty("fitTextToRect", 0, "no");
    BOOST_TEST(input->fitsTextToRect());
    lines.clear();
    input->appendControlLines(lines);
    BOOST_TEST(lines.find("\nPROPERTY control='" + std::string(input->getName())
                   + "' name='fitTextToRect' id='0' value='yes'")
        != std::string::npos);

    input->setProperty("empty string replace", 0, "Find");
    BOOST_TEST(input->getPlaceholder() == "Find");
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(SectionHeader)

class RecordingListener : public KT_EnflateListener {
public:
    void headerCollapseChanged(KT_View_Header& header) override
    {
        told.push_back(header.isCollapsed());
    }
    std::vector<bool> told;
};

BOOST_AUTO_TEST_CASE(collapsing_shrinks_the_header_to_its_bar_and_the_parent_reflows)
{
    HtsEditor e;
    auto* column = e.make<KT_Layout::Stack>({ 0.f, 0.f, 200.f, 300.f });
    column->setAlign(KT_Layout::kAlignMin);
    auto* header = e.make<KT_View_Header>({ 0.f, 0.f, 200.f, 16.f }, column);
    auto* content = e.make<KT_Layout::Spacer>({ 0.f, 0.f, 50.f, 100.f }, header);
    KT_ViewControl* below = e.make<KT_Layout::Spacer>({ 0.f, 0.f, 20.f, 10.f }, column);
    RecordingListener listener;
    header->setEnflateListener(&listener);
    column->layoutNow();
    BOOST_TEST(header->getBounds().h == 116.f);
    BOOST_TEST(content->getBounds().y == 16.f);
    BOOST_TEST(content->getBounds().w == 200.f);
    BOOST_TEST(below->getBounds().y == 116.f);

    header->setCollapsed(true);
    BOOST_TEST(column->isLayoutDirty());
    BOOST_TEST(listener.told == std::vector<bool> { true });
    column->layoutNow();
    BOOST_TEST(header->getBounds().h == 16.f);
    BOOST_TEST(below->getBounds().y == 16.f);
    header->setCollapsed(true);
    BOOST_TEST(listener.told.size() == 1u);
}

BOOST_AUTO_TEST_CASE(a_moved_child_goes_back_under_the_bar_and_extra_children_are_left)
{
    HtsEditor e;
    auto* header = e.make<KT_View_Header>({ 10.f, 20.f, 100.f, 16.f });
    HtsContext context;
    // Without its child the header is its bar.
    header->draw(context);
    BOOST_TEST(header->getBounds().h == 16.f);

    auto* content = e.make<KT_Layout::Spacer>({ 200.f, 200.f, 40.f, 30.f }, header);
    auto* extra = e.make<KT_Layout::Spacer>({ 300.f, 300.f, 40.f, 50.f }, header);
    header->draw(context);
    BOOST_TEST(content->getBounds().x == 10.f);
    BOOST_TEST(content->getBounds().y == 36.f);
    BOOST_TEST(content->getBounds().w == 100.f);
    BOOST_TEST(header->getBounds().h == 46.f);
    BOOST_TEST(extra->getBounds().x == 300.f);
    BOOST_TEST(extra->getBounds().y == 300.f);
}

BOOST_AUTO_TEST_CASE(the_text_is_cut_once_per_text_not_on_resizing)
{
    HtsEditor e;
    auto* header = e.make<KT_View_Header>({ 0.f, 0.f, 100.f, 16.f });
    header->setText("abcdefghijklmno");
    HtsContext context;
    header->draw(context);
    BOOST_REQUIRE(context.of("text").size() == 1u);
    BOOST_TEST(context.of("text")[0].text == "...jklmno");
    header->setText("0123456789ABCDEFGH");
    context.ops.clear();
    header->draw(context);
    BOOST_TEST(context.of("text")[0].text == "...CDEFGH");
    header->setBounds({ 0.f, 0.f, 400.f, 16.f });
    context.ops.clear();
    header->draw(context);
    BOOST_TEST(context.of("text")[0].text == "...CDEFGH");
    header->setTextTruncation(0);
    context.ops.clear();
    header->draw(context);
    BOOST_TEST(context.of("text")[0].text == "0123456789ABCDEFGH");
    header->setProperty("labeltext", 0, "Tags");
    BOOST_TEST(header->getText() == "Tags");
}

BOOST_AUTO_TEST_CASE(only_a_click_on_the_triangle_toggles)
{
    struct ClickCase {
        int32_t position;
        KT_Point point;
        bool toggles;
    };
    const ClickCase cases[] = {
        { 1, { 0.f, 0.f }, true },
        { 1, { 16.f, 16.f }, true },
        { 1, { 17.f, 5.f }, false },
        { 2, { 84.f, 0.f }, true },
        { 2, { 100.f, 16.f }, true },
        { 2, { 83.f, 5.f }, false },
        { 0, { 0.f, 0.f }, false },
        { 0, { 95.f, 5.f }, false },
    };
    for (const ClickCase& c : cases) {
        BOOST_TEST_CONTEXT(c.position << " at " << c.point.x << ", " << c.point.y)
        {
            HtsEditor e;
            auto* header = e.make<KT_View_Header>({ 0.f, 0.f, 100.f, 16.f });
            header->setTrianglePosition(c.position);
            BOOST_TEST(!header->mouseDown(c.point, 0));
            BOOST_TEST(header->isCollapsed() == c.toggles);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(StateButtonControl)

class HalfFill : public KT_StateButton::FillProvider {
public:
    float fillFraction(const KT_StateButton::Control&) override { return fraction; }
    float fraction = 0.f;
};

BOOST_AUTO_TEST_CASE(a_new_button_draws_only_its_text_in_black)
{
    HtsEditor e;
    auto* button = e.make<KT_StateButton::Control>({ 0.f, 0.f, 60.f, 12.f });
    button->setText("Tag");
    HtsContext context;
    context.setClipRect({ 0.f, 0.f, 600.f, 400.f });
    button->draw(context);
    BOOST_TEST(context.of("fill").empty());
    BOOST_REQUIRE(context.of("text").size() == 1u);
    BOOST_TEST(context.of("text")[0].text == "Tag");
    BOOST_TEST(context.of("text")[0].colour == 0x000000FFu);
}

BOOST_AUTO_TEST_CASE(fewer_states_reset_a_state_beyond_them)
{
    HtsEditor e;
    auto* button = e.make<KT_StateButton::Control>({ 0.f, 0.f, 60.f, 12.f });
    button->setNumberOfStates(4);
    button->setState(3);
    button->setNumberOfStates(2);
    BOOST_TEST(button->getState() == 0);
    button->setState(1);
    button->setNumberOfStates(2);
    BOOST_TEST(button->getState() == 1);
    ZarnTest::LogCapture log;
    BOOST_CHECK_THROW(button->setNumberOfStates(0), const char*);
    BOOST_CHECK_THROW(button->setState(2), const char*);
    BOOST_CHECK_THROW(button->setState(-1), const char*);
    // Indices outside the state's lists change nothing.
    button->setStateColour(0, 4, e.colour("htsNowhere", 0x123456FFu));
    button->setStateColour(5, 0, e.colour("htsNowhere2", 0x123456FFu));
    HtsContext context;
    context.setClipRect({ 0.f, 0.f, 600.f, 400.f });
    button->draw(context);
    BOOST_TEST(context.of("fill").empty());
}

BOOST_AUTO_TEST_CASE(user_data_comes_back_by_key_and_type)
{
    HtsEditor e;
    auto* button = e.make<KT_StateButton::Control>({ 0.f, 0.f, 60.f, 12.f });
    button->setUserData<int32_t>("tag id", 42);
    button->setUserData<std::string>("tag", "Bass");
    BOOST_TEST(button->getUserData<int32_t>("tag id") == 42);
    BOOST_TEST(button->getUserData<std::string>("tag") == "Bass");
    ZarnTest::LogCapture log;
    BOOST_CHECK_THROW(button->getUserData<float>("tag id"), const char*);
    BOOST_CHECK_THROW(button->getUserData<int32_t>("missing"), const char*);
    button->removeUserData("tag");
    BOOST_TEST(!button->hasUserData("tag"));
}

BOOST_AUTO_TEST_CASE(a_fill_provider_fills_a_bar_from_the_left)
{
    struct FillCase {
        float fraction;
        std::vector<KT_Rect> barFills;
        std::vector<KT_Rect> restFills;
    };
    const FillCase cases[] = {
        { 0.25f, { { 0.f, 0.f, 25.f, 12.f } }, { { 25.f, 0.f, 75.f, 12.f } } },
        { 1.5f, { { 0.f, 0.f, 100.f, 12.f } }, {} },
    };
    for (const FillCase& c : cases) {
        BOOST_TEST_CONTEXT(c.fraction)
        {
            HtsEditor e;
            auto* button = e.make<KT_StateButton::Control>({ 0.f, 0.f, 100.f, 12.f });
            button->setStateColour(
                0, KT_StateButton::Control::kFill, e.colour("htsFill", 0x00FF00FFu));
            button->setStateColour(
                0, KT_StateButton::Control::kBar, e.colour("htsBar", 0xFF0000FFu));
            HalfFill provider;
            provider.fraction = c.fraction;
            button->setFillProvider(&provider);
            HtsContext context;
            context.setClipRect({ 0.f, 0.f, 600.f, 400.f });
            button->draw(context);
            std::vector<KT_Rect> bar;
            std::vector<KT_Rect> rest;
            for (const HtsContext::Op& op : context.of("fill"))
                (op.colour == 0xFF0000FFu ? bar : rest).push_back(op.rect);
            BOOST_REQUIRE(bar.size() == c.barFills.size());
            BOOST_REQUIRE(rest.size() == c.restFills.size());
            for (size_t i = 0; i < bar.size(); ++i) {
                BOOST_TEST(bar[i].x == c.barFills[i].x);
                BOOST_TEST(bar[i].w == c.barFills[i].w);
            }
            for (size_t i = 0; i < rest.size(); ++i) {
                BOOST_TEST(rest[i].x == c.restFills[i].x);
                BOOST_TEST(rest[i].w == c.restFills[i].w);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(sizing_to_the_text_takes_whole_units_margins_and_the_icon)
{
    HtsEditor e;
    auto* button = e.make<KT_StateButton::Control>({ 0.f, 0.f, 10.f, 12.f });
    button->setText("Bass");
    button->setTextMargins(4.f, 0.f);
    HtsContext context;
    context.fixedWidth = 30.7f;
    BOOST_TEST(button->sizeToText(context) == 30.f);
    BOOST_TEST(button->getBounds().w == 38.f);
    button->setIconMode(1);
    button->sizeToText(context);
    BOOST_TEST(button->getBounds().w == 50.f);
}

BOOST_AUTO_TEST_CASE(a_button_half_out_of_the_clip_draws_only_its_visible_part)
{
    HtsEditor e;
    auto* button = e.make<KT_StateButton::Control>({ 0.f, 0.f, 100.f, 12.f });
    button->setText("Strings");
    button->setStateColour(0, KT_StateButton::Control::kFill, e.colour("htsFill", 0x00FF00FFu));
    HtsContext context;
    context.setClipRect({ 50.f, 0.f, 200.f, 100.f });
    button->draw(context);
    BOOST_REQUIRE(context.of("fill").size() == 1u);
    BOOST_TEST(context.of("fill")[0].rect.x == 50.f);
    BOOST_TEST(context.of("fill")[0].rect.w == 50.f);
    BOOST_REQUIRE(context.of("text").size() == 1u);
    BOOST_TEST(context.of("text")[0].clip.x == 50.f);
    BOOST_TEST(context.of("text")[0].clip.w == 50.f);
    // Wholly outside: nothing.
    context.ops.clear();
    context.setClipRect({ 300.f, 0.f, 10.f, 10.f });
    button->draw(context);
    BOOST_TEST(context.ops.empty());
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace header_text_state_tests
