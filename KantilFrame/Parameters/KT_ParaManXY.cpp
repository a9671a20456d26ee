// XY (meta) assignments and the manager's reaction to changes of its own parameters.

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_Instance.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Parameters/KT_ParaManDetail.h"
#include "KantilFrame/Parameters/KT_ParaManTables.h"

#include <cmath>

using namespace KT_ParaManDetail;

namespace {

/** The value truncated towards zero, -1 for anything outside the int range. */
int32_t truncatedIndex(float value)
{
    if (!(value > -2147483520.f && value < 2147483520.f))
        return -1;
    return int32_t(value);
}

} // namespace

KT_XYCell* KT_ParaMan::getXYCell(int32_t meta, int32_t slot)
{
    if (mHeader == nullptr || meta < 0 || meta >= mMetaCount || slot < 0 || slot >= mTargetsPerMeta)
        return nullptr;
    return &mHeader->cells[meta * mTargetsPerMeta + slot];
}

void KT_ParaMan::clearXYTargets()
{
    if (mHeader == nullptr)
        return;
    for (int32_t d = 0; d < mHeader->metaCount; ++d) {
        for (int32_t f = 0; f < mTargetsPerMeta; ++f)
            setXYTarget(d, f, -1);
    }
}

void KT_ParaMan::setXYTarget(int32_t meta, int32_t slot, int32_t target)
{
    KT_XYCell* cell = getXYCell(meta, slot);
    if (cell == nullptr || meta >= mNumMetaParams)
        return;
    KT_ParaManHeader* h = mHeader;
    store(h->changed, int32_t(1));
    const int32_t metaParam = h->metaParams[meta];
    const int32_t metaSlot = h->slotOf[metaParam];
    const float e = metaSlot >= 0 ? load(h->slots[metaSlot].target) : load(h->values[metaParam]);
    const int32_t old = load(cell->target);

    if (target != -2) {
        if (target >= 0 && target < mNumTableParameters) {
            setParam(target, getParameterValue(target, false), 44.1f, false);
            const ParameterInfo& info = mInfos[target];
            const float range = load(info.maxValue) - load(info.minValue);
            const int32_t depth = mFirstXYParameter + 3 * (meta * mTargetsPerMeta + slot);
            for (int32_t k = 1; k <= 2; ++k) {
                if (depth + k < mNumTableParameters) {
                    store(mInfos[depth + k].minValue, -range);
                    store(mInfos[depth + k].maxValue, range);
                }
            }
            for (float* d : { &cell->positiveDepth, &cell->negativeDepth }) {
                const float v = load(*d);
                store(*d, v > range ? range : (v < -range ? -range : v));
            }
        } else {
            target = -1;
        }
        if (old != target) {
            if (old >= 0 && old < mNumTableParameters)
                setParam(old, getParameterValue(old, false), 44.1f, false);
            store(cell->target, target);
        }
    }

    store(cell->offset,
        e > 0.f ? e * 0.01f * load(cell->positiveDepth) : e * -0.01f * load(cell->negativeDepth));
    setParam(metaParam, e, 44.1f, false);
}

void KT_ParaMan::parameterChanged(int32_t& index, float& value, float& extra)
{
    const int32_t X = mMetaCount;
    const int32_t Y = mTargetsPerMeta;
    if (index < X)
        return;
    int32_t a = index - X;
    if (a < 3 * X * Y) {
        parameterChangedXY(a, value);
        return;
    }
    a -= 3 * X * Y;
    if (a < 2)
        return;
    a -= 2;
    if (a < 5 * mMatrixRows) {
        parameterChangedMatrix(index, a % 5, a / 5, value);
        return;
    }
    parameterChangedGlobal(a - 5 * mMatrixRows);
}

void KT_ParaMan::parameterChangedXY(int32_t a, float& value)
{
    const int32_t X = mMetaCount;
    const int32_t Y = mTargetsPerMeta;
    const int32_t d = a / (3 * Y);
    const int32_t f = (a - 3 * Y * d) / 3;
    if (a % 3 != 0) {
        KT_XYCell* cell = getXYCell(d, f);
        if (cell != nullptr)
            setXYTarget(d, f, load(cell->target));
        return;
    }
    int32_t v = truncatedIndex(value);
    const bool valid = v == -1
        || (v >= 3 * X * Y && v < mNumTableParameters && mInfos != nullptr
            && kindOf(mInfos[v].type) == KT_PARAM_CONTINUOUS);
    if (!valid) {
        v = -1;
        value = -1.f;
    }
    setXYTarget(d, f, v);
}

void KT_ParaMan::parameterChangedMatrix(int32_t local, int32_t column, int32_t row, float& value)
{
    if (column != 0)
        return;
    int32_t v = truncatedIndex(value);
    bool valid = v == -1;
    if (!valid && v >= local && v < mNumTableParameters && mInfos != nullptr
        && kindOf(mInfos[v].type) == KT_PARAM_CONTINUOUS && mAudioMan != nullptr) {
        const KT_ObjectInfoRow* info = mAudioMan->getModuleInfo(mInfos[v].moduleID);
        valid = info != nullptr && info->inheritedTag >= 0;
    }
    if (!valid) {
        v = -1;
        value = -1.f;
    }
    KT_RenderIO* io = mAudioMan != nullptr ? mAudioMan->getIORecord() : nullptr;
    if (io != nullptr && io->mModulatedSlots != nullptr && row < io->mNumModulatedSlots)
        store(io->mModulatedSlots[row].mTarget, v);
    if (mAudioMan != nullptr)
        mAudioMan->requestParameterRefresh();
}

void KT_ParaMan::parameterChangedGlobal(int32_t j)
{
    if (mAudioMan == nullptr)
        return;
    if (j == kPM_PFile) {
        mAudioMan->callHost(2, 0);
        return;
    }
    if (j != kPM_MidiC)
        return;
    const int32_t argument = mMidiLearnCommand.argument;
    switch (mMidiLearnCommand.command) {
    case 0:
        mAudioMan->deleteMidiAssignsOfParameter(argument);
        break;
    case 1:
        mAudioMan->setMarkedIndex(argument);
        break;
    case 3:
        mAudioMan->addMarkedIndex(argument);
        break;
    case 4:
        mAudioMan->deleteAllMidiAssigns();
        break;
    default:
        break;
    }
}
