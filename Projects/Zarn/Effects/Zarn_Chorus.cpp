// The chorus module: parameter table, memory, delay lines and render selection. The renders
// are in Zarn_ChorusRender.cpp.

#include "Projects/Zarn/Effects/Zarn_Chorus.h"

#include <cstddef>

namespace {

using Block = Zarn_Chorus::Block;

struct ChorusTable : Zarn_Chorus::Table {
    KT_ValueText typeNames[3];

    ChorusTable()
    {
        static const KT_ModuleParameterRow rows[Zarn_Chorus::kNumParameters] = {
            { { "Type", "Type", KT_PARAM_DISCRETE, 0.f, 2.f, 0.f, 0x24 }, 0,
                offsetof(Block, type) },
            { { "Rate", "Rate", KT_PARAM_CONTINUOUS, 0.f, 100.f, 50.f, 0xF }, 0,
                offsetof(Block, rate) },
            { { "Depth", "Depth", KT_PARAM_CONTINUOUS, 0.f, 100.f, 50.f, 0xF }, 0,
                offsetof(Block, depth) },
            { { "Wet", "Wet", KT_PARAM_CONTINUOUS, 0.f, 100.f, 100.f, 0xF }, 0,
                offsetof(Block, wet) },
        };
        build<Block>(rows);
        static const char* const names[3] = { "Classic", "Dramatic", "Ensemble" };
        KT_fillValueTexts(typeNames, names);
        valueList = KT_valueListRef(Zarn_Chorus::kType, typeNames);
    }
};

const ChorusTable& table()
{
    static const ChorusTable t;
    return t;
}

// Built at load, as every module's table is.
const ChorusTable& gBuiltAtLoad = table();

static_assert(Zarn_Chorus::kSharedBytes == 131072, "two lines of 16384 floats");
static_assert(Zarn_LentLines<Zarn_Chorus::kLineSamples, Zarn_Chorus::kLineSamples>::kBytes
        == Zarn_Chorus::kSharedBytes,
    "the lines fill the shared block");

} // namespace

Zarn_Chorus::Zarn_Chorus(KT_Instance* audioMan, const char* name)
    : Zarn_TableEffect(audioMan, name, table())
{
    (void)gBuiltAtLoad;
}

KT_ProcessCallback Zarn_Chorus::getProcessCallback(KT_RenderIO* context)
{
    const auto* block = reinterpret_cast<const Block*>(mSharedMemory);
    const int32_t type = block != nullptr ? block->type : kClassic;
    if (type == kDramatic)
        return &Zarn_Chorus::renderDramatic;
    if (type == kEnsemble)
        return &Zarn_Chorus::renderEnsemble;
    return &Zarn_Chorus::renderClassic;
}

void Zarn_Chorus::reset()
{
    mClearRequest.store(true, std::memory_order_release);
    mLines.create();
}

void Zarn_Chorus::setup(KT_RenderIO* context)
{
    // Laid here, on the engaging thread, so that the first selection of the module in an
    // effect slot does not zero the lines on the audio thread.
    mLines.layOver(getSharedMemoryBlock(kSharedBytes));
}
