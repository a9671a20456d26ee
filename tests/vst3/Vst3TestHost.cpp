#include "tests/vst3/Vst3TestHost.h"

#include "KT_VST3/KT_VST3_Processor.h"
#include "KT_VST3/KT_Vst3Text.h"
#include "tests/support/TestLog.h"
#include "tools/pluginhost/Vst3Host.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace KT_Vst3;

namespace Vst3Test {

namespace {

struct Loaded {
    /** Never let go: the plug-in's timer thread lives as long as the process. */
    const std::shared_ptr<ZarnPluginHost::Vst3Module>* module = nullptr;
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
    std::string error;
    auto module = ZarnPluginHost::Vst3Module::open(loaded.bundle, error);
    if (module == nullptr)
        BOOST_FAIL(error);
    loaded.module = new std::shared_ptr<ZarnPluginHost::Vst3Module>(module);
    loaded.handle = module->library().handle();
    loaded.factory = module->factory();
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

std::shared_ptr<ZarnPluginHost::Vst3Module> module()
{
    return *loaded().module;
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

// ---- instance -------------------------------------------------------------------------------

Instance::Instance(const std::string& hostName)
    : mApplication(hostName)
{
    open();
    if (!mError.empty()) {
        close();
        BOOST_FAIL(mError);
    }
}

Instance::Instance(Quiet, const std::string& hostName)
    : mApplication(hostName)
{
    open();
}

void Instance::open()
{
    static const Uid kClassId { 0x5A61526E, 0x6B2D767A, 0x5A61726E, 0x56535433 };
    auto fail = [this](const char* step) { mError = step; };
    void* object = nullptr;
    if (factory()->createInstance(kClassId.data(), kIID_IComponent.data(), &object) != kResultOk
        || object == nullptr)
        return fail("createInstance");
    mComponent = static_cast<IComponent*>(object);
    if (mComponent->initialize(&mApplication) != kResultOk)
        return fail("initialize");
    mProcessor = query<IAudioProcessor>(mComponent, kIID_IAudioProcessor);
    mController = query<IEditController>(mComponent, kIID_IEditController);
    mMidiMapping = query<IMidiMapping>(mComponent, kIID_IMidiMapping);
    mUnits = query<IUnitInfo>(mComponent, kIID_IUnitInfo);
    if (mProcessor == nullptr || mController == nullptr || mMidiMapping == nullptr
        || mUnits == nullptr)
        return fail("queryInterface");
    if (mController->setComponentHandler(&mHandler) != kResultOk)
        return fail("setComponentHandler");
    SpeakerArrangement in = kArrangementStereo;
    SpeakerArrangement out = kArrangementStereo;
    if (mProcessor->setBusArrangements(&in, 1, &out, 1) != kResultOk)
        return fail("setBusArrangements");
    ProcessSetup setup { kRealtime, kSample32, kMaxBlock, kRate };
    if (mProcessor->setupProcessing(setup) != kResultOk)
        return fail("setupProcessing");
    if (mComponent->setActive(1) != kResultOk)
        return fail("setActive");
}

void Instance::close()
{
    if (mComponent == nullptr)
        return;
    if (mError.empty())
        mComponent->setActive(0);
    mComponent->terminate();
    for (FUnknown* face : { static_cast<FUnknown*>(mUnits), static_cast<FUnknown*>(mMidiMapping),
             static_cast<FUnknown*>(mController), static_cast<FUnknown*>(mProcessor) }) {
        if (face != nullptr)
            face->release();
    }
    mComponent->release();
    mComponent = nullptr;
}

Instance::~Instance()
{
    close();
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
