// The Cascade renders: the thirty-two members in the selection and the render table; measured
// responses at resonance 0 (tap corner at the note's frequency and slope, the same at every
// quality; the small-signal path gain); the DC behaviour of the stages and the DC blocker; the
// feedback path's gain by colour and the input rise at full resonance; the agreement of
// qualities 2 and 3, the clear on a change of quality and the tuning log; the frame's constants
// at 44.1 kHz and the cap of the untuned FM path; the tuned reader's rows; and a voice that the
// non-finite guard clears sounds again at its next note.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "HPFRenderRig.h"
#include "LPFFrameRig.h"
#include "LPFGain.h"
#include "LPFMemberChecks.h"
#include "LPFMemberVoices.h"
#include "support/SelfOscillation.h"
#include "tests/support/TestLog.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Math/KT_Math.h"
#include "KantilFrame/Math/KT_Random.h"
#include "ObjectLibrary/DSP/KT_SoftClip.h"
#include "Projects/Zarn/LowPass/KT_ZarnCascadeCore.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFFrameImpl.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFMixerStage.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFParams.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFSelection.h"
#include "tests/support/TestNumbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace {

using TestNumbers::kPi;

/** Every member, indexed [mode][colour][quality][tuned] as the render table holds them. */
template <size_t... I>
constexpr std::array<KT_ProcessCallback, sizeof...(I)> cascadeMembers(std::index_sequence<I...>)
{
    return { &KT_ZarnLPF::processCascade<int32_t(I / 16), int32_t((I / 8) % 2),
        int32_t((I / 2) % 4), (I % 2) == 1>... };
}
constexpr auto kCascadeMembers = cascadeMembers(std::make_index_sequence<32>());

KT_ProcessCallback member(int32_t mode, int32_t colour, int32_t quality, bool tuned)
{
    return kCascadeMembers[size_t(mode * 16 + colour * 8 + quality * 2 + (tuned ? 1 : 0))];
}

struct CascadeConfig {
    int32_t mode; ///< 0 "24db", 1 "12db"
    int32_t colour;
    int32_t quality;
    bool tuned;
    KT_ProcessCallback render() const { return member(mode, colour, quality, tuned); }
    int32_t poles() const { return mode == 0 ? 4 : 2; }
};
std::ostream& operator<<(std::ostream& os, const CascadeConfig& c)
{
    return os << (c.mode == 0 ? "24db" : "12db") << (c.colour == 0 ? " clean" : " rough")
              << " quality " << c.quality << (c.tuned ? " tuned" : " untuned");
}

std::vector<CascadeConfig> untunedEveryQuality()
{
    std::vector<CascadeConfig> configs;
    for (int32_t mode = 0; mode < 2; ++mode)
        for (int32_t quality = 0; quality < 4; ++quality)
            configs.push_back({ mode, 0, quality, false });
    return configs;
}

/** One voice of the low-pass module playing a Cascade member without a voice mixer. */
struct CascadeVoice : LPFMemberVoice<CascadeConfig> {
    explicit CascadeVoice(const CascadeConfig& c, double rate = 48000.0, bool withMixer = false)
        : LPFMemberVoice(c, rate, withMixer)
    {
        KT_ZarnLPFParams& p = params();
        p.Model = 1;
        p.LMode = c.mode;
        p.LColor = c.colour;
        p.InTune = c.tuned ? 1 : 0;
        rig.settings.quality = c.quality;
        rig.lpf.reset();
    }
};

/** The frequency of a note that every quality puts each stage's corner on. */
double cornerHz(double note)
{
    return 220.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

/** The output DC blocker's gain at `hz` for the oversampling of the member's quality. */
double blockerGain(const CascadeConfig& c, double hz, double rate = 48000.0)
{
    return dcBlockerGain(c.quality < 2 ? 2 : 4, hz, rate);
}

} // namespace

BOOST_AUTO_TEST_SUITE(ZarnLPFCascade)

BOOST_AUTO_TEST_CASE(the_selection_gives_thirty_two_distinct_members)
{
    std::set<KT_ProcessCallback> seen;
    for (int32_t mode = 0; mode < 2; ++mode)
        for (int32_t colour = 0; colour < 2; ++colour)
            for (int32_t quality = 0; quality < 4; ++quality)
                for (const bool tuned : { false, true }) {
                    const CascadeConfig c { mode, colour, quality, tuned };
                    BOOST_TEST_CONTEXT(c)
                    {
                        ZarnLPFRig rig(false);
                        rig.params.Model = 1;
                        rig.params.LMode = mode;
                        rig.params.LColor = colour;
                        rig.params.InTune = tuned ? 1 : 0;
                        rig.settings.quality = quality;
                        rig.lpf.reset();
                        seen.insert(checkSelectedMember(rig, c.render()));
                    }
                }
    BOOST_TEST(seen.size() == kCascadeMembers.size());
}

BOOST_DATA_TEST_CASE(
    resonance_zero_tap_corner_sits_on_the_note_at_every_quality, bdata::make(untunedEveryQuality()),
    c)
{
    // At note 90 every stage is 3 dB down at 220 x 2^(21/12) Hz, whatever the oversampling.
    const double fc = cornerHz(90.0);
    CascadeVoice voice(c);
    voice.params().Freq = 90.0f;
    // The DC blocker's own response (at 46 Hz it takes 0.4 dB) is divided out.
    const double pass = voice.gainAt(fc / 16.0) / blockerGain(c, fc / 16.0);
    const double atCorner = voice.gainAt(fc) / blockerGain(c, fc);
    BOOST_TEST(std::fabs(db(atCorner / pass) - (c.poles() == 4 ? -12.0 : -6.0)) < 0.2);
    // Far above the corner every pole of the tap costs 6 dB per octave.
    const double high = voice.gainAt(4.0 * fc);
    const double higher = voice.gainAt(8.0 * fc);
    BOOST_TEST(std::fabs(db(high / higher) - 6.0 * c.poles()) < 1.5);
}

struct GainCase {
    float inGainDb;
    float volumeDb;
};
std::ostream& operator<<(std::ostream& os, const GainCase& g)
{
    return os << "InGain " << g.inGainDb << " dB, Vol " << g.volumeDb << " dB";
}

BOOST_DATA_TEST_CASE(small_signal_path_gain_is_the_input_clipper_times_the_output_scale,
    bdata::make({ GainCase { 12.0f, 12.0f }, GainCase { 6.0f, 0.0f }, GainCase { 18.0f, 3.0f } }),
    g)
{
    // Well below a high cutoff, at resonance 0: 0.19 x 16 x 5.25 = 15.96 times both slot gains.
    CascadeVoice voice({ 0, 0, 1, false });
    voice.params().Freq = 140.0f;
    voice.params().InGain = g.inGainDb;
    voice.params().Vol = g.volumeDb;
    const double slots = double(KT_math::dbToGainFast(g.inGainDb - 12.0f))
        * double(KT_math::dbToGainFast(g.volumeDb - 12.0f));
    BOOST_TEST(voice.gainAt(300.0, 0.002) / (15.96 * slots) == 1.0,
        boost::test_tools::tolerance(0.01));
}

BOOST_DATA_TEST_CASE(a_constant_input_settles_stage_two_and_the_output_returns_to_zero,
    bdata::make({ CascadeConfig { 1, 0, 0, false }, CascadeConfig { 0, 1, 2, false } }), c)
{
    // Each stage has unity gain at DC: with the loop open the second stage settles at the input
    // clipper's output (the input noise adds its small mean), and the DC blocker then pulls the
    // output back to zero.
    const float x = 2.0f;
    CascadeVoice voice(c);
    voice.params().Freq = 60.0f;
    const std::vector<float> out = voice.drive(48000, [&](int32_t) { return x; });
    const float settled = softClipCubic(KT_ZarnCascade::kInputDrive * x);
    BOOST_TEST(voice.voice().mState.c[KT_ZarnCascade::kY2] == settled,
        boost::test_tools::tolerance(2e-4f));
    BOOST_TEST(std::fabs(out.back()) < 1e-3f);
    float early = 0.0f;
    for (size_t i = 0; i < 2048; ++i)
        early = std::max(early, std::fabs(out[i]));
    BOOST_TEST(early > 1.0f);
}

struct ColourCase {
    int32_t colour;
    double loopGain; ///< |drive x scale|
};
std::ostream& operator<<(std::ostream& os, const ColourCase& c)
{
    return os << (c.colour == 0 ? "clean" : "rough");
}

BOOST_DATA_TEST_CASE(the_feedback_path_gain_and_the_input_rise_at_full_resonance,
    bdata::make({ ColourCase { 0, 1.7037866 }, ColourCase { 1, 1.9117166 } }), c)
{
    KT_FilterCoeffs coeffs {};
    KT_ZarnCascade::untunedCoefficients(coeffs, 500.0f, 1.0f, 1.0f / 96000.0f);
    const float k = KT_ZarnCascade::kEmphasisScale * coeffs.c[2];
    BOOST_TEST(k == 11.6144f, boost::test_tools::tolerance(1e-6f));

    // A tiny fourth-stage output and nothing else: the feedback is -loopGain x k x y4.
    KT_FilterCoeffs state {};
    state.count = KT_ZarnCascade::kStateCount;
    state.c[KT_ZarnCascade::kY4] = 1e-5f;
    if (c.colour == 0)
        KT_ZarnCascade::stepDelayed<0, 0>(state, coeffs, 0.0f, 1.0f);
    else
        KT_ZarnCascade::stepDelayed<0, 1>(state, coeffs, 0.0f, 1.0f);
    const double y4 = state.c[KT_ZarnCascade::kY4];
    BOOST_TEST(-double(state.x0) / (double(k) * y4) == c.loopGain,
        boost::test_tools::tolerance(1e-5));

    // From a zero state a tiny input enters the first stage raised by 1 + 0.056 k.
    KT_FilterCoeffs fresh {};
    fresh.count = KT_ZarnCascade::kStateCount;
    const float x = 1e-4f;
    KT_ZarnCascade::stepDelayed<1, 0>(fresh, coeffs, x, 1.0f);
    BOOST_TEST(double(fresh.c[KT_ZarnCascade::kI1]) / (0.19 * double(x)) == 1.6504064,
        boost::test_tools::tolerance(1e-5));
}

BOOST_DATA_TEST_CASE(qualities_two_and_three_agree_while_no_bracket_is_wider,
    bdata::make({ 0, 1 }) * bdata::make({ 0, 1 }), mode, colour)
{
    const auto input = [](int32_t i) {
        return float(0.3 * std::sin(2.0 * kPi * 220.0 * i / 48000.0)
            + 0.2 * std::sin(2.0 * kPi * 1330.0 * i / 48000.0));
    };
    const KT_RandomSequence noise = KT_RandomSequence::getSharedState();
    CascadeVoice a({ mode, colour, 2, false });
    a.params().Freq = 90.0f;
    a.params().Res = 70.0f;
    const std::vector<float> outA = a.drive(4096, input);
    KT_RandomSequence::setSharedState(noise);
    CascadeVoice b({ mode, colour, 3, false });
    b.params().Freq = 90.0f;
    b.params().Res = 70.0f;
    const std::vector<float> outB = b.drive(4096, input);
    // The same input and noise from the same cleared voice: every sample agrees until a
    // quality-2 solve stops with a bracket between the two tolerances; where they part, they
    // stay within what the coarser tolerance allows.
    size_t identical = 0;
    while (identical < outA.size() && outA[identical] == outB[identical])
        ++identical;
    BOOST_TEST_MESSAGE("identical for " << identical << " samples");
    BOOST_TEST(identical > 256u);
    double level = 0.0, worst = 0.0;
    for (size_t i = 0; i < outA.size(); ++i) {
        level = std::max(level, std::fabs(double(outA[i])));
        worst = std::max(worst, std::fabs(double(outA[i]) - double(outB[i])));
    }
    BOOST_TEST(level > 0.1);
    BOOST_TEST(worst < 0.01 * level);
}

BOOST_AUTO_TEST_CASE(a_change_of_quality_clears_the_voice)
{
    const auto input
        = [](int32_t i) { return float(0.4 * std::sin(2.0 * kPi * 330.0 * i / 48000.0)); };
    CascadeVoice voice({ 0, 0, 1, false });
    voice.params().Freq = 85.0f;
    voice.params().Res = 60.0f;
    voice.drive(1024, input);
    BOOST_TEST(voice.voice().mNeedsClear == 0);

    // What a clear keeps: the feedback history and the noise memory. A fresh voice that starts
    // from them and is marked for a clear must then render the same as the switched voice.
    CascadeVoice fresh({ 0, 0, 2, false });
    fresh.params().Freq = 85.0f;
    fresh.params().Res = 60.0f;
    std::memcpy(fresh.voice().mFeedbackHistory, voice.voice().mFeedbackHistory,
        sizeof(voice.voice().mFeedbackHistory));
    fresh.voice().mNoise = voice.voice().mNoise;
    fresh.voice().mNeedsClear = 1;
    fresh.voice().mLastCallback = member(0, 0, 2, false);

    const KT_RandomSequence noise = KT_RandomSequence::getSharedState();
    KT_RTLog::drain();
    LogCapture log;
    voice.config.quality = 2; // the quality-2 member, without a reset
    const std::vector<float> switched = voice.drive(512, input);
    KT_RTLog::drain();
    BOOST_TEST(log.contains("Needsclear was 0 - voice 0"));

    KT_RandomSequence::setSharedState(noise);
    const std::vector<float> reference = fresh.drive(512, input);
    BOOST_TEST(switched == reference, boost::test_tools::per_element());
}

BOOST_DATA_TEST_CASE(the_tuning_request_logs_the_quality_and_its_oversampling,
    bdata::make({ 0, 1, 2, 3 }), quality)
{
    CascadeVoice voice({ 0, 1, quality, true });
    KT_RTLog::drain();
    LogCapture log;
    voice.rig.lpf.reset();
    voice.drive(64, [](int32_t) { return 0.0f; });
    KT_RTLog::drain();
    const int32_t os = quality < 2 ? 2 : 4;
    BOOST_TEST(log.contains("Updating tuning tables for qlty " + std::to_string(quality) + " OS "
        + std::to_string(os)));
}

BOOST_AUTO_TEST_CASE(frame_constants_at_44100)
{
    namespace S = KT_ZarnLPFFrameSupport;
    using Q2 = KT_ZarnLPFQuality<2>;
    using Q3 = KT_ZarnLPFQuality<3>;
    const float fs = 44100.0f;
    const float period = 1.0f / fs;
    const float mfs = float(Q2::kOversampling) * fs;
    BOOST_TEST((mfs - 5000.0f) / (mfs + 5000.0f) == 0.94487f, boost::test_tools::tolerance(2e-5f));
    BOOST_TEST(S::poleFromCorner(Q2::kDcCorner, period) == 0.99950f,
        boost::test_tools::tolerance(1e-5f));
    BOOST_TEST(S::complexStagePole(Q2::kComplexCorner, period) == 0.61201f,
        boost::test_tools::tolerance(2e-5f));
    BOOST_TEST(S::poleFromCorner(Q3::kFeedbackCorner, period) == 0.99874f,
        boost::test_tools::tolerance(1e-5f));
}

BOOST_AUTO_TEST_CASE(the_untuned_fm_path_at_four_times_never_passes_note_147)
{
    // FM amount 1 (24 dB of FFM) and a modulator of 1 double the frequency of note 140, which
    // the cap holds at the frequency of note 147: 220 x 2^(78/12) / 4 = 4978 Hz in the formula's
    // terms, g = tan(pi x 4978 / fs).
    const double fs = 44100.0;
    CascadeVoice voice({ 0, 0, 2, false }, fs);
    voice.params().Freq = 140.0f;
    voice.params().FFM = 24.0f;
    voice.run(member(0, 0, 2, false), 256, [](int32_t) { return 0.0f; },
        [](int32_t) { return 1.0f; });
    const double fc147 = 220.0 * std::pow(2.0, 78.0 / 12.0) / 4.0;
    BOOST_TEST(std::fabs(fc147 - 4978.0) < 1.0);
    const double g = std::tan(kPi * fc147 / fs);
    BOOST_TEST(double(voice.voice().mCoeffs.c[1]) == g / (g + 1.0),
        boost::test_tools::tolerance(2e-4));
}

BOOST_DATA_TEST_CASE(the_tuned_reader_blends_the_nearest_rows_and_stays_in_the_table,
    bdata::make({ 0, 1 }), colour)
{
    LPFFrameRig frameRig(false, 44100.0);
    const KT_FilterTuning& tuning = frameRig.rig.lpf.tuning();
    const int32_t subTable = colour == 0 ? 5 : 4;
    const float* rows = tuning.table(0)->subTables[subTable];
    auto read = [&](float note) {
        KT_FilterCoeffs out {};
        if (colour == 0)
            getTabulatedCoefficients<0, 5>(tuning, out, note, 0.5f);
        else
            getTabulatedCoefficients<0, 4>(tuning, out, note, 0.5f);
        BOOST_TEST(out.count == 3);
        BOOST_TEST(out.c[2] == 4.0f);
        return out;
    };
    struct Expect {
        float note;
        float w0, w1, w2; ///< weights of rows r, r + 1, r + 2 ...
        int32_t row;
    };
    // Note 30: row 0. Note 30.5: rows 1 and 2 at weight -0.5. Note 147: row 117. Below 30 (a
    // cutoff that ramps past the bottom of the table) the reader stays on row 0.
    const Expect cases[] = { { 30.0f, 1.0f, 0.0f, 0.0f, 0 }, { 30.5f, 0.0f, 1.5f, -0.5f, 0 },
        { 147.0f, 1.0f, 0.0f, 0.0f, 117 }, { 29.2f, 1.0f, 0.0f, 0.0f, 0 },
        { -1e6f, 1.0f, 0.0f, 0.0f, 0 } };
    for (const Expect& e : cases) {
        BOOST_TEST_CONTEXT("note " << e.note)
        {
            const KT_FilterCoeffs out = read(e.note);
            for (int32_t j = 0; j < 2; ++j) {
                const float* r = rows + 2 * e.row + j;
                const float want = e.w0 * r[0] + e.w1 * r[2] + e.w2 * r[4];
                BOOST_TEST(out.c[j] == want, boost::test_tools::tolerance(1e-6f));
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(a_tuned_cutoff_jump_below_note_30_reads_inside_the_table)
{
    // The step target is held at 30 by the modulation while the base cutoff falls from 150 within
    // the block, so the running cutoff ends its steps below 30; the coefficients stay on row 0.
    CascadeVoice voice({ 0, 0, 0, true }, 44100.0);
    voice.params().Freq = 150.0f;
    voice.drive(256, [](int32_t) { return 0.1f; });
    voice.params().Freq = 30.0f;
    voice.params().FMSrc = 3;
    voice.params().FMDpt = -120.0f;
    voice.setRow(3, 1.0f);
    const float* rows = voice.rig.lpf.tuning().table(0)->subTables[5];
    for (int32_t block = 0; block < 8; ++block) {
        voice.drive(64, [](int32_t) { return 0.1f; });
        BOOST_TEST(voice.voice().mCoeffs.c[1] >= rows[1] - 1e-6f);
        BOOST_TEST(std::isfinite(voice.voice().mCoeffs.c[0]));
    }
}

BOOST_AUTO_TEST_CASE(a_voice_the_guard_clears_sounds_again_at_its_next_note)
{
    // The post-VCA feedback is not clamped (an amount of 2 with modulation): whatever runs away
    // and turns non-finite, the guard silences and clears the voice, which then plays its next
    // note as a fresh voice does.
    CascadeVoice voice({ 1, 1, 1, false }, 44100.0, true);
    voice.rig.settings.oscModel = 0;
    voice.params().Fback = 100.0f;
    voice.params().FbSrc = 3;
    voice.params().FbDpt = 100.0f;
    voice.setRow(3, 1.0f);
    voice.params().Res = 100.0f;
    const auto saw = [](int32_t i) { return float((i % 100) / 50.0 - 1.0); };
    voice.drive(512, saw);
    BOOST_TEST(voice.voice().mEff[KT_ZarnLPFVoice::kSlotFeedback] == 2.0f,
        boost::test_tools::tolerance(1e-6f));
    voice.voice().mState.c[KT_ZarnCascade::kY3] = std::numeric_limits<float>::infinity();
    KT_RTLog::drain();
    const std::vector<float> poisoned = voice.drive(64, saw);
    KT_RTLog::drain();
    BOOST_TEST(voice.voice().mNeedsClear == 1);
    BOOST_TEST(std::all_of(poisoned.begin(), poisoned.end(), [](float v) { return v == 0.0f; }));

    int32_t v = 0, kind = 1;
    float value = 0.0f, value2 = 0.0f;
    voice.rig.lpf.voiceEvent(v, kind, value, value2, &voice.record());
    checkSoundsAgain(voice.drive(2048, saw));
    BOOST_TEST(voice.voice().mNeedsClear == 0);
}

BOOST_AUTO_TEST_SUITE_END()
