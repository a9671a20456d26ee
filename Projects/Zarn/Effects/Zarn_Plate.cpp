// The plate reverb: parameter records, memory, lengths and the network at twice the sample rate.

#include "Projects/Zarn/Effects/Zarn_Plate.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Circuits/KT_StereoRows.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

static_assert(sizeof(Zarn_Plate::Block) == Zarn_Plate::kNumParameters * sizeof(float),
    "the block holds the seven values");
static_assert(Zarn_Plate::kPreDelaySamples * int32_t(sizeof(float)) == Zarn_Plate::kPreDelayBytes,
    "the pre-delay fills the first MiB");
static_assert(Zarn_Plate::kPreDelayBytes
            + int32_t(sizeof(float))
                * (2 * Zarn_Plate::kModulatedSamples + 4 * Zarn_Plate::kDiffuserSamples
                    + 6 * Zarn_Plate::kTankSamples)
        == Zarn_Plate::kSharedBlockBytes,
    "the lines fill the shared block");
static_assert(isPower2(Zarn_Plate::kPreDelaySamples) && isPower2(Zarn_Plate::kModulatedSamples)
        && isPower2(Zarn_Plate::kDiffuserSamples) && isPower2(Zarn_Plate::kTankSamples),
    "every line is a power of two long");
static_assert(Zarn_Plate::kSilentSpan >= Zarn_Plate::kModulatedSamples
        && Zarn_Plate::kSilentSpan >= Zarn_Plate::kDiffuserSamples
        && Zarn_Plate::kSilentSpan >= Zarn_Plate::kTankSamples,
    "the silent span covers every ring");

namespace {

constexpr int32_t C = KT_PARAM_CONTINUOUS;
constexpr int32_t kFlags = 0xF;
constexpr double kPublishedRate = 29761.0;

using Block = Zarn_Plate::Block;

const KT_ModuleParameterRow kRows[Zarn_Plate::kNumParameters] = {
    { { "Pre", "PreDelay", C, 0.f, 250.f, 0.f, kFlags }, 0, offsetof(Block, pre) },
    { { "Diff", "Diffusion", C, 0.f, 100.f, 100.f, kFlags }, 0, offsetof(Block, diff) },
    { { "Damp", "Damp", C, 0.f, 100.f, 80.f, kFlags }, 0, offsetof(Block, damp) },
    { { "Decay", "Decay", C, 0.f, 100.f, 50.f, kFlags }, 0, offsetof(Block, decay) },
    { { "Size", "Size", C, 1.f, 200.f, 150.f, kFlags }, 0, offsetof(Block, size) },
    { { "Dry", "Dry", C, 0.f, 100.f, 90.f, kFlags }, 0, offsetof(Block, dry) },
    { { "Wet", "Wet", C, 0.f, 100.f, 40.f, kFlags }, 0, offsetof(Block, wet) },
};

struct PlateTable : Zarn_Plate::Table {
    PlateTable() { build<Block>(kRows); }
};

const PlateTable& table()
{
    static const PlateTable built;
    return built;
}

// Built at load, as every module's table is.
const PlateTable& gBuiltAtLoad = table();

// Published lengths at 29761 Hz.
constexpr int32_t kDiffuserLengths[4] = { 142, 107, 379, 277 };

/** Output taps: line and published offset; the sign says whether the tap adds or subtracts. */
struct Tap {
    int32_t line;
    int32_t offset;
    float sign;
};
constexpr Tap kTaps[14] = {
    // left
    { Zarn_Plate::kTankR4217, 266, 1.f },
    { Zarn_Plate::kTankR4217, 2974, 1.f },
    { Zarn_Plate::kDecayR2656, 1913, -1.f },
    { Zarn_Plate::kEndR3163, 1996, 1.f },
    { Zarn_Plate::kTankL4453, 1990, -1.f },
    { Zarn_Plate::kDecayL1800, 187, -1.f },
    { Zarn_Plate::kEndL3720, 1066, -1.f },
    // right
    { Zarn_Plate::kTankL4453, 353, 1.f },
    { Zarn_Plate::kTankL4453, 3627, 1.f },
    { Zarn_Plate::kDecayL1800, 1228, -1.f },
    { Zarn_Plate::kEndL3720, 2673, 1.f },
    { Zarn_Plate::kTankR4217, 2111, -1.f },
    { Zarn_Plate::kDecayR2656, 335, -1.f },
    { Zarn_Plate::kEndR3163, 121, -1.f },
};

KT_RTLog::Limiter gLengthLimiter;

/**
 * Sets a line's length, clamped to its mask. The render runs on the audio thread, so the clamp
 * is announced through the real-time log (once per drain) instead of the sample delay's own log.
 */
void setLength(KT_SampleDelay& line, int32_t length)
{
    if (length < 0)
        length = 0;
    if (length > line.mask) {
        KT_RTLog::postLimited(gLengthLimiter, "ALERT! sampleDelay::set(): inLen (%d) >= mask (%d)",
            int(length), int(line.mask));
        length = line.mask;
    }
    line.set(length);
}

/**
 * Every one of the n samples is exactly zero (either sign). Their bits, less the sign, are or'ed
 * together without an early exit, so that the loop runs in lanes.
 */
bool isSilent(const float* x, int32_t n)
{
    uint32_t bits = 0;
    for (int32_t i = 0; i < n; ++i)
        bits |= std::bit_cast<uint32_t>(x[i]);
    return (bits & 0x7FFFFFFFu) == 0;
}

/** One step of the first-order allpass interpolator y = a (x - y1) + x1. */
inline float interpolate(float x, float a, float& x1, float& y1)
{
    const float y = a * (x - y1) + x1;
    x1 = x;
    y1 = y;
    return y;
}

/** An input diffuser: z = read; w = u - g z; write w; u = z + g w. */
inline float diffuse(KT_SampleDelay& line, float u, float g)
{
    const float z = line.read();
    const float w = u - g * z;
    line.write(w);
    return z + g * w;
}

} // namespace

// ---- construction and records ------------------------------------------------------------------

Zarn_Plate::Zarn_Plate(KT_Instance* audioMan, const char* name)
    : Zarn_TableEffect(audioMan, name, table())
{
    (void)gBuiltAtLoad;
    std::memset(mWork, 0, sizeof(mWork));
    mUpState.clear();
    mDownState.clear();
}

Zarn_Plate::~Zarn_Plate() = default;

int32_t Zarn_Plate::getVoiceMemorySize()
{
    return 16;
}

KT_ProcessCallback Zarn_Plate::getProcessCallback(KT_RenderIO* context)
{
    return &Zarn_Plate::renderCallback;
}

void Zarn_Plate::setup(KT_RenderIO* context)
{
    getSharedMemoryBlock(kSharedBlockBytes);
}

void Zarn_Plate::reset()
{
    // The block may have been replaced by a larger one since the lines were laid over it.
    const KT_SharedMemoryRecord* record = getSharedMemoryRecord();
    if (record != nullptr && record->block != nullptr && record->size >= kSharedBlockBytes) {
        auto* block = static_cast<uint8_t*>(record->block);
        if (block != mLinesBase)
            createLines(block);
    }
    mClearRequest.store(true);
}

void Zarn_Plate::createLines(uint8_t* block)
{
    mLinesBase = block;
    mPreDelay.emplace(kPreDelaySamples, reinterpret_cast<float*>(block));
    float* network = reinterpret_cast<float*>(block + kPreDelayBytes);
    for (ModulatedLine& line : mModulated) {
        line = ModulatedLine {};
        line.memory = network;
        line.mask = kModulatedSamples - 1;
        std::memset(network, 0, sizeof(float) * size_t(kModulatedSamples));
        network += kModulatedSamples;
    }
    for (int32_t k = 0; k < kNumLines; ++k) {
        const int32_t size = k < 4 ? kDiffuserSamples : kTankSamples;
        mLines[k].emplace(size, network);
        network += size;
    }
}

// ---- lengths ---------------------------------------------------------------------------------

Zarn_Plate::Lengths Zarn_Plate::lengthsFor(float size, double sr)
{
    Lengths out {};
    const double s = double(size * 0.02f) * sr / kPublishedRate;
    out.scale = s;
    for (int32_t k = 0; k < 4; ++k)
        out.diffusers[k] = int32_t(kDiffuserLengths[k] * s);
    out.tank[0] = int32_t(4453.0 * s);
    out.tank[1] = int32_t(4217.0 * s);
    out.decay[0] = int32_t(1800.0 * s);
    out.decay[1] = int32_t(2656.0 * s);
    out.end[0] = int32_t(3720.0 * s);
    out.end[1] = int32_t(3163.0 * s);
    out.modulatedBase[0] = int32_t(std::floor(672.0 * s));
    out.modulatedBase[1] = int32_t(std::floor(908.0 * s));
    out.modulatedDepth = float(16.0 * s);
    return out;
}

int32_t Zarn_Plate::preDelayFor(float pre, double sr)
{
    return int32_t(double(pre) * 0.001 * 2.0 * sr);
}

void Zarn_Plate::tapsFor(double scale, int32_t taps[14])
{
    for (int32_t k = 0; k < 14; ++k)
        taps[k] = int32_t(kTaps[k].offset * scale);
}

// ---- render ----------------------------------------------------------------------------------

bool Zarn_Plate::prepareModulated(ModulatedLine& line, float samples, bool clear)
{
    if (samples == line.delay && !clear) {
        line.newReadPos = line.readPos;
        line.newCoef = line.coef;
        line.newX1 = line.x1;
        line.newY1 = line.y1;
        return false;
    }
    line.delay = samples;
    const double shifted = double(samples) - 0.3;
    // At least one sample behind the write position: a read at the write position itself
    // would return the oldest sample of the ring instead of a short delay.
    const int32_t distance = std::max(int32_t(std::floor(shifted)) - 1, 1);
    const float f = float(shifted - double(distance) - 0.7);
    const float a = (1.f - f) / (1.f + f);
    if (clear) {
        line.writePos = distance;
        line.readPos = 0;
        line.newReadPos = 0;
        line.coef = line.newCoef = a;
        line.x1 = line.y1 = line.newX1 = line.newY1 = 0.f;
        line.dcIn = line.dcOut = 0.f;
        line.gain = 1.f;
        line.level = 1.f;
        const int32_t span = std::min(int32_t(1.5 * double(distance)), line.mask - 1);
        std::memset(line.memory, 0, sizeof(float) * size_t(std::max(span, 0)));
        return false;
    }
    line.newReadPos = (line.writePos - distance) & line.mask;
    line.newCoef = a;
    line.newX1 = 0.f;
    line.newY1 = 0.f;
    for (int32_t j = 8; j >= 1; --j)
        interpolate(line.memory[(line.newReadPos - j) & line.mask], a, line.newX1, line.newY1);
    return true;
}

void Zarn_Plate::renderCallback(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    KT_StereoRows rows;
    if (!KT_getStereoRows(*firstSubBlock, *numSubBlocks, frame, io, rows))
        return;
    auto* plate = static_cast<Zarn_Plate*>(frame->module);
    const auto* block = static_cast<const Block*>(frame->myParams);
    if (plate == nullptr || block == nullptr || !plate->linesCreated()) {
        // Not reset yet: the input passes unchanged.
        KT_passThrough(rows);
        return;
    }
    plate->render(*firstSubBlock, *numSubBlocks, *block, frame, io);
}

/** The network's gains of one call, from the parameter block. */
struct Zarn_Plate::Gains {
    float g1; ///< input diffusers 1 and 2
    float g2; ///< input diffusers 3 and 4, and the decay allpasses
    float c; ///< the modulated allpasses
    float b; ///< input bandwidth
    float d; ///< damping
    float k; ///< decay
    float wet;
    float dry;
};

/** What the modulated lines do over one call. */
struct Zarn_Plate::TankCall {
    bool moved[2]; ///< the read moves: the old read fades into the new one over the call
    float oldGain[2]; ///< level limiter gains at the start of the call
    float targetGain[2]; ///< and at its end
    float dcPole; ///< the DC blockers in front of the lines
    float step; ///< 1 / n, per render sample
};

void Zarn_Plate::render(
    int32_t first, int32_t count, const Block& p, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    double sr = io->mSampleRateD > 0.0 ? io->mSampleRateD : double(io->mSampleRate);
    if (!(sr > 0.0))
        sr = 44100.0;
    const int32_t frames = 16 * count;
    const int32_t n = 2 * frames;
    const Gains gains = gainsOf(p);

    const float t = advanceLfo(n, sr);
    const Lengths len = applyLengths(p, sr);
    const bool clear = mClearRequest.exchange(false);
    TankCall tank;
    prepareTank(tank, len, t, sr, n, clear);
    if (clear) {
        clearNetwork();
        mSilentRun = kSilentSpan;
    }

    const float* inL = io->mAudioRows + 64 * frame->inputBus + 16 * first;
    float* outL = io->mAudioRows + 64 * frame->outputBus + 16 * first;
    // Before the output is written: the rows may be the same.
    const bool silentInput = isSilent(inL, frames) && isSilent(inL + 64, frames);
    if (silentInput && mSilenceSkip && mSilentRun >= kSilentSpan) {
        passSilentCall(tank, outL, frames, n);
        return;
    }

    // To twice the rate, through the network and back.
    KT_Polyphase::upsample2x(mWork, inL, inL + 64, frames, &mUpState, true);
    int32_t taps[14];
    tapsWithinLines(len, taps);
    float energy[2] = { 0.f, 0.f };
    runNetwork(n, gains, tank, taps, energy);
    KT_Polyphase::downsample2x(outL, outL + 64, mWork, frames, &mDownState, true);

    finishTank(tank, energy, n);
    if (silentInput && networkAtRest(n))
        mSilentRun = std::min(mSilentRun, kSilentSpan - n) + n;
    else
        mSilentRun = 0;
}

void Zarn_Plate::passSilentCall(const TankCall& tank, float* outL, int32_t frames, int32_t n)
{
    // Zeros in, zeros everywhere: every line writes n zeros over zeros, the filters, DC blockers,
    // interpolators and resamplers keep their zeros, and the output is silent. What moves is
    // where the lines stand.
    std::fill(outL, outL + frames, 0.f);
    std::fill(outL + 64, outL + 64 + frames, 0.f);
    mPreDelay->ix = (mPreDelay->ix + n) & mPreDelay->mask;
    for (std::optional<KT_SampleDelay>& line : mLines)
        line->ix = (line->ix + n) & line->mask;
    for (int32_t side = 0; side < 2; ++side) {
        ModulatedLine& line = mModulated[side];
        line.readPos = (line.readPos + n) & line.mask;
        if (tank.moved[side])
            line.newReadPos = (line.newReadPos + n) & line.mask;
        line.writePos = (line.writePos + n) & line.mask;
    }
    const float energy[2] = { 0.f, 0.f };
    finishTank(tank, energy, n);
}

bool Zarn_Plate::networkAtRest(int32_t n) const
{
    // Magnitudes: a negative zero is a zero too.
    auto zero = [](float v) { return std::fabs(v) == 0.f; };
    // The n samples a ring took last, the newest at `next` - 1: one or two runs of the ring.
    auto lastWrites = [&](const float* memory, int32_t mask, int32_t next) {
        const int32_t start = (next - n) & mask;
        const int32_t first = std::min(n, mask + 1 - start);
        return isSilent(memory + start, first) && isSilent(memory, n - first);
    };
    if (!zero(mBandwidthMemory) || !zero(mDampMemory[0]) || !zero(mDampMemory[1]))
        return false;
    for (const ModulatedLine& line : mModulated) {
        if (!zero(line.dcIn) || !zero(line.dcOut) || !zero(line.x1) || !zero(line.y1)
            || !lastWrites(line.memory, line.mask, line.writePos))
            return false;
    }
    if (!lastWrites(mPreDelay->buffer, mPreDelay->mask, mPreDelay->ix))
        return false;
    for (const std::optional<KT_SampleDelay>& line : mLines) {
        if (!lastWrites(line->buffer, line->mask, line->ix))
            return false;
    }
    constexpr int32_t kResamplerFloats
        = int32_t(sizeof(KT_PolyphaseState::vectors) / sizeof(float));
    return isSilent(&mUpState.vectors[0][0], kResamplerFloats)
        && isSilent(&mDownState.vectors[0][0], kResamplerFloats);
}

inline Zarn_Plate::Gains Zarn_Plate::gainsOf(const Block& p)
{
    const float diff = p.diff * 0.01f;
    Gains g;
    g.g1 = 0.625f * diff;
    g.g2 = 0.707f * diff;
    g.c = 0.6f * diff;
    g.b = 1.f - 0.00998f * p.damp;
    g.d = 0.00999f * p.damp;
    g.k = p.decay * 0.01f;
    g.wet = p.wet * 0.006f;
    g.dry = p.dry * 0.01f;
    return g;
}

inline float Zarn_Plate::advanceLfo(int32_t n, double sr)
{
    // One cycle per second, shared by both modulated lines: a triangle 0..1.
    mLfoPhase += 0.5 * double(n) / sr;
    if (mLfoPhase > 1.0)
        mLfoPhase -= 1.0;
    const double twice = 2.0 * mLfoPhase;
    return float(twice >= 1.0 ? 2.0 - twice : twice);
}

inline Zarn_Plate::Lengths Zarn_Plate::applyLengths(const Block& p, double sr)
{
    const Lengths len = lengthsFor(p.size, sr);
    const int32_t lineLengths[kNumLines]
        = { len.diffusers[0], len.diffusers[1], len.diffusers[2], len.diffusers[3], len.tank[0],
              len.tank[1], len.decay[0], len.decay[1], len.end[0], len.end[1] };
    for (int32_t j = 0; j < kNumLines; ++j)
        setLength(*mLines[j], lineLengths[j]);
    setLength(*mPreDelay, preDelayFor(p.pre, sr));
    return len;
}

inline void Zarn_Plate::prepareTank(
    TankCall& tank, const Lengths& len, float t, double sr, int32_t n, bool clear)
{
    for (int32_t side = 0; side < 2; ++side) {
        // Through milliseconds, as the line interface takes them.
        const float samples = float(len.modulatedBase[side]) + t * len.modulatedDepth;
        const float ms = float(double(samples) * 1000.0 / sr);
        const double seconds = std::max(double(ms) / 1000.0, 0.0001);
        const float delay
            = std::clamp(float(seconds * sr), float(kModulatedMin), float(kModulatedMax));
        mModulated[side].delayTime = ms;
        tank.moved[side] = prepareModulated(mModulated[side], delay, clear);
    }
    for (int32_t side = 0; side < 2; ++side) {
        const ModulatedLine& line = mModulated[side];
        tank.oldGain[side] = line.gain;
        tank.targetGain[side] = line.level > 1.f ? 1.f / line.level : 1.f;
    }
    tank.dcPole = float(1.0 - 126.0 / sr);
    tank.step = 1.f / float(n);
}

inline void Zarn_Plate::clearNetwork()
{
    std::memset(mLinesBase, 0, size_t(kSharedBlockBytes));
    mBandwidthMemory = 0.f;
    mDampMemory[0] = mDampMemory[1] = 0.f;
    mUpState.clear();
    mDownState.clear();
}

inline void Zarn_Plate::tapsWithinLines(const Lengths& len, int32_t taps[14]) const
{
    tapsFor(len.scale, taps);
    for (int32_t j = 0; j < 14; ++j)
        taps[j] = std::min(taps[j], mLines[kTaps[j].line]->len);
}

inline void Zarn_Plate::runNetwork(
    int32_t n, const Gains& g, const TankCall& tank, const int32_t taps[14], float energy[2])
{
    KT_SampleDelay& endL = *mLines[kEndL3720];
    KT_SampleDelay& endR = *mLines[kEndR3163];
    float u1 = mBandwidthMemory;
    for (int32_t i = 0; i < n; ++i) {
        const float xL = mWork[2 * i];
        const float xR = mWork[2 * i + 1];
        const float m = float(i) * tank.step;
        const float y = diffuseInput(0.5f * (xL + xR), u1, g);
        // The figure eight: each branch takes the other branch's end.
        const float feed[2] = { endR.read(), endL.read() };
        float v[2];
        for (int32_t side = 0; side < 2; ++side)
            v[side] = modulatedBranch(side, g.k * feed[side] + y, m, g, tank, energy[side]);
        for (int32_t side = 0; side < 2; ++side)
            decayBranch(side, v[side], g);
        const float sumL = tapSum<0>(taps);
        const float sumR = tapSum<1>(taps);
        mWork[2 * i] = g.wet * sumL + g.dry * xL;
        mWork[2 * i + 1] = g.wet * sumR + g.dry * xR;
    }
    mBandwidthMemory = u1;
}

template <int32_t Side> inline float Zarn_Plate::tapSum(const int32_t taps[14]) const
{
    // The side as a constant, so that the seven taps unroll with their lines and signs known.
    float sum = 0.f;
#pragma GCC unroll 7
    for (int32_t j = 7 * Side; j < 7 * Side + 7; ++j)
        sum += kTaps[j].sign * mLines[kTaps[j].line]->read_ix(taps[j]);
    return sum;
}

inline float Zarn_Plate::diffuseInput(float x, float& u1, const Gains& g)
{
    const float delayed = mPreDelay->read(x);
    u1 = (1.f - g.b) * u1 + g.b * delayed;
    float y = diffuse(*mLines[kDiff142], u1, g.g1);
    y = diffuse(*mLines[kDiff107], y, g.g1);
    y = diffuse(*mLines[kDiff379], y, g.g2);
    return diffuse(*mLines[kDiff277], y, g.g2);
}

inline float Zarn_Plate::modulatedBranch(
    int32_t side, float input, float m, const Gains& g, const TankCall& tank, float& energy)
{
    ModulatedLine& line = mModulated[side];
    const float zOld
        = interpolate(line.memory[line.readPos & line.mask], line.coef, line.x1, line.y1);
    line.readPos = (line.readPos + 1) & line.mask;
    float z = zOld;
    if (tank.moved[side]) {
        const float zNew = interpolate(
            line.memory[line.newReadPos & line.mask], line.newCoef, line.newX1, line.newY1);
        line.newReadPos = (line.newReadPos + 1) & line.mask;
        z = zOld + (zNew - zOld) * m;
    }
    const float w = input + g.c * z;
    const float q = tank.dcPole * line.dcOut + (w - line.dcIn);
    line.dcIn = w;
    line.dcOut = q;
    const float gain
        = tank.oldGain[side] + (tank.targetGain[side] - tank.oldGain[side]) * (m + tank.step);
    line.memory[line.writePos & line.mask] = q * gain;
    line.writePos = (line.writePos + 1) & line.mask;
    energy += q * q;
    return mLines[kTankL4453 + side]->read(z - g.c * w);
}

inline void Zarn_Plate::decayBranch(int32_t side, float v, const Gains& g)
{
    KT_SampleDelay& decay = *mLines[kDecayL1800 + side];
    const float damped = (1.f - g.d) * v + g.d * mDampMemory[side];
    mDampMemory[side] = damped;
    const float z = decay.read();
    const float w = g.k * damped - g.g2 * z;
    decay.write(w);
    mLines[kEndL3720 + side]->write(g.g2 * w + z);
}

inline void Zarn_Plate::finishTank(const TankCall& tank, const float energy[2], int32_t n)
{
    for (int32_t side = 0; side < 2; ++side) {
        ModulatedLine& line = mModulated[side];
        if (tank.moved[side]) {
            line.readPos = line.newReadPos;
            line.coef = line.newCoef;
            line.x1 = line.newX1;
            line.y1 = line.newY1;
        }
        line.gain = tank.targetGain[side];
        const float rms = std::sqrt(energy[side] / float(n));
        line.level = (line.level + (rms - line.level) * 0.01f) * 0.999f;
    }
    // A tank that went non-finite (a NaN at the input) starts again from silence.
    if (!std::isfinite(energy[0] + energy[1]) || !std::isfinite(mBandwidthMemory)) {
        mModulated[0].level = mModulated[1].level = 1.f;
        mClearRequest.store(true);
    }
}
