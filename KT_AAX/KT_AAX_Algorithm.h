#pragma once
/**
 * The AAX algorithm: the context record an AAX host hands each instance of an algorithm
 * component, and the two native render callbacks (mono and stereo) that render those instances
 * through the instance's audio manager.
 *
 * How the pieces meet: the effect description (KT_AAX_Describe.h) adds the context fields in
 * the order of the record below and names a render callback per stem format. For every new
 * algorithm instance the host asks the effect parameters (`KT_AAX_Parameters::ResetFieldData`)
 * to fill the two private-data fields: the audio-manager slot and the 16 bypass-delay pointers.
 * Then, per block, the host fills the other fields (MIDI nodes, channel pointers, block length,
 * the bypass value the effect posts to field 0) and calls a render callback with a batch of
 * instances. Each instance renders through the same `KT_AudioMan` as the other formats: MIDI
 * goes to its event queue, channel pointers and the transport into its render record.
 *
 * Thread contract: the render callbacks run on the audio thread; they allocate nothing, open no
 * file, log only through the real-time log and lock only what the audio manager's render entry
 * locks (by try-lock). The record is the host's; the callbacks only read it.
 */
#include "KT_AAX/common/KT_AaxApi.h"

#include <cstddef>
#include <cstdint>

class KT_AudioMan;
class KT_SampleDelay;

/** Field indices of the algorithm context, as the description adds them. */
enum KT_AAX_AlgorithmField : int32_t {
    eAlgFieldID_Bypass = 0, ///< data-in port, 4 bytes: the master bypass value
    eAlgFieldID_MidiIn = 1, ///< MIDI node, local input
    eAlgFieldID_MidiOut = 2, ///< MIDI node, local output (MIDI thru)
    eAlgFieldID_MidiTransport = 3, ///< MIDI node, transport
    eAlgFieldID_AudioMan = 4, ///< private data, 8 bytes: the audio manager
    eAlgFieldID_AudioIn = 5,
    eAlgFieldID_AudioOut = 6,
    eAlgFieldID_BufferSize = 7,
    eAlgFieldID_Meters = 8,
    eAlgFieldID_SideChain = 9, ///< only for a definition row with 2 inputs
    eAlgFieldID_BypassDelays = 10, ///< private data, 128 bytes: 16 bypass delays
    eAlgFieldID_Count = 11,
};

/** Bytes of the private-data fields. */
constexpr uint32_t kAaxAudioManFieldBytes = 8;
constexpr uint32_t kAaxBypassDelayFieldBytes = 128;
/** Channel pointers of the render record that the callbacks fill. */
constexpr int32_t kAaxMaxChannels = 16;

/**
 * The context of one algorithm instance: one member per field, in field-index order (the host
 * places field n at slot n). Pointers are the host's; a field the host left out is null.
 */
struct KT_AAX_AlgorithmContext {
    /** Field 0: the master bypass value; non-zero bypasses. */
    const int32_t* mBypass;
    /** Fields 1 to 3: MIDI input, MIDI output and the transport node. */
    KT_Aax::MidiNode* mMidiIn;
    KT_Aax::MidiNode* mMidiOut;
    KT_Aax::MidiNode* mMidiTransport;
    /** Field 4: the private data that `ResetFieldData` filled with the audio manager. */
    KT_AudioMan* const* mAudioMan;
    /** Fields 5 and 6: channel pointers (one for mono, two for stereo). */
    float* const* mInputs;
    float* const* mOutputs;
    /** Field 7: frames of this call. */
    const int32_t* mBufferSize;
    /** Field 8: meter values (2 for mono, 4 for stereo). */
    float* const* mMeters;
    /** Field 9: index of the side-chain channel among the input pointers (0: none). */
    const int32_t* mSideChain;
    /** Field 10: the private data that `ResetFieldData` filled with 16 bypass delays. */
    KT_SampleDelay* const* mBypassDelays;
};

// The host finds field n at slot n of the record.
static_assert(offsetof(KT_AAX_AlgorithmContext, mBypass) == eAlgFieldID_Bypass * sizeof(void*));
static_assert(offsetof(KT_AAX_AlgorithmContext, mMidiIn) == eAlgFieldID_MidiIn * sizeof(void*));
static_assert(offsetof(KT_AAX_AlgorithmContext, mMidiOut) == eAlgFieldID_MidiOut * sizeof(void*));
static_assert(
    offsetof(KT_AAX_AlgorithmContext, mMidiTransport) == eAlgFieldID_MidiTransport * sizeof(void*));
static_assert(offsetof(KT_AAX_AlgorithmContext, mAudioMan) == eAlgFieldID_AudioMan * sizeof(void*));
static_assert(offsetof(KT_AAX_AlgorithmContext, mInputs) == eAlgFieldID_AudioIn * sizeof(void*));
static_assert(offsetof(KT_AAX_AlgorithmContext, mOutputs) == eAlgFieldID_AudioOut * sizeof(void*));
static_assert(
    offsetof(KT_AAX_AlgorithmContext, mBufferSize) == eAlgFieldID_BufferSize * sizeof(void*));
static_assert(offsetof(KT_AAX_AlgorithmContext, mMeters) == eAlgFieldID_Meters * sizeof(void*));
static_assert(
    offsetof(KT_AAX_AlgorithmContext, mSideChain) == eAlgFieldID_SideChain * sizeof(void*));
static_assert(
    offsetof(KT_AAX_AlgorithmContext, mBypassDelays) == eAlgFieldID_BypassDelays * sizeof(void*));
static_assert(sizeof(KT_AAX_AlgorithmContext) == eAlgFieldID_Count * sizeof(void*));
static_assert(kAaxBypassDelayFieldBytes == 16 * sizeof(KT_SampleDelay*));
static_assert(kAaxAudioManFieldBytes == sizeof(KT_AudioMan*));

/** Ticks per quarter when the host's transport gives none. */
constexpr int32_t kAaxDefaultTicksPerQuarter = 192;
/** A host tempo below this renders at `kAaxDefaultTempo`. */
constexpr double kAaxMinimumTempo = 10.0;
constexpr double kAaxDefaultTempo = 120.0;

/**
 * The render callbacks (`KT_Aax::ProcessProc`): `begin` .. `end` is the host's array of pointers
 * to `KT_AAX_AlgorithmContext` records, rendered one after the other. The mono callback uses the
 * one input and output channel for both sides; the stereo one the two channels. Flush-to-zero
 * and denormals-are-zero are on for the call. Audio thread.
 */
void aaxRenderCallback(void* const begin[], const void* end);
void aaxRenderCallback2(void* const begin[], const void* end);
