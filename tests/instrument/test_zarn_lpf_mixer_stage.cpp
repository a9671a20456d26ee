// The voice mixer stage of the low-pass renders: the equal-power pan law, the VCA with its
// modulation, the output modes (linear, simple, complex, and the Ladder's complex stage), the
// post-VCA feedback branches, the voice-silent flag bit and the sum into the voice rows.
// Renders run at 1x with the probing core, so the stage's output reaches the rows unresampled.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "LPFFrameRig.h"
#include "LPFProbeCore.h"

#include "ObjectLibrary/DSP/KT_SoftClip.h"
#include "ObjectLibrary/DSP/KT_SoftClipKnee.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFMixerStage.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFSelection.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

using ZarnTest::LPFFrameRig;
using namespace ZarnTest::LPFProbe;

namespace {

using ZarnTest::kUnitVolume;

float tone(int32_t i)
{
    return 0.6f * std::sin(0.0625f * float(i));
}

} // namespace

BOOST_AUTO_TEST_SUITE(LPFMixerStage)

struct PanCase {
    float pan;
    float depth;
    float row;
    float left;
    float right;
};
std::ostream& operator<<(std::ostream& out, const PanCase& c)
{
    return out << "pan " << c.pan << " + " << c.depth << " x " << c.row;
}
const float kCentre = 0.8f * std::sqrt(0.5f);
const std::vector<PanCase> kPanCases = {
    { -100.0f, 0.0f, 0.0f, 0.8f, 0.0f },
    { 100.0f, 0.0f, 0.0f, 0.0f, 0.8f },
    { 0.0f, 0.0f, 0.0f, kCentre, kCentre },
    { -50.0f, 50.0f, 1.0f, kCentre, kCentre },
    { 50.0f, 100.0f, 1.0f, 0.0f, 0.8f }, // modulated beyond +100: limited
    { -50.0f, 100.0f, -1.0f, 0.8f, 0.0f }, // and beyond -100
};

BOOST_DATA_TEST_CASE(ThePanLawIsEqualPowerAndLimited, kPanCases, c)
{
    LPFFrameRig rig;
    rig.rig.mixerParams.vol = 80.0f;
    rig.rig.mixerParams.pan = c.pan;
    rig.rig.mixerParams.panDpt = c.depth;
    rig.rig.mixerParams.panSrc = 2;
    rig.setRow(2, c.row);
    rig.call(kProbe1x);
    const KT_ZarnLPFVoice& v = rig.voice();
    BOOST_TEST(v.mVolume == 80.0f * 0.01f);
    BOOST_TEST(std::fabs(v.mGainL - c.left) < 1e-6f);
    BOOST_TEST(std::fabs(v.mGainR - c.right) < 1e-6f);
    BOOST_TEST(v.mGainL * v.mGainL + v.mGainR * v.mGainR == 0.64f,
        boost::test_tools::tolerance(1e-5f));
}

BOOST_AUTO_TEST_CASE(TheVcaTargetFollowsItsRowsFromTheCallsFirstSubBlock)
{
    LPFFrameRig rig;
    rig.rig.mixerParams.modSrc = 2;
    rig.rig.mixerParams.modDpt = 40.0f;
    for (int32_t s = 0; s < 16; ++s) {
        rig.mod[16 * 1 + s] = 0.0625f * float(s);
        rig.mod[16 * 2 + s] = s % 2 ? -1.0f : 0.5f;
    }
    for (int32_t first = 0; first < 4; ++first) {
        rig.call(kProbe1x, first, 1);
        const int32_t s = 4 * first + 3;
        const float expected = (0.4f * rig.mod[16 * 2 + s] + 1.0f) * rig.mod[16 + s];
        BOOST_TEST(rig.voice().mVcaTarget == expected);
        // The gain ramps within each step and stands at the step's target at its end.
        BOOST_TEST(rig.voice().mVcaGain == expected, boost::test_tools::tolerance(1e-5f));
    }
}

BOOST_AUTO_TEST_CASE(TheVcaScalesTheVoice)
{
    LPFFrameRig plain;
    LPFFrameRig modulated;
    modulated.setRow(1, 0.5f);
    modulated.rig.mixerParams.modSrc = 2;
    modulated.rig.mixerParams.modDpt = 40.0f;
    modulated.setRow(2, 0.25f);
    const FixedNoise noise;
    noise.restart();
    const std::vector<float> a = plain.run(kProbe1x, 256, tone, zero);
    noise.restart();
    const std::vector<float> b = modulated.run(kProbe1x, 256, tone, zero);
    // (0.4 x 0.25 + 1) x 0.5: both gains ramp from 0 in the first step, so the ratio holds there
    // too.
    for (size_t i = 1; i < a.size(); ++i) {
        if (std::fabs(a[i]) > 1e-3f)
            BOOST_TEST(b[i] / a[i] == 0.55f, boost::test_tools::tolerance(1e-4f));
    }
}

struct ModeCase {
    const char* what;
    int32_t mode;
    float offset;
    int32_t model;
    bool simple;
    bool complex;
};
std::ostream& operator<<(std::ostream& out, const ModeCase& c)
{
    return out << c.what;
}
const std::vector<ModeCase> kModeCases = {
    { "linear", 0, 0.0f, 5, false, false },
    { "simple", 1, 0.3f, 5, true, false },
    { "simple, negative offset", 1, -0.5f, 6, true, false },
    { "complex", 2, 0.0f, 5, false, true },
    { "Ladder in linear mode", 0, 0.0f, 0, false, true },
    { "Ladder in simple mode", 1, 0.3f, 0, true, true },
};

BOOST_DATA_TEST_CASE(TheOutputModeShapesTheLinearOutput, kModeCases, c)
{
    LPFFrameRig linear;
    LPFFrameRig shaped;
    shaped.rig.mixerParams.mode = c.mode;
    shaped.rig.mixerParams.offset = c.offset;
    shaped.params().Model = c.model;
    const FixedNoise noise;
    noise.restart();
    const std::vector<float> lin = linear.run(kProbe1x, 256, tone, zero);
    noise.restart();
    const std::vector<float> out = shaped.run(kProbe1x, 256, tone, zero);

    const float period = shaped.record().mSampleTime;
    const float t = 1.0f - 38400.0f * period;
    const float u = t * t;
    const auto k = [](float v) { return softClipKnee(v, 0.0f); };
    float low = 0.0f;
    float peak = 0.0f;
    for (size_t i = 0; i < lin.size(); ++i) {
        float y = lin[i];
        if (c.simple)
            y = k(c.offset + y) - k(c.offset);
        if (c.complex) {
            const float lc = float(double(y) * 0.675);
            low = u * low + (1.0f - u) * lc;
            y = (k(2.7f * low - 0.12f) + k(lc - low - 0.12f) + 2.0f * k(0.12f)) * 0.532f;
        }
        BOOST_TEST(std::fabs(out[i] - y) < 1e-6f, "sample " << i);
        peak = std::max(peak, std::fabs(lin[i]));
    }
    BOOST_TEST(peak > 1.0f); // the tone drives the shaping stages into their curves
}

BOOST_AUTO_TEST_CASE(TheComplexStageIsSilentForSilence)
{
    LPFFrameRig rig;
    rig.rig.mixerParams.mode = 2;
    rig.setRow(1, 0.0f); // VCA closed: the stage sees exact zeros
    const std::vector<float> out = rig.run(kProbe1x, 128, tone, zero);
    for (float y : out)
        BOOST_TEST(y == 0.0f);
}

enum class Branch { None, Linear, Clipped, Ladder };

struct FeedbackCase {
    const char* what;
    int32_t oscModel;
    uint8_t hpfFeedback;
    int32_t model;
    Branch branch;
};
std::ostream& operator<<(std::ostream& out, const FeedbackCase& c)
{
    return out << c.what;
}
const std::vector<FeedbackCase> kFeedbackCases = {
    { "neither Triple VCO nor HPF Feedback", 1, 0, 5, Branch::None },
    { "Triple VCO, internal model", 0, 0, 5, Branch::Linear },
    { "HPF Feedback, internal model", 3, 1, 6, Branch::Linear },
    { "Multimode", 0, 0, 2, Branch::Clipped },
    { "Fenwie", 2, 1, 4, Branch::Clipped },
    { "Ladder", 0, 0, 0, Branch::Ladder },
    { "Ladder without a feedback source", 1, 0, 0, Branch::None },
};

BOOST_DATA_TEST_CASE(ThePostVcaFeedbackTakesItsBranchByModel, kFeedbackCases, c)
{
    LPFFrameRig reference;
    LPFFrameRig fed;
    for (LPFFrameRig* rig : { &reference, &fed }) {
        rig->rig.settings.oscModel = c.oscModel;
        rig->rig.settings.hpfFeedback = c.hpfFeedback;
        rig->params().Model = c.model;
        rig->params().Vol = kUnitVolume;
    }
    fed.params().Fback = 50.0f;
    const FixedNoise noise;
    noise.restart();
    resetProbe();
    reference.run(kProbe1x, 256, tone, zero);
    const std::vector<float> x0(gProbe.x, gProbe.x + 256);
    noise.restart();
    resetProbe();
    fed.run(kProbe1x, 256, tone, zero);

    const float period = fed.record().mSampleTime;
    const float kfb = float(1.0 - double(222.0f * period));
    float clipPrev = 0.0f;
    float highpass = 0.0f;
    float moved = 0.0f;
    for (int32_t n = 0; n < 256; ++n) {
        const float vca = gProbe.vcaOut[n];
        float expected = x0[n];
        switch (c.branch) {
        case Branch::None:
            break;
        case Branch::Linear:
            expected = x0[n] + 0.5f * vca;
            break;
        case Branch::Clipped:
            expected = x0[n] + softClipCubic(0.5f * vca);
            break;
        case Branch::Ladder: {
            const float g = softClipCubic(0.5f * 1.11f * vca) * 1.862f;
            highpass = kfb * highpass + (g - clipPrev);
            clipPrev = g;
            expected = x0[n] + highpass;
            break;
        }
        }
        BOOST_TEST(std::fabs(gProbe.x[n] - expected) < 1e-6f, "sample " << n);
        moved = std::max(moved, std::fabs(gProbe.x[n] - x0[n]));
    }
    BOOST_TEST((moved > 0.01f) == (c.branch != Branch::None));
}

struct FlagCase {
    int32_t channelMode;
    bool bitBefore;
    bool vcaReset;
    bool active;
    bool bitAfter;
};
std::ostream& operator<<(std::ostream& out, const FlagCase& c)
{
    return out << "mode " << c.channelMode << " bit " << c.bitBefore << " reset " << c.vcaReset
               << " active " << c.active;
}
const std::vector<FlagCase> kFlagCases = {
    { 0, false, false, true, false },
    { 0, true, false, true, true },
    { 0, true, true, true, false },
    { 0, false, false, false, true },
    { 1, false, false, false, false },
    { 1, true, false, false, true },
    { 1, true, false, true, false },
    { 1, true, true, false, true },
};

BOOST_DATA_TEST_CASE(TheVoiceSilentBitFollowsTheVcaSource, kFlagCases, c)
{
    LPFFrameRig rig;
    rig.rig.mixerParams.channelMode = c.channelMode;
    rig.activity[1] = c.active ? 1 : 0;
    rig.voice().mVcaFlagReset = c.vcaReset ? 1 : 0;
    const int32_t others = KT_FRAME_Active | KT_FRAME_Built;
    rig.frame.frameFlags = others | (c.bitBefore ? KT_FRAME_VoiceSilent : 0);
    rig.call(kProbe1x, 0, 0);
    BOOST_TEST(((rig.frame.frameFlags & KT_FRAME_VoiceSilent) != 0) == c.bitAfter);
    BOOST_TEST((rig.frame.frameFlags & ~int32_t(KT_FRAME_VoiceSilent)) == others);
    BOOST_TEST(rig.voice().mVcaFlagReset == 0);
}

// The VCA parameter is an entry of the short source list: the entry names a source, and the
// source's row comes from the first-buffer map (one above it).
BOOST_AUTO_TEST_CASE(TheVcaEntryIsLookedUpThroughTheShortSourceList)
{
    LPFFrameRig rig;
    rig.listedSources[1] = 4;
    rig.activity[1] = 0;
    rig.activity[4] = 1;
    rig.setRow(1, 0.0f);
    rig.setRow(4, 1.0f);
    for (int32_t i = 0; i < 64; ++i)
        rig.row(LPFFrameRig::kInputBus)[i] = tone(i);
    const int32_t others = KT_FRAME_Active | KT_FRAME_Built;
    rig.frame.frameFlags = others;
    rig.call(kProbe1x);
    BOOST_TEST((rig.frame.frameFlags & KT_FRAME_VoiceSilent) == 0);
    BOOST_TEST(rig.voice().mVcaTarget == 1.0f);

    rig.activity[4] = 0;
    rig.call(kProbe1x);
    BOOST_TEST((rig.frame.frameFlags & KT_FRAME_VoiceSilent) != 0);
}

BOOST_AUTO_TEST_CASE(TheVoiceIsAddedIntoTheSumRowsOverItsSubBlocks)
{
    LPFFrameRig rig;
    rig.rig.mixerParams.pan = 40.0f;
    for (int32_t i = 0; i < 64; ++i)
        rig.row(LPFFrameRig::kInputBus)[i] = tone(i);
    std::fill(rig.row(0), rig.row(0) + 128, 0.25f);
    rig.call(kProbe1x, 1, 2);
    for (int32_t i = 0; i < 64; ++i) {
        const bool inCall = i >= 16 && i < 48;
        const float left = rig.row(LPFFrameRig::kOutputBus)[i];
        const float right = rig.row(LPFFrameRig::kOutputBus + 1)[i];
        BOOST_TEST(rig.row(0)[i] == (inCall ? 0.25f + left : 0.25f));
        BOOST_TEST(rig.row(1)[i] == (inCall ? 0.25f + right : 0.25f));
    }
    BOOST_TEST(rig.row(LPFFrameRig::kOutputBus)[20] != rig.row(LPFFrameRig::kOutputBus + 1)[20]);
}

BOOST_AUTO_TEST_CASE(WithoutAVoiceMixerTheStageDoesNothing)
{
    LPFFrameRig rig(false);
    rig.rig.settings.oscModel = 0;
    rig.params().Fback = 100.0f;
    rig.frame.frameFlags = KT_FRAME_Active | KT_FRAME_Built;
    std::vector<float> right;
    std::vector<float> sum;
    const FixedNoise noise;
    noise.restart();
    resetProbe();
    const std::vector<float> left = rig.run(kProbe1x, 128, tone, zero, &right, &sum);
    BOOST_TEST(left == right, boost::test_tools::per_element());
    for (float s : sum)
        BOOST_TEST(s == 0.0f);
    BOOST_TEST(rig.frame.frameFlags == (KT_FRAME_Active | KT_FRAME_Built));
    // No feedback reached the filter input: it is the tone plus the noise.
    for (int32_t n = 0; n < 128; ++n)
        BOOST_TEST(gProbe.x[n] - tone(n) < 0.0005f);
    BOOST_TEST(rig.voice().mVcaOut == 0.0f);
}

struct PoleCase {
    double rate;
    float corner; ///< 19200 at 2x, 9600 at 4x
};
std::ostream& operator<<(std::ostream& os, const PoleCase& c)
{
    return os << c.corner << " at " << c.rate << " Hz";
}

BOOST_DATA_TEST_CASE(the_complex_stage_pole_stays_a_low_pass_pole_at_every_rate,
    boost::unit_test::data::make({ PoleCase { 8000.0, 19200.0f }, PoleCase { 9000.0, 19200.0f },
        PoleCase { 11025.0, 19200.0f }, PoleCase { 16000.0, 19200.0f },
        PoleCase { 19200.0, 19200.0f }, PoleCase { 22050.0, 19200.0f },
        PoleCase { 44100.0, 19200.0f }, PoleCase { 4000.0, 9600.0f },
        PoleCase { 8000.0, 9600.0f }, PoleCase { 22050.0, 9600.0f },
        PoleCase { 96000.0, 9600.0f } }),
    c)
{
    namespace S = KT_ZarnLPFFrameSupport;
    const float period = float(1.0 / c.rate);
    const float u = S::complexStagePole(c.corner, period);
    BOOST_TEST(u >= 0.0f);
    BOOST_TEST(u < 1.0f);
    // From 22.05 kHz up the pole is the plain square, bit for bit.
    const float t = 1.0f - c.corner * period;
    if (c.rate >= 22050.0)
        BOOST_TEST(u == t * t);
}

BOOST_AUTO_TEST_CASE(the_ladder_complex_stage_stays_bounded_at_8000_hz)
{
    // Below half the stage's corner the plain pole exceeded 1 and the band grew without bound.
    LPFFrameRig rig(true, 8000.0);
    rig.params().Model = 0;
    rig.params().Res = 50.0f;
    rig.rig.mixerParams.mode = KT_ZarnVoiceMixerParams::kComplex;
    rig.rig.lpf.reset();
    const KT_ProcessCallback render
        = KT_ZarnLPFRenderTable::callbackFor(KT_ZarnLPFSelection::select(rig.params()));
    // The low bands follow a clipped signal, so they stay within its bounds; the output is then
    // never silenced by the non-finite guard.
    float band = 0.0f;
    bool cleared = false;
    for (int32_t block = 0; block < 125; ++block) {
        rig.run(render, 64, tone, tone);
        band = std::max({ band, std::fabs(rig.voice().mComplexLowL),
            std::fabs(rig.voice().mComplexLowR) });
        cleared = cleared || rig.voice().mNeedsClear != 0;
    }
    BOOST_TEST(band < 2.0f);
    BOOST_TEST(band > 0.0f);
    BOOST_TEST(!cleared);
}

BOOST_AUTO_TEST_SUITE_END()
