#pragma once
/**
 * The outlines the vector shapes draw: a rounded rectangle, a star with rounded corners and bowed
 * edges, and one tick of a tick ring. Each builder writes into a caller's fixed buffer and never
 * past `capacity` points; it answers how many points it wrote (0 when the outline does not fit).
 *
 * Angles: the star's start angle is in radians along the x axis (counter-clockwise on paper,
 * clockwise on the screen, whose y axis points down); a tick's angle is in degrees, 0 pointing up
 * and growing clockwise.
 *
 * Thread contract: any thread (pure functions).
 */
#include "KT_View/KT_Rect.h"

#include <cstdint>

namespace KT_ShapePaths {

/** Points per corner of a rounded rectangle, at least and at most. */
inline constexpr int32_t kMinCornerPoints = 2;
inline constexpr int32_t kMaxCornerPoints = 63;
/** Points a rounded rectangle may take: 4 × `kMaxCornerPoints`. */
inline constexpr int32_t kRoundedRectPoints = 4 * kMaxCornerPoints;
/** Points a star corner (and a bowed edge) takes at most. */
inline constexpr int32_t kMaxStarArcPoints = 10;
/** Points of a dot tick, at least and at most. */
inline constexpr int32_t kMinDotPoints = 5;
inline constexpr int32_t kMaxDotPoints = 30;

/**
 * The rectangle (x, y, w, h) with corners of radius r, clockwise from the left end of the top-left
 * corner: n points per corner (n = (int)r within 2..63), the top-left, top-right, bottom-right and
 * bottom-left corners in turn, 4n points. A radius below 2 (or not a number) gives the 4 corners
 * (x, y), (x, y + h), (x + w, y + h), (x + w, y). Fewer corner points are taken when the buffer is
 * smaller; 0 when not even 4 points fit.
 */
int32_t buildRoundedRectPath(
    KT_Point* points, int32_t capacity, float x, float y, float w, float h, float r);

/**
 * A star of `corners` corners around (cx, cy): corner centres at distance R − k, the corners
 * rounded with radius k over a sweep of f times the corner step, the edges bowed into arcs when
 * f > 1. n = min((int)(k × f), 10) points per corner; below 2 the corners are sharp (one point
 * each, at distance R) and the edges straight. `start` turns the star (radians). 0 when the outline
 * needs more than `capacity` points or `corners` is below 1.
 */
int32_t buildStarPath(KT_Point* points, int32_t capacity, float cx, float cy, float R, float k,
    float f, float start, int32_t corners);

/**
 * One tick at `degrees` (0 up, clockwise) around (cx, cy). Bars (shape 0): the segment from
 * distance `inner` to distance `outer` along the angle, `width` wide: 4 points (inner + side,
 * inner − side, outer − side, outer + side). Dots (shape 1): a circle of radius `outer` around the
 * point at distance `inner`, (int)(2 × outer) points within 5..30. Other shapes, or a buffer too
 * small, give 0.
 */
int32_t buildTickPath(KT_Point* points, int32_t capacity, float cx, float cy, float degrees,
    float inner, float outer, float width, int32_t shape);

} // namespace KT_ShapePaths
