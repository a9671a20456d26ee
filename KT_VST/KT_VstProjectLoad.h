#pragma once
/**
 * `KT_VstProjectLoad`: whether a VST2 state chunk arrives as part of opening a host project.
 *
 * A host that opens a project creates each instance and hands it its chunk before it starts
 * rendering. So a chunk that comes less than 2 seconds after its instance was made, while the
 * VST2 instances of the process have made fewer than 2 process calls together, is a project
 * load. Once one chunk of the process was, every later chunk of any instance marks its
 * instance's state as coming from a project (but is not itself taken as a project load).
 *
 * The process-wide process-call counter and the project-load flag live here.
 *
 * Thread contract: `countProcessCall` on the audio thread (lock-free), everything else on any
 * thread.
 */
#include <cstdint>

class KT_VstProjectLoad {
public:
    /** Length of the window after an instance's creation, in milliseconds. */
    static constexpr uint32_t kWindowMs = 2000;
    /** Process calls of the process before which the window is open. */
    static constexpr uint64_t kWindowProcessCalls = 2;

    struct Decision {
        /** The chunk is read as part of a project load. */
        bool projectLoad = false;
        /** The instance's state comes from a project. */
        bool markProjectState = false;
        /** Whole seconds since the instance was made (unsigned 32-bit millisecond ticks). */
        uint32_t seconds = 0;
    };

    /**
     * Decides for one chunk: `nowMs` and `createdMs` are 32-bit millisecond ticks (wrapping),
     * `processCalls` the process calls so far, `flagSet` the process-wide flag, which a chunk
     * inside the window sets.
     */
    static Decision decide(
        uint32_t nowMs, uint32_t createdMs, uint64_t processCalls, bool& flagSet);

    /** The same against the process-wide counter and flag. Any thread. */
    static Decision decideForProcess(uint32_t nowMs, uint32_t createdMs);

    /** Counts one process call of any VST2 instance. Audio thread. */
    static void countProcessCall();
    /** Process calls so far. Any thread. */
    static uint64_t processCalls();
    /** Whether a project load was seen in this process. Any thread. */
    static bool projectLoadSeen();
};
