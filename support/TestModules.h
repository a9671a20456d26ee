#pragma once
// Small modules and a small audio manager for rigs and the framework tests.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Objects/KT_AudioObject.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ZarnTest {

/** A module with configurable sizes, a parameter table and recorded calls. */
class TestModule : public KT_AudioObject {
public:
    TestModule(
        KT_AudioMan* audioMan, const char* name, int32_t voiceBytes = 0, int32_t sharedBytes = 0)
        : KT_AudioObject(audioMan, name)
        , voiceBytes(voiceBytes)
        , sharedBytes(sharedBytes)
    {
    }

    int32_t getVoiceMemorySize() override { return voiceBytes; }
    int32_t getSharedMemorySize() override { return sharedBytes; }

    /** Adds an own parameter with storage of its own (an int for types 0 and 5, else a float). */
    void addParameter(const ParameterInfo& info, float value)
    {
        infos.push_back(info);
        floats.push_back(value);
        ints.push_back(int32_t(value));
        configure(0, int32_t(infos.size()), mNumChannels, mNumModSources, mNumModBuffers);
    }
    ParameterInfo* getParameterInfo(int32_t index) override
    {
        if (returnNoInfo || index < 0 || index >= int32_t(infos.size()))
            return nullptr;
        return &infos[size_t(index)];
    }
    void* getParameterPointer(int32_t index) override
    {
        if (index < 0 || index >= int32_t(infos.size()))
            return nullptr;
        const int32_t type = infos[size_t(index)].type;
        if (type == KT_PARAM_DISCRETE || type == KT_PARAM_TARGET)
            return &ints[size_t(index)];
        return &floats[size_t(index)];
    }

    void setup(KT_RenderIO* context) override
    {
        ++setupCalls;
        // Voice 0 gets a recognisable state.
        for (int32_t i = 0; i < voiceBytes && mVoiceMemory != nullptr; ++i)
            mVoiceMemory[i] = uint8_t(0xA0 + i);
    }
    void reset() override
    {
        ++resetCalls;
        log->push_back(std::string("reset ") + getName());
    }
    void onVisit() override { log->push_back(std::string("visit ") + getName()); }
    void voiceLayoutChanged() override { log->push_back(std::string("layout ") + getName()); }
    int32_t voiceEvent(
        int32_t& voice, int32_t& kind, float& value, float& value2, KT_RenderIO* io) override
    {
        log->push_back(std::string("voiceEvent ") + getName());
        return eventResult;
    }
    void receiveMidiEvent(
        int32_t type, int32_t id, float field1, float field2, uint32_t timestamp) override
    {
        log->push_back(std::string("midi ") + getName() + " " + std::to_string(type));
    }
    void receiveInterCom(const char* subject, const char* body) override
    {
        interCom.emplace_back(subject != nullptr ? subject : "", body != nullptr ? body : "");
    }
    void process(int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame,
        KT_RenderIO* io) override
    {
        processed.push_back({ *firstSubBlock, *numSubBlocks });
    }
    void randomizeParameters(float amount) override
    {
        log->push_back(std::string("randomize ") + getName());
        KT_AudioObject::randomizeParameters(amount);
    }

    int32_t voiceBytes;
    int32_t sharedBytes;
    std::vector<ParameterInfo> infos;
    std::vector<float> floats;
    std::vector<int32_t> ints;
    bool returnNoInfo = false;
    int setupCalls = 0;
    int resetCalls = 0;
    int32_t eventResult = 0;
    std::vector<std::pair<std::string, std::string>> interCom;
    std::vector<std::pair<int32_t, int32_t>> processed;
    /** Shared by all modules of a test that point it at one list; else each module's own. */
    std::vector<std::string> ownLog;
    std::vector<std::string>* log = &ownLog;
};

/**
 * An audio manager holding a small parameter table: what a parameter manager will answer later.
 * Records are addressed by global index; (module ID, own index) map to it.
 */
class TestAudioMan : public KT_AudioMan {
public:
    TestAudioMan()
        : KT_AudioMan(nullptr, 10, 0)
    {
        setIORecord(&record);
    }

    /** Adds a global record for (moduleID, own index) and returns its global index. */
    int32_t addRecord(int32_t moduleID, int32_t ownIndex, const ParameterInfo& info, float value)
    {
        const int32_t global = int32_t(infos.size());
        infos.push_back(info);
        infos.back().ParamID = global;
        infos.back().moduleID = moduleID;
        infos.back().moduleParamIndex = ownIndex;
        values.push_back(value);
        indexOf[{ moduleID, ownIndex }] = global;
        return global;
    }

    int32_t findParameterIndex(int32_t moduleID, int32_t moduleParamIndex) override
    {
        const auto it = indexOf.find({ moduleID, moduleParamIndex });
        return it == indexOf.end() ? -1 : it->second;
    }
    ParameterInfo* getParameterInfo(int32_t index, bool published) override
    {
        return index >= 0 && index < int32_t(infos.size()) ? &infos[size_t(index)] : nullptr;
    }
    int32_t getNumParameters(bool published) override { return int32_t(infos.size()); }
    int32_t getNumAllParameters() override { return int32_t(infos.size()); }
    float getParameterValue(int32_t index, bool published) override
    {
        return index >= 0 && index < int32_t(values.size()) ? values[size_t(index)] : 0.f;
    }
    void setParameterValue(int32_t index, float value, bool published) override
    {
        writes.emplace_back(index, value);
        if (index >= 0 && index < int32_t(values.size()))
            values[size_t(index)] = value;
    }
    int32_t callHost(int32_t code, int32_t value) override
    {
        hostCalls.emplace_back(code, value);
        return 0;
    }

    KT_RenderIO record {};
    std::vector<ParameterInfo> infos;
    std::vector<float> values;
    std::map<std::pair<int32_t, int32_t>, int32_t> indexOf;
    std::vector<std::pair<int32_t, float>> writes;
    std::vector<std::pair<int32_t, int32_t>> hostCalls;
};

/**
 * The first engage steps of an instance, done by hand for rigs without a plug-in definition:
 * the tree joins the manager's host, gets its memory laid out and assigned, and is numbered
 * (messages 12 and 13) into the render record's module table.
 */
inline void layOutAndNumber(KT_AudioMan& audioMan, KT_AudioObject* root, KT_RenderIO& io,
    std::vector<uint8_t>& memory, std::vector<KT_AudioObject*>& objects)
{
    root->setHost(audioMan.getHost());
    audioMan.setIORecord(&io);
    audioMan.countModulation();
    const int32_t shared = root->sumSharedMemorySize();
    const int32_t voice = root->sumVoiceMemorySize();
    memory.assign(size_t(shared + voice) + 32, 0);
    auto* base = reinterpret_cast<uint8_t*>(
        (reinterpret_cast<uintptr_t>(memory.data()) + 15) & ~uintptr_t(15));
    uint8_t* sharedCursor = base;
    uint8_t* voiceCursor = base + shared;
    root->assignMemory(voiceCursor, sharedCursor, &io);
    int32_t counter = 0;
    audioMan.sendMessage(0, 12, 0, &counter);
    objects.assign(size_t(counter), nullptr);
    audioMan.sendMessage(0, 13, 0, objects.data());
    io.mObjects = objects.data();
    io.mNumObjects = counter;
}

} // namespace ZarnTest
