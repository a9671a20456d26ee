// The rotary speaker's render: block targets and ramps, the crossover, the two rotors and the
// drive, sample by sample.

#include "KantilFrame/Modules/KT_Rotary.h"

#include "KantilFrame/Circuits/KT_StereoRows.h"
#include "KantilFrame/Math/KT_VF.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.28318530717958647692;
constexpr float kDriveLimit = 3.2825f;

using ChannelState = KT_Rotary::ChannelState;
using Ramped = KT_Rotary::Ramped;

/** A position in turns as a phase offset: trunc(o 2^32) to 64 bits, its low 32 bits. */
inline uint32_t turnsToPhase(float turns)
{
    return uint32_t(uint64_t(int64_t(double(turns) * 4294967296.0)));
}

/** ln(1/600) / ln 15, computed once for the process (thread-safe first use). */
double riseExponent()
{
    static const double k = std::log(1.0 / 600.0) / std::log(15.0);
    return k;
}

/** Reads the four taps of a rotor line for angle p + o and writes x into it. */
inline void rotorTaps(KT_Rotary::BassLine& line, float x, uint32_t p, float o, float taps[4])
{
    const float* sine = KT_Rotary::table(0);
    const float cv = KT_Rotary::tableAt(sine, p + turnsToPhase(o + 0.25f));
    const float sv = KT_Rotary::tableAt(sine, p + turnsToPhase(o));
    const float r = line.r;
    const float d[4] = {
        (cv + 1.f) * r + 1.f,
        r + line.l1 + 0.6f * r * sv,
        (r + 1.f) + line.l2 - 0.75f * r * cv,
        (r + 1.f) + line.l3 - 0.9f * r * sv,
    };
    const float g[4] = {
        0.85f + 0.15f * cv,
        0.5625f + 0.4375f * sv,
        0.625f - 0.375f * cv,
        0.6775f - 0.3225f * sv,
    };
    const int32_t n = line.n;
    float* buf = line.buf;
    for (int32_t k = 0; k < 4; ++k) {
        // The ring has n - 1 places; a tap never reaches further back than that.
        const int32_t back = std::clamp(int32_t(d[k] + 1.f), 1, n - 1);
        int32_t i = line.w - back;
        if (i < 0)
            i += n - 1;
        const float value = buf[i] + (buf[i + 1] - buf[i]) * (float(back) - d[k]);
        taps[k] = value * g[k];
    }
    buf[line.w] = x;
    if (++line.w >= n) {
        // The first entry repeats the last, so the interpolation at the wrap has its neighbour.
        buf[0] = buf[n - 1];
        line.w = 1;
    }
}

inline float bassStep(KT_Rotary::BassLine& line, float x, uint32_t p, float o)
{
    float t[4];
    rotorTaps(line, x, p, o, t);
    return t[0] + 0.6f * t[1] + 0.75f * t[2] + 0.9f * t[3];
}

/** One equaliser stage on the four tap lanes; gains from table at p + o + k/4 turns. */
inline VF eqStage(KT_Rotary::EqStage& s, VF x, const float* gains, uint32_t p, float o)
{
    const VF a1 = VF::loadu(s.a1);
    const VF a2 = VF::loadu(s.a2);
    const VF x1 = VF::loadu(s.x1);
    const VF y1 = VF::loadu(s.y1);
    const VF y = a2 * x + a1 * x1 + VF::loadu(s.x2) - a1 * y1 - a2 * VF::loadu(s.y2);
    x1.storeu(s.x2);
    x.storeu(s.x1);
    y1.storeu(s.y2);
    y.storeu(s.y1);
    const VF g(KT_Rotary::tableAt(gains, p + turnsToPhase(o)),
        KT_Rotary::tableAt(gains, p + turnsToPhase(o + 0.25f)),
        KT_Rotary::tableAt(gains, p + turnsToPhase(o + 0.5f)),
        KT_Rotary::tableAt(gains, p + turnsToPhase(o + 0.75f)));
    return VF(0.5f) * (x + y) + VF(0.5f) * g * (x - y);
}

inline float trebleStep(KT_Rotary::TrebleLine& t, float x, uint32_t p, float o)
{
    alignas(16) float taps[4];
    rotorTaps(t.line, x, p, o, taps);
    VF v = VF::load(taps);
    v = eqStage(t.stageB, v, KT_Rotary::table(2), p, o);
    v = eqStage(t.stageA, v, KT_Rotary::table(1), p, o);
    alignas(16) float u[4];
    v.store(u);
    const float e = 0.6f * u[1] + 0.75f * u[2] + 0.9f * u[3];
    const float lp = t.b0 * e + t.b1 * t.x1 + t.b2 * t.x2 - t.a1 * t.y1 - t.a2 * t.y2;
    t.x2 = t.x1;
    t.x1 = e;
    t.y2 = t.y1;
    t.y1 = lp;
    return u[0] + lp;
}

/** Splits x into the low and high band (sum and difference of the two allpasses). */
inline void crossover(KT_Rotary::Crossover& c, float x, float& low, float& high)
{
    const float first = c.c * (x - c.z1) + c.x1;
    const float second = c.a2 * (x - c.y2) + c.x2 + c.a1 * (c.x1 - c.y1);
    low = first + second;
    high = first - second;
    c.x2 = c.x1;
    c.x1 = x;
    c.y2 = c.y1;
    c.y1 = second;
    c.z1 = first;
}

/**
 * The saturation on four lanes: limited to +-3.2825, v (27 + v^2) / (27 + 9 v^2), times the
 * compensation; the division is a reciprocal estimate refined by one Newton step.
 */
inline VF drive(VF v, VF gain, VF compensation)
{
    const VF x = vmin(vmax(v * gain, VF(-kDriveLimit)), VF(kDriveLimit));
    const VF x2 = x * x;
    const VF den = VF(27.f) + VF(9.f) * x2;
    VF inv = rcpEstimate(den);
    inv = inv * (VF(2.f) - den * inv);
    return x * (VF(27.f) + x2) * inv * compensation;
}

struct Targets {
    Ramped ramped;
    float trebleSmoothing;
    float bassSmoothing;
};

Targets blockTargets(const KT_Rotary::Block& b, int32_t mode, float controller, double ts)
{
    Targets t {};
    Ramped& r = t.ramped;
    r.wet = b.mix / 100.f;
    r.dry = 1.f - r.wet;
    const float d = b.drive / 100.f;
    r.bassDrive = std::pow(10.f, 1.5f * d);
    r.trebleDrive = std::pow(10.f, d);
    r.bassComp = 1.f / std::sqrt(r.bassDrive);
    r.trebleComp = 1.f / std::sqrt(r.trebleDrive);
    const float j = b.balance / 100.f;
    r.bassShare = std::min(1.f, 2.f * j);
    r.trebleShare = std::min(1.f, 2.f * (1.f - j));
    const float stereo = b.stereo * 0.004898979485566356f;
    r.stereoOffset = stereo * stereo;
    r.outputGain = std::pow(10.f, b.out * 0.05f);
    r.speed = KT_Rotary::speedForSetting(b.slow + (b.fast - b.slow) * controller);

    const double q = std::pow(15.0, riseExponent() * 0.01 * double(b.riseTime));
    const double fc = 60.0 * q;
    const double fb = mode == 0 ? 0.8 * fc : fc;
    t.trebleSmoothing = float(std::exp(-kTwoPi * fc * ts));
    t.bassSmoothing = float(std::exp(-kTwoPi * fb * ts));
    return t;
}

constexpr int32_t kRampCount = int32_t(sizeof(Ramped) / sizeof(float));
static_assert(sizeof(Ramped) == kRampCount * sizeof(float), "the ramped values are floats");

float* rampValues(Ramped& r)
{
    return reinterpret_cast<float*>(&r);
}

float controllerValue(const KT_Rotary::Block& b, int32_t first, const KT_RenderIO* io)
{
    const int32_t choice = std::clamp(b.controller, 0, 3);
    const int32_t source = b.sources[choice];
    if (io->mModRows == nullptr || source < 0)
        return 0.f;
    if (io->mNumModSources > 0 && source >= io->mNumModSources)
        return 0.f;
    const float x = io->mModRows[16 * source + 4 * first];
    return std::isfinite(x) ? x : 0.f;
}

} // namespace

void KT_Rotary::renderCallback(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    const int32_t first = *firstSubBlock;
    KT_StereoRows rows;
    if (!KT_getStereoRows(first, *numSubBlocks, frame, io, rows))
        return;
    auto* state = static_cast<ChannelState*>(frame->myData);
    const auto* block = static_cast<const Block*>(frame->myParams);
    const int32_t frames = rows.frames;
    const float* inL = rows.inLeft;
    const float* inR = rows.inRight;
    float* outL = rows.outLeft;
    float* outR = rows.outRight;
    if (state == nullptr || block == nullptr || state->bassL.buf == nullptr
        || state->trebleL.line.buf == nullptr || state->bassR.buf == nullptr
        || state->trebleR.line.buf == nullptr || state->bassL.n < 2) {
        // Not reset yet: the input passes unchanged.
        KT_passThrough(rows);
        return;
    }
    ChannelState& s = *state;

    const int32_t mode = std::clamp(block->mode, 0, 2);
    if (mode != s.lastMode) {
        s.treblePhase = 0;
        s.bassPhase = 0;
        s.lastMode = mode;
    }

    double fs = io->mSampleRateD > 0.0 ? io->mSampleRateD : double(io->mSampleRate);
    if (!(fs > 0.0))
        fs = 44100.0;
    const double ts = io->mSampleTimeD > 0.0 ? io->mSampleTimeD : 1.0 / fs;
    Targets targets = blockTargets(*block, mode, controllerValue(*block, first, io), ts);

    float* ramp = rampValues(s.ramped);
    const float* target = rampValues(targets.ramped);
    float step[kRampCount];
    if (s.firstBlock != 0) {
        s.ramped = targets.ramped;
        s.firstBlock = 0;
        std::fill(step, step + kRampCount, 0.f);
    } else {
        for (int32_t k = 0; k < kRampCount; ++k)
            step[k] = (target[k] - ramp[k]) / float(frames);
    }

    const Ramped& r = s.ramped;
    for (int32_t i = 0; i < frames; ++i) {
        for (int32_t k = 0; k < kRampCount; ++k)
            ramp[k] += step[k];

        s.trebleSpeed = r.speed + (s.trebleSpeed - r.speed) * targets.trebleSmoothing;
        s.bassSpeed = r.speed + (s.bassSpeed - r.speed) * targets.bassSmoothing;
        const float xL = 0.5f * inL[i];
        const float xR = 0.5f * inR[i];
        s.treblePhase += uint32_t(uint64_t(int64_t(s.trebleSpeed * s.trebleK)));
        s.bassPhase += uint32_t(uint64_t(int64_t(s.bassSpeed * s.bassK)));

        float lowL, highL, lowR, highR;
        crossover(s.crossL, xL, lowL, highL);
        crossover(s.crossR, xR, lowR, highR);

        float bassL = lowL;
        float bassR = lowR;
        if (mode != 2) {
            bassL = bassStep(s.bassL, lowL, s.bassPhase, 0.f);
            bassR = bassStep(s.bassR, lowR, s.bassPhase, r.stereoOffset);
        }
        alignas(16) float driven[4];
        drive(VF(highL, highR, bassL, bassR),
            VF(r.trebleDrive, r.trebleDrive, r.bassDrive, r.bassDrive),
            VF(r.trebleComp, r.trebleComp, r.bassComp, r.bassComp))
            .store(driven);
        const float drivenHighL = driven[0];
        const float drivenHighR = driven[1];
        const float drivenBassL = driven[2];
        const float drivenBassR = driven[3];

        const float trebleL = trebleStep(s.trebleL, drivenHighL, s.treblePhase, 0.f);
        const float trebleR = trebleStep(s.trebleR, drivenHighR, s.treblePhase, r.stereoOffset);

        const float tau = r.trebleShare;
        const float beta = r.bassShare;
        const float left = 0.5f * tau * trebleL + (1.f - tau) * highL + 0.5f * beta * drivenBassL
            + (1.f - beta) * lowL;
        const float right = 0.5f * tau * trebleR + (1.f - tau) * highR + 0.5f * beta * drivenBassR
            + (1.f - beta) * lowR;
        const float dryL = inL[i];
        const float dryR = inR[i];
        outL[i] = (dryL * r.dry + left * r.wet) * r.outputGain;
        outR[i] = (dryR * r.dry + right * r.wet) * r.outputGain;
    }
    // The ramps end exactly on their targets.
    s.ramped = targets.ramped;
}
