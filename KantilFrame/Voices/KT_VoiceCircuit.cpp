// Construction, configuration, set-up, reset and messages of the voice circuit, its modulation
// source names and render callbacks, and the small state helpers the other units share (stamp,
// advance). MIDI input is in KT_VoiceCircuitMidi.cpp, the mode set-up in KT_VoiceCircuitMode.cpp,
// note allocation in KT_VoiceCircuitNotes.cpp, the parameter tables in KT_VoiceCircuitParams.cpp,
// the render in KT_VoiceCircuitRender.cpp.

#include "KantilFrame/Voices/KT_VoiceCircuit.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_Instance.h"
#include "KantilFrame/Voices/KT_NoteScheduler.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

/** Class bits 0x4 (circuit), MIDI chain 0x20000, trigger chain 0x40000. */
constexpr int32_t kVoiceCircuitFlags = 0x60004;
constexpr int32_t kFullSources = 9;
constexpr int32_t kReducedSources = 8;
constexpr int32_t kConstantSetSources = 5;
constexpr int32_t kThreeModeSources = 4;
/** Highest revision whose FineTuneCents counted half as much. */
constexpr int32_t kLastHalfFineTuneRevision = 2405;

struct SourceName {
    const char* name;
    int32_t flags;
};
constexpr SourceName kSourceNames[kFullSources] = {
    { "Gate", 0x410000 },
    { "Velocity", 0x30000 },
    { "Pressure", 0x40000 },
    { "KeyFollow", 0x20001 },
    { "KeyFollow2", 0x1 },
    { "Alternate", 0x1 },
    { "Random", 0xA0000 },
    { "StackVoice", 0x1 },
    { "ArpModulator", 0xA0001 },
};

void reportCallbackFailure()
{
    static std::atomic<bool> reported { false };
    if (!reported.exchange(true, std::memory_order_relaxed))
        KT_RTLog::post("ALERT! KT_VoiceCircuit: a render call failed; the block stays silent");
}

/** The render of every mode but the step arpeggiator. */
void voiceCircuitCallback(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    try {
        static_cast<KT_VoiceCircuit*>(frame->module)
            ->process(firstSubBlock, numSubBlocks, frame, io);
    } catch (...) {
        // Nothing may leave the render call: the host would go down with it.
        reportCallbackFailure();
    }
}

/** The render of voice mode 3. */
void arpeggiatorCallback(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    try {
        static_cast<KT_VoiceCircuit*>(frame->module)
            ->processArpeggiator(*firstSubBlock, *numSubBlocks, frame, io);
    } catch (...) {
        reportCallbackFailure();
    }
}

} // namespace

// ---- construction -----------------------------------------------------------------------------

KT_VoiceCircuit::KT_VoiceCircuit(KT_Instance* audioMan, const char* name, int32_t numVoices,
    int32_t noteSlots, int32_t a, int32_t b)
    : KT_CircuitObject(audioMan, name, a, b)
{
    if (numVoices < kMinVoices || numVoices > kMaxVoices)
        KT_STD::debugPrint("ALERT! KT_VoiceCircuit %s: %d voices asked, %d made", getName(),
            int(numVoices), int(std::clamp(numVoices, kMinVoices, kMaxVoices)));
    mNumVoices = std::clamp(numVoices, kMinVoices, kMaxVoices);
    mNoteSlots = std::max(noteSlots, kMinNoteSlots);
    configure(kVoiceCircuitFlags, getNumCircuitParameters() + kFullParameters, a, kFullSources,
        kFullSources);
    mNumOwnParameters = kFullParameters;
    // Every child gets one copy of its state per voice.
    mChildVoices = mNumVoices;
    for (int32_t v = 0; v < kMaxVoices; ++v)
        mVoices[v].index = v;
    std::fill(std::begin(mMonoVoice), std::end(mMonoVoice), kNoVoice);
    mScheduler = std::make_unique<note_scheduler>();
    seedVoiceNoise();
    startWorkers();
}

KT_VoiceCircuit::~KT_VoiceCircuit()
{
    stopWorkers();
    mScheduler.reset();
}

// ---- configuration switches -----------------------------------------------------------------

void KT_VoiceCircuit::setOwnParameterSet(int32_t numOwn, int32_t numSources)
{
    mNumOwnParameters = numOwn;
    configure(0, getNumCircuitParameters() + numOwn, mNumChannels, numSources, numSources);
}

void KT_VoiceCircuit::useReducedParameterSet()
{
    mReducedSet = true;
    setOwnParameterSet(kReducedParameters, kReducedSources);
}

void KT_VoiceCircuit::useConstantSource(bool on)
{
    mConstantSource = on;
    if (on)
        setOwnParameterSet(kSmallParameters, kConstantSetSources);
}

void KT_VoiceCircuit::useThreeModeSet()
{
    mThreeModeSet = true;
    setOwnParameterSet(kSmallParameters, kThreeModeSources);
}

void KT_VoiceCircuit::setContinuousEnvelopeOption(bool on)
{
    mContinuousEnvOption = on;
    if (KT_VoiceParams* p = getParams())
        p->continuousEnv = on ? 1 : 0;
}

uint32_t* KT_VoiceCircuit::getVoiceActivityBits()
{
    return &mActivityBits;
}

void KT_VoiceCircuit::setUseVoiceCountTable(bool on)
{
    mUseVoiceCountTable = on;
}

void KT_VoiceCircuit::setVoiceModeNames(const char (*names)[32], int32_t count)
{
    if (names == nullptr || count < 1) {
        mModeNames = nullptr;
        mNumModeNames = 0;
        return;
    }
    const int32_t kept = std::min(count, kMaxModeNames);
    if (kept < count)
        KT_STD::debugPrint(
            "ALERT! KT_VoiceCircuit: %d mode names, the first %d are used", int(count), int(kept));
    mModeNames = names;
    mNumModeNames = kept;
    for (int32_t i = 0; i < kept; ++i) {
        // The slots may be filled up to the last byte: copy at most 31 characters.
        char text[32] {};
        std::memcpy(text, names[i], 31);
        KT_setValueText(mModeNameList[i], text);
    }
}

void KT_VoiceCircuit::setVoiceSpreadTable(const float* values, int32_t count)
{
    mSpreadTable = values;
    mSpreadCount = values != nullptr ? std::max(count, 0) : 0;
}

// ---- memory -----------------------------------------------------------------------------------

int32_t KT_VoiceCircuit::getVoiceMemorySize()
{
    return KT_CircuitObject::getVoiceMemorySize();
}

int32_t KT_VoiceCircuit::getSharedMemorySize()
{
    // The parameter values follow the run list, aligned for their pointer member; the note
    // slots are reserved behind them.
    return KT_CircuitObject::getSharedMemorySize() + kParamsAlignment
        + int32_t(sizeof(KT_VoiceParams)) + kNoteSlotBytes * mNoteSlots;
}

bool KT_VoiceCircuit::hasConstParameters()
{
    return false;
}

KT_VoiceParams* KT_VoiceCircuit::getParams() const
{
    KT_CircuitBlock* block = getBlock();
    if (block == nullptr || block->runListEnd == nullptr)
        return nullptr;
    const uintptr_t end = reinterpret_cast<uintptr_t>(block->runListEnd);
    const uintptr_t aligned
        = (end + uintptr_t(kParamsAlignment - 1)) & ~uintptr_t(kParamsAlignment - 1);
    return reinterpret_cast<KT_VoiceParams*>(aligned);
}

// ---- set-up and reset ---------------------------------------------------------------------------

void KT_VoiceCircuit::setup(KT_RenderIO* context)
{
    KT_CircuitObject::setup(context);
    for (int32_t v = 0; v < kMaxVoices; ++v) {
        voiceData& d = mVoices[v];
        d.index = v;
        d.playing.store(0, std::memory_order_relaxed);
        d.chunksTillnextEvent = voiceData::kNoEvent;
        d.pitch1 = kRestingPitch;
        d.pitch2 = kRestingPitch;
        d.velocity = 0.f;
        d.fastGateChunks = 0;
        d.gateLevel = 0.f;
        d.gateStep = 0.f;
        d.glideProgress1 = 0.f;
        d.glideProgress2 = 0.f;
        d.glideStart1 = 0.f;
        d.glideStart2 = 0.f;
        d.gate = 0;
        d.pressure = 0.f;
        d.note.key1 = 0;
        d.note.key2 = 0;
        d.note.noteVelocity = 0;
    }
    std::fill(std::begin(mShared.keyPressure), std::end(mShared.keyPressure), 0.f);
    for (KT_VoiceChannelState& channel : mChannels)
        std::fill(std::begin(channel.pressure), std::end(channel.pressure), 0.f);

    static_assert(sizeof(KT_VoiceParams::tuningTable) == kKeys * sizeof(float), "a pitch per key");
    if (KT_VoiceParams* p = getParams()) {
        for (int32_t k = 0; k < kKeys; ++k)
            p->tuningTable[k] = float(k);
        p->firstModRow = mFirstModBuffer;
        p->numVoices = mNumVoices;
        p->voiceMemorySize = subtreeVoiceSize();
        if (mContinuousEnvOption)
            p->continuousEnv = 1;
    }
    mScheduler->setVoiceCount(mNumVoices, 0);
    mScheduler->reset();
    prepareRenderBuffers(context);
}

int32_t KT_VoiceCircuit::subtreeVoiceSize()
{
    KT_AudioObject* child = dynamic_cast<KT_AudioObject*>(mFirstChild);
    if (child == nullptr)
        return 0;
    // The stride the children's voice copies were laid out at (set before this set-up runs).
    if (child->mVoiceStride > 0)
        return child->mVoiceStride;
    return child->sumVoiceMemorySize();
}

void KT_VoiceCircuit::reset()
{
    resetVoices(false);
    // A render after a reset plays the same noise as one after construction.
    seedVoiceNoise();
}

void KT_VoiceCircuit::seedVoiceNoise()
{
    for (int32_t v = 0; v < kMaxVoices; ++v)
        mVoiceNoise[v].sequence = KT_RandomSequence::forVoice(v);
}

void KT_VoiceCircuit::resetVoices(bool keepFades)
{
    bool stateChanged = false;
    if (mAudioMan != nullptr) {
        const int32_t count = mAudioMan->getStateChangeCount();
        stateChanged = count != mLastStateChangeCount || mAudioMan->isStateChangeInProgress();
        mLastStateChangeCount = count;
    }
    mScheduler->reset();
    KT_StepArpState& arp = mShared.arp;
    arp.phase = 0.f;
    arp.step = 0;
    arp.notePosition = 0;
    arp.octave = -1;
    arp.sounding = 0;
    // The scheduler forgot its notes: their note offs never come, so the list empties too.
    arp.heldCount = 0;
    mShared.alternate = 1.f;

    for (int32_t v = 0; v < kMaxVoices; ++v) {
        voiceData& d = mVoices[v];
        if (stateChanged)
            d.needsReset = 1;
        const bool fading
            = keepFades && v < mNumVoices && d.playing.load(std::memory_order_relaxed) != 0;
        if (fading) {
            // The fade the mode set-up started runs out; the voice is free meanwhile.
            d.state = voiceData::fastReleasing;
        } else {
            d.playing.store(0, std::memory_order_relaxed);
            d.state = voiceData::idle;
        }
        d.note.noteVelocity = 0;
        d.index = v;
        d.chunksTillnextEvent = voiceData::kNoEvent;
        d.gate = 0;
        d.age = 0;
        d.legato = 0;
        d.repressCount = 0;
        d.pendingRelease = 0;
        d.pendingReleaseDelay = 0;
    }
    // Every gate is off now (a fading voice's gate went off with its fade).
    std::atomic_ref<uint32_t>(mActivityBits).store(0, std::memory_order_relaxed);

    for (KT_HeldNote& entry : mHeld)
        entry = KT_HeldNote {};
    mHeldWrite = 0;
    // The ring is empty, so no key is down any more (a later note off finds nothing to count).
    std::fill(std::begin(mShared.keyDown), std::end(mShared.keyDown), uint8_t(0));
    updateKeyPressedBits();
    std::fill(std::begin(mMonoVoice), std::end(mMonoVoice), kNoVoice);

    if (KT_VoiceParams* p = getParams()) {
        p->spreadTable = mSpreadTable;
        p->spreadCount = mSpreadCount;
    }
    sendMessage(0, KT_MSG_VoicesReset, 0, nullptr);
    mShared.heldFlag = 0;
}

// ---- messages -----------------------------------------------------------------------------------

void KT_VoiceCircuit::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    KT_CircuitObject::receiveMessage(sender, code, argument, pointer);
    switch (code) {
    case KT_MSG_FirstKeyDown:
        if (sender != this)
            mHeldKeyFlag = 1;
        break;
    case KT_MSG_LastKeyUp:
        if (sender != this)
            mHeldKeyFlag = 0;
        break;
    case KT_MSG_PresetRead:
        presetRead(argument);
        break;
    default:
        break;
    }
}

bool KT_VoiceCircuit::isParameterLocked(int32_t localIndex)
{
    if (mAudioMan == nullptr)
        return false;
    ParameterInfo* info = mAudioMan->getParameterInfo(mParameterOffset + localIndex, false);
    if (info == nullptr)
        return false;
    return (std::atomic_ref<int32_t>(info->flags).load(std::memory_order_relaxed) & KT_PF_Locked)
        != 0;
}

void KT_VoiceCircuit::presetRead(int32_t revision)
{
    const int32_t base = getNumCircuitParameters();
    if (revision >= 1 && revision <= kLastHalfFineTuneRevision) {
        // Older presets stored the fine tune at half its present scale.
        const int32_t fineTune = base + kFineTuneCents;
        if (!isParameterLocked(fineTune))
            writeParameter(fineTune, readParameter(fineTune) * 2.f, true);
    }
    if (revision > 0) {
        const int32_t voicesIndex = base + kVoices;
        const int32_t highest = mUseVoiceCountTable ? 7 : 2;
        int32_t value = std::clamp(int32_t(std::lround(readParameter(voicesIndex))), 0, highest);
        while (value < highest && countForValue(value) < clusterSizeFor(value))
            ++value;
        writeParameter(voicesIndex, float(value), true);
    }
}

// ---- modulation sources, children, callbacks ---------------------------------------------------

void KT_VoiceCircuit::getModSourceName(int32_t index, KT_ModSourceName* record)
{
    if (record == nullptr)
        return;
    char text[64];
    int32_t flags = KT_MODSOURCE_DefaultFlags;
    if (index == kSrcStackVoice && mConstantSource) {
        std::snprintf(text, sizeof(text), "%s", "Constant");
        flags = 0xA0000;
    } else if (index >= 0 && index < kFullSources) {
        std::snprintf(text, sizeof(text), "%s", kSourceNames[index].name);
        flags = kSourceNames[index].flags;
    } else {
        std::snprintf(text, sizeof(text), "%s %d", mName, int(index));
    }
    // The name field keeps at most 23 characters and its terminator.
    std::memset(record->name, 0, sizeof(record->name));
    std::memcpy(record->name, text, std::min(std::strlen(text), sizeof(record->name) - 1));
    record->flags = flags;
    record->width = 1;
}

void KT_VoiceCircuit::addChild(KT_Tree* node)
{
    KT_AudioObject* module = dynamic_cast<KT_AudioObject*>(node);
    if (module != nullptr && module->getNumChannels() > mCircuitChannels) {
        std::printf("CIRCUIT ERROR: AudioObject %s needs more Channels than available!\n",
            module->getName());
        std::fflush(stdout);
        return;
    }
    KT_CircuitObject::addChild(node);
}

KT_ProcessCallback KT_VoiceCircuit::getProcessCallback(KT_RenderIO* context)
{
    return voiceMode() == kArpeggiator ? &arpeggiatorCallback : &voiceCircuitCallback;
}

// ---- state helpers ----------------------------------------------------------------------------

uint32_t KT_VoiceCircuit::stamp()
{
    return mAgeCounter++;
}

void KT_VoiceCircuit::advance(int32_t voice)
{
    if (voice < 0 || voice >= mNumVoices)
        return;
    voiceData& d = mVoices[voice];
    switch (d.state) {
    case voiceData::triggered:
        d.state = voiceData::active;
        d.channel = d.note.channel;
        d.stackIndex = d.note.clusterIndex;
        break;
    case voiceData::active:
        break;
    case voiceData::scheduleRelease:
        d.state = voiceData::releasing;
        break;
    case voiceData::scheduleFastRelease:
        d.state = voiceData::fastReleasing;
        break;
    default:
        // releasing, fastReleasing and idle all end idle.
        d.state = voiceData::idle;
        break;
    }
    d.age = stamp();
}
