#pragma once
// The editor under a host's load, timed with the host's own clock: an audio thread renders, a
// host thread moves parameters as automation playback does, a person (or a stuck mouse) floods
// the editor's window with pointer motion, and the host's UI thread calls the editor's idle every
// 20 ms and times each call. The figures (median, 95th and 99th percentile, longest) go to
// stdout; a check fails only beyond generous bounds, so that a loaded machine does not fail it
// (one call of a shared machine's busy minute may take a scheduler's slice more than the aim of
// 100 ms; before the flood was mended, the first flooded call never returned).
//
// Thread contract: `runVst2Stress` on the host's UI thread; it starts and joins its own threads.

#include <string>

namespace ZarnPluginHost {
class HostDisplay;
class Vst2Host;
} // namespace ZarnPluginHost

namespace ZarnStress {

struct StressOptions {
    /** How long the automation runs. */
    double seconds = 10.0;
    /** Parameter changes a second from the host's thread. */
    int rate = 1000;
    /** Pointer motion through XTest over the editor's window while it runs. */
    bool flood = false;
    /** Fail beyond the bounds below (a loaded machine passes, a stuck editor fails). */
    bool check = false;
    double medianBoundMs = 25.0;
    double p99BoundMs = 100.0;
    double longestBoundMs = 250.0;
    double stateLoadBoundMs = 300.0;
};

/** --idle-cost: the open editor with nothing changing (an audio thread renders silence, as a
    host's engine does with its transport stopped), its idle calls timed `runs` times for
    `seconds` each. */
struct IdleCostOptions {
    double seconds = 5.0;
    int runs = 5;
};

/** Prints each run's share of a core spent in the idle calls, then their minimum and median;
    false when an idle call failed to return a state (never with a working editor). */
bool runVst2IdleCost(ZarnPluginHost::Vst2Host& host, ZarnPluginHost::HostDisplay& display,
    const IdleCostOptions& options);

/** Runs the stress on the open VST2 editor in `window`; false when a bound was passed. */
bool runVst2Stress(ZarnPluginHost::Vst2Host& host, ZarnPluginHost::HostDisplay& display,
    unsigned long window, const StressOptions& options);

} // namespace ZarnStress
