#pragma once
// Stub modules, a render record with its rows and memory set-up for the circuit tests.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Circuits/KT_Circuit.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "tests/framework/FrameworkTestModules.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace CircuitTest {

/** One call of a stub's process callback. */
struct Call {
    std::string name;
    int32_t first;
    int32_t count;
    uint8_t passThrough;
    void* params;
    float observed;
};

inline void callbackA(int32_t* first, int32_t* count, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    frame->module->process(first, count, frame, io);
}
inline void callbackB(int32_t* first, int32_t* count, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    frame->module->process(first, count, frame, io);
}

/**
 * A module that records its calls and, as configured, writes a constant into its output rows,
 * changes a word of its parameter block, writes a watched value, or fills its modulation rows.
 */
class StubModule : public ZarnTest::TestModule {
public:
    StubModule(KT_AudioMan* audioMan, const char* name, std::vector<Call>* calls,
        int32_t sharedBytes = 16, int32_t channels = 1, int32_t flags = 0)
        : TestModule(audioMan, name, 8, sharedBytes)
        , calls(calls)
    {
        configure(flags, 0, channels, 0, 0);
    }

    void process(int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame,
        KT_RenderIO* io) override
    {
        const int32_t first = *firstSubBlock;
        const int32_t count = *numSubBlocks;
        calls->push_back({ getName(), first, count, frame->passThrough, frame->myParams,
            observe != nullptr ? *observe : 0.f });
        if (writesOutput) {
            for (int32_t ch = 0; ch < mNumChannels; ++ch) {
                float* row = io->mAudioRows + 64 * (frame->outputBus + ch);
                for (int32_t f = 16 * first; f < 16 * (first + count); ++f)
                    row[f] = outputValue;
            }
        }
        if (paramWordToBump >= 0)
            static_cast<int32_t*>(frame->myParams)[paramWordToBump] += 1;
        if (writeTarget != nullptr)
            *writeTarget = writeValue;
        for (int32_t s = 0; s < mNumModSources; ++s) {
            float* row = io->mModRows + 16 * (mFirstModSource + s);
            for (int32_t q = 4 * first; q < 4 * (first + count); ++q)
                row[q] = sourceValues[size_t(s)];
        }
    }
    KT_ProcessCallback getProcessCallback(KT_RenderIO* context) override
    {
        ++callbackFetches;
        return useCallbackB ? &callbackB : &callbackA;
    }
    bool hasConstParameters() override { return constParameters; }
    int32_t getCoupledModules(KT_AudioObject*** list) override
    {
        *list = coupled.empty() ? nullptr : coupled.data();
        return int32_t(coupled.size());
    }

    std::vector<Call>* calls;
    bool writesOutput = false;
    float outputValue = 1.f;
    int32_t paramWordToBump = -1;
    float* observe = nullptr;
    float* writeTarget = nullptr;
    float writeValue = 0.f;
    std::vector<float> sourceValues;
    bool useCallbackB = false;
    int callbackFetches = 0;
    bool constParameters = true;
    std::vector<KT_AudioObject*> coupled;
};

/** An audio manager that records the routing hook. */
class RoutingAudioMan : public ZarnTest::TestAudioMan {
public:
    void routingChanged(KT_CircuitObject* circuit, int32_t value, KT_ActivePair* pairs) override
    {
        routed.push_back({ circuit, value, pairs });
    }
    struct Routed {
        KT_CircuitObject* circuit;
        int32_t value;
        KT_ActivePair* pairs;
    };
    std::vector<Routed> routed;
};

/** A zeroed block aligned to 16 bytes. */
struct Block {
    explicit Block(size_t bytes)
        : size(((bytes + 15) & ~size_t(15)) + 16)
        , data(static_cast<uint8_t*>(std::aligned_alloc(16, size)))
    {
        std::memset(data, 0, size);
    }
    ~Block() { std::free(data); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    size_t size;
    uint8_t* data;
};

/**
 * A render record with audio rows, scratch (output) rows, modulation rows and the
 * modulated-parameter slot tables of one circuit.
 */
struct RenderRig {
    static constexpr int32_t kAudioRows = 8;
    static constexpr int32_t kOutputs = 2;
    static constexpr int32_t kModBuffers = 8;
    static constexpr int32_t kSlots = 4;
    static constexpr int32_t kCircuits = 2;

    RenderRig()
        : audioRows(64 * kAudioRows, 0.f)
        , outputRows(256 * kOutputs, 0.f)
        , modRows(16 * kModBuffers, 0.f)
        , slots(kSlots)
        , countA(kCircuits, 0)
        , listA(kSlots * kCircuits, -1)
        , countB(kCircuits, 0)
        , listB(kSlots * kCircuits, -1)
    {
        io.mAudioRows = audioRows.data();
        io.mOutputRows = outputRows.data();
        io.mModRows = modRows.data();
        io.mNumModBuffers = kModBuffers;
        io.mNumModSources = kModBuffers;
        io.mNumBuses = kAudioRows - kOutputs;
        io.mNumModulatedSlots = kSlots;
        io.mNumCircuits = kCircuits;
        io.mModulatedSlots = slots.data();
        io.mCircuitSlotCountA = countA.data();
        io.mCircuitSlotsA = listA.data();
        io.mCircuitSlotCountB = countB.data();
        io.mCircuitSlotsB = listB.data();
        for (KT_ModulatedSlot& slot : slots) {
            slot = KT_ModulatedSlot {};
            slot.mTarget = -1;
        }
    }

    float* row(int32_t r) { return audioRows.data() + 64 * r; }
    float* modRow(int32_t r) { return modRows.data() + 16 * r; }

    KT_RenderIO io {};
    std::vector<float> audioRows;
    std::vector<float> outputRows;
    std::vector<float> modRows;
    std::vector<KT_ModulatedSlot> slots;
    std::vector<int32_t> countA;
    std::vector<int32_t> listA;
    std::vector<int32_t> countB;
    std::vector<int32_t> listB;
};

/** Sizes, assigns and sets up the memory of a module tree, as engage does. */
struct Memory {
    Memory(KT_AudioObject* root, KT_RenderIO* io)
        : voiceBytes(root->sumVoiceMemorySize())
        , sharedBytes(root->sumSharedMemorySize())
        , voice(size_t(voiceBytes))
        , shared(size_t(sharedBytes))
    {
        uint8_t* voiceCursor = voice.data;
        uint8_t* sharedCursor = shared.data;
        root->assignMemory(voiceCursor, sharedCursor, io);
    }
    int32_t voiceBytes;
    int32_t sharedBytes;
    Block voice;
    Block shared;
};

/** The frame a render entry builds for a root circuit. */
inline KT_ProcessFrame rootFrame(KT_CircuitObject* circuit, KT_RenderIO* io)
{
    KT_ProcessFrame frame {};
    frame.myData = circuit->getChannelMemory(0);
    frame.myParams = circuit->getSharedMemory();
    frame.module = circuit;
    frame.callback = circuit->getProcessCallback(io);
    frame.passThrough = 2;
    frame.built = 1;
    frame.frameFlags = 3;
    return frame;
}

inline void render(KT_ProcessFrame& frame, int32_t first, int32_t count, KT_RenderIO* io)
{
    frame.callback(&first, &count, &frame, io);
}

/** Names of the recorded calls, in order. */
inline std::vector<std::string> names(const std::vector<Call>& calls)
{
    std::vector<std::string> result;
    for (const Call& call : calls)
        result.push_back(call.name);
    return result;
}

inline bool assertionWith(const char* message, const std::string& text)
{
    const std::string m = message;
    return m.rfind("Assert failed at KantilFrame/KT_Circuit line ", 0) == 0
        && m.find(text) != std::string::npos;
}

} // namespace CircuitTest
