#pragma once
/**
 * `KT_ZarnLPF`: the instrument's low-pass filter module ("VCF1: VCF1", inside the voice circuit
 * after the high-pass module). Its renders also apply the voice mixer's VCA, pan and output
 * mode: they read the block of the voice mixer module given to the constructor.
 *
 * It declares the 40 filter parameters (`KT_ZarnLPFParameterTable`), keeps their values in one
 * `KT_ZarnLPFParams` block and asks for one `KT_ZarnLPFVoice` per voice. `getProcessCallback`
 * resets the module and picks the render instance for the model, its switches, the quality and
 * the tuning (`KT_ZarnLPFSelection`). The render families are the static member templates
 * below, each defined and instantiated in its own source files and reaching the selection
 * through `KT_ZarnLPFRenderTable`. A family with a group form (the Ladder) pairs each member
 * with it (`KT_registerGroupRender`): the voice circuit then hands it the voices that sound
 * together, four per vector register, each rendered as its own call would render it.
 *
 * Tuning: every instance counts as a user of the filter tuning tables
 * (Projects/Zarn/FilterTunings/ZarnFilterTunings.h) and owns its view of the three sets for its
 * own sample rate. `setup`, `reset` and `prepareTuning` build or share the sets off the audio
 * thread whenever the rate changes; `reset` also sets `tuningRebuildPending`, which the next
 * render reads (`refreshFilterTuningRealTime`) and clears.
 *
 * Thread contract: construction, destruction, `setup`, `reset`, `getProcessCallback` and
 * `prepareTuning` run on the engaging thread (or, for a quality change, the thread that sends
 * the render refresh) under the instance's render lock; they build tables only when the sample
 * rate changed, which never happens on the audio thread. `parameterChanged` runs where the
 * parameter manager writes; `voiceEvent` on the audio thread or a voice worker.
 */
#include "KantilFrame/Objects/KT_AudioObject.h"
#include "KantilFrame/Voices/KT_VoiceGroupRender.h"
#include "Projects/Zarn/FilterTunings/ZarnFilterTunings.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFParams.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFVoice.h"

#include <atomic>
#include <cstdint>

class KT_ZarnLPF : public KT_AudioObject {
public:
    static constexpr int32_t kNumParameters = 40;

    /**
     * Configures 40 parameters and two channels (object flag 0x10, plus trigger-chain
     * membership with inVoiceCircuit); counts the instance as a tuning-table user. The voice
     * mixer (may be null) and the globals module (whose shared memory is the
     * `KT_ZarnGlobalSettings` block) are not owned. Engaging thread.
     */
    KT_ZarnLPF(KT_Instance* audioMan, const char* name, bool inVoiceCircuit,
        KT_AudioObject* voiceMixer, KT_AudioObject* globals);
    /** Gives the tuning tables back; the last instance ends the use count. Engaging/UI thread. */
    ~KT_ZarnLPF() override;

    /** Bytes of `KT_ZarnLPFVoice`. Any thread. */
    int32_t getVoiceMemorySize() override;
    /** Bytes of `KT_ZarnLPFParams`. Any thread. */
    int32_t getSharedMemorySize() override;
    /** Record index of the parameter table; null outside 0..39. Any thread. */
    ParameterInfo* getParameterInfo(int32_t index) override;
    /** Lists for 0, 15, 16, 18 (5, 2, 2, 4 entries); 0 and list untouched otherwise. */
    int32_t getValueList(int32_t index, KT_ValueText** list) override;
    /** The field of parameter index; null outside 0..39 or before the block exists. */
    void* getParameterPointer(int32_t index) override;
    /** Keeps the indicators FMMod!, RsMod! and FbMod!. */
    void parameterChanged(int32_t& index, float& value, float& extra) override;
    /** Kind 1 sets that voice's `mVcaFlagReset` and `mNoteStarted`. Audio thread or worker. */
    int32_t voiceEvent(
        int32_t& voice, int32_t& kind, float& value, float& value2, KT_RenderIO* io) override;
    /** Runs `reset`, logs the model and returns the selected render (never null). */
    KT_ProcessCallback getProcessCallback(KT_RenderIO* context) override;
    /**
     * Links the voice mixer's block (when there is a mixer), the settings block and the tuning
     * sets with their refresh flag into the parameter block, sets `tuningRebuildPending`, marks
     * every voice (`mNeedsClear`, `mVcaFlagReset`), and prepares the tuning sets when the
     * instance's sample rate changed.
     */
    void reset() override;
    /** Copies `channelMode` into the block, marks every voice and prepares the tuning sets. */
    void setup(KT_RenderIO* context) override;
    /** Stores the channel mode; it takes effect at the next `setup`. Engaging thread. */
    virtual void setChannelMode(int32_t mode);

    /** Builds or shares the three tuning sets for the record's rate. Not the audio thread. */
    void prepareTuning(const KT_RenderIO& io);

    /** The parameter block (null before the memory is laid out). */
    KT_ZarnLPFParams* params();
    /** Voice v's state block, or null before the voices are laid out. */
    KT_ZarnLPFVoice* voice(int32_t v);
    /** The instance's tuning sets, read by the tuned renders. */
    const KT_FilterTuning& tuning() const { return mTuning; }
    int32_t getChannelMode() const { return mChannelMode; }

    /** Number of low-pass modules alive in the process. Any thread. */
    static int32_t getInstanceCount();

    /** Set by `reset`; the next render reads and clears it. */
    std::atomic<bool> tuningRebuildPending { false };

    // ---- render families (defined and instantiated in their own sources) --------------------
    /** Writes silence into the output pair: stands in for a family not linked in yet. */
    static void processSilence(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);
    template <int32_t Mode, int32_t Quality, bool Tuned>
    static void processLadder(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);
    /**
     * Up to four voices of `processLadder<Mode, Quality, Tuned>` at once, one voice per vector
     * lane; each voice's samples are those of its own call (`KT_ZarnLPFLaneFrame`).
     */
    template <int32_t Mode, int32_t Quality, bool Tuned>
    static void processLadderGroup(KT_VoiceGroupCall* voices, int32_t count);
    template <int32_t Mode, int32_t Colour, int32_t Quality, bool Tuned>
    static void processCascade(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);
    template <int32_t SvfMode, int32_t Quality, bool Tuned>
    static void processMultimode(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);
    template <int32_t Revision, int32_t Quality, bool Tuned>
    static void processBite(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);
    template <bool Bandpass, int32_t Quality, bool Tuned>
    static void processFenwie(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);
    template <int32_t Model>
    static void processInternalModel(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);
    template <int32_t Revision, int32_t Quality>
    static void processModel11(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);

private:
    KT_AudioObject* mVoiceMixer = nullptr;
    KT_AudioObject* mGlobals = nullptr;
    int32_t mChannelMode = 0;
    KT_FilterTuning mTuning;
};

/**
 * The "Fenwie" member for a quality, tuning and band-pass switch: one render for each of the 16
 * combinations of quality 0..3; null for any other quality. Any thread.
 */
KT_ProcessCallback selectFenwieRender(int32_t quality, bool tuned, bool bandpass);
