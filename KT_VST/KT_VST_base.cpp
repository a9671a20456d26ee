// Construction, teardown and life-cycle calls of the VST2 plug-in object, and the hand-over of
// the audio manager's news to the host.

#include "KT_VST/KT_VST_base.h"

#include "KT_VST/KT_VST_Editor.h"
#include "KT_VST/KT_VstSpeakers.h"

#include "KantilFrame/AudioMan/KT_MidiInput.h"
#include "KantilFrame/AudioMan/KT_RenderEntry.h"
#include "KantilFrame/AudioMan/KT_StateExchange.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "Platform/KT_Platform.h"
#include "Projects/Zarn/Zarn_AudioMan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

/** Host names that change what the instance does. */
constexpr const char* kStandAloneHost = "kvzStandAlone";
/** This host expects an instrument without inputs. */
constexpr const char* kHostWithoutSynthInputs = "Digital Performer";

/** The executable's file name: how the instance names a host that does not name itself. */
std::string executableName()
{
    char path[512];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    path[length] = 0;
    const char* slash = std::strrchr(path, '/');
    std::string name = slash != nullptr ? slash + 1 : path;
    return name.substr(0, 255);
}

} // namespace

KT_VST_base::KT_VST_base(KT_Vst::HostCallback host, int32_t pluginID)
    : KT_VstEffect(host, 1, 1)
{
    findModulePath();
    KT_STD::debugPrint("%s", mModulePath);
    if (std::strstr(mModulePath + mFileNameAt, "_2io") != nullptr) {
        mForceStereo = true;
        KT_STD::debugPrint("Force Stereo");
    }
    mSynth = pluginID == Zarn_AudioMan::kPluginID;

    KT_STD::debugPrint("preset=%s", mProgramName);
    KT_STD::debugPrint("Trying setUniqueID(%d)...", int(pluginID));
    setUniqueID(pluginID);
    KT_STD::debugPrint("setUniqueID (%d)", int(pluginID));

    mAudioMan = std::make_unique<KT_VstAudioMan>(pluginID);
    if (getCurrentProcessLevel() < KT_Vst::kProcessLevelUser) {
        KT_STD::debugPrint("KT_VST_base getCurrentProcessLevel() < 1");
        mAudioMan->renderEntry().setRenderMode(-1);
    } else {
        mAudioMan->renderEntry().setRenderMode(0);
    }
    takeHostName();
    if (std::strcmp(mAudioMan->getHostName(), kStandAloneHost) == 0)
        mAudioMan->setStandAloneParameterTable(nullptr);
    mAudioMan->setPluginAPI("VST2");
    mAudioMan->engage();

    KT_PluginInfo* info = mAudioMan->getPluginInfo();
    if (mSynth && std::strcmp(mAudioMan->getHostName(), kHostWithoutSynthInputs) == 0) {
        KT_STD::debugPrint("fix for Digital Performer VST2 (no inputs)");
        info->numInputs = 0;
    }
    setNumParams(mAudioMan->getNumParameters(true));
    setVersion(mAudioMan->getProductVersion());

    if (hasHost()) {
        buildChannelLayout();
        canProcessReplacing(true);
        KT_STD::debugPrint("LATENCY %s:%d", mAudioMan->getProductName(), int(info->latency));
        setInitialDelay(info->latency);
        isSynth(mSynth);
        noTail(false);
        programsAreChunks(true);
    }
    // The editor is built when the host opens it; until then it only answers its size.
    mEditor = std::make_unique<KT_VST_Editor>(this);
    hasEditor(true);
    KT_STD::debugPrint("KT_VST_base::suspend ()");
    mRenderModeDirty = true;
    KT_STD::debugPrint("done KT_VST_base::suspend ()");

    mCreationMs = KT_Platform::tickCountMs();
    // The engine's timer already runs: its news waits for `completeInstance`.
}

void KT_VST_base::completeInstance()
{
    if (mAudioMan != nullptr)
        mAudioMan->setHostCallback(&KT_VST_base::engineCallback, this);
}

KT_VST_base::~KT_VST_base()
{
    KT_STD::debugPrint("KT_VST_base::~KT_VST_base ()");
    // An editor left open goes before the instrument it shows.
    mEditor.reset();
    if (mAudioMan != nullptr) {
        // The timer stops first (waiting for a tick under way): its tick calls the host through
        // the callback cleared next. Nothing may call back into this object while it goes.
        mAudioMan->shutdown();
        mAudioMan->setHostCallback(nullptr, nullptr);
        if (mAudioMan->getInstanceCount() == 1)
            mAudioMan->midiInput().writeMidiAssignFile();
        mAudioMan.reset();
    }
    KT_STD::debugPrint("done KT_VST_base::~KT_VST_base () %s", "Zarn");
}

void KT_VST_base::findModulePath()
{
    const std::string library = KT_Platform::libraryPath();
    const size_t slash = library.find_last_of('/');
    if (library.empty() || slash == std::string::npos || library.size() + 2 > kModulePathRoom) {
        KT_STD::debugPrint("Error! could not get location of .so. This might cause problems when "
                           "trying to load the GUI!");
        mModulePath[0] = 0;
        mFileNameAt = 0;
        return;
    }
    // The folder with its separator, a zero, then the file name.
    std::memcpy(mModulePath, library.data(), slash + 1);
    mModulePath[slash + 1] = 0;
    mFileNameAt = slash + 2;
    std::memcpy(mModulePath + mFileNameAt, library.data() + slash + 1, library.size() - slash - 1);
    mModulePath[mFileNameAt + library.size() - slash - 1] = 0;
}

const char* KT_VST_base::getModulePath(const char** fileName) const
{
    if (fileName != nullptr)
        *fileName = mModulePath + mFileNameAt;
    return mModulePath;
}

void KT_VST_base::takeHostName()
{
    char product[KT_Vst::kVendorTextBytes];
    if (getHostProductString(product)) {
        mAudioMan->setHostName(product);
        return;
    }
    mAudioMan->setHostName(executableName().c_str());
}

void KT_VST_base::buildChannelLayout()
{
    const KT_PluginInfo* info = mAudioMan->getPluginInfo();
    // The instrument's definition gives channel counts; the host sees stereo busses unless the
    // output is one wider bus (surround).
    const int32_t outputs = std::max(1, info->numOutputs);
    mLayout.channelsPerBus = outputs <= 2 || mForceStereo ? 2 : outputs;
    const int32_t c = mLayout.channelsPerBus;
    mLayout.outputBusses = std::max(1, outputs / c);
    mLayout.inputBusses = info->numInputs > 0 ? std::max(1, (info->numInputs + c - 1) / c) : 0;

    setNumInputs(mLayout.inputBusses * c);
    setNumOutputs(mLayout.outputBusses * c);
    if (c != 2 && c != 6 && c != 8 && c != 1)
        KT_STD::debugPrint("WRONG NUMBER OF CHANNELS - FLEASE PIX!");
    mHasInputArrangement = mLayout.inputBusses > 0;
    KT_VstSpeakers::fill(mInputArrangement, mLayout.inputBusses * c);
    KT_VstSpeakers::fill(mOutputArrangement, c);
    mInputChannels = mLayout.inputBusses * c;
    mOutputChannels = c;
}

void KT_VST_base::suspend()
{
    KT_STD::debugPrint("KT_VST_base::suspend ()");
    mRenderModeDirty = true;
    KT_STD::debugPrint("done KT_VST_base::suspend ()");
}

void KT_VST_base::resume()
{
    KT_STD::debugPrint("KT_VST_base::resume ()");
    if (mAudioMan != nullptr)
        mAudioMan->reset();
    mRenderModeDirty = true;
    KT_STD::debugPrint("done KT_VST_base::resume ()");
}

void KT_VST_base::setSampleRate(float rate)
{
    // A rate the engine cannot run at keeps the last good one.
    if (!std::isfinite(rate) || rate < 1000.f || rate > 1.0e6f) {
        KT_STD::debugPrint("KT_VST_base::setSampleRate ignores %f", double(rate));
        return;
    }
    KT_VstEffect::setSampleRate(rate);
    if (mAudioMan == nullptr)
        return;
    if (KT_RenderIO* io = mAudioMan->getIORecord()) {
        std::lock_guard<std::recursive_mutex> lock(mAudioMan->getRenderLock());
        io->mSampleRate = rate;
        io->mSampleTime = 1.f / rate;
        io->mReferenceStep = io->mReferenceValue / rate;
        io->mSampleRateD = double(rate);
        io->mSampleTimeD = 1.0 / double(rate);
        io->mSampleRateInt = int32_t(rate);
        mAudioMan->resetForNewRate();
        return;
    }
    mAudioMan->reset();
}

int32_t KT_VST_base::startProcess()
{
    mRenderModeDirty = true;
    return 1;
}

int32_t KT_VST_base::stopProcess()
{
    mRenderModeDirty = true;
    return 1;
}

int32_t KT_VST_base::engineCallback(int32_t code, int32_t value, void* user)
{
    if (auto* self = static_cast<KT_VST_base*>(user))
        self->onEngineNews(code, value);
    return 0;
}

void KT_VST_base::onEngineNews(int32_t code, int32_t value)
{
    switch (code) {
    case 1:
        // The engine holds the value already: only an open editor needs to hear of it.
        noteForView(value);
        break;
    case 2:
        mPresetNameDirty = true;
        noteAllForView();
        break;
    case 3:
        mLatencyDirty = true;
        break;
    default:
        // LED colour, controller pages and the key-state tick: the NKS half marks them.
        break;
    }
}

void KT_VST_base::idle()
{
    // The host's idle call is one of the timer's outside pumps.
    KT_TimerService::get().pump();
}

void KT_VST_base::beforeHostCall()
{
    if (mAudioMan == nullptr)
        return;
    takePendingProgramName();
    if (mPresetNameDirty.exchange(false)) {
        char name[64];
        mAudioMan->stateExchange().getPresetFileName(name, 63);
        name[63] = 0;
        setProgramName(name);
    }
    if (mLatencyDirty.exchange(false)) {
        const int32_t latency = mAudioMan->getPluginInfo()->latency;
        KT_STD::debugPrint("%s VST telling %s about %d samples latency",
            mAudioMan->getProductName(), mAudioMan->getHostName(), int(latency));
        setInitialDelay(latency);
        ioChanged();
    }
    if (mDisplayDirty.exchange(false))
        updateDisplay();
}
