#pragma once
// A stereo main-chain effect alone: its memory laid out and set up as engage does, its
// parameters at their defaults, reading audio rows 0/1 and writing rows 2/3, rendered in calls
// of up to four 16-frame sub-blocks over signals of any length.

#include "tests/framework/CircuitFixture.h"
#include "tests/framework/ModuleRigSupport.h"
#include "support/RecordRate.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace StereoEffectTest {

/** An audio manager whose modulation sources are named by the test. */
class SourceAudioMan : public ZarnTest::TestAudioMan {
public:
    int32_t findModSource(const char* name) override
    {
        const auto it = sources.find(name != nullptr ? name : "");
        return it == sources.end() ? 0 : it->second;
    }
    std::map<std::string, int32_t> sources;
};

template <class Module> struct EffectRig {
    static constexpr int32_t kInputBus = 0;
    static constexpr int32_t kOutputBus = 2;

    EffectRig(double rate, const char* name)
    {
        audioMan.setIORecord(&rig.io);
        ZarnTest::setRecordRate(rig.io, rate);
        module = std::make_unique<Module>(&audioMan, name);
        memory = std::make_unique<CircuitTest::Memory>(module.get(), &rig.io);
        frame.myData = module->getChannelMemory(0);
        frame.myParams = module->getSharedMemory();
        frame.module = module.get();
        frame.callback = module->getProcessCallback(&rig.io);
        frame.inputBus = uint8_t(kInputBus);
        frame.outputBus = uint8_t(kOutputBus);
        frame.built = 1;
        frame.frameFlags = 3;
        for (int32_t i = 0; i < module->getNumParameters(false); ++i)
            set(i, module->getParameterInfo(i)->defaultValue);
        module->reset();
    }
    ~EffectRig() { module.reset(); }
    EffectRig(const EffectRig&) = delete;
    EffectRig& operator=(const EffectRig&) = delete;

    void set(int32_t index, float value) { ZarnTest::writeParameter(*module, index, value); }

    /** One call over sub-blocks first .. first + count - 1 of the rows as they stand. */
    void call(int32_t first = 0, int32_t count = 4)
    {
        frame.callback(&first, &count, &frame, &rig.io);
    }

    /** Renders left/right through the effect in calls of `callFrames` (16, 32, 48 or 64). */
    void process(const std::vector<float>& left, const std::vector<float>& right,
        std::vector<float>& outL, std::vector<float>& outR, int32_t callFrames = 64)
    {
        const size_t total = left.size();
        outL.assign(total, 0.f);
        outR.assign(total, 0.f);
        for (size_t pos = 0; pos < total; pos += size_t(callFrames)) {
            const int32_t frames = int32_t(std::min(size_t(callFrames), total - pos));
            const int32_t count = (frames + 15) / 16;
            float* inRowL = rig.row(kInputBus);
            float* inRowR = rig.row(kInputBus + 1);
            std::fill(inRowL, inRowL + 64, 0.f);
            std::fill(inRowR, inRowR + 64, 0.f);
            std::copy(left.begin() + long(pos), left.begin() + long(pos) + frames, inRowL);
            std::copy(right.begin() + long(pos), right.begin() + long(pos) + frames, inRowR);
            call(0, count);
            std::copy(rig.row(kOutputBus), rig.row(kOutputBus) + frames, outL.begin() + long(pos));
            std::copy(rig.row(kOutputBus + 1), rig.row(kOutputBus + 1) + frames,
                outR.begin() + long(pos));
        }
    }

    SourceAudioMan audioMan;
    CircuitTest::RenderRig rig;
    std::unique_ptr<Module> module;
    std::unique_ptr<CircuitTest::Memory> memory;
    KT_ProcessFrame frame {};
};

/** n samples of a sine of frequency hz at rate, amplitude a. */
inline std::vector<float> sine(size_t n, double hz, double rate, double a = 0.5)
{
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = float(a * std::sin(2.0 * 3.14159265358979323846 * hz * double(i) / rate));
    return out;
}

inline bool allFinite(const std::vector<float>& v)
{
    return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
}

} // namespace StereoEffectTest
