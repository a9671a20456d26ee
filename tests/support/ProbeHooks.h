#pragma once
// Shared by the probe's interposed functions (AllocationProbe.cpp, RealTimeProbe.cpp): each
// interposed call tells the probe what it was, and the probe counts it when this thread armed it.

namespace ZarnTest::ProbeHooks {

enum class Kind { Allocation, FileCall, BlockingLock };

/**
 * Counts one call of `what` when the probe is armed on this thread; `text` (may be null) is what
 * a write call writes, kept for the report.
 */
void note(
    Kind kind, const char* what, const char* text = nullptr, unsigned long length = 0) noexcept;

/** Nothing this thread calls is counted while one lives (the probe's own work). */
class Quiet {
public:
    Quiet() noexcept;
    ~Quiet();
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    bool mWasInside;
};

} // namespace ZarnTest::ProbeHooks
