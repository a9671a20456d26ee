#pragma once
/**
 * `KT_Rect`: a rectangle of the editor {x, y, w, h} in unscaled editor pixels, origin top-left,
 * y downwards; the far edges are x + w and y + h. Control bounds, clip and dirty rectangles, and
 * the bounds of point lists are all kept in it.
 *
 * Thread contract: a value; any thread. `log` writes through the log (not on the audio thread).
 */
#include <cmath>
#include <cstdint>

/** A point of the editor, in the same units as `KT_Rect`. */
struct KT_Point {
    float x = 0.f;
    float y = 0.f;

    /** Euclidean length, the point read as a vector. */
    float length() const { return std::sqrt(x * x + y * y); }
};

/** Separates the contours inside one point list. */
inline constexpr KT_Point kPathBreak { -10000.f, -10000.f };

inline bool isPathBreak(const KT_Point& p)
{
    return p.x == kPathBreak.x && p.y == kPathBreak.y;
}

/** The two corners of a rectangle: top-left (x1, y1) and bottom-right (x2, y2). */
struct KT_RectCorners {
    float x1 = 0.f;
    float y1 = 0.f;
    float x2 = 0.f;
    float y2 = 0.f;
};

struct KT_Rect {
    float x = 0.f;
    float y = 0.f;
    float w = 0.f;
    float h = 0.f;

    /** Edit handles, clockwise from the top-left corner; `kNoHandle` for the interior or outside.
     */
    enum Handle : int32_t {
        kNoHandle = -1,
        kTopLeft = 0,
        kTop,
        kTopRight,
        kRight,
        kBottomRight,
        kBottom,
        kBottomLeft,
        kLeft
    };

    /** The point lies inside, edges included. */
    bool contains(const KT_Point& p) const;
    /** The two rectangles overlap or share an edge. */
    bool touches(const KT_Rect& other) const
    {
        return x <= other.x + other.w && other.x <= x + w && y <= other.y + other.h
            && other.y <= y + h;
    }
    /** Becomes the intersection; without an overlap its width and height become 0. */
    void intersect(const KT_Rect& other);
    /** Becomes the smallest rectangle holding both. */
    void unite(const KT_Rect& other);
    /** Grows to hold the point (as `unite` with an empty rectangle at the point). */
    void include(const KT_Point& p);
    KT_RectCorners toCorners() const;
    static KT_Rect fromCorners(float x1, float y1, float x2, float y2);
    /** The rectangle two points span, in any order. */
    static KT_Rect fromPoints(const KT_Point& p, const KT_Point& q);
    /** x and y rounded down, the far edges up. */
    void roundOut();
    /** Each value to the nearest whole number, halves upwards. */
    void roundToWhole();
    /**
     * Becomes the bounds of the first n points, `kPathBreak` skipped; a missing list or fewer than
     * two points leave the rectangle as it is.
     */
    void boundsOfPoints(const KT_Point* points, int32_t n);
    /**
     * Moves against `other` without changing size. code / 6 picks x: 0 keep, 1 outside left,
     * 2 inside left, 3 centred, 4 inside right, 5 outside right; code % 6 picks y the same way
     * (above, top, centred, bottom, below). Choices outside 0..5 keep the coordinate.
     */
    void alignTo(const KT_Rect& other, int32_t code);
    /** Which edit handle the point hits (`Handle`). */
    int32_t handleAt(const KT_Point& p) const;
    /** Logs "label: x y w h". */
    void log(const char* label) const;
};
