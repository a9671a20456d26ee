// "HPF BITE": a resonant high-pass. The input passes x - lowpass(x); a resonance loop feeds the
// filter's own output back through a first-order high-pass and the same first-order low-pass,
// scaled by the resonance. The loop runs oversampled; from quality 1 on, its feedback value is
// solved within each sample (`KT_BracketSolver`) instead of taken from the previous sample.
// Revision 1 weights the low-pass by 1.331 and saturates the output path around a 0.17 bias;
// revision 2 saturates the fed-back value and the output.

#include "KantilFrame/Math/KT_Polyphase.h"
#include "ObjectLibrary/DSP/KT_BracketSolver.h"
#include "ObjectLibrary/DSP/KT_SoftClip4.h"
#include "ObjectLibrary/DSP/KT_SoftClipKnee.h"
#include "Projects/Zarn/HighPass/KT_ZarnHPF.h"
#include "Projects/Zarn/HighPass/KT_ZarnHPFRender.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;

/** The constants that tell the two circuit revisions apart. */
template <int32_t Revision> struct BiteRevision;
template <> struct BiteRevision<1> {
    static constexpr float kCutoffFactor = 0.6803252697f;
    static constexpr float kLoopGain = 1.4025f;
    static constexpr float kFeedbackCorner = 4.5f;
    static constexpr float kPreGain = 1.488f;
    static constexpr float kOutputScale = 16.0f;
};
template <> struct BiteRevision<2> {
    static constexpr float kCutoffFactor = 0.20905685f;
    static constexpr float kLoopGain = 5.5f;
    static constexpr float kFeedbackCorner = 50.0f;
    static constexpr float kPreGain = 1.0f;
    static constexpr float kOutputScale = 18.4f;
};

/** Coefficient slots in the voice's record. */
enum : int32_t { kA0 = 0, kA1 = 1, kB0 = 2, kB1 = 3, kG = 4, kNumCoeffs = 5 };
/** State slots in the voice's filter record: s2 low-pass out, s3 its input, s4 high-pass out,
 *  s5 its input. */
enum : int32_t { kS2 = 2, kS3 = 3, kS4 = 4, kS5 = 5 };

/** The loop's coefficients for a cutoff note and a smoothed resonance. */
template <int32_t Revision, int32_t Oversampling>
void biteCoefficients(float* out, float note, float resonance, float fs)
{
    using R = BiteRevision<Revision>;
    const float fHz = KT_math::NoteToFrequency(note);
    const float fOS = fHz / static_cast<float>(Oversampling);
    const float f1 = fOS * R::kCutoffFactor;
    const float d = 4.0f * std::tan(0.5f * kPi * 3.0f * f1 / fs);
    out[kB0] = (d - 1.0f) / (d + 1.0f);
    out[kB1] = d / (d + 1.0f);
    const float bigF = 8.0f * fs;
    const float bigD = 2.0f * kPi * R::kFeedbackCorner * f1;
    const double inverse = 1.0 / static_cast<double>(bigF + bigD);
    out[kA0] = static_cast<float>(static_cast<double>(bigF) * inverse);
    out[kA1] = static_cast<float>(static_cast<double>(bigF - bigD) * inverse);
    out[kG] = R::kLoopGain * resonance;
}

/** One pass of the loop for one feedback value, in one lane or four. */
template <int32_t Revision, class T> struct LoopResult {
    T s2, s3, s4, s5; ///< the new state values
    T y; ///< the loop output before any output clip
};

/** The scalar loop (quality 0 and the committed lane's output clip). */
template <int32_t Revision>
LoopResult<Revision, float> runLoop(const float* c, const float* s, float x, float feedback)
{
    LoopResult<Revision, float> r;
    if constexpr (Revision == 2) {
        const float clipped = softClipCubic(feedback);
        const float a = c[kA0] * (clipped - s[kS5]) + c[kA1] * s[kS4];
        const float u = a - x;
        const float b = c[kB1] * (u + s[kS3]) - c[kB0] * s[kS2];
        r = { b, u, a, clipped, x + b };
    } else {
        const float a = c[kA0] * (feedback - s[kS5]) + c[kA1] * s[kS4];
        const float u = a - x;
        const float b = c[kB1] * (u + s[kS3]) - c[kB0] * s[kS2];
        const float y = (softClipCubic(1.331f * b + x + 0.17f) - softClipCubic(0.17f)) * 0.7513148f;
        r = { b, u, a, feedback, y };
    }
    return r;
}

/** The four-lane loop the solver evaluates: four candidate feedback values at once. */
template <int32_t Revision> class BiteCore {
public:
    BiteCore(const float* c, const float* s, float x)
        : mA0(c[kA0])
        , mA1(c[kA1])
        , mB0(c[kB0])
        , mB1(c[kB1])
        , mG(c[kG])
        , mS2(s[kS2])
        , mS3(s[kS3])
        , mS4(s[kS4])
        , mS5(s[kS5])
        , mX(x)
    {
    }

    /** Residual V - g y(V) per lane; keeps the lanes' results. The voice is not touched. */
    VF evaluate(VF v)
    {
        VF input = v;
        if constexpr (Revision == 2)
            input = softClipKnee4(v, VF(0.0f));
        const VF a = mA0 * (input - mS5) + mA1 * mS4;
        const VF u = a - mX;
        const VF b = mB1 * (u + mS3) - mB0 * mS2;
        VF y;
        if constexpr (Revision == 2)
            y = mX + b;
        else
            y = softClipCubicDelta4(VF(1.331f) * b + mX, VF(0.17f)) * VF(0.7513148f);
        const VF feedback = mG * y;
        input.store(mLast.s5);
        a.store(mLast.s4);
        u.store(mLast.s3);
        b.store(mLast.s2);
        y.store(mLast.y);
        feedback.store(mLast.feedback);
        return v - feedback;
    }

    struct Lanes {
        alignas(16) float s2[4];
        alignas(16) float s3[4];
        alignas(16) float s4[4];
        alignas(16) float s5[4];
        alignas(16) float y[4];
        alignas(16) float feedback[4];
    };
    const Lanes& last() const { return mLast; }

private:
    VF mA0, mA1, mB0, mB1, mG, mS2, mS3, mS4, mS5, mX;
    Lanes mLast;
};

constexpr float solverTolerance(int32_t quality)
{
    return quality >= 3 ? 1.0f / 524288.0f : 1.0f / 2048.0f; // 2^-19 or 2^-11
}

} // namespace

template <int32_t Quality, int32_t Revision>
void KT_ZarnHPF::processBite(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    static_assert(Quality >= 0 && Quality <= 3 && (Revision == 1 || Revision == 2));
    constexpr int32_t OS = Quality < 2 ? 2 : 4;
    constexpr bool kSolved = Quality > 0;
    using R = BiteRevision<Revision>;
    using namespace KT_ZarnHPFRender;

    Call call;
    if (!open(call, firstSubBlock, numSubBlocks, frame, io, true))
        return;
    if (call.settings->oscModel == 0)
        return;
    const KT_ZarnHPFParams& p = *call.params;
    KT_ZarnHPFVoice& v = *call.voice;
    const float fs = io->mSampleRate;

    const float inTarget = inGainTarget(p);
    const float outTarget = outGainTarget(p);
    const float cutoffTarget = p.Freq;
    const float resonanceTarget = p.Res * 0.01f;
    const float ramp = 1.0f / static_cast<float>(64 * call.count);

    float* s = v.filter.s;
    float* c = v.coefficients.c;
    KT_ProcessCallback self = &KT_ZarnHPF::processBite<Quality, Revision>;
    if (settle(call, self)) {
        clearResamplers(v);
        v.smoothedCutoff = cutoffTarget;
        v.smoothedResonance = resonanceTarget;
        v.smoothedInGain = inTarget;
        v.smoothedOutGain = outTarget;
        biteCoefficients<Revision, OS>(c, v.smoothedCutoff, v.smoothedResonance, fs);
        s[kS2] = s[kS3] = s[kS4] = s[kS5] = 0.0f;
        v.filter.feedback = 0.0f;
        v.filter.output = 0.0f;
        if constexpr (kSolved) {
            KT_SolverFields cleared;
            cleared.clear();
            v.solverWidth = cleared.width;
            v.solverCorrection = cleared.predicted;
            v.solverError = cleared.prevError;
        }
    }

    const float dCutoff = (cutoffTarget - v.smoothedCutoff) * ramp;
    const float dResonance = (resonanceTarget - v.smoothedResonance) * ramp;
    const float dIn = (inTarget - v.smoothedInGain) * ramp;
    const float dOut = (outTarget - v.smoothedOutGain) * ramp;

    float* work = &v.work[0][0];
    if constexpr (OS == 2)
        KT_Polyphase::upsample2x(work, call.inLeft, call.inRight, call.frames, &v.upStage1, false);
    else
        KT_Polyphase::upsample4x(
            work, call.inLeft, call.inRight, call.frames, &v.upStage1, &v.upStage2, false);

    const KT_OscModRows rows(*io, call.first);
    const int32_t mode = p.channelMode;
    KT_BracketSolver solver(KT_SolverFields { v.solverWidth, v.solverCorrection, v.solverError });
    float steps[kNumCoeffs] = {};
    const int32_t samples = call.frames * OS;
    alignas(16) float draws[kZarnHPFWorkFrames];
    KT_RandomSequence::drawSharedUnitBlock(draws, samples);
    for (int32_t i = 0; i < samples; ++i) {
        if (i % (4 * OS) == 0) {
            const int32_t step = i / (4 * OS);
            const float key = rows.at(p.KeySrc, step);
            const float fm = rows.at(p.FMSrc, step);
            float note = key * p.KeyScl * 0.64f + fm * p.FMDpt + v.smoothedCutoff;
            note = clampCutoffNote(note);
            float target[kNumCoeffs];
            biteCoefficients<Revision, OS>(target, note, v.smoothedResonance, fs);
            for (int32_t k = 0; k < kNumCoeffs; ++k)
                steps[k] = (target[k] - c[k]) * 0.0625f;
        }
        for (int32_t k = 0; k < kNumCoeffs; ++k)
            c[k] += steps[k];
        v.smoothedOutGain += dOut;
        v.smoothedInGain += dIn;
        v.smoothedCutoff += dCutoff;
        v.smoothedResonance += dResonance;

        float* frameOut = work + 2 * i;
        float x = noisyInput(mode, frameOut[0], frameOut[1], draws[i]);
        if constexpr (Revision == 1)
            x = x * (v.smoothedInGain * R::kPreGain);
        else
            x = x * v.smoothedInGain;

        float feedback;
        float y;
        if constexpr (kSolved) {
            BiteCore<Revision> core(c, s, x);
            const int32_t lane = solver.solve(core, v.feedbackHistory[0], v.feedbackHistory[1],
                v.feedbackHistory[2], solverTolerance(Quality));
            const auto& last = core.last();
            s[kS2] = last.s2[lane];
            s[kS3] = last.s3[lane];
            s[kS4] = last.s4[lane];
            s[kS5] = last.s5[lane];
            feedback = last.feedback[lane];
            y = Revision == 2 ? softClipCubic(last.y[lane]) : last.y[lane];
            solver.adapt(feedback);
        } else {
            const LoopResult<Revision, float> r = runLoop<Revision>(c, s, x, v.filter.feedback);
            s[kS2] = r.s2;
            s[kS3] = r.s3;
            s[kS4] = r.s4;
            s[kS5] = r.s5;
            feedback = c[kG] * r.y;
            y = Revision == 2 ? softClipCubic(r.y) : r.y;
        }
        v.filter.feedback = feedback;
        v.filter.output = y;
        v.feedbackHistory[2] = v.feedbackHistory[1];
        v.feedbackHistory[1] = v.feedbackHistory[0];
        v.feedbackHistory[0] = feedback;
        checkOutput(y);

        const float out = y * v.smoothedOutGain * R::kOutputScale;
        frameOut[0] = out;
        if (mode == 1)
            frameOut[1] = out;
    }

    alignas(16) float discard[kRowFrames];
    float* outRight = call.outRight != nullptr ? call.outRight : discard;
    if constexpr (OS == 2)
        KT_Polyphase::downsample2x(call.outLeft, outRight, work, call.frames, &v.downStage1, false);
    else
        KT_Polyphase::downsample4x(
            call.outLeft, outRight, work, call.frames, &v.downStage1, &v.downStage2, false);

    if constexpr (kSolved) {
        v.solverWidth = solver.fields().width;
        v.solverCorrection = solver.fields().predicted;
        v.solverError = solver.fields().prevError;
    }
    v.needsClear = 0;

    const float scalars[8] = { v.filter.feedback, v.smoothedCutoff, v.smoothedResonance,
        v.smoothedInGain, v.smoothedOutGain, v.solverWidth, v.solverCorrection, v.solverError };
    guardState(call,
        allFinite(s + kS2, 4) && allFinite(c, kNumCoeffs) && allFinite(scalars, kSolved ? 8 : 5));
}

template void KT_ZarnHPF::processBite<0, 1>(int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnHPF::processBite<1, 1>(int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnHPF::processBite<2, 1>(int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnHPF::processBite<3, 1>(int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnHPF::processBite<0, 2>(int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnHPF::processBite<1, 2>(int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnHPF::processBite<2, 2>(int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnHPF::processBite<3, 2>(int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
