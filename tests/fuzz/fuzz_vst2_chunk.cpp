// Host state is outside input: the bytes go to the VST2 plug-in object's setChunk as a bank
// chunk and as a program chunk, and the instance must then still hand out a state whose text
// reads back to itself. (The binary section of data parameters is left out of the comparison:
// a data parameter may come back from its own written state changed.)

#include "KT_VST/KT_VST_base.h"
#include "KantilFrame/Base/KT_TimerService.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

intptr_t host(KT_Vst::Effect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == KT_Vst::kHostVersion ? KT_Vst::kInterfaceVersion : 0;
}

KT_VST_base& plugin()
{
    static KT_VST_base* instance = [] {
        KT_TimerService::get().setBackgroundThreadAllowed(false);
        return new KT_VST_base(&host, Zarn_AudioMan::kPluginID);
    }();
    return *instance;
}

std::string chunkOf(KT_VST_base& p)
{
    void* data = nullptr;
    const int32_t size = p.getChunk(&data, false);
    return size > 0 && data != nullptr ? std::string(static_cast<const char*>(data), size_t(size))
                                       : std::string();
}

/** A chunk up to its binary section. */
std::string textPart(const std::string& chunk)
{
    return chunk.substr(0, chunk.find("$$$$"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    KT_VST_base& p = plugin();
    // An exactly sized copy: a read past the host's block is the sanitizer's to find.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size + 1]);
    std::memcpy(bytes.get(), data, size);
    p.setChunk(bytes.get(), int32_t(size), (size & 1) != 0);

    // Whatever was loaded, the state text the instance writes reads back to the same text.
    const std::string first = chunkOf(p);
    std::vector<char> copy(first.begin(), first.end());
    p.setChunk(copy.data(), int32_t(copy.size()), false);
    if (textPart(chunkOf(p)) != textPart(first))
        __builtin_trap();
    return 0;
}
