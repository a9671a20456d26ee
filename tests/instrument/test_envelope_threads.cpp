// The envelope under the voice circuit's threading: voices render on worker threads (each on its
// own copy of the render record) while trigger messages for one or all voices arrive from
// another thread and note events from the audio thread, in mode "Single" all aimed at voice 0.
// Run under ThreadSanitizer (scripts/tsan.sh) these cases show that no plain field is shared;
// in any build they check that every value stays in range and the last request wins.

#include "tests/instrument/EnvelopeRig.h"

#include <boost/test/unit_test.hpp>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using EnvelopeTest::EnvelopeRig;

namespace {

constexpr int32_t kVoices = 8;
constexpr int32_t kWorkers = 4;
constexpr int32_t kPasses = 2000;

/** A worker's own render record, as a voice slot of the voice circuit has. */
struct Worker {
    explicit Worker(EnvelopeRig& r)
        : activity(CircuitTest::RenderRig::kModBuffers, 0)
    {
        rig.io = r.rig.io;
        rig.io.mModRows = rig.modRows.data();
        rig.io.mAudioRows = rig.audioRows.data();
        rig.io.mModValues = activity.data();
        std::fill(rig.modRow(EnvelopeTest::kVelocityRow),
            rig.modRow(EnvelopeTest::kVelocityRow) + 16, 1.f);
        std::fill(rig.modRow(EnvelopeTest::kGateRow), rig.modRow(EnvelopeTest::kGateRow) + 16, 1.f);
        frame = r.frame;
    }
    CircuitTest::RenderRig rig;
    std::vector<int32_t> activity;
    KT_ProcessFrame frame {};
};

/** Renders voices v % kWorkers == index for kPasses passes; counts values out of [lo, hi]. */
void renderVoices(
    Zarn_ADSR& env, Worker& w, int32_t index, float lo, float hi, std::atomic<int32_t>& bad)
{
    for (int32_t pass = 0; pass < kPasses; ++pass) {
        w.rig.io.mSubBlockCounter += 4;
        for (int32_t v = index; v < kVoices; v += kWorkers) {
            w.frame.myData = env.voiceState(v);
            w.frame.voiceIndex = uint8_t(v);
            CircuitTest::render(w.frame, 0, 4, &w.rig.io);
            const float* row = w.rig.modRow(EnvelopeTest::kOwnRow);
            for (int32_t k = 0; k < 16; ++k) {
                if (!std::isfinite(row[k]) || row[k] < lo || row[k] > hi)
                    bad.fetch_add(1);
            }
        }
    }
}

/** Runs the workers while side(running) sends from the calling thread and a messenger. */
template <typename Side, typename Messenger>
int32_t runConcurrently(EnvelopeRig& r, float lo, float hi, Side side, Messenger messenger)
{
    std::vector<std::unique_ptr<Worker>> workers;
    for (int32_t i = 0; i < kWorkers; ++i)
        workers.push_back(std::make_unique<Worker>(r));
    std::atomic<int32_t> bad { 0 };
    std::atomic<int32_t> done { 0 };
    std::vector<std::thread> threads;
    for (int32_t i = 0; i < kWorkers; ++i) {
        threads.emplace_back([&, i] {
            renderVoices(*r.env, *workers[size_t(i)], i, lo, hi, bad);
            done.fetch_add(1);
        });
    }
    std::thread messages([&] {
        for (int32_t n = 0; done.load() < kWorkers; ++n)
            messenger(n);
    });
    for (int32_t n = 0; done.load() < kWorkers; ++n)
        side(n);
    for (std::thread& t : threads)
        t.join();
    messages.join();
    // The workers' records ran on: the rig's clock follows, as the voice circuit's does.
    r.rig.io.mSubBlockCounter = workers[0]->rig.io.mSubBlockCounter;
    return bad.load();
}

/** One pass of every voice at the same sub-block counter, as the voice circuit renders them. */
void passAllVoices(EnvelopeRig& r)
{
    r.rig.io.mSubBlockCounter += 4;
    for (int32_t v = 0; v < kVoices; ++v)
        r.renderVoice(v, 0, 4);
}

} // namespace

BOOST_AUTO_TEST_SUITE(VoiceCircuitEnvelopeMessages)

BOOST_AUTO_TEST_CASE(TriggerMessagesAndNoteEventsWhileVoicesRenderOnWorkers)
{
    EnvelopeRig r(true, kVoices);
    r.env->setTriggerNames(EnvelopeTest::kEnv2Triggers, 5);
    r.set(Zarn_ADSR::kTrig, 3.f);
    KT_AudioObject* lfo = r.env->triggerModule();
    BOOST_TEST_REQUIRE(lfo != nullptr);
    r.set(Zarn_ADSR::kAtk, 20.f);
    r.set(Zarn_ADSR::kDec, 20.f);
    r.set(Zarn_ADSR::kRel, 10.f);

    const int32_t bad = runConcurrently(
        r, 0.f, 1.f,
        [&](int32_t n) {
            static const int32_t kKinds[4] = { 1, 0, 3, 2 };
            r.event(kKinds[n % 4], n % kVoices);
            std::this_thread::yield();
        },
        [&](int32_t n) {
            // Cycle starts and half cycles, for all voices and for one.
            r.env->receiveMessage(
                lfo, n % 2 == 0 ? 72 : 73, n % 3 == 0 ? -1 : n % kVoices, nullptr);
            std::this_thread::yield();
        });
    BOOST_TEST(bad == 0);
    // The last request wins once the voices render again: every gate on, one start for all.
    r.set(Zarn_ADSR::kModel, 1.f);
    r.set(Zarn_ADSR::kSus, 50.f);
    r.set(Zarn_ADSR::kAtk, 60.f);
    for (int32_t v = 0; v < kVoices; ++v)
        r.event(1, v);
    // Settle in sustain. Where each voice stood when the workers stopped decides how long its
    // restart and decay take, so wait for the level, not a fixed time: a voice still near the
    // peak would end a new attack within one pass.
    const auto settled = [&r] {
        for (int32_t v = 0; v < kVoices; ++v)
            if (r.stage(v) != Zarn_ADSR::kDecay || r.state(v).LastValue > 0.6f)
                return false;
        return true;
    };
    for (int32_t pass = 0; pass < 20000 && !settled(); ++pass)
        passAllVoices(r);
    BOOST_TEST_REQUIRE(settled());
    r.env->receiveMessage(lfo, 72, -1, nullptr);
    passAllVoices(r);
    for (int32_t v = 0; v < kVoices; ++v)
        BOOST_TEST(r.stage(v) == Zarn_ADSR::kAttack);
    r.env->receiveMessage(lfo, 73, -1, nullptr);
    passAllVoices(r);
    for (int32_t v = 0; v < kVoices; ++v)
        BOOST_TEST(r.stage(v) == Zarn_ADSR::kRelease);
}

BOOST_AUTO_TEST_CASE(SingleModeEventsOfEveryVoiceReachVoiceZeroWhileItRenders)
{
    EnvelopeRig r(false, kVoices);
    r.env->setTriggerNames(EnvelopeTest::kEnv2Triggers, 5);
    r.set(Zarn_ADSR::kTrig, 1.f);
    r.set(Zarn_ADSR::kModel, 1.f);
    r.set(Zarn_ADSR::kAtk, 10.f);
    r.set(Zarn_ADSR::kRel, 5.f);

    // However often starts come, the analogue attack only approaches 1.4 times the peak.
    const int32_t bad = runConcurrently(
        r, 0.f, 1.4001f,
        [&](int32_t n) {
            // The arpeggiator's phrase messages and the voices' notes, all on the audio side.
            if (n % 8 == 0)
                r.env->receiveMessage(nullptr, 74, 0, nullptr);
            if (n % 8 == 5)
                r.env->receiveMessage(nullptr, 75, 0, nullptr);
            r.event(n % 2 == 0 ? 1 : 0, n % kVoices);
            std::this_thread::yield();
        },
        [&](int32_t n) {
            // Messages from a module that is not a trigger module are dropped, from any thread.
            r.env->receiveMessage(r.audioMan.modules[0].get(), 72 + n % 2, -1, nullptr);
            std::this_thread::yield();
        });
    BOOST_TEST(bad == 0);

    // The phrase ends: whatever state the race left, voice 0 releases and goes idle.
    r.env->receiveMessage(nullptr, 75, 0, nullptr);
    r.event(0, 5);
    for (int32_t pass = 0; pass < 2000 && r.stage(0) != Zarn_ADSR::kIdle; ++pass)
        r.pass(0);
    BOOST_TEST(r.stage(0) == Zarn_ADSR::kIdle);
    for (int32_t v = 1; v < kVoices; ++v)
        BOOST_TEST(r.state(v).pending == Zarn_ADSR::kNoRequest);
}

BOOST_AUTO_TEST_SUITE_END()
