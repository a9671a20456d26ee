// The fallback oscillator render: pitch, levels, FM core, clears and pre-roll, robustness.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Base/KT_RTLog.h"
#include "OscRowStress.h"
#include "support/AnalogOscRig.h"
#include "tests/support/TestLog.h"

#include "KantilFrame/Math/KT_Random.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscDiagnostics.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscFallback.h"
#include "ObjectLibrary/DSP/KT_ZarnOscMath.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOsc.h"
#include "tests/support/TestNumbers.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <thread>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace {

const KT_ProcessCallback kFallback = &KT_ZarnOsc::processFallback;

struct PitchCase {
    double sampleRate;
    float note;
    float tune1, tune2, tune3;
    /** Expected DSP pitches of the three sines. */
    double pitch1, pitch2, pitch3;
};

std::ostream& operator<<(std::ostream& os, const PitchCase& c)
{
    return os << c.sampleRate << " Hz, note " << c.note << ", tunes " << c.tune1 << "/" << c.tune2
              << "/" << c.tune3;
}

// A key plays at note + 12; Tune1 moves in whole octaves (rounded), Tune2 and Tune3 freely.
const PitchCase kPitchCases[] = {
    { 48000.0, 69.0f, 0.0f, 7.0f, -5.0f, 81.0, 88.0, 76.0 },
    { 44100.0, 57.0f, 12.0f, 4.5f, 19.0f, 81.0, 73.5, 88.0 },
    { 96000.0, 81.0f, -13.0f, -7.0f, 11.0f, 81.0, 86.0, 104.0 },
    { 48000.0, 60.0f, 5.9f, 12.0f, 24.0f, 72.0, 84.0, 96.0 },
    { 48000.0, 60.0f, 6.0f, 0.3f, 30.0f, 84.0, 72.3, 102.0 },
};

} // namespace

BOOST_AUTO_TEST_SUITE(OscFallback)

BOOST_DATA_TEST_CASE(ThreeSinesSoundAtTheirPitches, bdata::make(kPitchCases), c)
{
    AnalogOscRig rig(c.sampleRate);
    rig.params.Model = 9;
    rig.params.Tune1 = c.tune1;
    rig.params.Tune2 = c.tune2;
    rig.params.Tune3 = c.tune3;
    rig.setKey(c.note);
    const std::vector<float> out = rig.renderRow(kFallback, 16384 + 256);
    const std::vector<float> tail(out.begin() + 256, out.end());
    const std::vector<SpectralPeak> peaks = strongestPeaks(tail, c.sampleRate, 3);
    BOOST_REQUIRE_EQUAL(peaks.size(), 3u);
    std::vector<double> found { peaks[0].frequency, peaks[1].frequency, peaks[2].frequency };
    std::vector<double> expected { pitchToHz(c.pitch1), pitchToHz(c.pitch2), pitchToHz(c.pitch3) };
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    for (size_t i = 0; i < 3; ++i)
        BOOST_TEST(
            std::fabs(cents(found[i], expected[i])) < 3.0, found[i] << " vs " << expected[i]);
    // Equal levels: the peaks lie within 2 dB of each other (the window's scalloping).
    BOOST_TEST(peaks[2].magnitude / peaks[0].magnitude > 0.8);
}

BOOST_DATA_TEST_CASE(SecondRowIsSineOneAtFullLevel, bdata::make({ 0.0f, 30.0f, 100.0f }), vol1)
{
    AnalogOscRig rig;
    rig.params.Model = -1;
    rig.params.Vol1 = vol1;
    const std::vector<float> second = rig.renderRow(kFallback, 16384 + 256, 1);
    const std::vector<float> tail(second.begin() + 256, second.end());
    const auto [low, high] = std::minmax_element(tail.begin(), tail.end());
    BOOST_TEST(*high > 0.999f);
    BOOST_TEST(*high <= 1.0f);
    BOOST_TEST(*low < -0.999f);
    const std::vector<SpectralPeak> peak = strongestPeaks(tail, 48000.0, 1);
    BOOST_TEST(std::fabs(cents(peak[0].frequency, 220.0)) < 3.0);
}

BOOST_AUTO_TEST_CASE(SilentLevelsGiveSilence)
{
    AnalogOscRig rig;
    rig.params.Model = 5;
    rig.params.Vol1 = 0.0f;
    rig.params.Vol2 = 0.0f;
    rig.params.Noise = 0.0f;
    const std::vector<float> out = rig.renderRow(kFallback, 1024);
    for (float v : out)
        BOOST_REQUIRE_EQUAL(v, 0.0f);
}

struct FmCase {
    float phase0; ///< phase of sine 1 before the sample
    float fm;
    float increment1;
    float expectedStep; ///< how far sine 2 moves
};

std::ostream& operator<<(std::ostream& os, const FmCase& c)
{
    return os << "phase " << c.phase0 << " fm " << c.fm << " increment " << c.increment1;
}

// Sine 1 lands on +1 (phase 0.25) or -1 (phase 0.75) after its step of 0.01.
const FmCase kFmCases[] = {
    { 0.24f, 0.0f, 0.01f, 0.01f },
    { 0.24f, 1.0f, 0.01f, 0.04f },
    { 0.74f, 1.0f, 0.01f, 0.0025f },
    { 0.24f, 0.5f, 0.01f, 0.02f },
    { 0.24f, 1.0f, 0.2f, 0.48f },
};

BOOST_DATA_TEST_CASE(FrequencyModulationScalesSinesTwoAndThree, bdata::make(kFmCases), c)
{
    float phases[4] = { c.phase0, 0.1f, 0.2f, 0.0f };
    const float increments[4] = { 0.01f, c.increment1, c.increment1, 0.0f };
    const float levels[4] = { 1.0f, 1.0f, 1.0f, 0.0f };
    float sine1 = 0.0f;
    KT_ZarnOscFallback::renderFallbackSample(phases, increments, levels, c.fm, sine1);
    BOOST_TEST(std::fabs(std::fabs(sine1) - 1.0f) < 1e-5f);
    BOOST_TEST(std::fabs((phases[1] - 0.1f) - c.expectedStep) < 2e-4f);
    BOOST_TEST(std::fabs((phases[2] - 0.2f) - c.expectedStep) < 2e-4f);
}

struct ClearCase {
    int32_t transientMode;
    int32_t subBlocks;
};

std::ostream& operator<<(std::ostream& os, const ClearCase& c)
{
    return os << "TransM " << c.transientMode << ", " << c.subBlocks << " sub-blocks";
}

const ClearCase kClearCases[] = { { 0, 1 }, { 0, 4 }, { 3, 1 }, { 3, 2 }, { 3, 4 } };

// A clear pre-rolls 128 samples before the call's own 16 n; "osc reset" restarts the phases at
// the reset phases, other modes continue them. A call without a clear request does not clear.
BOOST_DATA_TEST_CASE(ClearsPreRollAndRestartPhases, bdata::make(kClearCases), c)
{
    AnalogOscRig rig;
    rig.params.Model = 7;
    rig.params.RstPh1 = 25.0f;
    rig.settings.transientMode = c.transientMode;
    KT_ZarnOscVoice& voice = rig.voice();
    voice.phases[0] = 0.6f;
    const double increment = 220.0 / 48000.0;
    const auto wrap = [](double x) { return x - std::floor(x); };
    const auto near = [](double a, double b) {
        const double d = std::fabs(a - b);
        return std::fmin(d, 1.0 - d) < 2e-4;
    };
    const int32_t frames = 16 * c.subBlocks;

    rig.call(kFallback, 0, c.subBlocks);
    const double start = c.transientMode == 3 ? 0.25 : 0.6;
    BOOST_TEST(near(voice.phases[0], wrap(start + (128 + frames) * increment)));
    BOOST_TEST(voice.lastRender == kFallback);
    BOOST_TEST(voice.needsClear == 0);

    const double before = voice.phases[0];
    rig.call(kFallback, 0, c.subBlocks);
    BOOST_TEST(near(voice.phases[0], wrap(before + frames * increment)));

    const double beforeClear = voice.phases[0];
    voice.needsClear = 1;
    rig.call(kFallback, 0, c.subBlocks);
    const double restart = c.transientMode == 3 ? 0.25 : beforeClear;
    BOOST_TEST(near(voice.phases[0], wrap(restart + (128 + frames) * increment)));
}

struct IncrementCase {
    float tune1;
    float note;
    double expectedPitch;
};

std::ostream& operator<<(std::ostream& os, const IncrementCase& c)
{
    return os << "Tune1 " << c.tune1 << " note " << c.note;
}

const IncrementCase kIncrementCases[] = {
    { 0.0f, 69.0f, 81.0 },
    { 5.9f, 69.0f, 81.0 },
    { 6.0f, 69.0f, 93.0 },
    { -6.1f, 69.0f, 69.0 },
    { 30.0f, 69.0f, 117.0 },
};

BOOST_DATA_TEST_CASE(IncrementsFollowKeyAndOctaveRoundedTune1, bdata::make(kIncrementCases), c)
{
    AnalogOscRig rig;
    rig.params.Model = 5;
    rig.params.Tune1 = c.tune1;
    rig.setKey(c.note);
    rig.call(kFallback, 0, 4);
    const double expected = pitchToHz(c.expectedPitch) / 48000.0;
    BOOST_TEST(std::fabs(rig.voice().waveState.increment[0] / expected - 1.0) < 2e-4);
}

// The voice map's tune spreads detune each oscillator of a voice; voices eight apart share a
// slot.
BOOST_DATA_TEST_CASE(TuneSpreadsFollowTheVoiceSlot, bdata::make({ 3, 11, 4 }), voiceIndex)
{
    AnalogOscRig rig;
    rig.params.Model = 5;
    rig.frame.voiceIndex = uint8_t(voiceIndex);
    const int32_t slot = KT_ZarnGlobalSettings::kSpreadVoices;
    rig.settings.scaledSpreads[KT_ZarnGlobalSettings::kTune1 * slot + 3] = 1.0f;
    rig.settings.scaledSpreads[KT_ZarnGlobalSettings::kTune2 * slot + 3] = -2.0f;
    rig.settings.scaledSpreads[KT_ZarnGlobalSettings::kTune3 * slot + 3] = 0.5f;
    rig.call(kFallback, 0, 4);
    const bool spread = (voiceIndex & 7) == 3;
    const double pitches[3] = { spread ? 82.0 : 81.0, spread ? 79.0 : 81.0, spread ? 81.5 : 81.0 };
    for (int32_t lane = 0; lane < 3; ++lane) {
        const double expected = pitchToHz(pitches[lane]) / 48000.0;
        BOOST_TEST(std::fabs(rig.voice().waveState.increment[lane] / expected - 1.0) < 2e-4);
    }
}

BOOST_AUTO_TEST_CASE(IncrementsStopAtTheNyquistFrequency)
{
    AnalogOscRig rig;
    rig.params.Model = 5;
    rig.setKey(400.0f);
    rig.call(kFallback, 0, 2);
    for (int32_t lane = 0; lane < 3; ++lane)
        BOOST_TEST(rig.voice().waveState.increment[lane] == 0.5f);
}

BOOST_AUTO_TEST_CASE(MissingSettingsSilenceTheVoiceWithoutThrowing)
{
    KT_ZarnOscDiagnostics::resetForTests();
    AnalogOscRig rig;
    rig.params.Model = 5;
    rig.params.settings = nullptr;
    std::fill(std::begin(rig.audio), std::end(rig.audio), 7.0f);
    KT_RTLog::drain();
    LogCapture log;
    BOOST_CHECK_NO_THROW(rig.call(kFallback, 1, 2));
    BOOST_CHECK_NO_THROW(rig.call(kFallback, 1, 2));
    for (int32_t row = 0; row < 2; ++row) {
        for (int32_t i = 0; i < 64; ++i) {
            const bool inCall = i >= 16 && i < 48;
            BOOST_REQUIRE_EQUAL(rig.audio[64 * row + i], inCall ? 0.0f : 7.0f);
        }
    }
    BOOST_TEST(rig.voice().needsClear == 1);
    KT_RTLog::drain(); // renders report through the real-time log
    const std::string text = log.text();
    const std::string message = "\"myParams->settings != NULL\"";
    BOOST_TEST(text.find("Assert failed at") != std::string::npos);
    const size_t first = text.find(message);
    BOOST_TEST(first != std::string::npos);
    BOOST_TEST(text.find(message, first + 1) == std::string::npos);
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kSettingsMissing) == 2);

    // Once the settings are there, the voice clears and sounds.
    rig.params.settings = &rig.settings;
    rig.call(kFallback, 0, 4);
    BOOST_TEST(rig.voice().lastRender == kFallback);
    float peak = 0.0f;
    for (int32_t i = 0; i < 64; ++i)
        peak = std::fmax(peak, std::fabs(rig.audio[i]));
    BOOST_TEST(peak > 0.1f);
}

BOOST_DATA_TEST_CASE(BadCallsWriteNothingOutsideTheirSpan,
    bdata::make({ -1, 2, 3, 0 }) ^ bdata::make({ 1, 3, 2, 5 }), first, count)
{
    AnalogOscRig rig;
    rig.params.Model = 5;
    std::fill(std::begin(rig.audio), std::end(rig.audio), 7.0f);
    BOOST_CHECK_NO_THROW(rig.call(kFallback, first, count));
    for (float v : rig.audio)
        BOOST_REQUIRE_EQUAL(v, 7.0f);
}

using TestNumbers::kInf;
using TestNumbers::kNaN;

// Rows: 1 FM source, 2 tune-modulation source, 3 noise-modulation source, 4 the key.
const OscRowStress kNanCases[] = {
    { "key not a number", 4, kNaN },
    { "key infinite", 4, kInf },
    { "FM source not a number", 1, kNaN },
    { "tune modulation infinite", 2, -kInf },
    { "noise modulation not a number", 3, kNaN },
};

BOOST_DATA_TEST_CASE(ValuesThatAreNotNumbersNeverReachTheOutput, bdata::make(kNanCases), c)
{
    AnalogOscRig rig;
    rig.params.Model = 5;
    rig.params.FmSrc = 1;
    rig.params.FmDpt = 50.0f;
    rig.params.TM1Src = 2;
    rig.params.TM1Dpt = 12.0f;
    rig.params.NoisSrc = 3;
    rig.params.NoisDpt = 10.0f;
    renderUnderStress(rig, kFallback, c, 8);
    const KT_ZarnOscVoice& voice = rig.voice();
    for (int32_t lane = 0; lane < 4; ++lane) {
        BOOST_TEST(std::isfinite(voice.phases[lane]));
        BOOST_TEST(voice.waveState.increment[lane] >= 0.0f);
        BOOST_TEST(voice.waveState.increment[lane] <= 0.5f);
    }
}

// A voice whose state was damaged (here a phase that is not a number) is silenced for the call,
// repaired and cleared, and sounds again at its next call.
BOOST_AUTO_TEST_CASE(DamagedStateIsSilencedAndCleared)
{
    KT_ZarnOscDiagnostics::resetForTests();
    AnalogOscRig rig;
    rig.params.Model = 5;
    rig.call(kFallback, 0, 4);
    rig.voice().phases[1] = kNaN;
    rig.call(kFallback, 0, 4);
    for (int32_t i = 0; i < 128; ++i)
        BOOST_REQUIRE_EQUAL(rig.audio[i], 0.0f);
    BOOST_TEST(rig.voice().needsClear == 1);
    BOOST_TEST(rig.voice().phases[1] == 0.0f);
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kStateNotFinite) == 1);
    rig.call(kFallback, 0, 4);
    float peak = 0.0f;
    for (int32_t i = 0; i < 64; ++i) {
        BOOST_REQUIRE(std::isfinite(rig.audio[i]));
        peak = std::fmax(peak, std::fabs(rig.audio[i]));
    }
    BOOST_TEST(peak > 0.1f);
}

// On one thread the renders draw in the order of the frame: the call's drift, then (on a clear)
// the pre-roll calls' drift and noise, then the call's noise, one value per output frame.
BOOST_DATA_TEST_CASE(RandomDrawsFollowTheFrameOrder,
    bdata::make({ 1, 2, 4 }) * bdata::make({ false, true }), subBlocks, clears)
{
    AnalogOscRig rig;
    rig.params.Model = 5;
    rig.params.Drift = 35.0f;
    rig.call(kFallback, 0, subBlocks);
    if (clears)
        rig.voice().needsClear = 1;

    KT_RandomSequence start;
    start.adder = 0x12345678u;
    start.value = 0x9ABCDEF0u;
    KT_RandomSequence::setSharedState(start);
    float walkers[5];
    std::memcpy(walkers, rig.voice().driftValues, sizeof(walkers));
    rig.call(kFallback, 0, subBlocks);

    KT_RandomSequence expected = start;
    const auto draw = [&expected] { return expected.drawUnit(); };
    oscDriftNoise(walkers, draw);
    if (clears) {
        for (int32_t m = 8; m > 0; m -= std::min(m, subBlocks)) {
            oscDriftNoise(walkers, draw);
            for (int32_t i = 0; i < 16 * std::min(m, subBlocks); ++i)
                draw();
        }
    }
    for (int32_t i = 0; i < 16 * subBlocks; ++i)
        draw();
    const KT_RandomSequence after = KT_RandomSequence::getSharedState();
    BOOST_TEST(after.adder == expected.adder);
    BOOST_TEST(after.value == expected.value);
    for (int32_t k = 0; k < 5; ++k)
        BOOST_TEST(rig.voice().driftValues[k] == walkers[k]);
}

// Voices rendered on two threads at once give what they give one after the other (without
// drift the output does not depend on the shared random sequence).
BOOST_AUTO_TEST_CASE(VoicesRenderIndependentlyOnTwoThreads)
{
    const auto configure = [](AnalogOscRig& rig, float note) {
        rig.params.Model = 6;
        rig.params.FM = 40.0f;
        rig.setKey(note);
    };
    AnalogOscRig a, b, referenceA, referenceB;
    configure(a, 60.0f);
    configure(referenceA, 60.0f);
    configure(b, 67.0f);
    configure(referenceB, 67.0f);
    const int32_t frames = 64 * 400;
    const std::vector<float> expectedA = referenceA.renderRow(kFallback, frames);
    const std::vector<float> expectedB = referenceB.renderRow(kFallback, frames);
    std::vector<float> gotA, gotB;
    std::thread worker([&] { gotA = a.renderRow(kFallback, frames); });
    gotB = b.renderRow(kFallback, frames);
    worker.join();
    BOOST_TEST(gotA == expectedA);
    BOOST_TEST(gotB == expectedB);
}

BOOST_AUTO_TEST_SUITE_END()
