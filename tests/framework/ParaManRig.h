#pragma once
// A small instance for the parameter manager's tests: an audio manager that records what the
// parameter manager asks of it, modules with parameters, sources and complex storage, and the
// engage steps that lead up to the parameter table.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_RenderEntry.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "tests/framework/FrameworkTestModules.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ZarnTest {

/** A module whose parameters include complex ones, with sources and recorded notifications. */
class ParamModule : public TestModule {
public:
    using TestModule::TestModule;

    struct Change {
        int32_t index;
        float value;
        float extra;
    };

    /** Adds a parameter; complex ones get a zeroed byte block of their capacity. */
    int32_t add(const ParameterInfo& info, float value = 0.f)
    {
        addParameter(info, value);
        blocks.emplace_back(size_t((info.type & 0xff) == 4 ? int32_t(info.maxValue) : 0), 0);
        withoutStorage.push_back(false);
        return int32_t(infos.size()) - 1;
    }
    void* getParameterPointer(int32_t index) override
    {
        if (index < 0 || index >= int32_t(infos.size()) || withoutStorage[size_t(index)])
            return nullptr;
        if ((infos[size_t(index)].type & 0xff) == 4)
            return blocks[size_t(index)].data();
        return TestModule::getParameterPointer(index);
    }
    void parameterChanged(int32_t& index, float& value, float& extra) override
    {
        changes.push_back({ index, value, extra });
        if (replaceTargetWith.count(index) != 0)
            value = replaceTargetWith[index];
    }
    void setParameterComplex(int32_t index, const void* data, int32_t length) override
    {
        complexWrites.emplace_back(index, length);
    }
    void getModSourceName(int32_t index, KT_ModSourceName* record) override
    {
        TestModule::getModSourceName(index, record);
        if (index < int32_t(sourceFlags.size()))
            record->flags = sourceFlags[size_t(index)];
    }
    void setRevisionForTest(int32_t revision) { mRevision = revision; }

    std::vector<std::vector<uint8_t>> blocks;
    std::vector<bool> withoutStorage;
    std::vector<Change> changes;
    std::vector<std::pair<int32_t, int32_t>> complexWrites;
    std::vector<int32_t> sourceFlags;
    std::map<int32_t, float> replaceTargetWith;
};

/** Records the object messages it receives (code, argument, pointer, sender). */
class MessageProbe : public TestModule {
public:
    using TestModule::TestModule;
    struct Message {
        int32_t code;
        int32_t argument;
        void* pointer;
        KT_Object* sender;
    };
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override
    {
        if (code == 14 || code == 81 || code == 90)
            messages.push_back({ code, argument, pointer, sender });
        TestModule::receiveMessage(sender, code, argument, pointer);
    }
    std::vector<Message> messages;
};

/** An audio manager that records the calls the parameter manager makes. */
class RigAudioMan : public KT_AudioMan {
public:
    explicit RigAudioMan(int32_t modulatedSlots)
        : KT_AudioMan(nullptr, 2, modulatedSlots)
    {
    }
    int32_t callHost(int32_t code, int32_t value) override
    {
        hostCalls.emplace_back(code, value);
        return 0;
    }
    void deleteMidiAssignsOfParameter(int32_t index) override
    {
        assignCalls.push_back("delete " + std::to_string(index));
    }
    void deleteAllMidiAssigns() override { assignCalls.push_back("delete all"); }
    void setupParameters() override { ++setupCalls; }
    bool findAudioPreferenceValue(const char* key, int32_t* value) override
    {
        const auto it = preferences.find(key);
        if (it == preferences.end())
            return false;
        *value = it->second;
        return true;
    }
    void setMeter(int32_t bank, int32_t i, float value)
    {
        renderEntry().setMeterLevel(bank, i, value);
    }

    std::vector<std::pair<int32_t, int32_t>> hostCalls;
    std::vector<std::string> assignCalls;
    int setupCalls = 0;
    std::map<std::string, int32_t> preferences;
};

/**
 * The instance: root "main: Main Output" with the parameter manager as its first child. Tests
 * add their modules under the root (or deeper), then call `engage`.
 */
struct ParaManRig {
    explicit ParaManRig(int32_t matrixRows = 0, int32_t metaCount = 0, int32_t targetsPerMeta = 0)
        : audioMan(matrixRows)
        , slots(size_t(matrixRows > 0 ? matrixRows : 1))
    {
        audioMan.setParaManConfig(metaCount, targetsPerMeta);
        root = new TestModule(&audioMan, "main: Main Output");
        paraMan = audioMan.createParaMan();
        root->addChild(paraMan);
        for (KT_ModulatedSlot& slot : slots)
            slot.mTarget = -1;
        io.mModulatedSlots = slots.data();
        io.mNumModulatedSlots = matrixRows;
        io.mSampleRate = 44100.f;
    }
    ~ParaManRig() { delete root; }
    ParaManRig(const ParaManRig&) = delete;
    ParaManRig& operator=(const ParaManRig&) = delete;

    ParamModule* addModule(const char* name, KT_AudioObject* parent = nullptr)
    {
        auto* module = new ParamModule(&audioMan, name, 0, 16);
        (parent != nullptr ? parent : root)->addChild(module);
        return module;
    }

    /** The engage steps up to the parameter table; beforeBuild runs just before the build. */
    void engage(const std::function<void()>& beforeBuild = {})
    {
        layOutAndNumber(audioMan, root, io, memory, objects);
        io.mNumModSources = audioMan.getNumModSources();
        audioMan.collectModuleRecords();
        if (beforeBuild)
            beforeBuild();
        paraMan->buildParameterTable(&io);
    }

    /** Runs the manager's process callback for one sub-block, as its circuit would. */
    void process()
    {
        KT_ProcessFrame frame {};
        frame.module = paraMan;
        frame.myData = paraMan->getChannelMemory(0);
        frame.myParams = paraMan->getSharedMemory();
        int32_t first = 0;
        int32_t count = 1;
        paraMan->getProcessCallback (&io)(&first, &count, &frame, &io);
    }

    /** Global index of the manager's global parameter j. */
    int32_t global(int32_t j) const
    {
        return paraMan->getParameterOffset() + paraMan->getGlobalParameterLocalIndex(j);
    }
    /** Global index of a module's own parameter. */
    static int32_t global(KT_AudioObject* module, int32_t own)
    {
        return module->getParameterOffset() + own;
    }
    const ParameterInfo& info(int32_t index) const { return paraMan->getInfos()[index]; }
    float value(int32_t index) const { return paraMan->getHeader()->values[index]; }

    RigAudioMan audioMan;
    KT_RenderIO io {};
    std::vector<KT_ModulatedSlot> slots;
    std::vector<uint8_t> memory;
    std::vector<KT_AudioObject*> objects;
    TestModule* root = nullptr;
    KT_ParaMan* paraMan = nullptr;
};

/** A record built the way module tables build theirs. */
inline ParameterInfo record(const char* shortName, const char* longName, int32_t type, float min,
    float max, float def, int32_t flags = 0)
{
    ParameterInfo info(shortName, longName, type, min, max, def, "");
    if (flags != 0)
        info = info.setFlags(flags);
    return info;
}

} // namespace ZarnTest
