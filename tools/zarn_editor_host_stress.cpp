#include "tools/zarn_editor_host_stress.h"

#include "KT_VST/common/KT_VstAbi.h"
#include "tools/pluginhost/EditorHost.h"
#include "tools/pluginhost/Vst2Host.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include <poll.h>
#include <time.h>

// Under callgrind the measured runs are counted alone (the first ticks' whole draw left out).
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ZARN_CALLGRIND_ZERO() CALLGRIND_ZERO_STATS
#define ZARN_CALLGRIND_DUMP(what) CALLGRIND_DUMP_STATS_AT(what)
#else
#define ZARN_CALLGRIND_ZERO()
#define ZARN_CALLGRIND_DUMP(what)
#endif

using namespace ZarnPluginHost;

namespace ZarnStress {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kHostIdleInterval = std::chrono::milliseconds(20);
constexpr int kBlockFrames = 64;
constexpr double kSampleRate = 48000.0;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    size_t calls = 0;
    double median = 0.0;
    double p95 = 0.0;
    double p99 = 0.0;
    double longest = 0.0;
    double total = 0.0;
};

Figures figuresOf(std::vector<double> ms)
{
    Figures f;
    f.calls = ms.size();
    if (ms.empty())
        return f;
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, size_t(std::floor(q * double(ms.size() - 1) + 0.5)))];
    };
    f.median = at(0.5);
    f.p95 = at(0.95);
    f.p99 = at(0.99);
    f.longest = ms.back();
    for (double v : ms)
        f.total += v;
    return f;
}

void printFigures(const char* label, const Figures& f)
{
    std::printf("stress %s: %zu idle calls, median %.3f ms, 95th %.3f ms, 99th %.3f ms, "
                "longest %.3f ms\n",
        label, f.calls, f.median, f.p95, f.p99, f.longest);
}

/** The parameters automation moves: the filters' continuous knobs, as a few automated lanes
    would; the first ones when the names tell nothing. */
std::vector<int32_t> automatedParameters(Vst2Host& host)
{
    std::vector<int32_t> chosen;
    const int32_t count = host.effect().numParams;
    for (int32_t i = 0; i < count && chosen.size() < 4; ++i) {
        const std::string name = host.text(KT_Vst::kEffGetParamName, i);
        if (name.rfind("VCF", 0) == 0
            && (name.find("Freq") != std::string::npos || name.find("Cutoff") != std::string::npos
                || name.find("Reso") != std::string::npos))
            chosen.push_back(i);
    }
    for (int32_t i = 1; i < count && chosen.size() < 4; ++i)
        if (std::find(chosen.begin(), chosen.end(), i) == chosen.end())
            chosen.push_back(i);
    return chosen;
}

/** The editor's window on the screen, for the pointer flood. */
struct ScreenBox {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

/** Pointer motions a second: ten times what a fast mouse reports. Unpaced, the flood saturates
    the X server itself, and every client's requests (ours too) wait behind it. */
constexpr int kFloodRate = 10000;

/** Pointer motion through XTest on a connection of its own, `kFloodRate` a second. */
void floodMotion(const ScreenBox& box, const std::atomic<bool>& running, std::atomic<int64_t>& sent)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    int64_t n = 0;
    const auto start = Clock::now();
    while (running.load(std::memory_order_relaxed)) {
        if (n % 64 == 0)
            std::this_thread::sleep_until(
                start + std::chrono::microseconds(n * 1000000 / kFloodRate));
        // A figure of eight over the window: every motion lands on some control or other.
        const double t = double(n) * 0.013;
        const int x = box.x + int((0.5 + 0.45 * std::sin(t)) * box.w);
        const int y = box.y + int((0.5 + 0.45 * std::sin(2.0 * t)) * box.h);
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        ++n;
        // The flooder's own buffer stays small; the server gets them as fast as it reads.
        if (n % 64 == 0)
            XSync(display, False);
    }
    XSync(display, False);
    sent.store(n);
    XCloseDisplay(display);
}

/** Renders `kBlockFrames` blocks in real time on a thread of its own until stopped. */
class AudioThread {
public:
    explicit AudioThread(Vst2Host& host)
        : mThread([this, &host] {
            auto next = Clock::now();
            const auto block
                = std::chrono::nanoseconds(int64_t(1e9 * double(kBlockFrames) / kSampleRate));
            while (mRunning.load(std::memory_order_relaxed)) {
                host.renderBlock(kBlockFrames, nullptr, 0);
                next += block;
                if (next < Clock::now())
                    next = Clock::now();
                std::this_thread::sleep_until(next);
            }
        })
    {
    }
    ~AudioThread() { stop(); }
    void stop()
    {
        mRunning = false;
        if (mThread.joinable())
            mThread.join();
    }

private:
    std::atomic<bool> mRunning { true };
    std::thread mThread;
};

/** One host idle round: the host's own events, the editor's idle call timed, the rest of the
    20 ms slept. */
double idleOnce(Vst2Host& host, HostDisplay& display, std::vector<double>* into)
{
    pollfd fd { display.fileDescriptor(), POLLIN, 0 };
    const auto due = Clock::now() + kHostIdleInterval;
    ::poll(&fd, 1, 0);
    display.drain();
    const auto start = Clock::now();
    host.dispatch(KT_Vst::kEffEditIdle);
    const double ms = msSince(start);
    if (into != nullptr)
        into->push_back(ms);
    std::this_thread::sleep_until(due);
    return ms;
}

void idleFor(Vst2Host& host, HostDisplay& display, double seconds, std::vector<double>* into)
{
    const auto end = Clock::now() + std::chrono::microseconds(int64_t(seconds * 1e6));
    while (Clock::now() < end)
        idleOnce(host, display, into);
}

/** Whether the idle calls under automation and after a state load kept to the bounds (each
 *  bound passed is reported). */
bool withinBounds(const Figures& automated, double stateLoad, const StressOptions& options)
{
    bool good = true;
    if (automated.median > options.medianBoundMs || automated.p99 > options.p99BoundMs) {
        std::fprintf(stderr,
            "stress: the idle call is slow under automation (bounds %.0f ms "
            "median, %.0f ms 99th)\n",
            options.medianBoundMs, options.p99BoundMs);
        good = false;
    }
    if (automated.longest > options.longestBoundMs) {
        std::fprintf(stderr, "stress: one idle call blocked the host for %.0f ms (bound %.0f ms)\n",
            automated.longest, options.longestBoundMs);
        good = false;
    }
    if (stateLoad > options.stateLoadBoundMs) {
        std::fprintf(stderr, "stress: a state load's idle call took %.0f ms (bound %.0f ms)\n",
            stateLoad, options.stateLoadBoundMs);
        good = false;
    }
    return good;
}

} // namespace

bool runVst2IdleCost(Vst2Host& host, HostDisplay& display, const IdleCostOptions& options)
{
    AudioThread audio(host);
    // The first ticks draw the whole editor and load its images: not what rest costs.
    idleFor(host, display, 2.0, nullptr);
    // The wall clock as a host's timer sees it, and the UI thread's own processor time (what a
    // busy machine's preemptions leave out of it).
    const auto threadMs = [] {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
    };
    std::vector<double> wallShares;
    std::vector<double> cpuShares;
    size_t calls = 0;
    ZARN_CALLGRIND_ZERO();
    for (int run = 1; run <= options.runs; ++run) {
        std::vector<double> times;
        double cpu = 0.0;
        const auto start = Clock::now();
        const auto end = start + std::chrono::microseconds(int64_t(options.seconds * 1e6));
        while (Clock::now() < end) {
            pollfd fd { display.fileDescriptor(), POLLIN, 0 };
            const auto due = Clock::now() + kHostIdleInterval;
            ::poll(&fd, 1, 0);
            display.drain();
            const double cpuStart = threadMs();
            const auto callStart = Clock::now();
            host.dispatch(KT_Vst::kEffEditIdle);
            times.push_back(msSince(callStart));
            cpu += threadMs() - cpuStart;
            std::this_thread::sleep_until(due);
        }
        const double wall = msSince(start);
        const Figures f = figuresOf(times);
        wallShares.push_back(100.0 * f.total / wall);
        cpuShares.push_back(100.0 * cpu / wall);
        calls += f.calls;
        std::printf("idle cost run %d: %zu idle calls in %.2f s: %.4f %% of a core by the wall "
                    "clock, %.4f %% in thread time; call median %.4f ms, longest %.4f ms\n",
            run, f.calls, wall / 1000.0, wallShares.back(), cpuShares.back(), f.median, f.longest);
    }
    ZARN_CALLGRIND_DUMP("idle-cost runs");

    // State loads as a host loads a project: four of the automated parameters differ between
    // the two states; the next idle calls after each load are timed (and counted alone under
    // callgrind).
    const std::vector<int32_t> parameters = automatedParameters(host);
    std::string states[2];
    std::string error;
    for (int k = 0; k < 2; ++k) {
        for (const int32_t index : parameters)
            host.setParameter(index, k == 0 ? 0.25f : 0.75f);
        idleFor(host, display, 0.3, nullptr);
        if (!host.saveState(states[k], error)) {
            std::fprintf(stderr, "idle cost: no state: %s\n", error.c_str());
            return false;
        }
    }
    std::vector<double> loads;
    ZARN_CALLGRIND_ZERO();
    for (int round = 0; round < 2 * options.runs; ++round) {
        idleFor(host, display, 0.2, nullptr);
        if (!host.restoreState(states[round % 2], error)) {
            std::fprintf(stderr, "idle cost: the state did not load: %s\n", error.c_str());
            return false;
        }
        // The editor ticks at most every 25 ms: three calls reach its tick.
        double longest = 0.0;
        for (int i = 0; i < 3; ++i)
            longest = std::max(longest, idleOnce(host, display, nullptr));
        loads.push_back(longest);
    }
    ZARN_CALLGRIND_DUMP("state loads");
    audio.stop();
    std::sort(loads.begin(), loads.end());
    std::printf("idle cost: %zu state loads: the longest of the next three idle calls min %.3f "
                "ms, median %.3f ms, longest %.3f ms\n",
        loads.size(), loads.front(), loads[loads.size() / 2], loads.back());
    std::sort(wallShares.begin(), wallShares.end());
    std::sort(cpuShares.begin(), cpuShares.end());
    std::printf("idle cost: %zu idle calls in %d runs of %.1f s: wall clock min %.4f %%, median "
                "%.4f %%; thread time min %.4f %%, median %.4f %% of a core\n",
        calls, options.runs, options.seconds, wallShares.front(), wallShares[wallShares.size() / 2],
        cpuShares.front(), cpuShares[cpuShares.size() / 2]);
    return true;
}

bool runVst2Stress(
    Vst2Host& host, HostDisplay& display, unsigned long window, const StressOptions& options)
{
    bool good = true;
    std::vector<double> times;
    const auto idleOnce
        = [&](std::vector<double>* into) { return ZarnStress::idleOnce(host, display, into); };
    const auto idleFor = [&](double seconds, std::vector<double>* into) {
        ZarnStress::idleFor(host, display, seconds, into);
    };

    // Nothing changing: what the open editor costs a host at rest.
    idleFor(1.0, nullptr);
    std::vector<double> rest;
    const auto restStart = Clock::now();
    idleFor(2.0, &rest);
    const double restWall = msSince(restStart);
    const Figures restFigures = figuresOf(rest);
    printFigures("at rest", restFigures);
    std::printf("stress at rest: %.3f %% of a core in the idle calls\n",
        100.0 * restFigures.total / restWall);

    std::string before;
    std::string error;
    if (!host.saveState(before, error)) {
        std::fprintf(stderr, "stress: no state: %s\n", error.c_str());
        return false;
    }

    // The audio thread renders in real time; automation moves a few parameters.
    std::atomic<bool> running { true };
    AudioThread audio(host);
    const std::vector<int32_t> parameters = automatedParameters(host);
    std::atomic<int64_t> changes { 0 };
    std::thread automation([&] {
        const auto step = std::chrono::nanoseconds(int64_t(1e9 / std::max(options.rate, 1)));
        auto next = Clock::now();
        int64_t n = 0;
        while (running.load(std::memory_order_relaxed)) {
            const int32_t index = parameters[size_t(n) % parameters.size()];
            const double phase = double(n / int64_t(parameters.size())) * 0.01 + double(index);
            host.setParameter(index, float(0.5 + 0.4 * std::sin(phase)));
            ++n;
            next += step;
            std::this_thread::sleep_until(next);
        }
        changes.store(n);
    });
    std::atomic<bool> flooding { options.flood };
    std::atomic<int64_t> motions { 0 };
    std::thread flood;
    if (options.flood) {
        ScreenBox box;
        Display* own = static_cast<Display*>(display.nativeDisplay());
        Window child = 0;
        XWindowAttributes attributes {};
        XGetWindowAttributes(own, Window(window), &attributes);
        XTranslateCoordinates(
            own, Window(window), DefaultRootWindow(own), 0, 0, &box.x, &box.y, &child);
        box.w = attributes.width;
        box.h = attributes.height;
        flood = std::thread([&flooding, &motions, box] { floodMotion(box, flooding, motions); });
    }

    const auto runStart = Clock::now();
    idleFor(options.seconds, &times);
    const double runMs = msSince(runStart);
    running = false;
    flooding = false;
    automation.join();
    audio.stop();
    if (flood.joinable())
        flood.join();
    const Figures automated = figuresOf(times);
    std::printf("stress: %lld parameter changes in %.1f s (%.0f a second) on %zu parameters%s\n",
        static_cast<long long>(changes.load()), runMs / 1000.0,
        double(changes.load()) * 1000.0 / runMs, parameters.size(),
        options.flood ? ", with a pointer flood" : "");
    if (options.flood)
        std::printf("stress: %lld pointer motions sent (%.0f a second)\n",
            static_cast<long long>(motions.load()), double(motions.load()) * 1000.0 / runMs);
    printFigures("under automation", automated);

    // A state load from the UI thread (as hosts load a project or a preset): the next idle
    // calls show it.
    idleFor(0.3, nullptr);
    std::string after;
    double stateLoad = 0.0;
    for (int round = 0; round < 2 && good; ++round) {
        const std::string& bytes = round == 0 ? before : after;
        if (round == 0 && !host.saveState(after, error))
            break;
        if (!host.restoreState(bytes, error)) {
            std::fprintf(stderr, "stress: the state did not load: %s\n", error.c_str());
            good = false;
            break;
        }
        // The editor ticks at most every 25 ms: two calls reach its tick.
        double longest = 0.0;
        for (int i = 0; i < 3; ++i)
            longest = std::max(longest, idleOnce(nullptr));
        stateLoad = std::max(stateLoad, longest);
        idleFor(0.2, nullptr);
    }
    std::printf("stress: a state load's next idle calls take at most %.3f ms\n", stateLoad);

    if (!options.check)
        return good;
    return withinBounds(automated, stateLoad, options) && good;
}

} // namespace ZarnStress
