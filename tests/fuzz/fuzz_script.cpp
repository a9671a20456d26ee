// Expression scripts, compiled and run as a preset text carries them: the bytes are the body of
// one "<?" block in a preset read by the engaged instrument, under the product's own limits on
// steps, memory and recursion. Whatever the script does, the read ends, its script context and
// everything it declared are gone, and every parameter stays finite and within its range.

#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Parameters/KT_ParamKeyWords.h"
#include "KantilFrame/Parameters/KT_PresetScripts.h"
#include "Projects/Zarn/Zarn_AudioMan.h"
#include "tests/fuzz/FuzzInstrument.h"
#include "tests/fuzz/FuzzSupport.h"

#include <mutex>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Zarn_AudioMan& am = ZarnFuzz::beginInstrumentInput();
    KT_ParaMan* pm = am.getParaMan();
    const std::string text = "#KT=Zarn\n#defaults=no\n<?"
        + std::string(reinterpret_cast<const char*>(data), size) + "\n?>\n";
    {
        std::lock_guard<std::recursive_mutex> lock(am.getRenderLock());
        pm->readSetting(text.data(), int32_t(text.size()), 0);
    }
    KT_PresetScripts* scripts = pm->getPresetScripts();
    if (scripts->getContext(0) != nullptr || scripts->getKeyWords()->countAccessors() != 0
        || scripts->getKeyWords()->countSymbols() != 0)
        __builtin_trap();
    if (!ZarnFuzz::parametersInRange())
        __builtin_trap();
    return 0;
}
