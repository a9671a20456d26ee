#include "KantilFrame/Modules/KT_Lfo.h"

#include "KantilFrame/Math/KT_Random.h"
#include "KantilFrame/Modules/KT_LfoRender.h"
#include "KantilFrame/Modules/KT_LfoTables.h"
#include "KantilFrame/Objects/KT_Instance.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

static_assert(sizeof(KT_Lfo::Block) == 84, "the LFO's parameter block is 84 bytes");
static_assert(sizeof(KT_Lfo::VoiceState) == 280, "the LFO's voice state is 280 bytes");
static_assert(offsetof(KT_Lfo::Block, delay) == 36);
static_assert(offsetof(KT_Lfo::Block, linearDelay) == 80);

namespace {

/** Cycles per quarter note of Sync 0 to 23, in list order. */
constexpr double kTempoRates[24] = { 16.0, 8.0, 4.0, 2.0, 1.0, 0.5, 0.25, 16.0 / 3.0, 8.0 / 3.0,
    4.0 / 3.0, 2.0 / 3.0, 1.0 / 3.0, 6.0, 3.0, 1.5, 0.75, 0.375, 0.125, 1.0 / 12.0, 1.0 / 16.0,
    0.05, 1.0 / 24.0, 1.0 / 28.0, 1.0 / 32.0 };

/** A '1' after the first character of the full name picks the LFO1 defaults. */
bool hasOneInName(const char* name)
{
    return name[0] != '\0' && std::strchr(name + 1, '1') != nullptr;
}

} // namespace

KT_Lfo::KT_Lfo(KT_Instance* audioMan, const char* name, bool extended, bool threeOutputs)
    : KT_AudioObject(audioMan, name)
    , mExtended(extended ? 1 : 0)
    , mThreeOutputs(threeOutputs ? 1 : 0)
{
    (void)KT_LfoTables::builtAtLoad();
    const int32_t outputs = threeOutputs ? 3 : 1;
    configure(0x1040020, extended ? 12 : 6, 0, outputs, outputs);
    mTag = 1;
}

void KT_Lfo::setStepMode(int32_t on)
{
    mStepMode = on;
}

void KT_Lfo::setDelayCurve(int32_t curve)
{
    mDelayCurve = curve;
}

void KT_Lfo::setDelayScale(float scale)
{
    mDelayScale = scale;
}

void KT_Lfo::setDelayOffset(float offset)
{
    mDelayOffset = offset;
}

void KT_Lfo::setLinearDelay(float linear)
{
    mLinearDelay = linear;
}

void KT_Lfo::receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (code == KT_MSG_FirstKeyDown) {
        std::atomic_ref<int32_t>(mKeyDown).store(1, std::memory_order_relaxed);
        return;
    }
    if (code == KT_MSG_LastKeyUp)
        return;
    KT_AudioObject::receiveMessage(sender, code, argument, pointer);
}

int32_t KT_Lfo::getVoiceMemorySize()
{
    return int32_t(sizeof(VoiceState));
}

int32_t KT_Lfo::getSharedMemorySize()
{
    return int32_t(sizeof(Block));
}

KT_ProcessCallback KT_Lfo::getProcessCallback(KT_RenderIO* context)
{
    if (mThreeOutputs != 0)
        return &KT_LfoRender::threeOutputCallback;
    return mStepMode != 0 ? &KT_LfoRender::stepCallback : &KT_LfoRender::perCallCallback;
}

KT_Lfo::VoiceState* KT_Lfo::voiceState(int32_t voice) const
{
    return reinterpret_cast<VoiceState*>(voiceBytes(voice));
}

namespace {

void clearVoice(KT_Lfo::VoiceState& state, float previous, float current)
{
    std::memset(&state, 0, sizeof(state));
    state.previousRandom = previous;
    state.currentRandom = current;
}

} // namespace

void KT_Lfo::setup(KT_RenderIO* context)
{
    if (auto* block = static_cast<Block*>(getSharedMemory())) {
        block->modBuffer = mFirstModBuffer;
        block->extended = mExtended;
        block->threeOutputs = mThreeOutputs;
        block->depthModDpt2 = 0.f;
        block->depthModSrc2 = 0;
        block->delayCurve = mDelayCurve;
        block->delayScale = mDelayScale;
        block->delayOffset = mDelayOffset;
        block->linearDelay = std::isfinite(mLinearDelay) ? int32_t(mLinearDelay) : 0;
    }
    mSmoothK = 0.f;
    if (context != nullptr && context->mSampleTime > 0.f && std::isfinite(context->mSampleTime))
        mSmoothK = float(2.0 * std::sin(251.32741928100586 * double(context->mSampleTime)));
    if (VoiceState* state = voiceState(0))
        clearVoice(*state, 0.f, 0.f);
    mPassClaimed.store(0);
    mPassDone.store(0);
}

void KT_Lfo::reset()
{
    const int32_t copies = mVoiceStride > 0 ? mVoiceCount : 1;
    for (int32_t voice = 0; voice < copies; ++voice) {
        VoiceState* state = voiceState(voice);
        if (state == nullptr)
            continue;
        const float previous = mAudioMan != nullptr ? mAudioMan->nextRandom(-1.f, 1.f) : 0.f;
        const float current = mAudioMan != nullptr ? mAudioMan->nextRandom(-1.f, 1.f) : 0.f;
        clearVoice(*state, previous, current);
    }
    mPassClaimed.store(0);
    mPassDone.store(0);
}

namespace {

float drawBipolar()
{
    return 2.f * KT_RandomSequence::drawSharedUnit() - 1.f;
}

void restartPhase(KT_Lfo::VoiceState& state, double phase)
{
    state.phase = phase;
    state.smoothed = 0.f;
    state.velocity = 0.f;
    state.lastTarget = 0.f;
}

} // namespace

int32_t KT_Lfo::voiceEvent(
    int32_t& voice, int32_t& kind, float& value, float& value2, KT_RenderIO* io)
{
    if (kind != 1 && kind != 3)
        return 0;
    VoiceState* state = voiceState(voice);
    const auto* block = static_cast<const Block*>(getSharedMemory());
    if (state == nullptr || block == nullptr)
        return 0;
    if (mExtended != 0 && block->restart >= 0 && block->restart <= 3) {
        switch (block->restart) {
        case kRestartSync:
            state->syncPending = 1;
            break;
        case kRestartGate:
            restartPhase(*state, 0.0);
            state->triggered = 1;
            break;
        case kRestartSingle: {
            std::atomic_ref<int32_t> keyDown(mKeyDown);
            if (keyDown.load(std::memory_order_relaxed) != 0) {
                keyDown.store(0, std::memory_order_relaxed);
                if (VoiceState* shared = voiceState(0)) {
                    restartPhase(*shared, 0.0);
                    shared->triggered = 1;
                    shared->fade = 0.f;
                    shared->subBlocksSinceTrigger = 0;
                }
            }
            break;
        }
        default: {
            double phase = double(KT_RandomSequence::drawSharedUnit());
            restartPhase(*state, phase);
            break;
        }
        }
        state->previousRandom = drawBipolar();
        state->currentRandom = drawBipolar();
        state->lastHalf = 0;
    }
    state->fade = 0.f;
    state->subBlocksSinceTrigger = 0;
    return 0;
}

bool KT_Lfo::wantsSecondPass()
{
    const auto* block = static_cast<const Block*>(getSharedMemory());
    return block != nullptr && block->restart == kRestartSingle && mExtended != 0;
}

void KT_Lfo::getModSourceName(int32_t index, KT_ModSourceName* record)
{
    if (record == nullptr)
        return;
    if (mThreeOutputs != 0) {
        static const char* const kSuffix[3] = { "Tri", "Sqr", "Rnd" };
        const char* suffix = index >= 0 && index < 3 ? kSuffix[index] : "";
        char text[72];
        std::snprintf(text, sizeof(text), "%s %s", getShortName(), suffix);
        // The record keeps at most 23 characters.
        std::memset(record->name, 0, sizeof(record->name));
        std::memcpy(record->name, text, std::min(std::strlen(text), sizeof(record->name) - 1));
        record->width = 1;
    } else {
        KT_AudioObject::getModSourceName(index, record);
    }
    record->flags = (index == 0 && mExtended != 0) ? 0x8a0001 : 0xa0001;
}

ParameterInfo* KT_Lfo::getParameterInfo(int32_t index)
{
    if (index < 0 || index >= mNumParameters || index >= KT_LfoTables::kMaxRecords)
        return nullptr;
    const int32_t variant = (mExtended != 0 && hasOneInName(getName())) ? 1 : 0;
    return &KT_LfoTables::get().sets[mExtended][mThreeOutputs][variant][index];
}

int32_t KT_Lfo::getValueList(int32_t index, KT_ValueText** list)
{
    KT_LfoTables& tables = KT_LfoTables::get();
    KT_ValueText* chosen = nullptr;
    int32_t count = 0;
    switch (index) {
    case kSync:
        chosen = tables.syncNames;
        count = 27;
        break;
    case kRestart:
        if (mExtended == 0 && mThreeOutputs == 0) {
            chosen = tables.basicRestartNames;
            count = 33;
        } else {
            chosen = tables.extendedRestartNames;
            count = 4;
        }
        break;
    case kWaveform:
        if (mThreeOutputs == 0) {
            chosen = tables.waveformNames;
            count = 8;
        }
        break;
    case kPolarity:
        chosen = tables.polarityNames;
        count = 2;
        break;
    default:
        break;
    }
    if (count == 0)
        return 0;
    if (list != nullptr)
        *list = chosen;
    return count;
}

void* KT_Lfo::getParameterPointer(int32_t index)
{
    if (index == kValueMeter)
        return &mLastValue;
    auto* block = static_cast<Block*>(getSharedMemory());
    if (block == nullptr || index < 0 || index >= mNumParameters)
        return nullptr;
    switch (index) {
    case kSync:
        return &block->sync;
    case kRestart:
        return &block->restart;
    case kWaveform:
        return mThreeOutputs != 0 ? static_cast<void*>(&block->symmetry)
                                  : static_cast<void*>(&block->waveform);
    case kPhase:
        return &block->phase;
    case kPolarity:
        return &block->polarity;
    case kDelay:
        return &block->delay;
    case kDepthModSrc1:
        return &block->depthModSrc1;
    case kDepthModDpt1:
        return &block->depthModDpt1;
    case kRate:
        return &block->rate;
    case kFreqModSrc1:
        return &block->freqModSrc1;
    case kFreqModDpt:
        return &block->freqModDpt;
    default:
        return nullptr;
    }
}

double KT_Lfo::syncRate(int32_t sync)
{
    if (sync >= 0 && sync < 24)
        return kTempoRates[sync];
    if (sync == -1)
        return 0.1;
    if (sync == -2)
        return 1.0;
    if (sync == -3)
        return 10.0;
    return 0.0;
}
