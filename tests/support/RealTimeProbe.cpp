// The real-time probe's per-thread counts and its report (see RealTimeProbe.h).

#include "tests/support/RealTimeProbe.h"

#include "tests/support/ProbeHooks.h"

#include <execinfo.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kRecorded = 12;
constexpr int kFrames = 14;
constexpr unsigned long kTextBytes = 96;

struct Offence {
    ZarnTest::ProbeHooks::Kind kind;
    const char* what;
    char text[kTextBytes];
    void* frames[kFrames];
    int numFrames;
};

// Plain thread-local data of the executable: reading it allocates nothing and calls nothing.
struct ThreadCounts {
    bool armed;
    /** Set while the probe itself runs: what it calls is not the watched code's doing. */
    bool inside;
    int64_t counts[3];
    Offence recorded[kRecorded];
    int numRecorded;
};
thread_local ThreadCounts gThread {};

const char* kindName(ZarnTest::ProbeHooks::Kind kind)
{
    switch (kind) {
    case ZarnTest::ProbeHooks::Kind::Allocation:
        return "allocation";
    case ZarnTest::ProbeHooks::Kind::FileCall:
        return "file call";
    case ZarnTest::ProbeHooks::Kind::BlockingLock:
        return "blocking lock";
    }
    return "?";
}

bool sameStack(const Offence& a, const Offence& b)
{
    if (a.numFrames != b.numFrames)
        return false;
    for (int f = 0; f < a.numFrames; ++f) {
        if (a.frames[f] != b.frames[f])
            return false;
    }
    return true;
}

} // namespace

void ZarnTest::ProbeHooks::note(
    Kind kind, const char* what, const char* text, unsigned long length) noexcept
{
    ThreadCounts& t = gThread;
    if (!t.armed || t.inside)
        return;
    t.inside = true;
    ++t.counts[int(kind)];
    if (t.numRecorded < kRecorded) {
        Offence& o = t.recorded[t.numRecorded];
        o.kind = kind;
        o.what = what;
        o.text[0] = 0;
        if (text != nullptr) {
            unsigned long n = 0;
            for (; n + 1 < kTextBytes && (length == 0 ? text[n] != 0 : n < length); ++n)
                o.text[n] = text[n] == '\n' ? ' ' : text[n];
            o.text[n] = 0;
        }
        o.numFrames = backtrace(o.frames, kFrames);
        // One entry per place: a call repeated every block is named once.
        bool seen = false;
        for (int i = 0; i < t.numRecorded && !seen; ++i)
            seen = sameStack(t.recorded[i], o);
        if (!seen)
            ++t.numRecorded;
    }
    t.inside = false;
}

ZarnTest::ProbeHooks::Quiet::Quiet() noexcept
    : mWasInside(gThread.inside)
{
    gThread.inside = true;
}

ZarnTest::ProbeHooks::Quiet::~Quiet()
{
    gThread.inside = mWasInside;
}

ZarnTest::RealTimeProbe::RealTimeProbe()
{
    // The first backtrace loads the unwinder (allocating): once here, before arming.
    void* warm[2];
    backtrace(warm, 2);
    gThread = ThreadCounts {};
    gThread.armed = true;
}

ZarnTest::RealTimeProbe::~RealTimeProbe()
{
    gThread.armed = false;
}

void ZarnTest::RealTimeProbe::disarm()
{
    gThread.armed = false;
}

void ZarnTest::RealTimeProbe::arm()
{
    gThread.armed = true;
}

void ZarnTest::RealTimeProbe::clear()
{
    const bool wasArmed = gThread.armed;
    gThread = ThreadCounts {};
    gThread.armed = wasArmed;
}

int64_t ZarnTest::RealTimeProbe::allocations() const
{
    return gThread.counts[int(ProbeHooks::Kind::Allocation)];
}

int64_t ZarnTest::RealTimeProbe::fileCalls() const
{
    return gThread.counts[int(ProbeHooks::Kind::FileCall)];
}

int64_t ZarnTest::RealTimeProbe::blockingLocks() const
{
    return gThread.counts[int(ProbeHooks::Kind::BlockingLock)];
}

std::string ZarnTest::RealTimeProbe::report()
{
    const bool wasArmed = gThread.armed;
    gThread.armed = false;
    std::string text = std::to_string(allocations()) + " allocations, "
        + std::to_string(fileCalls()) + " file calls, " + std::to_string(blockingLocks())
        + " blocking locks";
    for (int i = 0; i < gThread.numRecorded; ++i) {
        const Offence& o = gThread.recorded[i];
        text += std::string("\n  ") + kindName(o.kind) + " " + o.what;
        if (o.text[0] != 0)
            text += std::string(" \"") + o.text + "\"";
        text += ":";
        char** names = backtrace_symbols(o.frames, o.numFrames);
        // Frames 0 and 1 are the probe's own and the interposed function.
        for (int f = 2; f < o.numFrames; ++f)
            text += std::string("\n    ") + (names != nullptr ? names[f] : "?");
        std::free(names);
    }
    gThread.armed = wasArmed;
    return text;
}
