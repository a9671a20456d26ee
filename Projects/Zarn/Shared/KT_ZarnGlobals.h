#pragma once
/**
 * `KT_ZarnGlobals`: the module "OPT: GlobalSettings", first child of the voice circuit.
 *
 * It holds what every voice module shares, in its parameter block `KT_ZarnGlobalSettings`:
 *
 * - Quality. "Acc" is the realtime accuracy ("draft" .. "divine"); "OffAcc" asks for the best
 *   level while the host renders offline. The render mode arrives as object message 102; the
 *   effective level lands in `quality`, and every change of it is followed by a broadcast of
 *   message 14, on which the circuits fetch their modules' render callbacks again (the renders
 *   are compiled per quality level).
 * - The voice map: per voice (8) random spreads of the three oscillator tunings, the cutoff, the
 *   glide time, the pulse width and the envelope rate. The raw values are drawn in groups of four
 *   voices, each group normalised to a mean of 0 and a largest deviation of exactly 100, so that
 *   four voices always spread evenly. A slop parameter per kind scales its group quadratically:
 *   scaled = (slop / 100)^2 x raw / 100. The renders read only the scaled values. The "Rnd"
 *   buttons draw a kind afresh; the tune spreads are parameters of their own (V1T1..V8T3).
 * - The "VoiceMap" modulation source: V1Mod..V8Mod per voice, voices 9 to 16 repeating 1 to 8.
 * - The voice LEDs V1Led..V16Led, following the voice circuit's activity word on every voice event.
 *
 * Each instance keeps its own copy of the parameter definitions: the defaults of V2T1..V8T3 follow
 * that instance's random values, and a shared static table would let instances overwrite each
 * other's defaults (from different threads, too).
 *
 * Raw spreads reach the block from presets as well ("TPots" stores slots 0 to 63 as bytes), so
 * scaling maps anything that is not a number to 0 and limits raw values to -100..100.
 *
 * Thread contract: construction, `setVoiceActivitySource`, `getVoiceSpreadTable` and `setup` on
 * the engaging thread; `getParameterInfo`, `getValueList`, `getParameterPointer`,
 * `parameterChanged` and `receiveMessage` on the thread that sets parameters or the render mode,
 * under the instance's render lock; `voiceEvent` on the audio thread; the render callback on the
 * audio thread or a voice worker.
 */
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Objects/KT_AudioObject.h"

#include <cstdint>

struct KT_ZarnGlobalSettings;

class KT_ZarnGlobals : public KT_AudioObject {
public:
    static constexpr int32_t kNumParameters = 62;
    /** Parameter indices. */
    enum : int32_t {
        kAcc = 0,
        kOffAcc = 1,
        kFirstTune = 2, ///< V1T1; V1T1..V8T1, V1T2..V8T2, V1T3..V8T3 follow in this order
        kLastTune = 25, ///< V8T3
        kTSlop = 26,
        kTPots = 27,
        kRndC = 28,
        kCSlop = 29,
        kRndG = 30,
        kGSlop = 31,
        kRndP = 32,
        kPSlop = 33,
        kRndE = 34,
        kESlop = 35,
        kFirstMod = 36, ///< V1Mod..V8Mod
        kFirstLed = 44, ///< V1Led..V16Led
        kTransM = 60,
        kCtrPge = 61,
    };
    /** Slop selectors of `scaleVoiceMap`. */
    enum : int32_t { kSlopTune = 0, kSlopCutoff, kSlopGlide, kSlopPulseWidth, kSlopEnvRate };

    /** Configures the module (trigger-chain member, 62 parameters, one source). Engaging thread. */
    KT_ZarnGlobals(KT_Instance* audioMan, const char* name);

    // ---- overrides ---------------------------------------------------------------------------
    /** Message 102 (render mode): the effective quality, then message 14; then the base. */
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    /** No per-voice state. */
    int32_t getVoiceMemorySize() override;
    /** The settings block. */
    int32_t getSharedMemorySize() override;
    /**
     * This instance's definition. The first query after set-up redraws and rescales the voice
     * map; queries of V2T1..V8T3 return the current value as the default.
     */
    ParameterInfo* getParameterInfo(int32_t index) override;
    int32_t getValueList(int32_t index, KT_ValueText** list) override;
    /** The parameter's slot in the block; null for RndC, RndG, RndP, RndE, CtrPge. */
    void* getParameterPointer(int32_t index) override;
    /** Quality and voice-map follow-ups of a change. */
    void parameterChanged(int32_t& index, float& value, float& extra) override;
    /** Runs `updateVoiceLeds`. Audio thread. */
    int32_t voiceEvent(
        int32_t& voice, int32_t& kind, float& value, float& value2, KT_RenderIO* io) override;
    /** `renderVoiceMap`. */
    KT_ProcessCallback getProcessCallback(KT_RenderIO* context) override;
    /** The same work as `renderVoiceMap`, for callers that go through the module. */
    void process(int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame,
        KT_RenderIO* io) override;
    /** One source, "VoiceMap". */
    void getModSourceName(int32_t index, KT_ModSourceName* record) override;
    /** Model -1, feedback flag 1, rescale pending, source row, a fresh voice map. */
    void setup(KT_RenderIO* context) override;

    // ---- operations of the module --------------------------------------------------------------
    /** Where the glide spreads are: the member's address, valid before and after `setup`. */
    float** getVoiceSpreadTable();
    /** The voice circuit's activity word (bit v: voice v sounds). Engaging thread. */
    void setVoiceActivitySource(uint32_t* activity);
    /** generateVoiceMap over (a, a + 4) and (a + 4, a + 8) for a = first, first + 8 ... < count
     * + 8. */
    void regenerateVoiceMapRange(int32_t first, int32_t count);
    /** New raw values for slots first..end-1, normalised as one group. */
    void generateVoiceMap(int32_t first, int32_t end);
    /** scaled[i] = (s / 100)^2 x raw[i] / 100 for i = first .. count + 7, s the slop selected. */
    void scaleVoiceMap(int32_t first, int32_t count, int32_t slop);
    /** The LEDs from the activity word. Audio thread. */
    void updateVoiceLeds();

    /** The render: writes the voice's V(v mod 8 + 1)Mod / 100 into the "VoiceMap" row. */
    static void renderVoiceMap(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);

    /** The settings block; null before set-up. */
    KT_ZarnGlobalSettings* settings() const;
    /** The last render mode of message 102 (0 at construction, 1 offline). */
    int32_t getRenderMode() const { return renderMode; }

private:
    /** Sets quality from the render mode, Acc and OffAcc as message 102 does. */
    void applyRenderMode(KT_ZarnGlobalSettings& block);
    /** The rescale of the first parameter query. */
    void rescaleOnce(KT_ZarnGlobalSettings& block);
    /** Message 14 to every circuit. */
    void refreshRenders();

    uint32_t* voiceActivity = nullptr;
    float* glideSpreads = nullptr;
    int32_t renderMode = 0;
    ParameterInfo mInfo[kNumParameters];
};
