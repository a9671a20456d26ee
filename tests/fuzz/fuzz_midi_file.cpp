// Feeds bytes to the Standard MIDI File reader of the tools and checks what it promises: a
// refusal is one line with no messages; a file read gives channel messages in time order, at
// finite times within the limit.
#include "tools/midifile/MidiFileReader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZarnMidiFile::Limits limits;
    const ZarnMidiFile::ReadResult result = ZarnMidiFile::readMidiFile(data, size, limits);
    if (!result.ok()) {
        if (!result.messages.empty() || result.error.find('\n') != std::string::npos)
            __builtin_trap();
        return 0;
    }
    double previous = 0.0;
    for (const ZarnMidiFile::TimedMessage& m : result.messages) {
        if (!std::isfinite(m.seconds) || m.seconds < previous || m.seconds > limits.maxSeconds)
            __builtin_trap();
        previous = m.seconds;
        const int expectedSize = (m.bytes[0] & 0xF0) == 0xC0 || (m.bytes[0] & 0xF0) == 0xD0 ? 2 : 3;
        if (m.bytes[0] < 0x80 || m.bytes[0] >= 0xF0 || m.size != expectedSize)
            __builtin_trap();
        for (int k = 1; k < m.size; ++k)
            if (m.bytes[k] >= 0x80)
                __builtin_trap();
    }
    return 0;
}
