#pragma once
/**
 * Helpers shared by the parameter manager's source files: relaxed atomic access to the values,
 * ramps, cells and module storage that the render and the writers share, and the typed storage
 * write. Not part of the manager's interface.
 *
 * Thread contract: any thread; every access is a single relaxed atomic load or store.
 */
#include "KantilFrame/Base/KT_Relaxed.h"
#include "KantilFrame/Base/KT_Types.h"

#include <atomic>
#include <cmath>
#include <cstdint>

namespace KT_ParaManDetail {

using KT_Relaxed::load;
using KT_Relaxed::store;

/** The kind of a type code: its low byte (4 for every complex type). */
inline int32_t kindOf(int32_t type)
{
    return type & 0xff;
}

/** Whether a kind stores its value as a rounded integer. */
inline bool isIntegerKind(int32_t kind)
{
    return kind == KT_PARAM_DISCRETE || kind == KT_PARAM_TARGET;
}

/**
 * A continuous value as its text line is written ("%.2f"). A negative value that rounds to zero
 * is written as zero: "-0.00" reads back as 0, so the saved state would change on the next save.
 */
inline double textLineValue(float value)
{
    const double v = double(value);
    return std::signbit(v) && v > -0.005 ? 0.0 : v;
}

/** floor(value + 0.5) as the integer that discrete storage holds. */
int32_t roundedValue(float value);

/** Writes value into storage by kind: rounded integer for kinds 0 and 5, float otherwise. */
void storeTyped(void* storage, int32_t kind, float value);

/** Reads storage by kind (integers converted to float). */
float loadTyped(const void* storage, int32_t kind);

/** The float with the bits of the usage mask, and back. */
uint32_t floatBits(float value);
float bitsFloat(uint32_t bits);

constexpr const char* kSource = "KantilFrame/KT_ParaMan";

} // namespace KT_ParaManDetail
