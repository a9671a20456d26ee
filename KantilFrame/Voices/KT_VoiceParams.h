#pragma once
/** `KT_VoiceParams`: the layout of `KT_VoiceCircuit`'s own parameter values. */
#include <cstdint>

/**
 * The circuit's own parameter values, kept after the circuit base's run list. Discrete values
 * are ints, continuous ones floats. The wheel parameters live in the object; the step table too.
 */
struct KT_VoiceParams {
    int32_t voices; ///< own 0
    int32_t voicing; ///< 1
    int32_t mode; ///< 2 (the parameter value; `internalMode` is the voice mode)
    int32_t glideMode; ///< 3
    float glide; ///< 4
    float glide2; ///< 5
    float glideRange; ///< 6
    int32_t pitchBendUp; ///< 7
    int32_t pitchBendDown; ///< 8
    int32_t drift; ///< 9
    int32_t tuningMode; ///< 10
    char tuningName[64]; ///< 11 (complex text)
    float tuningTable[128]; ///< 12 (complex data, semitones per key)
    int32_t transpose; ///< 13
    float fineTuneCents; ///< 14
    float voiceDetune[8]; ///< 15..22
    int32_t notePriority; ///< 23
    int32_t multiCore; ///< 24
    int32_t continuousEnv; ///< 25
    int32_t internalNote; ///< 26
    int32_t internalVelocity; ///< 27
    uint32_t keyPressed[4]; ///< 28 (one bit per key)
    int32_t arpSync; ///< 33
    int32_t arpOrder; ///< 34
    int32_t arpLoop; ///< 35
    int32_t arpOctave; ///< 36
    int32_t arpLoopLength; ///< 37
    int32_t arpGlide; ///< 38
    int32_t arpRunning; ///< 39
    /** The voice mode: 0 poly, 1 mono, 2 legato, 3 arpeggiator, 4 duo, 5 unison, 6 poly2. */
    int32_t internalMode;
    /** Set-up words. */
    int32_t firstModRow;
    int32_t numVoices;
    int32_t voiceMemorySize;
    const float* spreadTable;
    int32_t spreadCount;
};
