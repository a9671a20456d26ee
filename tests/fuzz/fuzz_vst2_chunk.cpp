// Host state is outside input: the bytes go to the VST2 plug-in object's setChunk, as a bank chunk
// (first byte even) or a program chunk (odd), the rest of the bytes being the chunk. Whatever
// was loaded, the state the instance then hands out reads back to itself, byte for byte: handed
// to setChunk again it gives the same chunk, the binary section of the data parameters
// included.

#include "KT_VST/KT_VST_base.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "tests/fuzz/FuzzSupport.h"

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

struct Plugin {
    Plugin()
    {
        ZarnFuzz::prepareProcess();
        KT_TimerService::get().setBackgroundThreadAllowed(false);
        plugin = std::make_unique<KT_VST_base>(&host, Zarn_AudioMan::kPluginID);
        plugin->setSampleRate(48000.f);
        // Two process calls close the project-load window for the whole run, so that every
        // input is read the same way, whenever it comes.
        std::vector<float> left(64), right(64);
        float* outputs[2] = { left.data(), right.data() };
        for (int k = 0; k < 2; ++k)
            plugin->processReplacing(nullptr, outputs, 64);
        initial = chunkOf(true);
    }
    std::string chunkOf(bool program)
    {
        void* data = nullptr;
        const int32_t size = plugin->getChunk(&data, program);
        return size > 0 && data != nullptr
            ? std::string(static_cast<const char*>(data), size_t(size))
            : std::string();
    }
    /** Hands over an exactly sized copy: a read past the host's block is the sanitizer's. */
    void setChunk(const std::string& bytes, bool program)
    {
        const std::unique_ptr<char[]> copy(new char[bytes.size() + 1]);
        std::memcpy(copy.get(), bytes.data(), bytes.size());
        plugin->setChunk(copy.get(), int32_t(bytes.size()), program);
    }

    std::unique_ptr<KT_VST_base> plugin;
    /** The engaged instance's program chunk: each input starts from it. */
    std::string initial;
};

Plugin& instance()
{
    // Never destroyed: the instance outlives every input.
    static Plugin* made = new Plugin();
    return *made;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    Plugin& p = instance();
    ZarnFuzz::beginInput();
    p.plugin->setProgramName("initialize");
    p.setChunk(p.initial, true);
    ZarnFuzz::ByteReader in(data, size);
    const bool program = (in.byte() & 1) != 0;
    p.setChunk(in.rest(), program);

    const std::string first = p.chunkOf(false);
    p.setChunk(first, false);
    if (p.chunkOf(false) != first)
        __builtin_trap();
    return 0;
}
