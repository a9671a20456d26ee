#include "ObjectLibrary/DSP/KT_HalfBand.h"

float halfBandDecimate(float x, HalfBandState* state)
{
    HalfBandState& s = *state;
    const float a = 0.12073212f * (x - s.a2) + s.x2;
    const float b = 0.39036217f * (x - s.b2) + s.x2;
    const float A = 0.66320205f * (a - s.A2) + s.a2;
    const float B = 0.8907868f * (b - s.B2) + s.b2;
    // Chain A of this call with chain B of the previous one: the branch delay of the polyphase
    // pair.
    const float result = (s.B1 + A) * 0.5f;
    s.x2 = s.x1;
    s.x1 = x;
    s.a2 = s.a1;
    s.a1 = a;
    s.b2 = s.b1;
    s.b1 = b;
    s.A2 = s.A1;
    s.A1 = A;
    s.B2 = s.B1;
    s.B1 = B;
    return result;
}
