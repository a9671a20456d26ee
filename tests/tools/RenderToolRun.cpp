#include "tests/tools/RenderToolRun.h"

#include "Platform/KT_Platform.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using ZarnTest::Bytes;
using ZarnTest::MidiTrack;

namespace ZarnRenderTest {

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

std::string workFolder()
{
    return ZarnTest::home() + "/render";
}

namespace {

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

} // namespace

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

void checkNoReport(const Run& run)
{
    for (const char* report : { "Sanitizer", "runtime error", "Assertion", "terminate called" })
        BOOST_TEST(run.messages.find(report) == std::string::npos, run.messages);
}

namespace {

uint32_t littleEndian(const std::string& bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int k = count - 1; k >= 0; --k)
        value = (value << 8) | uint8_t(bytes[at + size_t(k)]);
    return value;
}

} // namespace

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

std::vector<float> wavSamples(const std::string& path)
{
    const std::string bytes = readWhole(path);
    std::vector<float> samples;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t length = littleEndian(bytes, at + 4, 4);
        if (bytes.compare(at, 4, "data") == 0) {
            const size_t n = std::min<size_t>(length, bytes.size() - at - 8) / 4;
            samples.resize(n);
            std::memcpy(samples.data(), bytes.data() + at + 8, n * 4);
            break;
        }
        at += 8 + length + (length & 1);
    }
    return samples;
}

} // namespace ZarnRenderTest
