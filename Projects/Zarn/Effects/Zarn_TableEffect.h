#pragma once
/**
 * `Zarn_TableEffect`: the parameter plumbing every effect-slot module shares.
 *
 * An effect states its parameter table once, as a `Zarn_EffectTable` built at load: the
 * records, the byte offset of each value in the effect's parameter block, the block's size and
 * at most one value list. The base answers the records, the fields in the shared block, the
 * value list and the memory sizes from that table, so an effect keeps only its renders, its
 * memory and its reset.
 *
 * Thread contract: the table is built at load and only read afterwards; construction on the
 * engaging thread; the accessors on any thread.
 */
#include "KantilFrame/Objects/KT_AudioObject.h"
#include "KantilFrame/Objects/KT_ParameterTableAccess.h"
#include "KantilFrame/Objects/KT_TableBuilder.h"

#include <cstddef>
#include <cstdint>

/** The parameter table of an effect with N parameters. Not copied: the base keeps a reference. */
template <int32_t N> struct Zarn_EffectTable {
    ParameterInfo records[N];
    std::size_t offsets[N] {};
    /** Bytes of the parameter block. */
    int32_t blockBytes = 0;
    /** The one discrete parameter with a value list; none by default. */
    KT_ValueListRef valueList { -1, 0, nullptr };

    Zarn_EffectTable() = default;
    Zarn_EffectTable(const Zarn_EffectTable&) = delete;
    Zarn_EffectTable& operator=(const Zarn_EffectTable&) = delete;

    /** Builds the records of rows, takes their offsets and sizes the block as Block. */
    template <typename Block> void build(const KT_ModuleParameterRow (&rows)[N])
    {
        KT_buildParameterTable(records, rows);
        for (int32_t i = 0; i < N; ++i)
            offsets[i] = rows[i].offset;
        blockBytes = int32_t(sizeof(Block));
    }
};

template <int32_t N> class Zarn_TableEffect : public KT_AudioObject {
public:
    static constexpr int32_t kNumParameters = N;
    using Table = Zarn_EffectTable<N>;

    // ---- overrides, in slot order ------------------------------------------------------------
    /** 0: an effect keeps its render state in the module object. */
    int32_t getVoiceMemorySize() override { return 0; }
    /** The parameter block. */
    int32_t getSharedMemorySize() override { return mTable.blockBytes; }
    /** The record of index; null outside 0..N-1. */
    ParameterInfo* getParameterInfo(int32_t index) override
    {
        return KT_tableRecord(mTable.records, index);
    }
    /** The table's value list for its parameter; 0 entries (list untouched) for the others. */
    int32_t getValueList(int32_t index, KT_ValueText** list) override
    {
        const KT_ValueListRef& ref = mTable.valueList;
        return index == ref.index ? KT_handOutValueList(ref.list, ref.count, list) : 0;
    }
    /** The value's field in the block; null outside 0..N-1 or before set-up. */
    void* getParameterPointer(int32_t index) override
    {
        return KT_tableField(mSharedMemory, mTable.offsets, index);
    }

protected:
    /** Class bits 0x10, N parameters, a stereo pair, no modulation sources or buffers. */
    Zarn_TableEffect(KT_Instance* audioMan, const char* name, const Table& table)
        : KT_AudioObject(audioMan, name)
        , mTable(table)
    {
        configure(0x10, N, 2, 0, 0);
    }

private:
    const Table& mTable;
};
