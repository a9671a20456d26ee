// Text typed in the editor: the UTF-8 line editor, the inline field (renaming in edit mode,
// Return, Escape, a click beside it, the loss of focus), the "Enter Text" box, one input at a
// time, and the cleaning of typed text.

#include "KT_Editor/KT_ViewControl.h"
#include "KT_Editor/KT_ViewMan.h"
#include "KT_Editor/KT_View_MessageBox.h"
#include "KT_Editor/KT_View_TextField.h"
#include "KT_Editor/KT_WindowsWindow.h"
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
            for (const std::string& step : c.steps) {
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
            }
            BOOST_TEST(editor.text() == c.text);
            BOOST_TEST(editor.caret() == c.caret);
            BOOST_TEST(editor.anchor() == c.caret);
        }
    }
}

BOOST_AUTO_TEST_CASE(cuts_fall_on_character_boundaries)
{
    const char* text = "a\xe2\x82\xac" "b"; // a, euro sign (3 bytes), b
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
            BOOST_TEST(e.viewMan.handleKeyEvent(c.endKey, 0));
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
                e.viewMan.handleMouseDown({ 300.f, 250.f }, 0);
                e.viewMan.handleMouseUp({ 300.f, 250.f });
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
                e.viewMan.handleMouseDown({ 60.f, 50.f }, 0);
                e.viewMan.handleMouseUp({ 60.f, 50.f });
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
    struct NoTarget : KT_WindowEventTarget {
        void takeFocus() override { ++focus; }
        void grabPointer() override { }
        void releasePointer() override { }
        void blitToWindow(const KT_Rect&) override { }
        int focus = 0;
    } target;
    KT_WindowEventRouter router(&e.viewMan, target);
    auto key = [&](unsigned long keysym, const char* text, unsigned modifiers = 0) {
        KT_X11::Event event;
        event.type = KT_X11::Event::Type::kKeyDown;
        event.keysym = keysym;
        event.modifiers = modifiers;
        std::strncpy(event.utf8, text, sizeof event.utf8 - 1);
        router.dispatch(event);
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
    e.viewMan.handleDoubleClick({ 60.f, 50.f }, 0);
    KT_View_TextField* field = e.viewMan.getTextField();
    BOOST_REQUIRE(field != nullptr);
    BOOST_TEST(field->editor().text() == "target");
    e.type("cutoff");
    e.viewMan.handleKeyEvent(13, 0);
    BOOST_TEST(std::string(e.target->getName()) == "cutoff");
    // Escape keeps the name.
    e.viewMan.handleDoubleClick({ 60.f, 50.f }, 0);
    e.type("other");
    e.viewMan.handleKeyEvent(27, 0);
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
            KT_View_IModalMessageBox* box = e.viewMan.getCurrentMessageBox();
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
            BOOST_TEST(e.viewMan.answerMessageBox(KT_View_BaseModalMessageBox::kConfirmCommand));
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
