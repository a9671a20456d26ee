#pragma once
/**
 * `KT_ZarnHPFSelection`: the table from a high-pass configuration (Model, Rev, quality level) to
 * the render callback that serves it.
 *
 * "HPF pre" runs the same render at every quality; "HPF BITE" has one member per quality (0..3)
 * and revision (1, or 2 for any other Rev value); the Model value 4 runs the delay render at any
 * quality. "Feedback", "HPF post", every other Model value and a quality outside 0..3 get the
 * empty render callback. The BITE members are held in a table generated at compile time.
 *
 * Thread contract: pure; any thread.
 */
#include "KantilFrame/Objects/KT_ProcessFrame.h"

#include <cstdint>

namespace KT_ZarnHPFSelection {

/** Members of the BITE family: four qualities times two revisions. */
constexpr int32_t kBiteMembers = 8;

/** The render for model, revision and quality; never null. */
KT_ProcessCallback select(int32_t model, int32_t revision, int32_t quality);

/** The BITE member for quality 0..3 and revision (1 is revision 1, anything else 2). */
KT_ProcessCallback biteRender(int32_t quality, int32_t revision);

} // namespace KT_ZarnHPFSelection
