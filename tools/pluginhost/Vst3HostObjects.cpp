#include "tools/pluginhost/Vst3HostObjects.h"

#include <utf8.h>

#include <algorithm>
#include <cstring>
#include <iterator>

using namespace KT_Vst3;

namespace ZarnPluginHost {

std::u16string utf16(const std::string& utf8Text)
{
    std::string valid;
    utf8::replace_invalid(utf8Text.begin(), utf8Text.end(), std::back_inserter(valid));
    std::u16string text;
    utf8::utf8to16(valid.begin(), valid.end(), std::back_inserter(text));
    return text;
}

std::string utf8(const TChar* text, size_t units)
{
    std::string result;
    size_t n = 0;
    while (n < units && text[n] != 0)
        ++n;
    try {
        utf8::utf16to8(text, text + n, std::back_inserter(result));
    } catch (const utf8::exception&) {
        // A lone surrogate: what came before it stands.
    }
    return result;
}

// ---- host application -----------------------------------------------------------------------

tresult HostApplication::queryInterface(const TUID iid, void** object)
{
    *object = nullptr;
    if (kIID_IHostApplication.matches(iid) || kIID_FUnknown.matches(iid)) {
        addRef();
        *object = static_cast<IHostApplication*>(this);
        return kResultOk;
    }
    return kNoInterface;
}

tresult HostApplication::getName(String128 name)
{
    const std::u16string text = utf16(mName);
    const size_t units = std::min<size_t>(text.size(), 127);
    std::copy_n(text.data(), units, name);
    name[units] = 0;
    return kResultOk;
}

// ---- attributes -----------------------------------------------------------------------------

tresult AttributeList::setString(AttrID id, const TChar* text)
{
    if (id == nullptr || text == nullptr)
        return kInvalidArgument;
    mStrings[id] = text;
    return kResultOk;
}

tresult AttributeList::getString(AttrID id, TChar* text, uint32_t bytes)
{
    if (id == nullptr || text == nullptr)
        return kInvalidArgument;
    const auto found = mStrings.find(id);
    if (found == mStrings.end() || bytes < 2)
        return kResultFalse;
    const size_t units = std::min(found->second.size(), size_t(bytes / 2 - 1));
    std::copy_n(found->second.data(), units, text);
    text[units] = 0;
    return kResultOk;
}

void AttributeList::set(const std::string& id, const std::string& utf8Text)
{
    mStrings[id] = utf16(utf8Text);
}

// ---- memory stream --------------------------------------------------------------------------

tresult MemoryStream::queryInterface(const TUID iid, void** object)
{
    *object = nullptr;
    if (kIID_IBStream.matches(iid) || kIID_FUnknown.matches(iid)) {
        addRef();
        *object = static_cast<IBStream*>(this);
        return kResultOk;
    }
    if (kIID_IStreamAttributes.matches(iid) && attributes != nullptr) {
        mAttributes.addRef();
        *object = static_cast<IStreamAttributes*>(&mAttributes);
        return kResultOk;
    }
    return kNoInterface;
}

tresult MemoryStream::read(void* buffer, int32_t bytes, int32_t* read)
{
    if (bytes < 0 || (buffer == nullptr && bytes > 0))
        return kInvalidArgument;
    const size_t n = std::min({ size_t(bytes), data.size() - at, size_t(readPiece) });
    if (n > 0)
        std::memcpy(buffer, data.data() + at, n);
    at += n;
    if (read != nullptr)
        *read = int32_t(n);
    return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32_t bytes, int32_t* written)
{
    if (bytes < 0 || (buffer == nullptr && bytes > 0) || at + size_t(bytes) > maxBytes)
        return kInvalidArgument;
    data.replace(at, std::min(size_t(bytes), data.size() - at), static_cast<const char*>(buffer),
        size_t(bytes));
    at += size_t(bytes);
    if (written != nullptr)
        *written = bytes;
    return kResultOk;
}

tresult MemoryStream::seek(int64_t position, int32_t mode, int64_t* result)
{
    const int64_t base = mode == kIBSeekSet ? 0
        : mode == kIBSeekCur                ? int64_t(at)
                                            : int64_t(data.size());
    const int64_t target = base + position;
    if (target < 0 || target > int64_t(data.size()))
        return kInvalidArgument;
    at = size_t(target);
    if (result != nullptr)
        *result = target;
    return kResultOk;
}

tresult MemoryStream::tell(int64_t* position)
{
    if (position != nullptr)
        *position = int64_t(at);
    return kResultOk;
}

// ---- parameter changes ----------------------------------------------------------------------

ParameterChanges::ParameterChanges()
    : mQueues(kQueues)
{
}

IParamValueQueue* ParameterChanges::getParameterData(int32_t index)
{
    return index >= 0 && index < mCount ? &mQueues[size_t(index)] : nullptr;
}

IParamValueQueue* ParameterChanges::addParameterData(const ParamID& id, int32_t& index)
{
    for (int32_t q = 0; q < mCount; ++q) {
        if (mQueues[size_t(q)].id == id) {
            index = q;
            return &mQueues[size_t(q)];
        }
    }
    if (mCount == kQueues)
        return nullptr;
    Queue& queue = mQueues[size_t(mCount)];
    queue.id = id;
    queue.count = 0;
    index = mCount++;
    return &queue;
}

bool ParameterChanges::add(ParamID id, int32_t offset, double value)
{
    int32_t index = 0;
    int32_t point = 0;
    IParamValueQueue* queue = addParameterData(id, index);
    return queue != nullptr && queue->addPoint(offset, value, point) == kResultOk;
}

const ParameterChanges::Queue* ParameterChanges::find(ParamID id) const
{
    for (int32_t q = 0; q < mCount; ++q)
        if (mQueues[size_t(q)].id == id)
            return &mQueues[size_t(q)];
    return nullptr;
}

tresult ParameterChanges::Queue::getPoint(int32_t index, int32_t& offset, ParamValue& value)
{
    if (index < 0 || index >= count)
        return kInvalidArgument;
    offset = offsets[index];
    value = values[index];
    return kResultOk;
}

tresult ParameterChanges::Queue::addPoint(int32_t offset, ParamValue value, int32_t& index)
{
    if (count == kPointsPerQueue)
        return kResultFalse;
    offsets[count] = offset;
    values[count] = value;
    index = count++;
    return kResultOk;
}

// ---- events ---------------------------------------------------------------------------------

tresult EventList::getEvent(int32_t index, Event& event)
{
    if (index < 0 || index >= int32_t(events.size()))
        return kInvalidArgument;
    event = events[size_t(index)];
    return kResultOk;
}

void EventList::noteOn(int32_t offset, int32_t pitch, float velocity, float tuning, int32_t channel)
{
    Event event {};
    event.sampleOffset = offset;
    event.type = kNoteOnEvent;
    event.noteOn.channel = int16_t(channel);
    event.noteOn.pitch = int16_t(pitch);
    event.noteOn.velocity = velocity;
    event.noteOn.tuning = tuning;
    event.noteOn.noteId = -1;
    events.push_back(event);
}

void EventList::noteOff(int32_t offset, int32_t pitch, int32_t channel)
{
    Event event {};
    event.sampleOffset = offset;
    event.type = kNoteOffEvent;
    event.noteOff.channel = int16_t(channel);
    event.noteOff.pitch = int16_t(pitch);
    event.noteOff.noteId = -1;
    events.push_back(event);
}

} // namespace ZarnPluginHost
