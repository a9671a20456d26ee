#pragma once
// The sample-rate fields of a render record, filled consistently from one rate.

#include "KantilFrame/Objects/KT_RenderIO.h"

#include <cstdint>

namespace ZarnTest {

/** Sets every rate and sample-time field of `io` from `sampleRate` (Hz). */
inline void setRecordRate(KT_RenderIO& io, double sampleRate)
{
    io.mSampleRate = float(sampleRate);
    io.mSampleRateD = sampleRate;
    io.mSampleTime = float(1.0 / sampleRate);
    io.mSampleTimeD = 1.0 / sampleRate;
    io.mSampleRateInt = int32_t(sampleRate);
}

} // namespace ZarnTest
