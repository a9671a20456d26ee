#pragma once
/**
 * The step arpeggiator's records (voice mode 3 of `KT_VoiceCircuit`): its held-note list, its
 * running state and one step of its step table.
 */
#include <cstdint>

/** One note of the step arpeggiator's held-note list. */
struct KT_ArpHeldNote {
    int32_t key = 0;
    int32_t velocity = 0;
    int32_t id = 0;
};

/** State of the step arpeggiator (voice mode 3). */
struct KT_StepArpState {
    float phase = 0.f;
    int32_t step = 0;
    int32_t notePosition = 0;
    /** -1 before the first step. */
    int32_t octave = -1;
    int32_t sounding = 0;
    KT_ArpHeldNote held[16];
    int32_t heldCount = 0;
};

/** One step of the step arpeggiator. */
struct KT_ArpStep {
    int32_t gate = 2;
    int32_t transpose = 0;
    int32_t voices = 1;
    int32_t duration = 1;
    int32_t control = 0;
    float mod = 0.f;
};
