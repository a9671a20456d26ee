// The chorus renders: Classic, Dramatic and Ensemble, one template over the three types.

#include "Projects/Zarn/Effects/Zarn_Chorus.h"
#include "Projects/Zarn/Effects/Zarn_EffectMath.h"

#include <cmath>
#include <cstring>

using namespace Zarn_EffectMath;

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
/** Oversampled samples per 16-frame sub-block. */
constexpr int32_t kSubBlockSamples = 64;

/** Tap targets of one sub-block in milliseconds, left and right per tap. */
template <int32_t Type> struct TapTargets;

template <> struct TapTargets<Zarn_Chorus::kClassic> {
    static constexpr int32_t kTaps = 2;
    static void compute(const float* phase, float depth, float* ms)
    {
        const float p = phase[0];
        const float tl = triangle(p - 0.25f);
        const float tr = triangle(p + 0.25f);
        ms[0] = 1.7f + tl * (0.1f + 0.9f * tl) * 0.08f * depth;
        ms[1] = 1.7f + tr * (0.1f + 0.9f * tr) * 0.08f * depth;
    }
};

template <> struct TapTargets<Zarn_Chorus::kDramatic> {
    static constexpr int32_t kTaps = 2;
    static void compute(const float* phase, float depth, float* ms)
    {
        const float p = phase[0];
        const float sl = std::sin(kTwoPi * (p - 0.125f));
        const float sr = std::sin(kTwoPi * (p + 0.125f));
        ms[0] = 5.f + (0.5f + 0.5f * sl) * 0.15f * depth;
        ms[1] = 5.f + (0.5f + 0.5f * sr) * 0.15f * depth;
    }
};

template <> struct TapTargets<Zarn_Chorus::kEnsemble> {
    static constexpr int32_t kTaps = 6;
    static void compute(const float* phase, float depth, float* ms)
    {
        const float d = depth * 0.01f;
        for (int32_t k = 0; k < 3; ++k) {
            const float tl = triangle(phase[k] - 0.25f);
            const float tr = triangle(phase[k] + 0.25f);
            if (k < 2) {
                ms[2 * k] = tl * 6.f * d + d;
                ms[2 * k + 1] = tr * 6.f * d + d;
            } else {
                ms[2 * k] = tl * 2.f * d + 7.f * d;
                ms[2 * k + 1] = tr * 2.f * d + 7.f * d;
            }
        }
    }
};

/** Advances the LFO phases of one sub-block. */
template <int32_t Type> void advanceLfo(float* phase, float step)
{
    advancePhase(phase[0], step);
    if constexpr (Type == Zarn_Chorus::kEnsemble) {
        advancePhase(phase[1], 5.1f * step);
        advancePhase(phase[2], 3.33f * step);
    }
}

} // namespace

float Zarn_Chorus::lfoRate(float rate)
{
    return lfoRateCurve(rate * 0.005f + 0.5f);
}

void Zarn_Chorus::performClear()
{
    for (KT_SampleDelay* l : { line(0), line(1) }) {
        if (l != nullptr)
            l->clear();
    }
    mState.up[0].clear();
    mState.up[1].clear();
    mState.down[0].clear();
    mState.down[1].clear();
}

template <int32_t Type>
void Zarn_Chorus::render(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    KT_StereoRows rows;
    if (!KT_getStereoRows(*firstSubBlock, *numSubBlocks, frame, io, rows)
        || frame->module == nullptr)
        return;
    auto* self = static_cast<Zarn_Chorus*>(frame->module);
    const auto* block = static_cast<const Block*>(frame->myParams);
    KT_SampleDelay* lineL = self->line(0);
    KT_SampleDelay* lineR = self->line(1);
    if (block == nullptr || lineL == nullptr || lineR == nullptr || !(io->mSampleRate > 0.f)) {
        // Not set up: the slot stays audible rather than reading missing lines.
        KT_passThrough(rows);
        return;
    }
    State& s = self->mState;
    const int32_t n = *numSubBlocks;
    const int32_t pairs = kSubBlockSamples * n;
    const float sampleRate = io->mSampleRate;

    // Taken once: the filter's reset and the clear below see the same request.
    const bool clear = self->mClearRequest.exchange(false, std::memory_order_acq_rel);
    if constexpr (Type != kEnsemble) {
        const float pitch = Type == kClassic ? 122.f : 140.f;
        s.wetFilter.setLowPass(pitch, 0.71f, *io, clear, 1.f / float(pairs));
    }
    if (clear)
        self->performClear();

    const float r = lfoRate(block->rate);
    const float step = Type == kEnsemble ? r * 4.f / sampleRate : r * 4.f * float(n) / sampleRate;
    const float toSamples = 4.f * sampleRate / 1000.f;
    const float depth = block->depth;
    const float wet = block->wet * 0.01f;

    KT_Polyphase::upsample4x(
        s.buffer, rows.inLeft, rows.inRight, rows.frames, &s.up[0], &s.up[1], false);

    constexpr int32_t kTaps = TapTargets<Type>::kTaps;
    for (int32_t sub = 0; sub < n; ++sub) {
        advanceLfo<Type>(s.phase, step);
        float target[kTaps];
        TapTargets<Type>::compute(s.phase, depth, target);
        float delta[kTaps];
        for (int32_t k = 0; k < kTaps; ++k) {
            // Every tap stays inside its line, at any sample rate.
            const float d = clampDelay(target[k] * toSamples, kMaxTapDelay);
            delta[k] = (d - s.tapDelay[k]) / float(kSubBlockSamples);
        }
        float* pair = s.buffer + 2 * kSubBlockSamples * sub;
        for (int32_t i = 0; i < kSubBlockSamples; ++i, pair += 2) {
            const float dryL = pair[0];
            const float dryR = pair[1];
            lineL->write(dryL);
            lineR->write(dryR);
            float wetL = 0.f;
            float wetR = 0.f;
            for (int32_t k = 0; k < kTaps; k += 2) {
                s.tapDelay[k] = clampDelay(s.tapDelay[k] + delta[k], kMaxTapDelay);
                s.tapDelay[k + 1] = clampDelay(s.tapDelay[k + 1] + delta[k + 1], kMaxTapDelay);
                wetL += lineL->readF(s.tapDelay[k]);
                wetR += lineR->readF(s.tapDelay[k + 1]);
            }
            if constexpr (Type == kEnsemble) {
                pair[0] = wetL * 0.7f * wet + dryL * (1.f - 0.4f * wet);
                pair[1] = wetR * 0.7f * wet + dryR * (1.f - 0.4f * wet);
            } else {
                stereoTick(s.wetFilter, wetL, wetR);
                const float gain = Type == kClassic ? 1.007f : 0.707f;
                pair[0] = wetL * wet * gain + dryL * 0.707f;
                pair[1] = wetR * wet * gain + dryR * 0.707f;
            }
            s.lastWet[0] = wetL;
            s.lastWet[1] = wetR;
        }
    }

    // A non-finite input would stay in the lines and resamplers; the next call starts from
    // silence instead.
    float sum = 0.f;
    for (int32_t i = 0; i < 2 * pairs; ++i)
        sum += s.buffer[i];
    if (!std::isfinite(sum + s.wetFilter.state[0] + s.wetFilter.state[2]))
        self->mClearRequest.store(true, std::memory_order_release);

    KT_Polyphase::downsample4x(
        rows.outLeft, rows.outRight, s.buffer, rows.frames, &s.down[0], &s.down[1], false);
}

void Zarn_Chorus::renderClassic(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    render<kClassic>(firstSubBlock, numSubBlocks, frame, io);
}

void Zarn_Chorus::renderDramatic(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    render<kDramatic>(firstSubBlock, numSubBlocks, frame, io);
}

void Zarn_Chorus::renderEnsemble(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    render<kEnsemble>(firstSubBlock, numSubBlocks, frame, io);
}
