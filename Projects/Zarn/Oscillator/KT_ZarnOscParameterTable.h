#pragma once
/**
 * The oscillator's 70 parameter records, its value lists and the place of every parameter in
 * the `KT_ZarnOscParams` block, built once when the library loads.
 *
 * Thread contract: built while the library loads (or at first use); read-only afterwards, any
 * thread.
 */
#include "KantilFrame/Base/KT_Types.h"

#include <cstddef>
#include <cstdint>

struct KT_ZarnOscParameterTable {
    static constexpr int32_t kNumParameters = 70;

    ParameterInfo records[kNumParameters];
    KT_ValueText modelNames[5];
    KT_ValueText pulseShapeNames[4];
    KT_ValueText sawShapeNames[6];
    KT_ValueText subShapeNames[6];
    KT_ValueText shapeModelNames[3];
    KT_ValueText noiseColourNames[2];
    KT_ValueText tuneModModeNames[4];
    KT_ValueText digitalTypeNames[7];

    /** Byte offset of parameter index's field in `KT_ZarnOscParams`. */
    static size_t fieldOffset(int32_t index);

    /** The value list of parameter index and its count; null and 0 for none. */
    const KT_ValueText* valueList(int32_t index, int32_t& count) const;

    static const KT_ZarnOscParameterTable& get();

private:
    KT_ZarnOscParameterTable();
};
