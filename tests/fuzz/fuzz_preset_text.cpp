// Preset text read by the engaged instrument's parameter manager, as the preset browser and the
// module preset menu hand it over. The first byte picks the kind: a preset, a saved state, or a
// module preset of the module the second byte picks (the rest is then read as the zero-ended
// text the menu hands over). Presets and states are read from a copy of exactly their bytes,
// without a terminator. Whatever the text, every parameter stays finite and within its range,
// and the instrument still renders finite audio.

#include "KantilFrame/Objects/KT_ModuleRecords.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "Projects/Zarn/Zarn_AudioMan.h"
#include "tests/fuzz/FuzzInstrument.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Zarn_AudioMan& am = ZarnFuzz::beginInstrumentInput();
    KT_ParaMan* pm = am.getParaMan();
    ZarnFuzz::ByteReader in(data, size);
    const int32_t mode = in.byte() % 3;
    const uint8_t module = in.byte();
    const std::string text = in.rest();
    {
        std::lock_guard<std::recursive_mutex> lock(am.getRenderLock());
        if (mode == 2) {
            const int32_t count = am.getNumModules();
            const KT_ObjectInfoRow* row = count > 0 ? am.getModuleInfo(module % count) : nullptr;
            pm->readModulePreset(row != nullptr ? row->moduleID : -1, text.c_str());
        } else {
            const std::unique_ptr<char[]> exact(new char[text.size()]);
            std::memcpy(exact.get(), text.data(), text.size());
            pm->readSetting(exact.get(), int32_t(text.size()), mode);
        }
    }
    if (!ZarnFuzz::parametersInRange())
        __builtin_trap();
    if (!ZarnFuzz::renderBlocks(2))
        __builtin_trap();
    return 0;
}
