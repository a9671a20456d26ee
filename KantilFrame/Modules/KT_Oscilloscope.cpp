#include "KantilFrame/Modules/KT_Oscilloscope.h"

#include "KantilFrame/Modules/KT_OscilloscopeRender.h"
#include "KantilFrame/Objects/KT_ParameterTableAccess.h"

#include <cmath>
#include <cstdio>
#include <cstring>

static_assert(sizeof(KT_Oscilloscope::Block) == 32, "the scope's parameter block is 32 bytes");
static_assert(sizeof(KT_Oscilloscope::VoiceState) == 3120, "the scope's voice state is 3120 bytes");

namespace {

struct ScopeTables {
    ParameterInfo records[KT_Oscilloscope::kNumParameters];
    KT_ValueText modeNames[2];
    KT_ValueText countNames[3];
    ScopeTables()
    {
        using S = KT_Oscilloscope;
        ParameterInfo("Mode", "Mode", KT_PARAM_DISCRETE, 0.f, 1.f, 0.f, "")
            .setFlags(KT_PF_CallbackDependent)
            .assignChecked(records[S::kMode]);
        ParameterInfo("frq", "Frequency", KT_PARAM_CONTINUOUS, -8.f, 8.f, -5.f, "")
            .setFlags(KT_PF_FineStep)
            .assignChecked(records[S::kFrequency]);
        ParameterInfo("scl", "Scale", KT_PARAM_CONTINUOUS, -5.f, 5.f, 1.f, "")
            .setFlags(KT_PF_FineStep)
            .assignChecked(records[S::kScale]);
        ParameterInfo("upd", "Update", KT_PARAM_METER, 0.f, 1.f, 0.f, "")
            .assignChecked(records[S::kUpdate]);
        ParameterInfo("Plot", "Mag-Phase Plot", KT_PARAM_COMPLEX_DATA, 0.f, 1536.f, 1.f, "")
            .setFlags(KT_PF_NoKeyStep)
            .assignChecked(records[S::kPlot]);
        ParameterInfo("Inp", "Input", KT_PARAM_DISCRETE, 0.f, 3.f, 0.f, "")
            .setFlags(KT_PF_CallbackDependent)
            .assignChecked(records[S::kInput]);
        ParameterInfo("cs1", "Crossing1", KT_PARAM_CONTINUOUS, -100.f, 100.f, 0.f, "")
            .setFlags(KT_PF_FineStep)
            .assignChecked(records[S::kCrossing1]);
        ParameterInfo("cs2", "Crossing2", KT_PARAM_CONTINUOUS, -100.f, 100.f, 0.f, "")
            .setFlags(KT_PF_FineStep)
            .assignChecked(records[S::kCrossing2]);
        ParameterInfo("pc", "PitchCrossings", KT_PARAM_DISCRETE, 0.f, 15.f, 0.f, "")
            .assignChecked(records[S::kPitchCrossings]);
        ParameterInfo("Mod", "ModSource", KT_PARAM_DISCRETE, 0.f, 0.f, 0.f, "")
            .setFlags(KT_PF_ModSource)
            .assignChecked(records[S::kModSource]);
        KT_setValueText(modeNames[0], "Continuous");
        KT_setValueText(modeNames[1], "Buffered");
        KT_setValueText(countNames[0], "Three");
        KT_setValueText(countNames[1], "Four");
        KT_setValueText(countNames[2], "Five");
    }
};

ScopeTables& tables()
{
    static ScopeTables t;
    return t;
}

// Built at load, as every module's table is.
const ScopeTables& gBuiltAtLoad = tables();

void clearTrace(uint8_t* trace)
{
    std::memset(trace, KT_Oscilloscope::kZeroByte, size_t(KT_Oscilloscope::kTraceBytes));
}

} // namespace

KT_Oscilloscope::KT_Oscilloscope(KT_Instance* audioMan, const char* name)
    : KT_AudioObject(audioMan, name)
{
    (void)gBuiltAtLoad;
    configure(0x40010, kNumParameters, 2, 0, 0);
    for (auto& slot : mSlots)
        clearTrace(slot);
}

int32_t KT_Oscilloscope::getVoiceMemorySize()
{
    return int32_t(sizeof(VoiceState));
}

int32_t KT_Oscilloscope::getSharedMemorySize()
{
    return int32_t(sizeof(Block));
}

KT_ProcessCallback KT_Oscilloscope::getProcessCallback(KT_RenderIO* context)
{
    return &KT_OscilloscopeRender::scopeCallback;
}

KT_Oscilloscope::VoiceState* KT_Oscilloscope::voiceState(int32_t voice) const
{
    return reinterpret_cast<VoiceState*>(voiceBytes(voice));
}

void KT_Oscilloscope::setup(KT_RenderIO* context)
{
    const int32_t copies = mVoiceStride > 0 ? mVoiceCount : 1;
    for (int32_t voice = 0; voice < copies; ++voice) {
        if (VoiceState* state = voiceState(voice)) {
            std::memset(state, 0, sizeof(*state));
            clearTrace(state->bufferA);
            clearTrace(state->bufferB);
            state->clearRequest = 1;
        }
    }
    // No render and no editor read runs while the instance is set up.
    for (auto& slot : mSlots)
        clearTrace(slot);
    mBackSlot = 0;
    mFrontSlot = 1;
    mLatest.store(2, std::memory_order_release);
    std::atomic_ref<float>(mNewData).store(0.f, std::memory_order_relaxed);
}

void KT_Oscilloscope::reset()
{
    const int32_t copies = mVoiceStride > 0 ? mVoiceCount : 1;
    for (int32_t voice = 0; voice < copies; ++voice) {
        if (VoiceState* state = voiceState(voice))
            state->clearRequest = 1;
    }
}

int32_t KT_Oscilloscope::voiceEvent(
    int32_t& voice, int32_t& kind, float& value, float& value2, KT_RenderIO* io)
{
    if (kind == 1) {
        if (VoiceState* state = voiceState(voice))
            state->clearRequest = 1;
    }
    return 0;
}

void KT_Oscilloscope::parameterChanged(int32_t& index, float& value, float& extra)
{
    if (index != kMode)
        return;
    if (auto* block = static_cast<Block*>(getSharedMemory()))
        block->mode = std::isfinite(value) ? int32_t(std::lround(value)) : 0;
}

void KT_Oscilloscope::publishTrace(const uint8_t* trace)
{
    std::memcpy(mSlots[mBackSlot], trace, size_t(kTraceBytes));
    const uint32_t previous
        = mLatest.exchange(uint32_t(mBackSlot) | kFreshBit, std::memory_order_acq_rel);
    mBackSlot = int32_t(previous & 3u);
}

void KT_Oscilloscope::flagNewData()
{
    std::atomic_ref<float>(mNewData).store(1.f, std::memory_order_relaxed);
}

float KT_Oscilloscope::getNewData() const
{
    return std::atomic_ref<float>(const_cast<float&>(mNewData)).load(std::memory_order_relaxed);
}

bool KT_Oscilloscope::acquireLatest()
{
    if ((mLatest.load(std::memory_order_relaxed) & kFreshBit) == 0)
        return false;
    const uint32_t previous = mLatest.exchange(uint32_t(mFrontSlot), std::memory_order_acq_rel);
    mFrontSlot = int32_t(previous & 3u);
    return true;
}

bool KT_Oscilloscope::readTrace(uint8_t* out)
{
    std::atomic_ref<float>(mNewData).store(0.f, std::memory_order_relaxed);
    const bool fresh = acquireLatest();
    if (out != nullptr)
        std::memcpy(out, mSlots[mFrontSlot], size_t(kTraceBytes));
    return fresh;
}

void* KT_Oscilloscope::getParameterData(int32_t index)
{
    if (index != kPlot) {
        std::fputs("KT_Oscilloscope::getParameterData ( int id ) wrong id!!!|n", stdout);
        return nullptr;
    }
    std::atomic_ref<float>(mNewData).store(0.f, std::memory_order_relaxed);
    acquireLatest();
    return mSlots[mFrontSlot];
}

ParameterInfo* KT_Oscilloscope::getParameterInfo(int32_t index)
{
    return KT_tableRecord(tables().records, index);
}

int32_t KT_Oscilloscope::getValueList(int32_t index, KT_ValueText** list)
{
    return KT_tableValueList(index, kMode, tables().modeNames, list);
}

const KT_ValueText* KT_Oscilloscope::getCountNames()
{
    return tables().countNames;
}

void* KT_Oscilloscope::getParameterPointer(int32_t index)
{
    if (index == kUpdate)
        return &mNewData;
    auto* block = static_cast<Block*>(getSharedMemory());
    if (block == nullptr)
        return nullptr;
    switch (index) {
    case kMode:
        return &block->mode;
    case kFrequency:
        return &block->frequency;
    case kScale:
        return &block->scale;
    case kInput:
        return &block->input;
    case kCrossing1:
        return &block->crossing1;
    case kCrossing2:
        return &block->crossing2;
    case kPitchCrossings:
        return &block->pitchCrossings;
    case kModSource:
        return &block->modSource;
    default:
        return nullptr;
    }
}
