// The chorus module: parameter table, memory, delay lines and render selection. The renders
// are in Zarn_ChorusRender.cpp.

#include "Projects/Zarn/Effects/Zarn_Chorus.h"

#include "KantilFrame/Objects/KT_ParameterTableAccess.h"
#include "KantilFrame/Objects/KT_TableBuilder.h"

#include <cstddef>
#include <cstring>

namespace {

struct ChorusTable {
    ParameterInfo records[Zarn_Chorus::kNumParameters];
    KT_ValueText typeNames[3];

    ChorusTable()
    {
        static const KT_ParameterRow rows[Zarn_Chorus::kNumParameters] = {
            { "Type", "Type", KT_PARAM_DISCRETE, 0.f, 2.f, 0.f, 0x24 },
            { "Rate", "Rate", KT_PARAM_CONTINUOUS, 0.f, 100.f, 50.f, 0xF },
            { "Depth", "Depth", KT_PARAM_CONTINUOUS, 0.f, 100.f, 50.f, 0xF },
            { "Wet", "Wet", KT_PARAM_CONTINUOUS, 0.f, 100.f, 100.f, 0xF },
        };
        KT_buildParameterTable(records, rows);
        static const char* const names[3] = { "Classic", "Dramatic", "Ensemble" };
        KT_fillValueTexts(typeNames, names);
    }
};

ChorusTable& table()
{
    static ChorusTable t;
    return t;
}

// Built at load, as every module's table is.
const ChorusTable& gBuiltAtLoad = table();

constexpr size_t kOffsets[Zarn_Chorus::kNumParameters] = {
    offsetof(Zarn_Chorus::Block, type),
    offsetof(Zarn_Chorus::Block, rate),
    offsetof(Zarn_Chorus::Block, depth),
    offsetof(Zarn_Chorus::Block, wet),
};

static_assert(Zarn_Chorus::kSharedBytes == 131072, "two lines of 16384 floats");

} // namespace

Zarn_Chorus::Zarn_Chorus(KT_Instance* audioMan, const char* name)
    : KT_AudioObject(audioMan, name)
{
    (void)gBuiltAtLoad;
    configure(0x10, kNumParameters, 2, 0, 0);
}

Zarn_Chorus::~Zarn_Chorus()
{
    // The lines borrow the shared block; they own nothing.
    mLines[0].reset();
    mLines[1].reset();
}

int32_t Zarn_Chorus::getVoiceMemorySize()
{
    return 0;
}

int32_t Zarn_Chorus::getSharedMemorySize()
{
    return int32_t(sizeof(Block));
}

ParameterInfo* Zarn_Chorus::getParameterInfo(int32_t index)
{
    return KT_tableRecord(table().records, index);
}

int32_t Zarn_Chorus::getValueList(int32_t index, KT_ValueText** list)
{
    return KT_tableValueList(index, kType, table().typeNames, list);
}

void* Zarn_Chorus::getParameterPointer(int32_t index)
{
    return KT_tableField(mSharedMemory, kOffsets, index);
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
    createLines();
}

void Zarn_Chorus::createLines()
{
    if (mLines[0].has_value() || mLineMemory == nullptr)
        return;
    // The lent form allocates nothing; it zeroes the memory it is given.
    mLines[0].emplace(kLineSamples, mLineMemory);
    mLines[1].emplace(kLineSamples, mLineMemory + kLineSamples);
}

void Zarn_Chorus::setup(KT_RenderIO* context)
{
    void* block = getSharedMemoryBlock(kSharedBytes);
    if (block != mLineMemory) {
        // A new block (a larger record): lines over the old one must not survive.
        mLines[0].reset();
        mLines[1].reset();
        mLineMemory = static_cast<float*>(block);
    }
    // Made here, on the engaging thread, so that the first selection of the module in an
    // effect slot does not zero the lines on the audio thread.
    createLines();
}

KT_SampleDelay* Zarn_Chorus::line(int32_t channel)
{
    if (channel < 0 || channel > 1 || !mLines[channel].has_value())
        return nullptr;
    return &*mLines[channel];
}
