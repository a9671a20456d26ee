#include "KantilFrame/Math/KT_FourPoleMatrix.h"

VF solveFourPoleMatrix(const VF& a, const VF& b, const VF& c)
{
    alignas(16) float av[4], bv[4], cv[4], y[4];
    a.store(av);
    b.store(bv);
    c.store(cv);
    const float determinant = ((av[0] * av[1]) * av[2]) * av[3] - ((bv[0] * bv[1]) * bv[2]) * bv[3];
    for (int i = 0; i < 4; ++i) {
        const float a1 = av[(i + 1) & 3], a2 = av[(i + 2) & 3], a3 = av[(i + 3) & 3];
        const float b0 = bv[i], bm1 = bv[(i + 3) & 3], bm2 = bv[(i + 2) & 3];
        const float c0 = cv[i], cm1 = cv[(i + 3) & 3], cm2 = cv[(i + 2) & 3], cm3 = cv[(i + 1) & 3];
        const float numerator
            = a1 * a2 * b0 * cm1 - a1 * a2 * a3 * c0 - a1 * b0 * bm1 * cm2 + b0 * bm1 * bm2 * cm3;
        y[i] = numerator / determinant;
    }
    return VF::load(y);
}
