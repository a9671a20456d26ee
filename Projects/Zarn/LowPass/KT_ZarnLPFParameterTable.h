#pragma once
/**
 * The low-pass module's 40 parameter records, its four value lists and the place of every
 * parameter in the `KT_ZarnLPFParams` block, built once when the library loads.
 *
 * Thread contract: built while the library loads (or at first use); read-only afterwards, any
 * thread.
 */
#include "KantilFrame/Base/KT_Types.h"

#include <cstddef>
#include <cstdint>

struct KT_ZarnLPFParameterTable {
    static constexpr int32_t kNumParameters = 40;

    ParameterInfo records[kNumParameters];
    KT_ValueText modelNames[5];
    KT_ValueText ladderModeNames[2];
    KT_ValueText ladderColorNames[2];
    KT_ValueText svfModeNames[4];

    /** Byte offset of parameter index's field in `KT_ZarnLPFParams` (index within 0..39). */
    static size_t fieldOffset(int32_t index);

    /** The value list of parameter index and its count; null and 0 for none. */
    const KT_ValueText* valueList(int32_t index, int32_t& count) const;

    static const KT_ZarnLPFParameterTable& get();

private:
    KT_ZarnLPFParameterTable();
};
