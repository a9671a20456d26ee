#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "KantilFrame/Base/KT_STD.h"

#include <cstring>

namespace {

// The built-in rows; the rest of the 32 stay zero, so the first free row ends the table.
KT_PluginDefinition gDefinitions[kMaxPluginDefinitions] = {
    { 0, KT_fourCC("ZaRn"), 2, "Zarn", KT_fourCC("QVfX"), "k-vz", 0, 2, 1, 1200, 670 },
};

} // namespace

const KT_PluginDefinition* getPlugDefFromID(uint32_t id)
{
    for (const KT_PluginDefinition& row : gDefinitions) {
        if (row.pluginID == 0)
            break;
        if (row.pluginID == id)
            return &row;
    }
    return nullptr;
}

const KT_PluginDefinition* findPluginDefinitionByName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const KT_PluginDefinition& row : gDefinitions) {
        if (row.pluginID == 0)
            break;
        if (row.name != nullptr && std::strcmp(row.name, name) == 0)
            return &row;
    }
    return nullptr;
}

bool KT_addPluginDefinition(const KT_PluginDefinition& row)
{
    if (row.pluginID == 0 || getPlugDefFromID(row.pluginID) != nullptr)
        return false;
    for (KT_PluginDefinition& slot : gDefinitions) {
        if (slot.pluginID == 0) {
            slot = row;
            return true;
        }
    }
    return false;
}

const KT_PluginDefinition* KT_pluginDefinitionAt(int32_t index)
{
    if (index < 0 || index >= kMaxPluginDefinitions)
        return nullptr;
    return &gDefinitions[index];
}

// Beside the definitions, so that the object a static link always pulls in (the definition table)
// also carries the export.
extern "C" const char* getPlugName(int32_t index)
{
    KT_STD::debugPrint("getPlugName %d", int(index));
    const KT_PluginDefinition* row = KT_pluginDefinitionAt(index);
    if (row == nullptr || row->pluginID == 0)
        return nullptr;
    return row->name;
}
