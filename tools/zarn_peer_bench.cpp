// zarn-peer-bench: what another VST2 synthesizer costs per voice, measured the way zarn-bench
// measures the instrument, so the two per-voice figures can be set side by side.
//
// The tool is a minimal VST2 host: it loads the plug-in library given on the command line, opens
// a fresh instance for every case (48 kHz, 64-frame blocks, audio resumed), sends a held chord of
// N note-ons on the notes the instrument bench holds (36 + 3k, velocity 100) in the first block,
// renders half a second so every voice is past its start, then times `--seconds` of 64-frame
// audio calls with the process CPU clock (as the instrument bench does, so time the thread spends
// waiting for a busy core does not count) and with the monotonic clock. Each case runs `--repeats`
// times; the table gives the real-time factor and the share of one core by each clock (min and
// median over the repeats), and the output level, which shows that the notes sound. The per-voice
// cost is the slope between the smallest and the largest voice count.
//
// The plug-in runs with HOME (and the XDG configuration and data folders) in a fresh temporary
// folder, removed at the end: it starts from its factory settings and writes nothing into the
// user's folders.
//
// Like a host's audio thread (and like the instrument's own voice renders), the calls run with
// flush-to-zero and denormals-are-zero set; --no-flush leaves the thread's mode as it is.
// The host answers the interface version, the sample rate, the block size and the time (a fixed
// 120 BPM, 4/4 transport that advances with the audio); every other request gets 0.
//
// Usage: zarn-peer-bench PLUGIN.so [--voices 1,4,8,16] [--seconds S] [--repeats R]
//                        [--no-flush] [--parameters]
// --parameters lists the plug-in's parameters as it starts, to show which patch was measured.

#include "KT_VST/common/KT_VstAbi.h"

#include <dlfcn.h>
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

/** The transport the host reports; the bench advances it by one block after each audio call. */
KT_Vst::TimeInfo gTime {};

void resetTime()
{
    gTime = {};
    gTime.sampleRate = kRate;
    gTime.tempo = 120.0;
    gTime.timeSigNumerator = 4;
    gTime.timeSigDenominator = 4;
    gTime.flags = KT_Vst::kTimeTransportPlaying | KT_Vst::kTimePpqPosValid | KT_Vst::kTimeTempoValid
        | KT_Vst::kTimeBarsValid | KT_Vst::kTimeTimeSigValid;
}

void advanceTime(int32_t frames)
{
    gTime.samplePos += double(frames);
    gTime.ppqPos = gTime.samplePos / kRate * gTime.tempo / 60.0;
    gTime.barStartPos = std::floor(gTime.ppqPos / 4.0) * 4.0;
}

intptr_t hostCallback(KT_Vst::Effect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    switch (opcode) {
    case KT_Vst::kHostVersion:
        return KT_Vst::kInterfaceVersion;
    case KT_Vst::kHostGetSampleRate:
        return intptr_t(kRate);
    case KT_Vst::kHostGetBlockSize:
        return kBlock;
    case KT_Vst::kHostGetTime:
        return reinterpret_cast<intptr_t>(&gTime);
    default:
        return 0;
    }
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

/** The plug-in library, unloaded at the end. */
class PeerLibrary {
public:
    explicit PeerLibrary(const std::string& path)
        : mHandle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        if (mHandle == nullptr) {
            const char* why = dlerror();
            mError = why != nullptr ? why : "cannot load the library";
            return;
        }
        void* symbol = dlsym(mHandle, KT_Vst::kEntryName);
        if (symbol == nullptr)
            mError = std::string("the library exports no ") + KT_Vst::kEntryName;
        else
            mEntry = reinterpret_cast<KT_Vst::EntryProc>(symbol);
    }
    ~PeerLibrary()
    {
        if (mHandle != nullptr)
            dlclose(mHandle);
    }
    PeerLibrary(const PeerLibrary&) = delete;
    PeerLibrary& operator=(const PeerLibrary&) = delete;

    KT_Vst::EntryProc entry() const { return mEntry; }
    const std::string& error() const { return mError; }

private:
    void* mHandle;
    KT_Vst::EntryProc mEntry = nullptr;
    std::string mError;
};

/** One opened, resumed plug-in instance with its audio buffers; closed at the end. */
class PeerInstance {
public:
    explicit PeerInstance(KT_Vst::EntryProc entry)
    {
        resetTime();
        mEffect = entry(&hostCallback);
        if (mEffect == nullptr) {
            mError = "the entry returned no effect";
            return;
        }
        if (mEffect->magic != KT_Vst::kEffectMagic) {
            mError = "the effect record has the wrong magic number";
            mEffect = nullptr; // not a record we can close
            return;
        }
        dispatch(KT_Vst::kEffOpen);
        mOpen = true;
        if ((mEffect->flags & KT_Vst::kFlagCanReplacing) == 0
            || mEffect->processReplacing == nullptr || mEffect->numOutputs < 1
            || mEffect->numOutputs > 64 || mEffect->numInputs < 0 || mEffect->numInputs > 64) {
            mError = "the effect has no replacing audio call or no usable outputs";
            return;
        }
        dispatch(KT_Vst::kEffSetSampleRate, 0, 0, nullptr, float(kRate));
        dispatch(KT_Vst::kEffSetBlockSize, 0, kBlock);
        dispatch(KT_Vst::kEffMainsChanged, 0, 1);
        dispatch(KT_Vst::kEffStartProcess);
        mResumed = true;
        mInputs.assign(size_t(mEffect->numInputs), std::vector<float>(kBlock, 0.f));
        mOutputs.assign(size_t(mEffect->numOutputs), std::vector<float>(kBlock, 0.f));
        for (auto& channel : mInputs)
            mInputPointers.push_back(channel.data());
        for (auto& channel : mOutputs)
            mOutputPointers.push_back(channel.data());
        mInputPointers.push_back(nullptr); // never an empty array
    }
    ~PeerInstance()
    {
        if (mResumed) {
            dispatch(KT_Vst::kEffStopProcess);
            dispatch(KT_Vst::kEffMainsChanged, 0, 0);
        }
        if (mOpen)
            dispatch(KT_Vst::kEffClose);
    }
    PeerInstance(const PeerInstance&) = delete;
    PeerInstance& operator=(const PeerInstance&) = delete;

    bool ok() const { return mError.empty(); }
    const std::string& error() const { return mError; }
    const KT_Vst::Effect& effect() const { return *mEffect; }

    intptr_t dispatch(
        int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.f)
    {
        return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
    }

    /** A text the effect writes into a buffer (the interface's buffer sizes are small and often
     * exceeded, so the buffer is generous). */
    std::string text(int32_t opcode, int32_t index = 0)
    {
        char buffer[256] = {};
        dispatch(opcode, index, 0, buffer);
        buffer[sizeof(buffer) - 1] = 0;
        return buffer;
    }

    /** Every parameter: name, normalised value, display and unit. */
    void printParameters()
    {
        for (int32_t p = 0; p < mEffect->numParams; ++p) {
            std::printf("  %3d %-24s %8.4f %12s %s\n", int(p),
                text(KT_Vst::kEffGetParamName, p).c_str(),
                double(mEffect->getParameter(mEffect, p)),
                text(KT_Vst::kEffGetParamDisplay, p).c_str(),
                text(KT_Vst::kEffGetParamLabel, p).c_str());
        }
    }

    /** Note-ons for keys `first`, `first + step`, ... as one event list for the next block. */
    void holdChord(int32_t count, int32_t first, int32_t step, int32_t velocity)
    {
        mNotes.assign(size_t(count), KT_Vst::MidiEvent {});
        KT_Vst::EventList<kMaxVoices> list;
        for (int32_t k = 0; k < count; ++k) {
            KT_Vst::MidiEvent& note = mNotes[size_t(k)];
            note.type = KT_Vst::kEventMidi;
            note.byteSize = int32_t(sizeof(KT_Vst::MidiEvent));
            note.midiData[0] = 0x90;
            note.midiData[1] = uint8_t(first + step * k);
            note.midiData[2] = uint8_t(velocity);
            list.events[k] = reinterpret_cast<KT_Vst::Event*>(&note);
        }
        list.numEvents = count;
        dispatch(KT_Vst::kEffProcessEvents, 0, 0, &list);
    }

    void renderBlock()
    {
        mEffect->processReplacing(mEffect, mInputPointers.data(), mOutputPointers.data(), kBlock);
        advanceTime(kBlock);
    }

    /** Sum of squares over the output channels of the last block. */
    double blockEnergy() const
    {
        double sum = 0.0;
        for (const auto& channel : mOutputs)
            for (const float v : channel)
                sum += double(v) * double(v);
        return sum;
    }
    size_t outputCount() const { return mOutputs.size(); }

private:
    KT_Vst::Effect* mEffect = nullptr;
    bool mOpen = false;
    bool mResumed = false;
    std::string mError;
    std::vector<std::vector<float>> mInputs;
    std::vector<std::vector<float>> mOutputs;
    std::vector<float*> mInputPointers;
    std::vector<float*> mOutputPointers;
    std::vector<KT_Vst::MidiEvent> mNotes;
};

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

bool measureOnce(
    KT_Vst::EntryProc entry, int32_t voices, double seconds, Run& run, std::string& error)
{
    PeerInstance peer(entry);
    if (!peer.ok()) {
        error = peer.error();
        return false;
    }
    peer.holdChord(voices, 36, 3, 100);
    for (int64_t b = blocksOf(kSettleSeconds); b > 0; --b)
        peer.renderBlock();

    const int64_t blocks = blocksOf(seconds);
    const double cpuStart = processCpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    for (int64_t b = 0; b < blocks; ++b)
        peer.renderBlock();
    const double wall
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double cpu = processCpuSeconds() - cpuStart;
    const double audio = double(blocks * kBlock) / kRate;
    run.cpuShare = cpu / audio * 100.0;
    run.wallShare = wall / audio * 100.0;

    double energy = 0.0;
    const int64_t levelBlocks = blocksOf(0.25);
    for (int64_t b = 0; b < levelBlocks; ++b) {
        peer.renderBlock();
        energy += peer.blockEnergy();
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
bool benchVoices(KT_Vst::EntryProc entry, const Options& options)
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
            if (!measureOnce(entry, voices, options.seconds, run, error)) {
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
bool describePeer(KT_Vst::EntryProc entry, const Options& options)
{
    PeerInstance probe(entry);
    if (!probe.ok()) {
        std::fprintf(
            stderr, "zarn-peer-bench: %s: %s\n", options.plugin.c_str(), probe.error().c_str());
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
        probe.printParameters();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr,
            "zarn-peer-bench: %s\nusage: zarn-peer-bench PLUGIN.so [--voices 1,4,8,16] "
            "[--seconds S] [--repeats R] [--no-flush] [--parameters]\n",
            error.c_str());
        return 1;
    }
    // Before the library loads: its initialisers may read the user's folders already.
    TemporaryUserHome home;
    if (!home.ok()) {
        std::fprintf(stderr, "zarn-peer-bench: cannot make a temporary folder\n");
        return 1;
    }
    PeerLibrary library(options.plugin);
    if (library.entry() == nullptr) {
        std::fprintf(
            stderr, "zarn-peer-bench: %s: %s\n", options.plugin.c_str(), library.error().c_str());
        return 1;
    }
    if (options.flush)
        _mm_setcsr(_mm_getcsr() | kFlushDenormals);
    if (!describePeer(library.entry(), options))
        return 1;
    return benchVoices(library.entry(), options) ? 0 : 1;
}
