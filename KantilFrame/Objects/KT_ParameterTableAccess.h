#pragma once
/**
 * One-line bodies for a module's parameter-table accessors.
 *
 * Most modules answer `getParameterInfo`, `getParameterPointer` and `getValueList` from tables
 * built at load (see KT_TableBuilder.h): a range check against the table's size, then the
 * record, the parameter's field in the module's block, or the parameter's value list. These
 * templates hold that check once; an override calls one of them and keeps only what is its own
 * (which table, which block, a bound other than the table's size).
 *
 * Every accessor answers null (or 0) for an index outside its table and for a block that is not
 * there yet, and a value-list accessor leaves the caller's list pointer untouched when it hands
 * out no list.
 *
 * Thread contract: they only read the tables and compute addresses; any thread.
 */
#include "KantilFrame/Base/KT_Types.h"

#include <cstddef>
#include <cstdint>

/**
 * The record of index, or null outside the table. The records are built at load and never
 * written through the result; the interface hands out non-const records.
 */
template <std::size_t N>
ParameterInfo* KT_tableRecord(const ParameterInfo (&records)[N], int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(N))
        return nullptr;
    return const_cast<ParameterInfo*>(&records[index]);
}

/**
 * Hands out list (count entries) through out when there is one: null or an empty list gives 0
 * and leaves out untouched. The lists are read-only for the caller.
 */
inline int32_t KT_handOutValueList(const KT_ValueText* list, int32_t count, KT_ValueText** out)
{
    if (list == nullptr || count == 0)
        return 0;
    if (out != nullptr)
        *out = const_cast<KT_ValueText*>(list);
    return count;
}

/** The one value list of a module that has a single discrete parameter, listIndex. */
template <std::size_t N>
int32_t KT_tableValueList(
    int32_t index, int32_t listIndex, const KT_ValueText (&names)[N], KT_ValueText** out)
{
    if (index != listIndex)
        return 0;
    return KT_handOutValueList(names, static_cast<int32_t>(N), out);
}

/** The value list that table's `valueList(index, count)` finds for index. */
template <typename Table>
int32_t KT_tableValueList(const Table& table, int32_t index, KT_ValueText** out)
{
    int32_t count = 0;
    const KT_ValueText* list = table.valueList(index, count);
    return KT_handOutValueList(list, count, out);
}

/**
 * The field of index in block, at the byte offset that the table keeps for it; null outside
 * the table or without a block.
 */
template <std::size_t N>
void* KT_tableField(void* block, const std::size_t (&offsets)[N], int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(N) || block == nullptr)
        return nullptr;
    return static_cast<uint8_t*>(block) + offsets[index];
}

/**
 * The field of index in block, at the byte offset that offsetOf gives for it; null outside
 * 0..Count-1 or without a block. offsetOf is called only inside that range.
 */
template <int32_t Count>
void* KT_tableField(void* block, std::size_t (*offsetOf)(int32_t), int32_t index)
{
    if (index < 0 || index >= Count || block == nullptr)
        return nullptr;
    return static_cast<uint8_t*>(block) + offsetOf(index);
}

/**
 * Word index of a block that holds its Count parameter values in table order, one word each;
 * null outside 0..Count-1 or without a block.
 */
template <int32_t Count, typename Word> Word* KT_tableWord(Word* block, int32_t index)
{
    if (index < 0 || index >= Count || block == nullptr)
        return nullptr;
    return block + index;
}
