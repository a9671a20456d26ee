#pragma once
// An engaged instance for the render-entry tests: a product whose only module ("Gen1") writes a
// chosen signal into the stereo audio rows and records the MIDI events it receives, and a rig
// that hands host blocks of any length to `render` and keeps the output streams.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/AudioMan/KT_RenderEntry.h"
#include "KantilFrame/AudioMan/KT_StateExchange.h"
#include "KantilFrame/Objects/KT_AudioObject.h"
#include "KantilFrame/AudioMan/KT_InstanceRecs.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "support/RecordRate.h"

#include <boost/test/unit_test.hpp>

#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace RenderTest {

constexpr uint32_t kStereoID = KT_fourCC("KtRs");
constexpr uint32_t kQuadID = KT_fourCC("KtRq");
constexpr uint32_t kMultiID = KT_fourCC("KtRm");
constexpr double kRate = 48000.0;
/** Written into host buffers before a block: a frame still holding it was left stale. */
constexpr float kStale = 999.f;

inline void registerDefinitions()
{
    static const bool done = [] {
        KT_addPluginDefinition(
            { 0, kStereoID, 2, "RenderTest", KT_fourCC("QVfX"), "k-vz", 2, 2, 1, 800, 600 });
        KT_addPluginDefinition(
            { 0, kQuadID, 2, "RenderQuad", KT_fourCC("QVfX"), "k-vz", 4, 4, 1, 800, 600 });
        KT_addPluginDefinition(
            { 0, kMultiID, 2, "RenderMulti", KT_fourCC("QVfX"), "k-vz", 0, 2, 2, 800, 600 });
        return true;
    }();
    (void)done;
}

/** One MIDI event as the module saw it, with the number of render calls it had before. */
struct SeenEvent {
    int32_t type;
    float field1;
    uint32_t offset;
    int32_t callsBefore;
};

/** Writes a chosen signal into the audio rows; allocates nothing while rendering. */
class SignalModule : public KT_AudioObject {
public:
    enum class Mode {
        PassThrough, ///< leaves the staged input in the rows
        Counter, ///< left = n, right = -n for render frame n - 1 (n counts from 1)
        Constant, ///< left and right constants
        Throw, ///< fails like a failed assertion
        Poison ///< left = poison[k % 5] for frame k of the call, right = 0.25
    };

    SignalModule(KT_AudioMan* audioMan, const char* name)
        : KT_AudioObject(audioMan, name)
    {
        mFlags |= KT_FLAG_MidiChain;
    }

    int32_t getVoiceMemorySize() override { return 16; }
    int32_t getSharedMemorySize() override { return 16; }

    void process(int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame,
        KT_RenderIO* io) override
    {
        const int32_t begin = *firstSubBlock * 16;
        const int32_t frames = *numSubBlocks * 16;
        if (calls < kMaxCalls) {
            units[calls] = *numSubBlocks;
            unitsAhead[calls] = io->mUnitsAhead;
            quarters[calls] = io->mQuarter;
        }
        ++calls;
        if (bumpStateCount != nullptr)
            bumpStateCount->fetch_add(1);
        float* left = io->mAudioRows + begin;
        float* right = io->mAudioRows + 64 + begin;
        switch (mode) {
        case Mode::PassThrough:
            break;
        case Mode::Counter:
            for (int32_t j = 0; j < frames; ++j) {
                counter += 1.f;
                left[j] = counter;
                right[j] = -counter;
            }
            break;
        case Mode::Constant:
            for (int32_t j = 0; j < frames; ++j) {
                left[j] = leftValue;
                right[j] = rightValue;
            }
            break;
        case Mode::Throw:
            throw "Assert failed at SignalModule line 1: \"signal\"";
        case Mode::Poison:
            for (int32_t j = 0; j < frames; ++j) {
                left[j] = poison[j % 5];
                right[j] = 0.25f;
            }
            break;
        }
    }

    void receiveMidiEvent(
        int32_t type, int32_t id, float field1, float field2, uint32_t timestamp) override
    {
        ++eventsSeen;
        if (numEvents < kMaxEvents)
            events[numEvents++] = { type, field1, timestamp, calls };
    }

    static constexpr int32_t kMaxCalls = 256;
    static constexpr int32_t kMaxEvents = 64;
    Mode mode = Mode::Counter;
    float counter = 0.f;
    float leftValue = 0.f;
    float rightValue = 0.f;
    float poison[5] {};
    int32_t calls = 0;
    int32_t units[kMaxCalls] {};
    int32_t unitsAhead[kMaxCalls] {};
    double quarters[kMaxCalls] {};
    SeenEvent events[kMaxEvents] {};
    int32_t numEvents = 0;
    int32_t eventsSeen = 0;
    /** When set, every call adds one to this count (a state load finishing mid-block). */
    std::atomic<int32_t>* bumpStateCount = nullptr;
};

class RenderProduct : public KT_AudioMan {
public:
    explicit RenderProduct(uint32_t id = kStereoID, const char* name = "RenderTest")
        : KT_AudioMan(nullptr, 10, 0)
    {
        registerDefinitions();
        services().setProductName(name);
        std::strncpy(mPluginInfo.componentName, name, sizeof(mPluginInfo.componentName) - 1);
        services().setProductVersion(1 * 65536);
        setPluginID(int32_t(id));
        createFilesystem();
    }

    void createModules() override
    {
        signal = new SignalModule(this, "Gen1: Generator");
        addModule(signal);
    }
    void loadDefaultPatch() override { }
    int32_t callHost(int32_t code, int32_t value) override
    {
        hostCalls.emplace_back(code, value);
        return KT_AudioMan::callHost(code, value);
    }

    /** Adds delta to the state-change count (odd: a load is in progress). */
    void addStateChanges(int32_t delta) { stateCount().fetch_add(delta); }
    std::atomic<int32_t>& stateCount() { return stateExchange().stateChangeCounter(); }
    /** Marks a state load in progress (as `setStateInfo` does while it reads). */
    void setLoadingState(bool on) { stateExchange().stateChangeFlag().store(on); }
    const float* latencyRow(int32_t row) const { return mRenderEntry->getLatencyRow(row); }

    SignalModule* signal = nullptr;
    std::vector<std::pair<int32_t, int32_t>> hostCalls;
};

/** The engaged product with host buffers; keeps every output frame delivered so far. */
struct RenderRig {
    explicit RenderRig(uint32_t id = kStereoID, const char* name = "RenderTest")
        : product(id, name)
    {
        product.engage();
        io = product.getIORecord();
        ZarnTest::setRecordRate(*io, kRate);
        io->mTempo = 120.0;
        // The output gain starts at the level, so delivered frames equal the signal.
        product.reset();
    }

    /** Sets the root's "Output" level (percent) at once, without the parameter ramp. */
    void setOutputLevel(float percent)
    {
        const int32_t index = product.parameterAccess().findParameterID("main", "CcOp");
        BOOST_REQUIRE(index >= 0);
        product.getParaMan()->setParam(index, percent, 0.f, true);
    }

    /** Makes the test signal play constant `left` and `right` values. */
    void playConstant(float left, float right)
    {
        product.signal->mode = SignalModule::Mode::Constant;
        product.signal->leftValue = left;
        product.signal->rightValue = right;
    }

    /** Turns the base-latency buffer on or off. */
    void setBaseLatency(bool on) { product.setOption(1, on ? 1 : 0); }

    /**
     * One host block of `frames`: the inputs carry the running input ramp (frame n of the
     * stream: n + 1 left, -(n + 1) right), the outputs start stale. channels: host outputs
     * connected (0, 1 or 2).
     */
    void run(int32_t frames, int32_t channels = 2, bool withInput = false)
    {
        outL.assign(size_t(frames), kStale);
        outR.assign(size_t(frames), kStale);
        inL.resize(size_t(frames));
        inR.resize(size_t(frames));
        for (int32_t i = 0; i < frames; ++i) {
            inL[size_t(i)] = float(inputFrames + i + 1);
            inR[size_t(i)] = -float(inputFrames + i + 1);
        }
        inputFrames += frames;
        io->mBlockLength = frames;
        io->mOutputs[0] = channels >= 1 ? outL.data() : nullptr;
        io->mOutputs[1] = channels >= 2 ? outR.data() : nullptr;
        io->mInputs[0] = withInput ? inL.data() : nullptr;
        io->mInputs[1] = withInput ? inR.data() : nullptr;
        product.render();
        streamL.insert(streamL.end(), outL.begin(), outL.end());
        streamR.insert(streamR.end(), outR.begin(), outR.end());
    }

    /** One tick of the instance's 50 ms timer, as the timer service makes it. */
    void tick() { BOOST_REQUIRE(KT_TimerService::get().tick(product.getTimerID())); }

    RenderProduct product;
    KT_RenderIO* io = nullptr;
    std::vector<float> inL, inR, outL, outR;
    std::vector<float> streamL, streamR;
    int32_t inputFrames = 0;
};

/** No background timer ticks (tests tick by hand) and no instance records left over. */
struct RenderFixture {
    RenderFixture()
    {
        KT_TimerService::get().setBackgroundThreadAllowed(false);
        KT_InstanceRecs::releaseUnusedForTesting();
    }
    ~RenderFixture() { KT_InstanceRecs::releaseUnusedForTesting(); }
};

} // namespace RenderTest
