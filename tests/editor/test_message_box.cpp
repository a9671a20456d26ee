// Modal message boxes inside the editor: the queue shown one box at a time, the three layouts
// and which of their controls show, the base-latency notice, the answers and Escape, a layout
// that lacks a control, and the message pane of an editor that cannot be built.

#include "KT_Editor/Control/Companions/KT_ControlSearch.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Text/KT_View_MessageBox.h"
#include "KT_Editor/ViewMan/KT_MessageBoxes.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

using MsgBox = KT_View_BaseModalMessageBox;

/** Keeps the view commands that reach it and hands the boxes' commands to the box. */
class MsgBoxViewMan : public KT_ViewMan {
public:
    using KT_ViewMan::KT_ViewMan;
    bool performCommand(uint32_t code, const char* text, uint32_t modifiers) override
    {
        commands.push_back(code);
        return messageBoxes().answer(code);
    }
    std::vector<uint32_t> commands;
};

/** An editor without an instance, `width` x `height`, with an empty root pane. */
struct MsgBoxEditor {
    explicit MsgBoxEditor(float width = 800.f, float height = 500.f)
    {
        viewMan.registerBuiltIns();
        viewMan.setEditorSize(width, height);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, 0xFFFFFFFFu, false);
        viewMan.getEditRoot()->setEditFlag(false);
    }
    ~MsgBoxEditor() { viewMan.shutdown(); }
    KT_ViewControl* find(const char* name)
    {
        return findControlByName(viewMan.getRootControl(), name);
    }
    bool shown(const char* name)
    {
        KT_ViewControl* c = find(name);
        return c != nullptr && c->isVisible();
    }
    std::string text(const char* name)
    {
        KT_ViewControl* c = find(name);
        return c != nullptr ? c->getText() : "<none>";
    }

    MsgBoxViewMan viewMan { nullptr };
};

/** A box of a given configuration whose handlers write what they were asked. */
class MsgBoxProbe : public KT_View_BaseModalMessageBox {
public:
    MsgBoxProbe(KT_ViewMan* viewMan, const KT_ModalBoxConfiguration& configuration,
        std::vector<std::string>& calls, const char* layout = nullptr)
        : KT_View_BaseModalMessageBox("Title", "Body", "Go", configuration, viewMan)
        , mCalls(calls)
        , mLayout(layout)
    {
    }
    void onConfirmButtonClicked() override { mCalls.push_back("confirm"); }
    void onAbortButtonClicked() override { mCalls.push_back("abort"); }
    void onDisagreeButtonClicked() override { mCalls.push_back("disagree"); }
    void close() override
    {
        mCalls.push_back("close");
        KT_View_BaseModalMessageBox::close();
    }
    const char* getLayoutScript() const override
    {
        return mLayout != nullptr ? mLayout : KT_View_BaseModalMessageBox::getLayoutScript();
    }

private:
    std::vector<std::string>& mCalls;
    const char* mLayout;
};

} // namespace

BOOST_AUTO_TEST_SUITE(ModalMessageBoxes)

BOOST_AUTO_TEST_CASE(the_base_latency_box_shows_ok_only_and_closes_on_confirm)
{
    MsgBoxEditor e;
    e.viewMan.messageBoxes().reportBaseLatencyEmergency();
    BOOST_TEST(e.viewMan.messageBoxes().getCurrent() == nullptr);
    e.viewMan.onTimer();
    KT_View_IModalMessageBox* box = e.viewMan.messageBoxes().getCurrent();
    BOOST_REQUIRE(box != nullptr);
    BOOST_TEST(e.text(MsgBox::kHeadlineLabel) == "Base Latency Reset");
    BOOST_TEST(e.text(MsgBox::kMessageLabel)
        == "'Base Latency' was reset to the default setting of '16 samples' due to your host "
           "sending irregular buffer sizes.\n\nFor more information refer to the manual section "
           "Configuration > Audio > Base Latency\n");
    BOOST_TEST(e.text(MsgBox::kConfirmLabel) == "OK");
    for (const char* name : { MsgBox::kBlockerPane, MsgBox::kBoxPane, MsgBox::kConfirmButton,
             MsgBox::kConfirmLabel, MsgBox::kHeadlineLabel, MsgBox::kMessageLabel })
        BOOST_TEST(e.shown(name), name);
    for (const char* name : { MsgBox::kAbortButton, MsgBox::kDisagreeButton })
        BOOST_TEST(!e.shown(name), name);
    // The box pane is centred in the blocker, which covers the editor.
    const KT_Rect& pane = e.find(MsgBox::kBoxPane)->getBounds();
    BOOST_TEST(pane.x == 255.f);
    BOOST_TEST(pane.y == 140.f);
    // The blocker takes the clicks meant for what lies beneath.
    BOOST_TEST(e.viewMan.getRootControl()->getControlInPoint({ 5.f, 5.f }, false, nullptr)
        == e.find(MsgBox::kBlockerPane));

    ZarnTest::LogCapture log;
    BOOST_TEST(e.viewMan.messageBoxes().answer(MsgBox::kConfirmCommand));
    BOOST_TEST(log.contains("onConfirmButtonClicked"));
    BOOST_TEST(box->isClosed());
    BOOST_TEST(!e.shown(MsgBox::kBlockerPane));
    e.viewMan.onTimer();
    BOOST_TEST(e.viewMan.messageBoxes().getCurrent() == nullptr);
    BOOST_TEST(std::string(e.viewMan.getPreferenceValue("AudioPrefs", "BaseLatencyBuffer16", 0)
                   ? e.viewMan.getPreferenceValue("AudioPrefs", "BaseLatencyBuffer16", 0)
                   : "")
        == "YES");
}

BOOST_AUTO_TEST_CASE(each_configuration_shows_its_buttons_and_routes_their_commands)
{
    struct Case {
        const KT_ModalBoxConfiguration* configuration;
        std::vector<const char*> shown;
        std::vector<const char*> hidden;
        uint32_t command;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        { &kModalOneButton, { MsgBox::kConfirmButton }, { MsgBox::kAbortButton,
              MsgBox::kDisagreeButton }, MsgBox::kConfirmCommand, { "confirm", "close" } },
        { &kModalTwoButtons, { MsgBox::kConfirmButton, MsgBox::kAbortButton },
            { MsgBox::kDisagreeButton }, MsgBox::kAbortCommand, { "abort", "close" } },
        { &kModalThreeButtons,
            { MsgBox::kConfirmButton, MsgBox::kAbortButton, MsgBox::kDisagreeButton }, {},
            MsgBox::kDisagreeCommand, { "disagree", "close" } },
    };
    int n = 0;
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("configuration " << ++n)
        {
            MsgBoxEditor e;
            std::vector<std::string> calls;
            e.viewMan.messageBoxes().showModal(
                std::make_unique<MsgBoxProbe>(&e.viewMan, *c.configuration, calls));
            e.viewMan.onTimer();
            BOOST_REQUIRE(e.viewMan.messageBoxes().getCurrent() != nullptr);
            for (const char* name : c.shown)
                BOOST_TEST(e.shown(name), name);
            for (const char* name : c.hidden)
                BOOST_TEST(!e.shown(name), name);
            BOOST_TEST(e.text(MsgBox::kHeadlineLabel) == "Title");
            BOOST_TEST(e.text(MsgBox::kMessageLabel) == "Body");
            BOOST_TEST(e.text(MsgBox::kConfirmLabel) == "Go");
            // A command of no box changes nothing.
            BOOST_TEST(!e.viewMan.messageBoxes().answer(0x6D6D5858u));
            BOOST_TEST(e.viewMan.messageBoxes().answer(c.command));
            BOOST_TEST(calls == c.calls, boost::test_tools::per_element());
            BOOST_TEST(e.viewMan.messageBoxes().getCurrent()->isClosed());
        }
    }
}

BOOST_AUTO_TEST_CASE(the_button_press_sends_its_command)
{
    // The confirm button carries 'mmCC' as its action: the command reaches the view manager.
    MsgBoxEditor e;
    e.viewMan.messageBoxes().showBox("Saving failed", "The folder is read-only");
    e.viewMan.onTimer();
    KT_ViewControl* button = e.find(MsgBox::kConfirmButton);
    BOOST_REQUIRE(button != nullptr);
    ZarnTest::LogCapture log;
    const KT_Rect& b = button->getBounds();
    e.viewMan.eventRouter().handleMouseDown({ b.x + b.w / 2.f, b.y + b.h / 2.f }, 0);
    e.viewMan.eventRouter().handleMouseUp({ b.x + b.w / 2.f, b.y + b.h / 2.f });
    BOOST_TEST(e.viewMan.commands == std::vector<uint32_t> { MsgBox::kConfirmCommand },
        boost::test_tools::per_element());
    BOOST_TEST(log.contains("onConfirmButtonClicked"));
    BOOST_TEST(e.viewMan.messageBoxes().getCurrent()->isClosed());
    BOOST_TEST(e.viewMan.messageBoxes().getLastMessage() == "Saving failed: The folder is read-only");
}

BOOST_AUTO_TEST_CASE(two_boxes_are_shown_one_after_the_other)
{
    MsgBoxEditor e;
    e.viewMan.messageBoxes().showBox("First", "one");
    e.viewMan.messageBoxes().showBox("Second", "two");
    e.viewMan.onTimer();
    BOOST_TEST(e.text(MsgBox::kHeadlineLabel) == "First");
    BOOST_TEST(e.viewMan.messageBoxes().getQueuedCount() == 1u);
    e.viewMan.onTimer();
    BOOST_TEST(e.text(MsgBox::kHeadlineLabel) == "First");
    e.viewMan.messageBoxes().answer(MsgBox::kConfirmCommand);
    e.viewMan.onTimer();
    BOOST_TEST(e.text(MsgBox::kHeadlineLabel) == "Second");
    BOOST_TEST(e.shown(MsgBox::kBlockerPane));
    // The first box's controls went: one box pane only.
    std::vector<KT_ViewControl*> panes;
    KT_ControlSearch(*e.viewMan.getRootControl()).findControlsByType("Pane", panes);
    int boxPanes = 0;
    for (KT_ViewControl* pane : panes)
        boxPanes += std::string(pane->getName()) == MsgBox::kBoxPane ? 1 : 0;
    BOOST_TEST(boxPanes == 1);
}

BOOST_AUTO_TEST_CASE(a_layout_without_a_control_is_deleted_unshown)
{
    // The one-button layout without its message label, and without its confirm label.
    std::string full = kModalOneButton.layout();
    auto without = [&](const char* name) {
        std::string text;
        size_t start = 0;
        while (start < full.size()) {
            size_t end = full.find('\n', start + 1);
            if (end == std::string::npos)
                end = full.size();
            const std::string line = full.substr(start, end - start);
            if (line.find(std::string("'") + name + "'") == std::string::npos)
                text += line;
            start = end;
        }
        return text;
    };
    for (const char* missing : { MsgBox::kMessageLabel, MsgBox::kConfirmLabel }) {
        BOOST_TEST_CONTEXT(missing)
        {
            const std::string layout = without(missing);
            MsgBoxEditor e;
            std::vector<std::string> calls;
            ZarnTest::LogCapture log;
            e.viewMan.messageBoxes().showModal(
                std::make_unique<MsgBoxProbe>(&e.viewMan, kModalOneButton, calls, layout.c_str()));
            e.viewMan.onTimer();
            BOOST_TEST(log.contains(
                std::string("Error! KT_View_BaseModalMessageBox::init can't find ") + missing));
            BOOST_TEST(e.viewMan.messageBoxes().getCurrent() == nullptr);
            BOOST_TEST(e.viewMan.messageBoxes().getQueuedCount() == 0u);
            BOOST_TEST(!e.shown(MsgBox::kBlockerPane));
        }
    }
}

BOOST_AUTO_TEST_CASE(a_question_answers_once_and_escape_cancels)
{
    struct Case {
        const char* what;
        int key; // 0: a command
        uint32_t command;
        int answer;
    };
    const Case cases[] = {
        { "Backup + Save", 0, MsgBox::kConfirmCommand, 1 },
        { "Overwrite", 0, MsgBox::kDisagreeCommand, 2 },
        { "Cancel", 0, MsgBox::kAbortCommand, 0 },
        { "Escape", 27, 0, 0 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            MsgBoxEditor e;
            std::vector<int> answers;
            e.viewMan.messageBoxes().showModal(std::make_unique<KT_View_QuestionBox>(&e.viewMan,
                "Preset exists", "A preset with that filename already exists!", "Backup + Save",
                "Overwrite", "Cancel", [&](int32_t a) { answers.push_back(a); }));
            e.viewMan.onTimer();
            BOOST_TEST(e.text(MsgBox::kDisagreeLabel) == "Overwrite");
            BOOST_TEST(e.text(MsgBox::kAbortLabel) == "Cancel");
            if (c.key != 0)
                BOOST_TEST(e.viewMan.eventRouter().handleKeyEvent(c.key, 0));
            else
                e.viewMan.messageBoxes().answer(c.command);
            e.viewMan.onTimer();
            BOOST_TEST(answers == std::vector<int> { c.answer }, boost::test_tools::per_element());
        }
    }
    // Closed with the editor, unanswered: "cancel", once.
    std::vector<int> answers;
    {
        MsgBoxEditor e;
        e.viewMan.messageBoxes().showModal(std::make_unique<KT_View_QuestionBox>(&e.viewMan, "Q", "?",
            "Yes", "No", "Cancel", [&](int32_t a) { answers.push_back(a); }));
    }
    BOOST_TEST(answers == std::vector<int> { 0 }, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(MessagePane)

BOOST_AUTO_TEST_CASE(the_pane_shows_its_three_lines_centred)
{
    MsgBoxEditor e(1000.f, 600.f);
    e.viewMan.setPluginInfo("Zarn", "1.0");
    e.viewMan.messageBoxes().showMessage(nullptr, true);
    BOOST_TEST(e.text("Message") == "unspecified error");
    BOOST_TEST(e.text("Message3") == "Zarn");
    BOOST_TEST(e.text("Message2").find("support") != std::string::npos);
    KT_ViewControl* pane = e.find("MsgPane");
    BOOST_REQUIRE(pane != nullptr);
    BOOST_TEST(pane->getBounds().x == 200.f);
    BOOST_TEST(pane->getBounds().y == 100.f);
    BOOST_TEST(pane->isVisible());
    BOOST_TEST(e.viewMan.messageBoxes().getMessagePane() == e.find("Message3"));
    // Beside the skin: the root pane stays empty and the skin writer leaves the pane out.
    BOOST_TEST(e.viewMan.getRootPane()->getFirstChild() == nullptr);
    BOOST_TEST(!pane->isMutable());
    // A second message replaces the first pane.
    e.viewMan.messageBoxes().showMessage("again", false);
    BOOST_TEST(e.text("Message") == "again");
    std::vector<KT_ViewControl*> panes;
    KT_ControlSearch(*e.viewMan.getRootControl()).findControlsByType("Pane", panes);
    int count = 0;
    for (KT_ViewControl* p : panes)
        count += std::string(p->getName()) == "MsgPane" ? 1 : 0;
    BOOST_TEST(count == 1);
    BOOST_TEST(e.find("MsgPane")->getBounds().x == 0.f);
}

BOOST_AUTO_TEST_SUITE_END()
