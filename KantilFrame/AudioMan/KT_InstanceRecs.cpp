#include "KantilFrame/AudioMan/KT_InstanceRecs.h"

#include "KantilFrame/Base/KT_STD.h"

namespace {

// Destroyed at process exit, which releases what the records hold.
KT_InstanceRecord gRecords[KT_InstanceRecs::kNumRecords];

int32_t findLocked(uint32_t id)
{
    if (id == 0)
        return -1;
    for (int32_t i = 0; i < KT_InstanceRecs::kNumRecords; ++i) {
        if (gRecords[i].pluginID == id)
            return i;
    }
    return -1;
}

} // namespace

std::recursive_mutex& KT_InstanceRecs::mutex()
{
    static std::recursive_mutex m;
    return m;
}

int32_t KT_InstanceRecs::registerInstance(uint32_t id)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    int32_t index = findLocked(id);
    if (index >= 0) {
        ++gRecords[index].numInstances;
        return index;
    }
    for (int32_t i = 0; i < kNumRecords; ++i) {
        if (gRecords[i].pluginID == 0) {
            gRecords[i].pluginID = id;
            gRecords[i].numInstances = 1;
            return i;
        }
    }
    // A 33rd plug-in ID in one process: the instance runs without shared records.
    KT_STD::debugPrint("ALERT! No free instance record for Plug-In ID %X", int(id));
    return -1;
}

int32_t KT_InstanceRecs::unregisterInstance(uint32_t id)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    const int32_t index = findLocked(id);
    if (index < 0)
        return 0;
    if (gRecords[index].numInstances > 0)
        --gRecords[index].numInstances;
    if (gRecords[index].numInstances == 0)
        gRecords[index].sharedPartsLoaded = false;
    return gRecords[index].numInstances;
}

int32_t KT_InstanceRecs::find(uint32_t id)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    return findLocked(id);
}

int32_t KT_InstanceRecs::getInstanceCount(uint32_t id)
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    const int32_t index = findLocked(id);
    return index >= 0 ? gRecords[index].numInstances : 0;
}

KT_InstanceRecord* KT_InstanceRecs::getRecord(int32_t index)
{
    return index >= 0 && index < kNumRecords ? &gRecords[index] : nullptr;
}

void KT_InstanceRecs::releaseUnusedForTesting()
{
    std::lock_guard<std::recursive_mutex> lock(mutex());
    for (KT_InstanceRecord& record : gRecords) {
        if (record.numInstances == 0)
            record = KT_InstanceRecord();
    }
}
