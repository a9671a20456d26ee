#include "KT_Editor/KT_Colour.h"

#include <cmath>

void KT_Colour::setRGBA(float r, float g, float b, float a)
{
    mRed = r;
    mGreen = g;
    mBlue = b;
    mAlpha = a;
}

void KT_Colour::setPacked(uint32_t rgba)
{
    setBytes(int(rgba >> 24), int(rgba >> 16), int(rgba >> 8), int(rgba));
}

void KT_Colour::setBytes(int r, int g, int b, int a)
{
    mRed = float(r & 0xff) / 255.f;
    mGreen = float(g & 0xff) / 255.f;
    mBlue = float(b & 0xff) / 255.f;
    mAlpha = float(a & 0xff) / 255.f;
}

void KT_Colour::copyColour(const KT_Colour& other)
{
    setRGBA(other.mRed, other.mGreen, other.mBlue, other.mAlpha);
}

void KT_Colour::blend(const KT_Colour* source, float position)
{
    if (source)
        copyColour(*source);
}

void KT_Colour::tint(const KT_Colour& tintColour)
{
    const float tintLength = std::sqrt(tintColour.mRed * tintColour.mRed
        + tintColour.mGreen * tintColour.mGreen + tintColour.mBlue * tintColour.mBlue);
    float k = 1.f;
    if (tintLength != 0.f)
        k = std::sqrt(mRed * mRed + mGreen * mGreen + mBlue * mBlue) / tintLength;
    const float a = tintColour.mAlpha;
    k *= a;
    // Only an upper limit: the mix of non-negative channels cannot go below 0.
    mRed = std::fmin(1.f, (1.f - a) * mRed + tintColour.mRed * k);
    mGreen = std::fmin(1.f, (1.f - a) * mGreen + tintColour.mGreen * k);
    mBlue = std::fmin(1.f, (1.f - a) * mBlue + tintColour.mBlue * k);
}
