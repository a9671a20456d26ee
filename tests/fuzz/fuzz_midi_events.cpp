// Incoming MIDI as a host delivers it: a stream of short messages handed to the engaged
// instrument's MIDI input at sample offsets, with blocks rendered between them. Each record of
// the input is four bytes: the three message bytes as they come (any values, also data bytes in
// the status position) and a control byte: bits 0-5 the sample offset, bit 6 renders a block
// after the message, bit 7 puts the offset outside the block (negative or far behind it), as a
// faulty host might. The audio stays finite throughout.

#include "Projects/Zarn/Zarn_AudioMan.h"
#include "tests/fuzz/FuzzInstrument.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Enough blocks for envelopes, glides and the arpeggiator to move; bounded per input.
    constexpr int32_t kMaxBlocks = 200;
    Zarn_AudioMan& am = ZarnFuzz::beginInstrumentInput();
    int32_t blocks = 0;
    for (size_t at = 0; at + 4 <= size; at += 4) {
        const uint8_t message[3] = { data[at], data[at + 1], data[at + 2] };
        const uint8_t control = data[at + 3];
        int32_t offset = control & 0x3f;
        if ((control & 0x80) != 0)
            offset = offset * 97 - 1000;
        am.putMidiEvent(message, offset);
        if ((control & 0x40) != 0 && blocks < kMaxBlocks) {
            ++blocks;
            if (!ZarnFuzz::renderBlocks(1))
                __builtin_trap();
        }
    }
    if (!ZarnFuzz::renderBlocks(4))
        __builtin_trap();
    return 0;
}
