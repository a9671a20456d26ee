#pragma once
/**
 * The Digital waves that shape the slot's phase directly and keep no state: TriWrap, Pulse and
 * Triangle. Their anti-aliased forms read the slot's mipmap level instead of the naive shape
 * (see KT_DigitalWaveStep.h for what a wave is).
 *
 * - TriWrap: a triangle of the bent phase (warp lane B), raised by g = 2 - 0.5 A (gain lane A)
 *   and wrapped back into [-1, 1] where it passes +-1. The band-limited form is the triangle
 *   level times g plus two differences of the saw level with the same number, which put the
 *   wrap's steps of -2 and +2 in place (an ideal ramp's differences are constant apart from
 *   exactly those steps). Its first-slot row is 2 y + 2.
 * - Pulse: +1 / -1 of width A (naive: high at the period's start; band-limited: the difference of
 *   two saw reads, high at its end), times a ripple that cuts teeth into it from the middle of
 *   the period outwards (B sets their width). Its first-slot row is 2 y + 2.
 * - Triangle: the triangle of the bent phase (B) shaped by -2 (t + A k(t / 2 + 1 / 2)), k the
 *   ripple cubic: -2 t at A = 0, folding twice per half period at A = 1. It starts its period
 *   at +2; its first-slot row is y + 2. The band-limited form reads the triangle level in
 *   place of the naive triangle, so at high pitches (one harmonic) it swings +-1.6211.
 *
 * Thread contract: the voice's render thread (audio thread or voice worker).
 */
#include "ObjectLibrary/DSP/KT_ZarnOscMath.h"
#include "ObjectLibrary/KT_MipMap.h"
#include "Projects/Zarn/Oscillator/KT_DigitalWaveStep.h"

#include <cmath>

struct KT_DigitalTriWrap {
    static constexpr int32_t kType = KT_DIGITAL_TriWrap;
    static constexpr bool kFirstSlot = true;
    static constexpr bool kCorrections = false;

    template <bool AntiAlias>
    [[gnu::always_inline]] static float step(const KT_DigitalWaveInput& in)
    {
        const float q = digitalBentPhase(in.phase, in.shapeB);
        const float a = static_cast<float>(1.0 - 0.5 * static_cast<double>(in.shapeA));
        const float g = a + 1.0f;
        if constexpr (AntiAlias) {
            // The saw level with the triangle level's number lies at the same offset.
            const float* saw = sawMipMap.levels + (in.table - triangleMipMap.levels);
            const float d = (a * 0.25f) / g;
            const float t = readWavetable2048(in.table, q);
            const float x1 = digitalWrapOnce((q + 0.5f) + d);
            const float x2 = digitalWrapOnce((q + 0.5f) - d);
            const float x3 = digitalWrapOnce((q + 1.0f) - d);
            const float x4 = digitalWrapOnce(q + d);
            return ((readWavetable2048(saw, x3) - readWavetable2048(saw, x4))
                       + (readWavetable2048(saw, x1) - readWavetable2048(saw, x2)))
                + g * t;
        } else {
            const float r = g * digitalTriangle(q);
            if (r > 1.0f)
                return r - 2.0f;
            if (r < -1.0f)
                return r + 2.0f;
            return r;
        }
    }

    [[gnu::always_inline]] static float secondRow(float y) { return y + y + 2.0f; }
};

struct KT_DigitalPulse {
    static constexpr int32_t kType = KT_DIGITAL_Pulse;
    static constexpr bool kFirstSlot = true;
    static constexpr bool kCorrections = false;

    /** The ripple factor at phase p for ripple amount r: 1 beyond the teeth (x >= 4). */
    [[gnu::always_inline]] static float ripple(float p, float r)
    {
        const float x = (std::fabs(p - 0.5f) * 16.0f) * r;
        // Written so that a value that is not a number also leaves the rectangle alone.
        if (x < 4.0f)
            return 1.0f - 4.0f * (x - std::floor(x));
        return 1.0f;
    }

    template <bool AntiAlias>
    [[gnu::always_inline]] static float step(const KT_DigitalWaveInput& in)
    {
        const float p = in.phase;
        const float w = in.shapeA;
        float v;
        if constexpr (AntiAlias) {
            const float q = digitalWrapOnce(p + w);
            v = (readWavetable2048(in.table, p) - readWavetable2048(in.table, q)) + (w + w - 1.0f);
        } else {
            v = w > p ? 1.0f : -1.0f;
        }
        return v * ripple(p, in.shapeB);
    }

    /** Row b + 1: 0 where the pulse is -1, 4 where it is +1. */
    [[gnu::always_inline]] static float secondRow(float y) { return y * 2.0f + 2.0f; }
};

struct KT_DigitalTriangle {
    static constexpr int32_t kType = KT_DIGITAL_Triangle;
    static constexpr bool kFirstSlot = true;
    static constexpr bool kCorrections = false;

    template <bool AntiAlias>
    [[gnu::always_inline]] static float step(const KT_DigitalWaveInput& in)
    {
        const float q = digitalBentPhase(in.phase, in.shapeB);
        float t;
        if constexpr (AntiAlias)
            t = readWavetable2048(in.table, q);
        else
            t = digitalTriangle(q);
        const float u = 0.5f * t + 0.5f;
        return -2.0f * (t + in.shapeA * digitalRippleCubic(u));
    }

    /** Row b + 1 gets y + 2 (the value already carries the factor -2): 0..4 for A <= 0.8. */
    [[gnu::always_inline]] static float secondRow(float y) { return y + 2.0f; }
};
