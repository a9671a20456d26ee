#pragma once
// Checks that the low-pass members' tests make alike: which member the selection picks, and
// whether a voice sounds again after the guard cleared it.

#include <boost/test/unit_test.hpp>

#include "ZarnLPFRig.h"

#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFSelection.h"
#include "tests/support/TestNumbers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ZarnTest {

/**
 * The member that the selection picks for the rig's parameters, checked against `expected`:
 * the render table's callback for the selection's key and the module's own choice are both
 * `expected`, and it is no Ladder member.
 */
inline KT_ProcessCallback checkSelectedMember(ZarnLPFRig& rig, KT_ProcessCallback expected)
{
    const KT_ProcessCallback chosen
        = KT_ZarnLPFRenderTable::callbackFor(KT_ZarnLPFSelection::select(rig.params));
    BOOST_TEST(chosen == expected);
    BOOST_TEST(rig.lpf.getProcessCallback(&rig.audioMan.record) == expected);
    for (const auto& byQuality : KT_ZarnLPFRenderTable::get().ladder)
        for (const auto& byTuning : byQuality)
            for (const KT_ProcessCallback ladder : byTuning)
                BOOST_TEST(chosen != ladder);
    return chosen;
}

/** A voice that sounds again: every sample of `out` finite, and its peak above 0.01. */
inline void checkSoundsAgain(const std::vector<float>& out)
{
    BOOST_TEST(TestNumbers::allFinite(out.data(), out.size()));
    float peak = 0.0f;
    for (const float y : out)
        peak = std::max(peak, std::fabs(y));
    BOOST_TEST(peak > 0.01f);
}

} // namespace ZarnTest
