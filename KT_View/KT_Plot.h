#pragma once
/**
 * Plot records: what a module hands a multi-curve graph through two data parameters.
 *
 * The curve list parameter's value is the address of a `Plot::GraphList*`: a list of shared
 * curves drawn in list order. Only `Plot::Graph_XY` curves are drawn; other kinds of
 * `Plot::Graph` are skipped, so a module can add its own kinds without breaking older views.
 * The axis parameter's value is the address of a `Plot::RenderConfig`, which the graph copies
 * (sharing its mark sources) at each read. The producer keeps the list and the mark sources alive
 * while a view may read them; the view keeps every count and index inside its own buffers.
 *
 * Header only, no editor types: module code may include it.
 *
 * Thread contract: the records are plain data; the producer's thread and the UI thread must not
 * touch one record at the same time.
 */
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Plot {

/** Any curve kind; the graph draws only the ones it knows. */
class Graph {
public:
    virtual ~Graph() = default;
};

/** A polyline of (x, y) points in axis units. */
class Graph_XY : public Graph {
public:
    struct Point {
        float x;
        float y;
    };
    /** How the points are drawn. */
    enum Style : int32_t {
        kOpen = 0, ///< open polyline
        kClosed = 1, ///< closed polyline
        kFilled = 2, ///< filled polygon with its outline
        kStems = 3, ///< a vertical line from below the bottom edge to each point
        kBars = 4, ///< a horizontal line from the left edge to each point
    };

    Graph_XY() = default;
    Graph_XY(std::vector<Point> pointList, int32_t colourIndex, int32_t styleValue)
        : points(std::move(pointList))
        , colour(colourIndex)
        , style(styleValue)
    {
    }

    std::vector<Point> points;
    /** A colour slot of the graph, 0..13; others draw opaque black. */
    int32_t colour = 0;
    /** A `Style`; other values draw nothing. */
    int32_t style = kOpen;
};

using GraphList = std::vector<std::shared_ptr<Graph>>;

/** A producer of axis marks: `begin` with the axis range, then `next` until it answers false. */
class MarkSource {
public:
    virtual ~MarkSource() = default;
    virtual void begin(float min, float max) = 0;
    /** The next mark's value (axis units) and weight (scales the mark colour's alpha); false
     *  after the last one. */
    virtual bool next(float& value, float& weight) = 0;
};

/** The axes: linear or logarithmic ranges and optional mark sources. */
struct RenderConfig {
    float yMin = 0.f;
    float yMax = 1.f;
    float xMin = 0.f;
    float xMax = 1.f;
    int32_t logX = 0;
    int32_t logY = 0;
    std::shared_ptr<MarkSource> xMarks;
    std::shared_ptr<MarkSource> yMarks;
};

/** The decade mapping of a logarithmic axis: position = (log10(v + 1e-13) - lo) * k. */
struct LogRange {
    static constexpr float kFloor = 1e-13f;

    LogRange(float min, float max)
    {
        // A zero bound has no logarithm, and an empty range no scale: both take the floor.
        const float a = min == 0.f ? kFloor : min;
        const float b = max == 0.f ? kFloor : max;
        lo = std::log10(double(a));
        double range = std::log10(double(b)) - lo;
        if (range == 0.0)
            range = double(kFloor);
        k = 1.0 / range;
    }
    /** The share 0..1 of the range at `v` (outside the range beyond 0..1). */
    double share(double v) const { return (std::log10(v + 1e-13) - lo) * k; }

    double lo = 0.0;
    double k = 1.0;
};

} // namespace Plot
