#pragma once
// A view interface over a small audio manager for the editor tests: modules, parameter records
// with values, value lists and complex data are set up by the test; the view interface copies
// them as it does from a real audio manager.

#include "KT_Editor/KT_Base_View_Interface.h"
#include "KT_Editor/KT_ViewControl.h"
#include "KT_Editor/KT_ViewMan.h"
#include "support/TestModules.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace ViewRig {

class RigAudioMan : public ZarnTest::TestAudioMan {
public:
    /** A module record; its id is its position. */
    int32_t addModule(const char* shortName, const char* longName)
    {
        KT_ObjectInfoRow row {};
        std::strncpy(row.shortName, shortName, sizeof(row.shortName) - 1);
        std::strncpy(row.displayName, longName, sizeof(row.displayName) - 1);
        row.moduleID = int32_t(modules.size());
        modules.push_back(row);
        return row.moduleID;
    }
    /** A record of module `moduleID`; returns its full index. */
    int32_t add(int32_t moduleID, const char* shortName, const char* longName, int32_t type,
        float minimum, float maximum, float value, int32_t flags = 0, int32_t hostIndex = -1)
    {
        ParameterInfo info(shortName, longName, type, minimum, maximum, minimum, "");
        info.flags = flags;
        info.hostIndex = hostIndex;
        return addRecord(moduleID, int32_t(infos.size()), info, value);
    }
    void setValueList(int32_t index, std::vector<std::string> texts)
    {
        std::vector<KT_ValueText>& list = valueLists[index];
        list.clear();
        for (const std::string& text : texts) {
            KT_ValueText entry {};
            KT_setValueText(entry, text.c_str());
            list.push_back(entry);
        }
    }
    /** Stores a raw 32-bit pattern as the parameter's value. */
    void setBits(int32_t index, uint32_t bits) { std::memcpy(&values[size_t(index)], &bits, 4); }

    int32_t getNumModules() override { return int32_t(modules.size()); }
    KT_ObjectInfoRow* getModuleInfo(int32_t index) override
    {
        return index >= 0 && index < int32_t(modules.size()) ? &modules[size_t(index)] : nullptr;
    }
    int32_t getValueList(int32_t index, KT_ValueText** list, bool published) override
    {
        const auto it = valueLists.find(index);
        if (it == valueLists.end()) {
            *list = nullptr;
            return 0;
        }
        *list = it->second.data();
        return int32_t(it->second.size());
    }
    void* getParameterDataPointer(int32_t index) override
    {
        const auto it = data.find(index);
        return it != data.end() ? it->second.data() : nullptr;
    }

    std::vector<KT_ObjectInfoRow> modules;
    std::map<int32_t, std::vector<KT_ValueText>> valueLists;
    std::map<int32_t, std::vector<char>> data;
};

class RigView : public KT_Base_View_Interface {
public:
    explicit RigView(RigAudioMan& audio, int32_t markCapacity = kDefaultMarkCapacity)
        : KT_Base_View_Interface(markCapacity)
        , audio(audio)
    {
    }
    KT_AudioMan* getAudioMan() override { return &audio; }
    void* getWindowHandle() override { return nullptr; }
    void setStateInfo(const char* state, int32_t size, const char* module) override { }

    RigAudioMan& audio;
};

/** A view manager whose parameter-refresh request the tests can read. */
class RigViewMan : public KT_ViewMan {
public:
    using KT_ViewMan::KT_ViewMan;
    bool refreshRequested() const { return mParameterRefresh.load(); }
};

/** A control that keeps the messages it receives. */
class RecordingControl : public KT_ViewControl {
public:
    RecordingControl(KT_ViewMan* viewMan, const char* name, int32_t ports = 1)
        : KT_ViewControl(viewMan, ports)
    {
        setName(name);
    }
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override
    {
        messages.push_back({ code, argument,
            pointer != nullptr && code == 31 ? static_cast<const char*>(pointer) : "" });
        KT_ViewControl::receiveMessage(sender, code, argument, pointer);
    }

    struct Message {
        int32_t code;
        int32_t argument;
        std::string text;
    };
    std::vector<Message> messages;
};

} // namespace ViewRig
