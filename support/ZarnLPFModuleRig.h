#pragma once
// A low-pass module with its own parameter block, voice blocks, a settings block and, when
// asked, a voice mixer block; the audio manager's render record carries the sample rate.

#include "support/AlignedBlock.h"
#include "support/TestModules.h"

#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"
#include "Projects/Zarn/Shared/KT_ZarnGlobalSettings.h"
#include "Projects/Zarn/Shared/KT_ZarnVoiceMixerParams.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace ZarnTest {

struct ZarnLPFModuleRig {
    static constexpr int32_t kVoices = 4;

    explicit ZarnLPFModuleRig(bool withMixer = true, float sampleRate = 44100.f)
        : lpf(&audioMan, "VCF1: VCF1", true, withMixer ? &mixer : nullptr, &globals)
    {
        std::memset(&settings, 0, sizeof(settings));
        std::memset(&mixerParams, 0, sizeof(mixerParams));
        globals.mSharedMemory = reinterpret_cast<uint8_t*>(&settings);
        mixer.mSharedMemory = reinterpret_cast<uint8_t*>(&mixerParams);
        std::memset(&params, 0, sizeof(params));
        voiceMemory = alignedZeroed(size_t(kVoices) * sizeof(KT_ZarnLPFVoice));
        lpf.mSharedMemory = reinterpret_cast<uint8_t*>(&params);
        lpf.mVoiceMemory = voiceMemory.get();
        lpf.mVoiceCount = kVoices;
        lpf.mVoiceStride = int32_t(sizeof(KT_ZarnLPFVoice));
        setSampleRate(sampleRate);
    }

    void setSampleRate(float rate)
    {
        audioMan.record.mSampleRate = rate;
        audioMan.record.mSampleTime = 1.0f / rate;
    }

    KT_ZarnLPFVoice& voice(int32_t v) { return *lpf.voice(v); }

    KT_ZarnGlobalSettings settings;
    KT_ZarnVoiceMixerParams mixerParams;
    TestAudioMan audioMan;
    TestModule globals { &audioMan, "OPT: GlobalSettings", 0,
        int32_t(sizeof(KT_ZarnGlobalSettings)) };
    TestModule mixer { &audioMan, "VCA1: VoiceMix1", 0, int32_t(sizeof(KT_ZarnVoiceMixerParams)) };
    KT_ZarnLPFParams params;
    AlignedBytes voiceMemory;
    KT_ZarnLPF lpf;
};

} // namespace ZarnTest
