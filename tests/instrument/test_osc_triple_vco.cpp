// The Triple VCO renders: waveforms by shape, aliasing against naive waveforms, tune
// modulation, sync, clears with their pre-roll, robustness.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "support/AnalogOscRig.h"

#include "Projects/Zarn/Oscillator/KT_TripleVcoCore.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOsc.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscSelection.h"
#include "tests/support/TestNumbers.h"

#include <cmath>
#include <complex>
#include <ostream>
#include <random>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace {

using TestNumbers::kPi;
using TestNumbers::kRate;
/** Samples the spectrum helpers read after the settling part. */
constexpr int32_t kSpan = 16384;
constexpr int32_t kSettle = 512;

/** A Triple VCO rig: only the oscillators the test names sound, no noise, no FM. */
struct TripleRig : AnalogOscRig {
    TripleRig()
    {
        params.Model = 0;
        params.Noise = 0.0f;
        params.Vol2 = 0.0f;
        params.Vol3 = 0.0f;
    }

    /** The render the module's selection hands out for the current parameters. */
    KT_ProcessCallback selected() const
    {
        return KT_ZarnOscRenderTable::callbackFor(KT_ZarnOscSelection::select(params, 2));
    }

    /** `kSpan` samples of row `row` after `kSettle` settling samples. */
    std::vector<float> measure(int32_t row)
    {
        const KT_ProcessCallback render = selected();
        const std::vector<float> all = renderRow(render, kSettle + kSpan, row);
        return std::vector<float>(all.begin() + kSettle, all.end());
    }
};

/** Magnitude of the Hann-windowed signal at frequency f (Hz). */
double magnitudeAt(const std::vector<float>& x, double f)
{
    std::complex<double> sum = 0.0;
    const double n = static_cast<double>(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * double(i) / n);
        sum += w * double(x[i]) * std::polar(1.0, -2.0 * kPi * f * double(i) / kRate);
    }
    return std::abs(sum);
}

double mean(const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += v;
    return sum / double(x.size());
}

/** The peak of the spectrum nearest to `expected` Hz among the strongest ones. */
double peakNear(const std::vector<float>& x, double expected)
{
    const std::vector<SpectralPeak> peaks = strongestPeaks(x, kRate, 12);
    double best = peaks.front().frequency;
    for (const SpectralPeak& p : peaks) {
        if (std::fabs(cents(p.frequency, expected)) < std::fabs(cents(best, expected)))
            best = p.frequency;
    }
    return best;
}

// ---- waveforms by shape ---------------------------------------------------------------------

struct ShapeCase {
    bool tuneModulation;
    int32_t oscillator; ///< 1..3
    float shape;
    const char* name;
    double meanValue; ///< mean of oscillator 1's row (checked for oscillator 1 only)
    double h2; ///< |H2| / |H1|
    double h3; ///< |H3| / |H1|
    double risingMin, risingMax; ///< share of rising sample-to-sample steps
};

std::ostream& operator<<(std::ostream& os, const ShapeCase& c)
{
    return os << c.name << " on oscillator " << c.oscillator << (c.tuneModulation ? " (4x)" : "");
}

// Saw: harmonics 1/k; triangle: odd harmonics 1/k^2; square: odd harmonics 1/k; a pulse with a
// high part of 0.005 of the cycle: nearly equal harmonics and a mean of -0.99.
const ShapeCase kShapeCases[] = {
    { false, 1, 1.0f, "rising saw", 0.0, 1.0 / 2, 1.0 / 3, 0.8, 1.0 },
    { false, 1, 3.0f, "triangle", 0.0, 0.0, 1.0 / 9, 0.4, 0.6 },
    { false, 1, 5.0f, "falling saw", 0.0, 1.0 / 2, 1.0 / 3, 0.0, 0.2 },
    { false, 1, 7.0f, "square", 0.0, 0.0, 1.0 / 3, 0.0, 1.0 },
    { false, 1, 9.0f, "narrow pulse", -0.99, 0.9999, 0.9996, 0.0, 1.0 },
    { false, 2, 1.0f, "rising saw", 0.0, 1.0 / 2, 1.0 / 3, 0.8, 1.0 },
    { false, 3, 5.0f, "falling saw", 0.0, 1.0 / 2, 1.0 / 3, 0.0, 0.2 },
    { false, 2, 7.0f, "square", 0.0, 0.0, 1.0 / 3, 0.0, 1.0 },
    { false, 3, 3.0f, "triangle", 0.0, 0.0, 1.0 / 9, 0.4, 0.6 },
    { true, 1, 1.0f, "rising saw", 0.0, 1.0 / 2, 1.0 / 3, 0.8, 1.0 },
    { true, 1, 3.0f, "triangle", 0.0, 0.0, 1.0 / 9, 0.4, 0.6 },
    { true, 1, 9.0f, "narrow pulse", -0.99, 0.9999, 0.9996, 0.0, 1.0 },
    { true, 3, 7.0f, "square", 0.0, 0.0, 1.0 / 3, 0.0, 1.0 },
};

} // namespace

BOOST_AUTO_TEST_SUITE(OscTripleVco)

BOOST_DATA_TEST_CASE(ShapesGiveTheirWaveformsAtTheKeyPitch, bdata::make(kShapeCases), c)
{
    TripleRig rig;
    rig.params.Vol1 = c.oscillator == 1 ? 100.0f : 0.0f;
    float* volumes[3] = { &rig.params.Vol1, &rig.params.Vol2, &rig.params.Vol3 };
    float* shapes[3] = { &rig.params.Shape1, &rig.params.Shape2, &rig.params.Shape3 };
    // The other oscillators get another shape, so a list read from the wrong lane shows.
    const float other = c.shape == 3.0f ? 7.0f : 3.0f;
    for (float* shape : shapes)
        *shape = other;
    *volumes[c.oscillator - 1] = 100.0f;
    *shapes[c.oscillator - 1] = c.shape;
    rig.params.TM1On = c.tuneModulation ? 1 : 0;
    // Oscillator 1 alone is row b + 1 (no DC blocker); the others are heard in row b.
    const std::vector<float> x = rig.measure(c.oscillator == 1 ? 1 : 0);

    // Note 69 plays at 220 Hz.
    const double f0 = peakNear(x, 220.0);
    BOOST_TEST(std::fabs(cents(f0, 220.0)) < 2.0, f0);
    const double h1 = magnitudeAt(x, f0);
    BOOST_TEST(std::fabs(magnitudeAt(x, 2.0 * f0) / h1 - c.h2) < 0.02);
    BOOST_TEST(std::fabs(magnitudeAt(x, 3.0 * f0) / h1 - c.h3) < 0.02);
    if (c.oscillator == 1) {
        BOOST_TEST(std::fabs(mean(x) - c.meanValue) < 0.03, mean(x));
        // The band-limited narrow pulse (about one sample high) cannot reach +1.
        const auto [low, high] = std::minmax_element(x.begin(), x.end());
        BOOST_TEST(*low < -0.9f);
        if (c.shape != 9.0f)
            BOOST_TEST(*high > 0.9f);
    }
    int32_t rising = 0;
    for (size_t i = 1; i < x.size(); ++i)
        rising += x[i] > x[i - 1] ? 1 : 0;
    const double share = double(rising) / double(x.size() - 1);
    BOOST_TEST(share >= c.risingMin, share);
    BOOST_TEST(share <= c.risingMax, share);
}

// ---- aliasing -----------------------------------------------------------------------------

namespace {

/** The ideal waveform of a shape at phase x (0..1), written out independently of the render. */
double idealWave(float shape, double x)
{
    if (shape == 1.0f)
        return 2.0 * x - 1.0;
    if (shape == 3.0f)
        return x < 0.5 ? 4.0 * x - 1.0 : 3.0 - 4.0 * x;
    if (shape == 5.0f)
        return 1.0 - 2.0 * x;
    return x < 0.5 ? -1.0 : 1.0;
}

/**
 * Power of the spectrum below 20 kHz that lies more than 40 Hz away from every harmonic of f0,
 * relative to the whole power below 20 kHz, in dB.
 */
double aliasLevel(const std::vector<float>& x, double f0)
{
    const int32_t n = kSpan;
    std::vector<float> buffer(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        buffer[size_t(i)] = float((0.5 - 0.5 * std::cos(2.0 * kPi * i / n)) * x[size_t(i)]);
    KT_FFT fft;
    fft.forward(14, buffer.data());
    double alias = 0.0;
    double total = 0.0;
    for (int32_t k = 1; k < n / 2; ++k) {
        const double f = k * kRate / n;
        if (f > 20000.0)
            break;
        const double re = buffer[size_t(k)];
        const double im = buffer[size_t(n / 2 + k)];
        const double power = re * re + im * im;
        total += power;
        const double h = std::round(f / f0);
        if (std::fabs(f - h * f0) > 40.0)
            alias += power;
    }
    return 10.0 * std::log10(alias / total + 1e-30);
}

struct AliasCase {
    bool tuneModulation;
    float shape;
    float note;
    double minimumGain; ///< dB that the render must lie below the naive waveform
};

std::ostream& operator<<(std::ostream& os, const AliasCase& c)
{
    return os << "shape " << c.shape << " note " << c.note << (c.tuneModulation ? " (4x)" : "");
}

const AliasCase kAliasCases[] = {
    { false, 1.0f, 100.0f, 30.0 },
    { false, 5.0f, 93.5f, 30.0 },
    { false, 7.0f, 100.0f, 30.0 },
    // The ramp table's 1.1755 scale leaves part of a corner's aliasing in place.
    { false, 3.0f, 100.0f, 12.0 },
    { true, 5.0f, 100.0f, 30.0 },
    { true, 7.0f, 93.5f, 30.0 },
};

} // namespace

BOOST_DATA_TEST_CASE(AliasingLiesWellBelowTheNaiveWaveform, bdata::make(kAliasCases), c)
{
    TripleRig rig;
    rig.params.Shape1 = c.shape;
    rig.params.TM1On = c.tuneModulation ? 1 : 0;
    rig.setKey(c.note);
    const std::vector<float> x = rig.measure(1);
    // The host-rate frequency the render runs at, from its own increment.
    const double perSample
        = double(rig.voice().waveState.increment[0]) * (c.tuneModulation ? 4.0 : 1.0);
    const double f0 = perSample * kRate;
    BOOST_TEST(std::fabs(cents(f0, pitchToHz(c.note + 12.0))) < 2.0);

    std::vector<float> naive(x.size());
    double phase = 0.3;
    for (float& v : naive) {
        v = float(idealWave(c.shape, phase));
        phase += perSample;
        phase -= std::floor(phase);
    }
    const double rendered = aliasLevel(x, f0);
    const double reference = aliasLevel(naive, f0);
    BOOST_TEST(reference - rendered > c.minimumGain, rendered << " dB vs naive " << reference);
}

// ---- tune modulation ----------------------------------------------------------------------

namespace {

struct TuneModCase {
    bool moduleSwitches[3]; ///< TM1On, TM2On, TM3On
    float depth; ///< TM1Dpt
    float source; ///< value of the TM1Src row
};

std::ostream& operator<<(std::ostream& os, const TuneModCase& c)
{
    return os << "switches " << c.moduleSwitches[0] << c.moduleSwitches[1] << c.moduleSwitches[2]
              << " depth " << c.depth << " source " << c.source;
}

const TuneModCase kTuneModCases[] = {
    { { true, false, false }, 12.0f, 1.0f },
    { { false, true, true }, 12.0f, 1.0f },
    { { true, true, true }, 24.0f, 0.5f },
    { { false, true, false }, -12.0f, 0.5f },
    { { true, false, true }, 7.0f, 1.0f },
    { { false, false, false }, 12.0f, 1.0f },
};

constexpr int32_t kTuneRow = 2;
constexpr int32_t kSecondTuneRow = 3;

} // namespace

// The second slot (TM2Src, TM2Dpt, TMmode) is set in every case and must change nothing.
BOOST_DATA_TEST_CASE(TuneModulationRaisesExactlyTheSwitchedOscillators,
    bdata::make(kTuneModCases) * bdata::make({ 0, 1, 2 }), c, oscillator)
{
    TripleRig rig;
    const float tunes[3] = { 0.0f, 5.0f, -6.0f };
    rig.params.Tune2 = tunes[1];
    rig.params.Tune3 = tunes[2];
    rig.params.Shape1 = rig.params.Shape2 = rig.params.Shape3 = 3.0f;
    rig.params.Vol1 = oscillator == 0 ? 100.0f : 0.0f;
    rig.params.Vol2 = oscillator == 1 ? 100.0f : 0.0f;
    rig.params.Vol3 = oscillator == 2 ? 100.0f : 0.0f;
    rig.params.TM1On = c.moduleSwitches[0];
    rig.params.TM2On = c.moduleSwitches[1];
    rig.params.TM3On = c.moduleSwitches[2];
    rig.params.TM1Dpt = c.depth;
    rig.params.TM1Src = kTuneRow;
    rig.setRow(kTuneRow, c.source);
    rig.params.TM2Src = kSecondTuneRow;
    rig.params.TM2Dpt = 24.0f;
    rig.params.TMmode = 2;
    rig.setRow(kSecondTuneRow, 1.0f);

    const bool anyOn = c.moduleSwitches[0] || c.moduleSwitches[1] || c.moduleSwitches[2];
    // The four-times family runs exactly while a switch is on.
    const KT_ZarnOscRenderKey key = KT_ZarnOscSelection::select(rig.params, 2);
    BOOST_TEST((key.family == KT_ZarnOscFamily::TripleVco));
    BOOST_TEST(key.tuneModulation == anyOn);

    const std::vector<float> x = rig.measure(oscillator == 0 ? 1 : 0);
    const double shift = c.moduleSwitches[oscillator] ? double(c.depth) * double(c.source) : 0.0;
    const double expected = pitchToHz(81.0 + tunes[oscillator] + shift);
    const double found = strongestPeaks(x, kRate, 1).front().frequency;
    BOOST_TEST(std::fabs(cents(found, expected)) < 2.0, found << " Hz vs " << expected);
}

// Increments stop at the host's Nyquist frequency: 0.5 per sample, 0.125 per internal sample.
BOOST_DATA_TEST_CASE(IncrementsStopAtTheHostNyquistFrequency, bdata::make({ false, true }), tm)
{
    TripleRig rig;
    rig.params.TM1On = tm ? 1 : 0;
    rig.params.Vol2 = rig.params.Vol3 = 100.0f;
    rig.setKey(400.0f);
    rig.call(rig.selected(), 0, 2);
    for (int32_t lane = 0; lane < 3; ++lane)
        BOOST_TEST(rig.voice().waveState.increment[lane] == (tm ? 0.125f : 0.5f));
    for (int32_t i = 0; i < 32; ++i)
        BOOST_TEST(std::isfinite(rig.audio[i]));
}

// ---- sync ---------------------------------------------------------------------------------

namespace {

struct SyncCase {
    int32_t sync2, sync3;
    int32_t oscillator; ///< 2 or 3, heard alone
    bool locked; ///< expected to repeat at oscillator 1's period
};

std::ostream& operator<<(std::ostream& os, const SyncCase& c)
{
    return os << "Sync2 " << c.sync2 << " Sync3 " << c.sync3 << " oscillator " << c.oscillator;
}

const SyncCase kSyncCases[] = {
    { 1, 0, 2, true },
    { 0, 0, 2, false },
    { 0, 1, 3, true },
    { 1, 0, 3, false },
    { 1, 1, 2, true },
    { 0, 1, 2, false },
};

} // namespace

BOOST_DATA_TEST_CASE(SyncLocksTheSlaveToOscillatorOne,
    bdata::make(kSyncCases) * bdata::make({ false, true }), c, tuneModulation)
{
    TripleRig rig;
    rig.params.Sync2 = c.sync2;
    rig.params.Sync3 = c.sync3;
    rig.params.TM1On = tuneModulation ? 1 : 0;
    rig.params.Vol1 = 0.0f;
    rig.params.Tune2 = 5.0f;
    rig.params.Tune3 = 5.0f;
    (c.oscillator == 2 ? rig.params.Vol2 : rig.params.Vol3) = 100.0f;
    const std::vector<float> x = rig.measure(0);
    const double found = strongestPeaks(x, kRate, 1).front().frequency;
    if (c.locked) {
        // Every line of a synced slave is a harmonic of the master's 220 Hz.
        const double harmonic = std::max(1.0, std::round(found / 220.0));
        BOOST_TEST(std::fabs(cents(found, harmonic * 220.0)) < 3.0, found);
    } else {
        BOOST_TEST(std::fabs(cents(found, pitchToHz(86.0))) < 2.0, found);
    }
}

// ---- clears and pre-roll ------------------------------------------------------------------

namespace {

struct ClearCase {
    bool tuneModulation;
    int32_t transientMode;
    int32_t subBlocks;
};

std::ostream& operator<<(std::ostream& os, const ClearCase& c)
{
    return os << (c.tuneModulation ? "4x" : "1x") << ", TransM " << c.transientMode << ", "
              << c.subBlocks << " sub-blocks";
}

const ClearCase kClearCases[] = {
    { false, 0, 1 },
    { false, 3, 1 },
    { false, 3, 3 },
    { false, 0, 4 },
    { true, 0, 1 },
    { true, 3, 2 },
    { true, 3, 4 },
};

bool nearPhase(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::fmin(d, 1.0 - d) < 3e-4;
}

double wrap(double x)
{
    return x - std::floor(x);
}

} // namespace

// A clear pre-rolls 128 render samples (8 sub-blocks at the host rate, 2 at four times the
// rate) before the call's own; a call without a clear runs only its own samples.
BOOST_DATA_TEST_CASE(ClearsPreRoll128RenderSamples, bdata::make(kClearCases), c)
{
    TripleRig rig;
    rig.params.TM1On = c.tuneModulation ? 1 : 0;
    rig.params.RstPh1 = 40.0f;
    rig.settings.transientMode = c.transientMode;
    KT_ZarnOscVoice& voice = rig.voice();
    voice.phases[0] = 0.7f;
    const KT_ProcessCallback render = rig.selected();
    const int32_t samples = 16 * c.subBlocks * (c.tuneModulation ? 4 : 1);
    const double increment = pitchToHz(81.0) / kRate / (c.tuneModulation ? 4.0 : 1.0);

    rig.call(render, 0, c.subBlocks);
    const double start = c.transientMode == 3 ? 0.4 : 0.7;
    BOOST_TEST(
        nearPhase(voice.phases[0], wrap(start + (128 + samples) * increment)), voice.phases[0]);
    BOOST_TEST(voice.lastRender == render);

    const double before = voice.phases[0];
    rig.call(render, 0, c.subBlocks);
    BOOST_TEST(nearPhase(voice.phases[0], wrap(before + samples * increment)), voice.phases[0]);

    // Another render on the voice in between forces a clear on the way back.
    rig.call(&KT_ZarnOsc::processFallback, 0, 1);
    const double beforeClear = voice.phases[0];
    rig.call(render, 0, c.subBlocks);
    const double restart = c.transientMode == 3 ? 0.4 : beforeClear;
    BOOST_TEST(
        nearPhase(voice.phases[0], wrap(restart + (128 + samples) * increment)), voice.phases[0]);
}

// Thanks to the pre-roll the first output after a clear is already the waveform, 128 samples
// behind the phase: a triangle starting at 0.1 of its cycle reads -1 + 4 (0.1 + (i + 1) d).
BOOST_DATA_TEST_CASE(FirstOutputAfterAClearCarriesTheWaveform, bdata::make({ 1, 2, 4 }), n)
{
    TripleRig rig;
    rig.params.Shape1 = 3.0f;
    rig.params.RstPh1 = 10.0f;
    rig.settings.transientMode = 3;
    rig.call(rig.selected(), 0, n);
    const double increment = rig.voice().waveState.increment[0];
    for (int32_t i = 0; i < 16 * n; ++i) {
        const double expected = -1.0 + 4.0 * (0.1 + (i + 1) * increment);
        BOOST_TEST(std::fabs(rig.audio[64 + i] - expected) < 2e-3, i << ": " << rig.audio[64 + i]);
    }
}

// ---- noise --------------------------------------------------------------------------------

namespace {

double rms(const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += double(v) * double(v);
    return std::sqrt(sum / double(x.size()));
}

struct NoiseCase {
    int32_t colour; ///< NoiseC
    int32_t bipolar; ///< BpNoise
    float noise, depth, source; ///< Noise, NoisDpt, the NoisSrc row
    double level; ///< expected noise level (0..1)
};

std::ostream& operator<<(std::ostream& os, const NoiseCase& c)
{
    return os << "NoiseC " << c.colour << " BpNoise " << c.bipolar << " Noise " << c.noise
              << " depth " << c.depth << " source " << c.source;
}

// Level ((Noise + NoisDpt r) / 100)^2, limited to 1; white noise spans 4 units (RMS 2 / sqrt 3,
// its unipolar offset removed by the DC blocker); a colour other than 0 or 1 adds nothing.
const NoiseCase kNoiseCases[] = {
    { 0, 1, 50.0f, 0.0f, 0.0f, 0.25 },
    { 0, 0, 50.0f, 0.0f, 0.0f, 0.25 },
    { 0, 1, 20.0f, 30.0f, 1.0f, 0.25 },
    { 0, 1, 100.0f, 100.0f, 1.0f, 1.0 },
    { 0, 1, 30.0f, -100.0f, 1.0f, 0.49 },
    { 2, 1, 100.0f, 0.0f, 0.0f, 0.0 },
};

constexpr int32_t kNoiseRow = 5;

} // namespace

BOOST_DATA_TEST_CASE(NoiseLevelFollowsNoiseAndItsModulation, bdata::make(kNoiseCases), c)
{
    TripleRig rig;
    rig.params.Vol1 = 0.0f;
    rig.params.NoiseC = c.colour;
    rig.params.BpNoise = c.bipolar;
    rig.params.Noise = c.noise;
    rig.params.NoisDpt = c.depth;
    rig.params.NoisSrc = kNoiseRow;
    rig.setRow(kNoiseRow, c.source);
    const double expected = c.level * 2.0 / std::sqrt(3.0);
    const double found = rms(rig.measure(0));
    BOOST_TEST(std::fabs(found - expected) <= 0.03 * expected + 1e-6, found << " vs " << expected);
}

// The noise colour is taken over at a clear only.
BOOST_AUTO_TEST_CASE(NoiseColourIsLatchedAtTheClear)
{
    TripleRig rig;
    rig.params.Vol1 = 0.0f;
    rig.params.Noise = 100.0f;
    rig.params.NoiseC = 1;
    const KT_ProcessCallback render = rig.selected();
    rig.renderRow(render, 1024);
    rig.params.NoiseC = 2;
    BOOST_TEST(rms(rig.renderRow(render, 4096)) > 0.01);
    rig.voice().needsClear = 1;
    rig.renderRow(render, 4096);
    const std::vector<float> silent = rig.renderRow(render, 1024);
    BOOST_TEST(rms(silent) < 1e-3);
    rig.params.NoiseC = 0;
    rig.voice().needsClear = 1;
    BOOST_TEST(rms(rig.renderRow(render, 4096)) > 0.5);
}

// ---- shape lists --------------------------------------------------------------------------

namespace {

struct SegmentCase {
    float d;
    float t1, s0, s1;
};

std::ostream& operator<<(std::ostream& os, const SegmentCase& c)
{
    return os << "shape " << c.d;
}

// Row boundaries take the row that begins there.
const SegmentCase kSegmentCases[] = {
    { 0.0f, 1.0f, 2.0f, -2.0f },
    { 0.125f, 0.75f, 8.0f / 3.0f, -8.0f / 3.0f },
    { 0.25f, 0.5f, 4.0f, -4.0f },
    { 0.375f, 0.25f, 8.0f / 3.0f, -8.0f / 3.0f },
    { 0.5f, 0.0f, 0.0f, -2.0f },
    { 0.625f, 0.25f, 0.0f, -1.0f },
    { 0.75f, 0.5f, 0.0f, 0.0f },
    { 0.9975f, 0.995f, 0.0f, 0.0f },
};

} // namespace

BOOST_DATA_TEST_CASE(SegmentListsByShape, bdata::make(kSegmentCases), c)
{
    const KT_ShapeSegments list = buildShapeSegments(c.d);
    BOOST_TEST(list.count == 2.0f);
    BOOST_TEST(list.times[0] == 0.0f);
    BOOST_TEST(list.times[2] == 1.0f);
    BOOST_TEST(std::fabs(list.times[1] - c.t1) < 1e-6f);
    BOOST_TEST(list.values[0] == -1.0f);
    BOOST_TEST(list.values[1] == 1.0f);
    BOOST_TEST(list.values[2] == -1.0f);
    BOOST_TEST(std::fabs(list.slopes[0] - c.s0) < 1e-5f);
    BOOST_TEST(std::fabs(list.slopes[1] - c.s1) < 1e-5f);
    BOOST_TEST(list.slopes[2] == list.slopes[0]);
}

// ---- robustness ---------------------------------------------------------------------------

// Every instance, driven with huge and random modulation, stays finite and bounded.
BOOST_DATA_TEST_CASE(ExtremeModulationStaysFiniteAndBounded,
    bdata::make({ 0, 1, 2, 3, 4, 5, 6, 7 }) * bdata::make({ 1e5f, 0.0f, -1e5f }), instance, scale)
{
    TripleRig rig;
    rig.params.TM1On = (instance & 4) != 0 ? 1 : 0;
    rig.params.Sync2 = (instance & 2) != 0 ? 1 : 0;
    rig.params.Sync3 = instance & 1;
    rig.params.Vol2 = rig.params.Vol3 = 100.0f;
    rig.params.Noise = 100.0f;
    rig.params.FM = 50.0f;
    rig.params.TM1Dpt = 24.0f;
    rig.params.TM1Src = 0;
    rig.params.Sh1Src = 1;
    rig.params.Sh1Dpt = 50.0f;
    rig.params.SM1On = rig.params.SM2On = rig.params.SM3On = 1;
    rig.params.FmSrc = 2;
    rig.params.FmDpt = 100.0f;
    rig.params.NoisSrc = 3;
    rig.params.NoisDpt = 100.0f;
    const KT_ProcessCallback render = rig.selected();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int32_t block = 0; block < 200; ++block) {
        for (int32_t row = 0; row < 4; ++row)
            rig.setRow(row, scale != 0.0f ? scale * unit(random) : unit(random));
        const int32_t first = block % 4;
        rig.call(render, first, 4 - first);
        for (int32_t row = 0; row < 2; ++row) {
            for (int32_t i = 0; i < 64; ++i) {
                const float v = rig.audio[64 * row + i];
                BOOST_REQUIRE(std::isfinite(v));
                BOOST_REQUIRE(std::fabs(v) < 50.0f);
            }
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
