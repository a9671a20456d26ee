#include "tests/vst2/VstTestHost.h"

#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

namespace fs = std::filesystem;

namespace Vst2Test {

namespace {

HostState gHost;

/** The vendor calls seen; the plug-in may call from any thread. */
std::mutex gVendorLock;
std::vector<VendorCall> gVendorCalls;

void recordVendorCall(int32_t index, intptr_t value, const void* ptr)
{
    VendorCall call { index, value, {}, std::this_thread::get_id() };
    if (ptr != nullptr && value > 0)
        call.bytes.assign(static_cast<const char*>(ptr), size_t(value));
    std::lock_guard<std::mutex> lock(gVendorLock);
    gVendorCalls.push_back(std::move(call));
}

struct Loaded {
    void* handle = nullptr;
    std::string folder;
    std::string logPath;
};

Loaded load()
{
    Loaded loaded;
    const fs::path home = ZarnTest::home();
    // The library's own folder: a link to the built library and a data folder beside it.
    const fs::path folder = home / "vst";
    fs::create_directories(folder / "Zarn.data");
    fs::create_symlink(ZARN_VST2_LIBRARY, folder / "Zarn.so");
    // The editor is built from the skin in the data folder: the shipped one, as installed.
    const fs::path scripts = folder / "Zarn.data" / "Data" / "Scripts";
    fs::create_directories(scripts);
    fs::copy_file(ZARN_SOURCE_SKIN_SCRIPT, scripts / "Zarn.txt");
    loaded.folder = folder.string() + "/";
    // The plug-in's user folders and log live in a home of their own.
    const fs::path pluginHome = home / "plugin-home";
    fs::create_directories(pluginHome / "Desktop");
    loaded.logPath = (pluginHome / "Desktop" / "Zarn.log").string();
    std::ofstream(loaded.logPath).flush();
    ::setenv("ZARN_HOME", pluginHome.c_str(), 1);
    loaded.handle = ::dlopen((folder / "Zarn.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (loaded.handle == nullptr)
        BOOST_FAIL("dlopen: " << ::dlerror());
    return loaded;
}

const Loaded& loaded()
{
    // Loaded once and never unloaded: the plug-in's timer thread lives as long as the process.
    static const Loaded instance = load();
    return instance;
}

} // namespace

HostState& host()
{
    return gHost;
}

void resetHost()
{
    gHost.version = KT_Vst::kInterfaceVersion;
    gHost.processLevel = KT_Vst::kProcessLevelRealtime;
    gHost.productString = "Zarn Test Host";
    gHost.giveTime = true;
    gHost.time = {};
    gHost.time.sampleRate = Instance::kRate;
    gHost.time.tempo = 120.0;
    gHost.time.timeSigNumerator = 4;
    gHost.time.timeSigDenominator = 4;
    gHost.time.flags = KT_Vst::kTimeTempoValid | KT_Vst::kTimeTimeSigValid
        | KT_Vst::kTimePpqPosValid | KT_Vst::kTimeBarsValid;
    gHost.updateDisplays = 0;
    gHost.ioChanges = 0;
    gHost.timeRequests = 0;
    gHost.foreignThreadCalls = 0;
    gHost.hostThread = std::this_thread::get_id();
    gHost.canSizeWindow = 0;
    gHost.sizeWindowAnswer = 1;
    gHost.sizeWindowCalls = 0;
    gHost.sizeWindowWidth = 0;
    gHost.sizeWindowHeight = 0;
    gHost.automateCalls = 0;
    gHost.automateIndex = -1;
    gHost.automateValue = 0.f;
    gHost.beginEdits = 0;
    gHost.endEdits = 0;
    gHost.nksCallbacks = 0;
    gHost.nksQueries = 0;
    std::lock_guard<std::mutex> lock(gVendorLock);
    gVendorCalls.clear();
}

std::vector<VendorCall> vendorCalls()
{
    std::lock_guard<std::mutex> lock(gVendorLock);
    return gVendorCalls;
}

void* library()
{
    return loaded().handle;
}

const std::string& libraryFolder()
{
    return loaded().folder;
}

KT_Vst::EntryProc entry()
{
    void* symbol = ::dlsym(library(), KT_Vst::kEntryName);
    BOOST_REQUIRE(symbol != nullptr);
    return reinterpret_cast<KT_Vst::EntryProc>(symbol);
}

std::string pluginLogText()
{
    std::ifstream file(loaded().logPath, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

intptr_t hostCallback(
    KT_Vst::Effect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    HostState& h = gHost;
    if (std::this_thread::get_id() != h.hostThread)
        ++h.foreignThreadCalls;
    switch (opcode) {
    case KT_Vst::kHostVersion:
        return h.version;
    case KT_Vst::kHostGetTime:
        ++h.timeRequests;
        return h.giveTime ? reinterpret_cast<intptr_t>(&h.time) : 0;
    case KT_Vst::kHostGetCurrentProcessLevel:
        return h.processLevel;
    case KT_Vst::kHostGetProductString:
        std::snprintf(static_cast<char*>(ptr), KT_Vst::kVendorTextBytes, "%s", h.productString);
        return 1;
    case KT_Vst::kHostUpdateDisplay:
        ++h.updateDisplays;
        return 1;
    case KT_Vst::kHostIoChanged:
        ++h.ioChanges;
        return 1;
    case KT_Vst::kHostGetSampleRate:
        return intptr_t(Instance::kRate);
    case KT_Vst::kHostCanDo:
        if (ptr == nullptr)
            return 0;
        if (std::strcmp(static_cast<const char*>(ptr), "NIMKPIVendorSpecificCallbacks") == 0) {
            ++h.nksQueries;
            return h.nksCallbacks;
        }
        return std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0 ? h.canSizeWindow : 0;
    case KT_Vst::kHostVendorSpecific:
        recordVendorCall(index, value, ptr);
        return 1;
    case KT_Vst::kHostSizeWindow:
        ++h.sizeWindowCalls;
        h.sizeWindowWidth = index;
        h.sizeWindowHeight = int32_t(value);
        return h.sizeWindowAnswer;
    case KT_Vst::kHostAutomate:
        ++h.automateCalls;
        h.automateIndex = index;
        h.automateValue = opt;
        return 1;
    case KT_Vst::kHostBeginEdit:
        ++h.beginEdits;
        return 1;
    case KT_Vst::kHostEndEdit:
        ++h.endEdits;
        return 1;
    default:
        return 0;
    }
}

Instance::Instance()
{
    resetHost();
    mEffect = entry()(&hostCallback);
    BOOST_REQUIRE(mEffect != nullptr);
    start();
}

Instance::Instance(NksHost)
{
    resetHost();
    gHost.nksCallbacks = 1;
    mEffect = entry()(&hostCallback);
    BOOST_REQUIRE(mEffect != nullptr);
    start();
}

void Instance::start()
{
    dispatch(KT_Vst::kEffOpen);
    dispatch(KT_Vst::kEffSetSampleRate, 0, 0, nullptr, kRate);
    dispatch(KT_Vst::kEffSetBlockSize, 0, kMaxBlock);
    dispatch(KT_Vst::kEffMainsChanged, 0, 1);
    dispatch(KT_Vst::kEffStartProcess);
}

Instance::~Instance()
{
    if (mEffect == nullptr)
        return;
    dispatch(KT_Vst::kEffStopProcess);
    dispatch(KT_Vst::kEffMainsChanged, 0, 0);
    dispatch(KT_Vst::kEffClose);
}

intptr_t Instance::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
}

std::pair<intptr_t, std::string> Instance::text(int32_t opcode, int32_t index, size_t bytes)
{
    // Filled with a marker: what the plug-in did not write stays visible.
    std::vector<char> buffer(bytes + 1, '\x7f');
    buffer[bytes] = 0;
    const intptr_t result = dispatch(opcode, index, 0, buffer.data());
    const size_t length = strnlen(buffer.data(), bytes + 1);
    return { result, std::string(buffer.data(), length) };
}

Instance::EventList::EventList(const std::vector<Midi>& messages)
    : mEvents(messages.size())
    , mList(2 + messages.size() + 2, 0)
{
    auto* head = events();
    head->numEvents = int32_t(messages.size());
    // The pointers follow the head; the record really holds as many as it counts.
    auto** pointers = reinterpret_cast<KT_Vst::Event**>(
        reinterpret_cast<char*>(mList.data()) + offsetof(KT_Vst::Events, events));
    for (size_t k = 0; k < messages.size(); ++k) {
        KT_Vst::MidiEvent& e = mEvents[k];
        e = {};
        e.type = KT_Vst::kEventMidi;
        e.byteSize = sizeof(KT_Vst::MidiEvent);
        e.deltaFrames = messages[k].frame;
        e.midiData[0] = messages[k].status;
        e.midiData[1] = messages[k].data1;
        e.midiData[2] = messages[k].data2;
        pointers[k] = reinterpret_cast<KT_Vst::Event*>(&e);
    }
}

void Instance::send(const std::vector<Midi>& messages)
{
    EventList list(messages);
    send(list);
}

void Instance::render(
    int64_t frames, std::vector<float>& left, std::vector<float>& right, int32_t block)
{
    std::vector<float> l(static_cast<size_t>(block)), r(static_cast<size_t>(block));
    float* outputs[2] = { l.data(), r.data() };
    for (int64_t done = 0; done < frames; done += block) {
        mEffect->processReplacing(mEffect, nullptr, outputs, block);
        left.insert(left.end(), l.begin(), l.end());
        right.insert(right.end(), r.begin(), r.end());
        KT_Vst::TimeInfo& time = host().time;
        time.ppqPos += double(block) / Instance::kRate * time.tempo / 60.0;
    }
}

std::string Instance::chunk(bool program)
{
    void* data = nullptr;
    const intptr_t size = dispatch(KT_Vst::kEffGetChunk, program ? 1 : 0, 0, &data);
    if (size <= 0 || data == nullptr)
        return {};
    return std::string(static_cast<const char*>(data), size_t(size));
}

intptr_t Instance::setChunk(const std::string& bytes, bool program)
{
    // An exactly sized copy: a read past its end is the sanitizer's to find.
    std::unique_ptr<char[]> copy(new char[bytes.size() + (bytes.empty() ? 1 : 0)]);
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    return dispatch(KT_Vst::kEffSetChunk, program ? 1 : 0, intptr_t(bytes.size()), copy.get());
}

std::string Instance::programName()
{
    return text(KT_Vst::kEffGetProgramName, 0, KT_Vst::kProgramNameBytes).second;
}

} // namespace Vst2Test
