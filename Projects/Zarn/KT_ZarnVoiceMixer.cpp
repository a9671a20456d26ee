#include "Projects/Zarn/KT_ZarnVoiceMixer.h"

#include "KantilFrame/Objects/KT_ParameterTableAccess.h"
#include "Projects/Zarn/Shared/KT_ZarnVoiceMixerParams.h"

#include <cmath>

namespace {

struct Tables {
    ParameterInfo records[KT_ZarnVoiceMixer::kNumParameters];
    KT_ValueText modes[3];

    Tables()
    {
        auto record = [](const char* s, const char* l, int32_t type, float min, float max,
                          float def, int32_t flags) {
            return ParameterInfo(s, l, type, min, max, def, "").setFlags(flags);
        };
        constexpr int32_t D = KT_PARAM_DISCRETE;
        constexpr int32_t C = KT_PARAM_CONTINUOUS;
        using M = KT_ZarnVoiceMixer;
        record("Pan", "Pan", C, -100.f, 100.f, 0.f,
            KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable | KT_PF_Assignable)
            .assignChecked(records[M::kPan]);
        record("Vol", "Volume", C, 0.f, 100.f, 50.f,
            KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable | KT_PF_Assignable)
            .assignChecked(records[M::kVol]);
        record(
            "Gate", "Gate", D, 0.f, 0.f, 0.f, KT_PF_ModSource | KT_PF_Hidden | KT_PF_sourceGroup(1))
            .assignChecked(records[M::kGate]);
        record("VCA", "VCA", D, 0.f, 0.f, 0.f,
            KT_PF_ModSource | KT_PF_DefaultSourceA | KT_PF_ReducedSources)
            .assignChecked(records[M::kVCA]);
        record("ModSrc", "Modulation", D, 0.f, 0.f, 0.f, KT_PF_ModSource)
            .assignChecked(records[M::kModSrc]);
        record("ModDpt", "ModDepth", C, -100.f, 100.f, 0.f,
            KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable | KT_PF_Assignable)
            .assignChecked(records[M::kModDpt]);
        record("PanSrc", "PanModulation", D, 1.f, 0.f, 0.f, KT_PF_ModSource)
            .assignChecked(records[M::kPanSrc]);
        record("PanDpt", "PanModDepth", C, -100.f, 100.f, 0.f,
            KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable | KT_PF_Assignable)
            .assignChecked(records[M::kPanDpt]);
        record("Mode", "Mode", D, 0.f, 2.f, 0.f, 0).assignChecked(records[M::kMode]);
        record("Offset", "Offset", C, -1.f, 1.f, -0.12f,
            KT_PF_FineStep | KT_PF_Automatable | KT_PF_Assignable)
            .assignChecked(records[M::kOffset]);
        static const char* const kModes[3] = { "lin", "simple", "complex" };
        KT_fillValueList(modes, kModes, 3);
    }
};

// Built at load; read-only afterwards.
const Tables gTables;

} // namespace

KT_ZarnVoiceMixer::KT_ZarnVoiceMixer(
    KT_Instance* audioMan, const char* name, int32_t channels, int32_t channelMode)
    : KT_AudioObject(audioMan, name)
    , mChannelMode(channelMode)
{
    configure(0x40100, kNumParameters, channels, 0, 0);
}

int32_t KT_ZarnVoiceMixer::getVoiceMemorySize()
{
    return int32_t(sizeof(VoiceRecord));
}

int32_t KT_ZarnVoiceMixer::getSharedMemorySize()
{
    return int32_t(sizeof(KT_ZarnVoiceMixerParams));
}

ParameterInfo* KT_ZarnVoiceMixer::getParameterInfo(int32_t index)
{
    return KT_tableRecord(gTables.records, index);
}

int32_t KT_ZarnVoiceMixer::getValueList(int32_t index, KT_ValueText** list)
{
    return KT_tableValueList(index, kMode, gTables.modes, list);
}

void* KT_ZarnVoiceMixer::getParameterPointer(int32_t index)
{
    KT_ZarnVoiceMixerParams* p = params();
    if (p == nullptr)
        return nullptr;
    switch (index) {
    case kPan:
        return &p->pan;
    case kVol:
        return &p->vol;
    case kGate:
        return &p->gate;
    case kVCA:
        return &p->vca;
    case kModSrc:
        return &p->modSrc;
    case kModDpt:
        return &p->modDpt;
    case kPanSrc:
        return &p->panSrc;
    case kPanDpt:
        return &p->panDpt;
    case kMode:
        return &p->mode;
    case kOffset:
        return &p->offset;
    default:
        return nullptr;
    }
}

void KT_ZarnVoiceMixer::parameterChanged(int32_t& index, float& value, float& extra)
{
    if (index != kGate && index != kVCA && index != kModSrc)
        return;
    // A value that is not a number, or beyond what an int32 holds, selects no source rather
    // than an undefined conversion.
    constexpr float kSourceLimit = 2.0e9f;
    const float rounded = std::floor(value + 0.5f);
    const int32_t source
        = std::isfinite(rounded) && std::fabs(rounded) < kSourceLimit ? int32_t(rounded) : 0;
    if (auto* slot = static_cast<int32_t*>(getParameterPointer(index)))
        *slot = source;
}

KT_ZarnVoiceMixer::VoiceRecord* KT_ZarnVoiceMixer::voiceRecord(int32_t voice) const
{
    const int32_t copies = mVoiceStride > 0 ? mVoiceCount : 1;
    if (voice < 0 || voice >= copies)
        return nullptr;
    return reinterpret_cast<VoiceRecord*>(
        mVoiceStride > 0 ? voiceBytes(voice) : (voice == 0 ? mVoiceMemory : nullptr));
}

int32_t KT_ZarnVoiceMixer::voiceEvent(
    int32_t& voice, int32_t& kind, float& value, float& value2, KT_RenderIO* io)
{
    VoiceRecord* record = voiceRecord(voice);
    if (record == nullptr)
        return 0;
    if (kind == kEventGateOnRestart) {
        record->restart = 1;
        record->fadeCounter = 0;
    } else if (kind == kEventFastGateOff) {
        record->fadeCounter = kFadeCount;
        record->fadeGain = kFadeGain;
    }
    return 0;
}

void KT_ZarnVoiceMixer::reset()
{
    const int32_t copies = mVoiceStride > 0 ? mVoiceCount : 1;
    for (int32_t v = 0; v < copies; ++v) {
        if (VoiceRecord* record = voiceRecord(v)) {
            record->restart = 1;
            record->fadeCounter = 0;
        }
    }
}

void KT_ZarnVoiceMixer::setup(KT_RenderIO* context)
{
    if (VoiceRecord* record = voiceRecord(0))
        record->restart = 1;
    if (KT_ZarnVoiceMixerParams* p = params()) {
        p->channelMode = mChannelMode;
        p->numChannels = mNumChannels;
        p->reserved = 0;
    }
}
