// zarn-peer-bench: what another VST2 synthesizer costs per voice, measured the way zarn-bench
// measures the instrument, so the two per-voice figures can be set side by side.
//
// The tool hosts the plug-in through the VST2 host of tools/pluginhost: it loads the library given
// on the command line, opens a fresh instance for every case (48 kHz, 64-frame blocks, audio
// resumed), sends a held chord of N note-ons on the notes the instrument bench holds (36 + 3k,
// velocity 100) in the first block, renders half a second so every voice is past its start, then
// times `--seconds` of 64-frame audio calls with the process CPU clock (as the instrument bench
// does, so time the thread spends waiting for a busy core does not count) and with the monotonic
// clock. Each case runs `--repeats` times; the table gives the real-time factor and the share of
// one core by each clock (min and median over the repeats), and the output level, which shows that
// the notes sound. The per-voice cost is the slope between the smallest and the largest voice
// count.
//
// The plug-in runs with HOME (and the XDG configuration and data folders) in a fresh temporary
// folder, removed at the end: it starts from its factory settings and writes nothing into the
// user's folders.
//
// Like a host's audio thread (and like the instrument's own voice renders), the calls run with
// flush-to-zero and denormals-are-zero set; --no-flush leaves the thread's mode as it is.
// The host answers the interface version, the sample rate, the block size, the process level, its
// name and the time (a fixed 120 BPM, 4/4 transport that advances with the audio); every other
// request gets 0.
//
// Usage: zarn-peer-bench PLUGIN.so [--voices 1,4,8,16] [--seconds S] [--repeats R]
//                        [--no-flush] [--parameters]
// --parameters lists the plug-in's parameters as it starts, to show which patch was measured.

#include "KT_VST/common/KT_VstAbi.h"
#include "tools/pluginhost/Vst2Host.h"

#include <xmmintrin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 64;
constexpr double kSettleSeconds = 0.5;
constexpr size_t kMaxVoices = 64;
constexpr unsigned kFlushDenormals = 0x8040u; // MXCSR flush-to-zero and denormals-are-zero

struct Options {
    std::string plugin;
    std::vector<int32_t> voices { 1, 4, 8, 16 };
    double seconds = 3.0;
    int32_t repeats = 5;
    bool flush = true;
    bool listParameters = false;
};

// ---- the host side --------------------------------------------------------------------------

/** How every case sets the peer up: the bench's rate and block, a playing 120 BPM transport. */
ZarnPluginHost::Setup benchSetup()
{
    ZarnPluginHost::Setup setup;
    setup.sampleRate = kRate;
    setup.maxBlock = kBlock;
    setup.transport = true;
    setup.tempo = 120.0;
    setup.hostName = "zarn-peer-bench";
    return setup;
}

/** A fresh HOME with its configuration and data folders for the plug-in, removed at the end. */
class TemporaryUserHome {
public:
    TemporaryUserHome()
    {
        std::string pattern = "/tmp/zarn-peer-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        mPath = pattern;
        std::error_code error;
        std::filesystem::create_directories(mPath / ".config", error);
        std::filesystem::create_directories(mPath / ".local" / "share", error);
        setenv("HOME", mPath.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (mPath / ".config").c_str(), 1);
        setenv("XDG_DATA_HOME", (mPath / ".local" / "share").c_str(), 1);
    }
    ~TemporaryUserHome()
    {
        std::error_code error;
        if (!mPath.empty())
            std::filesystem::remove_all(mPath, error);
    }
    TemporaryUserHome(const TemporaryUserHome&) = delete;
    TemporaryUserHome& operator=(const TemporaryUserHome&) = delete;
    bool ok() const { return !mPath.empty(); }

private:
    std::filesystem::path mPath;
};

/** Note-ons for keys `first`, `first + step`, ... at the start of a block. */
std::vector<ZarnPluginHost::MidiMessage> chord(
    int32_t count, int32_t first, int32_t step, int32_t velocity)
{
    std::vector<ZarnPluginHost::MidiMessage> notes;
    for (int32_t k = 0; k < count; ++k)
        notes.push_back({ 0, { 0x90, uint8_t(first + step * k), uint8_t(velocity) }, 3 });
    return notes;
}

/** Sum of squares over the output channels of the last block. */
double blockEnergy(const ZarnPluginHost::Vst2Host& peer)
{
    double sum = 0.0;
    for (int32_t c = 0; c < peer.outputCount(); ++c)
        for (int32_t k = 0; k < kBlock; ++k)
            sum += double(peer.output(c)[k]) * double(peer.output(c)[k]);
    return sum;
}

/** Every parameter: name, normalised value, display and unit. */
void printParameters(ZarnPluginHost::Vst2Host& peer)
{
    const KT_Vst::Effect& effect = peer.effect();
    for (int32_t p = 0; p < effect.numParams; ++p) {
        std::printf("  %3d %-24s %8.4f %12s %s\n", int(p),
            peer.text(KT_Vst::kEffGetParamName, p).c_str(), double(peer.parameter(p)),
            peer.text(KT_Vst::kEffGetParamDisplay, p).c_str(),
            peer.text(KT_Vst::kEffGetParamLabel, p).c_str());
    }
}

// ---- measuring --------------------------------------------------------------------------------

struct Run {
    double cpuShare; ///< process CPU time over audio time, % of one core
    double wallShare; ///< monotonic wall time over audio time, % of one core
    double levelDb; ///< output RMS after the timed part, dB full scale
};

double processCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

int64_t blocksOf(double seconds)
{
    return std::max<int64_t>(1, int64_t(std::llround(seconds * kRate / kBlock)));
}

bool measureOnce(const std::shared_ptr<ZarnPluginHost::PluginLibrary>& library, int32_t voices,
    double seconds, Run& run, std::string& error)
{
    ZarnPluginHost::Vst2Host peer(library);
    if (!peer.start(benchSetup(), error))
        return false;
    // The chord goes with the first block of the settling.
    const std::vector<ZarnPluginHost::MidiMessage> notes = chord(voices, 36, 3, 100);
    peer.renderBlock(kBlock, notes.data(), int32_t(notes.size()));
    for (int64_t b = blocksOf(kSettleSeconds) - 1; b > 0; --b)
        peer.renderBlock(kBlock, nullptr, 0);

    const int64_t blocks = blocksOf(seconds);
    const double cpuStart = processCpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    for (int64_t b = 0; b < blocks; ++b)
        peer.renderBlock(kBlock, nullptr, 0);
    const double wall
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double cpu = processCpuSeconds() - cpuStart;
    const double audio = double(blocks * kBlock) / kRate;
    run.cpuShare = cpu / audio * 100.0;
    run.wallShare = wall / audio * 100.0;

    double energy = 0.0;
    const int64_t levelBlocks = blocksOf(0.25);
    for (int64_t b = 0; b < levelBlocks; ++b) {
        peer.renderBlock(kBlock, nullptr, 0);
        energy += blockEnergy(peer);
    }
    const double meanSquare = energy / double(levelBlocks * kBlock * int64_t(peer.outputCount()));
    if (!std::isfinite(meanSquare)) {
        error = "the output is not finite";
        return false;
    }
    run.levelDb = meanSquare > 0.0 ? 10.0 * std::log10(meanSquare) : -999.0;
    return true;
}

struct Spread {
    double min;
    double median;
};

Spread spreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return { values.front(),
        n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]) };
}

struct Row {
    int32_t voices;
    Spread cpu;
    Spread wall;
    double levelDb; ///< of the last run
};

void printPerVoice(const char* which, double first, double last, const Row& a, const Row& b)
{
    const double share = (last - first) / double(b.voices - a.voices);
    const double blockNs = share / 100.0 * (double(kBlock) / kRate) * 1e9;
    std::printf("  %-18s %8.3f %% of a core   %8.0f ns per %d-frame block   %8.1f us per "
                "voice-second\n",
        which, share, blockNs, int(kBlock), share / 100.0 * 1e6);
}

/** The table over the voice counts and the per-voice slope; false when a run fails. */
bool benchVoices(
    const std::shared_ptr<ZarnPluginHost::PluginLibrary>& library, const Options& options)
{
    std::printf("\n%.1f s at %.0f Hz in %d-frame blocks after %.1f s settling, held notes "
                "36 + 3k at velocity 100, %d repeats, denormals %s\n",
        options.seconds, kRate, int(kBlock), kSettleSeconds, int(options.repeats),
        options.flush ? "flushed" : "as the thread had them");
    std::printf("%-7s %17s %11s %11s %11s %11s %11s\n", "voices", "real-time factor", "CPU % min",
        "CPU % med", "wall % min", "wall % med", "level dBFS");
    std::vector<Row> rows;
    for (const int32_t voices : options.voices) {
        std::vector<double> cpu;
        std::vector<double> wall;
        Run run {};
        for (int32_t r = 0; r < options.repeats; ++r) {
            std::string error;
            if (!measureOnce(library, voices, options.seconds, run, error)) {
                std::fprintf(
                    stderr, "zarn-peer-bench: %d voices: %s\n", int(voices), error.c_str());
                return false;
            }
            cpu.push_back(run.cpuShare);
            wall.push_back(run.wallShare);
        }
        const Row row { voices, spreadOf(cpu), spreadOf(wall), run.levelDb };
        rows.push_back(row);
        std::printf("%-7d %17.1f %11.3f %11.3f %11.3f %11.3f %11.1f\n", int(voices),
            row.wall.median > 0.0 ? 100.0 / row.wall.median : 0.0, row.cpu.min, row.cpu.median,
            row.wall.min, row.wall.median, row.levelDb);
    }
    if (rows.size() >= 2) {
        const Row& a = rows.front();
        const Row& b = rows.back();
        std::printf("\nper voice, slope from %d to %d voices:\n", int(a.voices), int(b.voices));
        printPerVoice("CPU time, min", a.cpu.min, b.cpu.min, a, b);
        printPerVoice("CPU time, median", a.cpu.median, b.cpu.median, a, b);
        printPerVoice("wall time, min", a.wall.min, b.wall.min, a, b);
        printPerVoice("wall time, median", a.wall.median, b.wall.median, a, b);
    }
    return true;
}

// ---- options ----------------------------------------------------------------------------------

bool parseVoices(const char* text, std::vector<int32_t>& out)
{
    out.clear();
    const char* p = text;
    while (*p != 0) {
        char* end = nullptr;
        const long value = std::strtol(p, &end, 10);
        if (end == p || value < 1 || value > long(kMaxVoices))
            return false;
        out.push_back(int32_t(value));
        p = end;
        if (*p == ',')
            ++p;
        else if (*p != 0)
            return false;
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return !out.empty();
}

bool parseOptions(int argc, char** argv, Options& o, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--voices" && hasValue) {
            if (!parseVoices(argv[++i], o.voices)) {
                error = "--voices takes a list like 1,4,8,16 (1 to 64)";
                return false;
            }
        } else if (arg == "--seconds" && hasValue) {
            o.seconds = std::strtod(argv[++i], nullptr);
            if (!(o.seconds >= 0.01 && o.seconds <= 600.0)) {
                error = "--seconds takes 0.01 to 600";
                return false;
            }
        } else if (arg == "--repeats" && hasValue) {
            o.repeats = int32_t(std::strtol(argv[++i], nullptr, 10));
            if (o.repeats < 1 || o.repeats > 1000) {
                error = "--repeats takes 1 to 1000";
                return false;
            }
        } else if (arg == "--parameters") {
            o.listParameters = true;
        } else if (arg == "--no-flush") {
            o.flush = false;
        } else if (!arg.empty() && arg[0] != '-' && o.plugin.empty()) {
            o.plugin = arg;
        } else {
            error = "unknown or incomplete option: " + arg;
            return false;
        }
    }
    if (o.plugin.empty()) {
        error = "no plug-in library given";
        return false;
    }
    return true;
}

/** The plug-in's names, program and audio layout; false when it cannot be opened. */
bool describePeer(
    const std::shared_ptr<ZarnPluginHost::PluginLibrary>& library, const Options& options)
{
    ZarnPluginHost::Vst2Host probe(library);
    std::string error;
    if (!probe.start(benchSetup(), error)) {
        std::fprintf(stderr, "zarn-peer-bench: %s: %s\n", options.plugin.c_str(), error.c_str());
        return false;
    }
    std::printf("peer: %s\n", options.plugin.c_str());
    const int32_t program = int32_t(probe.dispatch(KT_Vst::kEffGetProgram));
    std::printf("effect \"%s\", product \"%s\", vendor \"%s\"; program %d of %d (\"%s\"); %d "
                "inputs, %d outputs, flags 0x%x\n",
        probe.text(KT_Vst::kEffGetEffectName).c_str(),
        probe.text(KT_Vst::kEffGetProductString).c_str(),
        probe.text(KT_Vst::kEffGetVendorString).c_str(), int(program),
        int(probe.effect().numPrograms),
        probe.text(KT_Vst::kEffGetProgramNameIndexed, program).c_str(),
        int(probe.effect().numInputs), int(probe.effect().numOutputs),
        unsigned(probe.effect().flags));
    if (options.listParameters)
        printParameters(probe);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    static const char* const kUsage = "usage: zarn-peer-bench PLUGIN.so [--voices 1,4,8,16] "
                                      "[--seconds S] [--repeats R] [--no-flush] [--parameters]\n";
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "zarn-peer-bench: %s\n%s", error.c_str(), kUsage);
        return 1;
    }
    // Before the library loads: its initialisers may read the user's folders already.
    TemporaryUserHome home;
    if (!home.ok()) {
        std::fprintf(stderr, "zarn-peer-bench: cannot make a temporary folder\n");
        return 1;
    }
    const std::shared_ptr<ZarnPluginHost::PluginLibrary> library
        = ZarnPluginHost::PluginLibrary::open(options.plugin, error);
    if (library == nullptr || !ZarnPluginHost::Vst2Host::hasEntry(*library)) {
        std::fprintf(stderr, "zarn-peer-bench: %s: %s\n", options.plugin.c_str(),
            library == nullptr ? error.c_str() : "the library exports no VSTPluginMain");
        return 1;
    }
    if (options.flush)
        _mm_setcsr(_mm_getcsr() | kFlushDenormals);
    if (!describePeer(library, options))
        return 1;
    return benchVoices(library, options) ? 0 : 1;
}
