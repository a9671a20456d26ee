// The LFO's render: phase increment, song sync, bar restart, waveforms, delay fade and depth,
// and the cycle messages. Nothing here allocates, locks or throws.

#include "KantilFrame/Modules/KT_LfoRender.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Math/KT_Random.h"
#include "KantilFrame/Math/KT_Sine.h"
#include "KantilFrame/Modules/KT_Lfo.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <xmmintrin.h>

namespace {

using Block = KT_Lfo::Block;
using VoiceState = KT_Lfo::VoiceState;

constexpr double kTwoPi = 6.283185307179586;

/** Everything one call works with. */
struct Call {
    KT_Lfo* lfo;
    const Block* block;
    VoiceState* state;
    KT_RenderIO* io;
    float* rows; ///< first output row
    int32_t first;
    int32_t count;
    int32_t steps; ///< 4 x count
    bool single;
    int32_t messageArgument;
    double sampleTime;
    double sampleRate;
};

float drawBipolar()
{
    return 2.f * KT_RandomSequence::drawSharedUnit() - 1.f;
}

/** Value of row `row` at the end of the call; 0 for a row the record lacks or a non-finite one. */
float rowEnd(const Call& c, int32_t row)
{
    const KT_RenderIO* io = c.io;
    if (io->mModRows == nullptr || row < 0 || row >= io->mNumModBuffers || row >= 64)
        return 0.f;
    const float v = io->mModRows[16 * row + 4 * (c.first + c.count) - 1];
    return std::isfinite(v) ? v : 0.f;
}

/** 2^fm: the integer part exactly, the fraction by the cubic of the fast exponential. */
double pow2Cubic(double fm)
{
    fm = std::clamp(fm, -40.0, 40.0);
    const double whole = std::floor(fm);
    const float x = float(fm - whole);
    const float p = ((0.079440236f * x + 0.22449434f) * x + 0.69606566f) * x + 1.f;
    return std::ldexp(double(p), int(whole));
}

bool prepare(int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io,
    int32_t outputs, Call& c)
{
    if (firstSubBlock == nullptr || numSubBlocks == nullptr || frame == nullptr || io == nullptr)
        return false;
    c.first = *firstSubBlock;
    c.count = *numSubBlocks;
    if (c.first < 0 || c.count < 1 || c.first + c.count > 4)
        return false;
    c.lfo = static_cast<KT_Lfo*>(frame->module);
    c.block = static_cast<const Block*>(frame->myParams);
    c.state = static_cast<VoiceState*>(frame->myData);
    c.io = io;
    if (c.lfo == nullptr || c.block == nullptr || c.state == nullptr || io->mModRows == nullptr)
        return false;
    const int32_t row = c.block->modBuffer;
    if (row < 0 || row + outputs > io->mNumModBuffers)
        return false;
    c.rows = io->mModRows + 16 * row;
    c.steps = 4 * c.count;
    c.single = c.block->extended != 0 && c.block->restart == KT_Lfo::kRestartSingle;
    if (c.single) {
        if (VoiceState* shared = c.lfo->voiceState(0))
            c.state = shared;
    }
    c.messageArgument = (c.block->extended != 0 && !c.single) ? int32_t(frame->voiceIndex) : -1;
    c.sampleTime = double(io->mSampleTime);
    c.sampleRate = double(io->mSampleRate);
    if (!(c.sampleTime > 0.0) || !std::isfinite(c.sampleTime) || !(c.sampleRate > 0.0)
        || !std::isfinite(c.sampleRate))
        return false;
    return true;
}

/** The pass a "single" call belongs to, as `KT_Lfo::mPassClaimed` counts them. */
uint64_t passOf(const Call& c)
{
    return c.io->mSubBlockCounter + 1;
}

/**
 * True when another call computes or computed this pass ("single" mode): this one waited until
 * that call's result was published and may copy it from the shared state. False for the one call
 * that claims the pass (and for every call of the other modes): it computes and then publishes
 * (`stampPass`). The voices of a pass may run on several threads at once; the claimer's work is
 * short and takes no lock, so the wait spins.
 */
bool alreadyComputed(const Call& c)
{
    if (!c.single)
        return false;
    const uint64_t pass = passOf(c);
    uint64_t claimed = c.lfo->mPassClaimed.load(std::memory_order_relaxed);
    while (claimed != pass) {
        if (c.lfo->mPassClaimed.compare_exchange_weak(
                claimed, pass, std::memory_order_acq_rel, std::memory_order_relaxed))
            return false;
    }
    for (int32_t spins = 1; c.lfo->mPassDone.load(std::memory_order_acquire) != pass; ++spins) {
        _mm_pause();
        if ((spins & 63) == 0)
            std::this_thread::yield();
    }
    return true;
}

/** Publishes the claimed pass's result (the shared cache and meter) to the pass's other calls. */
void stampPass(const Call& c)
{
    if (c.single)
        c.lfo->mPassDone.store(passOf(c), std::memory_order_release);
}

void setMeter(const Call& c, float v)
{
    std::atomic_ref<float>(c.lfo->mLastValue).store(v, std::memory_order_relaxed);
}

/** Bar restart of the basic sets: every Restart-th bar crossing sets the phase to 0. */
void barRestart(const Call& c)
{
    const int32_t bars = c.block->restart;
    if (c.block->extended != 0 || bars <= 0 || c.io->mBarCrossed == 0)
        return;
    VoiceState& s = *c.state;
    if (++s.barCounter >= bars) {
        s.barCounter = 0;
        s.phase = 0.0;
    }
}

/** Phase increment per 4 frames, in [0, 0.1]. */
double increment(const Call& c)
{
    const Block& b = *c.block;
    const double fm = double(rowEnd(c, b.freqModSrc1)) * double(b.freqModDpt) + double(b.rate);
    const double f = pow2Cubic(std::isfinite(fm) ? fm : 0.0);
    double base = KT_Lfo::syncRate(b.sync);
    if (b.sync >= 0)
        base *= c.io->mTempo / 60.0;
    const double inc = base * 4.0 * c.sampleTime * f;
    if (!(inc > 0.0))
        return 0.0;
    return std::min(inc, 0.1);
}

/** A pending song sync sets the phase from the song position; true near a cycle start. */
bool songSync(const Call& c, double inc)
{
    VoiceState& s = *c.state;
    if (s.syncPending == 0)
        return false;
    s.syncPending = 0;
    const double tempo = c.io->mTempo;
    if (!(tempo > 0.0) || !(inc > 0.0))
        return false;
    const double cycles = inc * c.io->mQuarter / (c.sampleTime * 4.0 * tempo / 60.0);
    if (!std::isfinite(cycles))
        return false;
    s.phase = cycles - std::floor(cycles);
    if (!(s.phase >= 0.0 && s.phase < 1.0))
        s.phase = 0.0;
    return s.phase < 16.0 * inc;
}

/** Sub-blocks to wait after a trigger before the fade starts. */
int32_t delayWait(const Call& c)
{
    const double w
        = double(c.block->delayOffset) * c.sampleRate * double(c.block->delay) * 0.01 / 16.0;
    if (!(w > 0.0))
        return 0;
    return w >= 2.0e9 ? 2000000000 : int32_t(w);
}

/**
 * The delay fade N of one call. The rise per step is 16 / ((4 P' + T) sample rate) whatever the
 * call's length, so the fade takes (4 P' + T) / 4 seconds however the render is split; it is the
 * same for every step of a call, so it is formed once.
 */
struct Fade {
    int32_t wait; ///< sub-blocks to wait after a trigger before the fade starts
    bool immediate; ///< no finite rise: the fade jumps to 1
    double rise; ///< 16 / ((4 P' + T) sample rate)

    Fade(const Call& c, int32_t waitSubBlocks, bool cubic)
        : wait(waitSubBlocks)
    {
        const double p = double(c.block->delayScale) * double(c.block->delay) * 0.01;
        const double shaped = cubic ? p * p * p : p;
        const double denominator = (4.0 * shaped + c.sampleTime) * c.sampleRate;
        immediate = !(denominator > 0.0) || !std::isfinite(denominator);
        rise = immediate ? 0.0 : 16.0 / denominator;
    }

    /** One step of the fade; true when it reached 1 in this step. */
    bool step(const Call& c) const
    {
        VoiceState& s = *c.state;
        if (s.fade >= 1.f)
            return false;
        if (s.subBlocksSinceTrigger < wait) {
            s.fade = 0.f;
            s.delayLogged = 0;
            return false;
        }
        if (immediate)
            s.fade = 1.f;
        else
            s.fade = float(std::min(1.0, double(s.fade) + rise));
        return s.fade >= 1.f;
    }
};

float curveFactor(const Call& c)
{
    const float n = c.state->fade;
    switch (c.block->delayCurve) {
    case 0:
        return n;
    case 1:
        return n * n;
    default:
        return 1.f;
    }
}

/** (1 - d1 + d1 s1) x (1 - d2 + d2 s2) from the end-of-call source values. */
float depthFactor(const Call& c)
{
    const Block& b = *c.block;
    const float d1 = b.depthModDpt1 * 0.01f;
    const float d2 = b.depthModDpt2 * 0.01f;
    const float f
        = (1.f - d1 + d1 * rowEnd(c, b.depthModSrc1)) * (1.f - d2 + d2 * rowEnd(c, b.depthModSrc2));
    return std::isfinite(f) ? f : 0.f;
}

double phaseOffset(const Call& c)
{
    const double offset = double(c.block->phase) * 0.01;
    return std::isfinite(offset) ? std::clamp(offset, 0.0, 1.0) : 0.0;
}

double withOffset(double phase, double offset)
{
    double p = phase + offset;
    if (p > 1.0)
        p -= 1.0;
    return p;
}

/** One waveform value at p; the random waveforms draw when the half changes. */
float waveform(int32_t shape, double p, bool half, VoiceState& s)
{
    const bool halfChanged = int32_t(half) != s.lastHalf;
    s.lastHalf = half ? 1 : 0;
    if ((shape == KT_Lfo::kRandHold || shape == KT_Lfo::kRandGlide) && halfChanged) {
        s.previousRandom = s.currentRandom;
        s.currentRandom = drawBipolar();
    }
    const float pf = float(p);
    switch (shape) {
    case KT_Lfo::kSine:
        // The library's sine rounded to float, without its call (see KT_Sine.h).
        return float(KT_math::sinSmall(kTwoPi * p));
    case KT_Lfo::kTriangle:
        return 1.f - 4.f * std::fabs(pf - 0.5f);
    case KT_Lfo::kSawUp:
        return 2.f * pf - 1.f;
    case KT_Lfo::kSawDown:
        return 1.f - 2.f * pf;
    case KT_Lfo::kSquareHiLo:
        return p > 0.5 ? -1.f : 1.f;
    case KT_Lfo::kSquareLoHi:
        return p > 0.5 ? 1.f : -1.f;
    case KT_Lfo::kRandHold:
        return s.previousRandom;
    case KT_Lfo::kRandGlide:
        return s.previousRandom
            + (s.currentRandom - s.previousRandom) * 2.f * (pf - (half ? 0.5f : 0.f));
    default:
        return 0.f;
    }
}

float finiteOr0(float v)
{
    return std::isfinite(v) ? v : 0.f;
}

/** Messages 72 and 73 after the steps. */
void announce(const Call& c, bool cycleStart, bool halfCycle)
{
    VoiceState& s = *c.state;
    const uint32_t stamp = uint32_t(c.io->mSubBlockCounter & 0xffffffffu);
    if (cycleStart) {
        s.cycleStamp = stamp;
        c.lfo->sendMessage(0, KT_MSG_CycleStart, c.messageArgument, nullptr);
    }
    if (halfCycle) {
        s.halfStamp = stamp;
        c.lfo->sendMessage(0, KT_MSG_HalfCycle, c.messageArgument, nullptr);
    }
}

/** Common head of the step callbacks: bar restart, increment, sync, trigger bookkeeping. */
struct Head {
    double inc;
    bool syncStart;
    bool triggerStart;
    int32_t wait;
};

Head beginCall(const Call& c)
{
    Head h {};
    barRestart(c);
    h.inc = increment(c);
    h.syncStart = songSync(c, h.inc);
    VoiceState& s = *c.state;
    const int32_t restart = c.block->restart;
    h.triggerStart = s.triggered != 0 && c.block->extended != 0
        && (restart == KT_Lfo::kRestartGate || restart == KT_Lfo::kRestartSingle);
    s.triggered = 0;
    if (s.subBlocksSinceTrigger < 0x40000000)
        s.subBlocksSinceTrigger += c.count;
    h.wait = delayWait(c);
    return h;
}

/** Phase stepping of the per-step callbacks: wrap, offset, and the cycle and half marks. */
struct PhaseWalk {
    double phase;
    double offset;
    double lastP;
    bool wrapped = false;
    bool halfCrossed = false;

    PhaseWalk(double start, double startOffset)
        : phase(start)
        , offset(startOffset)
        , lastP(withOffset(start, startOffset))
    {
    }

    /** Advances one step; returns the offset phase and whether the cycle began again on it. */
    double advance(double inc, bool& cycleStart)
    {
        phase += inc;
        if (phase > 1.0)
            phase -= 1.0;
        const double p = withOffset(phase, offset);
        cycleStart = p < lastP;
        wrapped = wrapped || cycleStart;
        halfCrossed = halfCrossed || (p > 0.5 && lastP <= 0.5);
        lastP = p;
        return p;
    }

    /** Stores the phase in the voice and announces the marks of this call. */
    void finish(const Call& c, const Head& h) const
    {
        c.state->phase = phase;
        c.state->lastPhase = lastP;
        announce(c, wrapped || h.triggerStart || h.syncStart, halfCrossed);
    }
};

} // namespace

namespace KT_LfoRender {

void stepCallback(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    Call c {};
    if (!prepare(firstSubBlock, numSubBlocks, frame, io, 1, c))
        return;
    float* row = c.rows + 4 * c.first;
    VoiceState& s = *c.state;
    if (alreadyComputed(c)) {
        for (int32_t i = 0; i < c.steps; ++i)
            row[i] = s.cache[4 * c.first + i];
        return;
    }
    const Head h = beginCall(c);
    const Block& b = *c.block;
    const bool extended = b.extended != 0;
    const float depth = extended ? depthFactor(c) : 1.f;
    PhaseWalk walk(s.phase, phaseOffset(c));
    const Fade fade(c, h.wait, b.linearDelay == 0);
    float v = 0.f;
    for (int32_t step = 0; step < c.steps; ++step) {
        bool cycleStart = false;
        const double p = walk.advance(h.inc, cycleStart);
        v = waveform(b.waveform, p, p > 0.5, s);
        if (b.polarity != 0)
            v = (v + 1.f) * 0.5f;
        if (extended) {
            fade.step(c);
            v = curveFactor(c) * v * depth;
        }
        v = finiteOr0(v);
        row[step] = v;
    }
    walk.finish(c, h);
    setMeter(c, v);
    if (c.single) {
        for (int32_t i = 0; i < c.steps; ++i)
            s.cache[4 * c.first + i] = row[i];
    }
    stampPass(c);
}

void perCallCallback(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    Call c {};
    if (!prepare(firstSubBlock, numSubBlocks, frame, io, 1, c))
        return;
    float* row = c.rows + 4 * c.first;
    VoiceState& s = *c.state;
    if (alreadyComputed(c)) {
        row[c.steps - 1]
            = std::atomic_ref<float>(c.lfo->mLastValue).load(std::memory_order_relaxed);
        return;
    }
    const Head h = beginCall(c);
    const Block& b = *c.block;
    const double offset = phaseOffset(c);
    const bool extended = b.extended != 0;
    const double startP = withOffset(s.phase, offset);
    s.phase += std::min(0.1, h.inc * double(c.steps));
    if (s.phase > 1.0)
        s.phase -= 1.0;
    const double p = withOffset(s.phase, offset);
    const bool half = p > 0.5;
    float v = waveform(b.waveform, p, half, s);
    if (b.polarity != 0)
        v = (v + 1.f) * 0.5f;
    if (extended) {
        const Fade fade(c, h.wait, b.linearDelay == 0);
        bool completed = false;
        for (int32_t step = 0; step < c.steps; ++step)
            completed = fade.step(c) || completed;
        if (completed && s.delayLogged == 0) {
            s.delayLogged = 1;
            const double pp = double(b.delayScale) * double(b.delay) * 0.01;
            const double shaped = b.linearDelay != 0 ? pp : pp * pp * pp;
            KT_RTLog::post("Delay took %.2f", (4.0 * shaped + c.sampleTime) / 4.0);
        }
        v = curveFactor(c) * v * depthFactor(c);
    }
    v = finiteOr0(v);
    s.lastPhase = p;

    float k = c.lfo->mSmoothK;
    if (!(k > 0.f) || !std::isfinite(k))
        k = float(2.0 * std::sin(251.32741928100586 * c.sampleTime));
    float g = s.smoothed;
    float vel = s.velocity;
    const float from = s.lastTarget;
    for (int32_t step = 0; step < c.steps; ++step) {
        const float target = from + (v - from) * float(step + 1) / float(c.steps);
        g += k * vel;
        row[step] = g;
        vel += (target - g - vel) * k;
    }
    if (!std::isfinite(g) || !std::isfinite(vel)) {
        g = v;
        vel = 0.f;
        for (int32_t step = 0; step < c.steps; ++step)
            row[step] = v;
    }
    s.smoothed = g;
    s.velocity = vel;
    s.lastTarget = v;
    announce(c, startP > p || h.triggerStart || h.syncStart, false);
    setMeter(c, v);
    stampPass(c);
}

void threeOutputCallback(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    Call c {};
    if (!prepare(firstSubBlock, numSubBlocks, frame, io, 3, c))
        return;
    float* rows[3] = { c.rows + 4 * c.first, c.rows + 16 + 4 * c.first, c.rows + 32 + 4 * c.first };
    VoiceState& s = *c.state;
    float* caches[3] = { s.cache, s.cache1, s.cache2 };
    if (alreadyComputed(c)) {
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t i = 0; i < c.steps; ++i)
                rows[r][i] = caches[r][4 * c.first + i];
        return;
    }
    const Head h = beginCall(c);
    const Block& b = *c.block;
    const bool extended = b.extended != 0;
    const float depth = extended ? depthFactor(c) : 1.f;
    float sym = b.symmetry * 0.01f;
    sym = std::isfinite(sym) ? std::clamp(sym, 0.f, 1.f) : 0.5f;
    PhaseWalk walk(s.phase, phaseOffset(c));
    const Fade fade(c, h.wait, true);
    float meter = 0.f;
    for (int32_t step = 0; step < c.steps; ++step) {
        bool cycleStart = false;
        const float p = float(walk.advance(h.inc, cycleStart));
        if (cycleStart) {
            s.previousRandom = s.currentRandom;
            s.currentRandom = drawBipolar();
        }
        float out[3];
        if (p < sym) {
            out[0] = 2.f * p / sym - 1.f;
            out[1] = -1.f;
            out[2] = s.previousRandom + (s.currentRandom - s.previousRandom) * p / sym;
        } else {
            // With symmetry 100 the fall has no length: the wave stays at its peak.
            const float fall = 1.f - sym;
            out[0] = fall > 0.f ? 1.f - 2.f * (p - sym) / fall : 1.f;
            out[1] = 1.f;
            out[2] = s.currentRandom;
        }
        if (b.polarity != 0) {
            for (float& x : out)
                x = (x + 1.f) * 0.5f;
        }
        meter = finiteOr0(out[0]);
        float gain = depth;
        if (extended) {
            fade.step(c);
            gain *= curveFactor(c);
        }
        for (int32_t r = 0; r < 3; ++r)
            rows[r][step] = finiteOr0(out[r] * gain);
    }
    walk.finish(c, h);
    setMeter(c, meter);
    if (c.single) {
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t i = 0; i < c.steps; ++i)
                caches[r][4 * c.first + i] = rows[r][i];
    }
    stampPass(c);
}

} // namespace KT_LfoRender
