#include "tools/pluginhost/Vst3Host.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

using namespace KT_Vst3;

namespace ZarnPluginHost {

namespace {

/** Busses and channels per bus a host offers at most. */
constexpr int32_t kMaxBusses = 16;
constexpr int32_t kMaxChannels = 64;

template <class I> I* query(FUnknown* object, const Uid& iid)
{
    void* result = nullptr;
    if (object == nullptr || object->queryInterface(iid.data(), &result) != kResultOk)
        return nullptr;
    return static_cast<I*>(result);
}

int32_t channelsOf(SpeakerArrangement arrangement)
{
    return std::popcount(arrangement);
}

/** The bundle's name without its folders and the ".vst3" ending. */
std::string bundleStem(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".vst3") == 0)
        name.resize(name.size() - 5);
    return name;
}

} // namespace

// ---- module ---------------------------------------------------------------------------------

std::string Vst3Module::libraryPath(const std::string& bundlePath)
{
    std::string folder = bundlePath;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder + "/Contents/x86_64-linux/" + bundleStem(bundlePath) + ".so";
}

std::shared_ptr<Vst3Module> Vst3Module::open(const std::string& bundlePath, std::string& error)
{
    struct stat info { };
    if (stat(bundlePath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = "no VST3 bundle at '" + bundlePath + "'";
        return nullptr;
    }
    std::shared_ptr<Vst3Module> module(new Vst3Module);
    module->mLibrary = PluginLibrary::open(libraryPath(bundlePath), error);
    if (module->mLibrary == nullptr)
        return nullptr;
    auto entry = reinterpret_cast<ModuleEntryProc>(module->mLibrary->symbol("ModuleEntry"));
    auto factory = reinterpret_cast<GetFactoryProc>(module->mLibrary->symbol("GetPluginFactory"));
    if (entry == nullptr || factory == nullptr) {
        error = "'" + bundlePath + "' exports no ModuleEntry or GetPluginFactory";
        return nullptr;
    }
    if (!entry(module->mLibrary->handle())) {
        error = "'" + bundlePath + "' refused ModuleEntry";
        return nullptr;
    }
    module->mExit = reinterpret_cast<ModuleExitProc>(module->mLibrary->symbol("ModuleExit"));
    module->mFactory = factory();
    if (module->mFactory == nullptr) {
        error = "'" + bundlePath + "' gave no factory";
        return nullptr; // ModuleExit runs as the module goes
    }
    return module;
}

Vst3Module::~Vst3Module()
{
    if (mFactory != nullptr)
        mFactory->release();
    if (mExit != nullptr)
        mExit();
}

// ---- instance -------------------------------------------------------------------------------

Vst3Host::Vst3Host(std::shared_ptr<Vst3Module> module)
    : mModule(std::move(module))
{
}

Vst3Host::~Vst3Host()
{
    if (mActive) {
        mProcessor->setProcessing(0);
        mComponent->setActive(0);
    }
    if (mMidiMapping != nullptr)
        mMidiMapping->release();
    if (mController != nullptr) {
        mController->setComponentHandler(nullptr);
        if (mSeparateController)
            mController->terminate();
        mController->release();
    }
    if (mProcessor != nullptr)
        mProcessor->release();
    if (mComponent != nullptr) {
        mComponent->terminate();
        mComponent->release();
    }
}

bool Vst3Host::makeInstance(std::string& error)
{
    IPluginFactory* factory = mModule->factory();
    const int32_t classes = std::clamp(factory->countClasses(), int32_t(0), int32_t(1024));
    PClassInfo found {};
    bool have = false;
    for (int32_t i = 0; i < classes && !have; ++i) {
        PClassInfo info {};
        if (factory->getClassInfo(i, &info) != kResultOk)
            continue;
        info.category[sizeof info.category - 1] = 0;
        if (std::strcmp(info.category, kInstrumentCategory) == 0) {
            found = info;
            have = true;
        }
    }
    if (!have) {
        error = std::string("the bundle has no class of category \"") + kInstrumentCategory + "\"";
        return false;
    }
    void* object = nullptr;
    if (factory->createInstance(found.cid, kIID_IComponent.data(), &object) != kResultOk
        || object == nullptr) {
        error = "the factory made no component";
        return false;
    }
    mComponent = static_cast<IComponent*>(object);
    if (mComponent->initialize(&mApplication) != kResultOk) {
        error = "the component refused to initialize";
        return false;
    }
    mProcessor = query<IAudioProcessor>(mComponent, kIID_IAudioProcessor);
    if (mProcessor == nullptr) {
        error = "the component is no audio processor";
        return false;
    }
    // A component that is its own controller answers for it; else the controller is a class of
    // its own (the component's state reaches it below).
    mController = query<IEditController>(mComponent, kIID_IEditController);
    TUID controllerId {};
    if (mController == nullptr && mComponent->getControllerClassId(controllerId) == kResultOk) {
        object = nullptr;
        if (factory->createInstance(controllerId, kIID_IEditController.data(), &object) == kResultOk
            && object != nullptr) {
            mController = static_cast<IEditController*>(object);
            mSeparateController = true;
            if (mController->initialize(&mApplication) != kResultOk) {
                error = "the edit controller refused to initialize";
                return false;
            }
        }
    }
    if (mController != nullptr) {
        mController->setComponentHandler(&mHandler);
        mMidiMapping = query<IMidiMapping>(mController, kIID_IMidiMapping);
    }
    return true;
}

bool Vst3Host::setUpBusses(std::string& error)
{
    const int32_t ins = mComponent->getBusCount(kAudio, kInput);
    const int32_t outs = mComponent->getBusCount(kAudio, kOutput);
    if (outs < 1 || outs > kMaxBusses || ins < 0 || ins > kMaxBusses) {
        error = "the plug-in has no usable audio output";
        return false;
    }
    std::vector<SpeakerArrangement> inputs(size_t(ins), 0);
    std::vector<SpeakerArrangement> outputs(size_t(outs), 0);
    for (int32_t i = 0; i < ins; ++i)
        mProcessor->getBusArrangement(kInput, i, inputs[size_t(i)]);
    for (int32_t i = 0; i < outs; ++i)
        mProcessor->getBusArrangement(kOutput, i, outputs[size_t(i)]);
    // The main output in stereo where it can be; a refusal keeps the plug-in's own layout.
    BusInfo main {};
    if (mComponent->getBusInfo(kAudio, kOutput, 0, main) == kResultOk)
        outputs[0] = main.channelCount >= 2 ? kArrangementStereo : kArrangementMono;
    mProcessor->setBusArrangements(inputs.data(), ins, outputs.data(), outs);

    const auto makeBusses = [&](BusDirection direction, int32_t count, auto& buffers,
                                auto& pointers, std::vector<AudioBusBuffers>& records) {
        buffers.assign(size_t(count), {});
        pointers.assign(size_t(count), {});
        records.assign(size_t(count), AudioBusBuffers {});
        for (int32_t b = 0; b < count; ++b) {
            SpeakerArrangement arrangement = 0;
            mProcessor->getBusArrangement(direction, b, arrangement);
            const int32_t channels = std::clamp(channelsOf(arrangement), int32_t(0), kMaxChannels);
            buffers[size_t(b)].assign(
                size_t(channels), std::vector<float>(size_t(mSetup.maxBlock)));
            for (auto& channel : buffers[size_t(b)])
                pointers[size_t(b)].push_back(channel.data());
            pointers[size_t(b)].push_back(nullptr); // never an empty array
            records[size_t(b)].numChannels = channels;
            records[size_t(b)].channelBuffers32 = pointers[size_t(b)].data();
            mComponent->activateBus(kAudio, direction, b, 1);
        }
    };
    makeBusses(kInput, ins, mInputs, mInputPointers, mInputBusses);
    makeBusses(kOutput, outs, mOutputs, mOutputPointers, mOutputBusses);
    if (mOutputs[0].empty()) {
        error = "the plug-in's main output has no channels";
        return false;
    }
    if (mComponent->getBusCount(kEvent, kInput) > 0)
        mComponent->activateBus(kEvent, kInput, 0, 1);
    return true;
}

bool Vst3Host::start(const Setup& setup, std::string& error)
{
    if (mComponent != nullptr) {
        error = "the instance is already made";
        return false;
    }
    mSetup = setup;
    mSetup.maxBlock = std::clamp(mSetup.maxBlock, int32_t(1), kMaxBlock);
    mApplication.setName(mSetup.hostName);
    if (!makeInstance(error) || !setUpBusses(error))
        return false;
    ProcessSetup processSetup { mSetup.offline ? kOffline : kRealtime, kSample32, mSetup.maxBlock,
        mSetup.sampleRate };
    if (mProcessor->setupProcessing(processSetup) != kResultOk) {
        error = "the plug-in refused the sample rate or block size";
        return false;
    }
    if (mComponent->setActive(1) != kResultOk) {
        error = "the plug-in refused to activate";
        return false;
    }
    mActive = true;
    mProcessor->setProcessing(1); // optional for a plug-in: any answer will do
    findProgramParameter();
    mEvents.events.reserve(size_t(kMaxMessagesPerBlock));
    mContext = {};
    mContext.state = kContextPlaying | kContextTempoValid | kContextTimeSigValid
        | kContextProjectTimeMusicValid | kContextBarPositionValid;
    mContext.sampleRate = mSetup.sampleRate;
    mContext.tempo = mSetup.tempo;
    mContext.timeSigNumerator = 4;
    mContext.timeSigDenominator = 4;
    return true;
}

void Vst3Host::translate(const MidiMessage& m, int32_t frames)
{
    const int32_t offset = std::clamp(m.offset, int32_t(0), frames - 1);
    const int32_t status = m.bytes[0] & 0xF0;
    const auto channel = int16_t(m.bytes[0] & 0x0F);
    const int32_t d1 = m.size > 1 ? m.bytes[1] & 0x7F : 0;
    const int32_t d2 = m.size > 2 ? m.bytes[2] & 0x7F : 0;
    const auto mapped = [&](CtrlNumber controller, double value) {
        ParamID id = 0;
        if (mMidiMapping == nullptr
            || mMidiMapping->getMidiControllerAssignment(0, channel, controller, id) != kResultOk
            || !mChanges.add(id, offset, value))
            ++mDropped;
    };
    switch (status) {
    case 0x90:
        if (d2 > 0) {
            mEvents.noteOn(offset, d1, float(d2) / 127.f, 0.f, channel);
            break;
        }
        [[fallthrough]]; // a note on at velocity 0 ends the note
    case 0x80:
        mEvents.noteOff(offset, d1, channel);
        mEvents.events.back().noteOff.velocity = float(d2) / 127.f;
        break;
    case 0xA0: {
        Event event {};
        event.sampleOffset = offset;
        event.type = kPolyPressureEvent;
        event.polyPressure = PolyPressureEvent { channel, int16_t(d1), float(d2) / 127.f, -1 };
        mEvents.events.push_back(event);
        break;
    }
    case 0xB0:
        mapped(CtrlNumber(d1), double(d2) / 127.0);
        break;
    case 0xD0:
        mapped(kCtrlAfterTouch, double(d1) / 127.0);
        break;
    case 0xE0:
        mapped(kCtrlPitchBend, double((d2 << 7) | d1) / 16383.0);
        break;
    default:
        ++mDropped; // program changes: a VST3 host selects programs through their parameter
        break;
    }
}

void Vst3Host::renderBlock(int32_t frames, const MidiMessage* messages, int32_t count)
{
    frames = std::clamp(frames, int32_t(0), mSetup.maxBlock);
    if (!mActive || frames == 0)
        return;
    mEvents.events.clear();
    mChanges.clear();
    for (const auto& [id, value] : mAutomation)
        mChanges.add(id, 0, value);
    mAutomation.clear();
    count = messages != nullptr ? std::clamp(count, int32_t(0), kMaxMessagesPerBlock) : 0;
    for (int32_t k = 0; k < count; ++k)
        translate(messages[k], frames);

    ProcessData data {};
    data.processMode = mSetup.offline ? kOffline : kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numInputs = int32_t(mInputBusses.size());
    data.inputs = mInputBusses.empty() ? nullptr : mInputBusses.data();
    data.numOutputs = int32_t(mOutputBusses.size());
    data.outputs = mOutputBusses.data();
    data.inputParameterChanges = &mChanges;
    data.inputEvents = &mEvents;
    data.processContext = mSetup.transport ? &mContext : nullptr;
    mProcessor->process(data);

    mContext.projectTimeSamples += frames;
    mContext.continousTimeSamples += frames;
    mContext.projectTimeMusic
        = double(mContext.projectTimeSamples) / mSetup.sampleRate * mContext.tempo / 60.0;
    mContext.barPositionMusic = double(int64_t(mContext.projectTimeMusic / 4.0)) * 4.0;
}

void Vst3Host::findProgramParameter()
{
    const int32_t count = parameterCount();
    for (int32_t i = 0; i < count; ++i) {
        ParameterInfo info {};
        if (mController->getParameterInfo(i, info) == kResultOk
            && (info.flags & kParamIsProgramChange) != 0 && info.stepCount > 0) {
            mProgramId = info.id;
            mProgramSteps = info.stepCount;
            return;
        }
    }
}

int32_t Vst3Host::parameterCount()
{
    return mController != nullptr ? std::max(mController->getParameterCount(), int32_t(0)) : 0;
}

bool Vst3Host::parameterAt(int32_t position, HostParameter& parameter)
{
    ParameterInfo info {};
    if (mController == nullptr || mController->getParameterInfo(position, info) != kResultOk)
        return false;
    parameter.id = info.id;
    parameter.name = utf8(info.title, sizeof info.title / sizeof info.title[0]);
    parameter.settable = (info.flags & (kParamIsReadOnly | kParamIsProgramChange)) == 0;
    return true;
}

double Vst3Host::parameter(uint32_t id)
{
    return mController != nullptr ? mController->getParamNormalized(id) : 0.0;
}

void Vst3Host::setParameter(uint32_t id, double value)
{
    if (mController != nullptr)
        mController->setParamNormalized(id, value);
}

std::string Vst3Host::parameterText(uint32_t id)
{
    String128 text {};
    if (mController == nullptr
        || mController->getParamStringByValue(id, mController->getParamNormalized(id), text)
            != kResultOk)
        return {};
    return utf8(text, sizeof text / sizeof text[0]);
}

int32_t Vst3Host::program()
{
    if (mProgramSteps <= 0)
        return -1;
    // Only a value a host sets for a program counts as that program.
    const double value = mController->getParamNormalized(mProgramId);
    const auto step = int32_t(std::lround(value * mProgramSteps));
    return value == double(step) / mProgramSteps ? step : -1;
}

bool Vst3Host::setProgram(int32_t program)
{
    if (mProgramSteps <= 0 || program < 0 || program > mProgramSteps)
        return false;
    return mController->setParamNormalized(mProgramId, double(program) / mProgramSteps)
        == kResultOk;
}

std::string Vst3Host::programName()
{
    return mProgramSteps > 0 ? parameterText(mProgramId) : std::string();
}

bool Vst3Host::restart()
{
    if (!mActive)
        return false;
    mProcessor->setProcessing(0);
    mComponent->setActive(0);
    const bool started = mComponent->setActive(1) == kResultOk;
    mProcessor->setProcessing(1);
    return started;
}

bool Vst3Host::saveState(std::string& bytes, std::string& error)
{
    if (mComponent == nullptr) {
        error = "no instance";
        return false;
    }
    MemoryStream stream;
    stream.maxBytes = kMaxStateBytes;
    if (mComponent->getState(&stream) != kResultOk) {
        error = "the plug-in gave no state";
        return false;
    }
    bytes = std::move(stream.data);
    return true;
}

bool Vst3Host::restoreState(const std::string& bytes, std::string& error)
{
    if (mComponent == nullptr) {
        error = "no instance";
        return false;
    }
    if (bytes.size() > kMaxStateBytes) {
        error = "a state of " + std::to_string(bytes.size()) + " bytes is refused";
        return false;
    }
    MemoryStream stream(bytes);
    if (mComponent->setState(&stream) != kResultOk) {
        error = "the plug-in refused the state";
        return false;
    }
    if (mSeparateController) {
        MemoryStream copy(bytes);
        mController->setComponentState(&copy);
    }
    return true;
}

} // namespace ZarnPluginHost
