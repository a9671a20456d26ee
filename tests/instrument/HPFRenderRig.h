#pragma once
// One high-pass voice with its parameter block, settings block, render record and rows, for
// driving the high-pass renders call by call, and a tone-level meter.

#include "support/AlignedBlock.h"
#include "support/RecordRate.h"

#include "KantilFrame/Objects/KT_ProcessFrame.h"
#include "KantilFrame/Math/KT_Random.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "Projects/Zarn/HighPass/KT_ZarnHPFVoice.h"
#include "Projects/Zarn/Shared/KT_ZarnGlobalSettings.h"

#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace ZarnTest {

struct HPFRenderRig {
    static constexpr int32_t kRows = 4;
    static constexpr int32_t kModRows = 8;
    static constexpr int32_t kInputBus = 2;
    static constexpr int32_t kOutputBus = 0;

    explicit HPFRenderRig(double sampleRate = 48000.0)
    {
        std::memset(&settings, 0, sizeof(settings));
        std::memset(&params, 0, sizeof(params));
        voiceMemory = alignedZeroed(sizeof(KT_ZarnHPFVoice));
        setRecordRate(io, sampleRate);
        io.mAudioRows = audio;
        io.mNumBuses = kRows;
        io.mModRows = mod;
        io.mNumModBuffers = kModRows;
        frame.myData = voiceMemory.get();
        frame.myParams = &params;
        frame.inputBus = kInputBus;
        frame.outputBus = kOutputBus;
        settings.oscModel = 1;
        params.Model = 2;
        params.Freq = 30.0f;
        params.InGain = 0.0f;
        params.Vol = 0.0f;
        params.Rev = 2;
        params.settings = &settings;
        voice().needsClear = 1;
    }

    KT_ZarnHPFVoice& voice() { return *reinterpret_cast<KT_ZarnHPFVoice*>(voiceMemory.get()); }

    float* row(int32_t r) { return audio + 64 * r; }

    void setRow(int32_t r, float value) { std::fill(mod + 16 * r, mod + 16 * r + 16, value); }

    void call(KT_ProcessCallback render, int32_t first = 0, int32_t count = 4)
    {
        int32_t f = first;
        int32_t n = count;
        render(&f, &n, &frame, &io);
    }

    /**
     * Renders whole blocks with the inputs the two generators give per sample index; returns the
     * left (and, when asked, right) output.
     */
    std::vector<float> run(KT_ProcessCallback render, int32_t frames,
        const std::function<float(int32_t)>& left, const std::function<float(int32_t)>& right,
        std::vector<float>* rightOut = nullptr)
    {
        std::vector<float> out;
        for (int32_t start = 0; start < frames; start += 64) {
            for (int32_t j = 0; j < 64; ++j) {
                row(kInputBus)[j] = left(start + j);
                row(kInputBus + 1)[j] = right(start + j);
            }
            call(render);
            out.insert(out.end(), row(kOutputBus), row(kOutputBus) + 64);
            if (rightOut != nullptr)
                rightOut->insert(rightOut->end(), row(kOutputBus + 1), row(kOutputBus + 1) + 64);
        }
        out.resize(size_t(frames));
        if (rightOut != nullptr)
            rightOut->resize(size_t(frames));
        return out;
    }

    KT_ZarnGlobalSettings settings;
    KT_ZarnHPFParams params;
    AlignedBytes voiceMemory;
    KT_RenderIO io {};
    KT_ProcessFrame frame {};
    alignas(16) float audio[64 * kRows] {};
    alignas(16) float mod[16 * kModRows] {};
};

/** Amplitude of the component at frequency f in signal[from, end), by correlation. */
inline double toneLevel(const std::vector<float>& signal, double f, double sampleRate, size_t from)
{
    // A whole number of periods keeps the correlation free of leakage from the tone itself.
    const double period = sampleRate / f;
    const size_t length = size_t(std::floor(double(signal.size() - from) / period) * period);
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < length; ++i) {
        const double phase = 2.0 * M_PI * f * double(i + from) / sampleRate;
        re += signal[from + i] * std::cos(phase);
        im += signal[from + i] * std::sin(phase);
    }
    return 2.0 * std::sqrt(re * re + im * im) / double(length);
}

/** Sample i of a saw at f, amplitude 0.5, rising from -0.5. */
inline std::function<float(int32_t)> sawInput(double f, double sampleRate)
{
    return [=](int32_t i) { return float(std::fmod(f * i / sampleRate, 1.0) - 0.5); };
}

/** Sample i of a sine of amplitude `amp` at f, the input of a gain measurement. */
inline std::function<float(int32_t)> sineInput(double amp, double f, double sampleRate)
{
    return [=](int32_t i) { return float(amp * std::sin(2.0 * M_PI * f * i / sampleRate)); };
}

/**
 * |H| at f of x - lowpass(x) with the bilinear one-pole low-pass of corner factor d running at
 * `rate`: H(z) = 1 - d/(d+1) (1 + z^-1) / (1 + (d-1)/(d+1) z^-1).
 */
inline double onePoleHighPassGain(double d, double f, double rate)
{
    const std::complex<double> zInv = std::polar(1.0, -2.0 * M_PI * f / rate);
    const double c0 = (d - 1.0) / (d + 1.0);
    const double c1 = d / (d + 1.0);
    return std::abs(1.0 - c1 * (1.0 + zInv) / (1.0 + c0 * zInv));
}

/** 110 x 2^((note - 69) / 12). */
inline double noteHz(double note)
{
    return 110.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

/** The decibel gain 10^(db / 20). */
inline double dbGain(double db)
{
    return std::pow(10.0, db / 20.0);
}

/** A gain ratio in dB. */
inline double db(double ratio)
{
    return 20.0 * std::log10(ratio);
}

} // namespace ZarnTest
