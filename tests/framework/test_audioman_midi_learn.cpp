// MIDI learn and the MIDI assignments of the audio manager: learning a controller (written by
// the timer, not by the MIDI thread), 14-bit pairs within 10 ms, the assignment modes, page
// navigation by controller, the fixed controllers and the product's modulation-source menu.

#include "KT_Files/KT_Filesystem.h"
#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/AudioMan/KT_MidiInput.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Base/KT_RTLog.h"
#include "tests/framework/MidiTestProduct.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using MidiTest::Product;
using MidiTest::takeEvents;

namespace {

constexpr const char* kPages = "// Global MidiCC Map\n\n\nPage1:Main, 0, 2, 0, 0\n"
                               "Page2:Second, 1, 0, 0, 0\n";

struct LearnFixture : MidiTest::Fixture {
    LearnFixture()
    {
        product.engage();
        io = product.getIORecord();
        io->mSampleRate = 48000.f;
        io->mSubBlockCounter = 1000;
        BOOST_REQUIRE(product.services().getAudioPreferences() != nullptr);
        product.map()->parse(kPages, &product);
        product.map()->setNumberOfMIDIassigns(0);
        product.set("PCore", "MidiL", 1.f);
        product.set("PCore", "MidiT", 2.f);
        vol = product.index("OSC1", "Vol");
        cut = product.index("VCF1", "Cut");
        takeEvents(product);
    }
    void add(int32_t controller, int32_t parameter, int32_t mode, int32_t type, int32_t channel = 0,
        int32_t page = 0, int32_t bound = 0)
    {
        MidiAssignEntry entry {};
        entry.mChannel = uint8_t(channel);
        entry.mController = uint8_t(controller);
        entry.mParameter = parameter;
        entry.mMode = uint8_t(mode);
        entry.mType = uint8_t(type);
        entry.mPage = uint8_t(page);
        entry.mPageBound = uint8_t(bound);
        entry.mLoaded = 1;
        std::lock_guard<MidiAssignMap> guard(*product.map());
        BOOST_REQUIRE(product.map()->add(entry));
    }
    std::string assignFile()
    {
        auto file = product.getFilesystem()->open(
            "/support/com.k-vz.LearnTest.midiassign.txt", KT_Filesystem::kRead);
        return file->canRead() ? std::string(file->getContentBuffer()) : std::string();
    }

    Product product { MidiTest::kLearnID, "LearnTest" };
    KT_RenderIO* io = nullptr;
    int32_t vol = -1;
    int32_t cut = -1;
};

struct PairCase {
    int32_t subBlocks;
    int32_t offset;
    int32_t partnerChannel;
    bool paired;
};
std::ostream& operator<<(std::ostream& s, const PairCase& c)
{
    return s << c.subBlocks << " sub-blocks + " << c.offset << " samples, channel "
             << c.partnerChannel;
}

struct ModeCase {
    const char* module;
    const char* name;
    int32_t mode;
    int32_t type;
    float start;
    int32_t value;
    float expected;
};
std::ostream& operator<<(std::ostream& s, const ModeCase& c)
{
    return s << c.name << " mode " << c.mode << " type " << c.type << " start " << c.start
             << " value " << c.value;
}

const PairCase kPairCases[] = {
    { 0, 100, 0, true }, // 2 ms in the same block
    { 20, 0, 0, true }, // 6.7 ms later by the sub-block counter
    { 31, 0, 0, false }, // 10.3 ms
    { 0, 500, 0, false }, // 10.4 ms in the same block
    { 0, 100, 1, false }, // another channel
};

const ModeCase kModeCases[] = {
    { "VCF1", "Cut", kMidiAssign_normal, kMidiController_Continuous7bit, 64.f, 127, 127.f },
    { "OSC1", "Vol", kMidiAssign_normal, kMidiController_Continuous7bit, 50.f, 0, 0.f },
    { "OSC1", "Vol", kMidiAssign_fine, kMidiController_Encoder64, 50.f, 65, 50.f + 0.01f },
    { "OSC1", "Vol", kMidiAssign_integer, kMidiController_Continuous7bit, 50.f, 100, 79.f },
    { "OSC1", "Trsp", kMidiAssign_octaves, kMidiController_Encoder127, 0.f, 1, 12.f },
    { "OSC1", "Trsp", kMidiAssign_octaves, kMidiController_Encoder127, 24.f, 1, 24.f },
    { "VCF1", "Cut", kMidiAssign_normal, kMidiController_Encoder127, 64.f, 127, 63.f },
    { "VCF1", "Cut", kMidiAssign_normal, kMidiController_Encoder127, 64.f, 1, 65.f },
    { "OSC1", "Vol", kMidiAssign_semitone, kMidiController_Continuous7bit, 50.f, 127,
        float(int32_t(127.f * 118.f / 127.f) + 1) * 0.1f
            + (std::floor(176.f / 12.f) * 12.f - 126.f) },
    { "OSC1", "Vol", kMidiAssign_none, kMidiController_Continuous7bit, 50.f, 127, 50.f },
};

} // namespace

BOOST_FIXTURE_TEST_SUITE(AudioManMidiLearn, LearnFixture)

BOOST_AUTO_TEST_CASE(learning_writes_the_assignment_at_the_timer_tick)
{
    product.setMarkedIndex(vol);
    const int32_t generation = MidiAssignMap::getMidiAssignMapGeneration();
    product.midiInput().handleMidiLearn(0, 74, 64, 0);
    BOOST_REQUIRE_EQUAL(product.map()->getMidiAssignCount(), 1);
    const MidiAssignEntry& entry = product.map()->getEntries()[0];
    BOOST_CHECK_EQUAL(entry.mChannel, 1);
    BOOST_CHECK_EQUAL(entry.mController, 74);
    BOOST_CHECK_EQUAL(entry.mParameter, vol);
    BOOST_CHECK_EQUAL(entry.mMode, kMidiAssign_normal);
    BOOST_CHECK_EQUAL(entry.mType, kMidiController_Continuous7bit);
    BOOST_CHECK_EQUAL(entry.mLoaded, 0);
    BOOST_CHECK_EQUAL(product.midiInput().getNumMarkedIndices(), 0);
    // The MIDI thread wrote nothing.
    BOOST_CHECK(product.midiInput().isMidiAssignWritePending());
    BOOST_CHECK_EQUAL(MidiAssignMap::getMidiAssignMapGeneration(), generation);

    BOOST_REQUIRE(KT_TimerService::get().tick(product.getTimerID()));
    BOOST_CHECK(!product.midiInput().isMidiAssignWritePending());
    BOOST_CHECK_EQUAL(MidiAssignMap::getMidiAssignMapGeneration(), generation + 1);
    BOOST_CHECK(assignFile().find("1:74=OSC1:Vol") != std::string::npos);
}

BOOST_AUTO_TEST_CASE(a_controller_is_learned_once_per_parameter)
{
    ZarnTest::LogCapture log;
    product.setMarkedIndex(vol);
    product.midiInput().handleMidiLearn(0, 74, 64, 0);
    product.setMarkedIndex(vol);
    product.midiInput().handleMidiLearn(0, 74, 64, 0);
    BOOST_CHECK_EQUAL(product.map()->getMidiAssignCount(), 1);
    KT_RTLog::drain(); // what the timer does with the MIDI thread's lines
    BOOST_CHECK(log.contains("MIDI assign not added because controller is already used"));
    product.setMarkedIndex(cut);
    product.midiInput().handleMidiLearn(0, 74, 64, 0);
    BOOST_CHECK_EQUAL(product.map()->getMidiAssignCount(), 2);
}

BOOST_AUTO_TEST_CASE(learning_mode_none_learns_nothing_but_consumes_the_mark)
{
    product.set("PCore", "MidiL", 0.f);
    product.setMarkedIndex(vol);
    product.midiInput().handleMidiLearn(0, 74, 64, 0);
    BOOST_CHECK_EQUAL(product.map()->getMidiAssignCount(), 0);
    BOOST_CHECK_EQUAL(product.midiInput().getNumMarkedIndices(), 0);
    BOOST_CHECK(product.midiInput().isMidiAssignWritePending());
}

BOOST_DATA_TEST_CASE_F(LearnFixture, a_partner_controller_within_10_ms_makes_a_14_bit_pair,
    boost::unit_test::data::make(kPairCases), c)
{
    ZarnTest::LogCapture log;
    product.setMarkedIndex(vol);
    product.midiInput().handleMidiLearn(0, 7, 0, 0);
    BOOST_REQUIRE_GE(product.midiInput().getLastLearnTime(), 0.f);
    io->mSubBlockCounter += uint64_t(c.subBlocks);
    product.midiInput().handleMidiLearn(c.partnerChannel, 39, 10, c.offset);
    BOOST_REQUIRE_EQUAL(product.map()->getMidiAssignCount(), 1);
    BOOST_CHECK_EQUAL(product.map()->getEntries()[0].mType,
        c.paired ? kMidiController_Continuous14bit : kMidiController_Continuous7bit);
    KT_RTLog::drain();
    BOOST_CHECK_EQUAL(log.contains("14 bit midi cc detected!"), c.paired);
    if (c.partnerChannel == 0) {
        BOOST_CHECK_EQUAL(product.midiInput().getLastLearnTime(), -1.f);
        BOOST_CHECK_EQUAL(
            log.contains("stop waiting for 14 bit cc. time passed since last learn"), !c.paired);
    } else
        BOOST_CHECK_GE(product.midiInput().getLastLearnTime(), 0.f);
}

BOOST_AUTO_TEST_CASE(a_14_bit_pair_sets_coarse_and_fine_parts)
{
    product.setMarkedIndex(vol);
    product.midiInput().handleMidiLearn(0, 7, 0, 0);
    product.midiInput().handleMidiLearn(0, 39, 10, 10);
    BOOST_REQUIRE_EQUAL(product.map()->getEntries()[0].mType, kMidiController_Continuous14bit);
    BOOST_CHECK_CLOSE(product.value("OSC1", "Vol"), 10.f * 100.f / 16128.f, 1e-3);
    product.midiInput().handleMidiLearn(0, 7, 64, 0);
    BOOST_CHECK_CLOSE(product.value("OSC1", "Vol"), (64.f * 128.f + 10.f) * 100.f / 16128.f, 1e-3);
    product.midiInput().handleMidiLearn(0, 39, 20, 0);
    BOOST_CHECK_CLOSE(product.value("OSC1", "Vol"), (64.f * 128.f + 20.f) * 100.f / 16128.f, 1e-3);
}

BOOST_DATA_TEST_CASE_F(LearnFixture, assignment_modes_move_their_parameter,
    boost::unit_test::data::make(kModeCases), c)
{
    product.set(c.module, c.name, c.start);
    BOOST_REQUIRE_EQUAL(product.value(c.module, c.name), c.start);
    add(20, product.index(c.module, c.name), c.mode, c.type);
    product.midiInput().handleMidiLearn(3, 20, c.value, 0);
    BOOST_CHECK_CLOSE(product.value(c.module, c.name), c.expected, 1e-4);
}

BOOST_AUTO_TEST_CASE(an_encoder_on_a_small_range_needs_ten_steps)
{
    add(20, product.index("OSC1", "Shp"), kMidiAssign_normal, kMidiController_Encoder127);
    for (int32_t k = 0; k < 9; ++k)
        product.midiInput().handleMidiLearn(0, 20, 1, 0);
    BOOST_CHECK_EQUAL(product.value("OSC1", "Shp"), 0.f);
    product.midiInput().handleMidiLearn(0, 20, 1, 0);
    BOOST_CHECK_EQUAL(product.value("OSC1", "Shp"), 1.f);
}

BOOST_AUTO_TEST_CASE(an_entry_of_another_channel_does_not_act)
{
    add(20, vol, kMidiAssign_normal, kMidiController_Continuous7bit, 5);
    product.midiInput().handleMidiLearn(3, 20, 127, 0);
    BOOST_CHECK_EQUAL(product.value("OSC1", "Vol"), 50.f);
    product.midiInput().handleMidiLearn(4, 20, 127, 0);
    BOOST_CHECK_EQUAL(product.value("OSC1", "Vol"), 100.f);
}

BOOST_AUTO_TEST_CASE(selected_modes_move_the_last_touched_parameter)
{
    add(21, vol, kMidiAssign_normal, kMidiController_Continuous7bit);
    add(22, -1, kMidiAssign_selected, kMidiController_Encoder127);
    add(23, -1, kMidiAssign_fineSelected, kMidiController_Encoder127);
    product.midiInput().handleMidiLearn(0, 21, 64, 0);
    const float touched = product.value("OSC1", "Vol");
    BOOST_CHECK_EQUAL(product.midiInput().getLastTouched(), vol);
    product.midiInput().handleMidiLearn(0, 22, 1, 0);
    BOOST_CHECK_CLOSE(product.value("OSC1", "Vol"), touched + 1.f, 1e-4);
    product.midiInput().handleMidiLearn(0, 23, 1, 0);
    BOOST_CHECK_CLOSE(product.value("OSC1", "Vol"), touched + 1.01f, 1e-4);
}

BOOST_AUTO_TEST_CASE(page_controllers_navigate_the_editor_pages)
{
    BOOST_REQUIRE_EQUAL(product.map()->getPageCount(), 2);
    add(40, -1, kMidiAssign_pageRight, kMidiController_Continuous7bit);
    add(41, -1, kMidiAssign_pageLeft, kMidiController_Continuous7bit);
    add(42, -1, kMidiAssign_pageDown, kMidiController_Continuous7bit);
    add(43, -1, kMidiAssign_page, kMidiController_Continuous7bit);
    product.parameterAccess().setCurrentPage(1);
    ZarnTest::LogCapture log;
    product.midiInput().handleMidiLearn(0, 40, 127, 0);
    BOOST_CHECK_EQUAL(product.parameterAccess().getCurrentPage(), 2);
    KT_RTLog::drain();
    BOOST_CHECK(log.contains("we are at page 'Main' going RIGHT to 2"));
    product.midiInput().handleMidiLearn(0, 41, 0, 0);
    BOOST_CHECK_EQUAL(product.parameterAccess().getCurrentPage(), 2);
    product.midiInput().handleMidiLearn(0, 41, 1, 0);
    BOOST_CHECK_EQUAL(product.parameterAccess().getCurrentPage(), 1);
    KT_RTLog::drain();
    BOOST_CHECK(log.contains("we are at page 'Second' going LEFT to 1"));
    product.midiInput().handleMidiLearn(0, 43, 127, 0);
    BOOST_CHECK_EQUAL(product.parameterAccess().getCurrentPage(), 1);
    // Without a neighbour, or without a record for the page, page 1.
    product.parameterAccess().setCurrentPage(2);
    product.midiInput().handleMidiLearn(0, 42, 127, 0);
    BOOST_CHECK_EQUAL(product.parameterAccess().getCurrentPage(), 1);
    product.parameterAccess().setCurrentPage(5);
    product.midiInput().handleMidiLearn(0, 40, 127, 0);
    BOOST_CHECK_EQUAL(product.parameterAccess().getCurrentPage(), 1);
    KT_RTLog::drain();
    BOOST_CHECK(log.contains("can't find page 5"));
}

BOOST_AUTO_TEST_CASE(entries_of_a_page_act_on_it_or_show_it)
{
    add(44, vol, kMidiAssign_normal, kMidiController_Continuous7bit, 0, 2, 1);
    add(45, cut, kMidiAssign_normal, kMidiController_Continuous7bit, 0, 2, 0);
    product.parameterAccess().setCurrentPage(1);
    ZarnTest::LogCapture log;
    product.midiInput().handleMidiLearn(0, 44, 127, 0);
    BOOST_CHECK_EQUAL(product.value("OSC1", "Vol"), 50.f);
    KT_RTLog::drain();
    BOOST_CHECK(log.contains("if page 2 selected - it is 1"));
    product.hostCalls.clear();
    product.midiInput().handleMidiLearn(0, 45, 0, 0);
    BOOST_CHECK_EQUAL(product.parameterAccess().getCurrentPage(), 2);
    BOOST_CHECK_EQUAL(product.value("VCF1", "Cut"), 0.f);
    BOOST_CHECK((std::find(product.hostCalls.begin(), product.hostCalls.end(), std::make_pair(0, 2))
        != product.hostCalls.end()));
    BOOST_CHECK(
        (std::find(product.hostCalls.begin(), product.hostCalls.end(), std::make_pair(1, cut))
            != product.hostCalls.end()));
    product.midiInput().handleMidiLearn(0, 44, 127, 0);
    BOOST_CHECK_EQUAL(product.value("OSC1", "Vol"), 100.f);
}

BOOST_AUTO_TEST_CASE(fixed_controllers_send_their_events_and_are_never_learned)
{
    struct Expected {
        int32_t type;
        float field1;
        float field2;
    };
    const auto check = [&](int32_t controller, int32_t value, std::vector<Expected> expected) {
        BOOST_TEST_CONTEXT("controller " << controller)
        {
            product.setMarkedIndex(vol);
            product.midiInput().handleMidiLearn(2, controller, value, 7);
            const std::vector<KT_MidiEvent> events = takeEvents(product);
            BOOST_REQUIRE_EQUAL(events.size(), expected.size());
            for (size_t i = 0; i < events.size(); ++i) {
                BOOST_CHECK_EQUAL(events[i].type, expected[i].type);
                BOOST_CHECK_EQUAL(events[i].id, 2);
                BOOST_CHECK_EQUAL(events[i].field1, expected[i].field1);
                BOOST_CHECK_EQUAL(events[i].field2, expected[i].field2);
                BOOST_CHECK_EQUAL(events[i].timestamp, 7u);
            }
        }
    };
    check(0, 3, {});
    BOOST_CHECK_EQUAL(product.midiInput().getBankSelect(), 3);
    check(64, 100, { { 8, 64.f, 100.f } });
    check(123, 0, { { 6, 123.f, 0.f } });
    // Neither learned nor consumed the marks.
    BOOST_CHECK_EQUAL(product.map()->getMidiAssignCount(), 0);
    BOOST_CHECK_EQUAL(product.midiInput().getNumMarkedIndices(), 1);
    product.midiInput().clearMarkedIndices();
    const auto checkPlain = [&](int32_t controller, std::vector<Expected> expected) {
        product.midiInput().handleMidiLearn(2, controller, 127, 7);
        const std::vector<KT_MidiEvent> events = takeEvents(product);
        BOOST_REQUIRE_EQUAL(events.size(), expected.size());
        for (size_t i = 0; i < events.size(); ++i) {
            BOOST_CHECK_EQUAL(events[i].type, expected[i].type);
            BOOST_CHECK_EQUAL(events[i].field1, expected[i].field1);
            BOOST_CHECK_EQUAL(events[i].field2, expected[i].field2);
        }
    };
    checkPlain(1, { { 3, 1.f, 1.f }, { 1, 1.f, 1.f } });
    checkPlain(2, { { 16, 2.f, 1.f }, { 1, 2.f, 1.f } });
    checkPlain(11, { { 17, 11.f, 1.f }, { 1, 11.f, 1.f } });
    checkPlain(74, { { 1, 74.f, 1.f } });
}

BOOST_AUTO_TEST_CASE(deleting_assignments_rewrites_the_file)
{
    add(20, vol, kMidiAssign_normal, kMidiController_Continuous7bit);
    add(21, cut, kMidiAssign_normal, kMidiController_Continuous7bit);
    add(22, vol, kMidiAssign_fine, kMidiController_Continuous7bit);
    const int32_t generation = MidiAssignMap::getMidiAssignMapGeneration();
    product.deleteMidiAssignsOfParameter(vol);
    BOOST_CHECK_EQUAL(product.map()->getMidiAssignCount(), 1);
    BOOST_CHECK_EQUAL(MidiAssignMap::getMidiAssignMapGeneration(), generation + 1);
    BOOST_CHECK(assignFile().find("VCF1:Cut") != std::string::npos);
    product.deleteAllMidiAssigns();
    BOOST_CHECK_EQUAL(product.map()->getMidiAssignCount(), 0);
    BOOST_CHECK_EQUAL(MidiAssignMap::getMidiAssignMapGeneration(), generation + 2);
    BOOST_CHECK(assignFile().find("VCF1:Cut") == std::string::npos);
}

BOOST_AUTO_TEST_SUITE_END()

namespace {

/** A product with a modulation-source selector whose menu maps every learned value to 3. */
class MenuLearnProduct : public Product {
public:
    MenuLearnProduct()
        : Product(MidiTest::kLearnID, "LearnTest")
    {
    }
    void createModules() override
    {
        Product::createModules();
        auto* sources = new ZarnTest::TestModule(this, "MOD1: Sources", 4, 8);
        // The table build gives a source selector the range of the modulation sources.
        sources->addParameter(ParameterInfo("Src", "Source", KT_PARAM_DISCRETE, 0, 0, 0, "")
                                  .setFlags(KT_PF_ModSource),
            0);
        addModule(sources);
    }
    float mapOntoModulationMenu(float value, float maximum) override
    {
        menuCalls.emplace_back(value, maximum);
        return 3.f;
    }
    std::vector<std::pair<float, float>> menuCalls;
};

} // namespace

BOOST_FIXTURE_TEST_SUITE(AudioManMidiLearnMenu, MidiTest::Fixture)

BOOST_AUTO_TEST_CASE(a_learned_source_selector_goes_through_the_products_menu)
{
    MenuLearnProduct product;
    product.engage();
    MidiAssignMap& map = *product.map();
    map.setNumberOfMIDIassigns(0);
    const int32_t source = product.index("MOD1", "Src");
    const int32_t vol = product.index("OSC1", "Vol");
    BOOST_REQUIRE_GE(source, 0);
    const float maximum = product.getParameterInfo(source, false)->maxValue;
    BOOST_REQUIRE_GE(maximum, 3.f);
    {
        std::lock_guard<MidiAssignMap> guard(map);
        for (const std::pair<int32_t, int32_t>& assign :
            { std::make_pair(30, source), std::make_pair(31, vol) }) {
            MidiAssignEntry entry {};
            entry.mController = uint8_t(assign.first);
            entry.mParameter = assign.second;
            entry.mMode = kMidiAssign_normal;
            entry.mType = kMidiController_Continuous7bit;
            entry.mLoaded = 1;
            BOOST_REQUIRE(map.add(entry));
        }
    }
    product.midiInput().handleMidiLearn(0, 30, 64, 0);
    BOOST_CHECK_EQUAL(product.value("MOD1", "Src"), 3.f);
    BOOST_REQUIRE_EQUAL(product.menuCalls.size(), 1u);
    BOOST_CHECK_CLOSE(product.menuCalls[0].first, 64.f * 128.f * maximum / 16128.f, 1e-4);
    BOOST_CHECK_EQUAL(product.menuCalls[0].second, maximum);
    // Other parameters keep the controller's value.
    product.midiInput().handleMidiLearn(0, 31, 127, 0);
    BOOST_CHECK_EQUAL(product.value("OSC1", "Vol"), 100.f);
    BOOST_CHECK_EQUAL(product.menuCalls.size(), 1u);
}

BOOST_AUTO_TEST_SUITE_END()
