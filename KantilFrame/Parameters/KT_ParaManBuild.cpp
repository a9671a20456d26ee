// The parameter manager's global table: sizing of the working memory, the table build, the
// modulation-source lists, the published order and the usage of modulation sources.

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_Instance.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Parameters/KT_ParaManDetail.h"
#include "KantilFrame/Parameters/KT_ParaManTables.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>
#include <vector>

using namespace KT_ParaManDetail;

namespace {

/** Sources 1..23 and 24..46 have a bit in one of the two usage masks. */
float* usageMaskOf(KT_RenderIO* io, int32_t source, int32_t& bit)
{
    if (io == nullptr || source < 1 || source > 46)
        return nullptr;
    bit = source <= 23 ? source - 1 : source - 24;
    return source <= 23 ? &io->mModUsage1 : &io->mModUsage2;
}

template <typename T> T* carve(uint8_t*& cursor, int32_t count)
{
    T* block = reinterpret_cast<T*>(cursor);
    cursor += sizeof(T) * size_t(count > 0 ? count : 0);
    return block;
}

} // namespace

// ---- working memory -------------------------------------------------------------------------

void KT_ParaMan::countLayout()
{
    KT_AudioObject* root = rootModule();
    const int32_t n = root != nullptr ? root->getNumParameters(true) : 0;
    int32_t q = 0;
    int32_t listed = 0;
    int32_t metas = 0;
    for (int32_t k = 0; k < n; ++k) {
        const ParameterInfo* info = root->getParameterInfoRecursive(k);
        if (info == nullptr)
            continue;
        q += (info->flags & KT_PF_Smoothed) != 0 ? 1 : 0;
        listed += (info->flags & KT_PF_Assignable) != 0 ? 1 : 0;
        metas += kindOf(info->type) == KT_PARAM_XY ? 1 : 0;
    }
    mNumTableParameters = n;
    mNumSmoothed = q;
    mNumListed = listed;
    mNumMetaParams = metas;
    mNumModSources = mAudioMan != nullptr ? mAudioMan->getNumModSources() : 0;
    const int32_t X = mMetaCount;
    const int32_t Y = mTargetsPerMeta;
    const int32_t d = (n + X * Y + q) * 4 + listed + 100;
    mVoiceBytes = (3 * n + q + d + X + 3 * mNumModSources) * 4;
    mLayoutCounted = true;
}

int32_t KT_ParaMan::getVoiceMemorySize()
{
    if (!mLayoutCounted)
        countLayout();
    return mVoiceBytes;
}

void KT_ParaMan::layOutHeader(KT_RenderIO* io)
{
    const int32_t n = mNumTableParameters;
    const int32_t q = mNumSmoothed;
    const int32_t e = mNumModSources;
    const int32_t XY = mMetaCount * mTargetsPerMeta;

    auto* header = new (mVoiceMemory) KT_ParaManHeader {};
    // The pointer array goes first so that it stays 8-byte aligned for any n.
    uint8_t* cursor = mVoiceMemory + kParaManHeaderBytes;
    header->storage = carve<void*>(cursor, n);
    header->values = carve<float>(cursor, n);
    header->slotOf = carve<int32_t>(cursor, n);
    header->queue = carve<int32_t>(cursor, q);
    header->slots = carve<KT_SmoothingSlot>(cursor, q);
    header->cells = carve<KT_XYCell>(cursor, XY);
    header->marks = carve<int32_t>(cursor, n);
    header->touched = carve<int32_t>(cursor, n);
    header->listed = carve<int32_t>(cursor, mNumListed);
    header->order = carve<int32_t>(cursor, n);
    header->metaParams = carve<int32_t>(cursor, mMetaCount);
    mModSourceFirstBuffer = carve<int32_t>(cursor, e);
    mModSourceWidth = carve<int32_t>(cursor, e);
    mListedModSources = carve<int32_t>(cursor, e);
    KT_ASSERT_AT(cursor <= mVoiceMemory + mVoiceBytes, "KantilFrame/KT_ParaManBuild.cpp", __LINE__,
        "paraman memory layout fits");
    std::memset(mVoiceMemory + kParaManHeaderBytes, 0,
        size_t(cursor - (mVoiceMemory + kParaManHeaderBytes)));

    header->count = n;
    header->metaCount = mMetaCount;
    header->targetsPerMeta = mTargetsPerMeta;
    header->queueCount = 0;
    for (int32_t i = 0; i < n; ++i)
        header->order[i] = -1;
    for (int32_t i = 0; i < XY; ++i)
        header->cells[i] = KT_XYCell { -1, 0.f, 0.f, 0.f };
    mHeader = header;

    io->mParameterValues = header->values;
    io->mModSourceFirstBuffer = mModSourceFirstBuffer;
    io->mModSourceWidth = mModSourceWidth;
    io->mListedModSources = mListedModSources;
}

// ---- table build ----------------------------------------------------------------------------

void KT_ParaMan::buildParameterTable(KT_RenderIO* io)
{
    KT_ASSERT_AT(io != nullptr, "KantilFrame/KT_ParaManBuild.cpp", __LINE__,
        "buildParameterTable needs the render record");
    KT_ASSERT_AT(mVoiceMemory != nullptr, "KantilFrame/KT_ParaManBuild.cpp", __LINE__,
        "paraman memory assigned");
    KT_ASSERT_AT(
        mInfos == nullptr, "KantilFrame/KT_ParaManBuild.cpp", __LINE__, "paraman table built once");
    if (!mLayoutCounted)
        countLayout();
    KT_AudioObject* root = rootModule();
    KT_ASSERT_AT(root != nullptr && root->getNumParameters(true) == mNumTableParameters,
        "KantilFrame/KT_ParaManBuild.cpp", __LINE__,
        "parameter count unchanged since the memory was sized");

    mIO = io;
    mModuleTable = io->mObjects;
    mNumModules = io->mNumObjects;
    layOutHeader(io);
    mInfos = new ParameterInfo[size_t(mNumTableParameters > 0 ? mNumTableParameters : 1)];
    mHeader->infos = mInfos;
    mDeferredWords = (mNumTableParameters + 63) / 64;
    mDeferredValues = std::make_unique<std::atomic<float>[]>(size_t(mNumTableParameters + 1));
    mDeferredBits = std::make_unique<std::atomic<uint64_t>[]>(size_t(mDeferredWords + 1));

    collectModSources(io);
    copyRecords(io);

    if (mAudioMan != nullptr)
        mAudioMan->setupParameters();
    buildPublishedOrder();

    for (int32_t i = 0; i < mMetaCount * mTargetsPerMeta; ++i)
        store(mHeader->cells[i].target, int32_t(-1));

    for (int32_t k = 0; k < mNumTableParameters; ++k) {
        const int32_t kind = kindOf(mInfos[k].type);
        if (kind == KT_PARAM_DISCRETE || kind == KT_PARAM_CONTINUOUS || kind == KT_PARAM_XY
            || kind == KT_PARAM_TARGET)
            setParameter(k, mInfos[k].defaultValue, 44100.f, true);
    }

    for (int32_t id = 0; id < mNumModules; ++id) {
        KT_AudioObject* module = mModuleTable[id];
        if (module == nullptr || (module->mFlags & KT_FLAG_AlwaysActive) == 0)
            continue;
        for (int32_t s = 0; s < module->getNumModSources(); ++s)
            pinModSource(module->getFirstModSource() + s);
    }

    setupControllerRange(kPM_CtrlA, "Control A Default", mControlA);
    setupControllerRange(kPM_CtrlB, "Control B Default", mControlB);
    collectMeterParameters();
}

void KT_ParaMan::collectModSources(KT_RenderIO* io)
{
    const int32_t e = mNumModSources;
    const int32_t records = e > 0 ? e : 1;
    mModSourceNames = new KT_ModSourceName[size_t(records)] {};
    std::strcpy(mModSourceNames[0].name, "none");
    io->mModSourceMask1 = 0;
    io->mModSourceMask2 = 0;
    store(io->mModUsage1, 0.f);
    store(io->mModUsage2, 0.f);
    sendMessage(0, KT_MSG_WriteModSourceNames, 0, mModSourceNames);

    int32_t groupFirst[16] {};
    int32_t defaultB = 0;
    int32_t defaultA = 0;
    bool defaultAFound = false;
    int32_t numListed = 0;
    int32_t sum = 0;
    for (int32_t i = 0; i < e; ++i) {
        const KT_ModSourceName& record = mModSourceNames[i];
        mModSourceFirstBuffer[i] = sum;
        mModSourceWidth[i] = record.width;
        if ((record.flags & 0x1) != 0 && i < 46) {
            if (i < 23)
                io->mModSourceMask1 |= int32_t(1u << i);
            else
                io->mModSourceMask2 |= int32_t(1u << (i - 23));
        }
        const int32_t group = KT_sourceGroupOf(record.flags);
        if (group != 0 && groupFirst[group] == 0)
            groupFirst[group] = i;
        if ((record.flags & KT_PF_DefaultSourceB) != 0 && defaultB == 0)
            defaultB = i;
        if ((record.flags & KT_PF_ReducedSources) != 0) {
            if ((record.flags & KT_PF_DefaultSourceA) != 0 && !defaultAFound) {
                defaultA = numListed;
                defaultAFound = true;
            }
            mListedModSources[numListed++] = i;
        }
        sum += record.width;
    }
    mNumListedModSources = numListed;
    io->mNumListedModSources = numListed;
    mListedModSourceNames = new KT_ModSourceName[size_t(numListed > 0 ? numListed : 1)] {};
    for (int32_t k = 0; k < numListed; ++k)
        mListedModSourceNames[k] = mModSourceNames[mListedModSources[k]];

    // The selectors' value lists: the names as 32-byte text slots.
    mModSourceList = new KT_ValueText[size_t(records)] {};
    for (int32_t i = 0; i < e; ++i)
        KT_setValueText(mModSourceList[i], mModSourceNames[i].name);
    mListedModSourceList = new KT_ValueText[size_t(numListed > 0 ? numListed : 1)] {};
    for (int32_t k = 0; k < numListed; ++k)
        KT_setValueText(mListedModSourceList[k], mListedModSourceNames[k].name);

    // Kept for the selector defaults of the record copy below.
    std::memcpy(mGroupFirstSource, groupFirst, sizeof(groupFirst));
    mDefaultSourceA = defaultA;
    mDefaultSourceB = defaultB;
}

void KT_ParaMan::adjustSelector(ParameterInfo& info, KT_AudioObject* module)
{
    const float tableMin = info.minValue;
    info.maxValue = float(mNumModSources - 1);
    if (module != nullptr && module->getNumModSources() > 0 && module->mVoiceCount > 1)
        info.maxValue = float(module->getFirstModSource() - 1) + tableMin;
    info.minValue = 0.f;
    const int32_t group = KT_sourceGroupOf(info.flags);
    if (group != 0 && mGroupFirstSource[group] != 0)
        info.defaultValue = float(mGroupFirstSource[group]);
    const bool reduced = (info.flags & KT_PF_ReducedSources) != 0;
    if (reduced)
        info.maxValue = float(mNumListedModSources - 1);
    if ((info.flags & KT_PF_DefaultSourceA) != 0)
        info.defaultValue = float(mDefaultSourceA);
    if ((info.flags & KT_PF_DefaultSourceB) != 0)
        info.defaultValue = float(mDefaultSourceB);

    // A selector never reaches beyond its source list, whatever its table declared: a preset
    // value is clamped into this range before a render reads the source's rows.
    const int32_t listSize = reduced ? mNumListedModSources : mNumModSources;
    const float highest = float(listSize > 0 ? listSize - 1 : 0);
    if (!(info.maxValue <= highest))
        info.maxValue = highest;
    if (!(info.maxValue >= 0.f))
        info.maxValue = 0.f;
    if (!(info.defaultValue >= 0.f && info.defaultValue <= info.maxValue))
        info.defaultValue = 0.f;
}

void KT_ParaMan::copyRecords(KT_RenderIO* io)
{
    KT_AudioObject* root = rootModule();
    const int32_t n = mNumTableParameters;
    KT_ParaManHeader* h = mHeader;
    int32_t previousModule = -2;
    int32_t slots = 0;
    int32_t listed = 0;
    int32_t metas = 0;
    for (int32_t k = 0; k < n; ++k) {
        ParameterInfo& info = mInfos[k];
        root->copyParameterInfo(k, &info);
        info.ParamID = k;
        KT_AudioObject* module = moduleOf(info.moduleID);

        void* storage = root->getParameterPointerRecursive(k);
        h->storage[k] = storage;
        if (storage == nullptr) {
            if ((info.flags & KT_PF_Smoothed) != 0) {
                info.flags &= ~int32_t(KT_PF_Smoothed);
                KT_STD::debugPrint(
                    "ALERT! Can't smooth %d/%s with NULL pointer", int(k), info.longName);
            }
        } else {
            for (int32_t other = 0; other < k; ++other) {
                if (h->storage[other] == storage)
                    KT_STD::debugPrint("Parm %d %s same ptr as param %d %s", int(k), info.longName,
                        int(other), mInfos[other].longName);
            }
        }
        h->marks[k] = -1;

        if (info.moduleID != previousModule) {
            previousModule = info.moduleID;
            if (module != nullptr)
                module->setParameterOffset(k);
        }
        if (module != nullptr && info.revision < module->getRevision())
            info.revision = module->getRevision();

        if ((info.flags & KT_PF_ModSource) != 0)
            adjustSelector(info, module);

        if ((info.flags & KT_PF_Smoothed) != 0 && slots < mNumSmoothed) {
            h->slots[slots] = KT_SmoothingSlot { k, 0.f, -1, 0.f };
            h->slotOf[k] = slots++;
        } else {
            info.flags &= ~int32_t(KT_PF_Smoothed);
            h->slotOf[k] = -1;
        }

        const int32_t kind = kindOf(info.type);
        if (kind == KT_PARAM_CONTINUOUS && (info.flags & KT_PF_Assignable) != 0
            && listed < mNumListed)
            h->listed[listed++] = k;
        if (kind == KT_PARAM_XY) {
            if (metas < mMetaCount) {
                h->metaParams[metas] = k;
                info.moduleParamIndex = metas++;
                info.moduleID = mModuleID;
                mFirstXYParameter = k + 1;
            } else {
                // More axes than the manager has cells for: the axis stays with its module.
                KT_STD::debugPrint("ALERT! meta axis %d/%s beyond the %d meta axes", int(k),
                    info.longName, int(mMetaCount));
            }
        }
        if (kind == KT_PARAM_TARGET)
            info.maxValue = float(n - 1);
    }
    h->numListed = listed;
    mNumMetaParams = metas;
    mHeader->count = n;
}

void KT_ParaMan::buildPublishedOrder()
{
    const int32_t n = mNumTableParameters;
    for (int32_t k = 0; k < n; ++k) {
        ParameterInfo& info = mInfos[k];
        KT_AudioObject* module = moduleOf(info.moduleID);
        if (module != nullptr && module->getRevision() != 0 && info.revision < 1000)
            info.revision = module->getRevision();
        if (info.ParamID != k)
            KT_STD::debugPrint(
                "ALERT! params_Info[ i ].ParamID %d != Param %d", int(info.ParamID), int(k));
    }
    std::vector<int32_t> sorted(size_t(n > 0 ? n : 0));
    std::iota(sorted.begin(), sorted.end(), 0);
    std::stable_sort(sorted.begin(), sorted.end(), [this](int32_t a, int32_t b) {
        return uint32_t(mInfos[a].revision) < uint32_t(mInfos[b].revision);
    });
    mNumPublished = 0;
    for (int32_t k : sorted) {
        ParameterInfo& info = mInfos[k];
        if ((info.flags & KT_PF_Automatable) != 0) {
            mHeader->order[mNumPublished] = k;
            info.hostIndex = mNumPublished++;
        } else {
            info.hostIndex = -1;
        }
    }
}

void KT_ParaMan::setupControllerRange(int32_t j, const char* key, int32_t& field)
{
    if (mAudioMan == nullptr)
        return;
    ParameterInfo* info = mAudioMan->findParameter(mModuleID, kParaManGlobals[j].shortName);
    if (info == nullptr)
        return;
    info->maxValue = float(mControllerNames.size()) - 1.f;
    int32_t value = 0;
    if (mAudioMan->findAudioPreferenceValue(key, &value)) {
        info->defaultValue = float(value);
        field = value;
    }
}

int32_t* KT_ParaMan::getParameterOrder()
{
    return mHeader != nullptr ? mHeader->order : nullptr;
}

void KT_ParaMan::applyCustomParameterTable(KT_PublishedParameterTable* table)
{
    if (table == nullptr || mHeader == nullptr)
        return;
    for (int32_t i = 0; i < mNumPublished; ++i) {
        const int32_t c = table->getInternalIDFromPublished(i);
        // A table made for another build may name parameters this instance does not have.
        if (c < 0 || c >= mNumTableParameters)
            continue;
        mHeader->order[i] = c;
        mInfos[c].hostIndex = i;
        const char* name = table->getEntryFromPublished(i);
        if (name != nullptr && name[0] != '\0') {
            std::memset(mInfos[c].longName, 0, sizeof(mInfos[c].longName));
            std::strncpy(mInfos[c].longName, name, 22);
        }
    }
}

// ---- modulation-source usage ----------------------------------------------------------------

void KT_ParaMan::setUsageBit(int32_t source, bool on)
{
    int32_t bit = 0;
    float* mask = usageMaskOf(mIO, source, bit);
    if (mask == nullptr)
        return;
    uint32_t bits = floatBits(load(*mask));
    if (on)
        bits |= 1u << bit;
    else
        bits &= ~(1u << bit);
    store(*mask, bitsFloat(bits));
}

void KT_ParaMan::pinModSource(int32_t source)
{
    if (source < 1 || source > 64)
        return;
    mModSourceUse[source - 1] = 255;
    setUsageBit(source, true);
}

void KT_ParaMan::updateModSourceUsage(int32_t source, bool used)
{
    if (source < 1 || source > 64)
        return;
    int32_t& count = mModSourceUse[source - 1];
    if (count == 255) {
        setUsageBit(source, true);
        return;
    }
    if (used) {
        // A count never climbs into the pinned mark.
        if (count < 254)
            ++count;
        if (count == 1)
            setUsageBit(source, true);
    } else {
        if (count <= 1) {
            count = 0;
            setUsageBit(source, false);
        } else {
            --count;
        }
    }
}

void KT_ParaMan::refreshModSourceUsage(bool resetInactive)
{
    if (mHeader == nullptr || mIO == nullptr)
        return;
    store(mIO->mModUsage1, 1.f);
    store(mIO->mModUsage2, 1.f);
    for (int32_t s = 1; s <= 64; ++s) {
        if (mModSourceUse[s - 1] == 255)
            setUsageBit(s, true);
        else
            mModSourceUse[s - 1] = 0;
    }
    const int32_t n = mNumTableParameters;
    if (n <= 0)
        return;
    const int32_t start = mParameterOffset + firstGlobalLocal();
    for (int32_t step = 0; step < n; ++step) {
        const int32_t k = ((start - step) % n + n) % n;
        const ParameterInfo& info = mInfos[k];
        const int32_t flags = load(info.flags);
        if ((flags & KT_PF_ModSource) == 0)
            continue;
        KT_AudioObject* module = moduleOf(info.moduleID);
        const bool inUse = module != nullptr && module->isOutputInUse(module->getID());
        void* storage = load(mHeader->storage[k]);
        if (inUse) {
            const int32_t v = storage != nullptr ? load(*static_cast<int32_t*>(storage))
                                                 : roundedValue(load(mHeader->values[k]));
            if (v == 0)
                continue;
            if ((flags & KT_PF_ReducedSources) != 0) {
                if (v > 0 && v < mNumListedModSources)
                    updateModSourceUsage(mListedModSources[v], true);
            } else {
                updateModSourceUsage(v, true);
            }
        } else if (resetInactive) {
            store(mHeader->values[k], info.defaultValue);
            if (storage != nullptr)
                store(*static_cast<int32_t*>(storage), roundedValue(info.defaultValue));
        }
    }
}
