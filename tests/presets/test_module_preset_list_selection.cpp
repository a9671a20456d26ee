// Selecting presets: what one selection changes (the current preset, the selection, the audio
// manager's "PFile" and "PFold", one undo record and one InterCom message), the current preset
// set from outside and found again in the folder the audio manager remembers, the kept state
// brought back, and stepping to the next and previous preset across folders.
#include "KT_Files/Presets/ModulePresetList.h"

#include "KT_Files/Presets/PresetFileFolders.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "tests/presets/PresetListTestSupport.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ListSelectionTest {

using namespace PresetListTest;
using Message = HeadlessPresetHost::ViewMessage;

/** A whole-patch text of the library's product, different for each preset. */
std::string selectionState(const Library& library, const std::string& preset)
{
    return "#KT=" + library.subProduct() + "\n#cm=VCF1\nName=" + preset + "\n";
}

/** The main list over Local (Pad.vzp, Sub/Keys.vzp) and User (Bass.vzp), each file a state of
 *  the library's product. */
struct SelectionFixture {
    SelectionFixture()
    {
        writeText(library.localDirectory() / "Pad.vzp", selectionState(library, "Pad"));
        writeText(library.localDirectory() / "Sub" / "Keys.vzp", selectionState(library, "Keys"));
        writeText(library.userDirectory() / "Bass.vzp", selectionState(library, "Bass"));
        list = library.makeList("Presets");
        host().setModuleState("Presets", "#KT=the state before\n");
        host().clearRecords();
    }
    HeadlessPresetHost& host() { return *library.host; }
    PresetFolder* folder(const char* treePath)
    {
        return list->getRootFolder()->findFolderByPath(path(treePath), false);
    }
    /** The listed item of that name, or null. */
    PresetListItem* listed(const std::string& name)
    {
        for (size_t i = 0; i < list->getPresetCount(); ++i)
            if (list->getPreset(i)->getName() == name)
                return list->getPreset(i);
        return nullptr;
    }
    std::string moduleState() { return moduleStateOf(host(), "Presets"); }

    Library library;
    std::unique_ptr<ModulePresetList> list;
};

/**
 * A module list over Local { Alpha, Beta }, Local/A { Cello }, Local/B { } and
 * Local/C { Delta, Echo }.
 */
struct SteppingFixture {
    SteppingFixture()
    {
        const fs::path local = library.moduleDirectory("Filter");
        for (const char* file :
            { "Alpha.vzp", "Beta.vzp", "A/Cello.vzp", "C/Delta.vzp", "C/Echo.vzp" })
            writeText(local / file, std::string("#cm=VCF1\nName=") + file + "\n");
        fs::create_directories(local / "B");
        list = library.makeList("Filter 1", ModulePresetList::kKindModule);
        library.host->clearRecords();
    }
    /** Selects the preset of that name in the folder of that tree path. */
    void select(const char* treePath, const std::string& name)
    {
        PresetFolder* folder = list->getRootFolder()->findFolderByPath(path(treePath), false);
        BOOST_REQUIRE(folder != nullptr);
        list->updatePresetList(folder, false);
        for (size_t i = 0; i < list->getPresetCount(); ++i)
            if (list->getPreset(i)->getName() == name) {
                list->selectPreset(list->getPreset(i));
                return;
            }
        BOOST_FAIL("no preset " << name << " in " << treePath);
    }

    Library library;
    std::unique_ptr<ModulePresetList> list;
};

/** A host whose instance answers a state with the parameter echo of a host state restore. */
class EchoingHost : public HeadlessPresetHost {
public:
    explicit EchoingHost(const Library& library)
        : HeadlessPresetHost(library.dataFolder())
    {
        std::strncpy(pluginInfo().subProductName, library.subProduct().c_str(),
            sizeof pluginInfo().subProductName - 1);
        std::strncpy(pluginInfo().productName, library.subProduct().c_str(),
            sizeof pluginInfo().productName - 1);
    }
    bool setStateInfo(const void* data, size_t size, const std::string& module) override
    {
        if (list != nullptr)
            list->setCurrentPreset("Echo", "vzp");
        return HeadlessPresetHost::setStateInfo(data, size, module);
    }
    ModulePresetList* list = nullptr;
};

} // namespace ListSelectionTest

BOOST_AUTO_TEST_SUITE(ModulePresetListSelection)

using namespace ListSelectionTest;

BOOST_AUTO_TEST_CASE(OneSelectionChangesThePresetOnce)
{
    struct SelectCase {
        const char* folder;
        const char* name;
        const char* expectedFolder;
    };
    // Local lists the presets of its sub-folders too: Keys is selected there and lies in Sub.
    const std::vector<SelectCase> cases = {
        { "\\Local", "Pad", "\\Local" },
        { "\\Local", "Keys", "\\Local\\Sub" },
        { "\\User", "Bass", "\\User" },
        { "\\Local\\Sub", "Keys", "\\Local\\Sub" },
    };
    SelectionFixture f;
    for (const SelectCase& c : cases) {
        BOOST_TEST_CONTEXT(c.folder << " " << c.name)
        {
            f.list->updatePresetList(f.folder(c.folder), false);
            PresetListItem* item = f.listed(c.name);
            BOOST_REQUIRE(item != nullptr);
            f.host().clearRecords();
            f.list->selectPreset(item);

            BOOST_TEST(f.host().getUndoNames() == std::vector<std::string>({ "preset" }),
                boost::test_tools::per_element());
            BOOST_REQUIRE_EQUAL(f.host().getInterComMessages().size(), 1u);
            const HeadlessPresetHost::InterComMessage& sent = f.host().getInterComMessages()[0];
            BOOST_TEST(sent.addressees == "AudioMan");
            BOOST_TEST(sent.subject == "PRESET_CHANGED_VIA_GUI");
            BOOST_TEST(sent.body.empty());
            BOOST_TEST(f.moduleState() == selectionState(f.library, c.name));

            BOOST_TEST(f.list->getCurrentPresetName() == c.name);
            BOOST_TEST(f.list->getCurrentPresetSuffix() == ".vzp");
            BOOST_TEST(
                (f.list->getCurrentPresetID() == std::optional<int64_t>(item->getPresetID())));
            BOOST_TEST(f.list->getCurrentPresetFolderPath().utf8() == c.expectedFolder);
            BOOST_TEST(f.list->getSelection() == std::vector<PresetListItem*>({ item }),
                boost::test_tools::per_element());
            BOOST_TEST((f.host().parameter("PCore", "PFile")
                == std::optional<std::string>(std::string(c.name) + ".vzp")));
            BOOST_TEST(
                (f.host().parameter("PCore", "PFold") == std::optional<std::string>(c.folder)));
            BOOST_TEST(f.host().countViewMessages(64) == 1u);
            const std::vector<Message>& messages = f.host().getViewMessages();
            BOOST_TEST((std::find(messages.begin(), messages.end(), Message { 57, 0, c.name })
                != messages.end()));
            BOOST_TEST(f.list->getLockCount() == 0);
        }
    }
    // The same preset again is one more selection.
    f.host().clearRecords();
    f.list->selectPreset(f.list->getSelection()[0]);
    BOOST_TEST(f.host().getUndoNames().size() == 1u);
    BOOST_TEST(f.host().getInterComMessages().size() == 1u);
}

BOOST_AUTO_TEST_CASE(TheInstancesEchoOfASelectionIsIgnored)
{
    Library library;
    writeText(library.localDirectory() / "Pad.vzp", selectionState(library, "Pad"));
    EchoingHost host(library);
    std::unique_ptr<ModulePresetList> list
        = KT_PresetManager::getInstance().createModulePresetList(&host, "Presets", 0);
    host.list = list.get();
    BOOST_REQUIRE(list->getPresetCount() == 1u);
    list->selectPreset(list->getPreset(0));
    BOOST_TEST(host.getAppliedStates().size() == 1u);
    BOOST_TEST(list->getCurrentPresetName() == "Pad");
    BOOST_TEST(!list->hasRestoredState());
    host.list = nullptr;
    list.reset();
}

BOOST_AUTO_TEST_CASE(TheCurrentPresetSetFromOutsideGetsItsDot)
{
    struct SuffixCase {
        const char* name;
        const char* suffix;
        std::optional<int64_t> presetID;
        const char* expectedSuffix;
    };
    const std::vector<SuffixCase> cases = {
        { "Bass", "vzp", std::nullopt, ".vzp" },
        { "Bass", ".vzp", std::nullopt, ".vzp" },
        { "Bass", "fxp", 77, ".fxp" },
        { "Bass", "", std::nullopt, "" },
    };
    for (const SuffixCase& c : cases) {
        BOOST_TEST_CONTEXT(c.name << " '" << c.suffix << "'")
        {
            ModuleListFixture f;
            f.list->setCurrentPreset(c.name, c.suffix, c.presetID);
            BOOST_TEST(f.list->getCurrentPresetName() == c.name);
            BOOST_TEST(f.list->getCurrentPresetSuffix() == c.expectedSuffix);
            BOOST_TEST((f.list->getCurrentPresetID() == c.presetID));
            BOOST_TEST(f.library.host->getViewMessageNumbers() == std::vector<int32_t>({ 64 }),
                boost::test_tools::per_element());
        }
    }
}

BOOST_AUTO_TEST_CASE(TheFirstOutsidePresetKeepsTheStateForARevert)
{
    SelectionFixture f;
    f.list->setCurrentPreset("Pad", "vzp");
    BOOST_REQUIRE(f.list->hasRestoredState());
    BOOST_TEST(f.list->getRestoredState().state == "#KT=the state before\n");
    BOOST_TEST(f.list->getRestoredState().presetName == "Pad");
    // Later calls keep the first record.
    f.host().setModuleState("Presets", "#KT=a later state\n");
    f.list->setCurrentPreset("Bass", "vzp");
    BOOST_TEST(f.list->getRestoredState().state == "#KT=the state before\n");
    BOOST_TEST((f.host().getViewMessages()
        == std::vector<Message>(
            { { 64, 0, "Presets" }, { 57, 0, "Pad" }, { 64, 0, "Presets" }, { 57, 0, "Bass" } })));
}

BOOST_AUTO_TEST_CASE(TheCurrentPresetIsFoundInTheFolderTheAudioManagerRemembers)
{
    struct FolderCase {
        const char* storedFolder;
    };
    // A stored folder of another platform's separators, without its leading separator or from
    // another tree (then found by its last element's name).
    const std::vector<FolderCase> cases = {
        { "\\Local\\Sub" },
        { "Local\\Sub" },
        { "Local/Sub" },
        { "/Local/Sub" },
        { "Elsewhere\\Sub" },
    };
    for (const FolderCase& c : cases) {
        BOOST_TEST_CONTEXT(c.storedFolder)
        {
            SelectionFixture f;
            f.host().setParameter("PCore", "PFold", c.storedFolder);
            f.list->setCurrentPreset("Keys", "vzp");
            BOOST_TEST(f.list->getCurrentFolderPath().utf8() == "\\Local\\Sub");
            PresetListItem* keys = f.listed("Keys");
            BOOST_REQUIRE(keys != nullptr);
            BOOST_TEST(
                (f.list->getCurrentPresetID() == std::optional<int64_t>(keys->getPresetID())));
            BOOST_TEST(f.list->getCurrentPresetFolderPath().utf8() == "\\Local\\Sub");
            BOOST_TEST(f.list->getSelection() == std::vector<PresetListItem*>({ keys }),
                boost::test_tools::per_element());
            // Setting it from outside writes nothing back.
            BOOST_TEST(f.host().getParameterWrites().empty());
            BOOST_TEST(f.host().getUndoNames().empty());
        }
    }
}

BOOST_AUTO_TEST_CASE(TheKeptStateComesBackTheSameEachTime)
{
    SelectionFixture f;
    f.list->updatePresetList(f.folder("\\Local\\Sub"), false);
    PresetListItem* keys = f.listed("Keys");
    BOOST_REQUIRE(keys != nullptr);
    f.list->selectPreset(keys);
    const int64_t keysID = keys->getPresetID();
    f.list->storeState();
    BOOST_TEST(f.list->getRestoredState().presetFolderPath.utf8() == "\\Local\\Sub");

    // Elsewhere: another folder and another preset.
    f.list->updatePresetList(f.folder("\\User"), false);
    f.list->selectPreset(f.listed("Bass"));
    BOOST_REQUIRE(f.moduleState() == selectionState(f.library, "Bass"));

    for (int round = 1; round <= 2; ++round) {
        BOOST_TEST_CONTEXT("round " << round)
        {
            f.host().clearRecords();
            f.list->restoreStoredState();
            BOOST_TEST(f.moduleState() == selectionState(f.library, "Keys"));
            BOOST_TEST(f.host().getUndoNames() == std::vector<std::string>({ "preset" }),
                boost::test_tools::per_element());
            BOOST_TEST(f.list->getCurrentPresetName() == "Keys");
            BOOST_TEST((f.list->getCurrentPresetID() == std::optional<int64_t>(keysID)));
            BOOST_TEST(f.list->getCurrentFolderPath().utf8() == "\\Local\\Sub");
            BOOST_REQUIRE_EQUAL(f.list->getSelection().size(), 1u);
            BOOST_TEST(f.list->getSelection()[0]->getPresetID() == keysID);
            BOOST_TEST(
                (f.host().parameter("PCore", "PFile") == std::optional<std::string>("Keys.vzp")));
            BOOST_TEST((f.host().parameter("PCore", "PFold")
                == std::optional<std::string>("\\Local\\Sub")));
        }
    }
    // A refused state puts the identity back and leaves no undo record.
    f.list->updatePresetList(f.folder("\\User"), false);
    f.list->selectPreset(f.listed("Bass"));
    f.host().clearRecords();
    f.host().setAcceptsStates(false);
    f.list->restoreStoredState();
    BOOST_TEST(f.list->getCurrentPresetName() == "Bass");
    BOOST_TEST(f.host().getUndoNames().empty());
    BOOST_TEST(f.host().getParameterWrites().empty());

    // Without a record nothing happens.
    f.list->clearStoredState();
    f.host().clearRecords();
    f.list->restoreStoredState();
    BOOST_TEST(f.host().getUndoNames().empty());
    BOOST_TEST(f.host().getStateCalls().empty());
}

BOOST_AUTO_TEST_CASE(TheNameSentToTheAudioManager)
{
    struct NameCase {
        const char* name;
        const char* suffix;
        const char* expected;
    };
    const std::vector<NameCase> cases = {
        // The current preset of a new list.
        { nullptr, nullptr, "....host" },
        { "Bass", "vzp", "Bass.vzp" },
        { "Bass", ".fxp", "Bass.fxp" },
        { "Bass", nullptr, "Bass.host" },
    };
    SelectionFixture f;
    for (const NameCase& c : cases) {
        BOOST_TEST_CONTEXT((c.name ? c.name : "null") << " " << (c.suffix ? c.suffix : "null"))
        {
            f.list->sendPresetNameToAudioMan(c.name, c.suffix);
            BOOST_TEST(
                (f.host().parameter("PCore", "PFile") == std::optional<std::string>(c.expected)));
        }
    }
    ModuleListFixture module;
    BOOST_CHECK_EXCEPTION(module.list->sendPresetNameToAudioMan(nullptr, nullptr), const char*,
        failsAssert("mName == kDefaultPresetsModuleName"));
}

BOOST_AUTO_TEST_CASE(TheViewsHearOfTheCurrentPreset)
{
    SelectionFixture f;
    f.list->notifyPresetChanged();
    BOOST_TEST((f.host().getViewMessages()
        == std::vector<Message>({ { 64, 0, "Presets" }, { 57, 0, "..." } })));
    ModuleListFixture module;
    module.list->notifyPresetChanged();
    BOOST_TEST((
        module.library.host->getViewMessages() == std::vector<Message>({ { 64, 0, "Filter 1" } })));
    module.library.host->clearRecords();
    module.library.host->setHasRootControl(false);
    module.list->notifyPresetChanged();
    BOOST_TEST(module.library.host->getViewMessages().empty());
}

BOOST_AUTO_TEST_CASE(SteppingWalksTheFoldersAndWrapsAround)
{
    struct StepCase {
        const char* fromFolder;
        const char* from;
        bool next;
        const char* expectedFolder;
        const char* expected;
    };
    const std::vector<StepCase> cases = {
        { "\\Local", "Alpha", true, "\\Local", "Beta" },
        { "\\Local", "Beta", true, "\\Local\\A", "Cello" },
        // The empty folder B is passed over.
        { "\\Local\\A", "Cello", true, "\\Local\\C", "Delta" },
        // After the last preset of the last folder: the first from Local.
        { "\\Local\\C", "Echo", true, "\\Local", "Alpha" },
        { "\\Local", "Beta", false, "\\Local", "Alpha" },
        { "\\Local\\A", "Cello", false, "\\Local", "Beta" },
        { "\\Local\\C", "Delta", false, "\\Local\\A", "Cello" },
        // Before the first preset of the first folder: the last of the last non-empty folder.
        { "\\Local", "Alpha", false, "\\Local\\C", "Echo" },
    };
    for (const StepCase& c : cases) {
        BOOST_TEST_CONTEXT(c.from << (c.next ? " next" : " previous"))
        {
            SteppingFixture f;
            f.select(c.fromFolder, c.from);
            BOOST_REQUIRE(f.list->getCurrentPresetName() == c.from);
            f.library.host->clearRecords();
            if (c.next)
                f.list->selectNextPreset();
            else
                f.list->selectPreviousPreset();
            BOOST_TEST(f.list->getCurrentPresetName() == c.expected);
            BOOST_TEST(f.list->getCurrentPresetFolderPath().utf8() == c.expectedFolder);
            BOOST_TEST(f.list->getCurrentFolderPath().utf8() == c.expectedFolder);
            BOOST_REQUIRE_EQUAL(f.library.host->getAppliedStates().size(), 1u);
            BOOST_TEST(
                f.library.host->getAppliedStates()[0].second.find(c.expected) != std::string::npos);
            BOOST_TEST(f.library.host->getUndoNames().size() == 1u);
        }
    }
}

BOOST_AUTO_TEST_CASE(SteppingWithoutACurrentPresetStartsAtAnEnd)
{
    struct StartCase {
        bool next;
        const char* expected;
    };
    const std::vector<StartCase> cases = {
        { true, "Alpha" },
        { false, "Echo" },
    };
    for (const StartCase& c : cases) {
        BOOST_TEST_CONTEXT((c.next ? "next" : "previous"))
        {
            SteppingFixture f;
            if (c.next)
                f.list->selectNextPreset();
            else
                f.list->selectPreviousPreset();
            BOOST_TEST(f.list->getCurrentPresetName() == c.expected);
        }
    }
}

BOOST_AUTO_TEST_CASE(SteppingWaitsForABusyDatabase)
{
    SelectionFixture f;
    f.list->selectPreset(f.listed("Pad"));
    f.list->getAttachedDatabase()->setStateForTesting(KT_Presets::State::kBusy);
    f.host().clearRecords();
    f.list->selectNextPreset();
    f.list->selectPreviousPreset();
    BOOST_TEST(f.host().getStateCalls().empty());
    BOOST_TEST(f.list->getCurrentPresetName() == "Pad");
}

BOOST_AUTO_TEST_SUITE_END()
