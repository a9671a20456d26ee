// The envelope's render: one value per control step (4 frames) into the module's row.
//
// A call takes over the requests that events and messages posted, catches up on a gap in
// rendering, sets up the stage's curve and walks the control steps; stage changes set the curve
// up again and compute the same step under the new stage. The output is shaped per model, may be
// quantised, and faded with the Gate row while a stolen voice hands over.

#include "Projects/Zarn/Envelopes/Zarn_ADSR.h"

#include "KantilFrame/Objects/KT_RenderIO.h"
#include "ObjectLibrary/DSP/KT_EnvAttackSolver.h"
#include "ObjectLibrary/DSP/KT_OscModRows.h"
#include "ObjectLibrary/DSP/KT_SoftClipKnee.h"
#include "ObjectLibrary/DSP/KT_ZarnOscMath.h"
#include "Projects/Zarn/Shared/KT_ZarnGlobalSettings.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

using Block = Zarn_ADSR::Block;
using VoiceState = Zarn_ADSR::VoiceState;

/** Curve kinds. */
enum Kind : int32_t { kApproach = 0, kLinear = 1, kSolver = 2, kExponential = 3 };

/** Rates per second at time 0 (f) and 100 (i), their spread in octaves. */
struct Curve {
    Kind kind;
    float f;
    float i;
    float h;
};

struct Model {
    Curve attack;
    float attackFactor;
    Curve decay;
    /** Decay and release target offset K. */
    float k;
};

constexpr Model kModels[3] = {
    { { kLinear, 2290.5f, 0.6f, 17.8f }, 1.3f, { kExponential, 1863.71f, 0.36f, 21.f }, -0.013f },
    { { kApproach, 3383.08f, 1.19f, 24.f }, 1.4f, { kExponential, 4400.31f, 0.85f, 19.5f },
        -0.013f },
    { { kLinear, 853.92f, 0.15f, 13.5f }, 1.0f, { kExponential, 12923.14f, 0.44f, 22.5f },
        -0.058f },
};
constexpr float kModEnvelopeDecayRate = 9913.35f;
constexpr Curve kLinearRelease { kLinear, 66441.05f, 66461.05f, 21.f };
constexpr float kSilent = 1e-7f;
constexpr int32_t kGateRow = 5;
/** A step changes stage at most twice (attack to decay, quick release to decay); more is a fault.
 */
constexpr int32_t kMaxChangesPerStep = 4;

int32_t loadWord(int32_t& word)
{
    return std::atomic_ref<int32_t>(word).load(std::memory_order_relaxed);
}

float finiteOr0(float v)
{
    return std::isfinite(v) ? v : 0.f;
}

struct Render {
    Zarn_ADSR* module;
    const Block& b;
    VoiceState& s;
    KT_RenderIO* io;
    float* out;
    int32_t steps;
    int32_t voice;
    bool amplifier;
    int32_t model;
    float peak;
    float keyOffset;
    double sampleRate;

    int32_t stage = Zarn_ADSR::kIdle;
    Curve curve {};
    float stepSize = 0.f;
    float target = 0.f;
    /** Set when a take-over applied a start request. */
    bool startTaken = false;

    void publishStage(int32_t value)
    {
        stage = value;
        std::atomic_ref<int32_t>(s.stage).store(value);
    }

    /** Takes over a trigger message's stage and an event's requests; true when any came. */
    bool takeRequests()
    {
        bool any = false;
        std::atomic_ref<int32_t> message(s.messageStage);
        if (message.load(std::memory_order_relaxed) != Zarn_ADSR::kNoRequest) {
            const int32_t m = message.exchange(Zarn_ADSR::kNoRequest);
            // A release message for an idle voice would step its level below the release
            // target again with every LFO cycle (the linear release has no floor): it stays idle.
            const bool idleRelease = m == Zarn_ADSR::kRelease && stage >= Zarn_ADSR::kIdle;
            if (m >= 0 && !idleRelease) {
                publishStage(m);
                any = true;
            }
        }
        std::atomic_ref<int32_t> pending(s.pending);
        int32_t p = pending.load(std::memory_order_relaxed);
        while (p != Zarn_ADSR::kNoRequest) {
            // The stage is published before the request leaves: a note end posted meanwhile
            // sees either the request or the stage it led to, never an idle voice.
            publishStage(p & Zarn_ADSR::kStageMask);
            if (pending.compare_exchange_weak(p, Zarn_ADSR::kNoRequest)) {
                if ((p & Zarn_ADSR::kStartRequest) != 0) {
                    startTaken = true;
                    s.AttackPhase = 0.f;
                    s.firstStep = 1;
                    s.fadeWithGate = 0;
                }
                if ((p & Zarn_ADSR::kFadeRequest) != 0)
                    s.fadeWithGate = 1;
                any = true;
                break;
            }
        }
        return any;
    }

    /** The level a restart continues from. */
    void firstStepSetUp()
    {
        if (model == 0 && amplifier) {
            s.AttackPhase
                = float(std::clamp(double(s.LastValue) / (double(peak) + 0.01), 0.0, 1.0));
        } else if (model == 0) {
            if (b.relOn == 0)
                s.LastValue = 0.f;
            s.AttackPhase = (softClipCubic(b.atk / 10.f) * 0.5f + 0.5f) * s.LastValue;
        } else if (model == 2) {
            s.AttackPhase = s.LastValue;
        }
    }

    /** The curve of the current stage; false for a stage that renders nothing. */
    bool setUp()
    {
        const Model& m = kModels[model];
        float time = 0.f;
        switch (stage) {
        case Zarn_ADSR::kAttack:
            curve = m.attack;
            if (model == 0 && amplifier)
                curve.kind = kSolver;
            target = m.attackFactor * peak;
            time = b.atk * 0.01f;
            break;
        case Zarn_ADSR::kDecay:
            curve = decayCurve();
            target = peak * (b.sus * 0.01f + m.k) / (1.f + m.k);
            time = b.dec * 0.01f;
            break;
        case Zarn_ADSR::kRelease:
        case Zarn_ADSR::kQuickRelease:
            curve = (model == 0 && b.relOn == 0) ? kLinearRelease : decayCurve();
            target = m.k;
            // The quick release always runs at the fastest rate.
            if (stage == Zarn_ADSR::kRelease)
                time = (model != 0 ? b.rel : (b.relOn != 0 ? b.dec : 0.f)) * 0.01f;
            break;
        default:
            return false;
        }
        time = time + keyOffset;
        if (!amplifier) {
            const float spread = b.settings != nullptr ? b.settings->envRateSpread(voice) : 0.f;
            time = time * (1.f + 0.15f * finiteOr0(spread));
        }
        const float x = std::isfinite(time) ? std::max(std::min(time, 1.f), 0.f) : 0.f;
        const float span = exp2Fast(curve.h);
        const float numerator
            = (curve.f - curve.i) * span * exp2Fast(-(x * curve.h)) + curve.i * span - curve.f;
        stepSize = float(double(numerator) / (double(span) - 1.0) / sampleRate);
        if (stage == Zarn_ADSR::kRelease)
            s.releaseStep = stepSize;
        return true;
    }

    Curve decayCurve() const
    {
        Curve c = kModels[model].decay;
        if (model == 0 && !amplifier)
            c.f = kModEnvelopeDecayRate;
        return c;
    }

    /** Advances the level by one control step; the new stage (or the same one). */
    int32_t advance()
    {
        switch (curve.kind) {
        case kApproach:
            s.LastValue = (1.f - stepSize) * s.LastValue + stepSize * target;
            return s.LastValue >= peak ? int32_t(Zarn_ADSR::kDecay) : stage;
        case kLinear:
            s.AttackPhase += stepSize;
            s.LastValue += stepSize * target;
            if (stage == Zarn_ADSR::kRelease)
                return s.LastValue <= kSilent ? int32_t(Zarn_ADSR::kIdle) : stage;
            if (model == 0)
                return s.AttackPhase >= 1.f ? int32_t(Zarn_ADSR::kDecay) : stage;
            return s.LastValue >= peak ? int32_t(Zarn_ADSR::kDecay) : stage;
        case kSolver:
            solve();
            return s.AttackPhase >= 1.f ? int32_t(Zarn_ADSR::kDecay) : stage;
        case kExponential:
            s.LastValue = s.LastValue + (target - s.LastValue) * stepSize;
            if (stage == Zarn_ADSR::kRelease && s.LastValue <= kSilent)
                return Zarn_ADSR::kIdle;
            return stage;
        }
        return stage;
    }

    void solve()
    {
        KT_EnvAttackSolver::State state;
        state.level = std::clamp(s.LastValue, 0.f, 0.99f);
        state.phase = s.AttackPhase;
        if (s.firstStep != 0) {
            const KT_EnvAttackSolver::Report report
                = KT_EnvAttackSolver::restart(state, stepSize, target);
            if (report.steps > KT_EnvAttackSolver::kStuckSteps || report.unfinished)
                module->reportStuckAttack(state.level, report.target, state.phase,
                    state.linearSlope, state.expSlope, stepSize);
        } else {
            KT_EnvAttackSolver::step(state, stepSize, target);
        }
        s.LastValue = state.level;
        s.AttackPhase = state.phase;
    }

    float shaped() const
    {
        const float level = s.LastValue;
        if (amplifier && model == 0) {
            const float y = std::clamp(1.3f * level, -3.2825f, 3.2825f);
            const float v = 1.291f * y * (27.f + y * y) / (27.f + 9.f * y * y);
            return std::clamp(v, 0.f, 1.f);
        }
        if (model == 2 && b.crve != 0) {
            const float low = softClipKnee(-1.13f, 0.565f);
            const float scale = float(1.0 / double(softClipKnee(1.13f, 0.565f) - low));
            return (softClipKnee(2.26f * std::max(level, 0.f) - 1.13f, 0.565f) - low) * scale;
        }
        return std::max(level, 0.f);
    }

    float quantised(float value)
    {
        if (model != 2 || b.quant == 0)
            return value;
        if (s.holdCounter > 24 || s.holdCounter < 0)
            s.holdCounter = 0;
        if (s.holdCounter == 0)
            s.heldValue = value;
        ++s.holdCounter;
        return s.heldValue;
    }

    /** Steps from k on; false when a stage ended the call (the rest was zeroed). */
    bool loop()
    {
        for (int32_t k = 0; k < steps; ++k) {
            if (takeRequests()) {
                if (startTaken)
                    firstStepSetUp();
                startTaken = false;
                if (!setUp())
                    return zeroFrom(k);
            }
            for (int32_t change = 0;; ++change) {
                const int32_t next = advance();
                if (next == stage)
                    break;
                publishStage(next);
                if (change >= kMaxChangesPerStep || !setUp())
                    return zeroFrom(k);
            }
            out[k] = quantised(shaped());
            s.firstStep = 0;
        }
        return true;
    }

    bool zeroFrom(int32_t k)
    {
        std::fill(out + k, out + steps, 0.f);
        return false;
    }
};

void setActivity(KT_RenderIO* io, int32_t row, int32_t value)
{
    if (io->mModValues != nullptr)
        io->mModValues[row] = value;
}

void renderVoice(int32_t first, int32_t count, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    auto* module = static_cast<Zarn_ADSR*>(frame->module);
    const auto* b = static_cast<const Block*>(frame->myParams);
    auto* s = static_cast<VoiceState*>(frame->myData);
    if (module == nullptr || b == nullptr || io->mModRows == nullptr)
        return;
    const int32_t row = b->ownRow;
    if (row < 0 || row >= io->mNumModBuffers || row >= KT_OscModRows::kMaxRows)
        return;
    float* out = io->mModRows + KT_OscModRows::kRowLength * row + 4 * first;
    const int32_t steps = 4 * count;
    const double sampleRate = io->mSampleRateD > 0.0 ? io->mSampleRateD : double(io->mSampleRate);
    if (s == nullptr || !(sampleRate > 0.0) || !std::isfinite(sampleRate)) {
        std::fill(out, out + steps, 0.f);
        setActivity(io, row, 0);
        return;
    }

    const KT_OscModRows rows(*io, first);
    const float h = b->vel * 0.01f;
    const float velocity = finiteOr0(rows.at(b->vSrc, 0));
    Render r { module, *b, *s, io, out, steps, int32_t(frame->voiceIndex), module->isAmplifier(),
        std::clamp(b->model, 0, 2), (exp2Fast(velocity) - 1.f) * h + (1.f - h),
        -(b->keyFlw * 0.003f * finiteOr0(rows.at(b->keySrc, 0))), sampleRate };
    r.stage = loadWord(s->stage);
    r.takeRequests();
    if (r.stage >= Zarn_ADSR::kIdle) {
        std::fill(out, out + steps, 0.f);
        setActivity(io, row, 0);
        return;
    }
    setActivity(io, row, 1);

    // A gap in rendering (the voice was not rendered): the release runs on in closed form.
    const uint32_t counter = uint32_t(io->mSubBlockCounter);
    const uint32_t gap = counter - s->lastRenderClock;
    if (gap > 16u) {
        const double f = (16.0 * double(gap) - 256.0) * 0.25;
        const double e = std::clamp(1.0 - double(s->releaseStep), 0.0, 1.0);
        const double k = double(kModels[r.model].k);
        s->LastValue
            = float(std::pow(e, f - 1.0) * double(s->LastValue) - (std::pow(e, f) - 1.0) * k);
    }
    s->lastRenderClock = counter;

    if (s->firstStep != 0)
        r.firstStepSetUp();
    r.startTaken = false;
    const bool ran = r.setUp() ? r.loop() : r.zeroFrom(0);

    if (ran && s->fadeWithGate != 0) {
        float last = 1.f;
        for (int32_t k = 0; k < steps; ++k) {
            out[k] *= rows.at(kGateRow, k);
            last = out[k];
        }
        if (last == 0.f) {
            r.publishStage(Zarn_ADSR::kIdle);
            s->LastValue = 0.f;
            s->fadeWithGate = 0;
            setActivity(io, row, 0);
        }
    }

    bool finite = std::isfinite(s->LastValue) && std::isfinite(s->AttackPhase)
        && std::isfinite(s->heldValue);
    for (int32_t k = 0; k < steps && finite; ++k)
        finite = std::isfinite(out[k]);
    if (!finite) {
        module->reportRenderFault("envelope state went non-finite");
        s->LastValue = 0.f;
        s->AttackPhase = 0.f;
        s->heldValue = 0.f;
        r.publishStage(Zarn_ADSR::kIdle);
        std::fill(out, out + steps, 0.f);
        setActivity(io, row, 0);
    }
}

} // namespace

void Zarn_ADSR::process(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    processCallback(firstSubBlock, numSubBlocks, frame, io);
}

void Zarn_ADSR::processCallback(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    if (firstSubBlock == nullptr || numSubBlocks == nullptr || frame == nullptr || io == nullptr)
        return;
    const int32_t first = *firstSubBlock;
    const int32_t count = *numSubBlocks;
    if (first < 0 || count < 1 || first + count > 4)
        return;
    try {
        renderVoice(first, count, frame, io);
    } catch (...) {
        if (auto* module = static_cast<Zarn_ADSR*>(frame->module))
            module->reportRenderFault("envelope render failed");
        if (auto* s = static_cast<VoiceState*>(frame->myData)) {
            std::atomic_ref<int32_t>(s->stage).store(kIdle);
            s->LastValue = 0.f;
        }
    }
}
