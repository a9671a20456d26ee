#pragma once
/**
 * `TwoPoleLinear`: the linear two-pole (state-variable) filter, two integrator states
 * discretised with the trapezoidal rule, the cutoff prewarped through g = tan(pi f / fs). The
 * output mixes input, band and low value, m0 x + m1 band + m2 low, which gives nine types
 * (`Type`). T is float or double; `TwoPoleQuality` picks one of two algebraically equal state
 * updates: `precise_fast` (c1 = 1 / ((g + k) g + 1), states advanced by 2 v - s) or
 * `precise_delta` (the state changes kept as small increments, added twice).
 *
 * The stored `g` is the value the update coefficients were made from (for the shelves the one
 * warped by sqrt A), so `getResponse` describes exactly the filter that runs. `pitchOffset`,
 * -12 log2(fs / 88200), maps a pitch at this rate to the same ratio at 88200 Hz.
 *
 * A plain value of twelve T: it owns nothing and allocates nothing. Users clear `s1` and `s2`
 * before the first sample; the setters leave the states alone, so coefficients may change while
 * the filter runs. Four instances are built (float and double, both qualities), in
 * KT_TwoPoleLinear.cpp.
 *
 * Thread contract: a record belongs to one user; every member touches only its record and may be
 * called from any thread (the audio thread on a render path).
 */
#include <complex>
#include <cstdint>

enum TwoPoleQuality : int32_t { precise_fast, precise_delta };

template <typename T, TwoPoleQuality Quality> struct TwoPoleLinear {
    enum Type : int32_t {
        kLowPass,
        kBandPass,
        kHighPass,
        kNotch,
        kPeak,
        kLowShelf,
        kHighShelf,
        kBell,
        kGain,
        kNumTypes
    };

    T s1;
    T s2;
    T g;
    T c1;
    T c2;
    T c3;
    T k;
    T m0;
    T m1;
    T m2;
    T invSampleRate;
    T pitchOffset;

    /** The inverse rate and `pitchOffset`. */
    void setSampleRate(T sampleRate);
    /**
     * Damping and mix by type from the prewarped g, the quality q and the amplitude a
     * (10^(dB / 40)), then c1..c3 and `g`. "Gain" keeps k; a type outside 0..8 keeps k and the
     * mix and only follows g.
     */
    void setCoefficients(int32_t type, T gIn, T q, T a);
    /** g = tan(pi frequency / fs), A = 10^(gain / 40), then `setCoefficients`. */
    void setFrequency(int32_t type, T frequency, T q, T gainDb);
    /** The exact response at the normalised frequency x = f / fs, from g, k and the mix. */
    std::complex<T> getResponse(T x) const;
    /** The type's name; the empty text for a value outside 0..8. */
    static const char* getTypeName(int32_t type);

    /** One sample; advances both states. */
    T process(T x)
    {
        const T u = x - s2;
        T bp;
        T lp;
        if constexpr (Quality == precise_fast) {
            bp = c1 * s1 + c2 * u;
            lp = s2 + c2 * s1 + c3 * u;
            // The doubled values lose the least in double precision, also for a float filter.
            s1 = static_cast<T>(2.0 * double(bp) - double(s1));
            s2 = static_cast<T>(2.0 * double(lp) - double(s2));
        } else {
            const T d1 = c1 * u + c2 * s1;
            const T d2 = c3 * u + c1 * s1;
            bp = s1 + d1;
            lp = s2 + d2;
            s1 = bp + d1;
            s2 = lp + d2;
        }
        return m0 * x + m1 * bp + m2 * lp;
    }
};

extern template struct TwoPoleLinear<float, precise_fast>;
extern template struct TwoPoleLinear<float, precise_delta>;
extern template struct TwoPoleLinear<double, precise_fast>;
extern template struct TwoPoleLinear<double, precise_delta>;
