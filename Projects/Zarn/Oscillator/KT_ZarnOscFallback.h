#pragma once
/**
 * `KT_ZarnOscFallback`: the oscillator model behind `KT_ZarnOsc::processFallback`, the render
 * the selection returns for a `Model` outside 0..4. It keeps a voice sounding with the least
 * machinery: three sines at the host rate, the second and third frequency-modulated
 * (exponentially) by the first, mixed by the frame's levels, with no band-limited corrections
 * and no DC removal (the frame's DC blocker runs with R = 1, so its output equals its input).
 *
 * Row b carries L0 sine 1 + L1 sine 2 + L2 sine 3 (levels Vol1, Vol2 and the noise level); row
 * b + 1 carries sine 1 alone at full level. The shape vector {PW, DgtlSp2, DgtlSp3, DgtlSp4} /
 * 100 and its modulation are computed, clamped and ramped but no sine reads them.
 *
 * Thread contract: audio thread or voice worker (through the frame).
 */
#include "Projects/Zarn/Oscillator/KT_AnalogOscModel.h"

struct KT_ZarnOscFallback : KT_AnalogOscModel {
    static constexpr int32_t kOversampling = 1;
    static constexpr int32_t kPreRollSubBlocks = 8;
    static constexpr double kDcBlockerK = 0.0;
    static constexpr bool kUsesCorrectionTables = false;
    /** The most a modulated sine may advance per sample. */
    static constexpr float kMaxModulatedIncrement = 0.48f;

    /** {PW, DgtlSp2, DgtlSp3, DgtlSp4} / 100, without the voice's pulse-width spread. */
    static VF shapeTarget(
        const KT_ZarnOscParams& params, const KT_ZarnGlobalSettings& settings, int32_t voice);
    /** A = TM1Dpt in every lane, B = TM2Dpt x {TM1On, TM2On, 0, 0}. */
    static void tuneWeights(const KT_ZarnOscParams& params, VF& a, VF& b);
    /**
     * {r(PWMSrc) PWMDpt PWM1, r(Sh1Src) Sh1Dpt SM1On, r(PWMSrc) PWMDpt PWM2, r(Sh1Src) Sh1Dpt
     * SM2On} / 100 with r the row values of the step.
     */
    static VF shapeModulation(
        const KT_ZarnOscParams& params, const KT_OscModRows& rows, int32_t step);
    /** `clampSineShapes`: the shape vector limited to 0..1, no wavetable, no extra values. */
    static void controlUpdate(
        KT_RenderIO* io, const KT_ZarnOscParams& params, VF shape, KT_ZarnOscWaveState& control);
    /** `renderFallbackSample` on the voice's phases, increments, levels and FM amount. */
    static void renderSample(KT_AnalogOscSample& sample);

    /**
     * One sample of the three sines: phases (lanes 0..2) advance by the increments, sines 2 and
     * 3 by at most 0.48 after the factor 2^(2 fm sine1) (`exp2Poly`); returns the mix
     * levels . (sine1, sine2, sine3) and gives sine 1 in `sine1`.
     */
    static float renderFallbackSample(
        float* phases, const float* increments, const float* levels, float fm, float& sine1);
};
