// The phaser renders: Stoned (saturating allpass chain) and Flanged (two-tap flanger), with the
// LFO, the silence bypass and the clear they share.

#include "Projects/Zarn/Effects/Zarn_EffectMath.h"
#include "Projects/Zarn/Effects/Zarn_Phaser.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Zarn_EffectMath;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kSilence = 1e-7f;
/** Oversampled samples per control step of the Stoned sweep (4 frames). */
constexpr int32_t kStonedStep = 16;
/** Oversampled samples per 16-frame sub-block. */
constexpr int32_t kSubBlockSamples = 64;

/** The stage saturator: sign(d) z (1 + z (-0.24 + z (0.18 - 0.16 z))), z = min(|d|, 1.2471). */
inline float saturate(float d)
{
    const float z = std::min(std::fabs(d), 1.2471f);
    const float y = z * (1.f + z * (-0.24f + z * (0.18f - 0.16f * z)));
    return d < 0.f ? -y : y;
}

/** Stage coefficient for a note at four times the sample rate. */
inline float stageCoefficient(float note, float sampleRate)
{
    const double hz = 110.0 * std::exp2((double(note) - 69.0) / 12.0);
    return float(1.0 - std::exp(-2.0 * kPi * hz / (4.0 * double(sampleRate))));
}

inline float clampUnit(float x)
{
    return std::max(-1.f, std::min(1.f, x));
}

} // namespace

float Zarn_Phaser::triangle(float phase)
{
    return Zarn_EffectMath::triangle(phase);
}

double Zarn_Phaser::lfoRate(const Block& block, const KT_RenderIO& io)
{
    if (block.sync != 0) {
        const double quarters = std::max(0.125, double(block.rate));
        return io.mTempo / (60.0 * quarters);
    }
    return double(lfoRateCurve(block.rate * 0.01f));
}

void Zarn_Phaser::stonedRange(const Block& block, double rate, float& from, float& to)
{
    const float c = (block.center * 0.02f - 1.f) * 30.f;
    const float g = clampUnit(block.feedback * 0.01f);
    const float low = std::min(1.f, float(0.2 * rate)) * 20.f + 50.f - 12.f * g + c;
    const float high = 15.f * g + 115.f + c;
    const float mid = (low + high) * 0.5f;
    const float d = block.depth * 0.01f;
    from = mid + (low - mid) * d;
    to = mid + (high - mid) * d;
}

void Zarn_Phaser::resynchronise(const Block& block, const KT_RenderIO& io)
{
    if (block.sync == 0)
        return;
    const double quarters = std::max(0.125, double(block.rate));
    const double cycles = io.mQuarter / quarters;
    double fraction = cycles - std::floor(cycles);
    if (!(fraction >= 0.0 && fraction < 1.0))
        fraction = 0.0;
    mState.lfoPhase = float(fraction);
}

bool Zarn_Phaser::passSilence(int32_t first, int32_t count, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    if (mState.silentCalls < kSilentCalls)
        return false;
    KT_StereoRows rows;
    KT_getStereoRows(first, count, frame, io, rows);
    // Magnitudes, not signed values: a signal whose samples cancel is not silence.
    float sum = 0.f;
    for (int32_t i = 0; i < rows.frames; ++i)
        sum += std::fabs(rows.inLeft[i]) + std::fabs(rows.inRight[i]);
    if (sum < kSilence) {
        KT_passThrough(rows);
        return true;
    }
    resynchronise(*static_cast<const Block*>(frame->myParams), *io);
    return false;
}

void Zarn_Phaser::countSilence(int32_t pairs)
{
    float sum = 0.f;
    for (int32_t i = 0; i < 2 * pairs; ++i)
        sum += std::fabs(mState.buffer[i]);
    // A non-finite input would stay in the stages or lines; the next call starts from silence.
    if (!std::isfinite(sum))
        mClearRequest.store(true, std::memory_order_release);
    if (sum < kSilence) {
        if (mState.silentCalls < (1 << 30))
            ++mState.silentCalls;
    } else {
        mState.silentCalls = 0;
    }
}

void Zarn_Phaser::performClear(bool flanged, const Block& block, const KT_RenderIO& io)
{
    if (flanged) {
        for (int32_t ch = 0; ch < 2; ++ch) {
            if (KT_SampleDelay* l = line(ch))
                l->clear();
        }
    } else {
        std::memset(mState.stages, 0, sizeof(mState.stages));
        mState.feedback[0] = mState.feedback[1] = 0.f;
        mState.hpInput[0] = mState.hpInput[1] = 0.f;
        mState.hpOutput[0] = mState.hpOutput[1] = 0.f;
    }
    mState.up[0].clear();
    mState.up[1].clear();
    mState.down[0].clear();
    mState.down[1].clear();
    resynchronise(block, io);
}

void Zarn_Phaser::renderStoned(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    KT_StereoRows rows;
    if (!KT_getStereoRows(*firstSubBlock, *numSubBlocks, frame, io, rows)
        || frame->module == nullptr || frame->myParams == nullptr || !(io->mSampleRate > 0.f))
        return;
    auto* self = static_cast<Zarn_Phaser*>(frame->module);
    const Block& block = *static_cast<const Block*>(frame->myParams);
    if (self->passSilence(*firstSubBlock, *numSubBlocks, frame, io))
        return;
    State& s = self->mState;
    if (self->mClearRequest.exchange(false, std::memory_order_acq_rel))
        self->performClear(false, block, *io);

    const float sampleRate = io->mSampleRate;
    const int32_t pairs = kSubBlockSamples * *numSubBlocks;
    const double rate = lfoRate(block, *io);
    float from = 0.f;
    float to = 0.f;
    stonedRange(block, rate, from, to);
    const float g = clampUnit(block.feedback * 0.01f);
    const float c = clampUnit(block.wet * 0.01f) * 0.5f;
    const float spread = block.stereo * 0.01f;
    const float offset = block.phase * 0.01f;
    // The LFO runs at r cycles per second: r x 4 / fs per 4-frame step.
    const float step = float(rate * 4.0 / double(sampleRate));
    // One-pole bilinear high-pass at 13.75 Hz for the oversampled rate.
    const double b = 8.0 * double(sampleRate);
    const double a = 2.0 * kPi * 13.75;
    const float k0 = float(b / (b + a));
    const float k1 = float((b - a) / (b + a));

    KT_Polyphase::upsample4x(
        s.buffer, rows.inLeft, rows.inRight, rows.frames, &s.up[0], &s.up[1], false);

    for (int32_t base = 0; base < pairs; base += kStonedStep) {
        advancePhase(s.lfoPhase, step);
        const float positions[2] = { Zarn_EffectMath::triangle(s.lfoPhase - spread + offset),
            Zarn_EffectMath::triangle(s.lfoPhase + spread + offset) };
        for (int32_t ch = 0; ch < 2; ++ch) {
            const float note = std::min(155.f, from + positions[ch] * (to - from));
            s.coefficient[ch] = stageCoefficient(note, sampleRate);
        }
        for (int32_t i = base; i < base + kStonedStep; ++i) {
            for (int32_t ch = 0; ch < 2; ++ch) {
                float& sample = s.buffer[2 * i + ch];
                const float in = 0.125f * sample;
                const float x = (in - s.hpInput[ch]) * k0 + s.hpOutput[ch] * k1;
                s.hpInput[ch] = in;
                s.hpOutput[ch] = x;
                const float k = s.coefficient[ch];
                float v = x + 0.9f * g * s.feedback[ch];
                for (Stage& stage : s.stages[ch]) {
                    const float d = -(v + stage.previousInput + stage.state);
                    stage.state = stage.state + k * saturate(d);
                    stage.previousInput = v;
                    v = v + stage.state;
                }
                s.feedback[ch] = v;
                sample = 8.f * (c * v + (1.f - c) * x);
            }
        }
    }

    self->countSilence(pairs);
    KT_Polyphase::downsample4x(
        rows.outLeft, rows.outRight, s.buffer, rows.frames, &s.down[0], &s.down[1], false);
}

void Zarn_Phaser::renderFlanged(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    KT_StereoRows rows;
    if (!KT_getStereoRows(*firstSubBlock, *numSubBlocks, frame, io, rows)
        || frame->module == nullptr || frame->myParams == nullptr || !(io->mSampleRate > 0.f))
        return;
    auto* self = static_cast<Zarn_Phaser*>(frame->module);
    const Block& block = *static_cast<const Block*>(frame->myParams);
    KT_SampleDelay* lines[2] = { self->line(0), self->line(1) };
    if (lines[0] == nullptr || lines[1] == nullptr) {
        KT_passThrough(rows);
        return;
    }
    if (self->passSilence(*firstSubBlock, *numSubBlocks, frame, io))
        return;
    State& s = self->mState;
    const int32_t n = *numSubBlocks;
    const int32_t pairs = kSubBlockSamples * n;
    const bool clear = self->mClearRequest.exchange(false, std::memory_order_acq_rel);
    s.wetFilter.setLowPass(122.f, 0.71f, *io, clear, 1.f / float(pairs));
    if (clear)
        self->performClear(true, block, *io);

    const float sampleRate = io->mSampleRate;
    const double rate = lfoRate(block, *io);
    const float depth = block.depth * 0.01f;
    const float m = (block.center * 0.02f - 1.f) * 0.5f;
    const float spread = block.stereo * 0.0025f;
    const float offset = block.phase * 0.01f;
    const float fb = std::max(-0.68f, std::min(1.f, block.feedback * 0.01f));
    const float w = clampUnit(block.wet * 0.01f);
    const float a = 1.f - 0.84f * std::min(1.f, float(0.2 * rate));
    const float bigA = a - m;
    const float p = a * depth + bigA;
    const float q = a * (1.f - depth) - m;
    const float perMs = 4.f * sampleRate / 1000.f;
    const float feedbackOffset = a * perMs;
    const float step = float(rate * 16.0 / double(sampleRate));
    const float wetGain = 0.707f * w;
    const double dryGain = 1.0 - 0.293 * double(w);

    KT_Polyphase::upsample4x(
        s.buffer, rows.inLeft, rows.inRight, rows.frames, &s.up[0], &s.up[1], false);

    for (int32_t sub = 0; sub < n; ++sub) {
        advancePhase(s.lfoPhase, step);
        const float lfo[2] = { Zarn_EffectMath::triangle(s.lfoPhase - spread + offset),
            Zarn_EffectMath::triangle(s.lfoPhase + spread + offset) };
        for (int32_t ch = 0; ch < 2; ++ch) {
            const float e = lfo[ch];
            const float delay = (e * (0.1f + 0.9f * e) * p * depth + q) * perMs;
            // Both taps stay inside the line, at any sample rate.
            s.tapDelay[2 * ch] = clampDelay(delay + feedbackOffset, kMaxTapDelay);
            s.tapDelay[2 * ch + 1] = clampDelay(delay, kMaxTapDelay);
        }
        float* pair = s.buffer + 2 * kSubBlockSamples * sub;
        for (int32_t i = 0; i < kSubBlockSamples; ++i, pair += 2) {
            float tapL = lines[0]->readF(s.tapDelay[0]);
            float tapR = lines[1]->readF(s.tapDelay[2]);
            stereoTick(s.wetFilter, tapL, tapR);
            const float filtered[2] = { tapL, tapR };
            for (int32_t ch = 0; ch < 2; ++ch) {
                const float dry = pair[ch];
                lines[ch]->write(dry - 2.5f * fb * std::tanh(0.38f * filtered[ch]));
                const float tap = lines[ch]->readF(s.tapDelay[2 * ch + 1]);
                pair[ch] = float(double(wetGain * tap) + dryGain * double(dry));
            }
        }
    }

    self->countSilence(pairs);
    KT_Polyphase::downsample4x(
        rows.outLeft, rows.outRight, s.buffer, rows.frames, &s.down[0], &s.down[1], false);
}
