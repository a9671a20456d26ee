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

#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

/** The latched noise colours that sound: 0 white, 1 coloured. */
constexpr int32_t kWhiteNoise = 0;
constexpr int32_t kColouredNoise = 1;

/** The walk's "no sync in this sample". */
constexpr float kNoSync = -2.0f;

/** Bits of a call's decisions: oscillators left out, no FM throughout. */
constexpr uint32_t kTvcoOsc1Unheard = 1;
constexpr uint32_t kTvcoOsc2Unheard = 2;
constexpr uint32_t kTvcoOsc3Unheard = 4;
constexpr uint32_t kTvcoNoFm = 8;

/** What the model keeps in `modelState` (nothing else of it). */
struct TvcoCallState {
    uint32_t flags; ///< the current call's decisions
    int32_t steps; ///< oscillator 1's history entries, at most `kHistorySteps`
    int32_t head; ///< the next entry
};
static_assert(sizeof(TvcoCallState) <= sizeof(float) * kZarnOscModelStateFloats,
    "the call state fits the model's room");

/** Floats of a history entry in ring 3: oscillator 1's phase, increment and shape. */
constexpr int32_t kTvcoEntryFloats = 4;
static_assert(kTvcoEntryFloats * 64 <= kZarnOscRingLength, "64 entries fit ring 3");

TvcoCallState tvcoCallState(const KT_ZarnOscVoice& voice)
{
    TvcoCallState state;
    std::memcpy(&state, voice.modelState, sizeof(state));
    return state;
}

void storeTvcoCallState(KT_ZarnOscVoice& voice, const TvcoCallState& state)
{
    std::memcpy(voice.modelState, &state, sizeof(state));
}

uint32_t tvcoFlags(const KT_ZarnOscVoice& voice)
{
    uint32_t flags;
    std::memcpy(&flags, voice.modelState, sizeof(flags));
    return flags;
}

/** A value that starts at 0 and does not move over the call is 0 at every sample. */
bool zeroThroughout(float start, float step)
{
    return start == 0.0f && step == 0.0f;
}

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
bool KT_ZarnOscTripleVco<TM, S2, S3>::updateRecord(
    VF shape, KT_ZarnOscWaveState& control, bool keepUnchanged)
{
    // A list is built from its clamped shape alone: a lane whose clamped shape equals the one
    // its list was built from keeps the list, bit for bit what a rebuild gives.
    const bool listsInPlace
        = keepUnchanged && control.numExtraValues == 3 * kTripleVcoSegmentRecord;
    const int32_t notANumber = movemask(cmpNe(shape, shape));
    if (notANumber != 0) {
        for (int32_t i = 0; i < 4; ++i) {
            if ((notANumber & (1 << i)) != 0)
                KT_ZarnOscDiagnostics::report(KT_ZarnOscDiagnostics::kThresholdNotANumber,
                    "KT_ZarnOsc: shape lane %f not a number", double(i));
        }
    }
    // Every lane limited to 0..1; not a number becomes 0 (so no segment list is built from it).
    const VF positive = select(cmpGt(shape, VF(0.0f)), shape, VF(0.0f));
    const VF clamped = select(cmpLt(positive, VF(1.0f)), positive, VF(1.0f));
    const int32_t same = listsInPlace ? movemask(cmpEq(clamped, VF::load(control.shape))) : 0;
    clamped.store(control.shape);
    // Lane 0 (the pulse width) has no list.
    const bool keptAll = listsInPlace && (same & 14) == 14;
    for (int32_t i = 1; i < 4 && !keptAll; ++i) {
        if ((same & (1 << i)) != 0)
            continue;
        const KT_ShapeSegments list = buildShapeSegments(control.shape[i]);
        std::memcpy(control.extraValues + kTripleVcoSegmentRecord * (i - 1), &list, sizeof(list));
    }
    control.numExtraValues = 3 * kTripleVcoSegmentRecord;
    control.table1 = nullptr;
    control.table2 = nullptr;
    return keptAll;
}

template <bool TM, bool S2, bool S3>
void KT_ZarnOscTripleVco<TM, S2, S3>::controlUpdate(
    KT_RenderIO*, const KT_ZarnOscParams&, VF shape, KT_ZarnOscWaveState& control)
{
    updateRecord(shape, control, false);
}

template <bool TM, bool S2, bool S3>
bool KT_ZarnOscTripleVco<TM, S2, S3>::stepUpdate(
    KT_RenderIO*, const KT_ZarnOscParams&, VF shape, KT_ZarnOscWaveState& next)
{
    return updateRecord(shape, next, true);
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
    // The call's draws at once, in the order one draw per frame takes them.
    KT_RandomSequence::drawSharedUnitBlock(noise, frames);
    for (int32_t i = 0; i < frames; ++i)
        noise[i] = 4.0f * noise[i] - offset;
}

template <bool TM, bool S2, bool S3>
void KT_ZarnOscTripleVco<TM, S2, S3>::clearVoice(KT_RenderIO* io, KT_ZarnOscVoice& voice,
    KT_ZarnOscWaveState& control, const KT_ZarnOscParams& params)
{
    setupTripleVcoVoice(io, &voice, &control, &params);
    // The rings start empty: nothing left out so far.
    storeTvcoCallState(voice, TvcoCallState { 0, 0, 0 });
}

template <bool TM, bool S2, bool S3>
void KT_ZarnOscTripleVco<TM, S2, S3>::beginCall(
    KT_ZarnOscVoice& voice, VF levelStep, float fmStep, const KT_AnalogOscTables& tables)
{
    TvcoCallState state = tvcoCallState(voice);
    uint32_t flags = 0;
    if ((voice.shortcuts & KT_OSCSKIP_Unheard) != 0) {
        alignas(16) float step[4];
        levelStep.store(step);
        const bool noFm = zeroThroughout(voice.fmAmount, fmStep);
        if (noFm)
            flags |= kTvcoNoFm;
        if (zeroThroughout(voice.level[1], step[1]))
            flags |= kTvcoOsc2Unheard;
        if (zeroThroughout(voice.level[2], step[2]))
            flags |= kTvcoOsc3Unheard;
        if (noFm && zeroThroughout(voice.level[0], step[0])
            && (voice.shortcuts & KT_OSCSKIP_SecondRowUnread) != 0)
            flags |= kTvcoOsc1Unheard;
    }
    const bool wasUnheard = (state.flags & kTvcoOsc1Unheard) != 0;
    const bool unheard = (flags & kTvcoOsc1Unheard) != 0;
    if (wasUnheard && !unheard)
        replayOscillator1(voice, tables);
    if (!wasUnheard && unheard) {
        state.steps = 0;
        state.head = 0;
    }
    state.flags = flags;
    storeTvcoCallState(voice, state);
}

template <bool TM, bool S2, bool S3>
void KT_ZarnOscTripleVco<TM, S2, S3>::stepStarts(KT_ZarnOscVoice& voice)
{
    if ((tvcoFlags(voice) & kTvcoOsc1Unheard) == 0)
        return;
    static_assert((kHistorySteps & (kHistorySteps - 1)) == 0 && kHistorySteps <= 64,
        "the history is a power-of-two ring within ring 3");
    TvcoCallState state = tvcoCallState(voice);
    float* entry = voice.gateRing + kTvcoEntryFloats * state.head;
    entry[0] = voice.phases[0];
    entry[1] = voice.waveState.increment[0];
    entry[2] = voice.waveState.shape[1];
    state.head = (state.head + 1) & (kHistorySteps - 1);
    state.steps = state.steps < kHistorySteps ? state.steps + 1 : kHistorySteps;
    storeTvcoCallState(voice, state);
}

template <bool TM, bool S2, bool S3>
void KT_ZarnOscTripleVco<TM, S2, S3>::stepEnds(KT_ZarnOscVoice& voice)
{
    const uint32_t flags = tvcoFlags(voice);
    const uint32_t unheard[3] = { 0, kTvcoOsc2Unheard, kTvcoOsc3Unheard };
    for (int32_t lane = 1; lane < 3; ++lane) {
        if ((flags & unheard[lane]) == 0)
            continue;
        KT_TripleVcoOsc osc { voice.phases[lane], voice.oscValue[lane], voice.oscSlope[lane] };
        KT_TripleVcoCore::settle(osc, voice.waveState.extraValues + kTripleVcoSegmentRecord * lane);
        voice.oscValue[lane] = osc.value;
        voice.oscSlope[lane] = osc.slope;
    }
}

template <bool TM, bool S2, bool S3>
void KT_ZarnOscTripleVco<TM, S2, S3>::replayOscillator1(
    KT_ZarnOscVoice& voice, const KT_AnalogOscTables& tables)
{
    const TvcoCallState state = tvcoCallState(voice);
    const int32_t count = state.steps;
    if (count <= 0 || tables.step == nullptr || tables.ramp == nullptr)
        return;
    constexpr float stepFraction = 1.0f / static_cast<float>(kSamplesPerStep);
    constexpr int32_t kListFloats = kTripleVcoSegmentRecord;
    const float* history = voice.gateRing;
    // The replay reads the ring out as the render does, so after a full history (256 samples)
    // every slot was emptied before anything that is still to be heard was added to it.
    int32_t index = (state.head - count) & (kHistorySteps - 1);
    uint8_t p = static_cast<uint8_t>(voice.ringPosition - count * kSamplesPerStep);
    KT_TripleVcoOsc osc { history[kTvcoEntryFloats * index], voice.oscValue[0], voice.oscSlope[0] };
    for (int32_t j = 0; j < count; ++j) {
        const float* entry = history + kTvcoEntryFloats * index;
        index = (index + 1) & (kHistorySteps - 1);
        const bool last = j + 1 == count;
        // The step ramps towards the next step's start (the record as it is now, after the last).
        const float* following = history + kTvcoEntryFloats * index;
        const float nextIncrement = last ? voice.waveState.increment[0] : following[1];
        const float nextShape = last ? voice.waveState.shape[1] : following[2];
        const KT_ShapeSegments from = buildShapeSegments(entry[2]);
        const KT_ShapeSegments to = buildShapeSegments(nextShape);
        float list[kListFloats];
        float listStep[kListFloats];
        std::memcpy(list, &from, sizeof(list));
        std::memcpy(listStep, &to, sizeof(listStep));
        for (int32_t e = 0; e < kListFloats; ++e)
            listStep[e] = (listStep[e] - list[e]) * stepFraction;
        float increment = entry[1];
        const float incrementStep = (nextIncrement - increment) * stepFraction;
        // As the frame ramps the record: a step that does not ramp adds exact zeros.
        for (int32_t i = 0; i < kSamplesPerStep; ++i, ++p) {
            increment = increment + incrementStep;
            for (int32_t e = 0; e < kListFloats; ++e)
                list[e] = list[e] + listStep[e];
            const KT_TripleVcoRing ring { voice.subRing, p, tables.step, tables.ramp };
            float wrap = kNoSync;
            voice.subRing[static_cast<uint8_t>(p + 128)]
                += KT_TripleVcoCore::walkSample(osc, increment, list, 1.0f, ring, kNoSync, wrap);
            voice.subRing[p] = 0.0f;
        }
    }
    voice.phases[0] = osc.phase;
    voice.oscValue[0] = osc.value;
    voice.oscSlope[0] = osc.slope;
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
    const uint32_t flags = tvcoFlags(voice);

    // Oscillator 1: the master; its wrap fraction drives the syncs. Left out, only its phase
    // moves (its ring waits for the replay).
    float wrap = kNoSync;
    float o1 = 0.0f;
    if ((flags & kTvcoOsc1Unheard) == 0) {
        KT_TripleVcoOsc osc1 { voice.phases[0], voice.oscValue[0], voice.oscSlope[0] };
        const KT_TripleVcoRing ring1 { voice.subRing, p, sample.step, sample.ramp };
        voice.subRing[write] += KT_TripleVcoCore::walkSample(
            osc1, control.increment[0], lists, 1.0f, ring1, kNoSync, wrap);
        o1 = voice.subRing[p];
        voice.subRing[p] = 0.0f;
        voice.phases[0] = osc1.phase;
        voice.oscValue[0] = osc1.value;
        voice.oscSlope[0] = osc1.slope;
    } else {
        voice.phases[0]
            = KT_TripleVcoCore::advancePhase(voice.phases[0], control.increment[0], wrap);
    }

    // Oscillators 2 and 3 follow oscillator 1's (delayed) signal exponentially; without FM a
    // finite signal gives 2^0, exactly 1.
    const float factor = (flags & kTvcoNoFm) != 0 && std::fabs(o1) <= FLT_MAX
        ? 1.0f
        : exp2Poly(2.0f * voice.fmAmount * o1);
    float mix = voice.level[0] * o1;
    const auto slave = [&](int32_t lane, float* ring, bool synced, uint32_t unheard) {
        // The limit wins over an increment that is not a number (as fmin decides).
        const float modulated = control.increment[lane] * factor;
        const float increment
            = modulated < kMaxModulatedIncrement ? modulated : kMaxModulatedIncrement;
        const float syncFraction = synced ? wrap : kNoSync;
        const float* list = lists + kTripleVcoSegmentRecord * lane;
        if ((flags & unheard) == 0) {
            KT_TripleVcoOsc osc { voice.phases[lane], voice.oscValue[lane], voice.oscSlope[lane] };
            const float weight = voice.level[lane];
            const KT_TripleVcoRing target { ring, p, sample.step, sample.ramp };
            float unused = kNoSync;
            ring[write] += weight
                * KT_TripleVcoCore::walkSample(
                    osc, increment, list, weight, target, syncFraction, unused);
            voice.phases[lane] = osc.phase;
            voice.oscValue[lane] = osc.value;
            voice.oscSlope[lane] = osc.slope;
        } else if (syncFraction >= 0.0f) {
            // Its value and slope are set at the step's end.
            KT_TripleVcoOsc osc { voice.phases[lane], voice.oscValue[lane], voice.oscSlope[lane] };
            KT_TripleVcoCore::walkUnheard(osc, increment, list, syncFraction);
            voice.phases[lane] = osc.phase;
        } else {
            float unused = kNoSync;
            voice.phases[lane]
                = KT_TripleVcoCore::advancePhase(voice.phases[lane], increment, unused);
        }
        // What the ring still holds from before is heard all the same.
        mix += ring[p];
        ring[p] = 0.0f;
    };
    slave(1, voice.sawRing, S2, kTvcoOsc2Unheard);
    slave(2, voice.pulseRing, S3, kTvcoOsc3Unheard);

    const float noiseLevel = voice.level[3];
    if (noiseLevel > 0.0f
        && (voice.noiseColour == kWhiteNoise || voice.noiseColour == kColouredNoise))
        mix += sample.noise * noiseLevel;

    voice.ringPosition = static_cast<uint8_t>(p + 1);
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
