// The Fenwie renders through the low-pass frame: the selection of its sixteen members, a saw
// through every member, the band-pass tap's blend against the low-pass tap, the slopes at
// resonance 0, the block ramp, clears and logs of the frame with these members, the tuned rows
// they read, and poisoned memories that the guard clears. The tuning flag and a missing sample
// rate are checked over every tuned model in test_zarn_lpf_tuned_models.cpp.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "HPFRenderRig.h"
#include "LPFFrameRig.h"
#include "LPFGain.h"
#include "tests/support/SignalMeasure.h"
#include "LPFMemberVoices.h"
#include "support/LPFVoiceRenderRig.h"
#include "tests/support/TestLog.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "Projects/Zarn/FilterTunings/ZarnFilterTunings.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFSelection.h"
#include "tests/support/TestNumbers.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace FenwieTest {

using TestNumbers::allFinite;

constexpr int32_t kModelFenwie = 4;

struct Member {
    bool bandpass;
    int32_t quality;
    bool tuned;
    int32_t oversampling() const { return quality < 2 ? 2 : 4; }
    KT_ProcessCallback render() const
    {
        return KT_ZarnLPFRenderTable::get().fenwie[bandpass ? 1 : 0][quality][tuned ? 1 : 0];
    }
};

std::ostream& operator<<(std::ostream& os, const Member& m)
{
    return os << (m.bandpass ? "band-pass" : "low-pass") << " quality " << m.quality
              << (m.tuned ? " tuned" : " untuned");
}

std::vector<Member> members(bool untuned, bool tuned)
{
    std::vector<Member> out;
    for (const bool bp : { false, true })
        for (int32_t q = 0; q < 4; ++q) {
            if (untuned)
                out.push_back({ bp, q, false });
            if (tuned)
                out.push_back({ bp, q, true });
        }
    return out;
}

const std::vector<Member> kAll = members(true, true);
const std::vector<Member> kTuned = members(false, true);

/** A Fenwie voice without a voice mixer: the output is the DC-blocked tap, down-sampled. */
struct FenwieVoice : LPFVoiceRenderRig {
    FenwieVoice(const Member& m, float note, float resonance, double rate = 48000.0)
        : LPFVoiceRenderRig(rate, kModelFenwie, m.quality, m.tuned)
    {
        params().BpFenw = m.bandpass ? 1 : 0;
        params().Freq = note;
        params().Res = resonance;
        select();
    }

    /** The gain of a sine at `hz` (`settledSineGain`). */
    double gainAt(double hz, double amp = 0.02) { return settledSineGain(*this, hz, amp); }
};

/** A frame rig (with the voice mixer) playing `m`, selected through the module. */
struct MixerVoice : SelectedLPFVoice {
    explicit MixerVoice(const Member& m, double rate = 48000.0)
        : SelectedLPFVoice({ kModelFenwie, m.bandpass ? 1 : 0, 0, 0 }, m.quality, m.tuned, rate)
    {
    }
};

} // namespace FenwieTest

BOOST_AUTO_TEST_SUITE(ZarnLPFFenwie)

using namespace FenwieTest;

BOOST_AUTO_TEST_CASE(the_selection_gives_sixteen_distinct_members)
{
    ZarnLPFRig rig;
    const KT_ZarnLPFRenderTable& table = KT_ZarnLPFRenderTable::get();
    std::set<KT_ProcessCallback> seen;
    rig.params.Model = kModelFenwie;
    for (const int32_t bp : { 0, 1 })
        for (int32_t quality = 0; quality < 4; ++quality)
            for (int32_t tuned = 0; tuned < 2; ++tuned) {
                rig.params.BpFenw = bp;
                rig.params.InTune = tuned;
                rig.settings.quality = quality;
                const KT_ProcessCallback callback
                    = rig.lpf.getProcessCallback(&rig.audioMan.record);
                BOOST_TEST_CONTEXT("BpFenw " << bp << " quality " << quality << " InTune " << tuned)
                {
                    BOOST_TEST(callback == table.fenwie[bp][quality][tuned]);
                    BOOST_TEST(callback == selectFenwieRender(quality, tuned != 0, bp != 0));
                }
                seen.insert(callback);
            }
    BOOST_TEST(seen.size() == 16u);
    BOOST_TEST(seen.count(nullptr) == 0u);
    BOOST_TEST(seen.count(&KT_ZarnLPF::processSilence) == 0u);
    for (int32_t q = 0; q < 4; ++q)
        for (int32_t t = 0; t < 2; ++t)
            BOOST_TEST(seen.count(table.ladder[0][q][t]) == 0u);
}

BOOST_AUTO_TEST_CASE(a_quality_outside_the_levels_selects_no_member_and_plays_the_fallback)
{
    ZarnLPFRig rig;
    const KT_ProcessCallback fallback
        = KT_ZarnLPFRenderTable::callbackFor(KT_ZarnLPFSelection::fallback());
    BOOST_REQUIRE(fallback != nullptr);
    rig.params.Model = kModelFenwie;
    for (const int32_t quality : { -1, 4 })
        for (const int32_t bp : { 0, 1 })
            for (const int32_t tuned : { 0, 1 }) {
                BOOST_TEST_CONTEXT("quality " << quality << " BpFenw " << bp << " InTune " << tuned)
                {
                    BOOST_TEST(selectFenwieRender(quality, tuned != 0, bp != 0) == nullptr);
                    rig.params.BpFenw = bp;
                    rig.params.InTune = tuned;
                    rig.settings.quality = quality;
                    BOOST_TEST(rig.lpf.getProcessCallback(&rig.audioMan.record) == fallback);
                }
            }
}

BOOST_DATA_TEST_CASE(every_member_filters_a_saw, bdata::make(kAll), m)
{
    MixerVoice voice(m);
    BOOST_REQUIRE(voice.render == m.render());
    voice.params().Freq = 90.0f;
    voice.params().Res = 60.0f;
    voice.params().ShpMix = m.bandpass ? 50.0f : 0.0f;
    const std::vector<float> out = voice.play(4096);
    BOOST_TEST(allFinite(out.data(), out.size()));
    BOOST_TEST(ZarnTest::rms(out, 1024, out.size()) > 0.01);
}

namespace {

/** Output of a member from a fresh voice (which restarts its own noise sequence). */
std::vector<float> tapAt(bool bandpass, int32_t quality, float shapeMix)
{
    FenwieVoice voice({ bandpass, quality, false }, 85.0f, 70.0f);
    voice.params().ShpMix = shapeMix;
    voice.freshVoice();
    const std::function<float(int32_t)> saw = sawInput(180.0, 48000.0);
    return voice.drive(2048, [&](int32_t i) { return 0.3f * saw(i); });
}

/** Largest |a[i] - (wa a2[i] + wb b[i])|. */
double deviation(const std::vector<float>& got, const std::vector<float>& a, double wa,
    const std::vector<float>& b, double wb)
{
    double worst = 0.0;
    for (size_t i = 0; i < got.size(); ++i)
        worst = std::max(worst, std::fabs(double(got[i]) - (wa * a[i] + wb * b[i])));
    return worst;
}

} // namespace

BOOST_DATA_TEST_CASE(the_band_pass_tap_blends_low_pass_band_pass_and_input_nodes,
    bdata::make({ 0, 1, 2, 3 }), quality)
{
    // Both taps evolve the same filter (the blend never enters the node equation), and what
    // follows the tap is linear without a voice mixer, so the outputs at the shape mixes obey
    // the blends: low-pass tap y = B + m (u - B); band-pass tap B -> a -> u.
    const std::vector<float> low0 = tapAt(false, quality, 0.0f); // B
    const std::vector<float> low1 = tapAt(false, quality, 100.0f); // u
    const std::vector<float> lowHalf = tapAt(false, quality, 50.0f);
    const std::vector<float> lowQuarter = tapAt(false, quality, 25.0f);
    const std::vector<float> band0 = tapAt(true, quality, 0.0f);
    const std::vector<float> bandHalf = tapAt(true, quality, 50.0f); // a
    const std::vector<float> bandQuarter = tapAt(true, quality, 25.0f);
    const std::vector<float> band1 = tapAt(true, quality, 100.0f);
    BOOST_REQUIRE(ZarnTest::rms(low0, 256, low0.size()) > 0.01);
    BOOST_REQUIRE(ZarnTest::rms(bandHalf, 256, bandHalf.size()) > 0.01);
    const double tol = 2e-5;
    // Shape mix 0: the low-pass node with the switch on and off, sample for sample.
    BOOST_TEST(band0 == low0, boost::test_tools::per_element());
    // 1: the input node in both modes.
    BOOST_TEST(deviation(band1, low1, 1.0, low1, 0.0) < tol);
    // 0.5: (B + u) / 2 with the switch off; the band-pass node, which is neither, with it on.
    BOOST_TEST(deviation(lowHalf, low0, 0.5, low1, 0.5) < tol);
    BOOST_TEST(deviation(bandHalf, low0, 0.5, low1, 0.5) > 0.01);
    BOOST_TEST(deviation(bandHalf, low0, 1.0, low1, 0.0) > 0.01);
    // 0.25: (a + B) / 2 on, 0.75 B + 0.25 u off.
    BOOST_TEST(deviation(bandQuarter, bandHalf, 0.5, low0, 0.5) < tol);
    BOOST_TEST(deviation(lowQuarter, low0, 0.75, low1, 0.25) < tol);
}

BOOST_DATA_TEST_CASE(toggling_the_band_pass_switch_clears_a_held_voice_once,
    bdata::make({ 0, 2 }), quality)
{
    MixerVoice voice({ false, quality, true });
    voice.params().Res = 80.0f;
    voice.play(512);
    BOOST_REQUIRE(voice.voice().mState.c[1] != 0.0f);
    voice.params().BpFenw = 1;
    const KT_ProcessCallback bandpass = voice.rig.lpf.getProcessCallback(&voice.record());
    BOOST_TEST(bandpass == KT_ZarnLPFRenderTable::get().fenwie[1][quality][1]);
    BOOST_TEST(voice.voice().mNeedsClear == 1);
    BOOST_TEST(voice.rig.lpf.tuningRebuildPending.load());
    // A marker in the DC blocker: a clear zeroes it, a plain block only lets it decay.
    voice.voice().mDcOut = 1e4f;
    KT_RTLog::drain();
    LogCapture log;
    voice.render = bandpass;
    voice.play(64);
    BOOST_TEST(voice.voice().mNeedsClear == 0);
    BOOST_TEST(std::fabs(voice.voice().mDcOut) < 1e3f);
    voice.voice().mDcOut = 1e4f;
    voice.play(64);
    KT_RTLog::drain();
    BOOST_TEST(voice.voice().mDcOut > 5e3f);
    BOOST_TEST(!log.contains("Needsclear was 0"));
}

BOOST_AUTO_TEST_CASE(at_resonance_zero_the_taps_fall_and_rise_by_their_orders)
{
    // Untuned, small signal, resonance 0: the loop's two real poles sit near 0.27 and 2.85 times
    // g fs_os / (2 pi). The low-pass tap falls by 12 dB per octave above both, the band-pass
    // node (shape mix 0.5) by 6 dB above and rises by 6 dB below them.
    for (const int32_t quality : { 0, 2 }) {
        BOOST_TEST_CONTEXT("quality " << quality)
        {
            FenwieVoice low({ false, quality, false }, 45.0f, 0.0f);
            const double lowFall = db(low.gainAt(3000.0) / low.gainAt(6000.0));
            BOOST_TEST(std::fabs(lowFall - 12.0) < 1.5, "low-pass " << lowFall << " dB");
            FenwieVoice band({ true, quality, false }, 45.0f, 0.0f);
            band.params().ShpMix = 50.0f;
            band.select();
            const double bandFall = db(band.gainAt(3000.0) / band.gainAt(6000.0));
            BOOST_TEST(std::fabs(bandFall - 6.0) < 1.0, "band-pass above " << bandFall << " dB");
            FenwieVoice high({ true, quality, false }, 115.0f, 0.0f);
            high.params().ShpMix = 50.0f;
            high.select();
            const double bandRise = db(high.gainAt(200.0) / high.gainAt(100.0));
            BOOST_TEST(std::fabs(bandRise - 6.0) < 1.0, "band-pass below " << bandRise << " dB");
        }
    }
}

BOOST_AUTO_TEST_CASE(the_block_ramp_reaches_its_targets_after_the_call)
{
    // A resonance step from 0 to 1 ramps over the call's 32 n (2x) or 64 n (4x) samples.
    struct Case {
        int32_t quality;
        int32_t count;
    };
    const Case cases[] = { { 0, 1 }, { 1, 2 }, { 2, 4 }, { 3, 1 }, { 0, 4 } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("quality " << c.quality << " sub-blocks " << c.count)
        {
            MixerVoice voice({ false, c.quality, false });
            voice.play(64);
            voice.params().Res = 100.0f;
            voice.params().ShpMix = 50.0f;
            voice.call(voice.render, 0, c.count);
            BOOST_TEST(voice.voice().mBase[KT_ZarnLPFVoice::kSlotResonance] == 1.0f);
            BOOST_TEST(voice.voice().mBase[KT_ZarnLPFVoice::kSlotShapeMix] == 0.5f);
        }
    }
}

BOOST_DATA_TEST_CASE(a_quality_change_clears_the_voice, bdata::make({ 0, 1 }), change)
{
    MixerVoice voice({ false, 0, true });
    voice.play(256);
    if (change != 0) {
        voice.rig.settings.quality = 2;
        voice.render = voice.rig.lpf.getProcessCallback(&voice.record());
        BOOST_TEST(voice.render == KT_ZarnLPFRenderTable::get().fenwie[0][2][1]);
    }
    voice.voice().mDcOut = 1e4f;
    voice.play(64);
    if (change != 0)
        BOOST_TEST(std::fabs(voice.voice().mDcOut) < 1e3f);
    else
        BOOST_TEST(voice.voice().mDcOut > 5e3f);
}

BOOST_DATA_TEST_CASE(silence_in_still_sounds_the_input_noise, bdata::make(kAll), m)
{
    FenwieVoice voice(m, 120.0f, 0.0f);
    voice.freshVoice();
    const std::vector<float> out = voice.drive(4096, [](int32_t) { return 0.0f; });
    const double level = ZarnTest::rms(out, 1024, out.size());
    BOOST_TEST(level > 0.0);
    BOOST_TEST(level < 0.01);
}

BOOST_AUTO_TEST_CASE(the_frame_logs_with_these_members)
{
    // A render change without a mark, a cutoff above 147.2 (untuned: the target is not
    // limited), the tuning refresh with the oversampling factor of the quality.
    for (const int32_t quality : { 0, 1, 2, 3 }) {
        BOOST_TEST_CONTEXT("quality " << quality)
        {
            MixerVoice voice({ true, quality, true });
            voice.play(64);
            voice.voice().mNeedsClear = 0;
            voice.voice().mLastCallback = nullptr;
            voice.rig.lpf.tuningRebuildPending = true;
            KT_RTLog::drain();
            LogCapture log;
            voice.play(192);
            KT_RTLog::drain();
            const std::string text = log.text();
            BOOST_TEST(countOf(text, "Needsclear was 0 - voice 0") == 1u);
            BOOST_TEST(countOf(text, "Updating tuning tables for qlty " + std::to_string(quality)
                           + " OS " + std::to_string(quality < 2 ? 2 : 4))
                == 1u);

            MixerVoice high({ false, quality, false });
            high.params().Freq = 150.0f;
            high.render = high.rig.lpf.getProcessCallback(&high.record());
            KT_RTLog::drain();
            LogCapture highLog;
            high.play(64);
            KT_RTLog::drain();
            BOOST_TEST(highLog.contains("IFreq IS TOO HIGH!: 150.0000000"));
        }
    }
}

BOOST_DATA_TEST_CASE(tuned_members_read_the_rows_around_the_note, bdata::make(kTuned), m)
{
    // Row r of sub-table 0 holds note 30 + r. On a row: the row; 0.25 above: 0.75 row e + 0.25
    // row e+1; 0.5 below: 1.5 row e - 0.5 row e+1 (the line through e and e+1 continued).
    struct Case {
        float note;
        int32_t row;
        float w;
    };
    const Case cases[] = { { 80.0f, 50, 0.0f }, { 80.25f, 50, 0.25f }, { 79.5f, 50, -0.5f },
        { 147.0f, 117, 0.0f }, { 150.0f, 117, 0.0f } };
    const int32_t slot = ZarnFilterTuning::slotOfSet(ZarnFilterTuning::setOfQuality(m.quality));
    for (const Case& c : cases) {
        FenwieVoice voice(m, c.note, 30.0f, 44100.0);
        voice.drive(128, [](int32_t i) { return float(0.2 * std::sin(0.03 * i)); });
        const float* rows = voice.rig.lpf.tuning().table(slot)->subTables[0];
        const KT_FilterCoeffs& got = voice.voice().mCoeffs;
        BOOST_TEST_CONTEXT(m << " note " << c.note)
        {
            BOOST_TEST(got.count == 2);
            BOOST_TEST(got.c[0] == (1.0f - c.w) * rows[c.row] + c.w * rows[c.row + 1]);
            BOOST_TEST(got.c[1] == ((0.3f * -1.98f) * 0.5081f) * 2.0f,
                boost::test_tools::tolerance(1e-6f));
        }
    }
}

BOOST_DATA_TEST_CASE(a_large_cutoff_jump_keeps_the_tuned_note_inside_the_table,
    bdata::make({ 0, 1 }), quality)
{
    // Four sub-blocks per call at 2x: a jump of the target from 30 to 147 within a call can
    // take the running note below 30 for a moment; the reader stays inside its rows.
    MixerVoice voice({ false, quality, true }, 44100.0);
    voice.params().Freq = 30.0f;
    voice.play(256);
    const float* rows = voice.rig.lpf.tuning()
                            .table(ZarnFilterTuning::slotOfSet(
                                ZarnFilterTuning::setOfQuality(quality)))
                            ->subTables[0];
    const float lowest = *std::min_element(rows, rows + ZarnFilterTuning::kRows);
    const float highest = *std::max_element(rows, rows + ZarnFilterTuning::kRows);
    for (int32_t i = 0; i < 8; ++i) {
        voice.params().Freq = (i % 2) == 0 ? 147.0f : 30.0f;
        const std::vector<float> out = voice.play(64);
        BOOST_TEST(allFinite(out.data(), out.size()));
        BOOST_TEST(voice.voice().mCoeffs.c[0] >= lowest);
        BOOST_TEST(voice.voice().mCoeffs.c[0] <= highest);
    }
}

namespace {

enum class Poison { History, Saturator, Noise };

std::ostream& operator<<(std::ostream& os, Poison p)
{
    return os << (p == Poison::History ? "node history" : p == Poison::Saturator ? "saturator"
                                                                                 : "noise");
}

} // namespace

BOOST_DATA_TEST_CASE(a_nan_in_a_memory_that_survives_clears_is_cleared,
    bdata::make({ Poison::History, Poison::Saturator, Poison::Noise }) * bdata::make({ 0, 3 }),
    poison, quality)
{
    // The node history, the output saturator's low-pass and the input noise survive a clear:
    // a NaN there would commit NaN lanes forever. The guard silences the call, zeroes them and
    // marks the voice; the next call clears it and the voice sounds again.
    MixerVoice voice({ false, quality, true });
    voice.rig.mixerParams.mode = KT_ZarnVoiceMixerParams::kComplex;
    voice.params().Res = 90.0f;
    voice.play(256);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    KT_ZarnLPFVoice& v = voice.voice();
    if (poison == Poison::History)
        std::fill(v.mFeedbackHistory, v.mFeedbackHistory + 3, nan);
    else if (poison == Poison::Saturator)
        v.mComplexLowL = nan;
    else
        v.mNoise = nan;
    voice.play(64);
    BOOST_TEST(allFinite(voice.row(LPFFrameRig::kOutputBus), 128));
    BOOST_TEST(allFinite(voice.row(LPFFrameRig::kSumBus), 128));
    BOOST_TEST(v.mNeedsClear == 1);
    const std::vector<float> after = voice.play(2048);
    BOOST_TEST(allFinite(after.data(), after.size()));
    BOOST_TEST(ZarnTest::rms(after, 512, after.size()) > 0.01);
    BOOST_TEST(std::isfinite(v.mFeedbackHistory[0]));
    BOOST_TEST(std::isfinite(v.mNoise));
    BOOST_TEST(std::isfinite(v.mComplexLowL));
}

BOOST_AUTO_TEST_SUITE_END()
