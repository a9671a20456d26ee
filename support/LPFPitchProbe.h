#pragma once
// The pitch of one tuned (or untuned) low-pass member at full resonance and one cutoff note,
// measured as the tuning test and the tuning generator measure it: a kicked voice's
// self-oscillation, or its resonance peak where it does not self-oscillate. A table of models
// adds a row by naming the model and its switches here.

#include "support/LPFVoiceRenderRig.h"
#include "support/SelfOscillation.h"

#include <cstdint>

namespace ZarnTest {

/** One low-pass member: the model and the switches that pick its variant. */
struct LPFPitchMember {
    int32_t model = 0;
    /**
     * Ladder and Cascade: LadderMode; BITE and model 11: SlnKyRevision; Multimode: SvfMode;
     * Fenwie: BpFenw.
     */
    int32_t variant = 0;
    int32_t quality = 0;
    bool tuned = true;
};

/** A voice rig of the member at `rate`, resonance 100, selected through the module. */
inline void configurePitchRig(LPFVoiceRenderRig& rig, const LPFPitchMember& m)
{
    rig.params().Res = 100.0f;
    rig.params().LMode = m.variant;
    rig.params().SkRev = m.variant;
    rig.params().SvfMode = m.variant;
    rig.params().BpFenw = m.model == 4 ? m.variant : 0;
    rig.select();
}

/**
 * The member's pitch at the cutoff note `note` and sample rate `rate`; `expectedHz` sizes the
 * analysis window (the target pitch of the note will do).
 */
inline FilterPitch measureMemberPitch(
    const LPFPitchMember& m, double rate, float note, double expectedHz)
{
    LPFVoiceRenderRig rig(rate, m.model, m.quality, m.tuned);
    rig.params().Freq = note;
    configurePitchRig(rig, m);
    return rig.measurePitch(expectedHz);
}

} // namespace ZarnTest
