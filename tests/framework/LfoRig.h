#pragma once
// One LFO with its memory for a number of voices, a recorder of its cycle messages and a
// frequency measurement: the rig of the LFO tests.

#include "KantilFrame/Modules/KT_Lfo.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "tests/framework/CircuitFixture.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace LfoTest {

/** Records the cycle messages the LFO broadcasts. */
class MessageRecorder : public KT_Object {
public:
    explicit MessageRecorder(KT_ObjectHost* host)
        : KT_Object(host)
    {
    }
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override
    {
        if (code == 72 || code == 73)
            messages.emplace_back(code, argument);
        KT_Object::receiveMessage(sender, code, argument, pointer);
    }
    int count(int32_t code) const
    {
        return int(std::count_if(
            messages.begin(), messages.end(), [code](const auto& m) { return m.first == code; }));
    }
    std::vector<std::pair<int32_t, int32_t>> messages;
};

/** One LFO with its memory for a number of voices; output row 1, source rows 2 and 3. */
struct LfoRig {
    static constexpr int32_t kOutRow = 1;

    explicit LfoRig(const char* name = "LFO1: LFO1", bool extended = true, bool three = false,
        int32_t stepMode = 1, float sampleRate = 48000.f, int32_t voices = 1)
        : lfo(std::make_unique<KT_Lfo>(&audioMan, name, extended, three))
        , recorder(audioMan.getHost())
    {
        rig.io.mSampleRate = sampleRate;
        rig.io.mSampleTime = 1.f / sampleRate;
        rig.io.mTempo = 120.0;
        lfo->setHost(audioMan.getHost());
        lfo->setStepMode(stepMode);
        lfo->mFirstModBuffer = kOutRow;
        lfo->mFirstModSource = kOutRow;
        voiceBytes = lfo->sumVoiceMemorySize();
        sharedBytes = lfo->sumSharedMemorySize();
        voiceBlock = std::make_unique<CircuitTest::Block>(size_t(voiceBytes) * size_t(voices));
        sharedBlock = std::make_unique<CircuitTest::Block>(size_t(sharedBytes));
        configureVoices = voices;
    }

    /** Assigns memory (set-up), lays out the voices, writes the defaults. */
    void engage()
    {
        uint8_t* voiceCursor = voiceBlock->data;
        uint8_t* sharedCursor = sharedBlock->data;
        lfo->assignMemory(voiceCursor, sharedCursor, &rig.io);
        if (configureVoices > 1)
            lfo->setVoiceLayout(configureVoices, voiceBytes);
        for (int32_t i = 0; i < lfo->getNumParameters(false); ++i) {
            if (i != KT_Lfo::kValueMeter)
                set(i, lfo->getParameterInfo(i)->defaultValue);
        }
        frame.myData = lfo->getChannelMemory(0);
        frame.myParams = lfo->getSharedMemory();
        frame.module = lfo.get();
        frame.callback = lfo->getProcessCallback(&rig.io);
        frame.built = 1;
        frame.frameFlags = 3;
    }

    void set(int32_t index, float value)
    {
        void* p = lfo->getParameterPointer(index);
        BOOST_REQUIRE(p != nullptr);
        if (lfo->getParameterInfo(index)->type == KT_PARAM_DISCRETE)
            *static_cast<int32_t*>(p) = int32_t(value);
        else
            *static_cast<float*>(p) = value;
    }
    KT_Lfo::Block& block() { return *static_cast<KT_Lfo::Block*>(lfo->getSharedMemory()); }
    KT_Lfo::VoiceState& state(int32_t voice = 0) { return *lfo->voiceState(voice); }

    /** One render call as voice v; the row values it wrote are appended to out. */
    void run(
        int32_t first = 0, int32_t count = 4, int32_t voice = 0, std::vector<float>* out = nullptr)
    {
        frame.myData = lfo->voiceState(voice);
        frame.voiceIndex = uint8_t(voice);
        CircuitTest::render(frame, first, count, &rig.io);
        if (out != nullptr) {
            const float* row = rig.modRow(kOutRow);
            out->insert(out->end(), row + 4 * first, row + 4 * (first + count));
        }
    }
    /** Whole passes; returns the concatenated row values. */
    std::vector<float> passes(int32_t n)
    {
        std::vector<float> values;
        values.reserve(size_t(n) * 16);
        for (int32_t i = 0; i < n; ++i) {
            ++rig.io.mSubBlockCounter;
            run(0, 4, 0, &values);
        }
        return values;
    }
    int32_t trigger(int32_t kind, int32_t voice = 0)
    {
        float a = 0.f;
        float b = 0.f;
        return lfo->voiceEvent(voice, kind, a, b, &rig.io);
    }
    float meter() { return *static_cast<float*>(lfo->getParameterPointer(KT_Lfo::kValueMeter)); }

    ZarnTest::TestAudioMan audioMan;
    CircuitTest::RenderRig rig;
    std::unique_ptr<KT_Lfo> lfo;
    MessageRecorder recorder;
    int32_t voiceBytes = 0;
    int32_t sharedBytes = 0;
    int32_t configureVoices = 1;
    std::unique_ptr<CircuitTest::Block> voiceBlock;
    std::unique_ptr<CircuitTest::Block> sharedBlock;
    KT_ProcessFrame frame {};
};

/** Frequency from the rising zero crossings of values sampled every 4 frames. */
inline double measuredFrequency(const std::vector<float>& v, double sampleRate, double level = 0.0)
{
    std::vector<double> crossings;
    for (size_t i = 1; i < v.size(); ++i) {
        if (v[i - 1] < level && v[i] >= level) {
            // Linear interpolation between the two steps.
            const double t
                = double(i - 1) + (level - double(v[i - 1])) / (double(v[i]) - double(v[i - 1]));
            crossings.push_back(t * 4.0 / sampleRate);
        }
    }
    if (crossings.size() < 2)
        return 0.0;
    return double(crossings.size() - 1) / (crossings.back() - crossings.front());
}

} // namespace LfoTest
