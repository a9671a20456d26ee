#pragma once
/**
 * `KT_ZarnVoiceMixerParams`: the parameter block of the voice mixer "VCA1: VoiceMix1", which the
 * low-pass renders apply to each voice (volume, VCA source, volume and pan modulation, pan,
 * amplifier curve and offset). Discrete values are ints, continuous ones floats.
 *
 * Thread contract: written by the parameter manager on the thread that sets parameters, and by
 * the mixer's `setup` on the engaging thread; read by the low-pass renders on the audio thread
 * and the voice workers.
 */
#include <cstddef>
#include <cstdint>

struct KT_ZarnVoiceMixerParams {
    /** The amplifier curves of `mode` (the list "lin", "simple", "complex"). */
    enum Mode : int32_t {
        kLinear = 0,
        kSimple = 1,
        kComplex = 2,
    };
    /** `pan`, its modulation and their sum run from -kPanRange to kPanRange. */
    static constexpr float kPanRange = 100.0f;
    /** Pan to the position 0..1 of the pan law: pan kPanToPosition + 0.5. */
    static constexpr float kPanToPosition = 0.005f;
    /** `vol` and `modDpt` are percent. */
    static constexpr float kPercent = 0.01f;

    float pan; ///< -100..100
    float vol; ///< 0..100
    int32_t gate; ///< a modulation source
    int32_t vca; ///< the amplitude source
    int32_t modSrc; ///< volume modulation source
    float modDpt; ///< -100..100
    int32_t panSrc; ///< pan modulation source
    float panDpt; ///< -100..100
    /** Set-up words: the mixer's second constructor value, its channel count, 0. */
    int32_t channelMode;
    int32_t numChannels;
    int32_t reserved;
    int32_t mode; ///< amplifier curve (`Mode`)
    float offset; ///< -1..1
};

static_assert(sizeof(KT_ZarnVoiceMixerParams) == 13 * 4, "the voice mixer block is 13 words");
static_assert(offsetof(KT_ZarnVoiceMixerParams, channelMode) == 8 * 4);
static_assert(offsetof(KT_ZarnVoiceMixerParams, offset) == 12 * 4);
