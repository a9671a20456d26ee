// The assign number typed into a meta range, cut to the 32 characters its input holds, and the
// depth parameter names the range reads its axis from. A number is taken only from 11 to 88, its
// tens are the axis (1..8) and its units the slot; an axis name is one of the eight PCore axes.

#include "KT_Editor/Controls/Values/KT_View_MetaRange.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, std::min(text.find('\0'), size_t(KT_View_MetaRange::kAssignTextLength)));

    int32_t axis = -1;
    int32_t slot = -1;
    if (KT_View_MetaRange::parseAssignText(text.c_str(), axis, slot)) {
        const int32_t number = axis * 10 + slot;
        if (axis < 1 || axis > 8 || slot < 0 || slot > 9 || number <= 10 || number > 88)
            __builtin_trap();
    } else if (axis != -1 || slot != -1) {
        __builtin_trap();
    }

    static const char* const kAxes[] = { "X_1", "Y_1", "X_2", "Y_2", "X_3", "Y_3", "X_4", "Y_4" };
    const std::string depth = "ML" + text.substr(0, 29);
    if (const char* name = KT_View_MetaRange::axisParameterOf(depth.c_str())) {
        bool known = false;
        for (const char* a : kAxes)
            known = known || std::strcmp(a, name) == 0;
        if (!known)
            __builtin_trap();
    }
    return 0;
}
