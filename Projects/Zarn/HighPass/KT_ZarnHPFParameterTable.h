#pragma once
/**
 * The high-pass module's 13 parameter records, its Model value list and the place of every
 * parameter (and of the two undeclared selector words, indices 13 and 14) in the
 * `KT_ZarnHPFParams` block, built once when the library loads.
 *
 * Thread contract: built while the library loads (or at first use); read-only afterwards, any
 * thread.
 */
#include "KantilFrame/Base/KT_Types.h"

#include <cstddef>
#include <cstdint>

struct KT_ZarnHPFParameterTable {
    static constexpr int32_t kNumParameters = 13;
    /** Declared parameters plus the two undeclared selector words. */
    static constexpr int32_t kNumFields = 15;
    static constexpr int32_t kNumModels = 4;

    ParameterInfo records[kNumParameters];
    KT_ValueText modelNames[kNumModels];

    /** Byte offset of field index (0..14) in `KT_ZarnHPFParams`; callers check the range. */
    static size_t fieldOffset(int32_t index);

    static const KT_ZarnHPFParameterTable& get();

private:
    KT_ZarnHPFParameterTable();
};
