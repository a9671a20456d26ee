#pragma once
/**
 * `KT_AnalogOscResampler<os>`: how the analog render frame moves between the host rate and a
 * model's render rate (os = 1, 2 or 4 times the host rate).
 *
 * - `upsample`: the call's noise row (one value per output frame) becomes the left channel of
 *   os x frames interleaved stereo frames (the right channel is silent); the render sample i
 *   takes the float 2 i. At os 2 the voice's first interpolator state runs, at os 4 both.
 * - `downsample`: os x frames interleaved (output, second signal) pairs are decimated into
 *   frames samples of the two output rows (first decimator state at os 2, both at os 4); the
 *   pairs are overwritten. At os 1 both are plain copies.
 * All calls take the cheaper coefficient sets and allocate nothing.
 *
 * Thread contract: audio thread or voice worker, on the voice's own states and buffers.
 */
#include "KantilFrame/Math/KT_Polyphase.h"
#include "ObjectLibrary/DSP/KT_OscillatorVoice.h"

#include <cstdint>

template <int32_t os> struct KT_AnalogOscResampler;

namespace KT_AnalogOscResamplerDetail {

/** Resampler state k of the voice: 0, 1 the decimators, 2, 3 the interpolators. */
inline KT_PolyphaseState* state(KT_ZarnOscVoice& voice, int32_t k)
{
    static_assert(sizeof(KT_PolyphaseState) == sizeof(voice.resamplerState[0]),
        "the voice reserves one resampler state per stage");
    return reinterpret_cast<KT_PolyphaseState*>(voice.resamplerState[k]);
}

} // namespace KT_AnalogOscResamplerDetail

template <> struct KT_AnalogOscResampler<1> {
    static void upsample(float* out, const float* noise, int32_t frames, KT_ZarnOscVoice&)
    {
        for (int32_t i = 0; i < frames; ++i) {
            out[2 * i] = noise[i];
            out[2 * i + 1] = 0.0f;
        }
    }
    static void downsample(
        float* left, float* right, const float* pairs, int32_t frames, KT_ZarnOscVoice&)
    {
        for (int32_t i = 0; i < frames; ++i) {
            left[i] = pairs[2 * i];
            right[i] = pairs[2 * i + 1];
        }
    }
};

template <> struct KT_AnalogOscResampler<2> {
    static void upsample(float* out, const float* noise, int32_t frames, KT_ZarnOscVoice& voice)
    {
        alignas(16) float silence[64] = {};
        KT_Polyphase::upsample2x(
            out, noise, silence, frames, KT_AnalogOscResamplerDetail::state(voice, 2), false);
    }
    static void downsample(
        float* left, float* right, float* pairs, int32_t frames, KT_ZarnOscVoice& voice)
    {
        KT_Polyphase::downsample2x(
            left, right, pairs, frames, KT_AnalogOscResamplerDetail::state(voice, 0), false);
    }
};

template <> struct KT_AnalogOscResampler<4> {
    static void upsample(float* out, const float* noise, int32_t frames, KT_ZarnOscVoice& voice)
    {
        alignas(16) float silence[64] = {};
        KT_Polyphase::upsample4x(out, noise, silence, frames,
            KT_AnalogOscResamplerDetail::state(voice, 2),
            KT_AnalogOscResamplerDetail::state(voice, 3), false);
    }
    static void downsample(
        float* left, float* right, float* pairs, int32_t frames, KT_ZarnOscVoice& voice)
    {
        KT_Polyphase::downsample4x(left, right, pairs, frames,
            KT_AnalogOscResamplerDetail::state(voice, 0),
            KT_AnalogOscResamplerDetail::state(voice, 1), false);
    }
};
