// The Dual VCO render family: two oscillators at four times the rate, FM, optional hard sync.

#include "Projects/Zarn/Oscillator/KT_ZarnOscDualVco.h"

#include "ObjectLibrary/DSP/KT_BlepTable.h"
#include "ObjectLibrary/DSP/KT_OscModRows.h"
#include "ObjectLibrary/DSP/KT_SoftClip.h"
#include "ObjectLibrary/DSP/KT_ZarnOscMath.h"
#include "Projects/Zarn/Oscillator/KT_AnalogOscFrameImpl.h"
#include "Projects/Zarn/Oscillator/KT_AnalogWaveSetup.h"
#include "Projects/Zarn/Oscillator/KT_OscEdgeEvents.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOsc.h"

namespace {

/** Indices of the mixing coefficients in the control record's extra values. */
enum Coefficient : int32_t {
    kTriangle1 = 1,
    kSaw1 = 2,
    kPulse1 = 3,
    kNoise1 = 4,
    kSine2 = 5,
    kTriangle2 = 6,
    kSaw2 = 7,
    kPulse2 = 8,
};

/** The "analog1" shape model, whose mix saturates. */
constexpr int32_t kShapeModelAnalog1 = 1;
/** Marks a sample in which oscillator 1 did not wrap. */
constexpr float kNoWrap = -2.0f;

/** The pulse and saw of one oscillator in one sample, with the edges it records. */
struct PulseSawEdges {
    float threshold;
    float previousThreshold;
    float increment;
    float pulse; ///< mixing coefficient of the pulse
    float saw; ///< mixing coefficient of the saw
    float* ring;

    /** A rising pulse edge when the phase has passed the threshold while the pulse is low. */
    template <class Events> void rise(float phase, float& state, Events& events) const
    {
        if (phase >= threshold && state < 0.0f) {
            if (pulse > 0.0f)
                events.record((phase - threshold) / (previousThreshold - threshold + increment),
                    -pulse, ring);
            state = 1.0f;
        }
    }

    /**
     * Threshold crossing, wrap, and a second crossing after the wrap. Returns the wrap's raw
     * fraction (phase after the wrap over the increment), or kNoWrap.
     */
    template <class Events> float advance(float& phase, float& state, Events& events) const
    {
        float wrap = kNoWrap;
        rise(phase, state, events);
        if (phase >= 1.0f) {
            phase = phase - 1.0f;
            wrap = phase / increment;
            if (pulse + saw > 0.0f && state > 0.0f)
                events.record(wrap, pulse + saw, ring);
            state = -1.0f;
        }
        rise(phase, state, events);
        return wrap;
    }
};

/** Naive value of oscillator 1 at phase x with pulse state p (every render sample: inline). */
[[gnu::always_inline]] inline float naiveOsc1(
    const float* c, const float* table, float x, float p, float noise)
{
    float value = 0.0f;
    if (c[kTriangle1] > 0.0f && table != nullptr)
        value = c[kTriangle1] * readWavetable2048(table, x);
    value = value + (2.0f * x - 1.0f) * c[kSaw1] + c[kPulse1] * p;
    if (c[kNoise1] > 0.0f)
        value = value + c[kNoise1] * noise;
    return value;
}

/** Naive value of oscillator 2 at phase x with pulse state p (every render sample: inline). */
[[gnu::always_inline]] inline float naiveOsc2(const float* c, const float* table, float x, float p)
{
    float value = 0.0f;
    if (c[kSine2] > 0.0f)
        value = c[kSine2] * sineFromPhase(x - 0.5f);
    if (c[kTriangle2] > 0.0f && table != nullptr)
        value = value + c[kTriangle2] * readWavetable2048(table, x);
    return value + (2.0f * x - 1.0f) * c[kSaw2] + c[kPulse2] * p;
}

/** A wrap fraction fit to move a phase: limited to 0..1, a NaN taken as 0 (no sync). */
float limitedFraction(float v)
{
    return v > 1.0f ? 1.0f : (v > 0.0f ? v : 0.0f);
}

} // namespace

template <bool Sync>
VF KT_ZarnOscDualVco<Sync>::shapeTarget(
    const KT_ZarnOscParams& params, const KT_ZarnGlobalSettings& settings, int32_t voice)
{
    const VF shape = KT_AnalogOscModel::shapeTarget(params, settings, voice);
    return select(cmpGe(shape, VF(0.75f)), shape * VF(0.9975f), shape);
}

template <bool Sync>
void KT_ZarnOscDualVco<Sync>::tuneWeights(const KT_ZarnOscParams& params, VF& a, VF& b)
{
    const float d1 = params.TM1Dpt;
    const float d2 = params.TM2Dpt;
    switch (params.TMmode) {
    case 0:
        a = VF(d1, 0.0f, 0.0f, 0.0f);
        b = VF(d2, 0.0f, 0.0f, 0.0f);
        break;
    case 1:
        a = VF(d1, d1, 0.0f, 0.0f);
        b = VF(d2, d2, 0.0f, 0.0f);
        break;
    case 2:
        a = VF(0.0f, d1, 0.0f, 0.0f);
        b = VF(0.0f, d2, 0.0f, 0.0f);
        break;
    case 3:
        a = VF(d1, 0.0f, 0.0f, 0.0f);
        b = VF(0.0f, d2, 0.0f, 0.0f);
        break;
    default:
        a = VF(d1)
            * VF(static_cast<float>(params.TM1On), static_cast<float>(params.TM2On),
                static_cast<float>(params.TM3On), 0.0f);
        b = VF(0.0f);
        break;
    }
}

template <bool Sync>
VF KT_ZarnOscDualVco<Sync>::shapeModulation(
    const KT_ZarnOscParams& params, const KT_OscModRows& rows, int32_t step)
{
    return KT_AnalogOscModel::pulseShapeModulation(params, rows, step);
}

template <bool Sync>
void KT_ZarnOscDualVco<Sync>::controlUpdate(
    KT_RenderIO* io, const KT_ZarnOscParams& params, VF shape, KT_ZarnOscWaveState& control)
{
    alignas(16) float lanes[4];
    shape.store(lanes);
    prepareDualVcoWaves(io, &params, lanes, &control);
}

template <bool Sync>
void KT_ZarnOscDualVco<Sync>::clearVoice(KT_RenderIO* io, KT_ZarnOscVoice& voice,
    KT_ZarnOscWaveState& control, const KT_ZarnOscParams& params)
{
    setupDualVcoVoice(io, &voice, &control, &params);
}

template <bool Sync> void KT_ZarnOscDualVco<Sync>::renderSample(KT_AnalogOscSample& sample)
{
    KT_ZarnOscVoice& voice = sample.voice;
    const KT_ZarnOscWaveState& control = sample.control;
    const float* c = control.extraValues;
    const KT_BlepTable& steps = *sample.step;
    const uint8_t q = voice.ringPosition;
    const uint8_t ahead = static_cast<uint8_t>(q + KT_BlepTable::kHalfLength);
    float* ring1 = voice.subRing;
    float* ring2 = voice.sawRing;

    // Oscillator 1.
    const PulseSawEdges osc1 { control.shape[0], voice.previousWidthA, control.increment[0],
        c[kPulse1], c[kSaw1], ring1 };
    KT_OscEdgeEvents<kOsc1Edges> events1;
    float phase1 = voice.phases[0] + osc1.increment;
    const float wrap = osc1.advance(phase1, voice.pulseStateA, events1);
    ring1[ahead] += naiveOsc1(c, control.table1, phase1, voice.pulseStateA, sample.noise);
    events1.apply(steps, q, kExpectedEdges);
    const float s1 = 2.0f * ring1[q];

    // Frequency modulation by oscillator 1's signal: 2^(2 F s1), limited (a NaN takes the limit).
    float increment2 = exp2Poly(2.0f * voice.fmAmount * s1) * control.increment[1];
    if (!(increment2 < kMaxModulatedIncrement))
        increment2 = kMaxModulatedIncrement;

    // Oscillator 2, restarted by oscillator 1's wrap in the sync instance.
    const PulseSawEdges osc2 { control.shape[1], voice.previousWidthB, increment2, c[kPulse2],
        c[kSaw2], ring2 };
    KT_OscEdgeEvents<kOsc2Edges> events2;
    const float v = limitedFraction(wrap);
    const bool sync = Sync && v > 0.0f;
    float phase2 = voice.phases[1] + increment2;
    if (sync)
        phase2 = phase2 - increment2 * v;
    osc2.advance(phase2, voice.pulseStateB, events2);
    float naive2;
    if (sync) {
        const float phaseBefore = phase2;
        const float stateBefore = voice.pulseStateB;
        voice.pulseStateB = -1.0f;
        phase2 = increment2 * v;
        osc2.advance(phase2, voice.pulseStateB, events2);
        naive2 = naiveOsc2(c, control.table2, phase2, voice.pulseStateB);
        const float naiveBefore = naiveOsc2(c, control.table2, phaseBefore, stateBefore);
        // The restart jumps from the old waveform to the new one: minus half the jump.
        events2.record(v, 0.5f * (naiveBefore - naive2), ring2);
    } else {
        naive2 = naiveOsc2(c, control.table2, phase2, voice.pulseStateB);
    }
    ring2[ahead] += naive2;
    events2.apply(steps, q, kExpectedEdges);
    const float s2 = 2.0f * ring2[q];

    // Crossfade: z = 0 oscillator 1 alone, 1 oscillator 2 alone, 0.5 both at 0.7075.
    const float z = voice.level[3];
    const float g1 = 1.0f - (0.83f * z + 0.17f) * z;
    const float g2 = (1.83f - 0.83f * z) * z;
    if (sample.params.triSp == kShapeModelAnalog1)
        sample.mix = 1.39607f * (g1 * softClipCubic(0.9f * s1) + g2 * softClipCubic(0.9f * s2));
    else
        sample.mix = g1 * s1 + g2 * s2;
    sample.second = s1 + 1.0f;

    ring1[q] = 0.0f;
    ring2[q] = 0.0f;
    voice.ringPosition = static_cast<uint8_t>(q + 1);
    voice.previousWidthA = osc1.threshold;
    voice.previousWidthB = osc2.threshold;
    voice.phases[0] = phase1;
    voice.phases[1] = phase2;
}

template struct KT_ZarnOscDualVco<false>;
template struct KT_ZarnOscDualVco<true>;
template struct KT_AnalogOscFrame<KT_ZarnOscDualVco<false>>;
template struct KT_AnalogOscFrame<KT_ZarnOscDualVco<true>>;

template <bool Sync2>
void KT_ZarnOsc::processDualVco(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    KT_AnalogOscFrame<KT_ZarnOscDualVco<Sync2>>::render(
        &KT_ZarnOsc::processDualVco<Sync2>, firstSubBlock, numSubBlocks, frame, io);
}

template void KT_ZarnOsc::processDualVco<false>(int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDualVco<true>(int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);

void installDualVcoRenders(KT_ZarnOscRenderTable& table)
{
    table.dualVco[0] = &KT_ZarnOsc::processDualVco<false>;
    table.dualVco[1] = &KT_ZarnOsc::processDualVco<true>;
}
