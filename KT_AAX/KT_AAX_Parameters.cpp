// The effect-parameters object's life cycle, its host parameters both ways, the engine's news,
// the algorithm's private data and the latency report. The chunk is in
// KT_AAX_ParametersChunk.cpp, the custom data in KT_AAX_ParametersCustomData.cpp.

#include "KT_AAX/KT_AAX_Parameters.h"
#include "KT_AAX/KT_AAX_ParameterIds.h"

#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KantilFrame/AudioMan/KT_MidiInput.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/AudioMan/KT_RenderEntry.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "ObjectLibrary/KT_SampleDelay.h"
#include "Platform/KT_Platform.h"
#include "Projects/Zarn/Zarn_AudioMan.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>

using namespace KT_Aax;

namespace {

/** A record with this flag moves other parameters when it changes: the host hears of all. */
constexpr int32_t kAaxParamUpdatesOthers = KT_PF_RefreshAll;

bool aaxParamIsInteger(const ParameterInfo& record)
{
    return record.type == KT_PARAM_DISCRETE || record.type == KT_PARAM_TARGET;
}

bool aaxParamIsFloat(const ParameterInfo& record)
{
    return record.type == KT_PARAM_CONTINUOUS || record.type == KT_PARAM_XY;
}

/** The first of a module record's names (its short name field may hold several). */
const char* aaxParamModuleName(const KT_ObjectInfoRow& row)
{
    if (row.displayName[0] != 0
        && strnlen(row.displayName, sizeof row.displayName) < sizeof row.displayName)
        return row.displayName;
    if (strnlen(row.shortName, sizeof row.shortName) < sizeof row.shortName)
        return row.shortName;
    return "";
}

/** The host name of a parameter: its long name, or "module:long name" when asked for. */
std::string aaxParamName(Zarn_AudioMan& audioMan, const ParameterInfo& record, bool modulePrefix)
{
    const std::string longName(record.longName, strnlen(record.longName, sizeof record.longName));
    if (!modulePrefix)
        return longName;
    const KT_ObjectInfoRow* row = audioMan.getModuleInfo(record.moduleID);
    if (row == nullptr || row->moduleID != record.moduleID) {
        row = nullptr;
        for (int32_t m = 0; m < audioMan.getNumModules() && row == nullptr; ++m) {
            const KT_ObjectInfoRow* candidate = audioMan.getModuleInfo(m);
            if (candidate != nullptr && candidate->moduleID == record.moduleID)
                row = candidate;
        }
    }
    char text[128];
    std::snprintf(text, sizeof text, "%s:%s", row != nullptr ? aaxParamModuleName(*row) : "",
        longName.c_str());
    return text;
}

int64_t aaxParamNowSeconds()
{
    return int64_t(KT_Platform::monotonicNs() / 1000000000ull);
}

} // namespace

// ---- construction -------------------------------------------------------------------------------

KT_AAX_Parameters::KT_AAX_Parameters(const KT_PluginDefinition* row)
{
    if (row == nullptr)
        row = getPlugDefFromID(uint32_t(Zarn_AudioMan::kPluginID));
    const char* name = row != nullptr && row->name != nullptr ? row->name : "";
    KT_STD::debugPrint("inPlugDef name %s sub %s", name, name);
    mPluginCode = row != nullptr ? row->pluginID : uint32_t(Zarn_AudioMan::kPluginID);
}

KT_AAX_Parameters::KT_AAX_Parameters(int32_t rowIndex)
    : KT_AAX_Parameters([rowIndex]() -> const KT_PluginDefinition* {
        const KT_PluginDefinition* row = KT_pluginDefinitionAt(rowIndex);
        if (row == nullptr || row->pluginID == 0)
            row = KT_pluginDefinitionAt(0);
        return row;
    }())
{
}

KT_AAX_Parameters::~KT_AAX_Parameters()
{
    // A host that deletes without uninitialising still stops the engine's timer first.
    if (mAudioMan != nullptr) {
        mAudioMan->setHostCallback(nullptr, nullptr);
        mAudioMan->shutdown();
        mAudioMan.reset();
    }
    deleteBypassDelays();
}

// ---- life cycle ---------------------------------------------------------------------------------

std::unique_ptr<Zarn_AudioMan> KT_AAX_Parameters::createAudioMan(uint32_t pluginCode)
{
    return std::make_unique<Zarn_AudioMan>(int32_t(pluginCode));
}

Result KT_AAX_Parameters::EffectInit()
{
    KT_STD::debugPrint("EffectInit");
    if (mAudioMan != nullptr) {
        KT_STD::debugPrint("EffectInit: the instance is set up already");
        return kSuccess;
    }
    mHostThread = std::this_thread::get_id();
    mMasterBypassID = kMasterBypassId;
    auto bypass = std::make_unique<Parameter>(mMasterBypassID, "Master Bypass",
        ParameterKind::kBool, TaperKind::kBinary, 0.0, 1.0, 0.0, 2, true);
    bypass->setDisplay(DisplayKind::kBinary, "bypass", "on");
    mParameterManager.add(std::move(bypass));

    // Nothing may escape into the host: a failed engage gives no instance.
    try {
        mAudioMan = createAudioMan(mPluginCode);
        if (mAudioMan != nullptr) {
            mAudioMan->setPluginAPI("AAX");
            // The framework takes the host name before engage, which reads it.
            mAudioMan->setHostName("Pro Tools");
            mAudioMan->engage();
        }
    } catch (const char* message) {
        KT_STD::debugPrint("KT_AAX_Parameters::EffectInit failed: %s", message);
    } catch (const std::exception& e) {
        KT_STD::debugPrint("KT_AAX_Parameters::EffectInit failed: %s", e.what());
    } catch (...) {
        KT_STD::debugPrint("KT_AAX_Parameters::EffectInit failed");
    }
    if (mAudioMan == nullptr || mAudioMan->getEngageState() != 2
        || mAudioMan->getIORecord() == nullptr) {
        if (mAudioMan != nullptr)
            mAudioMan->shutdown();
        mAudioMan.reset();
        mParameterManager.clear();
        return kErrorNullObject;
    }
    const int32_t all = std::max(0, mAudioMan->getNumAllParameters());
    mChangedWords = (all + 31) / 32;
    mChangedIndices.reset(
        new (std::nothrow) std::atomic<uint32_t>[size_t(std::max(1, mChangedWords))] {});
    if (mChangedIndices == nullptr)
        mChangedWords = 0;
    mAudioMan->setHostCallback(&KT_AAX_Parameters::hostCallback, this);

    addEngineParameters();
    registerPacket(mMasterBypassID, kFieldBypass);

    KT_STD::debugPrint("adding sampleDelays");
    for (int32_t k = 0; k < 2; ++k) {
        mBypassDelays[k] = new KT_SampleDelay(kBypassDelaySlots);
        mBypassDelays[k]->set(0, kBypassDelaySlots - 1);
    }
    KT_STD::debugPrint("/ adding sampleDelays");
    reportLatency();
    mAudioMan->renderEntry().createBypassDelays();
    mCreationTime = aaxParamNowSeconds();
    KT_STD::debugPrint("done EffectInit");
    return kSuccess;
}

void KT_AAX_Parameters::addEngineParameters()
{
    const int32_t published = std::max(0, mAudioMan->getNumParameters(true));
    const bool modulePrefix = mAudioMan->getPluginInfo()->mModulePrefix;
    mPositionOfPublished.assign(size_t(published), -1);
    mPublishedOfPosition.assign(1, -1);
    for (int32_t p = 0; p < published; ++p) {
        const ParameterInfo* record = mAudioMan->getParameterInfo(p, true);
        // Meters are the engine's to write; the host gets no parameter for them.
        if (record == nullptr || record->type == KT_PARAM_METER)
            continue;
        const double current = double(mAudioMan->getParameterValue(p, true));
        const std::string name = aaxParamName(*mAudioMan, *record, modulePrefix);
        std::unique_ptr<Parameter> parameter;
        if (aaxParamIsInteger(*record)) {
            const int32_t minimum = int32_t(record->minValue);
            const int32_t maximum = int32_t(record->maxValue);
            parameter = std::make_unique<Parameter>(parameterIdOf(p), name, ParameterKind::kInt32,
                TaperKind::kLinear, double(minimum), double(maximum), current, maximum - minimum,
                true);
        } else {
            const double minimum = double(record->minValue);
            const double maximum = double(record->maxValue);
            parameter = std::make_unique<Parameter>(parameterIdOf(p), name, ParameterKind::kFloat,
                TaperKind::kLinear, minimum, maximum, current, int32_t((maximum - minimum) * 100.0),
                true);
        }
        mPositionOfPublished[size_t(p)] = mParameterManager.count();
        mPublishedOfPosition.push_back(p);
        mParameterManager.add(std::move(parameter));
    }
}

Result KT_AAX_Parameters::Uninitialize()
{
    KT_STD::debugPrint("KT_AAX_Parameters::Uninitialize  1 ");
    deleteBypassDelays();
    if (mAudioMan != nullptr) {
        mAudioMan->setHostCallback(nullptr, nullptr);
        if (mAudioMan->getInstanceCount() == 1)
            mAudioMan->midiInput().writeMidiAssignFile();
        mAudioMan->shutdown();
        mAudioMan.reset();
    }
    mPositionOfPublished.clear();
    mPublishedOfPosition.clear();
    mChangedIndices.reset();
    mChangedWords = 0;
    mPendingNews.store(0);
    mStateData.clear();
    mStateSize = 0;
    mStatePrepared = false;
    KT_STD::debugPrint("KT_AAX_Parameters::Uninitialize  2 ");
    const Result result = EffectParameters::Uninitialize();
    KT_STD::debugPrint("KT_AAX_Parameters::Uninitialize  3 ");
    return result;
}

void KT_AAX_Parameters::deleteBypassDelays()
{
    for (KT_SampleDelay*& delay : mBypassDelays) {
        delete delay;
        delay = nullptr;
    }
}

KT_SampleDelay* KT_AAX_Parameters::bypassDelay(int32_t slot) const
{
    return slot >= 0 && slot < kNumBypassDelays ? mBypassDelays[slot] : nullptr;
}

// ---- IDs
// ------------------------------------------------------------------------------------------

std::string KT_AAX_Parameters::parameterIdOf(int32_t publishedIndex)
{
    return KT_AaxIds::parameterId(publishedIndex);
}

int32_t KT_AAX_Parameters::positionOfPublished(int32_t publishedIndex) const
{
    if (publishedIndex < 0 || size_t(publishedIndex) >= mPositionOfPublished.size())
        return -1;
    return mPositionOfPublished[size_t(publishedIndex)];
}

int32_t KT_AAX_Parameters::publishedIndexOf(const std::string& id) const
{
    // Hosts may spell the hexadecimal digits in either case: "1A" names the parameter "1a".
    // Only a whole ID of digits counts, and only the parameter it then names gives the index,
    // so no malformed ID reaches the engine with an index of its own making.
    size_t digits = 0;
    const int32_t value = KT_AaxIds::leadingHexValue(id, digits);
    if (id.empty() || digits != id.size() || value < 0)
        return -1;
    const int32_t published = value;
    const Parameter* parameter = hostParameterOf(published);
    if (parameter == nullptr)
        return -1;
    // Leading zeros name nothing: the published ID has none.
    std::string lower = id;
    for (char& c : lower)
        if (c >= 'A' && c <= 'F')
            c = char(c - 'A' + 'a');
    return lower == parameter->identifier() ? published : -1;
}

Parameter* KT_AAX_Parameters::hostParameterOf(int32_t publishedIndex) const
{
    return mParameterManager.at(positionOfPublished(publishedIndex));
}

// ---- the host's automation
// ------------------------------------------------------------------------

Result KT_AAX_Parameters::UpdateParameterNormalizedValue(const std::string& id, double value)
{
    takeEngineNews();
    const bool bypass = !mMasterBypassID.empty() && id == mMasterBypassID;
    const int32_t published = bypass ? -1 : publishedIndexOf(id);
    Parameter* parameter
        = bypass ? mParameterManager.find(mMasterBypassID) : hostParameterOf(published);
    if (parameter == nullptr)
        return kErrorInvalidParameterId;
    parameter->setNormalized(value);
    if (bypass) {
        mBypassChanged = true;
    } else if (mAudioMan != nullptr) {
        mAudioMan->parameterAccess().setParameterNormalized(
            published, parameter->normalized(), true);
        ++mChangeCount;
        const ParameterInfo* record = mAudioMan->getParameterInfo(published, true);
        if (record != nullptr && (record->flags & kAaxParamUpdatesOthers) != 0)
            UpdateParametersInHost();
    }
    ++mNumPlugInChanges;
    return kSuccess;
}

Result KT_AAX_Parameters::GenerateCoefficients()
{
    takeEngineNews();
    if (!mBypassChanged)
        return kSuccess;
    const Parameter* bypass = mParameterManager.find(mMasterBypassID);
    if (bypass == nullptr)
        return kSuccess;
    const int32_t value = bypass->valueAsBool() ? 1 : 0;
    const int32_t field = packetField(mMasterBypassID);
    if (controller() == nullptr || field < 0
        || controller()->postPacket(field, &value, sizeof value) != kSuccess)
        return kErrorNullObject;
    mBypassChanged = false;
    return kSuccess;
}

Result KT_AAX_Parameters::NotificationReceived(TypeId type, const void* data, uint32_t bytes)
{
    const Result result = EffectParameters::NotificationReceived(type, data, bytes);
    if (mAudioMan == nullptr)
        return result;
    KT_RenderEntry& render = mAudioMan->renderEntry();
    if (type == kNotificationEnteringOffline && render.getRenderMode() != 1)
        render.setRenderMode(1);
    else if (type == kNotificationExitingOffline && render.getRenderMode() != 0)
        render.setRenderMode(0);
    return result;
}

// ---- the engine's values to the host -----------------------------------------------------------

void KT_AAX_Parameters::pushEngineValue(Parameter& parameter, int32_t publishedIndex)
{
    const ParameterInfo* record = mAudioMan->getParameterInfo(publishedIndex, true);
    if (record == nullptr)
        return;
    const float value = mAudioMan->getParameterValue(publishedIndex, true);
    if (aaxParamIsInteger(*record))
        parameter.setValueInt32(int32_t(std::floor(double(value) + 0.5)));
    else if (aaxParamIsFloat(*record))
        parameter.setValueFloat(value);
}

void KT_AAX_Parameters::UpdateParametersInHost()
{
    KT_STD::debugPrint("KT_AAX_Parameters::UpdateParametersInHost()");
    if (mAudioMan != nullptr) {
        // Position 0 is the master bypass; the others know their published index.
        for (int32_t position = 1; position < mParameterManager.count(); ++position) {
            if (size_t(position) >= mPublishedOfPosition.size())
                break;
            if (Parameter* parameter = mParameterManager.at(position))
                pushEngineValue(*parameter, mPublishedOfPosition[size_t(position)]);
        }
    }
    KT_STD::debugPrint("/ KT_AAX_Parameters::UpdateParametersInHost()");
}

void KT_AAX_Parameters::setParameterFromEngine(int32_t index)
{
    if (mAudioMan == nullptr)
        return;
    const ParameterInfo* record = mAudioMan->getParameterInfo(index, false);
    if (record == nullptr)
        return;
    if (KT_isComplexType(record->type)) {
        if (KT_ParaMan* paraMan = mAudioMan->getParaMan())
            paraMan->scheduleComplexParamNotification(index);
        return;
    }
    const int32_t published = record->hostIndex;
    if (published >= 0) {
        if (Parameter* parameter = hostParameterOf(published))
            pushEngineValue(*parameter, published);
        return;
    }
    if (mViewInterface != nullptr) {
        const float value = mAudioMan->getParameterValue(index, false);
        mViewInterface->setParameterFromEngine(index, &value, false);
    }
}

void KT_AAX_Parameters::reportLatency()
{
    if (mAudioMan == nullptr)
        return;
    const int32_t latency = mAudioMan->getPluginInfo()->latency;
    KT_STD::debugPrint("%s AAX telling %s about %d samples latency",
        mAudioMan->getPluginInfo()->productName, mAudioMan->getHostName(), int(latency));
    if (controller() != nullptr)
        controller()->setSignalLatency(latency);
    for (KT_SampleDelay* delay : mBypassDelays)
        if (delay != nullptr)
            delay->set(std::clamp(latency, 0, delay->mask));
}

// ---- engine news
// ----------------------------------------------------------------------------------

int32_t KT_AAX_Parameters::hostCallback(int32_t code, int32_t value, void* user)
{
    if (auto* self = static_cast<KT_AAX_Parameters*>(user))
        self->onEngineNews(code, value);
    return 0;
}

void KT_AAX_Parameters::onEngineNews(int32_t code, int32_t value)
{
    if (mAudioMan == nullptr)
        return;
    if (!onHostThread()) {
        // Off the host's thread only marks: no host parameter, view or log is touched here.
        if (code == 1 && value >= 0 && value / 32 < mChangedWords)
            mChangedIndices[size_t(value / 32)].fetch_or(1u << (value % 32));
        else if (code == 2)
            mPendingNews.fetch_or(kPendingPreset);
        else if (code == 3)
            mPendingNews.fetch_or(kPendingLatency);
        return;
    }
    switch (code) {
    case 1:
        setParameterFromEngine(value);
        break;
    case 2:
        UpdateParametersInHost();
        if (mViewInterface != nullptr)
            mViewInterface->presentPresetChanged();
        break;
    case 3:
        reportLatency();
        break;
    default:
        break;
    }
}

void KT_AAX_Parameters::takeEngineNews()
{
    if (mAudioMan == nullptr || !onHostThread())
        return;
    for (int32_t w = 0; w < mChangedWords; ++w) {
        uint32_t bits = mChangedIndices[size_t(w)].exchange(0);
        while (bits != 0) {
            const int32_t bit = __builtin_ctz(bits);
            bits &= bits - 1;
            setParameterFromEngine(w * 32 + bit);
        }
    }
    const uint32_t news = mPendingNews.exchange(0);
    if ((news & kPendingPreset) != 0)
        onEngineNews(2, 0);
    if ((news & kPendingLatency) != 0)
        onEngineNews(3, 0);
}

// ---- the algorithm's private data -------------------------------------------------------------

Result KT_AAX_Parameters::ResetFieldData(int32_t field, void* data, uint32_t bytes)
{
    KT_STD::debugPrint("ResetFieldData");
    if (field == kFieldAudioMan) {
        if (mAudioMan == nullptr || data == nullptr)
            return kErrorNullObject;
        const uint32_t slots = bytes / uint32_t(sizeof(void*));
        KT_STD::debugPrint("KT_AAX_Parameters::ResetFieldData AudioMen: %d", int(slots));
        auto** pointers = static_cast<Zarn_AudioMan**>(data);
        for (uint32_t k = 0; k < slots; ++k)
            pointers[k] = mAudioMan.get();
        float hostRate = 0.f;
        const bool hasRate = controller() != nullptr && controller()->getSampleRate(&hostRate)
            && std::isfinite(hostRate) && hostRate > 0.f;
        const double rate = hasRate ? double(hostRate) : 1.0;
        {
            std::lock_guard<std::recursive_mutex> lock(mAudioMan->getRenderLock());
            KT_RenderIO* io = mAudioMan->getIORecord();
            io->mSampleRate = float(rate);
            io->mSampleTime = float(1.0 / rate);
            io->mReferenceStep = io->mReferenceValue / float(rate);
            io->mSampleRateD = rate;
            io->mSampleTimeD = 1.0 / rate;
            io->mSampleRateInt = int32_t(rate);
            // The reset follows the rate, so that what it sizes by the rate fits the new one.
            mAudioMan->clearResetCount();
            mAudioMan->reset();
        }
        return kSuccess;
    }
    if (field == kFieldBypassDelays) {
        KT_STD::debugPrint("inFieldIndex == eAlgFieldID_BypassDelays");
        if (data == nullptr || bytes < sizeof mBypassDelays)
            return kErrorNullObject;
        std::memcpy(data, mBypassDelays, sizeof mBypassDelays);
        return kSuccess;
    }
    return kErrorInvalidFieldIndex;
}
