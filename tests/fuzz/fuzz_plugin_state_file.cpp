// Feeds bytes to the reader of zarn-render's plug-in state files and checks what it promises: a
// refusal is one line and hands out no state; a state read back writes to the same bytes.
#include "tools/pluginhost/PluginStateFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ZarnPluginHost;
    constexpr size_t kMaxState = 1 << 20;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const char* format : { "VST2", "VST3" }) {
        std::string state;
        std::string error;
        if (!StateFile::decode(bytes, format, kMaxState, state, error)) {
            if (!state.empty() || error.empty() || error.find('\n') != std::string::npos)
                __builtin_trap();
            continue;
        }
        if (state.size() > kMaxState || StateFile::encode(format, state) != bytes)
            __builtin_trap();
    }
    return 0;
}
