// The Model value 4: the voice mixed with up to six taps of a 9600-sample delay line whose delay
// times sweep back and forth as triangles, each read with linear interpolation.

#include "ObjectLibrary/DSP/DSP_InterpolationDelay.h"
#include "Projects/Zarn/HighPass/KT_ZarnHPF.h"
#include "Projects/Zarn/HighPass/KT_ZarnHPFRender.h"

#include <cmath>

namespace {

constexpr int32_t kMaxTaps = 6;
/** Sweep speeds (as fractions of the rate) and, by their sign, the starting direction. */
constexpr float kTapSpeed[kMaxTaps]
    = { -0.019523559f, 0.019912209f, -0.06288439f, 0.06216538f, -0.11002313f, 0.10745242f };

/** Restarts the line and puts each tap at its starting position for the cutoff note. */
void restart(KT_ZarnHPFDelayArea& area, float freq)
{
    std::memset(area.line.samples, 0, sizeof(area.line.samples));
    area.line.writeIndex = 0;
    for (int32_t i = 0; i < kMaxTaps; ++i) {
        area.tapDirection[i] = 0;
        const double start = static_cast<double>(freq - 30.0f) * kTapSpeed[i] * 0.05
            + (kTapSpeed[i] < 0.0f ? 1.0 : 0.0);
        area.tapPosition[i] = static_cast<float>(start - std::floor(start));
    }
}

/** The step of tap k in its current direction. */
float tapStep(const KT_ZarnHPFDelayArea& area, int32_t k, float speed)
{
    return area.tapDirection[k] != 0 ? -speed : speed;
}

/**
 * The line read a fractional distance back, interpolated linearly. The distance is kept inside
 * the line (a rate above 384 kHz, or a tap driven outside [0, 1], would otherwise read past it).
 */
float readTap(const KT_ZarnHPFDelayArea& area, float distance)
{
    constexpr float kFarthest = static_cast<float>(kZarnHPFDelayLength - 2);
    if (!(distance >= 0.0f))
        distance = 0.0f;
    if (distance > kFarthest)
        distance = kFarthest;
    const float whole = std::floor(distance);
    const float fraction = distance - whole;
    const int64_t age = static_cast<int64_t>(whole);
    const float a = DSP_InterpolationDelay::read(area.line, age);
    const float b = DSP_InterpolationDelay::read(area.line, age + 1);
    return a + (b - a) * fraction;
}

} // namespace

void KT_ZarnHPF::processDelay(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    using namespace KT_ZarnHPFRender;
    Call call;
    if (!open(call, firstSubBlock, numSubBlocks, frame, io, false))
        return;
    const KT_ZarnHPFParams& p = *call.params;
    KT_ZarnHPFVoice& v = *call.voice;
    KT_ZarnHPFDelayArea& area = v.delay;

    const KT_OscModRows rows(*io, call.first);
    const float m = rows.at(p.delayModSource[0], 0);
    const float f = KT_math::NoteToFrequency(64.0f * m + 76.0f);
    const float w = f / io->mSampleRate;

    if (v.needsClear != 0 || v.noteStarted != 0) {
        v.needsClear = 0;
        v.noteStarted = 0;
        restart(area, p.Freq);
    }

    float taps = std::fabs(p.FMDpt) * 6.0f / 120.0f;
    taps = taps < static_cast<float>(kMaxTaps) ? taps : static_cast<float>(kMaxTaps);
    const int32_t n = taps >= 0.0f ? static_cast<int32_t>(taps) : 0;
    float speed[kMaxTaps];
    for (int32_t k = 0; k < n; ++k)
        speed[k] = kTapSpeed[k] * w * p.Res * 0.01f;
    const float divisor = static_cast<float>(n + 1);
    // A rate at or below 40 Hz (or none at all) writes nothing.
    const bool audible = f > 40.0f && std::isfinite(w);

    try {
        for (int32_t j = 0; j < call.frames; ++j) {
            DSP_InterpolationDelay::write(area.line, call.inLeft[j]);
            if (!audible)
                continue;
            float sum = DSP_InterpolationDelay::read(area.line, 0);
            for (int32_t k = 0; k < n; ++k) {
                float& position = area.tapPosition[k];
                position += tapStep(area, k, speed[k]);
                if (position > 1.0f) {
                    area.tapDirection[k] = kTapSpeed[k] > 0.0f ? 1 : 0;
                    position += 2.0f * tapStep(area, k, speed[k]);
                }
                if (position < 0.0f) {
                    area.tapDirection[k] = kTapSpeed[k] < 0.0f ? 1 : 0;
                    position += 2.0f * tapStep(area, k, speed[k]);
                }
                sum += readTap(area, position / w);
            }
            call.outLeft[j] = sum / divisor;
        }
    } catch (...) {
        // Unreachable with the distance kept inside the line; a render never throws.
        KT_RTLog::postLimited(limiters().badCall, "KT_ZarnHPF: delay read failed; output silenced");
        std::memset(call.outLeft, 0, sizeof(float) * size_t(call.frames));
        v.needsClear = 1;
        return;
    }
    guardState(call, allFinite(area.tapPosition, kMaxTaps));
}
