#pragma once
// One envelope module with its memory for a number of voices, a render record with modulation
// rows and activity flags, and an audio manager that finds stub trigger modules by short name:
// the rig of the envelope tests.
//
// Rows: 1 the envelope's own row, 2 the velocity source, 3 the key source, 5 the Gate row.

#include "KantilFrame/Objects/KT_RenderIO.h"
#include "Projects/Zarn/Envelopes/Zarn_ADSR.h"
#include "tests/framework/CircuitFixture.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace EnvelopeTest {

constexpr int32_t kOwnRow = 1;
constexpr int32_t kVelocityRow = 2;
constexpr int32_t kKeyRow = 3;
constexpr int32_t kGateRow = 5;
constexpr float kSampleRate = 44100.f;

/** A module that only has a name: what an LFO is to the envelope's trigger list. */
class NamedModule : public KT_AudioObject {
public:
    NamedModule(KT_AudioMan* audioMan, const char* name)
        : KT_AudioObject(audioMan, name)
    {
    }
    int32_t getVoiceMemorySize() override { return 0; }
    int32_t getSharedMemorySize() override { return 0; }
};

/** Finds the stub modules by short name, as the instance's module table does. */
class FindingAudioMan : public ZarnTest::TestAudioMan {
public:
    KT_AudioObject* findModule(const char* name) override
    {
        for (auto& m : modules) {
            if (name != nullptr && std::strcmp(m->getShortName(), name) == 0)
                return m.get();
        }
        return nullptr;
    }
    std::vector<std::unique_ptr<NamedModule>> modules;
};

/** ENV2's trigger list of the instrument. */
inline constexpr char kEnv2Triggers[5][32] = { "Gate", "Single", "Loop", "LFO1", "LFO2" };

struct EnvelopeRig {
    explicit EnvelopeRig(bool amplifier = true, int32_t voices = 1)
        : env(std::make_unique<Zarn_ADSR>(
            &audioMan, amplifier ? "ENV1: Env1" : "ENV2: Env2", amplifier, nullptr))
        , activity(CircuitTest::RenderRig::kModBuffers, 0)
        , numVoices(voices)
    {
        audioMan.modules.push_back(std::make_unique<NamedModule>(&audioMan, "LFO1: LFO1"));
        audioMan.modules.push_back(std::make_unique<NamedModule>(&audioMan, "LFO2: LFO2"));
        rig.io.mSampleRate = kSampleRate;
        rig.io.mSampleTime = 1.f / kSampleRate;
        rig.io.mSampleRateD = double(kSampleRate);
        rig.io.mSampleTimeD = 1.0 / double(kSampleRate);
        rig.io.mModValues = activity.data();
        env->setHost(audioMan.getHost());
        env->mFirstModBuffer = kOwnRow;
        env->mFirstModSource = kOwnRow;
        voiceBytes = env->sumVoiceMemorySize();
        const int32_t sharedBytes = env->sumSharedMemorySize();
        voiceBlock = std::make_unique<CircuitTest::Block>(size_t(voiceBytes) * size_t(voices));
        sharedBlock = std::make_unique<CircuitTest::Block>(size_t(sharedBytes));
        uint8_t* voiceCursor = voiceBlock->data;
        uint8_t* sharedCursor = sharedBlock->data;
        env->assignMemory(voiceCursor, sharedCursor, &rig.io);
        if (voices > 1)
            env->setVoiceLayout(voices, voiceBytes);
        for (int32_t i = 0; i < Zarn_ADSR::kNumParameters; ++i)
            set(i, env->getParameterInfo(i)->defaultValue);
        set(Zarn_ADSR::kVSrc, float(kVelocityRow));
        set(Zarn_ADSR::kKeySrc, float(kKeyRow));
        // Full velocity: the peak is 1 whatever Vel is.
        std::fill(rig.modRow(kVelocityRow), rig.modRow(kVelocityRow) + 16, 1.f);
        std::fill(rig.modRow(kGateRow), rig.modRow(kGateRow) + 16, 1.f);
        env->reset();
        frame.myParams = env->getSharedMemory();
        frame.module = env.get();
        frame.callback = env->getProcessCallback(&rig.io);
        frame.built = 1;
        frame.frameFlags = 3;
    }

    /** Stores a value as the parameter manager does (discrete values rounded to ints). */
    void set(int32_t index, float value)
    {
        void* p = env->getParameterPointer(index);
        BOOST_REQUIRE(p != nullptr);
        if (env->getParameterInfo(index)->type == KT_PARAM_DISCRETE)
            *static_cast<int32_t*>(p) = int32_t(std::floor(value + 0.5f));
        else
            *static_cast<float*>(p) = value;
        if ((env->getParameterInfo(index)->flags & 0x80) != 0) {
            float extra = 0.f;
            env->parameterChanged(index, value, extra);
        }
    }
    Zarn_ADSR::Block& block() { return *env->block(); }
    Zarn_ADSR::VoiceState& state(int32_t voice = 0) { return *env->voiceState(voice); }
    int32_t stage(int32_t voice = 0) { return state(voice).stage; }

    int32_t event(int32_t kind, int32_t voice = 0)
    {
        float a = 1.f;
        float b = 0.f;
        return env->voiceEvent(voice, kind, a, b, &rig.io);
    }

    /** One 64-frame pass of one voice (the counter advanced first); its 16 values. */
    std::vector<float> pass(int32_t voice = 0)
    {
        rig.io.mSubBlockCounter += 4;
        return renderVoice(voice, 0, 4);
    }
    std::vector<float> renderVoice(int32_t voice, int32_t first, int32_t count)
    {
        frame.myData = env->voiceState(voice);
        frame.voiceIndex = uint8_t(voice);
        CircuitTest::render(frame, first, count, &rig.io);
        const float* row = rig.modRow(kOwnRow);
        return std::vector<float>(row + 4 * first, row + 4 * (first + count));
    }
    /** n passes of voice 0; the concatenated values. */
    std::vector<float> passes(int32_t n, int32_t voice = 0)
    {
        std::vector<float> values;
        for (int32_t i = 0; i < n; ++i) {
            const std::vector<float> v = pass(voice);
            values.insert(values.end(), v.begin(), v.end());
        }
        return values;
    }
    int32_t rowActivity() const { return activity[size_t(kOwnRow)]; }

    FindingAudioMan audioMan;
    CircuitTest::RenderRig rig;
    std::unique_ptr<Zarn_ADSR> env;
    std::vector<int32_t> activity;
    int32_t numVoices;
    int32_t voiceBytes = 0;
    std::unique_ptr<CircuitTest::Block> voiceBlock;
    std::unique_ptr<CircuitTest::Block> sharedBlock;
    KT_ProcessFrame frame {};
};

} // namespace EnvelopeTest
