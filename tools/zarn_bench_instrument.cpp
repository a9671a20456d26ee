// zarn-bench's instrument cases: what the whole instrument costs with its init patch.
//
// Each case engages a fresh instance through the render session (the same driver as
// zarn-render), sets the voice count to 16, the accuracy and the voice worker threads ("MuCore"),
// holds the notes, renders a quarter second past the note starts and then measures the render of
// the given length. The real-time factor is audio time over wall time; the CPU share is the
// process's CPU time over audio time, as a percentage of one core. It counts every thread, so
// with the worker threads on it can pass 100 % (workers waiting for their next job count too).

#include "tools/zarn_bench_instrument.h"

#include "KantilFrame/Voices/KT_VoiceCircuit.h"
#include "Projects/Zarn/Zarn_AudioMan.h"
#include "Projects/Zarn/Zarn_RenderSession.h"

#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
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

/** Resident set of the process in bytes (0 when /proc cannot be read). */
int64_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    int64_t pages = 0;
    int64_t resident = 0;
    if (!(statm >> pages >> resident))
        return 0;
    return resident * int64_t(sysconf(_SC_PAGESIZE));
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

/** Voices of the instance's voice circuit that sound now. */
int32_t soundingVoices(Zarn_AudioMan& am)
{
    auto* circuit = dynamic_cast<KT_VoiceCircuit*>(am.findModule("VCC"));
    const uint32_t* bits = circuit != nullptr ? circuit->getVoiceActivityBits() : nullptr;
    return bits != nullptr ? std::popcount(*bits) : 0;
}

Cost measure(int32_t voices, int32_t quality, bool workers, double seconds)
{
    Zarn_RenderSession session(sessionSettings(quality));
    session.setParameter("VCC", "Voices", 7.f); // 16 voices
    session.setParameter("VCC", "MuCore", workers ? 1.f : 0.f);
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
    return { wall > 0.0 ? audio / wall : 0.0, cpu / audio * 100.0, sounding };
}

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
