// Two-dimensional gradient noise and the "PNoise" filter that paints it.

#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Drawing/KT_Colour.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_GraphicFilters.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPerlinB = 256;
constexpr int kPerlinMask = kPerlinB - 1;
constexpr double kPerlinOffset = 4096.0;

/** The permutation and the two-dimensional gradients, 2·B + 2 entries (the upper half repeats
 *  the lower one, so that i + b never needs a wrap). */
struct PerlinTables {
    int p[kPerlinB + kPerlinB + 2];
    float g2[kPerlinB + kPerlinB + 2][2];
};

PerlinTables buildPerlinTables()
{
    PerlinTables tables {};
    // Fixed tables rather than random ones: the noise is the same in every process and editor.
    const float diagonal = -1.f / std::sqrt(2.f);
    for (int i = 0; i < kPerlinB; ++i) {
        tables.p[i] = (i + 1) % kPerlinB;
        tables.g2[i][0] = diagonal;
        tables.g2[i][1] = diagonal;
    }
    for (int i = 0; i < kPerlinB + 2; ++i) {
        tables.p[kPerlinB + i] = tables.p[i];
        tables.g2[kPerlinB + i][0] = tables.g2[i][0];
        tables.g2[kPerlinB + i][1] = tables.g2[i][1];
    }
    return tables;
}

const PerlinTables& perlinTables()
{
    static const PerlinTables tables = buildPerlinTables();
    return tables;
}

/** The lattice cell of one coordinate: b0, b1 and the offsets r0, r1 = r0 − 1. Coordinates too
 *  large for an int (or not numbers) still give a cell: the index wraps by the table size. */
inline void perlinCell(double v, int& b0, int& b1, double& r0, double& r1)
{
    double t = v + kPerlinOffset;
    if (!std::isfinite(t))
        t = 0.0;
    const double whole = std::trunc(t);
    b0 = int(std::fmod(whole, double(kPerlinB))) & kPerlinMask;
    b1 = (b0 + 1) & kPerlinMask;
    r0 = t - whole;
    r1 = r0 - 1.0;
}

inline double perlinCurve(double r)
{
    return r * r * (3.0 - 2.0 * r);
}

inline double perlinLerp(double t, double a, double b)
{
    return a + t * (b - a);
}

double perlinNoise2(const PerlinTables& tables, double x, double y)
{
    int bx0 = 0;
    int bx1 = 0;
    int by0 = 0;
    int by1 = 0;
    double rx0 = 0.0;
    double rx1 = 0.0;
    double ry0 = 0.0;
    double ry1 = 0.0;
    perlinCell(x, bx0, bx1, rx0, rx1);
    perlinCell(y, by0, by1, ry0, ry1);
    const int i = tables.p[bx0];
    const int j = tables.p[bx1];
    const int b00 = tables.p[i + by0];
    const int b10 = tables.p[j + by0];
    const int b01 = tables.p[i + by1];
    const int b11 = tables.p[j + by1];
    const double sx = perlinCurve(rx0);
    const double sy = perlinCurve(ry0);
    const auto dot = [&](int b, double rx, double ry) {
        return rx * double(tables.g2[b][0]) + ry * double(tables.g2[b][1]);
    };
    const double a = perlinLerp(sx, dot(b00, rx0, ry0), dot(b10, rx1, ry0));
    const double b = perlinLerp(sx, dot(b01, rx0, ry1), dot(b11, rx1, ry1));
    return perlinLerp(sy, a, b);
}

constexpr KT_SlotName kNoiseColourSlots[] = { "NoiseGradient" };
constexpr int32_t kNoiseMaxOctaves = 9;

} // namespace

// ---- noise ------------------------------------------------------------------------------------

void KT_Perlin::initPerlinTables()
{
    (void)perlinTables();
}

float KT_Perlin::noise2(float x, float y)
{
    return float(perlinNoise2(perlinTables(), double(x), double(y)));
}

float KT_Perlin::perlinNoise2D(float x, float y, float alpha, float beta, int32_t octaves)
{
    const PerlinTables& tables = perlinTables();
    double sum = 0.0;
    double weight = 1.0;
    double px = double(x);
    double py = double(y);
    for (int32_t i = 0; i < octaves; ++i) {
        // alpha^i = 0 would weigh this octave infinitely: it and the following ones are left out.
        if (!(weight != 0.0) || !std::isfinite(weight))
            break;
        sum += perlinNoise2(tables, px, py) / weight;
        weight *= double(alpha);
        px *= double(beta);
        py *= double(beta);
    }
    return float(sum);
}

// ---- the filter -------------------------------------------------------------------------------

// Named by the filter base ("<kind> <object id>").
KT_DEFINE_CONTROL_TYPE(KT_View_PNoise, "PNoise", 128.f, 32.f, 0, false, nullptr, false)

KT_View_PNoise::KT_View_PNoise(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_GraphicFilter(viewMan, bounds, "PNoise %d", 1, kNoiseColourSlots)
{
    KT_adoptControlType(*this);
}

int32_t KT_View_PNoise::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    int32_t count = KT_ViewControl::getPropertyDescriptors(array);
    array[count++] = KT_PropertyDescriptor::makeInt(
        "Octaves", &mOctaves, 1.f, float(kNoiseMaxOctaves), 8.f, nullptr);
    array[count++] = KT_PropertyDescriptor::makeFloat("Alpha", &mAlpha, 0.f, 9.f, 2.f, 0.1f);
    array[count++] = KT_PropertyDescriptor::makeFloat("Beta", &mBeta, 0.f, 9.f, 2.f, 0.1f);
    array[count++] = KT_PropertyDescriptor::makeFloat("zoomX", &mZoomX, 0.f, 100.f, 1.f, 0.1f);
    array[count++] = KT_PropertyDescriptor::makeFloat("zoomY", &mZoomY, 0.f, 100.f, 1.f, 0.1f);
    array[count++] = KT_PropertyDescriptor::makeBool("ParentBounds", &mParentBounds, 1.f);
    return count;
}

void KT_View_PNoise::propertyApplied(const char* name)
{
    limitSetting("Alpha", mAlpha, 0.f, 9.f, 2.f);
    limitSetting("Beta", mBeta, 0.f, 9.f, 2.f);
    limitSetting("zoomX", mZoomX, 0.f, 100.f, 1.f);
    limitSetting("zoomY", mZoomY, 0.f, 100.f, 1.f);
    KT_GraphicFilter::propertyApplied(name);
}

KT_Rect KT_View_PNoise::getEffectBounds() const
{
    return mParentBounds ? parentBounds() : mBounds;
}

void KT_View_PNoise::applyFilter(KT_Context& target)
{
    KT_Context* context = parentOffscreenContext();
    if (context == nullptr)
        return;
    if (context->getPixels() == nullptr) {
        KT_STD::debugPrint("Perlin on NULL");
        return;
    }
    KT_STD::debugPrint("start perlin");
    if (const KT_NamedColour* gradient = getSlotColour(0))
        paintPerlinNoiseGradient(*context, gradient->colour());
    else
        paintPerlinNoise(*context);
    KT_STD::debugPrint("finish perlin");
}

KT_Point KT_View_PNoise::noiseSamplePoint(
    int column, int row, int width, int height, float zoomX, float zoomY)
{
    const int longer = std::max(width, height);
    const float step = longer > 0 ? 1.f / float(longer) : 0.f;
    return { float(column) * step * zoomX, float(row) * step * zoomY };
}

float KT_View_PNoise::sampleAt(int column, int row, int width, int height) const
{
    const KT_Point at = noiseSamplePoint(column, row, width, height, mZoomX, mZoomY);
    return KT_Perlin::perlinNoise2D(
        at.x, at.y, mAlpha, mBeta, std::clamp(mOctaves, int32_t(1), kNoiseMaxOctaves));
}

template <typename Paint> void KT_View_PNoise::paintNoise(KT_Context& context, Paint paint)
{
    uint32_t* pixels = context.getPixels();
    const int width = context.getWidth();
    const int height = context.getHeight();
    const size_t stride = size_t(context.getStride());
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    // The range starts from [1, 0], as the noise's expected span; the samples widen it.
    float largest = 0.f;
    float smallest = 1.f;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const float value = sampleAt(column, row, width, height);
            if (!std::isfinite(value))
                continue;
            largest = std::max(largest, value);
            smallest = std::min(smallest, value);
        }
    // A constant field has no span: every pixel takes t = 0.
    const float span = largest - smallest;
    const bool spread = span > 0.f && std::isfinite(span);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const float value = sampleAt(column, row, width, height);
            float t = 0.f;
            if (spread && std::isfinite(value))
                t = std::clamp((value - smallest) / span, 0.f, 1.f);
            paint(pixels[size_t(row) * stride + size_t(column)], t);
        }
}

void KT_View_PNoise::paintPerlinNoise(KT_Context& context)
{
    paintNoise(context, [](uint32_t& pixel, float t) {
        const uint32_t alpha = pixel >> 24;
        const auto grey = std::min(uint32_t(float(alpha) * t), alpha);
        pixel = (alpha << 24) | (grey << 16) | (grey << 8) | grey;
    });
}

void KT_View_PNoise::paintPerlinNoiseGradient(KT_Context& context, const KT_Colour& colour)
{
    KT_Colour value;
    paintNoise(context, [&](uint32_t& pixel, float t) {
        const uint32_t alpha = pixel >> 24;
        value.blend(&colour, t);
        const uint32_t word = value.toPixel();
        uint32_t out = 0;
        for (int byte = 0; byte < 4; ++byte)
            out |= ((((word >> (8 * byte)) & 0xFFu) * alpha + 127u) >> 8) << (8 * byte);
        pixel = out;
    });
}
