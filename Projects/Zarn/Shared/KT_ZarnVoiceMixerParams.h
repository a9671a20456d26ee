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
    int32_t mode; ///< amplifier curve: 0 linear, 1 simple, 2 complex
    float offset; ///< -1..1
};

static_assert(sizeof(KT_ZarnVoiceMixerParams) == 13 * 4, "the voice mixer block is 13 words");
static_assert(offsetof(KT_ZarnVoiceMixerParams, channelMode) == 8 * 4);
static_assert(offsetof(KT_ZarnVoiceMixerParams, offset) == 12 * 4);
