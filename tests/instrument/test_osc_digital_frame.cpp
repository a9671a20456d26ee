// The Digital model's frame at its defining points: octaves and pitch, the increment limit, the
// pre-roll's split into calls, the DC blocker, the level pick, frequency modulation, sync and
// blend, phase restarts, and the Feedback loop's filter coefficient.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "DigitalOscRig.h"
#include "OscHarmonics.h"

#include "ObjectLibrary/KT_MipMap.h"
#include "Projects/Zarn/Oscillator/KT_DigitalOscModel.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscDiagnostics.h"
#include "tests/support/TestNumbers.h"

#include <cmath>
#include <complex>
#include <limits>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace {

using TestNumbers::kPi;

/**
 * The frequency of the component near `guess`, from the phase advance of its Hann-windowed DFT
 * between the two halves of x (good while it lies within rate / size of the guess).
 */
double refinedFrequency(const std::vector<float>& x, double rate, double guess)
{
    const size_t n = x.size() / 2;
    auto component = [&](size_t from) {
        std::complex<double> sum;
        for (size_t i = 0; i < n; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * double(i) / double(n));
            sum += w * double(x[from + i])
                * std::polar(1.0, -2.0 * kPi * guess * double(from + i) / rate);
        }
        return sum;
    };
    const double turn = std::arg(component(n) / component(0));
    return guess + turn / (2.0 * kPi * double(n)) * rate;
}

struct OctaveCase {
    float tune1;
    float octave;
};

std::ostream& operator<<(std::ostream& os, const OctaveCase& c)
{
    return os << "Tune1 " << c.tune1;
}

const OctaveCase kOctaveCases[] = {
    { 5.9f, 0.0f },
    { 6.0f, 12.0f },
    { -6.0f, 0.0f },
    { -6.1f, -12.0f },
    { -30.0f, -24.0f },
    { 30.0f, 36.0f },
};

DigitalMember triWrapWith(int32_t type2, int32_t oversampling, int32_t antiAlias = 0)
{
    return { KT_DIGITAL_TriWrap, type2, oversampling, antiAlias };
}

} // namespace

BOOST_AUTO_TEST_SUITE(OscDigitalFrame)

// The key row holds 57 - 76 - octave, so a wrong octave moves the tone by an octave.
BOOST_DATA_TEST_CASE(Tune1MovesWaveOneByOctaves,
    bdata::make(kOctaveCases) * bdata::make({ 1, 2 }), c, oversampling)
{
    DigitalOscRig rig;
    const DigitalMember m = triWrapWith(KT_DIGITAL_Triangle, oversampling);
    rig.select(m);
    rig.moduleReset();
    rig.params.Tune1 = c.tune1;
    rig.params.OscMix = 0.0f;
    rig.params.PW = 100.0f;
    rig.setPitches(57.0f, 57.0f, c.octave);
    const std::vector<float> out = rig.steady(m.render(), 32768);
    const double expected = pitchToHz(57.0);
    BOOST_TEST(harmonicLevel(out, 48000.0, expected) > 0.05);
    const double measured = refinedFrequency(out, 48000.0, expected);
    BOOST_TEST(std::fabs(cents(measured, expected)) < 1.0, measured);
}

BOOST_DATA_TEST_CASE(PitchAboveNyquistGivesTheIncrementLimit, bdata::make({ 1, 2 }), oversampling)
{
    DigitalOscRig rig;
    const DigitalMember m = triWrapWith(KT_DIGITAL_Saw, oversampling, 1);
    rig.select(m);
    rig.moduleReset();
    rig.setPitches(165.0f, 175.0f); // about 28 and 50 kHz
    rig.call(m.render(), 0, 4);
    const float limit = 0.5f / float(oversampling);
    BOOST_TEST(rig.voice().waveState.increment[0] == limit);
    BOOST_TEST(rig.voice().waveState.increment[1] == limit);
}

struct SplitCase {
    int32_t n;
    int32_t oversampling;
    int32_t nanStep; ///< the one control step whose pitch row is not a number
    int32_t passesReadingIt; ///< pre-roll calls that reach that step, and the call itself
};

std::ostream& operator<<(std::ostream& os, const SplitCase& c)
{
    return os << "n " << c.n << ", " << c.oversampling << "x, step " << c.nanStep;
}

// The pre-roll renders 128 render samples in calls of min(n, remaining) sub-blocks: with n = 3
// at 1x calls of 3, 3 and 2 (the last one does not reach control step 8), at 2x of 3 and 1.
const SplitCase kSplitCases[] = {
    { 3, 1, 8, 3 },
    { 3, 2, 8, 2 },
    { 1, 1, 2, 9 },
    { 1, 2, 2, 5 },
    { 2, 1, 6, 5 },
    { 4, 1, 12, 3 },
    { 4, 2, 12, 2 },
};

BOOST_DATA_TEST_CASE(PreRollRunsInCallsOfAtMostN, bdata::make(kSplitCases), c)
{
    DigitalOscRig rig;
    const DigitalMember m = triWrapWith(KT_DIGITAL_Pulse, c.oversampling);
    rig.select(m);
    rig.moduleReset();
    rig.params.TM1Src = 2;
    rig.params.TM1Dpt = 1.0f;
    rig.mod[16 * 2 + c.nanStep] = std::numeric_limits<float>::quiet_NaN();
    KT_ZarnOscDiagnostics::resetForTests();
    rig.call(m.render(), 0, c.n);
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kPitchNotANumber)
        == c.passesReadingIt);
}

// A constant into the DC blocker decays by R per render sample: R = 1 - 11.5 / 48000 at 1x and
// 1 - 5.75 / 48000 at 2x. Wave 2 is a full-width pulse (+1) at a fraction of a hertz, starting
// in the middle of its period where the ripple is flat.
BOOST_DATA_TEST_CASE(DcBlockerCornerIsTheSameAtBothRates, bdata::make({ 1, 2 }), oversampling)
{
    DigitalOscRig rig;
    const DigitalMember m = triWrapWith(KT_DIGITAL_Pulse, oversampling);
    rig.select(m);
    rig.moduleReset();
    rig.settings.transientMode = 3;
    rig.params.RstPh2 = 50.0f;
    rig.params.OscMix = 100.0f;
    rig.params.DgtlSp3 = 100.0f;
    rig.params.Tune2 = -30.0f;
    rig.setPitches(57.0f, -18.0f);
    const std::vector<float> out = rig.renderRow(m.render(), 2048);
    constexpr int32_t kFrom = 256;
    constexpr int32_t kSpan = 1536;
    const double perSample
        = std::pow(double(out[kFrom + kSpan]) / out[kFrom], 1.0 / (kSpan * oversampling));
    BOOST_TEST(std::fabs(perSample - (1.0 - 11.5 / oversampling / 48000.0)) < 1e-6, perSample);
}

struct PickCase {
    int32_t oversampling;
    double increment;
    int32_t level;
};

std::ostream& operator<<(std::ostream& os, const PickCase& c)
{
    return os << c.oversampling << "x, increment " << c.increment;
}

const PickCase kPickCases[] = {
    { 1, 0.4, 0 },
    { 1, 0.0004, 29 },
    { 2, 0.2, 1 },
    { 2, 0.0003, 29 },
};

BOOST_DATA_TEST_CASE(LevelPickFollowsTheIncrement,
    bdata::make(kPickCases) * bdata::make({ int32_t(KT_DIGITAL_Noise), int32_t(KT_DIGITAL_Saw) }),
    c, type2)
{
    DigitalOscRig rig;
    const DigitalMember m = triWrapWith(type2, c.oversampling, 1);
    rig.select(m);
    rig.moduleReset();
    const double pitch = 69.0 + 12.0 * std::log2(c.increment * 48000.0 * c.oversampling / 110.0);
    rig.setPitches(float(pitch), float(pitch));
    rig.call(m.render(), 0, 4);
    const KT_ZarnOscWaveState& control = rig.voice().waveState;
    BOOST_TEST(std::fabs(control.increment[0] / c.increment - 1.0) < 1e-3);
    BOOST_TEST(control.table1 == triangleMipMap.getLevel(c.level));
    if (type2 == KT_DIGITAL_Noise)
        BOOST_TEST(control.table2 == nullptr);
    else
        BOOST_TEST(control.table2 == sawMipMap.getLevel(c.level));
}

BOOST_DATA_TEST_CASE(
    FeedbackLoopFiltersFollowTheRate,
    bdata::make({ 44100.0, 48000.0, 48000.0 }) ^ bdata::make({ 1, 1, 2 })
        ^ bdata::make({ 0.0072682, 0.0066797, 0.0033454 }),
    rate, oversampling, coefficient)
{
    DigitalOscRig rig(rate);
    const DigitalMember m = triWrapWith(KT_DIGITAL_Feedback, oversampling);
    rig.select(m);
    rig.moduleReset();
    rig.call(m.render(), 0, 2);
    for (const KT_ZarnDigitalWave& wave : rig.voice().digitalWaves) {
        BOOST_TEST(std::fabs(wave.dcBlocker1.lowpassCoefficient - coefficient) < 1e-6);
        BOOST_TEST(std::fabs(*wave.dcBlocker2.coefficients - coefficient) < 1e-6);
    }
}

// Transient mode "osc reset" starts wave 1 at ResetPhase1 at every clear; below it the phase
// runs on through a clear.
BOOST_DATA_TEST_CASE(ClearRestartsThePhaseInOscReset, bdata::make({ 0, 3 }), mode)
{
    DigitalOscRig rig;
    const DigitalMember m = triWrapWith(KT_DIGITAL_Noise, 1);
    rig.select(m);
    rig.moduleReset();
    rig.settings.transientMode = mode;
    rig.params.RstPh1 = 25.0f;
    rig.setPitches(69.0f, 69.0f);
    const float seeded = rig.voice().phases[0];
    rig.call(m.render(), 0, 4);
    const double inc = rig.voice().waveState.increment[0];
    const double start = mode == 3 ? 0.25 : seeded;
    const double first = std::fmod(start + 192.0 * inc, 1.0);
    BOOST_TEST(std::fabs(rig.voice().phases[0] - first) < 1e-4);
    rig.voice().needsClear = 1;
    rig.call(m.render(), 0, 4);
    const double second = mode == 3 ? first : std::fmod(first + 192.0 * inc, 1.0);
    BOOST_TEST(std::fabs(rig.voice().phases[0] - second) < 1e-4);
}

BOOST_AUTO_TEST_SUITE_END()

// ---- the per-sample step of the model, with waves that show what the frame hands them -------

namespace {

/** A first wave that gives a value the test sets. */
struct SetWave {
    static constexpr int32_t kType = KT_DIGITAL_TriWrap;
    static constexpr bool kFirstSlot = true;
    static constexpr bool kCorrections = false;
    static inline float value = 0.0f;
    template <bool> static float step(const KT_DigitalWaveInput&) { return value; }
    static float secondRow(float y) { return y; }
};

/** A second wave that records its input and gives a value the test sets. */
struct ProbeWave {
    static constexpr int32_t kType = KT_DIGITAL_Saw;
    static constexpr bool kFirstSlot = false;
    static constexpr bool kCorrections = false;
    static inline float value = 0.0f;
    static inline float increment = 0.0f;
    static inline float phase = 0.0f;
    static inline bool wrapped = false;
    template <bool> static float step(const KT_DigitalWaveInput& in)
    {
        increment = in.increment;
        phase = in.phase;
        wrapped = in.wrapped;
        return value;
    }
};

using ProbeModel = KT_DigitalOscModel<SetWave, ProbeWave, KT_DigitalRate<1>, false>;

struct SampleRig : DigitalOscRig {
    /** One render sample with wave 1 = w1, wave 2 = w2; returns the blend. */
    float run(float w1, float w2)
    {
        SetWave::value = w1;
        ProbeWave::value = w2;
        KT_AnalogOscSample s { voice(), params, voice().waveState, nullptr, nullptr, 0.0f, 0.0f,
            0.0f };
        ProbeModel::renderSample(s);
        return s.mix;
    }
    void setIncrements(float inc1, float inc2)
    {
        voice().waveState.increment[0] = inc1;
        voice().waveState.increment[1] = inc2;
    }
};

struct FmCase {
    float w1;
    float increment2;
    double expected;
};

std::ostream& operator<<(std::ostream& os, const FmCase& c)
{
    return os << "w1 " << c.w1 << ", increment " << c.increment2;
}

const FmCase kFmCases[] = {
    { 1.0f, 0.01f, 0.02 },
    { -1.0f, 0.01f, 0.005 },
    { 0.0f, 0.01f, 0.01 },
    { 1.0f, 0.1f, 0.125 },
    { 1.0f, 0.125f, 0.125 },
};

} // namespace

BOOST_AUTO_TEST_SUITE(OscDigitalSample)

BOOST_DATA_TEST_CASE(FrequencyModulationScalesSlotTwo, bdata::make(kFmCases), c)
{
    SampleRig rig;
    rig.voice().fmAmount = 1.0f; // FM 100
    rig.setIncrements(0.001f, c.increment2);
    rig.run(c.w1, 0.0f);
    BOOST_TEST(std::fabs(ProbeWave::increment - c.expected) < 1e-5 * c.expected);
    BOOST_TEST(ProbeWave::increment <= 0.125f);
}

BOOST_DATA_TEST_CASE(BlendGivesBothWavesTheirShare,
    bdata::make({ 0.0f, 0.5f, 1.0f }) ^ bdata::make({ 1.0, 0.7075, 0.0 })
        ^ bdata::make({ 0.0, 0.7075, 1.0 }),
    mix, gain1, gain2)
{
    SampleRig rig;
    rig.voice().level[3] = mix;
    BOOST_TEST(std::fabs(rig.run(1.0f, 0.0f) - gain1) < 1e-6);
    BOOST_TEST(std::fabs(rig.run(0.0f, 1.0f) - gain2) < 1e-6);
}

// With Sync2 on, slot 2 restarts at the part of the sample since slot 1 wrapped, at its own rate,
// then advances as usual; a sync reset is not a wrap.
BOOST_DATA_TEST_CASE(SyncRestartsSlotTwo, bdata::make({ 0, 1 }), sync)
{
    SampleRig rig;
    rig.params.Sync2 = sync;
    rig.setIncrements(0.01f, 0.02f);
    rig.voice().phases[0] = 0.995f;
    rig.voice().phases[1] = 0.5f;
    rig.run(1.0f, 0.0f);
    const double expected = sync != 0 ? 0.005 / 0.01 * 0.02 + 0.02 : 0.52;
    BOOST_TEST(std::fabs(ProbeWave::phase - expected) < 1e-5);
    BOOST_TEST(!ProbeWave::wrapped);
}

BOOST_DATA_TEST_CASE(RingModulationMultipliesWaveTwo, bdata::make({ 0, 1 }), ring)
{
    SampleRig rig;
    rig.params.RMPwm = ring;
    rig.voice().level[3] = 1.0f;
    BOOST_TEST(std::fabs(rig.run(-0.5f, 0.8f) - (ring != 0 ? -0.4 : 0.8)) < 1e-6);
}

BOOST_AUTO_TEST_SUITE_END()
