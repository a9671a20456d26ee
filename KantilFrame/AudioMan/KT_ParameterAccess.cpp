// The parameter services over the parameter manager's global table: records, counts, module
// records, published positions and look-ups by name, and the one gate of a parameter value.
//
// Values from outside the engine arrive here: a non-finite one or one for a meter is refused, a
// switch is rounded and every value is held to its range before it can reach a parameter block
// that the renders read.

#include "KantilFrame/AudioMan/KT_ParameterAccess.h"

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Base/KT_ParameterRange.h"
#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_AudioObject.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Parameters/KT_ParaManDetail.h"
#include "KantilFrame/Parameters/KT_PresetText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

using KT_ParaManDetail::load;

namespace {

bool matchesRecord(const ParameterInfo& info, const char* name)
{
    return KT_PresetText::matchesShortName(
        info.shortName, sizeof(info.shortName), info.reserved2 != 0, name);
}

bool matchesRow(const KT_ObjectInfoRow& row, const char* name)
{
    return KT_PresetText::matchesShortName(
        row.shortName, sizeof(row.shortName), row.alternativeNames != 0, name);
}

KT_AudioObject* treeRoot(KT_ParaMan* paraMan)
{
    if (paraMan == nullptr)
        return nullptr;
    KT_Tree* node = paraMan;
    while (node->getParent() != nullptr)
        node = node->getParent();
    return dynamic_cast<KT_AudioObject*>(node);
}

} // namespace

KT_ParameterAccess::KT_ParameterAccess(KT_AudioMan& owner)
    : mOwner(owner)
{
}

// ---- records and counts ---------------------------------------------------------------------

ParameterInfo* KT_ParameterAccess::getParameterInfo(int32_t index, bool published)
{
    KT_ParaMan* paraMan = mOwner.mParaMan;
    if (paraMan == nullptr || paraMan->getInfos() == nullptr)
        return nullptr;
    if (published)
        index = mapParameterIndex(index);
    if (index < 0 || index >= paraMan->getNumTableParameters())
        return nullptr;
    return &paraMan->getInfos()[index];
}

int32_t KT_ParameterAccess::getNumParameters(bool published)
{
    KT_ParaMan* paraMan = mOwner.mParaMan;
    if (paraMan == nullptr || paraMan->getInfos() == nullptr)
        return 0;
    return published ? paraMan->getNumPublished() : paraMan->getNumTableParameters();
}

int32_t KT_ParameterAccess::getNumAllParameters()
{
    return getNumParameters(false);
}

int32_t KT_ParameterAccess::getNumModules()
{
    return mOwner.mModuleRecords != nullptr ? mOwner.mNumModules : 0;
}

KT_ObjectInfoRow* KT_ParameterAccess::findModuleInfo(const char* name)
{
    const int32_t index = findModuleIndex(name);
    return index >= 0 ? &mOwner.mModuleRecords[size_t(index)] : nullptr;
}

KT_ObjectInfoRow* KT_ParameterAccess::getModuleInfo(int32_t index)
{
    if (mOwner.mModuleRecords == nullptr || index < 0 || index >= mOwner.mNumModules)
        return nullptr;
    return &mOwner.mModuleRecords[size_t(index)];
}

bool KT_ParameterAccess::hasBypassParameter()
{
    return false;
}

float KT_ParameterAccess::getParameterValue(int32_t index, bool published)
{
    KT_ParaMan* paraMan = mOwner.mParaMan;
    return paraMan != nullptr ? paraMan->getParameterValue(index, published) : 0.f;
}

int32_t* KT_ParameterAccess::getParameterOrder()
{
    KT_ParaMan* paraMan = mOwner.mParaMan;
    return paraMan != nullptr ? paraMan->getParameterOrder() : nullptr;
}

int32_t KT_ParameterAccess::getValueList(int32_t index, KT_ValueText** list, bool published)
{
    if (list != nullptr)
        *list = nullptr;
    KT_ParaMan* paraMan = mOwner.mParaMan;
    if (paraMan == nullptr)
        return 0;
    if (published)
        index = mapParameterIndex(index);
    return paraMan->getGlobalValueList(index, list);
}

void* KT_ParameterAccess::getParameterDataPointer(int32_t index)
{
    const ParameterInfo* info = getParameterInfo(index, false);
    const KT_RenderIO* io = mOwner.getIORecord();
    if (info == nullptr || (info->type & 0xff) != KT_PARAM_COMPLEX || io == nullptr
        || io->mObjects == nullptr || info->moduleID < 0 || info->moduleID >= io->mNumObjects)
        return nullptr;
    KT_AudioObject* module = io->mObjects[info->moduleID];
    if (module == nullptr)
        return nullptr;
    void* data = module->getParameterPointer(info->moduleParamIndex);
    return data != nullptr ? data : module->getParameterData(info->moduleParamIndex);
}

int32_t KT_ParameterAccess::getParameterModuleIndex(int32_t index)
{
    const ParameterInfo* info = getParameterInfo(index, false);
    return info != nullptr ? info->hostIndex : -1;
}

int32_t KT_ParameterAccess::mapParameterIndex(int32_t published)
{
    KT_ParaMan* paraMan = mOwner.mParaMan;
    if (paraMan == nullptr || paraMan->getParameterOrder() == nullptr || published < 0
        || published >= paraMan->getNumPublished())
        return -1;
    return paraMan->getParameterOrder()[published];
}

int32_t KT_ParameterAccess::findParameterIndex(int32_t moduleID, int32_t moduleParamIndex)
{
    KT_ParaMan* paraMan = mOwner.mParaMan;
    if (paraMan == nullptr || paraMan->getInfos() == nullptr)
        return -1;
    const ParameterInfo* infos = paraMan->getInfos();
    const int32_t n = paraMan->getNumTableParameters();
    // A module's parameters lie together from its offset; look there first.
    const KT_RenderIO* io = mOwner.getIORecord();
    if (io != nullptr && io->mObjects != nullptr && moduleID >= 0 && moduleID < io->mNumObjects
        && io->mObjects[moduleID] != nullptr) {
        const int32_t guess = io->mObjects[moduleID]->getParameterOffset() + moduleParamIndex;
        if (guess >= 0 && guess < n && infos[guess].moduleID == moduleID
            && infos[guess].moduleParamIndex == moduleParamIndex)
            return guess;
    }
    for (int32_t k = 0; k < n; ++k) {
        if (infos[k].moduleID == moduleID && infos[k].moduleParamIndex == moduleParamIndex)
            return k;
    }
    return -1;
}

// ---- records and modules by name --------------------------------------------------------------

ParameterInfo* KT_ParameterAccess::lookUpParameter(
    const char* module, const char* name, bool& moduleFound)
{
    const int32_t index = findModuleIndex(module);
    moduleFound = index >= 0;
    if (index < 0)
        return nullptr;
    return findInModule(mOwner.mModuleRecords[size_t(index)].moduleID, name);
}

ParameterInfo* KT_ParameterAccess::findInModule(int32_t moduleID, const char* name)
{
    const int32_t n = getNumParameters(false);
    for (int32_t k = 0; k < n; ++k) {
        ParameterInfo& info = mOwner.mParaMan->getInfos()[k];
        if (info.moduleID == moduleID && matchesRecord(info, name))
            return &info;
    }
    return nullptr;
}

ParameterInfo* KT_ParameterAccess::findParameter(const char* module, const char* name)
{
    bool moduleFound = false;
    ParameterInfo* info = lookUpParameter(module, name, moduleFound);
    if (info == nullptr && moduleFound)
        KT_STD::debugPrint("ALERT! KT_AudioMan::findParameter can't find %s:%s", module,
            name != nullptr ? name : "");
    return info;
}

ParameterInfo* KT_ParameterAccess::findParameterRealTime(const char* module, const char* name)
{
    bool moduleFound = false;
    ParameterInfo* info = lookUpParameter(module, name, moduleFound);
    if (info == nullptr && moduleFound)
        KT_RTLog::post("ALERT! KT_AudioMan::findParameter can't find %s:%s", module,
            name != nullptr ? name : "");
    return info;
}

ParameterInfo* KT_ParameterAccess::findParameter(int32_t moduleID, const char* name)
{
    if (moduleID < 0)
        return nullptr;
    if (ParameterInfo* info = findInModule(moduleID, name))
        return info;
    KT_STD::debugPrint("ALERT! KT_AudioMan::findParameter can't find Module ID %d:%s",
        int(moduleID), name != nullptr ? name : "");
    return nullptr;
}

ParameterInfo* KT_ParameterAccess::findParameterByName(const char* name)
{
    const int32_t n = getNumParameters(false);
    for (int32_t k = 0; k < n; ++k) {
        ParameterInfo& info = mOwner.mParaMan->getInfos()[k];
        if (matchesRecord(info, name))
            return &info;
    }
    return nullptr;
}

int32_t KT_ParameterAccess::findParameterID(const char* module, const char* name)
{
    const ParameterInfo* info = findParameter(module, name);
    if (info != nullptr)
        return info->ParamID;
    KT_STD::debugPrint("ALERT: can't find param %s %s", module != nullptr ? module : "",
        name != nullptr ? name : "");
    return -1;
}

int32_t KT_ParameterAccess::findModuleIndex(const char* name)
{
    if (mOwner.mModuleRecords == nullptr || name == nullptr)
        return -1;
    for (int32_t i = 0; i < mOwner.mNumModules; ++i) {
        if (matchesRow(mOwner.mModuleRecords[size_t(i)], name))
            return i;
    }
    return -1;
}

KT_AudioObject* KT_ParameterAccess::findModule(const char* name)
{
    if (name == nullptr)
        return nullptr;
    KT_AudioObject* root = treeRoot(mOwner.mParaMan);
    if (root == nullptr)
        return nullptr;
    if (mOwner.mModuleRecords == nullptr || mOwner.mNumModules == 0)
        return dynamic_cast<KT_AudioObject*>(root->findByName(name));
    for (int32_t i = 0; i < mOwner.mNumModules; ++i) {
        const KT_ObjectInfoRow& row = mOwner.mModuleRecords[size_t(i)];
        if (std::strncmp(row.displayName, name, sizeof(row.displayName)) == 0
            || matchesRow(row, name))
            return root->findByID(row.moduleID);
    }
    return nullptr;
}

// ---- the gate of a value --------------------------------------------------------------------

KT_ParameterAccess::Gate KT_ParameterAccess::setParameterValue(
    int32_t index, float value, bool published)
{
    return passGate(index, value, published, false);
}

KT_ParameterAccess::Gate KT_ParameterAccess::setParameterNormalized(
    int32_t index, double value, bool published)
{
    return passGate(index, value, published, true);
}

KT_ParameterAccess::Gate KT_ParameterAccess::passGate(
    int32_t index, double value, bool published, bool normalized)
{
    KT_ParaMan* paraMan = mOwner.mParaMan;
    if (paraMan == nullptr)
        return Gate::NoParameter;
    if (!std::isfinite(value)) {
        // Called from the audio thread too (host automation): one line per instance is enough.
        if (!mNonFiniteValueReported.exchange(true))
            KT_RTLog::post(
                "ALERT! KT_AudioMan::setParameterValue refused a non-finite value for %d",
                int(index));
        return Gate::NonFinite;
    }
    if (published)
        index = mapParameterIndex(index);
    const ParameterInfo* info = getParameterInfo(index, false);
    if (info == nullptr)
        return Gate::NoParameter;
    const int32_t kind = load(info->type) & 0xff;
    if (kind == KT_PARAM_METER) {
        if (!mMeterValueReported.exchange(true))
            KT_RTLog::post("type = k_meter!");
        return Gate::Meter;
    }
    // The host formats define normalised values on 0..1 only.
    float plain = normalized ? KT_ParameterRange::of(*info).toPlain(std::clamp(value, 0.0, 1.0))
                             : float(value);
    if (kind == KT_PARAM_DISCRETE || kind == KT_PARAM_TARGET)
        plain = std::floor(plain + 0.5f);
    mLastParameterSet.store(index);
    // Compared before the range clamp: a value beyond the range is logged, and written, even
    // when the parameter already sits at that end.
    if (plain == paraMan->getParameterValue(index, false) || kind == KT_PARAM_COMPLEX)
        return Gate::Unchanged;
    writeOrDefer(*paraMan, index, paraMan->clampToRange(index, plain));
    return Gate::Written;
}

float KT_ParameterAccess::sampleRate() const
{
    const KT_RenderIO* io = mOwner.getIORecord();
    return io != nullptr && io->mSampleRate > 0.f ? io->mSampleRate : 44100.f;
}

void KT_ParameterAccess::writeOrDefer(KT_ParaMan& paraMan, int32_t index, float value)
{
    // A write sets off render state (render selections, module resets, circuit messages): it
    // runs only where no render can run beside it. Nobody waits for the lock here: the audio
    // thread must not, and a host thread that found it busy leaves the value to the render.
    if (mOwner.isAudioThread() || !mOwner.isStreaming()) {
        std::unique_lock<std::recursive_mutex> lock(mOwner.mRenderLock, std::try_to_lock);
        if (lock.owns_lock()) {
            // Values recorded earlier go first, so the last value set wins.
            applyDeferredChanges();
            paraMan.writeParam(index, value, sampleRate(), false);
            return;
        }
    }
    paraMan.deferWrite(index, value);
}

void KT_ParameterAccess::applyDeferredChanges()
{
    KT_ParaMan* paraMan = mOwner.mParaMan;
    if (paraMan != nullptr && paraMan->hasDeferredWrites())
        paraMan->applyDeferredWrites(sampleRate());
}

void KT_ParameterAccess::setParameterValueComplex(int32_t index, const void* data, int32_t size)
{
    if (mOwner.mParaMan != nullptr)
        mOwner.mParaMan->setParameterValueComplex(index, data, size);
}
