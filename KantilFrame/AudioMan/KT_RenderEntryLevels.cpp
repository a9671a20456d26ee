// Level metering of the host's input and output channels, once per host block, for the
// parameter manager's meter parameters.

#include "KantilFrame/AudioMan/KT_RenderEntry.h"

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Base/KT_Relaxed.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

#include <cmath>
#include <cstring>

float KT_RenderEntry::fastDecibels(float value)
{
    if (!(value >= 0.00001f))
        return -120.f;
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const float exponent = float((bits >> 23) & 0xffu);
    const uint32_t mantissaBits = (bits & 0x7fffffu) | 0x3f800000u;
    float m;
    std::memcpy(&m, &mantissaBits, sizeof(m));
    return (exponent - 128.f + ((2.f - m / 3.f) * m - 2.f / 3.f)) * 6.0377364f;
}

void KT_RenderEntry::measureLevels(int32_t bank, int32_t channels, int32_t frames)
{
    if (bank < 0 || bank > 1)
        return;
    float* meters = mMeters[bank];
    KT_RenderIO* io = mOwner.getIORecord();
    if (channels < 0)
        channels = 0;
    if (channels > 16)
        channels = 16;
    for (int32_t c = 0; c < channels; ++c) {
        const float* buffer = nullptr;
        if (io != nullptr)
            buffer = bank == 0 ? io->mInputs[c] : io->mOutputs[c];
        if (buffer == nullptr || frames <= 0) {
            KT_Relaxed::store(meters[16 + c], 0.f);
            KT_Relaxed::store(meters[c], -1.f);
            continue;
        }
        float peak = meters[16 + c];
        float sum = 0.f;
        for (int32_t i = 0; i < frames; ++i) {
            const float x = buffer[i];
            const float magnitude = std::fabs(x);
            const float decayed = peak * 0.999f;
            peak = magnitude > decayed ? magnitude : decayed;
            sum += x * x;
        }
        // An unused channel's -1 is a mark, not a level to decay from.
        const float stored = meters[c] > 0.f ? meters[c] : 0.f;
        float level = std::sqrt(sum * 0.03f / float(frames)) + stored * 0.93f;
        // Non-finite input never settles in the meters.
        if (!std::isfinite(level))
            level = 0.f;
        if (!std::isfinite(peak))
            peak = 0.f;
        // The meters are display data that other threads read: relaxed atomic stores.
        KT_Relaxed::store(meters[c], level);
        KT_Relaxed::store(meters[16 + c], peak);
    }
    for (int32_t c = channels; c < 16; ++c) {
        KT_Relaxed::store(meters[16 + c], 0.f);
        KT_Relaxed::store(meters[c], -1.f);
    }

    float largestLevel = -1.f;
    float largestPeak = 0.f;
    for (int32_t c = 0; c < 16; ++c) {
        largestLevel = meters[c] > largestLevel ? meters[c] : largestLevel;
        largestPeak = meters[16 + c] > largestPeak ? meters[16 + c] : largestPeak;
    }
    if (bank == 0) {
        KT_Relaxed::store(mLevelDisplay.inputVU, fastDecibels(largestLevel));
        KT_Relaxed::store(mLevelDisplay.inputPeak, fastDecibels(largestPeak));
        return;
    }
    KT_Relaxed::store(mLevelDisplay.outputVU, fastDecibels(largestLevel));
    KT_Relaxed::store(mLevelDisplay.outputPeak, fastDecibels(largestPeak));
    const double secondsPerFrame = io != nullptr ? io->mSampleTimeD : 0.0;
    mPeakHoldSeconds += double(frames > 0 ? frames : 0) * secondsPerFrame;
    if (mPeakHoldSeconds > 4.0 && mPeakHold > 0.00001f)
        mPeakHold *= 0.9f;
    if (largestPeak > mPeakHold) {
        mPeakHold = largestPeak;
        mPeakHoldSeconds = 0.0;
    }
}
