#pragma once
/**
 * `KT_ZarnOsc`: the instrument's oscillator module ("OSC: OSC", one per instance, inside the
 * voice circuit).
 *
 * It declares the 70 oscillator parameters (`KT_ZarnOscParameterTable`), keeps their values in
 * one `KT_ZarnOscParams` block and asks for one `KT_ZarnOscVoice` per voice
 * (ObjectLibrary/DSP/KT_OscillatorVoice.h). `getProcessCallback` picks the render instance for
 * the current model, switches and quality (`KT_ZarnOscSelection`) and requests a clear of every
 * voice. The render families are the static member templates below; each is defined and
 * instantiated in its own source files and reaches the selection through
 * `KT_ZarnOscRenderTable`.
 *
 * The module only requests clears (`needsClear`): on every callback selection, on reset and on
 * a note start. The render that next runs on the voice clears it.
 *
 * Thread contract: construction, destruction, `reset` and `getProcessCallback` run on the
 * engaging thread or the audio thread under the instance's render lock; `parameterChanged` where
 * the parameter manager writes; `voiceEvent` on the audio thread or a voice worker.
 */
#include "KantilFrame/Objects/KT_AudioObject.h"
#include "ObjectLibrary/DSP/KT_OscillatorVoice.h"

class KT_ZarnOsc : public KT_AudioObject {
public:
    static constexpr int32_t kNumParameters = 70;

    /**
     * Configures 70 parameters, one channel, trigger-chain member; keeps the globals module
     * (whose shared memory is the `KT_ZarnGlobalSettings` block) and makes sure the shared
     * wavetables, the correction tables and the render table exist. Engaging thread.
     */
    KT_ZarnOsc(KT_Instance* audioMan, const char* name, KT_AudioObject* globals);
    ~KT_ZarnOsc() override;

    int32_t getVoiceMemorySize() override;
    int32_t getSharedMemorySize() override;
    /** Record index of the oscillator table; null outside 0..69. Any thread. */
    ParameterInfo* getParameterInfo(int32_t index) override;
    /** The value list of a discrete parameter; 0 (target untouched) for other indices. */
    int32_t getValueList(int32_t index, KT_ValueText** list) override;
    /** The field of parameter index in the block; null (logged) outside 0..69. */
    void* getParameterPointer(int32_t index) override;
    /** Keeps the invisible flags FMMod! and NsMod!. */
    void parameterChanged(int32_t& index, float& value, float& extra) override;
    /** Kind 1 (gate on that starts a note) requests a clear of the voice. Audio thread or voice
     * worker. */
    int32_t voiceEvent(
        int32_t& voice, int32_t& kind, float& value, float& value2, KT_RenderIO* io) override;
    /** Picks the render (`selectRender`) and returns its callback; never null. */
    KT_ProcessCallback getProcessCallback(KT_RenderIO* context) override;
    /**
     * The selection step of `getProcessCallback`: writes Model into the settings block (when
     * linked), requests a clear of every voice and returns the key of the render for Model, the
     * switches and the quality (2 while no settings block is linked).
     */
    KT_ZarnOscRenderKey selectRender();
    /** Links the settings block and re-seeds every voice. */
    void reset() override;
    /**
     * Whether a later module reads row b + 1 (the second signal; default yes). Without a
     * reader the renders may leave out work that only that row shows (the Triple VCO's
     * oscillator 1 when its level and the FM amount are 0). Engaging thread, before the first
     * reset, or under the instance's render lock.
     */
    void setSecondRowRead(bool read);

    /** The parameter block. */
    KT_ZarnOscParams* params();
    /** Voice v's state block, or null before the voices are laid out. */
    KT_ZarnOscVoice* voice(int32_t v);
    KT_AudioObject* getGlobals() const { return mGlobals; }

    // ---- render families (defined and instantiated in their own sources) --------------------
    /** Model outside 0..4. */
    static void processFallback(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);
    template <bool TuneModulation, bool Sync2, bool Sync3>
    static void processTripleVco(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);
    template <bool Sync2>
    static void processDualVco(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);
    static void processDco(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);
    template <bool RingModPulse, int32_t Oversampling>
    static void processDualVcoEco(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);
    template <int32_t DigitalType1, int32_t DigitalType2, int32_t Oversampling, int32_t AntiAlias>
    static void processDigital(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);

private:
    /** The `KT_ZarnOscShortcut` bits every voice gets. */
    uint8_t shortcuts() const;

    KT_AudioObject* mGlobals = nullptr;
    bool mSecondRowRead = true;
};
