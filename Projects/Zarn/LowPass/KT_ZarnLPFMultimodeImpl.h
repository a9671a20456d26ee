#pragma once
/**
 * The Multimode render family: its two cores in the shape the low-pass render frame asks for,
 * the solver tolerances of every member, and the definition of `KT_ZarnLPF::processMultimode`.
 *
 * Thirty-two members: SvfMode (0 "LP 24db", 1 "LP 12db", 2 "HP", 3 "BP") x quality 0..3 x
 * tuned/untuned.
 * - `KT_ZarnMultimodeModel` serves LP 24 dB, HP and BP: two state-variable sections in series
 *   with the half-band low-pass between them (run at the render rate, no decimation) and, at
 *   four times the host rate, a one-pole smoother after it. The mode picks the sections' taps:
 *   LP 24 dB low/low, HP high/high, BP high then low. It runs in the Multimode frame.
 * - `KT_ZarnMultimodeLP12Model` serves LP 12 dB: one low-pass section in the common frame, with
 *   the output scale 4.
 * Quality 0 feeds each section its output of the previous sample; qualities 1 to 3 solve each
 * section's loop within the sample with the bracketing solver, to the tolerances of
 * `kZarnMultimodeTolerance` (LP 12 dB's tuned member at quality 1, where its loop oscillates by
 * itself, also to a part of the loop's level: see its core). Tuned members read sub-table 3 of
 * their quality's tuning set.
 *
 * Only the Multimode instance files include this header; they instantiate the members
 * explicitly.
 *
 * Thread contract: the renders run on the audio thread or a voice worker (see
 * `KT_ZarnLPFFrame`).
 */
#include "ObjectLibrary/DSP/KT_HalfBand.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFFrameImpl.h"
#include "Projects/Zarn/LowPass/KT_ZarnMultimodeCore.h"

#include <cmath>
#include <type_traits>

/** The Multimode sub-table of the tuning sets. */
constexpr int32_t kZarnMultimodeSubTable = 3;

/** SvfMode values of the members. */
constexpr int32_t kZarnSvfLP24 = 0;
constexpr int32_t kZarnSvfLP12 = 1;
constexpr int32_t kZarnSvfHP = 2;
constexpr int32_t kZarnSvfBP = 3;

/** 2^-n. */
constexpr float kZarnPow2Neg(int32_t n)
{
    float v = 1.0f;
    for (int32_t i = 0; i < n; ++i)
        v *= 0.5f;
    return v;
}

/**
 * The bracket tolerance of a member's section (1 or 2; LP 12 dB has section 1 only), by SvfMode,
 * quality and tuning; 0 at quality 0, which does not solve. The tuned members of qualities 1
 * and 2 solve the first section coarser than the second; LP 12 dB's untuned member at quality 3
 * solves finer than its tuned one.
 */
constexpr float kZarnMultimodeTolerance(
    int32_t svfMode, int32_t quality, bool tuned, int32_t section)
{
    if (quality <= 0)
        return 0.0f;
    if (svfMode == kZarnSvfLP12) {
        constexpr int32_t untunedBits[4] = { 0, 11, 13, 20 };
        constexpr int32_t tunedBits[4] = { 0, 15, 17, 19 };
        return kZarnPow2Neg(tuned ? tunedBits[quality] : untunedBits[quality]);
    }
    if (quality == 3)
        return kZarnPow2Neg(19);
    if (tuned)
        return kZarnPow2Neg(section == 1 ? 15 : 17);
    if (quality == 1)
        return kZarnPow2Neg(11);
    // Quality 2, untuned: the band-pass solves its second section finer than the others.
    return kZarnPow2Neg(section == 1 ? 15 : (svfMode == kZarnSvfBP ? 15 : 13));
}

/** The two-section core: LP 24 dB (and any SvfMode outside 1..3), HP or BP. */
template <int32_t SvfMode, int32_t Quality, bool Tuned> struct KT_ZarnMultimodeModel {
    static_assert(SvfMode == kZarnSvfLP24 || SvfMode == kZarnSvfHP || SvfMode == kZarnSvfBP,
        "the two-section modes");
    static constexpr int32_t kStateCount = 2;
    static constexpr float kOutputScale = 15.4741497f;
    static constexpr bool kMultimodeFrame = true;
    static constexpr bool kSolved = KT_ZarnLPFQuality<Quality>::kSolved;
    static constexpr bool kLinkSmoother = KT_ZarnLPFQuality<Quality>::kOversampling == 4;
    static constexpr bool kHighPass1 = SvfMode != kZarnSvfLP24;
    static constexpr bool kHighPass2 = SvfMode == kZarnSvfHP;
    static constexpr float kTolerance1 = kZarnMultimodeTolerance(SvfMode, Quality, Tuned, 1);
    static constexpr float kTolerance2 = kZarnMultimodeTolerance(SvfMode, Quality, Tuned, 2);

    struct Call {
        explicit Call(const KT_ZarnLPFCallContext& /*ctx*/) { }
    };

    static void computeCoefficients(
        KT_FilterCoeffs& out, float frequency, float resonance, const KT_ZarnLPFCallContext& ctx)
    {
        KT_ZarnMultimode::untunedCoefficients(out, frequency, resonance, ctx.samplePeriod);
    }

    /** Half-band memory and second section from zero; both sections' solvers restart. */
    static void clear(KT_ZarnLPFVoice& voice, const KT_ZarnLPFCallContext& /*ctx*/)
    {
        KT_ZarnMultimodeArea& area = voice.multimode;
        area.halfBand = HalfBandState {};
        area.section2 = KT_ZarnSvfSectionMemory {};
        if constexpr (kSolved) {
            KT_ZarnLPFSolver::clear(voice);
            area.solver2.clear();
        }
    }

    [[gnu::always_inline]] static void tick(KT_ZarnLPFVoice& voice, Call& /*call*/, float x)
    {
        namespace M = KT_ZarnMultimode;
        KT_ZarnMultimodeArea& area = voice.multimode;
        const float g = voice.mCoeffs.c[0];
        const float c = voice.mCoeffs.c[1];
        const float drive = M::driveOf(c);
        const float u = x * voice.mEff[KT_ZarnLPFVoice::kSlotInputGain];
        float w = 0.0f;
        if constexpr (!kSolved) {
            w = M::step<kHighPass1>(voice.mState, g, c, drive, u);
        } else {
            KT_ZarnLPFSolver::solveSample(voice, kTolerance1,
                [&] { return M::SectionLoop4<kHighPass1>(voice.mState, g, c, drive, u); });
            w = voice.mState.x1;
        }
        w = halfBandDecimate(w, &area.halfBand);
        if constexpr (kLinkSmoother) {
            w = M::kLinkInput * w + M::kLinkMemory * area.link;
            area.link = w;
        }
        KT_ZarnSvfSectionMemory& s2 = area.section2;
        if constexpr (!kSolved) {
            M::step<kHighPass2>(s2, g, c, drive, w);
        } else {
            KT_ZarnLPFSolver::solveSample(area.solver2, area.history2, s2, kTolerance2,
                [&] { return M::SectionLoop4<kHighPass2>(s2, g, c, drive, w); });
        }
        area.history2[2] = area.history2[1];
        area.history2[1] = area.history2[0];
        area.history2[0] = s2.x0;
        // The frame keeps section 1's output history from x0 and reads the tap from x1.
        voice.mState.x1 = s2.x1;
    }
};

/**
 * The one-section LP 12 dB core, in the common frame.
 *
 * The tuned member of quality 1 solves a loop that oscillates by itself (damping below 0) to a
 * bracket that also shrinks with the loop's level. Its fixed tolerance, 2^-15 (3e-5), is about
 * 1/64 of the section's level in a full oscillation, but the oscillation starts from the input
 * noise, some 1e-5 in the section. There a bracket of 2^-15 is as wide as the signal, the band
 * integrator takes about the solver's guess (the parabola through the history) instead of the
 * loop's value, and at the top cutoffs at 2x of 44.1 or 48 kHz (six to eight samples a period,
 * where that guess misses by half the level or more) the loop so driven does not grow: it stayed
 * near the noise for seconds. A bracket no wider than 1/64 of the level keeps the solved loop's
 * growth at every level. From the level where 1/64 of it reaches 2^-15 on (the full oscillation
 * at every cutoff from note 56 up) the tolerance is 2^-15 as before, so the oscillation itself
 * does not change. Elsewhere the tolerance stays fixed: where the damping is 0 or more (the loop
 * does not grow by itself), and in the untuned member, whose coarser 2^-11 is a sizeable part
 * of its oscillation's level and sets its pitch. At four times the rate (qualities 2 and 3) the
 * loops start at once as they are.
 */
template <int32_t Quality, bool Tuned> struct KT_ZarnMultimodeLP12Model {
    static constexpr int32_t kStateCount = 2;
    static constexpr float kOutputScale = 4.0f;
    static constexpr bool kSolved = KT_ZarnLPFQuality<Quality>::kSolved;
    static constexpr float kTolerance = kZarnMultimodeTolerance(kZarnSvfLP12, Quality, Tuned, 1);
    /** The tolerance follows the loop's level (see above). */
    static constexpr bool kLevelTolerance = Quality == 1 && Tuned;
    /** The bracket's width at most, as a part of the level |b| + |y|. */
    static constexpr float kLevelFraction = 1.0f / 64.0f;
    /** The finest bracket (2^-30), for a section at exact zero. */
    static constexpr float kToleranceFloor = 9.31322575e-10f;

    /**
     * The tolerance of a sample of the self-oscillating loop: kTolerance, or kLevelFraction of
     * the section's level where that is finer (not below kToleranceFloor). A NaN level keeps
     * kTolerance.
     */
    [[gnu::always_inline]] static float levelTolerance(const KT_FilterCoeffs& state)
    {
        const float level = std::fabs(state.c[0]) + std::fabs(state.x0);
        const float t = level * kLevelFraction;
        if (!(t < kTolerance))
            return kTolerance;
        return t > kToleranceFloor ? t : kToleranceFloor;
    }

    struct Call {
        explicit Call(const KT_ZarnLPFCallContext& /*ctx*/) { }
    };

    static void computeCoefficients(
        KT_FilterCoeffs& out, float frequency, float resonance, const KT_ZarnLPFCallContext& ctx)
    {
        KT_ZarnMultimode::untunedCoefficients(out, frequency, resonance, ctx.samplePeriod);
    }

    static void clear(KT_ZarnLPFVoice& voice, const KT_ZarnLPFCallContext& /*ctx*/)
    {
        if constexpr (kSolved)
            KT_ZarnLPFSolver::clear(voice);
    }

    [[gnu::always_inline]] static void tick(KT_ZarnLPFVoice& voice, Call& /*call*/, float x)
    {
        namespace M = KT_ZarnMultimode;
        const float g = voice.mCoeffs.c[0];
        const float c = voice.mCoeffs.c[1];
        const float drive = M::driveOf(c);
        const float u = x * voice.mEff[KT_ZarnLPFVoice::kSlotInputGain];
        if constexpr (!kSolved) {
            M::step<false>(voice.mState, g, c, drive, u);
        } else {
            float tolerance = kTolerance;
            if constexpr (kLevelTolerance) {
                if (c < 0.0f)
                    tolerance = levelTolerance(voice.mState);
            }
            KT_ZarnLPFSolver::solveSample(voice, tolerance,
                [&] { return M::SectionLoop4<false>(voice.mState, g, c, drive, u); });
        }
    }
};

/** The core of a member: LP 12 dB for SvfMode 1, the two-section core otherwise. */
template <int32_t SvfMode, int32_t Quality, bool Tuned>
using KT_ZarnMultimodeCoreOf = std::conditional_t<SvfMode == kZarnSvfLP12,
    KT_ZarnMultimodeLP12Model<Quality, Tuned>,
    KT_ZarnMultimodeModel<(SvfMode == kZarnSvfHP || SvfMode == kZarnSvfBP) ? SvfMode : kZarnSvfLP24,
        Quality, Tuned>>;

template <int32_t SvfMode, int32_t Quality, bool Tuned>
void KT_ZarnLPF::processMultimode(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    static_assert(Quality >= 0 && Quality <= 3, "quality levels are 0..3");
    static_assert(SvfMode >= 0 && SvfMode <= 3, "the members are SvfMode 0..3");
    using Coeffs = std::conditional_t<Tuned, KT_ZarnLPFTunedAt<Quality, kZarnMultimodeSubTable>,
        KT_ZarnLPFUntuned>;
    KT_ZarnLPFFrame<KT_ZarnMultimodeCoreOf<SvfMode, Quality, Tuned>, KT_ZarnLPFQuality<Quality>,
        Coeffs>::process(firstSubBlock, numSubBlocks, frame, io);
}

// The 32 members are built once, each in the instance file of its rate
// (KT_ZarnLPFMultimode*.cpp): declared here so that a file that includes this header (a test
// taking their addresses) links those and does not generate copies of its own, which the linker
// could pick over the build's optimised ones for the whole executable.
extern template void KT_ZarnLPF::processMultimode<0, 0, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<0, 0, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<0, 1, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<0, 1, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<0, 2, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<0, 2, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<0, 3, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<0, 3, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<1, 0, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<1, 0, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<1, 1, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<1, 1, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<1, 2, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<1, 2, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<1, 3, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<1, 3, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<2, 0, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<2, 0, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<2, 1, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<2, 1, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<2, 2, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<2, 2, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<2, 3, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<2, 3, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<3, 0, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<3, 0, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<3, 1, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<3, 1, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<3, 2, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<3, 2, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<3, 3, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnLPF::processMultimode<3, 3, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
