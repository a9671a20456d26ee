// Feeds arbitrary bytes to the published-parameter table's file reader, for a small fixed set of
// published parameters, and checks what the table promises afterwards: every published ID has
// exactly one automation slot, entry and maps agree, names stay terminated, and look-ups outside
// the table answer safely.

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Parameters/KT_CustomParamTable.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

/** Modules and parameters named the way the file names them; some are not automatable. */
class FixedParameters final : public CustomParamTable::Parameters {
public:
    FixedParameters()
    {
        add(0, "PCore", "CcOp", "Core option", true);
        add(1, "OSC1", "Vol", "Volume", true);
        add(1, "OSC1", "Trsp", "Transpose", false);
        add(2, "VCF1", "Cut", "Cutoff frequency of the first filter", true);
        add(2, "VCF1", "Res", "Resonance", true);
        add(2, "VCF1", "Env", "Envelope Amount", true);
        add(3, "LongMod", "Seven77", "Names of the longest kind", true);
        add(3, "LongMod", "Hidden", "Not automatable", false);
    }

    int32_t getSlotCount() override { return int32_t(mSlots.size()); }
    const ParameterInfo* getSlotParameter(int32_t slot) override
    {
        return slot >= 0 && slot < getSlotCount() ? &mInfos[size_t(mSlots[size_t(slot)])] : nullptr;
    }
    const ParameterInfo* findParameter(const char* module, const char* parameter) override
    {
        for (size_t k = 0; k < mInfos.size(); ++k) {
            if (std::strcmp(mModules[k], module) == 0
                && std::strcmp(mInfos[k].shortName, parameter) == 0)
                return &mInfos[k];
        }
        return nullptr;
    }

private:
    void add(int32_t moduleID, const char* module, const char* shortName, const char* longName,
        bool automatable)
    {
        ParameterInfo info(shortName, longName, KT_PARAM_CONTINUOUS, 0.f, 1.f, 0.f, "");
        info.ParamID = int32_t(mInfos.size());
        info.moduleID = moduleID;
        info.hostIndex = -1;
        if (automatable) {
            info.flags |= KT_PF_Automatable;
            info.hostIndex = int32_t(mSlots.size());
            mSlots.push_back(info.ParamID);
        }
        mInfos.push_back(info);
        mModules.push_back(module);
    }

    std::vector<ParameterInfo> mInfos;
    std::vector<const char*> mModules;
    std::vector<int32_t> mSlots;
};

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The log falls silent past its call limit: the reader's messages would only cost time here.
    KT_STD::setLogCallCount(1 << 30);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(CustomParamTable::kMaxFileBytes))
        return 0; // the loader does not read such files
    static FixedParameters parameters;
    CustomParamTable table;
    table.buildDefault(parameters);
    table.applyText(parameters, reinterpret_cast<const char*>(data), int64_t(size));

    const int32_t count = table.getCount();
    check(count == parameters.getSlotCount());
    std::vector<int> used(size_t(count), 0);
    for (int32_t id = 0; id < count; ++id) {
        const int32_t slot = table.getSlotFromPublished(id);
        check(slot >= 0 && slot < count);
        check(++used[size_t(slot)] == 1);
        const CustomParamTable::Entry* entry = table.getEntry(slot);
        check(entry != nullptr && entry->publishedID == id && entry->slot == slot);
        check(std::memchr(entry->name, 0, sizeof(entry->name)) != nullptr);
        check(table.getInternalIDFromPublished(id) == parameters.getSlotParameter(slot)->ParamID);
        check(table.getEntryFromPublished(id) == entry->name);
    }
    check(table.getInternalIDFromPublished(-1) == 0);
    check(table.getInternalIDFromPublished(count) == 0);
    check(table.getEntryFromPublished(count)[0] == '\0');
    return 0;
}
