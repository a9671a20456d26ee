#include "ObjectLibrary/DSP/KT_FilterCoeffs.h"

#include <cstring>

namespace {

/** Writes the four lanes of one aligned group of four coefficients as four splats. */
void splatGroup(Vec4* dst, const float* group)
{
    const VF v = VF::load(group);
    dst[0].store(splat<0>(v));
    dst[1].store(splat<1>(v));
    dst[2].store(splat<2>(v));
    dst[3].store(splat<3>(v));
}

} // namespace

KT_FilterCoeffs4* broadcastCoefficients(KT_FilterCoeffs4* dst, const KT_FilterCoeffs* src)
{
    // The count may hold any integer: it is copied as a word, never through a float.
    std::memcpy(&dst->count, &src->count, sizeof(int32_t));
    dst->x0.store(VF(src->x0));
    for (int group = 0; group < 3; ++group)
        splatGroup(&dst->c[group * 4], &src->c[group * 4]);
    return dst;
}

KT_FilterCoeffs4* broadcastCoefficients2(KT_FilterCoeffs4* dst, const float* src)
{
    std::memcpy(&dst->count, &src[12], sizeof(int32_t));
    dst->x1.store(VF(src[14]));
    dst->x0.store(VF(src[13]));
    for (int group = 0; group < 3; ++group)
        splatGroup(&dst->c[group * 4], &src[group * 4]);
    return dst;
}
