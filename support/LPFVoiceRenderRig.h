#pragma once
// One voice of a low-pass module rendered through the callback its selection picks, without a
// voice mixer (so the output is the DC-blocked filter output), with the render record, audio and
// modulation rows it needs. Used to measure the filters' self-oscillation and their cost.
// The voice draws its input noise from a sequence of its own, restarted by `freshVoice`, as the
// engine's voices do: a measurement then gives the same result on any thread and in any order,
// whatever other rigs in the process are rendering.

#include "support/RecordRate.h"
#include "support/SelfOscillation.h"
#include "support/ZarnLPFModuleRig.h"

#include "KantilFrame/Math/KT_Random.h"
#include "KantilFrame/Objects/KT_ProcessFrame.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace ZarnTest {

/**
 * A low-pass Model and the switches that pick its variant, as the tuning test, the tuning
 * generator and the benchmark play it: `mode` is the LMode, and also the Multimode's SvfMode and
 * the Fenwie's BpFenw; `revision` is SkRev (BITE and model 11).
 */
struct LPFModelSwitches {
    int32_t model = 0;
    int32_t mode = 0;
    int32_t colour = 0;
    int32_t revision = 0;

    /** Sets the switches of `p` (its Model is the rig's). */
    void applyTo(KT_ZarnLPFParams& p) const
    {
        p.LMode = mode;
        p.LColor = colour;
        p.SkRev = revision;
        p.SvfMode = mode;
        p.BpFenw = model == 4 ? mode : 0;
    }
};

struct LPFVoiceRenderRig {
    static constexpr int32_t kRows = 4;
    static constexpr int32_t kModRows = 8;
    static constexpr int32_t kInputBus = 2;
    static constexpr int32_t kOutputBus = 0;
    static constexpr int32_t kBlock = 64;
    /** The input impulse of `measurePitch`. */
    static constexpr float kKick = 200.0f;

    /**
     * A low-pass module at `sampleRate` with the model, quality and tuning given; resonance 0,
     * cutoff note 100, 0 dB input gain and volume, no modulation. Call `select` after changing
     * the model, a mode switch, the quality or the tuning.
     */
    LPFVoiceRenderRig(double sampleRate, int32_t model, int32_t quality, bool tuned)
        : rig(false, float(sampleRate))
    {
        KT_RenderIO& io = record();
        setRecordRate(io, sampleRate);
        io.mAudioRows = audio;
        io.mNumBuses = kRows;
        io.mModRows = mod;
        io.mNumModBuffers = kModRows;
        rig.settings.quality = quality;
        rig.settings.oscModel = 1;
        rig.params.Model = model;
        rig.params.InTune = tuned ? 1 : 0;
        rig.params.Freq = 100.0f;
        rig.params.Res = 0.0f;
        rig.params.InGain = 0.0f;
        rig.params.Vol = 0.0f;
        frame.myData = rig.lpf.voice(0);
        frame.myParams = &rig.params;
        frame.module = &rig.lpf;
        frame.inputBus = kInputBus;
        frame.outputBus = kOutputBus;
        frame.voiceIndex = 0;
        frame.built = 1;
        frame.frameFlags = KT_FRAME_Active | KT_FRAME_Built;
        select();
    }

    KT_RenderIO& record() { return rig.audioMan.record; }
    KT_ZarnLPFParams& params() { return rig.params; }
    KT_ZarnLPFVoice& voice() { return rig.voice(0); }

    /** Resets the module (tables for the record's rate, every voice marked) and selects. */
    KT_ProcessCallback select()
    {
        callback = rig.lpf.getProcessCallback(&record());
        frame.callback = callback;
        return callback;
    }

    /**
     * Renders `frames` host samples rounded up to whole 64-frame blocks (all of them are
     * returned, so consecutive calls join without a gap) with the input pair silent except for
     * `kick` at the first sample; returns the left output.
     */
    std::vector<float> render(int32_t frames, float kick = 0.0f)
    {
        std::vector<float> out;
        out.reserve(size_t(frames) + kBlock);
        for (int32_t start = 0; start < frames; start += kBlock) {
            std::fill(audio, audio + kBlock * kRows, 0.0f);
            if (start == 0) {
                audio[kBlock * kInputBus] = kick;
                audio[kBlock * (kInputBus + 1)] = kick;
            }
            runBlock();
            out.insert(out.end(), audio + kBlock * kOutputBus, audio + kBlock * (kOutputBus + 1));
        }
        return out;
    }

    /**
     * Renders `frames` host samples of the input `in` on the left input row (on both rows with
     * `bothRows`, the right one silent otherwise); returns the left output, `frames` long.
     */
    std::vector<float> drive(
        int32_t frames, const std::function<float(int32_t)>& in, bool bothRows = false)
    {
        std::vector<float> out;
        for (int32_t start = 0; start < frames; start += kBlock) {
            for (int32_t j = 0; j < kBlock; ++j) {
                const float x = in(start + j);
                audio[kBlock * kInputBus + j] = x;
                audio[kBlock * (kInputBus + 1) + j] = bothRows ? x : 0.0f;
            }
            runBlock();
            out.insert(out.end(), audio + kBlock * kOutputBus, audio + kBlock * (kOutputBus + 1));
        }
        out.resize(size_t(frames));
        return out;
    }

    /**
     * Makes voice 0 as new: every field zeroed (solver and feedback history included) and
     * marked for a clear, so that each measurement starts from the same state.
     */
    void freshVoice()
    {
        std::memset(static_cast<void*>(&voice()), 0, sizeof(KT_ZarnLPFVoice));
        voice().mNeedsClear = 1;
        voice().mLastCallback = callback;
        noise = KT_RandomSequence::forVoice(0);
    }

    /**
     * The pitch of voice 0 from a fresh start, kicked by an input impulse of `kick` (which
     * starts an oscillation at once and gives the impulse response where there is none): the
     * steady self-oscillation, or the resonance peak (`ZarnTest::measureFilterPitch`).
     */
    FilterPitch measurePitch(double expectedHz, float kick = kKick)
    {
        freshVoice();
        return measureFilterPitch([this](int32_t frames, float k) { return render(frames, k); },
            double(record().mSampleRate), expectedHz, kick);
    }

    /** One 64-frame pass with silent input, for the benchmark. */
    void pass()
    {
        std::fill(audio + kBlock * kInputBus, audio + kBlock * (kInputBus + 2), 0.0f);
        runBlock();
    }

    /** One 64-frame block through the callback, drawing the voice's own noise. */
    void runBlock()
    {
        KT_RandomSequence::StreamScope scope(noise);
        int32_t first = 0;
        int32_t count = 4;
        callback(&first, &count, &frame, &record());
    }

    ZarnLPFModuleRig rig;
    KT_ProcessFrame frame {};
    KT_ProcessCallback callback = nullptr;
    KT_RandomSequence noise = KT_RandomSequence::forVoice(0);
    alignas(16) float audio[kBlock * kRows] {};
    alignas(16) float mod[16 * kModRows] {};
};

} // namespace ZarnTest
