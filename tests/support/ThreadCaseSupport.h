#pragma once
// What the plug-in test hosts' threaded cases measure alike in both formats: whether a stretch of
// output is finite and how loud, the sweep of values a second thread sets, the tuning of an A and
// where two saved states part; and the patch with shared modulators on the worker threads.

#include "tests/support/SignalMeasure.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ZarnTest::ThreadCases {

/** What a stretch of output was like. */
struct Sound {
    bool finite = true;
    double level = 0.0;
};

inline Sound soundOf(const std::vector<float>& left, const std::vector<float>& right)
{
    Sound sound;
    for (size_t i = 0; i < left.size(); ++i)
        sound.finite = sound.finite && std::isfinite(left[i]) && std::isfinite(right[i]);
    sound.level = sound.finite ? ZarnTest::rms(left, 0, left.size()) : 0.0;
    return sound;
}

/** A normalised value for the `index`th parameter in pass `pass`: ends, middle, then between. */
inline double sweepValue(size_t index, int32_t pass)
{
    const double fixed[] = { 0.0, 1.0, 0.5 };
    if (pass < 3)
        return fixed[pass];
    return std::fmod(0.618034 * double(index + 1) * (pass - 2), 1.0);
}

/** Cents from the nearest octave of 440 Hz (the initial patch sounds A at an octave of it). */
inline double centsFromAnA(double hz)
{
    const double octaves = std::log2(hz / 440.0);
    return 1200.0 * (octaves - std::round(octaves));
}

/** The first byte at which two saved states differ (the shorter one's size when one is cut). */
inline size_t firstDifference(const std::string& a, const std::string& b)
{
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    return at;
}

/** One setting of the engine: module and parameter short names, plain value. */
struct Setting {
    const char* module;
    const char* parameter;
    float value;
};

/**
 * The init patch with its voices on the worker threads and modulators that every voice shares:
 * 16 voices, MultiCore on, the first LFO (the extended one, routed to the filter's second FM
 * input: source 16) and the second envelope restarted once for all voices ("single"), so that
 * voices on several threads read one LFO's and one envelope's state.
 */
inline constexpr Setting kSharedModulatorPatch[] = {
    { "VCC", "Voices", 7.f },
    { "VCC", "MuCore", 1.f },
    { "LFO1", "Trig", 2.f },
    { "VCF1", "FM2Src", 16.f },
    { "ENV2", "Trig", 1.f },
};

/**
 * Parameters of the instrument's global settings ("OPT") that move the voice map: per-voice
 * trims (each a word inside the trim block a save carries as one complex value), their slop, and
 * random spreads with their slops (which draw and rescale the map). A host sets them on its own
 * thread; the render applies each at its next block.
 */
inline constexpr const char* kVoiceMapParameters[]
    = { "V1T1", "V5T2", "V8T3", "TSlop", "RndC", "CSlop", "RndG", "GSlop", "RndE", "ESlop" };

/** Eight keys at once, so that the workers get voices of their own. */
inline constexpr uint8_t kWideChord[] = { 36, 43, 48, 52, 55, 60, 64, 67 };

} // namespace ZarnTest::ThreadCases
