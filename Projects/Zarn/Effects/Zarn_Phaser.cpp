// The phaser module: parameter table, memory, delay lines, reset and render selection. The
// renders are in Zarn_PhaserRender.cpp.

#include "Projects/Zarn/Effects/Zarn_Phaser.h"

#include "KantilFrame/Objects/KT_ParameterTableAccess.h"
#include "KantilFrame/Objects/KT_TableBuilder.h"

#include <cstddef>
#include <cstring>

namespace {

struct PhaserTable {
    ParameterInfo records[Zarn_Phaser::kNumParameters];
    KT_ValueText typeNames[2];

    PhaserTable()
    {
        static const KT_ModuleParameterRow rows[Zarn_Phaser::kNumParameters] = {
            { { "Type", "Type", KT_PARAM_DISCRETE, 0.f, 1.f, 0.f, 0x24 }, 0,
                offsetof(Zarn_Phaser::Block, type) },
            { { "Rate", "Rate", KT_PARAM_CONTINUOUS, 0.f, 100.f, 50.f, 0xF }, 0,
                offsetof(Zarn_Phaser::Block, rate) },
            { { "FB", "Feedback", KT_PARAM_CONTINUOUS, 0.f, 100.f, 0.f, 0xF }, 0,
                offsetof(Zarn_Phaser::Block, feedback) },
            { { "Stereo", "Stereo", KT_PARAM_CONTINUOUS, -50.f, 50.f, 0.f, 0xF }, 0,
                offsetof(Zarn_Phaser::Block, stereo) },
            { { "Sync", "Sync", KT_PARAM_DISCRETE, 0.f, 1.f, 0.f, 0x4 }, 0,
                offsetof(Zarn_Phaser::Block, sync) },
            { { "Phase", "Phase", KT_PARAM_CONTINUOUS, 0.f, 100.f, 0.f, 0xF }, 0,
                offsetof(Zarn_Phaser::Block, phase) },
            { { "Wet", "Wet", KT_PARAM_CONTINUOUS, 0.f, 100.f, 100.f, 0xF }, 0,
                offsetof(Zarn_Phaser::Block, wet) },
            { { "Depth", "Depth", KT_PARAM_CONTINUOUS, 0.f, 100.f, 100.f, 0xF }, 3620,
                offsetof(Zarn_Phaser::Block, depth) },
            { { "Center", "Center", KT_PARAM_CONTINUOUS, 0.f, 100.f, 50.f, 0xF }, 3620,
                offsetof(Zarn_Phaser::Block, center) },
        };
        KT_buildParameterTable(records, rows);
        for (int32_t i = 0; i < Zarn_Phaser::kNumParameters; ++i)
            offsets[i] = rows[i].offset;
        static const char* const names[2] = { "Stoned", "Flanged" };
        KT_fillValueTexts(typeNames, names);
    }

    size_t offsets[Zarn_Phaser::kNumParameters] {};
};

PhaserTable& table()
{
    static PhaserTable t;
    return t;
}

// Built at load, as every module's table is.
const PhaserTable& gBuiltAtLoad = table();

} // namespace

Zarn_Phaser::Zarn_Phaser(KT_Instance* audioMan, const char* name)
    : KT_AudioObject(audioMan, name)
{
    (void)gBuiltAtLoad;
    configure(0x10, kNumParameters, 2, 0, 0);
}

Zarn_Phaser::~Zarn_Phaser()
{
    mLines[0].reset();
    mLines[1].reset();
}

int32_t Zarn_Phaser::getVoiceMemorySize()
{
    return 0;
}

int32_t Zarn_Phaser::getSharedMemorySize()
{
    return int32_t(sizeof(Block));
}

ParameterInfo* Zarn_Phaser::getParameterInfo(int32_t index)
{
    return KT_tableRecord(table().records, index);
}

int32_t Zarn_Phaser::getValueList(int32_t index, KT_ValueText** list)
{
    return KT_tableValueList(index, kType, table().typeNames, list);
}

void* Zarn_Phaser::getParameterPointer(int32_t index)
{
    return KT_tableField(mSharedMemory, table().offsets, index);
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
    createLines();
}

void Zarn_Phaser::createLines()
{
    if (mLines[0].has_value() || mLineMemory == nullptr)
        return;
    // The lent form allocates nothing; it zeroes the memory it is given.
    mLines[0].emplace(kLineSamples, mLineMemory);
    mLines[1].emplace(kLineSamples, mLineMemory + kLineSamples);
}

void Zarn_Phaser::setup(KT_RenderIO* context)
{
    void* block = getSharedMemoryBlock(kSharedBytes);
    if (block != mLineMemory) {
        mLines[0].reset();
        mLines[1].reset();
        mLineMemory = static_cast<float*>(block);
    }
    // Made here, on the engaging thread, so that the first selection of the module in an
    // effect slot does not zero the lines on the audio thread.
    createLines();
}

KT_SampleDelay* Zarn_Phaser::line(int32_t channel)
{
    if (channel < 0 || channel > 1 || !mLines[channel].has_value())
        return nullptr;
    return &*mLines[channel];
}
