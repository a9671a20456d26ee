// The Dual VCO Eco render family: two light oscillators, optional ring-modulation pulse, 1x / 2x.

#include "Projects/Zarn/Oscillator/KT_ZarnOscEco.h"

#include "ObjectLibrary/DSP/KT_BlepTable.h"
#include "ObjectLibrary/DSP/KT_ZarnOscMath.h"
#include "Projects/Zarn/Oscillator/KT_AnalogOscFrameImpl.h"
#include "Projects/Zarn/Oscillator/KT_AnalogWaveSetup.h"
#include "Projects/Zarn/Oscillator/KT_OscEdgeEvents.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOsc.h"

namespace {

/** Wave indices of the control record. */
constexpr float kWaveTriangle = 0.0f;
constexpr float kWaveSaw = 1.0f;
constexpr float kWavePulse = 2.0f;
/** `Wave2` from which oscillator 2 ring-modulates. */
constexpr float kRingModulationFrom = 3.5f;

/** A correction fraction limited to 0..1 without a report; a NaN becomes 0. */
float limitedFraction(float t)
{
    return t > 1.0f ? 1.0f : (t > 0.0f ? t : 0.0f);
}

/** Subtracts weight x the step residual at fraction t from the ring around position q. */
void correct(const KT_BlepTable& table, float t, float weight, uint8_t q, float* ring)
{
    float* rings[1] = { ring };
    const float weights[1] = { weight };
    applyStepResidual(table, limitedFraction(t), q, rings, weights, 1);
}

/** One oscillator of the model with its control values for this sample. */
struct EcoOscillator {
    float increment;
    float threshold;
    float wave;
    float* ring;

    /** Rising edge of the pulse once the phase passed the threshold while the pulse is low. */
    void rise(float phase, float& state, const KT_BlepTable& table, uint8_t q) const
    {
        if (phase >= threshold && state < 0.0f) {
            if (wave == kWavePulse)
                correct(table, (phase - threshold) / increment, -1.0f, q, ring);
            state = 1.0f;
        }
    }

    /** Wrap: the saw's and the pulse's fall from +1 to -1. */
    void wrap(float& phase, float& state, const KT_BlepTable& table, uint8_t q) const
    {
        if (phase >= 1.0f) {
            phase = phase - 1.0f;
            if ((wave == kWaveSaw || wave == kWavePulse) && state > 0.0f)
                correct(table, phase / increment, 1.0f, q, ring);
            state = -1.0f;
        }
    }

    /** The naive value at phase x; a wave index that is not a whole number plays the noise. */
    float naive(const float* triangle, float x, float state, float noise) const
    {
        if (wave == kWaveTriangle)
            return triangle != nullptr ? -readWavetable2048(triangle, x) : 0.0f;
        if (wave == kWaveSaw)
            return 2.0f * x - 1.0f;
        if (wave == kWavePulse)
            return state;
        return noise;
    }

    /**
     * Rising edge, wrap, naive value 128 samples ahead; returns the oscillator's signal, twice
     * its ring at q.
     */
    float run(float& phase, float& state, const float* triangle, float noise,
        const KT_BlepTable& table, uint8_t q) const
    {
        rise(phase, state, table, q);
        wrap(phase, state, table, q);
        ring[static_cast<uint8_t>(q + KT_BlepTable::kHalfLength)]
            += naive(triangle, phase, state, noise);
        return 2.0f * ring[q];
    }
};

} // namespace

template <bool RingModPulse, int32_t Oversampling>
VF KT_ZarnOscEco<RingModPulse, Oversampling>::levelTarget(
    const KT_ZarnOscParams& params, float noiseModulation)
{
    const VF levels((noiseModulation + params.Vol1) / 100.0f, params.Vol2 / 100.0f, 0.0f, 0.0f);
    // Maximum first: a lane that is not a number ends at 1.
    return vmin(vmax(levels, VF(0.0f)), VF(1.0f));
}

template <bool RingModPulse, int32_t Oversampling>
void KT_ZarnOscEco<RingModPulse, Oversampling>::controlUpdate(
    KT_RenderIO* io, const KT_ZarnOscParams& params, VF shape, KT_ZarnOscWaveState& control)
{
    alignas(16) float lanes[4];
    shape.store(lanes);
    prepareEcoWaves(io, &params, lanes, &control);
}

template <bool RingModPulse, int32_t Oversampling>
void KT_ZarnOscEco<RingModPulse, Oversampling>::clearVoice(KT_RenderIO* io, KT_ZarnOscVoice& voice,
    KT_ZarnOscWaveState& control, const KT_ZarnOscParams& params)
{
    setupEcoVoice(io, &voice, &control, &params);
    // Oscillator 2 runs on phase lane 1 (lane 2 is not this model's); its threshold is lane 2.
    voice.pulseStateB = voice.phases[1] > control.shape[2] ? 1.0f : -1.0f;
}

template <bool RingModPulse, int32_t Oversampling>
void KT_ZarnOscEco<RingModPulse, Oversampling>::renderSample(KT_AnalogOscSample& sample)
{
    KT_ZarnOscVoice& voice = sample.voice;
    const KT_ZarnOscWaveState& control = sample.control;
    const KT_BlepTable& table = *sample.step;
    const uint8_t q = voice.ringPosition;
    const float* waves = control.extraValues;

    const EcoOscillator osc1 { control.increment[0], control.shape[0], waves[0], voice.subRing };
    const EcoOscillator osc2 { control.increment[1], control.shape[2], waves[2], voice.sawRing };
    float phase1 = voice.phases[0] + osc1.increment;
    const float phaseRing = phase1; // before oscillator 1's wrap
    const float s1 = osc1.run(phase1, voice.pulseStateA, control.table1, sample.noise, table, q);
    float phase2 = voice.phases[1] + osc2.increment;
    const float s2 = osc2.run(phase2, voice.pulseStateB, control.table1, sample.noise, table, q);

    const bool ringModulation = sample.params.Wave2 >= kRingModulationFrom;
    float r = s1;
    if constexpr (RingModPulse) {
        if (ringModulation) {
            const EcoOscillator pulse { control.increment[0], control.shape[1], waves[1],
                voice.pulseRing };
            float phase = phaseRing;
            float& state = voice.modelState[kRingPulseState];
            r = pulse.run(phase, state, control.table1, sample.noise, table, q);
            voice.pulseRing[q] = 0.0f;
        }
    }
    const float l0 = voice.level[0];
    const float l1 = voice.level[1];
    const float x
        = ringModulation ? l0 * s1 + l1 * (r + 1.0f) * (0.5f * s2 - 1.0f) : l0 * s1 + l1 * s2;
    sample.mix = -x;
    sample.second = s1 + 1.0f;

    voice.subRing[q] = 0.0f;
    voice.sawRing[q] = 0.0f;
    voice.ringPosition = static_cast<uint8_t>(q + 1);
    voice.phases[0] = phase1;
    voice.phases[1] = phase2;
}

template struct KT_ZarnOscEco<false, 1>;
template struct KT_ZarnOscEco<false, 2>;
template struct KT_ZarnOscEco<true, 1>;
template struct KT_ZarnOscEco<true, 2>;
template struct KT_AnalogOscFrame<KT_ZarnOscEco<false, 1>>;
template struct KT_AnalogOscFrame<KT_ZarnOscEco<false, 2>>;
template struct KT_AnalogOscFrame<KT_ZarnOscEco<true, 1>>;
template struct KT_AnalogOscFrame<KT_ZarnOscEco<true, 2>>;

template <bool RingModPulse, int32_t Oversampling>
void KT_ZarnOsc::processDualVcoEco(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    KT_AnalogOscFrame<KT_ZarnOscEco<RingModPulse, Oversampling>>::render(
        &KT_ZarnOsc::processDualVcoEco<RingModPulse, Oversampling>, firstSubBlock, numSubBlocks,
        frame, io);
}

template void KT_ZarnOsc::processDualVcoEco<false, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDualVcoEco<false, 2>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDualVcoEco<true, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDualVcoEco<true, 2>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);

void installDualVcoEcoRenders(KT_ZarnOscRenderTable& table)
{
    table.dualVcoEco[0][0] = &KT_ZarnOsc::processDualVcoEco<false, 1>;
    table.dualVcoEco[0][1] = &KT_ZarnOsc::processDualVcoEco<false, 2>;
    table.dualVcoEco[1][0] = &KT_ZarnOsc::processDualVcoEco<true, 1>;
    table.dualVcoEco[1][1] = &KT_ZarnOsc::processDualVcoEco<true, 2>;
}
