// The Ladder renders through the low-pass frame: measured responses at resonance 0 (corner and
// slope of the 24 dB and 12 dB taps, passband gain), the bass loss that resonance brings,
// untuned self-oscillation whose pitch follows the cutoff, the agreement of qualities 2 and 3,
// the clear on a change of member, where each member's coefficients come from, the sixteen
// members in the render table, bounded output under extreme input, no allocation in a call, and
// the rate constants of the four-times members.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "tests/support/AllocationProbe.h"
#include "HPFRenderRig.h"
#include "LPFGain.h"
#include "support/LPFVoiceRenderRig.h"
#include "support/SelfOscillation.h"
#include "tests/support/TestLog.h"

#include "KantilFrame/Math/KT_Math.h"
#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Math/KT_Random.h"
#include "ObjectLibrary/DSP/KT_SoftClipKnee.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFFrameImpl.h"
#include "Projects/Zarn/LowPass/KT_ZarnLadderCore.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFSelection.h"
#include "tests/support/TestNumbers.h"

#include <algorithm>
#include <complex>
#include <cstring>
#include <functional>
#include <ostream>
#include <vector>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace LadderTest {

struct Member {
    int32_t mode; ///< 0 "24db", 1 "12db"
    int32_t quality;
    bool tuned;
    KT_ProcessCallback render;
    int32_t oversampling() const { return quality < 2 ? 2 : 4; }
    int32_t poles() const { return mode == 0 ? 4 : 2; }
};

std::ostream& operator<<(std::ostream& os, const Member& m)
{
    return os << (m.mode == 0 ? "24db" : "12db") << " quality " << m.quality
              << (m.tuned ? " tuned" : " untuned");
}

const Member kUntuned[] = {
    { 0, 0, false, &KT_ZarnLPF::processLadder<0, 0, false> },
    { 0, 1, false, &KT_ZarnLPF::processLadder<0, 1, false> },
    { 0, 2, false, &KT_ZarnLPF::processLadder<0, 2, false> },
    { 0, 3, false, &KT_ZarnLPF::processLadder<0, 3, false> },
    { 1, 0, false, &KT_ZarnLPF::processLadder<1, 0, false> },
    { 1, 1, false, &KT_ZarnLPF::processLadder<1, 1, false> },
    { 1, 2, false, &KT_ZarnLPF::processLadder<1, 2, false> },
    { 1, 3, false, &KT_ZarnLPF::processLadder<1, 3, false> },
};
const Member k24Untuned[] = { kUntuned[0], kUntuned[1], kUntuned[2], kUntuned[3] };

const Member kAll[] = {
    kUntuned[0],
    kUntuned[1],
    kUntuned[2],
    kUntuned[3],
    kUntuned[4],
    kUntuned[5],
    kUntuned[6],
    kUntuned[7],
    { 0, 0, true, &KT_ZarnLPF::processLadder<0, 0, true> },
    { 0, 1, true, &KT_ZarnLPF::processLadder<0, 1, true> },
    { 0, 2, true, &KT_ZarnLPF::processLadder<0, 2, true> },
    { 0, 3, true, &KT_ZarnLPF::processLadder<0, 3, true> },
    { 1, 0, true, &KT_ZarnLPF::processLadder<1, 0, true> },
    { 1, 1, true, &KT_ZarnLPF::processLadder<1, 1, true> },
    { 1, 2, true, &KT_ZarnLPF::processLadder<1, 2, true> },
    { 1, 3, true, &KT_ZarnLPF::processLadder<1, 3, true> },
};

using TestNumbers::kPi;
using TestNumbers::kRate;

/** A voice of the low-pass module playing `member` (reset first, so every voice is marked). */
struct LadderVoice : LPFVoiceRenderRig {
    LadderVoice(const Member& m, float note, float resonance, double rate = kRate)
        : LPFVoiceRenderRig(rate, 0, m.quality, m.tuned)
    {
        params().LMode = m.mode;
        params().Freq = note;
        params().Res = resonance;
        select();
        use(m.render);
    }

    void use(KT_ProcessCallback render)
    {
        callback = render;
        frame.callback = render;
    }

    /** The input on both rows, as the voice circuit feeds it. */
    std::vector<float> drive(int32_t frames, const std::function<float(int32_t)>& in)
    {
        return LPFVoiceRenderRig::drive(frames, in, true);
    }

    /** Output level of a sine of amplitude `amp` at `hz`, measured after it settled. */
    double gainAt(double hz, double amp = 0.05)
    {
        return ZarnTest::settledSineGain(*this, hz, amp, 3072, 6144);
    }
};

/** Slope of the input stage's knee clip at its working point -0.42 (central difference). */
double kneeSlope()
{
    const float h = 1e-3f;
    return (double(softClipKnee(-0.42f + h, 0.14f)) - softClipKnee(-0.42f - h, 0.14f)) / (2.0 * h);
}

/** Slope of the cubic clipper at x. */
double clipSlope(double x)
{
    const double h = 1e-4;
    return (double(softClipCubic(float(x + h))) - softClipCubic(float(x - h))) / (2.0 * h);
}

/**
 * The small-signal response at `hz` of the Ladder render's filter: four (or two) bilinear
 * one-pole stages at the oversampled rate, with the resonance loop through both loop high-passes
 * (and, at quality 0, one sample of delay) closed around all four stages, then the output DC
 * blocker, times the input and output scaling of the frame at 0 dB input gain and volume.
 */
double modelGain(const Member& m, double note, double resonance, double hz, double rate = kRate)
{
    const int32_t os = m.oversampling();
    const double big = os * rate;
    const double f = 110.0 * std::pow(2.0, (note - 69.0) / 12.0) / os;
    const double g = 2.0 * std::tan(f * 0.868226 / rate * kPi);
    const double a = (g - 1.0) / (g + 1.0);
    const double b = g / (g + 1.0);
    const std::complex<double> zi = std::polar(1.0, -2.0 * kPi * hz / big);
    const std::complex<double> stage = b * (1.0 + zi) / (1.0 + a * zi);
    const double k = 1.0 - 13.500001 / rate;
    const std::complex<double> hp = (1.0 - zi) / (1.0 - k * zi);
    const double drive = 8.88 * kneeSlope();
    const double r = resonance * 0.01;
    const double loop = drive * 0.6112 * r * clipSlope(-0.0898464 * r);
    const std::complex<double> s4 = std::pow(stage, 4);
    const std::complex<double> delay = m.quality == 0 ? zi : std::complex<double>(1.0);
    const std::complex<double> tap = m.mode == 0 ? s4 : stage * stage;
    const double kdc = 1.0 - 88.0 / os / rate;
    const std::complex<double> blocker = (1.0 - zi) / (1.0 - kdc * zi);
    const double gain = double(KT_math::dbToGainFast(-12.0f));
    const double scale = gain * 1.12 * 0.08 * 12.5 * 0.12 * drive * gain * 16.0;
    return scale * std::abs(tap * blocker / (1.0 + loop * s4 * hp * hp * delay));
}

/** The stage corner in Hz of a cutoff note: where one stage is 3 dB down. */
double stageCorner(const Member& m, double note, double rate = kRate)
{
    const int32_t os = m.oversampling();
    const double f = 110.0 * std::pow(2.0, (note - 69.0) / 12.0) / os;
    const double g = 2.0 * std::tan(f * 0.868226 / rate * kPi);
    return os * rate / kPi * std::atan(g);
}

} // namespace LadderTest

BOOST_AUTO_TEST_SUITE(ZarnLPFLadder)

using namespace LadderTest;

BOOST_DATA_TEST_CASE(resonance_zero_response_has_the_tap_corner_and_slope, bdata::make(kUntuned), m)
{
    // Cutoff note 98 puts the stage corner near 1 kHz at every oversampling factor.
    const float note = 98.0f;
    const double fc = stageCorner(m, note);
    BOOST_TEST(std::fabs(fc - 1020.0) < 10.0);
    LadderVoice voice(m, note, 0.0f);
    const double pass = voice.gainAt(100.0);
    const double atCorner = voice.gainAt(fc);
    // 3 dB per stage at the stage corner, relative to the passband; the linear model of the
    // stages, the DC blocker and the scaling gives the small passband droop at 100 Hz.
    BOOST_TEST(std::fabs(db(atCorner / pass) - (m.poles() == 4 ? -12.0 : -6.0)) < 0.3);
    const double expected = db(modelGain(m, note, 0.0, fc) / modelGain(m, note, 0.0, 100.0));
    BOOST_TEST(std::fabs(db(atCorner / pass) - expected) < 0.1);

    // Far above the corner every pole costs 6 dB per octave.
    const double high = voice.gainAt(4.0 * fc);
    const double higher = voice.gainAt(8.0 * fc);
    BOOST_TEST(std::fabs(db(high / higher) - 6.0 * m.poles()) < 1.5);
    BOOST_TEST(std::fabs(db(high) - db(modelGain(m, note, 0.0, 4.0 * fc))) < 0.2);
}

BOOST_DATA_TEST_CASE(passband_gain_follows_the_input_and_output_scaling, bdata::make(kUntuned), m)
{
    // Cutoff far above the tone: the passband gain is the frame's scaling and the input stage's
    // slope at its working point, about +0.74 dB at 0 dB input gain and volume.
    LadderVoice voice(m, 140.0f, 0.0f);
    const double measured = voice.gainAt(300.0);
    BOOST_TEST(std::fabs(db(measured) - db(modelGain(m, 140.0, 0.0, 300.0))) < 0.05);
    BOOST_TEST(std::fabs(db(measured) - 0.74) < 0.15);
}

BOOST_DATA_TEST_CASE(resonance_costs_bass, bdata::make(k24Untuned), m)
{
    // Below the corner the loop's negative feedback lowers the passband: the more resonance,
    // the less bass, as the linear model of the loop predicts.
    const float note = 100.0f;
    const float resonances[4] = { 0.0f, 25.0f, 50.0f, 70.0f };
    double gains[4] = {};
    for (int32_t i = 0; i < 4; ++i) {
        LadderVoice voice(m, note, resonances[i]);
        gains[i] = voice.gainAt(150.0);
        BOOST_TEST_CONTEXT("resonance " << resonances[i])
        {
            BOOST_TEST(
                std::fabs(db(gains[i]) - db(modelGain(m, note, resonances[i], 150.0))) < 0.5);
            if (i > 0)
                BOOST_TEST(gains[i] < gains[i - 1]);
        }
    }
    // At resonance 50 the loop takes away about 10.8 dB of the passband.
    BOOST_TEST(std::fabs(db(gains[2] / gains[0]) + 10.8) < 0.8);
}

BOOST_DATA_TEST_CASE(
    untuned_full_resonance_oscillates_at_a_pitch_that_follows_the_cutoff, bdata::make(kUntuned), m)
{
    double pitch[2] = {};
    const float notes[2] = { 78.0f, 90.0f };
    for (int32_t i = 0; i < 2; ++i) {
        LadderVoice voice(m, notes[i], 100.0f);
        const std::vector<float> out = voice.render(24000);
        const SelfOscillation osc = measureSelfOscillation(out, kRate, 12000);
        BOOST_TEST_CONTEXT("note " << notes[i])
        {
            BOOST_TEST(osc.steady(0.02));
            // Near the stage corner, where four stages turn the phase by 180 degrees.
            BOOST_TEST(std::fabs(osc.hz / stageCorner(m, notes[i]) - 1.0) < 0.05);
        }
        pitch[i] = osc.hz;
    }
    // An octave of cutoff moves the oscillation by about an octave (what is left, the tuning
    // tables correct).
    BOOST_TEST(std::fabs(centsBetween(pitch[1], pitch[0]) - 1200.0) < 40.0);
}

BOOST_DATA_TEST_CASE(qualities_two_and_three_agree, bdata::make({ 0, 1 }), mode)
{
    const Member& q2 = kUntuned[4 * mode + 2];
    const Member& q3 = kUntuned[4 * mode + 3];
    // Two tones, then from sample 2048 on a square wave whose jumps throw the guess far off.
    const int32_t jumpsFrom = 2048;
    const auto input = [&](int32_t i) {
        if (i >= jumpsFrom)
            return (i / 150) % 2 == 0 ? 3.0f : -3.0f;
        return float(0.3 * std::sin(2.0 * kPi * 220.0 * i / kRate)
            + 0.2 * std::sin(2.0 * kPi * 1330.0 * i / kRate));
    };
    // Both voices draw their input noise from the same sequence of their own.
    LadderVoice a(q2, 90.0f, 70.0f);
    const std::vector<float> outA = a.drive(4096, input);
    LadderVoice b(q3, 90.0f, 70.0f);
    const std::vector<float> outB = b.drive(4096, input);

    // The same oversampling, coefficients, input and noise from the same cleared voice: only the
    // tolerance differs. Each solve stops where its residual is within a sixteenth of its
    // tolerance, so the two differ from the first sample on, but only by where the solve stopped
    // near the root: even through the jumps far less than the coarse tolerance.
    double peak = 0.0;
    double largest = 0.0;
    for (size_t i = 0; i < outA.size(); ++i) {
        peak = std::fmax(peak, std::fabs(double(outA[i])));
        largest = std::fmax(largest, std::fabs(double(outA[i]) - double(outB[i])));
    }
    BOOST_TEST_MESSAGE("largest difference " << largest / peak << " of the peak");
    BOOST_TEST(largest < 1e-4 * peak);
    double level = 0.0;
    for (size_t i = size_t(jumpsFrom); i < outA.size(); ++i)
        level = std::fmax(level, std::fabs(double(outA[i])));
    BOOST_TEST(level > 0.5);
}

BOOST_AUTO_TEST_CASE(a_change_of_quality_clears_the_voice)
{
    const auto input
        = [](int32_t i) { return float(0.4 * std::sin(2.0 * kPi * 330.0 * i / kRate)); };
    LadderVoice voice(kUntuned[1], 85.0f, 60.0f);
    voice.drive(1024, input);

    // What a clear keeps: the feedback history and the noise memory. A fresh voice that starts
    // from them and is marked for a clear must then render the same as the switched voice.
    LadderVoice fresh(kUntuned[2], 85.0f, 60.0f);
    std::memcpy(fresh.voice().mFeedbackHistory, voice.voice().mFeedbackHistory,
        sizeof(voice.voice().mFeedbackHistory));
    fresh.voice().mNoise = voice.voice().mNoise;
    fresh.voice().mNeedsClear = 1;

    BOOST_TEST(voice.voice().mNeedsClear == 0);
    float before[16];
    std::memcpy(before, &voice.voice().resamplers[0], sizeof(before));
    BOOST_TEST(std::any_of(before, before + 16, [](float v) { return v != 0.0f; }));

    fresh.noise = voice.noise; // both draw the same input noise from here
    KT_RTLog::drain();
    LogCapture log;
    voice.use(kUntuned[2].render); // the quality-2 member, without a reset
    const std::vector<float> switched = voice.drive(512, input);
    KT_RTLog::drain();
    BOOST_TEST(log.contains("Needsclear was 0 - voice 0"));

    const std::vector<float> reference = fresh.drive(512, input);
    BOOST_TEST(switched == reference, boost::test_tools::per_element());
}

BOOST_DATA_TEST_CASE(coefficients_come_from_the_members_source, bdata::make(kAll), m)
{
    // At 44.1 kHz the measured Ladder curves of the sets differ around note 70, so a member that
    // read another set's table would show it.
    const double rate = 44100.0;
    const float note = 70.0f;
    LadderVoice voice(m, note, 40.0f, rate);
    voice.drive(512, [](int32_t i) { return float(0.1 * std::sin(0.05 * i)); });
    const KT_FilterTuning& tuning = voice.rig.lpf.tuning();
    KT_FilterCoeffs bySet[3] {};
    getTabulatedCoefficients<0, 6>(tuning, bySet[0], note, 0.4f);
    getTabulatedCoefficients<1, 6>(tuning, bySet[1], note, 0.4f);
    getTabulatedCoefficients<3, 6>(tuning, bySet[2], note, 0.4f);
    BOOST_TEST(bySet[0].c[1] != bySet[1].c[1]);
    KT_FilterCoeffs expected {};
    if (m.tuned) {
        // The Ladder sub-table of the quality's set: 1 for quality 0, 2 for 1, 4 for 2 and 3.
        expected = bySet[m.quality < 2 ? m.quality : 2];
    } else {
        KT_ZarnLadder::untunedCoefficients(
            expected, noteToFrequency(note) / float(m.oversampling()), 0.4f, float(1.0 / rate));
    }
    const KT_FilterCoeffs& c = voice.voice().mCoeffs;
    BOOST_TEST(c.count == 3);
    BOOST_TEST(expected.count == 3);
    for (int32_t j = 0; j < 3; ++j)
        BOOST_TEST(std::fabs(c.c[j] - expected.c[j]) < 2e-6f);
    BOOST_TEST(voice.voice().mState.count == 12);
}

BOOST_AUTO_TEST_CASE(the_render_table_holds_all_sixteen_members)
{
    for (const Member& m : kAll) {
        KT_ZarnLPFRenderKey key;
        key.family = KT_ZarnLPFFamily::Ladder;
        key.mode = m.mode;
        key.quality = m.quality;
        key.tuned = m.tuned;
        BOOST_TEST_CONTEXT(m)
        {
            BOOST_TEST(KT_ZarnLPFRenderTable::callbackFor(key) == m.render);
        }
    }
}

BOOST_DATA_TEST_CASE(every_member_renders_finite_bounded_output, bdata::make(kAll), m)
{
    LadderVoice voice(m, 120.0f, 100.0f);
    const std::vector<float> out = voice.drive(
        2048, [](int32_t i) { return (i / 97) % 3 == 0 ? 1e5f : float(std::sin(0.37 * i)); });
    double peak = 0.0;
    for (float v : out) {
        BOOST_TEST_REQUIRE(std::isfinite(v));
        peak = std::fmax(peak, std::fabs(double(v)));
    }
    BOOST_TEST(peak > 0.01);
    // Every coupling saturates near 1; the output scaling (16 at -12 dB) and the DC blocker keep
    // the output within a few units.
    BOOST_TEST(peak < 10.0);
}

BOOST_DATA_TEST_CASE(a_render_call_allocates_nothing, bdata::make(kAll), m)
{
    LadderVoice voice(m, 100.0f, 80.0f);
    voice.drive(256, [](int32_t i) { return float(std::sin(0.1 * i)); });
    const int64_t allocations = allocationsDuring([&] { voice.pass(); });
    BOOST_TEST(allocations == 0);
}

BOOST_AUTO_TEST_CASE(four_times_constants_at_44100_and_48000)
{
    using Q2 = KT_ZarnLPFQuality<2>;
    namespace S = KT_ZarnLPFFrameSupport;
    struct Row {
        float rate, kdc, u, a, kfb, k;
    };
    const Row rows[] = {
        { 44100.0f, 0.9995011f, 0.6120135f, 0.9448732f, 0.9987415f, 0.9996939f },
        { 48000.0f, 0.9995417f, 0.6400000f, 0.9492386f, 0.9988438f, 0.9997188f },
    };
    for (const Row& row : rows) {
        const float period = 1.0f / row.rate;
        BOOST_TEST_CONTEXT("rate " << row.rate)
        {
            BOOST_TEST(Q2::kOversampling == 4);
            BOOST_TEST(Q2::kStepSamples == 16);
            BOOST_TEST(S::poleFromCorner(Q2::kDcCorner, period) == row.kdc,
                boost::test_tools::tolerance(1e-7f));
            const float t = 1.0f - Q2::kComplexCorner * period;
            BOOST_TEST(t * t == row.u, boost::test_tools::tolerance(1e-6f));
            const float mfs = 4.0f * row.rate;
            BOOST_TEST((mfs - 5000.0f) * (1.0f / (mfs + 5000.0f)) == row.a,
                boost::test_tools::tolerance(1e-6f));
            BOOST_TEST(S::poleFromCorner(Q2::kFeedbackCorner, period) == row.kfb,
                boost::test_tools::tolerance(1e-7f));
            BOOST_TEST(KT_ZarnLadder::loopHighpassPole(period) == row.k,
                boost::test_tools::tolerance(1e-7f));
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
