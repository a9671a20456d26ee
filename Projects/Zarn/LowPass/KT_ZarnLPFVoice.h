#pragma once
/**
 * `KT_ZarnLPFVoice`: the per-voice state block that every low-pass render of every model shares
 * (2064 bytes). The low-pass module marks it (`mNeedsClear`, `mNoteStarted`, `mVcaFlagReset`);
 * the render frame, its model core and the voice mixer stage own the rest. The model areas A to
 * D are free for the cores.
 *
 * Thread contract: a voice block is touched by one render call at a time (audio thread or one
 * voice worker); the module writes the marks from the thread that resets it or sends it voice
 * events.
 */
#include "KantilFrame/Math/KT_Polyphase.h"
#include "KantilFrame/Objects/KT_ProcessFrame.h"
#include "ObjectLibrary/DSP/KT_BracketSolver.h"
#include "ObjectLibrary/DSP/KT_FilterCoeffs.h"
#include "ObjectLibrary/DSP/KT_HalfBand.h"

#include <cstddef>
#include <cstdint>

/**
 * One state-variable section of the Multimode model: c[0] the band integrator, c[1] the low
 * integrator, x0 the fed-back output y, x1 the tap it passes on (the names of `mState`, so one
 * section code serves both records).
 */
struct KT_ZarnSvfSectionMemory {
    float c[2];
    float x0;
    float x1;
};

/**
 * The Multimode model's own state in model area A: the half-band link between its two
 * sections, the second section with its solver fields and output history (the first section
 * uses `mState`, the frame's history and solver fields), and the link smoother of the
 * four-times renders.
 */
struct KT_ZarnMultimodeArea {
    HalfBandState halfBand;
    KT_ZarnSvfSectionMemory section2;
    float history2[3]; ///< y of section 2, newest first
    KT_SolverFields solver2;
    float link; ///< the smoother after the half-band (qualities 2 and 3)
};

struct alignas(16) KT_ZarnLPFVoice {
    /**
     * The smoothed control slots of `mBase` and `mEff`. Each ramps from its value to the call's
     * target; `mEff` is what the filter reads: in the cutoff slot the base plus the modulation of
     * the control step, elsewhere the base.
     */
    enum Slot : int32_t {
        kSlotCutoff, ///< cutoff note (30..147 in tuned renders)
        kSlotResonance, ///< 0..1
        kSlotInputGain, ///< linear input gain; the core applies it
        kSlotVolume, ///< linear output gain
        kSlotFilterFm, ///< filter-FM amount
        kSlotFeedback, ///< post-VCA feedback amount
        kSlotKeyScale, ///< key tracking of the cutoff
        kSlotShapeMix, ///< 0..1; the core reads it in `mCoeffs.x0`
        kSlotSpare, ///< no target of its own: keeps its value
    };
    static constexpr int32_t kNumSlots = kSlotSpare + 1;

    /** Records 0..2 serve the up-sampler, 3..5 the down-sampler. */
    KT_PolyphaseState resamplers[6];
    union {
        uint8_t modelAreaA[112];
        KT_ZarnMultimodeArea multimode;
    };
    KT_FilterCoeffs mCoeffs;
    KT_FilterCoeffs mState;
    uint8_t modelAreaB[64];
    alignas(16) float mBase[kNumSlots];
    alignas(16) float mEff[kNumSlots];
    int32_t mNeedsClear;
    int32_t mNoteStarted;
    float mFeedbackHistory[3];
    int32_t modelAreaC[4];
    float mDcIn;
    float mDcOut;
    float mComplexLowL;
    float mComplexLowR;
    float mFbClipPrev;
    float mFbHighpass;
    float mSolverWidth;
    float mSolverPredicted;
    float mSolverPrevError;
    uint8_t modelAreaD[168];
    float mNoise;
    KT_ProcessCallback mLastCallback;
    int32_t mVcaFlagReset;
    float mGainL;
    float mGainR;
    float mVolume;
    float mVcaOut;
    float mOutL;
    float mOutR;
    const float* mModRowPtr;
    const float* mPanRowPtr;
    const float* mVcaRowPtr;
    float mVcaGain;
    float mVcaGainInc;
    float mGainLInc;
    float mGainRInc;
    float mVcaTarget;
    float mModDepth;
};

static_assert(sizeof(KT_ZarnLPFVoice) == 2064, "the low-pass voice block is 2064 bytes");
static_assert(KT_ZarnLPFVoice::kNumSlots == 9, "nine smoothed slots");
static_assert(sizeof(KT_ZarnMultimodeArea) <= sizeof(KT_ZarnLPFVoice::modelAreaA),
    "the Multimode state fits model area A");
static_assert(sizeof(KT_ZarnMultimodeArea) == 21 * sizeof(float), "the Multimode state is floats");
static_assert(offsetof(KT_ZarnLPFVoice, multimode) == offsetof(KT_ZarnLPFVoice, modelAreaA));
static_assert(offsetof(KT_ZarnLPFVoice, mCoeffs) % 16 == 0);
static_assert(offsetof(KT_ZarnLPFVoice, mState) % 16 == 0);
static_assert(offsetof(KT_ZarnLPFVoice, mBase) % 16 == 0);
static_assert(offsetof(KT_ZarnLPFVoice, mEff) % 16 == 0);
