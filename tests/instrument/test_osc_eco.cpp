// The Dual VCO Eco renders: wave choices and their spectra at 1x and 2x, ring modulation, the
// clear's DC preset, corrections with fractions that are not numbers, selection, robustness.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "support/AnalogOscRig.h"

#include "ObjectLibrary/DSP/KT_BlepTable.h"
#include "OscHarmonics.h"
#include "ZarnOscRig.h"

#include "Projects/Zarn/Oscillator/KT_AnalogOscFrame.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscDiagnostics.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscEco.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOsc.h"
#include "Projects/Zarn/Oscillator/KT_ZarnWavetables.h"

#include <cmath>
#include <ostream>
#include <random>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace {

const KT_ProcessCallback kEco[2][2] = {
    { &KT_ZarnOsc::processDualVcoEco<false, 1>, &KT_ZarnOsc::processDualVcoEco<false, 2> },
    { &KT_ZarnOsc::processDualVcoEco<true, 1>, &KT_ZarnOsc::processDualVcoEco<true, 2> },
};

struct EcoRig : AnalogOscRig {
    EcoRig()
    {
        params.Model = 3;
        params.Wave1 = 2.0f;
        params.Wave2 = 1.0f;
        params.Vol2 = 0.0f;
    }
};

struct EcoWaveCase {
    const char* name;
    int32_t oscillator;
    float wave;
    float pw;
    double h2, h3, tolerance;
};

std::ostream& operator<<(std::ostream& os, const EcoWaveCase& c)
{
    return os << c.name;
}

// Oscillator 1: Wave1 below 1.5 the capped triangle (odd harmonics, h3 a little above 1/9 for
// the rounded top), from 1.5 the saw, from 2.5 the pulse of threshold 0.505 PW / 100 + 0.495,
// PW 0 a near-square. Oscillator 2: the saw up to 1.5, above it the square (threshold 0.498),
// from 2.5 the narrow pulse (0.905), from 3.5 the square again.
const EcoWaveCase kEcoWaveCases[] = {
    { "triangle 1 at 1.49", 1, 1.49f, 50.0f, 0.0, 0.125, 0.03 },
    { "saw 1 at 1.5", 1, 1.5f, 50.0f, 0.5, 1.0 / 3.0, 0.02 },
    { "pulse 1 at PW 0", 1, 3.0f, 0.0f, pulseRatio(2, 0.505), pulseRatio(3, 0.505), 0.02 },
    { "pulse 1 at PW 50", 1, 3.4f, 50.0f, pulseRatio(2, 0.2525), pulseRatio(3, 0.2525), 0.02 },
    { "saw 2 at 1.5", 2, 1.5f, 50.0f, 0.5, 1.0 / 3.0, 0.02 },
    { "square 2 at 2", 2, 2.0f, 50.0f, pulseRatio(2, 0.502), pulseRatio(3, 0.502), 0.02 },
    { "narrow pulse 2 at 2.5", 2, 2.5f, 50.0f, pulseRatio(2, 0.095), pulseRatio(3, 0.095), 0.02 },
};

} // namespace

BOOST_AUTO_TEST_SUITE(OscEco)

BOOST_DATA_TEST_CASE(WavesGiveTheirSpectra,
    bdata::make(kEcoWaveCases) * bdata::make({ 0, 1 }) * bdata::make({ 1, 2 }), c, ringPulse, os)
{
    Wavetables tables;
    EcoRig rig;
    rig.params.RMPwm = ringPulse;
    rig.params.PW = c.pw;
    if (c.oscillator == 1) {
        rig.params.Wave1 = c.wave;
    } else {
        rig.params.Vol1 = 0.0f;
        rig.params.Vol2 = 100.0f;
        rig.params.Wave2 = c.wave;
    }
    const std::vector<float> out = rig.steady(kEco[ringPulse][os - 1], 16384);
    const double fundamental = 220.0;
    const std::vector<SpectralPeak> peak = strongestPeaks(out, 48000.0, 1);
    BOOST_TEST(std::fabs(cents(peak[0].frequency, fundamental)) < 3.0);
    const double h1 = harmonicLevel(out, 48000.0, fundamental);
    const double h2 = harmonicLevel(out, 48000.0, 2.0 * fundamental) / h1;
    const double h3 = harmonicLevel(out, 48000.0, 3.0 * fundamental) / h1;
    BOOST_TEST(std::fabs(h2 - c.h2) < c.tolerance, "h2/h1 " << h2);
    BOOST_TEST(std::fabs(h3 - c.h3) < c.tolerance, "h3/h1 " << h3);
    BOOST_TEST(inharmonicShare(out, 48000.0, fundamental) < 1e-4);
}

BOOST_DATA_TEST_CASE(WaveOneFromThreePointFiveIsNoise, bdata::make({ 3.5f, 4.0f }), wave)
{
    Wavetables tables;
    EcoRig rig;
    rig.params.Wave1 = wave;
    const std::vector<float> out = rig.steady(kEco[0][0], 16384);
    BOOST_TEST(inharmonicShare(out, 48000.0, 220.0) > 0.5);
}

// Row b + 1 carries oscillator 1's signal plus 1 (a saw from -1 to 3) whatever its level.
BOOST_DATA_TEST_CASE(
    SecondRowIsOscillatorOne, bdata::make({ 0.0f, 100.0f }) * bdata::make({ 1, 2 }), vol1, os)
{
    Wavetables tables;
    EcoRig rig;
    rig.params.Wave1 = 2.0f;
    rig.params.Vol1 = vol1;
    const std::vector<float> second = rig.steady(kEco[0][os - 1], 4096, 1);
    double sum = 0.0;
    for (float v : second)
        sum += v;
    const auto [low, high] = std::minmax_element(second.begin(), second.end());
    BOOST_TEST(std::fabs(sum / double(second.size()) - 1.0) < 0.02);
    BOOST_TEST(*high > 2.8f);
    BOOST_TEST(*low < -0.8f);
}

// PW 100 puts oscillator 1's threshold at 1: its rising and falling corrections fall into the
// same sample with equal fractions and cancel, and the pulse stays at -1. The clear's DC preset
// (-4 L0 (t0 - 0.5) = -2) takes out the pulse's constant: what remains is the part of the preset
// that decayed during the 128 pre-roll samples (R^128), instead of a step of 2. At 2x the first
// block also carries the decimator's memory of the pre-roll.
BOOST_DATA_TEST_CASE(FullWidthPulseIsSilentFromTheStart,
    bdata::make({ 0, 1 }) * bdata::make({ 1, 2 }) * bdata::make({ 0.0f, 60.0f }), ringPulse, os,
    phase)
{
    Wavetables tables;
    EcoRig rig;
    rig.params.Wave1 = 3.0f;
    rig.params.PW = 100.0f;
    rig.params.RstPh1 = phase;
    rig.settings.transientMode = 3;
    const std::vector<float> out = rig.renderRow(kEco[ringPulse][os - 1], 4096);
    const double decayed = 2.0 * (1.0 - std::pow(1.0 - 11.5 / os / 48000.0, 128.0));
    for (size_t i = os == 1 ? 0 : 64; i < out.size(); ++i)
        BOOST_REQUIRE_SMALL(out[i], float(decayed + 0.01));
}

// ---- single render samples ------------------------------------------------------------------

namespace {

struct SampleRig : AnalogOscRig {
    SampleRig()
    {
        KT_ZarnOscVoice& v = voice();
        v.ringPosition = 200;
        v.level[0] = 0.75f;
        v.level[1] = 0.5f;
        KT_ZarnOscWaveState& c = v.waveState;
        c.numExtraValues = 3;
        c.extraValues[0] = 1.0f;
        c.extraValues[1] = 2.0f;
        c.extraValues[2] = 2.0f;
        c.shape[0] = 0.7f;
        c.shape[1] = 0.6f;
        c.shape[2] = 0.498f;
        c.increment[0] = c.increment[1] = 0.001f;
        // Mid-cycle phases with consistent pulse states: no edge in the next sample.
        v.phases[0] = 0.3f;
        v.phases[1] = 0.8f;
        v.pulseStateA = -1.0f;
        v.pulseStateB = 1.0f;
        v.modelState[0] = -1.0f;
    }
    template <bool Ring> KT_AnalogOscSample run(float noise = 0.0f)
    {
        KT_AnalogOscSample s { voice(), params, voice().waveState, &KT_BlepTable::stepResidual(1),
            &KT_BlepTable::rampResidual(1), noise, 0.0f, 0.0f };
        KT_ZarnOscEco<Ring, 1>::renderSample(s);
        return s;
    }
};

struct RingCase {
    bool ringPulse;
    float wave2;
    float ring1, ring2, ring4;
};

std::ostream& operator<<(std::ostream& os, const RingCase& c)
{
    return os << (c.ringPulse ? "ring-mod pulse" : "plain") << ", Wave2 " << c.wave2 << ", rings "
              << c.ring1 << "/" << c.ring2 << "/" << c.ring4;
}

const RingCase kRingCases[] = {
    { false, 2.0f, 0.3f, -0.4f, 0.9f },
    { false, 3.49f, 0.3f, 1.0f, 0.9f },
    { false, 3.5f, 0.3f, 1.0f, 0.9f },
    { false, 4.0f, 0.3f, -1.0f, 0.9f },
    { true, 3.0f, 0.3f, -1.0f, 0.9f },
    { true, 3.5f, 0.3f, -1.0f, 0.9f },
    { true, 4.0f, -0.2f, 1.0f, -1.0f },
};

} // namespace

// Below Wave2 3.5: x = L0 s1 + L1 s2. From 3.5: x = L0 s1 + L1 (r + 1)(s2 / 2 - 1), r = s1 in the
// plain instances and the ring-modulation pulse's s3 in the others; with oscillator 2's square
// high (s2 = 2) the second term vanishes, low (s2 = -2) it is -2 L1 (r + 1). The DC blocker gets
// -x; row b + 1 carries s1 + 1.
BOOST_DATA_TEST_CASE(MixAndRingModulation, bdata::make(kRingCases), c)
{
    SampleRig rig;
    rig.params.Wave2 = c.wave2;
    KT_ZarnOscVoice& v = rig.voice();
    const uint8_t q = v.ringPosition;
    v.subRing[q] = c.ring1;
    v.sawRing[q] = c.ring2;
    v.pulseRing[q] = c.ring4;
    const KT_AnalogOscSample s = c.ringPulse ? rig.run<true>() : rig.run<false>();
    const float s1 = 2.0f * c.ring1;
    const float s2 = 2.0f * c.ring2;
    const bool ring = c.wave2 >= 3.5f;
    const float r = c.ringPulse ? 2.0f * c.ring4 : s1;
    const float x
        = ring ? 0.75f * s1 + 0.5f * (r + 1.0f) * (0.5f * s2 - 1.0f) : 0.75f * s1 + 0.5f * s2;
    BOOST_TEST(std::fabs(s.mix + x) < 1e-6f);
    BOOST_TEST(std::fabs(s.second - (s1 + 1.0f)) < 1e-6f);
    // Rings 1 and 2 are cleared at the read position; ring 4 only while its path runs.
    BOOST_TEST(v.subRing[q] == 0.0f);
    BOOST_TEST(v.sawRing[q] == 0.0f);
    BOOST_TEST(v.pulseRing[q] == ((c.ringPulse && ring) ? 0.0f : c.ring4));
    BOOST_TEST(v.ringPosition == uint8_t(q + 1));
}

// The ring-modulation pulse runs on oscillator 1's phase with its own threshold and state; its
// edges go to ring 4 only while ring modulation is on.
BOOST_DATA_TEST_CASE(RingPulseFollowsOscillatorOne, bdata::make({ 3.0f, 4.0f }), wave2)
{
    SampleRig rig;
    rig.params.Wave2 = wave2;
    KT_ZarnOscVoice& v = rig.voice();
    v.phases[0] = 0.595f;
    v.waveState.increment[0] = 0.01f;
    rig.run<true>();
    const bool ring = wave2 >= 3.5f;
    BOOST_TEST(v.modelState[0] == (ring ? 1.0f : -1.0f));
    float touched = 0.0f;
    for (float x : v.pulseRing)
        touched = std::fmax(touched, std::fabs(x));
    BOOST_TEST((touched > 0.5f) == ring);
    BOOST_TEST(std::fabs(v.phases[0] - 0.605f) < 1e-6f);
}

struct NanCase {
    const char* what;
    float wave;
    float phase;
    float state;
};

std::ostream& operator<<(std::ostream& os, const NanCase& c)
{
    return os << c.what;
}

// A zero increment makes a correction's fraction 0 / 0 (the pulse at its threshold) or x / 0
// (a wrap): the fraction is clamped silently and nothing that is not a number enters a ring.
const NanCase kNanCases[] = {
    { "pulse at its threshold", 2.0f, 0.7f, -1.0f },
    { "pulse wrapping at phase 1", 2.0f, 1.0f, 1.0f },
    { "saw wrapping at phase 1", 1.0f, 1.0f, 1.0f },
    { "saw beyond phase 1", 1.0f, 1.5f, 1.0f },
};

BOOST_DATA_TEST_CASE(CorrectionsWithoutIncrementStayFinite, bdata::make(kNanCases), c)
{
    KT_ZarnOscDiagnostics::resetForTests();
    SampleRig rig;
    KT_ZarnOscVoice& v = rig.voice();
    v.waveState.extraValues[0] = c.wave;
    v.waveState.increment[0] = 0.0f;
    v.phases[0] = c.phase;
    v.pulseStateA = c.state;
    const KT_AnalogOscSample s = rig.run<false>();
    BOOST_TEST(std::isfinite(s.mix));
    for (float x : v.subRing)
        BOOST_REQUIRE(std::isfinite(x));
    BOOST_TEST(std::isfinite(v.phases[0]));
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kEdgeFraction) == 0);
}

// A wave index between whole numbers (while a change of Wave1 ramps) plays the noise value.
BOOST_DATA_TEST_CASE(FractionalWaveIndexPlaysNoise, bdata::make({ 0.25f, 1.5f, 2.75f }), wave)
{
    SampleRig rig;
    KT_ZarnOscVoice& v = rig.voice();
    v.waveState.extraValues[0] = wave;
    const uint8_t ahead = uint8_t(v.ringPosition + 128);
    rig.run<false>(1.625f);
    BOOST_TEST(v.subRing[ahead] == 1.625f);
}

struct ClearCase {
    float wave1;
    float phase1, phase2, phase3;
    float pulse1, pulse2; ///< expected states
    float preset; ///< expected DC blocker output
};

std::ostream& operator<<(std::ostream& os, const ClearCase& c)
{
    return os << "Wave1 " << c.wave1 << ", phases " << c.phase1 << "/" << c.phase2 << "/"
              << c.phase3;
}

// Thresholds: PW 30 gives t0 = 0.505 x 0.3 + 0.495 = 0.6465; oscillator 2's square 0.498. Each
// pulse state follows its own oscillator's phase (oscillator 2: lane 1, whatever lane 2 holds);
// only oscillator 1's pulse presets the DC blocker, with -4 L0 (t0 - 0.5) (L0 = 0.75).
const ClearCase kClearCases[] = {
    { 3.0f, 0.7f, 0.8f, 0.1f, 1.0f, 1.0f, float(-4.0 * 0.75 * (0.6465 - 0.5)) },
    { 3.0f, 0.2f, 0.3f, 0.9f, -1.0f, -1.0f, float(-4.0 * 0.75 * (0.6465 - 0.5)) },
    { 2.0f, 0.7f, 0.1f, 0.8f, 1.0f, -1.0f, 0.0f },
    { 1.0f, 0.2f, 0.6f, 0.2f, -1.0f, 1.0f, 0.0f },
};

BOOST_DATA_TEST_CASE(ClearSetsPulseStatesAndDcPreset, bdata::make(kClearCases), c)
{
    Wavetables tables;
    SampleRig rig;
    rig.params.Wave1 = c.wave1;
    rig.params.Wave2 = 2.0f;
    rig.params.PW = 30.0f;
    KT_ZarnOscVoice& v = rig.voice();
    v.phases[0] = c.phase1;
    v.phases[1] = c.phase2;
    v.phases[2] = c.phase3;
    v.dcBlockerOutput = 0.0f;
    v.modelState[0] = 0.5f;
    KT_ZarnOscWaveState& control = v.waveState;
    using Eco = KT_ZarnOscEco<true, 2>;
    Eco::controlUpdate(&rig.io, rig.params, VF(0.3f, 0.5f, 0.5f, 0.5f), control);
    Eco::clearVoice(&rig.io, v, control, rig.params);
    BOOST_TEST(v.pulseStateA == c.pulse1);
    BOOST_TEST(v.pulseStateB == c.pulse2);
    BOOST_TEST(std::fabs(v.dcBlockerOutput - c.preset) < 1e-5f);
    // The ring-modulation pulse keeps its state through a clear.
    BOOST_TEST(v.modelState[0] == 0.5f);
}

// ---- selection and robustness ---------------------------------------------------------------

struct EcoSelectionCase {
    int32_t ringPulse;
    int32_t quality;
    KT_ProcessCallback expected;
};

std::ostream& operator<<(std::ostream& os, const EcoSelectionCase& c)
{
    return os << "RMPwm " << c.ringPulse << ", quality " << c.quality;
}

const EcoSelectionCase kEcoSelectionCases[] = {
    { 0, 0, &KT_ZarnOsc::processDualVcoEco<false, 1> },
    { 0, 1, &KT_ZarnOsc::processDualVcoEco<false, 1> },
    { 0, 2, &KT_ZarnOsc::processDualVcoEco<false, 2> },
    { 0, 3, &KT_ZarnOsc::processDualVcoEco<false, 2> },
    { 1, 0, &KT_ZarnOsc::processDualVcoEco<true, 1> },
    { 1, 1, &KT_ZarnOsc::processDualVcoEco<true, 1> },
    { 1, 2, &KT_ZarnOsc::processDualVcoEco<true, 2> },
    { 1, 3, &KT_ZarnOsc::processDualVcoEco<true, 2> },
};

BOOST_DATA_TEST_CASE(ModuleSelectsTheInstance, bdata::make(kEcoSelectionCases), c)
{
    ZarnOscRig rig;
    rig.osc.reset();
    rig.settings.quality = c.quality;
    rig.setParameter(0, 3.0f);
    rig.setParameter(50, float(c.ringPulse));
    BOOST_TEST((rig.osc.getProcessCallback(nullptr) == c.expected));
    rig.setParameter(0, 1.0f);
    rig.setParameter(11, float(c.ringPulse));
    const KT_ProcessCallback dual
        = c.ringPulse != 0 ? &KT_ZarnOsc::processDualVco<true> : &KT_ZarnOsc::processDualVco<false>;
    BOOST_TEST((rig.osc.getProcessCallback(nullptr) == dual));
}

BOOST_DATA_TEST_CASE(RendersStayFiniteAndBounded,
    bdata::make({ 0, 1 }) * bdata::make({ 1, 2 }) * bdata::make({ 0, 1, 2 }), ringPulse, os, inputs)
{
    Wavetables tables;
    EcoRig rig;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    rig.params.RMPwm = ringPulse;
    rig.params.Vol2 = 100.0f;
    rig.params.Drift = 200.0f;
    rig.params.TM1Src = rig.params.TM2Src = rig.params.NoisSrc = 1;
    rig.params.TM1Dpt = 24.0f;
    rig.params.TM2Dpt = -24.0f;
    rig.params.NoisDpt = 100.0f;
    for (int32_t block = 0; block < 400; ++block) {
        for (float& m : rig.mod) {
            m = inputs == 0
                ? 0.0f
                : (inputs == 1 ? ((block & 1) ? 1e5f : -1e5f) : 4.0f * unit(random) - 2.0f);
        }
        rig.params.Wave1 = 1.0f + 3.0f * unit(random);
        rig.params.Wave2 = 1.0f + 3.0f * unit(random);
        rig.params.PW = 100.0f * unit(random);
        rig.params.Shape1 = 1.0f + 8.0f * unit(random);
        rig.call(kEco[ringPulse][os - 1], 0, 1 + block % 4);
        for (int32_t i = 0; i < 2 * 64; ++i)
            BOOST_REQUIRE(std::isfinite(rig.audio[i]) && std::fabs(rig.audio[i]) < 100.0f);
    }
}

BOOST_AUTO_TEST_SUITE_END()
