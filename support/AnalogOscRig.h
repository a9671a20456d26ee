#pragma once
// One oscillator voice with its parameter block, settings block, render record and rows, for
// driving analog oscillator renders call by call; and a spectrum peak finder.

#include "support/AlignedBlock.h"
#include "support/Cents.h"
#include "support/RecordRate.h"

#include "KantilFrame/Math/KT_FFT.h"
#include "KantilFrame/Objects/KT_ProcessFrame.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "ObjectLibrary/DSP/KT_OscillatorVoice.h"
#include "Projects/Zarn/Oscillator/KT_ZarnDigitalWaveSetup.h"
#include "Projects/Zarn/Oscillator/KT_ZarnWavetables.h"
#include "Projects/Zarn/Shared/KT_ZarnGlobalSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace ZarnTest {

/** The shared wavetables exist while an oscillator module exists; a test holds this instead. */
struct Wavetables {
    Wavetables() { KT_ZarnWavetables::acquire(static_cast<KT_Instance*>(nullptr)); }
    ~Wavetables() { KT_ZarnWavetables::release(); }
};

struct AnalogOscRig {
    static constexpr int32_t kRows = 4;
    static constexpr int32_t kModRows = 16;
    /** Rows of the key source and the second key source. */
    static constexpr int32_t kKeyRow = 4;

    explicit AnalogOscRig(double sampleRate = 48000.0)
    {
        std::memset(&settings, 0, sizeof(settings));
        std::memset(&params, 0, sizeof(params));
        voiceMemory = alignedZeroed(kZarnOscVoiceBytes);
        // Rings of the longest length, whatever rate a test sets later.
        bindDigitalDelayRings(voice(), delayRings.data(), kZarnDigitalDelayLength);
        setSampleRate(sampleRate);
        io.mAudioRows = audio;
        io.mNumBuses = kRows;
        io.mModRows = mod;
        io.mNumModBuffers = kModRows;
        frame.myData = voiceMemory.get();
        frame.myParams = &params;
        frame.outputBus = 0;
        frame.voiceIndex = 0;
        params.KeySrc = kKeyRow;
        params.Vol1 = 100.0f;
        params.Vol2 = 100.0f;
        params.Vol3 = 100.0f;
        params.Noise = 100.0f;
        params.OscMix = 50.0f;
        params.PW = 50.0f;
        params.Shape1 = params.Shape2 = params.Shape3 = 5.0f;
        params.BpNoise = 1;
        params.settings = &settings;
        setKey(69.0f);
    }

    KT_ZarnOscVoice& voice() { return *reinterpret_cast<KT_ZarnOscVoice*>(voiceMemory.get()); }

    void setSampleRate(double rate) { setRecordRate(io, rate); }

    /** Fills a whole modulation row with one value. */
    void setRow(int32_t row, float value) { std::fill(mod + 16 * row, mod + 16 * row + 16, value); }

    /** The key rows as the voice circuit writes them: (note - 64) / 64 in both key sources. */
    void setKey(float note)
    {
        setRow(kKeyRow, (note - 64.0f) / 64.0f);
        setRow(kKeyRow + 1, (note - 64.0f) / 64.0f);
    }

    void call(KT_ProcessCallback render, int32_t first, int32_t count)
    {
        int32_t f = first;
        int32_t n = count;
        render(&f, &n, &frame, &io);
    }

    /** Renders whole blocks of four sub-blocks and returns `frames` samples of row `row`. */
    std::vector<float> renderRow(KT_ProcessCallback render, int32_t frames, int32_t row = 0)
    {
        std::vector<float> out;
        out.reserve(size_t(frames) + 64);
        while (int32_t(out.size()) < frames) {
            call(render, 0, 4);
            out.insert(out.end(), audio + 64 * row, audio + 64 * row + 64);
        }
        out.resize(size_t(frames));
        return out;
    }

    /** Signal of row `row` after the start-up: `frames` frames from frame 1024 on. */
    std::vector<float> steady(KT_ProcessCallback render, int32_t frames, int32_t row = 0)
    {
        const std::vector<float> all = renderRow(render, 1024 + frames, row);
        return std::vector<float>(all.begin() + 1024, all.end());
    }

    KT_ZarnGlobalSettings settings;
    KT_ZarnOscParams params;
    AlignedBytes voiceMemory;
    /** The storage of the voice's two Digital delay rings. */
    std::vector<float> delayRings = std::vector<float>(2 * size_t(kZarnDigitalDelayLength));
    KT_RenderIO io {};
    KT_ProcessFrame frame {};
    alignas(16) float audio[64 * kRows] {};
    alignas(16) float mod[16 * kModRows] {};
};

/** Frequency (Hz) of a DSP pitch: 110 x 2^((pitch - 69) / 12). */
inline double pitchToHz(double pitch)
{
    return 110.0 * std::pow(2.0, (pitch - 69.0) / 12.0);
}

struct SpectralPeak {
    double frequency;
    double magnitude;
};

/**
 * The `count` strongest local maxima of the Hann-windowed spectrum of the first 16384 samples,
 * strongest first, each refined by parabolic interpolation of the log magnitudes.
 */
inline std::vector<SpectralPeak> strongestPeaks(
    const std::vector<float>& signal, double sampleRate, int32_t count)
{
    constexpr int32_t kCode = 14;
    constexpr int32_t kSize = 1 << kCode;
    std::vector<float> buffer(kSize);
    for (int32_t i = 0; i < kSize; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * 3.14159265358979 * i / kSize);
        buffer[size_t(i)] = float(w * signal.at(size_t(i)));
    }
    KT_FFT fft;
    fft.forward(kCode, buffer.data());
    const int32_t half = kSize / 2;
    std::vector<double> magnitude(size_t(half), 0.0);
    for (int32_t k = 1; k < half; ++k) {
        const double re = buffer[size_t(k)];
        const double im = buffer[size_t(half + k)];
        magnitude[size_t(k)] = std::sqrt(re * re + im * im) + 1e-20;
    }
    std::vector<SpectralPeak> peaks;
    for (int32_t k = 2; k < half - 1; ++k) {
        const double m = magnitude[size_t(k)];
        if (m > magnitude[size_t(k - 1)] && m >= magnitude[size_t(k + 1)]) {
            const double a = std::log(magnitude[size_t(k - 1)]);
            const double b = std::log(m);
            const double c = std::log(magnitude[size_t(k + 1)]);
            const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
            peaks.push_back({ (k + offset) * sampleRate / kSize, m });
        }
    }
    std::sort(peaks.begin(), peaks.end(),
        [](const SpectralPeak& x, const SpectralPeak& y) { return x.magnitude > y.magnitude; });
    if (int32_t(peaks.size()) > count)
        peaks.resize(size_t(count));
    return peaks;
}

} // namespace ZarnTest
