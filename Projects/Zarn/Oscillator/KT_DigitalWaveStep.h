#pragma once
/**
 * What a Digital wave step gets from the Digital oscillator model for one render sample, and the
 * small shapes several waves share.
 *
 * A wave is a struct of static members (KT_DigitalShapeWaves.h, KT_DigitalSawWave.h,
 * KT_DigitalFilterWaves.h, KT_DigitalFeedbackWave.h):
 * - `kType`: its value of `DgtlTp1` / `DgtlTp2`;
 * - `kFirstSlot`: it has a first-slot form, `secondRow(y)`, the value it gives row b + 1;
 * - `kCorrections`: its anti-aliased form adds step corrections into its slot's ring (the
 *   model then has the frame resolve the step residual of its rate);
 * - `step<AntiAlias>(input)`: the wave's value for this sample, plain (`AntiAlias` false) or
 *   band-limited.
 * The step is the same in either slot; what differs (phase, increment, lanes, level, ring) is
 * what the model puts into the input record.
 *
 * Thread contract: the voice's render thread (audio thread or voice worker), on the voice's own
 * state; the tables are read-only.
 */
#include "ObjectLibrary/DSP/KT_OscillatorVoice.h"

#include <cstdint>

struct KT_BlepTable;

/** One render sample of one wave slot. */
struct KT_DigitalWaveInput {
    /** The slot's phase after this sample's advance and wrap (slot 2: also sync and FM). */
    float phase;
    /** The increment that advanced it (slot 2: frequency-modulated, at most 0.125). */
    float increment;
    /** The advance carried the phase past 1 (a sync reset does not count). */
    bool wrapped;
    /** The slot's two shape lanes: lanes 0 and 1 in slot 1, lanes 2 and 3 in slot 2. */
    float shapeA;
    float shapeB;
    /** The slot's mipmap level (anti-aliased renders of table-reading waves), else null. */
    const float* table;
    /** This render sample's value of the noise row. */
    float noise;
    /** The slot's own members. */
    KT_ZarnDigitalWave& state;
    /** The slot's correction ring and the position shared by both rings. */
    float* ring;
    uint8_t ringPosition;
    /** The step residual of the render's rate (resolved only for waves with corrections). */
    const KT_BlepTable* stepResidual;
    /** Longest Feedback loop, in render samples. */
    float lengthCap;
};

/**
 * The ripple cubic 40 x (x - 0.5)(x - 1), evaluated as ((x - 1.5) x + 0.5)(40 x): zero at 0,
 * 0.5 and 1, +-1.9245 at its turning points.
 */
[[gnu::always_inline]] inline float digitalRippleCubic(float x)
{
    return ((x - 1.5f) * x + 0.5f) * (40.0f * x);
}

/** The phase bent by the cubic weight k: k p^3 + (1 - k) p. */
[[gnu::always_inline]] inline float digitalBentPhase(float p, float k)
{
    return ((k * p) * p) * p + (1.0f - k) * p;
}

/** The naive triangle of a phase: -1 at 0, +1 at 0.5, -1 again at 1. */
[[gnu::always_inline]] inline float digitalTriangle(float q)
{
    float t = 4.0f * q;
    if (t >= 2.0f)
        t = 4.0f - t;
    return t - 1.0f;
}

/** A read position brought back below 1 by one subtraction. */
[[gnu::always_inline]] inline float digitalWrapOnce(float x)
{
    return x >= 1.0f ? x - 1.0f : x;
}
