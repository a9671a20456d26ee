// Life cycle, interfaces, busses and processing set-up of the VST3 plug-in object, and the
// hand-over of the audio manager's news.

#include "KT_VST3/KT_VST3_Processor.h"

#include "KT_VST3/KT_VST3_ViewInterface.h"
#include "KT_VST3/KT_Vst3Text.h"
#include "KantilFrame/AudioMan/KT_MidiInput.h"
#include "KantilFrame/AudioMan/KT_RenderEntry.h"
#include "KantilFrame/AudioMan/KT_StateExchange.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "Platform/KT_Platform.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unistd.h>

using namespace KT_Vst3;

namespace {

/** Hosts whose name holds this word keep programs of their own (any letter case). */
constexpr const char* kHostWithOwnPrograms = "cubase";
/** The engine's meters of the two wheels, which the wheels' mapping parameters read. */
constexpr const char* kModWheelMeter = "mMW";
constexpr const char* kPitchWheelMeter = "mPW";
/** The bus arrangement the definition's channel count asks for beyond stereo. */
constexpr SpeakerArrangement kWideArrangement = 255;

/** The executable's file name, without a ".exe" (a host run through a compatibility layer). */
std::string executableName()
{
    char path[1024];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        KT_STD::debugPrint("Can not read the host path");
        return {};
    }
    path[length] = 0;
    std::string name = path;
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    const size_t exe = name.find(".exe");
    if (exe != std::string::npos)
        name.resize(exe);
    return name.substr(0, 255);
}

int32_t channelsOf(SpeakerArrangement arrangement)
{
    return std::popcount(arrangement);
}

} // namespace

KT_VST3_Processor::KT_VST3_Processor(uint32_t pluginCode)
    : mPluginCode(pluginCode)
{
}

KT_VST3_Processor::~KT_VST3_Processor()
{
    KT_STD::debugPrint("KT_VST3_Processor::~KT_VST3_Processor");
    // The host may still hold the view: it stays, without its processor.
    if (KT_VST3_ViewInterface* view = mView.exchange(nullptr)) {
        view->processorGone();
        view->release();
    }
    destroyAudioMan();
}

// ---- FUnknown -------------------------------------------------------------------------------

tresult KT_VST3_Processor::queryInterface(const TUID iid, void** object)
{
    if (object == nullptr)
        return kInvalidArgument;
    *object = nullptr;
    if (kIID_FUnknown.matches(iid) || kIID_IPluginBase.matches(iid) || kIID_IComponent.matches(iid))
        *object = static_cast<IComponent*>(this);
    else if (kIID_IAudioProcessor.matches(iid))
        *object = static_cast<IAudioProcessor*>(this);
    else if (kIID_IEditController.matches(iid))
        *object = static_cast<IEditController*>(this);
    else if (kIID_IMidiMapping.matches(iid))
        *object = static_cast<IMidiMapping*>(this);
    else if (kIID_IUnitInfo.matches(iid))
        *object = static_cast<IUnitInfo*>(this);
    else if (kIID_IConnectionPoint.matches(iid))
        *object = static_cast<IConnectionPoint*>(this);
    if (*object == nullptr)
        return kNoInterface;
    addRef();
    return kResultOk;
}

uint32_t KT_VST3_Processor::addRef()
{
    return mRefCount.fetch_add(1) + 1;
}

uint32_t KT_VST3_Processor::release()
{
    const uint32_t count = mRefCount.fetch_sub(1) - 1;
    if (count == 0)
        delete this;
    return count;
}

// ---- life cycle -----------------------------------------------------------------------------

tresult KT_VST3_Processor::initialize(FUnknown* context)
{
    // The host may initialize the controller face of the same object once more.
    if (mInitialized)
        return kResultOk;
    if (context != nullptr) {
        IHostApplication* application = nullptr;
        if (context->queryInterface(
                kIID_IHostApplication.data(), reinterpret_cast<void**>(&application))
                == kResultOk
            && application != nullptr) {
            String128 name {};
            if (application->getName(name) == kResultOk) {
                char text[256];
                KT_Vst3Text::toUtf8(text, sizeof text, name, 128);
                for (char* c = text; *c != 0; ++c)
                    *c = char(std::tolower(static_cast<unsigned char>(*c)));
                KT_STD::debugPrint("VST3 Host: %s", text);
                mHostHasOwnPrograms = std::strstr(text, kHostWithOwnPrograms) != nullptr;
            }
            application->release();
        }
    }
    if (!createAudioMan())
        return kResultFalse;
    addBusses();
    mInitialized = true;
    return kResultOk;
}

tresult KT_VST3_Processor::terminate()
{
    KT_STD::debugPrint("KT_VST3_Processor::terminate");
    // An editor left open loses its instrument: close it first.
    if (KT_VST3_ViewInterface* view = mView.load())
        view->removed();
    destroyAudioMan();
    mComponentHandler = nullptr;
    mInitialized = false;
    return kResultOk;
}

bool KT_VST3_Processor::createAudioMan()
{
    KT_STD::debugPrint("INIT AudioProcessor %d", int(mPluginCode));
    // Nothing may escape into the host: a failed engage gives no instance.
    try {
        mAudioMan = std::make_unique<KT_Vst3AudioMan>(int32_t(mPluginCode));
        mAudioMan->setHostName(executableName().c_str());
        mAudioMan->setPluginAPI("VST3");
        mAudioMan->engage();
    } catch (const char* message) {
        KT_STD::debugPrint("KT_VST3_Processor::initialize failed: %s", message);
    } catch (const std::exception& e) {
        KT_STD::debugPrint("KT_VST3_Processor::initialize failed: %s", e.what());
    } catch (...) {
        KT_STD::debugPrint("KT_VST3_Processor::initialize failed");
    }
    if (mAudioMan == nullptr || mAudioMan->getEngageState() != 2
        || mAudioMan->getIORecord() == nullptr) {
        destroyAudioMan();
        return false;
    }
    char name[64];
    mAudioMan->stateExchange().getPresetFileName(name, sizeof name);
    if (std::strcmp(name, "default") == 0 || std::strcmp(name, "initialize") == 0)
        mAudioMan->stateExchange().setPresetFileName("initialize");
    mCreationMs = KT_Platform::tickCountMs();
    mPublishedCount = std::max(0, mAudioMan->getNumParameters(true));
    mChangedWords = (mPublishedCount + 31) / 32;
    mChanged.reset(new (std::nothrow) std::atomic<uint32_t>[size_t(std::max(1, mChangedWords))] {});
    if (mChanged == nullptr)
        mChangedWords = 0;
    findControllerMeters();
    // Last, with every member the two read in place: from here on the engine's threads (the
    // 50 ms timer, the render) call into this object.
    if (KT_ParaMan* paraMan = mAudioMan->getParaMan())
        paraMan->setParameterChangeListener(this);
    mAudioMan->setHostCallback(&KT_VST3_Processor::engineCallback, this);
    KT_STD::debugPrint("Created AudioMan at %d", int(mCreationMs));
    KT_STD::debugPrint("/ INIT AudioProcessor %d", int(mPluginCode));
    return true;
}

void KT_VST3_Processor::destroyAudioMan()
{
    if (mAudioMan == nullptr)
        return;
    // The timer stops first (waiting for a tick under way): its tick calls the host through the
    // callback cleared next. Nothing may call back into this object while it goes.
    mAudioMan->shutdown();
    mAudioMan->setHostCallback(nullptr, nullptr);
    if (KT_ParaMan* paraMan = mAudioMan->getParaMan())
        paraMan->setParameterChangeListener(nullptr);
    if (mAudioMan->getInstanceCount() == 1)
        mAudioMan->midiInput().writeMidiAssignFile();
    mAudioMan.reset();
}

void KT_VST3_Processor::findControllerMeters()
{
    const int32_t count = mAudioMan->getNumAllParameters();
    for (int32_t i = 0; i < count; ++i) {
        const ::ParameterInfo* info = mAudioMan->getParameterInfo(i, false);
        if (info == nullptr)
            continue;
        if (strncmp(info->shortName, kModWheelMeter, sizeof info->shortName) == 0)
            mModWheelMeterIndex = i;
        else if (strncmp(info->shortName, kPitchWheelMeter, sizeof info->shortName) == 0)
            mPitchWheelMeterIndex = i;
    }
}

void KT_VST3_Processor::addBusses()
{
    const KT_PluginInfo* info = mAudioMan->getPluginInfo();
    const bool stereo = info->numOutputs == 2;
    const SpeakerArrangement arrangement = stereo ? kArrangementStereo : kWideArrangement;
    auto audioBus = [&](const char* name, int32_t type) {
        Bus bus;
        bus.name = name;
        bus.busType = type;
        bus.arrangement = arrangement;
        bus.channels = channelsOf(arrangement);
        return bus;
    };
    mAudioInputCount = 0;
    mAudioInputs[mAudioInputCount++] = audioBus("Audio Input", kMain);
    if (info->numInputs == 2)
        mAudioInputs[mAudioInputCount++] = audioBus("Audio Sidechain", kAux);
    mAudioOutputCount = 0;
    mAudioOutputs[mAudioOutputCount++] = audioBus("Audio Output", kMain);
    mEventInputCount = 0;
    Bus midi;
    midi.name = "Midi In";
    midi.arrangement = 0;
    midi.channels = 1;
    mEventInputs[mEventInputCount++] = midi;
    mInputArrangement[0] = mInputArrangement[1] = mOutputArrangement = arrangement;
}

// ---- component ------------------------------------------------------------------------------

tresult KT_VST3_Processor::getControllerClassId(TUID classID)
{
    // The component is its own controller.
    return kResultFalse;
}

tresult KT_VST3_Processor::setIoMode(int32_t mode)
{
    return kNotImplemented;
}

KT_VST3_Processor::Bus* KT_VST3_Processor::findBus(
    MediaType type, BusDirection direction, int32_t index)
{
    if (index < 0)
        return nullptr;
    if (type == kAudio && direction == kInput && index < mAudioInputCount)
        return &mAudioInputs[index];
    if (type == kAudio && direction == kOutput && index < mAudioOutputCount)
        return &mAudioOutputs[index];
    if (type == kEvent && direction == kInput && index < mEventInputCount)
        return &mEventInputs[index];
    return nullptr;
}

int32_t KT_VST3_Processor::audioBusCount(BusDirection direction) const
{
    return direction == kInput ? mAudioInputCount : direction == kOutput ? mAudioOutputCount : 0;
}

int32_t KT_VST3_Processor::getBusCount(MediaType type, BusDirection direction)
{
    if (type == kAudio)
        return audioBusCount(direction);
    return type == kEvent && direction == kInput ? mEventInputCount : 0;
}

tresult KT_VST3_Processor::getBusInfo(
    MediaType type, BusDirection direction, int32_t index, BusInfo& bus)
{
    const Bus* found = findBus(type, direction, index);
    if (found == nullptr)
        return kInvalidArgument;
    std::memset(&bus, 0, sizeof bus);
    bus.mediaType = type;
    bus.direction = direction;
    bus.channelCount = found->channels;
    KT_Vst3Text::toUtf16(bus.name, 128, found->name);
    bus.busType = found->busType;
    bus.flags = kBusDefaultActive;
    return kResultOk;
}

tresult KT_VST3_Processor::getRoutingInfo(RoutingInfo& input, RoutingInfo& output)
{
    return kNotImplemented;
}

tresult KT_VST3_Processor::activateBus(
    MediaType type, BusDirection direction, int32_t index, TBool state)
{
    Bus* bus = findBus(type, direction, index);
    if (bus == nullptr)
        return kInvalidArgument;
    bus->active = state != 0;
    return kResultOk;
}

tresult KT_VST3_Processor::setActive(TBool state)
{
    takeHostThreadWork();
    return kResultOk;
}

// ---- audio processor set-up -----------------------------------------------------------------

tresult KT_VST3_Processor::setBusArrangements(
    SpeakerArrangement* inputs, int32_t numIns, SpeakerArrangement* outputs, int32_t numOuts)
{
    if (mAudioMan == nullptr) {
        KT_STD::debugPrint("AudioMan == NULL in KT_VST3_Processor::setBusArrangements");
        return kResultFalse;
    }
    const KT_PluginInfo* info = mAudioMan->getPluginInfo();
    KT_STD::debugPrint("KT_VST3_Processor::setBusArrangements %d %d vs %d %d", int(numIns),
        int(numOuts), int(info->numInputs), int(info->numOutputs));
    // The declared busses decide: no more busses than declared (an unused input may be left
    // out), every output, and no bus wider than declared. An input may be empty.
    if (numIns < 0 || numIns > mAudioInputCount || numOuts != mAudioOutputCount
        || (numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr))
        return kResultFalse;
    for (int32_t i = 0; i < numIns; ++i) {
        const int32_t channels = channelsOf(inputs[i]);
        if (channels > mAudioInputs[i].channels)
            return kResultFalse;
    }
    for (int32_t i = 0; i < numOuts; ++i) {
        const int32_t channels = channelsOf(outputs[i]);
        if (channels < 1 || channels > mAudioOutputs[i].channels)
            return kResultFalse;
    }
    for (int32_t i = 0; i < numIns; ++i) {
        mInputArrangement[i] = inputs[i];
        mAudioInputs[i].arrangement = inputs[i];
        mAudioInputs[i].channels = channelsOf(inputs[i]);
    }
    mOutputArrangement = outputs[0];
    mAudioOutputs[0].arrangement = outputs[0];
    mAudioOutputs[0].channels = channelsOf(outputs[0]);
    return kResultOk;
}

tresult KT_VST3_Processor::getBusArrangement(
    BusDirection direction, int32_t index, SpeakerArrangement& arrangement)
{
    const Bus* bus = findBus(kAudio, direction, index);
    if (bus == nullptr)
        return kInvalidArgument;
    arrangement = bus->arrangement;
    return kResultOk;
}

tresult KT_VST3_Processor::canProcessSampleSize(int32_t symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32_t KT_VST3_Processor::getLatencySamples()
{
    if (mAudioMan == nullptr)
        return 0;
    const int32_t latency = std::max(0, mAudioMan->getPluginInfo()->latency);
    if (mLatencyLogPending.exchange(false))
        KT_STD::debugPrint("KT_VST3_Processor::getLatencySamples (%d)", int(latency));
    return uint32_t(latency);
}

tresult KT_VST3_Processor::setupProcessing(ProcessSetup& setup)
{
    if (setup.symbolicSampleSize != kSample32)
        return kResultFalse;
    // A rate the engine cannot run at keeps the last good one.
    const double rate = setup.sampleRate;
    if (!std::isfinite(rate) || rate < 1000.0 || rate > 1.0e6) {
        KT_STD::debugPrint("KT_VST3_Processor::setupProcessing refuses the rate %f", rate);
        return kResultFalse;
    }
    mProcessMode = setup.processMode;
    if (mAudioMan == nullptr)
        return kResultOk;
    mAudioMan->renderEntry().setRenderMode(setup.processMode == kOffline ? 1 : 0);
    KT_RenderIO* io = mAudioMan->getIORecord();
    std::lock_guard<std::recursive_mutex> lock(mAudioMan->getRenderLock());
    io->mSampleRate = float(rate);
    io->mSampleTime = 1.f / float(rate);
    io->mReferenceStep = io->mReferenceValue / float(rate);
    io->mSampleRateD = rate;
    io->mSampleTimeD = 1.0 / rate;
    io->mSampleRateInt = int32_t(rate);
    mAudioMan->resetForNewRate();
    return kResultOk;
}

tresult KT_VST3_Processor::setProcessing(TBool state)
{
    return kNotImplemented;
}

uint32_t KT_VST3_Processor::getTailSamples()
{
    return 0;
}

tresult KT_VST3_Processor::process(ProcessData& data)
{
    return process7114(data);
}

// ---- connection point -----------------------------------------------------------------------

tresult KT_VST3_Processor::connect(IConnectionPoint* other)
{
    return kResultOk;
}

tresult KT_VST3_Processor::disconnect(IConnectionPoint* other)
{
    return kResultOk;
}

tresult KT_VST3_Processor::notify(IMessage* message)
{
    return kResultFalse;
}

// ---- engine news ----------------------------------------------------------------------------

int32_t KT_VST3_Processor::engineCallback(int32_t code, int32_t value, void* user)
{
    if (auto* self = static_cast<KT_VST3_Processor*>(user))
        self->onEngineNews(code, value);
    return 0;
}

void KT_VST3_Processor::onEngineNews(int32_t code, int32_t value)
{
    if (mAudioMan == nullptr)
        return;
    switch (code) {
    case 1: {
        // The engine changed a parameter (MIDI learn, a module): the host hears of it with the
        // next process call's output changes.
        const ::ParameterInfo* info = mAudioMan->getParameterInfo(value, false);
        if (info != nullptr && (info->flags & KT_PF_Automatable) != 0)
            markChanged(info->hostIndex);
        noteForView(value);
        break;
    }
    case 2:
        noteAllForView();
        raiseRestart(kParamValuesChanged);
        break;
    case 3:
        mLatencyLogPending = true;
        raiseRestart(kLatencyChanged);
        break;
    case 8:
        raiseRestart(kMidiCCAssignmentChanged);
        break;
    default:
        // LED colour, controller pages and the key-state tick are the editor's.
        break;
    }
}

void KT_VST3_Processor::markChanged(int32_t publishedIndex)
{
    if (publishedIndex < 0 || publishedIndex >= mChangedWords * 32 || mChanged == nullptr)
        return;
    mChanged[publishedIndex / 32].fetch_or(1u << (publishedIndex % 32));
}

void KT_VST3_Processor::noteForView(int32_t index)
{
    if (KT_VST3_ViewInterface* view = mView.load(std::memory_order_acquire))
        view->markParameterChanged(index);
}

void KT_VST3_Processor::noteAllForView()
{
    if (KT_VST3_ViewInterface* view = mView.load(std::memory_order_acquire))
        view->markAllParametersChanged();
}

void KT_VST3_Processor::takeHostThreadWork()
{
    IComponentHandler* handler = mComponentHandler.load();
    if (handler == nullptr || mPendingRestartFlags.load() == 0)
        return;
    const int32_t flags = mPendingRestartFlags.exchange(0);
    if ((flags & kLatencyChanged) != 0)
        KT_STD::debugPrint("%s VST3 telling %s host about latency change, host should request "
                           "number of latency samples next",
            mAudioMan != nullptr ? mAudioMan->getProductName() : "",
            mAudioMan != nullptr ? mAudioMan->getHostName() : "");
    if (flags != 0)
        handler->restartComponent(flags);
}
