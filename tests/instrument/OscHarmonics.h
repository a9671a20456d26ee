#pragma once
// Spectral measurements of rendered oscillator signals: the level of single harmonics and the
// share of power that lies between the harmonics (aliasing and noise).

#include "KantilFrame/Math/KT_FFT.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace ZarnTest {

/** Amplitude of the Hann-windowed signal at frequency `hz` (a single-bin DFT). */
inline double harmonicLevel(const std::vector<float>& signal, double sampleRate, double hz)
{
    const double pi = 3.14159265358979323846;
    const size_t n = signal.size();
    double re = 0.0;
    double im = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * pi * double(i) / double(n));
        const double phase = 2.0 * pi * hz * double(i) / sampleRate;
        re += w * signal[i] * std::cos(phase);
        im -= w * signal[i] * std::sin(phase);
    }
    return 2.0 * std::sqrt(re * re + im * im) / (0.5 * double(n));
}

/** Power of a windowed spectrum: all of it, and the part that lies between the harmonics. */
struct HarmonicPower {
    double total;
    double between;
};

/**
 * The power of the first 16384 samples (Blackman-Harris window) in the bins from `guard` up to
 * the Nyquist frequency that lie between `lowHz` and `highHz`: in total, and the part more than
 * `guard` bins away from every harmonic of each of `fundamentals`.
 */
inline HarmonicPower harmonicPower(const std::vector<float>& signal, double sampleRate,
    const std::vector<double>& fundamentals, int32_t guard = 6, double lowHz = 0.0,
    double highHz = 1e300)
{
    constexpr int32_t kCode = 14;
    constexpr int32_t kSize = 1 << kCode;
    const double pi = 3.14159265358979323846;
    std::vector<float> buffer(kSize);
    for (int32_t i = 0; i < kSize; ++i) {
        const double x = 2.0 * pi * i / kSize;
        const double w = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2.0 * x)
            - 0.01168 * std::cos(3.0 * x);
        buffer[size_t(i)] = float(w * signal.at(size_t(i)));
    }
    KT_FFT fft;
    fft.forward(kCode, buffer.data());
    const int32_t half = kSize / 2;
    const double binHz = sampleRate / kSize;
    HarmonicPower power { 0.0, 0.0 };
    for (int32_t k = guard; k < half; ++k) {
        const double hz = k * binHz;
        if (hz < lowHz || hz > highHz)
            continue;
        const double re = buffer[size_t(k)];
        const double im = buffer[size_t(half + k)];
        const double bin = re * re + im * im;
        power.total += bin;
        bool between = true;
        for (double fundamental : fundamentals) {
            const double nearest = std::round(hz / fundamental) * fundamental;
            between = between && std::fabs(hz - nearest) > guard * binHz;
        }
        if (between)
            power.between += bin;
    }
    return power;
}

/** The same for the harmonics of one fundamental. */
inline HarmonicPower harmonicPower(const std::vector<float>& signal, double sampleRate,
    double fundamental, int32_t guard = 6, double lowHz = 0.0, double highHz = 1e300)
{
    return harmonicPower(
        signal, sampleRate, std::vector<double> { fundamental }, guard, lowHz, highHz);
}

/**
 * Share of the power of the first 16384 samples (Blackman-Harris window) that lies more than
 * `guard` bins away from every harmonic of `fundamental` below the Nyquist frequency, DC
 * excluded. A band-limited periodic signal gives a small share; aliasing and noise raise it.
 */
inline double inharmonicShare(
    const std::vector<float>& signal, double sampleRate, double fundamental, int32_t guard = 6)
{
    const HarmonicPower power = harmonicPower(signal, sampleRate, fundamental, guard);
    return power.total > 0.0 ? power.between / power.total : 0.0;
}

/** h_n / h_1 of a pulse that is high for the fraction d of its cycle: |sin(n pi d)| / n sin(pi d).
 */
inline double pulseRatio(int32_t n, double d)
{
    const double pi = 3.14159265358979323846;
    return std::fabs(std::sin(n * pi * d)) / (n * std::sin(pi * d));
}

} // namespace ZarnTest
