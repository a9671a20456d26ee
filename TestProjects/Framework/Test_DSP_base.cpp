// Cases of the clamp and the soft clippers: the scalar forms against the four-lane forms.

#include "KantilFrame/Math/KT_Clip.h"

#include <boost/test/unit_test.hpp>

#include <cmath>

namespace {

const float kInputs[] = { -2.0f, -1.0f, -0.5f, 0.0f, 0.5f, 1.0f, 2.0f };

} // namespace

BOOST_AUTO_TEST_CASE(dsp_fClip)
{
    for (float x : kInputs) {
        const VF clipped = fClip(VF(x), VF(-1.0f), VF(1.0f));
        const float diff = std::fabs(fClip(x, -1.0f, 1.0f) - clipped[1]);
        BOOST_CHECK_LE(diff, 0.0001f);
    }
}

BOOST_AUTO_TEST_CASE(dsp_softclip)
{
    for (float x : kInputs) {
        const float diff = std::fabs(softclip(x) - softclip(VF(x))[2]);
        BOOST_CHECK_LE(diff, 0.0001f);
    }
}

BOOST_AUTO_TEST_CASE(dsp_softclipInRange)
{
    for (float x : kInputs) {
        const float diff = std::fabs(softclipInRange(x) - softclipInRange(VF(x))[3]);
        BOOST_CHECK_LE(diff, 0.0001f);
    }
}
