#pragma once
/**
 * `KT_Colour`: a colour of the editor as four floats red, green, blue and alpha in 0..1, not
 * premultiplied. For now a plain value: the drawing context keeps two of them (its paint and a
 * scratch colour) and takes callers' colours as paints. Named skin colours and gradients build on
 * it later; `blend` is where a gradient will answer its value at a position.
 *
 * Thread contract: a value; one thread at a time (the UI thread, or the worker that owns an
 * offscreen context).
 */
#include <cstdint>

class KT_Colour {
public:
    /** Opaque black. */
    KT_Colour() = default;
    /** From a packed 0xRRGGBBAA word. */
    explicit KT_Colour(uint32_t rgba) { setPacked(rgba); }
    KT_Colour(float r, float g, float b, float a) { setRGBA(r, g, b, a); }
    virtual ~KT_Colour() = default;
    KT_Colour(const KT_Colour&) = default;
    KT_Colour& operator=(const KT_Colour&) = default;

    void setRGBA(float r, float g, float b, float a);
    /** 0xRRGGBBAA, red in the top byte; each byte / 255. */
    void setPacked(uint32_t rgba);
    /** Each value's low byte / 255. */
    void setBytes(int r, int g, int b, int a);
    /** Copies the four floats only. */
    void copyColour(const KT_Colour& other);
    /** Takes the source's value at `position` (0..1); a plain colour answers its own value. */
    virtual void blend(const KT_Colour* source, float position);
    /** Keeps the brightness and moves the hue towards the tint, in proportion to its alpha. */
    void tint(const KT_Colour& tintColour);

    float getRed() const { return mRed; }
    float getGreen() const { return mGreen; }
    float getBlue() const { return mBlue; }
    float getAlpha() const { return mAlpha; }

protected:
    float mRed = 0.f;
    float mGreen = 0.f;
    float mBlue = 0.f;
    float mAlpha = 1.f;
};
