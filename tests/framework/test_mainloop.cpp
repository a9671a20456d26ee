// The main loop circuit: its parameters and sources, the controller targets it takes from MIDI
// events, the controller smoothing in each mode and in the fixed-slope callback, the values it
// publishes, its output level and the patch randomisation.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Base/KT_RTLog.h"
#include "tests/framework/FrameworkTestModules.h"

#include "tests/framework/MainLoopRig.h"
#include "tests/support/TestLog.h"
#include "tests/support/TestNumbers.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace MainLoopTest;
using CircuitTest::Call;
using CircuitTest::StubModule;
namespace bdata = boost::unit_test::data;

namespace {

using TestNumbers::kInf;
using TestNumbers::kNaN;

/** The smooth curve's slope per 4-frame step for a move over distance d at 44.1 kHz. */
float smoothSlope(float d)
{
    const float a = (1.05f - std::fabs(d)) * 0.5f;
    return 12.f * d * (1.f / 44100.f) / (a * a);
}

/** What one controller did on its way to a target. */
struct Arrival {
    /** Passes of 4 sub-blocks until the published value equals the target. */
    int passes = 0;
    /** Row values (one per 4 frames) written before the row first holds the target. */
    int stepsBefore = 0;
    /** Every row value written on the way, in order. */
    std::vector<float> values;
};

/** Full passes until controller k publishes target (at most maxPasses). */
Arrival runUntil(MainLoopRig& t, int32_t k, float target, int maxPasses = 400)
{
    Arrival result;
    bool arrived = false;
    while (result.passes < maxPasses && t.published(k) != target) {
        t.run(0, 4);
        ++result.passes;
        for (int32_t q = 0; q < 16; ++q) {
            const float v = t.row(k)[q];
            result.values.push_back(v);
            if (v == target)
                arrived = true;
            if (!arrived)
                ++result.stepsBefore;
        }
    }
    // The row holds the target from the next pass on when it landed only after the last step.
    if (!arrived && t.published(k) == target)
        result.stepsBefore = int(result.values.size());
    return result;
}

/** A rig with one recording child, engaged. */
struct ControllerRig {
    explicit ControllerRig(int32_t mode)
    {
        child = new StubModule(&t.audioMan, "M: M", &calls);
        t.root->addChild(child);
        t.engage();
        t.rig.io.mControllerSmoothing = mode;
    }
    void event(int32_t type, float value) { t.root->processMidiEvent(type, 0, 1.f, value, 0); }

    MainLoopRig t;
    std::vector<Call> calls;
    StubModule* child = nullptr;
};

/** A main loop that records its trace hook together with its child's calls so far. */
class TracingMainLoop : public KT_MainLoopCircuit {
public:
    using KT_MainLoopCircuit::KT_MainLoopCircuit;
    void traceProcess(const char* label, KT_ProcessFrame* frame, KT_RenderIO* io) override
    {
        trace.push_back(std::string(label) + "@" + std::to_string(calls->size()));
    }
    std::vector<std::string> trace;
    std::vector<Call>* calls = nullptr;
};

} // namespace

// ---------------------------------------------------------------------------------------------

BOOST_AUTO_TEST_SUITE(MainLoopCircuitStructure)

BOOST_AUTO_TEST_CASE(construction_configures_a_midi_chain_circuit_with_four_sources)
{
    MainLoopRig t;
    KT_MainLoopCircuit& root = *t.root;
    BOOST_TEST((root.mFlags & 0x20004) == 0x20004);
    BOOST_TEST(root.getNumParameters(false) == 3);
    BOOST_TEST(root.getNumOwnParameters() == 3);
    BOOST_TEST(root.getNumModSources() == 4);
    BOOST_TEST(root.mNumModBuffers == 4);
    BOOST_TEST(root.getNumChannels() == CircuitTest::RenderRig::kAudioRows);
    BOOST_TEST(root.mUseSmoothingModes == 1);
    // Silent until the parameter manager writes the default.
    BOOST_TEST(root.getOutputLevel() == 0.f);
    BOOST_TEST(root.getVoiceMemorySize() == 24 + 88);
    BOOST_TEST(root.getSharedMemorySize() == 72 + 32);
    std::vector<Call> calls;
    root.addChild(new StubModule(&t.audioMan, "M: M", &calls));
    BOOST_TEST(root.getSharedMemorySize() == 72 + 60 + 32);
}

struct RecordCase {
    int32_t index;
    const char* shortName;
    const char* longName;
    int32_t type;
    float minValue;
    float maxValue;
    float defaultValue;
    int32_t flags;
};
std::ostream& operator<<(std::ostream& out, const RecordCase& c)
{
    return out << c.shortName;
}
const RecordCase kOwnRecords[] = {
    { 0, "CcOp", "Output", 1, 0.f, 200.f, 100.f, 0x7 },
    { 1, "RnDm", "Random", 1, 0.f, 100.f, 10.f, 0x403 },
    { 2, "RnDmB", "Randomize", 0, 0.f, 1.f, 0.f, 0x2480 },
};

BOOST_DATA_TEST_CASE(own_parameter_records, bdata::make(kOwnRecords), c)
{
    MainLoopRig t;
    const ParameterInfo* info = t.root->getParameterInfo(c.index);
    BOOST_REQUIRE(info != nullptr);
    ZarnTest::checkRecord(*info, c.shortName, c.longName, c.type, c.minValue, c.maxValue,
        c.defaultValue, c.flags);
    BOOST_TEST(std::string(info->unitText).empty());
    KT_ValueText* list = nullptr;
    BOOST_TEST(t.root->getValueList(c.index, &list) == 0);
}

BOOST_AUTO_TEST_CASE(own_values_live_in_the_block_after_the_run_list)
{
    MainLoopRig t;
    std::vector<Call> calls;
    t.root->addChild(new StubModule(&t.audioMan, "M: M", &calls));
    BOOST_TEST(t.root->getParameterPointer(0) == &t.root->mOutputLevel);
    // Before set-up there is no block.
    BOOST_TEST(t.root->getParameterPointer(1) == nullptr);
    BOOST_TEST(t.root->getParameterPointer(2) == nullptr);
    t.engage();

    KT_CircuitBlock* block = t.root->getBlock();
    KT_MainLoopExtension* extension = t.root->getExtension();
    BOOST_REQUIRE(extension != nullptr);
    BOOST_TEST(static_cast<void*>(extension) == static_cast<void*>(block->runListEnd));
    BOOST_TEST(t.root->getParameterPointer(1) == static_cast<void*>(&extension->random));
    BOOST_TEST(t.root->getParameterPointer(2) == static_cast<void*>(&extension->randomize));
    // The extension is the last 32 bytes of the block.
    const auto* end = reinterpret_cast<const uint8_t*>(extension) + sizeof(*extension);
    BOOST_TEST(end == t.root->mSharedMemory + t.root->getSharedMemorySize());
    // The root is the first module numbered: its buffers are 1 to 4.
    BOOST_TEST(t.root->mFirstModBuffer == 1);
    BOOST_TEST(extension->firstModBuffer == 1);
    BOOST_TEST(t.root->getParameterPointer(3) == nullptr);
}

BOOST_AUTO_TEST_CASE(indices_from_three_on_are_those_of_the_circuit)
{
    MainLoopRig t;
    std::vector<Call> calls;
    auto* fx = new StubModule(&t.audioMan, "FX1: Effect1", &calls, 16, 1, KT_FLAG_MayDeactivate);
    t.root->addChild(new StubModule(&t.audioMan, "M: M", &calls));
    t.root->addChild(fx);
    BOOST_TEST(t.root->getNumParameters(false) == 4);
    {
        ZarnTest::LogCapture log;
        const ParameterInfo* early = t.root->getParameterInfo(3);
        BOOST_REQUIRE(early != nullptr);
        BOOST_TEST(std::string(early->shortName) == "#short");
        BOOST_TEST(
            log.contains("FYI: KT_CircuitObject::getParameterInfo ( int id ) gets to this point"));
    }
    t.engage();

    const ParameterInfo* active = t.root->getParameterInfo(3);
    BOOST_REQUIRE(active != nullptr);
    BOOST_TEST(std::string(active->shortName) == "#FX1");
    BOOST_TEST(std::string(active->longName) == "Active #FX1");
    KT_ValueText* list = nullptr;
    BOOST_REQUIRE(t.root->getValueList(3, &list) == 2);
    BOOST_TEST(std::string(list[0].text) == "Off");
    BOOST_TEST(std::string(list[1].text) == "On");
    KT_CircuitBlock* block = t.root->getBlock();
    BOOST_TEST(t.root->getParameterPointer(3) == static_cast<void*>(&block->activePairs[0].value));
    BOOST_TEST(t.root->getParameterInfo(4) == nullptr);

    // Switching the child off through index 3 starts its ramp.
    block->activePairs[0].value = 0;
    int32_t index = 3;
    float value = 0.f;
    float extra = 0.f;
    t.root->parameterChanged(index, value, extra);
    const int32_t flags = t.root->getFrame(1)->frameFlags;
    BOOST_TEST((flags & KT_FRAME_Active) == 0);
    BOOST_TEST(((flags & KT_CircuitObject::kRampMask) >> KT_CircuitObject::kRampShift) == 511);
}

struct SourceCase {
    int32_t index;
    const char* name;
    int32_t flags;
};
std::ostream& operator<<(std::ostream& out, const SourceCase& c)
{
    return out << c.name;
}
const SourceCase kSources[] = {
    { 0, "ModWhl", 0x60000 },
    { 1, "PitchW", 0x50001 },
    { 2, "CtrlA", 0x70000 },
    { 3, "CtrlB", 0x70000 },
    { 4, "main: Main Output 4", 0xa0000 },
};

BOOST_DATA_TEST_CASE(modulation_source_names, bdata::make(kSources), c)
{
    MainLoopRig t;
    KT_ModSourceName record;
    std::memset(&record, 0x55, sizeof(record));
    t.root->getModSourceName(c.index, &record);
    BOOST_TEST(std::string(record.name) == c.name);
    BOOST_TEST(record.flags == c.flags);
    BOOST_TEST(record.width == 1);
    // Only the pitch wheel is bipolar.
    BOOST_TEST(((record.flags & 1) != 0) == (c.index == 1));
}

BOOST_AUTO_TEST_SUITE_END()

// ---------------------------------------------------------------------------------------------

BOOST_AUTO_TEST_SUITE(MainLoopControllers)

struct TargetCase {
    int32_t type;
    int32_t controller;
};
std::ostream& operator<<(std::ostream& out, const TargetCase& c)
{
    return out << "type " << c.type;
}
const TargetCase kTargets[] = { { 3, 0 }, { 2, 1 }, { 16, 2 }, { 17, 3 } };

BOOST_DATA_TEST_CASE(
    an_event_sets_its_controller_target_and_clears_its_slope, bdata::make(kTargets), c)
{
    ControllerRig r(2);
    ZarnTest::TestModule next(&r.t.audioMan, "N: Next");
    r.t.root->mMidiChainNext = &next;
    KT_ControllerState& s = r.t.controllers();
    for (int32_t k = 0; k < 4; ++k)
        s.slope[k] = 0.125f;

    // The channel (id) does not matter.
    r.t.root->processMidiEvent(c.type, 9, 1.f, 0.75f, 17);
    for (int32_t k = 0; k < 4; ++k) {
        BOOST_TEST(s.target[k] == (k == c.controller ? 0.75f : 0.f));
        BOOST_TEST(s.slope[k] == (k == c.controller ? 0.f : 0.125f));
        BOOST_TEST(s.current[k] == 0.f);
    }
    // The chain passes every event on.
    BOOST_REQUIRE(next.log->size() == 1u);
    BOOST_TEST(next.log->at(0) == "midi N: Next " + std::to_string(c.type));
}

BOOST_DATA_TEST_CASE(other_event_types_leave_the_controllers_alone,
    bdata::make({ 0, 1, 4, 5, 6, 7, 8, 11, 12, 18 }), type)
{
    ControllerRig r(2);
    KT_ControllerState& s = r.t.controllers();
    s.slope[0] = 0.125f;
    r.t.root->processMidiEvent(type, 0, 1.f, 0.75f, 0);
    for (int32_t k = 0; k < 4; ++k)
        BOOST_TEST(s.target[k] == 0.f);
    BOOST_TEST(s.slope[0] == 0.125f);
}

BOOST_DATA_TEST_CASE(a_non_finite_value_is_no_target, bdata::make({ kNaN, kInf, -kInf }), value)
{
    ControllerRig r(0);
    r.event(3, 0.5f);
    r.event(3, value);
    BOOST_TEST(r.t.controllers().target[0] == 0.5f);
    r.t.run();
    BOOST_TEST(r.t.published(0) == 0.5f);
    for (int32_t q = 0; q < 16; ++q)
        BOOST_TEST(std::isfinite(r.t.row(0)[q]));
}

BOOST_AUTO_TEST_CASE(mode_0_ramps_linearly_onto_the_target_within_the_pass)
{
    ControllerRig r(0);
    r.event(3, 1.f);
    r.t.run(0, 4);
    for (int32_t q = 0; q < 16; ++q)
        BOOST_TEST(r.t.row(0)[q] == float(q + 1) / 16.f, boost::test_tools::tolerance(1e-6f));
    BOOST_TEST(r.t.row(0)[15] == 1.f);
    BOOST_TEST(r.t.published(0) == 1.f);
    BOOST_TEST(r.t.controllers().slope[0] == 0.f);
    r.t.run(0, 4);
    for (int32_t q = 0; q < 16; ++q)
        BOOST_TEST(r.t.row(0)[q] == 1.f);
}

BOOST_AUTO_TEST_CASE(a_short_call_fills_only_its_own_elements)
{
    ControllerRig r(0);
    for (int32_t q = 0; q < 16; ++q)
        r.t.row(0)[q] = kSentinel;
    r.event(3, 1.f);
    r.t.run(2, 2);
    for (int32_t q = 0; q < 8; ++q)
        BOOST_TEST(r.t.row(0)[q] == kSentinel);
    for (int32_t q = 8; q < 16; ++q)
        BOOST_TEST(r.t.row(0)[q] == float(q - 7) / 8.f, boost::test_tools::tolerance(1e-6f));
    BOOST_TEST(r.t.published(0) == 1.f);
    // The circuit state holds the call.
    const auto* state = static_cast<const KT_CircuitVoiceState*>(r.t.root->getChannelMemory(0));
    BOOST_TEST(state->firstSubBlock == 2);
    BOOST_TEST(state->numSubBlocks == 2);
}

BOOST_AUTO_TEST_CASE(mode_1_covers_thirty_percent_of_the_distance_per_pass)
{
    ControllerRig r(1);
    r.event(3, 1.f);
    float remaining = 1.f;
    for (int pass = 0; pass < 5; ++pass) {
        const float before = r.t.published(0);
        r.t.run(0, 4);
        const float after = r.t.published(0);
        BOOST_TEST((1.f - after) / remaining == 0.7f, boost::test_tools::tolerance(1e-4f));
        // Linear within the pass.
        const float step = (after - before) / 16.f;
        for (int32_t q = 0; q < 16; ++q)
            BOOST_TEST(
                r.t.row(0)[q] == before + float(q + 1) * step, boost::test_tools::tolerance(1e-5f));
        remaining = 1.f - after;
    }
}

struct ArrivalCase {
    const char* name;
    int32_t mode;
    float target;
    int passes;
    int stepsBefore;
};
std::ostream& operator<<(std::ostream& out, const ArrivalCase& c)
{
    return out << c.name;
}
// From 0 to the target in passes of 64 frames (16 row values each).
const ArrivalCase kArrivals[] = {
    // Off: there at the last frame of the first pass.
    { "off, full move", 0, 1.f, 1, 15 },
    { "off, half move", 0, 0.5f, 1, 15 },
    // Light: 0.7^n of the distance is left after n passes; it lands once that is below
    // 0.00006103888 (n = 28) and the row holds the target from the next pass on.
    { "light, full move", 1, 1.f, 28, 28 * 16 },
    // Smooth: a large move is steep enough to land at once ...
    { "smooth, full move", 2, 1.f, 1, 0 },
    // ... smaller ones ramp at 12 d / (rate ((1.05 - d) / 2)^2) per 4 frames and land at the
    // start of the first pass the slope would carry beyond the target.
    { "smooth, half move", 2, 0.5f, 18, 17 * 16 },
    { "smooth, small move", 2, 0.1f, 52, 51 * 16 },
};

BOOST_DATA_TEST_CASE(time_to_reach_a_step_target_by_mode, bdata::make(kArrivals), c)
{
    ControllerRig r(c.mode);
    r.event(3, c.target);
    const Arrival a = runUntil(r.t, 0, c.target);
    BOOST_TEST(a.passes == c.passes);
    BOOST_TEST(a.stepsBefore == c.stepsBefore);
    BOOST_TEST(r.t.controllers().current[0] == c.target);
    BOOST_TEST(r.t.controllers().slope[0] == 0.f);
    // The way there never overshoots.
    for (float v : a.values)
        BOOST_TEST(v <= c.target);
}

BOOST_AUTO_TEST_CASE(mode_2_follows_the_smooth_slope_and_lands_exactly)
{
    ControllerRig r(2);
    r.event(3, 0.5f);
    const float slope = smoothSlope(0.5f);
    const Arrival a = runUntil(r.t, 0, 0.5f);
    BOOST_REQUIRE(a.passes == 18);
    // 17 passes of 16 equal steps ...
    float previous = 0.f;
    for (size_t i = 0; i < 17 * 16; ++i) {
        BOOST_TEST(a.values[i] - previous == slope, boost::test_tools::tolerance(1e-3f));
        previous = a.values[i];
    }
    // ... then the whole last pass on the target.
    for (size_t i = 17 * 16; i < a.values.size(); ++i)
        BOOST_TEST(a.values[i] == 0.5f);
}

BOOST_AUTO_TEST_CASE(mode_2_steepens_a_wide_pitch_bend_as_it_closes_in)
{
    ControllerRig r(0);
    r.event(2, -1.f);
    r.t.run();
    BOOST_REQUIRE(r.t.published(1) == -1.f);
    r.t.rig.io.mControllerSmoothing = 2;
    r.event(2, 1.f);
    const Arrival a = runUntil(r.t, 1, 1.f);
    BOOST_TEST(a.passes > 1);
    BOOST_TEST(r.t.published(1) == 1.f);
    // A distance beyond 1.05 starts gently; the step grows as the distance shrinks towards 1.05.
    BOOST_TEST(a.values[0] + 1.f == smoothSlope(2.f), boost::test_tools::tolerance(1e-3f));
    float previous = -1.f;
    float lastStep = 0.f;
    for (float v : a.values) {
        BOOST_TEST(std::isfinite(v));
        // The landing pass jumps onto the target.
        if (v == 1.f)
            break;
        const float step = v - previous;
        BOOST_TEST(step >= lastStep * 0.999f);
        lastStep = step;
        previous = v;
    }
}

BOOST_DATA_TEST_CASE(mode_2_at_the_distance_where_its_curve_divides_by_zero_lands_at_once,
    bdata::make({ 1.05f, -1.05f }), target)
{
    // (1.05 - |t - c|) / 2 is 0: the slope would be infinite.
    ControllerRig r(2);
    r.event(2, target);
    r.t.run();
    for (int32_t q = 0; q < 16; ++q)
        BOOST_TEST(r.t.row(1)[q] == target);
    BOOST_TEST(r.t.published(1) == target);
    BOOST_TEST(r.t.controllers().slope[1] == 0.f);
}

BOOST_AUTO_TEST_CASE(of_two_events_in_one_pass_the_last_counts_and_the_slope_restarts)
{
    ControllerRig r(2);
    r.event(3, 0.5f);
    for (int pass = 0; pass < 3; ++pass)
        r.t.run();
    const float c = r.t.published(0);
    BOOST_REQUIRE(c > 0.f);
    BOOST_REQUIRE(r.t.controllers().slope[0] == smoothSlope(0.5f));

    r.event(3, 0.9f);
    r.event(3, 0.2f);
    r.t.run();
    // A slope kept from the earlier move would be far steeper than the new one.
    const float expected = smoothSlope(0.2f - c);
    BOOST_TEST(expected < smoothSlope(0.5f) / 10.f);
    BOOST_TEST(r.t.row(0)[0] - c == expected, boost::test_tools::tolerance(1e-3f));
    runUntil(r.t, 0, 0.2f, 2000);
    BOOST_TEST(r.t.published(0) == 0.2f);
}

BOOST_AUTO_TEST_CASE(all_four_controllers_fill_their_rows_and_publish_together)
{
    ControllerRig r(0);
    const float targets[4] = { 0.25f, -0.5f, 0.75f, 1.f };
    r.event(3, targets[0]);
    r.event(2, targets[1]);
    r.event(16, targets[2]);
    r.event(17, targets[3]);
    r.t.run();
    for (int32_t k = 0; k < 4; ++k) {
        BOOST_TEST(r.t.published(k) == targets[k]);
        BOOST_TEST(r.t.row(k)[15] == targets[k]);
        BOOST_TEST(r.t.row(k)[7] == targets[k] / 2.f, boost::test_tools::tolerance(1e-6f));
    }
    // Buffer 0 and the buffers after the root's four are not the root's.
    BOOST_TEST(r.t.rig.io.mModSourceValues[0] == 0.f);
    BOOST_TEST(r.t.rig.io.mModSourceValues[5] == 0.f);
}

BOOST_AUTO_TEST_CASE(children_see_the_values_of_the_current_pass)
{
    ControllerRig r(0);
    r.child->observe = &r.t.rig.io.mModSourceValues[r.t.root->mFirstModBuffer];
    r.event(3, 0.5f);
    r.t.run();
    BOOST_REQUIRE(r.calls.size() == 1u);
    BOOST_TEST(r.calls[0].observed == 0.5f);
    BOOST_TEST(r.calls[0].passThrough == 2);
}

BOOST_AUTO_TEST_CASE(a_slot_driven_by_the_mod_wheel_gets_its_value_for_the_end_of_the_call)
{
    ControllerRig r(0);
    float param = 10.f;
    r.child->observe = &param;
    KT_ModulatedSlot& slot = r.t.rig.slots[0];
    slot.mSource = r.t.root->mFirstModBuffer;
    slot.mTarget = 0;
    slot.mDepth = 100.f;
    slot.mValue = &param;
    slot.mRangeHundredth = 1.f;
    slot.mMinValue = 0.f;
    slot.mMaxValue = 100.f;
    r.t.rig.listA[0] = 0;
    r.t.rig.countA[0] = 1;
    r.t.rig.listB[0] = 0;
    r.t.rig.countB[0] = 1;
    r.event(3, 0.5f);
    r.t.run(0, 2);
    BOOST_REQUIRE(r.calls.size() == 1u);
    BOOST_TEST(r.calls[0].observed == 10.f + 1.f * 100.f * 0.5f);
    BOOST_TEST(param == 10.f);
}

BOOST_AUTO_TEST_CASE(a_state_gone_non_finite_is_cleaned)
{
    ControllerRig r(2);
    KT_ControllerState& s = r.t.controllers();
    s.current[0] = kNaN;
    s.target[1] = kInf;
    s.current[1] = 0.25f;
    s.slope[2] = kNaN;
    s.target[2] = 0.5f;
    r.t.run();
    for (int32_t k = 0; k < 4; ++k) {
        BOOST_TEST(std::isfinite(r.t.published(k)));
        BOOST_TEST(std::isfinite(s.target[k]));
        BOOST_TEST(std::isfinite(s.current[k]));
        BOOST_TEST(std::isfinite(s.slope[k]));
        for (int32_t q = 0; q < 16; ++q)
            BOOST_TEST(std::isfinite(r.t.row(k)[q]));
    }
    BOOST_TEST(r.t.published(1) == 0.25f);
}

BOOST_AUTO_TEST_CASE(a_record_without_a_sample_rate_smooths_as_at_44100)
{
    ControllerRig r(2);
    r.t.rig.io.mSampleRate = 0.f;
    r.event(3, 0.5f);
    r.t.run();
    BOOST_TEST(r.t.controllers().slope[0] == smoothSlope(0.5f));
}

BOOST_DATA_TEST_CASE(a_call_outside_the_pass_does_nothing,
    bdata::make({ -1, 0, 3, 1 }) ^ bdata::make({ 1, 0, 2, 4 }), first, count)
{
    ControllerRig r(0);
    r.event(3, 1.f);
    for (int32_t q = 0; q < 16; ++q)
        r.t.row(0)[q] = kSentinel;
    r.t.run(first, count);
    BOOST_TEST(r.calls.empty());
    BOOST_TEST(r.t.row(0)[0] == kSentinel);
    BOOST_TEST(r.t.controllers().current[0] == 0.f);
}

BOOST_AUTO_TEST_SUITE_END()

// ---------------------------------------------------------------------------------------------

BOOST_AUTO_TEST_SUITE(MainLoopFixedSlope)

struct FixedRig {
    FixedRig()
    {
        t.root.reset(new TracingMainLoop(&t.audioMan, "main: Main Output", 8, 0));
        tracing = static_cast<TracingMainLoop*>(t.root.get());
        tracing->calls = &calls;
        t.root->addChild(new StubModule(&t.audioMan, "M: M", &calls));
        t.root->setUseSmoothingModes(false);
        t.engage();
        // The fixed slope ignores the smoothing mode.
        t.rig.io.mControllerSmoothing = 0;
    }
    void event(int32_t type, float value) { t.root->processMidiEvent(type, 0, 1.f, value, 0); }

    MainLoopRig t;
    std::vector<Call> calls;
    TracingMainLoop* tracing = nullptr;
};

BOOST_AUTO_TEST_CASE(the_alternative_callback_is_chosen_by_the_flag)
{
    MainLoopRig a;
    MainLoopRig b;
    b.root->setUseSmoothingModes(false);
    BOOST_TEST(b.root->mUseSmoothingModes == 0);
    BOOST_TEST(a.root->getProcessCallback(&a.rig.io) != b.root->getProcessCallback(&b.rig.io));
    b.root->setUseSmoothingModes(true);
    BOOST_TEST(a.root->getProcessCallback(&a.rig.io) == b.root->getProcessCallback(&b.rig.io));
}

BOOST_AUTO_TEST_CASE(the_trace_hook_brackets_each_pass)
{
    FixedRig r;
    r.t.run();
    r.t.run(0, 2);
    const std::vector<std::string> expected = { "in@0", "out@1", "in@1", "out@2" };
    BOOST_TEST(r.tracing->trace == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(the_default_callback_does_not_trace)
{
    MainLoopRig t;
    std::vector<Call> calls;
    auto* root = new TracingMainLoop(&t.audioMan, "main: Main Output", 8, 0);
    t.root.reset(root);
    root->calls = &calls;
    t.engage();
    t.run();
    BOOST_TEST(root->trace.empty());
}

BOOST_AUTO_TEST_CASE(one_slope_per_move_kept_until_it_would_pass_the_target)
{
    FixedRig r;
    // A wide pitch bend: the smoothing modes would steepen it, the fixed slope does not.
    r.t.controllers().target[1] = -1.f;
    r.t.controllers().current[1] = -1.f;
    r.event(2, 1.f);
    const float slope = smoothSlope(2.f);
    std::vector<float> values;
    int passes = 0;
    while (r.t.controllers().current[1] != 1.f && passes < 400) {
        r.t.run();
        ++passes;
        values.insert(values.end(), r.t.row(1), r.t.row(1) + 16);
    }
    BOOST_REQUIRE(r.t.controllers().current[1] == 1.f);
    BOOST_TEST(r.t.controllers().slope[1] == 0.f);
    // Every step but those of the landing pass is the first slope.
    const size_t ramp = values.size() - 16;
    float previous = -1.f;
    for (size_t i = 0; i < ramp; ++i) {
        BOOST_TEST(values[i] - previous == slope, boost::test_tools::tolerance(1e-3f));
        previous = values[i];
    }
    BOOST_TEST(passes == int(std::ceil(2.f / (16.f * slope))));
    for (size_t i = ramp; i < values.size(); ++i)
        BOOST_TEST(values[i] == 1.f);
}

BOOST_AUTO_TEST_CASE(controllers_at_their_target_are_not_written)
{
    FixedRig r;
    for (int32_t k = 0; k < 4; ++k) {
        for (int32_t q = 0; q < 16; ++q)
            r.t.row(k)[q] = kSentinel;
        r.t.rig.io.mModSourceValues[r.t.root->mFirstModBuffer + k] = kSentinel;
    }
    r.event(3, 0.5f);
    r.t.run(1, 2);
    // Sub-blocks 1 and 2 of the moving controller: c + s .. c + 4s each.
    const float slope = smoothSlope(0.5f);
    for (int32_t q = 0; q < 4; ++q)
        BOOST_TEST(r.t.row(0)[q] == kSentinel);
    for (int32_t q = 4; q < 12; ++q)
        BOOST_TEST(r.t.row(0)[q] == float(q - 3) * slope, boost::test_tools::tolerance(1e-4f));
    for (int32_t q = 12; q < 16; ++q)
        BOOST_TEST(r.t.row(0)[q] == kSentinel);
    BOOST_TEST(r.t.controllers().current[0] == 8.f * slope, boost::test_tools::tolerance(1e-4f));
    for (int32_t k = 1; k < 4; ++k) {
        for (int32_t q = 0; q < 16; ++q)
            BOOST_TEST(r.t.row(k)[q] == kSentinel);
    }
    // This callback keeps its current values to itself.
    for (int32_t k = 0; k < 4; ++k)
        BOOST_TEST(r.t.published(k) == kSentinel);
}

BOOST_AUTO_TEST_SUITE_END()

// ---------------------------------------------------------------------------------------------

BOOST_AUTO_TEST_SUITE(MainLoopParameters)

struct ParameterRig {
    ParameterRig()
        : t(true)
    {
        module = new ZarnTest::ParamModule(&t.audioMan, "M: M", 0, 16);
        module->add(ZarnTest::record("Cont", "Continuous", KT_PARAM_CONTINUOUS, 0.f, 100.f, 50.f));
        t.root->addChild(module);
        t.engage();
    }
    void set(KT_AudioObject* owner, int32_t own, float value)
    {
        t.paraMan->setParam(MainLoopRig::global(owner, own), value, 0.f, true);
    }
    float moduleValue() const { return module->floats[0]; }

    MainLoopRig t;
    ZarnTest::ParamModule* module = nullptr;
};

BOOST_AUTO_TEST_CASE(the_parameter_manager_writes_the_defaults)
{
    ParameterRig r;
    BOOST_TEST(r.t.root->getOutputLevel() == 100.f);
    BOOST_TEST(r.t.root->getExtension()->random == 10.f);
    BOOST_TEST(r.t.root->getExtension()->randomize == 0);
    BOOST_TEST(r.moduleValue() == 50.f);
}

BOOST_DATA_TEST_CASE(output_level_follows_the_output_parameter,
    bdata::make({ 0.f, 74.f, 150.f, 200.f, 250.f })
        ^ bdata::make({ 0.f, 74.f, 150.f, 200.f, 200.f }),
    value, expected)
{
    ParameterRig r;
    r.set(r.t.root.get(), KT_MainLoopCircuit::kOutput, value);
    BOOST_TEST(r.t.root->getOutputLevel() == expected);
}

BOOST_AUTO_TEST_CASE(randomize_randomises_the_patch_by_the_random_amount)
{
    ParameterRig r;
    ZarnTest::LogCapture log;
    const std::string printed = ZarnTest::captureStdout(
        [&] { r.set(r.t.root.get(), KT_MainLoopCircuit::kRandomize, 1.f); });
    // Parameter changes come from the audio thread too: the line goes to the real-time log.
    BOOST_TEST(printed.empty());
    KT_RTLog::drain();
    BOOST_TEST(log.contains("randomizing..."));
    BOOST_TEST(r.t.root->getExtension()->randomize == 1);
    // 10 % of the way towards a random value of the range.
    const float moved = r.moduleValue();
    BOOST_TEST(moved != 50.f);
    BOOST_TEST(std::fabs(moved - 50.f) <= 5.f);
    // The root's own output level takes part (it is smoothed: the parameter manager ramps it
    // over 50 of its passes); the random amount and the switch do not.
    for (int pass = 0; pass < 50; ++pass)
        r.t.run();
    BOOST_TEST(r.t.root->getOutputLevel() != 100.f);
    BOOST_TEST(std::fabs(r.t.root->getOutputLevel() - 100.f) <= 10.f);
    BOOST_TEST(r.t.root->getExtension()->random == 10.f);

    // Back to 0: nothing happens.
    const float output = r.t.root->getOutputLevel();
    ZarnTest::LogCapture quiet;
    r.set(r.t.root.get(), KT_MainLoopCircuit::kRandomize, 0.f);
    KT_RTLog::drain();
    BOOST_TEST(!quiet.contains("randomizing"));
    BOOST_TEST(r.moduleValue() == moved);
    BOOST_TEST(r.t.root->getOutputLevel() == output);
}

BOOST_AUTO_TEST_CASE(randomize_with_random_at_zero_changes_no_continuous_value)
{
    ParameterRig r;
    r.set(r.t.root.get(), KT_MainLoopCircuit::kRandom, 0.f);
    ZarnTest::LogCapture log;
    r.set(r.t.root.get(), KT_MainLoopCircuit::kRandomize, 1.f);
    KT_RTLog::drain();
    BOOST_TEST(log.contains("randomizing..."));
    for (int pass = 0; pass < 50; ++pass)
        r.t.run();
    BOOST_TEST(r.moduleValue() == 50.f);
    BOOST_TEST(r.t.root->getOutputLevel() == 100.f);
}

BOOST_AUTO_TEST_SUITE_END()
