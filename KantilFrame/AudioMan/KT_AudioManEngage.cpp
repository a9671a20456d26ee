// How an audio manager comes into being and goes away: the plug-in ID and its instance record,
// the file system, the module tree, `engage` with the render record's memory block, the 50 ms
// timer and the release of it all.

#include "KT_Files/KT_FilesystemFactory.h"
#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/AudioMan/KT_InstanceRecs.h"
#include "KantilFrame/AudioMan/KT_MidiInput.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/AudioMan/KT_RenderEntry.h"
#include "KantilFrame/AudioMan/KT_StopWatch.h"
#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "KantilFrame/Circuits/KT_MainLoopCircuit.h"
#include "KantilFrame/Objects/KT_AudioObject.h"
#include "KantilFrame/Objects/KT_InterCom.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Parameters/KT_CustomParamTable.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Parameters/KT_PresetText.h"
#include "KantilFrame/Parameters/KT_StandAloneParams.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr const char* kSource = "KT_AudioManEngage.cpp";
constexpr int32_t kTimerIntervalMs = 50;
constexpr int64_t kWatchdogNs = 2'000'000'000;

// The watchdog speaks at most once per process.
std::atomic<bool> gWatchdogReported { false };

void timerCallback(uint32_t handle, void* context, bool locked)
{
    static_cast<KT_AudioMan*>(context)->timerTick();
}

uint8_t* alignUp16(uint8_t* p)
{
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 15) & ~uintptr_t(15));
}

} // namespace

// ---- plug-in ID and set-up ------------------------------------------------------------------

int32_t KT_AudioMan::setPluginID(int32_t id)
{
    const KT_PluginDefinition* def = getPlugDefFromID(uint32_t(id));
    if (def == nullptr) {
        KT_STD::debugPrint("ALERT! No plug-in definition for Plug-In ID %X", int(id));
        KT_ASSERT_AT(def != NULL, "KantilFrame/KT_AudioManEngage.cpp", __LINE__, "def != NULL");
    }
    // A second call re-registers under the new ID instead of counting the instance twice.
    if (PluginID != -1)
        KT_InstanceRecs::unregisterInstance(uint32_t(PluginID));
    KT_InstanceRecs::registerInstance(uint32_t(id));
    PluginID = id;
    mPluginInfo.numInputs = def->numInputs;
    mPluginInfo.numOutputs = def->numChannels;
    mPluginInfo.numMidiInputs = def->numMidiInputs;
    // The render entry picks its path from these (the row's third value is the multi-channel
    // mode).
    numInputs = def->numInputs;
    numChannels = def->numChannels;
    multiChannelMode = def->numMidiInputs;
    return 0;
}

int32_t KT_AudioMan::getPluginID()
{
    return PluginID;
}

KT_PluginInfo* KT_AudioMan::getPluginInfo()
{
    return &mPluginInfo;
}

void KT_AudioMan::createFilesystem()
{
    KT_FilesystemFactory factory;
    mFilesystem = factory.createFilesystem(mPluginInfo.componentName, mPluginInfo.productName);
}

KT_InstanceRecord* KT_AudioMan::getInstanceRecord()
{
    if (PluginID == -1)
        return nullptr;
    return KT_InstanceRecs::getRecord(KT_InstanceRecs::find(uint32_t(PluginID)));
}

int32_t KT_AudioMan::getInstanceCount()
{
    return PluginID == -1 ? 0 : KT_InstanceRecs::getInstanceCount(uint32_t(PluginID));
}

void KT_AudioMan::setStandAloneParameterTable(const void* table)
{
    mStandAloneTable = table;
}

void KT_AudioMan::addModule(KT_AudioObject* module)
{
    if (mRoot == nullptr) {
        mRoot = new KT_MainLoopCircuit(this, "main: Main Output", mNumBuses, 0);
        mRoot->setHost(getHost());
    }
    const bool objectWithSameNameAlreadyExisting = mRoot->findByName(module->getName()) != nullptr;
    KT_ASSERT_AT(!objectWithSameNameAlreadyExisting, "KantilFrame/KT_AudioManEngage.cpp", __LINE__,
        "! objectWithSameNameAlreadyExisting");
    mRoot->addChild(module);
    module->setHost(getHost());
}

void KT_AudioMan::createModules() { }

void KT_AudioMan::setupAutoTagging() { }

void KT_AudioMan::timerHook(float milliseconds) { }

std::shared_ptr<KT_PublishedParameterTable> KT_AudioMan::createCustomParamTable()
{
    // Identity order from this instance's published parameters, then the product's file.
    auto table = std::make_shared<CustomParamTable>();
    table->buildDefault(this);
    table->load(this);
    return table;
}

// createMidiPrograms and loadPreset: KT_ProgramBanks.cpp; loadDefaultPatch: at the end.

int64_t KT_AudioMan::computeBlockSize(
    int32_t m, int32_t n, int32_t a, int32_t b, int32_t c, int64_t sharedBytes, int64_t voiceBytes)
{
    const int64_t words = 64 * int64_t(a) + 704 * int64_t(n) + 17 * int64_t(m) + 16 * int64_t(b)
        + 2 * int64_t(b) * c + 3 * int64_t(c);
    return int64_t(sizeof(KT_RenderIO)) + 4 * words + sharedBytes + voiceBytes + 256;
}

// ---- engage ---------------------------------------------------------------------------------

void KT_AudioMan::engage()
{
    // Set-up runs under the render lock: no render starts on a half-built tree.
    std::lock_guard<std::recursive_mutex> lock(mRenderLock);
    mEngageState = 1;
    const KT_PluginDefinition* row = findPluginDefinitionByName(mPluginInfo.productName);
    mPluginInfo.mHasControlAB = row != nullptr && row->flags == 0;
    // A skin designer's opt-in: the editor opens its skin editable. Off unless asked for.
    if (const char* editing = std::getenv("ZARN_SKIN_EDITING");
        editing != nullptr && std::strcmp(editing, "1") == 0)
        mPluginInfo.mSkinEditing = true;

    // The parameter manager is the first module under the root; InterCom and the stand-alone
    // parameters hang below it.
    addModule(createParaMan());
    KT_InterComObject* interCom = mServices->createInterCom();
    mParaMan->addChild(interCom);
    interCom->setHost(getHost());
    if (mStandAloneTable != nullptr) {
        auto* standAlone = new KT_StandAloneParams(this, "StdAlne: StandAloneParams");
        standAlone->setStandAloneParameterTable(mStandAloneTable);
        mParaMan->addChild(standAlone);
        standAlone->setHost(getHost());
    }
    createModules();

    countModulation();
    buildRenderRecord();

    // Module table.
    int32_t numObjects = 0;
    sendMessage(0, KT_MSG_NumberModules, 0, &numObjects);
    mObjectTable = static_cast<KT_AudioObject**>(KT_STD::allocTracked(
        sizeof(KT_AudioObject*) * size_t(numObjects > 0 ? numObjects : 1), 16, kSource, __LINE__));
    std::memset(mObjectTable, 0, sizeof(KT_AudioObject*) * size_t(numObjects > 0 ? numObjects : 1));
    sendMessage(0, KT_MSG_FillObjectTable, 0, mObjectTable);
    KT_RenderIO* io = mIORecord;
    io->mObjects = mObjectTable;
    io->mNumObjects = numObjects;

    // The root appends the chain members behind this manager's own link.
    KT_MidiEventChain** midiLink = &mMidiChainNext;
    mMidiChainNext = nullptr;
    mRoot->collectMidiChain(midiLink);
    io->mMidiChainHead = mMidiChainNext;
    KT_AudioObject* triggerHead = nullptr;
    KT_AudioObject** triggerLink = &triggerHead;
    mRoot->collectTriggerChain(triggerLink);
    io->mTriggerChainHead = triggerHead;

    collectModuleRecords();

    io->mQuarter = 0.0;
    io->mLastHostQuarter = 0.0;
    io->mQuartersPerBar = 4.f;
    io->mTempo = 120.0;
    io->mBarStart = 0.0;

    sendMessage(0, KT_MSG_ListCircuits, 0, io->mCircuitObject);

    attachAudioPreferences();

    mParaMan->buildParameterTable(io);
    mRoot->visitAll();
    mRoot->resetAll();

    setupAutoTagging();
    // A plain instance (no plug-in ID, as the view's own) has no record to share and no product
    // files: it loads nothing and, below, starts no timer.
    const bool plain = getPluginID() == -1;
    if (!plain)
        loadPreferences();
    mParaMan->setDefaultInitFile();

    for (int32_t k = 0; k < 16; ++k) {
        io->mOutputs[k] = nullptr;
        io->mInputs[k] = nullptr;
        io->mSideChains[k] = nullptr;
    }

    mStopWatch = new KT_StopWatch(this, "watch: watch", 0, nullptr);
    mEngageState = 2;

    buildParameterTable(mRoot);
    if (plain)
        return;

    // The timer gets no lock: a render that found the render lock held by a tick would have to
    // stay silent, and nothing the tick does needs it (see timerTick). It starts last, so its
    // first tick, on whatever thread, finds the instance complete.
    mLastTickNs = KT_TimerService::nowNs();
    mTimerID = KT_TimerService::get().startTimer(kTimerIntervalMs, &timerCallback, this, nullptr);
}

void KT_AudioMan::buildRenderRecord()
{
    const int32_t m = mNumModBuffers;
    const int32_t n = mPluginInfo.numOutputs;
    const int32_t a = mNumBuses;
    const int32_t b = mNumModulatedSlots;
    const int32_t c = mNumCircuits;
    const int32_t sharedBytes = mRoot->sumSharedMemorySize();
    const int32_t voiceBytes = mRoot->sumVoiceMemorySize();
    const int64_t size = computeBlockSize(m, n, a, b, c, sharedBytes, voiceBytes);
    mBlockSize = int32_t(size);
    // Zeroed without a pass over it (a large block comes from the system's zero pages): the
    // render record, the rows and every module's blocks start from zeros.
    mIOBlock = KT_STD::allocTrackedZeroed(size_t(size), 16, kSource, __LINE__);

    uint8_t* base = alignUp16(static_cast<uint8_t*>(mIOBlock));
    auto* io = reinterpret_cast<KT_RenderIO*>(base);
    mIORecord = io;
    io->mVersion = mServices->getProductVersion();
    io->mControllerSmoothing = 2;

    // Regions in their fixed order; the rows start 16-byte aligned for the vector code.
    uint8_t* cursor = alignUp16(base + sizeof(KT_RenderIO));
    auto take = [&cursor](size_t bytes) {
        uint8_t* at = cursor;
        cursor += bytes;
        return at;
    };
    io->mModRows = reinterpret_cast<float*>(take(size_t(m) * 16 * 4));
    mStagingRows = reinterpret_cast<float*>(take(size_t(n) * 192 * 4));
    io->mAudioRows = reinterpret_cast<float*>(take(size_t(n + a) * 64 * 4));
    io->mOutputRows = reinterpret_cast<float*>(take(size_t(n) * 256 * 4));
    io->mModulatedSlots = reinterpret_cast<KT_ModulatedSlot*>(take(size_t(b) * 16 * 4));
    io->mCircuitObject = reinterpret_cast<int32_t*>(take(size_t(c) * 4));
    io->mCircuitSlotCountA = reinterpret_cast<int32_t*>(take(size_t(c) * 4));
    io->mCircuitSlotsA = reinterpret_cast<int32_t*>(take(size_t(b) * size_t(c) * 4));
    io->mCircuitSlotCountB = reinterpret_cast<int32_t*>(take(size_t(c) * 4));
    io->mCircuitSlotsB = reinterpret_cast<int32_t*>(take(size_t(b) * size_t(c) * 4));
    io->mModValues = reinterpret_cast<int32_t*>(take(size_t(m) * 4));
    // A zeroed slot would drive parameter 0: every slot starts free.
    for (int32_t j = 0; j < b; ++j)
        io->mModulatedSlots[j].mTarget = -1;

    io->mNumModBuffers = m;
    io->mNumBuses = a;
    io->mNumModSources = mNumModSources;
    io->mNumModulatedSlots = b;
    io->mNumCircuits = c;
    io->mDenormalMode = 3;

    uint8_t* sharedCursor = alignUp16(cursor);
    uint8_t* voiceCursor = sharedCursor + sharedBytes;
    KT_ASSERT_AT(voiceCursor + voiceBytes <= static_cast<uint8_t*>(mIOBlock) + size,
        "KantilFrame/KT_AudioManEngage.cpp", __LINE__, "engage block large enough");
    mRoot->assignMemory(voiceCursor, sharedCursor, io);
}

// ---- timer ----------------------------------------------------------------------------------

void KT_AudioMan::timerProcedure(uint32_t handle)
{
    KT_TimerService::get().tick(handle);
}

void KT_AudioMan::timerTick()
{
    // The tick runs beside the render, never holding its lock. What it touches is the render's
    // only through atomics and lock-free hand-overs: the stop watch it reads, the render's notices
    // and the real-time log it takes, the latency emergency flag it answers (the render keeps the
    // buffer on until the option is set), the reset flag (an exchange). The rest is UI-side state
    // with its own guards: the MIDI-assign map, the program bank, the preferences, InterCom.
    if (mStopWatch != nullptr && mStopWatch->isRunning() && mStopWatch->getElapsedNs() > kWatchdogNs
        && !gWatchdogReported.exchange(true))
        KT_STD::debugPrint("ALERT: Render longer than 2 sec. Crash?");
    // Lines the renders posted: process-wide, so no instance lock is needed to write them out.
    KT_RTLog::drain();
    if (mShutDown.load())
        return;
    // Values a host thread set while the host rendered, and the host stopped since: nothing
    // renders, so the tick writes them (never waiting for the lock).
    if (!isStreaming()) {
        std::unique_lock<std::recursive_mutex> lock(mRenderLock, std::try_to_lock);
        if (lock.owns_lock())
            mParameterAccess->applyDeferredChanges();
    }
    mMidiInput->serviceMidiFromTimer();
    mRenderEntry->serviceRenderFromTimer();
    mRenderEntry->serviceLatencyFromTimer();

    const int64_t now = KT_TimerService::nowNs();
    const int64_t elapsed = now - mLastTickNs;
    mLastTickNs = now;
    timerHook(float(double(elapsed) * 0.000001));
}

void KT_AudioMan::shutdown()
{
    mShutDown.store(true);
    // killTimer waits for a tick under way, and none follows.
    if (mTimerID != 0) {
        KT_TimerService::get().killTimer(mTimerID);
        mTimerID = 0;
    }
}

// ---- release --------------------------------------------------------------------------------

void KT_AudioMan::releaseEngage()
{
    // The timer goes first: killTimer waits for a tick under way, and none follows.
    if (mTimerID != 0) {
        KT_TimerService::get().killTimer(mTimerID);
        mTimerID = 0;
    }
    delete mStopWatch;
    mStopWatch = nullptr;
    delete mRoot;
    mRoot = nullptr;
    mParaMan = nullptr;
    mParaManLoader = nullptr;
    mServices->setInterCom(nullptr);
    mServices->setPreferencesReceiver(nullptr);
    mModuleRecords.reset();
    mNumModules = 0;
    mMidiChainNext = nullptr;

    if (mObjectTable != nullptr)
        KT_STD::freeTracked(mObjectTable, kSource, __LINE__);
    mObjectTable = nullptr;
    if (mIOBlock != nullptr)
        KT_STD::freeTracked(mIOBlock, kSource, __LINE__);
    mIOBlock = nullptr;
    mIORecord = nullptr;
    mStagingRows = nullptr;

    if (PluginID != -1) {
        KT_InstanceRecord* record = getInstanceRecord();
        if (KT_InstanceRecs::unregisterInstance(uint32_t(PluginID)) == 0 && record != nullptr)
            KT_STD::debugPrint("KT_InstanceRecs[ i ].preferences == NULL: %d",
                int(record->preferences == nullptr));
        PluginID = -1;
    }
    mServices->deleteClients();
    mCustomParamTable.reset();
    mFilesystem.reset();
    mEngageState = 0;
}

void KT_AudioMan::loadDefaultPatch()
{
    int32_t size = 0;
    const char* state = getStateInfo(&size, true, nullptr);
    if (state == nullptr || size <= 0)
        return;
    // The text lives in the parameter manager's state buffer, which the read may reuse.
    std::vector<char> copy(state, state + size);
    copy.push_back(0);
    setStateInfo(copy.data(), size, 1);
}
