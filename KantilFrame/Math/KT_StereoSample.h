#pragma once
/**
 * `Stereo32`: one left and one right single-precision sample that travel together through
 * arithmetic and the fast math functions, and the scalar reciprocals they share with float code.
 *
 * An array of n `Stereo32` has exactly the layout of 2n floats, each left before its right, so an
 * interleaved stereo float buffer is read and written as `Stereo32` values in place. Every
 * operation works on each lane by itself in single precision: a lane of any result holds bit for
 * bit what the scalar function or operator gives for that lane's value (the build keeps
 * -ffp-contract=off). The estimates are the processor's, so they agree bit for bit with the
 * scalar forms on one machine and may differ between machines.
 *
 * Thread contract: plain values and pure functions, any thread.
 */
#include "KantilFrame/Math/KT_Math.h"
#include "KantilFrame/Math/KT_VF.h"

#include <cmath>
#include <type_traits>

struct Stereo32 {
    float left;
    float right;

    Stereo32() = default;
    constexpr Stereo32(float l, float r)
        : left(l)
        , right(r)
    {
    }

    Stereo32& operator+=(Stereo32 b)
    {
        left += b.left;
        right += b.right;
        return *this;
    }
    Stereo32& operator-=(Stereo32 b)
    {
        left -= b.left;
        right -= b.right;
        return *this;
    }
    Stereo32& operator*=(Stereo32 b)
    {
        left *= b.left;
        right *= b.right;
        return *this;
    }
    Stereo32& operator/=(Stereo32 b)
    {
        left /= b.left;
        right /= b.right;
        return *this;
    }
    Stereo32& operator+=(float f)
    {
        left += f;
        right += f;
        return *this;
    }
    Stereo32& operator-=(float f)
    {
        left -= f;
        right -= f;
        return *this;
    }
    Stereo32& operator*=(float f)
    {
        left *= f;
        right *= f;
        return *this;
    }
    Stereo32& operator/=(float f)
    {
        left /= f;
        right /= f;
        return *this;
    }
};

static_assert(sizeof(Stereo32) == 2 * sizeof(float) && alignof(Stereo32) == alignof(float));
static_assert(std::is_standard_layout_v<Stereo32> && std::is_trivially_copyable_v<Stereo32>);

inline Stereo32 operator+(Stereo32 a, Stereo32 b)
{
    return a += b;
}
inline Stereo32 operator-(Stereo32 a, Stereo32 b)
{
    return a -= b;
}
inline Stereo32 operator*(Stereo32 a, Stereo32 b)
{
    return a *= b;
}
inline Stereo32 operator/(Stereo32 a, Stereo32 b)
{
    return a /= b;
}
inline Stereo32 operator+(Stereo32 a, float f)
{
    return a += f;
}
inline Stereo32 operator-(Stereo32 a, float f)
{
    return a -= f;
}
inline Stereo32 operator*(Stereo32 a, float f)
{
    return a *= f;
}
inline Stereo32 operator/(Stereo32 a, float f)
{
    return a /= f;
}

// ---- scalar reciprocals ------------------------------------------------------------------------

/** The processor's reciprocal estimate (relative error at most 1.5 * 2^-12). */
inline float rcpe(float x)
{
    return rcpEstimate(x);
}

/** The reciprocal estimate after one Newton-Raphson step: r - (r x - 1) r. */
inline float rcp(float x)
{
    const float r = rcpEstimate(x);
    float t = r * x;
    t = t - 1.0f;
    t = t * r;
    return r - t;
}

/** The processor's reciprocal-square-root estimate, unrefined. */
inline float rsqrte(float x)
{
    return rsqrtEstimate(x);
}

// ---- lane-wise math (overloads of the standard names) ------------------------------------------

namespace KT_stereo_detail {

template <typename Function> inline Stereo32 eachLane(Stereo32 v, Function function)
{
    return Stereo32(function(v.left), function(v.right));
}

} // namespace KT_stereo_detail

inline Stereo32 pow(Stereo32 base, Stereo32 exponent)
{
    return Stereo32(std::pow(base.left, exponent.left), std::pow(base.right, exponent.right));
}
inline Stereo32 tan(Stereo32 v)
{
    return KT_stereo_detail::eachLane(v, [](float x) { return std::tan(x); });
}
inline Stereo32 sin(Stereo32 v)
{
    return KT_stereo_detail::eachLane(v, [](float x) { return std::sin(x); });
}
inline Stereo32 cos(Stereo32 v)
{
    return KT_stereo_detail::eachLane(v, [](float x) { return std::cos(x); });
}
inline Stereo32 exp(Stereo32 v)
{
    return KT_stereo_detail::eachLane(v, [](float x) { return std::exp(x); });
}
inline Stereo32 sqrt(Stereo32 v)
{
    return KT_stereo_detail::eachLane(v, [](float x) { return std::sqrt(x); });
}
inline Stereo32 rcp(Stereo32 v)
{
    return KT_stereo_detail::eachLane(v, [](float x) { return rcp(x); });
}
inline Stereo32 rcpe(Stereo32 v)
{
    return KT_stereo_detail::eachLane(v, [](float x) { return rcpe(x); });
}
inline Stereo32 rsqrte(Stereo32 v)
{
    return KT_stereo_detail::eachLane(v, [](float x) { return rsqrte(x); });
}

namespace KT_math {

/** The fast tanh approximation of each lane: the scalar `KT_math::qvTanh` on left and right. */
Stereo32 qvTanh(Stereo32 v);

} // namespace KT_math
