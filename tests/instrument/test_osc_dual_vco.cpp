// The Dual VCO renders: wave switches and their spectra, FM, sync, crossfade, edge events at
// their most per sample, fractions that are not numbers, robustness.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "support/AnalogOscRig.h"
#include "OscHarmonics.h"

#include "Projects/Zarn/Oscillator/KT_AnalogOscFrame.h"
#include "ObjectLibrary/DSP/KT_BlepTable.h"
#include "Projects/Zarn/Oscillator/KT_OscEdgeEvents.h"
#include "ObjectLibrary/DSP/KT_SoftClip.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscDiagnostics.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscDualVco.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOsc.h"
#include "Projects/Zarn/Oscillator/KT_ZarnWavetables.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <random>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace {

const KT_ProcessCallback kPlain = &KT_ZarnOsc::processDualVco<false>;
const KT_ProcessCallback kSync = &KT_ZarnOsc::processDualVco<true>;

/** A Dual VCO voice with every wave off, no drift, the crossfade at oscillator 1. */
struct DualVcoRig : AnalogOscRig {
    DualVcoRig()
    {
        params.Model = 1;
        params.Saw1 = params.Saw2 = 0;
        params.PWM2 = 1;
        params.triSp = 0;
        params.OscMix = 0.0f;
    }
};

struct DualWaveCase {
    const char* name;
    int32_t oscillator; ///< 1 or 2 (the crossfade selects it)
    int32_t tri, saw, pulse, other; ///< other: Noise1 for oscillator 1, Sin2 for oscillator 2
    int32_t pwm2; ///< oscillator 2's pulse follows PW
    float pw;
    /** Expected harmonic ratios h2/h1 and h3/h1, with the allowed deviation. */
    double h2, h3, tolerance;
};

std::ostream& operator<<(std::ostream& os, const DualWaveCase& c)
{
    return os << c.name;
}

// Fourier series: saw 1/n; square odd 1/n; triangle odd 1/n^2; an equal mix of saw and square
// 3/n for odd and 1/n for even harmonics. PW 20 puts the threshold at 0.205 (+ 0.005); with PWM2
// off oscillator 2's threshold stays at 0.504.
const DualWaveCase kDualWaveCases[] = {
    { "saw 1", 1, 0, 1, 0, 0, 1, 50.0f, 1.0 / 2.0, 1.0 / 3.0, 0.02 },
    { "triangle 1", 1, 1, 0, 0, 0, 1, 50.0f, 0.0, 1.0 / 9.0, 0.02 },
    { "square 1", 1, 0, 0, 1, 0, 1, 50.0f, 0.0, 1.0 / 3.0, 0.02 },
    { "pulse 1 at PW 20", 1, 0, 0, 1, 0, 1, 20.0f, pulseRatio(2, 0.205), pulseRatio(3, 0.205),
        0.02 },
    { "saw and square 1", 1, 0, 1, 1, 0, 1, 50.0f, 1.0 / 6.0, 1.0 / 3.0, 0.02 },
    { "sine 2", 2, 0, 0, 0, 1, 1, 50.0f, 0.0, 0.0, 0.005 },
    { "triangle 2", 2, 1, 0, 0, 0, 1, 50.0f, 0.0, 1.0 / 9.0, 0.02 },
    { "saw 2", 2, 0, 1, 0, 0, 1, 50.0f, 1.0 / 2.0, 1.0 / 3.0, 0.02 },
    { "pulse 2 following PW 20", 2, 0, 0, 1, 0, 1, 20.0f, pulseRatio(2, 0.205),
        pulseRatio(3, 0.205), 0.02 },
    { "pulse 2 fixed while PWM2 is off", 2, 0, 0, 1, 0, 0, 20.0f, pulseRatio(2, 0.504),
        pulseRatio(3, 0.504), 0.02 },
};

} // namespace

BOOST_AUTO_TEST_SUITE(OscDualVco)

BOOST_DATA_TEST_CASE(WaveSwitchesGiveTheirSpectra, bdata::make(kDualWaveCases), c)
{
    Wavetables tables;
    DualVcoRig rig;
    const double fundamental = 220.0;
    if (c.oscillator == 1) {
        rig.params.Tri1 = c.tri;
        rig.params.Saw1 = c.saw;
        rig.params.PWM1 = c.pulse;
        rig.params.Noise1 = c.other;
        rig.params.OscMix = 0.0f;
    } else {
        rig.params.Tri2 = c.tri;
        rig.params.Saw2 = c.saw;
        rig.params.PW2 = c.pulse;
        rig.params.Sin2 = c.other;
        rig.params.OscMix = 100.0f;
    }
    rig.params.PWM2 = c.pwm2;
    rig.params.PW = c.pw;
    const std::vector<float> out = rig.steady(kPlain, 16384);
    const std::vector<SpectralPeak> peak = strongestPeaks(out, 48000.0, 1);
    BOOST_TEST(std::fabs(cents(peak[0].frequency, fundamental)) < 3.0);
    const double h1 = harmonicLevel(out, 48000.0, fundamental);
    const double h2 = harmonicLevel(out, 48000.0, 2.0 * fundamental) / h1;
    const double h3 = harmonicLevel(out, 48000.0, 3.0 * fundamental) / h1;
    BOOST_TEST(std::fabs(h2 - c.h2) < c.tolerance, "h2/h1 " << h2);
    BOOST_TEST(std::fabs(h3 - c.h3) < c.tolerance, "h3/h1 " << h3);
    BOOST_TEST(inharmonicShare(out, 48000.0, fundamental) < 1e-4);
}

// At OscMix 0 only oscillator 1 is heard, and Vol1 / Vol2 play no part in this model.
BOOST_DATA_TEST_CASE(OscMixZeroPlaysOscillatorOneAlone,
    bdata::make({ 0.0f, 100.0f }) * bdata::make({ 0.0f, 100.0f }), vol1, vol2)
{
    Wavetables tables;
    DualVcoRig reference;
    reference.params.Saw1 = 1;
    const std::vector<float> expected = reference.renderRow(kPlain, 4096);
    DualVcoRig rig;
    rig.params.Saw1 = 1;
    rig.params.Saw2 = rig.params.PW2 = rig.params.Sin2 = 1;
    rig.params.Vol1 = vol1;
    rig.params.Vol2 = vol2;
    BOOST_TEST(rig.renderRow(kPlain, 4096) == expected);
}

// Noise has no pitch: no harmonic of the key stands out of the spectrum.
BOOST_AUTO_TEST_CASE(NoiseOneIsBroadband)
{
    Wavetables tables;
    DualVcoRig rig;
    rig.params.Noise1 = 1;
    const std::vector<float> out = rig.steady(kPlain, 16384);
    BOOST_TEST(inharmonicShare(out, 48000.0, 220.0) > 0.5);
}

BOOST_DATA_TEST_CASE(EveryWaveOffIsSilent, bdata::make({ 0.0f, 50.0f, 100.0f }), mix)
{
    Wavetables tables;
    DualVcoRig rig;
    rig.params.OscMix = mix;
    rig.params.FM = 100.0f;
    for (float v : rig.renderRow(kSync, 2048))
        BOOST_REQUIRE_EQUAL(v, 0.0f);
}

// A saw high up stays band-limited: little power between the harmonics, far less than the
// saw drawn naively at the host rate.
BOOST_DATA_TEST_CASE(HighSawsStayBandLimited, bdata::make({ 81.0f, 93.0f, 99.0f }), note)
{
    Wavetables tables;
    DualVcoRig rig;
    rig.params.Saw1 = 1;
    rig.setKey(note);
    const double f0 = pitchToHz(note + 12.0);
    const std::vector<float> out = rig.steady(kPlain, 16384);
    std::vector<float> naive(out.size());
    double phase = 0.0;
    for (float& v : naive) {
        phase += f0 / 48000.0;
        phase -= std::floor(phase);
        v = float(2.0 * phase - 1.0);
    }
    const double rendered = inharmonicShare(out, 48000.0, f0);
    BOOST_TEST(rendered < 1e-4, "inharmonic share " << rendered);
    BOOST_TEST(rendered < 0.01 * inharmonicShare(naive, 48000.0, f0));
}

// With Sync2 on, oscillator 2 restarts at every cycle of oscillator 1: the output is periodic at
// oscillator 1's frequency whatever oscillator 2's tuning, and stays band-limited.
BOOST_DATA_TEST_CASE(SyncLocksOscillatorTwoToOscillatorOne,
    bdata::make({ 7.0f, 12.5f, 19.0f }) * bdata::make({ 0, 1 }), tune2, pulse)
{
    Wavetables tables;
    DualVcoRig rig;
    rig.params.Saw2 = 1 - pulse;
    rig.params.PW2 = pulse;
    rig.params.OscMix = 100.0f;
    rig.params.Tune2 = tune2;
    const std::vector<float> synced = rig.steady(kSync, 16384);
    const double share = inharmonicShare(synced, 48000.0, 220.0);
    BOOST_TEST(share < 1e-7, "inharmonic share " << share);

    DualVcoRig free;
    free.params = rig.params;
    free.params.settings = &free.settings;
    const std::vector<float> unsynced = free.steady(kPlain, 16384);
    const std::vector<SpectralPeak> peak = strongestPeaks(unsynced, 48000.0, 1);
    BOOST_TEST(std::fabs(cents(peak[0].frequency, pitchToHz(81.0 + tune2))) < 3.0);
}

struct WeightCase {
    int32_t mode;
    float a[4], b[4];
};

std::ostream& operator<<(std::ostream& os, const WeightCase& c)
{
    return os << "TMmode " << c.mode;
}

// d1 = 3, d2 = -5; any mode outside 0..3 weighs d1 by the switches TM1On..TM3On (here 1, 0, 1).
const WeightCase kWeightCases[] = {
    { 0, { 3, 0, 0, 0 }, { -5, 0, 0, 0 } },
    { 1, { 3, 3, 0, 0 }, { -5, -5, 0, 0 } },
    { 2, { 0, 3, 0, 0 }, { 0, -5, 0, 0 } },
    { 3, { 3, 0, 0, 0 }, { 0, -5, 0, 0 } },
    { 4, { 3, 0, 3, 0 }, { 0, 0, 0, 0 } },
    { -1, { 3, 0, 3, 0 }, { 0, 0, 0, 0 } },
};

BOOST_DATA_TEST_CASE(TuneModulationWeightsFollowTheMode, bdata::make(kWeightCases), c)
{
    KT_ZarnOscParams params {};
    params.TM1Dpt = 3.0f;
    params.TM2Dpt = -5.0f;
    params.TM1On = 1;
    params.TM3On = 1;
    params.TMmode = c.mode;
    VF a, b;
    KT_ZarnOscDualVco<true>::tuneWeights(params, a, b);
    for (int32_t lane = 0; lane < 4; ++lane) {
        BOOST_TEST(a[lane] == c.a[lane]);
        BOOST_TEST(b[lane] == c.b[lane]);
    }
}

// Shapes of 0.75 and more are pulled in by 0.9975; the pulse-width spread adds 0.06 x spread.
BOOST_DATA_TEST_CASE(ShapeTargetPullsInHighShapes,
    bdata::make({ 0.0f, 74.0f, 75.0f, 100.0f }) ^ bdata::make({ 0.0f, 0.74f, 0.748125f, 0.9975f }),
    pw, expected)
{
    AnalogOscRig rig;
    rig.params.PW = pw;
    rig.params.Shape1 = 9.0f;
    rig.params.Shape2 = 1.0f;
    const VF shape = KT_ZarnOscDualVco<false>::shapeTarget(rig.params, rig.settings, 0);
    BOOST_TEST(std::fabs(shape[0] - expected) < 1e-6f);
    BOOST_TEST(std::fabs(shape[1] - 0.9975f) < 1e-6f);
    BOOST_TEST(shape[2] == 0.0f);
    BOOST_TEST(shape[3] == 0.5f);
}

// ---- single render samples on a prepared voice ---------------------------------------------

namespace {

/** One voice prepared for a single call of a model's render sample. */
struct SampleRig : AnalogOscRig {
    SampleRig()
    {
        KT_ZarnOscVoice& v = voice();
        v.ringPosition = 17;
        v.pulseStateA = v.pulseStateB = 1.0f;
        v.level[3] = 0.0f;
        v.fmAmount = 0.0f;
        KT_ZarnOscWaveState& c = v.waveState;
        c.numExtraValues = 10;
        c.shape[0] = c.shape[1] = 0.5f;
        v.previousWidthA = v.previousWidthB = 0.5f;
        v.phases[0] = 0.2f;
        v.phases[1] = 0.6f;
    }
    KT_ZarnOscWaveState& control() { return voice().waveState; }
    float* ring1() { return voice().subRing; }
    float* ring2() { return voice().sawRing; }

    template <bool Sync> KT_AnalogOscSample run(float noise = 0.0f)
    {
        KT_AnalogOscSample s { voice(), params, control(), &KT_BlepTable::stepResidual(4),
            &KT_BlepTable::rampResidual(4), noise, 0.0f, 0.0f };
        KT_ZarnOscDualVco<Sync>::renderSample(s);
        return s;
    }
};

struct FmCase {
    float ring1; ///< oscillator 1's ring value at the read position (its signal is twice this)
    float fm;
    float increment2;
    double factor; ///< expected growth of oscillator 2's step
};

std::ostream& operator<<(std::ostream& os, const FmCase& c)
{
    return os << "signal " << 2.0f * c.ring1 << ", FM " << c.fm << ", increment " << c.increment2;
}

// Oscillator 2's step is 2^(2 F s1) times its increment, at most 0.125. The polynomial 2^x is
// exact at 0 and within a few percent up to |x| = 4.
const FmCase kFmCases[] = {
    { 0.0f, 1.0f, 0.001f, 1.0 },
    { 0.25f, 1.0f, 0.001f, 2.0 },
    { -0.25f, 1.0f, 0.001f, 0.5 },
    { 0.5f, 0.5f, 0.001f, 2.0 },
    { 1.0f, 1.0f, 0.001f, 16.0 },
    { -1.0f, 1.0f, 0.001f, 1.0 / 16.0 },
    { 1.0f, 1.0f, 0.05f, 0.125 / 0.05 },
    { 0.5f, 0.0f, 0.01f, 1.0 },
};

} // namespace

BOOST_DATA_TEST_CASE(OscillatorOneModulatesOscillatorTwo, bdata::make(kFmCases), c)
{
    SampleRig rig;
    rig.voice().fmAmount = c.fm;
    rig.control().increment[0] = 0.001f;
    rig.control().increment[1] = c.increment2;
    const uint8_t q = rig.voice().ringPosition;
    rig.ring1()[q] = c.ring1;
    rig.run<false>();
    const double step = rig.voice().phases[1] - 0.6;
    BOOST_TEST(std::fabs(step / c.increment2 / c.factor - 1.0) < 0.03, "step " << step);
}

struct MixCase {
    float z;
    int32_t shapeModel;
    float ring1, ring2;
};

std::ostream& operator<<(std::ostream& os, const MixCase& c)
{
    return os << "z " << c.z << ", triSp " << c.shapeModel << ", rings " << c.ring1 << "/"
              << c.ring2;
}

const MixCase kMixCases[] = {
    { 0.0f, 0, 0.3f, -0.4f },
    { 1.0f, 0, 0.3f, -0.4f },
    { 0.5f, 0, 0.3f, -0.4f },
    { 0.25f, 2, 0.1f, 0.2f },
    { 0.5f, 1, 0.3f, -0.4f },
    { 0.5f, 1, 1.0f, 1.0f },
    { 0.0f, 1, -5.0f, 0.0f },
};

// g1 = 1 - (0.83 z + 0.17) z, g2 = (1.83 - 0.83 z) z; "analog1" saturates 0.9 s through the cubic
// clipper and scales by 1.39607. Row b + 1 carries s1 + 1.
BOOST_DATA_TEST_CASE(CrossfadeAndSaturation, bdata::make(kMixCases), c)
{
    SampleRig rig;
    rig.params.triSp = c.shapeModel;
    rig.voice().level[3] = c.z;
    const uint8_t q = rig.voice().ringPosition;
    rig.ring1()[q] = c.ring1;
    rig.ring2()[q] = c.ring2;
    const KT_AnalogOscSample s = rig.run<false>();
    const float s1 = 2.0f * c.ring1;
    const float s2 = 2.0f * c.ring2;
    const float g1 = 1.0f - (0.83f * c.z + 0.17f) * c.z;
    const float g2 = (1.83f - 0.83f * c.z) * c.z;
    const float expected = c.shapeModel == 1
        ? 1.39607f * (g1 * softClipCubic(0.9f * s1) + g2 * softClipCubic(0.9f * s2))
        : g1 * s1 + g2 * s2;
    BOOST_TEST(std::fabs(s.mix - expected) < 1e-5f);
    BOOST_TEST(std::fabs(s.second - (s1 + 1.0f)) < 1e-6f);
    if (c.z == 0.5f)
        BOOST_TEST(std::fabs(g1 - 0.7075f) < 1e-6f);
    BOOST_TEST(std::fabs(s.mix) <= 1.39607f * 1.000182f * (g1 + g2) + 1e-5f);
    // The read positions are cleared and the position moves on.
    BOOST_TEST(rig.ring1()[q] == 0.0f);
    BOOST_TEST(rig.ring2()[q] == 0.0f);
    BOOST_TEST(rig.voice().ringPosition == uint8_t(q + 1));
}

// The most edges one sample can bring: oscillator 1 wraps halfway through the sample (v = 0.5)
// while oscillator 2 (saw and pulse, threshold 1/128, pulse low) rises, wraps and rises again,
// then restarts and rises once more: five events. None may be lost; each is reported only as
// what it is (five edges, one fraction beyond 1).
BOOST_AUTO_TEST_CASE(SyncSampleKeepsAllFiveEdgesOfOscillatorTwo)
{
    KT_ZarnOscDiagnostics::resetForTests();
    SampleRig rig;
    KT_ZarnOscVoice& v = rig.voice();
    KT_ZarnOscWaveState& c = rig.control();
    c.extraValues[2] = 1.0f; // saw 1 alone
    c.extraValues[7] = 0.5f; // saw 2
    c.extraValues[8] = 0.5f; // pulse 2
    c.increment[0] = 0.03125f;
    c.increment[1] = 0.125f;
    c.shape[0] = 0.5f;
    c.shape[1] = 0.0078125f;
    v.previousWidthA = 0.5f;
    v.previousWidthB = 0.0078125f;
    v.phases[0] = 0.984375f;
    v.phases[1] = 0.96875f;
    v.pulseStateA = 1.0f;
    v.pulseStateB = -1.0f;
    v.level[3] = 1.0f;
    const uint8_t q = v.ringPosition;
    rig.run<true>();

    // Oscillator 2 from the rules: phase 0.96875 + 0.125 - 0.0625 = 1.03125.
    //  rise at (1.03125 - 1/128) / 0.125 (beyond 1: clamped), weight -0.5;
    //  wrap at 0.03125 / 0.125 = 0.25, weight 0.5 + 0.5;
    //  rise after the wrap at (0.03125 - 1/128) / 0.125 = 0.1875, weight -0.5;
    //  restart at phase 0.125 x 0.5 = 0.0625: rise at (0.0625 - 1/128) / 0.125 = 0.4375, -0.5;
    //  the restart itself at 0.5: half of (value before - value after) =
    //  0.5 x ((0.5 (2 x 0.03125 - 1) + 0.5) - (0.5 (2 x 0.0625 - 1) + 0.5)) = -0.015625.
    const float t[5] = { 1.0f, 0.25f, 0.1875f, 0.4375f, 0.5f };
    const float w[5] = { -0.5f, 1.0f, -0.5f, -0.5f, -0.015625f };
    const float naive = 0.5f * (2.0f * 0.0625f - 1.0f) + 0.5f * 1.0f;
    std::vector<float> expected(256, 0.0f);
    expected[uint8_t(q + 128)] = naive;
    const KT_BlepTable& table = KT_BlepTable::stepResidual(4);
    for (int32_t e = 0; e < 5; ++e) {
        float* rings[1] = { expected.data() };
        applyStepResidual(table, t[e], q, rings, &w[e], 1);
    }
    for (int32_t a = 1; a < 256; ++a) {
        const uint8_t slot = uint8_t(q + a);
        BOOST_REQUIRE_SMALL(rig.ring2()[slot] - expected[slot], 1e-6f);
    }
    BOOST_TEST(v.phases[1] == 0.0625f);
    BOOST_TEST(v.pulseStateB == 1.0f);
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kEdgeDropped) == 0);
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kEdgeCount) == 1);
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kEdgeFraction) == 1);
}

struct WrapCase {
    const char* what;
    float phase1;
    float increment1;
    bool syncs;
};

std::ostream& operator<<(std::ostream& os, const WrapCase& c)
{
    return os << c.what;
}

// A wrap exactly at the sample boundary (v = 0) does not sync; a zero increment with a phase at
// 1 makes the fraction 0 / 0, which neither syncs nor reaches the step table.
const WrapCase kWrapCases[] = {
    { "wrap inside the sample", 0.984375f, 0.03125f, true },
    { "wrap at the boundary", 0.96875f, 0.03125f, false },
    { "zero increment at phase 1", 1.0f, 0.0f, false },
    { "no wrap", 0.25f, 0.03125f, false },
};

BOOST_DATA_TEST_CASE(SyncNeedsAWrapInsideTheSample, bdata::make(kWrapCases), c)
{
    KT_ZarnOscDiagnostics::resetForTests();
    SampleRig rig;
    KT_ZarnOscVoice& v = rig.voice();
    rig.control().extraValues[2] = 1.0f;
    rig.control().extraValues[7] = 1.0f;
    rig.control().increment[0] = c.increment1;
    rig.control().increment[1] = 0.01f;
    v.phases[0] = c.phase1;
    v.phases[1] = 0.5f;
    const KT_AnalogOscSample s = rig.run<true>();
    BOOST_TEST(std::isfinite(s.mix));
    for (int32_t i = 0; i < 256; ++i) {
        BOOST_REQUIRE(std::isfinite(rig.ring1()[i]));
        BOOST_REQUIRE(std::isfinite(rig.ring2()[i]));
    }
    const float expected = c.syncs ? 0.01f * 0.5f : 0.51f;
    BOOST_TEST(std::fabs(v.phases[1] - expected) < 1e-6f, "phase 2 " << v.phases[1]);
    const bool nan = c.increment1 == 0.0f;
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kEdgeFraction) == (nan ? 1 : 0));
}

// Fractions that are not numbers from threshold crossings with nothing moving: a pulse at its
// threshold with zero increment and an unchanged threshold gives 0 / 0.
BOOST_DATA_TEST_CASE(NotANumberFractionsAreClamped, bdata::make({ false, true }), sync)
{
    KT_ZarnOscDiagnostics::resetForTests();
    SampleRig rig;
    KT_ZarnOscVoice& v = rig.voice();
    rig.control().extraValues[3] = 1.0f;
    rig.control().extraValues[8] = 1.0f;
    rig.control().increment[0] = 0.0f;
    rig.control().increment[1] = 0.0f;
    v.phases[0] = v.phases[1] = 0.5f;
    v.pulseStateA = v.pulseStateB = -1.0f;
    const KT_AnalogOscSample s = sync ? rig.run<true>() : rig.run<false>();
    BOOST_TEST(std::isfinite(s.mix));
    for (int32_t i = 0; i < 256; ++i) {
        BOOST_REQUIRE(std::isfinite(rig.ring1()[i]));
        BOOST_REQUIRE(std::isfinite(rig.ring2()[i]));
    }
    BOOST_TEST(v.pulseStateA == 1.0f);
    BOOST_TEST(v.pulseStateB == 1.0f);
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kEdgeFraction) == 2);
}

// ---- whole renders -------------------------------------------------------------------------

// PW 100 puts the threshold at 1: the pulse rises and falls in the same sample, the corrections
// cancel and, with the clear's DC preset, the output is silent once the decimator has let go of
// the pre-roll (its first few frames carry the preset that the pre-roll ran with).
BOOST_DATA_TEST_CASE(FullWidthPulseIsSilentFromTheStart,
    bdata::make({ kPlain, kSync }) * bdata::make({ 0.0f, 37.0f }), render, phase)
{
    Wavetables tables;
    DualVcoRig rig;
    rig.params.PWM1 = 1;
    rig.params.PW = 100.0f;
    rig.params.RstPh1 = phase;
    rig.settings.transientMode = 3;
    const std::vector<float> out = rig.renderRow(render, 4096);
    for (size_t i = 64; i < out.size(); ++i)
        BOOST_REQUIRE_SMALL(out[i], 0.03f);
}

// The clear presets the DC blocker with the pulses' mean, so a narrow pulse starts without a
// DC step: the first block's mean is that of a running pulse.
BOOST_DATA_TEST_CASE(PulseStartsWithoutDcStep, bdata::make({ 10.0f, 30.0f, 80.0f }), pw)
{
    Wavetables tables;
    DualVcoRig rig;
    rig.params.PWM1 = 1;
    rig.params.PW = pw;
    const std::vector<float> out = rig.renderRow(kPlain, 48000);
    double start = 0.0;
    for (int32_t i = 0; i < 2400; ++i)
        start += out[size_t(i)];
    double later = 0.0;
    for (int32_t i = 24000; i < 26400; ++i)
        later += out[size_t(i)];
    BOOST_TEST(std::fabs(start - later) / 2400.0 < 0.02);
}

BOOST_DATA_TEST_CASE(RendersStayFiniteAndBounded,
    bdata::make({ kPlain, kSync }) * bdata::make({ 0, 1, 2 }), render, inputs)
{
    Wavetables tables;
    DualVcoRig rig;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    rig.params.Tri1 = rig.params.Saw1 = rig.params.PWM1 = rig.params.Noise1 = 1;
    rig.params.Sin2 = rig.params.Tri2 = rig.params.Saw2 = rig.params.PW2 = 1;
    rig.params.FM = 100.0f;
    rig.params.OscMix = 50.0f;
    rig.params.triSp = 1;
    rig.params.Drift = 200.0f;
    rig.params.FmSrc = rig.params.TM1Src = rig.params.PWMSrc = rig.params.NoisSrc = 1;
    rig.params.TM1Dpt = 24.0f;
    rig.params.PWMDpt = 50.0f;
    rig.params.FmDpt = 100.0f;
    rig.params.NoisDpt = 100.0f;
    for (int32_t block = 0; block < 400; ++block) {
        for (float& m : rig.mod) {
            m = inputs == 0
                ? 0.0f
                : (inputs == 1 ? ((block & 1) ? 1e5f : -1e5f) : 4.0f * unit(random) - 2.0f);
        }
        rig.params.Tune2 = 60.0f * unit(random) - 30.0f;
        rig.params.PW = 100.0f * unit(random);
        rig.call(render, 0, 1 + block % 4);
        for (int32_t i = 0; i < 2 * 64; ++i)
            BOOST_REQUIRE(std::isfinite(rig.audio[i]) && std::fabs(rig.audio[i]) < 100.0f);
    }
}

BOOST_AUTO_TEST_SUITE_END()
