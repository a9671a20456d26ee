#pragma once
// Measurements of rendered audio that tests of several areas share: level, pitch and onset.

#include "support/Cents.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ZarnTest {

/** The RMS of x[from, to) (to clipped to the size); 0 for an empty range. */
double rms(const std::vector<float>& x, size_t from, size_t to);

/**
 * The fundamental of a steady stretch of `length` frames from `from` by autocorrelation: the lag
 * of the first repetition close to the strongest one between 30 Hz and 2 kHz (so not a
 * multiple of the period), refined between its neighbours. x must hold `rate / 30 + 1` frames
 * beyond the stretch.
 */
double measuredPitch(const std::vector<float>& x, size_t from, size_t length, double rate);

/** The first frame whose magnitude passes `threshold`, or -1. */
int64_t onset(const std::vector<float>& x, float threshold);


} // namespace ZarnTest
