#pragma once
// A view interface over a small audio manager for the editor tests: modules, parameter records
// with values, value lists and complex data are set up by the test; the view interface copies
// them as it does from a real audio manager. A recording InterCom target and a control that
// keeps its messages stand in for the editor.

#include "KT_Editor/Interface/KT_Base_View_Interface.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "support/TestModules.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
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
        if (const auto live = records.find(index); live != records.end())
            return live->second;
        const auto it = data.find(index);
        return it != data.end() ? it->second.data() : nullptr;
    }

    std::vector<KT_ObjectInfoRow> modules;
    /** Data parameters that answer the address of a live record (a curve list, a configuration)
     *  rather than a block of bytes; looked up before `data`. */
    std::map<int32_t, void*> records;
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

/** A view interface that writes, in order, the edit gestures and the values controls send:
 *  "begin <index>", "perform <index> <value>", "end <index>". */
class GestureView : public RigView {
public:
    using RigView::RigView;
    void setParameterEditState(int32_t index, bool editing) override
    {
        events.push_back((editing ? "begin " : "end ") + std::to_string(index));
    }
    void setParameterFromEditor(
        int32_t index, const void* value, const KT_ParameterPort* sender = nullptr) override
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", double(*static_cast<const float*>(value)));
        events.push_back("perform " + std::to_string(index) + " " + text);
        RigView::setParameterFromEditor(index, value, sender);
    }
    std::vector<std::string> events;
};

/** A view interface that keeps every value sent to a complex parameter (a MIDI learn request,
 *  say) as its first two 32-bit words, and passes the others on. */
class RequestView : public RigView {
public:
    using RigView::RigView;
    void setParameterFromEditor(
        int32_t index, const void* value, const KT_ParameterPort* sender = nullptr) override
    {
        const ParameterInfo* record = getParameterInfo(index, false);
        if (record != nullptr && KT_isComplexType(record->type)) {
            int32_t words[2] {};
            std::memcpy(words, value, sizeof words);
            requests.push_back({ index, words[0], words[1] });
            return;
        }
        RigView::setParameterFromEditor(index, value, sender);
    }
    struct Request {
        int32_t parameter;
        int32_t index;
        int32_t command;
    };
    std::vector<Request> requests;
};

/** A view manager whose parameter-refresh request the tests can read. */
class RigViewMan : public KT_ViewMan {
public:
    using KT_ViewMan::KT_ViewMan;
    bool refreshRequested() const { return mParameterRefresh.load(); }
    /** A window-less context of the editor's size, so that ticks draw. */
    void makeContext() { createContext(); }
};

/** A control that keeps the messages it receives (the pointer's text for `textCodes`) and the
 *  InterCom messages addressed to it by name. */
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
            pointer != nullptr && textCodes.count(code) != 0 ? static_cast<const char*>(pointer)
                                                             : "" });
        KT_ViewControl::receiveMessage(sender, code, argument, pointer);
    }
    void receiveCom(const char* subject, const char* body) override
    {
        received.emplace_back(
            subject != nullptr ? subject : "<null>", body != nullptr ? body : "<null>");
    }

    struct Message {
        int32_t code;
        int32_t argument;
        std::string text;
    };
    std::vector<Message> messages;
    /** Codes whose pointer is a text. */
    std::set<int32_t> textCodes { 31 };
    std::vector<std::pair<std::string, std::string>> received;
};

/** One delivery an InterCom target received. */
struct InterComDelivery {
    std::string kind; ///< "viewman", "broadcast" or "object"
    int32_t mask = 0;
    std::string name;
    std::string subject;
    std::string body;
    bool operator==(const InterComDelivery& other) const
    {
        return kind == other.kind && mask == other.mask && name == other.name
            && subject == other.subject && body == other.body;
    }
};

inline std::ostream& operator<<(std::ostream& out, const InterComDelivery& delivery)
{
    return out << delivery.kind << " 0x" << std::hex << delivery.mask << std::dec << " '"
               << delivery.name << "' '" << delivery.subject << "' '" << delivery.body << "'";
}

/** Records what the poll hands over; `objects` names the GUI objects that exist, `onDelivery`
 *  runs inside each delivery (a handler that sends, reads the view, ...). */
class RecordingInterComTarget : public KT_InterComTarget {
public:
    void receiveCom(const char* subject, const char* body) override
    {
        deliver({ "viewman", 0, "", text(subject), text(body) });
    }
    void broadcastCom(int32_t mask, const char* subject, const char* body) override
    {
        deliver({ "broadcast", mask, "", text(subject), text(body) });
    }
    bool sendComToObject(const char* name, const char* subject, const char* body) override
    {
        if (objects.count(text(name)) == 0)
            return false;
        deliver({ "object", 0, text(name), text(subject), text(body) });
        return true;
    }

    std::set<std::string> objects;
    std::function<void(const InterComDelivery&)> onDelivery;
    std::vector<InterComDelivery> deliveries;

private:
    static std::string text(const char* value) { return value != nullptr ? value : "<null>"; }
    void deliver(const InterComDelivery& delivery)
    {
        deliveries.push_back(delivery);
        if (onDelivery)
            onDelivery(delivery);
    }
};

} // namespace ViewRig
