#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/AudioMan/KT_MidiInput.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/AudioMan/KT_ProgramBanks.h"
#include "KantilFrame/AudioMan/KT_RenderEntry.h"
#include "KantilFrame/AudioMan/KT_StateExchange.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"

#include <cstring>

KT_AudioMan::KT_AudioMan(KT_ObjectHost* host, int32_t numBuses, int32_t numModulatedSlots)
    : mRenderEntry(std::make_unique<KT_RenderEntry>(*this))
    , mMidiInput(std::make_unique<KT_MidiInput>(*this))
    , mProgramBanks(std::make_unique<KT_ProgramBanks>(*this))
    , mStateExchange(std::make_unique<KT_StateExchange>(*this))
    , mParameterAccess(std::make_unique<KT_ParameterAccess>(*this))
    , mServices(std::make_unique<KT_AudioServices>(*this))
    , mNumBuses(numBuses)
    , mNumModulatedSlots(numModulatedSlots)
{
    // The flags go into the host's table at registration, so they are set first.
    mFlags = KT_TYPE_AudioMan;
    KT_STD::debugPrint("Win64");
    mLastTickNs = KT_TimerService::nowNs();
    if (host == nullptr) {
        mOwnHost = new KT_ObjectHost(256);
        setHost(mOwnHost);
        mOwnHost->setName("AudioHost");
    } else {
        setHost(host);
    }
}

KT_AudioMan::~KT_AudioMan()
{
    // The tree and the engage block go before the object host they are registered with.
    releaseEngage();
    if (mOwnHost != nullptr) {
        setHost(nullptr);
        delete mOwnHost;
        mOwnHost = nullptr;
    }
}

const char* KT_AudioMan::getName() const
{
    return "AudioMan";
}

void KT_AudioMan::setHostCallback(KT_HostCallback callback, void* userData)
{
    // The timer may tick already: it never finds a callback without its data.
    if (callback == nullptr)
        mHostCallback.store(nullptr, std::memory_order_release);
    mHostCallbackData.store(userData, std::memory_order_release);
    mHostCallback.store(callback, std::memory_order_release);
}

int32_t KT_AudioMan::callHost(int32_t code, int32_t value)
{
    if (mEngageState.load() != 2)
        return 0;
    return callHostAnyState(code, value);
}

int32_t KT_AudioMan::callHostAnyState(int32_t code, int32_t value)
{
    const KT_HostCallback callback = mHostCallback.load(std::memory_order_acquire);
    if (callback == nullptr)
        return 0;
    return callback(code, value, mHostCallbackData.load(std::memory_order_acquire));
}

// ---- the audio thread ----------------------------------------------------------------------

namespace {

/** The instance whose process call runs on this thread, if any. */
thread_local const KT_AudioMan* tAudioThreadOwner = nullptr;
/** One byte per thread: its address tells threads apart without asking the system. */
thread_local char tThreadToken = 0;

/** A second: longer than any block a host plays, short enough for a stopped host. */
constexpr int64_t kStreamingWindowNs = 1000000000;

} // namespace

KT_AudioMan::AudioThreadScope::AudioThreadScope(const KT_AudioMan& owner)
    : mPrevious(tAudioThreadOwner)
{
    tAudioThreadOwner = &owner;
}

KT_AudioMan::AudioThreadScope::~AudioThreadScope()
{
    tAudioThreadOwner = mPrevious;
}

bool KT_AudioMan::isAudioThread() const
{
    return tAudioThreadOwner == this
        || mLastRenderThread.load(std::memory_order_relaxed) == &tThreadToken;
}

bool KT_AudioMan::isStreaming() const
{
    const int64_t last = mLastRenderNs.load(std::memory_order_relaxed);
    return last != 0 && KT_TimerService::nowNs() - last < kStreamingWindowNs;
}

void KT_AudioMan::noteRenderStart()
{
    mLastRenderThread.store(&tThreadToken, std::memory_order_relaxed);
    mLastRenderNs.store(KT_TimerService::nowNs(), std::memory_order_relaxed);
}

void KT_AudioMan::routingChanged(KT_CircuitObject* circuit, int32_t value, KT_ActivePair* pairs) { }

// ---- product hooks that do nothing in the framework --------------------------------------------

void KT_AudioMan::setupParameters() { }

void KT_AudioMan::preferenceChanged(const char* key, const char* value) { }

void KT_AudioMan::messageHook(int32_t message, int32_t argument, void* pointer) { }

float KT_AudioMan::mapOntoModulationMenu(float value, float maximum)
{
    return value;
}

char* KT_AudioMan::getFeatureTags()
{
    return nullptr;
}

// ---- calls handed to the parts -----------------------------------------------------------------

void KT_AudioMan::render()
{
    mRenderEntry->render();
}
void KT_AudioMan::setBypass(bool on)
{
    mRenderEntry->setBypass(on);
}
float KT_AudioMan::getMeterLevel(int32_t i) const
{
    return mRenderEntry->getMeterLevel(i);
}
float KT_AudioMan::getMeterLevelB(int32_t i) const
{
    return mRenderEntry->getMeterLevelB(i);
}
KT_LevelDisplay& KT_AudioMan::getLevelDisplay()
{
    return mRenderEntry->getLevelDisplay();
}

int32_t KT_AudioMan::putMidiEvent(const uint8_t* bytes, int32_t sampleOffset)
{
    return mMidiInput->putMidiEvent(bytes, sampleOffset);
}

void KT_AudioMan::receiveMidiEvent(
    int32_t type, int32_t id, float field1, float field2, uint32_t timestamp)
{
    mMidiInput->receiveMidiEvent(type, id, field1, field2, timestamp);
}

bool KT_AudioMan::setMarkedIndex(int32_t index)
{
    return mMidiInput->setMarkedIndex(index);
}
void KT_AudioMan::addMarkedIndex(int32_t index)
{
    mMidiInput->addMarkedIndex(index);
}

void KT_AudioMan::deleteMidiAssignsOfParameter(int32_t index)
{
    mMidiInput->deleteMidiAssignsOfParameter(index);
}

void KT_AudioMan::deleteAllMidiAssigns()
{
    mMidiInput->deleteAllMidiAssigns();
}

bool KT_AudioMan::setMidiProgram(int32_t program, char* outText)
{
    return mProgramBanks->setMidiProgram(program, outText);
}

void KT_AudioMan::setStateInfo(const char* state, int32_t size, int32_t mode)
{
    mStateExchange->setStateInfo(state, size, mode);
}

const char* KT_AudioMan::getStateInfo(int32_t* sizeOut, bool keepPatchSong, const char* prefix)
{
    return mStateExchange->getStateInfo(sizeOut, keepPatchSong, prefix);
}

int32_t KT_AudioMan::getStateChangeCount() const
{
    return mStateExchange->getStateChangeCount();
}

bool KT_AudioMan::isStateChangeInProgress() const
{
    return mStateExchange->isStateChangeInProgress();
}

void KT_AudioMan::setPreference(const char* key, const char* value)
{
    mServices->setPreference(key, value);
}

bool KT_AudioMan::findAudioPreferenceValue(const char* key, int32_t* value)
{
    return mServices->findAudioPreferenceValue(key, value);
}

void KT_AudioMan::setHostName(const char* name)
{
    mServices->setHostName(name);
}
void KT_AudioMan::setPluginAPI(const char* api)
{
    mServices->setPluginAPI(api);
}
const char* KT_AudioMan::getHostName()
{
    return mServices->getHostName();
}
const char* KT_AudioMan::getPluginAPI()
{
    return mServices->getPluginAPI();
}
const char* KT_AudioMan::getProductName()
{
    return mServices->getProductName();
}
int32_t KT_AudioMan::getProductVersion()
{
    return mServices->getProductVersion();
}
int32_t KT_AudioMan::getOption(int32_t index)
{
    return mServices->getOption(index);
}

int32_t KT_AudioMan::setOption(int32_t index, int32_t value)
{
    return mServices->setOption(index, value);
}

PresetAdapter* KT_AudioMan::findClient(const char* name)
{
    return mServices->findClient(name);
}
KT_InterComObject* KT_AudioMan::getInterCom() const
{
    return mServices->getInterCom();
}
void KT_AudioMan::setInterCom(KT_InterComObject* interCom)
{
    mServices->setInterCom(interCom);
}

KT_InterComPreferencesReceiver* KT_AudioMan::getPreferencesReceiver() const
{
    return mServices->getPreferencesReceiver();
}

std::shared_ptr<KT_Filesystem> KT_AudioMan::getFilesystem()
{
    return mFilesystem;
}

KT_AudioObject* KT_AudioMan::findModule(const char* name)
{
    return mParameterAccess->findModule(name);
}

int32_t KT_AudioMan::findModSource(const char* name)
{
    return mParameterAccess->findModSource(name);
}

int32_t KT_AudioMan::findParameterIndex(int32_t moduleID, int32_t moduleParamIndex)
{
    return mParameterAccess->findParameterIndex(moduleID, moduleParamIndex);
}

ParameterInfo* KT_AudioMan::findParameter(const char* module, const char* name)
{
    return mParameterAccess->findParameter(module, name);
}

ParameterInfo* KT_AudioMan::findParameter(int32_t moduleID, const char* name)
{
    return mParameterAccess->findParameter(moduleID, name);
}

int32_t KT_AudioMan::mapParameterIndex(int32_t published)
{
    return mParameterAccess->mapParameterIndex(published);
}

int32_t KT_AudioMan::getValueList(int32_t index, KT_ValueText** list, bool published)
{
    return mParameterAccess->getValueList(index, list, published);
}

void* KT_AudioMan::getParameterDataPointer(int32_t index)
{
    return mParameterAccess->getParameterDataPointer(index);
}

void KT_AudioMan::requestParameterRefresh()
{
    mParameterAccess->requestParameterRefresh();
}

ParameterInfo* KT_AudioMan::getParameterInfo(int32_t index, bool published)
{
    return mParameterAccess->getParameterInfo(index, published);
}

int32_t KT_AudioMan::getNumParameters(bool published)
{
    return mParameterAccess->getNumParameters(published);
}

int32_t KT_AudioMan::getNumAllParameters()
{
    return mParameterAccess->getNumAllParameters();
}
int32_t KT_AudioMan::getNumModules()
{
    return mParameterAccess->getNumModules();
}

KT_ObjectInfoRow* KT_AudioMan::findModuleInfo(const char* name)
{
    return mParameterAccess->findModuleInfo(name);
}

KT_ObjectInfoRow* KT_AudioMan::getModuleInfo(int32_t index)
{
    return mParameterAccess->getModuleInfo(index);
}

bool KT_AudioMan::hasBypassParameter()
{
    return mParameterAccess->hasBypassParameter();
}

float KT_AudioMan::getParameterValue(int32_t index, bool published)
{
    return mParameterAccess->getParameterValue(index, published);
}

void KT_AudioMan::setParameterValue(int32_t index, float value, bool published)
{
    mParameterAccess->setParameterValue(index, value, published);
}
