#pragma once
// zarn-render's parts: the WAV writer both render paths feed, and the path through a plug-in.

#include "Projects/Zarn/Zarn_MidiSchedule.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ZarnRender {

/** One line on standard error, "zarn-render: " first. */
void say(const std::string& text);

/** Renders one block of `frames` into `left` and `right`. */
using BlockSource = std::function<void(float* left, float* right, int32_t frames)>;

/**
 * Writes `total` frames at `rate` in blocks of `block` from `source` to `out` as stereo 32-bit
 * float WAV, with progress for long renders; the exit code (0, or 1 when the file failed).
 */
int writeWav(
    const std::string& out, double rate, int32_t block, int64_t total, const BlockSource& source);

/** What a render through a plug-in needs. */
struct PluginJob {
    std::string plugin; ///< a VST3 bundle folder or a VST2 library
    std::string stateIn; ///< a state file to restore first, or empty
    std::string stateOut; ///< where to save the state after the render, or empty
    std::string out;
    double rate = 48000.0;
    int32_t block = 64;
    bool offline = false;
    /** No render and no WAV file: the state is restored and saved only. */
    bool stateOnly = false;
    double playing = 0.0; ///< seconds the queued MIDI plays
    double tail = 2.0;
};

/** Loads the plug-in, restores the state file, plays `schedule` through it for the seconds it
 *  plays and the tail, writes the WAV file and saves the state file; the exit code. */
int renderThroughPlugin(const PluginJob& job, Zarn_MidiSchedule& schedule);

} // namespace ZarnRender
