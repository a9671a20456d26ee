// zarn-render --plugin: the built plug-ins loaded as a host loads them, against the direct
// render, and the state files they save and restore.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "Platform/KT_Platform.h"
#include "tests/support/TestLog.h"
#include "tests/tools/RenderToolRun.h"
#include "tools/pluginhost/PluginStateFile.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
using ZarnTest::linesOf;
using namespace ZarnRenderTest;

namespace {

/**
 * How far a plug-in render may lie from the direct one. The adapters reset the instance once
 * more after the host gives the sample rate, which draws the oscillators' start phases again:
 * the waveforms differ sample by sample, so level is compared, in windows of 100 ms that are
 * louder than -60 dBFS. Measured at 48 kHz, blocks of 64 and 512: 1.08 dB at most (a quiet
 * window of the tail; 0.3 dB where the notes sound), 0.05 dB over the whole file.
 */
constexpr double kWindowSeconds = 0.1;
constexpr double kWindowToleranceDb = 2.0;
constexpr double kWholeToleranceDb = 0.5;
constexpr double kQuietWindow = 1e-3;

struct Plugin {
    const char* name;
    const char* path;
};
std::ostream& operator<<(std::ostream& os, const Plugin& p)
{
    return os << p.name;
}
const Plugin kPlugins[]
    = { { "VST3 bundle", ZARN_VST3_BUNDLE }, { "VST2 library", ZARN_VST2_LIBRARY } };

/** Renders and requires success; the interleaved samples of `out`. */
std::vector<float> render(std::vector<std::string> arguments, const std::string& out)
{
    arguments.insert(arguments.end(), { "--out", out });
    const Run run = runRender(arguments);
    BOOST_TEST_REQUIRE(run.exited, "ended by signal " << -run.code << ": " << run.messages);
    BOOST_TEST_REQUIRE(run.code == 0, run.messages);
    checkNoReport(run);
    return wavSamples(workFolder() + "/" + out);
}

/** The direct render of the built-in phrase (made once). */
const std::vector<float>& directRender()
{
    static const std::vector<float> samples = render({}, "direct.wav");
    return samples;
}

double rms(const std::vector<float>& x, size_t from, size_t to, size_t step)
{
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = from; i < to; i += step, ++n)
        sum += double(x[i]) * double(x[i]);
    return n > 0 ? std::sqrt(sum / double(n)) : 0.0;
}

double decibels(double a, double b)
{
    return 20.0 * std::log10(std::max(a, 1e-12) / std::max(b, 1e-12));
}

/** Exit 1 with one line that says `says`, and no WAV file. */
void checkRefused(const Run& run, const std::string& says, const std::string& out)
{
    BOOST_TEST(run.exited, "ended by signal " << -run.code << ": " << run.messages);
    BOOST_TEST(run.code == 1, run.messages);
    checkNoReport(run);
    const std::vector<std::string> lines = linesOf(run.messages);
    BOOST_TEST_REQUIRE(lines.size() == 1u, run.messages);
    BOOST_TEST(lines.front().rfind("zarn-render: ", 0) == 0u, lines.front());
    BOOST_TEST(lines.front().find(says) != std::string::npos, lines.front());
    BOOST_TEST(!std::filesystem::exists(workFolder() + "/" + out));
}

} // namespace

BOOST_AUTO_TEST_SUITE(ZarnRenderPlugin)

BOOST_DATA_TEST_CASE(PluginRenderAgreesWithTheDirectRender, bdata::make(kPlugins), plugin)
{
    const std::vector<float>& direct = directRender();
    const std::vector<float> hosted = render({ "--plugin", plugin.path }, "hosted.wav");
    BOOST_TEST_REQUIRE(hosted.size() == direct.size());
    BOOST_TEST_REQUIRE(direct.size() == size_t(2 * std::lround(5.5 * 48000)));
    const size_t window = 2 * size_t(std::lround(kWindowSeconds * 48000));
    int32_t loudWindows = 0;
    for (size_t channel = 0; channel < 2; ++channel) {
        for (size_t from = channel; from + window <= direct.size(); from += window) {
            const double a = rms(direct, from, from + window, 2);
            const double b = rms(hosted, from, from + window, 2);
            if (std::max(a, b) < kQuietWindow)
                continue;
            ++loudWindows;
            BOOST_TEST(std::fabs(decibels(b, a)) <= kWindowToleranceDb,
                "channel " << channel << " at frame " << from / 2 << ": " << decibels(b, a)
                           << " dB");
        }
    }
    BOOST_TEST(loudWindows >= 60); // the notes sound through the plug-in in every window
    BOOST_TEST(
        std::fabs(decibels(rms(hosted, 0, hosted.size(), 1), rms(direct, 0, direct.size(), 1)))
        <= kWholeToleranceDb);
}

BOOST_AUTO_TEST_CASE(BothFormatsAndAnyBlockSizeRenderTheSameSamples)
{
    // The two adapters over one engine render alike; and the events' frame offsets inside a
    // large block put them where the small blocks do.
    const std::vector<float> vst3 = render({ "--plugin", ZARN_VST3_BUNDLE }, "vst3.wav");
    const std::vector<float> vst2 = render({ "--plugin", ZARN_VST2_LIBRARY }, "vst2.wav");
    const std::vector<float> large
        = render({ "--plugin", ZARN_VST2_LIBRARY, "--block", "512" }, "vst2-512.wav");
    BOOST_TEST_REQUIRE(vst3.size() == vst2.size());
    BOOST_TEST_REQUIRE(large.size() == vst2.size());
    BOOST_TEST((vst3 == vst2));
    BOOST_TEST((large == vst2));
}

BOOST_DATA_TEST_CASE(SavedStateRestoresToTheSameBytes, bdata::make(kPlugins), plugin)
{
    render({ "--plugin", plugin.path, "--state-out", "played.state" }, "played.wav");
    const Run run = runRender({ "--plugin", plugin.path, "--state-in", "played.state",
        "--state-only", "--state-out", "restored.state" });
    BOOST_TEST_REQUIRE(run.code == 0, run.messages);
    const std::string played = readWhole(workFolder() + "/played.state");
    const std::string restored = readWhole(workFolder() + "/restored.state");
    BOOST_TEST_REQUIRE(played.size() > 28u);
    BOOST_TEST(played.compare(0, 8, "ZarnStat") == 0);
    BOOST_TEST(played.find("#KT=Zarn") != std::string::npos);
    BOOST_TEST((restored == played));
    // Playing changes no patch value, so the played state is the fresh one; a state with one
    // value changed shows that the restore carries what it is given.
    runRender({ "--plugin", plugin.path, "--state-only", "--state-out", "fresh.state" });
    const std::string fresh = readWhole(workFolder() + "/fresh.state");
    BOOST_TEST((fresh == played));
    namespace StateFile = ZarnPluginHost::StateFile;
    const std::string format = played.substr(12, 4);
    std::string text;
    std::string error;
    BOOST_TEST_REQUIRE(StateFile::decode(played, format, played.size(), text, error), error);
    const size_t swing = text.find("\nSwing=0.00\n");
    BOOST_TEST_REQUIRE(swing != std::string::npos);
    text.replace(swing, 12, "\nSwing=25.00\n");
    std::string writeError;
    BOOST_TEST_REQUIRE(StateFile::writeReplacing(workFolder() + "/edited.state",
                           StateFile::encode(format, text), writeError),
        writeError);
    const Run edited = runRender({ "--plugin", plugin.path, "--state-in", "edited.state",
        "--state-only", "--state-out", "edited-restored.state" });
    BOOST_TEST_REQUIRE(edited.code == 0, edited.messages);
    std::string restoredText;
    BOOST_TEST_REQUIRE(StateFile::decode(readWhole(workFolder() + "/edited-restored.state"), format,
                           fresh.size() * 2, restoredText, error),
        error);
    BOOST_TEST(restoredText.find("\nSwing=25.00\n") != std::string::npos);
}

struct RefusedState {
    const char* name;
    const char* says;
};
std::ostream& operator<<(std::ostream& os, const RefusedState& c)
{
    return os << c.name;
}
const RefusedState kRefusedStates[] = {
    { "damaged", "is damaged (its checksum does not match)" },
    { "cut", "cut short or extended" },
    { "huge", "is too large" },
    { "vst2", "holds a state of a VST2 plug-in, not of a VST3 one" },
    { "notes", "is no zarn-render state file" },
    { "missing", "cannot open state file" },
};

BOOST_DATA_TEST_CASE(BadStateFileEndsWithOneLine, bdata::make(kRefusedStates), c)
{
    const std::string work = workFolder();
    static const bool prepared = [&work] {
        render(
            { "--plugin", ZARN_VST3_BUNDLE, "--state-out", "good.state", "--tail", "0" }, "s3.wav");
        render({ "--plugin", ZARN_VST2_LIBRARY, "--state-out", "vst2", "--tail", "0" }, "s2.wav");
        const std::string good = readWhole(work + "/good.state");
        BOOST_TEST_REQUIRE(good.size() > 100u);
        std::string damaged = good;
        damaged[damaged.size() / 2] ^= 0x20; // one bit, inside the state text
        writeWhole(work + "/damaged", ZarnTest::Bytes(damaged.begin(), damaged.end()));
        writeWhole(work + "/cut", ZarnTest::Bytes(good.begin(), good.end() - 7));
        writeWhole(work + "/notes", { 'n', 'o', 't', 'e', 's', '\n' });
        writeWhole(work + "/huge", ZarnTest::Bytes(good.begin(), good.end()));
        std::filesystem::resize_file(work + "/huge", 17u * 1024 * 1024 + 100); // sparse
        return true;
    }();
    BOOST_TEST_REQUIRE(prepared);

    const Run run
        = runRender({ "--plugin", ZARN_VST3_BUNDLE, "--state-in", c.name, "--out", "refused.wav" });
    checkRefused(run, c.says, "refused.wav");
}

struct RefusedOptions {
    const char* name;
    std::vector<std::string> arguments;
    const char* says;
};
std::ostream& operator<<(std::ostream& os, const RefusedOptions& c)
{
    return os << c.name;
}
const RefusedOptions kRefusedOptions[] = {
    { "a preset with a plug-in",
        { "--plugin", ZARN_VST3_BUNDLE, "--preset", "p.txt", "--out", "o.wav" },
        "--preset cannot be used with --plugin" },
    { "a quality with a plug-in",
        { "--plugin", ZARN_VST2_LIBRARY, "--quality", "2", "--out", "o.wav" },
        "--quality cannot be used with --plugin" },
    { "a state without a plug-in", { "--state-in", "x.state", "--out", "o.wav" }, "need --plugin" },
    { "a state-only run with an output",
        { "--plugin", ZARN_VST3_BUNDLE, "--state-only", "--state-out", "x.state", "--out",
            "o.wav" },
        "--state-only renders nothing" },
};

BOOST_DATA_TEST_CASE(OptionsThePluginCannotTakeAreRefused, bdata::make(kRefusedOptions), c)
{
    const Run run = runRender(c.arguments);
    BOOST_TEST(run.code == 2, run.messages);
    const std::vector<std::string> lines = linesOf(run.messages);
    BOOST_TEST_REQUIRE(!lines.empty());
    BOOST_TEST(lines.front().find(c.says) != std::string::npos, lines.front());
    BOOST_TEST(!std::filesystem::exists(workFolder() + "/o.wav"));
}

struct MissingPlugin {
    const char* name;
    const char* path;
    const char* says;
};
std::ostream& operator<<(std::ostream& os, const MissingPlugin& c)
{
    return os << c.name;
}
const MissingPlugin kMissingPlugins[] = {
    { "no bundle", "Nothing.vst3", "no VST3 bundle at 'Nothing.vst3'" },
    { "a folder as a library", "folder", "no plug-in library at 'folder'" },
    { "a text as a library", "notes.txt", "cannot load 'notes.txt'" },
};

BOOST_DATA_TEST_CASE(APluginThatCannotLoadEndsWithOneLine, bdata::make(kMissingPlugins), c)
{
    checkRefused(runRender({ "--plugin", c.path, "--out", "none.wav" }), c.says, "none.wav");
}

BOOST_AUTO_TEST_SUITE_END()
