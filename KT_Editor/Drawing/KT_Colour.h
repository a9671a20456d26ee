#pragma once
/**
 * `KT_Colour`: a colour of the editor as four floats red, green, blue and alpha in 0..1, not
 * premultiplied, with the small colour arithmetic the drawing code and the pixel filters use:
 * packing to and from 0xRRGGBBAA words and premultiplied pixel words, the HSV form, tinting and
 * fading.
 *
 * A plain value: the drawing context keeps two of them (its paint and a scratch colour) and
 * takes callers' colours as paints. The skin's named colours (`KT_NamedColour`) derive from it
 * and may be gradients: their elements answer `getElement`, and `blend` takes any colour's value
 * at a position through those operations, so a gradient stays a gradient when it is the paint.
 *
 * Pixel words are 0xAARRGGBB as a little-endian 32-bit word, that is the bytes blue, green, red,
 * alpha in memory, premultiplied (the drawing context's pixel layout).
 *
 * Thread contract: a value; one thread at a time (the UI thread, or the worker that owns an
 * offscreen context).
 */
#include <cstdint>

class KT_Colour {
public:
    /** Opaque black, location 0. */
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
    /**
     * The value as 0xRRGGBBAA, each channel truncated to a byte (0.5 gives 0x7f). Channels are
     * limited to 0..1 first, and a byte read with `setPacked` comes back as the same byte.
     */
    uint32_t getPacked() const;

    // ---- premultiplied pixels ----------------------------------------------------------------
    /** From a premultiplied pixel word 0xAARRGGBB (each byte / 255), then `unpremultiply`. */
    void setFromPixel(uint32_t pixel);
    /** Red, green and blue divided by alpha; nothing while alpha is 0 (nothing to recover). */
    void unpremultiply();
    /**
     * As a premultiplied pixel word: A = trunc(alpha × 255), each colour byte trunc(channel × A);
     * values outside 0..1 are limited to the byte range.
     */
    uint32_t toPixel() const;
    /** This colour's value at `position` (see `blend`) as a premultiplied pixel word, the
     *  colour bytes scaled by alpha × 255 before truncation. */
    uint32_t pixelAt(float position) const;

    // ---- gradients ---------------------------------------------------------------------------
    /**
     * Takes the source's value at `position`: a source that is no gradient gives its own four
     * floats. In a gradient, the stops are its elements at their locations (element 0 being the
     * source itself); a position between two stops mixes them linearly, one before the first
     * element mixes from the source's own colour, one after the last stop keeps that stop's
     * colour, and positions below 0 (or not a number) count as 0. Null leaves this unchanged.
     */
    virtual void blend(const KT_Colour* source, float position);
    /** A plain colour is no gradient. */
    virtual bool isGradient() const { return false; }
    /** The stops, the colour itself being stop 0: 1 for a plain colour. */
    virtual int32_t getNumElements() const { return 1; }
    /** Stop n: 0 is the colour itself; null past the last. */
    virtual KT_Colour* getElement(int32_t n) { return n == 0 ? this : nullptr; }
    const KT_Colour* getElement(int32_t n) const
    {
        return const_cast<KT_Colour*>(this)->getElement(n);
    }
    /** A stop's location in 0..1 (0 for plain colours). */
    void setLocation(float location) { mLocation = location; }
    float getLocation() const { return mLocation; }

    // ---- HSV, tint, fade -----------------------------------------------------------------------
    /** Fills the HSV form from red, green and blue: hue in degrees 0 up to 360, saturation and
     *  value 0..1; a grey has hue and saturation 0. */
    void computeHSV();
    /** Red, green and blue from the HSV form (a negative saturation counts as 0, a hue of 360 or
     *  more as 0). */
    void applyHSV();
    /** Moves the HSV form only (the hue wraps once, saturation and value are kept in 0..1);
     *  `applyHSV` makes it the colour. */
    void shiftHSV(float dHue, float dSaturation, float dValue);
    void setHSV(float hue, float saturation, float value);
    float getHue() const { return mHue; }
    float getSaturation() const { return mSaturation; }
    float getValue() const { return mValue; }
    /** Keeps the brightness and moves the hue towards the tint, in proportion to its alpha. */
    void tint(const KT_Colour& tintColour);
    /** Alpha × factor (a gradient fades all its stops). */
    virtual void fadeAlpha(float factor);
    /** Whether alpha is below 1 (a gradient asks its stops too; see `KT_NamedColour`). */
    virtual bool hasTransparency(bool withNextSibling) const;

    float getRed() const { return mRed; }
    float getGreen() const { return mGreen; }
    float getBlue() const { return mBlue; }
    float getAlpha() const { return mAlpha; }

protected:
    float mRed = 0.f;
    float mGreen = 0.f;
    float mBlue = 0.f;
    float mAlpha = 1.f;
    /** The HSV form: valid after `computeHSV` or `setHSV`, consumed by `applyHSV`. */
    float mHue = 0.f;
    float mSaturation = 0.f;
    float mValue = 0.f;
    float mLocation = 0.f;
};
