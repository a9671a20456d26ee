#include "KantilFrame/Math/KT_PolyphaseLowpass.h"

void KT_PolyphaseLowpass::init()
{
    s1[0] = s1[1] = 0.f;
    s2[0] = s2[1] = 0.f;
    g = a1 = a2 = a3 = k = 0.f;
    samplePeriod = kSamplePeriod;
}

void KT_PolyphaseLowpass::set(float frequency, float damping)
{
    k = 2.0f - 2.0f * damping;
    const float x = frequency * 3.14159265f * samplePeriod;
    // tan(x) for x below pi / 2, without a library call.
    const float numerator = x * (x + 3.4828176f) * (x - 3.1587996f) * (x - 16.588167f);
    const float denominator
        = (x + 1.5766186f) * (x + 9.960001f) * (x - 1.570797f) * (x - 5.3251066f);
    g = numerator / denominator * 0.7197523f;
    const double a1d = 1.0 / (1.0 + double(g) * (double(g) + double(k)));
    const double a2d = a1d * double(g);
    a1 = float(a1d);
    a2 = float(a2d);
    a3 = float(a2d * double(g));
}
