// The "Save Preset" box and the overwrite question: the texts it opens with, the fields and their
// keys, the meta texts it writes, the names it refuses, and the save through a recording list
// that asks about files that exist.

#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Presets/KT_ViewPresetHost.h"
#include "KT_Editor/Controls/Text/KT_View_MessageBox.h"
#include "KT_Editor/Presets/KT_View_PresetDialogs.h"
#include "KT_Editor/Controls/Text/KT_View_TextField.h"
#include "KT_Editor/ViewMan/KT_MessageBoxes.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using SaveBox = KT_View_SavePresetBox;
using Box = KT_View_BaseModalMessageBox;
constexpr uint32_t kSaveTestLayers = 0xFFFFFFFFu;

/** A preset list that writes what it is asked: "list <module>", "save <name>", then for a
 *  name that exists the question's outcome ("kept", "backup", "overwrite"), then "written". */
struct RecordingPresetList {
    bool save(const std::string& name, bool withoutAsking)
    {
        calls.push_back("save " + name);
        if (existing.count(name) != 0 && !withoutAsking) {
            const int32_t answer = host->askPresetExists(name);
            if (answer != 1 && answer != 2) {
                calls.push_back("kept " + name);
                return false;
            }
            calls.push_back((answer == 1 ? "backup " : "overwrite ") + name);
        }
        calls.push_back("written " + name);
        existing.insert(name);
        return true;
    }

    KT_ViewPresetHost* host = nullptr;
    std::set<std::string> existing;
    std::vector<std::string> calls;
};

/** A view interface that keeps the texts written to data parameters where the rig's audio
 *  manager shows them. */
class SaveRigView : public ViewRig::RigView {
public:
    using RigView::RigView;
    void setParameterFromEditor(
        int32_t index, const void* value, const KT_ParameterPort* sender = nullptr) override
    {
        const auto it = audio.data.find(index);
        if (it == audio.data.end()) {
            RigView::setParameterFromEditor(index, value, sender);
            return;
        }
        std::memcpy(it->second.data(), value, it->second.size());
    }
};

/** An instrument with a filter module and the patch's meta texts (author 128 bytes, description
 *  and usage 512), an editor over it with an empty root pane, and a recording preset list. */
struct SaveRig {
    explicit SaveRig(bool withSaver = true)
    {
        audio.addModule("VCF1", "Filter");
        const int32_t core = audio.addModule("PCore", "Core");
        const struct {
            const char* name;
            float bytes;
        } meta[] = { { "MetaA", 128.f }, { "MetaD", 512.f }, { "MetaH", 512.f } };
        for (const auto& m : meta) {
            const int32_t index
                = audio.add(core, m.name, m.name, KT_PARAM_COMPLEX_TEXT, 0, m.bytes, 0);
            audio.data[index].assign(size_t(m.bytes), '\0');
            metaIndex.push_back(index);
        }
        viewMan = std::make_unique<ViewRig::RigViewMan>(&view);
        view.initializeConnections(viewMan.get());
        viewMan->registerBuiltIns();
        viewMan->setEditorSize(800.f, 500.f);
        viewMan->clearControls();
        viewMan->getEditRoot()->setLayerVisible(true, kSaveTestLayers, false);
        viewMan->getEditRoot()->setEditFlag(false);
        viewMan->setAuthor("");
        list.host = view.getPresetHost();
        if (withSaver)
            view.getPresetHost()->setPresetSaverLookup([this](const std::string& module) {
                list.calls.push_back("list " + module);
                return KT_ViewPresetHost::PresetSaver(
                    [this](const std::string& name, bool withoutAsking, bool) {
                        return list.save(name, withoutAsking);
                    });
            });
    }
    ~SaveRig()
    {
        viewMan->shutdown();
        view.releaseConnections();
    }
    SaveRig(const SaveRig&) = delete;
    SaveRig& operator=(const SaveRig&) = delete;

    void setMeta(size_t which, const std::string& text)
    {
        std::vector<char>& data = audio.data[metaIndex[which]];
        BOOST_TEST_REQUIRE(text.size() < data.size(), "the parameter holds the text and its end");
        std::fill(data.begin(), data.end(), '\0');
        std::copy(text.begin(), text.end(), data.begin());
    }
    std::string meta(size_t which)
    {
        const auto* text = static_cast<const char*>(view.getParameterValuePointer(metaIndex[which]));
        return text != nullptr ? std::string(text, strnlen(text, audio.data[metaIndex[which]].size()))
                               : "<none>";
    }
    /** The box shown now when it is the save box. */
    SaveBox* box() { return dynamic_cast<SaveBox*>(viewMan->messageBoxes().getCurrent()); }
    std::string shownTitle()
    {
        KT_View_IModalMessageBox* b = viewMan->messageBoxes().getCurrent();
        return b != nullptr && !b->isClosed() ? b->getTitle() : "<none>";
    }
    std::string label(const char* name)
    {
        KT_ViewControl* c = findControlByName(viewMan->getRootControl(), name);
        return c != nullptr ? c->getText() : "<none>";
    }
    /** Replaces the focused field's text by typing (all of it is selected on opening). */
    void typeInto(int32_t field, const std::string& text)
    {
        while (box()->getFocus() != field)
            viewMan->eventRouter().handleKeyEvent(KT_View_TextField::kKeyTab, 0);
        box()->getField(field)->editor().selectAll();
        viewMan->handleTextKey(0, 0, text.c_str());
    }
    void key(int32_t code, uint32_t modifiers = 0) { viewMan->eventRouter().handleKeyEvent(code, modifiers); }

    ViewRig::RigAudioMan audio;
    SaveRigView view { audio };
    std::unique_ptr<ViewRig::RigViewMan> viewMan;
    std::vector<int32_t> metaIndex;
    RecordingPresetList list;
};

using Calls = std::vector<std::string>;

/** Whether `text` ends on a character boundary and holds no broken sequence. */
bool saveIsWholeUtf8(const std::string& text)
{
    return KT_LineEditor::cutOnCharacter(text.c_str(), text.size(), text.size()) == text.size();
}

} // namespace

BOOST_AUTO_TEST_SUITE(SavePresetDialog)

BOOST_AUTO_TEST_CASE(opens_with_the_name_and_the_patch_texts_or_the_remembered_author)
{
    const std::string longName = std::string(62, 'n') + "\xc3\xa9xyz"; // é across byte 63
    struct Case {
        const char* what;
        std::string presetName;
        std::string authorParameter;
        const char* stored;
        std::string name;
        std::string author;
    };
    const Case cases[] = {
        { "an empty name shows untitled", "", "Ann", "Bob", "untitled", "Ann" },
        { "the preset's name", "Warm Pad", "Ann", "", "Warm Pad", "Ann" },
        { "no author in the patch: the remembered one", "X", "", "Bob", "X", "Bob" },
        { "a long name is cut on a character", longName, "", "", std::string(62, 'n'), "" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            SaveRig rig;
            rig.setMeta(0, c.authorParameter);
            rig.setMeta(1, "bright\nand wide");
            rig.setMeta(2, "mod wheel opens");
            rig.viewMan->setAuthor(c.stored);
            rig.viewMan->openSavePresetDialog("Presets", c.presetName.c_str(), 0);
            SaveBox* box = rig.box();
            BOOST_REQUIRE(box != nullptr);
            BOOST_TEST(rig.label(Box::kHeadlineLabel) == "Save Preset");
            BOOST_TEST(box->getField(SaveBox::kName)->editor().text() == c.name);
            BOOST_TEST(box->getField(SaveBox::kAuthor)->editor().text() == c.author);
            // The description and the usage hold lines: the line end stays.
            BOOST_TEST(box->getField(SaveBox::kDescription)->editor().text() == "bright\nand wide");
            BOOST_TEST(box->getField(SaveBox::kUsage)->editor().text() == "mod wheel opens");
            BOOST_TEST(rig.viewMan->wantsKeyboardFocus());
        }
    }
}

BOOST_AUTO_TEST_CASE(ok_writes_the_meta_texts_remembers_the_author_and_saves_the_name)
{
    SaveRig rig;
    rig.setMeta(1, "first line\nsecond line");
    rig.viewMan->openSavePresetDialog("Presets", "Old", 0);
    BOOST_REQUIRE(rig.box() != nullptr);
    rig.typeInto(SaveBox::kName, "Glass Bell");
    rig.typeInto(SaveBox::kAuthor, "Mia");
    rig.typeInto(SaveBox::kUsage, "velocity");
    // Shift+Tab goes back to the name; the description was left as it opened.
    rig.key(KT_View_TextField::kKeyTab, 1);
    rig.key(KT_View_TextField::kKeyTab, 1);
    rig.key(KT_View_TextField::kKeyTab, 1);
    BOOST_TEST(rig.box()->getFocus() == int32_t(SaveBox::kName));
    rig.key(KT_View_TextField::kKeyReturn);
    BOOST_TEST(rig.meta(0) == "Mia");
    BOOST_TEST(rig.meta(1) == "first line\nsecond line"); // untouched: line end kept
    BOOST_TEST(rig.meta(2) == "velocity");
    BOOST_TEST(rig.viewMan->getAuthor() == "Mia");
    BOOST_TEST(rig.list.calls == (Calls { "list Presets", "save Glass Bell", "written Glass Bell" }),
        boost::test_tools::per_element());
    BOOST_TEST(!rig.viewMan->wantsKeyboardFocus());
}

BOOST_AUTO_TEST_CASE(return_starts_a_line_in_the_description_and_the_usage_and_tab_moves_on)
{
    SaveRig rig;
    rig.setMeta(1, "opened\r\nwith two lines");
    rig.viewMan->openSavePresetDialog("Presets", "Old", 0);
    BOOST_REQUIRE(rig.box() != nullptr);
    for (const int32_t field : { int32_t(SaveBox::kDescription), int32_t(SaveBox::kUsage) })
        BOOST_TEST(rig.box()->getField(field)->isMultiLine());
    for (const int32_t field : { int32_t(SaveBox::kName), int32_t(SaveBox::kAuthor) })
        BOOST_TEST(!rig.box()->getField(field)->isMultiLine());
    // The opening lines show as lines.
    BOOST_TEST(rig.box()->getField(SaveBox::kDescription)->editor().text()
        == "opened\nwith two lines");

    rig.typeInto(SaveBox::kDescription, "Warm pad.");
    rig.key(KT_View_TextField::kKeyReturn);
    rig.viewMan->handleTextKey(0, 0, "Slow attack.");
    BOOST_TEST(rig.box() != nullptr);
    BOOST_TEST(!rig.box()->isClosed());
    // Tab still moves on, from the description to the usage.
    rig.key(KT_View_TextField::kKeyTab);
    BOOST_TEST(rig.box()->getFocus() == int32_t(SaveBox::kUsage));
    rig.box()->getField(SaveBox::kUsage)->editor().selectAll();
    rig.viewMan->handleTextKey(0, 0, "Mod wheel: brightness.");
    rig.key(KT_View_TextField::kKeyReturn);
    rig.key(KT_View_TextField::kKeyReturn);
    rig.viewMan->handleTextKey(0, 0, "Play low.");
    BOOST_TEST(!rig.box()->isClosed());
    // Ctrl+Return confirms from a multi-line field.
    rig.key(KT_View_TextField::kKeyReturn, KT_View_TextField::kModControl);
    BOOST_TEST(rig.meta(1) == "Warm pad.\nSlow attack.");
    BOOST_TEST(rig.meta(2) == "Mod wheel: brightness.\n\nPlay low.");
    BOOST_TEST(rig.list.calls == (Calls { "list Presets", "save Old", "written Old" }),
        boost::test_tools::per_element());

    // Return in the name confirms as before.
    rig.viewMan->openSavePresetDialog("Presets", "Again", 0);
    BOOST_REQUIRE(rig.box() != nullptr);
    BOOST_TEST(rig.box()->getFocus() == int32_t(SaveBox::kName));
    rig.key(KT_View_TextField::kKeyReturn);
    BOOST_TEST(rig.box()->isClosed());
    BOOST_TEST(rig.meta(2) == "Mod wheel: brightness.\n\nPlay low.");
}

BOOST_AUTO_TEST_CASE(ok_with_an_empty_name_writes_the_meta_texts_and_saves_nothing)
{
    SaveRig rig;
    rig.viewMan->openSavePresetDialog("Presets", "Old", 0);
    BOOST_REQUIRE(rig.box() != nullptr);
    rig.typeInto(SaveBox::kAuthor, "Mia");
    rig.typeInto(SaveBox::kName, "x");
    rig.key(KT_View_TextField::kKeyBackspace);
    rig.key(KT_View_TextField::kKeyReturn);
    BOOST_TEST(rig.meta(0) == "Mia");
    BOOST_TEST(rig.list.calls.empty());
}

BOOST_AUTO_TEST_CASE(escape_and_cancel_change_nothing)
{
    for (const bool byKey : { true, false }) {
        BOOST_TEST_CONTEXT((byKey ? "Escape" : "the Cancel button"))
        {
            SaveRig rig;
            rig.setMeta(0, "Ann");
            rig.viewMan->openSavePresetDialog("Presets", "Pad", 0);
            BOOST_REQUIRE(rig.box() != nullptr);
            rig.typeInto(SaveBox::kAuthor, "Mia");
            if (byKey)
                rig.key(KT_View_TextField::kKeyEscape);
            else
                rig.viewMan->messageBoxes().answer(Box::kAbortCommand);
            BOOST_TEST(rig.meta(0) == "Ann");
            BOOST_TEST(rig.viewMan->getAuthor() == "");
            BOOST_TEST(rig.list.calls.empty());
            BOOST_TEST(rig.shownTitle() == "<none>");
        }
    }
}

BOOST_AUTO_TEST_CASE(a_click_on_a_field_focuses_it)
{
    SaveRig rig;
    rig.viewMan->openSavePresetDialog("Presets", "Pad", 0);
    BOOST_REQUIRE(rig.box() != nullptr);
    KT_View_TextField* usage = rig.box()->getField(SaveBox::kUsage);
    const KT_Rect r = usage->getBounds();
    rig.viewMan->eventRouter().handleMouseDown({ r.x + 5.f, r.y + 5.f }, 0);
    rig.viewMan->eventRouter().handleMouseUp({ r.x + 5.f, r.y + 5.f });
    BOOST_TEST(rig.box()->getFocus() == int32_t(SaveBox::kUsage));
    BOOST_TEST(usage->isFocused());
    BOOST_TEST(!rig.box()->getField(SaveBox::kName)->isFocused());
}

BOOST_AUTO_TEST_CASE(a_name_with_a_path_or_control_character_is_refused_and_the_dialog_returns)
{
    struct Case {
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        { "../evil", "it holds '/'" },
        { "a\\b", "it holds '\\'" },
        { "..", "it holds '..'" },
        { "x..y", "it holds '..'" },
        { "tab\there", "it holds a control character" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            SaveRig rig;
            rig.setMeta(0, "Ann");
            // Opened with the name: a typed control character would arrive as a blank.
            rig.viewMan->openSavePresetDialog("Presets", c.name, 0);
            BOOST_REQUIRE(rig.box() != nullptr);
            rig.typeInto(SaveBox::kAuthor, "Mia");
            rig.key(KT_View_TextField::kKeyReturn);
            BOOST_TEST(rig.list.calls.empty());
            BOOST_TEST(rig.meta(0) == "Ann");
            rig.viewMan->messageBoxes().tick();
            BOOST_TEST(rig.shownTitle() == "Saving preset failed");
            const std::string message = rig.label(Box::kMessageLabel);
            BOOST_TEST(message.find(c.reason) != std::string::npos, message);
            // OK on the notice: the dialog comes back as it was typed.
            rig.viewMan->messageBoxes().answer(Box::kConfirmCommand);
            rig.viewMan->messageBoxes().tick();
            BOOST_REQUIRE(rig.box() != nullptr);
            BOOST_TEST(rig.box()->getText(SaveBox::kName) == c.name);
            BOOST_TEST(rig.box()->getText(SaveBox::kAuthor) == "Mia");
        }
    }
    BOOST_TEST(SaveBox::whyNameRefused("Warm Pad 2.1") == nullptr);
}

BOOST_AUTO_TEST_CASE(meta_texts_are_bounded_by_bytes_on_a_character_boundary)
{
    SaveRig rig;
    std::string typed;
    for (int i = 0; i < 60; ++i)
        typed += "\xe2\x82\xac"; // 180 bytes of euro signs
    std::string longDescription(509, 'd');
    longDescription += "\xc3\xa9\xc3\xa9"; // byte 511 falls inside the second é
    rig.viewMan->openSavePresetDialog("Presets", "Pad", 0);
    BOOST_REQUIRE(rig.box() != nullptr);
    // The author last: Return there confirms (in the description it would start a line).
    rig.typeInto(SaveBox::kDescription, longDescription);
    rig.typeInto(SaveBox::kAuthor, typed);
    rig.key(KT_View_TextField::kKeyReturn);
    const std::string author = rig.meta(0);
    BOOST_TEST(author.size() == 126u); // 42 whole euro signs within 127 bytes
    BOOST_TEST(saveIsWholeUtf8(author));
    const std::string description = rig.meta(1);
    BOOST_TEST(description == std::string(509, 'd') + "\xc3\xa9");
}

BOOST_AUTO_TEST_CASE(the_overwrite_question_goes_on_with_the_save_once_answered)
{
    struct Case {
        const char* what;
        bool byEscape;
        uint32_t command;
        Calls after;
    };
    const Case cases[] = {
        { "Backup + Save", false, Box::kConfirmCommand,
            { "list Presets", "save Pad", "backup Pad", "written Pad" } },
        { "Overwrite", false, Box::kDisagreeCommand,
            { "list Presets", "save Pad", "overwrite Pad", "written Pad" } },
        { "Cancel", false, Box::kAbortCommand, {} },
        { "Escape", true, 0, {} },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            SaveRig rig;
            rig.list.existing.insert("Pad");
            rig.viewMan->openSavePresetDialog("Presets", "Pad", 0);
            BOOST_REQUIRE(rig.box() != nullptr);
            rig.key(KT_View_TextField::kKeyReturn);
            const Calls asked { "list Presets", "save Pad", "kept Pad" };
            BOOST_TEST(rig.list.calls == asked, boost::test_tools::per_element());
            rig.viewMan->messageBoxes().tick();
            BOOST_TEST(rig.shownTitle() == "Preset exists");
            BOOST_TEST(rig.label(Box::kConfirmLabel) == "Backup + Save");
            BOOST_TEST(rig.label(Box::kDisagreeLabel) == "Overwrite");
            BOOST_TEST(rig.label(Box::kAbortLabel) == "Cancel");
            rig.list.calls.clear();
            if (c.byEscape)
                rig.key(KT_View_TextField::kKeyEscape);
            else
                rig.viewMan->messageBoxes().answer(c.command);
            BOOST_TEST(rig.list.calls == c.after, boost::test_tools::per_element());
            // A later save of the same name asks again.
            rig.list.calls.clear();
            rig.view.getPresetHost()->savePreset("Presets", "Pad");
            BOOST_TEST(rig.list.calls.back() == "kept Pad");
        }
    }
}

BOOST_AUTO_TEST_CASE(the_save_goes_to_the_selected_module_list)
{
    SaveRig rig;
    rig.viewMan->openSavePresetDialog("Filter", "Pad", 0);
    BOOST_REQUIRE(rig.box() != nullptr);
    rig.key(KT_View_TextField::kKeyReturn);
    BOOST_REQUIRE(!rig.list.calls.empty());
    BOOST_TEST(rig.list.calls.front() == "list Filter");
    BOOST_TEST(rig.view.getSelectedModuleName() == "Filter");
}

BOOST_AUTO_TEST_CASE(without_a_saver_a_box_says_the_preset_cannot_be_saved)
{
    SaveRig rig(false);
    rig.viewMan->openSavePresetDialog("Presets", "Pad", 0);
    BOOST_REQUIRE(rig.box() != nullptr);
    rig.key(KT_View_TextField::kKeyReturn);
    rig.viewMan->messageBoxes().tick();
    BOOST_TEST(rig.shownTitle() == "Saving preset failed");
    BOOST_TEST(rig.label(Box::kMessageLabel).find("cannot be saved") != std::string::npos);
}

BOOST_AUTO_TEST_SUITE_END()
