#pragma once
/**
 * The stylised band shapes of the equaliser views.
 *
 * The views draw no transfer function. A view fills a curve of evenly spaced points (x0 + 2·i,
 * all at one baseline, `resetCurve`), then adds one shape per band, in band order, onto the same
 * points; overlapping shapes sum. Shapes change only y: a positive gain raises the curve on
 * screen. Nothing clips the result; the view clips its drawing.
 *
 * Two variants. The fixed one (`addPeak` ... `addBandPass`) works in absolute point counts for
 * the 101-point curves of the four- and six-band views. The scaled one (`...Scaled`) takes its
 * spans as fractions of the point count and multiplies every vertical offset by `sy`; the
 * configurable view passes position · sx and its own sx, sy.
 *
 * Arguments: `pts` holds at least `count` points; `p` is the position in point steps, `g` the
 * gain in pixels before scaling (views pass 2 px per dB), `q` the Q value, clamped to 0 ... 100
 * (below 0 the peak's width would reach zero and divide by it). A non-finite argument, a
 * `count` of 0 or less, or a scale that is not a positive finite number leaves the curve as it
 * is. The views keep their own virtual shape operations and forward to these functions.
 *
 * Thread contract: plain functions on the caller's array; any thread. They allocate nothing.
 */
#include "KT_View/KT_Rect.h"

#include <cstdint>

namespace KT_EQCurves {

/** Band kinds as the configurable view numbers them. */
enum BandKind : int32_t {
    kPeak = 0,
    kBandPass = 1,
    kLowShelf = 2,
    kLowPass = 3,
    kHighShelf = 4,
    kHighPass = 5,
};

/** The lowest and highest Q value the shapes use; others are clamped into this range. */
inline constexpr float kMinQ = 0.f;
inline constexpr float kMaxQ = 100.f;

/** Sine through its Taylor polynomial up to the ninth power, in floats (the shapes' sine). */
float taylorSine(float theta);
/** Bell step: 0 at t = 0, 1 at t = 1. */
float bellStep(float t);
/** Shelf step: 0 at t = 0, 1 at t = 1, over a warped parameter (t² + 2·t) / 3. */
float shelfStep(float t);

/** Sets point i to (x0 + 2·i, baseline) for i < count. */
void resetCurve(KT_Point* pts, int32_t count, float x0, float baseline);

// Fixed variant (four- and six-band views).
void addPeak(KT_Point* pts, int32_t count, float p, float g, float q);
void addLowShelf(KT_Point* pts, int32_t count, float p, float g, float q);
void addHighShelf(KT_Point* pts, int32_t count, float p, float g, float q);
void addLowPass(KT_Point* pts, int32_t count, float p, float g, float q);
void addHighPass(KT_Point* pts, int32_t count, float p, float g, float q);
void addBandPass(KT_Point* pts, int32_t count, float p, float g, float q);

// Scaled variant (configurable view); sx = sy = 1 is not the fixed variant (spans follow
// `count`, the high-pass skips index `count`).
void addPeakScaled(KT_Point* pts, int32_t count, float p, float g, float q, float sx, float sy);
void addLowShelfScaled(KT_Point* pts, int32_t count, float p, float g, float q, float sx, float sy);
void addHighShelfScaled(
    KT_Point* pts, int32_t count, float p, float g, float q, float sx, float sy);
void addLowPassScaled(KT_Point* pts, int32_t count, float p, float g, float q, float sx, float sy);
void addHighPassScaled(KT_Point* pts, int32_t count, float p, float g, float q, float sx, float sy);
void addBandPassScaled(KT_Point* pts, int32_t count, float p, float g, float q, float sx, float sy);

/** Applies the scaled shape of `kind` (a `BandKind`); any other kind changes nothing. */
void addBandShapeScaled(
    KT_Point* pts, int32_t count, float p, float g, float q, int32_t kind, float sx, float sy);

} // namespace KT_EQCurves
