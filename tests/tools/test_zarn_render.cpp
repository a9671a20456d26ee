#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "Platform/KT_Platform.h"
#include "tests/support/TestLog.h"
#include "tests/tools/MidiFileBuilder.h"
#include "tests/tools/RenderToolRun.h"

#include <cmath>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
using ZarnTest::linesOf;
using namespace ZarnRenderTest;

namespace {

struct RefusedCase {
    const char* name;
    std::vector<std::string> arguments;
    int code;
    const char* says;
};
std::ostream& operator<<(std::ostream& os, const RefusedCase& c)
{
    return os << c.name;
}

const RefusedCase kRefused[] = {
    { "a MIDI file cut short", { "--midi", "cut.mid" }, 1,
        "cannot play MIDI file 'cut.mid': track 1" },
    { "a MIDI file that is no MIDI file", { "--midi", "notes.txt" }, 1, "no MThd header" },
    { "a MIDI file without channel messages", { "--midi", "lyrics.mid" }, 1,
        "holds no channel messages" },
    { "a missing MIDI file", { "--midi", "missing.mid" }, 1,
        "cannot open MIDI file 'missing.mid'" },
    { "a folder as the MIDI file", { "--midi", "folder" }, 1, "MIDI file 'folder' is a folder" },
    { "a folder as the preset", { "--preset", "folder" }, 1, "preset file 'folder' is a folder" },
    { "a fractional rate", { "--rate", "44100.5" }, 2, "--rate must be a whole number of Hz" },
};

struct PlayedCase {
    const char* name;
    std::vector<std::string> arguments;
    uint32_t rate;
    bool consoleShown; ///< the framework's console note about its log file
};
std::ostream& operator<<(std::ostream& os, const PlayedCase& c)
{
    return os << c.name;
}

const PlayedCase kPlayed[] = {
    { "quiet at 44100 Hz", { "--rate", "44100" }, 44100, false },
    { "a whole rate written with a fraction, verbose", { "--rate", "48000.0", "--verbose" }, 48000,
        true },
};

} // namespace

BOOST_AUTO_TEST_SUITE(ZarnRenderTool)

BOOST_DATA_TEST_CASE(BadInputEndsWithOneLineAndItsExitCode, bdata::make(kRefused), c)
{
    std::vector<std::string> arguments { "--out", "refused.wav" };
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const Run run = runRender(arguments);
    BOOST_TEST(run.exited, "ended by signal " << -run.code << ": " << run.messages);
    BOOST_TEST(run.code == c.code, run.messages);
    checkNoReport(run);
    const std::vector<std::string> lines = linesOf(run.messages);
    BOOST_TEST_REQUIRE(!lines.empty());
    BOOST_TEST(lines.front().rfind("zarn-render: ", 0) == 0u, lines.front());
    BOOST_TEST(lines.front().find(c.says) != std::string::npos, lines.front());
    // Bad options add the pointer to the help; bad files say one line only.
    BOOST_TEST(lines.size() == (c.code == 2 ? 2u : 1u), run.messages);
    BOOST_TEST(!KT_Platform::isDirectory(workFolder() + "/refused.wav"));
    BOOST_TEST(readWhole(workFolder() + "/refused.wav").empty());
}

BOOST_DATA_TEST_CASE(MidiFilePlaysAtTheRateTheHeaderStates, bdata::make(kPlayed), c)
{
    std::vector<std::string> arguments { "--out", "played.wav", "--midi", "song.mid", "--tail",
        "0.25" };
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const Run run = runRender(arguments);
    BOOST_TEST_REQUIRE(run.exited, "ended by signal " << -run.code << ": " << run.messages);
    BOOST_TEST_REQUIRE(run.code == 0, run.messages);
    checkNoReport(run);
    const WavFacts wav = wavFacts(workFolder() + "/played.wav");
    BOOST_TEST(wav.rate == c.rate);
    BOOST_TEST(wav.channels == 2u);
    // The note ends at 0.5 s; the tail follows it.
    BOOST_TEST(wav.frames == uint32_t(std::lround(0.75 * c.rate)));
    BOOST_TEST((run.messages.find("deskTopFile found") != std::string::npos) == c.consoleShown,
        run.messages);
    if (!c.consoleShown)
        for (const std::string& line : linesOf(run.messages))
            BOOST_TEST(line.rfind("zarn-render: ", 0) == 0u, line);
}

BOOST_AUTO_TEST_SUITE_END()
