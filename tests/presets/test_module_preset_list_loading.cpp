// Loading listed presets of every format into the instance, a module or the tuning parameter,
// from files written by an independent script (tests/presets/preset_fixtures.py): the bytes each
// format hands to the instance, one message and nothing changed for every damaged, foreign or
// unsuitable file, the tuning set once with all its notes, and the preset name read back from
// the audio manager.
#include "KT_Files/Presets/ModulePresetList.h"

#include "KT_Files/Presets/PresetFileFolders.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "tests/presets/PresetFileFixtures.h"
#include "tests/presets/PresetListTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace ListLoadingTest {

using namespace PresetListTest;
using PresetFileFixtures::readWhole;
using PresetFileFixtures::writeWhole;

constexpr const char* kStateBefore = "#KT=state before any load\n";
constexpr const char* kLoadFailed = "Loading preset failed";

/** A whole-patch text naming `product`, with the trailing zeros the state writer leaves. */
std::string loadingState(const std::string& product)
{
    return "/*@Meta\n\nAuthor:\n'Fixture'\n\n*/\n\n#KT=" + product
        + "\n#Vers=10001\n#Endian=little\n#cm=VCF1\nFreq=41.00\n" + std::string(2, '\0');
}

/** The script's files around a state of the library's product, in a folder of the library's. */
fs::path makeLoadingFixtures(const Library& library, const std::string& state)
{
    const fs::path folder = fs::path(ZarnTest::home()) / "list-loading" / library.subProduct();
    PresetFileFixtures::make(folder, state);
    return folder;
}

/**
 * The main list of a library whose Local folder holds the instrument presets of the script (and
 * whose database lists those it indexes); the instance's state is kStateBefore.
 */
struct InstrumentFixture {
    InstrumentFixture()
    {
        state = loadingState(library.subProduct());
        fixtures = makeLoadingFixtures(library, state);
        local = library.localDirectory();
        for (const char* name : { "plain.vzp", "program.fxp", "wrapped.vstpreset",
                 "plain.vstpreset", "both.vstpreset", "sound.nksf", "foreign.nksf",
                 "preset.aupreset", "short.fxp", "past-end.vstpreset", "cut.nksf", "random.vzp",
                 "cut.vzp", "overwritten.vzp", "overwritten.fxp", "foreign.fxp",
                 "foreign.vstpreset", "foreign-wrapped.vstpreset" })
            fs::copy_file(fixtures / name, local / name);
        writeWhole(local / "other.vzp", loadingState("SomeOtherProduct"));
        list = library.makeList("Presets");
        host().setModuleState("Presets", kStateBefore);
        host().clearRecords();
    }
    HeadlessPresetHost& host() { return *library.host; }
    /** An item for a file of Local, made as a directory folder makes it. */
    PresetListItem item(const std::string& fileName) const
    {
        return PresetListItem(0, local / fileName, path("\\Local"), list->getLocalFolder());
    }
    /** The listed item of that file name, or null. */
    PresetListItem* listed(const std::string& fileName) const { return listedFile(*list, fileName); }
    std::string moduleState() { return moduleStateOf(host(), "Presets"); }

    Library library;
    std::string state;
    fs::path fixtures;
    fs::path local;
    std::unique_ptr<ModulePresetList> list;
};

/** A tuning list over the library's tuning folder with the script's tunings. */
struct TuningFixture {
    static constexpr int32_t kTuneParameter = 41;

    TuningFixture()
    {
        const fs::path fixtures = makeLoadingFixtures(library, loadingState(library.subProduct()));
        const fs::path folder = library.tuningDirectory();
        fs::create_directories(folder);
        for (const char* name : { "scale.tun", "unterminated.tun" })
            fs::copy_file(fixtures / name, folder / name);
        writeWhole(folder / "nosection.tun", "; only a comment\nnote 3=250\n");
        std::istringstream lines(readWhole(fixtures / "scale.expected"));
        for (std::string line; std::getline(lines, line);)
            expected.push_back(std::stof(line));
        list = library.makeList("Osc Tuning", ModulePresetList::kKindTuning);
        list->setTuneParameterID(kTuneParameter);
        library.host->addValueParameter(kTuneParameter, sizeof(float) * 128);
        library.host->clearRecords();
    }
    PresetListItem* listed(const std::string& fileName) const { return listedFile(*list, fileName); }

    Library library;
    std::vector<float> expected;
    std::unique_ptr<ModulePresetList> list;
};

/** The floats of a recorded value write. */
std::vector<float> floatsOf(const std::string& bytes)
{
    std::vector<float> values(bytes.size() / sizeof(float));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
    return values;
}

/** Checks the one failure message of a refused file. */
void checkOneFailureMessage(const HeadlessPresetHost& host, const std::string& fileName)
{
    BOOST_REQUIRE_EQUAL(host.getMessageBoxes().size(), 1u);
    const HeadlessPresetHost::MessageBox& box = host.getMessageBoxes().front();
    BOOST_TEST(box.title == kLoadFailed);
    // The file's name (never its folder) and a reason after it.
    const std::string head = fileName + ": ";
    BOOST_TEST(box.text.rfind(head, 0) == 0u, box.text);
    BOOST_TEST(box.text.size() > head.size() + 4);
}

} // namespace ListLoadingTest

BOOST_AUTO_TEST_SUITE(ModulePresetListLoading)

using namespace ListLoadingTest;

BOOST_AUTO_TEST_CASE(EveryFormatHandsOnTheStateItHolds)
{
    struct FormatCase {
        const char* file;
        /** Bytes of the file before the state, when the state runs to the file's end. */
        std::optional<size_t> headerBytes;
    };
    const std::vector<FormatCase> cases = {
        { "plain.vzp", 0 },
        { "program.fxp", 60 },
        { "wrapped.vstpreset", std::nullopt },
        { "plain.vstpreset", std::nullopt },
        // The controller state is listed first and only logged.
        { "both.vstpreset", std::nullopt },
        { "sound.nksf", std::nullopt },
    };
    InstrumentFixture f;
    for (const FormatCase& c : cases) {
        BOOST_TEST_CONTEXT(c.file)
        {
            f.host().clearRecords();
            f.host().setModuleState("Presets", kStateBefore);
            const PresetListItem item = f.item(c.file);
            BOOST_TEST(f.list->loadPreset(item, false));
            BOOST_REQUIRE_EQUAL(f.host().getStateCalls().size(), 1u);
            BOOST_TEST(f.host().getStateCalls()[0].first == "Presets");
            BOOST_TEST(f.host().getStateCalls()[0].second == f.state);
            if (c.headerBytes) {
                const std::string file = readWhole(f.local / c.file);
                BOOST_TEST(
                    f.host().getStateCalls()[0].second.size() == file.size() - *c.headerBytes);
                BOOST_TEST(f.host().getStateCalls()[0].second == file.substr(*c.headerBytes));
            }
            BOOST_TEST(f.host().getMessageBoxes().empty());
            // A loaded instrument preset names the current preset to the audio manager.
            BOOST_TEST(f.host().getParameterWrites().size() == 2u);
        }
    }
}

BOOST_AUTO_TEST_CASE(ListedPresetsOfTheDatabaseLoadToo)
{
    InstrumentFixture f;
    // Sound files are not indexed; the other formats are listed and load as listed.
    for (const char* file : { "plain.vzp", "program.fxp", "wrapped.vstpreset" }) {
        BOOST_TEST_CONTEXT(file)
        {
            f.host().clearRecords();
            PresetListItem* item = f.listed(file);
            BOOST_REQUIRE(item != nullptr);
            BOOST_TEST(f.list->loadPreset(*item, false));
            BOOST_REQUIRE_EQUAL(f.host().getAppliedStates().size(), 1u);
            BOOST_TEST(f.host().getAppliedStates()[0].second == f.state);
        }
    }
}

BOOST_AUTO_TEST_CASE(DamagedForeignAndUnsuitableFilesChangeNothing)
{
    const std::vector<const char*> files = {
        "short.fxp",
        "past-end.vstpreset",
        "cut.nksf",
        "foreign.nksf",
        "random.vzp",
        "preset.aupreset",
        // A whole-patch text of another product.
        "other.vzp",
        // Cut and overwritten texts, and files of another plug-in.
        "cut.vzp",
        "overwritten.vzp",
        "overwritten.fxp",
        "foreign.fxp",
        "foreign.vstpreset",
        "foreign-wrapped.vstpreset",
    };
    InstrumentFixture f;
    PresetListItem* good = f.listed("plain.vzp");
    BOOST_REQUIRE(good != nullptr);
    f.list->selectPreset(good);
    const std::string stateBefore = f.moduleState();
    BOOST_REQUIRE(stateBefore == f.state);
    const std::optional<std::string> fileBefore = f.host().parameter("PCore", "PFile");
    const std::optional<std::string> folderBefore = f.host().parameter("PCore", "PFold");
    BOOST_REQUIRE((fileBefore == std::optional<std::string>("plain.vzp")));
    const std::optional<int64_t> idBefore = f.list->getCurrentPresetID();

    for (const char* file : files) {
        BOOST_TEST_CONTEXT(file)
        {
            // Selected from the list (the sound files are not listed: as an item of Local).
            PresetListItem* listedItem = f.listed(file);
            PresetListItem made = f.item(file);
            PresetListItem* item = listedItem != nullptr ? listedItem : &made;
            const std::string bytesBefore = readWhole(f.local / file);

            f.host().clearRecords();
            f.list->selectPreset(item);
            checkOneFailureMessage(f.host(), file);
            BOOST_TEST(f.host().getStateCalls().empty());
            BOOST_TEST(f.moduleState() == stateBefore);
            BOOST_TEST(f.host().getParameterWrites().empty());
            BOOST_TEST((f.host().parameter("PCore", "PFile") == fileBefore));
            BOOST_TEST((f.host().parameter("PCore", "PFold") == folderBefore));
            BOOST_TEST(f.host().getUndoNames().empty());
            BOOST_TEST(f.host().getInterComMessages().empty());
            BOOST_TEST(f.host().getViewMessages().empty());
            BOOST_TEST(f.list->getCurrentPresetName() == "plain");
            BOOST_TEST(f.list->getCurrentPresetSuffix() == ".vzp");
            BOOST_TEST((f.list->getCurrentPresetID() == idBefore));
            BOOST_TEST(f.list->getCurrentPresetFolderPath().utf8() == "\\Local");
            BOOST_REQUIRE_EQUAL(f.list->getSelection().size(), 1u);
            BOOST_TEST(f.list->getSelection()[0] == good);

            // Loaded without selecting: the same single refusal, and no name sent.
            f.host().clearRecords();
            BOOST_TEST(!f.list->loadPreset(*item, false));
            checkOneFailureMessage(f.host(), file);
            BOOST_TEST(f.host().getStateCalls().empty());
            BOOST_TEST(f.host().getParameterWrites().empty());
            BOOST_TEST(f.moduleState() == stateBefore);
            // Refusing a file never writes it: its bytes are as they were.
            BOOST_TEST((readWhole(f.local / file) == bytesBefore));
        }
    }
}

BOOST_AUTO_TEST_CASE(AFileTheListCannotLoadIsRefusedBeforeItIsRead)
{
    struct WrongCase {
        const char* label;
        std::function<bool(ModulePresetList&, const PresetListItem&)> load;
        const char* file;
    };
    const std::vector<WrongCase> cases = {
        { "a tuning on the instrument list",
            [](ModulePresetList& list, const PresetListItem& item) {
                return list.loadPreset(item, false);
            },
            "scale.tun" },
        { "a .vzp given to the program loader",
            [](ModulePresetList& list, const PresetListItem& item) {
                return list.loadFxpPreset(item);
            },
            "plain.vzp" },
        { "an .fxp given to the sound loader",
            [](ModulePresetList& list, const PresetListItem& item) {
                return list.loadNksPreset(item);
            },
            "program.fxp" },
    };
    InstrumentFixture f;
    fs::copy_file(f.fixtures / "scale.tun", f.local / "scale.tun");
    for (const WrongCase& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            f.host().clearRecords();
            BOOST_TEST(!c.load(*f.list, f.item(c.file)));
            checkOneFailureMessage(f.host(), c.file);
            BOOST_TEST(f.host().getStateCalls().empty());
        }
    }
}

BOOST_AUTO_TEST_CASE(AMissingFileAsksForARefreshInstead)
{
    InstrumentFixture f;
    PresetListItem* item = f.listed("program.fxp");
    BOOST_REQUIRE(item != nullptr);
    fs::remove(f.local / "program.fxp");
    f.list->selectPreset(item);
    // The one message of a vanished file, and nothing loaded or changed.
    BOOST_REQUIRE_EQUAL(f.host().getMessageBoxes().size(), 1u);
    BOOST_TEST(f.host().getMessageBoxes()[0].title == "Files/Folder Changed Error");
    BOOST_TEST(f.list->isRefreshRequested());
    BOOST_TEST(f.host().getStateCalls().empty());
    BOOST_TEST(f.host().getUndoNames().empty());
    BOOST_TEST(f.list->getCurrentPresetName() == "...");
}

BOOST_AUTO_TEST_CASE(AStateTheInstanceRefusesLeavesNoUndoRecord)
{
    InstrumentFixture f;
    PresetListItem* good = f.listed("plain.vzp");
    PresetListItem* program = f.listed("program.fxp");
    BOOST_REQUIRE(good != nullptr);
    BOOST_REQUIRE(program != nullptr);
    f.list->selectPreset(good);
    const std::optional<std::string> fileBefore = f.host().parameter("PCore", "PFile");
    f.host().clearRecords();

    // The file reads well, but the instance says no after the undo record was pushed.
    f.host().setAcceptsStates(false);
    f.list->selectPreset(program);
    BOOST_TEST(f.host().getStateCalls().size() == 1u);
    checkOneFailureMessage(f.host(), "program.fxp");
    BOOST_TEST(f.host().getUndoNames().empty());
    BOOST_TEST(f.host().getDiscardedUndoNames() == std::vector<std::string>({ "preset" }),
        boost::test_tools::per_element());
    BOOST_TEST(f.list->getCurrentPresetName() == "plain");
    BOOST_TEST(f.list->getCurrentPresetSuffix() == ".vzp");
    BOOST_TEST((f.list->getCurrentPresetID() == std::optional<int64_t>(good->getPresetID())));
    BOOST_TEST((f.host().parameter("PCore", "PFile") == fileBefore));
    BOOST_TEST(f.host().getParameterWrites().empty());
    BOOST_TEST(f.host().getInterComMessages().empty());
    BOOST_REQUIRE_EQUAL(f.list->getSelection().size(), 1u);
    BOOST_TEST(f.list->getSelection()[0] == good);
}

BOOST_AUTO_TEST_CASE(ABusyDatabaseLeavesTheSelectionAlone)
{
    InstrumentFixture f;
    PresetListItem* item = f.listed("program.fxp");
    BOOST_REQUIRE(item != nullptr);
    f.list->getAttachedDatabase()->setStateForTesting(KT_Presets::State::kBusy);
    f.host().clearRecords();
    ZarnTest::LogCapture log;
    BOOST_CHECK_NO_THROW(f.list->selectPreset(item));
    BOOST_TEST(log.contains("the preset database is busy"));
    BOOST_TEST(f.host().getStateCalls().empty());
    BOOST_TEST(f.host().getUndoNames().empty());
    BOOST_TEST(f.host().getMessageBoxes().empty());
    BOOST_TEST(f.host().getInterComMessages().empty());
    BOOST_TEST(f.list->getCurrentPresetName() == "...");
}

BOOST_AUTO_TEST_CASE(ATuningSetsAllItsNotesAtOnce)
{
    TuningFixture f;
    HeadlessPresetHost& host = *f.library.host;
    BOOST_REQUIRE_EQUAL(f.expected.size(), 128u);
    PresetListItem* scale = f.listed("scale.tun");
    BOOST_REQUIRE(scale != nullptr);
    BOOST_TEST(f.list->loadPreset(*scale, false));
    BOOST_REQUIRE_EQUAL(host.getValueWrites().size(), 1u);
    BOOST_TEST(host.getValueWrites()[0].first == TuningFixture::kTuneParameter);
    const std::vector<float> notes = floatsOf(host.getValueWrites()[0].second);
    BOOST_REQUIRE_EQUAL(notes.size(), 128u);
    for (size_t key = 0; key < 128; ++key)
        BOOST_TEST(std::fabs(notes[key] - f.expected[key]) < 1e-4f, "key " << key);
    // A tuning reaches only the tuning parameter.
    BOOST_TEST(host.getStateCalls().empty());
    BOOST_TEST(host.getMessageBoxes().empty());
}

BOOST_AUTO_TEST_CASE(ATuningThatCannotBeUsedChangesNothing)
{
    struct TuningCase {
        const char* label;
        const char* file;
        std::function<void(TuningFixture&)> prepare;
    };
    const std::vector<TuningCase> cases = {
        { "text cut in the middle of a line", "unterminated.tun", [](TuningFixture&) {} },
        { "no tuning section", "nosection.tun", [](TuningFixture&) {} },
        { "no tuning parameter id", "scale.tun",
            [](TuningFixture& f) { f.list->setTuneParameterID(std::nullopt); } },
        { "a parameter the instance does not have", "scale.tun",
            [](TuningFixture& f) {
                f.list->setTuneParameterID(TuningFixture::kTuneParameter + 1);
            } },
    };
    for (const TuningCase& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            TuningFixture f;
            c.prepare(f);
            PresetListItem* item = f.listed(c.file);
            BOOST_REQUIRE(item != nullptr);
            f.list->selectPreset(item);
            checkOneFailureMessage(*f.library.host, c.file);
            BOOST_TEST(f.library.host->getValueWrites().empty());
            BOOST_TEST(f.library.host->getUndoNames().empty());
            BOOST_TEST(f.list->getCurrentPresetName() == "...");
        }
    }
}

BOOST_AUTO_TEST_CASE(AModulePresetNeedsNoProductLineAndRefreshesItsModule)
{
    ModuleListFixture f;
    HeadlessPresetHost& host = *f.library.host;
    const fs::path folder = f.library.moduleDirectory("Filter");
    const std::string moduleText = "#cm=VCF1\nFreq=12.00\nRes=0.30\n";
    writeWhole(folder / "Alpha.vzp", moduleText);
    writeWhole(folder / "Beta.fxp", moduleText);
    const PresetListItem alpha(0, folder / "Alpha.vzp", path("\\Local"), f.list->getLocalFolder());
    BOOST_TEST(f.list->loadPreset(alpha, false));
    BOOST_TEST((host.getAppliedStates()
        == std::vector<std::pair<std::string, std::string>>({ { "Filter 1", moduleText } })));
    BOOST_TEST(host.getRefreshedModules() == std::vector<std::string>({ "Filter 1" }),
        boost::test_tools::per_element());
    // A module list writes no preset name for the instrument.
    BOOST_TEST(host.getParameterWrites().empty());

    // Only module presets of the product's own format.
    host.clearRecords();
    const PresetListItem beta(1, folder / "Beta.fxp", path("\\Local"), f.list->getLocalFolder());
    BOOST_TEST(!f.list->loadPreset(beta, false));
    checkOneFailureMessage(host, "Beta.fxp");
    BOOST_TEST(host.getStateCalls().empty());
    BOOST_TEST(host.getRefreshedModules().empty());
}

BOOST_AUTO_TEST_CASE(ModuleAndTuningPresetsAreNeverLoadedTemporarily)
{
    ModuleListFixture module;
    TuningFixture tuning;
    struct TemporaryCase {
        const char* label;
        ModulePresetList* list;
        HeadlessPresetHost* host;
    };
    const std::vector<TemporaryCase> cases = {
        { "module", module.list.get(), module.library.host.get() },
        { "tuning", tuning.list.get(), tuning.library.host.get() },
    };
    for (const TemporaryCase& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            BOOST_REQUIRE(c.list->getPresetCount() > 0u);
            BOOST_CHECK_EXCEPTION(c.list->loadPreset(*c.list->getPreset(0), true), const char*,
                failsAssert("!isTemporary"));
            BOOST_TEST(c.host->getStateCalls().empty());
            BOOST_TEST(c.host->getValueWrites().empty());
        }
    }
    // The batch conversion loads instrument presets temporarily.
    InstrumentFixture f;
    BOOST_TEST(f.list->loadPreset(f.item("program.fxp"), true));
}

BOOST_AUTO_TEST_CASE(APresetOfANewerVersionIsLoadedWithAWarning)
{
    struct NewerCase {
        const char* label;
        std::optional<float> outdated;
        bool warned;
    };
    const std::vector<NewerCase> cases = {
        { "no such parameter", std::nullopt, false },
        { "current", 0.0f, false },
        { "newer", 1.0f, true },
    };
    InstrumentFixture f;
    for (const NewerCase& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            f.host().clearRecords();
            if (c.outdated)
                f.host().setParameterNumber("PCore", "outDtd", *c.outdated);
            BOOST_TEST(f.list->loadPreset(f.item("plain.vzp"), false));
            BOOST_TEST(f.host().getAppliedStates().size() == 1u);
            BOOST_REQUIRE_EQUAL(f.host().getMessageBoxes().size(), c.warned ? 1u : 0u);
            if (c.warned)
                BOOST_TEST(f.host().getMessageBoxes()[0].title == "Plug-In too old for Preset!");
        }
    }
}

BOOST_AUTO_TEST_CASE(ThePresetNameComesBackFromTheAudioManager)
{
    struct NameCase {
        const char* stored;
        size_t size;
        bool keepExtension;
        const char* expected;
    };
    const std::vector<NameCase> cases = {
        { "Bass.vzp", 64, false, "Bass" },
        { "Bass.vzp", 64, true, "Bass.vzp" },
        { "Pad.v2.vzp", 64, false, "Pad.v2" },
        // Four characters or fewer keep their dot.
        { "a.vz", 64, false, "a.vz" },
        // A leading dot is part of the name.
        { ".hidden", 64, false, ".hidden" },
        { "NoSuffix", 64, false, "NoSuffix" },
        // Cut to the buffer, then the suffix search runs on what was kept.
        { "LongName.vzp", 6, true, "LongN" },
        { "Ab.cdefgh", 6, false, "Ab" },
        { "Bass.vzp", 1, false, "" },
    };
    HeadlessPresetHost host;
    for (const NameCase& c : cases) {
        BOOST_TEST_CONTEXT(c.stored << " in " << c.size)
        {
            host.setParameter("PCore", "PFile", c.stored);
            std::vector<char> buffer(c.size + 8, '#');
            getPresetnameFromState(&host, buffer.data(), c.size, c.keepExtension);
            BOOST_TEST(std::string(buffer.data()) == c.expected);
            // Nothing written past the buffer.
            BOOST_TEST(buffer[c.size] == '#');
        }
    }
    // Without the parameter the buffer is left alone.
    host.removeParameter("PCore", "PFile");
    char untouched[8] = "keep";
    getPresetnameFromState(&host, untouched, sizeof untouched, false);
    BOOST_TEST(std::string(untouched) == "keep");
}

BOOST_AUTO_TEST_SUITE_END()
