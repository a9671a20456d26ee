#pragma once
/**
 * Definition of `KT_AnalogOscFrame` (declared in KT_AnalogOscFrame.h). Included only by the
 * source files of the analog render families, which instantiate the frame explicitly for their
 * models; nothing else may include it (the instances must not be generated implicitly).
 */
#include "Projects/Zarn/Oscillator/KT_AnalogOscFrame.h"

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "ObjectLibrary/DSP/KT_BlepTable.h"
#include "ObjectLibrary/DSP/KT_OscModRows.h"
#include "ObjectLibrary/DSP/KT_ZarnOscMath.h"
#include "Projects/Zarn/Oscillator/KT_AnalogOscResampler.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscDiagnostics.h"
#include "Projects/Zarn/Shared/KT_ZarnGlobalSettings.h"

#include <cmath>
#include <cstring>

namespace KT_AnalogOscFrameDetail {

/** Output frames of the largest call: four sub-blocks of 16. */
inline constexpr int32_t kMaxFrames = 64;
/** Control steps of the largest call. */
inline constexpr int32_t kMaxSteps = 16;
/** Transient mode "osc reset": every clear restarts the phases. */
inline constexpr int32_t kTransientOscReset = 3;
/** The Digital type "Noise", whose renders produce large values on purpose. */
inline constexpr int32_t kNoiseType = 2;

/** 1 / (16 n) for n = 0..4 (0 unused). */
inline constexpr float kRampFactor[5]
    = { 0.0f, 1.0f / 16.0f, 1.0f / 32.0f, 1.0f / 48.0f, 1.0f / 64.0f };

inline bool isNumber(VF v)
{
    return allEqual(v, v);
}

inline bool finiteLanes(const float* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        if (!std::isfinite(values[i]))
            return false;
    }
    return true;
}

/** Zeroes the call's frames of rows b and b + 1 (those the record has). */
inline void silenceRows(KT_RenderIO& io, int32_t bus, int32_t first, int32_t n)
{
    if (io.mAudioRows == nullptr || first < 0 || n < 1 || first + n > 4)
        return;
    for (int32_t row = bus; row <= bus + 1; ++row) {
        if (row < io.mNumBuses)
            std::memset(io.mAudioRows + 64 * row + 16 * first, 0, sizeof(float) * 16 * size_t(n));
    }
}

// The control record's extra values (up to 30) go four at a time, the rest one by one; every
// lane does the scalar operation, so each value comes out exactly as one by one. The arrays are
// 16-byte aligned.

/** Whether any of the first `count` values of a and b differ (one that is not a number does). */
inline bool anyDiffer(const float* a, const float* b, int32_t count)
{
    int32_t e = 0;
    int32_t mask = 0;
    for (; e + 4 <= count; e += 4)
        mask |= movemask(cmpNe(VF::load(a + e), VF::load(b + e)));
    for (; e < count; ++e)
        mask |= a[e] != b[e] ? 1 : 0;
    return mask != 0;
}

/**
 * `anyDiffer(a, b, count)`, and in `negativeZero` whether one of b's values is -0: adding a
 * zero step to b changes nothing but a -0 (into +0).
 */
inline bool anyDifferOrNegativeZero(
    const float* a, const float* b, int32_t count, bool& negativeZero)
{
    int32_t e = 0;
    int32_t mask = 0;
    int32_t negative = 0;
    for (; e + 4 <= count; e += 4) {
        const VF y = VF::load(b + e);
        mask |= movemask(cmpNe(VF::load(a + e), y));
        negative |= movemask(cmpEq(y, VF(0.0f))) & movemask(y);
    }
    for (; e < count; ++e) {
        mask |= a[e] != b[e] ? 1 : 0;
        negative |= b[e] == 0.0f && std::signbit(b[e]) ? 1 : 0;
    }
    negativeZero = negative != 0;
    return mask != 0;
}

/** Whether one of the first `count` values is -0 or not a number (each in its own flag). */
inline void negativeZeroOrNaN(const float* values, int32_t count, bool& negativeZero, bool& nan)
{
    int32_t e = 0;
    int32_t negative = 0;
    int32_t unequal = 0;
    for (; e + 4 <= count; e += 4) {
        const VF y = VF::load(values + e);
        negative |= movemask(cmpEq(y, VF(0.0f))) & movemask(y);
        unequal |= movemask(cmpNe(y, y));
    }
    for (; e < count; ++e) {
        negative |= values[e] == 0.0f && std::signbit(values[e]) ? 1 : 0;
        unequal |= values[e] != values[e] ? 1 : 0;
    }
    negativeZero = negative != 0;
    nan = unequal != 0;
}

/** out = (to - from) x fraction, value by value. */
inline void differenceTimes(
    float* out, const float* to, const float* from, int32_t count, float fraction)
{
    int32_t e = 0;
    for (; e + 4 <= count; e += 4)
        ((VF::load(to + e) - VF::load(from + e)) * VF(fraction)).store(out + e);
    for (; e < count; ++e)
        out[e] = (to[e] - from[e]) * fraction;
}

/** values += steps, value by value. */
inline void addInPlace(float* values, const float* steps, int32_t count)
{
    int32_t e = 0;
    for (; e + 4 <= count; e += 4)
        (VF::load(values + e) + VF::load(steps + e)).store(values + e);
    for (; e < count; ++e)
        values[e] = values[e] + steps[e];
}

/**
 * The correction tables of the model's rate, from the real-time accessors (which never build);
 * false while a table the model reads is not built.
 */
template <class Model> bool resolveTables(KT_AnalogOscTables& tables)
{
    if constexpr (Model::kUsesCorrectionTables) {
        tables.step = KT_BlepTable::stepResidualRealTime(Model::kOversampling);
        tables.ramp = KT_BlepTable::rampResidualRealTime(Model::kOversampling);
        return tables.step != nullptr && tables.ramp != nullptr;
    }
    return true;
}

/** The voice must start over at its next call. */
inline void requestClear(KT_ZarnOscVoice& voice)
{
    voice.needsClear = 1;
    voice.lastRender = nullptr;
}

/**
 * After a call: a state that is not finite is repaired where a clear would not repair it
 * (phases and drift walkers, which a clear keeps, and what the model keeps beside them), the
 * call's output is silenced and the voice clears at its next call.
 */
template <class Model>
inline void checkVoiceState(
    KT_ZarnOscVoice& voice, KT_RenderIO& io, int32_t bus, int32_t first, int32_t n)
{
    const float blocker[2] = { voice.dcBlockerInput, voice.dcBlockerOutput };
    const bool finite = finiteLanes(blocker, 2) && finiteLanes(voice.phases, 4)
        && finiteLanes(voice.pitchBase, 4) && finiteLanes(voice.shapeBase, 4)
        && finiteLanes(voice.level, 4) && std::isfinite(voice.fmAmount)
        && finiteLanes(voice.waveState.increment, 4) && finiteLanes(voice.driftValues, 5)
        && Model::stateFinite(voice);
    if (finite)
        return;
    KT_ZarnOscDiagnostics::report(KT_ZarnOscDiagnostics::kStateNotFinite,
        "KT_ZarnOsc: voice state not finite (output %f); voice silenced and cleared",
        double(voice.dcBlockerOutput));
    for (float& phase : voice.phases) {
        if (!std::isfinite(phase))
            phase = 0.0f;
    }
    for (float& walker : voice.driftValues) {
        if (!std::isfinite(walker))
            walker = 0.0f;
    }
    Model::repairState(voice);
    silenceRows(io, bus, first, n);
    requestClear(voice);
}

} // namespace KT_AnalogOscFrameDetail

template <class Model>
void KT_AnalogOscFrame<Model>::render(KT_ProcessCallback self, int32_t* firstSubBlock,
    int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io) noexcept
{
    using namespace KT_AnalogOscFrameDetail;
    if (firstSubBlock == nullptr || numSubBlocks == nullptr || frame == nullptr || io == nullptr)
        return;
    const int32_t first = *firstSubBlock;
    const int32_t n = *numSubBlocks;
    const int32_t bus = frame->outputBus;
    auto* voice = static_cast<KT_ZarnOscVoice*>(frame->myData);
    auto* params = static_cast<const KT_ZarnOscParams*>(frame->myParams);
    if (voice == nullptr || params == nullptr || io->mAudioRows == nullptr || first < 0 || n < 1
        || first + n > 4 || bus >= io->mNumBuses) {
        KT_ZarnOscDiagnostics::report(KT_ZarnOscDiagnostics::kBadCall,
            "KT_ZarnOsc: render call it cannot serve (first sub-block %f, count %f)", double(first),
            double(n));
        if (voice != nullptr)
            requestClear(*voice);
        silenceRows(*io, bus, first, n);
        return;
    }
    if (params->settings == nullptr) {
        // The assertion's text, without its throw: the voice circuit must never see one.
        KT_ZarnOscDiagnostics::report(KT_ZarnOscDiagnostics::kSettingsMissing,
            "Assert failed at ObjectLibrary/DSP/KT_AnalogOscFrameImpl.h line 124: "
            "\"myParams->settings != NULL\"");
        requestClear(*voice);
        silenceRows(*io, bus, first, n);
        return;
    }
    KT_AnalogOscTables tables;
    if (!resolveTables<Model>(tables)) {
        KT_ZarnOscDiagnostics::report(KT_ZarnOscDiagnostics::kTablesMissing,
            "KT_ZarnOsc: correction tables not built; voice silenced");
        requestClear(*voice);
        silenceRows(*io, bus, first, n);
        return;
    }
    try {
        renderPass(self, first, n, *frame, *io, tables);
        checkVoiceState<Model>(*voice, *io, bus, first, n);
    } catch (...) {
        // A failed assertion below has logged its own line before it threw.
        KT_ZarnOscDiagnostics::report(
            KT_ZarnOscDiagnostics::kRenderFailed, "KT_ZarnOsc: render stopped, voice silenced");
        requestClear(*voice);
        silenceRows(*io, bus, first, n);
    }
}

namespace KT_AnalogOscFrameDetail {

/** The block targets of a call: pitch base P, shape S, levels L and FM amount F. */
struct Targets {
    VF pitch;
    VF shape;
    VF level;
    float fm;
};

/** The linear ramps of the block targets, per render sample. */
struct Ramps {
    VF pitchStart; ///< P at the start of the call
    VF pitchStep;
    VF shapeStep;
    VF levelStep;
    float fmStep;
};

/** The control record's ramp over one control step, towards the step's new record. */
struct RecordRamp {
    /** Extra values in use, within the record's capacity. */
    int32_t extras;
    /** False: the new record equals the current one and nothing ramps. */
    bool ramps;
    /**
     * False: the extra values keep theirs over the step (equal to the new record's, and adding
     * their zero steps would change nothing).
     */
    bool extrasRamp;
    /**
     * The model kept every extra value of the new record (a copy of the current one): with
     * `extrasRamp` false the current values are the new record's bit for bit at the step's end.
     */
    bool extrasKept;
    VF increment; ///< the new record's increments
    VF shape; ///< the new record's thresholds
    VF incrementStep;
    VF shapeStep;
};

/**
 * What the frame knows of the current record's extra values across a call's control steps, so
 * that a step whose model kept them (`stepUpdate` answering true: the new record's values are
 * the current ones, bit for bit) need not compare them again.
 */
struct ExtrasKnown {
    /** False: not known (the call's first step, or a model without `stepUpdate`). */
    bool valid = false;
    /** One of the current values is -0. */
    bool negativeZero = false;
    /** One of the current values is not a number. */
    bool notANumber = false;
};

/** Output sample checks, except for the noise types, whose values are large on purpose. */
[[gnu::always_inline]] inline void checkOutputSample(float y, const KT_ZarnOscVoice& voice)
{
    if (y != y)
        KT_ZarnOscDiagnostics::report(KT_ZarnOscDiagnostics::kOutputNotANumber,
            "KT_ZarnOsc: output not a number at sample %f", double(voice.sampleCounter));
    else if (std::fabs(y) > 10.0f)
        KT_ZarnOscDiagnostics::report(
            KT_ZarnOscDiagnostics::kOutputTooLarge, "KT_ZarnOsc: output %f above 10", double(y));
}

/**
 * The steps of `KT_AnalogOscFrame<Model>::renderPass`, in call order. Every step is forced
 * inline, so a pass compiles to one function with its locals unaliased.
 */
template <class Model> struct PassSteps {
    static constexpr int32_t os = Model::kOversampling;
    static constexpr int32_t spc = KT_AnalogOscFrame<Model>::kSamplesPerStep;
    static_assert(os == 1 || os == 2 || os == 4, "analog renders run at 1, 2 or 4 times the rate");

    [[gnu::always_inline]] static Targets blockTargets(const KT_ZarnOscParams& params,
        const KT_ZarnGlobalSettings& settings, const KT_OscModRows& rows, int32_t slot)
    {
        // Tune1 moves in whole octaves: the product is formed in double precision, the rounding
        // in single precision (so that 6 semitones, 0.499999999999998 octaves, round up to 1).
        const float octaves = std::floor(
            static_cast<float>(static_cast<double>(params.Tune1) * 0.083333333333333) + 0.5f);
        const VF pitchTarget = VF(12.0f * octaves, params.Tune2, params.Tune3, 0.0f) + VF(76.0f)
            + VF(settings.tuneSpread(0, slot), settings.tuneSpread(1, slot),
                settings.tuneSpread(2, slot), 0.0f);
        const VF shapeTarget = Model::shapeTarget(params, settings, slot);
        const float noiseModulation = rows.at(params.NoisSrc, 0) * params.NoisDpt;
        const VF levelTarget = Model::levelTarget(params, noiseModulation);
        const float fmRaw = (rows.at(params.FmSrc, 0) * params.FmDpt + params.FM) / 100.0f;
        const float fmTarget = fmRaw > 1.0f ? 1.0f : (fmRaw >= 0.0f ? fmRaw : 0.0f);
        return Targets { pitchTarget, shapeTarget, levelTarget, fmTarget };
    }

    /** The ramps over the call's render samples; a clear starts them at their targets. */
    [[gnu::always_inline]] static Ramps startRamps(
        KT_ZarnOscVoice& voice, const Targets& targets, bool clear, int32_t n)
    {
        if (clear) {
            targets.pitch.store(voice.pitchBase);
            targets.shape.store(voice.shapeBase);
            targets.level.store(voice.level);
            voice.fmAmount = targets.fm;
        }
        const float rampFactor = kRampFactor[n] * (1.0f / static_cast<float>(os));
        const VF pitchStart = VF::load(voice.pitchBase);
        const VF pitchStep = (targets.pitch - pitchStart) * VF(rampFactor);
        const VF shapeStep = (targets.shape - VF::load(voice.shapeBase)) * VF(rampFactor);
        const VF levelStep = (targets.level - VF::load(voice.level)) * VF(rampFactor);
        const float fmStep = (targets.fm - voice.fmAmount) * rampFactor;
        return Ramps { pitchStart, pitchStep, shapeStep, levelStep, fmStep };
    }

    /** The call's drift, one draw per call. */
    [[gnu::always_inline]] static float drawDrift(
        KT_ZarnOscVoice& voice, const KT_ZarnOscParams& params)
    {
        const float driftDepth = params.Drift / 100.0f;
        const float driftNoise = oscDriftNoise(voice.driftValues);
        const float drift = driftDepth * driftDepth * 0.1f * 0.25f * driftNoise;
        if (drift != drift)
            KT_ZarnOscDiagnostics::report(KT_ZarnOscDiagnostics::kDriftNotANumber,
                "KT_ZarnOsc: drift not a number (depth %f, noise sum %f)",
                double(driftDepth * driftDepth), double(driftNoise));
        return drift;
    }

    /**
     * The pitch vector and phase increments of every control step, limited to the host's
     * Nyquist frequency (the increments of the record, or outside a clear those of the step
     * before, are kept while the pitch is unchanged). Returns the last step's pitch vector.
     */
    [[gnu::always_inline]] static VF stepIncrements(float (*stepIncrement)[4],
        const KT_ZarnOscParams& params, const KT_ZarnOscWaveState& control,
        const KT_OscModRows& rows, const KT_RenderIO& io, const Ramps& ramps, float drift,
        bool clear, int32_t steps)
    {
        VF weightA, weightB;
        Model::tuneWeights(params, weightA, weightB);
        const float vibrato = params.VtoD / 100.0f;
        const VF keptPitch = VF::load(control.pitch);
        const VF keptIncrement = VF::load(control.increment);
        const bool keptIsNumber = isNumber(keptIncrement);
        VF lastPitch = keptPitch;
        VF lastIncrement = keptIncrement;
        // The rows the steps read, found once (a call's steps stay inside its sub-blocks).
        const float* keyRow = rows.steps(params.KeySrc);
        const float* key2Row = rows.steps(params.KeySrc + 1);
        const float* tm1Row = rows.steps(params.TM1Src);
        const float* tm2Row = rows.steps(params.TM2Src);
        const float* vibratoRow = rows.steps(params.VtoS);
        for (int32_t k = 0; k < steps; ++k) {
            const float key = keyRow[k];
            const float key2 = key2Row[k];
            const VF p = ramps.pitchStart + VF(static_cast<float>(k * spc)) * ramps.pitchStep
                + VF(drift) + weightA * VF(tm1Row[k]) + weightB * VF(tm2Row[k])
                + VF(vibrato * vibratoRow[k]) + VF(64.0f) * VF(key, key2, key2, key2);
            VF increment;
            if (!clear && keptIsNumber && allEqual(p, keptPitch))
                increment = keptIncrement;
            else if (!clear && k > 0 && allEqual(p, lastPitch))
                increment = lastIncrement; // the step before's pitch gives its increments
            else
                increment = Model::increments(p, io.mSampleTime, os);
            if (!isNumber(p))
                KT_ZarnOscDiagnostics::report(KT_ZarnOscDiagnostics::kPitchNotANumber,
                    "KT_ZarnOsc: pitch not a number at control step %f", double(k));
            if (!isNumber(increment))
                KT_ZarnOscDiagnostics::report(KT_ZarnOscDiagnostics::kIncrementNotANumber,
                    "KT_ZarnOsc: increment not a number at control step %f", double(k));
            lastIncrement = increment;
            // The minimum takes the limit for a lane that is not a number.
            increment
                = vmax(vmin(increment, VF(KT_AnalogOscFrame<Model>::kIncrementLimit)), VF(0.0f));
            increment.store(stepIncrement[k]);
            lastPitch = p;
        }
        return lastPitch;
    }

    /**
     * A clear's actions before the pre-roll: resamplers, DC blocker and rings from zero, the
     * phases restarted in transient mode "osc reset", the control record rebuilt from the first
     * step's increments and the model's own clear.
     */
    [[gnu::always_inline]] static void clearVoice(KT_ZarnOscVoice& voice,
        const KT_ZarnOscParams& params, const KT_ZarnGlobalSettings& settings, VF shapeTarget,
        const float* firstIncrement, KT_RenderIO& io)
    {
        KT_ZarnOscWaveState& control = voice.waveState;
        for (float* state : voice.resamplerState)
            std::memset(state, 0, sizeof(float) * kZarnOscResamplerStateFloats);
        voice.noiseColour = params.NoiseC;
        voice.dcBlockerInput = 0.0f;
        voice.dcBlockerOutput = 0.0f;
        if (settings.transientMode == kTransientOscReset) {
            const VF start = VF(params.RstPh1, params.RstPh2, params.RstPh3, 0.0f) / VF(100.0f);
            start.store(voice.phases);
        }
        std::memcpy(control.increment, firstIncrement, sizeof(control.increment));
        Model::controlUpdate(&io, params, shapeTarget, control);
        Model::clearVoice(&io, voice, control, params);
        std::memset(voice.subRing, 0, sizeof(voice.subRing));
        std::memset(voice.sawRing, 0, sizeof(voice.sawRing));
        std::memset(voice.gateRing, 0, sizeof(voice.gateRing));
        std::memset(voice.pulseRing, 0, sizeof(voice.pulseRing));
    }

    /** The call's noise, one value per output frame, interpolated to the render rate. */
    [[gnu::always_inline]] static void drawNoise(
        float* renderNoise, KT_ZarnOscVoice& voice, const KT_ZarnOscParams& params, int32_t frames)
    {
        voice.sampleCounter = -1;
        alignas(16) float noise[kMaxFrames];
        Model::drawNoise(noise, frames, params, voice);
        KT_AnalogOscResampler<os>::upsample(renderNoise, noise, frames, voice);
    }

    /** Every control step of the call and its render samples, into the output rows. */
    [[gnu::always_inline]] static void runSteps(KT_ZarnOscVoice& voice,
        const KT_ZarnOscParams& params, const KT_OscModRows& rows, const KT_ProcessFrame& frame,
        KT_RenderIO& io, int32_t first, int32_t n, const float (*stepIncrement)[4],
        const float* renderNoise, const Ramps& ramps, const KT_AnalogOscTables& tables)
    {
        KT_ZarnOscWaveState& control = voice.waveState;
        const int32_t frames = 16 * n;
        const int32_t steps = 4 * n;
        const double sampleRate = io.mSampleRateD > 0.0 ? io.mSampleRateD : double(io.mSampleRate);
        const float pole
            = sampleRate > 0.0 ? static_cast<float>(1.0 - Model::kDcBlockerK / sampleRate) : 1.0f;
        const bool checkOutput = params.DgtlTp1 != kNoiseType && params.DgtlTp2 != kNoiseType;
        float* rowLeft = io.mAudioRows + 64 * frame.outputBus + 16 * first;
        // Without a row b + 1 in the record the second signal goes nowhere (never past the rows).
        alignas(16) float discarded[kMaxFrames];
        float* rowRight = frame.outputBus + 1 < io.mNumBuses ? rowLeft + 64 : discarded;
        alignas(16) float oversampled[os > 1 ? 2 * os * kMaxFrames : 1];
        int32_t sample = 0;
        // The extra values' steps, set by the steps whose extra values ramp.
        alignas(16) float extraStep[kZarnOscMaxExtraValues] = {};
        ExtrasKnown known;
        for (int32_t k = 0; k < steps; ++k) {
            Model::stepStarts(voice);
            const VF stepShape = VF::load(voice.shapeBase)
                + VF(static_cast<float>(spc)) * ramps.shapeStep
                + Model::shapeModulation(params, rows, k);
            KT_ZarnOscWaveState next = control;
            RecordRamp step;
            beginStep(
                step, extraStep, known, next, control, params, io, stepIncrement[k], stepShape, k);
            for (int32_t i = 0; i < spc; ++i, ++sample) {
                float second;
                const float y = renderSample(second, voice, params, ramps, step, extraStep,
                    renderNoise[2 * sample], pole, checkOutput, tables);
                if constexpr (os == 1) {
                    rowLeft[sample] = y;
                    rowRight[sample] = second;
                } else {
                    oversampled[2 * sample] = y;
                    oversampled[2 * sample + 1] = second;
                }
            }
            Model::stepEnds(voice);
            endStep(control, next, step);
        }
        if constexpr (os > 1)
            KT_AnalogOscResampler<os>::downsample(rowLeft, rowRight, oversampled, frames, voice);
    }

    /**
     * The control step's new record (`next`, a copy of the current one) from its increments and
     * shape, and its ramp from the current record (the extra values' steps into `extraStep`);
     * the tables switch at once.
     */
    [[gnu::always_inline]] static void beginStep(RecordRamp& step, float* extraStep,
        ExtrasKnown& known, KT_ZarnOscWaveState& next, KT_ZarnOscWaveState& control,
        const KT_ZarnOscParams& params, KT_RenderIO& io, const float* increment, VF stepShape,
        int32_t k)
    {
        constexpr float stepFraction = 1.0f / static_cast<float>(spc);
        std::memcpy(next.increment, increment, sizeof(next.increment));
        next.table1 = nullptr;
        next.table2 = nullptr;
        // A model may build only what changed from the step before (`stepUpdate`); true: it
        // kept every extra value.
        bool kept = false;
        if constexpr (requires { Model::stepUpdate(&io, params, stepShape, next); })
            kept = Model::stepUpdate(&io, params, stepShape, next);
        else
            Model::controlUpdate(&io, params, stepShape, next);
        int32_t extras = next.numExtraValues;
        if (extras < 0)
            extras = 0;
        if (extras > kZarnOscMaxExtraValues)
            extras = kZarnOscMaxExtraValues;
        step.extras = extras;
        step.increment = VF::load(next.increment);
        step.shape = VF::load(next.shape);
        bool ramps = !allEqual(step.increment, VF::load(control.increment))
            || !allEqual(step.shape, VF::load(control.shape));
        bool negativeZero = false;
        bool extrasDiffer = false;
        // Kept values equal the current ones bit for bit: they do not differ, and what is known
        // of the current ones holds for the new ones.
        const bool knownSame = kept && known.valid && control.numExtraValues == next.numExtraValues;
        if (knownSame) {
            negativeZero = known.negativeZero;
        } else {
            extrasDiffer = anyDifferOrNegativeZero(
                next.extraValues, control.extraValues, extras, negativeZero);
        }
        step.ramps = ramps || extrasDiffer;
        step.extrasRamp = extrasDiffer || negativeZero;
        step.extrasKept = kept;
        control.table1 = next.table1;
        control.table2 = next.table2;
        control.numExtraValues = next.numExtraValues;
        if (!isNumber(step.shape))
            KT_ZarnOscDiagnostics::report(KT_ZarnOscDiagnostics::kThresholdNotANumber,
                "KT_ZarnOsc: threshold not a number at control step %f", double(k));
        if (!knownSame || known.notANumber) {
            if (anyDiffer(next.extraValues, next.extraValues, extras)) {
                for (int32_t e = 0; e < extras; ++e) {
                    if (next.extraValues[e] != next.extraValues[e])
                        KT_ZarnOscDiagnostics::report(KT_ZarnOscDiagnostics::kCoefficientNotANumber,
                            "KT_ZarnOsc: control value %f not a number", double(e));
                }
            }
        }
        step.incrementStep = (step.increment - VF::load(control.increment)) * VF(stepFraction);
        step.shapeStep = (step.shape - VF::load(control.shape)) * VF(stepFraction);
        if (step.extrasRamp)
            differenceTimes(extraStep, next.extraValues, control.extraValues, extras, stepFraction);
        // After the step the current values are the new record's (a ramping step ends on them)
        // or stay as they are (they did not differ): what holds for them next.
        if constexpr (requires { Model::stepUpdate(&io, params, stepShape, next); }) {
            if (!knownSame) {
                known.valid = true;
                negativeZeroOrNaN(step.ramps ? next.extraValues : control.extraValues, extras,
                    known.negativeZero, known.notANumber);
            }
        }
    }

    /**
     * One render sample: the ramps advance, the model's core runs and its mix passes the DC
     * blocker; returns the output, and the second signal in `second`.
     */
    [[gnu::always_inline]] static float renderSample(float& second, KT_ZarnOscVoice& voice,
        const KT_ZarnOscParams& params, const Ramps& ramps, const RecordRamp& step,
        const float* extraStep, float noise, float pole, bool checkOutput,
        const KT_AnalogOscTables& tables)
    {
        KT_ZarnOscWaveState& control = voice.waveState;
        ++voice.sampleCounter;
        (VF::load(voice.pitchBase) + ramps.pitchStep).store(voice.pitchBase);
        (VF::load(voice.shapeBase) + ramps.shapeStep).store(voice.shapeBase);
        (VF::load(voice.level) + ramps.levelStep).store(voice.level);
        voice.fmAmount = voice.fmAmount + ramps.fmStep;
        if (step.ramps) {
            (VF::load(control.increment) + step.incrementStep).store(control.increment);
            (VF::load(control.shape) + step.shapeStep).store(control.shape);
            if (step.extrasRamp)
                addInPlace(control.extraValues, extraStep, step.extras);
        }
        KT_AnalogOscSample core { voice, params, control, tables.step, tables.ramp, noise, 0.0f,
            0.0f };
        Model::renderSample(core);
        const float x = core.mix;
        const float y = (x - voice.dcBlockerInput) + pole * voice.dcBlockerOutput;
        voice.dcBlockerInput = x;
        voice.dcBlockerOutput = y;
        if (checkOutput)
            checkOutputSample(y, voice);
        second = core.second;
        return y;
    }

    /** A ramping step ends exactly on the new record (no rounding drift between steps). */
    [[gnu::always_inline]] static void endStep(
        KT_ZarnOscWaveState& control, const KT_ZarnOscWaveState& next, const RecordRamp& step)
    {
        if (!step.ramps)
            return;
        step.increment.store(control.increment);
        step.shape.store(control.shape);
        if (step.extrasRamp || !step.extrasKept)
            std::memcpy(control.extraValues, next.extraValues, sizeof(float) * size_t(step.extras));
    }

    /** The ramps end exactly on their targets, whatever the rounding of the steps. */
    [[gnu::always_inline]] static void finishRamps(
        KT_ZarnOscVoice& voice, const Targets& targets, VF lastPitch)
    {
        targets.pitch.store(voice.pitchBase);
        targets.shape.store(voice.shapeBase);
        targets.level.store(voice.level);
        voice.fmAmount = targets.fm;
        lastPitch.store(voice.waveState.pitch);
    }
};

} // namespace KT_AnalogOscFrameDetail

// Flattened: the model's hooks and per-sample core (defined in the family's source file) are
// inlined into the pass as well, so a sample runs without calls and the core's record stays in
// registers; only calls into other files (rare corrections, diagnostics, resamplers) remain.
template <class Model>
[[gnu::flatten]] void KT_AnalogOscFrame<Model>::renderPass(KT_ProcessCallback self, int32_t first,
    int32_t n, KT_ProcessFrame& frame, KT_RenderIO& io, const KT_AnalogOscTables& tables)
{
    using namespace KT_AnalogOscFrameDetail;
    using Steps = PassSteps<Model>;

    KT_ZarnOscVoice& voice = *static_cast<KT_ZarnOscVoice*>(frame.myData);
    const KT_ZarnOscParams& params = *static_cast<const KT_ZarnOscParams*>(frame.myParams);
    const KT_ZarnGlobalSettings& settings = *params.settings;
    const KT_OscModRows rows(io, first);

    const bool clear = voice.beginRender(self);
    const Targets targets = Steps::blockTargets(params, settings, rows, frame.voiceIndex & 7);
    const Ramps ramps = Steps::startRamps(voice, targets, clear, n);
    const float drift = Steps::drawDrift(voice, params);
    alignas(16) float stepIncrement[kMaxSteps][4];
    const VF lastPitch = Steps::stepIncrements(
        stepIncrement, params, voice.waveState, rows, io, ramps, drift, clear, 4 * n);

    if (clear) {
        Steps::clearVoice(voice, params, settings, targets.shape, stepIncrement[0], io);
        // The pre-roll: the rings' delay, rendered in passes of at most n sub-blocks.
        for (int32_t m = Model::kPreRollSubBlocks; m > 0;) {
            const int32_t count = m < n ? m : n;
            renderPass(self, first, count, frame, io, tables);
            m -= count;
        }
    }

    alignas(16) float renderNoise[2 * Steps::os * kMaxFrames];
    Steps::drawNoise(renderNoise, voice, params, 16 * n);
    Model::beginCall(voice, ramps.levelStep, ramps.fmStep, tables);
    Steps::runSteps(
        voice, params, rows, frame, io, first, n, stepIncrement, renderNoise, ramps, tables);
    Steps::finishRamps(voice, targets, lastPitch);
}
