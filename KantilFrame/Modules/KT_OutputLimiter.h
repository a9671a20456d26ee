#pragma once
/**
 * `KT_OutputLimiter`: the last stage of the instrument's signal path ("Out: Out").
 *
 * It clamps its two channels to [-Limit, Limit], Limit given in linear units from 1 to 100: the
 * default 100 leaves every ordinary signal unchanged, 1 clamps at full scale. A sample that is
 * not a number leaves as 0 (a clamp alone would turn it into a full-scale value); an infinite
 * one is clamped like any other. The limiter keeps no envelope, so nothing carries over from
 * one sample to the next. Built for any channel count other than 2 it writes nothing.
 *
 * Parameters: "Limit" (block) and the read-only meter "Clip" (per-voice state; nothing in the
 * render moves it).
 *
 * Thread contract: construction and set-up on the engaging thread; the process callback on the
 * audio thread (no allocation, no lock, never throws); `reset` on the thread that resets the
 * instance, under the render lock; parameter look-ups from any thread.
 */
#include "KantilFrame/Objects/KT_AudioObject.h"

#include <cstdint>

class KT_OutputLimiter : public KT_AudioObject {
public:
    static constexpr int32_t kNumParameters = 2;
    /** Parameter indices. */
    enum : int32_t { kLimit = 0, kClip = 1 };

    /** The parameter block. */
    struct Block {
        float limit;
        /** Copied from the construction argument at set-up. */
        int32_t channels;
    };

    /** The per-voice state (the limiter runs once, as voice 0). */
    struct VoiceState {
        /** 1 after set-up and reset. */
        int32_t ready;
        /** Value of the "Clip" meter. */
        float clip;
        uint32_t reserved[8];
    };

    /**
     * `configure` (0x40010: trigger-chain member, "AudioModulator"; 2 parameters, channels);
     * tag 1. Engaging thread.
     */
    KT_OutputLimiter(KT_Instance* audioMan, const char* name, int32_t channels);

    /** 40. */
    int32_t getVoiceMemorySize() override;
    /** 8. */
    int32_t getSharedMemorySize() override;
    /** The limiter callback. */
    KT_ProcessCallback getProcessCallback(KT_RenderIO* context) override;
    /** State flag 1; the channel count into the block. Engaging thread. */
    void setup(KT_RenderIO* context) override;
    /** State flag 1 in every voice copy. */
    void reset() override;
    /** "Limit" and "Clip"; null for other indices. */
    ParameterInfo* getParameterInfo(int32_t index) override;
    /** The block's Limit, the meter value; null for other indices and before set-up. */
    void* getParameterPointer(int32_t index) override;

    /** The channel count given at construction. */
    int32_t getConstructedChannels() const { return mConstructedChannels; }

private:
    VoiceState* voiceState(int32_t voice) const;

    int32_t mConstructedChannels = 0;
};
