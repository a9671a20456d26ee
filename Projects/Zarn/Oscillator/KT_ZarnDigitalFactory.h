#pragma once
/**
 * `KT_ZarnDigitalFactory`: the Digital oscillator render for (first wave type, second wave type,
 * oversampling, anti-alias).
 *
 * The four values are checked in order (type 1 in 0..6, type 2 in 0..6, oversampling 1 or 2,
 * anti-alias exactly 0 or 1); the first unsupported one logs the stage and the values reached
 * and fails the framework assertion (which throws). A supported configuration whose render
 * family is not linked into the library gets the fallback render (logged once).
 *
 * Thread contract: any thread (reads the process-wide render table).
 */
#include "KantilFrame/Objects/KT_ProcessFrame.h"

#include <cstdint>

struct KT_ZarnDigitalFactory {
    static KT_ProcessCallback create(
        int32_t digitalType1, int32_t digitalType2, int32_t oversampling, int32_t antiAlias);
};
