#pragma once
/**
 * `KT_ZarnVoiceMixer`: the voice's amplifier stage, "VCA1: VoiceMix1".
 *
 * It renders nothing: it declares the amplifier's parameters in its block
 * (`KT_ZarnVoiceMixerParams`), which the low-pass module fetches at its reset and applies as
 * the last step of its render. Beside that it keeps a small per-voice record (restart flag,
 * fade counter and gain) that the voice events update.
 *
 * Thread contract: construction and `setup` on the engaging thread; `reset`, `parameterChanged`
 * and the table look-ups on the thread that changes parameters, under the render lock;
 * `voiceEvent` on the audio thread (each event touches only its own voice's record).
 */
#include "KantilFrame/Objects/KT_AudioObject.h"

#include <cstdint>

struct KT_ZarnVoiceMixerParams;

class KT_ZarnVoiceMixer : public KT_AudioObject {
public:
    static constexpr int32_t kNumParameters = 10;
    /** Parameter indices. */
    enum : int32_t {
        kPan = 0,
        kVol,
        kGate,
        kVCA,
        kModSrc,
        kModDpt,
        kPanSrc,
        kPanDpt,
        kMode,
        kOffset,
    };
    /** The voice events the mixer answers (kinds of `KT_AudioObject::voiceEvent`). */
    static constexpr int32_t kEventGateOnRestart = 1;
    static constexpr int32_t kEventFastGateOff = 2;
    /** Fade a fast gate-off starts: sub-blocks and gain. */
    static constexpr int32_t kFadeCount = 32;
    static constexpr float kFadeGain = 1.f;

    /** The per-voice record. */
    struct VoiceRecord {
        int32_t restart;
        int32_t fadeCounter;
        float fadeGain;
    };

    /** (audio manager, name, channels, the second set-up value). Engaging thread. */
    KT_ZarnVoiceMixer(
        KT_Instance* audioMan, const char* name, int32_t channels, int32_t channelMode);

    int32_t getVoiceMemorySize() override;
    int32_t getSharedMemorySize() override;
    ParameterInfo* getParameterInfo(int32_t index) override;
    /** Mode: "lin", "simple", "complex"; no other list. */
    int32_t getValueList(int32_t index, KT_ValueText** list) override;
    void* getParameterPointer(int32_t index) override;
    /** Gate, VCA, ModSrc: floor(value + 0.5) into the block. */
    void parameterChanged(int32_t& index, float& value, float& extra) override;
    /** 1: restart, fade counter 0; 2: fade counter 32, gain 1. Audio thread. */
    int32_t voiceEvent(
        int32_t& voice, int32_t& kind, float& value, float& value2, KT_RenderIO* io) override;
    /** Every voice: restart 1, fade counter 0. */
    void reset() override;
    /** Voice 0 restart 1; the set-up words of the block. */
    void setup(KT_RenderIO* context) override;

    KT_ZarnVoiceMixerParams* params() const
    {
        return reinterpret_cast<KT_ZarnVoiceMixerParams*>(mSharedMemory);
    }
    /** Voice copy v (null before set-up or out of range). */
    VoiceRecord* voiceRecord(int32_t voice) const;

private:
    int32_t mChannelMode = 0;
};
