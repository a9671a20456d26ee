#pragma once
// The --busy run of zarn-editor-host: the editor open while the host's threads all work on the
// instance at once, as in a session with automation: an audio thread renders blocks with notes
// and automation points, a parameter thread sets parameters at up to 2,000 a second, and the UI
// thread serves the editor, saves and loads the state every 50 ms and clicks into the editor.
// Built with ThreadSanitizer (scripts/tsan.sh) it shows any data race between those threads and
// the editor's; in every build it checks that the output stays finite and every load is taken.
//
// Thread contract: called on the host's UI thread; it starts and joins the other two.

#include "tools/zarn_editor_host_interact.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ZarnBusy {

/** What the run needs of the host of one format beside `InteractHost`. */
struct BusyTarget {
    ZarnInteract::InteractHost& host;
    /** The parameters a host may set (VST3 IDs, VST2 indices). */
    std::vector<uint32_t> parameters;
    /** A value set as a host's parameter thread does (controller / setParameter). */
    std::function<void(uint32_t id, double value)> setFromHost;
    /** A value for the next block, as automation on the audio thread. */
    std::function<void(uint32_t id, double value)> automate;
};

/**
 * Runs the three threads for `seconds` on the editor open in `window`, clicking the on-off
 * button "VCF1_BpFenw" of the skin at `skinPath`. Prints one line; false (with the reason on
 * stderr) when the output went non-finite, a load was refused or the click target is missing.
 */
bool runBusy(const BusyTarget& target, ZarnPluginHost::HostDisplay& display, unsigned long window,
    const std::string& skinPath, double seconds);

} // namespace ZarnBusy
