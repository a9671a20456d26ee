// The high-pass module: parameters, voice requests, render selection, reset and set-up.

#include "Projects/Zarn/HighPass/KT_ZarnHPF.h"

#include "KantilFrame/Objects/KT_ParameterTableAccess.h"
#include "Projects/Zarn/HighPass/KT_ZarnHPFParameterTable.h"
#include "Projects/Zarn/HighPass/KT_ZarnHPFSelection.h"
#include "Projects/Zarn/Shared/KT_ZarnGlobalSettings.h"

namespace {

constexpr int32_t kHPFFlags = 0x10;
constexpr int32_t kVoiceEventGateOn = 1;

} // namespace

KT_ZarnHPF::KT_ZarnHPF(
    KT_Instance* audioMan, const char* name, bool inVoiceCircuit, KT_AudioObject* globals)
    : KT_AudioObject(audioMan, name)
{
    configure(
        kHPFFlags | (inVoiceCircuit ? int32_t(KT_FLAG_TriggerChain) : 0), kNumParameters, 2, 0, 0);
    mGlobals = globals;
    mChannelMode = 0;
}

KT_ZarnHPF::~KT_ZarnHPF() = default;

int32_t KT_ZarnHPF::getVoiceMemorySize()
{
    return int32_t(sizeof(KT_ZarnHPFVoice));
}

int32_t KT_ZarnHPF::getSharedMemorySize()
{
    return int32_t(sizeof(KT_ZarnHPFParams));
}

ParameterInfo* KT_ZarnHPF::getParameterInfo(int32_t index)
{
    return KT_tableRecord(KT_ZarnHPFParameterTable::get().records, index);
}

int32_t KT_ZarnHPF::getValueList(int32_t index, KT_ValueText** list)
{
    return KT_tableValueList(index, 0, KT_ZarnHPFParameterTable::get().modelNames, list);
}

void* KT_ZarnHPF::getParameterPointer(int32_t index)
{
    // The two undeclared selector words follow the records.
    return KT_tableField<KT_ZarnHPFParameterTable::kNumFields>(
        params(), &KT_ZarnHPFParameterTable::fieldOffset, index);
}

int32_t KT_ZarnHPF::voiceEvent(
    int32_t& voiceIndex, int32_t& kind, float& /*value*/, float& /*value2*/, KT_RenderIO* /*io*/)
{
    if (kind == kVoiceEventGateOn) {
        for (int32_t i = 0; i < instancesPerVoice(); ++i) {
            if (KT_ZarnHPFVoice* state = voice(voiceIndex, i))
                state->noteStarted = 1;
        }
    }
    return 0;
}

KT_ProcessCallback KT_ZarnHPF::getProcessCallback(KT_RenderIO* /*context*/)
{
    markAllVoices();
    KT_ZarnHPFParams* block = params();
    if (block == nullptr || block->settings == nullptr)
        return &KT_ZarnHPF::processNothing;
    block->settings->hpfFeedback = block->Model == KT_HPF_Feedback ? 1 : 0;
    return KT_ZarnHPFSelection::select(block->Model, block->Rev, block->settings->quality);
}

void KT_ZarnHPF::reset()
{
    KT_ZarnHPFParams* block = params();
    if (block != nullptr && mGlobals != nullptr)
        block->settings = static_cast<KT_ZarnGlobalSettings*>(mGlobals->getSharedMemory());
    markAllVoices();
}

void KT_ZarnHPF::setup(KT_RenderIO* /*context*/)
{
    if (KT_ZarnHPFParams* block = params())
        block->channelMode = mChannelMode;
    markAllVoices();
}

void KT_ZarnHPF::setChannelMode(int32_t mode)
{
    mChannelMode = mode;
}

KT_ZarnHPFParams* KT_ZarnHPF::params()
{
    return static_cast<KT_ZarnHPFParams*>(getSharedMemory());
}

KT_ZarnHPFVoice* KT_ZarnHPF::voice(int32_t v, int32_t instance)
{
    if (instance < 0 || instance >= instancesPerVoice())
        return nullptr;
    uint8_t* first = voiceBytes(v);
    if (first == nullptr)
        return nullptr;
    // Channel instances of one voice lie side by side, each a rounded voice block.
    const size_t instanceBytes = (sizeof(KT_ZarnHPFVoice) + 15) & ~size_t(15);
    return reinterpret_cast<KT_ZarnHPFVoice*>(first + size_t(instance) * instanceBytes);
}

int32_t KT_ZarnHPF::instancesPerVoice() const
{
    return mChannelInstances > 1 ? mChannelInstances : 1;
}

void KT_ZarnHPF::markAllVoices()
{
    for (int32_t v = 0; v < mVoiceCount; ++v) {
        for (int32_t i = 0; i < instancesPerVoice(); ++i) {
            if (KT_ZarnHPFVoice* state = voice(v, i))
                state->needsClear = 1;
        }
    }
}

void KT_ZarnHPF::processNothing(int32_t* /*firstSubBlock*/, int32_t* /*numSubBlocks*/,
    KT_ProcessFrame* /*frame*/, KT_RenderIO* /*io*/)
{
}
