// A host's typed parameter text is outside input: the bytes pick an ID (an engine parameter, a
// MIDI mapping or the program parameter) and give the UTF-16 text the host hands to
// getParamValueByString. Whatever the text, the answer is ok, false or invalid; only ok changes
// the caller's value, and then to a normalised value (finite, 0..1). A value that reads back
// from a stepped parameter's own text is that text's position.

#include "KT_VST3/KT_VST3_Processor.h"
#include "KantilFrame/Base/KT_TimerService.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using namespace KT_Vst3;

KT_VST3_Processor& plugin()
{
    static KT_VST3_Processor* instance = [] {
        KT_TimerService::get().setBackgroundThreadAllowed(false);
        auto* p = new KT_VST3_Processor_ZaRn();
        p->initialize(nullptr);
        return p;
    }();
    return *instance;
}

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    KT_VST3_Processor& p = plugin();
    const int32_t count = p.getParameterCount();
    if (count <= 0)
        return 0;
    // The first two bytes choose the parameter by its place in the host's list.
    KT_Vst3::ParameterInfo info {};
    if (p.getParameterInfo((int32_t(data[0]) << 8 | data[1]) % count, info) != kResultOk)
        return 0;
    String128 text {};
    const size_t units = std::min<size_t>((size - 2) / 2, 127);
    for (size_t i = 0; i < units; ++i)
        text[i] = TChar(data[2 + 2 * i] | (data[3 + 2 * i] << 8));
    text[units] = 0;

    ParamValue value = -2.0;
    const tresult answer = p.getParamValueByString(info.id, text, value);
    check(answer == kResultOk || answer == kResultFalse || answer == kInvalidArgument);
    if (answer != kResultOk) {
        check(value == -2.0);
        return 0;
    }
    check(value == -2.0 || (std::isfinite(value) && value >= 0.0 && value <= 1.0));

    // The parameter's own text of that value reads back to a value with the same text.
    if (value != -2.0) {
        String128 own {};
        if (p.getParamStringByValue(info.id, value, own) == kResultOk) {
            ParamValue back = -2.0;
            check(p.getParamValueByString(info.id, own, back) == kResultOk);
            String128 again {};
            check(p.getParamStringByValue(info.id, back, again) == kResultOk);
            check(std::memcmp(own, again, sizeof own) == 0);
        }
    }
    return 0;
}
