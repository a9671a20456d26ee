#include "KT_Editor/Control/KT_ValueNames.h"

#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Types.h"

#include <cmath>

void KT_fillValueNames(KT_ValueNameList& names, const ParameterInfo& record,
    KT_View_Interface* viewInterface, int32_t maxNames)
{
    names.clear();
    const float range = record.maxValue - record.minValue;
    // A reversed or broken range has no whole values; a wide one keeps its first names.
    if (!(range >= 0.f) || maxNames <= 0)
        return;
    const int32_t count = range >= float(maxNames - 1) ? maxNames : int32_t(std::floor(range)) + 1;
    names.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        char* entry = names[size_t(i)].data();
        entry[0] = '\0';
        if (viewInterface != nullptr) {
            const float value = record.minValue + float(i);
            viewInterface->getParameterText(record.ParamID, &value, entry, size_t(kValueNameSize));
            entry[kValueNameSize - 1] = '\0';
        }
    }
}

int32_t KT_addValueNameItems(KT_ViewMan& viewMan, int32_t menu, const KT_ValueNameList& names,
    int32_t checked, int32_t command, int64_t data)
{
    if (names.empty())
        return 0;
    int32_t preselect = 0;
    const int32_t count = int32_t(names.size());
    for (int32_t k = 0; k < count; ++k) {
        const bool on = k == checked;
        const int32_t item = viewMan.addMenuItem(menu, KT_MenuCommand::pack(command, k),
            names[size_t(k)].data(), data,
            kMenuCopiedText | kMenuCheckable | (on ? uint32_t(kMenuChecked) : 0u), nullptr);
        if (on)
            preselect = item;
    }
    viewMan.addMenuItem(menu, 0, "-", 0, kMenuSeparator, nullptr);
    return preselect;
}
