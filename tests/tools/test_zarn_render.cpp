#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "Platform/KT_Platform.h"
#include "tests/support/TestLog.h"
#include "tests/tools/MidiFileBuilder.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace bdata = boost::unit_test::data;
using ZarnTest::Bytes;
using ZarnTest::MidiTrack;
using ZarnTest::linesOf;

namespace {

/** How the tool ended and what it said. */
struct Run {
    bool exited = false; ///< false when a signal ended it
    int code = -1;
    std::string messages; ///< standard error
};

std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeWhole(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

/** The folder the tool runs in, with its own home (its log file must not be the tests' one). */
std::string workFolder()
{
    return ZarnTest::home() + "/render";
}

/** A note of half a second at the default tempo. */
Bytes halfSecondNote()
{
    return ZarnTest::midiFile(
        0, 96, { MidiTrack().event(0, { 0x90, 60, 100 }).event(96, { 0x80, 60, 0 }).end() });
}

/** The files the cases name, made once in the work folder. */
void prepareWorkFolder()
{
    const std::string work = workFolder();
    if (KT_Platform::isDirectory(work))
        return;
    BOOST_TEST_REQUIRE(KT_Platform::makeDirectories(work + "/home/Desktop"));
    BOOST_TEST_REQUIRE(KT_Platform::makeDirectories(work + "/folder"));
    writeWhole(work + "/home/Desktop/Zarn.log", {});
    const Bytes song = halfSecondNote();
    writeWhole(work + "/song.mid", song);
    writeWhole(work + "/cut.mid", Bytes(song.begin(), song.end() - 2));
    writeWhole(work + "/lyrics.mid",
        ZarnTest::midiFile(0, 96, { MidiTrack().meta(0, 0x05, { 'l', 'a' }).end(96) }));
    writeWhole(work + "/notes.txt", { 'n', 'o', 't', 'e', 's', '\n' });
}

/** Runs the tool in the work folder; its standard error is kept, standard output dropped. */
Run runRender(const std::vector<std::string>& arguments)
{
    prepareWorkFolder();
    const std::string work = workFolder();
    const std::string errors = work + "/stderr.txt";
    std::vector<std::string> words { ZARN_RENDER_PATH };
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables { "ZARN_HOME=" + work + "/home" };
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ZARN_HOME=", 10) != 0)
            variables.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(
        &actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    BOOST_TEST_REQUIRE(spawned == 0, "cannot start " << argv[0]);
    int status = 0;
    BOOST_TEST_REQUIRE(waitpid(pid, &status, 0) == pid);
    Run run;
    run.exited = WIFEXITED(status);
    run.code = run.exited ? WEXITSTATUS(status) : -WTERMSIG(status);
    run.messages = readWhole(errors);
    return run;
}

/** No sanitizer or runtime report among the messages. */
void checkNoReport(const Run& run)
{
    for (const char* report : { "Sanitizer", "runtime error", "Assertion", "terminate called" })
        BOOST_TEST(run.messages.find(report) == std::string::npos, run.messages);
}

uint32_t littleEndian(const std::string& bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int k = count - 1; k >= 0; --k)
        value = (value << 8) | uint8_t(bytes[at + size_t(k)]);
    return value;
}

/** Sample rate, channels and frames from a WAV file's "fmt " and "data" chunks. */
struct WavFacts {
    uint32_t rate = 0;
    uint32_t channels = 0;
    uint32_t frames = 0;
};
WavFacts wavFacts(const std::string& path)
{
    const std::string bytes = readWhole(path);
    WavFacts facts;
    BOOST_TEST_REQUIRE(bytes.size() >= 12u);
    BOOST_TEST_REQUIRE(bytes.compare(0, 4, "RIFF") == 0);
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t length = littleEndian(bytes, at + 4, 4);
        if (bytes.compare(at, 4, "fmt ") == 0 && at + 16 <= bytes.size()) {
            facts.channels = littleEndian(bytes, at + 10, 2);
            facts.rate = littleEndian(bytes, at + 12, 4);
        } else if (bytes.compare(at, 4, "data") == 0 && facts.channels > 0) {
            facts.frames = length / (4 * facts.channels); // 32-bit float samples
        }
        at += 8 + length + (length & 1);
    }
    return facts;
}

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
