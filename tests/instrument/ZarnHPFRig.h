#pragma once
// A high-pass module and a post high-pass module on blocks of their own, with a settings block,
// and a render record with audio rows for calling the post stage's render directly.

#include "tests/framework/FrameworkTestModules.h"
#include "tests/framework/ModuleRigSupport.h"

#include "KantilFrame/Objects/KT_RenderIO.h"
#include "Projects/Zarn/Shared/KT_ZarnGlobalSettings.h"
#include "Projects/Zarn/HighPass/KT_ZarnHPF.h"
#include "Projects/Zarn/HighPass/KT_ZarnPostHPF.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace ZarnTest {

struct ZarnHPFRig {
    static constexpr int32_t kVoices = 8;

    explicit ZarnHPFRig(int32_t instances = 1)
        : instances(instances)
    {
        std::memset(&settings, 0, sizeof(settings));
        settings.oscModel = -1;
        settings.hpfFeedback = 1;
        globals.mSharedMemory = reinterpret_cast<uint8_t*>(&settings);
        std::memset(&params, 0, sizeof(params));
        const size_t stride = roundedBytes(sizeof(KT_ZarnHPFVoice)) * size_t(instances);
        voiceMemory = alignedZeroed(stride * kVoices);
        hpf.mSharedMemory = reinterpret_cast<uint8_t*>(&params);
        hpf.mVoiceMemory = voiceMemory.get();
        hpf.mVoiceCount = kVoices;
        hpf.mVoiceStride = int32_t(stride);
        hpf.setChannelInstances(instances);
    }

    KT_ZarnHPFVoice& voice(int32_t v, int32_t instance = 0) { return *hpf.voice(v, instance); }

    /** Clears every request flag of every voice block. */
    void clearFlags()
    {
        for (int32_t v = 0; v < kVoices; ++v)
            for (int32_t i = 0; i < instances; ++i) {
                voice(v, i).needsClear = 0;
                voice(v, i).noteStarted = 0;
            }
    }

    /** Writes a parameter as the framework does: through its pointer, by the record's type. */
    void setParameter(int32_t index, float value) { writeParameter(hpf, index, value); }

    int32_t instances;
    KT_ZarnGlobalSettings settings;
    TestAudioMan audioMan;
    TestModule globals { &audioMan, "OPT: GlobalSettings", 0,
        int32_t(sizeof(KT_ZarnGlobalSettings)) };
    KT_ZarnHPFParams params;
    AlignedBytes voiceMemory;
    KT_ZarnHPF hpf { &audioMan, "HPF: HPF", true, &globals };
};

/** The post stage reading `hpfRig`'s block, with audio rows and one frame for direct calls. */
struct ZarnPostHPFRig {
    static constexpr int32_t kBuses = 4;
    /** Floats after the last row that a render must never touch. */
    static constexpr int32_t kGuard = 64;
    static constexpr float kSentinel = 12345.f;

    ZarnPostHPFRig()
    {
        hpfRig.params.Model = KT_HPF_Post;
        hpfRig.hpf.reset();
        hpfRig.settings.oscModel = 1;
        voiceMemory = alignedZeroed(sizeof(KT_ZarnPostHPFVoice));
        post.mVoiceMemory = voiceMemory.get();
        post.mVoiceCount = 1;
        rows = alignedZeroed(sizeof(float) * size_t(64 * kBuses + kGuard));
        float* all = reinterpret_cast<float*>(rows.get());
        for (int32_t i = 64 * kBuses; i < 64 * kBuses + kGuard; ++i)
            all[i] = kSentinel;
        std::memset(&io, 0, sizeof(io));
        io.mSampleRate = 48000.f;
        io.mSampleTime = 1.f / 48000.f;
        io.mAudioRows = all;
        io.mNumBuses = kBuses;
        std::memset(&frame, 0, sizeof(frame));
        frame.myData = post.voice(0);
        frame.myParams = post.getSharedMemory();
        frame.module = &post;
        frame.inputBus = 2;
        frame.outputBus = 0;
        post.reset();
    }

    float* row(int32_t r) { return reinterpret_cast<float*>(rows.get()) + 64 * r; }
    KT_ZarnPostHPFVoice& voice() { return *post.voice(0); }

    /** Runs sub-blocks first..first + count - 1 once. */
    void call(int32_t first = 0, int32_t count = 4)
    {
        KT_ZarnPostHPF::processSum(&first, &count, &frame, &io);
    }

    /**
     * Streams left and right (equal lengths, a multiple of 64) through the render block by
     * block and returns the output pair, interleaved per channel: {left..., right...}.
     */
    std::vector<float> run(const std::vector<float>& left, const std::vector<float>& right)
    {
        const size_t n = left.size();
        std::vector<float> out(2 * n);
        for (size_t start = 0; start + 64 <= n; start += 64) {
            std::memcpy(row(frame.inputBus), &left[start], 64 * sizeof(float));
            std::memcpy(row(frame.inputBus + 1), &right[start], 64 * sizeof(float));
            call();
            std::memcpy(&out[start], row(frame.outputBus), 64 * sizeof(float));
            std::memcpy(&out[n + start], row(frame.outputBus + 1), 64 * sizeof(float));
        }
        return out;
    }

    bool guardIntact()
    {
        const float* all = reinterpret_cast<float*>(rows.get());
        for (int32_t i = 64 * kBuses; i < 64 * kBuses + kGuard; ++i)
            if (all[i] != kSentinel)
                return false;
        return true;
    }

    ZarnHPFRig hpfRig;
    AlignedBytes voiceMemory;
    AlignedBytes rows;
    KT_RenderIO io;
    KT_ProcessFrame frame;
    KT_ZarnPostHPF post { &hpfRig.audioMan, "PHPF: PostHPF", false, &hpfRig.hpf };
};

} // namespace ZarnTest
