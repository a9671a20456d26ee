#pragma once
// An oscillator module with its own parameter block, voice blocks and a settings block.

#include "tests/framework/FrameworkTestModules.h"
#include "tests/framework/ModuleRigSupport.h"

#include "Projects/Zarn/Shared/KT_ZarnGlobalSettings.h"
#include "Projects/Zarn/Oscillator/KT_ZarnDigitalWaveSetup.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOsc.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace ZarnTest {

struct ZarnOscRig {
    static constexpr int32_t kVoices = 4;

    ZarnOscRig()
    {
        std::memset(&settings, 0, sizeof(settings));
        settings.oscModel = -1;
        globals.mSharedMemory = reinterpret_cast<uint8_t*>(&settings);
        std::memset(&params, 0, sizeof(params));
        voiceMemory = alignedZeroed(size_t(kVoices) * size_t(kZarnOscVoiceBytes));
        osc.mSharedMemory = reinterpret_cast<uint8_t*>(&params);
        osc.mVoiceMemory = voiceMemory.get();
        osc.mVoiceCount = kVoices;
        osc.mVoiceStride = kZarnOscVoiceBytes;
        for (int32_t v = 0; v < kVoices; ++v)
            bindDigitalDelayRings(voice(v),
                delayRings.data() + size_t(v) * 2 * size_t(kZarnDigitalDelayLength),
                kZarnDigitalDelayLength);
    }

    KT_ZarnOscVoice& voice(int32_t v) { return *osc.voice(v); }

    /** Writes a parameter as the framework does: through its pointer, then the notification. */
    void setParameter(int32_t index, float value)
    {
        writeParameter(osc, index, value);
        float extra = 0.f;
        osc.parameterChanged(index, value, extra);
    }

    KT_ZarnGlobalSettings settings;
    TestAudioMan audioMan;
    TestModule globals { &audioMan, "OPT: GlobalSettings", 0,
        int32_t(sizeof(KT_ZarnGlobalSettings)) };
    KT_ZarnOscParams params;
    AlignedBytes voiceMemory;
    /** The storage of every voice's two Digital delay rings, of the longest length. */
    std::vector<float> delayRings
        = std::vector<float>(size_t(kVoices) * 2 * size_t(kZarnDigitalDelayLength));
    KT_ZarnOsc osc { &audioMan, "OSC: OSC", &globals };
};

} // namespace ZarnTest
