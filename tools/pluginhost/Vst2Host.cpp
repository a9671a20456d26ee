#include "tools/pluginhost/Vst2Host.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

using namespace KT_Vst;

namespace ZarnPluginHost {

namespace {

/** Channels a host offers at most; an effect that asks for more is refused. */
constexpr int32_t kMaxChannels = 64;

/** The host whose `VSTPluginMain` call is running: the effect has no `user` field set yet. */
thread_local Vst2Host* tStarting = nullptr;

intptr_t hostCallback(
    Effect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    auto* host = effect != nullptr && effect->user != nullptr ? static_cast<Vst2Host*>(effect->user)
                                                              : tStarting;
    if (host == nullptr)
        return opcode == kHostVersion ? kInterfaceVersion : 0;
    return host->answer(opcode, index, value, ptr, opt);
}

} // namespace

Vst2Host::Vst2Host(std::shared_ptr<PluginLibrary> library)
    : mLibrary(std::move(library))
{
}

Vst2Host::~Vst2Host()
{
    if (mResumed) {
        dispatch(kEffStopProcess);
        dispatch(kEffMainsChanged, 0, 0);
    }
    if (mOpen)
        dispatch(kEffClose);
}

bool Vst2Host::hasEntry(const PluginLibrary& library)
{
    return library.symbol(kEntryName) != nullptr;
}

bool Vst2Host::start(const Setup& setup, std::string& error)
{
    if (mEffect != nullptr) {
        error = "the instance is already made";
        return false;
    }
    auto entry = reinterpret_cast<EntryProc>(mLibrary->symbol(kEntryName));
    if (entry == nullptr) {
        error = std::string("the library exports no ") + kEntryName;
        return false;
    }
    mSetup = setup;
    mSetup.maxBlock = std::clamp(mSetup.maxBlock, int32_t(1), kMaxBlock);
    mTime = {};
    mTime.sampleRate = mSetup.sampleRate;
    mTime.tempo = mSetup.tempo;
    mTime.timeSigNumerator = 4;
    mTime.timeSigDenominator = 4;
    mTime.flags = kTimeTransportPlaying | kTimePpqPosValid | kTimeTempoValid | kTimeBarsValid
        | kTimeTimeSigValid;

    tStarting = this;
    Effect* effect = entry(&hostCallback);
    tStarting = nullptr;
    if (effect == nullptr) {
        error = "the plug-in's entry made no instance";
        return false;
    }
    if (effect->magic != kEffectMagic) {
        error = "the plug-in's effect record has the wrong magic number";
        return false; // not a record we can close
    }
    mEffect = effect;
    mEffect->user = this;
    dispatch(kEffOpen);
    mOpen = true;
    if ((mEffect->flags & kFlagCanReplacing) == 0 || mEffect->processReplacing == nullptr
        || mEffect->numOutputs < 1 || mEffect->numOutputs > kMaxChannels || mEffect->numInputs < 0
        || mEffect->numInputs > kMaxChannels) {
        error = "the plug-in has no replacing audio call or no usable outputs";
        return false;
    }
    dispatch(kEffSetSampleRate, 0, 0, nullptr, float(mSetup.sampleRate));
    dispatch(kEffSetBlockSize, 0, mSetup.maxBlock);

    const auto block = size_t(mSetup.maxBlock);
    mInputs.assign(size_t(mEffect->numInputs), std::vector<float>(block, 0.f));
    mOutputs.assign(size_t(mEffect->numOutputs), std::vector<float>(block, 0.f));
    mInputPointers.clear();
    mOutputPointers.clear();
    for (auto& channel : mInputs)
        mInputPointers.push_back(channel.data());
    for (auto& channel : mOutputs)
        mOutputPointers.push_back(channel.data());
    mInputPointers.push_back(nullptr); // never an empty array
    mEvents.assign(size_t(kMaxMessagesPerBlock), MidiEvent {});
    // The head's two fields, then one pointer per event (see `KT_Vst::Events`).
    static_assert(offsetof(Events, events) == 2 * sizeof(intptr_t));
    mEventList.assign(2 + size_t(kMaxMessagesPerBlock), 0);

    dispatch(kEffMainsChanged, 0, 1);
    dispatch(kEffStartProcess);
    mResumed = true;
    return true;
}

intptr_t Vst2Host::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
}

std::string Vst2Host::text(int32_t opcode, int32_t index)
{
    char buffer[256] = {};
    dispatch(opcode, index, 0, buffer);
    buffer[sizeof(buffer) - 1] = 0;
    return buffer;
}

bool Vst2Host::parameterAt(int32_t position, HostParameter& parameter)
{
    if (position < 0 || position >= mEffect->numParams)
        return false;
    parameter.id = uint32_t(position);
    parameter.name = text(kEffGetParamName, position);
    parameter.settable = true;
    return true;
}

bool Vst2Host::setProgram(int32_t program)
{
    dispatch(kEffSetProgram, 0, program);
    return true;
}

bool Vst2Host::restart()
{
    dispatch(kEffStopProcess);
    dispatch(kEffMainsChanged, 0, 0);
    dispatch(kEffMainsChanged, 0, 1);
    dispatch(kEffStartProcess);
    return true;
}

intptr_t Vst2Host::answer(int32_t opcode, int32_t index, intptr_t, void* ptr, float opt)
{
    switch (opcode) {
    case kHostAutomate:
        mEdits.add(EditRecord::Kind::kPerform, uint32_t(index), double(opt));
        return 0;
    case kHostBeginEdit:
        mEdits.add(EditRecord::Kind::kBegin, uint32_t(index));
        return 1;
    case kHostEndEdit:
        mEdits.add(EditRecord::Kind::kEnd, uint32_t(index));
        return 1;
    case kHostVersion:
        return kInterfaceVersion;
    case kHostGetSampleRate:
        return intptr_t(mSetup.sampleRate);
    case kHostGetBlockSize:
        return mSetup.maxBlock;
    case kHostGetTime:
        return mSetup.transport ? reinterpret_cast<intptr_t>(&mTime) : 0;
    case kHostGetCurrentProcessLevel:
        return mSetup.offline ? kProcessLevelOffline : kProcessLevelRealtime;
    case kHostGetProductString:
        if (ptr == nullptr)
            return 0;
        std::snprintf(static_cast<char*>(ptr), kVendorTextBytes, "%s", mSetup.hostName.c_str());
        return 1;
    default:
        return 0;
    }
}

void Vst2Host::renderBlock(int32_t frames, const MidiMessage* messages, int32_t count)
{
    frames = std::clamp(frames, int32_t(0), mSetup.maxBlock);
    if (mEffect == nullptr || !mResumed || frames == 0)
        return;
    count = std::clamp(count, int32_t(0), kMaxMessagesPerBlock);
    if (count > 0 && messages != nullptr) {
        auto* head = reinterpret_cast<Events*>(mEventList.data());
        auto** pointers = reinterpret_cast<Event**>(mEventList.data() + 2);
        for (int32_t k = 0; k < count; ++k) {
            const MidiMessage& m = messages[k];
            MidiEvent& e = mEvents[size_t(k)];
            e = {};
            e.type = kEventMidi;
            e.byteSize = int32_t(sizeof(MidiEvent));
            e.deltaFrames = std::clamp(m.offset, int32_t(0), frames - 1);
            for (int32_t b = 0; b < std::clamp(m.size, int32_t(0), int32_t(3)); ++b)
                e.midiData[b] = m.bytes[b];
            pointers[k] = reinterpret_cast<Event*>(&e);
        }
        head->numEvents = count;
        head->reserved = 0;
        dispatch(kEffProcessEvents, 0, 0, head);
    }
    mEffect->processReplacing(mEffect, mInputPointers.data(), mOutputPointers.data(), frames);
    advanceTime(frames);
}

void Vst2Host::advanceTime(int32_t frames)
{
    mTime.samplePos += double(frames);
    mTime.ppqPos = mTime.samplePos / mSetup.sampleRate * mTime.tempo / 60.0;
    mTime.barStartPos = std::floor(mTime.ppqPos / 4.0) * 4.0;
}

bool Vst2Host::saveState(std::string& bytes, std::string& error)
{
    if (mEffect == nullptr) {
        error = "no instance";
        return false;
    }
    if ((mEffect->flags & kFlagProgramChunks) == 0) {
        error = "the plug-in keeps no state chunk";
        return false;
    }
    void* data = nullptr;
    const intptr_t size = dispatch(kEffGetChunk, 0, 0, &data);
    if (size <= 0 || data == nullptr) {
        error = "the plug-in gave no state";
        return false;
    }
    if (size_t(size) > kMaxStateBytes) {
        error = "the plug-in's state is too large (" + std::to_string(size) + " bytes)";
        return false;
    }
    bytes.assign(static_cast<const char*>(data), size_t(size));
    return true;
}

bool Vst2Host::restoreState(const std::string& bytes, std::string& error)
{
    if (mEffect == nullptr) {
        error = "no instance";
        return false;
    }
    if (bytes.empty() || bytes.size() > kMaxStateBytes) {
        error = "a state of " + std::to_string(bytes.size()) + " bytes is refused";
        return false;
    }
    // A copy the plug-in may read for the call only.
    std::vector<char> copy(bytes.begin(), bytes.end());
    if (dispatch(kEffSetChunk, 0, intptr_t(copy.size()), copy.data()) == 0) {
        error = "the plug-in refused the state";
        return false;
    }
    return true;
}

} // namespace ZarnPluginHost
