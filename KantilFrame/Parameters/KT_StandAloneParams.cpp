#include "KantilFrame/Parameters/KT_StandAloneParams.h"

#include "KantilFrame/Objects/KT_ParameterTableAccess.h"

#include <cstring>

static_assert(sizeof(KT_StandAloneParams::Block) == 2052, "index word and 2048-byte list");

namespace {

struct StandAloneTable {
    ParameterInfo records[2];
    StandAloneTable()
    {
        ParameterInfo("IF", "Audio Interface", KT_PARAM_DISCRETE, 0.f, 100.f, 0.f, "")
            .setFlags(KT_PF_Notify | KT_PF_Hidden)
            .assignChecked(records[0]);
        ParameterInfo("IFList", "Interface List", KT_PARAM_COMPLEX_TEXT, 0.f,
            float(KT_StandAloneParams::kListBytes), 1.f, "")
            .setFlags(KT_PF_Notify | KT_PF_Hidden)
            .assignChecked(records[1]);
    }
};

StandAloneTable& table()
{
    static StandAloneTable t;
    return t;
}

// Built at load, as every module's table is.
const StandAloneTable& gBuiltAtLoad = table();

} // namespace

KT_StandAloneParams::KT_StandAloneParams(KT_Instance* audioMan, const char* name)
    : KT_AudioObject(audioMan, name)
{
    configure(KT_TYPE_AudioModulator, 2, 2, 0, 0);
}

ParameterInfo* KT_StandAloneParams::getParameterInfo(int32_t index)
{
    return KT_tableRecord(table().records, index);
}

void* KT_StandAloneParams::getParameterPointer(int32_t index)
{
    auto* block = reinterpret_cast<Block*>(getSharedMemory());
    if (!block)
        return nullptr;
    if (index == 0)
        return &block->interfaceIndex;
    if (index == 1)
        return block->interfaceList;
    return nullptr;
}

void* KT_StandAloneParams::getParameterData(int32_t index)
{
    // Thread-local so two editors asking at once do not share the text.
    thread_local char text[64];
    if (index != 1)
        return nullptr;
    std::strcpy(text, "comma separated,list");
    return text;
}

void KT_StandAloneParams::setup(KT_RenderIO* context)
{
    for (int32_t v = 0; v < mVoiceCount; ++v) {
        uint8_t* voice = mVoiceMemory ? mVoiceMemory + size_t(v) * size_t(mVoiceStride) : nullptr;
        if (voice)
            std::memset(voice, 0, 4);
    }
}
