#pragma once
/**
 * `KT_ZarnHPF`: the instrument's high-pass module ("HPF: HPF", inside the voice circuit between
 * the oscillator and the low-pass module).
 *
 * Four models: "Feedback" renders nothing here and makes the low-pass renders feed their output
 * back (the selection writes the settings block's `hpfFeedback`); "HPF post" renders nothing in
 * the voice and lets `KT_ZarnPostHPF` filter the voice sum; "HPF pre" runs a one-pole high-pass
 * per voice (`processPre`); "HPF BITE" runs the resonant, oversampled high-pass
 * (`processBite<Quality, Revision>`). The Model value 4, outside the parameter's range, selects
 * the interpolated-delay render (`processDelay`).
 *
 * The parameter block is `KT_ZarnHPFParams`, the voice block `KT_ZarnHPFVoice`
 * (ObjectLibrary/DSP/KT_ZarnHPFVoice.h). The render families are the static members below, each
 * defined and instantiated in its own source file.
 *
 * The module only requests clears (`needsClear`): on every callback selection, on reset and on
 * setup. A gate-on sets the voice's `noteStarted`, which the next render consumes.
 *
 * Thread contract: construction, destruction, `reset`, `setup` and `getProcessCallback` run on
 * the engaging thread or the audio thread under the instance's render lock; `voiceEvent` on the
 * audio thread or a voice worker.
 */
#include "KantilFrame/Objects/KT_AudioObject.h"
#include "Projects/Zarn/HighPass/KT_ZarnHPFVoice.h"

class KT_ZarnHPF : public KT_AudioObject {
public:
    static constexpr int32_t kNumParameters = 13;

    /**
     * Configures 13 parameters, two channels, channel instances (0x10) and, with inVoiceCircuit,
     * trigger-chain membership; keeps the globals module, whose shared memory is the
     * `KT_ZarnGlobalSettings` block. Engaging thread.
     */
    KT_ZarnHPF(
        KT_Instance* audioMan, const char* name, bool inVoiceCircuit, KT_AudioObject* globals);
    ~KT_ZarnHPF() override;

    /** Bytes of `KT_ZarnHPFVoice`. Any thread. */
    int32_t getVoiceMemorySize() override;
    /** Bytes of `KT_ZarnHPFParams`. Any thread. */
    int32_t getSharedMemorySize() override;
    /** Record index of the parameter table; null outside 0..12. Any thread. */
    ParameterInfo* getParameterInfo(int32_t index) override;
    /** The Model list (4 entries) for index 0; 0 and list untouched otherwise. Any thread. */
    int32_t getValueList(int32_t index, KT_ValueText** list) override;
    /** The field of parameter index; 13 and 14 the undeclared words; null otherwise. */
    void* getParameterPointer(int32_t index) override;
    /** Kind 1 (gate on) sets that voice's `noteStarted`. Audio thread or voice worker. */
    int32_t voiceEvent(
        int32_t& voice, int32_t& kind, float& value, float& value2, KT_RenderIO* io) override;
    /** The render selection; marks every voice for a clear; never null. Engaging thread. */
    KT_ProcessCallback getProcessCallback(KT_RenderIO* context) override;
    /** Links the settings block, then marks every voice for a clear. Engaging thread. */
    void reset() override;
    /** Copies the channel mode into the block, then marks every voice. Engaging thread. */
    void setup(KT_RenderIO* context) override;
    /** Takes effect at the next `setup`. Engaging thread. */
    virtual void setChannelMode(int32_t mode);

    /** The parameter block, or null before memory is assigned. */
    KT_ZarnHPFParams* params();
    /**
     * The state block of voice v (channel instance `instance` of it, when the circuit runs the
     * module side by side on split channels), or null before the voices are laid out or out of
     * range.
     */
    KT_ZarnHPFVoice* voice(int32_t v, int32_t instance = 0);
    /** Channel instances that run side by side for each voice (at least 1). */
    int32_t instancesPerVoice() const;
    KT_AudioObject* getGlobals() const { return mGlobals; }
    int32_t getChannelMode() const { return mChannelMode; }

    // ---- render families (defined and instantiated in their own sources) --------------------
    /** Returns at once: the models that render nothing in the voice. */
    static void processNothing(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);
    /** "HPF BITE": Quality 0..3, Revision 1 or 2. */
    template <int32_t Quality, int32_t Revision>
    static void processBite(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);
    /** "HPF pre": the same render at every quality. */
    static void processPre(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);
    /** The Model value 4: interpolated multi-tap delay. */
    static void processDelay(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);

private:
    /** Sets `needsClear` in every voice block. */
    void markAllVoices();

    KT_AudioObject* mGlobals = nullptr;
    int32_t mChannelMode = 0;
};
