// The per-call work of the low-pass render frame that does not depend on the model instance:
// argument checks and rows, slot targets, the voice mixer stage's set-up and per-step targets,
// the diagnostics and the end-of-call guard.

#include "Projects/Zarn/LowPass/KT_ZarnLPFFrameImpl.h"

#include "KantilFrame/Math/KT_VF.h"

#include <cmath>

namespace KT_ZarnLPFFrameSupport {

namespace {

constexpr int32_t kSubBlockFrames = 16;
constexpr int32_t kModRowLength = 16;
constexpr int32_t kMaxModRows = 64;
/** Resonance, feedback and shape mix are percent. */
constexpr float kPercent = 0.01f;
/** The gain slots read 0 dB at a parameter of 12 dB. */
constexpr float kUnityGainDb = 12.0f;
/** The filter-FM slot per unit of its parameter sum (1/24). */
constexpr float kFilterFmScale = 0.041666668f;
/** Above this cutoff slot the frame reports a cutoff out of range. */
constexpr float kHighestCheckedNote = 147.2f;

/** Read by row pointers whose row does not exist: enough for every step of a call. */
alignas(16) const float kZeroRow[kModRowLength] = {};

float clamp01(float v)
{
    v = v > 1.0f ? 1.0f : v;
    return v < 0.0f ? 0.0f : v;
}

/**
 * Whether every value added is finite, four values a step: x - x is +0 for every finite x
 * (subnormals included) and NaN for an infinity or a NaN, and a sum keeps a NaN.
 */
class FiniteCheck {
public:
    void add(const float* values, int32_t count)
    {
        int32_t i = 0;
        for (; i + 4 <= count; i += 4) {
            const VF v = VF::loadu(values + i);
            mSum += v - v;
        }
        for (; i < count; ++i)
            mRest += values[i] - values[i];
    }

    bool finite() const { return allEqual(mSum, VF()) && mRest == 0.0f; }

private:
    VF mSum;
    float mRest = 0.0f;
};

bool allFinite(const float* values, int32_t count)
{
    FiniteCheck check;
    check.add(values, count);
    return check.finite();
}

int32_t usableModRows(const KT_RenderIO& io)
{
    if (io.mModRows == nullptr)
        return 0;
    return io.mNumModBuffers < kMaxModRows ? io.mNumModBuffers : kMaxModRows;
}

} // namespace

Limiters& limiters()
{
    static Limiters instance;
    return instance;
}

bool openCall(Rows& rows, const int32_t* firstSubBlock, const int32_t* numSubBlocks,
    KT_ProcessFrame* frame, KT_RenderIO* io)
{
    if (firstSubBlock == nullptr || numSubBlocks == nullptr || frame == nullptr || io == nullptr)
        return false;
    rows.first = *firstSubBlock;
    rows.count = *numSubBlocks;
    rows.frames = kSubBlockFrames * rows.count;
    auto* voice = static_cast<KT_ZarnLPFVoice*>(frame->myData);
    const int32_t in = frame->inputBus;
    const int32_t out = frame->outputBus;
    if (voice == nullptr || frame->myParams == nullptr || io->mAudioRows == nullptr
        || rows.first < 0 || rows.count < 0 || rows.first + rows.count > 4 || in >= io->mNumBuses
        || out >= io->mNumBuses) {
        KT_RTLog::postLimited(limiters().badCall,
            "KT_ZarnLPF: render call it cannot serve (first sub-block %d, count %d)", rows.first,
            rows.count);
        if (voice != nullptr)
            voice->mNeedsClear = 1;
        return false;
    }
    const int32_t offset = kSubBlockFrames * rows.first;
    float* audio = io->mAudioRows;
    rows.inLeft = audio + kRowFrames * in + offset;
    rows.inRight = in + 1 < io->mNumBuses ? rows.inLeft + kRowFrames : rows.inLeft;
    rows.outLeft = audio + kRowFrames * out + offset;
    rows.outRight = out + 1 < io->mNumBuses ? rows.outLeft + kRowFrames : nullptr;
    rows.sumLeft = audio + offset;
    rows.sumRight = io->mNumBuses > 1 ? audio + kRowFrames + offset : nullptr;
    if (!(io->mSampleRate > 0.0f)) {
        // No rate, no filter (and no tuning set to read): the voice plays silence and clears once
        // a rate arrives.
        KT_RTLog::postLimited(limiters().badCall,
            "KT_ZarnLPF: no sample rate (%f); voice %d silenced", double(io->mSampleRate),
            int32_t(frame->voiceIndex));
        voice->mNeedsClear = 1;
        silence(rows);
        return false;
    }
    return true;
}

void silence(const Rows& rows)
{
    if (rows.frames <= 0)
        return;
    std::memset(rows.outLeft, 0, sizeof(float) * size_t(rows.frames));
    if (rows.outRight != nullptr)
        std::memset(rows.outRight, 0, sizeof(float) * size_t(rows.frames));
}

void failedCall(const int32_t* firstSubBlock, const int32_t* numSubBlocks, KT_ProcessFrame* frame,
    KT_RenderIO* io)
{
    KT_RTLog::postLimited(
        limiters().thrown, "KT_ZarnLPF: render failed; voice silenced and cleared");
    Rows rows;
    if (openCall(rows, firstSubBlock, numSubBlocks, frame, io)) {
        static_cast<KT_ZarnLPFVoice*>(frame->myData)->mNeedsClear = 1;
        silence(rows);
    }
}

const float* modRowFrom(const KT_RenderIO& io, int32_t row, int32_t first)
{
    const int32_t offset = 4 * first;
    if (row < 0 || row >= usableModRows(io))
        return kZeroRow + offset;
    return io.mModRows + kModRowLength * row + offset;
}

/**
 * The modulation row of an entry of the short source list (the VCA parameter picks from it).
 * Rows count from 1: the parameter manager's first-buffer table counts "none" with width 0, so
 * a source's row is its first buffer plus one.
 */
int32_t rowOfListedSource(const KT_RenderIO& io, int32_t listed)
{
    if (io.mListedModSources == nullptr || listed < 0 || listed >= io.mNumListedModSources)
        return -1;
    const int32_t source = io.mListedModSources[listed];
    if (io.mModSourceFirstBuffer == nullptr || source < 0 || source >= io.mNumModSources)
        return -1;
    return io.mModSourceFirstBuffer[source] + 1;
}

void mixerSetup(KT_ZarnLPFVoice& voice, const KT_ZarnVoiceMixerParams& mixer,
    KT_ProcessFrame& frame, const KT_RenderIO& io, int32_t first)
{
    voice.mVolume = mixer.vol * KT_ZarnVoiceMixerParams::kPercent;
    voice.mModDepth = mixer.modDpt * KT_ZarnVoiceMixerParams::kPercent;
    voice.mModRowPtr = modRowFrom(io, mixer.modSrc, first);
    voice.mPanRowPtr = modRowFrom(io, mixer.panSrc, first);
    const int32_t vcaRow = rowOfListedSource(io, mixer.vca);
    voice.mVcaRowPtr = modRowFrom(io, vcaRow, first);

    bool keep = true;
    if (mixer.channelMode != 0) {
        keep = (frame.frameFlags & KT_FRAME_VoiceSilent) != 0;
        frame.frameFlags &= ~int32_t(KT_FRAME_VoiceSilent);
    }
    if (voice.mVcaFlagReset != 0) {
        voice.mVcaFlagReset = 0;
        frame.frameFlags &= ~int32_t(KT_FRAME_VoiceSilent);
    }
    // A row the record does not have, or a record without activity cells, counts as silent.
    const bool rowKnown = vcaRow >= 0 && vcaRow < usableModRows(io) && io.mModValues != nullptr;
    const bool active = rowKnown && io.mModValues[vcaRow] != 0;
    if (keep && !active)
        frame.frameFlags |= int32_t(KT_FRAME_VoiceSilent);
}

void mixerTargets(KT_ZarnLPFVoice& voice, const KT_ZarnVoiceMixerParams& mixer, float invSteps)
{
    using M = KT_ZarnVoiceMixerParams;
    const float gain = (voice.mModDepth * *voice.mModRowPtr + 1.0f) * *voice.mVcaRowPtr;
    voice.mVcaTarget = gain;
    voice.mVcaGainInc = (gain - voice.mVcaGain) * invSteps;
    float pan = mixer.panDpt * *voice.mPanRowPtr + mixer.pan;
    pan = pan > M::kPanRange ? M::kPanRange : pan;
    pan = pan < -M::kPanRange ? -M::kPanRange : pan;
    // The square-root pan law: left sqrt(1 - c), right sqrt(c).
    const float c = pan * M::kPanToPosition + 0.5f;
    const VF roots = vsqrt(VF(1.0f - c, c, 0.0f, 0.0f));
    alignas(16) float r[4];
    roots.store(r);
    const float gainL = voice.mVolume * r[0];
    const float gainR = voice.mVolume * r[1];
    voice.mGainLInc = (gainL - voice.mGainL) * invSteps;
    voice.mGainRInc = (gainR - voice.mGainR) * invSteps;
    ++voice.mModRowPtr;
    ++voice.mPanRowPtr;
    ++voice.mVcaRowPtr;
}

void slotTargets(float* target, const KT_ZarnLPFVoice& voice, const KT_ZarnLPFParams& p,
    const KT_ZarnGlobalSettings& settings, const KT_RenderIO& io, int32_t first, int32_t voiceIndex,
    bool clampCutoff)
{
    const KT_OscModRows rows(io, first);
    float cutoff = p.Freq + 2.0f * settings.cutoffSpread(voiceIndex);
    if (clampCutoff)
        cutoff = clampNote(cutoff);
    target[kSlotCutoff] = cutoff;
    target[kSlotResonance] = clamp01((rows.at(p.ResSrc, 0) * p.ResDpt + p.Res) * kPercent);
    target[kSlotInputGain] = KT_math::dbToGainFast(p.InGain - kUnityGainDb);
    target[kSlotVolume] = KT_math::dbToGainFast(p.Vol - kUnityGainDb);
    target[kSlotFilterFm] = (rows.at(p.FfmSrc, 0) * p.FfmDpt + p.FFM) * kFilterFmScale;
    target[kSlotFeedback] = (rows.at(p.FbSrc, 0) * p.FbDpt + p.Fback) * kPercent;
    target[kSlotKeyScale] = p.KeyScl;
    target[kSlotShapeMix] = clamp01((rows.at(p.SMSrc, 0) * p.SMDpt + p.ShpMix) * kPercent);
    target[kSlotSpare] = voice.mBase[kSlotSpare];
}

void checkCoefficients(const KT_ZarnLPFVoice& voice)
{
    const int32_t count = voice.mCoeffs.count < 12 ? voice.mCoeffs.count : 12;
    for (int32_t j = 0; j < count; ++j) {
        if (std::isnan(voice.mCoeffs.c[j]))
            KT_RTLog::postLimited(limiters().coeffNaN, "Coeff %d is NaN! freq: %f emph: %f", j,
                double(voice.mEff[kSlotCutoff]), double(voice.mEff[kSlotResonance]));
    }
    if (voice.mEff[kSlotCutoff] > kHighestCheckedNote)
        KT_RTLog::postLimited(
            limiters().freqHigh, "IFreq IS TOO HIGH!: %.7f", double(voice.mEff[kSlotCutoff]));
}

bool guardVoice(KT_ZarnLPFVoice& voice, const Rows& rows, int32_t voiceIndex)
{
    const float memories[] = { voice.mState.x0, voice.mState.x1, voice.mDcIn, voice.mDcOut,
        voice.mComplexLowL, voice.mComplexLowR, voice.mFbClipPrev, voice.mFbHighpass,
        voice.mSolverWidth, voice.mSolverPredicted, voice.mSolverPrevError, voice.mNoise,
        voice.mVcaOut, voice.mVcaGain, voice.mGainL, voice.mGainR, voice.mFeedbackHistory[0],
        voice.mFeedbackHistory[1], voice.mFeedbackHistory[2] };
    const int32_t states = voice.mState.count < 12 ? voice.mState.count : 12;
    const int32_t coeffs = voice.mCoeffs.count < 12 ? voice.mCoeffs.count : 12;
    FiniteCheck check;
    check.add(memories, int32_t(sizeof(memories) / sizeof(memories[0])));
    check.add(voice.mState.c, states < 0 ? 0 : states);
    check.add(voice.mCoeffs.c, coeffs < 0 ? 0 : coeffs);
    check.add(voice.mEff, KT_ZarnLPFVoice::kNumSlots);
    check.add(voice.mBase, KT_ZarnLPFVoice::kNumSlots);
    const KT_ZarnMultimodeArea& mm = voice.multimode;
    const HalfBandState& hb = mm.halfBand;
    const float multimode[] = { hb.x1, hb.x2, hb.a1, hb.a2, hb.b1, hb.b2, hb.A1, hb.A2, hb.B1,
        hb.B2, mm.section2.c[0], mm.section2.c[1], mm.section2.x0, mm.section2.x1, mm.history2[0],
        mm.history2[1], mm.history2[2], mm.solver2.width, mm.solver2.predicted,
        mm.solver2.prevError, mm.link };
    check.add(multimode, int32_t(sizeof(multimode) / sizeof(multimode[0])));
    // A non-finite input stays in the resamplers' memories even where a clipping core keeps its
    // own state finite.
    for (const KT_PolyphaseState& record : voice.resamplers)
        check.add(&record.vectors[0][0], 4 * (KT_PolyphaseState::kMaxSections + 1));
    check.add(rows.outLeft, rows.frames);
    if (rows.outRight != nullptr)
        check.add(rows.outRight, rows.frames);
    if (check.finite())
        return true;

    KT_RTLog::postLimited(
        limiters().state, "KT_ZarnLPF: voice %d state not finite; cleared", voiceIndex);
    voice.mNeedsClear = 1;
    // What a clear keeps must not carry the fault into the cleared voice.
    voice.mFeedbackHistory[0] = voice.mFeedbackHistory[1] = voice.mFeedbackHistory[2] = 0.0f;
    KT_ZarnLPFSolver::clear(voice);
    // The Multimode's second section and its link: its clear keeps the history and the link.
    if (!allFinite(multimode, int32_t(sizeof(multimode) / sizeof(multimode[0])))) {
        voice.multimode = KT_ZarnMultimodeArea {};
        voice.multimode.solver2.clear();
    }
    voice.mComplexLowL = voice.mComplexLowR = 0.0f;
    voice.mFbClipPrev = voice.mFbHighpass = 0.0f;
    voice.mVcaOut = voice.mOutL = voice.mOutR = 0.0f;
    voice.mNoise = 0.0f;
    if (!std::isfinite(voice.mVcaGain) || !std::isfinite(voice.mGainL)
        || !std::isfinite(voice.mGainR)) {
        voice.mVcaGain = voice.mGainL = voice.mGainR = 0.0f;
        voice.mVcaGainInc = voice.mGainLInc = voice.mGainRInc = 0.0f;
    }
    if (!allFinite(voice.mBase, KT_ZarnLPFVoice::kNumSlots)) {
        for (float& v : voice.mBase)
            v = 0.0f;
    }
    silence(rows);
    return false;
}

} // namespace KT_ZarnLPFFrameSupport
