// The low-pass render frame with a probing core: slot targets and ramps, the per-step cutoff
// modulation and coefficient ramp, the filter-FM path, clears (mark, render switch, note start),
// the tuning refresh after a reset, the guard against a non-finite voice, a throw inside the
// render, a missing settings block, calls it cannot serve, and the resampling path at 2x and 4x.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "HPFRenderRig.h"
#include "LPFFrameRig.h"
#include "LPFProbeCore.h"
#include "tests/support/TestLog.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Math/KT_Random.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using ZarnTest::LPFFrameRig;

namespace {

using namespace ZarnTest::LPFProbe;

using ZarnTest::kUnitVolume;

/** Drains the real-time queue into the log and returns what the log gained meanwhile. */
std::string drainedLog(const ZarnTest::LogCapture& log)
{
    KT_RTLog::drain();
    return log.text();
}

} // namespace

BOOST_AUTO_TEST_SUITE(LPFFrameSlots)

BOOST_AUTO_TEST_CASE(AClearSetsEverySlotToItsTargetEvenInAnEmptyCall)
{
    LPFFrameRig rig;
    KT_ZarnLPFParams& p = rig.params();
    rig.rig.settings.scaledSpreads[KT_ZarnGlobalSettings::kCutoff * 8 + 0] = 1.5f;
    p.Freq = 80.0f;
    p.Res = 50.0f;
    p.ResSrc = 3;
    p.ResDpt = 20.0f;
    rig.setRow(3, 0.5f);
    p.InGain = 6.0f;
    p.Vol = 0.0f;
    p.FfmSrc = 4;
    p.FfmDpt = 0.2f;
    rig.setRow(4, 0.5f);
    p.FFM = 0.1f;
    p.FbSrc = 5;
    p.FbDpt = 10.0f;
    rig.setRow(5, -1.0f);
    p.Fback = 30.0f;
    p.KeyScl = 40.0f;
    p.ShpMix = 150.0f;
    std::fill(rig.row(LPFFrameRig::kOutputBus), rig.row(LPFFrameRig::kOutputBus) + 64, 9.0f);
    resetProbe();

    rig.call(kProbe2x, 0, 0);

    const KT_ZarnLPFVoice& v = rig.voice();
    const float expected[9] = { 80.0f + 2.0f * 1.5f, (0.5f * 20.0f + 50.0f) * 0.01f,
        KT_math::dbToGainFast(6.0f - 12.0f), KT_math::dbToGainFast(0.0f - 12.0f),
        (0.5f * 0.2f + 0.1f) * 0.041666668f, (-1.0f * 10.0f + 30.0f) * 0.01f, 40.0f, 1.0f, 0.0f };
    for (int32_t k = 0; k < 9; ++k) {
        BOOST_TEST_CONTEXT("slot " << k)
        {
            BOOST_TEST(v.mBase[k] == expected[k]);
            BOOST_TEST(v.mEff[k] == expected[k]);
        }
    }
    BOOST_TEST(v.mNeedsClear == 0);
    BOOST_TEST(gProbe.clears == 1);
    BOOST_TEST(gProbe.ticks == 0);
    BOOST_TEST(v.mState.count == ProbeCore::kStateCount);
    BOOST_TEST(v.mState.c[1] == 7.0f);
    BOOST_TEST(v.mCoeffs.c[0] == noteToFrequency(83.0f) * 0.5f);
    BOOST_TEST(v.mCoeffs.c[1] == expected[1]);
    BOOST_TEST(v.mLastCallback == kProbe2x);
    BOOST_TEST(rig.row(LPFFrameRig::kOutputBus)[0] == 9.0f);
}

BOOST_AUTO_TEST_CASE(TunedInstancesKeepTheCutoffTargetWithinTheTable)
{
    LPFFrameRig rig;
    rig.params().InTune = 1;
    for (const auto& [freq, spread, want] : { std::tuple { 150.0f, 0.0f, 147.0f },
             std::tuple { 30.0f, -2.0f, 30.0f }, std::tuple { 100.0f, 1.0f, 102.0f } }) {
        rig.params().Freq = freq;
        rig.rig.settings.scaledSpreads[KT_ZarnGlobalSettings::kCutoff * 8] = spread;
        rig.voice().mNeedsClear = 1;
        rig.call(kProbeTuned, 0, 0);
        BOOST_TEST(rig.voice().mEff[0] == want);
    }
}

BOOST_AUTO_TEST_CASE(SlotsRampLinearlyAndReachTheirTargetAtTheCallEnd)
{
    for (const int32_t count : { 1, 2, 4 }) {
        BOOST_TEST_CONTEXT("sub-blocks " << count)
        {
            LPFFrameRig rig;
            rig.call(kProbe2x, 0, 0);
            rig.params().Res = 100.0f;
            rig.params().InGain = 0.0f;
            resetProbe();
            rig.call(kProbe2x, 0, count);
            const int32_t samples = 16 * count * 2;
            BOOST_REQUIRE(gProbe.ticks == samples);
            for (int32_t i : { 0, samples / 2 - 1, samples - 1 })
                BOOST_TEST(gProbe.eff1[i] == float(i + 1) / float(samples),
                    boost::test_tools::tolerance(1e-5f));
            BOOST_TEST(rig.voice().mBase[1] == 1.0f, boost::test_tools::tolerance(1e-5f));
            BOOST_TEST(rig.voice().mBase[2] == KT_math::dbToGainFast(-12.0f),
                boost::test_tools::tolerance(1e-5f));
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(LPFFrameCutoff)

// Row values per control step and the note each must give: Freq 100 + 10 x FM row.
BOOST_AUTO_TEST_CASE(TheCutoffFollowsTheRowsEveryControlStepWithin30To147)
{
    LPFFrameRig rig;
    KT_ZarnLPFParams& p = rig.params();
    p.FMSrc = 2;
    p.FMDpt = 10.0f;
    p.FM2Src = 3;
    p.FM2Dpt = 2.0f;
    p.KeySrc = 4;
    p.KeyScl = 50.0f;
    const float fm[16] = { 0, 1, -1, 2, 9, -9, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    const float fm2[16] = { 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0 };
    const float key[16] = { 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 1, -1, 0, 0, 0, 0, 0 };
    for (int32_t s = 0; s < 16; ++s) {
        rig.mod[16 * 2 + s] = fm[s];
        rig.mod[16 * 3 + s] = fm2[s];
        rig.mod[16 * 4 + s] = key[s];
    }
    rig.call(kProbe2x, 0, 0);
    resetProbe();
    rig.call(kProbe2x, 0, 4);
    BOOST_REQUIRE(gProbe.ticks == 128);
    float previous = 100.0f;
    for (int32_t s = 0; s < 16; ++s) {
        float note = fm[s] * 10.0f + 100.0f + fm2[s] * 2.0f + key[s] * 50.0f * 0.64f;
        note = std::min(147.0f, std::max(30.0f, note));
        BOOST_TEST_CONTEXT("step " << s)
        {
            // The slot reaches the step's note at the step's last sample ...
            BOOST_TEST(gProbe.eff0[8 * s + 7] == note, boost::test_tools::tolerance(2e-5f));
            // ... and the coefficients reach the cutoff the step started from.
            BOOST_TEST(gProbe.c0[8 * s + 7] == noteToFrequency(std::min(previous, 147.0f)) * 0.5f,
                boost::test_tools::tolerance(1e-4f));
        }
        previous = note;
    }
}

BOOST_AUTO_TEST_CASE(AFreqChangeRampsOverTheWholeCall)
{
    // Unmodulated, each step's note is the block-ramped base; the cutoff slot ends each step at
    // that note plus (P - S) x inc, and the base reaches the new Freq at the call's end.
    for (const KT_ProcessCallback render : { kProbe2x, kProbe4x }) {
        const int32_t os = render == kProbe2x ? 2 : 4;
        const int32_t stepSamples = 4 * os;
        BOOST_TEST_CONTEXT("oversampling " << os)
        {
            LPFFrameRig rig;
            rig.call(render, 0, 0);
            rig.params().Freq = 60.0f;
            resetProbe();
            rig.call(render, 0, 4);
            BOOST_REQUIRE(gProbe.ticks == 64 * os);
            const float inc = -40.0f / float(64 * os);
            for (int32_t s = 0; s < 16; ++s) {
                const float note = 100.0f + inc * float(stepSamples * s);
                const float expected = note + float(stepSamples - 16) * inc;
                BOOST_TEST(gProbe.eff0[stepSamples * s + stepSamples - 1] == expected,
                    boost::test_tools::tolerance(1e-4f));
            }
            BOOST_TEST(rig.voice().mBase[0] == 60.0f, boost::test_tools::tolerance(1e-4f));
        }
    }
}

BOOST_AUTO_TEST_CASE(TheTooHighLogReactsToTheSlotAndChangesNothing)
{
    LPFFrameRig rig;
    rig.params().Freq = 150.0f;
    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    resetProbe();
    rig.call(kProbe2x, 0, 4);
    const std::string text = drainedLog(log);
    BOOST_TEST(text.find("IFreq IS TOO HIGH!: 150.0000000") != std::string::npos);
    BOOST_TEST(rig.voice().mBase[0] == 150.0f);
    // The steps' notes stop at 147, so the coefficients of the second step on do too.
    const float f147 = noteToFrequency(147.0f) * 0.5f;
    for (int32_t i = 16; i < 128; ++i)
        BOOST_TEST(gProbe.c0[i] <= f147 * 1.00001f);
}

BOOST_AUTO_TEST_CASE(TheFilterFmFollowsTheRightInputEverySample)
{
    // At 1x the right input reaches the coefficients unfiltered. Each case starts with a clear,
    // so the FM amount stands at its target from the first sample on.
    LPFFrameRig rig(false);
    const float fn = noteToFrequency(100.0f);
    const float f147 = noteToFrequency(147.0f);
    const float amount = 2.4f * 0.041666668f;
    struct Case {
        float ffm;
        float fmIn;
        float expected;
    };
    for (const Case& c : { Case { 2.4f, 0.0f, fn }, Case { 2.4f, 1.0f, fn * exp2Poly(amount) },
             Case { 2.4f, -1.0f, fn * exp2Poly(-amount) }, Case { 24.0f, 8.0f, f147 } }) {
        BOOST_TEST_CONTEXT("FFM " << c.ffm << ", fm input " << c.fmIn)
        {
            rig.params().FFM = c.ffm;
            rig.voice().mNeedsClear = 1;
            resetProbe();
            rig.run(kProbe1x, 64, zero, [&c](int32_t) { return c.fmIn; });
            for (int32_t i = 0; i < 64; ++i)
                BOOST_TEST(gProbe.c0[i] == c.expected);
        }
    }
}

BOOST_AUTO_TEST_CASE(AnFmAmountOfExactly001TakesThePerSamplePath)
{
    // The FFM value whose slot is exactly 0.01f.
    float ffm = 0.24f;
    for (int32_t i = 0; i < 64 && ffm * 0.041666668f != 0.01f; ++i)
        ffm = std::nextafter(ffm, ffm * 0.041666668f < 0.01f ? 1.0f : 0.0f);
    BOOST_REQUIRE(ffm * 0.041666668f == 0.01f);
    LPFFrameRig rig(false);
    const float fn = noteToFrequency(100.0f);
    rig.params().FFM = ffm;
    rig.voice().mNeedsClear = 1;
    resetProbe();
    rig.run(kProbe1x, 64, zero, [](int32_t) { return 1.0f; });
    BOOST_TEST(gProbe.c0[10] == fn * exp2Poly(0.01f));
    // Just below the threshold the coefficients stay on the per-step ramp.
    rig.params().FFM = 0.2f;
    rig.voice().mNeedsClear = 1;
    resetProbe();
    rig.run(kProbe1x, 64, zero, [](int32_t) { return 1.0f; });
    BOOST_TEST(gProbe.c0[10] == fn);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(LPFFrameClears)

BOOST_AUTO_TEST_CASE(AMarkOrAnotherRenderClearsTheVoice)
{
    LPFFrameRig rig;
    resetProbe();
    rig.call(kProbe2x); // the module's reset marked the voice
    BOOST_TEST(gProbe.clears == 1);
    rig.call(kProbe2x);
    BOOST_TEST(gProbe.clears == 1);
    BOOST_TEST(rig.voice().mState.c[0] == 256.0f);

    // A quality change hands the voice another instance: it clears, and says nobody asked.
    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    rig.call(kProbe4x);
    BOOST_TEST(gProbe.clears == 2);
    BOOST_TEST(rig.voice().mState.c[0] == 256.0f);
    BOOST_TEST(drainedLog(log).find("Needsclear was 0 - voice 0") != std::string::npos);

    // Asked for, the switch back is silent.
    ZarnTest::LogCapture quiet;
    rig.voice().mNeedsClear = 1;
    rig.call(kProbe2x);
    BOOST_TEST(gProbe.clears == 3);
    BOOST_TEST(drainedLog(quiet).find("Needsclear") == std::string::npos);

    rig.voice().mNeedsClear = 1;
    rig.call(kProbe2x);
    BOOST_TEST(gProbe.clears == 4);
    BOOST_TEST(rig.voice().mState.c[0] == 128.0f);
}

BOOST_AUTO_TEST_CASE(AClearKeepsTheHistoriesAndTheGainRamps)
{
    LPFFrameRig rig;
    rig.call(kProbe2x);
    KT_ZarnLPFVoice& v = rig.voice();
    v.mFeedbackHistory[0] = 0.5f;
    v.mComplexLowL = 0.25f;
    v.mFbHighpass = 0.125f;
    v.mNoise = 0.75f;
    v.mGainL = 0.3f;
    v.mVcaGain = 0.6f;
    v.mNeedsClear = 1;
    rig.call(kProbe2x, 0, 0);
    BOOST_TEST(v.mNeedsClear == 0);
    BOOST_TEST(v.mState.c[0] == 0.0f);
    BOOST_TEST(v.mFeedbackHistory[0] == 0.5f);
    BOOST_TEST(v.mComplexLowL == 0.25f);
    BOOST_TEST(v.mFbHighpass == 0.125f);
    BOOST_TEST(v.mNoise == 0.75f);
    BOOST_TEST(v.mGainL == 0.3f);
    BOOST_TEST(v.mVcaGain == 0.6f);
    BOOST_TEST(v.mDcIn == 0.0f);
    BOOST_TEST(v.mDcOut == 0.0f);
}

struct NoteStartCase {
    int32_t transientMode;
    bool zeroesDc;
    bool clears;
};
std::ostream& operator<<(std::ostream& out, const NoteStartCase& c)
{
    return out << "TransM " << c.transientMode;
}
const std::vector<NoteStartCase> kNoteStartCases
    = { { 0, false, false }, { 1, true, false }, { 2, true, true }, { 3, true, true } };

BOOST_DATA_TEST_CASE(ANoteStartActsByTheTransientMode, kNoteStartCases, c)
{
    LPFFrameRig rig;
    rig.rig.settings.transientMode = c.transientMode;
    rig.run(kProbe2x, 128, [](int32_t i) { return i % 2 ? 0.5f : -0.25f; }, zero);
    KT_ZarnLPFVoice& v = rig.voice();
    const float dcIn = v.mDcIn;
    BOOST_REQUIRE(dcIn != 0.0f);
    int32_t kind = 1;
    int32_t voiceIndex = 0;
    float value = 0.0f;
    rig.rig.lpf.voiceEvent(voiceIndex, kind, value, value, &rig.record());
    BOOST_REQUIRE(v.mNoteStarted == 1);
    rig.call(kProbe2x, 0, 0);
    BOOST_TEST(v.mNoteStarted == 0);
    BOOST_TEST((v.mDcIn == 0.0f) == c.zeroesDc);
    BOOST_TEST((v.mState.c[0] == 0.0f) == c.clears);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(LPFFrameTuning)

BOOST_AUTO_TEST_CASE(AResetAtANewRateGivesTheTunedRenderTheTablesOfThatRate)
{
    LPFFrameRig rig(true, 44100.0);
    rig.params().InTune = 1;
    rig.call(kProbeTuned, 0, 0);
    BOOST_REQUIRE(!rig.rig.lpf.tuningRebuildPending.load());

    ZarnTest::setRecordRate(rig.record(), 48000.0);
    rig.rig.lpf.reset();
    BOOST_TEST(rig.rig.lpf.tuningRebuildPending.load());
    BOOST_TEST(rig.rig.lpf.tuning().builtRate(1) == 48000.0f);

    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    rig.call(kProbeTuned, 0, 0);
    BOOST_TEST(drainedLog(log).find("Updating tuning tables for qlty 0 OS 2") != std::string::npos);
    BOOST_TEST(!rig.rig.lpf.tuningRebuildPending.load());
    BOOST_TEST(rig.rig.lpf.tuning().table(0)->sampleRate == 48000.0f);

    // The clear read the coefficients from the 48 kHz table.
    KT_FilterCoeffs expected {};
    getTabulatedCoefficients<0, 6>(rig.rig.lpf.tuning(), expected, 100.0f, 0.0f);
    BOOST_TEST(rig.voice().mCoeffs.count == expected.count);
    BOOST_TEST(rig.voice().mCoeffs.c[0] == expected.c[0]);
    BOOST_TEST(rig.voice().mCoeffs.c[1] == expected.c[1]);
}

BOOST_AUTO_TEST_CASE(TheRefreshFlagIsConsumedWhateverTheTuningSwitchSays)
{
    LPFFrameRig rig;
    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    rig.params().InTune = 0;
    rig.call(kProbe2x, 0, 0);
    BOOST_TEST(!rig.rig.lpf.tuningRebuildPending.load());
    BOOST_TEST(drainedLog(log).find("Updating tuning tables") == std::string::npos);

    rig.rig.lpf.reset();
    rig.params().InTune = 1;
    rig.rig.settings.quality = 7;
    ZarnTest::LogCapture bad;
    rig.call(kProbe2x, 0, 0);
    const std::string text = drainedLog(bad);
    BOOST_TEST(text.find("Updating tuning tables for qlty 7 OS 2") != std::string::npos);
    BOOST_TEST(text.find("FAILED TO DETECT QUALITY SETTING in reset()!") != std::string::npos);
    BOOST_TEST(!rig.rig.lpf.tuningRebuildPending.load());
}

BOOST_AUTO_TEST_CASE(ATunedRenderWithoutItsTableIsSilentInsteadOfThrowing)
{
    LPFFrameRig rig;
    rig.params().InTune = 1;
    rig.params().tuning = nullptr; // no tuning view linked
    std::fill(rig.row(LPFFrameRig::kOutputBus), rig.row(LPFFrameRig::kOutputBus) + 128, 3.0f);
    rig.row(LPFFrameRig::kInputBus)[0] = 1.0f;
    BOOST_CHECK_NO_THROW(rig.call(kProbeTuned));
    for (int32_t i = 0; i < 128; ++i)
        BOOST_TEST(rig.row(LPFFrameRig::kOutputBus)[i] == 0.0f);
    BOOST_TEST(rig.voice().mNeedsClear == 1);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(LPFFrameFailures)

BOOST_AUTO_TEST_CASE(WithoutASettingsBlockTheVoiceIsSilent)
{
    LPFFrameRig rig;
    rig.call(kProbe2x);
    rig.params().settings = nullptr;
    std::fill(rig.audio, rig.audio + 64 * LPFFrameRig::kRows, 0.5f);
    resetProbe();
    rig.call(kProbe2x);
    BOOST_TEST(gProbe.ticks == 0);
    for (int32_t i = 0; i < 64; ++i) {
        BOOST_TEST(rig.row(LPFFrameRig::kOutputBus)[i] == 0.0f);
        BOOST_TEST(rig.row(LPFFrameRig::kOutputBus + 1)[i] == 0.0f);
        BOOST_TEST(rig.row(LPFFrameRig::kSumBus)[i] == 0.5f);
    }
    BOOST_TEST(rig.voice().mNeedsClear == 1);
}

BOOST_AUTO_TEST_CASE(ANonFiniteVoiceIsSilencedLoggedAndCleared)
{
    LPFFrameRig rig;
    rig.run(kProbe2x, 128, [](int32_t i) { return std::sin(0.05f * float(i)); }, zero);
    KT_ZarnLPFVoice& v = rig.voice();
    v.mSolverWidth = 0.5f;
    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    gProbe.poison = true;
    std::fill(rig.row(LPFFrameRig::kSumBus), rig.row(LPFFrameRig::kSumBus) + 128, 0.25f);
    rig.row(LPFFrameRig::kInputBus)[0] = 1.0f;
    rig.call(kProbe2x);
    gProbe.poison = false;
    for (int32_t i = 0; i < 64; ++i) {
        BOOST_TEST(rig.row(LPFFrameRig::kOutputBus)[i] == 0.0f);
        BOOST_TEST(rig.row(LPFFrameRig::kSumBus)[i] == 0.25f);
    }
    BOOST_TEST(v.mNeedsClear == 1);
    BOOST_TEST(v.mFeedbackHistory[0] == 0.0f);
    BOOST_TEST(v.mFeedbackHistory[2] == 0.0f);
    BOOST_TEST(v.mSolverWidth == 1e-8f);
    BOOST_TEST(v.mSolverPredicted == 1e-6f);
    BOOST_TEST(v.mSolverPrevError == 0.0f);
    BOOST_TEST(drainedLog(log).find("KT_ZarnLPF: voice 0 state not finite; cleared")
        != std::string::npos);

    // The next call clears and plays again.
    const int32_t clears = gProbe.clears;
    const std::vector<float> out
        = rig.run(kProbe2x, 128, [](int32_t i) { return std::sin(0.05f * float(i)); }, zero);
    BOOST_TEST(gProbe.clears == clears + 1);
    bool finite = true;
    double energy = 0.0;
    for (float y : out) {
        finite = finite && std::isfinite(y);
        energy += double(y) * y;
    }
    BOOST_TEST(finite);
    BOOST_TEST(energy > 1.0);
}

BOOST_AUTO_TEST_CASE(AThrowInsideTheRenderStaysInsideIt)
{
    LPFFrameRig rig;
    rig.call(kProbe2x);
    std::fill(rig.row(LPFFrameRig::kOutputBus), rig.row(LPFFrameRig::kOutputBus) + 128, 2.0f);
    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    gProbe.raise = true;
    BOOST_CHECK_NO_THROW(rig.call(kProbe2x, 1, 2));
    gProbe.raise = false;
    for (int32_t i = 0; i < 64; ++i) {
        const bool inCall = i >= 16 && i < 48;
        BOOST_TEST(rig.row(LPFFrameRig::kOutputBus)[i] == (inCall ? 0.0f : 2.0f));
        BOOST_TEST(rig.row(LPFFrameRig::kOutputBus + 1)[i] == (inCall ? 0.0f : 2.0f));
    }
    BOOST_TEST(rig.voice().mNeedsClear == 1);
    BOOST_TEST(drainedLog(log).find("KT_ZarnLPF: render failed; voice silenced and cleared")
        != std::string::npos);
}

BOOST_AUTO_TEST_CASE(ACallOutsideTheBlockIsRefused)
{
    LPFFrameRig rig;
    rig.call(kProbe2x);
    resetProbe();
    rig.call(kProbe2x, 2, 3);
    BOOST_TEST(gProbe.ticks == 0);
    BOOST_TEST(rig.voice().mNeedsClear == 1);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(LPFFramePaths)

BOOST_AUTO_TEST_CASE(TheOversampledPathsPassALowToneAtUnitGain)
{
    for (const KT_ProcessCallback render : { kProbe2x, kProbe4x }) {
        LPFFrameRig rig(false, 48000.0);
        rig.params().Vol = kUnitVolume;
        rig.params().InGain = 12.0f;
        const double hz = 750.0;
        std::vector<float> right;
        const std::vector<float> out = rig.run(render, 4096,
            [&](int32_t i) { return float(0.5 * std::sin(2.0 * M_PI * hz * i / 48000.0)); },
            zero, &right);
        const double level = ZarnTest::toneLevel(out, hz, 48000.0, 1024);
        BOOST_TEST(level == 0.5, boost::test_tools::tolerance(0.01));
        // Without a voice mixer both channels carry the same filter output.
        BOOST_TEST(out == right, boost::test_tools::per_element());
    }
}

BOOST_AUTO_TEST_CASE(TheDcBlockerRemovesTheNoiseMean)
{
    LPFFrameRig rig(false);
    std::vector<float> out = rig.run(kProbe1x, 44100, zero, zero);
    double mean = 0.0;
    double peak = 0.0;
    for (size_t i = 22050; i < out.size(); ++i) {
        mean += out[i];
        peak = std::max(peak, double(std::fabs(out[i])));
    }
    mean /= double(out.size() - 22050);
    // The filter input carries 0.00025 of noise mean (times 16 at the output gain).
    BOOST_TEST(peak > 0.0);
    BOOST_TEST(std::fabs(mean) < 2e-4);
}

BOOST_AUTO_TEST_CASE(ChannelModeOneTakesTheMeanOfBothInputs)
{
    LPFFrameRig rig(false);
    rig.params().channelMode = 1;
    resetProbe();
    rig.run(kProbe1x, 64, [](int32_t) { return 0.5f; }, [](int32_t) { return 0.25f; });
    BOOST_TEST(gProbe.x[10] >= 0.375f);
    BOOST_TEST(gProbe.x[10] < 0.375f + 0.0005f);
    rig.params().channelMode = 0;
    resetProbe();
    rig.run(kProbe1x, 64, [](int32_t) { return 0.5f; }, [](int32_t) { return 0.25f; });
    BOOST_TEST(gProbe.x[10] >= 0.5f);
    BOOST_TEST(gProbe.x[10] < 0.5f + 0.0005f);
}

BOOST_AUTO_TEST_SUITE_END()
