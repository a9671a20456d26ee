// The tuned low-pass models' pitch: at resonance 100 the tuned renders of every model in
// `kTunedModels` self-oscillate (or, where the filter does not oscillate, peak) at
// 220 x 2^((note - 69) / 12) Hz across the keyboard, at every quality level and at the common
// host rates from 44.1 to 192 kHz (where a model cannot reach the top notes at one quality and
// rate, up to its reach, the notes above held near its top pitch); and the pitch measurement
// itself on signals whose pitch is known.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "support/LPFVoiceRenderRig.h"
#include "support/SelfOscillation.h"

#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string_view>
#include <vector>

using ZarnTest::FilterPitch;
using ZarnTest::FilterPitchKind;
using ZarnTest::LPFVoiceRenderRig;
namespace bdata = boost::unit_test::data;

namespace {

constexpr double kPi = 3.14159265358979323846;

/**
 * A signal that starts as noise, grows into a sine of `hz` with a small third harmonic and holds
 * its level: a self-oscillation as the renders produce it.
 */
struct GrowingSine {
    double hz;
    double rate;
    double phase = 0.0;
    int64_t n = 0;
    std::mt19937 noise { 7 };

    std::vector<float> operator()(int32_t frames, float /*kick*/)
    {
        std::uniform_real_distribution<double> uniform(-1e-4, 1e-4);
        std::vector<float> out(static_cast<size_t>(frames));
        for (float& v : out) {
            const double t = double(n++) / rate;
            const double level = 0.5 * std::min(1.0, std::exp(8.0 * (t - 0.3)));
            v = float(level * (std::sin(phase) + 0.1 * std::sin(3.0 * phase)) + uniform(noise));
            phase += 2.0 * kPi * hz / rate;
        }
        return out;
    }
};

/**
 * A loud impulse, then a low sine that starts far below it and grows for longer than the
 * measurement runs: the high-pass or band-pass tap of a filter whose oscillation builds up
 * slowly at a low cutoff.
 */
struct SlowlyGrowingSine {
    double hz;
    double rate;
    double phase = 0.0;
    int64_t n = 0;

    std::vector<float> operator()(int32_t frames, float kick)
    {
        std::vector<float> out(static_cast<size_t>(frames));
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = double(n++) / rate;
            out[i] = float(0.002 * (1.0 + 10.0 * t) * std::sin(phase) + (i == 0 ? kick : 0.0f));
            phase += 2.0 * kPi * hz / rate;
        }
        return out;
    }
};

/** The impulse response of a two-pole resonator: a filter that rings and decays. */
struct Resonator {
    double b0, a1, a2;
    double y1 = 0.0, y2 = 0.0;

    Resonator(double hz, double radius, double rate)
        : b0(1.0 - radius)
        , a1(-2.0 * radius * std::cos(2.0 * kPi * hz / rate))
        , a2(radius * radius)
    {
    }

    /** |H| at f for the response y[n] = b0 x[n] - a1 y[n-1] - a2 y[n-2]. */
    double gain(double f, double rate) const
    {
        const double w = 2.0 * kPi * f / rate;
        const double re = 1.0 + a1 * std::cos(w) + a2 * std::cos(2.0 * w);
        const double im = -a1 * std::sin(w) - a2 * std::sin(2.0 * w);
        return b0 / std::sqrt(re * re + im * im);
    }

    std::vector<float> operator()(int32_t frames, float kick)
    {
        std::vector<float> out(static_cast<size_t>(frames));
        for (size_t i = 0; i < out.size(); ++i) {
            const double x = i == 0 ? double(kick) : 0.0;
            const double y = b0 * x - a1 * y1 - a2 * y2;
            y2 = y1;
            y1 = y;
            out[i] = float(y);
        }
        return out;
    }
};

struct SineCase {
    double hz;
    double rate;
};
std::ostream& operator<<(std::ostream& out, const SineCase& c)
{
    return out << c.hz << " Hz at " << c.rate;
}

// A low pitch, a middle one, and one close below the Nyquist frequency (2.3 samples a period).
const std::vector<SineCase> kSineCases
    = { { 23.5, 44100.0 }, { 1234.5, 48000.0 }, { 19100.0, 44100.0 }, { 7777.0, 96000.0 } };

/**
 * A tuned low-pass model: the filter's Model and the LMode (the Multimode's SvfMode, the Fenwie's
 * BpFenw), LColor and SkRev switches it plays, and the input impulse its pitch is measured with
 * (small where the model only peaks, so that its clippers pass the impulse response unbent).
 */
struct TunedModel {
    const char* name;
    ZarnTest::LPFModelSwitches switches;
    float kick;
};

/** Every tuned model that reads its own tuning sub-table; a new one adds a row. */
const TunedModel kTunedModels[] = {
    { "Ladder", 0, 0, 0, 0, LPFVoiceRenderRig::kKick },
    { "Cascade clean", 1, 0, 0, 0, 2.0f },
    { "Cascade rough", 1, 0, 1, 0, 2.0f },
    { "BITE revision 2", 3, 0, 0, 2, 2.0f },
    { "BITE revision 1", 3, 0, 0, 1, 2.0f },
    { "Multimode LP 24 dB", 2, 0, 0, 0, LPFVoiceRenderRig::kKick },
    // A small kick: at 48 kHz, quality 1, the top notes (139, 140) struck by the large one fall
    // quiet and stay so, while a small start grows into the oscillation, as the noise alone does.
    { "Multimode LP 12 dB", 2, 1, 0, 0, 2.0f },
    { "Multimode HP", 2, 2, 0, 0, LPFVoiceRenderRig::kKick },
    { "Multimode BP", 2, 3, 0, 0, LPFVoiceRenderRig::kKick },
    { "Fenwie", 4, 0, 0, 0, 2.0f },
    { "Fenwie band-pass", 4, 1, 0, 0, 2.0f },
};

/**
 * A tuned model that cannot reach the top tested notes at one quality and rate: its single-pass
 * loop at 1x stops oscillating at one pitch above some cutoff (it falls silent, drops far below
 * or settles near the Nyquist frequency, depending on how it starts), and its curve holds the last
 * reachable row there. The notes up to `lastInTune` stay within 10 cents; the tested notes above
 * it are held to `heldCents`, the largest deviation measured there with a few cents to spare.
 *
 * A model whose oscillation, at the top notes, has only a few samples of its oversampled rate a
 * period is held the same way for another reason: there the pitch locks onto whole fractions of
 * that rate, so some pitches are skipped, and where it settles depends on the input noise. The
 * Fenwie at quality 0 (2x, its node solved to 2^-9) locks so from about 10 samples a period; the
 * Ladder at quality 0 (2x) from about 6, at 22.05 and 32 kHz inside the tested notes; the BITE at
 * quality 0 (1x) from about 5, at 64 kHz close below its reach (about 17.5 kHz, note 144).
 */
struct ReachLimit {
    const char* name;
    int32_t quality;
    double rate;
    int32_t lastInTune;
    double heldCents;
};

const ReachLimit kReachLimits[] = {
    // Top pitch about 11.5 kHz; measured at note 140: -292 cents.
    { "BITE revision 2", 0, 44100.0, 136, 310.0 },
    // Top pitch about 12.7 kHz; measured at 135: -8 cents, at 140: -83 cents.
    { "BITE revision 2", 0, 48000.0, 132, 105.0 },
    // Top pitch about 9.8 kHz; measured at 135: -90 cents, at 140: -583 cents.
    { "BITE revision 1", 0, 48000.0, 133, 600.0 },
    // At quality 0 (2x, node solved to 2^-9) and 44.1 or 48 kHz the oscillation locks onto whole
    // fractions of the oversampled rate above note 128 (about 10 samples a period), and where it
    // settles depends on the input noise. With the voice's own noise: at 135 and 140, +1 and +29
    // cents at 44.1 kHz, -6 and -8 at 48 kHz; with the noise the whole suite had drawn before,
    // once 507 cents off (48 kHz, note 135).
    { "Fenwie", 0, 44100.0, 128, 600.0 },
    { "Fenwie band-pass", 0, 44100.0, 128, 600.0 },
    { "Fenwie", 0, 48000.0, 128, 600.0 },
    { "Fenwie band-pass", 0, 48000.0, 128, 600.0 },
    // Top pitch about 5.2 kHz (note 123); measured at 122: +8 cents, at 123: -30, at 128: -480,
    // at 134: -1080.
    { "BITE revision 2", 0, 22050.0, 121, 1100.0 },
    // Top pitch about 8.2 kHz (note 131); measured at 129: +8 cents, at 131: -33, at 135: -381,
    // at 140: -881.
    { "BITE revision 2", 0, 32000.0, 130, 900.0 },
    // Locks from note 138 (5.4 samples a period), between -13 and +14 cents up to note 144, close
    // below its top pitch (about 17.5 kHz); measured at 140: -13 cents.
    { "BITE revision 2", 0, 64000.0, 135, 20.0 },
    // Top pitch about 8.4 kHz (note 132); measured at 130: +8 cents, at 131: -15, at 134: -271.
    { "BITE revision 1", 0, 22050.0, 128, 290.0 },
    // Top pitch about 12.0 kHz (note 138); measured at 138: -17 cents, at 140: -176.
    { "BITE revision 1", 0, 32000.0, 135, 190.0 },
    // Locks from about note 128 (6 samples a period at 44.1 kHz): measured at 130: -14 cents, at
    // 132: +22, at 134: +11.
    { "Ladder", 0, 22050.0, 128, 20.0 },
    // Locks from about note 136 (6 samples a period at 64 kHz): measured at 139: +28 cents, at
    // 140: -15.
    { "Ladder", 0, 32000.0, 135, 25.0 },
    // Locks from about note 128 (10 samples a period at 64 kHz): measured at 127: +7 cents, at
    // 128: +18, at 133: +29, at 135: +9.
    { "Fenwie", 0, 32000.0, 127, 30.0 },
    { "Fenwie band-pass", 0, 32000.0, 127, 30.0 },
    // Locks from about note 140 (10 samples a period at 128 kHz): measured at 140: +20 cents, at
    // 141: +34.
    { "Fenwie", 0, 64000.0, 139, 30.0 },
    { "Fenwie band-pass", 0, 64000.0, 139, 30.0 },
};

/**
 * A tested rate and its notes: every `step`th note from 30 up to 114, where the curves run
 * smoothly; every seventh above it, where they bend and the oscillation of the oversampled loop
 * nears a few samples a period; and `top`, the highest tested note. The host rates of the
 * published and most common families take every seventh note throughout; the rates in between
 * take fewer in the smooth middle, which keeps the sweep's cost down. At 22.05 kHz the top is note
 * 134 (9.3 kHz): note 140 (13.2 kHz) lies above the Nyquist frequency.
 */
struct TestedRate {
    double rate;
    int32_t step;
    int32_t top;
};

const TestedRate kTestedRates[] = {
    { 22050.0, 21, 134 },
    { 32000.0, 21, 140 },
    { 44100.0, 7, 140 },
    { 48000.0, 7, 140 },
    { 64000.0, 21, 140 },
    { 88200.0, 7, 140 },
    { 96000.0, 7, 140 },
    { 176400.0, 7, 140 },
    { 192000.0, 7, 140 },
};

struct TuningCase {
    TunedModel model;
    TestedRate rate;
    int32_t quality;
};
std::ostream& operator<<(std::ostream& out, const TuningCase& c)
{
    return out << c.model.name << " at " << c.rate.rate << " Hz, quality " << c.quality;
}

/** Every tested rate and quality of the tuned models of one Model value (and mode, if given). */
std::vector<TuningCase> tuningCasesOf(int32_t modelValue, int32_t mode = -1)
{
    std::vector<TuningCase> cases;
    for (const TunedModel& model : kTunedModels)
        if (model.switches.model == modelValue && (mode < 0 || model.switches.mode == mode))
            for (const TestedRate& rate : kTestedRates)
                for (int32_t quality = 0; quality < 4; ++quality)
                    cases.push_back({ model, rate, quality });
    return cases;
}

/** A voice of the model at resonance 100, selected. */
void playModel(LPFVoiceRenderRig& rig, const TunedModel& model)
{
    rig.params().Res = 100.0f;
    model.switches.applyTo(rig.params());
    rig.select();
}

/** The reach limit of a case, or none (every tested note within 10 cents). */
const ReachLimit* reachLimitOf(const TuningCase& c)
{
    for (const ReachLimit& limit : kReachLimits)
        if (std::string_view(limit.name) == c.model.name && limit.quality == c.quality
            && limit.rate == c.rate.rate)
            return &limit;
    return nullptr;
}

/** The tested notes of a rate (see `TestedRate`). */
std::vector<int32_t> testedNotes(const TestedRate& rate)
{
    std::vector<int32_t> notes;
    int32_t note = 30;
    for (; note <= 114; note += rate.step)
        notes.push_back(note);
    for (note = notes.back() + 7; note < rate.top; note += 7)
        notes.push_back(note);
    notes.push_back(rate.top);
    return notes;
}

/** The tuned pitch at the tested notes of one case, within 10 cents or its reach limit. */
void checkTuning(const TuningCase& c)
{
    LPFVoiceRenderRig rig(c.rate.rate, c.model.switches.model, c.quality, true);
    playModel(rig, c.model);
    const ReachLimit* limit = reachLimitOf(c);
    std::vector<int32_t> notes = testedNotes(c.rate);
    if (limit != nullptr)
        notes.push_back(limit->lastInTune);
    for (const int32_t note : notes) {
        BOOST_TEST_CONTEXT("note " << note)
        {
            rig.params().Freq = float(note);
            const double target = ZarnTest::tunedOscillationHz(note);
            const FilterPitch pitch = rig.measurePitch(target, c.model.kick);
            const bool held = limit != nullptr && note > limit->lastInTune;
            BOOST_TEST(pitch.hz > 0.0);
            BOOST_TEST(std::fabs(ZarnTest::centsBetween(pitch.hz, target))
                <= (held ? limit->heldCents : 10.0));
        }
    }
}

} // namespace

BOOST_AUTO_TEST_SUITE(FilterPitchMeasurement)

BOOST_DATA_TEST_CASE(ASteadyOscillationIsMeasuredAfterItsNoisyStart, kSineCases, c)
{
    GrowingSine signal { c.hz, c.rate };
    const FilterPitch pitch = ZarnTest::measureFilterPitch(signal, c.rate, c.hz, 1.0f);
    BOOST_TEST(int(pitch.kind) == int(FilterPitchKind::Oscillation));
    BOOST_TEST(std::fabs(ZarnTest::centsBetween(pitch.hz, c.hz)) < 0.05);
}

BOOST_AUTO_TEST_CASE(AnOscillationStillGrowingAtTheEndIsMeasuredAsOne)
{
    const double rate = 176400.0;
    const double hz = 23.125;
    SlowlyGrowingSine signal { hz, rate };
    const FilterPitch pitch = ZarnTest::measureFilterPitch(signal, rate, hz, 200.0f);
    BOOST_TEST(int(pitch.kind) == int(FilterPitchKind::Oscillation));
    BOOST_TEST(std::fabs(ZarnTest::centsBetween(pitch.hz, hz)) < 0.5);
}

BOOST_AUTO_TEST_CASE(ADecayingResponseGivesTheResonancePeak)
{
    const double rate = 44100.0;
    Resonator resonator(40.0, 0.9995, rate);
    // The magnitude peak of the resonator, found on a fine grid.
    double peak = 0.0, best = 0.0;
    for (double f = 30.0; f < 50.0; f += 0.0005) {
        const double g = resonator.gain(f, rate);
        if (g > best) {
            best = g;
            peak = f;
        }
    }
    const FilterPitch pitch = ZarnTest::measureFilterPitch(resonator, rate, 40.0, 1.0f);
    BOOST_TEST(int(pitch.kind) == int(FilterPitchKind::ResonancePeak));
    BOOST_TEST(std::fabs(ZarnTest::centsBetween(pitch.hz, peak)) < 0.5);
}

BOOST_AUTO_TEST_CASE(SilenceHasNoPitch)
{
    auto silence = [](int32_t frames, float) { return std::vector<float>(size_t(frames), 0.0f); };
    const FilterPitch pitch = ZarnTest::measureFilterPitch(silence, 48000.0, 440.0, 0.0f, 1.0);
    BOOST_TEST(pitch.hz == 0.0);
    BOOST_TEST(int(pitch.kind) == int(FilterPitchKind::None));
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(LowPassTuning)

BOOST_AUTO_TEST_CASE(TheUntunedLadderIsNotTheTunedOne)
{
    // The correction is real: at note 70 the untuned Ladder sits far below the tuned pitch.
    LPFVoiceRenderRig rig(44100.0, 0, 0, false);
    rig.params().Res = 100.0f;
    rig.params().Freq = 70.0f;
    rig.select();
    const double target = ZarnTest::tunedOscillationHz(70.0);
    const FilterPitch pitch = rig.measurePitch(target);
    BOOST_TEST(int(pitch.kind) == int(FilterPitchKind::Oscillation));
    BOOST_TEST(ZarnTest::centsBetween(pitch.hz, target) < -100.0);
}

// The sweeps hold every note to 10 cents; a curve 20 cents off must fail them. Playing each note
// 0.2 semitones sharp stands for such a curve: the measured pitch moves by the 20 cents, and the
// sweep's comparison rejects it.
BOOST_DATA_TEST_CASE(ACurveTwentyCentsOffFailsTheCheck,
    bdata::make({ 0, 2 }) * bdata::make({ 44100.0, 192000.0 }) * bdata::make({ 44, 100, 128 }),
    model, rate, note)
{
    LPFVoiceRenderRig rig(rate, model, 1, true);
    rig.params().Res = 100.0f;
    rig.select();
    const double target = ZarnTest::tunedOscillationHz(note);
    rig.params().Freq = float(note);
    const double inTune = ZarnTest::centsBetween(rig.measurePitch(target).hz, target);
    rig.params().Freq = float(note) + 0.2f;
    const double sharp = ZarnTest::centsBetween(rig.measurePitch(target).hz, target);
    BOOST_TEST(std::fabs(inTune) <= 10.0);
    BOOST_TEST(sharp - inTune == 20.0, boost::test_tools::tolerance(0.1));
    BOOST_TEST(std::fabs(sharp) > 10.0);
}

BOOST_AUTO_TEST_SUITE_END()

// The pitch sweeps, one top-level suite per Model value: each is a test entry of its own, so the
// models measure in parallel.
BOOST_AUTO_TEST_SUITE(LowPassTuningLadder)
BOOST_DATA_TEST_CASE(TheTunedPitchFollowsTheNote, tuningCasesOf(0), c)
{
    checkTuning(c);
}
BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(LowPassTuningCascade)
BOOST_DATA_TEST_CASE(TheTunedPitchFollowsTheNote, tuningCasesOf(1), c)
{
    checkTuning(c);
}
BOOST_AUTO_TEST_SUITE_END()

// The Multimode's four modes are the longest measurements: an entry each.
BOOST_AUTO_TEST_SUITE(LowPassTuningMultimodeLP24)
BOOST_DATA_TEST_CASE(TheTunedPitchFollowsTheNote, tuningCasesOf(2, 0), c)
{
    checkTuning(c);
}
BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(LowPassTuningMultimodeLP12)
BOOST_DATA_TEST_CASE(TheTunedPitchFollowsTheNote, tuningCasesOf(2, 1), c)
{
    checkTuning(c);
}
BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(LowPassTuningMultimodeHP)
BOOST_DATA_TEST_CASE(TheTunedPitchFollowsTheNote, tuningCasesOf(2, 2), c)
{
    checkTuning(c);
}
BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(LowPassTuningMultimodeBP)
BOOST_DATA_TEST_CASE(TheTunedPitchFollowsTheNote, tuningCasesOf(2, 3), c)
{
    checkTuning(c);
}
BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(LowPassTuningBite)
BOOST_DATA_TEST_CASE(TheTunedPitchFollowsTheNote, tuningCasesOf(3), c)
{
    checkTuning(c);
}
BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(LowPassTuningFenwie)
BOOST_DATA_TEST_CASE(TheTunedPitchFollowsTheNote, tuningCasesOf(4), c)
{
    checkTuning(c);
}
BOOST_AUTO_TEST_SUITE_END()
