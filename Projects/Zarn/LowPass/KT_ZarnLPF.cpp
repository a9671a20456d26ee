// The low-pass module: parameters, voice marks, reset, tuning ownership and render selection.

#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Base/KT_Relaxed.h"
#include "KantilFrame/Objects/KT_Instance.h"
#include "KantilFrame/Objects/KT_ParameterTableAccess.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFParameterTable.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFSelection.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

constexpr int32_t kObjectFlags = 0x10;
constexpr int32_t kNumChannels = 2;
constexpr int32_t kVoiceEventNoteStart = 1;
constexpr int32_t kRowLength = 64;

enum : int32_t {
    kIndexResSrc = 26,
    kIndexResDpt = 27,
    kIndexFfmSrc = 28,
    kIndexFfmDpt = 29,
    kIndexFbSrc = 30,
    kIndexFbDpt = 31,
};

// The process-wide count of low-pass modules; construction and destruction on several threads
// at once stay consistent.
std::mutex& countMutex()
{
    static std::mutex mutex;
    return mutex;
}
int32_t gInstanceCount = 0;

/** 1 when both values are non-zero (a NaN counts as non-zero), else 0. */
float bothSet(float a, float b)
{
    return (a != 0.f && b != 0.f) ? 1.f : 0.f;
}

} // namespace

KT_ZarnLPF::KT_ZarnLPF(KT_Instance* audioMan, const char* name, bool inVoiceCircuit,
    KT_AudioObject* voiceMixer, KT_AudioObject* globals)
    : KT_AudioObject(audioMan, name)
{
    configure(kObjectFlags | (inVoiceCircuit ? KT_FLAG_TriggerChain : 0), kNumParameters,
        kNumChannels, 0, 0);
    {
        std::lock_guard<std::mutex> guard(countMutex());
        if (gInstanceCount == 0)
            allocateFilterTuningTables();
        ++gInstanceCount;
    }
    mGlobals = globals;
    mVoiceMixer = voiceMixer;
    mChannelMode = 0;
    tuningRebuildPending.store(false);
}

KT_ZarnLPF::~KT_ZarnLPF()
{
    mTuning.release();
    std::lock_guard<std::mutex> guard(countMutex());
    if (gInstanceCount > 0 && --gInstanceCount == 0)
        freeFilterTuningTables();
}

int32_t KT_ZarnLPF::getInstanceCount()
{
    std::lock_guard<std::mutex> guard(countMutex());
    return gInstanceCount;
}

int32_t KT_ZarnLPF::getVoiceMemorySize()
{
    return static_cast<int32_t>(sizeof(KT_ZarnLPFVoice));
}

int32_t KT_ZarnLPF::getSharedMemorySize()
{
    return static_cast<int32_t>(sizeof(KT_ZarnLPFParams));
}

ParameterInfo* KT_ZarnLPF::getParameterInfo(int32_t index)
{
    return KT_tableRecord(KT_ZarnLPFParameterTable::get().records, index);
}

int32_t KT_ZarnLPF::getValueList(int32_t index, KT_ValueText** list)
{
    return KT_tableValueList(KT_ZarnLPFParameterTable::get(), index, list);
}

void* KT_ZarnLPF::getParameterPointer(int32_t index)
{
    return KT_tableField<kNumParameters>(params(), &KT_ZarnLPFParameterTable::fieldOffset, index);
}

void KT_ZarnLPF::parameterChanged(int32_t& index, float& value, float& /*extra*/)
{
    KT_ZarnLPFParams* block = params();
    if (block == nullptr)
        return;
    // The changed member counts with its new value, its partner with the stored one. The sums
    // are parameters' storage that a save or the editor reads beside the render: stored
    // atomically.
    switch (index) {
    case kIndexResSrc:
        KT_Relaxed::store(block->RsMod, bothSet(value, block->ResDpt));
        break;
    case kIndexResDpt:
        KT_Relaxed::store(block->RsMod, bothSet(static_cast<float>(block->ResSrc), value));
        break;
    case kIndexFfmSrc:
        KT_Relaxed::store(block->FMMod, bothSet(value, block->FfmDpt));
        break;
    case kIndexFfmDpt:
        KT_Relaxed::store(block->FMMod, bothSet(static_cast<float>(block->FfmSrc), value));
        break;
    case kIndexFbSrc:
        KT_Relaxed::store(block->FbMod, bothSet(value, block->FbDpt));
        break;
    case kIndexFbDpt:
        KT_Relaxed::store(block->FbMod, bothSet(static_cast<float>(block->FbSrc), value));
        break;
    default:
        break;
    }
}

int32_t KT_ZarnLPF::voiceEvent(
    int32_t& voiceIndex, int32_t& kind, float& /*value*/, float& /*value2*/, KT_RenderIO* /*io*/)
{
    if (kind == kVoiceEventNoteStart) {
        if (KT_ZarnLPFVoice* state = voice(voiceIndex)) {
            state->mVcaFlagReset = 1;
            state->mNoteStarted = 1;
        }
    }
    return 0;
}

KT_ProcessCallback KT_ZarnLPF::getProcessCallback(KT_RenderIO* /*context*/)
{
    reset();
    KT_ZarnLPFParams* block = params();
    const int32_t model = block != nullptr ? block->Model : 0;
    // Asked again on the audio thread when a program change switches the model.
    KT_RTLog::post("GETING CALLBACK FOR FILTER %d", model);
    if (block == nullptr)
        return &KT_ZarnLPF::processSilence;
    const KT_ZarnLPFRenderKey key = KT_ZarnLPFSelection::select(*block);
    // A quality outside 0..3 leaves model "Fenwie" without a member: the circuit still needs a
    // callback, so it gets the selection's last fallback.
    const KT_ZarnLPFRenderKey chosen
        = key.family == KT_ZarnLPFFamily::None ? KT_ZarnLPFSelection::fallback() : key;
    return KT_ZarnLPFRenderTable::callbackFor(chosen);
}

void KT_ZarnLPF::reset()
{
    KT_ZarnLPFParams* block = params();
    if (block != nullptr) {
        if (mVoiceMixer != nullptr)
            block->voiceMixerParams
                = static_cast<KT_ZarnVoiceMixerParams*>(mVoiceMixer->getSharedMemory());
        if (mGlobals != nullptr)
            block->settings = static_cast<KT_ZarnGlobalSettings*>(mGlobals->getSharedMemory());
        block->tuning = &mTuning;
        block->tuningRebuildPending = &tuningRebuildPending;
    }
    tuningRebuildPending.store(true, std::memory_order_release);
    for (int32_t v = 0; v < mVoiceCount; ++v) {
        if (KT_ZarnLPFVoice* state = voice(v)) {
            state->mNeedsClear = 1;
            state->mVcaFlagReset = 1;
        }
    }
    if (mAudioMan != nullptr) {
        if (const KT_RenderIO* io = mAudioMan->getIORecord())
            prepareTuning(*io);
    }
}

void KT_ZarnLPF::setup(KT_RenderIO* context)
{
    if (KT_ZarnLPFParams* block = params())
        block->channelMode = mChannelMode;
    for (int32_t v = 0; v < mVoiceCount; ++v) {
        if (KT_ZarnLPFVoice* state = voice(v))
            state->mNeedsClear = 1;
    }
    if (context != nullptr)
        prepareTuning(*context);
}

void KT_ZarnLPF::setChannelMode(int32_t mode)
{
    mChannelMode = mode;
}

void KT_ZarnLPF::prepareTuning(const KT_RenderIO& io)
{
    // Only a new rate builds (or shares) tables; an unchanged rate costs three loads and no lock.
    const float rate = io.mSampleRate;
    if (mTuning.builtRate(1) == rate && mTuning.builtRate(2) == rate
        && mTuning.builtRate(4) == rate)
        return;
    prepareFilterTunings(mTuning, io);
}

KT_ZarnLPFParams* KT_ZarnLPF::params()
{
    return static_cast<KT_ZarnLPFParams*>(getSharedMemory());
}

KT_ZarnLPFVoice* KT_ZarnLPF::voice(int32_t v)
{
    return reinterpret_cast<KT_ZarnLPFVoice*>(voiceBytes(v));
}

void KT_ZarnLPF::processSilence(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    if (firstSubBlock == nullptr || numSubBlocks == nullptr || frame == nullptr || io == nullptr
        || io->mAudioRows == nullptr)
        return;
    const int32_t first = std::clamp(*firstSubBlock, 0, 4);
    const int32_t count = std::clamp(*numSubBlocks, 0, 4 - first);
    const int32_t bus = frame->outputBus;
    for (int32_t row = bus; row < bus + 2 && row < io->mNumBuses; ++row)
        std::memset(
            io->mAudioRows + kRowLength * row + 16 * first, 0, sizeof(float) * size_t(16 * count));
}

KT_ProcessCallback selectFenwieRender(int32_t quality, bool tuned, bool bandpass)
{
    return KT_ZarnLPFRenderTable::callbackFor(
        KT_ZarnLPFSelection::selectFenwie(quality, tuned, bandpass));
}
