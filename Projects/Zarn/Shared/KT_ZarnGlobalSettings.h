#pragma once
/**
 * `KT_ZarnGlobalSettings`: the settings block that every voice module of the instrument shares.
 *
 * The block is the parameter and shared memory of the module "OPT: GlobalSettings"
 * (`KT_ZarnGlobals`). The oscillator, the filters and the envelopes get that module at
 * construction and read this block in their renders: the effective quality level, the scaled
 * per-voice spreads and the transient mode. Two fields go the other way: the oscillator's render
 * selection writes its model into `oscModel`, the high-pass selection its feedback flag into
 * `hpfFeedback`.
 *
 * The layout is 211 four-byte slots; the slot numbers in the comments are what the parameter
 * pointers and the preset data (the "TPots" array covers slots 0 to 63) rely on.
 *
 * Per voice v (0..7; voices 9 to 16 use v = voice & 7) the renders read the scaled spreads:
 * tune spreads 1 to 3 (semitones), cutoff, glide, pulse width and envelope rate.
 *
 * Thread contract: written by the module on the thread that sets parameters or sends the render
 * mode (under the instance's render lock); read by the renders on the audio thread and the voice
 * workers.
 */
#include <cstddef>
#include <cstdint>

struct KT_ZarnGlobalSettings {
    /** Voices that carry spreads of their own. */
    static constexpr int32_t kSpreadVoices = 8;
    /** Groups of eight raw (and scaled) spreads, in slot order. */
    enum SpreadGroup : int32_t {
        kTune1 = 0,
        kTune2 = 1,
        kTune3 = 2,
        kCutoff = 3,
        kGlide = 4,
        kPulseWidth = 5,
        kEnvRate = 6,
        kNumSpreadGroups = 7,
    };
    static constexpr int32_t kNumSpreads = kNumSpreadGroups * kSpreadVoices;

    /** Slots 0-55: raw spreads, group by group (tune 1-3 are the parameters V1T1..V8T3). */
    float rawSpreads[kNumSpreads];
    /** Slots 56-63: V1Mod..V8Mod, the per-voice values of the "VoiceMap" source (-100..100). */
    float voiceMod[kSpreadVoices];
    int32_t unused64[24];
    /** Slots 88-92: TSlop, CSlop, GSlop, PSlop, ESlop (0..100). */
    float slops[5];
    int32_t unused93[6];
    /** Slot 99: the effective quality level 0..3. */
    int32_t quality;
    /** Slot 100: "Acc", the realtime accuracy 0..3. */
    int32_t accuracy;
    /** Slot 101: "OffAcc", 1 renders offline at the best quality. */
    int32_t offlineAccuracy;
    /** Slot 102: the oscillator's current model, -1 until its render selection writes it. */
    int32_t oscModel;
    /** Slot 103, first byte: the high-pass feedback flag. */
    uint8_t hpfFeedback;
    uint8_t unused103[3];
    /** Slot 104: the modulation row of the "VoiceMap" source. */
    int32_t modRow;
    /** Slots 105-160: scaled spreads; entry i belongs to raw slot i. */
    float scaledSpreads[kNumSpreads];
    int32_t unused161[32];
    /** Slots 193-208: V1Led..V16Led, 1.0 while the voice sounds. */
    float voiceLeds[16];
    /** Slot 209, first byte: the one-time rescale of the first parameter query is done. */
    uint8_t rescaled;
    uint8_t unused209[3];
    /** Slot 210: "TransM", the transient mode 0 "analog", 1 "dc reset", 2 "vcf reset", 3 "osc
     * reset". */
    int32_t transientMode;

    /** The scaled spread of group for voice (any voice index; only its low three bits count). */
    float spread(SpreadGroup group, int32_t voice) const
    {
        return scaledSpreads[group * kSpreadVoices + (voice & (kSpreadVoices - 1))];
    }
    float tuneSpread(int32_t oscillator, int32_t voice) const
    {
        return spread(SpreadGroup(kTune1
                          + (oscillator < 0        ? 0
                                  : oscillator > 2 ? 2
                                                   : oscillator)),
            voice);
    }
    float cutoffSpread(int32_t voice) const { return spread(kCutoff, voice); }
    float glideSpread(int32_t voice) const { return spread(kGlide, voice); }
    float pulseWidthSpread(int32_t voice) const { return spread(kPulseWidth, voice); }
    float envRateSpread(int32_t voice) const { return spread(kEnvRate, voice); }
};

static_assert(sizeof(KT_ZarnGlobalSettings) == 211 * 4, "the settings block is 211 slots");
static_assert(offsetof(KT_ZarnGlobalSettings, slops) == 88 * 4, "slops at slot 88");
static_assert(offsetof(KT_ZarnGlobalSettings, quality) == 99 * 4, "quality at slot 99");
static_assert(offsetof(KT_ZarnGlobalSettings, oscModel) == 102 * 4, "model at slot 102");
static_assert(offsetof(KT_ZarnGlobalSettings, hpfFeedback) == 103 * 4, "flag at slot 103");
static_assert(offsetof(KT_ZarnGlobalSettings, scaledSpreads) == 105 * 4, "spreads at 105");
static_assert(offsetof(KT_ZarnGlobalSettings, voiceLeds) == 193 * 4, "LEDs at slot 193");
static_assert(offsetof(KT_ZarnGlobalSettings, transientMode) == 210 * 4, "TransM at 210");
