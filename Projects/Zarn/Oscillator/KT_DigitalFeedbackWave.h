#pragma once
/**
 * The Digital Feedback wave: a rising saw (naive p - 0.5, or half the slot's saw level) added to
 * a short feedback loop. The loop reads its own output back from the slot's delay line
 * (`delay`), (0.5 A + 0.5) periods ago, scales it by 6 B^2 (offset by half that), high-passes it
 * (`dcBlocker1`, 51.2 Hz), adds the saw, high-passes the sum (`dcBlocker2`) and writes the result
 * back; clips at +-0.5 after each stage keep the loop bounded. The wave's value is three times
 * the loop's output; in slot 1 row b + 1 carries it as 4/3 y + 2 (0 to 4).
 *
 * The loop length follows the increment the model hands in: slot 1's ramped increment, slot 2's
 * frequency-modulated one.
 *
 * The loop length is capped at one second of render samples, and never longer than the ring
 * allows: at 384 kHz and above a longer read would wrap onto the newest sample or leave the
 * ring. The filters read their low-pass coefficient through their own reference (the set-up
 * computes it at every clear for the render's rate).
 *
 * Thread contract: the voice's render thread (audio thread or voice worker).
 */
#include "ObjectLibrary/DSP/DSP_InterpolationDelay.h"
#include "ObjectLibrary/DSP/KT_ZarnOscMath.h"
#include "Projects/Zarn/Oscillator/KT_DigitalWaveStep.h"

struct KT_DigitalFeedback {
    static constexpr int32_t kType = KT_DIGITAL_Feedback;
    static constexpr bool kFirstSlot = true;
    static constexpr bool kCorrections = false;
    /** The longest loop the ring can hold without reading its newest sample. */
    static constexpr int32_t kMaxLength = kZarnDigitalDelayLength - 1;

    /** The loop's longest length at a render rate: one second, within the ring. */
    static float lengthCap(float renderRate)
    {
        const float second = std::floor(renderRate);
        // Written so that a rate that is not a number takes the ring's limit.
        if (!(second < static_cast<float>(kMaxLength)))
            return static_cast<float>(kMaxLength);
        return second > 0.0f ? second : 0.0f;
    }

    /** Values below -0.5 become -0.5, above 0.5 become 0.5; a NaN passes. */
    [[gnu::always_inline]] static float clip(float x)
    {
        if (x < -0.5f)
            return -0.5f;
        return x > 0.5f ? 0.5f : x;
    }

    template <bool AntiAlias>
    [[gnu::always_inline]] static float step(const KT_DigitalWaveInput& in)
    {
        KT_ZarnDigitalWave& wave = in.state;
        const float b = in.shapeB;
        const float g = ((b * 3.0f) * b) * 2.0f;
        float saw;
        if constexpr (AntiAlias)
            saw = 0.5f * readWavetable2048(in.table, in.phase);
        else
            saw = in.phase - 0.5f;
        float length = (in.shapeA * 0.5f + 0.5f) / in.increment;
        // A length that is not a number takes the cap too.
        length = length < in.lengthCap ? length : in.lengthCap;
        const float delayed = readDelayRounded(wave.delay, length);
        const float x = delayed * g - g * 0.5f;
        KT_ZarnOnePole& first = wave.dcBlocker1;
        first.process(x);
        const float h = clip(x - first.state);
        const float v = clip(h + saw);
        KT_ZarnOnePole& second = wave.dcBlocker2;
        second.process(v);
        const float o = clip(v - second.state);
        DSP_InterpolationDelay::write(wave.delay, o);
        return 3.0f * o;
    }

    /** Row b + 1 from the wave's value y = 3 o: the product with 3 first, then 4/3 of it. */
    [[gnu::always_inline]] static float secondRow(float y) { return y * 1.3333334f + 2.0f; }
};
