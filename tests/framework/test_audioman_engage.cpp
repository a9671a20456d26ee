// The audio manager's construction, plug-in definitions, instance records, engage, the 50 ms
// timer and destruction.

#include "KT_Files/KT_Filesystem.h"
#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/AudioMan/KT_InstanceRecs.h"
#include "KantilFrame/AudioMan/KT_RenderEntry.h"
#include "KantilFrame/Objects/KT_InterCom.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "KantilFrame/Parameters/KT_PresetText.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/AudioMan/KT_StopWatch.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "tests/framework/EngageTestProduct.h"
#include "tests/framework/LockHolder.h"
#include "tests/support/ProcessThreads.h"
#include "tests/support/RealTimeProbe.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

using EngageTest::kEffectID;
using EngageTest::kProductID;
using EngageTest::TestProduct;
using ZarnTest::LockHolder;

namespace {

/** No background ticks (the tests tick by hand) and no records left by earlier tests. */
struct EngageFixture {
    EngageFixture()
    {
        KT_TimerService::get().setBackgroundThreadAllowed(false);
        KT_InstanceRecs::releaseUnusedForTesting();
    }
    ~EngageFixture() { KT_InstanceRecs::releaseUnusedForTesting(); }
};

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size()
        && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::vector<std::string> childNames(KT_Tree* parent)
{
    std::vector<std::string> names;
    for (KT_Tree* node = parent->getFirstChild(); node != nullptr; node = node->getNextSibling())
        names.push_back(node->getName());
    return names;
}

} // namespace

BOOST_FIXTURE_TEST_SUITE(AudioManPluginDefinitions, EngageFixture)

BOOST_AUTO_TEST_CASE(the_product_row_is_found_by_id_and_by_name)
{
    const KT_PluginDefinition* row = getPlugDefFromID(KT_fourCC("ZaRn"));
    BOOST_REQUIRE(row != nullptr);
    BOOST_CHECK_EQUAL(row->name, "Zarn");
    BOOST_CHECK_EQUAL(row->vendor, "k-vz");
    BOOST_CHECK_EQUAL(row->kind, 2);
    BOOST_CHECK_EQUAL(row->numInputs, 0);
    BOOST_CHECK_EQUAL(row->numChannels, 2);
    BOOST_CHECK_EQUAL(row->numMidiInputs, 1);
    BOOST_CHECK_EQUAL(row->editorWidth, 1200);
    BOOST_CHECK_EQUAL(row->editorHeight, 670);
    // Little-endian memory holds the code back to front.
    char bytes[5] {};
    std::memcpy(bytes, &row->pluginID, 4);
    BOOST_CHECK_EQUAL(std::string(bytes), "nRaZ");
    std::memcpy(bytes, &row->makerCode, 4);
    BOOST_CHECK_EQUAL(std::string(bytes), "XfVQ");
    BOOST_CHECK(findPluginDefinitionByName("Zarn") == row);
    BOOST_CHECK(findPluginDefinitionByName("zarn") == nullptr);
    BOOST_CHECK(getPlugDefFromID(KT_fourCC("None")) == nullptr);
    BOOST_CHECK(getPlugDefFromID(0) == nullptr);
    BOOST_CHECK(!KT_addPluginDefinition(*row)); // an ID is listed once
}

BOOST_AUTO_TEST_CASE(set_plugin_id_copies_the_channel_counts)
{
    TestProduct fx(kEffectID, "EngageFx");
    BOOST_CHECK_EQUAL(fx.getPluginID(), int32_t(kEffectID));
    BOOST_CHECK_EQUAL(fx.getPluginInfo()->numInputs, 2);
    BOOST_CHECK_EQUAL(fx.getPluginInfo()->numOutputs, 8);
    BOOST_CHECK_EQUAL(fx.getPluginInfo()->numMidiInputs, 0);
    BOOST_CHECK_EQUAL(fx.getPluginInfo()->latency, 16);
    BOOST_CHECK_EQUAL(fx.getPluginInfo()->vendor, "k-vz");
    BOOST_CHECK_EQUAL(fx.getPluginInfo()->productName, "EngageFx");
}

BOOST_AUTO_TEST_CASE(an_unknown_id_fails_the_definition_assertion)
{
    KT_AudioMan audioMan(nullptr, 10, 0);
    ZarnTest::LogCapture log;
    BOOST_CHECK_EXCEPTION(audioMan.setPluginID(int32_t(KT_fourCC("Nope"))), const char*,
        [](const char* m) { return endsWith(m, ": \"def != NULL\""); });
    BOOST_CHECK(log.contains("ALERT! No plug-in definition for Plug-In ID 4E6F7065"));
    BOOST_CHECK_EQUAL(audioMan.getInstanceCount(), 0);
    BOOST_CHECK(audioMan.getInstanceRecord() == nullptr);
}

BOOST_AUTO_TEST_CASE(construction_defaults)
{
    ZarnTest::LogCapture log;
    KT_AudioMan audioMan(nullptr, 10, 0);
    BOOST_CHECK(log.contains("Win64"));
    BOOST_CHECK_EQUAL(audioMan.getPluginID(), -1);
    BOOST_CHECK_EQUAL(audioMan.getPluginInfo()->className, "KT_Plugin");
    BOOST_CHECK_EQUAL(audioMan.getPluginInfo()->componentName, "KT_PluginComponent");
    BOOST_CHECK_EQUAL(audioMan.getPluginInfo()->productName, "KT_Plugin");
    BOOST_CHECK_EQUAL(audioMan.getPluginInfo()->numInputs, 1);
    BOOST_CHECK_EQUAL(audioMan.getPluginInfo()->numOutputs, 2);
    BOOST_CHECK_EQUAL(audioMan.getHostName(), "unknown");
    BOOST_CHECK_EQUAL(audioMan.getPluginAPI(), "unknown");
    BOOST_CHECK(audioMan.getFilesystem() == nullptr);
    BOOST_CHECK(audioMan.getIORecord() == nullptr);
    BOOST_CHECK_EQUAL(audioMan.getEngageState(), 0);
}

BOOST_AUTO_TEST_CASE(the_product_gets_its_file_system)
{
    TestProduct product;
    std::shared_ptr<KT_Filesystem> fs = product.getFilesystem();
    BOOST_REQUIRE(fs != nullptr);
    BOOST_CHECK(fs->isDirectory("/support"));
    BOOST_CHECK(fs->isDirectory("/patches"));
    BOOST_CHECK(fs->exists("/data"));
}

BOOST_DATA_TEST_CASE(cubase_and_nuendo_report_latency_late,
    boost::unit_test::data::make({ "Nuendo 8", "Cubase 12", "Cubasis", "cubase", "Live", "Cub" })
        ^ boost::unit_test::data::make({ 3, 3, 3, 0, 0, 0 }),
    host, mode)
{
    KT_AudioMan audioMan(nullptr, 10, 0);
    ZarnTest::LogCapture log;
    audioMan.setHostName(host);
    BOOST_CHECK_EQUAL(audioMan.renderEntry().getLatencyReportMode(), mode);
    BOOST_CHECK_EQUAL(log.contains("Cubase/Nuendo safe reporting activated"), mode == 3);
    BOOST_CHECK(log.contains(std::string("HOST '") + host + "'"));
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_FIXTURE_TEST_SUITE(AudioManInstanceRecords, EngageFixture)

BOOST_AUTO_TEST_CASE(records_count_live_instances)
{
    auto first = std::make_unique<TestProduct>();
    BOOST_CHECK_EQUAL(first->getInstanceCount(), 1);
    const int32_t index = KT_InstanceRecs::find(kProductID);
    BOOST_REQUIRE(index >= 0);
    BOOST_CHECK(first->getInstanceRecord() == KT_InstanceRecs::getRecord(index));
    {
        TestProduct second;
        BOOST_CHECK_EQUAL(first->getInstanceCount(), 2);
        BOOST_CHECK(second.getInstanceRecord() == first->getInstanceRecord());
        TestProduct other(kEffectID, "EngageFx");
        BOOST_CHECK(other.getInstanceRecord() != first->getInstanceRecord());
        BOOST_CHECK_EQUAL(other.getInstanceCount(), 1);
    }
    BOOST_CHECK_EQUAL(first->getInstanceCount(), 1);
    first.reset();
    BOOST_CHECK_EQUAL(KT_InstanceRecs::getInstanceCount(kProductID), 0);
    // The record keeps its ID for the next instance.
    BOOST_CHECK_EQUAL(KT_InstanceRecs::find(kProductID), index);
    BOOST_CHECK_EQUAL(KT_InstanceRecs::unregisterInstance(kProductID), 0);
}

BOOST_AUTO_TEST_CASE(a_33rd_plugin_id_gets_no_record)
{
    std::vector<uint32_t> taken;
    for (uint32_t id = 0x7F000001; int32_t(taken.size()) < KT_InstanceRecs::kNumRecords; ++id) {
        if (KT_InstanceRecs::registerInstance(id) < 0)
            break;
        taken.push_back(id);
    }
    BOOST_REQUIRE(!taken.empty());
    for (int32_t i = 0; i < KT_InstanceRecs::kNumRecords; ++i)
        BOOST_CHECK(KT_InstanceRecs::getRecord(i)->pluginID != 0);
    BOOST_CHECK(KT_InstanceRecs::getRecord(KT_InstanceRecs::kNumRecords) == nullptr);
    BOOST_CHECK(KT_InstanceRecs::getRecord(-1) == nullptr);

    {
        ZarnTest::LogCapture log;
        TestProduct product;
        BOOST_CHECK(log.contains("ALERT! No free instance record for Plug-In ID 4B744567"));
        BOOST_CHECK(product.getInstanceRecord() == nullptr);
        BOOST_CHECK_EQUAL(product.getInstanceCount(), 0);
        // It still engages and runs on defaults.
        product.engage();
        BOOST_CHECK_EQUAL(product.getEngageState(), 2);
    }
    for (uint32_t id : taken)
        BOOST_CHECK_EQUAL(KT_InstanceRecs::unregisterInstance(id), 0);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_FIXTURE_TEST_SUITE(AudioManEngage, EngageFixture)

BOOST_AUTO_TEST_CASE(engage_builds_the_tree_in_order)
{
    TestProduct product;
    product.engage();
    BOOST_CHECK_EQUAL(product.getEngageState(), 2);
    KT_AudioObject* root = product.getRoot();
    BOOST_REQUIRE(root != nullptr);
    BOOST_CHECK_EQUAL(root->getName(), "main: Main Output");
    BOOST_CHECK((childNames(root)
        == std::vector<std::string> { "PCore: Core", "OSC1: Oscillator", "VCF1: Filter" }));
    KT_ParaMan* paraMan = product.getParaMan();
    BOOST_REQUIRE(paraMan != nullptr);
    BOOST_CHECK(product.getParaManLoader() == paraMan);
    BOOST_CHECK(root->getFirstChild() == paraMan);
    BOOST_CHECK((childNames(paraMan) == std::vector<std::string> { "iCom" }));
    BOOST_CHECK(product.getInterCom() == paraMan->getFirstChild());

    // Numbered in the order the modules joined the object host.
    BOOST_CHECK_EQUAL(root->mModuleID, 0);
    BOOST_CHECK_EQUAL(paraMan->mModuleID, 1);
    BOOST_CHECK_EQUAL(product.getInterCom()->mModuleID, 2);
    BOOST_CHECK_EQUAL(product.osc->mModuleID, 3);
    BOOST_CHECK_EQUAL(product.vcf->mModuleID, 4);
    KT_RenderIO* io = product.getIORecord();
    BOOST_REQUIRE(io != nullptr);
    BOOST_REQUIRE_EQUAL(io->mNumObjects, 5);
    const std::vector<KT_AudioObject*> modules { root, paraMan, product.osc, product.vcf };
    for (KT_AudioObject* module : modules)
        BOOST_CHECK(io->mObjects[module->mModuleID] == module);
    BOOST_CHECK_EQUAL(product.getNumModules(), 5);
    BOOST_CHECK(product.findModuleInfo("VCF1") != nullptr);

    // Chains: the manager heads the MIDI chain; the root and VCF1 are members.
    BOOST_CHECK(product.mMidiChainNext == root);
    BOOST_CHECK(io->mMidiChainHead == root);
    BOOST_CHECK(root->mMidiChainNext == product.vcf);
    BOOST_CHECK(io->mTriggerChainHead == product.vcf);

    // One circuit (the root), entered in the circuit table.
    BOOST_CHECK_EQUAL(io->mNumCircuits, 1);
    BOOST_CHECK_EQUAL(io->mCircuitObject[0], root->mModuleID);
    BOOST_CHECK_EQUAL(io->mNumModSources, product.getNumModSources());

    // Hooks in their order; the first instance builds the MIDI programs.
    BOOST_CHECK((product.steps
        == std::vector<std::string> { "createModules", "setupAutoTagging", "loadPreferences",
            "createMidiPrograms", "loadDefaultPatch" }));
    BOOST_CHECK_EQUAL(product.osc->setupCalls, 1);
    BOOST_CHECK_EQUAL(product.osc->resetCalls, 1);
    BOOST_REQUIRE(product.getStopWatch() != nullptr);
    BOOST_CHECK_EQUAL(product.getStopWatch()->getName(), "watch: watch");
    BOOST_CHECK(product.getTimerID() != 0);
    BOOST_CHECK(KT_TimerService::get().hasTimer(product.getTimerID()));
    BOOST_CHECK(product.getPluginInfo()->mHasControlAB);
}

BOOST_AUTO_TEST_CASE(the_stand_alone_module_joins_below_the_parameter_manager)
{
    static const int table = 7;
    TestProduct product;
    product.setStandAloneParameterTable(&table);
    product.engage();
    BOOST_CHECK((childNames(product.getParaMan())
        == std::vector<std::string> { "iCom", "StdAlne: StandAloneParams" }));
}

BOOST_AUTO_TEST_CASE(a_definition_with_flags_has_no_control_ab)
{
    TestProduct fx(kEffectID, "EngageFx");
    fx.engage();
    BOOST_CHECK(!fx.getPluginInfo()->mHasControlAB);
}

BOOST_AUTO_TEST_CASE(the_render_record_after_engage)
{
    // The default name applies no preferences, so the record keeps the engage values.
    TestProduct product(kProductID, "KT_Plugin");
    KT_RenderIO* io = nullptr;
    product.engage();
    io = product.getIORecord();
    BOOST_REQUIRE(io != nullptr);
    BOOST_CHECK_EQUAL(io->mTempo, 120.0);
    BOOST_CHECK_EQUAL(io->mQuartersPerBar, 4.f);
    BOOST_CHECK_EQUAL(io->mQuarter, 0.0);
    BOOST_CHECK_EQUAL(io->mLastHostQuarter, 0.0);
    BOOST_CHECK_EQUAL(io->mBarStart, 0.0);
    BOOST_CHECK_EQUAL(io->mControllerSmoothing, 2);
    BOOST_CHECK_EQUAL(io->mDenormalMode, 3);
    BOOST_CHECK_EQUAL(io->mVersion, 0x010403);
    BOOST_CHECK_EQUAL(io->mNumBuses, 10);
    BOOST_CHECK_EQUAL(io->mNumModBuffers, product.getNumModBuffers());
    for (int32_t k = 0; k < 16; ++k) {
        BOOST_CHECK(io->mOutputs[k] == nullptr);
        BOOST_CHECK(io->mInputs[k] == nullptr);
        BOOST_CHECK(io->mSideChains[k] == nullptr);
    }
    BOOST_CHECK(io->mParameterValues != nullptr);
}

BOOST_AUTO_TEST_CASE(the_audio_preferences_take_effect_at_engage)
{
    // A product without a preferences file runs on the defaults: "LIGHT" smoothing (option 4)
    // and the base-latency buffer on (option 1).
    TestProduct product;
    product.engage();
    BOOST_CHECK_EQUAL(product.getIORecord()->mControllerSmoothing, 1);
    BOOST_CHECK_EQUAL(product.getOption(4), 1);
    BOOST_CHECK_EQUAL(product.getOption(1), 1);
    BOOST_CHECK(product.getInstanceRecord()->preferences != nullptr);
    BOOST_CHECK(
        product.services().getAudioPreferences() == product.getInstanceRecord()->preferences.get());
}

BOOST_DATA_TEST_CASE(the_block_size_formula,
    boost::unit_test::data::make({ 1, 5, 64, 3 }) ^ boost::unit_test::data::make({ 2, 2, 8, 0 })
        ^ boost::unit_test::data::make({ 10, 0, 4, 1 })
        ^ boost::unit_test::data::make({ 0, 4, 16, 2 })
        ^ boost::unit_test::data::make({ 1, 2, 3, 0 }),
    m, n, a, b, c)
{
    const int64_t words = 64 * a + 704 * n + 17 * m + 16 * b + 2 * b * c + 3 * c;
    BOOST_CHECK_EQUAL(KT_AudioMan::computeBlockSize(m, n, a, b, c, 160, 48),
        int64_t(sizeof(KT_RenderIO)) + 4 * words + 160 + 48 + 256);
}

BOOST_AUTO_TEST_CASE(the_engage_block_holds_the_regions_in_order)
{
    TestProduct product;
    product.engage();
    KT_RenderIO* io = product.getIORecord();
    KT_AudioObject* root = product.getRoot();
    const int32_t m = io->mNumModBuffers;
    const int32_t n = product.getPluginInfo()->numOutputs;
    const int32_t a = io->mNumBuses;
    const int32_t c = io->mNumCircuits;
    const int64_t shared = root->sumSharedMemorySize();
    const int64_t voice = root->sumVoiceMemorySize();
    BOOST_CHECK_EQUAL(
        product.getBlockSize(), KT_AudioMan::computeBlockSize(m, n, a, 0, c, shared, voice));

    auto at = [](const void* p) { return reinterpret_cast<uintptr_t>(p); };
    BOOST_CHECK_EQUAL(at(io) % 16, 0u);
    BOOST_CHECK_EQUAL(at(io->mModRows) % 16, 0u);
    BOOST_CHECK(at(io->mModRows) >= at(io) + sizeof(KT_RenderIO));
    BOOST_CHECK_EQUAL(at(product.getStagingRows()), at(io->mModRows) + size_t(m) * 64);
    BOOST_CHECK_EQUAL(at(io->mAudioRows), at(product.getStagingRows()) + size_t(n) * 192 * 4);
    BOOST_CHECK_EQUAL(at(io->mOutputRows), at(io->mAudioRows) + size_t(n + a) * 256);
    BOOST_CHECK_EQUAL(at(io->mCircuitObject), at(io->mOutputRows) + size_t(n) * 1024);
    BOOST_CHECK_EQUAL(at(io->mModValues), at(io->mCircuitSlotsB));
    BOOST_CHECK(at(io->mCircuitSlotCountB) > at(io->mCircuitSlotCountA));
    // The modules' state memory follows, inside the block.
    const uintptr_t end = at(io) + size_t(product.getBlockSize());
    BOOST_CHECK(at(root->mSharedMemory) >= at(io->mModValues) + size_t(m) * 4);
    BOOST_CHECK_EQUAL(at(root->mSharedMemory) % 16, 0u);
    BOOST_CHECK(at(product.vcf->mSharedMemory) + 24 <= end);
    BOOST_CHECK(at(product.vcf->mVoiceMemory) + 8 <= end);
    BOOST_CHECK_EQUAL(at(root->mVoiceMemory), at(root->mSharedMemory) + size_t(shared));
}

BOOST_AUTO_TEST_CASE(the_parameter_table_is_built)
{
    TestProduct product;
    product.engage();
    KT_ParaMan* paraMan = product.getParaMan();
    BOOST_REQUIRE(paraMan->getInfos() != nullptr);
    BOOST_CHECK(product.getNumAllParameters() > 5);
    // The manager's own parameters are there, under its module ID.
    ParameterInfo* page = product.findParameter("PCore", "PAGE");
    BOOST_REQUIRE(page != nullptr);
    BOOST_CHECK_EQUAL(page->moduleID, paraMan->mModuleID);
    // Global indices follow the tree: root, parameter manager, then OSC1 and VCF1.
    BOOST_CHECK_EQUAL(product.getRoot()->getParameterOffset(), 0);
    BOOST_CHECK(paraMan->getParameterOffset() < product.osc->getParameterOffset());
    BOOST_CHECK_EQUAL(product.vcf->getParameterOffset(), product.osc->getParameterOffset() + 2);
    ParameterInfo* volume = product.findParameter("OSC1", "Vol");
    BOOST_REQUIRE(volume != nullptr);
    BOOST_CHECK(volume == product.getParameterInfo(product.osc->getParameterOffset(), false));
    BOOST_CHECK_EQUAL(volume->moduleID, product.osc->mModuleID);
    BOOST_CHECK_EQUAL(product.getParameterValue(product.vcf->getParameterOffset(), false), 64.f);
    BOOST_CHECK_EQUAL(
        product.findParameterIndex(product.vcf->mModuleID, 0), product.vcf->getParameterOffset());
}

BOOST_AUTO_TEST_CASE(only_the_first_instance_builds_the_shared_parts)
{
    TestProduct first;
    first.engage();
    TestProduct second;
    ZarnTest::LogCapture log;
    second.engage();
    BOOST_CHECK((second.steps
        == std::vector<std::string> {
            "createModules", "setupAutoTagging", "loadPreferences", "loadDefaultPatch" }));
    BOOST_CHECK(log.contains("loadPreferences() - EngageTest"));
    BOOST_CHECK(!log.contains("getMidiAssignPath()"));
    // The second instance takes the table the first one built.
    BOOST_CHECK(!log.contains("NO CParamTable in INSTANCE REC"));
    BOOST_CHECK(!log.contains("publicparams path: "));
}

BOOST_AUTO_TEST_CASE(the_default_name_loads_no_preferences)
{
    TestProduct product(kProductID, "KT_Plugin");
    ZarnTest::LogCapture log;
    product.engage();
    BOOST_CHECK((product.steps
        == std::vector<std::string> { "createModules", "setupAutoTagging", "loadPreferences" }));
    BOOST_CHECK(!log.contains("loadPreferences() -"));
    BOOST_CHECK_EQUAL(product.getEngageState(), 2);
}

BOOST_AUTO_TEST_CASE(a_default_preset_file_is_loaded)
{
    // The effect product's own preset folder, so that the file stays out of the other tests.
    TestProduct product(kEffectID, "EngageFx");
    {
        auto file = product.getFilesystem()->open("/patches/default.vzp", KT_Filesystem::kWrite);
        file->fprintf(64, "%s\n", "/*@Meta*/");
        BOOST_REQUIRE(file->commit());
    }
    ZarnTest::LogCapture log;
    product.engage();
    BOOST_CHECK(log.contains("getMidiAssignPath(): com.k-vz.EngageFx.midiassign.txt"));
    BOOST_CHECK((product.steps
        == std::vector<std::string> { "createModules", "setupAutoTagging", "loadPreferences",
            "createMidiPrograms", "loadDefaultPatch", "loadPreset /patches/default.vzp" }));
}

BOOST_AUTO_TEST_CASE(add_module_refuses_a_second_module_of_a_name)
{
    TestProduct product;
    product.addModule(new ZarnTest::TestModule(&product, "LFO1: LFO"));
    auto* twin = new ZarnTest::TestModule(&product, "LFO1: LFO");
    BOOST_CHECK_EXCEPTION(product.addModule(twin), const char*,
        [](const char* m) { return endsWith(m, ": \"! objectWithSameNameAlreadyExisting\""); });
    delete twin;
    BOOST_CHECK_EQUAL(product.getRoot()->countChildren(), 1);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_FIXTURE_TEST_SUITE(AudioManTimer, EngageFixture)

BOOST_AUTO_TEST_CASE(the_timer_ticks_only_an_engaged_instance)
{
    TestProduct product;
    BOOST_CHECK_EQUAL(product.getTimerID(), 0u);
    BOOST_CHECK(!KT_TimerService::get().tick(product.getTimerID()));
    BOOST_CHECK(!KT_TimerService::get().tick(0x7FFFFFF0u)); // an unknown handle does nothing
    BOOST_CHECK_EQUAL(product.ticks, 0);

    product.engage();
    BOOST_CHECK(KT_TimerService::get().tick(product.getTimerID()));
    BOOST_CHECK_EQUAL(product.ticks, 1);
    BOOST_CHECK(product.lastTickMs >= 0.f);
    KT_AudioMan::timerProcedure(product.getTimerID());
    BOOST_CHECK_EQUAL(product.ticks, 2);

    // A pump at a time past the interval ticks it; one right after its last tick does not.
    const int64_t now = KT_TimerService::nowNs();
    BOOST_CHECK(KT_TimerService::get().pumpAt(now + 60'000'000) >= 1);
    BOOST_CHECK_EQUAL(product.ticks, 3);
    KT_TimerService::get().pumpAt(now + 60'000'000);
    BOOST_CHECK_EQUAL(product.ticks, 3);

    product.shutdown();
    BOOST_CHECK(product.isShutDown());
    BOOST_CHECK(!KT_TimerService::get().tick(product.getTimerID()));
    KT_TimerService::get().pumpAt(now + 10'000'000'000);
    BOOST_CHECK_EQUAL(product.ticks, 3);
}

BOOST_AUTO_TEST_CASE(a_tick_does_its_work_while_another_thread_holds_the_render_lock)
{
    TestProduct product;
    product.engage();
    const uint32_t handle = product.getTimerID();
    product.setOption(1, 0);
    product.renderEntry().setLatencySamples(100);
    {
        // A render (or a state load) under way: the tick neither waits for it nor skips.
        LockHolder holder(product.getRenderLock());
        BOOST_CHECK(KT_TimerService::get().tick(handle));
        BOOST_CHECK_EQUAL(KT_TimerService::get().pumpAt(KT_TimerService::nowNs() + 60'000'000), 1);
        BOOST_CHECK_EQUAL(product.ticks, 2);
        BOOST_CHECK((product.hostCalls == std::vector<std::pair<int32_t, int32_t>> { { 3, 100 } }));
    }
    BOOST_CHECK(KT_TimerService::get().tick(handle));
    BOOST_CHECK_EQUAL(product.ticks, 3);
}

BOOST_AUTO_TEST_CASE(the_watchdog_speaks_once_even_while_the_render_holds_the_lock)
{
    TestProduct product;
    product.engage();
    KT_StopWatch* watch = product.getStopWatch();
    watch->measureAt(0, 64, 44100.0, KT_StopWatch::nowNs() - 3'000'000'000);
    BOOST_REQUIRE(watch->isRunning());
    ZarnTest::LogCapture log;
    {
        LockHolder holder(product.getRenderLock());
        BOOST_CHECK(KT_TimerService::get().tick(product.getTimerID()));
    }
    BOOST_CHECK(log.contains("ALERT: Render longer than 2 sec. Crash?"));
    ZarnTest::LogCapture again;
    BOOST_CHECK(KT_TimerService::get().tick(product.getTimerID()));
    BOOST_CHECK(!again.contains("ALERT: Render longer than 2 sec. Crash?"));
    watch->measureAt(1, 64, 44100.0, KT_StopWatch::nowNs());
}

BOOST_AUTO_TEST_CASE(latency_reports_follow_the_mode)
{
    TestProduct product;
    product.engage();
    const uint32_t handle = product.getTimerID();

    product.setOption(1, 0);
    product.renderEntry().setLatencySamples(100);
    KT_TimerService::get().tick(handle);
    BOOST_CHECK((product.hostCalls == std::vector<std::pair<int32_t, int32_t>> { { 3, 100 } }));
    KT_TimerService::get().tick(handle); // unchanged: nothing more
    BOOST_CHECK_EQUAL(product.hostCalls.size(), 1u);

    product.setOption(1, 1);
    product.renderEntry().setLatencyReportMode(4);
    product.renderEntry().setLatencySamples(32);
    KT_TimerService::get().tick(handle);
    BOOST_CHECK_EQUAL(product.hostCalls.size(), 1u);
    BOOST_CHECK_EQUAL(product.getPluginInfo()->latency, 48);

    // Mode 1: once every 20 ticks.
    product.renderEntry().setLatencyReportMode(1);
    for (int i = 0; i < 20; ++i)
        KT_TimerService::get().tick(handle);
    BOOST_CHECK((product.hostCalls.back() == std::pair<int32_t, int32_t> { 3, 48 }));
    BOOST_CHECK_EQUAL(product.hostCalls.size(), 2u);
}

BOOST_AUTO_TEST_CASE(the_background_thread_ticks_beside_a_held_render_lock_and_stops)
{
    KT_TimerService& service = KT_TimerService::get();
    service.setBackgroundThreadAllowed(true);
    {
        TestProduct product;
        product.engage();
        BOOST_CHECK(service.isBackgroundThreadRunning());
        LockHolder holder(product.getRenderLock());
        // The thread ticks every 50 ms whoever holds the render lock.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (product.ticks.load() < 2 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        BOOST_CHECK(product.ticks.load() >= 2);
        service.setBackgroundThreadAllowed(false);
        BOOST_CHECK(!service.isBackgroundThreadRunning());
        const int ticks = product.ticks.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        BOOST_CHECK_EQUAL(product.ticks.load(), ticks);
    }
    BOOST_CHECK(!service.isBackgroundThreadRunning());
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_FIXTURE_TEST_SUITE(AudioManDestruction, EngageFixture)

BOOST_AUTO_TEST_CASE(destruction_frees_every_tracked_block)
{
    // A first instance makes the process-wide shared objects, which stay.
    {
        TestProduct warmUp;
        warmUp.engage();
    }
    const int32_t timers = KT_TimerService::get().getNumTimers();
    const int32_t before = KT_STD::getMemoryRecordStats().liveEntries;
    {
        TestProduct product;
        product.engage();
        BOOST_CHECK(KT_STD::getMemoryRecordStats().liveEntries > before);
        BOOST_CHECK_EQUAL(KT_TimerService::get().getNumTimers(), timers + 1);
    }
    BOOST_CHECK_EQUAL(KT_STD::getMemoryRecordStats().liveEntries, before);
    BOOST_CHECK_EQUAL(KT_TimerService::get().getNumTimers(), timers);
    BOOST_CHECK_EQUAL(KT_InstanceRecs::getInstanceCount(kProductID), 0);
}

BOOST_AUTO_TEST_CASE(the_last_instance_reports_its_preferences)
{
    auto product = std::make_unique<TestProduct>();
    product->engage();
    ZarnTest::LogCapture log;
    product.reset();
    BOOST_CHECK(log.contains("KT_InstanceRecs[ i ].preferences == NULL: 0"));
}

BOOST_AUTO_TEST_SUITE_END()

// ---- the plain audio manager the view keeps on its own object host ---------------------------

namespace {

/** Every path below the test run's home. */
std::vector<std::string> plainHomeListing()
{
    std::vector<std::string> paths;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(ZarnTest::home(), error), end;
         !error && it != end; it.increment(error))
        paths.push_back(it->path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

/** The ID and live count of every instance record. */
std::vector<std::pair<uint32_t, int32_t>> plainRecordRows()
{
    std::vector<std::pair<uint32_t, int32_t>> rows;
    for (int32_t i = 0; i < KT_InstanceRecs::kNumRecords; ++i) {
        const KT_InstanceRecord* record = KT_InstanceRecs::getRecord(i);
        rows.emplace_back(record->pluginID, record->numInstances);
    }
    return rows;
}

/** The log held silent: its writes are the process's, and the probe would count them too. */
struct PlainSilentLog {
    PlainSilentLog() { KT_STD::setLogCallCount(1 << 30); }
    ~PlainSilentLog() { KT_STD::setLogCallCount(saved); }
    PlainSilentLog(const PlainSilentLog&) = delete;
    PlainSilentLog& operator=(const PlainSilentLog&) = delete;
    int32_t saved = KT_STD::getLogCallCount();
};

/** The background thread allowed, so that a first timer would start it; forbidden again after. */
struct PlainBackgroundAllowed {
    PlainBackgroundAllowed() { KT_TimerService::get().setBackgroundThreadAllowed(true); }
    ~PlainBackgroundAllowed() { KT_TimerService::get().setBackgroundThreadAllowed(false); }
    PlainBackgroundAllowed(const PlainBackgroundAllowed&) = delete;
    PlainBackgroundAllowed& operator=(const PlainBackgroundAllowed&) = delete;
};

/** Stands in for the view manager on the view's object host. */
class PlainViewProbe : public KT_Object {
public:
    explicit PlainViewProbe(KT_ObjectHost* host)
        : KT_Object(host)
    {
    }
};

} // namespace

BOOST_FIXTURE_TEST_SUITE(AudioManPlain, EngageFixture)

BOOST_AUTO_TEST_CASE(engaging_starts_no_timer_no_thread_and_no_file)
{
    KT_TimerService& service = KT_TimerService::get();
    BOOST_REQUIRE_MESSAGE(service.getNumTimers() == 0, "a timer left by an earlier test");
    PlainBackgroundAllowed allowed;
    BOOST_REQUIRE(!service.isBackgroundThreadRunning());
    const int32_t threads = ZarnTest::processThreads();
    const std::vector<std::string> home = plainHomeListing();

    KT_ObjectHost viewHost(1000);
    PlainViewProbe view(&viewHost);
    std::unique_ptr<KT_AudioMan> plain;
    int64_t fileCalls = 0;
    std::string calls;
    {
        PlainSilentLog silent;
        ZarnTest::RealTimeProbe probe;
        plain = std::make_unique<KT_AudioMan>(&viewHost, 2, 0);
        plain->engage();
        probe.disarm();
        fileCalls = probe.fileCalls();
        calls = probe.report();
    }
    BOOST_CHECK_MESSAGE(fileCalls == 0, calls);
    BOOST_CHECK(plainHomeListing() == home);
    BOOST_CHECK_EQUAL(plain->getTimerID(), 0u);
    BOOST_CHECK_EQUAL(service.getNumTimers(), 0);
    BOOST_CHECK(!service.isBackgroundThreadRunning());
    BOOST_CHECK_EQUAL(ZarnTest::processThreads(), threads);

    // What engage builds for an instance without a product is all there.
    BOOST_CHECK_EQUAL(plain->getEngageState(), 2);
    BOOST_CHECK_EQUAL(plain->getPluginID(), -1);
    BOOST_CHECK(plain->getInstanceRecord() == nullptr);
    BOOST_CHECK(plain->getFilesystem() == nullptr);
    BOOST_REQUIRE(plain->getRoot() != nullptr);
    BOOST_CHECK((childNames(plain->getRoot()) == std::vector<std::string> { "PCore: Core" }));
    BOOST_CHECK(plain->getInterCom() != nullptr);
    BOOST_REQUIRE(plain->getIORecord() != nullptr);
    BOOST_CHECK_EQUAL(plain->getIORecord()->mNumObjects, 3);
    BOOST_CHECK(plain->getBlockSize() > 0);
    BOOST_CHECK(plain->findParameter("PCore", "PFile") != nullptr);
    BOOST_CHECK(plain->getStopWatch() != nullptr);
}

BOOST_AUTO_TEST_CASE(a_live_instance_keeps_its_count_record_and_timer)
{
    TestProduct product;
    product.engage();
    const int32_t timers = KT_TimerService::get().getNumTimers();
    const auto rows = plainRecordRows();
    KT_InstanceRecord* record = product.getInstanceRecord();
    BOOST_REQUIRE(record != nullptr);
    const auto* preferences = record->preferences.get();
    const auto* table = record->customParamTable.get();
    const int32_t productHostEntries = product.getHost()->getNumEntries();

    KT_ObjectHost viewHost(1000);
    auto plain = std::make_unique<KT_AudioMan>(&viewHost, 2, 0);
    plain->engage();
    BOOST_CHECK_EQUAL(product.getInstanceCount(), 1);
    BOOST_CHECK_EQUAL(plain->getInstanceCount(), 0);
    BOOST_CHECK(plainRecordRows() == rows);
    BOOST_CHECK(record->preferences.get() == preferences);
    BOOST_CHECK(record->customParamTable.get() == table);
    BOOST_CHECK_EQUAL(KT_TimerService::get().getNumTimers(), timers);
    BOOST_CHECK_EQUAL(product.getHost()->getNumEntries(), productHostEntries);

    plain->shutdown();
    plain.reset();
    BOOST_CHECK_EQUAL(product.getInstanceCount(), 1);
    BOOST_CHECK(plainRecordRows() == rows);
    BOOST_CHECK(!product.isShutDown());
    BOOST_CHECK(KT_TimerService::get().tick(product.getTimerID()));
    BOOST_CHECK_EQUAL(product.ticks, 1);
}

BOOST_AUTO_TEST_CASE(shut_down_or_not_it_leaves_the_view_host_and_frees_its_blocks)
{
    KT_ObjectHost viewHost(1000);
    PlainViewProbe view(&viewHost);
    for (const bool shutDownFirst : { true, false }) {
        BOOST_TEST_CONTEXT("shut down first: " << shutDownFirst)
        {
            const int32_t before = KT_STD::getMemoryRecordStats().liveEntries;
            auto plain = std::make_unique<KT_AudioMan>(&viewHost, 2, 0);
            plain->engage();
            // The manager, the root, the parameter manager and InterCom at least.
            BOOST_CHECK(viewHost.getNumEntries() >= 5);
            if (shutDownFirst) {
                plain->shutdown();
                BOOST_CHECK(plain->isShutDown());
                BOOST_CHECK_EQUAL(plain->getTimerID(), 0u);
            }
            plain.reset();
            BOOST_CHECK_EQUAL(viewHost.getNumEntries(), 1);
            BOOST_CHECK(viewHost.getEntry(0).object == &view);
            BOOST_CHECK_EQUAL(KT_STD::getMemoryRecordStats().liveEntries, before);
            BOOST_CHECK_EQUAL(KT_TimerService::get().getNumTimers(), 0);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(AudioManLevels)

namespace {

/** An audio manager over a record of its own with two 64-frame output and input buffers. */
struct LevelRig {
    LevelRig()
        : audioMan(nullptr, 10, 0)
    {
        io.mSampleTimeD = 1.0 / 44100.0;
        for (int32_t c = 0; c < 2; ++c) {
            io.mOutputs[c] = outputs[c];
            io.mInputs[c] = inputs[c];
        }
        audioMan.setIORecord(&io);
    }
    void fill(float (&buffer)[64], float value)
    {
        for (float& x : buffer)
            x = value;
    }
    KT_AudioMan audioMan;
    KT_RenderIO io {};
    float outputs[2][64] {};
    float inputs[2][64] {};
};

} // namespace

BOOST_DATA_TEST_CASE(fast_decibels_follow_twenty_log10,
    boost::unit_test::data::make({ 1.f, 2.f, 0.5f, 0.1f, 0.001f, 3.3f, 0.00002f }), value)
{
    // The fast logarithm is a parabola per octave with a factor 0.3 % above 20 log10(2): within
    // 0.1 dB plus 0.4 % of the exact value.
    const float exact = 20.f * std::log10(value);
    BOOST_CHECK_SMALL(
        KT_RenderEntry::fastDecibels(value) - exact, 0.1f + 0.004f * std::fabs(exact));
}

BOOST_AUTO_TEST_CASE(fast_decibels_edges)
{
    BOOST_CHECK_SMALL(KT_RenderEntry::fastDecibels(1.f), 1e-5f);
    BOOST_CHECK_EQUAL(KT_RenderEntry::fastDecibels(0.f), -120.f);
    BOOST_CHECK_EQUAL(KT_RenderEntry::fastDecibels(0.0000099f), -120.f);
    BOOST_CHECK_EQUAL(KT_RenderEntry::fastDecibels(std::nanf("")), -120.f);
}

BOOST_AUTO_TEST_CASE(silence_reads_minus_120_and_unused_channels_minus_one)
{
    LevelRig rig;
    rig.io.mOutputs[1] = nullptr;
    rig.audioMan.renderEntry().measureLevels(1, 2, 64);
    BOOST_CHECK_EQUAL(rig.audioMan.getMeterLevelB(0), 0.f);
    BOOST_CHECK_EQUAL(rig.audioMan.getMeterLevelB(16), 0.f);
    BOOST_CHECK_EQUAL(rig.audioMan.getMeterLevelB(1), -1.f); // null buffer
    BOOST_CHECK_EQUAL(rig.audioMan.getMeterLevelB(17), 0.f);
    for (int32_t c = 2; c < 16; ++c) {
        BOOST_CHECK_EQUAL(rig.audioMan.getMeterLevelB(c), -1.f);
        BOOST_CHECK_EQUAL(rig.audioMan.getMeterLevelB(16 + c), 0.f);
    }
    BOOST_CHECK_EQUAL(rig.audioMan.getLevelDisplay().outputVU, -120.f);
    BOOST_CHECK_EQUAL(rig.audioMan.getLevelDisplay().outputPeak, -120.f);
}

BOOST_AUTO_TEST_CASE(levels_and_peaks_of_a_block_and_their_decay)
{
    LevelRig rig;
    rig.fill(rig.inputs[0], 0.5f);
    rig.fill(rig.inputs[1], -1.f);
    rig.audioMan.renderEntry().measureLevels(0, 2, 64);
    BOOST_CHECK_CLOSE(rig.audioMan.getMeterLevel(0), std::sqrt(0.25f * 0.03f), 1e-4);
    BOOST_CHECK_CLOSE(rig.audioMan.getMeterLevel(1), std::sqrt(0.03f), 1e-4);
    BOOST_CHECK_EQUAL(rig.audioMan.getMeterLevel(16), 0.5f);
    BOOST_CHECK_EQUAL(rig.audioMan.getMeterLevel(17), 1.f);
    BOOST_CHECK_SMALL(rig.audioMan.getLevelDisplay().inputPeak, 1e-5f);
    BOOST_CHECK_CLOSE(rig.audioMan.getLevelDisplay().inputVU,
        KT_RenderEntry::fastDecibels(std::sqrt(0.03f)), 1e-4);

    // Silence: the level decays by 0.93, the peak by 0.999 per frame.
    rig.fill(rig.inputs[1], 0.f);
    rig.audioMan.renderEntry().measureLevels(0, 2, 64);
    BOOST_CHECK_CLOSE(rig.audioMan.getMeterLevel(1), std::sqrt(0.03f) * 0.93f, 1e-4);
    BOOST_CHECK_CLOSE(rig.audioMan.getMeterLevel(17), std::pow(0.999f, 64.f), 1e-2);
}

BOOST_AUTO_TEST_CASE(a_channel_coming_back_starts_from_zero)
{
    LevelRig rig;
    rig.io.mOutputs[0] = nullptr;
    rig.audioMan.renderEntry().measureLevels(1, 1, 64);
    BOOST_CHECK_EQUAL(rig.audioMan.getMeterLevelB(0), -1.f);
    rig.io.mOutputs[0] = rig.outputs[0];
    rig.audioMan.renderEntry().measureLevels(1, 1, 64);
    BOOST_CHECK_EQUAL(rig.audioMan.getMeterLevelB(0), 0.f);
}

BOOST_AUTO_TEST_CASE(non_finite_samples_stay_out_of_the_meters)
{
    LevelRig rig;
    rig.fill(rig.outputs[0], std::numeric_limits<float>::infinity());
    rig.outputs[1][3] = std::nanf("");
    rig.audioMan.renderEntry().measureLevels(1, 2, 64);
    for (int32_t i : { 0, 1, 16, 17 })
        BOOST_CHECK(std::isfinite(rig.audioMan.getMeterLevelB(i)));
    BOOST_CHECK(std::isfinite(rig.audioMan.getLevelDisplay().outputVU));
}

BOOST_AUTO_TEST_CASE(the_output_peak_hold_lasts_four_seconds)
{
    LevelRig rig;
    rig.fill(rig.outputs[0], 0.8f);
    rig.audioMan.renderEntry().measureLevels(1, 1, 64);
    BOOST_CHECK_EQUAL(rig.audioMan.renderEntry().getOutputPeakHold(), 0.8f);
    rig.fill(rig.outputs[0], 0.f);
    // 4 s at 44100 Hz in 64-frame blocks: 2756.25 blocks.
    for (int32_t k = 0; k < 2756; ++k)
        rig.audioMan.renderEntry().measureLevels(1, 1, 64);
    BOOST_CHECK_EQUAL(rig.audioMan.renderEntry().getOutputPeakHold(), 0.8f);
    rig.audioMan.renderEntry().measureLevels(1, 1, 64);
    BOOST_CHECK_CLOSE(rig.audioMan.renderEntry().getOutputPeakHold(), 0.72f, 1e-4);
    // A new peak above the hold replaces it and restarts the time.
    rig.fill(rig.outputs[0], 0.9f);
    rig.audioMan.renderEntry().measureLevels(1, 1, 64);
    BOOST_CHECK_EQUAL(rig.audioMan.renderEntry().getOutputPeakHold(), 0.9f);
    rig.fill(rig.outputs[0], 0.f);
    rig.audioMan.renderEntry().measureLevels(1, 1, 64);
    BOOST_CHECK_EQUAL(rig.audioMan.renderEntry().getOutputPeakHold(), 0.9f);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(AudioManClients)

namespace {

class CountingAdapter : public PresetAdapter {
public:
    explicit CountingAdapter(int* deletions)
        : mDeletions(deletions)
    {
    }
    ~CountingAdapter() override { ++*mDeletions; }
    bool handlesModule(const char*) override { return false; }
    const char* translateParameterName(const char* key) override { return key; }
    void finish() override { }
    bool hasDefaults() override { return true; }
    void begin() override { }
    void versionSeen(int32_t) override { }

private:
    int* mDeletions;
};

} // namespace

BOOST_AUTO_TEST_CASE(sixteen_clients_and_no_more)
{
    int deletions = 0;
    {
        KT_AudioMan audioMan(nullptr, 10, 0);
        std::vector<PresetAdapter*> stored;
        for (int32_t i = 0; i < 16; ++i) {
            auto* client = new CountingAdapter(&deletions);
            stored.push_back(client);
            BOOST_CHECK_EQUAL(
                audioMan.services().addClient(("Product" + std::to_string(i)).c_str(), client), i);
        }
        BOOST_CHECK_EQUAL(
            audioMan.services().addClient("Late", new CountingAdapter(&deletions)), -1);
        BOOST_CHECK_EQUAL(deletions, 1);
        BOOST_CHECK(audioMan.findClient("Late") == nullptr);
        BOOST_CHECK(audioMan.findClient("Product0") == stored[0]);
        BOOST_CHECK(audioMan.findClient("Product15") == stored[15]);
        BOOST_CHECK(audioMan.findClient("Product") == nullptr);
        BOOST_CHECK(audioMan.findClient(nullptr) == nullptr);
    }
    BOOST_CHECK_EQUAL(deletions, 17);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(AudioManParameterCheck)

namespace {

/** A module whose parameter storage points where the test says. */
class PointingModule : public ZarnTest::TestModule {
public:
    using TestModule::TestModule;
    void* getParameterPointer(int32_t index) override
    {
        return index < int32_t(targets.size()) ? targets[size_t(index)] : nullptr;
    }
    std::vector<void*> targets;
};

ParameterInfo assignable(const char* shortName, const char* longName)
{
    return ParameterInfo(shortName, longName, KT_PARAM_CONTINUOUS, 0, 1, 0, "")
        .setFlags(KT_PF_Assignable);
}

} // namespace

BOOST_AUTO_TEST_CASE(duplicate_names_fail)
{
    KT_AudioMan audioMan(nullptr, 10, 0);
    ZarnTest::TestModule circuit(&audioMan, "main: Main Output");
    circuit.mFlags |= KT_TYPE_AudioCircuit;
    circuit.addParameter(ParameterInfo("Vol", "Volume", KT_PARAM_CONTINUOUS, 0, 1, 0, ""), 0);
    circuit.addParameter(ParameterInfo("Vol2", "Volume", KT_PARAM_CONTINUOUS, 0, 1, 0, ""), 0);
    {
        ZarnTest::LogCapture log;
        BOOST_CHECK_EXCEPTION(audioMan.buildParameterTable(&circuit), const char*,
            [](const char* m) {
                return endsWith(m, "KantilFrame/KT_AudioManager line 2441: \"false\"");
            });
        BOOST_CHECK(log.contains(
            "ERROR! parameter name Volume in module main: Main Output is not unique "));
    }
    circuit.infos[1].setNames("Vol", "Volume 2");
    ZarnTest::LogCapture log;
    BOOST_CHECK_EXCEPTION(audioMan.buildParameterTable(&circuit), const char*,
        [](const char* m) {
            return endsWith(m, "KantilFrame/KT_AudioManager line 2451: \"false\"");
        });
    BOOST_CHECK(
        log.contains("ERROR! parameter short name Vol in module main: Main Output is not unique"));
}

BOOST_AUTO_TEST_CASE(structure_and_storage_are_checked)
{
    KT_AudioMan audioMan(nullptr, 10, 0);
    auto* root = new ZarnTest::TestModule(&audioMan, "main: Main Output");
    root->mFlags |= KT_TYPE_AudioCircuit;
    auto* owner = new PointingModule(&audioMan, "FX1: Effect");
    root->addChild(owner);
    auto* plain = new PointingModule(&audioMan, "Sub1: Part");
    auto* proxy = new PointingModule(&audioMan, "Prx1: Proxy");
    proxy->mFlags |= KT_TYPE_AudioProxy;
    owner->addChild(plain);
    owner->addChild(proxy);

    float storage[16] {};
    owner->mSharedMemory = reinterpret_cast<uint8_t*>(storage + 4);
    owner->mSharedWords = 4;
    owner->addParameter(assignable("In", "Inside"), 0);
    owner->addParameter(assignable("Lo", "Below"), 0);
    owner->addParameter(assignable("Hi", "Beyond"), 0);
    owner->addParameter(ParameterInfo("Dsc", "Discrete", KT_PARAM_DISCRETE, 0, 1, 0, ""), 0);
    owner->targets = { storage + 7, storage + 3, storage + 8, storage + 12 };
    plain->addParameter(assignable("In", "Inside"), 0);
    plain->targets = { storage + 4 };
    proxy->addParameter(assignable("Hi", "Beyond"), 0);
    proxy->targets = { storage + 9 };

    ZarnTest::LogCapture log;
    audioMan.buildParameterTable(root);
    BOOST_CHECK(!log.contains("Parameter FX1: Effect:Inside points"));
    BOOST_CHECK(log.contains("ALERT! Parameter FX1: Effect:Below points below Param Struct"));
    BOOST_CHECK(log.contains("ALERT! Parameter FX1: Effect:Beyond points beyond Param Struct"));
    BOOST_CHECK(!log.contains("Dsc"));
    // Children of a module that is no circuit use its block; only a proxy may.
    BOOST_CHECK(log.contains("ALERT! Object Sub1: Part has parameter struct in FX1: Effect but "
                             "isn't a KT_TYPE_AudioProxy"));
    BOOST_CHECK(!log.contains("Object Prx1: Proxy has parameter struct"));
    BOOST_CHECK(!log.contains("Sub1: Part:Inside points"));
    BOOST_CHECK(log.contains("ALERT! Parameter Prx1: Proxy:Beyond points beyond Param Struct"));
    BOOST_CHECK(!log.contains("is not a circuit and has no parent"));

    ZarnTest::LogCapture orphanLog;
    PointingModule orphan(&audioMan, "Orph: Orphan");
    audioMan.buildParameterTable(&orphan);
    BOOST_CHECK(
        orphanLog.contains("ALERT! Object Orph: Orphan is not a circuit and has no parent"));
    delete root;
}

BOOST_AUTO_TEST_SUITE_END()
