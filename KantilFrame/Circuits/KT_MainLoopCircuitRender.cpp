// The main loop circuit's render callbacks: controller smoothing, then the circuit's run.
// Nothing here allocates, locks or throws.

#include "KantilFrame/Circuits/KT_MainLoopCircuit.h"

#include "KantilFrame/Objects/KT_RenderIO.h"

#include <cmath>

namespace {

/** A call covers sub-blocks first .. first + count - 1 of a 4-sub-block pass. */
bool isValidCall(int32_t first, int32_t count)
{
    return first >= 0 && count >= 1 && first + count <= 4;
}

/** Seconds per frame; a record without a usable rate counts as 44.1 kHz. */
float sampleTime(const KT_RenderIO* io)
{
    const float rate = io->mSampleRate;
    if (rate > 0.f && std::isfinite(rate))
        return 1.f / rate;
    return 1.f / 44100.f;
}

/**
 * The smooth curve's slope per 4-frame step for the distance t - c: steep for large moves, gentle
 * for small ones. Non-finite where the curve's denominator vanishes (a distance of 1.05).
 */
float smoothSlope(float target, float current, float dt)
{
    const float a = (1.05f - std::fabs(target - current)) * 0.5f;
    return 12.f * (target - current) * dt / (a * a);
}

/** Whether moving from current by steps x slope goes beyond target. */
bool wouldPass(float current, float slope, int32_t steps, float target)
{
    const float next = current + float(steps) * slope;
    return slope > 0.f ? next > target : next < target;
}

/** A controller whose state went non-finite starts again from a clean one. */
void keepFinite(float& target, float& current, float& slope)
{
    if (!std::isfinite(target))
        target = std::isfinite(current) ? current : 0.f;
    if (!std::isfinite(current))
        current = target;
    if (!std::isfinite(slope))
        slope = 0.f;
}

/**
 * One controller for one call by the smoothing mode; row (may be null) gets the 4 x count values
 * from element 4 x first.
 */
void smoothController(
    float& t, float& c, float& s, int32_t mode, int32_t first, int32_t count, float dt, float* row)
{
    keepFinite(t, c, s);
    const int32_t steps = 4 * count;
    if (t == c || std::fabs(t - c) < KT_MainLoopCircuit::kLandingDistance) {
        c = t;
        s = 0.f;
    } else if (mode == 2) {
        const float a = smoothSlope(t, c, dt);
        if (!std::isfinite(a)) {
            // An unbounded slope arrives at once, as a very steep one does.
            c = t;
            s = 0.f;
        } else {
            if (std::fabs(a) > std::fabs(s))
                s = a;
            if (wouldPass(c, s, steps, t)) {
                c = t;
                s = 0.f;
            }
        }
    } else if (mode == 1) {
        s = 0.3f * (t - c) / float(steps);
    } else {
        s = (t - c) / float(steps);
    }

    float* out = row != nullptr ? row + 4 * first : nullptr;
    if (s != 0.f) {
        for (int32_t q = 0; q < steps; ++q) {
            c += s;
            if (out != nullptr)
                out[q] = c;
        }
        if (std::fabs(t - c) < KT_MainLoopCircuit::kLandingDistance) {
            c = t;
            s = 0.f;
        }
    } else if (out != nullptr) {
        for (int32_t q = 0; q < steps; ++q)
            out[q] = c;
    }
}

/** One controller for one call with a slope fixed when the move starts. */
void fixedSlopeController(
    float& t, float& c, float& s, int32_t first, int32_t count, float dt, float* row)
{
    keepFinite(t, c, s);
    if (t == c)
        return;
    if (s == 0.f)
        s = smoothSlope(t, c, dt);
    // An unbounded slope arrives at once, as a very steep one does.
    if (!std::isfinite(s) || wouldPass(c, s, 4 * count, t)) {
        s = 0.f;
        c = t;
    }
    for (int32_t k = first; k < first + count; ++k) {
        if (row != nullptr) {
            for (int32_t q = 0; q < 4; ++q)
                row[4 * k + q] = c + float(q + 1) * s;
        }
        c += 4.f * s;
    }
}

void mainLoopCallback(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    static_cast<KT_MainLoopCircuit*>(frame->module)
        ->process(firstSubBlock, numSubBlocks, frame, io);
}

void fixedSlopeCallback(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    static_cast<KT_MainLoopCircuit*>(frame->module)
        ->processFixedSlope(firstSubBlock, numSubBlocks, frame, io);
}

} // namespace

KT_ProcessCallback KT_MainLoopCircuit::getProcessCallback(KT_RenderIO* context)
{
    return mUseSmoothingModes != 0 ? &mainLoopCallback : &fixedSlopeCallback;
}

int32_t KT_MainLoopCircuit::controllerRow(const KT_RenderIO* io, int32_t k) const
{
    const int32_t row = mFirstModBuffer + k;
    if (io->mModRows == nullptr || row < 0 || row >= io->mNumModBuffers || row >= 64)
        return -1;
    return row;
}

void KT_MainLoopCircuit::process(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    const int32_t first = *firstSubBlock;
    const int32_t count = *numSubBlocks;
    if (io == nullptr || !isValidCall(first, count))
        return;
    if (auto* circuitState = static_cast<KT_CircuitVoiceState*>(frame->myData)) {
        circuitState->numSubBlocks = count;
        circuitState->firstSubBlock = first;
    }
    if (KT_ControllerState* state = controllersOf(frame->myData)) {
        const float dt = sampleTime(io);
        const int32_t mode = io->mControllerSmoothing;
        for (int32_t k = 0; k < kNumControllers; ++k) {
            const int32_t row = controllerRow(io, k);
            float* values = row >= 0 ? io->mModRows + 16 * row : nullptr;
            smoothController(state->target[k], state->current[k], state->slope[k], mode, first,
                count, dt, values);
            if (row >= 0)
                io->mModSourceValues[row] = state->current[k];
        }
    }
    applySlotModulations(first, count, io);
    runChildren(first, count, frame, io);
    restoreSlotModulations(io);
}

void KT_MainLoopCircuit::processFixedSlope(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    const int32_t first = *firstSubBlock;
    const int32_t count = *numSubBlocks;
    if (io == nullptr || !isValidCall(first, count))
        return;
    traceProcess("in", frame, io);
    if (KT_ControllerState* state = controllersOf(frame->myData)) {
        const float dt = sampleTime(io);
        for (int32_t k = 0; k < kNumControllers; ++k) {
            const int32_t row = controllerRow(io, k);
            fixedSlopeController(state->target[k], state->current[k], state->slope[k], first, count,
                dt, row >= 0 ? io->mModRows + 16 * row : nullptr);
        }
    }
    applySlotModulations(first, count, io);
    runChildren(first, count, frame, io);
    restoreSlotModulations(io);
    traceProcess("out", frame, io);
}
