#include "KantilFrame/Parameters/KT_ParaMan.h"

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Math/KT_SharedTables.h"
#include "KantilFrame/Midi/KT_MidiCCNames.h"
#include "KantilFrame/Objects/KT_Instance.h"
#include "KantilFrame/Objects/KT_LevelDisplay.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Parameters/KT_ParaManDetail.h"
#include "KantilFrame/Parameters/KT_ParaManTables.h"
#include "KantilFrame/Parameters/KT_PresetScripts.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

using namespace KT_ParaManDetail;

// ---- helpers shared by the manager's files --------------------------------------------------

int32_t KT_ParaManDetail::roundedValue(float value)
{
    const double rounded = std::floor(double(value) + 0.5);
    if (!(rounded > double(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min();
    if (!(rounded < double(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::max();
    return int32_t(rounded);
}

void KT_ParaManDetail::storeTyped(void* storage, int32_t kind, float value)
{
    if (storage == nullptr)
        return;
    if (isIntegerKind(kind))
        store(*static_cast<int32_t*>(storage), roundedValue(value));
    else
        store(*static_cast<float*>(storage), value);
}

float KT_ParaManDetail::loadTyped(const void* storage, int32_t kind)
{
    if (storage == nullptr)
        return 0.f;
    if (isIntegerKind(kind))
        return float(load(*static_cast<const int32_t*>(storage)));
    return load(*static_cast<const float*>(storage));
}

uint32_t KT_ParaManDetail::floatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float KT_ParaManDetail::bitsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

namespace {

constexpr int32_t kMetaMinima[6] = { 128, 512, 512, 512, 512, 512 };
constexpr int32_t kMetaGlobals[6]
    = { kPM_MetaA, kPM_MetaD, kPM_MetaH, kPM_MetaCat, kPM_MetaF, kPM_MetaCha };

void copyText(char* field, size_t size, const char* text)
{
    std::memset(field, 0, size);
    if (text == nullptr)
        return;
    std::memcpy(field, text, strnlen(text, size - 1));
}

} // namespace

// ---- construction ---------------------------------------------------------------------------

KT_ParaMan::KT_ParaMan(
    KT_Instance* audioMan, int32_t metaCount, int32_t targetsPerMeta, int32_t matrixRows)
    : KT_ParameterInterface(audioMan, "PCore: Core")
{
    KT_ASSERT_AT(metaCount >= 0 && metaCount <= kParaManMaxMetaAxes, "KantilFrame/KT_ParaMan.cpp",
        __LINE__, "metaCount <= 8");
    KT_ASSERT_AT(targetsPerMeta >= 0 && matrixRows >= 0, "KantilFrame/KT_ParaMan.cpp", __LINE__,
        "targetsPerMeta >= 0 && matrixRows >= 0");
    mMetaCount = metaCount;
    mTargetsPerMeta = metaCount > 0 ? targetsPerMeta : 0;
    mMatrixRows = matrixRows;

    KT_STD::debugPrint("Starting REVISION %d", int(kFrameworkRevision));
    copyText(mPatchFileName, sizeof(mPatchFileName), "initialize.vzp");

    mFlags |= KT_TYPE_AudioMetaProcess;
    configure(KT_TYPE_AudioMetaProcess,
        mMetaCount * (3 * mTargetsPerMeta + 1) + 5 * mMatrixRows + 2 + kParaManNumGlobals, 0, 0, 0);

    for (int32_t k = 0; k < 6; ++k)
        mMetaCapacities[k] = kMetaMinima[k];
    setMetaCapacities(128, 512, 512, 512, 512, 512);

    KT_setValueText(mArchitectureText, "Win64");
    const char* api = audioMan != nullptr ? audioMan->getPluginAPI() : "";
    if (api == nullptr)
        api = "";
    if (std::strlen(api) >= 2 && std::strstr(api, "AU") != nullptr)
        KT_setValueText(mPluginApiText, "AU");
    else
        KT_setValueText(mPluginApiText, api);

    KT_ValueText none;
    KT_setValueText(none, "None");
    mControllerNames.push_back(none);
    getMidiCCNameList(mControllerNames);

    // Script blocks of preset text run against this manager's parameters.
    mPresetScripts = std::make_unique<KT_PresetScripts>(this);
    mScriptRunner = mPresetScripts.get();
}

KT_ParaMan::~KT_ParaMan()
{
    delete[] mInfos;
    delete[] mModSourceNames;
    delete[] mListedModSourceNames;
    delete[] mModSourceList;
    delete[] mListedModSourceList;
    if (mStateBuffer != nullptr)
        KT_STD::freeTracked(mStateBuffer, kSource, __LINE__);
    for (char* text : mMetaTexts) {
        if (text != nullptr)
            KT_STD::freeTracked(text, kSource, __LINE__);
    }
    if (mMeterIndices != nullptr)
        KT_STD::freeTracked(mMeterIndices, kSource, __LINE__);
    if (mMeterLastValues != nullptr)
        KT_STD::freeTracked(mMeterLastValues, kSource, __LINE__);
    for (int32_t k = 0; k < 8; ++k) {
        if (mChunkBuffers[k] != nullptr && mChunkCapacities[k] != 0)
            KT_STD::freeTracked(mChunkBuffers[k], kSource, __LINE__);
    }
}

void KT_ParaMan::setDefaultInitFile()
{
    copyText(mPatchFileName, sizeof(mPatchFileName), "initialize.vzp");
    mLoadedRevision = 6001;
}

void KT_ParaMan::setMetaCapacities(int32_t author, int32_t description, int32_t usage,
    int32_t categories, int32_t features, int32_t character)
{
    const int32_t asked[6] = { author, description, usage, categories, features, character };
    bool moved = false;
    for (int32_t k = 0; k < 6; ++k) {
        const int32_t size = asked[k] > kMetaMinima[k] ? asked[k] : kMetaMinima[k];
        if (mMetaTexts[k] != nullptr && mMetaCapacities[k] >= size)
            continue;
        if (mMetaTexts[k] != nullptr)
            KT_STD::freeTracked(mMetaTexts[k], kSource, __LINE__);
        auto* block
            = static_cast<char*>(KT_STD::allocTracked(size_t(size) + 16, 16, kSource, __LINE__));
        std::memset(block, 0, size_t(size) + 16);
        mMetaTexts[k] = block;
        mMetaCapacities[k] = size;
        moved = true;
    }
    // The table keeps the storage addresses; a moved buffer must be found there too.
    if (moved)
        refreshMetaStorage();
}

void KT_ParaMan::refreshMetaStorage()
{
    if (mHeader == nullptr)
        return;
    for (int32_t k = 0; k < 6; ++k) {
        const int32_t index = mParameterOffset + firstGlobalLocal() + kMetaGlobals[k];
        if (index >= 0 && index < mNumTableParameters)
            store(mHeader->storage[index], static_cast<void*>(mMetaTexts[k]));
    }
}

void KT_ParaMan::ensureStateBuffer(int32_t capacity)
{
    if (capacity <= mStateBufferSize)
        return;
    if (mStateBuffer != nullptr)
        KT_STD::freeTracked(mStateBuffer, kSource, __LINE__);
    mStateBuffer
        = static_cast<uint8_t*>(KT_STD::allocTracked(size_t(capacity), 16, kSource, __LINE__));
    std::memset(mStateBuffer, 0, size_t(capacity));
    mStateBufferSize = capacity;
}

// ---- own records ----------------------------------------------------------------------------

ParameterInfo* KT_ParaMan::getParameterInfo(int32_t index)
{
    if (index < 0 || index >= mNumParameters)
        return nullptr;
    const int32_t X = mMetaCount;
    const int32_t Y = mTargetsPerMeta;
    if (index < X)
        return &kParaManMetaAxes[index];

    int32_t a = index - X;
    if (a < 3 * X * Y) {
        const int32_t d = a / (3 * Y);
        const int32_t f = (a - 3 * Y * d) / 3;
        const int32_t e = a % 3;
        static constexpr const char* kShort[3] = { "MT%d%d", "ML%d%d", "MR%d%d" };
        static constexpr const char* kLongX[3]
            = { "XY%d TargetX%d", "XY%d Right%d", "XY%d Left%d" };
        static constexpr const char* kLongY[3] = { "XY%d TargetY%d", "XY%d Up%d", "XY%d Down%d" };
        mScratch = kParaManXYTemplates[e];
        char shortName[32];
        char longName[60];
        std::snprintf(shortName, sizeof(shortName), kShort[e], int(d + 1), int(f + 1));
        std::snprintf(longName, sizeof(longName), (d % 2 == 0 ? kLongX : kLongY)[e], int(d / 2 + 1),
            int(f + 1));
        copyText(mScratch.shortName, sizeof(mScratch.shortName), shortName);
        copyText(mScratch.longName, sizeof(mScratch.longName), longName);
        mScratch.ParamID = index;
        mScratch.moduleParamIndex = index;
        return &mScratch;
    }
    a -= 3 * X * Y;
    if (a < 2)
        return &kParaManUsageMeters[a];

    a -= 2;
    if (a < 5 * mMatrixRows) {
        const int32_t r = a / 5;
        const int32_t c = a % 5;
        static constexpr const char* kShort[5] = { "MMT%d", "MMS%d", "MMD%d", "MMVS%d", "MMVD%d" };
        static constexpr const char* kLong[5] = { "Matrix%d Target", "Matrix%d Source",
            "Matrix%d Depth", "Matrix%d ViaSrc", "Matrix%d Via" };
        mScratch = kParaManMatrixTemplates[c];
        char shortName[32];
        char longName[60];
        std::snprintf(shortName, sizeof(shortName), kShort[c], int(r + 1));
        std::snprintf(longName, sizeof(longName), kLong[c], int(r + 1));
        copyText(mScratch.shortName, sizeof(mScratch.shortName), shortName);
        copyText(mScratch.longName, sizeof(mScratch.longName), longName);
        std::memset(mScratch.partnerName, 0, sizeof(mScratch.partnerName));
        if (c == 1 || c == 3) {
            char partner[16];
            std::snprintf(partner, sizeof(partner), c == 1 ? "MMD%d" : "MMVD%d", int(r + 1));
            copyText(mScratch.partnerName, sizeof(mScratch.partnerName), partner);
        }
        mScratch.ParamID = index;
        mScratch.moduleParamIndex = index;
        return &mScratch;
    }

    const int32_t j = a - 5 * mMatrixRows;
    mScratch = kParaManGlobals[j];
    mScratch.ParamID = index;
    if (j == kPM_ChLay && mAudioMan != nullptr && mAudioMan->getHostName() != nullptr
        && std::strcmp(mAudioMan->getHostName(), "Live") == 0)
        mScratch.defaultValue = 2.f;
    return &mScratch;
}

void* KT_ParaMan::getParameterPointer(int32_t index)
{
    if (index < 0 || index >= mNumParameters)
        return nullptr;
    KT_RenderIO* io = mAudioMan != nullptr ? mAudioMan->getIORecord() : nullptr;
    const int32_t X = mMetaCount;
    const int32_t Y = mTargetsPerMeta;
    if (index < X)
        return &mMetaValues[index];

    int32_t a = index - X;
    if (a < 3 * X * Y) {
        KT_XYCell* cell = getXYCell(a / (3 * Y), (a % (3 * Y)) / 3);
        if (cell == nullptr)
            return nullptr;
        switch (a % 3) {
        case 1:
            return &cell->positiveDepth;
        case 2:
            return &cell->negativeDepth;
        default:
            return nullptr;
        }
    }
    a -= 3 * X * Y;
    if (a < 2) {
        if (io == nullptr)
            return nullptr;
        return a == 0 ? &io->mModUsage1 : &io->mModUsage2;
    }

    a -= 2;
    if (a < 5 * mMatrixRows) {
        const int32_t r = a / 5;
        if (io == nullptr || io->mModulatedSlots == nullptr || r >= io->mNumModulatedSlots)
            return nullptr;
        KT_ModulatedSlot& slot = io->mModulatedSlots[r];
        switch (a % 5) {
        case 1:
            return &slot.mSource;
        case 2:
            return &slot.mDepth;
        case 3:
            return &slot.mViaSource;
        case 4:
            return &slot.mViaAmount;
        default:
            return nullptr;
        }
    }

    const int32_t j = a - 5 * mMatrixRows;
    KT_LevelDisplay* levels = mAudioMan != nullptr ? &mAudioMan->getLevelDisplay() : nullptr;
    switch (j) {
    case kPM_SBase:
        return io != nullptr ? &io->mSwingGrid : nullptr;
    case kPM_Swing:
        return io != nullptr ? &io->mSwingAmount : nullptr;
    case kPM_SLite:
        return io != nullptr ? &io->mSwingGate : nullptr;
    case kPM_STrig:
        return io != nullptr ? &io->mSwingSync : nullptr;
    case kPM_SelMod:
        return &mSelectedModule;
    case kPM_PForm:
        return &mPatchFormat;
    case kPM_PComp:
        return &mPatchCompression;
    case kPM_PName:
        return &mPatchNamed;
    case kPM_PSong:
        return &mPatchSong;
    case kPM_PFold:
        return mPatchFolder;
    case kPM_PFile:
        return mPatchFileName;
    case kPM_GFile:
        return mGuiFileName;
    case kPM_GScale:
        return &mGuiScale;
    case kPM_MetaA:
        return mMetaTexts[0];
    case kPM_MetaD:
        return mMetaTexts[1];
    case kPM_MetaH:
        return mMetaTexts[2];
    case kPM_ChLay:
        return io != nullptr ? &io->mSurroundChannelLayout : nullptr;
    case kPM_SurrO:
        return io != nullptr ? &io->mSurroundOptions : nullptr;
    case kPM_MidiLed:
        return levels != nullptr ? &levels->midiActivity : nullptr;
    case kPM_ChanMet:
        return levels != nullptr ? &levels->channelMeter : nullptr;
    case kPM_LED:
        return &mLedColour;
    case kPM_PAGE:
        return &mPage;
    case kPM_MidiL:
        return &mMidiLearn;
    case kPM_MidiT:
        return &mMidiType;
    case kPM_MidiC:
        return &mMidiLearnCommand;
    case kPM_PagesOn:
        return &mPagesOn;
    case kPM_CoreN:
        return mCoreN;
    case kPM_Slice:
        return io != nullptr ? &io->mSubBlockCounter : nullptr;
    case kPM_UIop:
        return &mUiOpens;
    case kPM_inVU:
        return levels != nullptr ? &levels->inputVU : nullptr;
    case kPM_inPeak:
        return levels != nullptr ? &levels->inputPeak : nullptr;
    case kPM_outVU:
        return levels != nullptr ? &levels->outputVU : nullptr;
    case kPM_outPeak:
        return levels != nullptr ? &levels->outputPeak : nullptr;
    case kPM_MidiA:
        return mMidiAParam;
    case kPM_MidiP:
        return mMidiPParam;
    case kPM_CPU:
        return &mCpuLoad;
    case kPM_MetaCat:
        return mMetaTexts[3];
    case kPM_MetaF:
        return mMetaTexts[4];
    case kPM_MetaCha:
        return mMetaTexts[5];
    case kPM_0Instnc:
        return &mDoNotSaveInstance;
    case kPM_outDtd:
        return &mOutdated;
    case kPM_DFold:
        return mDisplayFolder;
    case kPM_CtrlA:
        return &mControlA;
    case kPM_CtrlB:
        return &mControlB;
    default: // Levels, Rev, updCplx, API, Arch
        return nullptr;
    }
}

int32_t KT_ParaMan::ownValueList(int32_t local, KT_ValueText** list)
{
    const int32_t j = local - firstGlobalLocal();
    const KT_ValueText* entries = nullptr;
    int32_t count = 0;
    switch (j) {
    case kPM_SBase:
        entries = kTempoListB;
        count = 24;
        break;
    case kPM_PForm:
        entries = kPatchFormatNames;
        count = 4;
        break;
    case kPM_PComp:
        entries = kPatchCompressionNames;
        count = 2;
        break;
    case kPM_ChLay:
        entries = kChannelLayoutNames;
        count = kReportedChannelLayouts;
        break;
    case kPM_SurrO:
        entries = kSurroundOptionNames;
        count = 3;
        break;
    case kPM_MidiL:
        entries = kMidiAssignModeNames;
        count = 8;
        break;
    case kPM_API:
        entries = &mPluginApiText;
        count = 1;
        break;
    case kPM_Arch:
        entries = &mArchitectureText;
        count = 1;
        break;
    case kPM_CtrlA:
    case kPM_CtrlB:
        entries = mControllerNames.data();
        count = int32_t(mControllerNames.size());
        break;
    default:
        break;
    }
    // Callers only read the lists; the interface hands out writable pointers for history.
    if (list != nullptr)
        *list = count > 0 ? const_cast<KT_ValueText*>(entries) : nullptr;
    return count;
}

int32_t KT_ParaMan::getValueList(int32_t index, KT_ValueText** list)
{
    if (list != nullptr)
        *list = nullptr;
    if (index < 0 || index >= mNumParameters)
        return 0;
    if (mInfos != nullptr)
        return getGlobalValueList(mParameterOffset + index, list);
    return ownValueList(index, list);
}

int32_t KT_ParaMan::getGlobalValueList(int32_t index, KT_ValueText** list)
{
    if (list != nullptr)
        *list = nullptr;
    if (mInfos == nullptr || index < 0 || index >= mNumTableParameters)
        return 0;
    const ParameterInfo& info = mInfos[index];
    const int32_t flags = load(info.flags);
    if ((flags & KT_PF_ModSource) != 0) {
        const bool reduced = (flags & KT_PF_ReducedSources) != 0;
        const int32_t size = reduced ? mNumListedModSources : mNumModSources;
        int32_t count = int32_t(load(info.maxValue)) + 1;
        // The table build bounds the maximum by the list; the count never reads beyond it.
        if (count > size)
            count = size;
        if (count <= 0)
            return 0;
        if (list != nullptr)
            *list = reduced ? mListedModSourceList : mModSourceList;
        return count;
    }
    if (kindOf(info.type) != KT_PARAM_DISCRETE)
        return 0;
    if (info.moduleID == mModuleID)
        return ownValueList(info.moduleParamIndex, list);
    KT_AudioObject* module = moduleOf(info.moduleID);
    return module != nullptr ? module->getValueList(info.moduleParamIndex, list) : 0;
}

// ---- look-ups -------------------------------------------------------------------------------

KT_AudioObject* KT_ParaMan::moduleOf(int32_t moduleID) const
{
    if (mModuleTable == nullptr || moduleID < 0 || moduleID >= mNumModules)
        return nullptr;
    return mModuleTable[moduleID];
}

KT_AudioObject* KT_ParaMan::rootModule()
{
    KT_Tree* node = this;
    while (node->getParent() != nullptr)
        node = node->getParent();
    return dynamic_cast<KT_AudioObject*>(node);
}

int32_t KT_ParaMan::findModule(const char* name)
{
    if (name == nullptr)
        return -1;
    if (std::strcmp(name, "Current") == 0)
        return mCurrentModule;
    if (std::strcmp(name, "Selected") == 0)
        return mSelectedModule > 0 ? mSelectedModule : mCurrentModule;
    if (mAudioMan == nullptr)
        return -1;
    const int32_t count = mAudioMan->getNumModules();
    if (count <= 0)
        return -1;
    const int32_t start = mLastFoundModule >= 0 && mLastFoundModule < count ? mLastFoundModule : 0;
    for (int32_t step = 0; step < count; ++step) {
        const int32_t i = (start + step) % count;
        const KT_ObjectInfoRow* row = mAudioMan->getModuleInfo(i);
        if (row != nullptr && std::strncmp(row->displayName, name, sizeof(row->displayName)) == 0) {
            mLastFoundModule = i;
            return row->moduleID;
        }
    }
    return -1;
}

int32_t KT_ParaMan::findParameter(int32_t moduleID, const char* longName)
{
    KT_AudioObject* module = moduleOf(moduleID);
    if (module == nullptr || longName == nullptr || mInfos == nullptr)
        return -1;
    const int32_t first = module->getParameterOffset();
    const int32_t count = module->getNumParameters(false);
    if (count <= 0 || first < 0 || first + count > mNumTableParameters)
        return -1;
    if (mParameterSearchCursor < first || mParameterSearchCursor >= first + count)
        mParameterSearchCursor = first;
    for (int32_t step = 0; step < count; ++step) {
        const int32_t i = first + (mParameterSearchCursor - first + step) % count;
        if (std::strcmp(mInfos[i].longName, longName) == 0) {
            mParameterSearchCursor = i;
            return i;
        }
    }
    return -1;
}

int32_t KT_ParaMan::getModSourceUse(int32_t source) const
{
    return source >= 1 && source <= 64 ? mModSourceUse[source - 1] : 0;
}

// ---- messages -------------------------------------------------------------------------------

void KT_ParaMan::receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (code == KT_MSG_ReadModulePreset)
        readModulePreset(argument, static_cast<const char*>(pointer));
    if (code == KT_MSG_Version)
        setVersion(argument, true);
    KT_ParameterInterface::receiveMessage(sender, code, argument, pointer);
}

void KT_ParaMan::setVersion(int32_t version, bool silent)
{
    KT_RenderIO* io = mAudioMan != nullptr ? mAudioMan->getIORecord() : nullptr;
    if (!silent && io != nullptr && version != io->mVersion)
        sendMessage(0, KT_MSG_Version, version, nullptr);
    mVersion = version;
    if (io != nullptr)
        io->mVersion = version;
}

void KT_ParaMan::setCpuLoad(float value)
{
    store(mCpuLoad, value);
}
