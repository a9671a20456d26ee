#pragma once
/**
 * `KT_ZarnMultimode`: the state-variable section of the Multimode low-pass model (model 2),
 * which its renders run once (LP 12 dB) or twice in series (LP 24 dB, HP, BP) per oversampled
 * sample.
 *
 * A section is two integrators in a loop: the band integrator b is fed through a biased cubic
 * soft clipper, the low integrator l from b, and the fed-back output y = 3 b + l + the damping
 * path through a biased knee clipper, which for small b is y = l + c b. The drive into the
 * clipper is v = 2 a u - 0.78 y + 0.2 with a = 0.1 - 0.06 x resonance; the bias 0.2 cancels
 * through h = S(v) - S(0.2). The knee's bias 0.22 lies just past its linear range, so a section
 * at rest settles a little off zero (about 1.4e-5), which the frame's DC blocker removes.
 * A low-pass section passes on l, a high-pass section the clipped drive h.
 *
 * Coefficients (count 2): c0 = g, the integrators' gain per oversampled sample, and
 * c1 = c = 2 - 2.01 x resonance, the damping (2 at resonance 0, -0.01 at resonance 1, where the
 * loop oscillates by itself). Untuned, g = F 1.614 9 T for the frame's cutoff F (already divided
 * by the oversampling factor), the products with 9 and T in double precision.
 *
 * The section is written once over its lane type (`float`, or `VF` with one value per lane; see
 * KT_ZarnLanes.h): `section` is one pass of it for a given fed-back output, and both ways of
 * closing its loop are made of it:
 * - `step` takes y of the previous sample (quality 0); l advances with the new b, and the knee
 *   divides by k + 1. `stepLanes` is that step over any lane type on the named memories of
 *   `SectionLanes`; with `VF` it runs four sections at once, each lane bit for bit as `step`.
 * - `SectionLoop4` is the section as a function of a candidate y, four lanes at once, for the
 *   bracketing solver (qualities 1 to 3); l advances with the b of the previous sample, and the
 *   knee multiplies by the refined reciprocal of k + 1.
 *
 * Section records are `KT_FilterCoeffs` (the frame's `mState`) or `KT_ZarnSvfSectionMemory`:
 * c[0] = b, c[1] = l, x0 = y, x1 = the tap.
 *
 * Every expression keeps its written operation order in single precision (the build disables
 * contraction), so each lane of a `VF` pass gives what the `float` pass gives on that lane's
 * values with the same knee.
 *
 * Thread contract: pure functions and stack objects inside a render call (audio thread or a
 * voice worker), on that call's voice only; no allocation, no lock.
 */
#include "KantilFrame/Math/KT_VF.h"
#include "ObjectLibrary/DSP/KT_FilterCoeffs.h"
#include "ObjectLibrary/DSP/KT_SoftClip.h"
#include "ObjectLibrary/DSP/KT_SoftClip4.h"
#include "ObjectLibrary/DSP/KT_SoftClipKnee.h"
#include "Projects/Zarn/LowPass/KT_ZarnLanes.h"

#include <cstdint>

namespace KT_ZarnMultimode {

constexpr int32_t kCoeffCount = 2;
/** g = F x kCutoffScale x kCutoffFactor x T. */
constexpr float kCutoffScale = 1.614f;
constexpr double kCutoffFactor = 9.0;
/** c = kDampingRest - kDampingSlope x resonance. */
constexpr float kDampingRest = 2.0f;
constexpr float kDampingSlope = 2.01f;
/** The drive: ((c - 2)/2.01 + 1) x 0.06 + 0.04. */
constexpr float kDriveSpan = 0.06f;
constexpr float kDriveFloor = 0.04f;
/** Weight of the fed-back output in the drive, and the drive's bias. */
constexpr float kFeedbackWeight = 0.78f;
constexpr float kDriveBias = 0.2f;
/** softClipCubic(kDriveBias): h is 0 when the drive sits at its bias. */
constexpr float kClipBias = 0.197660834f;
/** The damping path's knee, which is also its bias. */
constexpr float kKnee = 0.22f;
constexpr float kDampingOffset = 3.0f;
constexpr float kBandWeight = 3.0f;

/** The half-band output's smoother between the sections at four times the host rate. */
constexpr float kLinkInput = 0.33333337f;
constexpr float kLinkMemory = 0.6666666f;

/** Untuned coefficients for the frame's cutoff F (Hz, already divided by the oversampling). */
inline void untunedCoefficients(
    KT_FilterCoeffs& out, float cutoff, float resonance, float sampleTime)
{
    const float p = cutoff * kCutoffScale;
    out.c[0] = static_cast<float>(
        static_cast<double>(p) * kCutoffFactor * static_cast<double>(sampleTime));
    out.c[1] = kDampingRest - kDampingSlope * resonance;
    out.count = kCoeffCount;
}

/** The input drive a of the damping c: 0.1 - 0.06 x resonance. */
template <class T> [[gnu::always_inline]] inline T driveOf(T c)
{
    return ((c - kDampingRest) / kDampingSlope + 1.0f) * kDriveSpan + kDriveFloor;
}

/** 2 a u, the part of the drive that does not depend on the fed-back output. */
template <class T> [[gnu::always_inline]] inline T drivenInput(T drive, T u)
{
    const T t = drive * u;
    return t + t;
}

/** One integrator step: x g + the integrator's memory. */
template <class T> [[gnu::always_inline]] inline T integrate(T x, T g, T memory)
{
    return x * g + memory;
}

// ---- the section, once over the lane type ----------------------------------------------------

/** What one pass of the section forms: the clipped drive h, the band b, the low l, the output y. */
template <class T> struct SectionPass {
    T h, b, l, y;
};

/**
 * One pass of the section for the fed-back output `fedBack`, in any lane type: `driven` is
 * 2 a u, `gain` the integrators' g, `band` the band integrator's memory and `damping` the
 * damping less 3. The two ways of closing the loop differ in two places, so each brings its own:
 * `low(b)` gives the low integrator's new value for the new band value b, and `knee(x)` is the
 * damping path's knee clip with the knee kKnee (divided, or by the refined reciprocal).
 */
template <class T, class Low, class Knee>
[[gnu::always_inline]] inline SectionPass<T> section(
    T driven, T fedBack, T gain, T band, T damping, const Low& low, const Knee& knee)
{
    T v = driven - kFeedbackWeight * fedBack;
    v = v + kDriveBias;
    const T h = KT_ZarnLane::clip(v) - kClipBias;
    const T b = integrate(h, gain, band);
    // The knee clipper's input: 2 (c - 3) b + kKnee.
    T t = damping * b;
    t = t + t;
    t = t + kKnee;
    const T k = knee(t);
    // l after the knee clip, so that it holds no register through it (the values do not depend
    // on the order).
    const T l = low(b);
    const T y = (k - kKnee) * 0.5f + (b * kBandWeight + l);
    return { h, b, l, y };
}

/** The memories of a section and its tap, by name, in one lane type. */
template <class T> struct SectionLanes {
    T band; ///< b (record c[0])
    T low; ///< l (record c[1])
    T output; ///< the fed-back output y (record x0)
    T tap; ///< l, or h for a high-pass section (record x1)
};

/**
 * One sample with y of the previous sample (quality 0), in any lane type: l advances with the
 * new b, and the knee divides by k + 1. With `VF` it runs four sections at once, each lane bit
 * for bit as the scalar step. `HighPass` picks the tap (h instead of l).
 */
template <bool HighPass, class T>
[[gnu::always_inline]] inline void stepLanes(SectionLanes<T>& m, T g, T c, T drive, T u)
{
    const T knee = KT_ZarnLane::splat<T>(kKnee);
    const T low = m.low;
    const SectionPass<T> p = section(
        drivenInput(drive, u), m.output, g, m.band, c - kDampingOffset,
        [&](T b) { return integrate(b, g, low); },
        [&](T x) { return KT_ZarnLane::kneeDivided(x, knee); });
    m.band = p.b;
    m.low = p.l;
    m.output = p.y;
    m.tap = HighPass ? p.h : p.l;
}

/**
 * One sample of a section record with y of the previous sample (quality 0). Returns the tap,
 * which is also left in x1.
 */
template <bool HighPass, class State>
[[gnu::always_inline]] inline float step(State& s, float g, float c, float drive, float u)
{
    SectionLanes<float> m { s.c[0], s.c[1], s.x0, 0.0f };
    stepLanes<HighPass>(m, g, c, drive, u);
    s.c[0] = m.band;
    s.c[1] = m.low;
    s.x0 = m.output;
    s.x1 = m.tap;
    return m.tap;
}

/**
 * The section of one sample as a function of a candidate y, four candidates at once, from the
 * section's state at the start of the sample. `evaluate` returns the residual y - y' per lane
 * and keeps every lane's values; `commit` stores one lane into a section record.
 */
template <bool HighPass> class SectionLoop4 {
public:
    template <class State>
    [[gnu::always_inline]] SectionLoop4(const State& s, float g, float c, float drive, float u)
    {
        mGain = VF(g);
        mBand = VF(s.c[0]);
        // l advances with the band value of the previous sample, the same in every lane.
        mLow = integrate(s.c[0], g, s.c[1]);
        mDriven = VF(drivenInput(drive, u));
        mDamping = VF(c - kDampingOffset);
        mKneeReciprocal = softClipKneeReciprocal4(VF(kKnee));
    }

    /** Residual y - y'(y) per lane. */
    [[gnu::always_inline]] VF evaluate(VF candidates)
    {
        const SectionPass<VF> p = section(
            mDriven, candidates, mGain, mBand, mDamping, [&](VF) { return VF(mLow); },
            [&](VF x) { return softClipKnee4(x, VF(kKnee), mKneeReciprocal); });
        // Copies, so that storing them does not keep the pass itself in memory.
        const VF h = p.h, b = p.b, y = p.y;
        h.store(mLast.h);
        b.store(mLast.b);
        y.store(mLast.y);
        return candidates - y;
    }

    /** Lane `l` of the last evaluation into the record: y' (not the candidate) into x0. */
    template <class State> [[gnu::always_inline]] void commit(int32_t l, State& s) const
    {
        s.c[0] = mLast.b[l];
        s.c[1] = mLow;
        s.x0 = mLast.y[l];
        s.x1 = HighPass ? mLast.h[l] : mLow;
    }

private:
    struct Lanes {
        alignas(16) float h[4];
        alignas(16) float b[4];
        alignas(16) float y[4];
    };

    VF mGain, mBand, mDriven, mDamping, mKneeReciprocal;
    float mLow = 0.0f;
    Lanes mLast;
};

} // namespace KT_ZarnMultimode
