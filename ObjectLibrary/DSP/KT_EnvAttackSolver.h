#pragma once
/**
 * `KT_EnvAttackSolver`: the attack curve of the amplifier envelope's "ADS" model.
 *
 * The curve is walked in control steps. One step of phase size O (the stage's step size) moves
 * the level either along the exponential curve d W e^(69 W - 10) or linearly towards d, taking
 * the exponential branch while its slope is the smaller one (W is the phase, capped at 0.99; d
 * the attack target).
 *
 * On the first step after a start the envelope restarts from the level it had: the phase is
 * advanced along the curve until the curve is back at that level. Walked step by step this can
 * take many thousands of steps when O is small, which an audio thread cannot afford. `restart`
 * therefore walks only a few steps one by one and jumps over the long stretches: the exponential
 * stretch by bisection on its closed form, the linear stretch by the closed form of its
 * differential equation (1 - L) ~ (1 - W)^(d^2), the stretch above the phase cap as the geometric
 * series it is. The work is bounded by `kMaxEvaluations` curve evaluations whatever O is.
 *
 * Thread contract: pure functions; any thread.
 */
#include <cstdint>

struct KT_EnvAttackSolver {
    /** Upper bound of the curve evaluations one `restart` performs. */
    static constexpr int32_t kMaxEvaluations = 256;
    /** Steps of the plain walk after which the restart counts as stuck (logged once). */
    static constexpr int64_t kStuckSteps = 1001;

    /** Level and phase of one voice, and what the last step computed. */
    struct State {
        float level = 0.f;
        float phase = 0.f;
        float linearSlope = 0.f;
        float expSlope = 0.f;
    };

    /** What `restart` did. */
    struct Report {
        /** Steps the plain step-by-step walk would have taken (counting jumped steps). */
        int64_t steps = 0;
        /** Curve evaluations actually performed (at most kMaxEvaluations). */
        int32_t evaluations = 0;
        /** The level the walk had to reach. */
        float target = 0.f;
        /** True when the walk stopped before reaching the level or the end of the phase. */
        bool unfinished = false;
    };

    /** One step of the curve (the normal per-step path). */
    static void step(State& s, float stepSize, float target);
    /**
     * The first step after a start: the level is clamped to 0..0.99 and becomes the level to
     * reach; steps repeat while the phase is below 1 and the level below that level.
     */
    static Report restart(State& s, float stepSize, float target);
    /** The exponential branch's level at phase w: target w e^(69 w - 10). */
    static float expCurve(float w, float target);
};
