#pragma once
// A Digital wave block of a test's own, as a voice of the oscillator module holds it.

#include "ObjectLibrary/DSP/KT_OscillatorVoice.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace ZarnTest {

/**
 * A zeroed wave block whose delay ring has storage of the longest length (a voice's ring at the
 * highest rate), the write index at 0.
 */
struct OwnDigitalWave : KT_ZarnDigitalWave {
    OwnDigitalWave()
        : KT_ZarnDigitalWave {}
        , ring(size_t(kZarnDigitalDelayLength), 0.0f)
    {
        delay.samples = ring.data();
        delay.length = kZarnDigitalDelayLength;
    }
    OwnDigitalWave(const OwnDigitalWave&) = delete;
    OwnDigitalWave& operator=(const OwnDigitalWave&) = delete;

    std::vector<float> ring;
};

inline std::unique_ptr<OwnDigitalWave> ownDigitalWave()
{
    return std::make_unique<OwnDigitalWave>();
}

} // namespace ZarnTest
