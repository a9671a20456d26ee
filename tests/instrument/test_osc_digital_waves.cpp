// The seven Digital waves at their defining points, the Saw's correction tables, the anti-aliased
// Saw against the plain one, and how much less the band-limited forms alias than the naive ones.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "DigitalOscRig.h"
#include "OscHarmonics.h"

#include "ObjectLibrary/DSP/KT_BlepTable.h"
#include "Projects/Zarn/Oscillator/KT_DigitalOscModel.h"
#include "tests/support/TestNumbers.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <memory>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace {

using TestNumbers::kPi;

/** A zeroed wave slot whose filter stages point at its filter (as the clear's set-up leaves it). */
std::unique_ptr<KT_ZarnDigitalWave> freshWave(int32_t svfShape)
{
    auto wave = std::make_unique<KT_ZarnDigitalWave>();
    std::memset(wave.get(), 0, sizeof(KT_ZarnDigitalWave));
    wave->svf.shape = svfShape;
    wave->svf.resonance = 0.7f;
    wave->svfStage1.coefficients = &wave->svf;
    wave->svfStage2.coefficients = &wave->svf;
    return wave;
}

/** A step input at phase p with lanes a, b and nothing else. */
KT_DigitalWaveInput waveInput(KT_ZarnDigitalWave& wave, float p, float a, float b)
{
    static float ring[256];
    return { p, 0.01f, false, a, b, nullptr, 0.0f, wave, ring, 0, nullptr, 48000.0f };
}

struct TriWrapCase {
    float gain; ///< lane A
    float q;
    float y;
};

std::ostream& operator<<(std::ostream& os, const TriWrapCase& c)
{
    return os << "A " << c.gain << ", q " << c.q;
}

// A = 0: g = 2, the wrapped triangle of four ramps; A = 1: g = 1.5.
const TriWrapCase kTriWrapCases[] = {
    { 0.0f, 0.0f, 0.0f },
    { 0.0f, 0.125f, -1.0f },
    { 0.0f, 0.25f, 0.0f },
    { 0.0f, 0.375f, 1.0f },
    { 1.0f, 0.5f, -0.5f },
    { 1.0f, 0.0f, 0.5f },
};

struct NoiseCase {
    float lane; ///< resonance lane before the clamp's mapping
    double resonance;
    double damping;
    double cornerGain;
};

std::ostream& operator<<(std::ostream& os, const NoiseCase& c)
{
    return os << "lane " << c.lane;
}

const NoiseCase kNoiseCases[] = {
    { 0.0f, 0.000128, 1.99974, 0.50006 },
    { 0.25f, 0.51399, 0.97202, 1.0288 },
    { 0.5f, 0.81236, 0.37528, 2.6647 },
    { 0.75f, 0.95382, 0.092360, 10.827 },
    { 1.0f, 0.99695, 0.0061027, 163.86 },
};

/** The Noise step's output for `input` (n samples of a function), the last `window` kept. */
template <class Input>
std::vector<float> runNoise(float lane, float increment, int32_t n, Input input)
{
    auto wave = freshWave(0);
    std::vector<float> out;
    for (int32_t i = 0; i < n; ++i) {
        KT_DigitalWaveInput in = waveInput(*wave, 0.0f, 0.5f, lane * 0.9999f + 0.00005f);
        in.increment = increment;
        in.noise = input(i);
        out.push_back(KT_DigitalNoise::step<false>(in));
    }
    return out;
}

struct TelltaleEntry {
    double t;
    double os1;
    double os2;
};

std::ostream& operator<<(std::ostream& os, const TelltaleEntry& e)
{
    return os << "t " << e.t;
}

const TelltaleEntry kTelltales[] = {
    { -2.0, 0.075641, -0.167801 },
    { -1.0, -0.167530, 0.196530 },
    { -0.5, 0.199033, 0.565491 },
    { -1.0 / 128.0, 0.992969, 0.996484 },
    { 0.0, -0.992969, -0.996484 },
    { 0.5, -0.189209, -0.559030 },
    { 1.0, 0.169066, -0.191618 },
    { 2.0, -0.077100, 0.168567 },
};

} // namespace

BOOST_AUTO_TEST_SUITE(OscDigitalWaves)

BOOST_DATA_TEST_CASE(TriWrapWrapsTheRaisedTriangle, bdata::make(kTriWrapCases), c)
{
    auto wave = freshWave(1);
    const float y = KT_DigitalTriWrap::step<false>(waveInput(*wave, c.q, c.gain, 0.0f));
    BOOST_TEST(y == c.y);
    BOOST_TEST(KT_DigitalTriWrap::secondRow(y) == 2.0f * c.y + 2.0f);
}

// Gain k at zero frequency, 1 / k at the corner (four times the slot's frequency at lane A 0.5).
BOOST_DATA_TEST_CASE(NoiseFilterGainsFollowTheResonanceLane, bdata::make(kNoiseCases), c)
{
    auto wave = freshWave(0);
    KT_DigitalWaveInput in = waveInput(*wave, 0.0f, 0.5f, c.lane * 0.9999f + 0.00005f);
    KT_DigitalNoise::step<false>(in);
    BOOST_TEST(std::fabs(wave->svf.resonance - c.resonance) < 2e-5 + 2e-4 * c.resonance);
    BOOST_TEST(std::fabs(wave->svf.damping / c.damping - 1.0) < 2e-4);

    constexpr float kIncrement = 0.005f; // corner at 0.02 cycles per sample
    const std::vector<float> dc = runNoise(c.lane, kIncrement, 40000, [](int32_t) { return 1.0f; });
    BOOST_TEST(std::fabs(dc.back() / c.damping - 1.0) < 1e-2, dc.back());

    const double corner = 0.02;
    const std::vector<float> sine = runNoise(
        c.lane, kIncrement, 50000, [&](int32_t i) { return float(std::sin(2.0 * kPi * corner * i)); });
    std::complex<double> sum;
    constexpr int32_t kWindow = 10000;
    for (int32_t i = 50000 - kWindow; i < 50000; ++i)
        sum += double(sine[size_t(i)]) * std::polar(1.0, -2.0 * kPi * corner * i);
    const double gain = 2.0 * std::abs(sum) / kWindow;
    BOOST_TEST(std::fabs(gain / c.cornerGain - 1.0) < 1e-2, gain);
}

BOOST_AUTO_TEST_CASE(PulseRippleIsWholeAtFourAndNearMinusThreeBelow)
{
    // r = 0.5: x = 16 r |p - 0.5| reaches 4 exactly at p = 0.
    BOOST_TEST(KT_DigitalPulse::ripple(0.0f, 0.5f) == 1.0f);
    BOOST_TEST(KT_DigitalPulse::ripple(1e-4f, 0.5f) < -2.99f);
    BOOST_TEST(KT_DigitalPulse::ripple(0.5f, 0.5f) == 1.0f);
    auto wave = freshWave(1);
    // Plain form: high for p < width (the ripple is about 1 at the middle).
    BOOST_TEST(KT_DigitalPulse::step<false>(waveInput(*wave, 0.49f, 0.5f, 0.00005f)) > 0.99f);
    BOOST_TEST(KT_DigitalPulse::step<false>(waveInput(*wave, 0.5f, 0.5f, 0.00005f)) == -1.0f);
}

BOOST_DATA_TEST_CASE(SawAtShapeFiftyIsThePlainRamp,
    bdata::make({ 0.0f, 0.1f, 0.37f, 0.5f, 0.93f }) * bdata::make({ 0.00005f, 0.5f, 0.99995f }), p,
    b)
{
    auto wave = freshWave(1);
    BOOST_TEST(KT_DigitalSaw::step<false>(waveInput(*wave, p, 0.5f, b)) == 2.0f * p - 1.0f);
}

BOOST_DATA_TEST_CASE(SawCorrectionTablesHoldTheirTelltaleEntries, bdata::make(kTelltales), e)
{
    const int32_t i = 16384 + int32_t(std::lround(e.t * 128.0));
    BOOST_TEST(std::fabs(blepResidualOs1()[i] - e.os1) < 2e-4, blepResidualOs1()[i]);
    BOOST_TEST(std::fabs(blepResidualOs2()[i] - e.os2) < 2e-4, blepResidualOs2()[i]);
}

BOOST_AUTO_TEST_CASE(SawCorrectionTablesAreAntisymmetric)
{
    for (const float* table : { blepResidualOs1(), blepResidualOs2() }) {
        for (int32_t m = 0; m < 16384; ++m)
            BOOST_REQUIRE_EQUAL(table[16383 - m], -table[16384 + m]);
        BOOST_TEST(std::fabs(table[0]) < 2e-7);
    }
}

// The corrected Saw is the plain one 128 render samples later, apart from the band-limited
// step around each wrap.
BOOST_DATA_TEST_CASE(AntiAliasedSawIsThePlainOneDelayed, bdata::make({ 1, 2 }), oversampling)
{
    std::vector<float> out[2];
    for (int32_t aa = 0; aa <= 1; ++aa) {
        DigitalOscRig rig;
        const DigitalMember m { KT_DIGITAL_TriWrap, KT_DIGITAL_Saw, oversampling, aa };
        rig.select(m);
        rig.moduleReset();
        rig.params.OscMix = 100.0f;
        rig.setPitches(57.0f, 57.35f); // about 50 Hz
        out[aa] = rig.renderRow(m.render(), 12288);
    }
    const int32_t delay = 128 / oversampling;
    // The residual reaches 128 render samples from the wrap; the decimator at 2x (an allpass
    // cascade with a long ring at its band edge) spreads the difference further.
    const int32_t guard = 100 * oversampling;
    auto isStep = [&](int32_t k) { return std::fabs(out[0][size_t(k)] - out[0][size_t(k - 1)]) > 1.0f; };
    int32_t compared = 0;
    for (int32_t i = 2048; i < 12288 - guard; ++i) {
        const int32_t j = i - delay;
        bool nearStep = false;
        for (int32_t k = j - guard; k <= j + guard && !nearStep; ++k)
            nearStep = isStep(k);
        if (nearStep)
            continue;
        BOOST_REQUIRE_SMALL(out[1][size_t(i)] - out[0][size_t(j)], 5e-3f);
        ++compared;
    }
    BOOST_TEST(compared > 2000);
}

BOOST_AUTO_TEST_CASE(TriangleEndsAndSwing)
{
    auto wave = freshWave(1);
    BOOST_TEST(KT_DigitalTriangle::step<false>(waveInput(*wave, 0.0f, 0.5f, 0.0f)) == 2.0f);
    BOOST_TEST(KT_DigitalTriangle::step<false>(waveInput(*wave, 0.5f, 0.5f, 0.0f)) == -2.0f);
    float high = 0.0f;
    float low = 0.0f;
    for (int32_t i = 0; i < 100000; ++i) {
        const float v
            = KT_DigitalTriangle::step<false>(waveInput(*wave, float(i) / 100000.0f, 1.0f, 0.0f));
        high = std::fmax(high, v);
        low = std::fmin(low, v);
    }
    BOOST_TEST(std::fabs(high - 2.7541f) < 1e-3f);
    BOOST_TEST(std::fabs(low + 2.7541f) < 1e-3f);
}

BOOST_AUTO_TEST_CASE(MultisawDetuneAndGains)
{
    BOOST_TEST(std::fabs(KT_DigitalMultisaw::detune(0.5f) - 0.0960f) < 1e-4f);
    BOOST_TEST(std::fabs(KT_DigitalMultisaw::detune(1.0f) - 0.999997f) < 2e-6f);
    BOOST_TEST(KT_DigitalMultisaw::detune(0.0f) == 0.0f);
    BOOST_TEST(std::fabs(KT_DigitalMultisaw::centreGain(0.00005f) - 0.71998f) < 1e-5f);
    BOOST_TEST(std::fabs(KT_DigitalMultisaw::sideGain(0.00005f) - 0.03006f) < 1e-5f);
    BOOST_TEST(std::fabs(KT_DigitalMultisaw::centreGain(0.99995f) - 0.32002f) < 1e-5f);
    BOOST_TEST(std::fabs(KT_DigitalMultisaw::sideGain(0.99995f) - 0.43f) < 1e-5f);
}

BOOST_AUTO_TEST_SUITE_END()

// ---- aliasing of the plain and the band-limited forms -----------------------------------------

namespace {

struct WaveAliasCase {
    const char* name;
    int32_t type2; ///< TriWrap alone in slot 1 when 1, else this wave alone in slot 2
    void (*shape)(KT_ZarnOscParams&);
};

std::ostream& operator<<(std::ostream& os, const WaveAliasCase& c)
{
    return os << c.name;
}

const WaveAliasCase kWaveAliasCases[] = {
    { "TriWrap", KT_DIGITAL_Triangle,
        [](KT_ZarnOscParams& p) {
            p.OscMix = 0.0f;
            p.DgtlSp2 = 0.0f;
        } },
    { "Pulse", KT_DIGITAL_Pulse, [](KT_ZarnOscParams& p) { p.DgtlSp4 = 0.0f; } },
    { "Saw", KT_DIGITAL_Saw, [](KT_ZarnOscParams& p) { p.DgtlSp3 = 50.0f; } },
    { "Triangle", KT_DIGITAL_Triangle, [](KT_ZarnOscParams& p) { p.DgtlSp3 = 0.0f; } },
    { "Multisaw", KT_DIGITAL_Multisaw, [](KT_ZarnOscParams& p) { p.DgtlSp3 = 0.0f; } },
    { "Feedback", KT_DIGITAL_Feedback, [](KT_ZarnOscParams& p) { p.DgtlSp4 = 0.0f; } },
};

/** Power between the harmonics (20 Hz to 20 kHz) of a member's tone near 2.5 kHz. */
double powerBetweenHarmonics(const WaveAliasCase& c, int32_t oversampling, int32_t antiAlias)
{
    DigitalOscRig rig;
    const DigitalMember m { KT_DIGITAL_TriWrap, c.type2, oversampling, antiAlias };
    rig.select(m);
    rig.moduleReset();
    rig.params.OscMix = 100.0f;
    c.shape(rig.params);
    rig.setPitches(123.0f, 123.0f);
    const std::vector<float> out = rig.steady(m.render(), 16384);
    const int32_t slot = rig.params.OscMix == 0.0f ? 0 : 1;
    const double fundamental = double(rig.voice().waveState.increment[slot]) * 48000.0 * oversampling;
    return harmonicPower(out, 48000.0, fundamental, 6, 20.0, 20000.0).between;
}

} // namespace

BOOST_AUTO_TEST_SUITE(OscDigitalAliasing)

BOOST_DATA_TEST_CASE(BandLimitedFormsAliasAtLeast20dBLess,
    bdata::make(kWaveAliasCases) * bdata::make({ 1, 2 }), c, oversampling)
{
    const double plain = powerBetweenHarmonics(c, oversampling, 0);
    const double limited = powerBetweenHarmonics(c, oversampling, 1);
    const double db = 10.0 * std::log10(plain / limited);
    BOOST_TEST_MESSAGE(c.name << " " << oversampling << "x: " << db << " dB less between the harmonics");
    BOOST_TEST(db >= 20.0, c.name << " " << oversampling << "x: " << db << " dB");
}

BOOST_AUTO_TEST_SUITE_END()
