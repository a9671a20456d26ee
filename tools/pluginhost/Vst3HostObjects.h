#pragma once
// The host's side of the VST3 interfaces that a host hands a plug-in: the host application, a
// component handler that records restart flags, memory streams with attributes, parameter
// changes and event lists. The host of zarn-render and the VST3 test host both use them.
//
// The objects that a process call sees are filled before the call and allocate nothing while the
// plug-in reads or adds to them (room is reserved ahead), so that a probe of the process call
// sees only the plug-in's allocations. They live on the stack or inside their host: counting
// references never frees them.

#include "KT_VST3/common/KT_Vst3Abi.h"
#include "tools/pluginhost/PluginHost.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ZarnPluginHost {

/** UTF-8 text as UTF-16; invalid sequences are replaced. */
std::u16string utf16(const std::string& utf8Text);
/** A zero-ended UTF-16 field of at most `units` as UTF-8. */
std::string utf8(const KT_Vst3::TChar* text, size_t units);

/** A host object that lives on the stack or in its host: counting does not free it. */
template <class Interface> class HostObject : public Interface {
public:
    KT_Vst3::tresult queryInterface(const KT_Vst3::TUID, void** object) override
    {
        *object = nullptr;
        return KT_Vst3::kNoInterface;
    }
    uint32_t addRef() override { return ++mRefs; }
    uint32_t release() override { return --mRefs; }
    int32_t refs() const { return mRefs; }

protected:
    std::atomic<int32_t> mRefs { 1 };
};

class HostApplication : public HostObject<KT_Vst3::IHostApplication> {
public:
    explicit HostApplication(std::string name = "Zarn plug-in host")
        : mName(std::move(name))
    {
    }
    KT_Vst3::tresult queryInterface(const KT_Vst3::TUID iid, void** object) override;
    KT_Vst3::tresult getName(KT_Vst3::String128 name) override;
    KT_Vst3::tresult createInstance(KT_Vst3::TUID, KT_Vst3::TUID, void** object) override
    {
        *object = nullptr;
        return KT_Vst3::kResultFalse;
    }
    void setName(std::string name) { mName = std::move(name); }

private:
    std::string mName;
};

/** Accepts every edit, records its steps in `edits`, and keeps the restart flags the plug-in
    asks for. */
class ComponentHandler : public HostObject<KT_Vst3::IComponentHandler> {
public:
    KT_Vst3::tresult beginEdit(KT_Vst3::ParamID id) override
    {
        edits.add(EditRecord::Kind::kBegin, id);
        return KT_Vst3::kResultOk;
    }
    KT_Vst3::tresult performEdit(KT_Vst3::ParamID id, KT_Vst3::ParamValue value) override
    {
        edits.add(EditRecord::Kind::kPerform, id, value);
        return KT_Vst3::kResultOk;
    }
    KT_Vst3::tresult endEdit(KT_Vst3::ParamID id) override
    {
        edits.add(EditRecord::Kind::kEnd, id);
        return KT_Vst3::kResultOk;
    }
    /** From the audio thread (the end of a process call) or any host thread. */
    KT_Vst3::tresult restartComponent(int32_t flags) override
    {
        const std::lock_guard<std::mutex> lock(restartMutex);
        restarts.push_back(flags);
        return KT_Vst3::kResultOk;
    }
    /** The requests seen; read them while no other thread calls the plug-in. */
    std::vector<int32_t> restarts;
    std::mutex restartMutex;
    EditLog edits;
};

/** String attributes only (what stream attributes carry); the other kinds are refused. */
class AttributeList : public HostObject<KT_Vst3::IAttributeList> {
public:
    KT_Vst3::tresult setInt(KT_Vst3::AttrID, int64_t) override { return KT_Vst3::kResultFalse; }
    KT_Vst3::tresult getInt(KT_Vst3::AttrID, int64_t&) override { return KT_Vst3::kResultFalse; }
    KT_Vst3::tresult setFloat(KT_Vst3::AttrID, double) override { return KT_Vst3::kResultFalse; }
    KT_Vst3::tresult getFloat(KT_Vst3::AttrID, double&) override { return KT_Vst3::kResultFalse; }
    KT_Vst3::tresult setString(KT_Vst3::AttrID id, const KT_Vst3::TChar* text) override;
    KT_Vst3::tresult getString(KT_Vst3::AttrID id, KT_Vst3::TChar* text, uint32_t bytes) override;
    KT_Vst3::tresult setBinary(KT_Vst3::AttrID, const void*, uint32_t) override
    {
        return KT_Vst3::kResultFalse;
    }
    KT_Vst3::tresult getBinary(KT_Vst3::AttrID, const void*&, uint32_t&) override
    {
        return KT_Vst3::kResultFalse;
    }
    void set(const std::string& id, const std::string& utf8Text);

private:
    std::map<std::string, std::u16string> mStrings;
};

/** A stream over bytes in memory; with attributes when the host gives it some. */
class MemoryStream : public HostObject<KT_Vst3::IBStream> {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::string bytes)
        : data(std::move(bytes))
    {
    }
    KT_Vst3::tresult queryInterface(const KT_Vst3::TUID iid, void** object) override;
    KT_Vst3::tresult read(void* buffer, int32_t bytes, int32_t* read) override;
    KT_Vst3::tresult write(void* buffer, int32_t bytes, int32_t* written) override;
    KT_Vst3::tresult seek(int64_t position, int32_t mode, int64_t* result) override;
    KT_Vst3::tresult tell(int64_t* position) override;

    std::string data;
    size_t at = 0;
    /** Bytes handed out per read at most (a host that delivers in pieces). */
    int32_t readPiece = 1 << 30;
    /** A stream that grows past this many bytes refuses the write (a host's memory is finite). */
    size_t maxBytes = size_t(1) << 30;
    /** When set, the stream answers IStreamAttributes with this list. */
    AttributeList* attributes = nullptr;

private:
    class Attributes : public HostObject<KT_Vst3::IStreamAttributes> {
    public:
        explicit Attributes(MemoryStream& stream)
            : mStream(stream)
        {
        }
        KT_Vst3::tresult getFileName(KT_Vst3::String128) override { return KT_Vst3::kResultFalse; }
        KT_Vst3::IAttributeList* getAttributes() override { return mStream.attributes; }

    private:
        MemoryStream& mStream;
    };
    Attributes mAttributes { *this };
};

/** Parameter changes for one process call, with room reserved ahead. */
class ParameterChanges : public HostObject<KT_Vst3::IParameterChanges> {
public:
    static constexpr int32_t kQueues = 64;
    static constexpr int32_t kPointsPerQueue = 64;

    ParameterChanges();
    int32_t getParameterCount() override { return mCount; }
    KT_Vst3::IParamValueQueue* getParameterData(int32_t index) override;
    KT_Vst3::IParamValueQueue* addParameterData(
        const KT_Vst3::ParamID& id, int32_t& index) override;
    /** Adds a point to the queue of `id` (made when new); false when there is no room. */
    bool add(KT_Vst3::ParamID id, int32_t offset, double value);
    void clear() { mCount = 0; }

    struct Queue : public HostObject<KT_Vst3::IParamValueQueue> {
        KT_Vst3::ParamID getParameterId() override { return id; }
        int32_t getPointCount() override { return count; }
        KT_Vst3::tresult getPoint(
            int32_t index, int32_t& offset, KT_Vst3::ParamValue& value) override;
        KT_Vst3::tresult addPoint(
            int32_t offset, KT_Vst3::ParamValue value, int32_t& index) override;
        KT_Vst3::ParamID id = 0;
        int32_t count = 0;
        int32_t offsets[kPointsPerQueue] {};
        double values[kPointsPerQueue] {};
    };
    const Queue* find(KT_Vst3::ParamID id) const;

private:
    std::vector<Queue> mQueues;
    int32_t mCount = 0;
};

/** The events of one process call (room for 1024 reserved ahead). */
class EventList : public HostObject<KT_Vst3::IEventList> {
public:
    EventList() { events.reserve(1024); }
    int32_t getEventCount() override { return int32_t(events.size()); }
    KT_Vst3::tresult getEvent(int32_t index, KT_Vst3::Event& event) override;
    KT_Vst3::tresult addEvent(KT_Vst3::Event&) override { return KT_Vst3::kResultFalse; }
    void noteOn(int32_t offset, int32_t pitch, float velocity = 0.8f, float tuning = 0.f,
        int32_t channel = 0);
    void noteOff(int32_t offset, int32_t pitch, int32_t channel = 0);
    std::vector<KT_Vst3::Event> events;
};

} // namespace ZarnPluginHost
