#include "KantilFrame/Math/KT_Math.h"

#include "KantilFrame/Base/KT_STD.h"

#include <cmath>
#include <numbers>

namespace KT_math {

namespace {

/** The snapping window, in units of the unscaled value. */
constexpr float kSnapWindow = 0.0051f;

constexpr double kTwoPi = 2.0 * std::numbers::pi;

struct CosineTerms {
    double c1, c2, c3, c4;
};

CosineTerms cosineTerms(double x)
{
    const double phase = kTwoPi * x;
    return { std::cos(phase), std::cos(2.0 * phase), std::cos(3.0 * phase), std::cos(4.0 * phase) };
}

} // namespace

float smart_round(float x, float scale, int n)
{
    const float count = static_cast<float>(n);
    const float hi = std::floor(((x + kSnapWindow) * scale) * count);
    const float product = x * scale;
    const float mid = std::floor(product * count);
    const float lo = std::floor(((x - kSnapWindow) * scale) * count);
    if (mid > lo)
        return mid / count;
    if (hi > mid)
        return hi / count;
    return product;
}

float smart_round_pow2(float x, float scale)
{
    if (x == 0.0f)
        return 0.0f;
    const float product = x * scale;
    if (product > 1.0f)
        return x;
    const float l = fastLog2(product);
    const float d = std::floor(l);
    if (l == d)
        return product;
    const float lo = std::floor(fastLog2((x - kSnapWindow) * scale));
    const float hi = std::floor(fastLog2((x + kSnapWindow) * scale));
    if (d > lo)
        return ::powf(2.0f, d);
    if (hi > d)
        return ::powf(2.0f, hi);
    return product;
}

double cosineSum5(double x, double a0, double a1, double a2, double a3, double a4)
{
    const CosineTerms c = cosineTerms(x);
    return a0 - a1 * c.c1 + a2 * c.c2 - a3 * c.c3 + a4 * c.c4;
}

double window_hann(double x)
{
    return 0.5 * (1.0 - std::cos(kTwoPi * x));
}

double window_hamming(double x)
{
    return 0.54 - 0.46 * std::cos(kTwoPi * x);
}

double window_blackman(double x)
{
    const CosineTerms c = cosineTerms(x);
    return 0.42 - 0.5 * c.c1 + 0.08 * c.c2;
}

double window_nuttall(double x)
{
    const CosineTerms c = cosineTerms(x);
    return 0.355768 - 0.487396 * c.c1 + 0.144232 * c.c2 - 0.012604 * c.c3;
}

double window_blackmann_nuttall(double x)
{
    const CosineTerms c = cosineTerms(x);
    return 0.3635819 - 0.4891775 * c.c1 + 0.1365995 * c.c2 - 0.0106411 * c.c3;
}

double window_blackmann_harris(double x)
{
    const CosineTerms c = cosineTerms(x);
    return 0.35875 - 0.48829 * c.c1 + 0.14128 * c.c2 - 0.01168 * c.c3;
}

double window_flatTop(double x)
{
    // The unnormalised value at the centre (1 + 1.93 + 1.29 + 0.388 + 0.028), so the centre is 1.
    static const double divisor = cosineSum5(0.5, 1.0, 1.93, 1.29, 0.388, 0.028);
    return cosineSum5(x, 1.0, 1.93, 1.29, 0.388, 0.028) / divisor;
}

bool checkWindow(WindowFunction window)
{
    if (!window)
        window = window_hann;
    constexpr int kLast = 200;
    float samples[kLast + 1];
    for (int i = 0; i <= kLast; ++i)
        samples[i] = static_cast<float>(window(static_cast<double>(i) / kLast));

    const double centre = samples[kLast / 2];
    if (std::fabs(centre - 1.0) >= 1e-7) {
        KT_STD::debugPrint("Window center not 1, but %.10f instead", centre);
        return false;
    }
    for (int i = 0; i < kLast / 2; ++i) {
        const double a = samples[i];
        const double b = samples[kLast - i];
        if (std::fabs(a - b) >= 1e-7) {
            KT_STD::debugPrint("Window not symmetric - pos %d is %.7f vs %.7f", i, a, b);
            return false;
        }
    }
    return true;
}

bool testWindows()
{
    struct Entry {
        WindowFunction window;
        const char* alert;
    };
    static constexpr Entry kWindows[] = {
        { window_hann, "ALERT: KT_math::window_hann window broken" },
        { window_hamming, "ALERT: KT_math::window_hamming window broken" },
        { window_blackman, "ALERT: KT_math::window_blackman window broken" },
        { window_nuttall, "ALERT: KT_math::window_nuttall window broken" },
        { window_blackmann_nuttall, "ALERT: KT_math::window_blackmann_nuttall window broken" },
        { window_blackmann_harris, "ALERT: KT_math::window_blackmann_harris window broken" },
        { window_flatTop, "ALERT: KT_math::window_flatTop window broken" },
    };
    for (const Entry& entry : kWindows) {
        if (!checkWindow(entry.window)) {
            KT_STD::debugPrint("%s", entry.alert);
            return false;
        }
    }
    return true;
}

namespace {
// Checked once when the library loads; a broken window shows in the log, nothing else reads it.
[[maybe_unused]] const bool gWindowsChecked = testWindows();
} // namespace

} // namespace KT_math
