#pragma once
// One modifier module with memory for a few voices and a render record whose modulation rows
// follow the instrument's layout: the modifier's six outputs in rows 18..23, rows before them
// for the modules that render earlier, rows after them for modules that render later.

#include "tests/framework/CircuitFixture.h"
#include "tests/framework/FrameworkTestModules.h"

#include "KantilFrame/Objects/KT_RenderIO.h"
#include "Projects/Zarn/Zarn_Modifier.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <memory>
#include <vector>

namespace ModifierTest {

struct ModifierRig {
    static constexpr int32_t kFirst = 18; ///< the modifier's first row
    static constexpr int32_t kRows = 26; ///< rows 24 and 25 belong to later modules
    static constexpr int32_t kInput = 5; ///< a row of an earlier module
    static constexpr int32_t kInput2 = 6;
    static constexpr int32_t kLater = 25;

    explicit ModifierRig(int32_t voices = 1, float sampleRate = 48000.f)
        : module(std::make_unique<Zarn_Modifier>(&audioMan, "MOD: MOD"))
        , rows(size_t(16 * kRows), 0.f)
    {
        io.mSampleRate = sampleRate;
        io.mSampleTime = 1.f / sampleRate;
        io.mSampleRateD = double(sampleRate);
        io.mModRows = rows.data();
        io.mNumModBuffers = kRows;
        module->mFirstModBuffer = kFirst;
        module->mFirstModSource = kFirst;
        const int32_t voiceBytes = module->sumVoiceMemorySize();
        voiceBlock = std::make_unique<CircuitTest::Block>(size_t(voiceBytes) * size_t(voices));
        sharedBlock = std::make_unique<CircuitTest::Block>(size_t(module->sumSharedMemorySize()));
        uint8_t* voiceCursor = voiceBlock->data;
        uint8_t* sharedCursor = sharedBlock->data;
        module->assignMemory(voiceCursor, sharedCursor, &io);
        if (voices > 1)
            module->setVoiceLayout(voices, voiceBytes);
        for (int32_t i = 0; i < Zarn_Modifier::kNumParameters; ++i)
            set(i, module->getParameterInfo(i)->defaultValue);
        frame.myParams = module->getSharedMemory();
        frame.module = module.get();
        frame.callback = module->getProcessCallback(&io);
        frame.built = 1;
        frame.frameFlags = KT_FRAME_Active | KT_FRAME_Built;
    }

    /** Stores a value as the parameter manager does. */
    void set(int32_t index, float value)
    {
        void* slot = module->getParameterPointer(index);
        BOOST_REQUIRE(slot != nullptr);
        if (module->getParameterInfo(index)->type == KT_PARAM_DISCRETE)
            *static_cast<int32_t*>(slot) = int32_t(std::floor(value + 0.5f));
        else
            *static_cast<float*>(slot) = value;
    }
    /** Points every selector at row 0 ("none"). */
    void clearSources()
    {
        for (int32_t i = Zarn_Modifier::kRSrc; i <= Zarn_Modifier::kM2Src; ++i)
            set(i, 0.f);
    }

    float* row(int32_t r) { return rows.data() + 16 * r; }
    float* output(int32_t k) { return row(kFirst + k); }
    void fill(int32_t r, float value) { std::fill(row(r), row(r) + 16, value); }

    /** One render call as voice v. */
    void run(int32_t first = 0, int32_t count = 4, int32_t voice = 0)
    {
        frame.myData = module->voiceState(voice);
        frame.voiceIndex = uint8_t(voice);
        CircuitTest::render(frame, first, count, &io);
    }
    /** Whole passes; appends output k's 16 values of each pass to out. */
    void passes(int32_t n, int32_t k, std::vector<float>& out, int32_t voice = 0)
    {
        for (int32_t i = 0; i < n; ++i) {
            run(0, 4, voice);
            out.insert(out.end(), output(k), output(k) + 16);
        }
    }

    ZarnTest::TestAudioMan audioMan;
    std::unique_ptr<Zarn_Modifier> module;
    std::vector<float> rows;
    KT_RenderIO io {};
    std::unique_ptr<CircuitTest::Block> voiceBlock;
    std::unique_ptr<CircuitTest::Block> sharedBlock;
    KT_ProcessFrame frame {};
};

} // namespace ModifierTest
