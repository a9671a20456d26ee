#pragma once
/**
 * `KT_ZarnOscDiagnostics`: the oscillator renders' reports of values that should not occur
 * (a pitch, increment or output that is not a number, an edge fraction outside 0..1, more edges
 * in one sample than a model expects, a render that could not run).
 *
 * Renders run on the audio thread and the voice workers, where a report may come every sample.
 * Each kind is therefore counted every time (one atomic add) but logged only the first time it
 * occurs in the process, so a persistent fault does not flood the log (which goes silent for
 * good after 100000 lines); that line goes through the real-time log, never to a file from the
 * render's thread.
 *
 * Thread contract: `report` and `count` from any thread; `resetForTests` only while no render
 * runs (tests).
 */
#include <cstdint>

struct KT_ZarnOscDiagnostics {
    enum Kind : int32_t {
        kDriftNotANumber, ///< the drift value of a call
        kPitchNotANumber, ///< a control step's pitch vector
        kIncrementNotANumber, ///< a control step's phase increments
        kThresholdNotANumber, ///< a control step's shape thresholds
        kCoefficientNotANumber, ///< a control step's further control value
        kOutputNotANumber, ///< a DC-blocked output sample
        kOutputTooLarge, ///< a DC-blocked output sample above 10 in magnitude
        kEdgeFraction, ///< an edge fraction outside 0..1 (or not a number), clamped
        kEdgeCount, ///< more edges in one sample than the model expects
        kEdgeDropped, ///< an edge beyond the event list's room, dropped
        kSettingsMissing, ///< a render ran without the global settings block; voice silenced
        kRenderFailed, ///< a render stopped on an assertion or exception; voice silenced
        kStateNotFinite, ///< a voice's state went non-finite; call silenced, voice cleared
        kBadCall, ///< a render call with a sub-block span or bus it cannot serve
        kTablesMissing, ///< a render found its correction tables not built; voice silenced
        kNumKinds
    };

    /**
     * Counts the kind; on its first occurrence in the process posts one line of `format` with
     * up to two values, passed as doubles (so the format converts them with %f only). Any
     * thread.
     */
    static void report(Kind kind, const char* format, double a = 0.0, double b = 0.0);
    /** How often the kind was reported since the start (or the last reset). Any thread. */
    static int32_t count(Kind kind);
    /** Clears every count and re-arms every first-time log. Tests only. */
    static void resetForTests();
};
