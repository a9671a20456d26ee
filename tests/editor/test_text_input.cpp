// Text typed in the editor: the UTF-8 line editor, the inline field (renaming in edit mode,
// Return, Escape, a click beside it, the loss of focus), the "Enter Text" box, one input at a
// time, the cleaning of typed text, and text of several lines (line ends, the caret across
// lines, the lines drawn).

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Text/KT_View_MessageBox.h"
#include "KT_Editor/Controls/Text/KT_View_TextField.h"
#include "KT_Editor/Window/KT_WindowsWindow.h"
#include "KT_Editor/ViewMan/KT_MessageBoxes.h"
#include "Platform/X11/KT_X11Window.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kTextTestLayers = 0xFFFFFFFFu;

/** An editor without an instance holding one recording control of 100 x 20 at (40, 40). */
struct TextEditor {
    TextEditor()
    {
        viewMan.registerBuiltIns();
        viewMan.setEditorSize(400.f, 300.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, kTextTestLayers, false);
        target = new ViewRig::RecordingControl(&viewMan, "target", 0);
        target->setBounds({ 40.f, 40.f, 100.f, 20.f });
        viewMan.getRootPane()->addChildControl(target, kTextTestLayers, false);
        viewMan.getEditRoot()->setEditFlag(false);
    }
    ~TextEditor() { viewMan.shutdown(); }
    void type(const char* text)
    {
        for (const char* p = text; *p != '\0'; ++p) {
            const char one[2] = { *p, '\0' };
            viewMan.handleTextKey(0, 0, one);
        }
    }
    /** The messages 61 the control got: "61 <aborted>". */
    std::vector<std::string> ended() const
    {
        std::vector<std::string> out;
        for (const auto& m : target->messages)
            if (m.code == KT_ViewMan::kMsgTextInputEnded)
                out.push_back("61 " + std::to_string(m.argument));
        return out;
    }

    KT_ViewMan viewMan { nullptr };
    ViewRig::RecordingControl* target = nullptr;
};

using TextEnded = std::vector<std::string>;

/** Plays editing steps: "+text" types, "<" backspace, "L"/"R" left/right, "H"/"E" home/end,
 *  "U"/"D" up/down, "u" up with shift. */
void txtPlaySteps(KT_LineEditor& editor, const std::vector<std::string>& steps)
{
    for (const std::string& step : steps) {
        if (step[0] == '+')
            editor.insert(step.c_str() + 1);
        else if (step == "<")
            editor.backspace();
        else if (step == "L")
            editor.moveLeft(false);
        else if (step == "R")
            editor.moveRight(false);
        else if (step == "H")
            editor.moveHome(false);
        else if (step == "E")
            editor.moveEnd(false);
        else if (step == "U")
            editor.moveUp(false);
        else if (step == "D")
            editor.moveDown(false);
        else if (step == "u")
            editor.moveUp(true);
        else
            BOOST_FAIL("unknown step " << step);
    }
}

/** Key presses as the X11 window hands them to the editor, with their typed text. */
struct TxtWindowKeys {
    struct Target : KT_WindowEventTarget {
        void takeFocus() override { ++focus; }
        void grabPointer() override { }
        void releasePointer() override { }
        void blitToWindow(const KT_Rect&) override { }
        int focus = 0;
    };
    explicit TxtWindowKeys(KT_ViewMan& viewMan)
        : router(&viewMan, target)
    {
    }
    void press(unsigned long keysym, const char* text, unsigned modifiers)
    {
        KT_X11::Event event;
        event.type = KT_X11::Event::Type::kKeyDown;
        event.keysym = keysym;
        event.modifiers = modifiers;
        std::strncpy(event.utf8, text, sizeof event.utf8 - 1);
        router.dispatch(event);
    }
    Target target;
    KT_WindowEventRouter router;
};

} // namespace

BOOST_AUTO_TEST_SUITE(LineEditor)

BOOST_AUTO_TEST_CASE(typing_keeps_whole_characters_within_the_capacity)
{
    struct Case {
        const char* what;
        size_t capacity;
        const char* start;
        std::vector<std::string> steps; // "+text", "<" backspace, "L" left, "R" right, "H", "E"
        const char* text;
        size_t caret;
    };
    const Case cases[] = {
        { "typing replaces the selection", 20, "old", { "+ab" }, "ab", 2 },
        { "three bytes fit, the rest is dropped", 3, "", { "+abcdef" }, "abc", 3 },
        { "a two-byte character that would not fit whole is dropped", 3, "", { "+ab\xc3\xa9" },
            "ab", 2 },
        { "backspace takes the whole character", 20, "", { "+a\xe2\x82\xac", "<" }, "a", 1 },
        { "the caret steps over characters", 20, "", { "+x\xc3\xa9y", "L", "L", "+-" },
            "x-\xc3\xa9y", 2 },
        { "control characters arrive as blanks", 20, "", { "+a\tb\x01" }, "a b ", 4 },
        { "broken sequences are skipped", 20, "", { "+a\xc3(\xff" }, "a(", 2 },
        { "home and end", 20, "", { "+bc", "H", "+a", "E", "+d" }, "abcd", 4 },
        { "backspace at the start does nothing", 20, "", { "+ab", "H", "<" }, "ab", 0 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            KT_LineEditor editor(c.capacity);
            editor.setText(c.start);
            txtPlaySteps(editor, c.steps);
            BOOST_TEST(editor.text() == c.text);
            BOOST_TEST(editor.caret() == c.caret);
            BOOST_TEST(editor.anchor() == c.caret);
        }
    }
}

BOOST_AUTO_TEST_CASE(cuts_fall_on_character_boundaries)
{
    const char* text = "a\xe2\x82\xac"
                       "b"; // a, euro sign (3 bytes), b
    const size_t length = std::strlen(text);
    const size_t expected[] = { 0, 1, 1, 1, 4, 5, 5 };
    for (size_t limit = 0; limit < 7; ++limit)
        BOOST_TEST(KT_LineEditor::cutOnCharacter(text, length, limit) == expected[limit],
            "limit " << limit);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(TextInput)

BOOST_AUTO_TEST_CASE(return_commits_within_the_length_and_escape_aborts)
{
    struct Case {
        const char* what;
        int32_t maxLength;
        const char* typed;
        int32_t endKey;
        const char* result;
        TextEnded ended;
    };
    const Case cases[] = {
        { "a maximum of 4 keeps three bytes", 4, "abcdef", 13, "abc", { "61 0" } },
        { "Escape leaves the destination", 4, "abcdef", 27, "old", { "61 1" } },
        { "a two-byte character that would end past the room is cut", 4, "ab\xc3\xa9", 13, "ab",
            { "61 0" } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            TextEditor e;
            char buffer[16] = "old";
            BOOST_REQUIRE(e.viewMan.beginInlineTextEdit(e.target, c.maxLength, buffer, nullptr));
            KT_View_TextField* field = e.viewMan.getTextField();
            BOOST_REQUIRE(field != nullptr);
            // The field lies over the control, its text all selected.
            BOOST_TEST(field->getBounds().x == 40.f);
            BOOST_TEST(field->getBounds().y == 41.f);
            BOOST_TEST(field->editor().text() == "old");
            BOOST_TEST(field->editor().hasSelection());
            e.type(c.typed);
            BOOST_TEST(e.viewMan.eventRouter().handleKeyEvent(c.endKey, 0));
            BOOST_TEST(std::string(buffer) == c.result);
            BOOST_TEST(e.ended() == c.ended, boost::test_tools::per_element());
            BOOST_TEST(e.viewMan.getTextField() == nullptr);
            BOOST_TEST(e.viewMan.getOpenTextInputCount() == 0);
            BOOST_TEST(e.viewMan.getTextInputState() == 0);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_field_ends_when_the_user_turns_elsewhere)
{
    enum class Way { kClickBeside, kFocusLost, kClickInside };
    struct Case {
        const char* what;
        Way way;
        bool open;
        const char* result;
    };
    const Case cases[] = {
        { "a click beside the field commits it", Way::kClickBeside, false, "xy" },
        { "the loss of the keyboard focus commits it", Way::kFocusLost, false, "xy" },
        { "a click inside keeps it open", Way::kClickInside, true, "old" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            TextEditor e;
            char buffer[16] = "old";
            BOOST_REQUIRE(e.viewMan.beginInlineTextEdit(e.target, 16, buffer, nullptr));
            e.type("xy");
            switch (c.way) {
            case Way::kClickBeside:
                e.viewMan.eventRouter().handleMouseDown({ 300.f, 250.f }, 0);
                e.viewMan.eventRouter().handleMouseUp({ 300.f, 250.f });
                break;
            case Way::kFocusLost: {
                KT_X11::Event lost;
                lost.type = KT_X11::Event::Type::kFocusOut;
                class NoTarget : public KT_WindowEventTarget {
                    void takeFocus() override { }
                    void grabPointer() override { }
                    void releasePointer() override { }
                    void blitToWindow(const KT_Rect&) override { }
                } target;
                KT_WindowEventRouter(&e.viewMan, target).dispatch(lost);
                break;
            }
            case Way::kClickInside:
                e.viewMan.eventRouter().handleMouseDown({ 60.f, 50.f }, 0);
                e.viewMan.eventRouter().handleMouseUp({ 60.f, 50.f });
                break;
            }
            BOOST_TEST((e.viewMan.getTextField() != nullptr) == c.open);
            BOOST_TEST(std::string(buffer) == c.result);
        }
    }
}

BOOST_AUTO_TEST_CASE(keys_of_the_window_reach_the_field_with_their_text)
{
    TextEditor e;
    char buffer[32] = "";
    BOOST_REQUIRE(e.viewMan.beginInlineTextEdit(e.target, 32, buffer, nullptr));
    TxtWindowKeys keys(e.viewMan);
    auto key = [&](unsigned long keysym, const char* text, unsigned modifiers = 0) {
        keys.press(keysym, text, modifiers);
    };
    key(0x61, "a");
    key(0xe9, "\xc3\xa9"); // e acute
    key(0x71, "q");
    key(KT_X11::Keysym::kBackSpace, "\b");
    key(0x75, "u", 8); // alt+u is no text
    key(KT_X11::Keysym::kReturn, "\r");
    BOOST_TEST(std::string(buffer) == "a\xc3\xa9");
    BOOST_TEST(e.ended() == TextEnded { "61 0" }, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(renaming_in_edit_mode_opens_the_field_over_the_control)
{
    TextEditor e;
    e.viewMan.setEditMode(true);
    BOOST_REQUIRE(e.target->isInEditMode());
    e.viewMan.eventRouter().handleDoubleClick({ 60.f, 50.f }, 0);
    KT_View_TextField* field = e.viewMan.getTextField();
    BOOST_REQUIRE(field != nullptr);
    BOOST_TEST(field->editor().text() == "target");
    e.type("cutoff");
    e.viewMan.eventRouter().handleKeyEvent(13, 0);
    BOOST_TEST(std::string(e.target->getName()) == "cutoff");
    // Escape keeps the name.
    e.viewMan.eventRouter().handleDoubleClick({ 60.f, 50.f }, 0);
    e.type("other");
    e.viewMan.eventRouter().handleKeyEvent(27, 0);
    BOOST_TEST(std::string(e.target->getName()) == "cutoff");
}

BOOST_AUTO_TEST_CASE(the_enter_text_box_shows_the_text_or_dots_and_takes_one_input)
{
    struct Case {
        const char* destination;
        const char* shown;
    };
    for (const Case& c : { Case { "", "..." }, Case { "Bass", "Bass" } }) {
        BOOST_TEST_CONTEXT(c.shown)
        {
            TextEditor e;
            char buffer[32] = {};
            std::strcpy(buffer, c.destination);
            BOOST_REQUIRE(e.viewMan.openTextInput(e.target, 32, buffer, nullptr));
            KT_View_IModalMessageBox* box = e.viewMan.messageBoxes().getCurrent();
            BOOST_REQUIRE(box != nullptr);
            BOOST_TEST(std::string(box->getTitle()) == "Enter Text");
            BOOST_REQUIRE(e.viewMan.getTextField() != nullptr);
            BOOST_TEST(e.viewMan.getTextField()->editor().text() == c.shown);
            // A second input waits for none: refused while this one is open.
            char other[8] = "x";
            ZarnTest::LogCapture log;
            BOOST_TEST(!e.viewMan.openTextInput(e.target, 8, other, nullptr));
            e.viewMan.beginTextInput(e.target, 8, other, nullptr, false);
            BOOST_TEST(log.contains("not starting new text input, because there seems to be "
                                    "one other open input window"));
            e.type("Lead");
            // The box's OK button commits the field.
            BOOST_TEST(e.viewMan.messageBoxes().answer(KT_View_BaseModalMessageBox::kConfirmCommand));
            BOOST_TEST(std::string(buffer) == "Lead");
            BOOST_TEST(e.ended() == TextEnded { "61 0" }, boost::test_tools::per_element());
            BOOST_TEST(box->isClosed());
            BOOST_TEST(e.viewMan.getOpenTextInputCount() == 0);
        }
    }
}

BOOST_AUTO_TEST_CASE(typed_text_is_cleaned)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = { { "a\tb\nc", "a b c" }, { "...", "" }, { "....", "...." }, { "", "" },
        { "Z\xc3\xa9ro", "Z\xc3\xa9ro" } };
    for (const auto& c : cases)
        BOOST_TEST(KT_ViewMan::sanitizeInputText(c.in) == c.out);
    BOOST_TEST(KT_ViewMan::sanitizeInputText(nullptr).empty());
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(MultiLineText)

BOOST_AUTO_TEST_CASE(line_ends_and_the_caret_across_lines)
{
    struct Case {
        const char* what;
        bool multiLine;
        const char* start;
        // "+text", "L", "R", "H", "E", "U" up, "D" down, "u" up with shift
        std::vector<std::string> steps;
        const char* text;
        size_t caret;
        size_t anchor;
    };
    // "ab\ncdef\ng": line 0 is 0..2 (its feed at 2), line 1 3..7, line 2 8..9.
    const char* three = "ab\ncdef\ng";
    const Case cases[] = {
        { "carriage return and line feed typed byte by byte are one line end", true, "",
            { "+x", "+\r", "+\n", "+y" }, "x\ny", 3, 3 },
        { "a lone carriage return is a line end", true, "", { "+x\ry" }, "x\ny", 3, 3 },
        { "line feed and carriage return are one line end", true, "", { "+x\n\ry" }, "x\ny", 3, 3 },
        { "two carriage returns are two line ends", true, "", { "+x\r\ry" }, "x\n\ny", 4, 4 },
        { "a move between carriage return and line feed parts them", true, "",
            { "+x\r", "L", "R", "+\n" }, "x\n\n", 3, 3 },
        { "a stored carriage return and line feed is one line end", true, "a\r\nb", { "E" }, "a\nb",
            3, 3 },
        { "one line keeps line ends as blanks", false, "", { "+x\r\ny" }, "x  y", 4, 4 },
        { "up keeps the character column", true, three, { "E", "U" }, three, 4, 4 },
        { "up to a shorter line stops at its end", true, three, { "E", "U", "R", "R", "U" }, three,
            2, 2 },
        { "down takes the column along", true, three, { "E", "U", "R", "R", "U", "D" }, three, 5,
            5 },
        { "up from the first line goes to the start", true, three, { "E", "U", "U", "U" }, three, 0,
            0 },
        { "down from the last line goes to the end", true, three, { "E", "L", "D" }, three, 9, 9 },
        { "home and end keep to the line", true, three, { "E", "U", "H" }, three, 3, 3 },
        { "end of a middle line is its feed", true, three, { "E", "U", "H", "E" }, three, 7, 7 },
        { "columns count characters, not bytes", true, "\xc3\xa9x\nab", { "E", "L", "U" },
            "\xc3\xa9x\nab", 2, 2 },
        { "shift with up extends the selection", true, three, { "E", "u" }, three, 4, 9 },
        { "one line: up and down go to its ends", false, "abc", { "E", "L", "U" }, "abc", 0, 0 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            KT_LineEditor editor(64);
            editor.setMultiLine(c.multiLine);
            editor.setText(c.start);
            txtPlaySteps(editor, c.steps);
            BOOST_TEST(editor.text() == c.text);
            BOOST_TEST(editor.caret() == c.caret);
            BOOST_TEST(editor.anchor() == c.anchor);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_enter_text_box_of_several_lines_gives_back_line_feeds)
{
    struct Key {
        int32_t code;
        uint32_t modifiers;
        const char* text;
    };
    constexpr uint32_t ctrl = KT_View_TextField::kModControl;
    struct Case {
        const char* what;
        bool multiLine;
        const char* destination;
        const char* shown;
        std::vector<Key> keys;
        bool confirmedByKey;
        const char* result;
    };
    const Case cases[] = {
        { "a line feed shows as two lines and comes back as it was", true, "a\nb", "a\nb", {},
            false, "a\nb" },
        { "a stored carriage return and line feed come back as one line feed", true, "a\r\nb",
            "a\nb", {}, false, "a\nb" },
        { "Return starts a line, Ctrl+Return confirms", true, "", "...",
            { { 0, 0, "x" }, { 13, 0, nullptr }, { 0, 0, "y" }, { 13, ctrl, nullptr } }, true,
            "x\ny" },
        { "x, carriage return, line feed, y arrives as x, line feed, y", true, "", "...",
            { { 0, 0, "x" }, { 0, 0, "\r" }, { 0, 0, "\n" }, { 0, 0, "y" } }, false, "x\ny" },
        { "a lone carriage return arrives as a line feed", true, "", "...",
            { { 0, 0, "x" }, { 0, 0, "\r" }, { 0, 0, "y" } }, false, "x\ny" },
        { "one line: Return confirms and a line end is a blank", false, "a\nb", "a b",
            { { 13, 0, nullptr } }, true, "a b" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            TextEditor e;
            char buffer[32] = {};
            std::strcpy(buffer, c.destination);
            BOOST_REQUIRE(e.viewMan.openTextInput(e.target, 32, buffer, nullptr, c.multiLine));
            KT_View_IModalMessageBox* box = e.viewMan.messageBoxes().getCurrent();
            BOOST_REQUIRE(box != nullptr);
            KT_View_TextField* field = e.viewMan.getTextField();
            BOOST_REQUIRE(field != nullptr);
            BOOST_TEST(field->isMultiLine() == c.multiLine);
            // Several lines get room for several lines.
            BOOST_TEST((field->getBounds().h > 60.f) == c.multiLine);
            BOOST_TEST(field->editor().text() == c.shown);
            for (const Key& key : c.keys)
                e.viewMan.handleTextKey(key.code, key.modifiers, key.text);
            BOOST_TEST((e.viewMan.getTextField() == nullptr) == c.confirmedByKey);
            if (!c.confirmedByKey)
                BOOST_TEST(
                    e.viewMan.messageBoxes().answer(KT_View_BaseModalMessageBox::kConfirmCommand));
            BOOST_TEST(std::string(buffer) == c.result);
            BOOST_TEST(e.ended() == TextEnded { "61 0" }, boost::test_tools::per_element());
            BOOST_TEST(box->isClosed());
        }
    }
}

BOOST_AUTO_TEST_CASE(keys_of_the_window_move_across_lines_and_ctrl_return_confirms)
{
    TextEditor e;
    char buffer[32] = "";
    BOOST_REQUIRE(e.viewMan.openTextInput(e.target, 32, buffer, nullptr, true));
    TxtWindowKeys keys(e.viewMan);
    auto key = [&](unsigned long keysym, const char* text, unsigned modifiers = 0) {
        keys.press(keysym, text, modifiers);
    };
    key(0x61, "a");
    key(KT_X11::Keysym::kReturn, "\r");
    key(0x62, "b");
    key(KT_X11::Keysym::kUp, "");
    key(0x63, "c");
    key(KT_X11::Keysym::kDown, "");
    key(0x64, "d");
    BOOST_TEST(std::string(buffer).empty());
    key(KT_X11::Keysym::kReturn, "\r", KT_View_TextField::kModControl);
    BOOST_TEST(std::string(buffer) == "ac\nbd");
    BOOST_TEST(e.ended() == TextEnded { "61 0" }, boost::test_tools::per_element());
}

/** What a field showed: its inside's rows holding dark pixels (a string of '#' and '.') and
 *  its inside's pixels. */
struct TextLinesPicture {
    std::string inkRows;
    std::vector<uint32_t> pixels;
};

TextLinesPicture textLinesPicture(const KT_AGG_Context& context, const KT_Rect& r)
{
    TextLinesPicture picture;
    for (int y = int(r.y) + 2; y < int(r.y + r.h) - 2; ++y) {
        bool ink = false;
        for (int x = int(r.x) + 2; x < int(r.x + r.w) - 2; ++x) {
            const uint32_t pixel = getContextPixel(&context, x, y);
            picture.pixels.push_back(pixel);
            ink = ink || ((pixel >> 8) & 0xFFu) < 128u;
        }
        picture.inkRows += ink ? '#' : '.';
    }
    return picture;
}

size_t textLinesBands(const std::string& rows)
{
    size_t bands = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        bands += rows[i] == '#' && (i == 0 || rows[i - 1] == '.') ? 1 : 0;
    return bands;
}

BOOST_AUTO_TEST_CASE(the_lines_are_drawn_one_below_the_other_and_follow_the_caret)
{
    const KT_Rect r { 4.f, 4.f, 200.f, 84.f };
    auto drawn = [&](const char* text, bool multiLine, bool caretAtStart, size_t* first) {
        KT_View_TextField field(nullptr, r, 200);
        field.setMultiLine(multiLine);
        field.editor().setText(text);
        if (caretAtStart)
            field.editor().moveHome(false);
        while (caretAtStart && field.editor().caret() > 0)
            field.editor().moveUp(false);
        // Without the focus no caret or selection is drawn: only the text is ink.
        field.setFocused(false);
        KT_AGG_Context context(210, 100);
        field.draw(context);
        if (first != nullptr)
            *first = field.firstShownLine();
        return textLinesPicture(context, r);
    };
    // Capitals: no dot above a letter splits a line's ink in two.
    const char* seven = "ONE\nTWO\nTHREE\nFOUR\nFIVE\nSIX\nSEVEN";
    size_t first = 99;
    const TextLinesPicture two = drawn("ONE\nTWO", true, false, &first);
    BOOST_TEST(textLinesBands(two.inkRows) == 2u, two.inkRows);
    BOOST_TEST(first == 0u);
    const TextLinesPicture oneLine = drawn("ONE\nTWO", false, false, nullptr);
    BOOST_TEST(textLinesBands(oneLine.inkRows) == 1u, oneLine.inkRows);
    // Seven lines in a field of five: the caret at the end shows the last five, at the start
    // the first five.
    const TextLinesPicture end = drawn(seven, true, false, &first);
    BOOST_TEST(textLinesBands(end.inkRows) == 5u, end.inkRows);
    BOOST_TEST(first == 2u);
    BOOST_TEST(end.pixels == drawn("THREE\nFOUR\nFIVE\nSIX\nSEVEN", true, true, nullptr).pixels);
    const TextLinesPicture start = drawn(seven, true, true, &first);
    BOOST_TEST(first == 0u);
    BOOST_TEST(start.pixels == drawn("ONE\nTWO\nTHREE\nFOUR\nFIVE", true, true, nullptr).pixels);
    BOOST_TEST(start.pixels != end.pixels);
}

BOOST_AUTO_TEST_CASE(the_field_is_drawn_over_the_enter_text_box)
{
    for (const bool multiLine : { false, true }) {
        BOOST_TEST_CONTEXT((multiLine ? "several lines" : "one line"))
        {
            KT_ViewMan viewMan { nullptr };
            viewMan.registerBuiltIns();
            KT_Rect area { 0.f, 0.f, 600.f, 400.f };
            viewMan.initialize(area);
            viewMan.clearControls();
            viewMan.onTimer();
            char buffer[64] = "first\nsecond";
            BOOST_REQUIRE(
                viewMan.openTextInput(viewMan.getRootPane(), 64, buffer, nullptr, multiLine));
            viewMan.onTimer();
            const KT_View_TextField* field = viewMan.getTextField();
            BOOST_REQUIRE(field != nullptr);
            KT_AGG_Context* context = viewMan.getContext();
            BOOST_REQUIRE(context != nullptr);
            const float s = context->getScale();
            const KT_Rect r = field->getBounds();
            // The field's white inside shows, not the box under it, and its text is drawn.
            const auto at = [&](float x, float y) {
                return getContextPixel(context, int(x * s), int(y * s));
            };
            BOOST_TEST(at(r.x + r.w - 4.f, r.y + r.h - 4.f) == 0xFFFFFFFFu);
            int ink = 0;
            for (float y = r.y + 2.f; y < r.y + r.h - 2.f; y += 0.5f)
                for (float x = r.x + 3.f; x < r.x + 40.f; x += 0.5f)
                    ink += ((at(x, y) >> 8) & 0xFFu) < 100u ? 1 : 0;
            BOOST_TEST(ink > 20);
            viewMan.shutdown();
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
