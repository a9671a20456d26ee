// The Saw, Triangle and Multisaw waves at their defining points: the Saw's ripple values and
// range, the Triangle's shapes, its first-slot row and its band-limited swing, the level a
// 440 Hz tone reads, the Multisaw's side-saw rates, its high-pass corner, and what of its state
// a clear resets.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "DigitalOscRig.h"

#include "ObjectLibrary/KT_MipMap.h"
#include "Projects/Zarn/Oscillator/KT_DigitalOscModel.h"
#include "tests/support/TestNumbers.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <memory>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace {

using TestNumbers::kPi;

/** Lane B as the shape clamp maps a control of 0..1. */
float laneB(float control)
{
    return control * 0.99989998f + 4.99999987e-05f;
}

/** A zeroed wave slot whose filter stages point at its filter, as the clear's set-up leaves it. */
std::unique_ptr<KT_ZarnDigitalWave> freshWave()
{
    auto wave = std::make_unique<KT_ZarnDigitalWave>();
    std::memset(wave.get(), 0, sizeof(KT_ZarnDigitalWave));
    wave->svf.shape = 1;
    wave->svf.resonance = 0.7f;
    wave->svfStage1.coefficients = &wave->svf;
    wave->svfStage2.coefficients = &wave->svf;
    return wave;
}

/** A plain step input at phase p with lanes a, b. */
KT_DigitalWaveInput inputAt(KT_ZarnDigitalWave& wave, float p, float a, float b,
    const float* table = nullptr, float increment = 0.01f)
{
    static float ring[256];
    return { p, increment, false, a, b, table, 0.0f, wave, ring, 0, nullptr, 48000.0f };
}

struct SawValue {
    float p, a, b;
    double x;
};

std::ostream& operator<<(std::ostream& os, const SawValue& c)
{
    return os << "P " << c.p << ", A " << c.a << ", B " << c.b;
}

const SawValue kSawValues[] = {
    { 0.25f, 1.0f, 0.00005f, 1.3749688 },
    { 0.25f, 0.0f, 0.00005f, -2.3749688 },
    { 0.5f, 1.0f, 0.00005f, -0.00024916 },
    { 0.6f, 1.0f, 0.99995f, 2.1199760 },
    { 0.9f, 0.5f, 0.99995f, 0.79999995 },
};

/** One row of Triangle values at P = 0, 0.1, ..., 0.9 for controls DgtlSp2 and PW (0..1). */
struct TriangleRow {
    float warpControl;
    float bend;
    double y[10];
};

std::ostream& operator<<(std::ostream& os, const TriangleRow& c)
{
    return os << "warp " << c.warpControl << ", bend " << c.bend;
}

const TriangleRow kTriangleRows[] = {
    { 0.0f, 0.0f,
        { 2.0000, 1.2000, 0.4001, -0.3999, -1.1999, -1.9999, -1.2002, -0.4001, 0.3999, 1.1999 } },
    { 0.0f, 0.5f,
        { 2.0000, -0.7200, -0.5601, 0.5599, 0.7202, -1.9991, 0.7198, 0.5602, -0.5599, -0.7201 } },
    { 0.5f, 1.0f,
        { 2.0000, -1.3023, -2.6802, -2.3538, -0.5723, 1.8438, 2.5316, -0.3235, 2.4764, -1.8923 } },
};

/** A member's level for a tone at `hz`, at `rate`. */
struct LevelCase {
    int32_t type1;
    int32_t oversampling;
    int32_t level;
};

std::ostream& operator<<(std::ostream& os, const LevelCase& c)
{
    return os << "type " << c.type1 << ", " << c.oversampling << "x";
}

const LevelCase kLevelCases[] = {
    { KT_DIGITAL_Triangle, 1, 16 },
    { KT_DIGITAL_Triangle, 2, 17 },
    { KT_DIGITAL_Multisaw, 1, 16 },
    { KT_DIGITAL_Multisaw, 2, 17 },
};

/** Two voices, one of them changed before a clear: the same after it, or not. */
struct ClearCase {
    int32_t mode; ///< transient mode
    bool emptyFilter; ///< the filter's state is emptied, else two side phases move
    bool sameAfterClear;
};

std::ostream& operator<<(std::ostream& os, const ClearCase& c)
{
    return os << "mode " << c.mode << (c.emptyFilter ? ", filter emptied" : ", phases moved");
}

const ClearCase kClearCases[] = {
    { 3, false, true },
    { 0, false, false },
    { 3, true, false },
    { 0, true, false },
};

/** The Multisaw's gain at `ratio` times the slot's frequency (increment 0.01 per sample). */
double multisawGainAt(double ratio)
{
    constexpr float kIncrement = 0.01f;
    const double hz = ratio * kIncrement; // cycles per sample
    auto wave = freshWave();
    const float gc = KT_DigitalMultisaw::centreGain(laneB(0.0f));
    constexpr int32_t kSamples = 60000;
    constexpr int32_t kWindow = 40000;
    std::complex<double> in;
    std::complex<double> out;
    for (int32_t i = 0; i < kSamples; ++i) {
        // The side saws held at half a period add a constant; the centre "phase" carries a sine.
        for (float& side : wave->multisawPhase)
            side = 0.5f - kIncrement;
        const double s = std::sin(2.0 * kPi * hz * i);
        const float y = KT_DigitalMultisaw::step<false>(
            inputAt(*wave, float(0.5 * s + 0.5), 0.0f, laneB(0.0f), nullptr, kIncrement));
        if (i >= kSamples - kWindow) {
            const std::complex<double> e = std::polar(1.0, -2.0 * kPi * hz * i);
            in += double(gc) * s * e;
            out += double(y) * e;
        }
    }
    return std::abs(out) / std::abs(in);
}

/** An analog two-pole high-pass (damping 0.6) at the bilinear transform's warped frequency. */
double expectedHighPassGain(double ratio)
{
    constexpr double kIncrement = 0.01;
    const double corner = 1.25 * kIncrement;
    const double r = std::tan(kPi * ratio * kIncrement) / std::tan(kPi * corner);
    return r * r / std::sqrt((1.0 - r * r) * (1.0 - r * r) + 0.36 * r * r);
}

} // namespace

BOOST_AUTO_TEST_SUITE(OscDigitalFirstWaves)

BOOST_DATA_TEST_CASE(SawHitsItsWorkedValues, bdata::make(kSawValues), c)
{
    auto wave = freshWave();
    const float x = KT_DigitalSaw::step<false>(inputAt(*wave, c.p, c.a, c.b));
    BOOST_TEST(std::fabs(x - c.x) < 1e-6, x);
}

// The lowest value, about -2.7203, lies near A = 0, B = 0.99995, P = 0.0986; the highest is
// approached as P nears 1.
BOOST_AUTO_TEST_CASE(SawStaysInsideItsRange)
{
    auto wave = freshWave();
    float low = 0.0f;
    float high = 0.0f;
    for (float a : { 0.0f, 0.25f, 0.75f, 1.0f }) {
        // Near P = 1 the ripple stands at V = B: at its turning points for B 0.2113 and 0.7887.
        for (float b : { laneB(0.0f), 0.2113f, 0.7887f, laneB(1.0f) }) {
            for (int32_t i = 0; i < 200000; ++i) {
                const float x
                    = KT_DigitalSaw::step<false>(inputAt(*wave, float(i) / 200000.0f, a, b));
                low = std::min(low, x);
                high = std::max(high, x);
            }
        }
    }
    BOOST_TEST(low >= -2.7203f);
    BOOST_TEST(low < -2.72f);
    BOOST_TEST(high < 2.9245f);
    BOOST_TEST(high > 2.92f);
}

BOOST_DATA_TEST_CASE(TriangleHitsItsTableOfValues, bdata::make(kTriangleRows), c)
{
    auto wave = freshWave();
    for (int32_t i = 0; i < 10; ++i) {
        const float y = KT_DigitalTriangle::step<false>(
            inputAt(*wave, float(i) * 0.1f, c.bend, laneB(c.warpControl)));
        BOOST_TEST(std::fabs(y - c.y[i]) < 1e-4, "P " << i * 0.1 << ": " << y);
    }
}

// Whatever the warp and the bend: +2 at P = 0 (row b + 1 then holds 4), never beyond 2.7541.
BOOST_AUTO_TEST_CASE(TriangleStartsAtTwoAndStaysInsideItsRange)
{
    auto wave = freshWave();
    float most = 0.0f;
    for (float warp : { 0.0f, 0.5f, 1.0f }) {
        for (int32_t k = 0; k <= 20; ++k) {
            const float bend = float(k) / 20.0f;
            const float start
                = KT_DigitalTriangle::step<false>(inputAt(*wave, 0.0f, bend, laneB(warp)));
            BOOST_TEST(start == 2.0f);
            BOOST_TEST(KT_DigitalTriangle::secondRow(start) == 4.0f);
            for (int32_t i = 0; i < 20000; ++i) {
                const float y = KT_DigitalTriangle::step<false>(
                    inputAt(*wave, float(i) / 20000.0f, bend, laneB(warp)));
                most = std::max(most, std::fabs(y));
            }
        }
    }
    // 2.7541 to four decimals.
    BOOST_TEST(most < 2.75415f);
    BOOST_TEST(most > 2.75405f);
}

// Levels 0 to 4 hold one cosine: with bend 0 the band-limited Triangle swings +-1.6211 and
// starts its period at the top.
BOOST_DATA_TEST_CASE(BandLimitedTriangleAtOneHarmonic, bdata::make({ 0, 1, 2, 3, 4 }), level)
{
    // An oscillator module builds the mipmap families: the case must not rely on a suite before.
    const DigitalOscRig rig;
    auto wave = freshWave();
    const float* table = triangleMipMap.getLevel(level);
    float low = 0.0f;
    float high = 0.0f;
    for (int32_t i = 0; i < 4096; ++i) {
        const float y = KT_DigitalTriangle::step<true>(
            inputAt(*wave, float(i) / 4096.0f, 0.0f, laneB(0.0f), table));
        low = std::min(low, y);
        high = std::max(high, y);
    }
    BOOST_TEST(std::fabs(high - 1.6211f) < 2e-4f, high);
    BOOST_TEST(std::fabs(low + 1.6211f) < 2e-4f, low);
    const float start
        = KT_DigitalTriangle::step<true>(inputAt(*wave, 0.0f, 0.0f, laneB(0.0f), table));
    BOOST_TEST(std::fabs(start - 1.6211f) < 2e-4f, start);
}

// 440 Hz at 44.1 kHz: an increment of 0.0099773 reads level 16 (45 harmonics), at 2x 0.0049887
// level 17 (58 harmonics).
BOOST_DATA_TEST_CASE(ToneAt440HzReadsItsLevel, bdata::make(kLevelCases), c)
{
    DigitalOscRig rig(44100.0);
    const DigitalMember m { c.type1, KT_DIGITAL_Pulse, c.oversampling, 1 };
    rig.select(m);
    rig.params.Drift = 0.0f;
    rig.moduleReset();
    const float pitch = float(69.0 + 12.0 * std::log2(440.0 / 110.0));
    rig.setPitches(pitch, pitch);
    rig.call(m.render(), 0, 4);
    const KT_ZarnOscWaveState& control = rig.voice().waveState;
    BOOST_TEST(std::fabs(control.increment[0] * c.oversampling - 440.0 / 44100.0) < 1e-6);
    const KT_MipMap& family = c.type1 == KT_DIGITAL_Triangle ? triangleMipMap : sawMipMap;
    BOOST_TEST(control.table1 == family.getLevel(c.level));
}

// At detune 100 the side saws advance at fixed multiples of the centre increment.
BOOST_AUTO_TEST_CASE(MultisawSideSawsRunAtTheirRatios)
{
    const double ratios[6]
        = { 0.9804765, 1.0199121, 0.9371158, 1.0621651, 0.8899772, 1.1074520 };
    auto wave = freshWave();
    constexpr float kIncrement = 0.001f;
    KT_DigitalMultisaw::step<false>(inputAt(*wave, 0.0f, 1.0f, laneB(0.0f), nullptr, kIncrement));
    for (int32_t k = 0; k < 6; ++k)
        BOOST_TEST(std::fabs(wave->multisawPhase[k] / kIncrement - ratios[k]) < 1e-6,
            "side saw " << k << ": " << wave->multisawPhase[k] / kIncrement);
}

// The high-pass corner lies at 1.25 times the slot's frequency, with a gain of 1 / 0.6 (+4.4 dB)
// there, 12 dB per octave below it and unity well above it.
BOOST_DATA_TEST_CASE(MultisawHighPassSitsAtOneAndAQuarterTimesTheTone,
    bdata::make({ 0.3, 0.625, 1.25, 2.5, 10.0 }), ratio)
{
    const double gain = multisawGainAt(ratio);
    BOOST_TEST(std::fabs(gain / expectedHighPassGain(ratio) - 1.0) < 1e-2, gain);
    if (ratio == 1.25)
        BOOST_TEST(std::fabs(20.0 * std::log10(gain) - 4.437) < 0.05);
}

// Under transient mode "osc reset" a clear starts the six side saws at 0, so two voices whose
// side phases differed sound the same from the clear on; below it the side phases run on. The
// filter's state carries over a clear in either mode: a voice whose filter was emptied sounds
// different.
BOOST_DATA_TEST_CASE(ClearResetsSidePhasesButNotTheFilter, bdata::make(kClearCases), c)
{
    const DigitalMember m { KT_DIGITAL_Multisaw, KT_DIGITAL_Triangle, 1, 0 };
    DigitalOscRig a;
    DigitalOscRig b;
    for (DigitalOscRig* rig : { &a, &b }) {
        rig->select(m);
        rig->params.OscMix = 0.0f;
        rig->params.Drift = 0.0f;
        rig->params.PW = 100.0f;
        rig->params.DgtlSp2 = 100.0f;
        rig->settings.transientMode = c.mode;
        rig->moduleReset();
        rig->setPitches(57.0f, 57.0f);
        for (int32_t i = 0; i < 8; ++i)
            rig->call(m.render(), 0, 4);
    }
    KT_ZarnDigitalWave& wave = b.voice().digitalWaves[0];
    BOOST_REQUIRE(wave.svfStage1.band != 0.0f);
    if (c.emptyFilter) {
        wave.svfStage1.band = 0.0f;
        wave.svfStage1.low = 0.0f;
        wave.svfStage1.previousInput = 0.0f;
    } else {
        wave.multisawPhase[0] = std::fmod(wave.multisawPhase[0] + 0.5f, 1.0f);
        wave.multisawPhase[3] = std::fmod(wave.multisawPhase[3] + 0.25f, 1.0f);
    }
    std::vector<float> rows[2];
    DigitalOscRig* rigs[2] = { &a, &b };
    for (int32_t r = 0; r < 2; ++r) {
        rigs[r]->voice().needsClear = 1;
        rigs[r]->call(m.render(), 0, 4);
        rows[r].assign(rigs[r]->audio, rigs[r]->audio + 128);
    }
    BOOST_TEST((rows[0] == rows[1]) == c.sameAfterClear);
    const KT_ZarnDigitalWave& kept = a.voice().digitalWaves[0];
    bool samePhases = true;
    for (int32_t k = 0; k < 6; ++k)
        samePhases = samePhases && kept.multisawPhase[k] == wave.multisawPhase[k];
    BOOST_TEST(samePhases == (c.emptyFilter || c.mode == 3));
}

BOOST_AUTO_TEST_SUITE_END()
