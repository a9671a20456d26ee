// The Triple VCO renders: three breakpoint oscillators with FM, sync and noise in the analog
// frame, at the host rate or (with tune modulation) at four times the rate.

#include "Projects/Zarn/Oscillator/KT_ZarnOscTripleVco.h"

#include "ObjectLibrary/DSP/KT_OscModRows.h"
#include "ObjectLibrary/DSP/KT_ZarnOscMath.h"
#include "Projects/Zarn/Oscillator/KT_AnalogOscFrameImpl.h"
#include "Projects/Zarn/Oscillator/KT_AnalogWaveSetup.h"
#include "Projects/Zarn/Oscillator/KT_TripleVcoCoreImpl.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOsc.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscDiagnostics.h"

#include "KantilFrame/Math/KT_Random.h"

#include <cstring>
#include <utility>

namespace {

/** Limited to 0..1; not a number becomes 0 (so no segment list is built from it). */
float clampUnit(float x)
{
    if (!(x > 0.0f))
        return 0.0f;
    return x < 1.0f ? x : 1.0f;
}

/** The latched noise colours that sound: 0 white, 1 coloured. */
constexpr int32_t kWhiteNoise = 0;
constexpr int32_t kColouredNoise = 1;

/** The walk's "no sync in this sample". */
constexpr float kNoSync = -2.0f;

} // namespace

template <bool TM, bool S2, bool S3>
VF KT_ZarnOscTripleVco<TM, S2, S3>::shapeTarget(
    const KT_ZarnOscParams& params, const KT_ZarnGlobalSettings& settings, int32_t voice)
{
    alignas(16) float lanes[4];
    KT_AnalogOscModel::shapeTarget(params, settings, voice).store(lanes);
    // The narrowest pulse keeps a sliver of its high part (Shape 9 gives 0.9975, not 1).
    for (float& lane : lanes) {
        if (lane >= 0.75f)
            lane = lane * 0.9975f;
    }
    return VF::load(lanes);
}

template <bool TM, bool S2, bool S3>
VF KT_ZarnOscTripleVco<TM, S2, S3>::levelTarget(
    const KT_ZarnOscParams& params, float noiseModulation)
{
    const float noise = (params.Noise + noiseModulation) / 100.0f;
    const VF levels(
        params.Vol1 / 100.0f, params.Vol2 / 100.0f, params.Vol3 / 100.0f, noise * noise);
    return vmax(vmin(levels, VF(1.0f)), VF(0.0f));
}

template <bool TM, bool S2, bool S3>
void KT_ZarnOscTripleVco<TM, S2, S3>::tuneWeights(const KT_ZarnOscParams& params, VF& a, VF& b)
{
    a = VF(params.TM1Dpt)
        * VF(static_cast<float>(params.TM1On), static_cast<float>(params.TM2On),
            static_cast<float>(params.TM3On), 0.0f);
    b = VF(0.0f);
}

template <bool TM, bool S2, bool S3>
VF KT_ZarnOscTripleVco<TM, S2, S3>::shapeModulation(
    const KT_ZarnOscParams& params, const KT_OscModRows& rows, int32_t step)
{
    const float pwm = params.PWMDpt / 100.0f * rows.at(params.PWMSrc, step);
    const float shape = params.Sh1Dpt / 100.0f * rows.at(params.Sh1Src, step);
    return VF(pwm, shape * static_cast<float>(params.SM1On),
        shape * static_cast<float>(params.SM2On), shape * static_cast<float>(params.SM3On));
}

template <bool TM, bool S2, bool S3>
void KT_ZarnOscTripleVco<TM, S2, S3>::controlUpdate(
    KT_RenderIO*, const KT_ZarnOscParams&, VF shape, KT_ZarnOscWaveState& control)
{
    alignas(16) float lanes[4];
    shape.store(lanes);
    for (int32_t i = 0; i < 4; ++i) {
        if (lanes[i] != lanes[i])
            KT_ZarnOscDiagnostics::report(KT_ZarnOscDiagnostics::kThresholdNotANumber,
                "KT_ZarnOsc: shape lane %f not a number", double(i));
        control.shape[i] = clampUnit(lanes[i]);
    }
    for (int32_t i = 0; i < 3; ++i) {
        const KT_ShapeSegments list = buildShapeSegments(control.shape[i + 1]);
        std::memcpy(control.extraValues + kTripleVcoSegmentRecord * i, &list, sizeof(list));
    }
    control.numExtraValues = 3 * kTripleVcoSegmentRecord;
    control.table1 = nullptr;
    control.table2 = nullptr;
}

template <bool TM, bool S2, bool S3>
void KT_ZarnOscTripleVco<TM, S2, S3>::drawNoise(
    float* noise, int32_t frames, const KT_ZarnOscParams& params, KT_ZarnOscVoice& voice)
{
    if (voice.noiseColour == kColouredNoise) {
        for (int32_t i = 0; i < frames; ++i)
            noise[i] = oscDriftNoise(voice.driftValues);
        return;
    }
    const float offset = 2.0f * static_cast<float>(params.BpNoise);
    for (int32_t i = 0; i < frames; ++i)
        noise[i] = 4.0f * KT_RandomSequence::drawSharedUnit() - offset;
}

template <bool TM, bool S2, bool S3>
void KT_ZarnOscTripleVco<TM, S2, S3>::clearVoice(KT_RenderIO* io, KT_ZarnOscVoice& voice,
    KT_ZarnOscWaveState& control, const KT_ZarnOscParams& params)
{
    setupTripleVcoVoice(io, &voice, &control, &params);
}

template <bool TM, bool S2, bool S3>
void KT_ZarnOscTripleVco<TM, S2, S3>::renderSample(KT_AnalogOscSample& sample)
{
    KT_ZarnOscVoice& voice = sample.voice;
    const KT_ZarnOscWaveState& control = sample.control;
    const uint8_t p = voice.ringPosition;
    const uint8_t write = static_cast<uint8_t>(p + 128);
    // The three segment records, read where the control step keeps them.
    const float* lists = control.extraValues;

    // Oscillator 1: the master; its wrap fraction drives the syncs.
    KT_TripleVcoOsc osc1 { voice.phases[0], voice.oscValue[0], voice.oscSlope[0] };
    const KT_TripleVcoRing ring1 { voice.subRing, p, sample.step, sample.ramp };
    float wrap = kNoSync;
    voice.subRing[write] += KT_TripleVcoCore::walkSample(
        osc1, control.increment[0], lists, 1.0f, ring1, kNoSync, wrap);
    const float o1 = voice.subRing[p];
    voice.subRing[p] = 0.0f;

    // Oscillators 2 and 3 follow oscillator 1's (delayed) signal exponentially.
    const float factor = exp2Poly(2.0f * voice.fmAmount * o1);
    float mix = voice.level[0] * o1;
    const auto slave = [&](int32_t lane, float* ring, bool synced) {
        KT_TripleVcoOsc osc { voice.phases[lane], voice.oscValue[lane], voice.oscSlope[lane] };
        // The limit wins over an increment that is not a number (as fmin decides).
        const float modulated = control.increment[lane] * factor;
        const float increment
            = modulated < kMaxModulatedIncrement ? modulated : kMaxModulatedIncrement;
        const float weight = voice.level[lane];
        const KT_TripleVcoRing target { ring, p, sample.step, sample.ramp };
        float unused = kNoSync;
        ring[write] += weight
            * KT_TripleVcoCore::walkSample(osc, increment, lists + kTripleVcoSegmentRecord * lane,
                weight, target, synced ? wrap : kNoSync, unused);
        mix += ring[p];
        ring[p] = 0.0f;
        voice.phases[lane] = osc.phase;
        voice.oscValue[lane] = osc.value;
        voice.oscSlope[lane] = osc.slope;
    };
    slave(1, voice.sawRing, S2);
    slave(2, voice.pulseRing, S3);

    const float noiseLevel = voice.level[3];
    if (noiseLevel > 0.0f
        && (voice.noiseColour == kWhiteNoise || voice.noiseColour == kColouredNoise))
        mix += sample.noise * noiseLevel;

    voice.ringPosition = static_cast<uint8_t>(p + 1);
    voice.phases[0] = osc1.phase;
    voice.oscValue[0] = osc1.value;
    voice.oscSlope[0] = osc1.slope;
    sample.mix = mix;
    sample.second = o1;
}

template <bool TM, bool S2, bool S3>
void KT_ZarnOsc::processTripleVco(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    KT_AnalogOscFrame<KT_ZarnOscTripleVco<TM, S2, S3>>::render(
        &KT_ZarnOsc::processTripleVco<TM, S2, S3>, firstSubBlock, numSubBlocks, frame, io);
}

// The eight instances: [tune modulation][Sync2][Sync3].
template struct KT_AnalogOscFrame<KT_ZarnOscTripleVco<false, false, false>>;
template struct KT_AnalogOscFrame<KT_ZarnOscTripleVco<false, false, true>>;
template struct KT_AnalogOscFrame<KT_ZarnOscTripleVco<false, true, false>>;
template struct KT_AnalogOscFrame<KT_ZarnOscTripleVco<false, true, true>>;
template struct KT_AnalogOscFrame<KT_ZarnOscTripleVco<true, false, false>>;
template struct KT_AnalogOscFrame<KT_ZarnOscTripleVco<true, false, true>>;
template struct KT_AnalogOscFrame<KT_ZarnOscTripleVco<true, true, false>>;
template struct KT_AnalogOscFrame<KT_ZarnOscTripleVco<true, true, true>>;
template void KT_ZarnOsc::processTripleVco<false, false, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processTripleVco<false, false, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processTripleVco<false, true, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processTripleVco<false, true, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processTripleVco<true, false, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processTripleVco<true, false, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processTripleVco<true, true, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processTripleVco<true, true, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);

namespace {

template <size_t... I> void installEach(KT_ZarnOscRenderTable& table, std::index_sequence<I...>)
{
    ((table.tripleVco[(I >> 2) & 1][(I >> 1) & 1][I & 1]
         = &KT_ZarnOsc::processTripleVco<((I >> 2) & 1) != 0, ((I >> 1) & 1) != 0, (I & 1) != 0>),
        ...);
}

} // namespace

void installTripleVcoRenders(KT_ZarnOscRenderTable& table)
{
    static_assert(sizeof(table.tripleVco) / sizeof(table.tripleVco[0][0][0]) == 8,
        "one Triple VCO instance per tune-modulation, Sync2 and Sync3 setting");
    installEach(table, std::make_index_sequence<8>());
}
