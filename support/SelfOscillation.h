#pragma once
// The pitch of a resonant filter, measured from its rendered output. A self-oscillation is
// measured by the maximum of its Hann-windowed spectrum (a coarse FFT peak, refined over the whole
// analysis window): it works from a few tens of hertz up to close below the Nyquist frequency,
// where zero crossings of the sampled signal no longer count periods reliably, and it ignores the
// small noise that starts the oscillation. Where the filter does not self-oscillate, the pitch is
// its resonance peak, taken from the spectrum of its impulse response.

#include "KantilFrame/Math/KT_FFT.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ZarnTest {

/** What `measureSelfOscillation` found in the analysis window. */
struct SelfOscillation {
    /** The frequency of the strongest component, Hz (0 when there is nothing to measure). */
    double hz = 0.0;
    /** RMS of the window, mean removed. */
    double rms = 0.0;
    /** |RMS of the second half - RMS of the first half| / the larger of the two. */
    double drift = 1.0;

    /** An oscillation that has settled: a clear level that no longer grows or decays. */
    bool steady(double minRms = 1e-4, double maxDrift = 0.05) const
    {
        return hz > 0.0 && rms >= minRms && drift <= maxDrift;
    }
};

namespace SelfOscillationDetail {

constexpr double kPi = 3.14159265358979323846;

/**
 * |sum w[i] x[i] e^(-j 2 pi f i / rate)|^2 of the windowed signal, by renormalised phasors: four
 * of them, each over every fourth sample, so that the four sums do not wait on one another.
 */
inline double power(const std::vector<double>& windowed, double hz, double rate)
{
    const double step = -2.0 * kPi * hz / rate;
    const double cs = std::cos(4.0 * step);
    const double sn = std::sin(4.0 * step);
    double pr[4], pi[4], re[4] = {}, im[4] = {};
    for (int32_t k = 0; k < 4; ++k) {
        pr[k] = std::cos(k * step);
        pi[k] = std::sin(k * step);
    }
    const size_t n = windowed.size();
    const double* x = windowed.data();
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        for (int32_t k = 0; k < 4; ++k) {
            re[k] += x[i + size_t(k)] * pr[k];
            im[k] += x[i + size_t(k)] * pi[k];
            const double nr = pr[k] * cs - pi[k] * sn;
            pi[k] = pr[k] * sn + pi[k] * cs;
            pr[k] = nr;
        }
        if ((i & 1023) == 1020) {
            // Keep the phasors on the unit circle over long windows.
            for (int32_t k = 0; k < 4; ++k) {
                const double m = std::sqrt(pr[k] * pr[k] + pi[k] * pi[k]);
                pr[k] /= m;
                pi[k] /= m;
            }
        }
    }
    for (int32_t k = 0; i < n; ++i, ++k) {
        re[k] += x[i] * pr[k];
        im[k] += x[i] * pi[k];
    }
    const double sumRe = (re[0] + re[1]) + (re[2] + re[3]);
    const double sumIm = (im[0] + im[1]) + (im[2] + im[3]);
    return sumRe * sumRe + sumIm * sumIm;
}

/** One transform object per thread: making one plans every size, costlier than a measurement. */
inline KT_FFT& fft()
{
    static thread_local KT_FFT transform;
    return transform;
}

/**
 * w[i] = 0.5 - 0.5 cos(2 pi i / n) for i in [0, n), by a rotating phasor renormalised now and then
 * (a cosine call per sample was a large part of a measurement's cost).
 */
inline std::vector<double> hannWindow(size_t n)
{
    std::vector<double> w(n);
    const double step = 2.0 * kPi / double(n);
    const double cs = std::cos(step);
    const double sn = std::sin(step);
    double pr = 1.0, pi = 0.0;
    for (size_t i = 0; i < n; ++i) {
        w[i] = 0.5 - 0.5 * pr;
        const double nr = pr * cs - pi * sn;
        pi = pr * sn + pi * cs;
        pr = nr;
        if ((i & 1023) == 1023) {
            const double m = std::sqrt(pr * pr + pi * pi);
            pr /= m;
            pi /= m;
        }
    }
    return w;
}

/**
 * The frequency near `start` where `powerAt` (a smooth peak, such as the main lobe of a windowed
 * spectrum) is largest: a parabola through the log power at start and start +- h gives the next
 * estimate, and h shrinks with each step until the estimate moves by less than `tolerance`. A
 * handful of evaluations reaches what a golden-section search needs forty for. The estimate
 * never leaves [start - limit, start + limit].
 */
template <class PowerAt>
double refinePeak(PowerAt&& powerAt, double start, double h, double limit, double tolerance)
{
    double f = start;
    for (int32_t k = 0; k < 12; ++k) {
        const double a = std::log(powerAt(f - h) + 1e-300);
        const double b = std::log(powerAt(f) + 1e-300);
        const double c = std::log(powerAt(f + h) + 1e-300);
        const double d = a - 2.0 * b + c;
        double move = 0.0;
        if (d < 0.0)
            move = std::clamp(0.5 * h * (a - c) / d, -h, h);
        else
            move = a > c ? -h : (c > a ? h : 0.0); // not yet inside the lobe's top: step uphill
        const double next = std::clamp(f + move, start - limit, start + limit);
        const double moved = std::fabs(next - f);
        f = next;
        if (moved < tolerance && d < 0.0)
            break;
        h = std::max(std::min(h, 4.0 * moved), 0.5 * tolerance);
    }
    return f;
}

/** Frequency of the FFT peak of the last 2^k (k <= 14) samples, parabolically interpolated. */
inline double coarsePeak(const std::vector<double>& centred, double rate, double& binHz)
{
    int32_t code = KT_FFT::kMaxSizeCode;
    while (code > KT_FFT::kMinSizeCode && size_t(KT_FFT::getNumSamples(code)) > centred.size())
        --code;
    const int32_t n = KT_FFT::getNumSamples(code);
    if (size_t(n) > centred.size())
        return 0.0;
    std::vector<float> buffer(static_cast<size_t>(n));
    const size_t offset = centred.size() - size_t(n);
    const std::vector<double> window = hannWindow(size_t(n));
    for (int32_t i = 0; i < n; ++i)
        buffer[size_t(i)] = float(window[size_t(i)] * centred[offset + size_t(i)]);
    fft().forward(code, buffer.data());
    const int32_t half = n / 2;
    std::vector<double> mag(size_t(half), 0.0);
    for (int32_t k = 1; k < half; ++k) {
        const double re = buffer[size_t(k)];
        const double im = buffer[size_t(half + k)];
        mag[size_t(k)] = re * re + im * im;
    }
    // Bins 0 and 1 hold what is left of the mean; the oscillation lies above.
    int32_t best = 2;
    for (int32_t k = 2; k < half; ++k)
        if (mag[size_t(k)] > mag[size_t(best)])
            best = k;
    double delta = 0.0;
    if (best + 1 < half) {
        const double a = std::log(mag[size_t(best - 1)] + 1e-300);
        const double b = std::log(mag[size_t(best)] + 1e-300);
        const double c = std::log(mag[size_t(best + 1)] + 1e-300);
        const double d = a - 2.0 * b + c;
        if (d < 0.0)
            delta = std::clamp(0.5 * (a - c) / d, -0.5, 0.5);
    }
    binHz = rate / n;
    return (best + delta) * binHz;
}

} // namespace SelfOscillationDetail

/**
 * Measures the oscillation in `signal[from, end)` sampled at `rate`: its frequency (the maximum
 * of the Hann-windowed spectrum, found to a small fraction of a cent), its RMS and how much the
 * level still changes across the window. The window should hold ten periods or more.
 */
inline SelfOscillation measureSelfOscillation(
    const std::vector<float>& signal, double rate, size_t from)
{
    using namespace SelfOscillationDetail;
    SelfOscillation result;
    if (from >= signal.size() || signal.size() - from < 512)
        return result;
    const size_t n = signal.size() - from;
    double mean = 0.0;
    for (size_t i = 0; i < n; ++i)
        mean += signal[from + i];
    mean /= double(n);
    std::vector<double> centred(n);
    double first = 0.0, second = 0.0;
    for (size_t i = 0; i < n; ++i) {
        centred[i] = double(signal[from + i]) - mean;
        (i < n / 2 ? first : second) += centred[i] * centred[i];
    }
    const double r1 = std::sqrt(first / double(n / 2));
    const double r2 = std::sqrt(second / double(n - n / 2));
    result.rms = std::sqrt((first + second) / double(n));
    result.drift = std::max(r1, r2) > 0.0 ? std::fabs(r2 - r1) / std::max(r1, r2) : 1.0;
    if (!(result.rms > 0.0) || !std::isfinite(result.rms))
        return result;

    double coarseBin = 0.0;
    const double coarse = coarsePeak(centred, rate, coarseBin);
    if (!(coarse > 0.0))
        return result;

    std::vector<double> windowed = hannWindow(n);
    for (size_t i = 0; i < n; ++i)
        windowed[i] *= centred[i];
    // Scan the coarse peak's neighbourhood at half the window's bin (the Hann main lobe is four
    // bins wide, so the scan lands on its top half), then refine on the main lobe.
    const double fineBin = rate / double(n);
    const double lo = std::max(coarse - 1.5 * coarseBin, 0.5 * fineBin);
    const double hi = std::min(coarse + 1.5 * coarseBin, 0.5 * rate - fineBin);
    double best = coarse;
    double bestPower = -1.0;
    for (double f = lo; f <= hi; f += 0.5 * fineBin) {
        const double p = power(windowed, f, rate);
        if (p > bestPower) {
            bestPower = p;
            best = f;
        }
    }
    result.hz = refinePeak([&](double f) { return power(windowed, f, rate); }, best, 0.25 * fineBin,
        0.5 * fineBin, 1e-9 * best);
    return result;
}

/**
 * The frequency of the largest magnitude of the spectrum of `signal[from, end)` taken whole (no
 * window): for the decayed response to an impulse this is the peak of the filter's magnitude
 * response, its resonance peak. 0 when there is nothing to measure.
 */
inline double responsePeakHz(const std::vector<float>& signal, double rate, size_t from)
{
    using namespace SelfOscillationDetail;
    if (from >= signal.size() || signal.size() - from < 256)
        return 0.0;
    // The response is taken as it is: removing its mean would add the spectrum of a step.
    const std::vector<double> response(signal.begin() + long(from), signal.end());
    // Coarse: the FFT of the first 16384 samples (zero-padded), parabolically interpolated.
    const int32_t code = KT_FFT::kMaxSizeCode;
    const int32_t n = KT_FFT::getNumSamples(code);
    std::vector<float> buffer(static_cast<size_t>(n), 0.0f);
    for (size_t i = 0; i < response.size() && i < size_t(n); ++i)
        buffer[i] = float(response[i]);
    fft().forward(code, buffer.data());
    const int32_t half = n / 2;
    auto mag = [&](int32_t k) {
        const double re = buffer[size_t(k)];
        const double im = buffer[size_t(half + k)];
        return re * re + im * im;
    };
    int32_t best = 1;
    for (int32_t k = 1; k < half; ++k)
        if (mag(k) > mag(best))
            best = k;
    if (!(mag(best) > 0.0))
        return 0.0;
    const double coarseBin = rate / n;
    // Fine: the whole response, scanned around the coarse peak and refined on its top.
    const double lo = std::max((best - 1.5) * coarseBin, 0.25 * coarseBin);
    const double hi = (best + 1.5) * coarseBin;
    const double step = std::min(0.25 * rate / double(response.size()), 0.05 * coarseBin);
    double peak = best * coarseBin;
    double peakPower = -1.0;
    for (double f = lo; f <= hi; f += step) {
        const double p = power(response, f, rate);
        if (p > peakPower) {
            peakPower = p;
            peak = f;
        }
    }
    return refinePeak(
        [&](double f) { return power(response, f, rate); }, peak, 0.5 * step, step, 1e-9 * peak);
}

/** How a filter pitch was found. */
enum class FilterPitchKind { None, Oscillation, ResonancePeak };

struct FilterPitch {
    double hz = 0.0;
    FilterPitchKind kind = FilterPitchKind::None;
};

/**
 * The pitch of a resonant filter at full resonance, rendered by `render(frames, kick)` (which
 * continues the voice's output; `kick` is an input impulse at the first sample). The voice is
 * kicked and rendered until either its oscillation is steady (then the pitch of the
 * oscillation) or the response decays: the filter does not self-oscillate at this cutoff, and
 * the pitch is its resonance peak, the peak of the spectrum of the whole impulse response. A
 * response that still grows after `maxSeconds` is an oscillation that has not settled yet: its
 * pitch is that of the last analysis window. `expectedHz` sizes the analysis window.
 */
template <class Render>
FilterPitch measureFilterPitch(
    Render&& render, double rate, double expectedHz, float kick, double maxSeconds = 8.0)
{
    FilterPitch result;
    const double window = std::max(0.15, 16.0 / std::max(expectedHz, 1.0));
    const size_t windowFrames = size_t(window * rate);
    std::vector<float> out = render(int32_t(windowFrames + size_t(0.2 * rate)), kick);
    double lastRms = -1.0;
    double lastHz = 0.0;
    auto rmsOf = [&](size_t from) {
        double sum = 0.0;
        for (size_t i = from; i < out.size(); ++i)
            sum += double(out[i]) * out[i];
        return std::sqrt(sum / double(out.size() - from));
    };
    double firstRms = -1.0;
    SelfOscillation m;
    while (double(out.size()) < maxSeconds * rate) {
        const size_t from = out.size() - windowFrames;
        m = measureSelfOscillation(out, rate, from);
        // Steady: a settled level, and the pitch of two windows half a window apart agrees to
        // within 0.2 cents (the start-up moves the pitch while the level already looks settled).
        if (m.steady(1e-3, 0.02) && lastHz > 0.0
            && std::fabs(std::log2(m.hz / lastHz)) < 0.2 / 1200.0) {
            result.hz = m.hz;
            result.kind = FilterPitchKind::Oscillation;
            return result;
        }
        lastHz = m.steady(1e-3, 0.02) ? m.hz : 0.0;
        const double rms = rmsOf(from);
        if (lastRms > 0.0 && rms < 0.9 * lastRms)
            break; // decaying: no oscillation at this cutoff
        if (firstRms < 0.0)
            firstRms = rms;
        lastRms = rms;
        const std::vector<float> more = render(int32_t(windowFrames / 2), 0.0f);
        out.insert(out.end(), more.begin(), more.end());
    }
    // Still growing at the end (its level at least doubled since the first window): an oscillation
    // that builds up slowly, as at the lowest notes at high rates. Its pitch is that of the last
    // window: the response's spectrum would be ruled by the kick, and the search for its end
    // (60 dB below the kick) would cut it off before the young oscillation has any level.
    if (double(out.size()) >= maxSeconds * rate && lastRms >= 2.0 * firstRms && m.hz > 0.0
        && m.rms >= 1e-3) {
        result.hz = m.hz;
        result.kind = FilterPitchKind::Oscillation;
        return result;
    }
    // The impulse response up to where it has sunk 60 dB below its peak: the noise beyond
    // would only blur a broad peak.
    const size_t block = std::max<size_t>(size_t(0.005 * rate), 1);
    double peak = 0.0;
    for (const float v : out)
        peak = std::max(peak, double(std::fabs(v)));
    size_t end = out.size();
    for (size_t start = 0; start + block <= out.size(); start += block) {
        double m = 0.0;
        for (size_t i = start; i < start + block; ++i)
            m = std::max(m, double(std::fabs(out[i])));
        if (start > 0 && m < 1e-3 * peak) {
            end = start;
            break;
        }
    }
    out.resize(end);
    result.hz = responsePeakHz(out, rate, 0);
    result.kind = result.hz > 0.0 ? FilterPitchKind::ResonancePeak : FilterPitchKind::None;
    return result;
}

/** 220 x 2^((note - 69) / 12): the pitch a tuned Ladder self-oscillates at, set note `note`. */
inline double tunedOscillationHz(double note)
{
    return 220.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

/** The distance from `reference` to `hz` in cents. */
inline double centsBetween(double hz, double reference)
{
    return 1200.0 * std::log2(hz / reference);
}

} // namespace ZarnTest
