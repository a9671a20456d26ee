#pragma once
/**
 * Second-order filter design: `KT_Biquad` (a single-precision biquad with coefficient ramps),
 * `KT_BiquadDouble` (a double-precision low-pass record) and the set-up of `KT_StateVariable`
 * (the single-precision fast `TwoPoleLinear`, KT_TwoPoleLinear.h).
 *
 * Pitches are semitones on the engine's scale, pitch 69 = 110 Hz: f = 110 2^((p - 69) / 12),
 * with 2^x from the cubic of `KT_math::qvPow2f<Good>`. The biquad setters follow the well-known
 * audio-EQ cookbook forms (R. Bristow-Johnson) with the quality Q = (q + 0.707) / 2, that is
 * alpha = sin w / (q + 0.707), and the shelf slope S from 1 / S = 1 / (q + 0.41); the per-block
 * setters take sin and cos from polynomials (no library calls) and run either in single or in
 * double precision, as noted on each. The state-variable design is the trapezoidal (zero-delay
 * feedback) SVF of A. Simper, "Linear Trap Integrated SVF" (Cytomic, 2013): g = tan(pi f / fs),
 * a1 = 1 / (1 + g (g + k)), a2 = a1 g, a3 = a2 g, output m0 x + m1 band + m2 low.
 *
 * A setter (1) keeps the current coefficients as the previous set, (2) computes the new ones,
 * (3) clears the four states on a reset, (4) ramps (`rampCoefficients`): the deltas are chosen so
 * that subtracting them once per sample (`advanceCoefficients`) reaches the new set after
 * 1 / ramp samples; a ramp of 0.00001 or less (or a reset) takes the new set at once. Every
 * coefficient update flushes states and deltas that are not normal floats (zero, subnormal,
 * infinite, NaN) to exactly 0, so the per-sample loop needs no denormal handling.
 *
 * Running the filters is the users' business; `processSample` (one channel, fixed coefficients)
 * and `KT_BiquadDouble::process` are the plain steps, for tests and simple users.
 *
 * Thread contract: records are plain values owned by one user; every function touches only the
 * record it is given and is callable from any thread (normally the audio thread, once per block).
 */
#include "ObjectLibrary/DSP/KT_TwoPoleLinear.h"

#include <cstdint>

struct KT_RenderIO;
struct KT_BiquadDouble;

/** The state-variable filter the biquads are compared with: the single-precision fast instance. */
using KT_StateVariable = TwoPoleLinear<float, precise_fast>;

struct KT_Biquad {
    /** Coefficient slots: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2 (a0 = 1). */
    enum Coefficient : int32_t { kB0, kB1, kB2, kA1, kA2, kNumCoefficients };

    /** s1, s2 of the first channel, then s1, s2 of the second. */
    float state[4];
    /** Per-sample coefficient steps of the current ramp (subtracted). */
    float delta[kNumCoefficients];
    float coefficient[kNumCoefficients];

    // ---- setters: (pitch, q[, gain dB], io, reset, ramp); io gives the sample period ---------
    /** Low-pass, double precision. */
    void setLowPass(float pitch, float q, const KT_RenderIO& io, bool reset, float ramp);
    /** High-pass, double precision. */
    void setHighPass(float pitch, float q, const KT_RenderIO& io, bool reset, float ramp);
    /** Band-pass with unit peak, single precision. */
    void setBandPass(float pitch, float q, const KT_RenderIO& io, bool reset, float ramp);
    /** Notch, single precision. */
    void setNotch(float pitch, float q, const KT_RenderIO& io, bool reset, float ramp);
    /** Peaking EQ (A = 10^(gain / 40)), single precision; 0 dB passes the signal unchanged. */
    void setPeak(float pitch, float q, float gain, const KT_RenderIO& io, bool reset, float ramp);
    /** Low shelf, double precision (A and the slope term in single precision). */
    void setLowShelf(
        float pitch, float q, float gain, const KT_RenderIO& io, bool reset, float ramp);
    /** High shelf, double precision (A and the slope term in single precision). */
    void setHighShelf(
        float pitch, float q, float gain, const KT_RenderIO& io, bool reset, float ramp);

    /**
     * Step 4 of every setter, with the previous set in `delta` and the new one in
     * `coefficient`: ramp or take over, then the denormal flush of states and deltas.
     */
    void rampCoefficients(float ramp, bool reset);
    /** One sample of a ramp: every coefficient lowered by its delta. */
    void advanceCoefficients();
    /** Clears all four states. */
    void clearStates();
    /**
     * One sample of the first channel with the current coefficients (transposed direct form II
     * with a leak of 0.99999 on s1): y = b0 x + 0.99999 s1; s1 = b1 x - a1 y + s2;
     * s2 = b2 x - a2 y.
     */
    float processSample(float x);

    /**
     * Low-pass in double precision with the library's sine and cosine and alpha = sin w / q
     * (q is the quality itself here); no ramp, the states untouched.
     */
    static void setLowPassExact(KT_BiquadDouble& filter, double pitch, double q, double sampleRate);

    /**
     * State-variable design: the sample period and pitch offset for the rate, then Q and gain
     * by type (0 low-pass, 1 band-pass with unit peak, 2 high-pass, 3 notch: Q = (q + 0.707) / 2;
     * 4 peak and 8 gain: q; 5, 6 shelves: from the slope term; 7 bell), the frequency from the
     * pitch, then `TwoPoleLinear::setFrequency`. The states are left alone.
     */
    static void setupStateVariable(
        KT_StateVariable& filter, int32_t type, float pitch, float q, float gain, float sampleRate);
    /** `TwoPoleLinear::setFrequency`: g = tan(pi frequency / fs), A = 10^(gain / 40). */
    static void setStateVariable(
        KT_StateVariable& filter, int32_t type, float frequency, float q, float gain);
    /**
     * `TwoPoleLinear::setCoefficients`: damping k and output mix by type, then c1..c3 from g
     * (divided by sqrt A for the low shelf, multiplied by it for the high shelf; the stored g is
     * the value used). Type 8 keeps k; a type outside 0..8 keeps k and the mix.
     */
    static void setStateVariableCoefficients(
        KT_StateVariable& filter, int32_t type, float g, float q, float a);
};

/** Double-precision biquad: y = b0 x + s1; s1 = b1 x - a1 y + s2; s2 = b2 x - a2 y. */
struct KT_BiquadDouble {
    double s1;
    double s2;
    double b0;
    double b1;
    double b2;
    double a1;
    double a2;

    double process(double x)
    {
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
};

static_assert(sizeof(KT_StateVariable) == 12 * sizeof(float), "twelve values, no padding");
static_assert(sizeof(KT_Biquad) == 14 * sizeof(float), "states, deltas, coefficients");
