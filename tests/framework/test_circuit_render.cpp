// Circuits rendering: slot modulation, the switch cross-fade, modulation-source values, the
// parameter-constancy check and the scratch lanes behind it.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Base/KT_RTLog.h"
#include "tests/framework/CircuitFixture.h"
#include "tests/support/TestLog.h"

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using CircuitTest::Call;
using CircuitTest::Memory;
using CircuitTest::render;
using CircuitTest::rootFrame;
using CircuitTest::RoutingAudioMan;
using CircuitTest::StubModule;
namespace bdata = boost::unit_test::data;
using ZarnTest::countOf;

namespace {

/** One circuit with one module M that watches a parameter the test's slots modulate. */
struct ModulationRig {
    ModulationRig()
    {
        m = new StubModule(&audioMan, "M: M", &calls);
        m->observe = &param;
        circuit.addChild(m);
        circuit.mCircuitIndex = 1;
        memory = std::make_unique<Memory>(&circuit, &rig.io);
        // Distinct values along source row 3 show which element is read.
        for (int32_t q = 0; q < 16; ++q)
            rig.modRow(3)[q] = 0.9f;
    }
    /** Slot j drives `param` from source row 3; it is in circuit 1's apply and restore lists. */
    KT_ModulatedSlot& addSlot(int32_t j, float depth)
    {
        KT_ModulatedSlot& slot = rig.slots[size_t(j)];
        slot.mSource = 3;
        slot.mTarget = 0;
        slot.mDepth = depth;
        slot.mValue = &param;
        slot.mRangeHundredth = 1.f;
        slot.mMinValue = 0.f;
        slot.mMaxValue = 100.f;
        rig.listA[size_t(CircuitTest::RenderRig::kSlots + rig.countA[1]++)] = j;
        rig.listB[size_t(CircuitTest::RenderRig::kSlots + rig.countB[1]++)] = j;
        return slot;
    }
    void run(int32_t first, int32_t count)
    {
        KT_ProcessFrame root = rootFrame(&circuit, &rig.io);
        render(root, first, count, &rig.io);
    }

    ZarnTest::TestAudioMan audioMan;
    CircuitTest::RenderRig rig;
    std::vector<Call> calls;
    float param = 10.f;
    KT_CircuitObject circuit { &audioMan, "CRC: Circuit", 2, 0 };
    StubModule* m;
    std::unique_ptr<Memory> memory;
};

struct ModCase {
    const char* name;
    float depth;
    int32_t via;
    float viaAmount;
    float viaValue;
    float source;
    float expected;
};
std::ostream& operator<<(std::ostream& out, const ModCase& c)
{
    return out << c.name;
}
const ModCase kModCases[] = {
    { "no via adds range/100 x depth x source", 50.f, 0, 0.f, 0.f, 0.5f, 35.f },
    { "via 100% at 0 adds nothing", 50.f, 4, 100.f, 0.f, 0.5f, 10.f },
    { "via 100% at 1 adds it all", 50.f, 4, 100.f, 1.f, 0.5f, 35.f },
    { "via 50% at 0 adds half", 50.f, 4, 50.f, 0.f, 0.5f, 22.5f },
    { "clamped to the maximum", 200.f, 0, 0.f, 0.f, 1.f, 100.f },
    { "clamped to the minimum", -200.f, 0, 0.f, 0.f, 1.f, 0.f },
    { "an infinite source keeps the base", 50.f, 0, 0.f, 0.f,
        std::numeric_limits<float>::infinity(), 10.f },
    { "a NaN source keeps the base", 50.f, 0, 0.f, 0.f, std::numeric_limits<float>::quiet_NaN(),
        10.f },
};

/**
 * Circuit with A (writes the dry level 0.25 into row 0), B (bypassable, writes 1.0 into row 0 in
 * place) and C; the mix weight of B is (row - 0.25) / 0.75.
 */
struct BypassRig {
    static constexpr float kDry = 0.25f;
    static constexpr float kWet = 1.f;

    BypassRig()
    {
        a = new StubModule(&audioMan, "A: A", &calls);
        b = new StubModule(&audioMan, "FX1: Effect1", &calls, 16, 1, KT_FLAG_MayDeactivate);
        c = new StubModule(&audioMan, "C: C", &calls);
        a->writesOutput = true;
        a->outputValue = kDry;
        b->writesOutput = true;
        b->outputValue = kWet;
        circuit.addChild(a);
        circuit.addChild(b);
        circuit.addChild(c);
        a->mModuleID = 1;
        b->mModuleID = 2;
        c->mModuleID = 3;
        memory = std::make_unique<Memory>(&circuit, &rig.io);
        root = rootFrame(&circuit, &rig.io);
    }
    /** Sets the Active parameter as the parameter manager does. */
    void setActive(int32_t on)
    {
        *static_cast<int32_t*>(circuit.getParameterPointer(0)) = on;
        int32_t index = 0;
        float value = float(on);
        float extra = 0.f;
        circuit.parameterChanged(index, value, extra);
    }
    /** One call; appends the weight of every frame it covered. */
    void call(int32_t first, int32_t count)
    {
        render(root, first, count, &rig.io);
        for (int32_t f = 16 * first; f < 16 * (first + count); ++f)
            weights.push_back((rig.row(0)[f] - kDry) / (kWet - kDry));
    }
    /** Passes of calls with the given pattern of (first, count), cycled. */
    void run(const std::vector<std::vector<std::pair<int32_t, int32_t>>>& passes, int32_t numPasses)
    {
        for (int32_t p = 0; p < numPasses; ++p) {
            for (const auto& [first, count] : passes[size_t(p) % passes.size()])
                call(first, count);
        }
    }
    int callsOf(const std::string& name) const
    {
        int n = 0;
        for (const Call& call : calls)
            n += call.name == name ? 1 : 0;
        return n;
    }

    RoutingAudioMan audioMan;
    CircuitTest::RenderRig rig;
    std::vector<Call> calls;
    KT_CircuitObject circuit { &audioMan, "CRC: Circuit", 1, 0 };
    StubModule* a;
    StubModule* b;
    StubModule* c;
    std::unique_ptr<Memory> memory;
    KT_ProcessFrame root {};
    std::vector<float> weights;
};

using Pattern = std::vector<std::vector<std::pair<int32_t, int32_t>>>;
const Pattern kFours = { { { 0, 4 } } };
const Pattern kOnes = { { { 0, 1 }, { 1, 1 }, { 2, 1 }, { 3, 1 } } };
const Pattern kMixed = {
    { { 0, 1 }, { 1, 3 } },
    { { 0, 4 } },
    { { 0, 2 }, { 2, 2 } },
    { { 0, 3 }, { 3, 1 } },
    { { 0, 1 }, { 1, 2 }, { 3, 1 } },
};

} // namespace

BOOST_AUTO_TEST_SUITE(CircuitModulation)

BOOST_DATA_TEST_CASE(a_slot_is_applied_for_the_run_and_restored_after, bdata::make(kModCases), c)
{
    ModulationRig t;
    KT_ModulatedSlot& slot = t.addSlot(0, c.depth);
    slot.mViaSource = c.via;
    slot.mViaAmount = c.viaAmount;
    // A call of sub-blocks 1 and 2 reads element 4 x 3 - 1 = 11.
    t.rig.modRow(3)[11] = c.source;
    t.rig.modRow(4)[11] = c.viaValue;
    t.run(1, 2);

    BOOST_REQUIRE(t.calls.size() == 1u);
    BOOST_TEST(t.calls[0].observed == c.expected);
    BOOST_TEST(t.param == 10.f);
    BOOST_TEST(slot.mBaseValue == 10.f);
    BOOST_TEST(slot.mLastValue == c.expected);
    BOOST_TEST(slot.mApplied == 0);
}

BOOST_AUTO_TEST_CASE(a_value_written_during_the_run_stays)
{
    ModulationRig t;
    t.addSlot(0, 50.f);
    t.rig.modRow(3)[15] = 1.f;
    t.m->writeTarget = &t.param;
    t.m->writeValue = 42.f;
    t.run(0, 4);
    BOOST_TEST(t.calls[0].observed == 60.f);
    BOOST_TEST(t.param == 42.f);
}

BOOST_AUTO_TEST_CASE(restores_run_from_the_last_slot_to_the_first)
{
    ModulationRig t;
    t.addSlot(0, 50.f);
    t.addSlot(1, 20.f);
    t.rig.modRow(3)[15] = 0.5f;
    t.run(0, 4);
    // Applied 10 -> 35 -> 45; undone 45 -> 35 -> 10. Forwards the first slot would find 45 and
    // leave it, and the result would be 35.
    BOOST_TEST(t.calls[0].observed == 45.f);
    BOOST_TEST(t.param == 10.f);
}

BOOST_AUTO_TEST_CASE(a_slot_that_was_not_applied_is_not_restored)
{
    ModulationRig t;
    // In the restore list only, with a stale record that happens to match the current value.
    KT_ModulatedSlot& stale = t.rig.slots[2];
    stale.mValue = &t.param;
    stale.mLastValue = 10.f;
    stale.mBaseValue = 99.f;
    stale.mApplied = 0;
    t.rig.listB[size_t(CircuitTest::RenderRig::kSlots)] = 2;
    t.rig.countB[1] = 1;
    t.run(0, 4);
    BOOST_TEST(t.param == 10.f);
}

BOOST_AUTO_TEST_CASE(other_circuits_lists_are_left_alone)
{
    ModulationRig t;
    KT_ModulatedSlot& slot = t.rig.slots[0];
    slot.mSource = 3;
    slot.mDepth = 50.f;
    slot.mValue = &t.param;
    slot.mRangeHundredth = 1.f;
    slot.mMaxValue = 100.f;
    t.rig.listA[0] = 0; // circuit 0's list
    t.rig.countA[0] = 1;
    t.rig.modRow(3)[15] = 1.f;
    t.run(0, 4);
    BOOST_TEST(t.calls[0].observed == 10.f);
    BOOST_TEST(slot.mApplied == 0);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(CircuitBypass)

BOOST_AUTO_TEST_CASE(switching_off_fades_to_the_input_over_511_sub_blocks_then_stops)
{
    BypassRig t;
    t.run(kFours, 2);
    BOOST_TEST(t.weights.back() == 1.f);
    t.weights.clear();
    const int callsBefore = t.callsOf("FX1: Effect1");

    t.setActive(0);
    BOOST_TEST(t.b->resetCalls == 0);
    t.run(kFours, 132);
    // 8176 frames of a straight fade, then the dry signal.
    for (size_t f = 0; f < t.weights.size(); ++f) {
        const float expected = f < 8176 ? 1.f - float(f) / 8176.f : 0.f;
        BOOST_TEST(std::fabs(t.weights[f] - expected) < 2e-5f, "frame " << f);
    }
    BOOST_TEST(t.weights[8175] > 0.f);
    BOOST_TEST(t.weights[8176] == 0.f);
    // Called through the fade (128 calls of 4 sub-blocks), never after it.
    BOOST_TEST(t.callsOf("FX1: Effect1") - callsBefore == 128);
    BOOST_TEST(t.callsOf("C: C") == 134);
    BOOST_TEST((t.circuit.getFrame(1)->frameFlags & KT_CircuitObject::kRampMask) == 0);
    BOOST_TEST((t.circuit.getFrame(1)->frameFlags & KT_FRAME_Active) == 0);
    BOOST_TEST(!t.circuit.isOutputInUse(2));
    BOOST_TEST(t.circuit.isOutputInUse(3));
}

BOOST_DATA_TEST_CASE(
    the_fade_is_the_same_whatever_the_call_sizes, bdata::make(std::vector<int> { 0, 1, 2 }), which)
{
    const Pattern& pattern = which == 0 ? kFours : which == 1 ? kOnes : kMixed;
    BypassRig t;
    t.setActive(0);
    t.run(pattern, 130);
    BOOST_REQUIRE(t.weights.size() >= 8200u);
    for (size_t f = 0; f < 8200; ++f) {
        const float expected = f < 8176 ? 1.f - float(f) / 8176.f : 0.f;
        BOOST_TEST(std::fabs(t.weights[f] - expected) < 2e-5f, "frame " << f);
    }
    BOOST_TEST(t.weights[8176] == 0.f);
}

BOOST_AUTO_TEST_CASE(switching_back_on_halfway_reverses_from_the_current_mix)
{
    BypassRig t;
    t.setActive(0);
    for (int32_t k = 0; k < 255; ++k)
        t.call(k % 4, 1);
    const float reached = t.weights.back();
    BOOST_TEST(std::fabs(reached - (1.f - 4079.f / 8176.f)) < 2e-5f);
    t.weights.clear();

    t.setActive(1);
    BOOST_TEST(t.b->resetCalls == 1);
    const int32_t ramp = (t.circuit.getFrame(1)->frameFlags & KT_CircuitObject::kRampMask) >> 16;
    BOOST_TEST(ramp == 255);
    t.run(kFours, 66);
    // The rise starts where the fall stopped and reaches 1 after the 255 sub-blocks it fell.
    for (size_t f = 0; f < t.weights.size(); ++f) {
        const float expected = std::min(256.f / 511.f + float(f) / 8176.f, 1.f);
        BOOST_TEST(std::fabs(t.weights[f] - expected) < 2e-5f, "frame " << f);
    }
    BOOST_TEST(std::fabs(t.weights[0] - reached) < 2.f / 8176.f);
    BOOST_TEST(t.weights[4096] == 1.f); // fade over: the module runs as usual
    BOOST_TEST((t.circuit.getFrame(1)->frameFlags & KT_CircuitObject::kRampMask) == 0);
}

BOOST_AUTO_TEST_CASE(switching_on_from_off_resets_and_fades_in)
{
    BypassRig t;
    t.setActive(0);
    t.run(kFours, 128);
    const int offCalls = t.callsOf("FX1: Effect1");
    t.run(kFours, 3);
    BOOST_TEST(t.callsOf("FX1: Effect1") == offCalls);
    t.weights.clear();

    t.setActive(1);
    BOOST_TEST(t.b->resetCalls == 1);
    t.run(kFours, 130);
    for (size_t f = 0; f < t.weights.size(); ++f) {
        const float expected = std::min(float(f) / 8176.f, 1.f);
        BOOST_TEST(std::fabs(t.weights[f] - expected) < 2e-5f, "frame " << f);
    }
}

BOOST_AUTO_TEST_CASE(an_unchanged_value_does_nothing)
{
    BypassRig t;
    t.setActive(1);
    BOOST_TEST(t.b->resetCalls == 0);
    BOOST_TEST(t.circuit.getFrame(1)->frameFlags == 3);
}

BOOST_AUTO_TEST_CASE(coupled_modules_follow_except_the_first_frame)
{
    BypassRig t;
    t.b->coupled = { t.a, t.c };
    t.setActive(0);
    const int32_t switched = (KT_CircuitObject::kRampLength << 16) | KT_FRAME_Built;
    BOOST_TEST(t.circuit.getFrame(1)->frameFlags == switched);
    BOOST_TEST(t.circuit.getFrame(2)->frameFlags == switched);
    BOOST_TEST(t.circuit.getFrame(0)->frameFlags == 3);
}

BOOST_AUTO_TEST_CASE(bypass_info_for_a_missing_index_is_logged_unless_there_is_a_sync_trigger)
{
    BypassRig t;
    int32_t index = 1;
    float value = 0.f;
    float extra = 0.f;
    {
        KT_RTLog::drain();
        ZarnTest::LogCapture log;
        t.circuit.parameterChanged(index, value, extra);
        KT_RTLog::drain();
        BOOST_TEST(
            log.contains("ALERT: KT_CircuitObject got bypass info for non-existing Module\n"));
    }
    t.circuit.setSyncTrigger(true);
    {
        KT_RTLog::drain();
        ZarnTest::LogCapture log;
        index = 5;
        t.circuit.parameterChanged(index, value, extra);
        KT_RTLog::drain();
        BOOST_TEST(!log.contains("bypass info"));
    }
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(CircuitChildChecks)

BOOST_AUTO_TEST_CASE(source_values_are_published_after_each_module)
{
    ZarnTest::TestAudioMan audioMan;
    CircuitTest::RenderRig rig;
    std::vector<Call> calls;
    KT_CircuitObject circuit(&audioMan, "CRC: Circuit", 2, 0);
    auto* s = new StubModule(&audioMan, "S: S", &calls);
    s->configure(0, 0, 1, 2, 2);
    s->mFirstModSource = 3;
    s->sourceValues = { 0.3f, -5.f };
    circuit.addChild(s);
    Memory memory(&circuit, &rig.io);
    rig.io.mModSourceValues[5] = 9.f;

    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    KT_ProcessFrame root = rootFrame(&circuit, &rig.io);
    render(root, 0, 2, &rig.io);
    BOOST_TEST(rig.io.mModSourceValues[3] == 0.3f);
    BOOST_TEST(rig.io.mModSourceValues[4] == 0.f);
    BOOST_TEST(rig.io.mModSourceValues[5] == 9.f);
    KT_RTLog::drain();
    BOOST_TEST(log.contains("ALERT! ModSource value <-> buffer section mismatch S: S 4"));
}

BOOST_AUTO_TEST_CASE(the_global_source_module_publishes_every_row)
{
    ZarnTest::TestAudioMan audioMan;
    CircuitTest::RenderRig rig;
    std::vector<Call> calls;
    KT_CircuitObject circuit(&audioMan, "CRC: Circuit", 2, 0);
    circuit.addChild(new StubModule(&audioMan, "G: G", &calls, 16, 1, KT_FLAG_GlobalModSources));
    Memory memory(&circuit, &rig.io);
    for (int32_t r = 0; r < CircuitTest::RenderRig::kModBuffers; ++r)
        rig.modRow(r)[7] = float(r) + 0.5f;
    KT_ProcessFrame root = rootFrame(&circuit, &rig.io);
    render(root, 1, 1, &rig.io);
    for (int32_t r = 0; r < CircuitTest::RenderRig::kModBuffers; ++r)
        BOOST_TEST(rig.io.mModSourceValues[r] == float(r) + 0.5f);
}

/** Circuit with one module W (a parameter block of `bytes`) whose parameter word 1 holds 5. */
struct ConstRig {
    explicit ConstRig(int32_t bytes = 16)
    {
        w = new StubModule(&audioMan, "W: W", &calls, bytes);
        circuit.addChild(w);
        memory = std::make_unique<Memory>(&circuit, &rig.io);
        words()[1] = 5;
        root = rootFrame(&circuit, &rig.io);
    }
    int32_t* words() { return static_cast<int32_t*>(w->getSharedMemory()); }
    void run() { render(root, 0, 4, &rig.io); }

    ZarnTest::TestAudioMan audioMan;
    CircuitTest::RenderRig rig;
    std::vector<Call> calls;
    KT_CircuitObject circuit { &audioMan, "CRC: Circuit", 2, 0 };
    StubModule* w;
    std::unique_ptr<Memory> memory;
    KT_ProcessFrame root {};
};

BOOST_AUTO_TEST_CASE(a_module_writing_its_parameters_is_reported_once_per_run)
{
    ConstRig t;
    t.w->paramWordToBump = 1;
    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    t.run();
    KT_RTLog::drain();
    BOOST_TEST(log.contains("Module W: W has non-Const parameters! 1, 5 -> 6"));
    t.run();
    KT_RTLog::drain();
    BOOST_TEST(log.contains("Module W: W has non-Const parameters! 1, 6 -> 7"));
    BOOST_TEST(countOf(log.text(), "non-Const") == 2u);
}

struct WriteCase {
    int32_t bytes; ///< size of the module's parameter block
    int32_t word; ///< the word the module writes
};
std::ostream& operator<<(std::ostream& s, const WriteCase& c)
{
    return s << c.bytes << " bytes, word " << c.word;
}

// Writes at the first, a middle and the last whole word of small and large blocks, and of a
// block that ends in a part word.
BOOST_DATA_TEST_CASE(a_write_anywhere_in_the_block_is_reported_with_its_word,
    bdata::make({ WriteCase { 16, 0 }, WriteCase { 16, 3 }, WriteCase { 18, 3 },
        WriteCase { 4096, 0 }, WriteCase { 4096, 517 }, WriteCase { 4096, 1023 },
        WriteCase { 8192, 2047 } }),
    c)
{
    ConstRig t(c.bytes);
    t.words()[c.word] = 9;
    t.w->paramWordToBump = c.word;
    ZarnTest::LogCapture log;
    t.run();
    KT_RTLog::drain();
    BOOST_TEST(log.contains("Module W: W has non-Const parameters! " + std::to_string(c.word)
        + ", 9 -> A"));
    BOOST_TEST(countOf(log.text(), "non-Const") == 1u);
    t.w->paramWordToBump = -1;
    t.run();
    KT_RTLog::drain();
    BOOST_TEST(countOf(log.text(), "non-Const") == 1u);
}

BOOST_AUTO_TEST_CASE(a_module_without_const_parameters_is_not_checked)
{
    ConstRig t;
    t.w->paramWordToBump = 1;
    t.w->constParameters = false;
    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    t.run();
    BOOST_TEST(t.words()[1] == 6);
    KT_RTLog::drain();
    BOOST_TEST(!log.contains("non-Const"));
}

BOOST_AUTO_TEST_CASE(an_active_module_runs_on_a_private_copy)
{
    ConstRig t;
    t.w->requestActive(true);
    t.w->paramWordToBump = 1;
    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    t.run();
    BOOST_REQUIRE(t.calls.size() == 1u);
    BOOST_TEST(t.calls[0].params != t.w->getSharedMemory());
    BOOST_TEST(t.calls[0].params != nullptr);
    // The write went to the copy, which is dropped.
    BOOST_TEST(t.words()[1] == 5);
    BOOST_TEST(t.circuit.getFrame(0)->myParams == t.w->getSharedMemory());
    KT_RTLog::drain();
    BOOST_TEST(!log.contains("non-Const"));
}

BOOST_AUTO_TEST_CASE(a_frame_pointing_elsewhere_is_reported)
{
    ConstRig t;
    alignas(16) int32_t other[4] = { 0, 0, 0, 0 };
    t.circuit.getFrame(0)->myParams = other;
    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    t.run();
    KT_RTLog::drain();
    BOOST_TEST(log.contains("Module W: W testAgainst != memorizePtr! "));
}

BOOST_AUTO_TEST_CASE(a_child_circuit_is_compared_by_address_only)
{
    ZarnTest::TestAudioMan audioMan;
    CircuitTest::RenderRig rig;
    std::vector<Call> calls;
    KT_CircuitObject root(&audioMan, "main: Main", 2, 0);
    auto* inner = new KT_CircuitObject(&audioMan, "IN: Inner", 2, 0);
    inner->addChild(new StubModule(&audioMan, "X: X", &calls));
    root.addChild(inner);
    Memory memory(&root, &rig.io);
    KT_ProcessFrame frame = rootFrame(&root, &rig.io);
    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    // The inner circuit's block changes (its child frames take the pass-through byte 2).
    render(frame, 0, 4, &rig.io);
    BOOST_TEST(inner->getFrame(0)->passThrough == 2);
    BOOST_TEST(calls.size() == 1u);
    KT_RTLog::drain();
    BOOST_TEST(!log.contains("non-Const"));
    BOOST_TEST(!log.contains("memorizePtr"));
}

BOOST_AUTO_TEST_CASE(a_block_grown_past_8192_is_skipped_and_logged_once)
{
    ConstRig t;
    t.w->sharedBytes = 9000;
    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    BOOST_CHECK_NO_THROW(t.run());
    BOOST_CHECK_NO_THROW(t.run());
    BOOST_TEST(t.calls.empty());
    KT_RTLog::drain();
    BOOST_TEST(
        countOf(log.text(), "ALERT! Module W: W parameter block of 9000 bytes exceeds 8192") == 1u);
}

BOOST_AUTO_TEST_CASE(without_a_free_lane_the_module_runs_unchecked)
{
    ConstRig t;
    t.w->paramWordToBump = 1;
    KT_CircuitScratch& scratch = t.circuit.getScratch();
    BOOST_TEST(scratch.getLanes() == 1);
    const int32_t held = scratch.claim(16);
    BOOST_TEST(held == 0);
    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    t.run();
    t.run();
    BOOST_TEST(t.calls.size() == 2u);
    BOOST_TEST(t.words()[1] == 7);
    KT_RTLog::drain();
    BOOST_TEST(
        countOf(log.text(), "ALERT! KT_CircuitObject CRC: Circuit has no scratch for W: W") == 1u);
    BOOST_TEST(!log.contains("non-Const"));
    scratch.release(held);
    t.run();
    KT_RTLog::drain();
    BOOST_TEST(log.contains("non-Const"));
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(CircuitScratch)

BOOST_AUTO_TEST_CASE(lanes_are_claimed_once_and_hold_two_buffers)
{
    KT_CircuitScratch scratch;
    BOOST_TEST(scratch.claim(1) == -1); // nothing prepared
    scratch.prepare(3, 100);
    BOOST_TEST(scratch.getLanes() == 3);
    BOOST_TEST(scratch.getBufferBytes() == 112);
    BOOST_TEST(scratch.claim(100) == 0);
    BOOST_TEST(scratch.claim(112) == 1);
    BOOST_TEST(scratch.claim(8) == 2);
    BOOST_TEST(scratch.claim(8) == -1);
    scratch.release(1);
    BOOST_TEST(scratch.claim(8) == 1);
    scratch.release(0);
    BOOST_TEST(scratch.claim(113) == -1);
    for (int32_t lane = 0; lane < 3; ++lane) {
        BOOST_TEST(scratch.getCopy(lane) == scratch.getSnapshot(lane) + 112);
        if (lane > 0)
            BOOST_TEST(scratch.getSnapshot(lane) == scratch.getCopy(lane - 1) + 112);
    }
}

BOOST_AUTO_TEST_CASE(a_circuit_has_one_lane_per_voice_that_may_run_its_children)
{
    ZarnTest::TestAudioMan audioMan;
    CircuitTest::RenderRig rig;
    std::vector<Call> calls;
    KT_CircuitObject root(&audioMan, "main: Main", 2, 0);
    auto* voices = new KT_CircuitObject(&audioMan, "V: Voices", 2, 0);
    auto* inner = new KT_CircuitObject(&audioMan, "IN: Inner", 2, 0);
    inner->addChild(new StubModule(&audioMan, "X: X", &calls, 100));
    voices->addChild(inner);
    voices->addChild(new StubModule(&audioMan, "Y: Y", &calls, 40));
    voices->mChildVoices = 4;
    root.addChild(voices);
    root.addChild(new StubModule(&audioMan, "Z: Z", &calls, 20));
    Memory memory(&root, &rig.io);
    BOOST_TEST(root.getScratch().getLanes() == 1);
    BOOST_TEST(root.getScratch().getBufferBytes() == 32); // Z; circuits need no copy
    BOOST_TEST(voices->getScratch().getLanes() == 4);
    BOOST_TEST(voices->getScratch().getBufferBytes() == 48);
    BOOST_TEST(inner->getScratch().getLanes() == 4);
    BOOST_TEST(inner->getScratch().getBufferBytes() == 112);
}

BOOST_AUTO_TEST_SUITE_END()
