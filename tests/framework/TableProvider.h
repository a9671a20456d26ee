#pragma once
// A parameter provider over plain tables of module rows and parameter records, for tests of
// code that looks parameters and modules up by name (MIDI assignments, audio preferences).

#include "KantilFrame/Objects/KT_IParameterProvider.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"
#include "KantilFrame/Base/KT_Types.h"

#include <cstring>
#include <vector>

namespace ZarnTest {

class TableProvider : public KT_IParameterProvider {
public:
    ParameterInfo* getParameterInfo(int32_t index, bool published) override
    {
        return index >= 0 && index < int32_t(infos.size()) ? &infos[size_t(index)] : nullptr;
    }
    int32_t getNumParameters(bool published) override { return int32_t(infos.size()); }
    int32_t getNumAllParameters() override { return int32_t(infos.size()); }
    int32_t getNumModules() override { return int32_t(rows.size()); }
    KT_ObjectInfoRow* findModuleInfo(const char* name) override
    {
        for (KT_ObjectInfoRow& row : rows)
            if (std::strcmp(row.shortName, name) == 0)
                return &row;
        return nullptr;
    }
    KT_ObjectInfoRow* getModuleInfo(int32_t index) override
    {
        return index >= 0 && index < int32_t(rows.size()) ? &rows[size_t(index)] : nullptr;
    }
    bool hasBypassParameter() override { return false; }
    float getParameterValue(int32_t index, bool published) override { return 0.f; }
    void setParameterValue(int32_t index, float value, bool published) override { }

    void addModule(const char* shortName, const char* displayName, int32_t id)
    {
        KT_ObjectInfoRow row {};
        std::strcpy(row.shortName, shortName);
        std::strcpy(row.displayName, displayName);
        row.moduleID = id;
        rows.push_back(row);
    }
    /** A continuous 0..1 parameter of the module. */
    void addParameter(int32_t moduleID, const char* shortName, const char* longName)
    {
        ParameterInfo info(shortName, longName, KT_PARAM_CONTINUOUS, 0.f, 1.f, 0.f, "");
        info.moduleID = moduleID;
        infos.push_back(info);
    }

    std::vector<KT_ObjectInfoRow> rows;
    std::vector<ParameterInfo> infos;
};

} // namespace ZarnTest
