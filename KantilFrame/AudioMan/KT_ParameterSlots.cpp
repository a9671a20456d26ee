// The modulated-parameter slot tables: which circuit applies a slot before its children run
// (the last circuit at or before the target's module) and which restores it afterwards (the
// circuit that holds the module).
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"

#include "KantilFrame/AudioMan/KT_AudioMan.h"

#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Objects/KT_AudioObject.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"

namespace {

/** Circuit index whose module ID is `id`, or -1. */
int32_t circuitOfModule(const KT_RenderIO& io, int32_t id)
{
    for (int32_t k = 0; k < io.mNumCircuits; ++k) {
        if (io.mCircuitObject[k] == id)
            return k;
    }
    return -1;
}

/** Appends slot j to circuit k's list (apply or restore), within the list's capacity. */
void appendSlot(KT_RenderIO& io, int32_t* counts, int32_t* lists, int32_t k, int32_t j)
{
    int32_t& length = counts[k];
    if (length < io.mNumModulatedSlots)
        lists[size_t(k) * size_t(io.mNumModulatedSlots) + size_t(length++)] = j;
}

} // namespace

void KT_ParameterAccess::refreshModulatedParameters()
{
    KT_RenderIO* io = mOwner.getIORecord();
    if (!io || !io->mCircuitObject || !io->mCircuitSlotCountA || !io->mCircuitSlotCountB
        || !io->mCircuitSlotsA || !io->mCircuitSlotsB) {
        clearParameterRefreshRequest();
        return;
    }
    for (int32_t k = 0; k < io->mNumCircuits; ++k) {
        io->mCircuitSlotCountA[k] = 0;
        io->mCircuitSlotCountB[k] = 0;
    }
    for (int32_t j = 0; io->mModulatedSlots && j < io->mNumModulatedSlots; ++j) {
        KT_ModulatedSlot& slot = io->mModulatedSlots[j];
        if (slot.mTarget < 0)
            continue;
        const ParameterInfo* info = getParameterInfo(slot.mTarget, false);
        if (!info || info->type != KT_PARAM_CONTINUOUS)
            continue;
        const int32_t moduleID = info->moduleID;
        if (!io->mObjects || moduleID < 0 || moduleID >= io->mNumObjects || !io->mObjects[moduleID])
            continue;

        // The holding circuit: the module itself or its nearest ancestor that is a circuit.
        int32_t holding = -1;
        for (KT_Tree* node = io->mObjects[moduleID]; node && holding < 0; node = node->getParent())
            holding = circuitOfModule(*io, static_cast<KT_AudioObject*>(node)->getID());
        if (holding < 0)
            continue;
        // The applying circuit: the last one (in circuit order) at or before the module.
        int32_t applying = -1;
        for (int32_t k = 0; k < io->mNumCircuits; ++k) {
            if (io->mCircuitObject[k] <= moduleID)
                applying = k;
        }
        if (applying < 0)
            continue;
        KT_ParaMan* paraMan = mOwner.mParaMan;
        auto* value
            = paraMan ? static_cast<float*>(paraMan->getParameterStorage(slot.mTarget)) : nullptr;
        if (!value)
            continue; // nothing to modulate: keep the slot out of both lists
        appendSlot(*io, io->mCircuitSlotCountA, io->mCircuitSlotsA, applying, j);
        appendSlot(*io, io->mCircuitSlotCountB, io->mCircuitSlotsB, holding, j);
        slot.mValue = value;
        slot.mMinValue = info->minValue;
        slot.mMaxValue = info->maxValue;
        slot.mRangeHundredth = (info->maxValue - info->minValue) * 0.01f;
    }
    clearParameterRefreshRequest();
}
