#pragma once
/**
 * The Fenwie render family: `KT_ZarnFenwieModel`, the Fenwie core in the shape the low-pass
 * render frame asks for, and the definition of `KT_ZarnLPF::processFenwie`.
 *
 * Sixteen members: band-pass or low-pass tap x quality 0..3 x tuned/untuned. Every quality
 * solves the node with the four-lane bracketing solver, to the model's own tolerance (2^-9,
 * 2^-11, 2^-11, 2^-19); qualities 2 and 3 run at four times the host rate, 0 and 1 at twice.
 * Tuned members read sub-table 0 of their quality's tuning set. The shape mix reaches the core in
 * `mCoeffs.x0`; the post-VCA feedback enters through the soft clipper (the frame's branch for
 * model 4); the tap is scaled by volume x 16 x 4. The record mapping is in KT_ZarnFenwieCore.h.
 *
 * Only the Fenwie instance files (KT_ZarnLPFFenwie2x.cpp, KT_ZarnLPFFenwie4x.cpp) include this
 * header; they instantiate the members explicitly.
 *
 * Thread contract: the renders run on the audio thread or a voice worker (see
 * `KT_ZarnLPFFrame`).
 */
#include "Projects/Zarn/LowPass/KT_ZarnFenwieCore.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFFrameImpl.h"

#include <type_traits>

/** The Fenwie core for the frame: low-pass or band-pass tap, quality 0..3. */
template <bool Bandpass, int32_t Quality> struct KT_ZarnFenwieModel {
    static_assert(Quality >= 0 && Quality <= 3, "quality levels are 0..3");
    static constexpr int32_t kStateCount = KT_ZarnFenwie::kStateCount;
    static constexpr float kOutputScale = KT_ZarnFenwie::kOutputScale;
    static constexpr float kTolerance = KT_ZarnFenwie::kTolerance[Quality];
    /** The tuning sub-table of the Fenwie curve. */
    static constexpr int32_t kSubTable = 0;

    struct Call {
        explicit Call(const KT_ZarnLPFCallContext& /*ctx*/)
            : rest(KT_ZarnFenwie::dampRest())
        {
        }
        VF rest;
    };

    static void computeCoefficients(
        KT_FilterCoeffs& out, float frequency, float resonance, const KT_ZarnLPFCallContext& ctx)
    {
        KT_ZarnFenwie::untunedCoefficients(out, frequency, resonance, ctx.samplePeriod);
    }

    static void clear(KT_ZarnLPFVoice& voice, const KT_ZarnLPFCallContext& /*ctx*/)
    {
        KT_ZarnLPFSolver::clear(voice);
    }

    [[gnu::always_inline]] static void tick(KT_ZarnLPFVoice& voice, Call& call, float x)
    {
        const float gained = x * voice.mEff[KT_ZarnLPFVoice::kSlotInputGain];
        KT_ZarnLPFSolver::solveSample(voice, kTolerance, [&] {
            return KT_ZarnFenwie::Loop4<Bandpass>(voice.mCoeffs, voice.mState, gained, call.rest);
        });
    }
};

template <bool Bandpass, int32_t Quality, bool Tuned>
void KT_ZarnLPF::processFenwie(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    using Model = KT_ZarnFenwieModel<Bandpass, Quality>;
    using Coeffs = std::conditional_t<Tuned, KT_ZarnLPFTunedAt<Quality, Model::kSubTable>,
        KT_ZarnLPFUntuned>;
    KT_ZarnLPFFrame<Model, KT_ZarnLPFQuality<Quality>, Coeffs>::process(
        firstSubBlock, numSubBlocks, frame, io);
}
