#pragma once
// The host's side of the AAX algorithm and of the effect descriptions, for the tests: MIDI nodes
// (an input node with this block's packets, an output node that records what is posted into a
// fixed array, a transport node with a settable transport), recording description objects
// (collection, effect descriptor, component descriptor, property map), and an algorithm
// instance whose context record is filled as a host fills it: the audio-manager slot and the
// bypass delays by the effect's `ResetFieldData`, the rest per block.
//
// Header-only; every name lives in namespace AaxFakeAlgorithm.

#include "KT_AAX/KT_AAX_Algorithm.h"
#include "KT_AAX/KT_AAX_Parameters.h"
#include "KT_AAX/common/KT_AaxApi.h"
#include "tests/aax/AaxFakeHost.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace AaxFakeAlgorithm {

// ---- MIDI nodes and transport ------------------------------------------------------------------

/** A MIDI packet of up to three bytes at a sample offset. */
inline KT_Aax::MidiPacket packet(
    uint32_t timestamp, uint8_t status, uint8_t data1 = 0, uint8_t data2 = 0, uint32_t length = 3)
{
    KT_Aax::MidiPacket p;
    p.timestamp = timestamp;
    p.length = length;
    p.data[0] = status;
    p.data[1] = data1;
    p.data[2] = data2;
    return p;
}

/** The input node: the packets of the next block (cleared by the test). */
class InputNode : public KT_Aax::MidiNode {
public:
    static constexpr uint32_t kCapacity = 256;
    void add(const KT_Aax::MidiPacket& p)
    {
        if (mStream.bufferSize < kCapacity)
            mPackets[mStream.bufferSize++] = p;
    }
    void clear() { mStream.bufferSize = 0; }
    KT_Aax::MidiStream* nodeBuffer() override { return &mStream; }
    KT_Aax::Result postMidiPacket(const KT_Aax::MidiPacket&) override
    {
        return KT_Aax::kErrorNullObject;
    }
    const KT_Aax::Transport* transport() const override { return nullptr; }

private:
    std::array<KT_Aax::MidiPacket, kCapacity> mPackets {};
    KT_Aax::MidiStream mStream { 0, mPackets.data() };
};

/** The output node: records every posted packet into a fixed array (posting allocates
 *  nothing, as a host's does). */
class OutputNode : public KT_Aax::MidiNode {
public:
    static constexpr uint32_t kCapacity = 1024;
    KT_Aax::MidiStream* nodeBuffer() override { return &mStream; }
    KT_Aax::Result postMidiPacket(const KT_Aax::MidiPacket& p) override
    {
        if (mCount >= kCapacity)
            return KT_Aax::kErrorNullObject;
        mPosted[mCount++] = p;
        return KT_Aax::kSuccess;
    }
    const KT_Aax::Transport* transport() const override { return nullptr; }
    uint32_t count() const { return mCount; }
    const KT_Aax::MidiPacket& at(uint32_t i) const { return mPosted[i]; }
    void clear() { mCount = 0; }

private:
    std::array<KT_Aax::MidiPacket, kCapacity> mPosted {};
    uint32_t mCount = 0;
    KT_Aax::MidiStream mStream {};
};

/** The host's transport, every value settable. */
class FakeTransport : public KT_Aax::Transport {
public:
    bool playing = false;
    double tempo = 120.0;
    int64_t tickPosition = 0;
    int32_t ticks = 960; ///< per quarter; 0: the host gives none
    int32_t bar = 1;
    int32_t beat = 1;
    int64_t ticksIntoBeat = 0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    bool looping = false;
    int64_t loopStart = 0;
    int64_t loopEnd = 0;

    bool isPlaying() const override { return playing; }
    double currentTempo() const override { return tempo; }
    int64_t currentTickPosition() const override { return tickPosition; }
    int32_t ticksPerQuarter() const override { return ticks; }
    void barBeatPosition(int32_t* outBar, int32_t* outBeat, int64_t* outTicks) const override
    {
        *outBar = bar;
        *outBeat = beat;
        *outTicks = ticksIntoBeat;
    }
    void meter(int32_t* outNumerator, int32_t* outDenominator) const override
    {
        *outNumerator = numerator;
        *outDenominator = denominator;
    }
    void loop(bool* outLooping, int64_t* outStart, int64_t* outEnd) const override
    {
        *outLooping = looping;
        *outStart = loopStart;
        *outEnd = loopEnd;
    }
};

/** The transport node: no packets, the transport. */
class TransportNode : public KT_Aax::MidiNode {
public:
    FakeTransport transportState;
    KT_Aax::MidiStream* nodeBuffer() override { return &mStream; }
    KT_Aax::Result postMidiPacket(const KT_Aax::MidiPacket&) override
    {
        return KT_Aax::kErrorNullObject;
    }
    const KT_Aax::Transport* transport() const override { return &transportState; }

private:
    KT_Aax::MidiStream mStream {};
};

// ---- descriptions ------------------------------------------------------------------------------

/** Records its properties in the order added. */
class FakePropertyMap : public KT_Aax::PropertyMap {
public:
    std::vector<std::pair<int32_t, int64_t>> properties;
    KT_Aax::Result addProperty(int32_t property, int64_t value) override
    {
        properties.emplace_back(property, value);
        return KT_Aax::kSuccess;
    }
    /** The value of a property; -1 with `found` false when it was not added. */
    int64_t value(int32_t property, bool* found = nullptr) const
    {
        for (const auto& [p, v] : properties) {
            if (p == property) {
                if (found != nullptr)
                    *found = true;
                return v;
            }
        }
        if (found != nullptr)
            *found = false;
        return -1;
    }
    bool has(int32_t property) const
    {
        bool found = false;
        value(property, &found);
        return found;
    }
};

/** One field of a component as it was added. */
struct FieldRecord {
    int32_t field = -1;
    KT_Aax::FieldKind kind = KT_Aax::FieldKind::kAudioIn;
    uint32_t bytes = 0; ///< data-in port and private data
    int32_t type = 0; ///< data-in port
    std::string name; ///< MIDI node
    KT_Aax::MidiNodeKind nodeKind = KT_Aax::MidiNodeKind::kLocalInput;
    uint32_t channelMask = 0;
    std::vector<KT_Aax::TypeId> meters;
};

class FakeComponent : public KT_Aax::ComponentDescriptor {
public:
    std::vector<FieldRecord> fields;
    KT_Aax::ProcessProc proc = nullptr;
    const FakePropertyMap* procProperties = nullptr;
    int32_t procCount = 0;
    /** newPropertyMap answers null (a host without one). */
    bool refuseMaps = false;

    KT_Aax::Result addField(int32_t field, KT_Aax::FieldKind kind) override
    {
        FieldRecord r;
        r.field = field;
        r.kind = kind;
        fields.push_back(r);
        return KT_Aax::kSuccess;
    }
    KT_Aax::Result addMeters(int32_t field, const KT_Aax::TypeId* meters, int32_t count) override
    {
        FieldRecord r;
        r.field = field;
        r.kind = KT_Aax::FieldKind::kMeters;
        r.meters.assign(meters, meters + count);
        fields.push_back(r);
        return KT_Aax::kSuccess;
    }
    KT_Aax::Result addDataInPort(int32_t field, uint32_t bytes, int32_t type) override
    {
        FieldRecord r;
        r.field = field;
        r.kind = KT_Aax::FieldKind::kDataInPort;
        r.bytes = bytes;
        r.type = type;
        fields.push_back(r);
        return KT_Aax::kSuccess;
    }
    KT_Aax::Result addMidiNode(
        int32_t field, KT_Aax::MidiNodeKind kind, const char* name, uint32_t channelMask) override
    {
        FieldRecord r;
        r.field = field;
        r.kind = KT_Aax::FieldKind::kMidiNode;
        r.nodeKind = kind;
        r.name = name != nullptr ? name : "";
        r.channelMask = channelMask;
        fields.push_back(r);
        return KT_Aax::kSuccess;
    }
    KT_Aax::Result addPrivateData(int32_t field, uint32_t bytes) override
    {
        FieldRecord r;
        r.field = field;
        r.kind = KT_Aax::FieldKind::kPrivateData;
        r.bytes = bytes;
        fields.push_back(r);
        return KT_Aax::kSuccess;
    }
    KT_Aax::PropertyMap* newPropertyMap() override
    {
        if (refuseMaps)
            return nullptr;
        mMaps.push_back(std::make_unique<FakePropertyMap>());
        return mMaps.back().get();
    }
    KT_Aax::Result addProcessProc(KT_Aax::ProcessProc p, KT_Aax::PropertyMap* properties) override
    {
        proc = p;
        procProperties = static_cast<const FakePropertyMap*>(properties);
        ++procCount;
        return KT_Aax::kSuccess;
    }
    /** The field indices in the order they were added. */
    std::vector<int32_t> fieldOrder() const
    {
        std::vector<int32_t> order;
        for (const FieldRecord& r : fields)
            order.push_back(r.field);
        return order;
    }
    const FieldRecord* field(int32_t index) const
    {
        for (const FieldRecord& r : fields)
            if (r.field == index)
                return &r;
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<FakePropertyMap>> mMaps;
};

struct MeterRecord {
    KT_Aax::TypeId id = 0;
    std::string name;
    const FakePropertyMap* properties = nullptr;
};

class FakeEffectDescriptor : public KT_Aax::EffectDescriptor {
public:
    std::vector<std::string> names;
    std::vector<uint32_t> categories;
    std::vector<const FakeComponent*> components;
    KT_Aax::CreateEffectParametersProc createProc = nullptr;
    KT_Aax::CreateEffectGUIProc guiProc = nullptr;
    std::vector<MeterRecord> meters;
    /** Failure switches: no component descriptor, no property maps (for the meters and for the
     *  components' process procedures). */
    bool refuseComponents = false;
    bool refuseMaps = false;
    bool refuseComponentMaps = false;

    KT_Aax::Result addName(const char* name) override
    {
        names.emplace_back(name != nullptr ? name : "");
        return KT_Aax::kSuccess;
    }
    KT_Aax::Result addCategory(uint32_t category) override
    {
        categories.push_back(category);
        return KT_Aax::kSuccess;
    }
    KT_Aax::ComponentDescriptor* newComponentDescriptor() override
    {
        if (refuseComponents)
            return nullptr;
        mComponents.push_back(std::make_unique<FakeComponent>());
        mComponents.back()->refuseMaps = refuseComponentMaps;
        return mComponents.back().get();
    }
    KT_Aax::Result addComponent(KT_Aax::ComponentDescriptor* component) override
    {
        components.push_back(static_cast<const FakeComponent*>(component));
        return KT_Aax::kSuccess;
    }
    KT_Aax::Result addEffectParametersProc(KT_Aax::CreateEffectParametersProc proc) override
    {
        createProc = proc;
        return KT_Aax::kSuccess;
    }
    KT_Aax::Result addGUIProc(KT_Aax::CreateEffectGUIProc proc) override
    {
        guiProc = proc;
        return KT_Aax::kSuccess;
    }
    KT_Aax::PropertyMap* newPropertyMap() override
    {
        if (refuseMaps)
            return nullptr;
        mMaps.push_back(std::make_unique<FakePropertyMap>());
        return mMaps.back().get();
    }
    KT_Aax::Result addMeterDescription(
        KT_Aax::TypeId meter, const char* name, KT_Aax::PropertyMap* properties) override
    {
        meters.push_back(MeterRecord {
            meter, name != nullptr ? name : "", static_cast<const FakePropertyMap*>(properties) });
        return KT_Aax::kSuccess;
    }

private:
    std::vector<std::unique_ptr<FakeComponent>> mComponents;
    std::vector<std::unique_ptr<FakePropertyMap>> mMaps;
};

class FakeCollection : public KT_Aax::Collection {
public:
    /** Effects in the order added, with their IDs. */
    std::vector<std::pair<std::string, const FakeEffectDescriptor*>> effects;
    std::string manufacturer;
    std::vector<std::string> packageNames;
    uint32_t packageVersion = 0;
    int32_t descriptorsMade = 0;
    /** Applied to every descriptor this collection makes. */
    bool refuseComponents = false;
    bool refuseMaps = false;
    bool refuseComponentMaps = false;

    KT_Aax::EffectDescriptor* newDescriptor() override
    {
        mDescriptors.push_back(std::make_unique<FakeEffectDescriptor>());
        mDescriptors.back()->refuseComponents = refuseComponents;
        mDescriptors.back()->refuseMaps = refuseMaps;
        mDescriptors.back()->refuseComponentMaps = refuseComponentMaps;
        ++descriptorsMade;
        return mDescriptors.back().get();
    }
    KT_Aax::Result addEffect(const char* effectId, KT_Aax::EffectDescriptor* descriptor) override
    {
        effects.emplace_back(
            effectId != nullptr ? effectId : "", static_cast<FakeEffectDescriptor*>(descriptor));
        return KT_Aax::kSuccess;
    }
    KT_Aax::Result setManufacturerName(const char* name) override
    {
        manufacturer = name != nullptr ? name : "";
        return KT_Aax::kSuccess;
    }
    KT_Aax::Result addPackageName(const char* name) override
    {
        packageNames.emplace_back(name != nullptr ? name : "");
        return KT_Aax::kSuccess;
    }
    KT_Aax::Result setPackageVersion(uint32_t version) override
    {
        packageVersion = version;
        return KT_Aax::kSuccess;
    }
    const FakeEffectDescriptor* effect(const std::string& id) const
    {
        for (const auto& [name, descriptor] : effects)
            if (name == id)
                return descriptor;
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<FakeEffectDescriptor>> mDescriptors;
};

// ---- an algorithm instance ---------------------------------------------------------------------

/**
 * One algorithm instance of an effect, as a host makes it: the context's private data filled by
 * the effect's `ResetFieldData` (fields 4 and 10), the MIDI nodes and the bypass port the
 * host's, channel buffers of a fixed capacity. `render` fills the per-block fields and calls the
 * callback of the stem layout with this one instance.
 */
class AlgorithmInstance {
public:
    static constexpr int32_t kMaxFrames = 4096;

    AlgorithmInstance(KT_AAX_Parameters& effect, bool stereo)
        : mStereo(stereo)
    {
        resetFieldResults[0] = effect.ResetFieldData(
            eAlgFieldID_AudioMan, mAudioManSlot.data(), kAaxAudioManFieldBytes);
        resetFieldResults[1] = effect.ResetFieldData(
            eAlgFieldID_BypassDelays, mBypassDelays.data(), kAaxBypassDelayFieldBytes);
        for (int32_t c = 0; c < 2; ++c) {
            mInputs[c].assign(kMaxFrames, 0.f);
            mOutputs[c].assign(kMaxFrames, 0.f);
            mInputPointers[c] = mInputs[c].data();
            mOutputPointers[c] = mOutputs[c].data();
        }
        context.mBypass = &bypass;
        context.mMidiIn = &midiIn;
        context.mMidiOut = &midiOut;
        context.mMidiTransport = &transportNode;
        context.mAudioMan = mAudioManSlot.data();
        context.mInputs = mInputPointers.data();
        context.mOutputs = mOutputPointers.data();
        context.mBufferSize = &mFrames;
        context.mMeters = mMeterPointers.data();
        context.mSideChain = &sideChain;
        context.mBypassDelays = mBypassDelays.data();
        for (size_t m = 0; m < mMeters.size(); ++m)
            mMeterPointers[m] = &mMeters[m];
    }
    AlgorithmInstance(const AlgorithmInstance&) = delete;
    AlgorithmInstance& operator=(const AlgorithmInstance&) = delete;

    /** The buffer length of the next call (at most kMaxFrames), for a batch the test calls. */
    void prepare(int32_t frames) { mFrames = frames; }
    /** One block of `frames` (at most kMaxFrames) through the layout's callback. */
    void render(int32_t frames)
    {
        prepare(frames);
        void* const instances[] = { &context };
        (mStereo ? aaxRenderCallback2 : aaxRenderCallback)(instances, instances + 1);
    }
    /** The input and output channel buffers (channel 0 only for mono). */
    float* input(int32_t channel) { return mInputs[channel].data(); }
    const float* output(int32_t channel) const { return mOutputs[channel].data(); }
    /** The audio manager the effect placed in the context. */
    KT_AudioMan* audioMan() const { return mAudioManSlot[0]; }
    /** The side-chain channel: the input pointer array has room for it at index 2. */
    void setSideChainChannel(float* samples)
    {
        mInputPointers[2] = samples;
        sideChain = 2;
    }

    KT_AAX_AlgorithmContext context {};
    int32_t bypass = 0;
    int32_t sideChain = 0;
    InputNode midiIn;
    OutputNode midiOut;
    TransportNode transportNode;
    FakeTransport& transport() { return transportNode.transportState; }
    KT_Aax::Result resetFieldResults[2] {};

private:
    bool mStereo;
    int32_t mFrames = 0;
    std::array<KT_AudioMan*, 1> mAudioManSlot {};
    std::array<KT_SampleDelay*, 16> mBypassDelays {};
    std::vector<float> mInputs[2];
    std::vector<float> mOutputs[2];
    std::array<float*, kAaxMaxChannels> mInputPointers {};
    std::array<float*, kAaxMaxChannels> mOutputPointers {};
    std::array<float, 4> mMeters {};
    std::array<float*, 4> mMeterPointers {};
};

} // namespace AaxFakeAlgorithm
