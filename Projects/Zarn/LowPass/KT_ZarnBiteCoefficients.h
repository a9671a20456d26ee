#pragma once
/**
 * The BITE low-pass model's coefficient functions, revision 1 and revision 2, callable on their
 * own: the BITE renders call them through their core, and other models that run their own loop
 * on the same coefficients (internal model 11) call them directly.
 *
 * Both revisions make nine coefficients in `KT_FilterCoeffs` (count 9) from a cutoff F' in hertz
 * already divided by the oversampling factor, a resonance 0..1 and the host rate fs with its
 * period T. The design frequency is F = F' x the revision's frequency factor; two bilinear
 * one-poles at F and 3F (tan(x T pi / 2) x 4: the factor 4 and T belong to the host rate and stay
 * at every oversampling factor), a feedback high-pass with the gain J / (C + J) and pole
 * (J - C) / (C + J) (J = 8 fs, C = 2 pi x corner x F), the DC-blocking pole 1 - 64 T, the
 * feedback smoother's pole (fs - k) / (fs + k) and the feedback gain. The two revisions keep
 * the last four in different slots (`KT_ZarnBiteRevision`), the same slots as the tuning rows.
 *
 * Every expression keeps the written operation order and precision (the build disables
 * contraction), so the untuned coefficients of qualities 2 and 3 are those of quality 1 at half
 * the cutoff.
 *
 * Thread contract: pure functions; any thread.
 */
#include "KantilFrame/Math/KT_VF.h"
#include "ObjectLibrary/DSP/KT_FilterCoeffs.h"

#include <cmath>
#include <cstdint>

/** What separates the two circuit revisions of the BITE model: constants and slot layout. */
struct KT_ZarnBiteRevision {
    /** Design frequency F = cutoff x this. */
    float frequencyFactor;
    /** The feedback high-pass corner: C = 2 pi x this x F. */
    float highpassCorner;
    /** The feedback smoother's pole (fs - k) / (fs + k). */
    float smootherCorner;
    /** Feedback gain per unit of resonance (product in double precision). */
    double feedbackGain;
    /** The mixes of the feedback node: direct x DC-blocked input, then smoothed x smoother. */
    double mixDirect;
    double mixBlocked;
    double finalDirect;
    double finalSmoothed;
    /** Coefficient slots: high-pass gain and pole, DC-blocker pole, smoother pole. */
    int32_t highpassGain;
    int32_t highpassPole;
    int32_t dcPole;
    int32_t smootherPole;
    /** The tuning sub-table whose rows hold these coefficients. */
    int32_t tuningSubTable;
};

namespace KT_ZarnBite {

constexpr int32_t kCoeffCount = 9;
constexpr int32_t kStateCount = 9;
/** The resonance term's slot. */
constexpr int32_t kFeedbackGain = 8;
constexpr float kPi = 3.14159265f;

/** [revision - 1]. */
inline constexpr KT_ZarnBiteRevision kRevisions[2] = {
    { 0.68032527f, 4.5f, 3218.98f, 1.4025, 1.0 - 0.18, 0.18, 1.0 - 0.13, 0.13, 5, 6, 7, 4, 1 },
    { 0.20905685f, 50.0f, 1023.2f, 5.5, 0.82, 0.18, 0.61, 0.39, 4, 5, 6, 7, 2 },
};

// The solved loop forms the mixes in single precision; they must be the plain constants.
static_assert(static_cast<float>(1.0 - 0.18) == 0.82f && static_cast<float>(1.0 - 0.13) == 0.87f);

template <int32_t Revision> constexpr const KT_ZarnBiteRevision& revision()
{
    static_assert(Revision == 1 || Revision == 2, "the BITE has revisions 1 and 2");
    return kRevisions[Revision - 1];
}

/** a / b through the reciprocal estimate refined by one Newton step. */
inline float refinedQuotient(float a, float b)
{
    const float r0 = rcpEstimate(b);
    const float r = r0 - (r0 * b - 1.0f) * r0;
    return a * r;
}

/**
 * The nine untuned coefficients of a revision for the cutoff F' (Hz / oversampling factor) and
 * resonance r at the host rate fs (period T). Sets count 9.
 */
template <int32_t Revision>
inline void untunedCoefficients(
    KT_FilterCoeffs& out, float cutoff, float resonance, float sampleRate, float samplePeriod)
{
    constexpr const KT_ZarnBiteRevision& k = revision<Revision>();
    const float T = samplePeriod;
    const float F = cutoff * k.frequencyFactor;
    const float a = 4.0f * std::tan(((T * F) * kPi) * 0.5f);
    const float b = 4.0f * std::tan((((F * 3.0f) * T) * kPi) * 0.5f);
    // Revision 1 forms the high-pass corner in double precision, revision 2 in single.
    const float c = Revision == 1 ? static_cast<float>(static_cast<double>(F)
                        * static_cast<double>(k.highpassCorner) * 2.0 * static_cast<double>(kPi))
                                  : ((k.highpassCorner * F) * 2.0f) * kPi;
    out.c[0] = (a - 1.0f) / (a + 1.0f);
    out.c[1] = a / (a + 1.0f);
    out.c[2] = (b - 1.0f) / (b + 1.0f);
    out.c[3] = b / (b + 1.0f);
    const float j = static_cast<float>(static_cast<double>(sampleRate) * 2.0 * 4.0);
    const float q = static_cast<float>(1.0 / static_cast<double>(c + j));
    out.c[k.highpassGain] = q * j;
    out.c[k.highpassPole] = (j - c) * q;
    out.c[k.dcPole] = static_cast<float>(1.0 - static_cast<double>(64.0f * T));
    out.c[k.smootherPole]
        = refinedQuotient(sampleRate - k.smootherCorner, sampleRate + k.smootherCorner);
    out.c[kFeedbackGain] = static_cast<float>(static_cast<double>(resonance) * k.feedbackGain);
    out.count = kCoeffCount;
}

/** Revision 1 (SlnKyRevision 1). */
inline void untunedCoefficientsRevision1(
    KT_FilterCoeffs& out, float cutoff, float resonance, float sampleRate, float samplePeriod)
{
    untunedCoefficients<1>(out, cutoff, resonance, sampleRate, samplePeriod);
}

/** Revision 2 (any other SlnKyRevision). */
inline void untunedCoefficientsRevision2(
    KT_FilterCoeffs& out, float cutoff, float resonance, float sampleRate, float samplePeriod)
{
    untunedCoefficients<2>(out, cutoff, resonance, sampleRate, samplePeriod);
}

} // namespace KT_ZarnBite
