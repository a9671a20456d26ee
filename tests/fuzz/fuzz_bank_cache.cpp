// The MIDI bank cache text, as the first instance of a product reads it from the program
// folder (exactly the file's bytes, no terminator). A text is taken whole or not at all, and
// every bank it yields is a plain folder name within the caps.

#include "KantilFrame/Midi/KT_MidiBankCache.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    const std::unique_ptr<char[]> exact(new char[size]);
    std::memcpy(exact.get(), data, size);
    std::vector<KT_MidiBankCacheEntry> banks;
    std::string error;
    const bool parsed = KT_MidiBankCache::parse(exact.get(), int64_t(size), banks, error);
    if (!parsed) {
        if (!banks.empty() || error.empty())
            __builtin_trap();
        return 0;
    }
    if (banks.size() > size_t(KT_MidiBankCache::kMaxBanks))
        __builtin_trap();
    for (const KT_MidiBankCacheEntry& bank : banks) {
        if (!KT_MidiBankCache::isPlainFolderName(bank.name) || bank.entries < 0
            || bank.entries > KT_MidiBankCache::kMaxEntries)
            __builtin_trap();
    }
    return 0;
}
