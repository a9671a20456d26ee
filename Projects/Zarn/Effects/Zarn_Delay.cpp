// The delay module: parameter table, memory and lines, and its render.

#include "Projects/Zarn/Effects/Zarn_Delay.h"

#include "KantilFrame/Base/KT_STD.h"
#include "Projects/Zarn/Effects/Zarn_EffectMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

using namespace Zarn_EffectMath;

namespace {

constexpr double kPi = 3.14159265358979323846;
/** Oversampled samples per 16-frame sub-block. */
constexpr int32_t kSubBlockSamples = 32;

struct DelayTable : Zarn_Delay::Table {
    DelayTable()
    {
        static const KT_ModuleParameterRow rows[Zarn_Delay::kNumParameters] = {
            { { "LDel", "Left Delay", KT_PARAM_CONTINUOUS, 1.f, 16.f, 2.f, 0xF }, 0, 0 },
            { { "CDel", "Center Delay", KT_PARAM_CONTINUOUS, 1.f, 16.f, 4.f, 0xF }, 0, 4 },
            { { "RDel", "Right Delay", KT_PARAM_CONTINUOUS, 1.f, 16.f, 4.f, 0xF }, 0, 8 },
            { { "SVol", "Side Vol", KT_PARAM_CONTINUOUS, 0.f, 100.f, 20.f, 0xF }, 0, 12 },
            { { "CVol", "Center Vol", KT_PARAM_CONTINUOUS, 0.f, 100.f, 0.f, 0xF }, 0, 16 },
            { { "FeedB", "Feedback", KT_PARAM_CONTINUOUS, 0.f, 100.f, 25.f, 0xF }, 0, 20 },
            { { "HP", "HP", KT_PARAM_CONTINUOUS, 0.f, 100.f, 0.f, 0xF }, 0, 24 },
            { { "LP", "LP", KT_PARAM_CONTINUOUS, 0.f, 100.f, 100.f, 0xF }, 0, 28 },
            { { "Dry", "Dry", KT_PARAM_CONTINUOUS, 0.f, 100.f, 100.f, 0xF }, 0, 32 },
            { { "Wow", "Wow", KT_PARAM_CONTINUOUS, 0.f, 100.f, 50.f, 0xF }, 0, 36 },
            { { "Difus", "Diffuse", KT_PARAM_CONTINUOUS, 0.f, 100.f, 0.f, 0xF }, 1700, 40 },
        };
        build<Zarn_Delay::Block>(rows);
    }
};

const DelayTable& table()
{
    static const DelayTable t;
    return t;
}

// Built at load, as every module's table is.
const DelayTable& gBuiltAtLoad = table();

// The rows' offsets are the values' places in table order.
static_assert(sizeof(Zarn_Delay::Block) == 44, "eleven floats");
static_assert(offsetof(Zarn_Delay::Block, value) == 0, "the block is the values in table order");
static_assert(Zarn_LentLines<Zarn_Delay::kLongLine, Zarn_Delay::kLongLine, Zarn_Delay::kShortLine,
                  Zarn_Delay::kShortLine>::kBytes
        == Zarn_Delay::kSharedBytes,
    "two long and two short lines fill the shared block");

} // namespace

Zarn_Delay::Zarn_Delay(KT_Instance* audioMan, const char* name, bool withMode)
    : Zarn_TableEffect(audioMan, name, table())
{
    (void)gBuiltAtLoad;
    if (withMode)
        KT_STD::debugPrint("Zarn_Delay %s: no mode variant, built without it", name);
}

KT_ProcessCallback Zarn_Delay::getProcessCallback(KT_RenderIO* context)
{
    return &Zarn_Delay::render;
}

void Zarn_Delay::reset()
{
    mClearRequest.store(true, std::memory_order_release);
    mLines.create();
}

void Zarn_Delay::setup(KT_RenderIO* context)
{
    // Laid here, on the engaging thread, so that the first selection of the module in an
    // effect slot does not zero 2 MiB on the audio thread.
    mLines.layOver(getSharedMemoryBlock(kSharedBytes));
}

double Zarn_Delay::sixteenthSamples(double sampleRate, double tempo)
{
    return sampleRate * 60.0 / (2.0 * tempo);
}

float Zarn_Delay::lowPassCoefficient(float lp, double sampleRate)
{
    const float amount = lp * 0.01f;
    double omega
        = 2.0 * kPi * 110.0 * std::exp2((70.0 * double(amount) + 80.0 - 69.0) / 12.0) / sampleRate;
    omega = std::min(omega, kPi);
    const double j = 2.0 - std::cos(omega);
    float k = float(j - std::sqrt(j * j - 1.0));
    // Above 75 the filter opens further, fully at 100.
    if (amount > 0.75f)
        k *= (1.f - amount) * 4.f;
    return k;
}

float Zarn_Delay::highPassFrequency(float hp)
{
    const double u = 1.0 - double(hp) * 0.01;
    const double f = 110.0 * std::exp2(((1.0 - u * u) * 110.0 - 69.0) / 12.0);
    return float(std::clamp(f, 10.0, 8000.0));
}

void Zarn_Delay::render(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    KT_StereoRows rows;
    if (!KT_getStereoRows(*firstSubBlock, *numSubBlocks, frame, io, rows)
        || frame->module == nullptr || frame->myParams == nullptr)
        return;
    auto* self = static_cast<Zarn_Delay*>(frame->module);
    KT_SampleDelay* line = self->line(0);
    const double sampleRate = io->mSampleRateD > 0.0 ? io->mSampleRateD : double(io->mSampleRate);
    if (line == nullptr || !(sampleRate > 0.0)) {
        KT_passThrough(rows);
        return;
    }
    const float* v = static_cast<const Block*>(frame->myParams)->value;
    State& s = self->mState;
    const int32_t n = *numSubBlocks;
    const int32_t pairs = kSubBlockSamples * n;

    const bool clear = self->mClearRequest.exchange(false, std::memory_order_acq_rel);
    if (clear) {
        s.up.clear();
        s.down.clear();
    }
    KT_Polyphase::upsample2x(s.buffer, rows.inLeft, rows.inRight, rows.frames, &s.up, false);

    // Wow LFO, once per call.
    const float w = v[kWow] * 0.005f;
    s.wowPhase += float(double(pairs) * (0.7 + 0.2 * double(w)) / sampleRate);
    if (s.wowPhase >= 1.f)
        s.wowPhase -= 1.f;
    if (!(s.wowPhase >= 0.f && s.wowPhase < 1.f))
        s.wowPhase = wrapUnit(s.wowPhase);

    const double sixteenth = sixteenthSamples(sampleRate, io->mTempo);
    const double t = double(s.wowPhase);
    const double twoPi = 2.0 * kPi;
    const double raw[3] = {
        std::sin(twoPi * t) * 150.0 * w + sixteenth * v[kLeftDelay],
        std::sin(twoPi * (t + 0.33)) * 115.0 * w + sixteenth * v[kCenterDelay],
        std::sin(twoPi * (t + 0.66)) * 150.0 * w + sixteenth * v[kRightDelay],
    };
    float target[3];
    for (int32_t k = 0; k < 3; ++k) {
        // A tempo of 0 (or none) makes the tap infinite: it rests at the longest delay.
        const double d = std::isnan(raw[k]) ? double(kMaxTapDelay) : raw[k];
        target[k] = float(std::clamp(d, 1.0, double(kMaxTapDelay)));
    }

    const float lowK = lowPassCoefficient(v[kLP], sampleRate);
    const double omega = 2.0 * kPi * double(highPassFrequency(v[kHP]));
    const double twiceRate = 2.0 * sampleRate;
    const float hpA = float(twiceRate / (twiceRate + omega));
    const float hpB = float((twiceRate - omega) / (twiceRate + omega));

    if (clear) {
        std::memset(line->buffer, 0, sizeof(float) * size_t(line->mask + 1));
        s.lowPass = 0.f;
        s.highPassInput = 0.f;
        s.highPassOutput = 0.f;
        for (int32_t k = 0; k < 3; ++k)
            s.tapDelay[k] = target[k];
    }

    float delta[3];
    for (int32_t k = 0; k < 3; ++k)
        delta[k] = (target[k] - s.tapDelay[k]) / float(pairs);
    const float centerVol = v[kCenterVol] * 0.01f;
    const float sideVol = v[kSideVol] * 0.01f;
    const float dryVol = v[kDry] * 0.01f;
    const float feedback = v[kFeedback] * 0.01f;

    for (int32_t i = 0; i < pairs; ++i) {
        for (int32_t k = 0; k < 3; ++k)
            s.tapDelay[k] = std::clamp(s.tapDelay[k] + delta[k], 1.f, kMaxTapDelay);
        // Read before this sample's write: delay k gives the sample written k + 1 ago.
        const float centre = line->readF(s.tapDelay[1]);
        const float left = line->readF(s.tapDelay[0]);
        const float right = line->readF(s.tapDelay[2]);
        const float dryL = s.buffer[2 * i];
        const float dryR = s.buffer[2 * i + 1];
        const float c = centre * 0.7071f * centerVol;
        s.buffer[2 * i] = dryL * dryVol + left * sideVol + c;
        s.buffer[2 * i + 1] = dryR * dryVol + right * sideVol + c;
        const float x = (dryL + dryR) * 0.7071f + centre * feedback;
        s.lowPass = x + (s.lowPass - x) * lowK;
        const float y = hpA * (s.lowPass - s.highPassInput) + hpB * s.highPassOutput;
        s.highPassInput = s.lowPass;
        s.highPassOutput = y;
        line->write(y);
    }

    // A non-finite input would circulate in the line and resamplers; the next call starts from
    // silence.
    float sum = s.lowPass + s.highPassOutput;
    for (int32_t i = 0; i < 2 * pairs; ++i)
        sum += s.buffer[i];
    if (!std::isfinite(sum))
        self->mClearRequest.store(true, std::memory_order_release);

    KT_Polyphase::downsample2x(rows.outLeft, rows.outRight, s.buffer, rows.frames, &s.down, false);
}
