#pragma once
/**
 * Definition of `KT_AnalogOscFrame` (declared in KT_AnalogOscFrame.h). Included only by the
 * source files of the analog render families, which instantiate the frame explicitly for their
 * models; nothing else may include it (the instances must not be generated implicitly).
 */
#include "Projects/Zarn/Oscillator/KT_AnalogOscFrame.h"

#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Base/KT_STD.h"
#include "Projects/Zarn/Oscillator/KT_AnalogOscResampler.h"
#include "ObjectLibrary/DSP/KT_OscModRows.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscDiagnostics.h"
#include "ObjectLibrary/DSP/KT_ZarnOscMath.h"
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

/** The voice must start over at its next call. */
inline void requestClear(KT_ZarnOscVoice& voice)
{
    voice.needsClear = 1;
    voice.lastRender = nullptr;
}

/**
 * After a call: a state that is not finite is repaired where a clear would not repair it
 * (phases and drift walkers, which a clear keeps), the call's output is silenced and the voice
 * clears at its next call.
 */
inline void checkVoiceState(
    KT_ZarnOscVoice& voice, KT_RenderIO& io, int32_t bus, int32_t first, int32_t n)
{
    const float blocker[2] = { voice.dcBlockerInput, voice.dcBlockerOutput };
    const bool finite = finiteLanes(blocker, 2) && finiteLanes(voice.phases, 4)
        && finiteLanes(voice.pitchBase, 4) && finiteLanes(voice.shapeBase, 4)
        && finiteLanes(voice.level, 4) && std::isfinite(voice.fmAmount)
        && finiteLanes(voice.waveState.increment, 4) && finiteLanes(voice.driftValues, 5);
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
            "Assert failed at ObjectLibrary/DSP/KT_AnalogOscFrameImpl.h line " KT_STRINGIFY(__LINE__) ": \"myParams->settings "
                                                                         "!= NULL\"");
        requestClear(*voice);
        silenceRows(*io, bus, first, n);
        return;
    }
    try {
        renderPass(self, first, n, *frame, *io);
        checkVoiceState(*voice, *io, bus, first, n);
    } catch (...) {
        // A failed assertion below has logged its own line before it threw.
        KT_ZarnOscDiagnostics::report(
            KT_ZarnOscDiagnostics::kRenderFailed, "KT_ZarnOsc: render stopped, voice silenced");
        requestClear(*voice);
        silenceRows(*io, bus, first, n);
    }
}

template <class Model>
void KT_AnalogOscFrame<Model>::renderPass(
    KT_ProcessCallback self, int32_t first, int32_t n, KT_ProcessFrame& frame, KT_RenderIO& io)
{
    using namespace KT_AnalogOscFrameDetail;
    constexpr int32_t os = Model::kOversampling;
    constexpr int32_t spc = kSamplesPerStep;
    static_assert(os == 1 || os == 2 || os == 4, "analog renders run at 1, 2 or 4 times the rate");

    KT_ZarnOscVoice& voice = *static_cast<KT_ZarnOscVoice*>(frame.myData);
    const KT_ZarnOscParams& params = *static_cast<const KT_ZarnOscParams*>(frame.myParams);
    const KT_ZarnGlobalSettings& settings = *params.settings;
    KT_ZarnOscWaveState& control = voice.waveState;
    const KT_OscModRows rows(io, first);
    const int32_t slot = frame.voiceIndex & 7;
    const int32_t frames = 16 * n;
    const int32_t steps = 4 * n;

    // Clear detection.
    const bool clear = voice.beginRender(self);

    // Block targets.
    // Tune1 moves in whole octaves: the product is formed in double precision, the rounding in
    // single precision (so that 6 semitones, 0.499999999999998 octaves, round up to 1).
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

    // Ramps over the call's render samples.
    if (clear) {
        pitchTarget.store(voice.pitchBase);
        shapeTarget.store(voice.shapeBase);
        levelTarget.store(voice.level);
        voice.fmAmount = fmTarget;
    }
    const float rampFactor = kRampFactor[n] * (1.0f / static_cast<float>(os));
    const VF pitchStart = VF::load(voice.pitchBase);
    const VF pitchStep = (pitchTarget - pitchStart) * VF(rampFactor);
    const VF shapeStep = (shapeTarget - VF::load(voice.shapeBase)) * VF(rampFactor);
    const VF levelStep = (levelTarget - VF::load(voice.level)) * VF(rampFactor);
    const float fmStep = (fmTarget - voice.fmAmount) * rampFactor;

    // Drift, one draw per call.
    const float driftDepth = params.Drift / 100.0f;
    const float driftNoise = oscDriftNoise(voice.driftValues);
    const float drift = driftDepth * driftDepth * 0.1f * 0.25f * driftNoise;
    if (drift != drift)
        KT_ZarnOscDiagnostics::report(KT_ZarnOscDiagnostics::kDriftNotANumber,
            "KT_ZarnOsc: drift not a number (depth %f, noise sum %f)",
            double(driftDepth * driftDepth), double(driftNoise));

    // Pitch vectors and increments of the control steps.
    VF weightA, weightB;
    Model::tuneWeights(params, weightA, weightB);
    const float vibrato = params.VtoD / 100.0f;
    const VF keptPitch = VF::load(control.pitch);
    const VF keptIncrement = VF::load(control.increment);
    const bool keptIsNumber = isNumber(keptIncrement);
    alignas(16) float stepIncrement[kMaxSteps][4];
    VF lastPitch = keptPitch;
    for (int32_t k = 0; k < steps; ++k) {
        const float key = rows.at(params.KeySrc, k);
        const float key2 = rows.at(params.KeySrc + 1, k);
        const VF p = pitchStart + VF(static_cast<float>(k * spc)) * pitchStep + VF(drift)
            + weightA * VF(rows.at(params.TM1Src, k)) + weightB * VF(rows.at(params.TM2Src, k))
            + VF(vibrato * rows.at(params.VtoS, k)) + VF(64.0f) * VF(key, key2, key2, key2);
        VF increment;
        if (!clear && keptIsNumber && allEqual(p, keptPitch))
            increment = keptIncrement;
        else
            increment = Model::increments(p, io.mSampleTime, os);
        if (!isNumber(p))
            KT_ZarnOscDiagnostics::report(KT_ZarnOscDiagnostics::kPitchNotANumber,
                "KT_ZarnOsc: pitch not a number at control step %f", double(k));
        if (!isNumber(increment))
            KT_ZarnOscDiagnostics::report(KT_ZarnOscDiagnostics::kIncrementNotANumber,
                "KT_ZarnOsc: increment not a number at control step %f", double(k));
        // The minimum takes the limit for a lane that is not a number.
        increment = vmax(vmin(increment, VF(kIncrementLimit)), VF(0.0f));
        increment.store(stepIncrement[k]);
        lastPitch = p;
    }

    // Clear actions.
    if (clear) {
        for (float* state : voice.resamplerState)
            std::memset(state, 0, sizeof(float) * kZarnOscResamplerStateFloats);
        voice.noiseColour = params.NoiseC;
        voice.dcBlockerInput = 0.0f;
        voice.dcBlockerOutput = 0.0f;
        if (settings.transientMode == kTransientOscReset) {
            const VF start = VF(params.RstPh1, params.RstPh2, params.RstPh3, 0.0f) / VF(100.0f);
            start.store(voice.phases);
        }
        std::memcpy(control.increment, stepIncrement[0], sizeof(control.increment));
        Model::controlUpdate(&io, params, shapeTarget, control);
        Model::clearVoice(&io, voice, control, params);
        std::memset(voice.subRing, 0, sizeof(voice.subRing));
        std::memset(voice.sawRing, 0, sizeof(voice.sawRing));
        std::memset(voice.gateRing, 0, sizeof(voice.gateRing));
        std::memset(voice.pulseRing, 0, sizeof(voice.pulseRing));
        for (int32_t m = Model::kPreRollSubBlocks; m > 0;) {
            const int32_t count = m < n ? m : n;
            renderPass(self, first, count, frame, io);
            m -= count;
        }
    }

    // Noise, one value per output frame, interpolated to the render rate.
    voice.sampleCounter = -1;
    alignas(16) float noise[kMaxFrames];
    Model::drawNoise(noise, frames, params, voice);
    alignas(16) float renderNoise[2 * os * kMaxFrames];
    KT_AnalogOscResampler<os>::upsample(renderNoise, noise, frames, voice);

    // Control steps and render samples.
    const double sampleRate = io.mSampleRateD > 0.0 ? io.mSampleRateD : double(io.mSampleRate);
    const float pole
        = sampleRate > 0.0 ? static_cast<float>(1.0 - Model::kDcBlockerK / sampleRate) : 1.0f;
    const bool checkOutput = params.DgtlTp1 != kNoiseType && params.DgtlTp2 != kNoiseType;
    float* rowLeft = io.mAudioRows + 64 * frame.outputBus + 16 * first;
    // Without a row b + 1 in the record the second signal goes nowhere (never past the rows).
    alignas(16) float discarded[kMaxFrames];
    float* rowRight = frame.outputBus + 1 < io.mNumBuses ? rowLeft + 64 : discarded;
    alignas(16) float oversampled[os > 1 ? 2 * os * kMaxFrames : 1];
    const float stepFraction = 1.0f / static_cast<float>(spc);
    int32_t sample = 0;
    for (int32_t k = 0; k < steps; ++k) {
        const VF stepShape = VF::load(voice.shapeBase) + VF(static_cast<float>(spc)) * shapeStep
            + Model::shapeModulation(params, rows, k);
        KT_ZarnOscWaveState next = control;
        std::memcpy(next.increment, stepIncrement[k], sizeof(next.increment));
        next.table1 = nullptr;
        next.table2 = nullptr;
        Model::controlUpdate(&io, params, stepShape, next);
        int32_t extras = next.numExtraValues;
        if (extras < 0)
            extras = 0;
        if (extras > kZarnOscMaxExtraValues)
            extras = kZarnOscMaxExtraValues;
        const VF newIncrement = VF::load(next.increment);
        const VF newShape = VF::load(next.shape);
        bool ramps = !allEqual(newIncrement, VF::load(control.increment))
            || !allEqual(newShape, VF::load(control.shape));
        for (int32_t e = 0; e < extras && !ramps; ++e)
            ramps = next.extraValues[e] != control.extraValues[e];
        control.table1 = next.table1;
        control.table2 = next.table2;
        control.numExtraValues = next.numExtraValues;
        if (!isNumber(newShape))
            KT_ZarnOscDiagnostics::report(KT_ZarnOscDiagnostics::kThresholdNotANumber,
                "KT_ZarnOsc: threshold not a number at control step %f", double(k));
        for (int32_t e = 0; e < extras; ++e) {
            if (next.extraValues[e] != next.extraValues[e])
                KT_ZarnOscDiagnostics::report(KT_ZarnOscDiagnostics::kCoefficientNotANumber,
                    "KT_ZarnOsc: control value %f not a number", double(e));
        }
        const VF incrementStep = (newIncrement - VF::load(control.increment)) * VF(stepFraction);
        const VF shapeStepOfRecord = (newShape - VF::load(control.shape)) * VF(stepFraction);
        float extraStep[kZarnOscMaxExtraValues];
        for (int32_t e = 0; e < extras; ++e)
            extraStep[e] = (next.extraValues[e] - control.extraValues[e]) * stepFraction;

        for (int32_t i = 0; i < spc; ++i, ++sample) {
            ++voice.sampleCounter;
            (VF::load(voice.pitchBase) + pitchStep).store(voice.pitchBase);
            (VF::load(voice.shapeBase) + shapeStep).store(voice.shapeBase);
            (VF::load(voice.level) + levelStep).store(voice.level);
            voice.fmAmount = voice.fmAmount + fmStep;
            if (ramps) {
                (VF::load(control.increment) + incrementStep).store(control.increment);
                (VF::load(control.shape) + shapeStepOfRecord).store(control.shape);
                for (int32_t e = 0; e < extras; ++e)
                    control.extraValues[e] = control.extraValues[e] + extraStep[e];
            }
            KT_AnalogOscSample core { voice, params, control, renderNoise[2 * sample], 0.0f, 0.0f };
            Model::renderSample(core);
            const float x = core.mix;
            const float y = (x - voice.dcBlockerInput) + pole * voice.dcBlockerOutput;
            voice.dcBlockerInput = x;
            voice.dcBlockerOutput = y;
            if (checkOutput) {
                if (y != y)
                    KT_ZarnOscDiagnostics::report(KT_ZarnOscDiagnostics::kOutputNotANumber,
                        "KT_ZarnOsc: output not a number at sample %f",
                        double(voice.sampleCounter));
                else if (std::fabs(y) > 10.0f)
                    KT_ZarnOscDiagnostics::report(KT_ZarnOscDiagnostics::kOutputTooLarge,
                        "KT_ZarnOsc: output %f above 10", double(y));
            }
            if constexpr (os == 1) {
                rowLeft[sample] = y;
                rowRight[sample] = core.second;
            } else {
                oversampled[2 * sample] = y;
                oversampled[2 * sample + 1] = core.second;
            }
        }
        if (ramps) {
            // The step ends exactly on the new record (no rounding drift between steps).
            newIncrement.store(control.increment);
            newShape.store(control.shape);
            std::memcpy(control.extraValues, next.extraValues, sizeof(float) * size_t(extras));
        }
    }
    if constexpr (os > 1)
        KT_AnalogOscResampler<os>::downsample(rowLeft, rowRight, oversampled, frames, voice);
    // The ramps end exactly on their targets, whatever the rounding of the steps.
    pitchTarget.store(voice.pitchBase);
    shapeTarget.store(voice.shapeBase);
    levelTarget.store(voice.level);
    voice.fmAmount = fmTarget;
    lastPitch.store(control.pitch);
}
