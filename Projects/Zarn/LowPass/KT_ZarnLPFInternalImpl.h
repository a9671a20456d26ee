#pragma once
/**
 * The internal low-pass render family: the definition of `KT_ZarnLPF::processInternalModel`,
 * one member for each of the Model values 5 to 10.
 *
 * | Model | core                      | what it is                                           |
 * |-------|---------------------------|------------------------------------------------------|
 * | 5     | `KT_ZarnRcLadderCore`     | two RC sections, clipped resonance loop, solved       |
 * | 6     | `KT_ZarnSallenKeyCore`    | linear 12 dB Sallen-Key, closed form                 |
 * | 7     | `KT_ZarnResonantLoopCore` | resonant two-pole with a clipped loop, solved        |
 * | 8     | `KT_ZarnResistorCapCore`  | one capacitor charged through a resistor, closed form |
 * | 9     | `KT_ZarnDiodeCapCore`     | one capacitor charged through a diode, solved        |
 * | 10    | `KT_ZarnBypassCore`       | no filter, at the host rate                          |
 *
 * Every member is untuned and runs the same render at every quality: models 5 to 9 at twice the
 * host rate, model 10 at the host rate. The solved cores use the bracketing solver at 2^-19.
 *
 * Only the instance files (KT_ZarnLPFInternalSolved.cpp, KT_ZarnLPFInternalLinear.cpp) include
 * this header; they instantiate the members explicitly.
 *
 * Thread contract: the renders run on the audio thread or a voice worker (see
 * `KT_ZarnLPFFrame`).
 */
#include "Projects/Zarn/LowPass/KT_ZarnBypassCore.h"
#include "Projects/Zarn/LowPass/KT_ZarnDiodeCapCore.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFFrameImpl.h"
#include "Projects/Zarn/LowPass/KT_ZarnRcLadderCore.h"
#include "Projects/Zarn/LowPass/KT_ZarnResistorCapCore.h"
#include "Projects/Zarn/LowPass/KT_ZarnResonantLoopCore.h"
#include "Projects/Zarn/LowPass/KT_ZarnSallenKeyCore.h"

#include <cstdint>

/** The core and rate of an internal model. */
template <int32_t Model> struct KT_ZarnInternalModel;
template <> struct KT_ZarnInternalModel<5> {
    using Core = KT_ZarnRcLadderCore;
    using Rate = KT_ZarnLPFRate<2>;
};
template <> struct KT_ZarnInternalModel<6> {
    using Core = KT_ZarnSallenKeyCore;
    using Rate = KT_ZarnLPFRate<2>;
};
template <> struct KT_ZarnInternalModel<7> {
    using Core = KT_ZarnResonantLoopCore;
    using Rate = KT_ZarnLPFRate<2>;
};
template <> struct KT_ZarnInternalModel<8> {
    using Core = KT_ZarnResistorCapCore;
    using Rate = KT_ZarnLPFRate<2>;
};
template <> struct KT_ZarnInternalModel<9> {
    using Core = KT_ZarnDiodeCapCore;
    using Rate = KT_ZarnLPFRate<2>;
};
template <> struct KT_ZarnInternalModel<10> {
    using Core = KT_ZarnBypassCore;
    using Rate = KT_ZarnLPFRate<1>;
};

template <int32_t Model>
void KT_ZarnLPF::processInternalModel(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    static_assert(Model >= 5 && Model <= 10, "the internal models are 5..10");
    using M = KT_ZarnInternalModel<Model>;
    KT_ZarnLPFFrame<typename M::Core, typename M::Rate, KT_ZarnLPFUntuned>::process(
        firstSubBlock, numSubBlocks, frame, io);
}
