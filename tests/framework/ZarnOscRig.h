#pragma once
// An oscillator module with its own parameter block, voice blocks and a settings block.

#include "FrameworkTestModules.h"

#include "ObjectLibrary/KT_ZarnGlobalSettings.h"
#include "ObjectLibrary/KT_ZarnOsc.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace ZarnTest {

struct ZarnOscRig {
    static constexpr int32_t kVoices = 4;

    ZarnOscRig()
    {
        std::memset(&settings, 0, sizeof(settings));
        settings.oscModel = -1;
        globals.mSharedMemory = reinterpret_cast<uint8_t*>(&settings);
        std::memset(&params, 0, sizeof(params));
        const size_t bytes = size_t(kVoices) * size_t(kZarnOscVoiceBytes);
        voiceMemory.reset(static_cast<uint8_t*>(std::aligned_alloc(16, bytes)));
        std::memset(voiceMemory.get(), 0, bytes);
        osc.mSharedMemory = reinterpret_cast<uint8_t*>(&params);
        osc.mVoiceMemory = voiceMemory.get();
        osc.mVoiceCount = kVoices;
        osc.mVoiceStride = kZarnOscVoiceBytes;
    }

    KT_ZarnOscVoice& voice(int32_t v) { return *osc.voice(v); }

    /** Writes a parameter as the framework does: through its pointer, then the notification. */
    void setParameter(int32_t index, float value)
    {
        void* field = osc.getParameterPointer(index);
        BOOST_REQUIRE(field != nullptr);
        const int32_t type = osc.getParameterInfo(index)->type;
        if (type == KT_PARAM_DISCRETE)
            *static_cast<int32_t*>(field) = int32_t(std::floor(value + 0.5f));
        else
            *static_cast<float*>(field) = value;
        float extra = 0.f;
        osc.parameterChanged(index, value, extra);
    }

    struct FreeDeleter {
        void operator()(uint8_t* p) const { std::free(p); }
    };

    KT_ZarnGlobalSettings settings;
    TestAudioMan audioMan;
    TestModule globals { &audioMan, "OPT: GlobalSettings", 0,
        int32_t(sizeof(KT_ZarnGlobalSettings)) };
    KT_ZarnOscParams params;
    std::unique_ptr<uint8_t, FreeDeleter> voiceMemory;
    KT_ZarnOsc osc { &audioMan, "OSC: OSC", &globals };
};

} // namespace ZarnTest
