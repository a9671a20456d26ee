#include "Projects/Zarn/Oscillator/KT_ZarnSvfFilter.h"

#include "KantilFrame/Base/KT_STD.h"
#include "ObjectLibrary/DSP/KT_ZarnOscMath.h"

#include <cmath>

void setFilterShape(KT_ZarnSvf& svf)
{
    svf.bandWeight = 0.0f;
    svf.lowWeight = 0.0f;
    svf.inputWeight = 0.0f;
    svf.highWeight = 0.0f;
    svf.inputScale = 1.0f;
    svf.damping = static_cast<float>(2.0 - 2.0 * static_cast<double>(svf.resonance));
    switch (svf.shape) {
    case 0:
        svf.lowWeight = 1.0f;
        break;
    case 1:
        svf.highWeight = 1.0f;
        break;
    default:
        KT_STD::debugPrint("Bad filter shape %d", svf.shape);
        break;
    }
}

float updateSvfCoefficients(KT_ZarnSvf& svf)
{
    setFilterShape(svf);
    // pi / 2 as the nearest float, widened: the tangent itself is taken in double precision.
    const float g
        = static_cast<float>(std::tan(static_cast<double>(svf.cutoff) * 1.5707963705062866));
    svf.frequencyCoefficient = g;
    const float k = svf.damping;
    const float d = (k + g) * g + 1.0f;
    const float r = reciprocal4(d).lane0();
    svf.a1 = g * r;
    svf.a2 = g * svf.a1;
    svf.a3 = ((k + g) * -2.0f) * svf.a1;
    svf.a4 = svf.a1 + svf.a1;
    svf.lowWeight -= svf.highWeight;
    svf.inputWeight += svf.highWeight;
    svf.bandWeight -= svf.highWeight * k;
    return svf.bandWeight;
}
