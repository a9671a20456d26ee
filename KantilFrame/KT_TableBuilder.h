#pragma once
/**
 * Declarative rows for static parameter tables.
 *
 * A table unit lists its records as `KT_ParameterRow` literals and hands them to
 * `KT_buildParameterTable`, which runs each row through the checked builder into the slot of the
 * same index, so every table is filled the same way.
 *
 * Thread contract: called while the library loads (static initialisers) or from a unit's own
 * one-time build; never concurrently for the same table.
 */
#include "KantilFrame/KT_Types.h"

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
    int32_t flags;
};

/** Builds every row through the checked builder into the slot of the same index. */
template <std::size_t N>
void KT_buildParameterTable(ParameterInfo (&table)[N], const KT_ParameterRow (&rows)[N])
{
    for (std::size_t i = 0; i < N; ++i) {
        const KT_ParameterRow& r = rows[i];
        ParameterInfo(r.shortName, r.longName, r.type, r.minValue, r.maxValue, r.defaultValue, "")
            .setFlags(r.flags)
            .assignChecked(table[i]);
    }
}
