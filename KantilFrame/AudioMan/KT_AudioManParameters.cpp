// The audio manager's parameter services over the parameter manager's global table, the
// module records, the set-up values the parameter manager is made from, and the MIDI-learn
// marks.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_AudioObject.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Parameters/KT_PresetText.h"

#include <cmath>
#include <cstring>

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

// ---- parameter manager and set-up -----------------------------------------------------------

void KT_AudioMan::setParaManConfig(int32_t a, int32_t b)
{
    mParaManConfigA = a;
    mParaManConfigB = b;
}

KT_ParaMan* KT_AudioMan::createParaMan()
{
    mParaMan = new KT_ParaMan(this, mParaManConfigA, mParaManConfigB, mNumModulatedSlots);
    mParaManLoader = mParaMan;
    return mParaMan;
}

void KT_AudioMan::setParaMan(KT_ParaMan* paraMan)
{
    mParaManLoader = paraMan;
}

KT_ParaMan* KT_AudioMan::getParaMan()
{
    return mParaMan;
}

void KT_AudioMan::setHostName(const char* name)
{
    const char* text = name != nullptr ? name : "";
    KT_STD::debugPrint("HOST '%s'", text);
    std::memset(mHostName, 0, sizeof(mHostName));
    std::strncpy(mHostName, text, sizeof(mHostName) - 1);
    // Compared once here rather than for every MIDI event on the audio thread.
    mHostEventsAtBlockStart.store(std::strcmp(mHostName, "AULab") == 0, std::memory_order_relaxed);
    // Cubase and Nuendo want the latency at the first tick after a reset.
    if (std::strncmp(mHostName, "Cuba", 4) == 0 || std::strncmp(mHostName, "Nuen", 4) == 0) {
        KT_STD::debugPrint("Cubase/Nuendo safe reporting activated");
        mLatencyReportMode.store(3);
    }
}

const char* KT_AudioMan::getHostName()
{
    return mHostName;
}

void KT_AudioMan::setPluginAPI(const char* api)
{
    const char* text = api != nullptr ? api : "";
    KT_STD::debugPrint("API '%s'", text);
    std::memset(mPluginAPI, 0, sizeof(mPluginAPI));
    std::strncpy(mPluginAPI, text, sizeof(mPluginAPI) - 1);
}

const char* KT_AudioMan::getPluginAPI()
{
    return mPluginAPI;
}

void KT_AudioMan::countModulation()
{
    int32_t buffers = 1;
    sendMessage(0, KT_MSG_NumberModBuffers, 0, &buffers);
    mNumModBuffers = buffers;
    int32_t sources = 1;
    sendMessage(0, KT_MSG_NumberModSources, 0, &sources);
    mNumModSources = sources;
    int32_t circuits = 0;
    sendMessage(0, KT_MSG_NumberCircuits, 0, &circuits);
    mNumCircuits = circuits;
}

int32_t KT_AudioMan::getNumModSources()
{
    return mNumModSources;
}

void KT_AudioMan::collectModuleRecords()
{
    mNumModules = 0;
    sendMessage(KT_TYPE_AudioObject, KT_MSG_ReplyRequest, KT_MSG_CountReply, nullptr);
    mModuleRecords
        = std::make_unique<KT_ObjectInfoRow[]>(size_t(mNumModules > 0 ? mNumModules : 1));
    sendMessage(KT_TYPE_AudioObject, KT_MSG_WriteObjectInfo, 0, mModuleRecords.get());
}

// receiveMessage: KT_AudioManReset.cpp.

// ---- KT_IParameterProvider ------------------------------------------------------------------

ParameterInfo* KT_AudioMan::getParameterInfo(int32_t index, bool published)
{
    if (mParaMan == nullptr || mParaMan->getInfos() == nullptr)
        return nullptr;
    if (published)
        index = mapParameterIndex(index);
    if (index < 0 || index >= mParaMan->getNumTableParameters())
        return nullptr;
    return &mParaMan->getInfos()[index];
}

int32_t KT_AudioMan::getNumParameters(bool published)
{
    if (mParaMan == nullptr || mParaMan->getInfos() == nullptr)
        return 0;
    return published ? mParaMan->getNumPublished() : mParaMan->getNumTableParameters();
}

int32_t KT_AudioMan::getNumAllParameters()
{
    return getNumParameters(false);
}

int32_t KT_AudioMan::getNumModules()
{
    return mModuleRecords != nullptr ? mNumModules : 0;
}

KT_ObjectInfoRow* KT_AudioMan::findModuleInfo(const char* name)
{
    const int32_t index = findModuleIndex(name);
    return index >= 0 ? &mModuleRecords[size_t(index)] : nullptr;
}

KT_ObjectInfoRow* KT_AudioMan::getModuleInfo(int32_t index)
{
    if (mModuleRecords == nullptr || index < 0 || index >= mNumModules)
        return nullptr;
    return &mModuleRecords[size_t(index)];
}

bool KT_AudioMan::hasBypassParameter()
{
    return false;
}

float KT_AudioMan::getParameterValue(int32_t index, bool published)
{
    return mParaMan != nullptr ? mParaMan->getParameterValue(index, published) : 0.f;
}

// setParameterValue and setParameterNormalized: KT_AudioManParamAccess.cpp.

// ---- parameter services ---------------------------------------------------------------------

int32_t* KT_AudioMan::getParameterOrder()
{
    return mParaMan != nullptr ? mParaMan->getParameterOrder() : nullptr;
}

int32_t KT_AudioMan::getValueList(int32_t index, KT_ValueText** list, bool published)
{
    if (list != nullptr)
        *list = nullptr;
    if (mParaMan == nullptr)
        return 0;
    if (published)
        index = mapParameterIndex(index);
    return mParaMan->getGlobalValueList(index, list);
}

void* KT_AudioMan::getParameterDataPointer(int32_t index)
{
    const ParameterInfo* info = getParameterInfo(index, false);
    if (info == nullptr || (info->type & 0xff) != KT_PARAM_COMPLEX || mIORecord == nullptr
        || mIORecord->mObjects == nullptr || info->moduleID < 0
        || info->moduleID >= mIORecord->mNumObjects)
        return nullptr;
    KT_AudioObject* module = mIORecord->mObjects[info->moduleID];
    if (module == nullptr)
        return nullptr;
    void* data = module->getParameterPointer(info->moduleParamIndex);
    return data != nullptr ? data : module->getParameterData(info->moduleParamIndex);
}

int32_t KT_AudioMan::getParameterModuleIndex(int32_t index)
{
    const ParameterInfo* info = getParameterInfo(index, false);
    return info != nullptr ? info->hostIndex : -1;
}

int32_t KT_AudioMan::mapParameterIndex(int32_t published)
{
    if (mParaMan == nullptr || mParaMan->getParameterOrder() == nullptr || published < 0
        || published >= mParaMan->getNumPublished())
        return -1;
    return mParaMan->getParameterOrder()[published];
}

int32_t KT_AudioMan::findParameterIndex(int32_t moduleID, int32_t moduleParamIndex)
{
    if (mParaMan == nullptr || mParaMan->getInfos() == nullptr)
        return -1;
    const ParameterInfo* infos = mParaMan->getInfos();
    const int32_t n = mParaMan->getNumTableParameters();
    // A module's parameters lie together from its offset; look there first.
    if (mIORecord != nullptr && mIORecord->mObjects != nullptr && moduleID >= 0
        && moduleID < mIORecord->mNumObjects && mIORecord->mObjects[moduleID] != nullptr) {
        const int32_t guess
            = mIORecord->mObjects[moduleID]->getParameterOffset() + moduleParamIndex;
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

ParameterInfo* KT_AudioMan::lookUpParameter(const char* module, const char* name, bool& moduleFound)
{
    const int32_t index = findModuleIndex(module);
    moduleFound = index >= 0;
    if (index < 0)
        return nullptr;
    const int32_t moduleID = mModuleRecords[size_t(index)].moduleID;
    const int32_t n = getNumParameters(false);
    for (int32_t k = 0; k < n; ++k) {
        ParameterInfo& info = mParaMan->getInfos()[k];
        if (info.moduleID == moduleID && matchesRecord(info, name))
            return &info;
    }
    return nullptr;
}

ParameterInfo* KT_AudioMan::findParameter(const char* module, const char* name)
{
    bool moduleFound = false;
    ParameterInfo* info = lookUpParameter(module, name, moduleFound);
    if (info == nullptr && moduleFound)
        KT_STD::debugPrint("ALERT! KT_AudioMan::findParameter can't find %s:%s", module,
            name != nullptr ? name : "");
    return info;
}

ParameterInfo* KT_AudioMan::findParameterRealTime(const char* module, const char* name)
{
    bool moduleFound = false;
    ParameterInfo* info = lookUpParameter(module, name, moduleFound);
    if (info == nullptr && moduleFound)
        KT_RTLog::post("ALERT! KT_AudioMan::findParameter can't find %s:%s", module,
            name != nullptr ? name : "");
    return info;
}

ParameterInfo* KT_AudioMan::findParameter(int32_t moduleID, const char* name)
{
    if (moduleID < 0)
        return nullptr;
    const int32_t n = getNumParameters(false);
    for (int32_t k = 0; k < n; ++k) {
        ParameterInfo& info = mParaMan->getInfos()[k];
        if (info.moduleID == moduleID && matchesRecord(info, name))
            return &info;
    }
    KT_STD::debugPrint("ALERT! KT_AudioMan::findParameter can't find Module ID %d:%s",
        int(moduleID), name != nullptr ? name : "");
    return nullptr;
}

ParameterInfo* KT_AudioMan::findParameterByName(const char* name)
{
    const int32_t n = getNumParameters(false);
    for (int32_t k = 0; k < n; ++k) {
        ParameterInfo& info = mParaMan->getInfos()[k];
        if (matchesRecord(info, name))
            return &info;
    }
    return nullptr;
}

int32_t KT_AudioMan::findParameterID(const char* module, const char* name)
{
    const ParameterInfo* info = findParameter(module, name);
    if (info != nullptr)
        return info->ParamID;
    KT_STD::debugPrint("ALERT: can't find param %s %s", module != nullptr ? module : "",
        name != nullptr ? name : "");
    return -1;
}

int32_t KT_AudioMan::findModuleIndex(const char* name)
{
    if (mModuleRecords == nullptr || name == nullptr)
        return -1;
    for (int32_t i = 0; i < mNumModules; ++i) {
        if (matchesRow(mModuleRecords[size_t(i)], name))
            return i;
    }
    return -1;
}

KT_AudioObject* KT_AudioMan::findModule(const char* name)
{
    if (name == nullptr)
        return nullptr;
    KT_AudioObject* root = treeRoot(mParaMan);
    if (root == nullptr)
        return nullptr;
    if (mModuleRecords == nullptr || mNumModules == 0)
        return dynamic_cast<KT_AudioObject*>(root->findByName(name));
    for (int32_t i = 0; i < mNumModules; ++i) {
        const KT_ObjectInfoRow& row = mModuleRecords[size_t(i)];
        if (std::strncmp(row.displayName, name, sizeof(row.displayName)) == 0
            || matchesRow(row, name))
            return root->findByID(row.moduleID);
    }
    return nullptr;
}

void KT_AudioMan::setupParameters() { }

// findAudioPreferenceValue: KT_AudioManPreferences.cpp.

// requestParameterRefresh: KT_AudioManParamAccess.cpp.

// ---- MIDI learn marks -----------------------------------------------------------------------

bool KT_AudioMan::setMarkedIndex(int32_t index)
{
    mNumMarkedIndices = 0;
    if (index < 0)
        return false;
    mMarkedIndices[0] = index;
    mNumMarkedIndices = 1;
    return true;
}

void KT_AudioMan::clearMarkedIndices()
{
    mNumMarkedIndices = 0;
}

void KT_AudioMan::addMarkedIndex(int32_t index)
{
    if (index >= 0 && mNumMarkedIndices < 8)
        mMarkedIndices[mNumMarkedIndices++] = index;
}

// deleteMidiAssignsOfParameter and deleteAllMidiAssigns: KT_AudioManMidiLearn.cpp.
