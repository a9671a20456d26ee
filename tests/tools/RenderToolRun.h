#pragma once
// Runs zarn-render as a program for the tool tests: in a work folder of its own with its own home
// (the tool's and the plug-in's log must not be the tests' one), with the MIDI and text files
// the cases name; and reads back what it wrote.

#include "tests/tools/MidiFileBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZarnRenderTest {

/** How the tool ended and what it said. */
struct Run {
    bool exited = false; ///< false when a signal ended it
    int code = -1;
    std::string messages; ///< standard error
};

std::string readWhole(const std::string& path);
void writeWhole(const std::string& path, const ZarnTest::Bytes& bytes);
/** The folder the tool runs in (song.mid, cut.mid, lyrics.mid, notes.txt and folder/ in it). */
std::string workFolder();
/** Runs the tool in the work folder; its standard error is kept, standard output dropped. */
Run runRender(const std::vector<std::string>& arguments);
/** No sanitizer or runtime report among the messages. */
void checkNoReport(const Run& run);

/** Sample rate, channels and frames from a WAV file's "fmt " and "data" chunks. */
struct WavFacts {
    uint32_t rate = 0;
    uint32_t channels = 0;
    uint32_t frames = 0;
};
WavFacts wavFacts(const std::string& path);
/** The interleaved 32-bit float samples of a WAV file the tool wrote. */
std::vector<float> wavSamples(const std::string& path);

} // namespace ZarnRenderTest
