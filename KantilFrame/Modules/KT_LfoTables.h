#pragma once
/**
 * The LFO's static parameter records and value lists, built once when the library loads.
 *
 * Each of the four sets (basic or extended, one or three outputs) exists in two variants: the
 * defaults of an LFO whose name has a '1' after its first character ("LFO1: LFO1": Sync "1/16",
 * DepthMod Dpt1 100, DepthMod Src1 flags 0x60010) and those of any other. Handing out the
 * matching variant leaves the records untouched after load, so two LFOs never see each other's
 * defaults and no thread writes a record another reads.
 *
 * Thread contract: built while the library loads; read-only afterwards, any thread.
 */
#include "KantilFrame/Base/KT_Types.h"

#include <cstdint>

struct KT_LfoTables {
    static constexpr int32_t kMaxRecords = 12;

    /** [extended][three outputs][name variant: 1 for a '1' in the name]. */
    ParameterInfo sets[2][2][2][kMaxRecords];
    KT_ValueText syncNames[27];
    KT_ValueText basicRestartNames[33];
    KT_ValueText extendedRestartNames[4];
    KT_ValueText waveformNames[8];
    KT_ValueText polarityNames[2];

    static KT_LfoTables& get();
    static const KT_LfoTables& builtAtLoad();

private:
    KT_LfoTables();
};
