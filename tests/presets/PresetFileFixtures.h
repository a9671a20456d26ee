#pragma once
// Preset files of every format around one state, written by tests/presets/preset_fixtures.py
// (Python's struct module and the msgpack package, from the published layouts, not from our code)
// into a folder of the test's own. The interpreter and the script's path come from
// tests/CMakeLists.txt (ZARN_PYTHON_MSGPACK, ZARN_PRESET_FIXTURES_SCRIPT); the list of files is
// in the script's head.

#include "tests/support/ProgramRun.h"

#include <boost/test/unit_test.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace PresetFileFixtures {

inline std::string readWhole(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeWhole(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    BOOST_TEST_REQUIRE(bool(out), "cannot write " << file);
}

/**
 * Writes `state` to <folder>/state.vzp and the fixtures beside it, for the plug-in of the
 * four-character id `pluginId` (the script runs without a shell); the test stops when the script
 * fails, with what it said.
 */
inline void make(
    const std::filesystem::path& folder, const std::string& state, const char* pluginId = "ZaRn")
{
#if defined(ZARN_PYTHON_MSGPACK) && defined(ZARN_PRESET_FIXTURES_SCRIPT)
    std::filesystem::create_directories(folder);
    const std::filesystem::path stateFile = folder / "state.vzp";
    writeWhole(stateFile, state);
    const ZarnTest::ProgramRun run = ZarnTest::runProgram({ ZARN_PYTHON_MSGPACK,
        ZARN_PRESET_FIXTURES_SCRIPT, folder.string(), stateFile.string(), pluginId });
    BOOST_TEST_REQUIRE(run.status == 0, "preset_fixtures.py failed: " << run.output);
#else
    (void)folder;
    (void)state;
    (void)pluginId;
    BOOST_FAIL(
        "ZARN_PYTHON_MSGPACK and ZARN_PRESET_FIXTURES_SCRIPT are set by tests/CMakeLists.txt "
        "(a python3 with the msgpack package is needed)");
#endif
}

} // namespace PresetFileFixtures
