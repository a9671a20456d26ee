#pragma once
/**
 * `DSP_InterpolationDelay`: the write and read operations of a delay ring laid out flat as float
 * samples and the int32 index of the newest sample (`writeIndex`), so that the ring can live
 * inside a voice's state block. A ring either holds its samples itself (`samples[kLength]`, a
 * fixed length) or points at them (`samples`, `length`: the Digital oscillator's rings,
 * `KT_ZarnDelayRing`, whose storage is sized for the host's rate). Nothing here allocates or
 * clears.
 *
 * `write` advances the index (wrapping to 0 at the length) and then stores, so the index always
 * points at the newest sample. `read(line, d)` returns the sample d writes older than the newest
 * one. An age that leaves the ring after one wrap fails the framework assertion; the position is
 * computed in 64 bits, so no age, however large, can overflow or index outside the ring. A ring
 * without storage (length 0) keeps no writes and reads 0.
 *
 * Thread contract: one voice's ring is used by one render call at a time (audio thread or voice
 * worker); no locks, no allocation. The assertions throw: a render that reads must catch.
 */
#include "KantilFrame/Base/KT_STD.h"

#include <cmath>
#include <cstdint>

namespace DSP_InterpolationDelay {

/** Samples the ring holds: its fixed length, or the length of the storage it points at. */
template <typename Line> inline int32_t ringLength(const Line& line)
{
    if constexpr (requires { Line::kLength; })
        return Line::kLength;
    else
        return line.length;
}

/** Advances the write index (wrapping to 0) and stores x there. Audio thread / voice worker. */
template <typename Line> inline void write(Line& line, float x)
{
    const int32_t length = ringLength(line);
    if (length <= 0)
        return;
    int32_t i = line.writeIndex + 1;
    // An index outside the ring (a damaged block) restarts at 0 instead of writing past it.
    if (i >= length || i < 0)
        i = 0;
    line.writeIndex = i;
    line.samples[i] = x;
}

/**
 * The sample `age` writes older than the newest (0 is the newest; the length is the newest
 * again). A position still outside the ring after one wrap fails the assertion "Sample-Read out
 * of low range!" or "Sample-Read out of high range!". Audio thread / voice worker.
 */
template <typename Line> inline float read(const Line& line, int64_t age)
{
    const int32_t length = ringLength(line);
    if (length <= 0)
        return 0.0f;
    int64_t i = static_cast<int64_t>(line.writeIndex) - age;
    if (i < 0)
        i += length;
    KT_ASSERT_AT(
        i >= 0, "ObjectLibrary/DSP/DSP_InterpolationDelay.h", 45, "Sample-Read out of low range!");
    KT_ASSERT_AT(i < length, "ObjectLibrary/DSP/DSP_InterpolationDelay.h", 46,
        "Sample-Read out of high range!");
    return line.samples[i];
}

} // namespace DSP_InterpolationDelay

/**
 * The sample floor(length + 0.5) writes behind the newest one, without interpolation. A length
 * that is not a number reads the newest sample (age 0); a length beyond the 32-bit range is held
 * at the edge of that range, so that it fails the read's range assertion instead of overflowing
 * the conversion. Audio thread / voice worker.
 */
template <typename Line> inline float readDelayRounded(const Line& line, float length)
{
    float rounded = std::floor(length + 0.5f);
    if (rounded != rounded)
        rounded = 0.0f;
    constexpr float kLimit = 2147483520.0f; // the largest float below 2^31
    if (rounded > kLimit)
        rounded = kLimit;
    if (rounded < -kLimit)
        rounded = -kLimit;
    return DSP_InterpolationDelay::read(line, static_cast<int64_t>(static_cast<int32_t>(rounded)));
}
