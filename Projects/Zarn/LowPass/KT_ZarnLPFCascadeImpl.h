#pragma once
/**
 * The Cascade render family: `KT_ZarnCascadeModel`, the Cascade core in the shape the low-pass
 * render frame asks for, and the definition of `KT_ZarnLPF::processCascade`.
 *
 * Thirty-two members: mode ("24db" taps stage 4, "12db" stage 2) x colour ("clean", "rough") x
 * quality 0..3 x tuned/untuned. Quality 0 closes the loop with the previous sample's feedback;
 * qualities 1..3 solve it within the sample with the four-lane bracketing solver (tolerance
 * 2^-11, at quality 3 2^-19); qualities 2 and 3 run at four times the host rate, 0 and 1 at
 * twice. Tuned members read sub-table 5 (clean) or 4 (rough) of their quality's tuning set.
 *
 * Only the Cascade instance files (KT_ZarnLPFCascade2x.cpp, KT_ZarnLPFCascade4x.cpp) include
 * this header; they instantiate the members explicitly.
 *
 * Thread contract: the renders run on the audio thread or a voice worker (see
 * `KT_ZarnLPFFrame`).
 */
#include "ObjectLibrary/DSP/KT_BracketSolver.h"
#include "Projects/Zarn/LowPass/KT_ZarnCascadeCore.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFFrameImpl.h"

#include <type_traits>

/** The Cascade sub-tables of the tuning sets, by colour: 5 clean, 4 rough. */
constexpr int32_t kZarnCascadeSubTable[2] = { 5, 4 };

/** The Cascade core for the frame: mode 0 "24db" or 1 "12db", colour 0 or 1, quality 0..3. */
template <int32_t Mode, int32_t Colour, int32_t Quality> struct KT_ZarnCascadeModel {
    static_assert(Mode == 0 || Mode == 1, "24db or 12db");
    static_assert(Colour == 0 || Colour == 1, "clean or rough");
    static constexpr int32_t kStateCount = KT_ZarnCascade::kStateCount;
    static constexpr float kOutputScale = KT_ZarnCascade::kOutputScale;
    static constexpr bool kSolved = KT_ZarnLPFQuality<Quality>::kSolved;
    static constexpr float kTolerance = KT_ZarnLPFQuality<Quality>::kTolerance;
    using Loop = KT_ZarnCascade::Loop4<Mode, Colour>;

    struct Call {
        explicit Call(const KT_ZarnLPFCallContext& /*ctx*/) { }
    };

    static void computeCoefficients(
        KT_FilterCoeffs& out, float frequency, float resonance, const KT_ZarnLPFCallContext& ctx)
    {
        KT_ZarnCascade::untunedCoefficients(out, frequency, resonance, ctx.samplePeriod);
    }

    static void clear(KT_ZarnLPFVoice& voice, const KT_ZarnLPFCallContext& /*ctx*/)
    {
        if constexpr (kSolved)
            KT_ZarnLPFSolver::clear(voice);
    }

    [[gnu::always_inline]] static void tick(KT_ZarnLPFVoice& voice, Call& /*call*/, float x)
    {
        const float inGain = voice.mEff[KT_ZarnLPFVoice::kSlotInputGain];
        if constexpr (!kSolved) {
            KT_ZarnCascade::stepDelayed<Mode, Colour>(voice.mState, voice.mCoeffs, x, inGain);
        } else {
            KT_ZarnLPFSolver::solveSample(
                voice, kTolerance, [&] { return Loop(voice.mCoeffs, voice.mState, x, inGain); });
        }
    }
};

template <int32_t Mode, int32_t Colour, int32_t Quality, bool Tuned>
void KT_ZarnLPF::processCascade(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    static_assert(Quality >= 0 && Quality <= 3, "quality levels are 0..3");
    using Coeffs = std::conditional_t<Tuned,
        KT_ZarnLPFTunedAt<Quality, kZarnCascadeSubTable[Colour]>, KT_ZarnLPFUntuned>;
    KT_ZarnLPFFrame<KT_ZarnCascadeModel<Mode, Colour, Quality>, KT_ZarnLPFQuality<Quality>,
        Coeffs>::process(firstSubBlock, numSubBlocks, frame, io);
}
