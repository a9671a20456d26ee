// zarn-bench's load-time and instance-memory cases.
//
// Both run in fresh processes: what a process makes once (tables, the parameter count, the log)
// belongs to the first instance, and a process that has run other cases would hand a new
// instance memory that those freed. The bench starts itself again with a child argument for
// every repeat; the child does the work and prints its figures on one line, which the parent
// reads from a pipe.
//
// Load time: the parent notes the monotonic clock just before it starts the child; the child
// notes it on entering `main`, after the first block of its first instance (engaged at 48 kHz,
// its rate set as a host sets it, one 64-frame block rendered) and after the first block of a
// second instance made after it. From the process start the figure includes loading the
// program's shared libraries and the static initialisers, as a host's opening of the library
// does.
//
// Memory: the child engages the instances one after another, each set to 16 voices and playing
// 16 held notes for 0.1 s, so that every voice block has rendered; after each it reads its
// resident set (/proc/self/statm), what a host sees, and the C heap in use (mallinfo2). Large
// zeroed blocks (the engage block, the effect slots' blocks, the Digital delay rings) are mapped
// from the system's zero pages, outside the heap: their written pages count in the resident set;
// the child also reports the engage block and the rings' reserved bytes of one instance.

#include "tools/zarn_bench_load.h"
#include "tools/zarn_bench_instrument.h"

#include "KantilFrame/Objects/KT_AudioObject.h"
#include "Projects/Zarn/Zarn_AudioMan.h"
#include "Projects/Zarn/Zarn_RenderSession.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kLoadChild = "--load-child";
constexpr const char* kMemoryChild = "--memory-child";
constexpr double kLoadRate = 48000.0;
constexpr int32_t kLoadBlock = 64;
constexpr int32_t kMaxInstances = 64;

int64_t monotonicNs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1'000'000'000 + int64_t(t.tv_nsec);
}

int64_t loadHeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return int64_t(info.uordblks + info.hblkhd);
}

Zarn_RenderSession::Settings loadSettings()
{
    Zarn_RenderSession::Settings settings;
    settings.sampleRate = kLoadRate;
    settings.blockSize = kLoadBlock;
    return settings;
}

/** One instance to the end of its first block. */
std::unique_ptr<Zarn_RenderSession> instanceToFirstBlock()
{
    auto session = std::make_unique<Zarn_RenderSession>(loadSettings());
    std::vector<float> left(kLoadBlock);
    std::vector<float> right(kLoadBlock);
    session->renderBlock(left.data(), right.data(), kLoadBlock);
    return session;
}

int32_t loadChild(int64_t mainNs)
{
    const auto first = instanceToFirstBlock();
    const int64_t firstNs = monotonicNs();
    const auto later = instanceToFirstBlock();
    const int64_t laterNs = monotonicNs();
    std::printf("%lld %lld %lld\n", static_cast<long long>(mainNs), static_cast<long long>(firstNs),
        static_cast<long long>(laterNs));
    return 0;
}

int32_t memoryChild(int32_t instances)
{
    std::vector<std::unique_ptr<Zarn_RenderSession>> sessions;
    std::printf("%lld %lld", static_cast<long long>(residentBytes()),
        static_cast<long long>(loadHeapBytes()));
    std::vector<float> left(kLoadBlock);
    std::vector<float> right(kLoadBlock);
    for (int32_t i = 0; i < instances; ++i) {
        auto session = std::make_unique<Zarn_RenderSession>(loadSettings());
        session->setParameter("VCC", "Voices", 7.f); // 16 voices
        for (int32_t k = 0; k < 16; ++k)
            session->queueNote(0.0, 10.0, 36 + 3 * k, 100);
        const int64_t frames = session->framesOf(0.1);
        for (int64_t done = 0; done < frames; done += kLoadBlock)
            session->renderBlock(left.data(), right.data(), kLoadBlock);
        sessions.push_back(std::move(session));
        std::printf(" %lld %lld", static_cast<long long>(residentBytes()),
            static_cast<long long>(loadHeapBytes()));
    }
    // What one instance holds in its engage block and reserves for its Digital delay rings.
    Zarn_AudioMan& last = sessions.back()->audioMan();
    std::printf(" %lld %lld\n", static_cast<long long>(last.getBlockSize()),
        static_cast<long long>(last.getDigitalDelayRings().storageBytes()));
    return 0;
}

/** Runs this program again with `args`; its standard output, or "" when it failed. */
std::string runChild(const std::vector<std::string>& args, int64_t& startNs)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    startNs = monotonicNs();
    const int spawned
        = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string out;
    if (spawned == 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(pipeEnds[0], buffer, sizeof(buffer));
            if (n > 0)
                out.append(buffer, size_t(n));
            else if (n == 0 || errno != EINTR)
                break;
        }
    }
    close(pipeEnds[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)
        || WEXITSTATUS(status) != 0)
        return "";
    return out;
}

std::vector<long long> numbersOf(const std::string& line)
{
    std::vector<long long> values;
    const char* p = line.c_str();
    char* end = nullptr;
    for (;;) {
        const long long v = std::strtoll(p, &end, 10);
        if (end == p)
            break;
        values.push_back(v);
        p = end;
    }
    return values;
}

struct MinMedian {
    double min;
    double median;
};

MinMedian minMedian(std::vector<double> values)
{
    if (values.empty())
        return { 0.0, 0.0 };
    std::sort(values.begin(), values.end());
    return { values.front(), values[values.size() / 2] };
}

/** Bytes of the engage block by module: voice copies and shared block. */
struct ModuleBytes {
    int64_t voice = 0;
    int64_t shared = 0;
};

/** Adds what `module`, its children and its later siblings take; `copies` voice copies of each. */
void collectModuleBytes(
    KT_AudioObject* module, int64_t copies, std::map<std::string, ModuleBytes>& out)
{
    for (; module != nullptr; module = dynamic_cast<KT_AudioObject*>(module->getNextSibling())) {
        ModuleBytes& bytes = out[module->getShortName()];
        bytes.voice += int64_t(module->mVoiceWords) * 4 * copies;
        bytes.shared += int64_t(module->mSharedWords) * 4;
        if (auto* child = dynamic_cast<KT_AudioObject*>(module->getFirstChild()))
            collectModuleBytes(child, copies * std::max(1, module->mChildVoices), out);
    }
}

} // namespace

void benchEngageBlock()
{
    Zarn_RenderSession session(loadSettings());
    Zarn_AudioMan& am = session.audioMan();
    std::map<std::string, ModuleBytes> modules;
    collectModuleBytes(am.getRoot(), 1, modules);
    int64_t voice = 0;
    int64_t shared = 0;
    for (const auto& [name, bytes] : modules) {
        voice += bytes.voice;
        shared += bytes.shared;
    }
    constexpr double kKB = 1.0 / 1024.0;
    const int64_t block = am.getBlockSize();
    std::printf(
        "\nengage block of the instrument at %.0f Hz: %.1f KB\n", kLoadRate, double(block) * kKB);
    std::printf("%-44s %14s\n", "region", "KB");
    std::printf("%-44s %14.1f\n", "render record and rows", double(block - voice - shared) * kKB);
    std::printf(
        "%-44s %14.1f\n", "parameter and shared blocks of all modules", double(shared) * kKB);
    std::printf(
        "%-44s %14.1f\n", "voice blocks of all modules, every voice copy", double(voice) * kKB);
    for (const auto& [name, bytes] : modules) {
        if (bytes.voice >= 16 * 1024)
            std::printf(
                "  %-42s %14.1f\n", ("voice blocks of " + name).c_str(), double(bytes.voice) * kKB);
    }
}

void benchLoadTime(int32_t repeats)
{
    std::vector<double> fromStart;
    std::vector<double> fromMain;
    std::vector<double> later;
    for (int32_t r = 0; r < repeats; ++r) {
        int64_t startNs = 0;
        const std::vector<long long> v = numbersOf(runChild({ "zarn-bench", kLoadChild }, startNs));
        if (v.size() != 3)
            continue;
        fromStart.push_back(double(v[1] - startNs) * 1e-6);
        fromMain.push_back(double(v[1] - v[0]) * 1e-6);
        later.push_back(double(v[2] - v[1]) * 1e-6);
    }
    std::printf("\nload time: instrument instances at %.0f Hz to the end of their first %d-frame "
                "block, %d fresh processes\n",
        kLoadRate, int(kLoadBlock), int(fromStart.size()));
    std::printf("%-52s %10s %12s\n", "case", "min (ms)", "median (ms)");
    const auto row = [](const char* name, const std::vector<double>& values) {
        const MinMedian m = minMedian(values);
        std::printf("%-52s %10.1f %12.1f\n", name, m.min, m.median);
    };
    row("first instance, from the process start", fromStart);
    row("first instance, from main", fromMain);
    row("a later instance in the same process", later);
}

void benchInstanceMemory(int32_t instances, int32_t repeats)
{
    instances = std::clamp(instances, int32_t(2), kMaxInstances);
    std::vector<double> rssExtra;
    std::vector<double> heapExtra;
    std::vector<double> rssFirst;
    std::vector<double> heapFirst;
    double blockBytes = 0.0;
    double ringBytes = 0.0;
    for (int32_t r = 0; r < repeats; ++r) {
        int64_t startNs = 0;
        const std::vector<long long> v = numbersOf(
            runChild({ "zarn-bench", kMemoryChild, std::to_string(instances) }, startNs));
        if (v.size() != size_t(2 * (instances + 1) + 2))
            continue;
        blockBytes = double(v[v.size() - 2]);
        ringBytes = double(v[v.size() - 1]);
        // v: resident and heap before any instance, then after each.
        const auto rss = [&v](int32_t i) { return double(v[size_t(2 * i)]); };
        const auto heap = [&v](int32_t i) { return double(v[size_t(2 * i + 1)]); };
        constexpr double kMB = 1.0 / (1024.0 * 1024.0);
        rssFirst.push_back((rss(1) - rss(0)) * kMB);
        heapFirst.push_back((heap(1) - heap(0)) * kMB);
        rssExtra.push_back((rss(instances) - rss(1)) / double(instances - 1) * kMB);
        heapExtra.push_back((heap(instances) - heap(1)) / double(instances - 1) * kMB);
    }
    std::printf("\nmemory per instance: %d instrument instances at %.0f Hz, each playing 16 held "
                "notes for 0.1 s, %d fresh processes\n",
        int(instances), kLoadRate, int(rssExtra.size()));
    std::printf("%-52s %10s %12s\n", "case", "min (MB)", "median (MB)");
    const auto row = [](const char* name, const std::vector<double>& values) {
        const MinMedian m = minMedian(values);
        std::printf("%-52s %10.2f %12.2f\n", name, m.min, m.median);
    };
    row("resident set per instance beyond the first", rssExtra);
    row("heap (mallinfo2) per instance beyond the first", heapExtra);
    row("resident set the first instance added", rssFirst);
    row("heap the first instance added", heapFirst);
    constexpr double kMB = 1.0 / (1024.0 * 1024.0);
    std::printf("each instance: engage block %.2f MB; Digital delay rings reserved %.2f MB (their "
                "pages are taken only as Feedback loops write them)\n",
        blockBytes * kMB, ringBytes * kMB);
}

int32_t runLoadBenchChild(int argc, char** argv)
{
    const int64_t mainNs = monotonicNs();
    if (argc < 2)
        return -1;
    if (std::strcmp(argv[1], kLoadChild) == 0)
        return loadChild(mainNs);
    if (std::strcmp(argv[1], kMemoryChild) == 0) {
        const long n = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 0;
        return memoryChild(std::clamp<int32_t>(int32_t(n), 1, kMaxInstances));
    }
    return -1;
}
