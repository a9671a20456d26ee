// A state chunk handed to the engaged instrument as a host restores a project (first byte even)
// or a preset loaded by the host (odd). Afterwards the instrument renders finite audio, and the
// state it gives back reads in as the same state: writing, reading and writing again changes
// nothing.

#include "Projects/Zarn/Zarn_AudioMan.h"
#include "tests/fuzz/FuzzInstrument.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Zarn_AudioMan& am = ZarnFuzz::beginInstrumentInput();
    ZarnFuzz::ByteReader in(data, size);
    const int32_t mode = (in.byte() & 1) != 0 ? 0 : 1;
    const std::string chunk = in.rest();
    const std::unique_ptr<char[]> exact(new char[chunk.size()]);
    std::memcpy(exact.get(), chunk.data(), chunk.size());
    am.setStateInfo(exact.get(), int32_t(chunk.size()), mode);
    if (!ZarnFuzz::renderBlocks(2))
        __builtin_trap();

    const std::string first = ZarnFuzz::stateText();
    am.setStateInfo(first.data(), int32_t(first.size()), 1);
    if (ZarnFuzz::stateText() != first)
        __builtin_trap();
    return 0;
}
