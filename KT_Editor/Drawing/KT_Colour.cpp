#include "KT_Editor/Drawing/KT_Colour.h"

#include <cmath>

namespace {

uint32_t packedByte(float value)
{
    // A hair above the exact product, so that a byte read in comes out as the same byte.
    const float scaled = value * 255.f + 1e-3f;
    if (!(scaled > 0.f))
        return 0;
    return scaled >= 255.f ? 255u : uint32_t(scaled);
}

/** trunc(value) limited to a byte; not a number gives 0. */
uint32_t truncatedByte(float value)
{
    if (!(value > 0.f))
        return 0;
    return value >= 255.f ? 255u : uint32_t(value);
}

uint32_t pixelWord(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

} // namespace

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

uint32_t KT_Colour::getPacked() const
{
    return (packedByte(mRed) << 24) | (packedByte(mGreen) << 16) | (packedByte(mBlue) << 8)
        | packedByte(mAlpha);
}

void KT_Colour::setFromPixel(uint32_t pixel)
{
    setBytes(int(pixel >> 16), int(pixel >> 8), int(pixel), int(pixel >> 24));
    unpremultiply();
}

void KT_Colour::unpremultiply()
{
    if (mAlpha == 0.f)
        return;
    mRed /= mAlpha;
    mGreen /= mAlpha;
    mBlue /= mAlpha;
}

uint32_t KT_Colour::toPixel() const
{
    const uint32_t a = truncatedByte(mAlpha * 255.f);
    const float scale = float(a);
    return pixelWord(a, truncatedByte(mRed * scale), truncatedByte(mGreen * scale),
        truncatedByte(mBlue * scale));
}

uint32_t KT_Colour::pixelAt(float position) const
{
    KT_Colour value;
    value.blend(this, position);
    const float a = value.mAlpha * 255.f;
    return pixelWord(truncatedByte(a), truncatedByte(value.mRed * a),
        truncatedByte(value.mGreen * a), truncatedByte(value.mBlue * a));
}

void KT_Colour::blend(const KT_Colour* source, float position)
{
    if (source == nullptr)
        return;
    if (!source->isGradient()) {
        copyColour(*source);
        return;
    }
    const float p = position > 0.f ? position : 0.f;
    const KT_Colour* lower = source;
    const KT_Colour* upper = source;
    float lowerLoc = 0.f;
    float upperLoc = 1.f;
    const int32_t count = source->getNumElements();
    for (int32_t i = 0; i < count; ++i) {
        const KT_Colour* element = source->getElement(i);
        if (element == nullptr)
            break;
        const float loc = element->mLocation;
        if (p >= loc && loc > lowerLoc) {
            lower = element;
            lowerLoc = loc;
        }
        if (p <= loc && loc <= upperLoc) {
            upper = element;
            upperLoc = loc;
        }
    }
    // No stop at or after the position: the last stop before it holds on.
    if (upper->mLocation != upperLoc)
        upper = lower;
    if (lower->mLocation != lowerLoc)
        lower = upper;
    const float span = upperLoc - lowerLoc;
    const float t = span == 0.f ? 1.f : (p - lowerLoc) / span;
    mRed = lower->mRed + (upper->mRed - lower->mRed) * t;
    mGreen = lower->mGreen + (upper->mGreen - lower->mGreen) * t;
    mBlue = lower->mBlue + (upper->mBlue - lower->mBlue) * t;
    mAlpha = lower->mAlpha + (upper->mAlpha - lower->mAlpha) * t;
}

void KT_Colour::computeHSV()
{
    const float maximum = std::fmax(mRed, std::fmax(mGreen, mBlue));
    const float minimum = std::fmin(mRed, std::fmin(mGreen, mBlue));
    const float delta = maximum - minimum;
    mValue = maximum;
    if (maximum > 0.f) {
        mSaturation = delta / maximum;
    } else {
        mSaturation = 0.f;
        mHue = 0.f;
        return;
    }
    if (delta == 0.f) {
        mHue = 0.f;
        return;
    }
    float hue;
    if (mRed == maximum)
        hue = (mGreen - mBlue) / delta;
    else if (mGreen == maximum)
        hue = (mBlue - mRed) / delta + 2.f;
    else
        hue = (mRed - mGreen) / delta + 4.f;
    hue *= 60.f;
    if (hue < 0.f)
        hue += 360.f;
    mHue = hue;
}

void KT_Colour::applyHSV()
{
    if (mSaturation < 0.f)
        mSaturation = 0.f;
    float hue = mHue >= 360.f ? 0.f : mHue;
    // Below 0 the hue wraps; not a number counts as 0 (the sector index must stay in range).
    if (hue < 0.f)
        hue = std::fmod(hue, 360.f) + 360.f;
    if (!(hue >= 0.f && hue < 360.f))
        hue = 0.f;
    const float h = hue / 60.f;
    const int i = int(h);
    const float f = h - float(i);
    const float v = mValue;
    const float p = v * (1.f - mSaturation);
    const float q = v * (1.f - mSaturation * f);
    const float t = v * (1.f - mSaturation * (1.f - f));
    switch (i) {
    case 0:
        setRGBA(v, t, p, mAlpha);
        break;
    case 1:
        setRGBA(q, v, p, mAlpha);
        break;
    case 2:
        setRGBA(p, v, t, mAlpha);
        break;
    case 3:
        setRGBA(p, q, v, mAlpha);
        break;
    case 4:
        setRGBA(t, p, v, mAlpha);
        break;
    default:
        setRGBA(v, p, q, mAlpha);
        break;
    }
}

void KT_Colour::shiftHSV(float dHue, float dSaturation, float dValue)
{
    mHue += dHue;
    if (mHue < 0.f)
        mHue += 360.f;
    else if (mHue >= 360.f)
        mHue -= 360.f;
    const auto unit = [](float x) { return x < 0.f ? 0.f : (x >= 1.f ? 1.f : x); };
    mSaturation = unit(mSaturation + dSaturation);
    mValue = unit(mValue + dValue);
}

void KT_Colour::setHSV(float hue, float saturation, float value)
{
    mHue = hue;
    mSaturation = saturation;
    mValue = value;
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

void KT_Colour::fadeAlpha(float factor)
{
    mAlpha *= factor;
}

bool KT_Colour::hasTransparency(bool withNextSibling) const
{
    return mAlpha < 1.f;
}
