#pragma once
/**
 * `VF`: four single-precision lanes in one SSE register, and `VI`, four 32-bit integer lanes.
 *
 * This is the only header of the code base that includes SSE intrinsics; every four-lane routine
 * works through the inline operations below. x86-64 baseline only (SSE2): nothing here needs
 * SSE4 or AVX.
 *
 * Lanes are numbered from 0; a `VF` built from (a, b, c, d) holds a in lane 0. Comparisons give
 * lane masks: all 32 bits set where the relation holds, all clear where it does not (a clear lane
 * reads as +0, a set lane as a NaN). Arithmetic follows IEEE single precision lane by lane, so a
 * lane of a four-lane routine gives bit for bit what the same operations give on a scalar float
 * (the build keeps -ffp-contract=off). The reciprocal and reciprocal-square-root estimates are the
 * processor's (relative error at most 1.5 * 2^-12) and can differ between processors.
 *
 * Thread contract: pure values and functions, any thread.
 */
#include <cstdint>
#include <emmintrin.h>

/** The unsigned 32-bit integer through which float and lane bit patterns are read. */
using UInt32 = uint32_t;

struct VF {
    __m128 m;

    /** All lanes zero. */
    VF()
        : m(_mm_setzero_ps())
    {
    }
    explicit VF(__m128 v)
        : m(v)
    {
    }
    /** The value in all four lanes. */
    explicit VF(float s)
        : m(_mm_set1_ps(s))
    {
    }
    /** Lane 0 first. */
    VF(float l0, float l1, float l2, float l3)
        : m(_mm_setr_ps(l0, l1, l2, l3))
    {
    }

    /** Loads four floats from a 16-byte aligned address. */
    static VF load(const float* p) { return VF(_mm_load_ps(p)); }
    /** Loads four floats from any address. */
    static VF loadu(const float* p) { return VF(_mm_loadu_ps(p)); }
    /** Stores lane k into p[k]; p must be 16-byte aligned. */
    void store(float* p) const { _mm_store_ps(p, m); }
    /** Stores lane k into p[k] at any address. */
    void storeu(float* p) const { _mm_storeu_ps(p, m); }
    /** (p[0], p[1], p[0], p[1]) from any address: one stereo frame in both halves. */
    static VF loadPairTwice(const float* p)
    {
        const __m128 low = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
        return VF(_mm_movelh_ps(low, low));
    }
    /** Stores lanes 0 and 1 into p[0] and p[1] at any address. */
    void storePair(float* p) const { _mm_storel_pi(reinterpret_cast<__m64*>(p), m); }

    /** Lane k (0..3) as a float. */
    float operator[](int k) const
    {
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, m);
        return lanes[k & 3];
    }
    float lane0() const { return _mm_cvtss_f32(m); }

    VF& operator+=(VF b)
    {
        m = _mm_add_ps(m, b.m);
        return *this;
    }
    VF& operator-=(VF b)
    {
        m = _mm_sub_ps(m, b.m);
        return *this;
    }
    VF& operator*=(VF b)
    {
        m = _mm_mul_ps(m, b.m);
        return *this;
    }
    VF& operator/=(VF b)
    {
        m = _mm_div_ps(m, b.m);
        return *this;
    }
};

/** Four signed 32-bit integer lanes, for bit manipulation of `VF` values. */
struct VI {
    __m128i m;

    VI()
        : m(_mm_setzero_si128())
    {
    }
    explicit VI(__m128i v)
        : m(v)
    {
    }
    /** The value in all four lanes. */
    explicit VI(int32_t s)
        : m(_mm_set1_epi32(s))
    {
    }
    VI(int32_t l0, int32_t l1, int32_t l2, int32_t l3)
        : m(_mm_setr_epi32(l0, l1, l2, l3))
    {
    }

    int32_t operator[](int k) const
    {
        alignas(16) int32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), m);
        return lanes[k & 3];
    }
};

// ---- arithmetic ----------------------------------------------------------------------------

inline VF operator+(VF a, VF b)
{
    return VF(_mm_add_ps(a.m, b.m));
}
inline VF operator-(VF a, VF b)
{
    return VF(_mm_sub_ps(a.m, b.m));
}
inline VF operator*(VF a, VF b)
{
    return VF(_mm_mul_ps(a.m, b.m));
}
inline VF operator/(VF a, VF b)
{
    return VF(_mm_div_ps(a.m, b.m));
}
inline VF operator+(VF a, float b)
{
    return a + VF(b);
}
inline VF operator-(VF a, float b)
{
    return a - VF(b);
}
inline VF operator*(VF a, float b)
{
    return a * VF(b);
}
inline VF operator/(VF a, float b)
{
    return a / VF(b);
}
inline VF operator+(float a, VF b)
{
    return VF(a) + b;
}
inline VF operator-(float a, VF b)
{
    return VF(a) - b;
}
inline VF operator*(float a, VF b)
{
    return VF(a) * b;
}
inline VF operator/(float a, VF b)
{
    return VF(a) / b;
}
/** Sign flip of every lane (exact, also for zeros and NaNs). */
inline VF operator-(VF a)
{
    return VF(_mm_xor_ps(a.m, _mm_set1_ps(-0.0f)));
}

/** Lane-wise minimum and maximum with the SSE rule: a NaN in either lane gives the second operand.
 */
inline VF vmin(VF a, VF b)
{
    return VF(_mm_min_ps(a.m, b.m));
}
inline VF vmax(VF a, VF b)
{
    return VF(_mm_max_ps(a.m, b.m));
}
/** Correctly rounded square root of every lane. */
inline VF vsqrt(VF a)
{
    return VF(_mm_sqrt_ps(a.m));
}
/** The processor's reciprocal estimate of every lane. */
inline VF rcpEstimate(VF a)
{
    return VF(_mm_rcp_ps(a.m));
}
/** The processor's reciprocal-square-root estimate of every lane. */
inline VF rsqrtEstimate(VF a)
{
    return VF(_mm_rsqrt_ps(a.m));
}
/** The single-precision reciprocal estimate of one float (the same table as `rcpEstimate`). */
inline float rcpEstimate(float a)
{
    return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(a)));
}
/** The single-precision reciprocal-square-root estimate of one float. */
inline float rsqrtEstimate(float a)
{
    return _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(a)));
}

// ---- bits and masks ------------------------------------------------------------------------

inline VF operator&(VF a, VF b)
{
    return VF(_mm_and_ps(a.m, b.m));
}
inline VF operator|(VF a, VF b)
{
    return VF(_mm_or_ps(a.m, b.m));
}
inline VF operator^(VF a, VF b)
{
    return VF(_mm_xor_ps(a.m, b.m));
}
/** (not a) and b, bit by bit. */
inline VF andNot(VF a, VF b)
{
    return VF(_mm_andnot_ps(a.m, b.m));
}
/** Per lane: the lane of `ifSet` where the mask is set, of `ifClear` where it is clear. */
inline VF select(VF mask, VF ifSet, VF ifClear)
{
    return (mask & ifSet) | andNot(mask, ifClear);
}
/** The top (sign) bit of every lane, lane 0 in bit 0. */
inline int movemask(VF a)
{
    return _mm_movemask_ps(a.m);
}

/** Reinterprets the lanes' bit patterns. */
inline VI castToInt(VF a)
{
    return VI(_mm_castps_si128(a.m));
}
inline VF castToFloat(VI a)
{
    return VF(_mm_castsi128_ps(a.m));
}
/** A `VF` whose every lane has the given bit pattern. */
inline VF fromBits(uint32_t bits)
{
    return castToFloat(VI(static_cast<int32_t>(bits)));
}
/** Lane-wise conversion of integers to floats (exact below 2^24). */
inline VF toFloat(VI a)
{
    return VF(_mm_cvtepi32_ps(a.m));
}
/** Lane-wise conversion of floats to integers, truncating toward zero. */
inline VI truncateToInt(VF a)
{
    return VI(_mm_cvttps_epi32(a.m));
}

/** 32-bit integer addition and subtraction with wrap-around. */
inline VI operator+(VI a, VI b)
{
    return VI(_mm_add_epi32(a.m, b.m));
}
inline VI operator-(VI a, VI b)
{
    return VI(_mm_sub_epi32(a.m, b.m));
}
inline VI operator&(VI a, VI b)
{
    return VI(_mm_and_si128(a.m, b.m));
}
inline VI operator|(VI a, VI b)
{
    return VI(_mm_or_si128(a.m, b.m));
}
/** Logical shift left of every lane by a count fixed at build time. */
template <int count> inline VI shiftLeft(VI a)
{
    static_assert(count >= 0 && count < 32, "shift count out of range");
    return VI(_mm_slli_epi32(a.m, count));
}
/** Logical shift right of every lane by a count fixed at build time. */
template <int count> inline VI shiftRightLogical(VI a)
{
    static_assert(count >= 0 && count < 32, "shift count out of range");
    return VI(_mm_srli_epi32(a.m, count));
}
/** (not a) and b, bit by bit. */
inline VI andNot(VI a, VI b)
{
    return VI(_mm_andnot_si128(a.m, b.m));
}
/** Lane mask of a > b as signed 32-bit integers. */
inline VI cmpGt(VI a, VI b)
{
    return VI(_mm_cmpgt_epi32(a.m, b.m));
}

// ---- lanes ---------------------------------------------------------------------------------

/** (v[i0], v[i1], v[i2], v[i3]): one shuffle; indices may repeat. */
template <int i0, int i1, int i2, int i3> inline VF shuffleLanes(VF v)
{
    static_assert(i0 >= 0 && i0 < 4 && i1 >= 0 && i1 < 4 && i2 >= 0 && i2 < 4 && i3 >= 0 && i3 < 4,
        "lane index out of range");
    return VF(_mm_shuffle_ps(v.m, v.m, _MM_SHUFFLE(i3, i2, i1, i0)));
}

/** Lane k of v in all four lanes. */
template <int k> inline VF splat(VF v)
{
    return shuffleLanes<k, k, k, k>(v);
}

/** (v[3], v[2], v[1], v[0]). */
inline VF reverseLanes(VF v)
{
    return shuffleLanes<3, 2, 1, 0>(v);
}

/** (a[0], b[0], a[1], b[1]). */
inline VF interleaveLow(VF a, VF b)
{
    return VF(_mm_unpacklo_ps(a.m, b.m));
}

/** (a[2], b[2], a[3], b[3]). */
inline VF interleaveHigh(VF a, VF b)
{
    return VF(_mm_unpackhi_ps(a.m, b.m));
}

/** Rows to columns: afterwards lane k of the j-th value holds what lane j of the k-th held. */
inline void transpose(VF& a, VF& b, VF& c, VF& d)
{
    const __m128 ab0 = _mm_unpacklo_ps(a.m, b.m);
    const __m128 ab1 = _mm_unpackhi_ps(a.m, b.m);
    const __m128 cd0 = _mm_unpacklo_ps(c.m, d.m);
    const __m128 cd1 = _mm_unpackhi_ps(c.m, d.m);
    a.m = _mm_movelh_ps(ab0, cd0);
    b.m = _mm_movehl_ps(cd0, ab0);
    c.m = _mm_movelh_ps(ab1, cd1);
    d.m = _mm_movehl_ps(cd1, ab1);
}

// ---- comparisons (lane masks; ordered relations are clear in NaN lanes, != is set) ----------

inline VF cmpGt(VF a, VF b)
{
    return VF(_mm_cmpgt_ps(a.m, b.m));
}
inline VF cmpGe(VF a, VF b)
{
    return VF(_mm_cmpge_ps(a.m, b.m));
}
inline VF cmpLt(VF a, VF b)
{
    return VF(_mm_cmplt_ps(a.m, b.m));
}
inline VF cmpLe(VF a, VF b)
{
    return VF(_mm_cmple_ps(a.m, b.m));
}
inline VF cmpEq(VF a, VF b)
{
    return VF(_mm_cmpeq_ps(a.m, b.m));
}
inline VF cmpNe(VF a, VF b)
{
    return VF(_mm_cmpneq_ps(a.m, b.m));
}

/** True when every lane of a equals the same lane of b (a NaN lane never does). */
inline bool allEqual(VF a, VF b)
{
    return movemask(cmpEq(a, b)) == 15;
}

/**
 * Declares the `VF` values a, b, c and d holding the constants ca, cb, cc and cd in all lanes:
 * one aligned load of a 16-byte block of the four constants, then one splat per output.
 */
#define VF_LOAD_CONSTANTS(a, b, c, d, ca, cb, cc, cd)                                              \
    alignas(16) static constexpr float a##_vfConstantBlock[4] = { ca, cb, cc, cd };                \
    const VF a##_vfConstantVector = VF::load(a##_vfConstantBlock);                                 \
    const VF a = splat<0>(a##_vfConstantVector), b = splat<1>(a##_vfConstantVector),               \
             c = splat<2>(a##_vfConstantVector), d = splat<3>(a##_vfConstantVector)
