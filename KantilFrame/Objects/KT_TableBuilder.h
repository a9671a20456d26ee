#pragma once
/**
 * Declarative rows for static parameter tables.
 *
 * A table unit lists its records as `KT_ParameterRow` literals (or `KT_ModuleParameterRow`,
 * which adds the revision and the field offset a module keeps per record) and hands them to
 * `KT_buildParameterTable`, which runs each row through the checked builder into the slot of the
 * same index, so every table is filled the same way. `KT_fillValueTexts` fills value lists and
 * `KT_findValueList` looks a parameter's list up in a small table of `KT_ValueListRef`. A module's
 * accessors hand the built records, fields and lists out through KT_ParameterTableAccess.h.
 *
 * Thread contract: the builders run while the library loads (static initialisers) or from a
 * unit's own one-time build, never concurrently for the same table; `KT_findValueList` only
 * reads and may run on any thread.
 */
#include "KantilFrame/Base/KT_Types.h"

#include <cstddef>
#include <cstdint>

/** One record as it is declared: names, type, range, default and flags. */
struct KT_ParameterRow {
    const char* shortName;
    const char* longName;
    int32_t type;
    float minValue;
    float maxValue;
    float defaultValue;
    int32_t flags; // ORed into the record's flags, so 0 keeps the constructor's
};

/**
 * One module record as it is declared: the row's fields, the revision that introduced it
 * (0: none) and the byte offset of its field in the module's parameter block. Rows are written
 * flat, as nine values.
 */
struct KT_ModuleParameterRow : KT_ParameterRow {
    int32_t revision; // 0: none
    std::size_t offset;
};

/**
 * Builds every row through the checked builder into the slot of the same index. Rows that carry
 * a revision set it when it is not 0. The rows array must have the table's size; a mismatch does
 * not compile.
 */
template <typename Row, std::size_t N>
void KT_buildParameterTable(ParameterInfo (&table)[N], const Row (&rows)[N])
{
    for (std::size_t i = 0; i < N; ++i) {
        const Row& r = rows[i];
        ParameterInfo record = ParameterInfo(
            r.shortName, r.longName, r.type, r.minValue, r.maxValue, r.defaultValue, "")
                                   .setFlags(r.flags);
        if constexpr (requires { r.revision; }) {
            if (r.revision != 0)
                record = record.setRevision(r.revision);
        }
        record.assignChecked(table[i]);
    }
}

/** Fills a value list from literals of the same count. */
template <std::size_t N>
void KT_fillValueTexts(KT_ValueText (&list)[N], const char* const (&texts)[N])
{
    KT_fillValueList(list, texts, static_cast<int>(N));
}

/** Where a discrete parameter's value list lives, for a lookup by parameter index. */
struct KT_ValueListRef {
    int32_t index;
    int32_t count;
    const KT_ValueText* list;
};

/** The reference to list for parameter index, with the count taken from the list's size. */
template <std::size_t N>
constexpr KT_ValueListRef KT_valueListRef(int32_t index, const KT_ValueText (&list)[N])
{
    return { index, static_cast<int32_t>(N), list };
}

/** The list of parameter index and its count; null and 0 when refs has none for it. */
template <std::size_t N>
const KT_ValueText* KT_findValueList(
    const KT_ValueListRef (&refs)[N], int32_t index, int32_t& count)
{
    for (const KT_ValueListRef& ref : refs) {
        if (ref.index == index) {
            count = ref.count;
            return ref.list;
        }
    }
    count = 0;
    return nullptr;
}
