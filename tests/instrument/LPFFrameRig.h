#pragma once
// One voice of a low-pass module driven call by call through any low-pass render (a frame
// instance with a test core, or a selected member): the module rig plus the render record's
// audio rows (voice sum, input pair, output pair), modulation rows with the parameter manager's
// source-to-row map (source s > 0 in row s: "none" has no width, so its first buffer is one below
// the row), a short source list that lists every source, activity cells and a process frame.

#include "support/RecordRate.h"
#include "ZarnLPFRig.h"

#include "KantilFrame/Objects/KT_ProcessFrame.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace ZarnTest {

struct LPFFrameRig {
    static constexpr int32_t kRows = 6;
    static constexpr int32_t kModRows = 8;
    static constexpr int32_t kSumBus = 0;
    static constexpr int32_t kInputBus = 2;
    static constexpr int32_t kOutputBus = 4;
    static constexpr int32_t kBlock = 64;

    /**
     * Cutoff note 100, resonance 0, InGain and Vol 12 dB (unit slot gains), no modulation,
     * oscillator model 1 (no post-VCA feedback); with a mixer: Vol 100, centre pan, linear mode,
     * VCA source 1 whose row holds 1. The module is reset (pointers linked, tables built for the
     * rate, every voice marked).
     */
    explicit LPFFrameRig(bool withMixer = true, double sampleRate = 44100.0)
        : rig(withMixer, float(sampleRate))
    {
        KT_RenderIO& io = record();
        setRecordRate(io, sampleRate);
        io.mAudioRows = audio;
        io.mNumBuses = kRows;
        io.mModRows = mod;
        io.mNumModBuffers = kModRows;
        io.mNumModSources = kModRows;
        io.mModSourceFirstBuffer = sourceRows;
        io.mModValues = activity;
        io.mListedModSources = listedSources;
        io.mNumListedModSources = kModRows;
        for (int32_t s = 0; s < kModRows; ++s) {
            sourceRows[s] = std::max(s - 1, 0);
            listedSources[s] = s;
        }
        rig.settings.quality = 0;
        rig.settings.oscModel = 1;
        KT_ZarnLPFParams& p = rig.params;
        p.Model = 5;
        p.InTune = 0;
        p.Freq = 100.0f;
        p.InGain = 12.0f;
        p.Vol = 12.0f;
        p.FMSrc = p.FM2Src = p.KeySrc = p.FfmSrc = p.ResSrc = p.FbSrc = p.SMSrc = -1;
        rig.mixerParams.vol = 100.0f;
        rig.mixerParams.vca = 1;
        rig.mixerParams.modSrc = -1;
        rig.mixerParams.panSrc = -1;
        setRow(1, 1.0f);
        activity[1] = 1;
        frame.myData = rig.lpf.voice(0);
        frame.myParams = &rig.params;
        frame.module = &rig.lpf;
        frame.inputBus = kInputBus;
        frame.outputBus = kOutputBus;
        frame.built = 1;
        frame.frameFlags = KT_FRAME_Active | KT_FRAME_Built;
        rig.lpf.reset();
    }

    KT_RenderIO& record() { return rig.audioMan.record; }
    KT_ZarnLPFParams& params() { return rig.params; }
    KT_ZarnLPFVoice& voice() { return rig.voice(0); }
    float* row(int32_t r) { return audio + kBlock * r; }
    void setRow(int32_t r, float value) { std::fill(mod + 16 * r, mod + 16 * r + 16, value); }

    /** One call over sub-blocks first .. first + count - 1, with the rows as they stand. */
    void call(KT_ProcessCallback render, int32_t first = 0, int32_t count = 4)
    {
        int32_t f = first;
        int32_t n = count;
        frame.callback = render;
        render(&f, &n, &frame, &record());
    }

    /**
     * Renders whole 64-frame passes with the input pair from the generators (per sample index);
     * returns the left output, and the right one and the voice sum when asked.
     */
    std::vector<float> run(KT_ProcessCallback render, int32_t frames,
        const std::function<float(int32_t)>& left, const std::function<float(int32_t)>& right,
        std::vector<float>* rightOut = nullptr, std::vector<float>* sumLeft = nullptr)
    {
        std::vector<float> out;
        for (int32_t start = 0; start < frames; start += kBlock) {
            std::fill(audio, audio + kBlock * kRows, 0.0f);
            for (int32_t j = 0; j < kBlock; ++j) {
                row(kInputBus)[j] = left(start + j);
                row(kInputBus + 1)[j] = right(start + j);
            }
            call(render);
            out.insert(out.end(), row(kOutputBus), row(kOutputBus) + kBlock);
            if (rightOut != nullptr)
                rightOut->insert(
                    rightOut->end(), row(kOutputBus + 1), row(kOutputBus + 1) + kBlock);
            if (sumLeft != nullptr)
                sumLeft->insert(sumLeft->end(), row(kSumBus), row(kSumBus) + kBlock);
        }
        out.resize(size_t(frames));
        return out;
    }

    ZarnLPFRig rig;
    KT_ProcessFrame frame {};
    alignas(16) float audio[kBlock * kRows] {};
    alignas(16) float mod[16 * kModRows] {};
    int32_t sourceRows[kModRows] {};
    int32_t listedSources[kModRows] {};
    int32_t activity[kModRows] {};
};

/** The rig's volume that makes the output-gain slot 1/16, so the frame's factor 16 cancels. */
inline constexpr float kUnitVolume = 12.0f - 4.0f / 0.16562499f;

} // namespace ZarnTest
