#pragma once
/**
 * `softClipKnee`: `softClipCubic` applied only beyond a knee k, linear inside it, scaled so that
 * the slope at 0 is 1 / (k + 1).
 *
 * Thread contract: pure; any thread.
 */
#include "ObjectLibrary/DSP/KT_SoftClip.h"

/** b = (k + 1) x; beyond +-k the excess goes through the cubic clipper; result b / (k + 1). */
inline float softClipKnee(float x, float k)
{
    float b = (k + 1.0f) * x;
    if (b < -k)
        b = softClipCubic(b + k) - k;
    else if (b > k)
        b = softClipCubic(b - k) + k;
    return b / (k + 1.0f);
}
