// Audio through the process call: notes at their sample offsets and at their pitch, the note-on
// tuning, host automation on the engine's sub-block grid, MIDI-mapping parameters, the transport
// in the render record, and a steady state that allocates, locks and writes nothing.

#include "tests/vst3/Vst3TestHost.h"

#include "KT_VST3/KT_VST3_Processor.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "tests/support/RealTimeProbe.h"
#include "tests/support/SignalMeasure.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace bdata = boost::unit_test::data;
using namespace KT_Vst3;
using namespace Vst3Test;

using ZarnTest::cents;
using ZarnTest::measuredPitch;
using ZarnTest::onset;
using ZarnTest::rms;

namespace {

constexpr double kRate = Instance::kRate;

const KT_RenderIO& renderRecord(Instance& instance)
{
    const KT_Instance* engine = instance.object()->getAudioMan();
    return *engine->getIORecord();
}

/** The pitch of a note held for 0.6 s, with what the events add. */
double pitchOf(EventList& events)
{
    Instance instance;
    std::vector<float> left, right;
    instance.render(int64_t(kRate * 0.6), left, right, &events, 64);
    return measuredPitch(left, size_t(kRate * 0.3), size_t(kRate * 0.2), kRate);
}

double pitchOfKey(int32_t key, float tuning = 0.f)
{
    EventList events;
    events.noteOn(0, key, 0.8f, tuning);
    return pitchOf(events);
}

/**
 * First frame that sounds after a note-on at `offset` of a 256-frame block, counted from that
 * block's start. A high note at full velocity is audible at once.
 */
int64_t onsetAt(int32_t offset)
{
    Instance instance;
    std::vector<float> left, right;
    instance.render(512, left, right, nullptr, 256); // settle
    left.clear();
    right.clear();
    EventList events;
    events.noteOn(offset, 120, 1.f);
    instance.render(2048, left, right, &events, 256);
    return onset(left, 1e-6f);
}

} // namespace

BOOST_AUTO_TEST_SUITE(Vst3Render)

BOOST_DATA_TEST_CASE(a_note_sounds_from_its_offset, bdata::make({ 37, 100, 160, 213 }), offset)
{
    // Each instance's oscillators start at a phase of their own, which moves the first audible
    // frame by a few frames: the start lies within one 16-frame unit of its place.
    const int64_t reference = onsetAt(0);
    BOOST_REQUIRE(reference >= 0);
    const int64_t measured = onsetAt(offset);
    BOOST_TEST(std::llabs(measured - reference - offset) < 16,
        "onset " << measured << " for offset " << offset << ", reference " << reference);
}

BOOST_DATA_TEST_CASE(a_note_plays_at_its_pitch, bdata::make({ 45, 64, 81 }), key)
{
    const double reference = pitchOfKey(69);
    const double measured = pitchOfKey(key);
    BOOST_TEST(std::fabs(cents(measured, reference * std::pow(2.0, (key - 69) / 12.0))) < 10.0,
        "measured " << measured << " Hz, A " << reference << " Hz");
}

BOOST_DATA_TEST_CASE(the_note_on_tuning_shifts_the_pitch, bdata::make({ 50.f, -35.f, 300.f }), tuning)
{
    const double reference = pitchOfKey(60);
    const double measured = pitchOfKey(60, tuning);
    BOOST_TEST(std::fabs(cents(measured, reference) - double(tuning)) < 10.0,
        "measured " << measured << " Hz against " << reference << " Hz");
}

BOOST_AUTO_TEST_CASE(a_note_expression_tuning_event_leaves_the_pitch)
{
    // Note expression values are only logged: a tuning one does not retune the note.
    const double reference = pitchOfKey(60);
    EventList events;
    events.noteOn(0, 60);
    Event expression {};
    expression.sampleOffset = 10;
    expression.type = kNoteExpressionValueEvent;
    expression.noteExpressionValue.typeId = kTuningTypeID;
    expression.noteExpressionValue.noteId = -1;
    expression.noteExpressionValue.value = 0.5 + 1.0 / 240.0;
    events.events.push_back(expression);
    BOOST_TEST(std::fabs(cents(pitchOf(events), reference)) < 10.0);
}

BOOST_AUTO_TEST_CASE(a_note_on_a_channel_above_16_plays_on_the_first)
{
    Instance instance;
    EventList events;
    events.noteOn(0, 60, 0.8f, 0.f, 40);
    std::vector<float> left, right;
    instance.render(int64_t(kRate * 0.2), left, right, &events);
    BOOST_TEST(rms(left, 0, left.size()) > 1e-3);
}

/** Upward zero crossings of x, between frames (linear interpolation). */
std::vector<double> crossings(const std::vector<float>& x)
{
    std::vector<double> at;
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0.f && x[i] >= 0.f)
            at.push_back(double(i - 1) + double(-x[i - 1]) / double(x[i] - x[i - 1]));
    return at;
}

/** Least-squares line t = a + k * period through the crossings k of [from, to). */
void fitLine(const std::vector<double>& at, size_t from, size_t to, double& a, double& period)
{
    double sk = 0, st = 0, skk = 0, skt = 0;
    const double n = double(to - from);
    for (size_t k = from; k < to; ++k) {
        sk += double(k);
        st += at[k];
        skk += double(k) * double(k);
        skt += double(k) * at[k];
    }
    period = (n * skt - sk * st) / (n * skk - sk * sk);
    a = (st - period * sk) / n;
}

constexpr ParamID kFineTune = 15;

/** Note 84 held for 0.3 s with the fine tuning at its lowest, in 512-frame blocks. */
void holdNoteAtLowestFineTune(Instance& instance)
{
    EventList events;
    events.noteOn(0, 84, 1.f);
    ParameterChanges low;
    low.add(kFineTune, 0, 0.0);
    std::vector<float> left, right;
    instance.render(int64_t(kRate * 0.3), left, right, &events, 512, &low);
}

/**
 * Where a note's pitch steps from -100 to +100 cents of fine tuning, for a change at `offset`
 * of the block that follows 0.3 s of the held note: the frame (counted from that block's start)
 * at which the waveform's phase before the change meets its phase after it.
 */
double pitchStepAt(int32_t offset)
{
    Instance instance;
    holdNoteAtLowestFineTune(instance);
    // One block before the change, the block with it, and three after it.
    std::vector<float> x(512 * 5);
    std::vector<float> r(512);
    instance.process(512, x.data(), r.data());
    ParameterChanges high;
    high.add(kFineTune, offset, 1.0);
    instance.process(512, x.data() + 512, r.data(), nullptr, &high);
    for (int32_t block = 2; block < 5; ++block)
        instance.process(512, x.data() + 512 * block, r.data());
    const std::vector<double> at = crossings(x);
    // Before: every crossing ahead of the change's sub-block; after: once the step has settled.
    const double grid = 512.0 + double(offset - offset % 16);
    size_t before = 0;
    while (before < at.size() && at[before] < grid)
        ++before;
    size_t after = before;
    while (after < at.size() && at[after] < grid + 700.0)
        ++after;
    BOOST_REQUIRE(before >= 3);
    BOOST_REQUIRE(at.size() - after >= 8);
    double a1 = 0, p1 = 0, a2 = 0, p2 = 0;
    fitLine(at, 0, before, a1, p1);
    fitLine(at, after, at.size(), a2, p2);
    BOOST_REQUIRE(p1 > p2 * 1.05);
    const double k = (a2 - a1) / (p1 - p2);
    return a1 + k * p1 - 512.0;
}

BOOST_AUTO_TEST_CASE(automation_applies_on_the_sub_block_grid)
{
    // The step lies the same distance behind its sub-block wherever that is in the block; a
    // change applied at the block's start (or only at the last point) would not move with it.
    std::vector<double> delays;
    for (const int32_t offset : { 64, 200, 333, 470 }) {
        const double step = pitchStepAt(offset);
        delays.push_back(step - double(offset - offset % 16));
        BOOST_TEST_MESSAGE("offset " << offset << ": step at " << step);
    }
    const auto [low, high] = std::minmax_element(delays.begin(), delays.end());
    BOOST_TEST(*high - *low < 16.0, "delays from " << *low << " to " << *high);
    BOOST_TEST(*low > -16.0);
}

BOOST_AUTO_TEST_CASE(every_point_of_a_queue_applies)
{
    // Up at the block's start, back down at 448: the pitch is higher in between, although the
    // queue's last point is the value the block began with.
    Instance instance;
    holdNoteAtLowestFineTune(instance);
    std::vector<float> x(1024), r(1024);
    instance.process(512, x.data(), r.data());
    ParameterChanges both;
    both.add(kFineTune, 0, 1.0);
    both.add(kFineTune, 448, 0.0);
    instance.process(512, x.data() + 512, r.data() + 512, nullptr, &both);
    const std::vector<double> at = crossings(x);
    double a = 0, before = 0, during = 0;
    size_t first = 0;
    while (first < at.size() && at[first] < 512.0 + 200.0)
        ++first;
    size_t last = first;
    while (last < at.size() && at[last] < 512.0 + 448.0)
        ++last;
    size_t start = 0;
    while (start < at.size() && at[start] < 512.0)
        ++start;
    BOOST_REQUIRE(start >= 3);
    BOOST_REQUIRE(last - first >= 2);
    fitLine(at, 0, start, a, before);
    fitLine(at, first, last, a, during);
    BOOST_TEST(during < before * 0.95, "period " << during << " against " << before);
    BOOST_TEST(instance.controller()->getParamNormalized(kFineTune) == 0.0);
}

struct BendCase {
    double value;
    double lowCents;
    double highCents;
};
std::ostream& operator<<(std::ostream& os, const BendCase& c)
{
    return os << c.value;
}
const BendCase kBends[] = {
    { 0.5, -10.0, 10.0 },
    { 1.0, 100.0, 1300.0 },
    { 0.0, -1300.0, -100.0 },
};

BOOST_DATA_TEST_CASE(the_pitch_bend_mapping_rests_at_its_middle, bdata::make(kBends), c)
{
    const double reference = pitchOfKey(60);
    Instance instance;
    EventList events;
    events.noteOn(0, 60);
    ParameterChanges changes;
    changes.add(200129, 0, c.value);
    std::vector<float> left, right;
    instance.render(int64_t(kRate * 0.6), left, right, &events, 64, &changes);
    const double shift = cents(measuredPitch(left, size_t(kRate * 0.3), size_t(kRate * 0.2), kRate), reference);
    BOOST_TEST(shift >= c.lowCents);
    BOOST_TEST(shift <= c.highCents);
}

BOOST_AUTO_TEST_CASE(a_bank_select_restarts_the_titles_after_the_call)
{
    Instance instance;
    ParameterChanges changes;
    changes.add(200000, 0, 1.0 / 127.0);
    std::vector<float> l(64), r(64);
    instance.handler().restarts.clear();
    instance.process(64, l.data(), r.data(), nullptr, &changes);
    BOOST_REQUIRE(!instance.handler().restarts.empty());
    BOOST_TEST((instance.handler().restarts.back() & kParamTitlesChanged) != 0);
}

BOOST_AUTO_TEST_CASE(a_call_with_no_samples_applies_the_changes)
{
    Instance instance;
    ParameterChanges changes;
    changes.add(0, 0, 0.25);
    BOOST_TEST(instance.process(0, nullptr, nullptr, nullptr, &changes) == kResultOk);
    BOOST_TEST(instance.controller()->getParamNormalized(0) == 0.25);
}

BOOST_AUTO_TEST_CASE(the_process_context_reaches_the_render_record)
{
    Instance instance;
    ProcessContext context {};
    context.state = kContextPlaying | kContextTempoValid | kContextTimeSigValid
        | kContextProjectTimeMusicValid | kContextBarPositionValid;
    context.sampleRate = kRate;
    context.tempo = 133.0;
    context.timeSigNumerator = 3;
    context.timeSigDenominator = 4;
    context.projectTimeMusic = 9.5;
    context.barPositionMusic = 9.0;
    std::vector<float> l(64), r(64);
    instance.process(64, l.data(), r.data(), nullptr, nullptr, nullptr, &context);
    const KT_RenderIO& io = renderRecord(instance);
    BOOST_TEST(io.mTempo == 133.0);
    BOOST_TEST(io.mQuartersPerBar == 3.f);
    BOOST_TEST(io.mPlaying == 1);
    BOOST_TEST(io.mLastHostQuarter == 9.5);
    BOOST_TEST(io.mBarStart == 9.0);
    BOOST_TEST(io.mBlockLength == 64);

    // Without a context: 120 BPM, 4/4, stopped at 0.
    instance.process(32, l.data(), r.data());
    BOOST_TEST(io.mTempo == 120.0);
    BOOST_TEST(io.mQuartersPerBar == 4.f);
    BOOST_TEST(io.mPlaying == 0);
    BOOST_TEST(io.mBlockLength == 32);
}

BOOST_AUTO_TEST_CASE(a_steady_process_call_allocates_locks_and_writes_nothing)
{
    Instance instance;
    EventList notes;
    notes.noteOn(0, 60);
    notes.noteOn(5, 64);
    std::vector<float> left, right;
    instance.render(int64_t(kRate * 0.2), left, right, &notes, 256);
    EventList more;
    more.noteOn(3, 67);
    more.noteOff(100, 60);
    ParameterChanges in;
    in.add(0, 0, 0.4);
    in.add(0, 100, 0.45);
    in.add(200001, 17, 0.3);
    in.add(200129, 50, 0.6);
    ParameterChanges out;
    ProcessContext context {};
    context.state = kContextPlaying;
    context.tempo = 120.0;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;
    std::vector<float> l(256), r(256);
    ZarnTest::RealTimeProbe probe;
    for (int32_t block = 0; block < 200; ++block) {
        out.clear();
        context.projectTimeMusic = block * 256.0 / kRate * 2.0;
        instance.process(256, l.data(), r.data(), block % 10 == 0 ? &more : nullptr,
            block % 7 == 0 ? &in : nullptr, &out, &context);
    }
    BOOST_TEST(probe.clean(), probe.report());
}

BOOST_AUTO_TEST_SUITE_END()
