#pragma once
/**
 * `KT_RenderIO`: the one record through which an instance's host adapter, its audio manager, its
 * parameter manager and every module share the state of the current audio block: sample rate,
 * the host's transport, the host's channel pointers, the engine's audio and modulation rows, the
 * modulation-source tables and the tables the audio manager builds at engage.
 *
 * Each audio manager owns exactly one; `engage` allocates it at the head of one memory block
 * that also holds the rows it points to and the modules' state memory, so the record never moves
 * while the instance lives. It is the last argument of every `KT_ProcessCallback`.
 *
 * Thread contract: the adapters write the transport and channel fields on the host's audio
 * thread right before the render entry; the render entry and the modules read them on the same
 * thread. Each voice job works on its own copy of the fields up to its buffers.
 */
#include <cstdint>

class KT_AudioObject;
class KT_MidiEventChain;

/** One modulated-parameter slot: a row of the parameter manager's modulation matrix. */
struct KT_ModulatedSlot {
    int32_t mSource; ///< modulation source, 0 none ("MMS%d")
    int32_t mTarget; ///< global index of the driven parameter; negative: slot free
    float mDepth; ///< percent ("MMD%d")
    int32_t mViaSource; ///< 0 none ("MMVS%d")
    float mViaAmount; ///< percent ("MMVD%d")
    int32_t mReserved0;
    float* mValue; ///< the target's value
    float mBaseValue; ///< saved before modulation
    float mLastValue; ///< value last applied
    int32_t mApplied; ///< 1 or 0
    float mRangeHundredth; ///< (max - min) x 0.01
    float mMinValue;
    float mMaxValue;
    int32_t mReserved1[2];
};
static_assert(sizeof(KT_ModulatedSlot) == 16 * 4, "slot records lie 16 words apart");

struct KT_RenderIO {
    float mSampleRate;
    float mSampleTime;
    /** Written by the adapters' sample-rate call beside the rate: a reference value v ... */
    float mReferenceValue;
    /** ... and v divided by the sample rate. */
    float mReferenceStep;
    double mSampleRateD;
    double mSampleTimeD;
    int32_t mSampleRateInt;
    double mTempo;
    double mQuarter;
    double mLastHostQuarter;
    double mQuarterAtEnd;
    double mQuartersPerSubBlock;
    int32_t mSwingGrid;
    float mSwingAmount;
    double mSwingTempo;
    double mSwingStart;
    float mSwingGate;
    int32_t mSwingSync;
    double mSwingOrigin;
    double mSwingPhase;
    double mSwingShape;
    float mQuartersPerBar;
    double mBarStart;
    int32_t mBarCrossed;
    int32_t mPlaying;
    double mCycleStart;
    double mCycleEnd;
    int32_t mCycleActive;
    uint64_t mSubBlockCounter;
    int32_t mVersion;
    float* mParameterValues;
    float* mOutputs[16];
    float* mInputs[16];
    float* mSideChains[16];
    float* mAudioRows;
    float* mOutputRows;
    float* mChannelTable;
    float* mModRows;
    float mModSourceValues[64];
    KT_AudioObject** mObjects;
    KT_MidiEventChain* mMidiChainHead;
    KT_AudioObject* mTriggerChainHead;
    int32_t mNumModBuffers;
    int32_t mNumBuses;
    int32_t mNumObjects;
    int32_t mNumModSources;
    int32_t* mModSourceFirstBuffer;
    int32_t* mModSourceWidth;
    int32_t* mModValues;
    /** Usage masks: the bit pattern of 1.0 ORed with 23 usage bits each (buffers 1..23, 24..46). */
    float mModUsage1;
    float mModUsage2;
    int32_t mModSourceMask1;
    int32_t mModSourceMask2;
    int32_t mNumListedModSources;
    int32_t* mListedModSources;
    int32_t mBlockLength;
    int32_t mDenormalMode;
    int32_t mCurrentVoice;
    int32_t mCurrentKey;
    int32_t mCurrentVelocity;
    int32_t mControllerSmoothing;
    int32_t mNumModulatedSlots;
    int32_t mNumCircuits;
    KT_ModulatedSlot* mModulatedSlots;
    int32_t* mCircuitObject;
    int32_t* mCircuitSlotCountA;
    int32_t* mCircuitSlotsA;
    int32_t* mCircuitSlotCountB;
    int32_t* mCircuitSlotsB;
    int32_t mSurroundChannelLayout;
    int32_t mSurroundOptions;
    /** 16-frame units of the host block still to be rendered after the current sub-block. */
    int32_t mUnitsAhead;

    /**
     * The transport writer the adapters call once per host block, after storing tempo and
     * quarters per bar: takes the host's song position (quarters), the bar start and the play
     * state. A start of playback, or a position other than the last one the host reported, is a
     * jump: the song position follows the host and the bar start steps back (at most 100000
     * bars) until it lies at or before the position. Otherwise the bar start is recomputed from
     * the running song position. Quarters per bar of 0 or less (or not finite) become 4. A
     * position that is not finite leaves the transport as it is (play state included); a bar
     * start that is not finite keeps the last one. Lines go to the real-time log. Audio thread.
     */
    void setCurrentQuarter(double inQuarter, double barStart, int32_t playing);
};
