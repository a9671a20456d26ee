// The DCO render: counter and frequencies, the spectra of its wave switches, start-up DC,
// clear states, and robustness at the limits.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "support/AnalogOscRig.h"
#include "OscHarmonics.h"
#include "OscRowStress.h"

#include "Projects/Zarn/Oscillator/KT_ZarnOscDco.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscDiagnostics.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOsc.h"
#include "Projects/Zarn/Oscillator/KT_ZarnWavetables.h"
#include "tests/support/TestNumbers.h"

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <set>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace {

const KT_ProcessCallback kDco = &KT_ZarnOsc::processDco;
using TestNumbers::kRate;

/** A DCO voice with every wave and the noise off, note 69. */
struct DcoRig : AnalogOscRig {
    DcoRig()
        : AnalogOscRig(kRate)
    {
        params.Model = 2;
        params.Noise = 0.0f;
        params.Vol3 = 0.0f;
        params.PWShp = 0;
        params.SawShp = 0;
        params.SubShp = 0;
        params.BpNoise = 0;
    }

    /** The master frequency the voice plays (Hz), from its control record. */
    double masterHz() { return double(voice().waveState.increment[0]) * 2.0 * kRate; }
};

// ---- the ideal (naive) waveforms -----------------------------------------------------------

double frac(double x)
{
    return x - std::floor(x);
}

/**
 * The square shapes over one cycle: where the given bit of the 2048-sample index is set, the
 * band-limited levels (every level the renders read above the lowest notes) hold half the
 * source's 1.
 */
double square(double phase, int32_t bit, int32_t bit2 = -1)
{
    constexpr double kBandLimitedLevel = 0.5;
    const int32_t s = int32_t(std::floor(frac(phase) * 2048.0));
    const bool on = ((s >> bit) & 1) != 0 && (bit2 < 0 || ((s >> bit2) & 1) != 0);
    return on ? kBandLimitedLevel : 0.0;
}
double q1(double u)
{
    return square(u, 10);
}
double q2(double u)
{
    return square(u, 9);
}
double q4(double u)
{
    return square(u, 8);
}
double q8(double u)
{
    return square(u, 7);
}
double q28(double u)
{
    return square(u, 9, 7);
}

struct WaveCase {
    const char* name;
    int32_t pulseShape;
    int32_t sawShape;
    int32_t subShape;
    float subLevel; ///< Vol3
    float pw;
    /** The naive mix at x master cycles (x in [0, 2): the longest period is two cycles). */
    std::function<double(double)> ideal;
};

std::ostream& operator<<(std::ostream& os, const WaveCase& c)
{
    return os << c.name;
}

/** Main phase of master position x. */
double mainPhase(double x)
{
    return frac(2.0 * x + 0.5);
}
double pulse(double x, double tp)
{
    return mainPhase(x) >= tp ? 1.0 : -1.0;
}
double saw(double x, double (*table)(double))
{
    const double u = mainPhase(x);
    return 2.0 * u * (table ? table(u) : 1.0) - 1.0;
}
double gatedSaw(double x, double tq)
{
    const double u = mainPhase(x);
    return 2.0 * u * (frac(2.0 * u) >= tq ? 1.0 : 0.0) - 1.0;
}
/** The sub: +1 in the first half of each master cycle (at full rate), shaped by a table. */
double sub(double x, double (*table)(double), bool halfRate)
{
    const double theta = frac(x);
    double sigma;
    if (halfRate)
        sigma = std::floor(x) < 1.0 ? 1.0 : -1.0;
    else
        sigma = theta < 0.5 ? 1.0 : -1.0;
    return (sigma + 1.0) * (table ? table(theta) : 1.0) - 1.0;
}

// PW 50 gives the threshold (0.5 + 1.005) / 2 = 0.7525, and the gate 2 x 0.7525 - 1 = 0.505.
const WaveCase kWaveCases[] = {
    { "square", 1, 0, 0, 0.0f, 50.0f, [](double x) { return pulse(x, 0.5); } },
    { "quarter pulse", 2, 0, 0, 0.0f, 50.0f, [](double x) { return pulse(x, 0.75); } },
    { "pwm at PW 0", 3, 0, 0, 0.0f, 0.0f, [](double x) { return pulse(x, 0.5025); } },
    { "pwm at PW 50", 3, 0, 0, 0.0f, 50.0f, [](double x) { return pulse(x, 0.7525); } },
    { "saw", 0, 1, 0, 0.0f, 50.0f, [](double x) { return saw(x, nullptr); } },
    { "saw x Q2", 0, 2, 0, 0.0f, 50.0f, [](double x) { return saw(x, q2); } },
    { "gated saw", 0, 3, 0, 0.0f, 50.0f, [](double x) { return gatedSaw(x, 0.505); } },
    { "saw x Q8", 0, 4, 0, 0.0f, 50.0f, [](double x) { return saw(x, q8); } },
    { "saw x Q28", 0, 5, 0, 0.0f, 50.0f, [](double x) { return saw(x, q28); } },
    { "sub square", 0, 0, 0, 100.0f, 50.0f, [](double x) { return sub(x, nullptr, false); } },
    { "sub x Q2", 0, 0, 1, 100.0f, 50.0f, [](double x) { return sub(x, q2, false); } },
    { "sub x Q4", 0, 0, 2, 100.0f, 50.0f, [](double x) { return sub(x, q4, false); } },
    { "sub x Q8", 0, 0, 3, 100.0f, 50.0f, [](double x) { return sub(x, q8, false); } },
    { "sub an octave down", 0, 0, 4, 100.0f, 50.0f,
        [](double x) { return sub(x, nullptr, true); } },
    { "sub x Q1 an octave down", 0, 0, 5, 100.0f, 50.0f,
        [](double x) { return sub(x, q1, true); } },
    { "saw, square and sub", 1, 1, 0, 100.0f, 50.0f,
        [](double x) { return saw(x, nullptr) + pulse(x, 0.5) + sub(x, nullptr, false); } },
};

/** Magnitude of harmonic k of the ideal wave over its two-cycle period (k = 0: the mean). */
double idealHarmonic(const std::function<double(double)>& wave, int32_t k)
{
    constexpr int32_t kPoints = 1 << 16;
    const double pi = 3.14159265358979323846;
    double re = 0.0;
    double im = 0.0;
    for (int32_t j = 0; j < kPoints; ++j) {
        const double x = 2.0 * (j + 0.5) / kPoints;
        const double v = wave(x);
        re += v * std::cos(pi * k * x);
        im -= v * std::sin(pi * k * x);
    }
    const double scale = k == 0 ? 1.0 / kPoints : 2.0 / kPoints;
    return scale * std::sqrt(re * re + im * im);
}

DcoRig& configure(DcoRig& rig, const WaveCase& c)
{
    rig.params.PWShp = c.pulseShape;
    rig.params.SawShp = c.sawShape;
    rig.params.SubShp = c.subShape;
    rig.params.Vol3 = c.subLevel;
    rig.params.PW = c.pw;
    return rig;
}

} // namespace

BOOST_AUTO_TEST_SUITE(OscDco)

// Note 69 (pitch 81) counts N = 17223 in range 2, so the master runs at
// 1902810 / 17223 = 110.48 Hz and the main oscillator at 220.96 Hz.
BOOST_AUTO_TEST_CASE(CounterAndFrequenciesOfTheExampleNote)
{
    const KT_ZarnOscDco::Counter counter = KT_ZarnOscDco::dcoCounter(81.0f);
    BOOST_TEST(counter.divider == 17223.0f);
    BOOST_TEST(counter.range == 2);

    const float sampleTime = float(1.0 / kRate);
    alignas(16) float inc[4];
    KT_ZarnOscDco::computeDcoIncrements(VF(81.0f, 0.0f, 0.0f, 0.0f), sampleTime, 2).store(inc);
    const double master = 1902810.0 / 17223.0;
    BOOST_TEST(std::fabs(inc[0] * 2.0 * kRate / master - 1.0) < 1e-5);
    for (int32_t lane = 1; lane < 4; ++lane)
        BOOST_TEST(std::fabs(inc[lane] * 2.0 * kRate - 1.0) < 1e-5);

    Wavetables tables;
    DcoRig rig;
    rig.params.SawShp = 1;
    const std::vector<float> out = rig.renderRow(kDco, 16384 + 512);
    BOOST_TEST(std::fabs(rig.masterHz() - master) < 0.01);
    const std::vector<float> tail(out.begin() + 512, out.end());
    const std::vector<SpectralPeak> peak = strongestPeaks(tail, kRate, 1);
    BOOST_REQUIRE_EQUAL(peak.size(), 1u);
    // 220.96 Hz, 7.5 cents above the 220 Hz that the other models play.
    BOOST_TEST(std::fabs(cents(peak[0].frequency, 2.0 * master)) < 1.0, peak[0].frequency);
}

struct RangeCase {
    float pitch;
    int32_t range;
};

std::ostream& operator<<(std::ostream& os, const RangeCase& c)
{
    return os << "pitch " << c.pitch;
}

/** The master frequency by the counter rule in double precision with the exact power of two. */
double referenceMaster(double pitch, int32_t range)
{
    const double d = pitch - 112.0;
    const double m = (12.0 * range + d) * 1.0009981;
    const double n = std::trunc(115810.0 * pitchToHz(-40.0) / pitchToHz(m));
    return double(KT_ZarnOscDco::kClock >> range) / n;
}

// d = pitch - 112: range 3 below -52, 2 from -52 to 8, 1 above 8; the master frequency follows
// the counter rule computed in double precision within one counter step (and the cubic power
// of two's error).
const RangeCase kRangeCases[] = {
    { 30.0f, 3 },
    { 59.9f, 3 },
    { 60.0f, 2 },
    { 81.0f, 2 },
    { 120.0f, 2 },
    { 120.1f, 1 },
    { 140.0f, 1 },
};

BOOST_DATA_TEST_CASE(RangesKeepTheCounterInTune, bdata::make(kRangeCases), c)
{
    const KT_ZarnOscDco::Counter counter = KT_ZarnOscDco::dcoCounter(c.pitch);
    BOOST_TEST(counter.range == c.range);
    BOOST_TEST(counter.divider == std::trunc(counter.divider));
    const double master = double(KT_ZarnOscDco::kClock >> counter.range) / counter.divider;
    const double stepCents = 1731.0 / counter.divider; // one counter step
    const double off = cents(master, referenceMaster(c.pitch, c.range));
    BOOST_TEST(std::fabs(off) < 0.5 + stepCents, off << " cents");
}

// Pitch moves in counter steps: pitches that give the same N give the same increment, and a
// sweep of small pitch changes meets fewer increments than pitches.
BOOST_DATA_TEST_CASE(PitchIsQuantisedToTheCounter, bdata::make({ 45.0f, 81.0f, 115.0f }), base)
{
    const float sampleTime = float(1.0 / kRate);
    std::set<float> counters;
    std::set<float> increments;
    constexpr int32_t kSteps = 64;
    for (int32_t i = 0; i < kSteps; ++i) {
        const float pitch = base + 0.0001f * float(i);
        const float n = KT_ZarnOscDco::dcoCounter(pitch).divider;
        alignas(16) float inc[4];
        KT_ZarnOscDco::computeDcoIncrements(VF(pitch), sampleTime, 2).store(inc);
        counters.insert(n);
        increments.insert(inc[0]);
    }
    BOOST_TEST(increments.size() == counters.size());
    BOOST_TEST(counters.size() < size_t(kSteps));
}

// Each wave switch renders its waveform: the first harmonics of the output (row b, at the
// master frequency's multiples over two cycles) match those of the naive wave.
BOOST_DATA_TEST_CASE(WaveSwitchesGiveTheirSpectra, bdata::make(kWaveCases), c)
{
    Wavetables tables;
    DcoRig rig;
    configure(rig, c);
    const int32_t skip = 2048;
    const std::vector<float> out = rig.renderRow(kDco, skip + 32768);
    const std::vector<float> tail(out.begin() + skip, out.end());
    const double base = rig.masterHz() / 2.0; // two master cycles
    for (int32_t k = 1; k <= 12; ++k) {
        const double expected = idealHarmonic(c.ideal, k);
        const double measured = harmonicLevel(tail, kRate, k * base);
        BOOST_TEST(std::fabs(measured - expected) < 0.01 + 0.02 * expected,
            "harmonic " << k << ": " << measured << " vs " << expected);
    }
}

// Row b + 1 carries the mix before the DC blocker, offset included; row b loses it.
BOOST_DATA_TEST_CASE(SecondRowKeepsTheOffset, bdata::make(kWaveCases), c)
{
    Wavetables tables;
    DcoRig rig;
    configure(rig, c);
    const int32_t skip = 48000;
    const std::vector<float> second = rig.renderRow(kDco, skip + 32768, 1);
    const double cycleSamples = kRate / (rig.masterHz() / 2.0);
    const int32_t whole = int32_t(std::floor(32768.0 / cycleSamples) * cycleSamples);
    double mean = 0.0;
    for (int32_t i = 0; i < whole; ++i)
        mean += second[size_t(skip + i)];
    mean /= whole;
    // The mean of the naive wave.
    double signedMean = 0.0;
    for (int32_t j = 0; j < 65536; ++j)
        signedMean += c.ideal(2.0 * (j + 0.5) / 65536.0);
    signedMean /= 65536.0;
    BOOST_TEST(std::fabs(mean - signedMean) < 0.01, mean << " vs " << signedMean);

    DcoRig blocked;
    configure(blocked, c);
    const std::vector<float> first = blocked.renderRow(kDco, skip + 32768, 0);
    double blockedMean = 0.0;
    for (int32_t i = 0; i < whole; ++i)
        blockedMean += first[size_t(skip + i)];
    BOOST_TEST(std::fabs(blockedMean / whole) < 0.01);
}

struct ThresholdCase {
    int32_t pulseShape;
    float pw;
    float tp; ///< the pulse threshold
    float tq; ///< the gate threshold
};

std::ostream& operator<<(std::ostream& os, const ThresholdCase& c)
{
    return os << "PulseShape " << c.pulseShape << " PW " << c.pw;
}

// PulseShape 1 is a square and 2 a quarter pulse whatever PW says; 3 follows PW from 0.5025 (PW
// 0) to 0.99 (PW 100). The gate threshold always follows PW.
const ThresholdCase kThresholdCases[] = {
    { 1, 80.0f, 0.5f, 0.805f },
    { 2, 10.0f, 0.75f, 0.105f },
    { 3, 0.0f, 0.5025f, 0.005f },
    { 3, 100.0f, 0.99f, 0.98f },
    { 3, 50.0f, 0.7525f, 0.505f },
    { 0, 30.0f, 0.6525f, 0.305f },
};

BOOST_DATA_TEST_CASE(PulseAndGateThresholds, bdata::make(kThresholdCases), c)
{
    KT_ZarnOscParams params {};
    params.PWShp = c.pulseShape;
    KT_ZarnOscWaveState control {};
    control.increment[0] = 0.001f;
    KT_ZarnOscDco::updateDcoControls(nullptr, params, VF(c.pw / 100.0f), control);
    BOOST_TEST(control.numExtraValues == 2);
    BOOST_TEST(std::fabs(control.extraValues[0] - c.tp) < 1e-6f);
    BOOST_TEST(std::fabs(control.extraValues[1] - c.tq) < 1e-6f);
    const float h = std::fmin(std::fmax((c.pw / 100.0f + 1.005f) / 2.0f, 0.5f), 0.99f);
    for (int32_t lane = 0; lane < 4; ++lane)
        BOOST_TEST(std::fabs(control.shape[lane] - h) < 1e-6f);
}

struct TableCase {
    int32_t sawShape;
    int32_t subShape;
    int32_t sawSet; ///< -1 for none
    int32_t subSet;
};

std::ostream& operator<<(std::ostream& os, const TableCase& c)
{
    return os << "SawShape " << c.sawShape << " SuboscShape " << c.subShape;
}

const TableCase kTableCases[] = {
    { 0, 0, -1, -1 },
    { 1, 1, -1, KT_ZarnWavetables::kSquareX2 },
    { 2, 2, KT_ZarnWavetables::kSquareX2, KT_ZarnWavetables::kSquareX4 },
    { 3, 3, -1, KT_ZarnWavetables::kSquareX8 },
    { 4, 4, KT_ZarnWavetables::kSquareX8, -1 },
    { 5, 5, KT_ZarnWavetables::kSquareX2X8, KT_ZarnWavetables::kSquareX1 },
    { 9, -1, -1, -1 },
};

// The shape tables by shape, both at the smallest level j with 2^(j - 11) >= 2 x the master
// increment (9 at most).
BOOST_DATA_TEST_CASE(ShapeTablesFollowShapesAndPitch,
    bdata::make(kTableCases) * bdata::make({ 0.0001f, 0.0002441f, 0.003f, 0.25f }), c, increment)
{
    Wavetables tables;
    KT_ZarnOscParams params {};
    params.SawShp = c.sawShape;
    params.SubShp = c.subShape;
    KT_ZarnOscWaveState control {};
    control.increment[0] = increment;
    KT_ZarnOscDco::updateDcoControls(nullptr, params, VF(0.5f), control);
    int32_t level = 0;
    while (level < 9 && std::ldexp(1.0, level - 11) < 2.0 * increment)
        ++level;
    const auto expected = [level](int32_t set) -> const float* {
        return set < 0 ? nullptr : KT_ZarnWavetables::getLevel(KT_ZarnWavetables::Set(set), level);
    };
    BOOST_TEST(control.table1 == expected(c.sawSet));
    BOOST_TEST(control.table2 == expected(c.subSet));
}

struct ClearCase {
    const char* name;
    float phases[3];
    int32_t pulseShape;
    int32_t sawShape;
    int32_t subShape;
    float pw;
    float subLevel;
    float increment;
    /** Expected sub polarity, sub half flag, pulse and gate states, and y1 preset. */
    float sigma;
    bool secondHalf;
    float pulse;
    float gate;
    float preset;
};

std::ostream& operator<<(std::ostream& os, const ClearCase& c)
{
    return os << c.name;
}

// tp and tq from PW 50: 0.7525 and 0.505. Q2 at the master increment 0.001 is level 2, at 0.25
// level 9; Q8 and Q28 at 0.1 level 8.
const ClearCase kClearCases[] = {
    { "all off", { 0.1f, 0.1f, 0.1f }, 0, 0, 0, 50.0f, 1.0f, 0.001f, 1.0f, false, -1.0f, 0.0f,
        0.0f },
    { "square at its high half", { 0.15f, 0.7f, 0.2f }, 1, 0, 4, 50.0f, 1.0f, 0.001f, 1.0f, true,
        1.0f, 1.0f, 0.0f },
    { "quarter pulse", { 0.1f, 0.1f, 0.6f }, 2, 0, 0, 50.0f, 1.0f, 0.001f, -1.0f, false, -1.0f,
        0.0f, 0.5f },
    { "pwm", { 0.2f, 0.2f, 0.2f }, 3, 0, 1, 50.0f, 0.5f, 0.001f, 1.0f, false, 1.0f, 1.0f,
        2.0f * 0.7525f - 1.0f + 0.25f },
    { "saw x Q2", { 0.0f, 0.0f, 0.0f }, 0, 2, 5, 50.0f, 1.0f, 0.001f, 1.0f, false, -1.0f, 0.0f,
        0.375f + 0.5f },
    { "saw x Q2 at level 9", { 0.0f, 0.0f, 0.0f }, 0, 2, 0, 50.0f, 1.0f, 0.25f, 1.0f, false, -1.0f,
        0.0f, 0.0f },
    { "gated saw", { 0.0f, 0.0f, 0.0f }, 0, 3, 0, 50.0f, 1.0f, 0.001f, 1.0f, false, -1.0f, 0.0f,
        0.25f * 0.505f * 0.505f + 0.75f * 0.505f },
    { "saw x Q8", { 0.0f, 0.0f, 0.0f }, 0, 4, 3, 50.0f, 0.2f, 0.001f, 1.0f, false, -1.0f, 0.0f,
        0.484375f + 0.1f },
    { "saw x Q8 at level 8", { 0.0f, 0.0f, 0.0f }, 0, 4, 0, 50.0f, 1.0f, 0.1f, 1.0f, false, -1.0f,
        0.0f, 0.0f },
    { "saw x Q28", { 0.0f, 0.0f, 0.0f }, 0, 5, 0, 50.0f, 1.0f, 0.001f, 1.0f, false, -1.0f, 0.0f,
        0.671875f },
    { "saw x Q28 at level 8", { 0.0f, 0.0f, 0.0f }, 0, 5, 0, 50.0f, 1.0f, 0.1f, 1.0f, false, -1.0f,
        0.0f, 0.5f },
};

// The clear step sets the edge states from the phases and presets the DC blocker with the
// start-up offset of the chosen shapes.
BOOST_DATA_TEST_CASE(ClearSetsEdgeStatesAndDcPreset, bdata::make(kClearCases), c)
{
    Wavetables tables;
    DcoRig rig;
    rig.params.PWShp = c.pulseShape;
    rig.params.SawShp = c.sawShape;
    rig.params.SubShp = c.subShape;
    KT_ZarnOscVoice& voice = rig.voice();
    voice.phases[0] = c.phases[0];
    voice.phases[1] = c.phases[1];
    voice.phases[2] = c.phases[2];
    voice.level[2] = c.subLevel;
    voice.dcBlockerOutput = 0.0f;
    KT_ZarnOscWaveState& control = voice.waveState;
    control.increment[0] = c.increment;
    KT_ZarnOscDco::updateDcoControls(&rig.io, rig.params, VF(c.pw / 100.0f), control);
    KT_ZarnOscDco::resetDcoVoice(&rig.io, voice, control, rig.params);
    BOOST_TEST(voice.subPolarity == c.sigma);
    BOOST_TEST(voice.subSecondHalf == c.secondHalf);
    BOOST_TEST(voice.pulseStateA == c.pulse);
    BOOST_TEST(voice.pulseStateB == c.gate);
    BOOST_TEST(voice.previousWidthA == control.extraValues[0]);
    BOOST_TEST(voice.previousWidthB == control.extraValues[1]);
    BOOST_TEST(std::fabs(voice.dcBlockerOutput - c.preset) < 1e-6f);
}

// With every wave off only the noise sounds, in both rows; without noise the rows are silent.
BOOST_DATA_TEST_CASE(WithEveryWaveOffOnlyNoiseSounds,
    bdata::make({ 0.0f, 40.0f }) * bdata::make({ 0, 1 }), noise, row)
{
    DcoRig rig;
    rig.params.Noise = noise;
    const std::vector<float> out = rig.renderRow(kDco, 4096, row);
    double power = 0.0;
    for (float v : out) {
        BOOST_REQUIRE(std::isfinite(v));
        power += double(v) * v;
    }
    if (noise == 0.0f)
        BOOST_TEST(power == 0.0);
    else
        BOOST_TEST(std::sqrt(power / double(out.size())) > 0.05);
}

// The first call after a clear pre-rolls 128 render samples (four sub-blocks at twice the rate)
// before its own 32 n; the next call does not clear.
BOOST_DATA_TEST_CASE(ClearPreRollsOneRingLength, bdata::make({ 1, 2, 4 }), subBlocks)
{
    DcoRig rig;
    rig.params.SawShp = 1;
    KT_ZarnOscVoice& voice = rig.voice();
    voice.phases[0] = 0.25f;
    rig.call(kDco, 0, subBlocks);
    const double increment = voice.waveState.increment[0];
    const auto wrap = [](double x) { return x - std::floor(x); };
    const auto near = [](double a, double b) {
        const double d = std::fabs(a - b);
        return std::fmin(d, 1.0 - d) < 1e-3;
    };
    BOOST_TEST(near(voice.phases[0], wrap(0.25 + (128 + 32 * subBlocks) * increment)));
    for (int32_t lane = 1; lane < 4; ++lane)
        BOOST_TEST(voice.phases[lane] == voice.phases[0]);
    const double before = voice.phases[0];
    rig.call(kDco, 0, subBlocks);
    BOOST_TEST(near(voice.phases[0], wrap(before + 32 * subBlocks * increment)));
}

using TestNumbers::kInf;
using TestNumbers::kNaN;

// Rows: 1 pulse-width source, 2 tune-modulation source, 3 noise source, 4 the key.
const OscRowStress kStressCases[] = {
    { "key far above Nyquist", 4, 6.0f },
    { "key far below hearing", 4, -3.0f },
    { "key not a number", 4, kNaN },
    { "key infinite", 4, kInf },
    { "pulse width not a number", 1, kNaN },
    { "tune modulation infinite", 2, -kInf },
    { "noise modulation not a number", 3, kNaN },
    { "pulse width modulation huge", 1, 1e5f },
};

// Every wave on, extreme or broken inputs: the render never throws, its outputs stay finite,
// the master increment stays within 0..0.25 and no edge is ever dropped.
BOOST_DATA_TEST_CASE(ExtremeInputsStayFiniteAndKeepEveryEdge, bdata::make(kStressCases), c)
{
    KT_ZarnOscDiagnostics::resetForTests();
    Wavetables tables;
    DcoRig rig;
    rig.params.PWShp = 3;
    rig.params.SawShp = 3;
    rig.params.SubShp = 5;
    rig.params.Vol3 = 80.0f;
    rig.params.Noise = 30.0f;
    rig.params.PWMSrc = 1;
    rig.params.PWMDpt = 50.0f;
    rig.params.TM1Src = 2;
    rig.params.TM1Dpt = 24.0f;
    rig.params.NoisSrc = 3;
    rig.params.NoisDpt = 10.0f;
    renderUnderStress(rig, kDco, c, 64);
    const float increment = rig.voice().waveState.increment[0];
    BOOST_TEST(increment >= 0.0f);
    BOOST_TEST(increment <= 0.25f);
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kEdgeDropped) == 0);
}

BOOST_AUTO_TEST_CASE(RenderTableHoldsTheDco)
{
    KT_ZarnOscRenderKey key;
    key.family = KT_ZarnOscFamily::Dco;
    BOOST_TEST(KT_ZarnOscRenderTable::callbackFor(key) == kDco);
}

BOOST_AUTO_TEST_SUITE_END()
