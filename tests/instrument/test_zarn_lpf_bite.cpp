// The BITE renders through the low-pass frame: the selection of its sixteen members and of the
// last fallback, a saw through every member, the two one-pole slopes at resonance 0, the rate
// constants at 2x and 4x, the tuned rows the members read, the frame's limits, pan law and output
// mode with these members, and a voice that a NaN poisons and the next clear restores. The
// tuning flag and a missing sample rate are checked over every tuned model in
// test_zarn_lpf_tuned_models.cpp.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "HPFRenderRig.h"
#include "LPFFrameRig.h"
#include "LPFGain.h"
#include "LPFMemberVoices.h"
#include "support/LPFPitchProbe.h"
#include "support/LPFVoiceRenderRig.h"
#include "tests/support/TestLog.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "ObjectLibrary/DSP/KT_ZarnOscMath.h"
#include "Projects/Zarn/LowPass/KT_ZarnBiteCoefficients.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFFrameImpl.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFSelection.h"
#include "tests/support/TestNumbers.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace BiteTest {

using TestNumbers::kPi;
constexpr int32_t kModelBite = 3;

struct Member {
    int32_t revision;
    int32_t quality;
    bool tuned;
    int32_t oversampling() const { return quality < 2 ? 2 : 4; }
    KT_ProcessCallback render() const
    {
        return KT_ZarnLPFRenderTable::get().bite[revision - 1][quality][tuned ? 1 : 0];
    }
};

std::ostream& operator<<(std::ostream& os, const Member& m)
{
    return os << "revision " << m.revision << " quality " << m.quality
              << (m.tuned ? " tuned" : " untuned");
}

std::vector<Member> members(bool untuned, bool tuned, int32_t fromQuality = 0)
{
    std::vector<Member> out;
    for (int32_t r = 1; r <= 2; ++r)
        for (int32_t q = fromQuality; q < 4; ++q) {
            if (untuned)
                out.push_back({ r, q, false });
            if (tuned)
                out.push_back({ r, q, true });
        }
    return out;
}

const std::vector<Member> kAll = members(true, true);
const std::vector<Member> kUntuned = members(true, false);
const std::vector<Member> kTuned = members(false, true);
const std::vector<Member> kSolved = members(true, true, 1);

/** A BITE voice of the low-pass module without a voice mixer, playing `m`. */
struct BiteVoice : LPFVoiceRenderRig {
    BiteVoice(const Member& m, float note, float resonance, double rate = 48000.0)
        : LPFVoiceRenderRig(rate, kModelBite, m.quality, m.tuned)
    {
        params().SkRev = m.revision;
        params().Freq = note;
        params().Res = resonance;
        select();
    }

    /** The gain of a sine at `hz` (`settledSineGain`). */
    double gainAt(double hz, double amp = 0.05)
    {
        return settledSineGain(*this, hz, amp, 3072, 6144);
    }
};

/** The corner in Hz of a one-pole whose bilinear term is 4 tan(pi f / (2 fs)) at OS x fs. */
double onePoleCorner(double f, double rate, int32_t os)
{
    return os * rate / kPi * std::atan(4.0 * std::tan(kPi * f / (2.0 * rate)));
}

/** The design frequency F of a cutoff note. */
double designFrequency(int32_t revision, double note, int32_t os)
{
    return 110.0 * std::pow(2.0, (note - 69.0) / 12.0) / os
        * KT_ZarnBite::kRevisions[revision - 1].frequencyFactor;
}

/**
 * The small-signal response at `hz` of the open loop (resonance 0): the two bilinear one-poles at
 * F and 3F at the oversampled rate, then the output DC blocker.
 */
double modelGain(int32_t revision, int32_t os, double note, double hz, double rate)
{
    const double f = designFrequency(revision, note, os);
    const std::complex<double> zi = std::polar(1.0, -2.0 * kPi * hz / (os * rate));
    auto stage = [&](double g) { return g * (1.0 + zi) / ((g + 1.0) + (g - 1.0) * zi); };
    const double g1 = 4.0 * std::tan(kPi * f / (2.0 * rate));
    const double g3 = 4.0 * std::tan(kPi * 3.0 * f / (2.0 * rate));
    return std::abs(stage(g1) * stage(g3)) * dcBlockerGain(os, hz, rate);
}

/** A frame rig (with the voice mixer) playing `m`, selected through the module. */
struct MixerVoice : SelectedLPFVoice {
    explicit MixerVoice(const Member& m, double rate = 48000.0)
        : SelectedLPFVoice({ kModelBite, 0, 0, m.revision }, m.quality, m.tuned, rate)
    {
    }
};

} // namespace BiteTest

BOOST_AUTO_TEST_SUITE(ZarnLPFBite)

using namespace BiteTest;

BOOST_AUTO_TEST_CASE(the_selection_gives_sixteen_distinct_members)
{
    // SlnKyRevision 1 picks revision 1, any other value revision 2; each selection logs the
    // model.
    ZarnLPFRig rig;
    const KT_ZarnLPFRenderTable& table = KT_ZarnLPFRenderTable::get();
    std::set<KT_ProcessCallback> seen;
    rig.params.Model = kModelBite;
    for (const int32_t skRev : { 1, 2, 0, 7 })
        for (int32_t quality = 0; quality < 4; ++quality)
            for (int32_t tuned = 0; tuned < 2; ++tuned) {
                rig.params.SkRev = skRev;
                rig.params.InTune = tuned;
                rig.settings.quality = quality;
                KT_RTLog::drain();
                LogCapture log;
                const KT_ProcessCallback callback
                    = rig.lpf.getProcessCallback(&rig.audioMan.record);
                KT_RTLog::drain();
                const int32_t revision = skRev == 1 ? 1 : 2;
                BOOST_TEST_CONTEXT("SlnKyRevision " << skRev << " quality " << quality
                                                    << " InTune " << tuned)
                {
                    BOOST_TEST(callback == table.bite[revision - 1][quality][tuned]);
                    BOOST_TEST(log.contains("GETING CALLBACK FOR FILTER 3"));
                }
                seen.insert(callback);
            }
    BOOST_TEST(seen.size() == 16u);
    BOOST_TEST(seen.count(&KT_ZarnLPF::processSilence) == 0u);
    for (const KT_ProcessCallback ladder : { table.ladder[0][0][0], table.ladder[0][2][1] })
        BOOST_TEST(seen.count(ladder) == 0u);
}

BOOST_AUTO_TEST_CASE(unknown_models_and_qualities_play_the_untuned_quality_zero_revision_two)
{
    struct Case {
        int32_t model;
        int32_t quality;
        int32_t inTune;
    };
    const Case cases[] = {
        { 12, 1, 1 }, { -1, 0, 0 }, { 99, 3, 1 }, // no such model
        { 0, 4, 1 }, { 1, -1, 0 }, { 2, 9, 1 }, { 3, 4, 1 }, { 11, 5, 0 }, // no such quality
    };
    ZarnLPFRig rig;
    const KT_ProcessCallback expected = KT_ZarnLPFRenderTable::get().bite[1][0][0];
    BOOST_REQUIRE(expected != nullptr);
    for (const Case& c : cases) {
        rig.params.Model = c.model;
        rig.params.InTune = c.inTune;
        rig.params.SkRev = 1;
        rig.settings.quality = c.quality;
        KT_RTLog::drain();
        LogCapture log;
        const KT_ProcessCallback callback = rig.lpf.getProcessCallback(&rig.audioMan.record);
        KT_RTLog::drain();
        BOOST_TEST_CONTEXT("model " << c.model << " quality " << c.quality)
        {
            BOOST_TEST(callback == expected);
            BOOST_TEST(
                log.contains("GETING CALLBACK FOR FILTER " + std::to_string(c.model)));
        }
    }
}

BOOST_DATA_TEST_CASE(every_member_filters_a_saw, bdata::make(kAll), m)
{
    MixerVoice voice(m);
    BOOST_REQUIRE(voice.render == m.render());
    voice.params().Freq = 90.0f;
    voice.params().Res = 60.0f;
    const std::vector<float> out = voice.play(4096);
    double sum = 0.0;
    bool finite = true;
    for (size_t i = 1024; i < out.size(); ++i) {
        finite = finite && std::isfinite(out[i]);
        sum += double(out[i]) * out[i];
    }
    BOOST_TEST(finite);
    BOOST_TEST(std::sqrt(sum / double(out.size() - 1024)) > 0.01);
}

BOOST_DATA_TEST_CASE(at_resonance_zero_two_one_poles_give_twelve_db_per_octave,
    bdata::make(kUntuned), m)
{
    // The note that puts the second stage's corner (3F) near 1 kHz at 48 kHz.
    const double rate = 48000.0;
    const double factor = KT_ZarnBite::kRevisions[m.revision - 1].frequencyFactor;
    const float note = float(69.0 + 12.0 * std::log2(1000.0 / (110.0 * 6.0 * factor)));
    const int32_t os = m.oversampling();
    const double corner
        = onePoleCorner(3.0 * designFrequency(m.revision, note, os), rate, os);
    BOOST_TEST(std::fabs(corner - 1000.0) < 30.0);
    BiteVoice voice(m, note, 0.0f, rate);
    const double pass = voice.gainAt(100.0);
    const double high = voice.gainAt(4.0 * corner);
    const double higher = voice.gainAt(8.0 * corner);
    // Two poles: 12 dB per octave two octaves above the upper corner.
    BOOST_TEST(std::fabs(db(high / higher) - 12.0) < 1.0);
    // And the response is that of the two stages at F and 3F.
    const double expected = db(modelGain(m.revision, os, note, 4.0 * corner, rate)
        / modelGain(m.revision, os, note, 100.0, rate));
    BOOST_TEST(std::fabs(db(high / pass) - expected) < 0.3);
}

BOOST_DATA_TEST_CASE(untuned_full_resonance_pitch_follows_the_cutoff, bdata::make({ 1, 2 }), revision)
{
    // Whether a member self-oscillates or rings at its resonance peak, an octave of cutoff moves
    // its pitch by a little less than an octave (what is left over, the tuning tables correct),
    // and the four qualities ring at nearly the same pitch: the four-times members halve their
    // cutoff for their doubled rate.
    const float notes[2] = { 80.0f, 92.0f };
    double pitch[4][2] = {};
    for (int32_t q = 0; q < 4; ++q)
        for (int32_t i = 0; i < 2; ++i) {
            const double guess = 2.0 * 110.0 * std::pow(2.0, (notes[i] - 69.0) / 12.0);
            pitch[q][i] = measureMemberPitch(
                { kModelBite, revision, q, false }, 48000.0, notes[i], guess)
                              .hz;
        }
    for (int32_t q = 0; q < 4; ++q) {
        BOOST_TEST_CONTEXT("quality " << q << ": " << pitch[q][0] << " Hz, " << pitch[q][1] << " Hz")
        {
            BOOST_TEST(pitch[q][0] > 0.0);
            const double octave = centsBetween(pitch[q][1], pitch[q][0]);
            BOOST_TEST(octave > 1000.0);
            BOOST_TEST(octave < 1250.0);
            BOOST_TEST(std::fabs(centsBetween(pitch[q][0], pitch[1][0])) < 200.0);
        }
    }
}

BOOST_AUTO_TEST_CASE(rate_constants_at_48000)
{
    // DC blocker, Mode 2 smoothing pole and input-noise pole of each quality at 48 kHz; the
    // BITE's own DC pole stays 1 - 64 / fs at every quality.
    namespace S = KT_ZarnLPFFrameSupport;
    struct Row {
        int32_t quality;
        float dc, mode2, noise;
    };
    const Row rows[] = {
        { 1, 0.99908334f, 0.36f, 0.9009901f },
        { 2, 0.99954164f, 0.64f, 0.9492386f },
        { 3, 0.99954164f, 0.64f, 0.9492386f },
    };
    const float rate = 48000.0f;
    const float period = 1.0f / rate;
    for (const Row& row : rows) {
        BOOST_TEST_CONTEXT("quality " << row.quality)
        {
            const bool fast = row.quality >= 2;
            const float dcCorner = fast ? KT_ZarnLPFQuality<2>::kDcCorner
                                        : KT_ZarnLPFQuality<1>::kDcCorner;
            const float complexCorner = fast ? KT_ZarnLPFQuality<2>::kComplexCorner
                                             : KT_ZarnLPFQuality<1>::kComplexCorner;
            BOOST_TEST(S::poleFromCorner(dcCorner, period) == row.dc,
                boost::test_tools::tolerance(1e-7f));
            const float t = 1.0f - complexCorner * period;
            BOOST_TEST(t * t == row.mode2, boost::test_tools::tolerance(1e-6f));
            const float mfs = (fast ? 4.0f : 2.0f) * rate;
            BOOST_TEST((mfs - 5000.0f) * (1.0f / (mfs + 5000.0f)) == row.noise,
                boost::test_tools::tolerance(1e-6f));
        }
    }
    for (const Member& m : kAll) {
        BiteVoice voice(m, 80.0f, 50.0f, 48000.0);
        voice.drive(64, [](int32_t) { return 0.0f; });
        const int32_t slot = KT_ZarnBite::kRevisions[m.revision - 1].dcPole;
        BOOST_TEST(voice.voice().mCoeffs.c[slot] == 0.99866664f, m);
    }
}

BOOST_DATA_TEST_CASE(four_times_members_take_half_the_cutoff_and_keep_the_host_terms,
    bdata::make({ 1, 2 }), revision)
{
    // Untuned, same note and resonance: quality 2 and 3 hold the coefficients of quality 1 an
    // octave lower in the stages and the high-pass, and quality 1's DC, smoother and resonance
    // terms; the tuned quality 2 and 3 members hold the same coefficients.
    const KT_ZarnBiteRevision& k = KT_ZarnBite::kRevisions[revision - 1];
    const auto coefficientsOf = [&](int32_t quality, bool tuned, float note) {
        BiteVoice voice({ revision, quality, tuned }, note, 40.0f, 48000.0);
        voice.drive(128, [](int32_t i) { return float(0.2 * std::sin(0.03 * i)); });
        return voice.voice().mCoeffs;
    };
    const KT_FilterCoeffs q1 = coefficientsOf(1, false, 96.0f);
    const KT_FilterCoeffs q1Octave = coefficientsOf(1, false, 84.0f);
    for (const int32_t quality : { 2, 3 }) {
        const KT_FilterCoeffs q = coefficientsOf(quality, false, 96.0f);
        BOOST_TEST_CONTEXT("quality " << quality)
        {
            for (const int32_t j : { 0, 1, 2, 3, k.highpassGain, k.highpassPole })
                BOOST_TEST(q.c[j] == q1Octave.c[j], boost::test_tools::tolerance(2e-6f));
            for (const int32_t j : { k.dcPole, k.smootherPole, KT_ZarnBite::kFeedbackGain })
                BOOST_TEST(q.c[j] == q1.c[j]);
            BOOST_TEST(q.c[0] != q1.c[0]);
        }
    }
    const KT_FilterCoeffs tuned2 = coefficientsOf(2, true, 96.0f);
    const KT_FilterCoeffs tuned3 = coefficientsOf(3, true, 96.0f);
    BOOST_TEST(std::memcmp(tuned2.c, tuned3.c, sizeof(tuned2.c)) == 0);
    BOOST_TEST(tuned2.c[0] != coefficientsOf(1, true, 96.0f).c[0]);
}

BOOST_DATA_TEST_CASE(tuned_members_read_the_rows_around_the_note, bdata::make(kTuned), m)
{
    // Row r holds note 30 + r. Note 147 reads row 117 alone; just below it the line through
    // rows 117 and 118 continues downwards; at note 30 row 0 alone, just above it rows 0 and 1.
    struct Case {
        float note;
        int32_t row;
        float w; ///< weight of the next row
    };
    const Case cases[] = { { 147.0f, 117, 0.0f }, { 146.75f, 117, -0.25f }, { 150.0f, 117, 0.0f },
        { 30.0f, 0, 0.0f }, { 30.25f, 0, 0.25f }, { 20.0f, 0, 0.0f } };
    const int32_t slot = ZarnFilterTuning::slotOfSet(ZarnFilterTuning::setOfQuality(m.quality));
    const int32_t sub = KT_ZarnBite::kRevisions[m.revision - 1].tuningSubTable;
    for (const Case& c : cases) {
        BiteVoice voice(m, c.note, 70.0f, 44100.0);
        voice.drive(128, [](int32_t i) { return float(0.2 * std::sin(0.03 * i)); });
        const float* rows = voice.rig.lpf.tuning().table(slot)->subTables[sub];
        const float* lower = rows + 8 * c.row;
        const float* upper = lower + 8;
        const KT_FilterCoeffs& got = voice.voice().mCoeffs;
        BOOST_TEST_CONTEXT(m << " note " << c.note)
        {
            BOOST_TEST(got.count == 9);
            for (int32_t j = 0; j < 8; ++j)
                BOOST_TEST(got.c[j] == (1.0f - c.w) * lower[j] + c.w * upper[j]);
            BOOST_TEST(got.c[8]
                == float(0.7 * KT_ZarnBite::kRevisions[m.revision - 1].feedbackGain),
                boost::test_tools::tolerance(1e-6f));
        }
    }
}

BOOST_DATA_TEST_CASE(the_cutoff_note_stays_within_30_and_147, bdata::make(kAll), m)
{
    // Frequency 150 with a positive modulation plays note 147; Frequency 30 with a negative one
    // plays note 30: the coefficients are those of the limit notes.
    for (const float sign : { 1.0f, -1.0f }) {
        MixerVoice voice(m);
        voice.params().Freq = sign > 0.0f ? 150.0f : 30.0f;
        voice.params().FMSrc = 2;
        voice.params().FMDpt = 120.0f * sign;
        voice.setRow(2, 1.0f);
        voice.play(256);
        const float limit = sign > 0.0f ? 147.0f : 30.0f;
        BiteVoice reference(m, limit, 0.0f, 48000.0);
        reference.params().Freq = limit;
        reference.drive(64, [](int32_t) { return 0.0f; });
        const KT_FilterCoeffs& got = voice.voice().mCoeffs;
        const KT_FilterCoeffs& want = reference.voice().mCoeffs;
        BOOST_TEST_CONTEXT(m << " limit " << limit)
        {
            BOOST_TEST(std::fabs(voice.voice().mEff[KT_ZarnLPFVoice::kSlotCutoff] - limit)
                < 1e-3f);
            for (int32_t j = 0; j < 8; ++j)
                BOOST_TEST(got.c[j] == want.c[j], boost::test_tools::tolerance(1e-4f));
        }
    }
}

BOOST_DATA_TEST_CASE(centre_pan_gives_both_channels_the_same_share, bdata::make(kAll), m)
{
    MixerVoice voice(m);
    voice.rig.mixerParams.pan = 0.0f;
    voice.rig.mixerParams.vol = 60.0f;
    std::vector<float> right;
    const std::vector<float> left = voice.play(512, &right);
    const float share = 0.6f * std::sqrt(0.5f);
    BOOST_TEST(voice.voice().mGainL == share, boost::test_tools::tolerance(1e-6f));
    BOOST_TEST(voice.voice().mGainR == share, boost::test_tools::tolerance(1e-6f));
    BOOST_TEST(left == right, boost::test_tools::per_element());
}

BOOST_DATA_TEST_CASE(output_mode_two_maps_silence_to_silence, bdata::make(kAll), m)
{
    // A closed VCA (its row at 0) hands the two-band curve silence: the output stays exactly 0
    // while the filter itself is playing a saw.
    MixerVoice voice(m);
    voice.rig.mixerParams.mode = KT_ZarnVoiceMixerParams::kComplex;
    voice.setRow(1, 0.0f);
    std::vector<float> right;
    const std::vector<float> left = voice.play(512, &right);
    bool silent = true;
    for (size_t i = 0; i < left.size(); ++i)
        silent = silent && left[i] == 0.0f && right[i] == 0.0f;
    BOOST_TEST(silent);
    BOOST_TEST(voice.voice().mState.x1 != 0.0f);
}

BOOST_DATA_TEST_CASE(a_nan_input_is_cleared_and_the_voice_plays_on, bdata::make(kSolved), m)
{
    // A NaN reaches the solved loop (revision 1) or the resamplers' memories (revision 2 clips
    // it at its input): the solver's search ends (a NaN residual counts as a sign change), the
    // frame's guard silences and marks the voice, and the next call clears it and plays again.
    MixerVoice voice(m);
    voice.params().Res = 100.0f;
    voice.play(256);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::fill(voice.row(LPFFrameRig::kInputBus), voice.row(LPFFrameRig::kInputBus) + 64, nan);
    voice.call(voice.render);
    bool finite = true;
    for (int32_t i = 0; i < 128; ++i)
        finite = finite && std::isfinite(voice.row(LPFFrameRig::kOutputBus)[i]);
    BOOST_TEST(finite);
    BOOST_TEST(voice.voice().mNeedsClear == 1);
    const std::vector<float> after = voice.play(2048);
    double sum = 0.0;
    for (const float v : after) {
        finite = finite && std::isfinite(v);
        sum += double(v) * v;
    }
    BOOST_TEST(finite);
    BOOST_TEST(std::sqrt(sum / double(after.size())) > 0.01);
    BOOST_TEST(voice.voice().mNeedsClear == 0);
    BOOST_TEST(std::isfinite(voice.voice().mSolverWidth));
}

BOOST_AUTO_TEST_SUITE_END()
