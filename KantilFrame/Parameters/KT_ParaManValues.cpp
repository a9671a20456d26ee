// The parameter manager's value writes: setParam with its checks, the range clamp, the choice
// between an immediate write and a ramp (writeParam), notification, and the process callback
// that advances the ramps and lays the XY offsets over the stored values.

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Parameters/KT_ParaManDetail.h"

#include <cmath>
#include <cstring>

using namespace KT_ParaManDetail;

namespace {

constexpr int32_t kRampSteps = 50;
constexpr float kRampFactor = 0.02f;

/** The integer part of a value for log lines, safe for any magnitude. */
int32_t truncatedForLog(float value)
{
    if (!(value > -2147483520.f))
        return INT32_MIN;
    if (!(value < 2147483520.f))
        return INT32_MAX;
    return int32_t(value);
}

} // namespace

void KT_ParaMan::setParameter(int32_t index, float value, float extra, bool immediate)
{
    setParam(index, value, extra, immediate);
}

bool KT_ParaMan::isQueued(int32_t slot) const
{
    const int32_t count = load(mHeader->queueCount);
    for (int32_t i = 0; i < count && i < mNumSmoothed; ++i) {
        if (load(mHeader->queue[i]) == slot)
            return true;
    }
    return false;
}

void KT_ParaMan::finishRamps()
{
    KT_ParaManHeader* h = mHeader;
    if (h == nullptr)
        return;
    for (int32_t s = 0; s < mNumSmoothed; ++s) {
        KT_SmoothingSlot& slot = h->slots[s];
        // Running, queued or not (a full queue leaves a ramp out of it).
        if (load(slot.stepsLeft) > 0) {
            const float target = load(slot.target);
            store(h->values[slot.parameter], target);
            writeStorage(slot.parameter, target);
        }
        store(slot.stepsLeft, int32_t(0));
        store(slot.step, 0.f);
    }
    store(h->queueCount, int32_t(0));
}

void KT_ParaMan::writeStorage(int32_t index, float value)
{
    storeTyped(load(mHeader->storage[index]), kindOf(mInfos[index].type), value);
}

void KT_ParaMan::setParam(int32_t index, float value, float extra, bool immediate)
{
    if (mHeader == nullptr || mInfos == nullptr || index < 0 || index >= mNumTableParameters) {
        KT_STD::debugPrint("Can't set Parmeter with ID %d\n", int(index));
        return;
    }
    const ParameterInfo& info = mInfos[index];
    const int32_t kind = kindOf(info.type);
    if (kind == KT_PARAM_COMPLEX)
        return;
    // What the engine sets itself comes from preset texts, snapshots, scripts, XY assignments
    // and chain events, which may name a meter or carry any number.
    if (kind == KT_PARAM_METER) {
        KT_STD::debugPrint("KT_ParaMan::setParam k_meter %d %s\n", int(index), info.longName);
        return;
    }
    // NaN and infinity would spread into every render that reads the parameter; such a value
    // never reaches the table or the module.
    if (!std::isfinite(value)) {
        KT_STD::debugPrint("ALERT! KT_ParaMan::setParam refuses non-finite value for %d %s",
            int(index), info.longName);
        return;
    }
    writeParam(index, clampToRange(index, value), extra, immediate);
}

float KT_ParaMan::clampToRange(int32_t index, float value) const
{
    const ParameterInfo& info = mInfos[index];
    const float maxValue = load(info.maxValue);
    const float minValue = load(info.minValue);
    if (value > maxValue) {
        KT_STD::debugPrint("value > params_Info[ id ].maxValue: maxValue %f, id=%d value=%f, %s",
            double(maxValue), int(index), double(value), info.longName);
        value = maxValue;
    }
    if (value < minValue) {
        if (std::strcmp(info.longName, "Revision") == 0)
            KT_STD::debugPrint("Preset for rev %d loaded into rev %d, %s", truncatedForLog(value),
                truncatedForLog(minValue), info.longName);
        else
            KT_STD::debugPrint("value < params_Info[ id ].minValue %s %f < %f", info.longName,
                double(value), double(minValue));
        value = minValue;
    }
    return value;
}

void KT_ParaMan::writeParam(int32_t index, float value, float extra, bool immediate)
{
    KT_ParaManHeader* h = mHeader;
    // The gate checks the value, not whether the table is laid out yet.
    if (h == nullptr || mInfos == nullptr || index < 0 || index >= mNumTableParameters)
        return;
    bool now = load(mLoading) != 0 || immediate || load(mReadLevel) > 0;
    if (load(h->queueCount) == -1)
        now = true;
    const ParameterInfo& info = mInfos[index];
    const float maxValue = load(info.maxValue);
    const float minValue = load(info.minValue);

    const int32_t flags = load(info.flags);
    const int32_t s = h->slotOf[index];
    if ((flags & KT_PF_Smoothed) == 0 || s < 0) {
        plainWrite(index, value, info);
        notifyOwner(index, value, extra, info);
        return;
    }

    KT_SmoothingSlot& slot = h->slots[s];
    int32_t steps = kRampSteps;
    float factor = kRampFactor;
    const bool queued = isQueued(s);
    if (!queued && load(slot.stepsLeft) > 0) {
        store(slot.stepsLeft, 0);
        store(slot.step, 0.f);
        store(slot.target, value);
        store(h->values[index], value);
    }
    if (now) {
        store(h->values[index], value);
        steps = 1;
        factor = 1.f;
        const int32_t count = load(h->queueCount);
        for (int32_t i = 0; i < count && i < mNumSmoothed; ++i) {
            if (load(h->queue[i]) == s)
                KT_RTLog::post(
                    "Param %d - %s already queued in slot %d", int(index), info.longName, int(s));
        }
    }
    const bool same = load(slot.target) == value;
    store(slot.target, value);
    float delta = value - load(h->values[index]);
    if (delta == 0.f && !queued) {
        store(h->changed, int32_t(1));
        now = true;
        steps = 1;
        factor = 1.f;
    }
    if ((flags & KT_PF_Cyclic) != 0) {
        // The short way round wraps by the width of the range, which is the maximum only when
        // the range starts at 0.
        const float range = maxValue - minValue;
        const float other = delta < 0.f ? delta + range : delta - range;
        if (std::fabs(other) < std::fabs(delta))
            delta = other;
    }
    const int32_t old = load(slot.stepsLeft);
    if (!same) {
        store(slot.step, delta * factor);
        store(slot.stepsLeft, steps);
    }

    if (old <= 0) {
        if (!now) {
            int32_t count = load(h->queueCount);
            if (count < 0)
                count = 0;
            if (count < mNumSmoothed) {
                store(h->queue[count], s);
                std::atomic_ref<int32_t>(h->queueCount).store(count + 1, std::memory_order_release);
            }
            notifyOwner(index, value, extra, info);
            return;
        }
        store(slot.stepsLeft, 0);
        store(slot.step, 0.f);
        store(h->values[index], value);
        writeStorage(index, value);
    } else if (!now) {
        notifyOwner(index, value, extra, info);
        return;
    }
    plainWrite(index, value, info);
    notifyOwner(index, value, extra, info);
}

void KT_ParaMan::plainWrite(int32_t index, float& value, const ParameterInfo& info)
{
    KT_ParaManHeader* h = mHeader;
    const int32_t kind = kindOf(info.type);
    const bool integer = isIntegerKind(kind);
    if (integer)
        value = float(roundedValue(value));
    store(h->values[index], value);
    void* storage = load(h->storage[index]);
    if (storage == nullptr)
        return;
    if (kind == KT_PARAM_CONTINUOUS) {
        store(*static_cast<float*>(storage), value);
    } else if (integer) {
        store(*static_cast<int32_t*>(storage), roundedValue(value));
        if ((load(info.flags) & KT_PF_ModSource) != 0) {
            KT_AudioObject* module = moduleOf(info.moduleID);
            if (module != nullptr && module->isOutputInUse(module->getID()))
                refreshModSourceUsage(false);
        }
    }
}

void KT_ParaMan::notifyOwner(int32_t index, float& value, float extra, const ParameterInfo& info)
{
    const int32_t flags = load(info.flags);
    KT_AudioObject* module = moduleOf(info.moduleID);
    if (module == nullptr)
        return;
    if (load(mHeader->storage[index]) == nullptr || (flags & KT_PF_Notify) != 0) {
        int32_t local = info.moduleParamIndex;
        float changed = value;
        float extraValue = extra;
        module->parameterChanged(local, changed, extraValue);
        if (kindOf(info.type) == KT_PARAM_TARGET && changed != value && std::isfinite(changed)) {
            value = changed;
            store(mHeader->values[index], value);
        }
    }
    if ((flags & KT_PF_CallbackDependent) != 0)
        module->sendMessage(0, KT_MSG_RefreshCallbacks, module->getID(), module->getSharedMemory());
}

float KT_ParaMan::getParameterValue(int32_t index, bool byOrder)
{
    KT_ParaManHeader* h = mHeader;
    if (h == nullptr || mInfos == nullptr)
        return 0.f;
    if (byOrder) {
        if (index < 0 || index >= mNumPublished)
            return 0.f;
        index = load(h->order[index]);
    }
    if (index < 0 || index >= mNumTableParameters)
        return 0.f;
    // A value waiting for the render is the value the caller set.
    float deferred = 0.f;
    if (deferredValue(index, deferred))
        return deferred;
    return storedValue(index);
}

float KT_ParaMan::storedValue(int32_t index)
{
    KT_ParaManHeader* h = mHeader;
    const ParameterInfo& info = mInfos[index];
    const int32_t kind = kindOf(info.type);
    const int32_t s = h->slotOf[index];
    if ((load(info.flags) & KT_PF_Smoothed) != 0 && s >= 0)
        return load(h->slots[s].target);
    void* storage = load(h->storage[index]);
    if (kind == KT_PARAM_METER)
        return storage != nullptr ? load(*static_cast<const float*>(storage))
                                  : load(h->values[index]);
    if (kind == KT_PARAM_DISCRETE && storage != nullptr)
        return float(load(*static_cast<const int32_t*>(storage)));
    return load(h->values[index]);
}

void* KT_ParaMan::getParameterStorage(int32_t index)
{
    if (mHeader == nullptr || index < 0 || index >= mNumTableParameters)
        return nullptr;
    return load(mHeader->storage[index]);
}

void KT_ParaMan::setParameterPointer(int32_t index, void* address)
{
    if (mHeader == nullptr || index < 0 || index >= mNumTableParameters)
        return;
    store(mHeader->storage[index], address);
}

// ---- process callback -----------------------------------------------------------------------

KT_ProcessCallback KT_ParaMan::getProcessCallback(KT_RenderIO* context)
{
    return &KT_ParaMan::processCallback;
}

void KT_ParaMan::processCallback(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    auto* self = static_cast<KT_ParaMan*>(frame->module);
    auto* header = static_cast<KT_ParaManHeader*>(frame->myData);
    // Before the table is built the working memory holds no header yet.
    if (self == nullptr || header == nullptr || header != self->mHeader)
        return;
    self->runProcess(header, frame, io);
}

void KT_ParaMan::runProcess(KT_ParaManHeader* h, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    traceProcess("in", frame, io);
    const int32_t n = mNumTableParameters;
    if (load(h->queueCount) == -1)
        store(h->queueCount, int32_t(0));

    // Ramps: one step each; a finished ramp lands exactly on its target.
    int32_t numTouched = 0;
    int32_t i = 0;
    while (i < load(h->queueCount) && i < mNumSmoothed) {
        const int32_t s = load(h->queue[i]);
        const bool valid = s >= 0 && s < mNumSmoothed;
        const int32_t p = valid ? h->slots[s].parameter : -1;
        KT_SmoothingSlot* slot = valid ? &h->slots[s] : nullptr;
        const int32_t left = valid ? load(slot->stepsLeft) - 1 : 0;
        if (left <= 0) {
            if (slot != nullptr) {
                store(slot->stepsLeft, int32_t(-1));
                store(h->values[p], load(slot->target));
            }
            const int32_t last = load(h->queueCount) - 1;
            store(h->queue[i], load(h->queue[last]));
            store(h->queueCount, last);
        } else {
            store(slot->stepsLeft, left);
            float v = load(h->values[p]) + load(slot->step);
            if ((load(mInfos[p].flags) & KT_PF_Cyclic) != 0) {
                const float lo = load(mInfos[p].minValue);
                const float hi = load(mInfos[p].maxValue);
                if (v < lo)
                    v += hi - lo;
                if (v > hi)
                    v -= hi - lo;
            }
            store(h->values[p], v);
            ++i;
        }
        if (p >= 0 && numTouched < n) {
            h->touched[numTouched] = p;
            h->marks[p] = numTouched++;
        }
    }
    for (int32_t t = numTouched - 1; t >= 0; --t) {
        const int32_t p = h->touched[t];
        writeStorage(p, load(h->values[p]));
    }

    // XY offsets on top of the stored base values; two cells on one target add up.
    int32_t written = 0;
    const int32_t Y = mTargetsPerMeta;
    for (int32_t m = 0; m < mNumMetaParams; ++m) {
        const float e = load(h->values[h->metaParams[m]]);
        for (int32_t f = 0; f < Y; ++f) {
            KT_XYCell& cell = h->cells[m * Y + f];
            const int32_t t = load(cell.target);
            if (t < 0 || t >= n || written >= kMaxXYTargetsPerBlock)
                continue;
            auto* storage = static_cast<float*>(load(h->storage[t]));
            if (storage == nullptr || kindOf(mInfos[t].type) != KT_PARAM_CONTINUOUS)
                continue;
            h->targetsWritten[written++] = t;
            const float offset = e > 0.f ? e * load(cell.positiveDepth) * 0.01f
                                         : e * load(cell.negativeDepth) * -0.01f;
            store(cell.offset, offset);
            if (h->marks[t] == -3) {
                store(*storage, load(*storage) + offset);
            } else {
                store(*storage, load(h->values[t]) + offset);
                h->marks[t] = -3;
            }
        }
    }
    h->numTargetsWritten = written;
    store(h->changed, int32_t(0));
    for (int32_t w = 0; w < written; ++w) {
        const int32_t t = h->targetsWritten[w];
        if (h->marks[t] == -1)
            continue;
        h->marks[t] = -1;
        auto* storage = static_cast<float*>(load(h->storage[t]));
        const float v = load(*storage);
        const float lo = load(mInfos[t].minValue);
        const float hi = load(mInfos[t].maxValue);
        store(*storage, (std::fabs(v - lo) + hi + lo - std::fabs(v - hi)) / 2.f);
    }
    traceProcess("out", frame, io);
}
