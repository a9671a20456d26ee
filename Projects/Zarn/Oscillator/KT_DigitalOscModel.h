#pragma once
/**
 * `KT_DigitalOscModel<Wave1, Wave2, Rate, AntiAlias>`: the Digital oscillator model on the
 * oscillator render frame (`KT_AnalogOscFrame`), behind `KT_ZarnOsc::processDigital`. Every one
 * of the 196 Digital renders is this template; they differ only by the wave in each slot (a wave
 * struct, KT_DigitalWaveStep.h), the rate (`KT_DigitalRate<1>` or `<2>`) and whether the waves
 * take their band-limited forms.
 *
 * The frame does what every oscillator render does (clear detection, block targets and their
 * ramps, drift, control-step pitches and increments limited to the host's Nyquist frequency,
 * the clear and its 128-render-sample pre-roll, the noise row, the per-step control record, the
 * DC blocker with R = 1 - 11.5 / (os fs), the output checks, which a Noise type turns off, and
 * the resamplers at 2x). This model adds, per render sample:
 * 1. slot 1's phase advances by increment 1 and wraps; wave 1 gives w1 (and row b + 1's value);
 * 2. with `Sync2` on and slot 1 wrapped, slot 2's phase restarts at p1 / inc1 x inc2; then it
 *    advances by i2 = min(0.125, 2^(w1 F) inc2) (F the ramped FM amount) and wraps;
 * 3. wave 2 gives w2, times w1 with `RMPwm` on;
 * 4. anti-aliased: both correction rings' current entries are cleared and the position advances;
 * 5. the blend x = w1 (1 - (0.83 m + 0.17) m) + w2 (1.83 - 0.83 m) m, m the ramped mix.
 * The block targets: pitches 76 + 12 round(Tune1 / 12) and 76 + Tune2 (plus the voice's
 * spreads), shapes {PW, DgtlSp2, DgtlSp3, DgtlSp4} x 0.01 with their modulation per step, the mix
 * level in lane 3 and the FM amount. At each step the shape lanes are clamped (plain renders) or
 * clamped with the slot levels picked (`KT_MipMap::pickLevels`, anti-aliased renders); at a clear
 * `setupDigitalWaves` / `setupDigitalWaves2x` prepares both slots.
 *
 * A wave state that is not finite (a NaN in a slot's filters or its Feedback loop would never
 * leave them) is zeroed when the frame finds the voice's state not finite; a slot whose loop
 * went bad also loses its delay ring. Finite wave states carry over clears untouched. The loop
 * length cap is also held within the voice's rings (`digitalLengthCapWithin`), so no read can
 * leave them.
 *
 * Names: the oscillator core's records serve every Digital render under these names (other
 * names for the same things in parentheses):
 * - the voice state `KT_ZarnOscVoice` (DigitalOscState, KT_DigitalVoiceState), the control
 *   record `KT_ZarnOscWaveState` (DigitalWaveParams, KT_DigitalStepControls), a slot's members
 *   `KT_ZarnDigitalWave` (KT_DigitalWaveSlot), its filter `KT_ZarnSvf` (WaveSvf,
 *   SvfCoefficients) and stages `KT_ZarnSvfStage` (SvfStage), the loop filters `KT_ZarnOnePole`
 *   (CDSP_OnePole);
 * - frame state: `resamplerState` (state 0 the output decimator, 2 the noise interpolator);
 *   the correction rings 1 and 2 (of slot 1 and slot 2) are `subRing` and `sawRing`, the two
 *   further buffers `gateRing` and `pulseRing`, the shared position `ringPosition` (also
 *   called blepRing1, blepRing2, blepRingPos); `needsClear` (clearRequest); `lastRender`
 *   (lastCallback);
 *   `dcBlockerInput` / `dcBlockerOutput` (dcBlockIn / dcBlockOut, the DC memories, the
 *   high-pass input and output); `noiseColour` (the noise colour);
 *   `sampleCounter` (sampleIndex); `phases` lanes 0 and 1 (phase); `pitchBase` (pitchRamp, the
 *   smoothed pitch); `shapeBase` (shapeRamp); `level[3]` (mixRamp, the smoothed mix level);
 *   `fmAmount` (fmRamp); `waveState` (waveParams, the wave-control record, the step controls)
 *   with `pitch` (the pitch key), `increment`, `shape` and `table1` / `table2` (levelTable, the
 *   level pointers); `driftValues` (drift, the walkers); `modelState[kLengthCapState]` the
 *   Feedback loop's length cap;
 * - a slot's members, `KT_ZarnDigitalWave` (the wave slot, the slot's wave-state block):
 *   `multisawPhase` (sidePhase); `dcBlocker1` / `dcBlocker2` (feedbackFilter1 / 2, the loop's
 *   one-pole stages); `svf` (WaveSvf, SvfCoefficients) with `bandWeight`, `lowWeight`,
 *   `inputWeight`, `highWeight` (bandPassWeight, lowPassWeight, inputWeight, highPassShare),
 *   `frequencyCoefficient` (g), `damping` (k), `inputScale` (inputGain), `shape` (kind);
 *   `svfStage1` / `svfStage2` (the two SvfStage records: `band` bp, `low` lp, `previousInput`
 *   xPrev); `delay` (feedbackDelay, a `DSP_InterpolationDelay` ring of one second at twice the
 *   host rate, at most 384000 samples, its storage outside the voice block).
 *
 * Warning checks: one set serves all 196 renders, the frame's six (each counted, logged the
 * first time only, `KT_ZarnOscDiagnostics`): the call's drift; each control step's pitch and
 * increments, before the limit that turns a NaN increment into the limit (so the level pick
 * never sees one); each step's shape lanes after the clamp or level pick; each render sample's
 * output (not a number, above 10), skipped while either type is Noise.
 *
 * This header holds the template's body: only the Digital instance files include it (and tests
 * that drive a model directly); everything else sees the instances through
 * KT_ZarnOscDigitalInstances.h.
 *
 * Thread contract: audio thread or voice worker (through the frame).
 */
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "ObjectLibrary/DSP/KT_OscModRows.h"
#include "ObjectLibrary/DSP/KT_ZarnOscMath.h"
#include "ObjectLibrary/KT_MipMap.h"
#include "Projects/Zarn/Oscillator/KT_AnalogOscFrameImpl.h"
#include "Projects/Zarn/Oscillator/KT_AnalogOscModel.h"
#include "Projects/Zarn/Oscillator/KT_DigitalFeedbackWave.h"
#include "Projects/Zarn/Oscillator/KT_DigitalFilterWaves.h"
#include "Projects/Zarn/Oscillator/KT_DigitalSawWave.h"
#include "Projects/Zarn/Oscillator/KT_DigitalShapeWaves.h"
#include "Projects/Zarn/Oscillator/KT_ZarnDigitalWaveSetup.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOsc.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <type_traits>

/** The wave struct of a Digital type (0..6). */
template <int32_t Type>
using KT_DigitalWaveOf = std::conditional_t<Type == KT_DIGITAL_Multisaw, KT_DigitalMultisaw,
    std::conditional_t<Type == KT_DIGITAL_TriWrap, KT_DigitalTriWrap,
        std::conditional_t<Type == KT_DIGITAL_Noise, KT_DigitalNoise,
            std::conditional_t<Type == KT_DIGITAL_Feedback, KT_DigitalFeedback,
                std::conditional_t<Type == KT_DIGITAL_Pulse, KT_DigitalPulse,
                    std::conditional_t<Type == KT_DIGITAL_Saw, KT_DigitalSaw,
                        KT_DigitalTriangle>>>>>>;

/** What the rate changes: the increment limit follows from it in the frame. */
template <int32_t Oversampling> struct KT_DigitalRate {
    static_assert(Oversampling == 1 || Oversampling == 2, "Digital renders run at 1x or 2x");
    static constexpr int32_t kOversampling = Oversampling;
    /** 128 render samples, the delay of the Saw's ring. */
    static constexpr int32_t kPreRollSubBlocks = 8 / Oversampling;
    /** R = 1 - 11.5 / (os fs): the same corner, about 1.83 Hz, at both rates. */
    static constexpr double kDcBlockerK = 11.5 / Oversampling;
    /** `setupDigitalWaves` at the host rate, `setupDigitalWaves2x` at twice it. */
    static void setupWaves(KT_RenderIO* io, KT_ZarnOscVoice& voice, KT_ZarnOscWaveState& control,
        KT_ZarnOscParams* params)
    {
        if constexpr (Oversampling == 1)
            setupDigitalWaves(io, &voice, &control, params);
        else
            setupDigitalWaves2x(io, &voice, &control, params);
    }
};

namespace KT_DigitalOscModelDetail {

/** Whether the values of one slot's members that carry over samples are all finite. */
inline bool waveFinite(const KT_ZarnDigitalWave& wave)
{
    bool finite = std::isfinite(wave.dcBlocker1.state) && std::isfinite(wave.dcBlocker2.state)
        && std::isfinite(wave.svf.cutoff) && std::isfinite(wave.svf.resonance);
    for (float phase : wave.multisawPhase)
        finite = finite && std::isfinite(phase);
    for (const KT_ZarnSvfStage* stage : { &wave.svfStage1, &wave.svfStage2 })
        finite = finite && std::isfinite(stage->band) && std::isfinite(stage->low)
            && std::isfinite(stage->previousInput);
    return finite;
}

inline void zeroIfNotFinite(float& value)
{
    if (!std::isfinite(value))
        value = 0.0f;
}

/** Zeroes the slot's values that are not finite; a bad Feedback loop also loses its ring. */
inline void repairWave(KT_ZarnDigitalWave& wave)
{
    // A NaN that passed the loop stays in the one-pole states (they never forget it), so they
    // tell whether the ring holds one too.
    if ((!std::isfinite(wave.dcBlocker1.state) || !std::isfinite(wave.dcBlocker2.state))
        && wave.delay.samples != nullptr && wave.delay.length > 0)
        std::memset(wave.delay.samples, 0, sizeof(float) * static_cast<size_t>(wave.delay.length));
    zeroIfNotFinite(wave.dcBlocker1.state);
    zeroIfNotFinite(wave.dcBlocker2.state);
    zeroIfNotFinite(wave.svf.cutoff);
    zeroIfNotFinite(wave.svf.resonance);
    for (float& phase : wave.multisawPhase)
        zeroIfNotFinite(phase);
    for (KT_ZarnSvfStage* stage : { &wave.svfStage1, &wave.svfStage2 }) {
        zeroIfNotFinite(stage->band);
        zeroIfNotFinite(stage->low);
        zeroIfNotFinite(stage->previousInput);
    }
}

} // namespace KT_DigitalOscModelDetail

template <class Wave1, class Wave2, class Rate, bool AntiAlias>
struct KT_DigitalOscModel : KT_AnalogOscModel {
    static_assert(Wave1::kFirstSlot, "the first wave needs a first-slot form");
    static constexpr int32_t kOversampling = Rate::kOversampling;
    static constexpr int32_t kPreRollSubBlocks = Rate::kPreRollSubBlocks;
    static constexpr double kDcBlockerK = Rate::kDcBlockerK;
    static constexpr bool kUsesCorrectionTables
        = AntiAlias && (Wave1::kCorrections || Wave2::kCorrections);
    /** Where the Feedback loop's length cap is kept in `modelState`. */
    static constexpr int32_t kLengthCapState = 0;
    /** The highest frequency-modulated increment of slot 2, per render sample. */
    static constexpr float kModulatedIncrementLimit = 0.125f;

    /** {PW, DgtlSp2, DgtlSp3, DgtlSp4} x 0.01. */
    static VF shapeTarget(const KT_ZarnOscParams& params, const KT_ZarnGlobalSettings&, int32_t)
    {
        return VF(params.PW, params.DgtlSp2, params.DgtlSp3, params.DgtlSp4) * VF(0.01f);
    }

    /** Only lane 3, the mix: (nm + OscMix) x 0.01 limited to 0..1 (a NaN becomes 1). */
    static VF levelTarget(const KT_ZarnOscParams& params, float noiseModulation)
    {
        const VF mix(0.0f, 0.0f, 0.0f, (noiseModulation + params.OscMix) * 0.01f);
        return vmax(vmin(mix, VF(1.0f)), VF(0.0f));
    }

    /** A = TM1Dpt for both waves; B = TM2Dpt where TM1On / TM2On route it. */
    static void tuneWeights(const KT_ZarnOscParams& params, VF& a, VF& b)
    {
        a = VF(params.TM1Dpt);
        b = VF(params.TM2Dpt)
            * VF(params.TM1On != 0 ? 1.0f : 0.0f, params.TM2On != 0 ? 1.0f : 0.0f, 0.0f, 0.0f);
    }

    /** {pwm PWM1, shape SM1On, pwm PWM2, shape SM2On}, pwm and shape the step's rows x depth x
     * 0.01. */
    static VF shapeModulation(const KT_ZarnOscParams& params, const KT_OscModRows& rows, int32_t k)
    {
        const float pwm = (rows.at(params.PWMSrc, k) * params.PWMDpt) * 0.01f;
        const float shape = (rows.at(params.Sh1Src, k) * params.Sh1Dpt) * 0.01f;
        return VF(pwm, shape, pwm, shape)
            * VF(params.PWM1 != 0 ? 1.0f : 0.0f, params.SM1On != 0 ? 1.0f : 0.0f,
                params.PWM2 != 0 ? 1.0f : 0.0f, params.SM2On != 0 ? 1.0f : 0.0f);
    }

    /** The two waves' increments; lanes 2 and 3 are not used. */
    static VF increments(VF pitch, float sampleTime, int32_t oversampling)
    {
        alignas(16) float p[4];
        pitch.store(p);
        const VF frequency(noteToFrequency(p[0]), noteToFrequency(p[1]), 0.0f, 0.0f);
        return frequency * VF(sampleTime) * splat<0>(reciprocal4(static_cast<float>(oversampling)));
    }

    /** The shape clamp, or with anti-aliasing the clamp and the level pick. */
    static void controlUpdate(
        KT_RenderIO* io, const KT_ZarnOscParams& params, VF shape, KT_ZarnOscWaveState& control)
    {
        alignas(16) float shapes[4];
        shape.store(shapes);
        // Neither function writes the parameter block; their signature is the core's.
        auto* block = const_cast<KT_ZarnOscParams*>(&params);
        if constexpr (AntiAlias)
            KT_MipMap::pickLevels<Wave1::kType, Wave2::kType, kOversampling>(
                io, block, shapes, &control);
        else
            KT_MipMap::clampShapes(io, block, shapes, &control);
    }

    /** Both slots' set-up for the render's rate, and the Feedback loop's length cap. */
    static void clearVoice(KT_RenderIO* io, KT_ZarnOscVoice& voice, KT_ZarnOscWaveState& control,
        const KT_ZarnOscParams& params)
    {
        // The module reset points each loop filter at its own pair; a voice block that never
        // saw one gets the same link instead of a null one.
        for (KT_ZarnDigitalWave& wave : voice.digitalWaves) {
            for (KT_ZarnOnePole* pole : { &wave.dcBlocker1, &wave.dcBlocker2 }) {
                if (pole->coefficients == nullptr)
                    pole->coefficients = &pole->lowpassCoefficient;
            }
        }
        Rate::setupWaves(io, voice, control, const_cast<KT_ZarnOscParams*>(&params));
        // The rings are sized for the host's rate when it is set; should a rate arrive without
        // new rings, the loop stays within the rings it has.
        voice.modelState[kLengthCapState] = digitalLengthCapWithin(voice,
            KT_DigitalFeedback::lengthCap(static_cast<float>(kOversampling) * io->mSampleRate));
    }

    static bool stateFinite(const KT_ZarnOscVoice& voice)
    {
        return KT_DigitalOscModelDetail::waveFinite(voice.digitalWaves[0])
            && KT_DigitalOscModelDetail::waveFinite(voice.digitalWaves[1]);
    }

    static void repairState(KT_ZarnOscVoice& voice)
    {
        KT_DigitalOscModelDetail::repairWave(voice.digitalWaves[0]);
        KT_DigitalOscModelDetail::repairWave(voice.digitalWaves[1]);
    }

    static void renderSample(KT_AnalogOscSample& s)
    {
        KT_ZarnOscVoice& voice = s.voice;
        const KT_ZarnOscWaveState& control = s.control;
        const float inc1 = control.increment[0];
        const float inc2 = control.increment[1];
        const uint8_t q = voice.ringPosition;
        const float cap = voice.modelState[kLengthCapState];

        float p1 = voice.phases[0] + inc1;
        const bool wrapped1 = p1 >= 1.0f;
        if (wrapped1)
            p1 = p1 - 1.0f;
        const KT_DigitalWaveInput in1 { p1, inc1, wrapped1, control.shape[0], control.shape[1],
            control.table1, s.noise, voice.digitalWaves[0], voice.subRing, q, s.step, cap };
        const float w1 = Wave1::template step<AntiAlias>(in1);

        float p2 = s.params.Sync2 != 0 && wrapped1 ? p1 / inc1 * inc2 : voice.phases[1];
        const float modulated = exp2Poly(w1 * voice.fmAmount) * inc2;
        // Written so that a modulated increment that is not a number takes the limit.
        const float i2
            = modulated < kModulatedIncrementLimit ? modulated : kModulatedIncrementLimit;
        p2 = p2 + i2;
        const bool wrapped2 = p2 >= 1.0f;
        if (wrapped2)
            p2 = p2 - 1.0f;
        const KT_DigitalWaveInput in2 { p2, i2, wrapped2, control.shape[2], control.shape[3],
            control.table2, s.noise, voice.digitalWaves[1], voice.sawRing, q, s.step, cap };
        float w2 = Wave2::template step<AntiAlias>(in2);
        if (s.params.RMPwm != 0)
            w2 = w2 * w1;
        if constexpr (AntiAlias) {
            voice.subRing[q] = 0.0f;
            voice.sawRing[q] = 0.0f;
            voice.ringPosition = static_cast<uint8_t>(q + 1);
        }
        voice.phases[0] = p1;
        voice.phases[1] = p2;

        const float m = voice.level[3];
        s.mix = w1 * (1.0f - (0.83f * m + 0.17f) * m) + (w2 * (1.83f - 0.83f * m)) * m;
        s.second = Wave1::secondRow(w1);
    }
};

template <int32_t DigitalType1, int32_t DigitalType2, int32_t Oversampling, int32_t AntiAlias>
void KT_ZarnOsc::processDigital(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    using Model = KT_DigitalOscModel<KT_DigitalWaveOf<DigitalType1>, KT_DigitalWaveOf<DigitalType2>,
        KT_DigitalRate<Oversampling>, AntiAlias != 0>;
    KT_AnalogOscFrame<Model>::render(
        &KT_ZarnOsc::processDigital<DigitalType1, DigitalType2, Oversampling, AntiAlias>,
        firstSubBlock, numSubBlocks, frame, io);
}
