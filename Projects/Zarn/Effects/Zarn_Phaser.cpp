// The phaser module: parameter table, memory, delay lines, reset and render selection. The
// renders are in Zarn_PhaserRender.cpp.

#include "Projects/Zarn/Effects/Zarn_Phaser.h"

#include <cstddef>
#include <cstring>

namespace {

using Block = Zarn_Phaser::Block;

struct PhaserTable : Zarn_Phaser::Table {
    KT_ValueText typeNames[2];

    PhaserTable()
    {
        static const KT_ModuleParameterRow rows[Zarn_Phaser::kNumParameters] = {
            { { "Type", "Type", KT_PARAM_DISCRETE, 0.f, 1.f, 0.f, 0x24 }, 0,
                offsetof(Block, type) },
            { { "Rate", "Rate", KT_PARAM_CONTINUOUS, 0.f, 100.f, 50.f, 0xF }, 0,
                offsetof(Block, rate) },
            { { "FB", "Feedback", KT_PARAM_CONTINUOUS, 0.f, 100.f, 0.f, 0xF }, 0,
                offsetof(Block, feedback) },
            { { "Stereo", "Stereo", KT_PARAM_CONTINUOUS, -50.f, 50.f, 0.f, 0xF }, 0,
                offsetof(Block, stereo) },
            { { "Sync", "Sync", KT_PARAM_DISCRETE, 0.f, 1.f, 0.f, 0x4 }, 0, offsetof(Block, sync) },
            { { "Phase", "Phase", KT_PARAM_CONTINUOUS, 0.f, 100.f, 0.f, 0xF }, 0,
                offsetof(Block, phase) },
            { { "Wet", "Wet", KT_PARAM_CONTINUOUS, 0.f, 100.f, 100.f, 0xF }, 0,
                offsetof(Block, wet) },
            { { "Depth", "Depth", KT_PARAM_CONTINUOUS, 0.f, 100.f, 100.f, 0xF }, 3620,
                offsetof(Block, depth) },
            { { "Center", "Center", KT_PARAM_CONTINUOUS, 0.f, 100.f, 50.f, 0xF }, 3620,
                offsetof(Block, center) },
        };
        build<Block>(rows);
        static const char* const names[2] = { "Stoned", "Flanged" };
        KT_fillValueTexts(typeNames, names);
        valueList = KT_valueListRef(Zarn_Phaser::kType, typeNames);
    }
};

const PhaserTable& table()
{
    static const PhaserTable t;
    return t;
}

// Built at load, as every module's table is.
const PhaserTable& gBuiltAtLoad = table();

static_assert(Zarn_LentLines<Zarn_Phaser::kLineSamples, Zarn_Phaser::kLineSamples>::kBytes
        == Zarn_Phaser::kSharedBytes,
    "the lines fill the shared block");

} // namespace

Zarn_Phaser::Zarn_Phaser(KT_Instance* audioMan, const char* name)
    : Zarn_TableEffect(audioMan, name, table())
{
    (void)gBuiltAtLoad;
}

KT_ProcessCallback Zarn_Phaser::getProcessCallback(KT_RenderIO* context)
{
    const auto* block = reinterpret_cast<const Block*>(mSharedMemory);
    if (block != nullptr && block->type == kFlanged)
        return &Zarn_Phaser::renderFlanged;
    return &Zarn_Phaser::renderStoned;
}

void Zarn_Phaser::reset()
{
    mClearRequest.store(true, std::memory_order_release);
    mState.lfoPhase = 0.f;
    std::memset(mState.stages, 0, sizeof(mState.stages));
    mState.feedback[0] = mState.feedback[1] = 0.f;
    mState.hpInput[0] = mState.hpInput[1] = 0.f;
    mState.hpOutput[0] = mState.hpOutput[1] = 0.f;
    mState.silentCalls = 0;
    mLines.create();
}

void Zarn_Phaser::setup(KT_RenderIO* context)
{
    // Laid here, on the engaging thread, so that the first selection of the module in an
    // effect slot does not zero the lines on the audio thread.
    mLines.layOver(getSharedMemoryBlock(kSharedBytes));
}
