#include "tests/vst3/Vst3TestHost.h"

#include "KT_VST3/KT_VST3_Processor.h"
#include "KT_VST3/KT_Vst3Text.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace KT_Vst3;

namespace Vst3Test {

namespace {

struct Loaded {
    void* handle = nullptr;
    std::string bundle;
    std::string logPath;
    IPluginFactory* factory = nullptr;
};

Loaded load()
{
    Loaded loaded;
    const fs::path home = ZarnTest::home();
    // A bundle of the test's own: the built library and an empty data folder in Resources.
    const fs::path bundle = home / "vst3" / "Zarn.vst3";
    fs::create_directories(bundle / "Contents" / "x86_64-linux");
    fs::create_directories(bundle / "Contents" / "Resources" / "Zarn.data");
    fs::create_symlink(ZARN_VST3_LIBRARY, bundle / "Contents" / "x86_64-linux" / "Zarn.so");
    loaded.bundle = bundle.string();
    const fs::path pluginHome = home / "plugin-home";
    fs::create_directories(pluginHome / "Desktop");
    loaded.logPath = (pluginHome / "Desktop" / "Zarn.log").string();
    std::ofstream(loaded.logPath).flush();
    ::setenv("ZARN_HOME", pluginHome.c_str(), 1);
    const fs::path library = bundle / "Contents" / "x86_64-linux" / "Zarn.so";
    loaded.handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (loaded.handle == nullptr)
        BOOST_FAIL("dlopen: " << ::dlerror());
    auto entry = reinterpret_cast<ModuleEntryProc>(::dlsym(loaded.handle, "ModuleEntry"));
    auto get = reinterpret_cast<GetFactoryProc>(::dlsym(loaded.handle, "GetPluginFactory"));
    if (entry == nullptr || get == nullptr || !entry(loaded.handle))
        BOOST_FAIL("the library's VST3 entries are missing or refuse");
    loaded.factory = get();
    return loaded;
}

const Loaded& loaded()
{
    // Loaded once and never unloaded: the plug-in's timer thread lives as long as the process.
    static const Loaded instance = load();
    return instance;
}

template <class I> I* query(FUnknown* object, const Uid& iid)
{
    void* result = nullptr;
    if (object->queryInterface(iid.data(), &result) != kResultOk)
        return nullptr;
    return static_cast<I*>(result);
}

} // namespace

void* library()
{
    return loaded().handle;
}

const std::string& bundleFolder()
{
    return loaded().bundle;
}

IPluginFactory* factory()
{
    return loaded().factory;
}

std::string pluginLogText()
{
    std::ifstream file(loaded().logPath);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string utf8(const TChar* text, size_t units)
{
    char buffer[1024];
    KT_Vst3Text::toUtf8(buffer, sizeof buffer, text, units);
    return buffer;
}

std::u16string utf16(const std::string& text)
{
    std::vector<TChar> buffer(text.size() + 2);
    KT_Vst3Text::toUtf16(buffer.data(), buffer.size(), text.c_str(), text.size());
    return std::u16string(buffer.data());
}

std::string framed(const std::string& text, int32_t count)
{
    std::string bytes(4, '\0');
    const auto n = uint32_t(count);
    for (int k = 0; k < 4; ++k)
        bytes[size_t(k)] = char((n >> (8 * k)) & 0xff);
    return bytes + text;
}

std::string framed(const std::string& text)
{
    return framed(text, int32_t(text.size()));
}

// ---- host objects ---------------------------------------------------------------------------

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
    KT_Vst3Text::toUtf16(name, 128, mName.c_str());
    return kResultOk;
}

tresult AttributeList::setString(AttrID id, const TChar* text)
{
    mStrings[id] = text;
    return kResultOk;
}

tresult AttributeList::getString(AttrID id, TChar* text, uint32_t bytes)
{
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
    if (bytes < 0)
        return kInvalidArgument;
    const size_t n = std::min({ size_t(bytes), data.size() - at, size_t(readPiece) });
    std::memcpy(buffer, data.data() + at, n);
    at += n;
    if (read != nullptr)
        *read = int32_t(n);
    return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32_t bytes, int32_t* written)
{
    if (bytes < 0)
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
    const int64_t base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? int64_t(at) : int64_t(data.size());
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

void ParameterChanges::add(ParamID id, int32_t offset, double value)
{
    int32_t index = 0;
    int32_t point = 0;
    if (IParamValueQueue* queue = addParameterData(id, index))
        queue->addPoint(offset, value, point);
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

// ---- instance -------------------------------------------------------------------------------

Instance::Instance(const std::string& hostName)
    : mApplication(hostName)
{
    static const Uid kClassId { 0x5A61526E, 0x6B2D767A, 0x5A61726E, 0x56535433 };
    void* object = nullptr;
    BOOST_REQUIRE(factory()->createInstance(kClassId.data(), kIID_IComponent.data(), &object) == kResultOk);
    mComponent = static_cast<IComponent*>(object);
    BOOST_REQUIRE(mComponent->initialize(&mApplication) == kResultOk);
    mProcessor = query<IAudioProcessor>(mComponent, kIID_IAudioProcessor);
    mController = query<IEditController>(mComponent, kIID_IEditController);
    mMidiMapping = query<IMidiMapping>(mComponent, kIID_IMidiMapping);
    mUnits = query<IUnitInfo>(mComponent, kIID_IUnitInfo);
    BOOST_REQUIRE(mProcessor != nullptr && mController != nullptr && mMidiMapping != nullptr
        && mUnits != nullptr);
    BOOST_REQUIRE(mController->setComponentHandler(&mHandler) == kResultOk);
    SpeakerArrangement in = kArrangementStereo;
    SpeakerArrangement out = kArrangementStereo;
    BOOST_REQUIRE(mProcessor->setBusArrangements(&in, 1, &out, 1) == kResultOk);
    ProcessSetup setup { kRealtime, kSample32, kMaxBlock, kRate };
    BOOST_REQUIRE(mProcessor->setupProcessing(setup) == kResultOk);
    BOOST_REQUIRE(mComponent->setActive(1) == kResultOk);
}

Instance::~Instance()
{
    mComponent->setActive(0);
    mComponent->terminate();
    mUnits->release();
    mMidiMapping->release();
    mController->release();
    mProcessor->release();
    mComponent->release();
}

KT_VST3_Processor* Instance::object() const
{
    return static_cast<KT_VST3_Processor*>(mComponent);
}

tresult Instance::process(int32_t frames, float* left, float* right, EventList* events,
    ParameterChanges* in, ParameterChanges* out, ProcessContext* context)
{
    float* channels[2] = { left, right };
    AudioBusBuffers output {};
    output.numChannels = 2;
    output.channelBuffers32 = channels;
    ProcessData data {};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numOutputs = 1;
    data.outputs = &output;
    data.inputParameterChanges = in;
    data.outputParameterChanges = out;
    data.inputEvents = events;
    data.processContext = context;
    return mProcessor->process(data);
}

void Instance::render(int64_t frames, std::vector<float>& left, std::vector<float>& right,
    EventList* events, int32_t block, ParameterChanges* in)
{
    std::vector<float> l(static_cast<size_t>(block));
    std::vector<float> r(static_cast<size_t>(block));
    for (int64_t done = 0; done < frames; done += block) {
        const auto n = int32_t(std::min<int64_t>(block, frames - done));
        process(n, l.data(), r.data(), done == 0 ? events : nullptr, done == 0 ? in : nullptr);
        left.insert(left.end(), l.begin(), l.begin() + n);
        right.insert(right.end(), r.begin(), r.begin() + n);
    }
}

std::string Instance::state()
{
    MemoryStream stream;
    BOOST_REQUIRE(mComponent->getState(&stream) == kResultOk);
    return stream.data;
}

std::string Instance::controllerState()
{
    MemoryStream stream;
    BOOST_REQUIRE(mController->getState(&stream) == kResultOk);
    return stream.data;
}

tresult Instance::setState(const std::string& bytes, AttributeList* attributes)
{
    MemoryStream stream(bytes);
    stream.attributes = attributes;
    return mComponent->setState(&stream);
}

} // namespace Vst3Test
