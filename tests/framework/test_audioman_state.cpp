// The audio manager's state hand-over: state text round trip, the state cache, refused and
// truncated states, flags after a failing load, preset loading by extension and the default
// preset, and the preset file name.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_StateExchange.h"
#include "tests/framework/MidiTestProduct.h"
#include "tests/presets/PresetFileFixtures.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using MidiTest::Product;

namespace {

/** An engaged product of the state tests. */
struct StateFixture : MidiTest::Fixture {
    StateFixture() { product.engage(); }
    Product product { MidiTest::kStateID, "StateTest" };
};

/** Preset files of every format around `state`, for this product's id, written by the script. */
std::filesystem::path stateFixturesOf(const std::vector<char>& state)
{
    static int made = 0;
    const std::filesystem::path folder
        = std::filesystem::path(ZarnTest::home()) / ("state-fixtures-" + std::to_string(++made));
    PresetFileFixtures::make(folder, std::string(state.begin(), state.end()), "KtSt");
    return folder;
}

std::vector<char> stateFixtureBytes(const std::filesystem::path& folder, const char* name)
{
    const std::string bytes = PresetFileFixtures::readWhole(folder / name);
    return std::vector<char>(bytes.begin(), bytes.end());
}

} // namespace

BOOST_FIXTURE_TEST_SUITE(AudioManState, StateFixture)

BOOST_AUTO_TEST_CASE(a_state_text_round_trips_through_the_audio_manager)
{
    product.set("OSC1", "Vol", 77.f);
    product.set("VCF1", "Cut", 30.f);
    const std::vector<char> saved = product.state();
    BOOST_REQUIRE(!saved.empty());
    product.set("OSC1", "Vol", 10.f);
    product.set("VCF1", "Cut", 100.f);

    const int32_t count = product.getStateChangeCount();
    product.setStateInfo(saved.data(), int32_t(saved.size()), 1);
    BOOST_CHECK_EQUAL(product.value("OSC1", "Vol"), 77.f);
    BOOST_CHECK_EQUAL(product.value("VCF1", "Cut"), 30.f);
    BOOST_CHECK_EQUAL(product.getStateChangeCount(), count + 2);
    BOOST_CHECK(!product.isStateChangeInProgress());
}

BOOST_AUTO_TEST_CASE(the_state_cache_hands_out_the_prepared_state)
{
    product.set("OSC1", "Vol", 61.f);
    const std::vector<char> current = product.state();
    const int32_t size = product.stateExchange().prepareStateInfo();
    BOOST_CHECK_EQUAL(size, int32_t(current.size()));
    int32_t fetched = 0;
    const char* block = product.stateExchange().fetchStateInfo(&fetched);
    BOOST_REQUIRE(block != nullptr);
    BOOST_CHECK_EQUAL(fetched, size);
    BOOST_CHECK(std::memcmp(block, current.data(), current.size()) == 0);
    BOOST_CHECK_EQUAL(block[size], 0);

    ZarnTest::LogCapture log;
    product.stateExchange().fetchStateInfo(&fetched);
    BOOST_CHECK(log.contains("stateInfoCachePhase not 1 during fetch"));
    product.stateExchange().prepareStateInfo();
    product.stateExchange().prepareStateInfo();
    BOOST_CHECK(log.contains("stateInfoCachePhase not 0 during prepare"));
}

BOOST_AUTO_TEST_CASE(an_empty_cache_is_reported)
{
    ZarnTest::LogCapture log;
    int32_t size = 5;
    BOOST_CHECK(product.stateExchange().fetchStateInfo(&size) == nullptr);
    BOOST_CHECK_EQUAL(size, 0);
    BOOST_CHECK(log.contains("stateInfoCache was empty during fetchStateInfo"));
}

BOOST_AUTO_TEST_CASE(a_state_while_rendering_is_reported_and_applied)
{
    product.set("OSC1", "Vol", 40.f);
    const std::vector<char> saved = product.state();
    product.set("OSC1", "Vol", 1.f);
    ZarnTest::LogCapture log;
    product.stateExchange().setRendering(true);
    product.setStateInfo(saved.data(), int32_t(saved.size()), 1);
    product.stateExchange().setRendering(false);
    BOOST_CHECK(log.contains("ALERT PRESET INTERRUPTS RENDER"));
    BOOST_CHECK_EQUAL(product.value("OSC1", "Vol"), 40.f);
}

BOOST_AUTO_TEST_CASE(an_empty_state_is_refused_and_the_patch_stays)
{
    product.set("OSC1", "Vol", 23.f);
    const int32_t count = product.getStateChangeCount();
    ZarnTest::LogCapture log;
    product.setStateInfo(nullptr, 100, 1);
    product.setStateInfo("", 0, 1);
    product.setStateInfo("x", -4, 1);
    BOOST_CHECK(log.contains("ALERT! setStateInfo refused a state"));
    BOOST_CHECK_EQUAL(product.value("OSC1", "Vol"), 23.f);
    BOOST_CHECK_EQUAL(product.getStateChangeCount(), count);
}

BOOST_AUTO_TEST_CASE(truncated_and_corrupted_states_are_refused_and_keep_the_patch)
{
    product.set("OSC1", "Vol", 77.f);
    product.set("VCF1", "Cut", 30.f);
    const std::vector<char> saved = product.state();
    const std::string text(saved.data(), strnlen(saved.data(), saved.size()));
    const size_t cut = text.find("Cut=");
    BOOST_REQUIRE(cut != std::string::npos);
    BOOST_REQUIRE(text.find("Vol=") < cut);

    product.set("OSC1", "Vol", 5.f);
    product.set("VCF1", "Cut", 5.f);
    // The state ends in the middle of the line before the filter's: a cut state is refused
    // whole, and the patch stays as it was (never half of the state).
    product.setStateInfo(saved.data(), int32_t(cut - 2), 1);
    BOOST_CHECK_EQUAL(product.value("OSC1", "Vol"), 5.f);
    BOOST_CHECK_EQUAL(product.value("VCF1", "Cut"), 5.f);
    BOOST_CHECK(!product.isStateChangeInProgress());

    // So is a state cut inside its binary section.
    const size_t binary = text.find("$$$$");
    BOOST_REQUIRE(binary != std::string::npos);
    product.setStateInfo(saved.data(), int32_t(binary + 20), 1);
    BOOST_CHECK_EQUAL(product.value("OSC1", "Vol"), 5.f);
    BOOST_CHECK_EQUAL(product.value("VCF1", "Cut"), 5.f);

    // The whole state loads.
    product.setStateInfo(saved.data(), int32_t(saved.size()), 1);
    BOOST_CHECK_EQUAL(product.value("OSC1", "Vol"), 77.f);
    BOOST_CHECK_EQUAL(product.value("VCF1", "Cut"), 30.f);

    // Bytes that are no preset at all change nothing.
    const char garbage[] = "\x01\x02\xff\xfe garbage without a single line";
    product.setStateInfo(garbage, int32_t(sizeof(garbage)), 1);
    BOOST_CHECK_EQUAL(product.value("OSC1", "Vol"), 77.f);
    BOOST_CHECK(!product.isStateChangeInProgress());
}

BOOST_AUTO_TEST_CASE(a_failing_reset_leaves_the_flags_consistent)
{
    product.set("OSC1", "Vol", 66.f);
    const std::vector<char> saved = product.state();
    product.set("OSC1", "Vol", 2.f);
    product.osc->failReset = true;
    product.openRenderWindow();
    ZarnTest::LogCapture log;
    const int32_t count = product.getStateChangeCount();
    product.setStateInfo(saved.data(), int32_t(saved.size()), 1);
    product.osc->failReset = false;
    BOOST_CHECK(log.contains("ALERT! setStateInfo: reset failed: module reset failed"));
    BOOST_CHECK(!product.isStateChangeInProgress());
    BOOST_CHECK_EQUAL(product.getStateChangeCount() % 2, 0);
    BOOST_CHECK_EQUAL(product.getStateChangeCount(), count + 2);
    BOOST_CHECK_EQUAL(product.value("OSC1", "Vol"), 66.f);
    // The render lock is free again.
    BOOST_CHECK(product.getRenderLock().try_lock());
    product.getRenderLock().unlock();
}

BOOST_AUTO_TEST_CASE(a_read_that_stops_early_restores_the_previous_patch)
{
    product.set("OSC1", "Vol", 77.f);
    product.set("OSC1", "Shp", 2.f);
    const std::vector<char> loaded = product.state();
    product.set("OSC1", "Vol", 66.f);
    product.set("OSC1", "Shp", 0.f);

    // The shape's change notification fails half-way through the read: nothing of the
    // half-read patch may stay.
    ZarnTest::LogCapture log;
    product.osc->failNextChange = true;
    product.setStateInfo(loaded.data(), int32_t(loaded.size()), 1);
    BOOST_CHECK(log.contains("previous patch is restored"));
    BOOST_CHECK_EQUAL(product.value("OSC1", "Vol"), 66.f);
    BOOST_CHECK_EQUAL(product.value("OSC1", "Shp"), 0.f);
    BOOST_CHECK(!product.isStateChangeInProgress());

    // The same state reads completely once the module works again.
    product.setStateInfo(loaded.data(), int32_t(loaded.size()), 1);
    BOOST_CHECK_EQUAL(product.value("OSC1", "Vol"), 77.f);
    BOOST_CHECK_EQUAL(product.value("OSC1", "Shp"), 2.f);
}

BOOST_AUTO_TEST_CASE(load_default_patch_applies_the_current_state_again)
{
    product.set("OSC1", "Vol", 12.f);
    const int32_t count = product.getStateChangeCount();
    product.loadDefaultPatch();
    BOOST_CHECK_EQUAL(product.getStateChangeCount(), count + 2);
    BOOST_CHECK_EQUAL(product.value("OSC1", "Vol"), 12.f);
}

BOOST_AUTO_TEST_CASE(presets_load_by_extension)
{
    product.set("OSC1", "Vol", 81.f);
    const std::vector<char> saved = product.state();
    const std::filesystem::path fixtures = stateFixturesOf(saved);
    BOOST_REQUIRE(product.writeFile("/patches/eighty-one.vzp", saved));
    BOOST_REQUIRE(
        product.writeFile("/patches/eighty-one.fxp", stateFixtureBytes(fixtures, "program.fxp")));
    BOOST_REQUIRE(product.writeFile("/patches/eighty-one.fxb", saved));

    product.set("OSC1", "Vol", 3.f);
    BOOST_CHECK(product.loadPreset("/patches/eighty-one.vzp"));
    BOOST_CHECK_EQUAL(product.value("OSC1", "Vol"), 81.f);
    product.set("OSC1", "Vol", 3.f);
    BOOST_CHECK(product.loadPreset("/patches/eighty-one.fxp"));
    BOOST_CHECK_EQUAL(product.value("OSC1", "Vol"), 81.f);
    product.set("OSC1", "Vol", 3.f);
    BOOST_CHECK(!product.loadPreset("/patches/eighty-one.fxb"));
    BOOST_CHECK(!product.loadPreset("/patches/missing.vzp"));
    BOOST_CHECK_EQUAL(product.value("OSC1", "Vol"), 3.f);
}

BOOST_AUTO_TEST_CASE(preset_files_of_each_kind_load_or_leave_the_patch_as_it_was)
{
    product.set("OSC1", "Vol", 81.f);
    const std::filesystem::path fixtures = stateFixturesOf(product.state());
    struct Case {
        const char* fixture;
        const char* file;
        bool loads;
    };
    // The sound of this product's id, and the formats this loader refuses or does not take.
    const Case cases[] = {
        { "sound.nksf", "/patches/sound.nksf", true },
        { "program.fxp", "/patches/PROGRAM.FXP", true },
        { "foreign.nksf", "/patches/foreign.nksf", false },
        { "cut.nksf", "/patches/cut.nksf", false },
        { "short.fxp", "/patches/short.fxp", false },
        { "plain.vstpreset", "/patches/plain.vstpreset", false },
        { "preset.aupreset", "/patches/preset.aupreset", false },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.file)
        {
            BOOST_REQUIRE(product.writeFile(c.file, stateFixtureBytes(fixtures, c.fixture)));
            product.set("OSC1", "Vol", 3.f);
            const int32_t count = product.getStateChangeCount();
            BOOST_TEST(product.loadPreset(c.file) == c.loads);
            BOOST_TEST(product.value("OSC1", "Vol") == (c.loads ? 81.f : 3.f));
            BOOST_TEST(product.getStateChangeCount() == count + (c.loads ? 2 : 0));
        }
    }
}

BOOST_AUTO_TEST_CASE(an_fxp_without_a_state_behind_its_header_is_refused)
{
    product.set("OSC1", "Vol", 9.f);
    BOOST_REQUIRE(product.writeFile("/patches/short.fxp", std::vector<char>(30, 'x')));
    BOOST_REQUIRE(product.writeFile("/patches/header-only.fxp", std::vector<char>(60, 'x')));
    const int32_t count = product.getStateChangeCount();
    ZarnTest::LogCapture log;
    BOOST_CHECK(!product.loadPreset("/patches/short.fxp"));
    BOOST_CHECK(!product.loadPreset("/patches/header-only.fxp"));
    BOOST_CHECK(log.contains("is shorter than its 60-byte header"));
    BOOST_CHECK_EQUAL(product.getStateChangeCount(), count);
    BOOST_CHECK_EQUAL(product.value("OSC1", "Vol"), 9.f);
}

BOOST_AUTO_TEST_CASE(an_nks_file_that_is_no_sound_file_is_refused)
{
    product.set("OSC1", "Vol", 9.f);
    BOOST_REQUIRE(product.writeFile("/patches/sound.nksf", std::vector<char>(100, 'n')));
    const int32_t count = product.getStateChangeCount();
    ZarnTest::LogCapture log;
    std::string out
        = ZarnTest::captureStdout([&] { BOOST_CHECK(!product.loadPreset("/patches/sound.nksf")); });
    BOOST_CHECK(out.find("loading .nksf\n") != std::string::npos);
    BOOST_CHECK(log.contains("can't read NKS file '/patches/sound.nksf'"));
    BOOST_CHECK_EQUAL(product.getStateChangeCount(), count);
    BOOST_CHECK_EQUAL(product.value("OSC1", "Vol"), 9.f);
}

BOOST_AUTO_TEST_CASE(the_preset_file_name_drops_known_extensions)
{
    char name[256];
    product.stateExchange().setPresetFileName("Warm Pad.vzp");
    product.stateExchange().getPresetFileName(name, sizeof(name));
    BOOST_CHECK_EQUAL(std::string(name), "Warm Pad");
    product.stateExchange().setPresetFileName("Bass.fxp");
    product.stateExchange().getPresetFileName(name, sizeof(name));
    BOOST_CHECK_EQUAL(std::string(name), "Bass");
    // Extensions are compared exactly.
    product.stateExchange().setPresetFileName("Bass.FXP");
    product.stateExchange().getPresetFileName(name, sizeof(name));
    BOOST_CHECK_EQUAL(std::string(name), "Bass.FXP");
    product.stateExchange().setPresetFileName("notes.txt");
    product.stateExchange().getPresetFileName(name, sizeof(name));
    BOOST_CHECK_EQUAL(std::string(name), "notes.txt");
    product.stateExchange().getPresetFileName(name, 4);
    BOOST_CHECK_EQUAL(std::string(name), "not");
    for (const char* meaningless : { "", ".v", "..x", ".vzp" }) {
        product.stateExchange().setPresetFileName(meaningless);
        product.stateExchange().getPresetFileName(name, sizeof(name));
        BOOST_CHECK_EQUAL(std::string(name), "initialize");
    }
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_FIXTURE_TEST_SUITE(AudioManDefaultPatch, MidiTest::Fixture)

BOOST_AUTO_TEST_CASE(default_vzp_loads_over_the_built_in_patch_when_it_exists)
{
    std::vector<char> saved;
    {
        Product maker(MidiTest::kStateID, "StateTest");
        maker.engage();
        maker.set("OSC1", "Vol", 33.f);
        saved = maker.state();
        BOOST_REQUIRE(maker.writeFile("/patches/default.vzp", saved));
    }
    Product product(MidiTest::kStateID, "StateTest");
    product.engage();
    BOOST_CHECK_EQUAL(product.value("OSC1", "Vol"), 33.f);
    // The file stays out of the other state tests.
    std::filesystem::remove(product.presetFolder() / "default.vzp");
}

BOOST_AUTO_TEST_CASE(without_default_vzp_the_built_in_patch_stays)
{
    Product product(MidiTest::kStateID, "StateTest");
    BOOST_REQUIRE(!product.getFilesystem()->exists("/patches/default.vzp"));
    product.engage();
    BOOST_CHECK_EQUAL(product.value("OSC1", "Vol"), 50.f);
}

BOOST_AUTO_TEST_SUITE_END()
