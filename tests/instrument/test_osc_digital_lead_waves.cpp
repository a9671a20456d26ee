// The Pulse and Feedback waves in slot 1: the Pulse at its defining points and its row b + 1, the
// Feedback loop's coefficients, length cap, gain, value and row, the first wave's independence of
// the second, a switch of member onto them, the anti-aliased Saw's lag behind them, their
// band-limited forms against the naive ones, and the Feedback loop at internal rates above
// 384 kHz.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "DigitalOscRig.h"
#include "DigitalWaveBlock.h"
#include "OscHarmonics.h"

#include "Projects/Zarn/Oscillator/KT_DigitalOscModel.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscDiagnostics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace {

/** Where the Digital renders keep the Feedback loop's length cap (the same in every render). */
constexpr int32_t kLengthCapSlot
    = KT_DigitalOscModel<KT_DigitalFeedback, KT_DigitalTriWrap, KT_DigitalRate<1>, false>::kLengthCapState;

/** A shape lane as the clamp maps lanes 1 and 3: 0.9999 x + 0.00005. */
float mappedLane(float x)
{
    return 0.9999f * x + 0.00005f;
}

/** A zeroed slot whose loop filters read their own coefficient `c`. */
std::unique_ptr<ZarnTest::OwnDigitalWave> loopSlot(float c)
{
    auto wave = ZarnTest::ownDigitalWave();
    for (KT_ZarnOnePole* pole : { &wave->dcBlocker1, &wave->dcBlocker2 }) {
        pole->lowpassCoefficient = c;
        pole->coefficients = &pole->lowpassCoefficient;
    }
    return wave;
}

KT_DigitalWaveInput stepInput(KT_ZarnDigitalWave& wave, float phase, float increment, float a,
    float b, const float* table = nullptr, float cap = 48000.0f)
{
    static float ring[256];
    return { phase, increment, false, a, b, table, 0.0f, wave, ring, 0, nullptr, cap };
}

/** The member's voice, cleared under "osc reset" with wave 1 starting at phase 0. */
void startAtPhaseZero(DigitalOscRig& rig)
{
    rig.moduleReset();
    rig.settings.transientMode = 3;
    rig.params.RstPh1 = 0.0f;
}

/** Wave 1's phase after each of `count` render samples, advanced as the model does it. */
std::vector<float> replayPhases(float increment, int32_t count)
{
    std::vector<float> phases;
    float p = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        p = p + increment;
        if (p >= 1.0f)
            p = p - 1.0f;
        phases.push_back(p);
    }
    return phases;
}

/** Rows b and b + 1 of whole calls of four sub-blocks, `frames` of each. */
struct BothRows {
    std::vector<float> main;
    std::vector<float> second;
};

BothRows renderBothRows(DigitalOscRig& rig, KT_ProcessCallback render, int32_t frames)
{
    BothRows rows;
    while (int32_t(rows.main.size()) < frames) {
        rig.call(render, 0, 4);
        rows.main.insert(rows.main.end(), rig.audio, rig.audio + 64);
        rows.second.insert(rows.second.end(), rig.audio + 64, rig.audio + 128);
    }
    rows.main.resize(size_t(frames));
    rows.second.resize(size_t(frames));
    return rows;
}

double meanOf(const std::vector<float>& x, int32_t start, int32_t length)
{
    double sum = 0.0;
    for (int32_t i = start; i < start + length; ++i)
        sum += x[size_t(i)];
    return sum / double(length);
}

/**
 * The lag in 0..maxLag at which `late` best matches `early`, by the magnitude of the correlation
 * of the two without their means.
 */
int32_t bestLag(const std::vector<float>& early, const std::vector<float>& late, int32_t start,
    int32_t length, int32_t maxLag)
{
    const double earlyMean = meanOf(early, start, length);
    int32_t best = -1;
    double bestValue = -1.0;
    for (int32_t lag = 0; lag <= maxLag; ++lag) {
        const double lateMean = meanOf(late, start + lag, length);
        double sum = 0.0;
        double a = 0.0;
        double b = 0.0;
        for (int32_t i = start; i < start + length; ++i) {
            const double x = early[size_t(i)] - earlyMean;
            const double y = late[size_t(i + lag)] - lateMean;
            sum += x * y;
            a += x * x;
            b += y * y;
        }
        const double value = std::fabs(sum) / std::sqrt(a * b + 1e-30);
        if (value > bestValue) {
            bestValue = value;
            best = lag;
        }
    }
    return best;
}

struct PulseCase {
    float width;
    float phase;
    double o1;
};

std::ostream& operator<<(std::ostream& os, const PulseCase& c)
{
    return os << "width " << c.width << ", phase " << c.phase;
}

// DigitalShape2 100: the tooth window covers |p - 0.5| < 0.2500125.
const PulseCase kPulseCases[] = {
    { 0.5f, 0.53f, 0.919902 },
    { 0.5f, 0.2f, 1.0 },
    { 0.25f, 0.7f, -0.200641 },
};

struct FirstWaveCase {
    int32_t type1;
    int32_t oversampling;
    int32_t antiAlias;
};

std::ostream& operator<<(std::ostream& os, const FirstWaveCase& c)
{
    return os << "type 1 " << c.type1 << ", " << c.oversampling << "x, aa " << c.antiAlias;
}

const FirstWaveCase kFirstWaveCases[] = {
    { KT_DIGITAL_Feedback, 1, 0 },
    { KT_DIGITAL_Feedback, 2, 1 },
    { KT_DIGITAL_Pulse, 1, 1 },
    { KT_DIGITAL_Pulse, 2, 0 },
};

} // namespace

BOOST_AUTO_TEST_SUITE(OscDigitalLeadWaves)

BOOST_DATA_TEST_CASE(PulseMeetsItsDefiningValues, bdata::make(kPulseCases), c)
{
    auto wave = loopSlot(0.0f);
    const float o1
        = KT_DigitalPulse::step<false>(stepInput(*wave, c.phase, 0.01f, c.width, mappedLane(1.0f)));
    BOOST_TEST(std::fabs(o1 - c.o1) < 1e-6, o1);
    BOOST_TEST(std::fabs(KT_DigitalPulse::secondRow(o1) - (2.0 * c.o1 + 2.0)) < 2e-6);
}

// Outside the teeth (DigitalShape2 100) the pulse is exactly +1 before the width and -1 after
// it: row b + 1 is then exactly 4 and 0.
BOOST_DATA_TEST_CASE(PulseFirstRowIsFourHighAndZeroLow, bdata::make({ 50.0f, 25.0f }), width)
{
    DigitalOscRig rig;
    const DigitalMember m { KT_DIGITAL_Pulse, KT_DIGITAL_Triangle, 1, 0 };
    rig.select(m);
    startAtPhaseZero(rig);
    rig.params.PW = width;
    rig.params.DgtlSp2 = 100.0f;
    rig.setPitches(69.3f, 60.0f);
    const std::vector<float> row = rig.renderRow(m.render(), 4096, 1);
    const std::vector<float> phases = replayPhases(rig.voice().waveState.increment[0], 128 + 4096);
    const float w = width * 0.01f;
    int32_t high = 0;
    int32_t low = 0;
    for (size_t i = 0; i < row.size(); ++i) {
        const float p = phases[128 + i];
        if (std::fabs(p - 0.5f) > 0.2501f) {
            BOOST_REQUIRE_EQUAL(row[i], w > p ? 4.0f : 0.0f);
            ++(w > p ? high : low);
        } else {
            BOOST_REQUIRE(row[i] > -4.0f && row[i] < 8.0f);
        }
    }
    BOOST_TEST(high > 400);
    BOOST_TEST(low > 400);
}

BOOST_DATA_TEST_CASE(FeedbackLoopFiltersFollowTheRate,
    bdata::make({ 44100.0, 48000.0 }) ^ bdata::make({ 0.0072682, 0.0066797 }), rate, coefficient)
{
    DigitalOscRig rig(rate);
    const DigitalMember m { KT_DIGITAL_Feedback, KT_DIGITAL_Noise, 1, 0 };
    rig.select(m);
    rig.moduleReset();
    rig.call(m.render(), 0, 4);
    for (const KT_ZarnOnePole* pole :
        { &rig.voice().digitalWaves[0].dcBlocker1, &rig.voice().digitalWaves[0].dcBlocker2 }) {
        BOOST_REQUIRE(pole->coefficients != nullptr);
        BOOST_TEST(std::fabs(*pole->coefficients - coefficient) < 1e-7);
    }
}

// At a pitch far below 1 Hz the loop reads exactly one second of render samples back.
BOOST_DATA_TEST_CASE(FeedbackLengthStopsAtOneSecond,
    bdata::make({ 44100.0, 48000.0 }) ^ bdata::make({ 1, 2 }) ^ bdata::make({ 44100, 96000 }), rate,
    oversampling, samples)
{
    DigitalOscRig rig(rate);
    const DigitalMember m { KT_DIGITAL_Feedback, KT_DIGITAL_TriWrap, oversampling, 0 };
    rig.select(m);
    rig.moduleReset();
    rig.setPitches(-100.0f, 60.0f);
    rig.call(m.render(), 0, 4);
    const float cap = rig.voice().modelState[kLengthCapSlot];
    BOOST_TEST(cap == float(samples));

    // One step of the loop with the voice's increment and cap: the marked sample `samples`
    // writes back is read (g x 0.5 - g 0.5 = 0), its neighbours (-0.5) are not.
    auto wave = loopSlot(1.0f);
    const int32_t newest = 200000;
    wave->delay.writeIndex = newest;
    for (int32_t d = samples - 1; d <= samples + 1; ++d)
        wave->delay.samples[newest - d] = d == samples ? 0.5f : -0.5f;
    KT_DigitalFeedback::step<false>(stepInput(
        *wave, 0.5f, rig.voice().waveState.increment[0], 1.0f, mappedLane(1.0f), nullptr, cap));
    BOOST_TEST(wave->dcBlocker1.state == 0.0f);
}

// DigitalShape2 0: the loop gain 6 B^2 is 1.5e-8, so the loop adds nothing audible (whatever the
// ring holds) and the wave is the saw excitation, high-passed: within +-1.5, almost no DC (the
// limits trim the high-passed peaks), one fall per period. Row b + 1 carries it as 4/3 o1 + 2,
// row b through the output high-pass.
BOOST_AUTO_TEST_CASE(FeedbackAtShapeZeroIsADcFreeSaw)
{
    auto wave = loopSlot(1.0f);
    KT_DigitalFeedback::step<false>(stepInput(*wave, 0.5f, 0.01f, 0.5f, mappedLane(0.0f)));
    const double gain = -2.0 * wave->dcBlocker1.state; // the empty ring's -g / 2
    BOOST_TEST(std::fabs(gain / 1.5e-8 - 1.0) < 1e-3, gain);

    DigitalOscRig rig;
    const DigitalMember m { KT_DIGITAL_Feedback, KT_DIGITAL_Saw, 1, 0 };
    rig.select(m);
    rig.moduleReset();
    rig.params.OscMix = 0.0f;
    rig.params.DgtlSp2 = 0.0f;
    rig.setPitches(81.0f, 60.0f);
    DigitalOscRig fullRing;
    fullRing.select(m);
    fullRing.moduleReset();
    fullRing.params.OscMix = 0.0f;
    fullRing.params.DgtlSp2 = 0.0f;
    fullRing.setPitches(81.0f, 60.0f);
    KT_ZarnDigitalWave& loop = fullRing.voice().digitalWaves[0];
    std::fill(loop.delay.samples, loop.delay.samples + loop.delay.length, 0.5f);
    // One second for the high-passes to settle, then 16384 samples.
    const BothRows rows = renderBothRows(rig, m.render(), 48000 + 16384);
    const BothRows full = renderBothRows(fullRing, m.render(), 48000 + 16384);
    double ringEffect = 0.0;
    for (size_t i = 0; i < rows.second.size(); ++i)
        ringEffect = std::max(ringEffect, std::fabs(double(rows.second[i]) - full.second[i]));
    BOOST_TEST(ringEffect < 1e-5, ringEffect);
    const std::vector<float>& all = rows.main;
    const std::vector<float>& second = rows.second;
    const float inc = rig.voice().waveState.increment[0];

    // A whole number of periods, so that the mean measures the DC alone.
    const size_t periods = size_t(std::floor(double(second.size() - 48000) * double(inc)));
    const size_t length = size_t(std::floor(double(periods) / double(inc)));
    std::vector<double> o1;
    for (size_t i = 48000; i < 48000 + length; ++i)
        o1.push_back((double(second[i]) - 2.0) * 0.75);
    const double mean = std::accumulate(o1.begin(), o1.end(), 0.0) / double(o1.size());
    BOOST_TEST(std::fabs(mean) < 0.02, mean);
    // Between the falls it only rises or holds at a limit.
    size_t falls = 0;
    for (size_t i = 0; i < o1.size(); ++i) {
        BOOST_REQUIRE(std::fabs(o1[i]) <= 1.5);
        if (i == 0)
            continue;
        const double d = o1[i] - o1[i - 1];
        BOOST_REQUIRE(d >= -1e-6 || d < -1.0);
        falls += d < -1.0 ? 1 : 0;
    }
    BOOST_TEST(falls + 1 >= periods);
    BOOST_TEST(falls <= periods + 1);

    // With the mix at 0 row b is o1 through the output high-pass: y - R y' = x - x'.
    const float pole = static_cast<float>(1.0 - 11.5 / 48000.0);
    for (size_t i = 48001; i < all.size(); ++i) {
        const double x = (double(second[i]) - 2.0) * 0.75;
        const double xPrevious = (double(second[i - 1]) - 2.0) * 0.75;
        BOOST_REQUIRE_SMALL((all[i] - double(pole) * all[i - 1]) - (x - xPrevious), 2e-5);
    }
}

struct LoopShapeCase {
    float a;
    float b;
};

std::ostream& operator<<(std::ostream& os, const LoopShapeCase& c)
{
    return os << "A " << c.a << ", B " << c.b;
}

// The band-limited form takes half the saw level where the naive one takes p - 0.5; given the
// naive form an excitation equal to the level's, both run the same loop.
BOOST_DATA_TEST_CASE(PlainAndBandLimitedFeedbackDifferOnlyByTheExcitation,
    bdata::make({ LoopShapeCase { 0.0f, 0.0f }, LoopShapeCase { 0.5f, 0.3f },
        LoopShapeCase { 1.0f, 0.6f } }),
    c)
{
    Wavetables tables;
    constexpr float kIncrement = 0.0123f;
    const float* level = sawMipMap.getLevel(12);
    auto plain = loopSlot(0.0066797f);
    auto limited = loopSlot(0.0066797f);
    float phase = 0.0f;
    double largest = 0.0;
    for (int32_t i = 0; i < 20000; ++i) {
        phase = digitalWrapOnce(phase + kIncrement);
        const float excitation = 0.5f * readWavetable2048(level, phase);
        const float y1 = KT_DigitalFeedback::step<false>(stepInput(
            *plain, excitation + 0.5f, kIncrement, c.a, mappedLane(c.b)));
        const float y2 = KT_DigitalFeedback::step<true>(
            stepInput(*limited, phase, kIncrement, c.a, mappedLane(c.b), level));
        largest = std::max(largest, std::fabs(double(y1) - y2));
    }
    BOOST_TEST(largest < 1e-5, largest);
}

// Nothing of the second wave reaches the first: row b + 1 is the same sample for sample with
// each of the seven second waves, with FM, sync and ring modulation on.
BOOST_DATA_TEST_CASE(FirstWaveIgnoresTheSecond,
    bdata::make(kFirstWaveCases) * bdata::xrange(int32_t(KT_DIGITAL_NumTypes)), c, type2)
{
    auto render = [&](int32_t second) {
        DigitalOscRig rig;
        const DigitalMember m { c.type1, second, c.oversampling, c.antiAlias };
        rig.select(m);
        rig.moduleReset();
        rig.params.DgtlSp2 = 40.0f;
        rig.params.PW = 30.0f;
        rig.params.FM = 60.0f;
        rig.params.Sync2 = 1;
        rig.params.RMPwm = 1;
        rig.setPitches(64.0f, 71.0f);
        return rig.renderRow(m.render(), 4096, 1);
    };
    const std::vector<float> reference = render(KT_DIGITAL_TriWrap);
    const std::vector<float> row = render(type2);
    BOOST_TEST(row == reference);
}

// Another member on the voice clears it (under "osc reset" wave 1 restarts at ResetPhase1) and
// pre-rolls 128 render samples before the call's own.
BOOST_DATA_TEST_CASE(SwitchingOntoALeadMemberClearsAndPreRolls,
    bdata::make(kFirstWaveCases) * bdata::make({ int32_t(KT_DIGITAL_Noise), int32_t(KT_DIGITAL_Pulse) }),
    c, type1Before)
{
    DigitalOscRig rig;
    rig.moduleReset();
    rig.settings.transientMode = 3;
    rig.params.RstPh1 = 25.0f;
    rig.setPitches(69.0f, 69.0f);
    const DigitalMember before { type1Before, KT_DIGITAL_Feedback, 2, 0 };
    const DigitalMember after { c.type1, KT_DIGITAL_Saw, c.oversampling, c.antiAlias };
    for (int32_t b = 0; b < 3; ++b)
        rig.call(before.render(), 0, 4);
    rig.voice().needsClear = 0;
    rig.call(after.render(), 0, 4);
    const double inc = rig.voice().waveState.increment[0];
    const double samples = 64.0 * c.oversampling;
    const double cleared = std::fmod(0.25 + (128.0 + samples) * inc, 1.0);
    BOOST_TEST(std::fabs(rig.voice().phases[0] - cleared) < 1e-4);
    BOOST_TEST(rig.voice().lastRender == after.render());
    rig.call(after.render(), 0, 4);
    const double onward = std::fmod(cleared + samples * inc, 1.0);
    BOOST_TEST(std::fabs(rig.voice().phases[0] - onward) < 1e-4);
}

// The band-limited Saw sounds 128 render samples after the naive one; the first wave keeps its
// time (the band-limited Pulse at width 0.5 is the naive one inverted, hence the magnitude).
BOOST_DATA_TEST_CASE(AntiAliasedSawLagsTheFirstWave,
    bdata::make({ int32_t(KT_DIGITAL_Feedback), int32_t(KT_DIGITAL_Pulse) }) * bdata::make({ 1, 2 }),
    type1, oversampling)
{
    BothRows rows[2];
    for (int32_t aa = 0; aa <= 1; ++aa) {
        DigitalOscRig rig;
        const DigitalMember m { type1, KT_DIGITAL_Saw, oversampling, aa };
        rig.select(m);
        rig.moduleReset();
        rig.params.OscMix = 100.0f; // row b: the Saw alone
        // Periods of about 870 and 690 output samples, longer than the lags searched.
        rig.setPitches(57.0f, 61.0f);
        rows[aa] = renderBothRows(rig, m.render(), 12288);
    }
    BOOST_TEST(bestLag(rows[0].main, rows[1].main, 2048, 8192, 300) == 128 / oversampling);
    BOOST_TEST(bestLag(rows[0].second, rows[1].second, 2048, 8192, 300) == 0);
}

BOOST_AUTO_TEST_SUITE_END()

// ---- aliasing of the naive and band-limited first waves ---------------------------------------

namespace {

struct LeadAliasCase {
    const char* name;
    int32_t type1;
};

std::ostream& operator<<(std::ostream& os, const LeadAliasCase& c)
{
    return os << c.name;
}

const LeadAliasCase kLeadAliasCases[] = {
    { "Pulse", KT_DIGITAL_Pulse },
    { "Feedback", KT_DIGITAL_Feedback },
};

/** Power between the harmonics (20 Hz to 20 kHz) of wave 1 alone near 2.5 kHz at 48 kHz. */
double leadPowerBetweenHarmonics(const LeadAliasCase& c, int32_t oversampling, int32_t antiAlias)
{
    DigitalOscRig rig;
    const DigitalMember m { c.type1, KT_DIGITAL_Triangle, oversampling, antiAlias };
    rig.select(m);
    rig.moduleReset();
    rig.params.OscMix = 0.0f;
    rig.params.PW = 50.0f;
    rig.params.DgtlSp2 = 0.0f;
    rig.setPitches(123.0f, 60.0f);
    const std::vector<float> out = rig.steady(m.render(), 16384);
    const double fundamental
        = double(rig.voice().waveState.increment[0]) * 48000.0 * oversampling;
    return harmonicPower(out, 48000.0, fundamental, 6, 20.0, 20000.0).between;
}

} // namespace

BOOST_AUTO_TEST_SUITE(OscDigitalLeadAliasing)

BOOST_DATA_TEST_CASE(BandLimitedLeadWavesAliasAtLeast20dBLess,
    bdata::make(kLeadAliasCases) * bdata::make({ 1, 2 }), c, oversampling)
{
    const double plain = leadPowerBetweenHarmonics(c, oversampling, 0);
    const double limited = leadPowerBetweenHarmonics(c, oversampling, 1);
    const double db = 10.0 * std::log10(plain / limited);
    BOOST_TEST_MESSAGE(c.name << " first, " << oversampling << "x: " << db
                              << " dB less between the harmonics");
    BOOST_TEST(db >= 20.0, c.name << " " << oversampling << "x: " << db << " dB");
}

BOOST_AUTO_TEST_SUITE_END()

// ---- the Feedback loop in slot 1 at internal rates above 384 kHz ------------------------------

BOOST_AUTO_TEST_SUITE(OscDigitalLeadRobustness)

// One second no longer fits the ring: the loop stops at the ring's length, keeps playing and
// never asserts.
BOOST_DATA_TEST_CASE(FirstSlotFeedbackPlaysAboveTheRingsRate,
    bdata::make({ 200000.0, 400000.0 }) ^ bdata::make({ 2, 1 }), rate, oversampling)
{
    for (int32_t aa = 0; aa <= 1; ++aa) {
        DigitalOscRig rig(rate);
        const DigitalMember m { KT_DIGITAL_Feedback, KT_DIGITAL_Pulse, oversampling, aa };
        rig.select(m);
        rig.moduleReset();
        rig.params.OscMix = 50.0f;
        rig.params.DgtlSp2 = 100.0f;
        rig.setPitches(-40.0f, 60.0f); // well below 1 Hz: the loop wants more than the ring
        KT_ZarnOscDiagnostics::resetForTests();
        double energy = 0.0;
        for (int32_t b = 0; b < 64; ++b) {
            BOOST_CHECK_NO_THROW(rig.call(m.render(), 0, 4));
            BOOST_REQUIRE(std::all_of(rig.audio, rig.audio + 128, [](float v) { return std::isfinite(v); }));
            for (int32_t i = 0; i < 64; ++i)
                energy += double(rig.audio[i]) * rig.audio[i];
        }
        BOOST_TEST(rig.voice().modelState[kLengthCapSlot] == float(kZarnDigitalDelayLength - 1));
        BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kRenderFailed) == 0);
        BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kStateNotFinite) == 0);
        BOOST_TEST(energy > 0.1);
    }
}

BOOST_AUTO_TEST_SUITE_END()
