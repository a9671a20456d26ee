// zarn-render: renders the instrument to a stereo WAV file from the command line.
//
// It engages one instance at the chosen sample rate and host block size, optionally loads a
// preset file (.vzp, .fxp, .vstpreset or .nksf, through the preset-file reader), plays a
// Standard MIDI File (or a short built-in phrase) and writes the output, with a tail after the
// last MIDI message, as 32-bit float WAV. The instance behaves as in a host: it reads the user's
// preferences and default patch like the plug-in does.
//
// With --plugin it renders through a built plug-in instead (a VST3 bundle or a VST2 library,
// loaded as a host loads it; zarn_render_plugin.cpp), with the same MIDI at the same frames, and
// can restore and save the plug-in's state.
//
// The framework's console text goes to standard error only with --verbose; otherwise it would
// bury the tool's own messages. A "Zarn.log" on the desktop still receives the log as usual.
// Standard error itself stays open, so reports of the runtime (and of sanitizers) always show.
//
// Exit codes: 0 success, 1 an input or output file failed, 2 bad options. A build with the
// address or undefined-behaviour sanitizer exits with 86 when one of them stops it (their own
// default is 1, which would read as a refused input); ASAN_OPTIONS/UBSAN_OPTIONS still win.

#include "tools/zarn_render.h"
#include "Platform/KT_Platform.h"
#include "Projects/Zarn/Zarn_RenderSession.h"
#include "tools/midifile/MidiFileReader.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

/** Read by the sanitizer runtimes when the tool is built with them; unused otherwise. */
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "exitcode=86";
}
extern "C" __attribute__((visibility("default"), used)) const char* __ubsan_default_options()
{
    return "exitcode=86";
}

namespace {

constexpr off_t kMaxMidiFileBytes = 64 * 1024 * 1024;
constexpr double kMaxTailSeconds = 60.0;
/** Renders at least this long report their progress. */
constexpr double kProgressFromSeconds = 10.0;

struct Options {
    std::string out;
    std::string preset;
    std::string midi;
    std::string plugin;
    std::string stateIn;
    std::string stateOut;
    double rate = 48000.0;
    int32_t block = 64;
    int32_t quality = -1;
    bool offline = false;
    bool stateOnly = false;
    double tail = 2.0;
    bool verbose = false;
    bool help = false;
};

using ZarnRender::say;

void printUsage(FILE* to)
{
    std::fprintf(to,
        "usage: zarn-render --out FILE.wav [options]\n"
        "       zarn-render --plugin PATH [--state-in FILE] --state-out FILE --state-only\n"
        "Renders the Zarn instrument to a stereo 32-bit float WAV file.\n"
        "\n"
        "  --out FILE.wav     output file (required)\n"
        "  --preset FILE      Zarn preset to load: a .vzp, .fxp, .vstpreset or .nksf file\n"
        "                     (default: the init patch)\n"
        "  --midi FILE        Standard MIDI File (format 0, 1 or 2) to play (default: a short\n"
        "                     built-in phrase)\n"
        "  --rate HZ          sample rate in whole Hz, %.0f to %.0f (default 48000)\n"
        "  --block N          host block size in frames, 1 to %d (default 64)\n"
        "  --quality 0-3      accuracy: 0 draft, 1 fast, 2 great, 3 divine (default: the "
        "patch's)\n"
        "  --plugin PATH      render through a built plug-in as a host does: a VST3 bundle\n"
        "                     (a folder ending in .vst3) or a VST2 library (.so)\n"
        "  --state-in FILE    with --plugin: restore a state saved with --state-out first\n"
        "  --state-out FILE   with --plugin: save the plug-in's state after the render\n"
        "  --state-only       with --plugin: restore and save the state without a render\n"
        "                     (takes --state-out, no --out)\n"
        "  --offline          tell the instrument it renders offline\n"
        "  --tail SECONDS     time rendered after the last MIDI message, 0 to %.0f (default 2)\n"
        "  --verbose          show the instrument's log on standard error\n"
        "  --help             show this text\n",
        Zarn_RenderSession::kMinSampleRate, Zarn_RenderSession::kMaxSampleRate,
        int(Zarn_RenderSession::kMaxBlockSize), kMaxTailSeconds);
}

/** A whole-string number; false for empty, trailing or out-of-range text. */
bool parseNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && end != nullptr && *end == '\0' && std::isfinite(value);
}

bool parseInteger(const std::string& text, long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && end != nullptr && *end == '\0';
}

/** Options that need --plugin, and those it cannot take; false with a message in `error`. */
bool checkPluginOptions(const Options& o, std::string& error)
{
    if (o.plugin.empty()) {
        if (!o.stateIn.empty() || !o.stateOut.empty() || o.stateOnly)
            error = "--state-in, --state-out and --state-only need --plugin";
        return error.empty();
    }
    if (o.stateOnly && (!o.out.empty() || o.stateOut.empty())) {
        error = "--state-only renders nothing: it takes --state-out FILE and no --out";
        return false;
    }
    // The plug-in takes a patch only through its state, which a preset file is not.
    if (!o.preset.empty())
        error = "--preset cannot be used with --plugin; restore a saved plug-in state with "
                "--state-in FILE instead";
    else if (o.quality >= 0)
        error = "--quality cannot be used with --plugin; the plug-in renders at the quality of "
                "its patch (restore a state saved at another quality with --state-in)";
    return error.empty();
}

/** Parses the arguments; false with a message in `error`. */
bool parseOptions(int argc, char** argv, Options& o, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        const auto takeValue = [&]() -> bool {
            if (hasValue)
                return true;
            if (i + 1 >= argc) {
                error = "option " + arg + " needs a value";
                return false;
            }
            value = argv[++i];
            return true;
        };
        const auto noValue = [&]() -> bool {
            if (hasValue)
                error = "option " + arg + " takes no value";
            return !hasValue;
        };

        if (arg == "--help" || arg == "-h") {
            if (!noValue())
                return false;
            o.help = true;
        } else if (arg == "--offline") {
            if (!noValue())
                return false;
            o.offline = true;
        } else if (arg == "--state-only") {
            if (!noValue())
                return false;
            o.stateOnly = true;
        } else if (arg == "--verbose") {
            if (!noValue())
                return false;
            o.verbose = true;
        } else if (arg == "--out" || arg == "--preset" || arg == "--midi" || arg == "--plugin"
            || arg == "--state-in" || arg == "--state-out") {
            if (!takeValue())
                return false;
            if (value.empty()) {
                error = "option " + arg + " needs a file name";
                return false;
            }
            (arg == "--out"               ? o.out
                    : arg == "--preset"   ? o.preset
                    : arg == "--midi"     ? o.midi
                    : arg == "--plugin"   ? o.plugin
                    : arg == "--state-in" ? o.stateIn
                                          : o.stateOut)
                = value;
        } else if (arg == "--rate") {
            double rate = 0.0;
            if (!takeValue())
                return false;
            // Whole hertz only: the WAV header holds a whole number, and the render must run at
            // the rate the header states.
            if (!parseNumber(value, rate) || rate < Zarn_RenderSession::kMinSampleRate
                || rate > Zarn_RenderSession::kMaxSampleRate || rate != std::floor(rate)) {
                error = "--rate must be a whole number of Hz from 8000 to 192000 (got '" + value
                    + "')";
                return false;
            }
            o.rate = rate;
        } else if (arg == "--block") {
            long block = 0;
            if (!takeValue())
                return false;
            if (!parseInteger(value, block) || block < 1
                || block > Zarn_RenderSession::kMaxBlockSize) {
                error = "--block must be a whole number from 1 to 8192 (got '" + value + "')";
                return false;
            }
            o.block = int32_t(block);
        } else if (arg == "--quality") {
            long quality = 0;
            if (!takeValue())
                return false;
            if (!parseInteger(value, quality) || quality < 0 || quality > 3) {
                error = "--quality must be 0, 1, 2 or 3 (got '" + value + "')";
                return false;
            }
            o.quality = int32_t(quality);
        } else if (arg == "--tail") {
            double tail = 0.0;
            if (!takeValue())
                return false;
            if (!parseNumber(value, tail) || tail < 0.0 || tail > kMaxTailSeconds) {
                error = "--tail must be a number of seconds from 0 to 60 (got '" + value + "')";
                return false;
            }
            o.tail = tail;
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    if (!o.help && o.out.empty() && !o.stateOnly) {
        error = "--out FILE.wav is required";
        return false;
    }
    return checkPluginOptions(o, error);
}

/** Reads the channel messages of a Standard MIDI File; false with a message in `error`. */
bool readMidiFile(
    const std::string& path, std::vector<ZarnMidiFile::TimedMessage>& messages, std::string& error)
{
    struct stat info { };
    const bool found = stat(path.c_str(), &info) == 0;
    if (found && S_ISDIR(info.st_mode)) {
        error = "MIDI file '" + path + "' is a folder";
        return false;
    }
    std::FILE* in = nullptr;
    if (!found || !S_ISREG(info.st_mode) || (in = std::fopen(path.c_str(), "rb")) == nullptr) {
        error = "cannot open MIDI file '" + path + "'";
        return false;
    }
    if (info.st_size > kMaxMidiFileBytes) {
        std::fclose(in);
        error = "MIDI file '" + path + "' is too large";
        return false;
    }
    std::vector<uint8_t> bytes(size_t(info.st_size));
    const bool read = std::fread(bytes.data(), 1, bytes.size(), in) == bytes.size();
    std::fclose(in);
    if (!read) {
        error = "cannot read MIDI file '" + path + "'";
        return false;
    }
    ZarnMidiFile::ReadResult file = ZarnMidiFile::readMidiFile(bytes.data(), bytes.size());
    if (!file.ok()) {
        error = "cannot play MIDI file '" + path + "': " + file.error;
        return false;
    }
    if (file.messages.empty()) {
        error = "MIDI file '" + path + "' holds no channel messages";
        return false;
    }
    messages = std::move(file.messages);
    return true;
}

/** Drops the framework's console text (the log without a log file on the desktop). */
void dropConsoleText(const char*) { }

double toDecibels(double value)
{
    return value > 1e-10 ? 20.0 * std::log10(value) : -200.0;
}

} // namespace

namespace ZarnRender {

void say(const std::string& text)
{
    std::fprintf(stderr, "zarn-render: %s\n", text.c_str());
    std::fflush(stderr);
}

int writeWav(
    const std::string& out, double rate, int32_t block, int64_t total, const BlockSource& source)
{
    SF_INFO format {};
    format.samplerate = int(rate); // a whole number (checked with the options)
    format.channels = 2;
    format.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(out.c_str(), SFM_WRITE, &format);
    if (file == nullptr) {
        say("cannot write '" + out + "': " + sf_strerror(nullptr));
        return 1;
    }

    const size_t blockFrames = static_cast<size_t>(block);
    std::vector<float> left(blockFrames), right(blockFrames), frames(blockFrames * 2);
    const bool showProgress = double(total) >= kProgressFromSeconds * rate;
    int32_t reported = 0;
    double peak = 0.0;
    bool writeFailed = false;
    for (int64_t done = 0; done < total && !writeFailed;) {
        const int32_t n = int32_t(std::min<int64_t>(block, total - done));
        source(left.data(), right.data(), n);
        for (int32_t k = 0; k < n; ++k) {
            frames[size_t(2 * k)] = left[size_t(k)];
            frames[size_t(2 * k + 1)] = right[size_t(k)];
            peak = std::max(
                { peak, double(std::fabs(left[size_t(k)])), double(std::fabs(right[size_t(k)])) });
        }
        writeFailed = sf_writef_float(file, frames.data(), n) != n;
        done += n;
        const int32_t tenth = int32_t(done * 10 / std::max<int64_t>(total, 1));
        if (showProgress && tenth > reported) {
            reported = tenth;
            std::fprintf(stderr, "zarn-render: %d%%\n", int(tenth * 10));
            std::fflush(stderr);
        }
    }
    if (writeFailed) {
        say("writing '" + out + "' failed: " + sf_strerror(file));
        sf_close(file);
        std::remove(out.c_str());
        return 1;
    }
    if (sf_close(file) != 0) {
        say("closing '" + out + "' failed");
        return 1;
    }
    std::fprintf(stderr, "zarn-render: wrote %s (%lld frames, %.2f s at %.0f Hz, peak %.1f dBFS)\n",
        out.c_str(), static_cast<long long>(total), double(total) / rate, rate, toDecibels(peak));
    return 0;
}

} // namespace ZarnRender

int main(int argc, char** argv)
{
    // Before anything logs: the framework reports even at unload.
    bool verbose = false;
    for (int i = 1; i < argc; ++i)
        verbose = verbose || std::strcmp(argv[i], "--verbose") == 0;
    if (!verbose)
        KT_Platform::setConsoleSink(&dropConsoleText);
    else
        ::setenv("ZARN_LOG", "stderr", 0); // the whole log, unless the caller chose otherwise

    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        say(error);
        std::fprintf(stderr, "Try 'zarn-render --help'.\n");
        return 2;
    }
    if (options.help) {
        printUsage(stdout);
        return 0;
    }

    std::vector<ZarnMidiFile::TimedMessage> midi;
    if (!options.midi.empty() && !readMidiFile(options.midi, midi, error)) {
        say(error);
        return 1;
    }
    // Queues the MIDI; the seconds it plays.
    const auto queueMidi = [&](auto& queue) {
        if (options.midi.empty())
            return queue.queueBuiltInPhrase();
        for (const ZarnMidiFile::TimedMessage& m : midi)
            queue.queueMessage(m.seconds, m.bytes, m.size);
        return queue.eventsEndSeconds();
    };

    if (!options.plugin.empty()) {
        Zarn_MidiSchedule schedule(options.rate);
        ZarnRender::PluginJob job;
        job.playing = queueMidi(schedule);
        job.plugin = options.plugin;
        job.stateIn = options.stateIn;
        job.stateOut = options.stateOut;
        job.out = options.out;
        job.rate = options.rate;
        job.block = options.block;
        job.offline = options.offline;
        job.stateOnly = options.stateOnly;
        job.tail = options.tail;
        return ZarnRender::renderThroughPlugin(job, schedule);
    }

    Zarn_RenderSession::Settings settings;
    settings.sampleRate = options.rate;
    settings.blockSize = options.block;
    settings.quality = options.quality;
    settings.offline = options.offline;
    Zarn_RenderSession session(settings);

    if (!options.preset.empty() && !session.loadPresetFile(options.preset, error)) {
        say(error);
        return 1;
    }
    const double playing = queueMidi(session);
    const int64_t total = session.framesOf(playing + options.tail);
    return ZarnRender::writeWav(options.out, options.rate, session.settings().blockSize, total,
        [&session](float* left, float* right, int32_t frames) {
            session.renderBlock(left, right, frames);
        });
}
