#pragma once
/**
 * Process frames and process callbacks: how a circuit calls the modules it contains.
 *
 * Every module hands its circuit a `KT_ProcessCallback` (`KT_AudioObject::getProcessCallback`);
 * the circuit calls it with a `KT_ProcessFrame` telling the module where its state, its
 * parameters and its audio rows are. A call covers the 16-frame sub-blocks first to
 * first + count - 1 of the current 64-frame render pass, so first + count never exceeds 4.
 * Audio rows hold 64 floats (frame f of sub-block k is element 16 k + f); modulation rows hold
 * one value per 4 frames.
 *
 * Thread contract: callbacks run on the audio thread or on a voice worker (each worker on its
 * own voice memory and its own copy of the frame).
 */
#include <cstdint>

class KT_AudioObject;
struct KT_RenderIO;
struct KT_ProcessFrame;

/** (first sub-block, number of sub-blocks, frame, render record); no result. */
using KT_ProcessCallback = void (*)(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);

/** Frame flag bits. */
enum KT_FrameFlag : int32_t {
    KT_FRAME_Active = 0x1, ///< the module runs
    KT_FRAME_Built = 0x2, ///< set when the frame is built (frames start with 3)
    KT_FRAME_VoiceSilent = 0x20, ///< a voice-has-gone-silent signal handed from child to child
};

/** The per-module, per-voice call record a circuit builds. */
struct KT_ProcessFrame {
    /** The module's per-voice state (`getChannelMemory`); moved to the current voice's copy. */
    void* myData;
    /** The module's parameter block (`getSharedMemory`). */
    void* myParams;
    KT_AudioObject* module;
    KT_ProcessCallback callback;
    /** Row numbers of the audio rows the module reads and writes. */
    uint8_t inputBus;
    uint8_t outputBus;
    /** Copied by each circuit from its own frame into every child frame before the child runs. */
    uint8_t passThrough;
    /** 1 when the frame is built. */
    uint8_t built;
    /** The voice being rendered (written by the voice circuit). */
    uint8_t voiceIndex;
    /** Offset in 4-byte words that a module switch adds to `myData` for the call. */
    int32_t stateOffset;
    /** Reserved 64-bit word, zero (two words so that the frame keeps 4-byte packing). */
    uint32_t reserved[2];
    /** Bit 0 active, bit 1 built, 0x20 voice silent, bits 16..27 ramp length, 28..31 kept. */
    int32_t frameFlags;
};

// A circuit's parameter block reserves 56 bytes per frame.
static_assert(sizeof(KT_ProcessFrame) == 56, "KT_ProcessFrame must stay 56 bytes");
