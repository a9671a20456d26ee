// The audio manager's state exchange and engine reset: the state-change counter around a load,
// nested loads, the cleared rows, one reset per render window, the reset under the render lock,
// the latency report after a reset, and the object messages the audio manager answers itself.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/AudioMan/KT_InstanceRecs.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/AudioMan/KT_RenderEntry.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "tests/framework/FrameworkTestModules.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bdata = boost::unit_test::data;
using ZarnTest::occurrences;

namespace {

constexpr uint32_t kResetID = KT_fourCC("KtRs");

/** What a probe saw of the audio manager's state change at one moment. */
struct Seen {
    int32_t count;
    bool inProgress;
};

/** A module that watches the state change from inside the load and the reset. */
class ProbeModule : public ZarnTest::TestModule {
public:
    using ZarnTest::TestModule::TestModule;

    void parameterChanged(int32_t& index, float& value, float& extra) override
    {
        duringRead.push_back(
            { getAudioMan()->getStateChangeCount(), getAudioMan()->isStateChangeInProgress() });
        if (!nestedState.empty()) {
            const std::vector<char> state = std::move(nestedState);
            nestedState.clear();
            static_cast<KT_AudioMan*>(getAudioMan())
                ->setStateInfo(state.data(), int32_t(state.size()), 1);
        }
        ZarnTest::TestModule::parameterChanged(index, value, extra);
    }
    void reset() override
    {
        ZarnTest::TestModule::reset();
        duringReset.push_back(
            { getAudioMan()->getStateChangeCount(), getAudioMan()->isStateChangeInProgress() });
        if (probeLock) {
            // Another thread tries the render lock while this reset runs.
            std::recursive_mutex& lock = static_cast<KT_AudioMan*>(getAudioMan())->getRenderLock();
            lockFreeDuringReset = std::async(std::launch::async, [&lock] {
                const bool got = lock.try_lock();
                if (got)
                    lock.unlock();
                return got;
            }).get();
        }
    }

    std::vector<Seen> duringRead;
    std::vector<Seen> duringReset;
    std::vector<char> nestedState;
    bool probeLock = false;
    int lockFreeDuringReset = -1;
};

class ResetProduct : public KT_AudioMan {
public:
    ResetProduct()
        : KT_AudioMan(nullptr, 10, 0)
    {
        static const bool registered = KT_addPluginDefinition(
            { 0, kResetID, 2, "ResetTest", KT_fourCC("QVfX"), "k-vz", 0, 2, 1, 800, 600 });
        (void)registered;
        services().setProductName("ResetTest");
        std::strncpy(mPluginInfo.componentName, "ResetTest", sizeof(mPluginInfo.componentName) - 1);
        setPluginID(int32_t(kResetID));
        createFilesystem();
        setHostCallback(&ResetProduct::hostCallback, this);
    }

    void createModules() override
    {
        probe = new ProbeModule(this, "PRB1: Probe", 8, 16);
        probe->addParameter(ParameterInfo("Lvl", "Level", KT_PARAM_CONTINUOUS, 0, 100, 50, "")
                                .setFlags(KT_PF_Notify),
            50);
        addModule(probe);
    }
    void messageHook(int32_t message, int32_t argument, void* pointer) override
    {
        hooked.push_back({ message, argument });
        hookedPointer = pointer;
    }
    static int32_t hostCallback(int32_t code, int32_t value, void* self)
    {
        static_cast<ResetProduct*>(self)->hostCalls.emplace_back(code, value);
        return 0;
    }

    /** What the render entry does at every block: the next `reset` does its work again. */
    void openRenderWindow() { resetCount = 0; }
    int32_t index(const char* name) { return parameterAccess().findParameterID("PRB1", name); }
    float value(const char* name) { return getParameterValue(index(name), false); }
    void set(const char* name, float v) { setParameterValue(index(name), v, false); }
    std::vector<char> state()
    {
        int32_t size = 0;
        const char* text = getStateInfo(&size, true, nullptr);
        return text != nullptr ? std::vector<char>(text, text + size) : std::vector<char>();
    }

    ProbeModule* probe = nullptr;
    std::vector<std::pair<int32_t, int32_t>> hooked;
    void* hookedPointer = nullptr;
    std::vector<std::pair<int32_t, int32_t>> hostCalls;
};

struct ResetFixture {
    ResetFixture()
    {
        KT_TimerService::get().setBackgroundThreadAllowed(false);
        KT_InstanceRecs::releaseUnusedForTesting();
        product.engage();
        product.openRenderWindow();
        product.hostCalls.clear();
    }
    ~ResetFixture() { KT_InstanceRecs::releaseUnusedForTesting(); }
    void tick() { KT_TimerService::get().tick(product.getTimerID()); }
    ResetProduct product;
};

} // namespace

BOOST_FIXTURE_TEST_SUITE(StateExchange, ResetFixture)

BOOST_AUTO_TEST_CASE(the_change_count_is_odd_while_reading_and_even_at_the_reset)
{
    product.set("Lvl", 77.f);
    const std::vector<char> saved = product.state();
    product.set("Lvl", 5.f);
    product.probe->duringRead.clear();
    product.probe->duringReset.clear();

    const int32_t count = product.getStateChangeCount();
    BOOST_REQUIRE_EQUAL(count % 2, 0);
    product.setStateInfo(saved.data(), int32_t(saved.size()), 1);

    BOOST_CHECK_EQUAL(product.value("Lvl"), 77.f);
    BOOST_REQUIRE(!product.probe->duringRead.empty());
    for (const Seen& seen : product.probe->duringRead) {
        BOOST_CHECK_EQUAL(seen.count, count + 1);
        BOOST_CHECK(seen.inProgress);
    }
    // The reset follows the load: the count is even again and the load no longer in progress.
    BOOST_REQUIRE_EQUAL(product.probe->duringReset.size(), 1u);
    BOOST_CHECK_EQUAL(product.probe->duringReset[0].count, count + 2);
    BOOST_CHECK(!product.probe->duringReset[0].inProgress);
    BOOST_CHECK_EQUAL(product.getStateChangeCount(), count + 2);
    BOOST_CHECK(!product.isStateChangeInProgress());
}

BOOST_AUTO_TEST_CASE(a_state_load_clears_the_audio_rows)
{
    KT_RenderIO* io = product.getIORecord();
    const size_t floats = size_t(product.getPluginInfo()->numOutputs + product.getNumBuses()) * 64;
    for (size_t i = 0; i < floats; ++i)
        io->mAudioRows[i] = 1.f;
    const std::vector<char> saved = product.state();
    product.setStateInfo(saved.data(), int32_t(saved.size()), 1);
    for (size_t i = 0; i < floats; ++i)
        BOOST_REQUIRE_EQUAL(io->mAudioRows[i], 0.f);
}

BOOST_AUTO_TEST_CASE(a_load_inside_a_load_is_reported_and_both_finish)
{
    product.set("Lvl", 30.f);
    const std::vector<char> inner = product.state();
    product.set("Lvl", 60.f);
    const std::vector<char> outer = product.state();
    product.set("Lvl", 1.f);

    const int32_t count = product.getStateChangeCount();
    product.probe->nestedState = inner;
    ZarnTest::LogCapture log;
    product.setStateInfo(outer.data(), int32_t(outer.size()), 1);
    BOOST_CHECK(log.contains("ALERT: setStateInfo interrupts setStateInfo"));
    BOOST_CHECK_EQUAL(product.getStateChangeCount(), count + 4);
    BOOST_CHECK(!product.isStateChangeInProgress());
    BOOST_CHECK(product.getRenderLock().try_lock());
    product.getRenderLock().unlock();
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_FIXTURE_TEST_SUITE(EngineReset, ResetFixture)

BOOST_AUTO_TEST_CASE(only_the_first_reset_of_a_render_window_works)
{
    const int before = product.probe->resetCalls;
    ZarnTest::LogCapture log;
    product.reset();
    product.reset();
    BOOST_CHECK_EQUAL(product.probe->resetCalls, before + 1);
    BOOST_CHECK_EQUAL(product.getResetCount(), 2);
    BOOST_CHECK_EQUAL(occurrences(log.text(), "KT_AudioMan::reset()"), 2u);

    // A state load in the same window counts once more and resets nothing.
    const std::vector<char> saved = product.state();
    product.setStateInfo(saved.data(), int32_t(saved.size()), 1);
    BOOST_CHECK_EQUAL(product.probe->resetCalls, before + 1);
    BOOST_CHECK_EQUAL(product.getResetCount(), 3);

    product.openRenderWindow();
    product.reset();
    BOOST_CHECK_EQUAL(product.probe->resetCalls, before + 2);
    BOOST_CHECK_EQUAL(product.getResetCount(), 1);
}

BOOST_AUTO_TEST_CASE(a_reset_empties_the_latency_buffer_and_jumps_to_the_output_gain)
{
    product.setParameterValue(
        product.parameterAccess().findParameterID("main", "CcOp"), 50.f, false);
    product.reset();
    BOOST_CHECK_EQUAL(product.renderEntry().getBufferedFrames(), 0);
    BOOST_CHECK_EQUAL(product.renderEntry().getCarriedFrames(), 16);
    BOOST_CHECK_CLOSE(product.renderEntry().getOutputGain(), 0.5f, 1e-4);
}

BOOST_AUTO_TEST_CASE(a_reset_from_a_host_thread_holds_the_render_lock)
{
    product.probe->probeLock = true;
    std::thread host([this] { product.reset(); });
    host.join();
    product.probe->probeLock = false;
    BOOST_CHECK_EQUAL(product.probe->lockFreeDuringReset, 0);
    // And releases it.
    BOOST_CHECK(product.getRenderLock().try_lock());
    product.getRenderLock().unlock();
}

BOOST_AUTO_TEST_CASE(a_reset_is_reported_at_the_next_tick_in_mode_3)
{
    product.renderEntry().setLatencyReportMode(3);
    tick(); // takes up the resets of engage
    product.hostCalls.clear();
    product.renderEntry().setLatencySamples(100);
    tick();
    BOOST_CHECK(product.hostCalls.empty());
    BOOST_CHECK(!product.renderEntry().hasResetHappened());

    product.reset();
    BOOST_CHECK(product.renderEntry().hasResetHappened());
    BOOST_CHECK(product.hostCalls.empty());
    tick();
    BOOST_CHECK(!product.renderEntry().hasResetHappened());
    BOOST_REQUIRE_EQUAL(product.hostCalls.size(), 1u);
    BOOST_CHECK((product.hostCalls[0]
        == std::pair<int32_t, int32_t> { 3, product.getPluginInfo()->latency }));
}

BOOST_AUTO_TEST_CASE(a_reset_reports_at_once_in_mode_2)
{
    product.renderEntry().setLatencyReportMode(2);
    product.renderEntry().setLatencySamples(64);
    product.reset();
    BOOST_REQUIRE_EQUAL(product.hostCalls.size(), 1u);
    BOOST_CHECK((product.hostCalls[0]
        == std::pair<int32_t, int32_t> { 3, product.getPluginInfo()->latency }));
    // Nothing changed since: the next reset of a new window stays quiet.
    product.openRenderWindow();
    product.reset();
    BOOST_CHECK_EQUAL(product.hostCalls.size(), 1u);
}

BOOST_AUTO_TEST_CASE(a_reset_before_engage_touches_nothing_it_lacks)
{
    KT_AudioMan bare(nullptr, 4, 0);
    ZarnTest::LogCapture log;
    bare.reset();
    BOOST_CHECK(log.contains("KT_AudioMan::reset()"));
    BOOST_CHECK_EQUAL(bare.getResetCount(), 1);
    BOOST_CHECK(bare.renderEntry().hasResetHappened());
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_FIXTURE_TEST_SUITE(AudioSideMessages, ResetFixture)

BOOST_DATA_TEST_CASE(messages_28_and_59_go_to_the_product_hook, bdata::make({ 28, 59 }), code)
{
    int marker = 0;
    product.receiveMessage(nullptr, code, 41, &marker);
    product.receiveMessage(nullptr, 27, 9, nullptr); // not for the hook
    BOOST_REQUIRE_EQUAL(product.hooked.size(), 1u);
    BOOST_CHECK((product.hooked[0] == std::pair<int32_t, int32_t> { code, 41 }));
    BOOST_CHECK(product.hookedPointer == &marker);
}

BOOST_DATA_TEST_CASE(message_74_restarts_swing_only_when_anchored, bdata::make({ 0, 1 }), anchored)
{
    KT_RenderIO* io = product.getIORecord();
    io->mSwingSync = anchored;
    io->mQuarter = 13.5;
    io->mSwingOrigin = 2.0;
    io->mSwingStart = 3.25;
    product.receiveMessage(nullptr, 74, 0, nullptr);
    BOOST_CHECK_EQUAL(io->mSwingOrigin, anchored != 0 ? 13.5 : 2.0);
    BOOST_CHECK_EQUAL(io->mSwingStart, anchored != 0 ? 0.0 : 3.25);
    BOOST_CHECK_EQUAL(io->mQuarter, 13.5);
}

BOOST_AUTO_TEST_CASE(message_180_tells_the_host_about_the_midi_assignments)
{
    product.receiveMessage(nullptr, 180, 0, nullptr);
    BOOST_CHECK((product.hostCalls == std::vector<std::pair<int32_t, int32_t>> { { 8, 0 } }));

    // Not before the instance is engaged.
    ResetProduct fresh;
    fresh.receiveMessage(nullptr, 180, 0, nullptr);
    BOOST_CHECK(fresh.hostCalls.empty());
}

BOOST_AUTO_TEST_CASE(a_late_module_count_reply_does_not_grow_the_records)
{
    const int32_t modules = product.getNumModules();
    BOOST_REQUIRE(modules > 0);
    product.receiveMessage(nullptr, 22, 0, nullptr);
    BOOST_CHECK_EQUAL(product.getNumModules(), modules);
    BOOST_CHECK(product.getModuleInfo(modules) == nullptr);
}

BOOST_AUTO_TEST_SUITE_END()
