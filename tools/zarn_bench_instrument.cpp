// zarn-bench's instrument cases: what the whole instrument costs with its init patch.
//
// Each case engages a fresh instance through the render session (the same driver as
// zarn-render), sets the voice count to 16, the accuracy and the voice worker threads ("MuCore"),
// holds the notes, renders a quarter second past the note starts and then measures the render of
// the given length. The real-time factor is audio time over wall time; the CPU share is the
// process's CPU time over audio time, as a percentage of one core. It counts every thread, so
// with the worker threads on it can pass 100 % (workers waiting for their next job count too).
//
// The processor case holds the thread that makes the instance to a number of processors before
// it makes it: the workers the voice circuit starts inherit that affinity, so the render thread
// and every worker share those processors. It runs once as an ordinary thread and once (where the
// system allows it) under SCHED_FIFO, as hosts run their audio thread; the workers follow the
// render thread's scheduling. The two differ most on a busy machine, where ordinary workers share
// their processors with every other process's threads.

#include "tools/zarn_bench_instrument.h"

#include "KantilFrame/Voices/KT_VoiceCircuit.h"
#include "Projects/Zarn/Zarn_AudioMan.h"
#include "Projects/Zarn/Zarn_RenderSession.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 64;

double processCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

Zarn_RenderSession::Settings sessionSettings(int32_t quality)
{
    Zarn_RenderSession::Settings settings;
    settings.sampleRate = kRate;
    settings.blockSize = kBlock;
    settings.quality = quality;
    return settings;
}

struct Cost {
    double realTimeFactor;
    double cpuShare;
    int32_t sounding; ///< voices sounding when the measurement began
};

/** The instance's voice circuit (null when it has none). */
KT_VoiceCircuit* voiceCircuit(Zarn_AudioMan& am)
{
    return dynamic_cast<KT_VoiceCircuit*>(am.findModule("VCC"));
}

/** Voices of the instance's voice circuit that sound now. */
int32_t soundingVoices(Zarn_AudioMan& am)
{
    KT_VoiceCircuit* circuit = voiceCircuit(am);
    const uint32_t* bits = circuit != nullptr ? circuit->getVoiceActivityBits() : nullptr;
    return bits != nullptr ? std::popcount(*bits) : 0;
}

struct Measurement {
    Cost cost;
    double wallSeconds;
};

/** workerThreshold: sounding voices from which the workers are used (0: the circuit's own). */
Measurement measureRun(
    int32_t voices, int32_t quality, bool workers, double seconds, int32_t workerThreshold = 0)
{
    Zarn_RenderSession session(sessionSettings(quality));
    session.setParameter("VCC", "Voices", 7.f); // 16 voices
    session.setParameter("VCC", "MuCore", workers ? 1.f : 0.f);
    if (KT_VoiceCircuit* circuit = voiceCircuit(session.audioMan());
        circuit != nullptr && workerThreshold > 0)
        circuit->setWorkerThreshold(workerThreshold);
    for (int32_t k = 0; k < voices; ++k)
        session.queueNote(0.0, 3600.0, 36 + 3 * k, 100);
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    const int64_t warmup = session.framesOf(0.25);
    for (int64_t done = 0; done < warmup; done += kBlock)
        session.renderBlock(left.data(), right.data(), kBlock);

    const int32_t sounding = soundingVoices(session.audioMan());
    const int64_t frames = session.framesOf(seconds);
    const double cpuStart = processCpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    for (int64_t done = 0; done < frames; done += kBlock)
        session.renderBlock(left.data(), right.data(), kBlock);
    const double wall
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double cpu = processCpuSeconds() - cpuStart;
    const double audio = double(frames) / kRate;
    return { { wall > 0.0 ? audio / wall : 0.0, cpu / audio * 100.0, sounding }, wall };
}

Cost measure(int32_t voices, int32_t quality, bool workers, double seconds)
{
    return measureRun(voices, quality, workers, seconds).cost;
}

/**
 * Holds the calling thread to the first `count` processors of its affinity (none when count is
 * 0); gives the old affinity back at the end.
 */
class ProcessorLimit {
public:
    explicit ProcessorLimit(int32_t count)
    {
        CPU_ZERO(&mSaved);
        if (count <= 0 || sched_getaffinity(0, sizeof(mSaved), &mSaved) != 0) {
            mOk = count <= 0;
            return;
        }
        cpu_set_t limited;
        CPU_ZERO(&limited);
        int32_t taken = 0;
        for (int32_t cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
            if (CPU_ISSET(cpu, &mSaved)) {
                CPU_SET(cpu, &limited);
                ++taken;
            }
        }
        mChanged = taken == count && sched_setaffinity(0, sizeof(limited), &limited) == 0;
        mOk = mChanged;
    }
    ~ProcessorLimit()
    {
        if (mChanged)
            sched_setaffinity(0, sizeof(mSaved), &mSaved);
    }
    ProcessorLimit(const ProcessorLimit&) = delete;
    ProcessorLimit& operator=(const ProcessorLimit&) = delete;
    bool ok() const { return mOk; }

private:
    cpu_set_t mSaved;
    bool mOk = false;
    bool mChanged = false;
};

/**
 * Runs the calling thread under SCHED_FIFO at a middle priority, as a host runs its audio thread,
 * while it lives (when the system allows it); its old scheduling comes back at the end. Workers
 * started before take it over the next time they wake.
 */
class RealTimeScheduling {
public:
    explicit RealTimeScheduling(bool wanted)
    {
        if (!wanted || pthread_getschedparam(pthread_self(), &mSavedPolicy, &mSavedParam) != 0)
            return;
        sched_param param {};
        param.sched_priority
            = (sched_get_priority_min(SCHED_FIFO) + sched_get_priority_max(SCHED_FIFO)) / 2;
        mChanged = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
    }
    ~RealTimeScheduling()
    {
        if (mChanged)
            pthread_setschedparam(pthread_self(), mSavedPolicy, &mSavedParam);
    }
    RealTimeScheduling(const RealTimeScheduling&) = delete;
    RealTimeScheduling& operator=(const RealTimeScheduling&) = delete;
    bool changed() const { return mChanged; }

private:
    int mSavedPolicy = 0;
    sched_param mSavedParam {};
    bool mChanged = false;
};

void benchMemoryOfInstance()
{
    const int64_t before = residentBytes();
    Zarn_RenderSession session(sessionSettings(-1));
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    session.queueNote(0.0, 1.0, 60, 100);
    // Every module has rendered once, so lazily touched pages count too.
    for (int32_t b = 0; b < 100; ++b)
        session.renderBlock(left.data(), right.data(), kBlock);
    const int64_t after = residentBytes();
    std::printf("\nmemory of an engaged instrument instance\n");
    std::printf("engage block (KT_AudioMan::getBlockSize): %d bytes\n",
        int(session.audioMan().getBlockSize()));
    std::printf("resident set growth after engage and 100 blocks: %lld bytes\n",
        static_cast<long long>(after - before));
}

} // namespace

void benchInstrument(double seconds)
{
    std::printf("\ninstrument: init patch, %.1f s at %.0f Hz in %d-frame blocks, held voices\n",
        seconds, kRate, int(kBlock));
    std::printf("%-7s %-9s %-8s %-8s %18s %16s\n", "voices", "sounding", "quality", "workers",
        "real-time factor", "CPU % of a core");
    for (const int32_t voices : { 1, 4, 8, 16 }) {
        for (int32_t quality = 0; quality < 4; ++quality) {
            for (const bool workers : { false, true }) {
                const Cost c = measure(voices, quality, workers, seconds);
                std::printf("%-7d %-9d %-8d %-8s %18.1f %16.2f\n", int(voices), int(c.sounding),
                    int(quality), workers ? "on" : "off", c.realTimeFactor, c.cpuShare);
            }
        }
    }
    benchMemoryOfInstance();
}

void benchHeldVoices(const int32_t* voices, int32_t counts, int32_t quality, bool workers,
    double seconds, int32_t runs)
{
    constexpr int32_t kMaxCounts = 16;
    counts = std::clamp(counts, 1, kMaxCounts);
    runs = std::max(runs, 1);
    std::printf("\nheld voices: init patch, quality %d, workers %s, %d runs of %.1f s at %.0f Hz "
                "in %d-frame blocks (runs interleaved over the counts)\n",
        int(quality), workers ? "on" : "off", int(runs), seconds, kRate, int(kBlock));
    std::vector<double> shares[kMaxCounts];
    for (int32_t r = 0; r < runs; ++r) {
        for (int32_t c = 0; c < counts; ++c)
            shares[c].push_back(measure(voices[c], quality, workers, seconds).cpuShare);
    }
    double least[kMaxCounts] = {};
    double median[kMaxCounts] = {};
    std::printf("%-7s %16s %16s\n", "voices", "CPU % min", "CPU % median");
    for (int32_t c = 0; c < counts; ++c) {
        std::sort(shares[c].begin(), shares[c].end());
        least[c] = shares[c].front();
        median[c] = shares[c][shares[c].size() / 2];
        std::printf("%-7d %16.3f %16.3f\n", int(voices[c]), least[c], median[c]);
    }
    for (int32_t c = 1; c < counts; ++c) {
        const double span = double(voices[c] - voices[0]);
        if (span <= 0.0)
            continue;
        std::printf("per voice, slope from %d to %d voices: min %.3f %%, median %.3f %%\n",
            int(voices[0]), int(voices[c]), (least[c] - least[0]) / span,
            (median[c] - median[0]) / span);
    }
}

void benchInstrumentCores(double seconds, int32_t runs)
{
    constexpr int32_t kVoices = 16;
    constexpr int32_t kQuality = 2;
    std::printf("\nvoice workers: init patch, %d held voices, quality %d, %.1f s at %.0f Hz in "
                "%d-frame blocks, %d runs\n",
        int(kVoices), int(kQuality), seconds, kRate, int(kBlock), int(runs));
    std::printf("%-24s %13s %16s %15s %18s %14s\n", "case", "min wall (s)", "median wall (s)",
        "speed-up (min)", "speed-up (median)", "median CPU %");
    struct Case {
        const char* name;
        bool workers;
        int32_t processors; ///< 0: no limit
        bool realTime; ///< the render thread under SCHED_FIFO, as a host's audio thread
    };
    static constexpr Case kCases[] = { { "workers off", false, 0, false },
        { "workers on, 2 cores", true, 2, false }, { "workers on, 4 cores", true, 4, false },
        { "RT workers off", false, 0, true }, { "RT workers on, 2 cores", true, 2, true },
        { "RT workers on, 4 cores", true, 4, true } };
    double baseMin = 0.0;
    double baseMedian = 0.0;
    for (const Case& c : kCases) {
        std::vector<double> walls;
        std::vector<double> shares;
        bool limited = true;
        for (int32_t r = 0; r < runs; ++r) {
            // The instance (and so its workers) is made inside the limit.
            ProcessorLimit limit(c.processors);
            limited = limited && limit.ok();
            RealTimeScheduling scheduling(c.realTime);
            if (c.realTime && !scheduling.changed())
                break;
            const Measurement m = measureRun(kVoices, kQuality, c.workers, seconds);
            walls.push_back(m.wallSeconds);
            shares.push_back(m.cost.cpuShare);
        }
        if (walls.empty()) {
            std::printf("%-24s (real-time scheduling not permitted)\n", c.name);
            continue;
        }
        std::sort(walls.begin(), walls.end());
        std::sort(shares.begin(), shares.end());
        const double least = walls.front();
        const double median = walls[walls.size() / 2];
        if (!c.workers) {
            baseMin = least;
            baseMedian = median;
        }
        std::printf("%-24s %13.3f %16.3f %15.2f %18.2f %14.1f%s\n", c.name, least, median,
            least > 0.0 ? baseMin / least : 0.0, median > 0.0 ? baseMedian / median : 0.0,
            shares[shares.size() / 2], limited ? "" : "  (processors could not be limited)");
    }
}

void benchWorkerThreshold(double seconds, int32_t runs)
{
    constexpr int32_t kProcessors = 4;
    std::printf("\nvoice workers from the first sounding voice on, %d processors: wall-clock "
                "speed-up over the workers off and, in brackets, CPU time over the workers off's "
                "(medians of %d runs of %.1f s)\n",
        int(kProcessors), int(runs), seconds);
    std::printf(
        "%-8s %14s %14s %14s %14s\n", "voices", "quality 0", "quality 1", "quality 2", "quality 3");
    for (int32_t voices = 1; voices <= 6; ++voices) {
        std::printf("%-8d", int(voices));
        for (int32_t quality = 0; quality < 4; ++quality) {
            std::vector<double> ratios;
            std::vector<double> cpuRatios;
            for (int32_t r = 0; r < runs; ++r) {
                ProcessorLimit limit(kProcessors);
                const Measurement off = measureRun(voices, quality, false, seconds);
                const Measurement on = measureRun(voices, quality, true, seconds, 1);
                ratios.push_back(on.wallSeconds > 0.0 ? off.wallSeconds / on.wallSeconds : 0.0);
                cpuRatios.push_back(
                    off.cost.cpuShare > 0.0 ? on.cost.cpuShare / off.cost.cpuShare : 0.0);
            }
            std::sort(ratios.begin(), ratios.end());
            std::sort(cpuRatios.begin(), cpuRatios.end());
            std::printf(
                " %6.2f (%5.2f)", ratios[ratios.size() / 2], cpuRatios[cpuRatios.size() / 2]);
        }
        std::printf("\n");
    }
}

int64_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    int64_t pages = 0;
    int64_t resident = 0;
    if (!(statm >> pages >> resident))
        return 0;
    return resident * int64_t(sysconf(_SC_PAGESIZE));
}
