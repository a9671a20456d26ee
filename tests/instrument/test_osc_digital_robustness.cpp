// What the Digital renders do with calls and values they cannot serve as asked: sub-block counts
// outside 1..4, values that are not numbers in the drift or a modulation row, a missing settings
// block, Feedback loops at internal rates of 384 kHz and above, and a NaN caught in a wave's
// filters or Feedback loop. None of them may throw, write outside the call, or leave the voice
// silent for good.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "DigitalOscRig.h"
#include "DigitalWaveBlock.h"

#include "Projects/Zarn/Oscillator/KT_DigitalOscModel.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscDiagnostics.h"
#include "tests/support/TestNumbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace {

using TestNumbers::allFinite;
using TestNumbers::kNaN;

const DigitalMember kSampleMembers[] = {
    { KT_DIGITAL_TriWrap, KT_DIGITAL_Saw, 1, 1 },
    { KT_DIGITAL_TriWrap, KT_DIGITAL_Feedback, 2, 1 },
    { KT_DIGITAL_Noise, KT_DIGITAL_Multisaw, 2, 0 },
    { KT_DIGITAL_Noise, KT_DIGITAL_Triangle, 1, 1 },
    { KT_DIGITAL_Feedback, KT_DIGITAL_Saw, 2, 1 },
    { KT_DIGITAL_Feedback, KT_DIGITAL_Noise, 1, 0 },
    { KT_DIGITAL_Pulse, KT_DIGITAL_Multisaw, 1, 1 },
    { KT_DIGITAL_Pulse, KT_DIGITAL_Feedback, 2, 0 },
};

double rmsOf(const float* x, size_t n)
{
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(n));
}

} // namespace

BOOST_AUTO_TEST_SUITE(OscDigitalRobustness)

BOOST_DATA_TEST_CASE(CountsOutsideOneToFourRenderNothing,
    bdata::make(kSampleMembers) * bdata::make({ 0, 5, -1 }), m, count)
{
    DigitalOscRig rig;
    rig.select(m);
    rig.moduleReset();
    KT_ZarnOscDiagnostics::resetForTests();
    std::fill(std::begin(rig.audio), std::end(rig.audio), 7.0f);
    BOOST_CHECK_NO_THROW(rig.call(m.render(), 0, count));
    BOOST_TEST(std::all_of(std::begin(rig.audio), std::end(rig.audio),
        [](float v) { return v == 7.0f; }));
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kBadCall) == 1);
}

BOOST_DATA_TEST_CASE(DriftThatIsNotANumberKeepsTheVoiceFinite, bdata::make(kSampleMembers), m)
{
    DigitalOscRig rig;
    rig.select(m);
    rig.moduleReset();
    rig.params.Drift = kNaN;
    KT_ZarnOscDiagnostics::resetForTests();
    for (int32_t b = 0; b < 8; ++b) {
        BOOST_CHECK_NO_THROW(rig.call(m.render(), 0, 4));
        BOOST_REQUIRE(allFinite(rig.audio, 128));
    }
    // Once per call and pre-roll call.
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kDriftNotANumber) >= 8);
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kRenderFailed) == 0);
    // The increments took the limit instead (the anti-aliased level pick never saw a NaN).
    BOOST_TEST(rig.voice().waveState.increment[0] == 0.5f / float(m.oversampling));
}

struct RowCase {
    const char* name;
    int32_t KT_ZarnOscParams::*source;
    float KT_ZarnOscParams::*depth;
};

std::ostream& operator<<(std::ostream& os, const RowCase& c)
{
    return os << c.name;
}

const RowCase kRowCases[] = {
    { "Tune1ModSrc", &KT_ZarnOscParams::TM1Src, &KT_ZarnOscParams::TM1Dpt },
    { "PWModSrc", &KT_ZarnOscParams::PWMSrc, &KT_ZarnOscParams::PWMDpt },
    { "ShapeSrc", &KT_ZarnOscParams::Sh1Src, &KT_ZarnOscParams::Sh1Dpt },
    { "FmModSrc", &KT_ZarnOscParams::FmSrc, &KT_ZarnOscParams::FmDpt },
    { "NoiseVolModSrc", &KT_ZarnOscParams::NoisSrc, &KT_ZarnOscParams::NoisDpt },
};

BOOST_DATA_TEST_CASE(ModulationRowThatIsNotANumberKeepsTheVoiceFinite,
    bdata::make(kSampleMembers) * bdata::make(kRowCases), m, c)
{
    DigitalOscRig rig;
    rig.select(m);
    rig.moduleReset();
    rig.params.*c.source = 2;
    rig.params.*c.depth = 10.0f;
    rig.params.PWM1 = rig.params.PWM2 = rig.params.SM1On = rig.params.SM2On = 1;
    rig.setRow(2, kNaN);
    KT_ZarnOscDiagnostics::resetForTests();
    for (int32_t b = 0; b < 8; ++b) {
        BOOST_CHECK_NO_THROW(rig.call(m.render(), 0, 4));
        BOOST_REQUIRE(allFinite(rig.audio, 128));
    }
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kRenderFailed) == 0);
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kStateNotFinite) == 0);
}

BOOST_DATA_TEST_CASE(MissingSettingsBlockSilencesTheCall, bdata::make(kSampleMembers), m)
{
    DigitalOscRig rig;
    rig.select(m);
    rig.moduleReset();
    rig.call(m.render(), 0, 4);
    rig.params.settings = nullptr;
    KT_ZarnOscDiagnostics::resetForTests();
    std::fill(std::begin(rig.audio), std::end(rig.audio), 7.0f);
    BOOST_CHECK_NO_THROW(rig.call(m.render(), 1, 2));
    for (int32_t row = 0; row < 2; ++row) {
        for (int32_t i = 0; i < 64; ++i)
            BOOST_REQUIRE_EQUAL(rig.audio[64 * row + i], i >= 16 && i < 48 ? 0.0f : 7.0f);
    }
    BOOST_TEST(rig.voice().needsClear == 1);
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kSettingsMissing) == 1);
}

// One second of render samples, but never so long that the read wraps onto the newest sample
// (384 kHz) or leaves the ring (above it).
BOOST_DATA_TEST_CASE(FeedbackLengthCapStaysInTheRing,
    bdata::make({ 44100.0f, 96000.0f, 383999.0f, 384000.0f, 400000.0f, kNaN })
        ^ bdata::make({ 44100.0f, 96000.0f, 383999.0f, 383999.0f, 383999.0f, 383999.0f }),
    rate, cap)
{
    BOOST_TEST(KT_DigitalFeedback::lengthCap(rate) == cap);
}

// At the capped length the loop reads the oldest sample of the ring, not the newest.
BOOST_AUTO_TEST_CASE(FeedbackAtTheCapReadsTheOldestSample)
{
    auto wave = ZarnTest::ownDigitalWave();
    for (KT_ZarnOnePole* pole : { &wave->dcBlocker1, &wave->dcBlocker2 }) {
        pole->lowpassCoefficient = 1.0f; // the state follows its input at once
        pole->coefficients = &pole->lowpassCoefficient;
    }
    wave->delay.writeIndex = 10;
    wave->delay.samples[10] = 0.4f; // the newest
    float ring[256] = {};
    const KT_DigitalWaveInput in { 0.5f, 1e-7f, false, 1.0f, 1.0f, nullptr, 0.0f, *wave, ring, 0,
        nullptr, KT_DigitalFeedback::lengthCap(384000.0f) };
    KT_DigitalFeedback::step<false>(in);
    // g = 6: the oldest (0) gives -3, the newest would give 0.4 g - 3.
    BOOST_TEST(wave->dcBlocker1.state == -3.0f);
}

BOOST_DATA_TEST_CASE(FeedbackPlaysAtHighHostRates,
    bdata::make({ 192000.0, 200000.0 }) * bdata::make({ 0, 1 }), rate, antiAlias)
{
    DigitalOscRig rig(rate);
    const DigitalMember m { KT_DIGITAL_TriWrap, KT_DIGITAL_Feedback, 2, antiAlias };
    rig.select(m);
    rig.moduleReset();
    rig.params.OscMix = 100.0f;
    rig.params.DgtlSp4 = 100.0f;
    rig.params.Tune2 = -30.0f;
    rig.setPitches(57.0f, -40.0f); // well below 1 Hz: the loop wants more than the ring
    KT_ZarnOscDiagnostics::resetForTests();
    double energy = 0.0;
    for (int32_t b = 0; b < 64; ++b) {
        BOOST_CHECK_NO_THROW(rig.call(m.render(), 0, 4));
        BOOST_REQUIRE(allFinite(rig.audio, 64));
        energy += rmsOf(rig.audio, 64);
    }
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kRenderFailed) == 0);
    BOOST_TEST(energy > 0.1);
}

struct PoisonCase {
    const char* name;
    DigitalMember member;
    /** Puts a NaN into the voice's wave state. */
    void (*poison)(KT_ZarnOscVoice&);
};

std::ostream& operator<<(std::ostream& os, const PoisonCase& c)
{
    return os << c.name;
}

const PoisonCase kPoisonCases[] = {
    { "Noise in slot 1, first stage", { KT_DIGITAL_Noise, KT_DIGITAL_Pulse, 1, 0 },
        [](KT_ZarnOscVoice& v) { v.digitalWaves[0].svfStage1.band = kNaN; } },
    { "Noise in slot 2, second stage", { KT_DIGITAL_TriWrap, KT_DIGITAL_Noise, 2, 1 },
        [](KT_ZarnOscVoice& v) { v.digitalWaves[1].svfStage2.low = kNaN; } },
    { "Multisaw in slot 2", { KT_DIGITAL_TriWrap, KT_DIGITAL_Multisaw, 1, 1 },
        [](KT_ZarnOscVoice& v) { v.digitalWaves[1].svfStage1.previousInput = kNaN; } },
    { "Multisaw in slot 1", { KT_DIGITAL_Multisaw, KT_DIGITAL_Saw, 2, 1 },
        [](KT_ZarnOscVoice& v) { v.digitalWaves[0].svfStage1.band = kNaN; } },
    { "Feedback loop and ring", { KT_DIGITAL_TriWrap, KT_DIGITAL_Feedback, 1, 0 },
        [](KT_ZarnOscVoice& v) {
            KT_ZarnDigitalWave& w = v.digitalWaves[1];
            std::fill(w.delay.samples, w.delay.samples + w.delay.length, kNaN);
        } },
    { "Feedback loop in slot 1", { KT_DIGITAL_Feedback, KT_DIGITAL_Triangle, 2, 1 },
        [](KT_ZarnOscVoice& v) {
            KT_ZarnDigitalWave& w = v.digitalWaves[0];
            std::fill(w.delay.samples, w.delay.samples + w.delay.length, kNaN);
        } },
    { "Pulse phase in slot 1", { KT_DIGITAL_Pulse, KT_DIGITAL_TriWrap, 1, 0 },
        [](KT_ZarnOscVoice& v) { v.phases[0] = kNaN; } },
};

// The NaN would stay in a filter or loop for good (they never forget it); the voice is silenced
// for the call, its bad wave state (and a bad loop's ring) is zeroed and it sounds again.
BOOST_DATA_TEST_CASE(VoiceRecoversFromANaNInItsWaveState, bdata::make(kPoisonCases), c)
{
    DigitalOscRig rig;
    rig.select(c.member);
    rig.moduleReset();
    rig.params.OscMix = 60.0f;
    rig.params.DgtlSp4 = 60.0f;
    const KT_ProcessCallback render = c.member.render();
    for (int32_t b = 0; b < 8; ++b)
        rig.call(render, 0, 4);
    c.poison(rig.voice());
    KT_ZarnOscDiagnostics::resetForTests();
    bool silenced = false;
    for (int32_t b = 0; b < 4 && !silenced; ++b) {
        rig.call(render, 0, 4);
        silenced = rmsOf(rig.audio, 64) == 0.0;
    }
    BOOST_TEST(silenced);
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kStateNotFinite) >= 1);
    for (int32_t b = 0; b < 8; ++b) {
        rig.call(render, 0, 4);
        BOOST_REQUIRE(allFinite(rig.audio, 128));
    }
    BOOST_TEST(rmsOf(rig.audio, 64) > 0.01);
    for (const KT_ZarnDigitalWave& wave : rig.voice().digitalWaves)
        BOOST_TEST(allFinite(wave.delay.samples, wave.delay.length));
    BOOST_TEST(allFinite(rig.voice().phases, 2));
}

BOOST_AUTO_TEST_SUITE_END()
