#include "KantilFrame/Modules/KT_OutputLimiter.h"

#include "KantilFrame/Math/KT_VF.h"
#include "KantilFrame/Objects/KT_ParameterTableAccess.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

static_assert(sizeof(KT_OutputLimiter::Block) == 8, "Limit and channel count");
static_assert(sizeof(KT_OutputLimiter::VoiceState) == 40, "the limiter's state is 40 bytes");

namespace {

struct LimiterTable {
    ParameterInfo records[KT_OutputLimiter::kNumParameters];
    LimiterTable()
    {
        ParameterInfo("Limit", "Limit", KT_PARAM_CONTINUOUS, 1.f, 100.f, 100.f, "")
            .setFlags(KT_PF_Hidden)
            .assignChecked(records[KT_OutputLimiter::kLimit]);
        ParameterInfo("Clip", "Clip", KT_PARAM_METER, 0.f, 100.f, 0.f, "")
            .assignChecked(records[KT_OutputLimiter::kClip]);
    }
};

LimiterTable& table()
{
    static LimiterTable t;
    return t;
}

// Built at load, as every module's table is.
const LimiterTable& gBuiltAtLoad = table();

/**
 * Clamps 4 x groups samples from in to out. A NaN lane is zeroed first: the SSE minimum and
 * maximum would hand it on as the bound, a full-scale value.
 */
void clampRow(const float* in, float* out, int32_t groups, VF low, VF high)
{
    for (int32_t g = 0; g < groups; ++g) {
        VF x = VF::loadu(in + 4 * g);
        x = x & cmpEq(x, x);
        x = vmin(vmax(x, low), high);
        x.storeu(out + 4 * g);
    }
}

void limiterCallback(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    const int32_t first = *firstSubBlock;
    const int32_t count = *numSubBlocks;
    const auto* block = static_cast<const KT_OutputLimiter::Block*>(frame->myParams);
    if (block == nullptr || block->channels != 2 || io == nullptr || io->mAudioRows == nullptr)
        return;
    if (first < 0 || count < 1 || first + count > 4)
        return;
    float limit = block->limit;
    // A bound below zero would pull every sample to it, and a NaN bound passes NaN through.
    if (!(limit >= 0.f))
        limit = 0.f;
    const VF high(limit);
    const VF low(-limit);
    for (int32_t ch = 0; ch < 2; ++ch) {
        const float* in = io->mAudioRows + 64 * (frame->inputBus + ch) + 16 * first;
        float* out = io->mAudioRows + 64 * (frame->outputBus + ch) + 16 * first;
        clampRow(in, out, 4 * count, low, high);
    }
}

} // namespace

KT_OutputLimiter::KT_OutputLimiter(KT_Instance* audioMan, const char* name, int32_t channels)
    : KT_AudioObject(audioMan, name)
    , mConstructedChannels(channels)
{
    (void)gBuiltAtLoad;
    configure(int32_t(KT_FLAG_TriggerChain) | int32_t(KT_TYPE_AudioModulator), kNumParameters,
        channels, 0, 0);
    mTag = 1;
}

int32_t KT_OutputLimiter::getVoiceMemorySize()
{
    return int32_t(sizeof(VoiceState));
}

int32_t KT_OutputLimiter::getSharedMemorySize()
{
    return int32_t(sizeof(Block));
}

KT_ProcessCallback KT_OutputLimiter::getProcessCallback(KT_RenderIO* context)
{
    return &limiterCallback;
}

KT_OutputLimiter::VoiceState* KT_OutputLimiter::voiceState(int32_t voice) const
{
    if (mVoiceMemory == nullptr)
        return nullptr;
    const size_t stride = mVoiceStride > 0 ? size_t(mVoiceStride) & ~size_t(3) : 0;
    return reinterpret_cast<VoiceState*>(mVoiceMemory + size_t(voice) * stride);
}

void KT_OutputLimiter::setup(KT_RenderIO* context)
{
    if (VoiceState* state = voiceState(0))
        state->ready = 1;
    if (auto* block = static_cast<Block*>(getSharedMemory()))
        block->channels = mConstructedChannels;
}

void KT_OutputLimiter::reset()
{
    // Copies lie a stride apart; without one there is only voice 0.
    const int32_t copies = mVoiceStride > 0 ? mVoiceCount : 1;
    for (int32_t voice = 0; voice < copies; ++voice) {
        if (VoiceState* state = voiceState(voice))
            state->ready = 1;
    }
}

ParameterInfo* KT_OutputLimiter::getParameterInfo(int32_t index)
{
    return KT_tableRecord(table().records, index);
}

void* KT_OutputLimiter::getParameterPointer(int32_t index)
{
    if (index == kLimit) {
        auto* block = static_cast<Block*>(getSharedMemory());
        return block != nullptr ? &block->limit : nullptr;
    }
    if (index == kClip) {
        VoiceState* state = voiceState(0);
        return state != nullptr ? &state->clip : nullptr;
    }
    return nullptr;
}
