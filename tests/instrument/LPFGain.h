#pragma once
// The small-signal gain of a low-pass voice: measured as the level of a settled sine's output
// over its input level, and the output DC blocker's own gain, which a measurement divides out
// where it matters.

#include "HPFRenderRig.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace ZarnTest {

/**
 * Output level over input level of a sine of amplitude `amp` at `hz` through the voice (its
 * `drive(frames, input)` renders and returns the output), over `length` frames once `settle`
 * frames have passed.
 */
template <class Voice>
double settledSineGain(
    Voice& voice, double hz, double amp, int32_t settle = 4096, int32_t length = 8192)
{
    const double rate = double(voice.record().mSampleRate);
    const std::vector<float> out = voice.drive(settle + length, sineInput(amp, hz, rate));
    return toneLevel(out, hz, rate, size_t(settle)) / amp;
}

/**
 * The output DC blocker's gain at `hz` for a member oversampling `os` times: pole
 * 1 - (88 / os) / fs, running at os x fs.
 */
inline double dcBlockerGain(int32_t os, double hz, double rate)
{
    const double r = 1.0 - 88.0 / double(os) / rate;
    const std::complex<double> zi = std::polar(1.0, -2.0 * M_PI * hz / (double(os) * rate));
    return std::abs((1.0 - zi) / (1.0 - r * zi));
}

} // namespace ZarnTest
