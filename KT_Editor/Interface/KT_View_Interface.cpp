#include "KT_Editor/Interface/KT_View_Interface.h"

#include "KT_Editor/Control/KT_GuiObject.h"
#include "KT_Editor/Control/KT_ParameterPort.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Presets/KT_ViewPresetHost.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_Relaxed.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Parameters/KT_PresetText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kPerRow = KT_View_Interface::kConnectionsPerParameter;
/** The view counts records of type 2 as meta parameters. */
constexpr int32_t kMetaType = 2;
constexpr int32_t kMeterType = KT_PARAM_METER;
constexpr int32_t kModulationRelevantFlag = KT_PF_ModRelevant;
/** Module ids above this are taken as broken records, not as a table size. */
constexpr int32_t kMaxModuleId = 65535;
/** Each usage parameter carries the bits of 23 sources. */
constexpr int32_t kSourcesPerUsageWord = 23;

/** The part of a module name before its first '/'. */
std::string baseModuleName(const char* name)
{
    const char* slash = std::strchr(name, '/');
    return slash != nullptr ? std::string(name, size_t(slash - name)) : std::string(name);
}

bool matchesModule(const KT_ObjectInfoRow& row, const char* name)
{
    return KT_PresetText::matchesShortName(
        row.shortName, sizeof(row.shortName), row.alternativeNames != 0, name);
}

} // namespace

KT_View_Interface::KT_View_Interface(int32_t markCapacity)
{
    KT_STD::debugPrint("CONNECTIONS_PER_PARAMETER: %d", kConnectionsPerParameter);
    mMarkWords = (std::max(markCapacity, 0) + 63) / 64;
    mMarks = std::make_unique<std::atomic<uint64_t>[]>(size_t(std::max(mMarkWords, 1)));
    for (int32_t w = 0; w < mMarkWords; ++w)
        mMarks[size_t(w)].store(0, std::memory_order_relaxed);
}

KT_View_Interface::~KT_View_Interface()
{
    // The lists reach back through their host while they go.
    clearModulePresetLists();
    mPresetHost.reset();
}

// ---- KT_IParameterProvider --------------------------------------------------------------------

ParameterInfo* KT_View_Interface::getParameterInfo(int32_t index, bool published)
{
    KT_AudioMan* audioMan = getAudioMan();
    return audioMan != nullptr ? audioMan->getParameterInfo(index, published) : nullptr;
}

int32_t KT_View_Interface::getNumParameters(bool published)
{
    KT_AudioMan* audioMan = getAudioMan();
    return audioMan != nullptr ? audioMan->getNumParameters(published) : 0;
}

int32_t KT_View_Interface::getNumAllParameters()
{
    KT_AudioMan* audioMan = getAudioMan();
    return audioMan != nullptr ? audioMan->getNumAllParameters() : 0;
}

int32_t KT_View_Interface::getNumModules()
{
    return mNumModules;
}

KT_ObjectInfoRow* KT_View_Interface::findModuleInfo(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (KT_ModuleRecord& module : mModules)
        if (matchesModule(module, name))
            return &module;
    return nullptr;
}

KT_ObjectInfoRow* KT_View_Interface::getModuleInfo(int32_t index)
{
    for (KT_ModuleRecord& module : mModules)
        if (module.moduleID == index)
            return &module;
    return nullptr;
}

float KT_View_Interface::getParameterValue(int32_t index, bool published)
{
    if (published) {
        if (index < 0 || index >= mNumAutomatable || mPublishedMap.empty())
            return 0.f;
        index = mPublishedMap[size_t(index)];
    }
    const ParameterInfo* record = getParameterInfo(index, false);
    if (record != nullptr && KT_isComplexType(record->type))
        return 0.f; // its pointer is data, not a float
    const void* value = getParameterValuePointer(index);
    return value != nullptr ? *static_cast<const float*>(value) : 0.f;
}

void KT_View_Interface::resizeView(int32_t width, int32_t height) { }

// ---- connections ------------------------------------------------------------------------------

KT_ParameterPort** KT_View_Interface::row(int32_t index)
{
    if (index < 0 || index >= mNumConnectionRows)
        return nullptr;
    return &mConnections[size_t(index) * kPerRow];
}

int32_t KT_View_Interface::findCoreParameter(const char* name)
{
    const ParameterInfo* record = findParameter("PCore", name);
    return record != nullptr ? record->ParamID : -1;
}

void KT_View_Interface::initializeConnections(KT_ViewMan* viewMan)
{
    // The lists listen to the preferences of the editor they were made for.
    if (viewMan != mViewMan)
        clearModulePresetLists();
    mViewMan = viewMan;
    attachViewManTarget();
    const int32_t n = std::max(getNumAllParameters(), 0);
    mNumConnectionRows = n;
    mConnections.assign(size_t(n) * kPerRow, nullptr);
    mShownBits.assign(size_t(n), 0u);
    mShownHashes.assign(size_t(n), 0u);
    mShownKnown.assign(size_t(n), 0u);

    int32_t highestModule = -1;
    for (const KT_ModuleRecord& module : mModules)
        highestModule = std::max(highestModule, module.moduleID);
    for (int32_t i = 0; i < n; ++i)
        if (const ParameterInfo* record = getParameterInfo(i, false))
            highestModule = std::max(highestModule, record->moduleID);
    mFirstParameterOfModule.assign(size_t(std::clamp(highestModule + 1, 0, kMaxModuleId + 1)), -1);

    // Downwards, so each module ends with its lowest index.
    mNumMetaParameters = 0;
    for (int32_t i = n - 1; i >= 0; --i) {
        const ParameterInfo* record = getParameterInfo(i, false);
        if (record == nullptr)
            continue;
        if (record->moduleID >= 0 && record->moduleID < int32_t(mFirstParameterOfModule.size()))
            mFirstParameterOfModule[size_t(record->moduleID)] = i;
        if (record->type == kMetaType)
            ++mNumMetaParameters;
    }

    mNumMidiAssignSlots = 0;
    if (mNumMetaParameters > 0) {
        char name[16];
        for (int32_t k = 1; k <= 16; ++k) {
            KT_STD::sprintv(name, "MT1%d", k);
            if (findParameter("PCore", name) == nullptr)
                break;
            mNumMidiAssignSlots = k;
        }
    }

    mUsageParameters[0] = findCoreParameter("ModU1");
    mUsageParameters[1] = findCoreParameter("ModU2");
    mLedParameter = findCoreParameter("LED");
    if (mLedParameter >= 0)
        KT_STD::debugPrint("LEDParam %d", mLedParameter);
    mPageParameter = findCoreParameter("PAGE");
    if (mPageParameter >= 0)
        KT_STD::debugPrint("PAGEParam %d", mPageParameter);
    mPagesOnParameter = findCoreParameter("PagesOn");
    if (mPagesOnParameter >= 0)
        KT_STD::debugPrint("PagesOn %d", mPagesOnParameter);

    // The controls read their values as they connect: what they show is what the parameters
    // hold now, so the first state load after the editor opens passes on only what it changes
    // (not every value, which redrew the whole editor).
    for (int32_t i = 0; i < n; ++i)
        noteCurrentShown(i);
}

void KT_View_Interface::noteCurrentShown(int32_t index)
{
    const ParameterInfo* record = getParameterInfo(index, false);
    if (record == nullptr || record->type == kMeterType || (record->flags & KT_PF_Internal) != 0)
        return;
    if (const void* value = getParameterValuePointer(index))
        noteShown(index, *record, value);
}

bool KT_View_Interface::connect(KT_ParameterPort* port, int32_t index, bool connect)
{
    if (port == nullptr)
        return false;
    auto removeFrom = [port](KT_ParameterPort** slots) {
        if (slots == nullptr)
            return;
        for (int32_t s = 0; s < kPerRow; ++s) {
            if (slots[s] == port) {
                slots[s] = nullptr;
                return;
            }
        }
    };
    if (port->parameter != nullptr)
        removeFrom(row(*port->parameter));
    if (!connect)
        return true;

    KT_ParameterPort** slots = row(index);
    if (slots == nullptr) {
        KT_STD::debugPrint("KT_View_Interface::connect with paramID %d", index);
        return false;
    }
    removeFrom(slots);
    for (int32_t s = 0; s < kPerRow; ++s) {
        if (slots[s] == nullptr) {
            slots[s] = port;
            // Its control reads the value now.
            noteCurrentShown(index);
            return true;
        }
    }
    const ParameterInfo* record = getParameterInfo(index, false);
    KT_STD::debugPrint(
        "Error: KT_View_Interface::connect, no empty slot found to connect parameter. param: %s",
        record != nullptr ? record->longName : "");
    return false;
}

bool KT_View_Interface::isParameterConnected(int32_t index)
{
    KT_ParameterPort** slots = row(index);
    if (slots == nullptr)
        return false;
    return std::any_of(slots, slots + kPerRow, [](KT_ParameterPort* p) { return p != nullptr; });
}

std::string KT_View_Interface::getStoredPresetFile()
{
    // The room the data parameter is made with; a record claiming more is not trusted.
    constexpr int32_t kStoredPresetFileRoom = 256;
    const ParameterInfo* file = findParameter("PCore", "PFile");
    if (file == nullptr || !KT_isComplexType(file->type))
        return {};
    const auto* data = static_cast<const char*>(getParameterValuePointer(file->ParamID));
    if (data == nullptr)
        return {};
    const int32_t capacity = file->maxValue >= 1.f && file->maxValue < float(kStoredPresetFileRoom)
        ? int32_t(file->maxValue)
        : kStoredPresetFileRoom - 1;
    return std::string(data, strnlen(data, size_t(capacity)));
}

bool KT_View_Interface::splitPresetFileName(
    const std::string& stored, size_t from, std::string& name, std::string& suffix)
{
    const size_t dot = stored.find('.', from);
    name = stored.substr(0, dot);
    suffix.clear();
    if (dot == std::string::npos)
        return false;
    const size_t next = stored.find('.', dot + 1);
    suffix = stored.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
    return true;
}

ParameterInfo* KT_View_Interface::findParameter(const char* module, const char* name)
{
    const KT_ObjectInfoRow* moduleRow = findModuleInfo(module);
    const int32_t n = getNumAllParameters();
    if (moduleRow == nullptr || name == nullptr || n <= 0)
        return nullptr;
    const int32_t id = moduleRow->moduleID;
    int32_t start = 0;
    if (id >= 0 && id < int32_t(mFirstParameterOfModule.size()))
        start = std::max(mFirstParameterOfModule[size_t(id)], 0);
    for (int32_t k = 0; k < n; ++k) {
        ParameterInfo* record = getParameterInfo((start + k) % n, false);
        if (record != nullptr && record->moduleID == id
            && KT_PresetText::matchesShortName(
                record->shortName, sizeof(record->shortName), record->reserved2 != 0, name))
            return record;
    }
    return nullptr;
}

void KT_View_Interface::warnUnconnectedAutomatables()
{
    const int32_t n = getNumAllParameters();
    for (int32_t i = 0; i < n; ++i) {
        const ParameterInfo* record = getParameterInfo(i, false);
        if (record == nullptr || (record->flags & KT_PF_Automatable) == 0
            || isParameterConnected(i))
            continue;
        const KT_ObjectInfoRow* module = getModuleInfo(record->moduleID);
        KT_STD::debugPrint("WARNING: Automatable Parameter w/o UI Control: %s:%s",
            module != nullptr ? module->shortName : "", record->shortName);
    }
}

// ---- modules ----------------------------------------------------------------------------------

KT_ObjectInfoRow* KT_View_Interface::findModuleByName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const std::string base = baseModuleName(name);
    for (KT_ModuleRecord& module : mModules)
        if (std::strncmp(module.displayName, base.c_str(), sizeof(module.displayName)) == 0
            && base.size() < sizeof(module.displayName))
            return &module;
    return nullptr;
}

namespace {

void setActive(KT_ObjectInfoRow* module, bool on)
{
    if (module == nullptr)
        return;
    module->inheritedTag = on ? (module->inheritedTag | KT_View_Interface::kModuleActive)
                              : (module->inheritedTag & ~KT_View_Interface::kModuleActive);
}

} // namespace

void KT_View_Interface::setModuleActive(const char* name, bool on)
{
    setActive(findModuleInfo(name), on);
}

void KT_View_Interface::setModuleActiveByLongName(const char* name, bool on)
{
    setActive(findModuleByName(name), on);
}

bool KT_View_Interface::isModuleActive(const char* name)
{
    const KT_ObjectInfoRow* module = findModuleInfo(name);
    return module != nullptr && (module->inheritedTag & kModuleActive) != 0;
}

// ---- values -----------------------------------------------------------------------------------

void KT_View_Interface::refreshAllParameters()
{
    refreshModuleParameters(-1);
}

void KT_View_Interface::refreshModuleParameters(int32_t module)
{
    const int32_t n = getNumAllParameters();
    for (int32_t i = 0; i < n; ++i) {
        const ParameterInfo* record = getParameterInfo(i, false);
        if (record == nullptr || (module != -1 && record->moduleID != module))
            continue;
        if (record->type == kMeterType || (record->flags & KT_PF_Internal) != 0)
            continue;
        setParameterFromEngine(i, getParameterValuePointer(i), false);
    }
}

void KT_View_Interface::setParameterFromEditor(
    int32_t index, const void* value, const KT_ParameterPort* sender)
{
    const ParameterInfo* record = value != nullptr ? getParameterInfo(index, false) : nullptr;
    if (record == nullptr) {
        pushToPorts(index, value, false, sender); // logs why nothing follows
        return;
    }
    const uint32_t dataBytes = KT_isComplexType(record->type) ? dataBytesOf(*record, value) : 0;
    // The gate: a view without an audio manager (AAX) reaches the engine through its host.
    if (KT_AudioMan* audioMan = getAudioMan()) {
        if (KT_isComplexType(record->type))
            audioMan->parameterAccess().setParameterValueComplex(index, value, int32_t(dataBytes));
        else
            audioMan->setParameterValue(index, *static_cast<const float*>(value), false);
    }
    tellHostFromEditor(index, *record, value, dataBytes);
    pushToPorts(index, value, false, sender);

    // The info line once: the sender's, else the control of the row's first port.
    const KT_ParameterPort* shown = sender;
    if (shown == nullptr) {
        KT_ParameterPort** slots = row(index);
        shown = slots != nullptr ? slots[0] : nullptr;
    }
    if (shown != nullptr && shown->control != nullptr && shown->portNumber != nullptr)
        shown->control->updateInfoLine(*shown->portNumber, value);

    if ((record->flags & kRefreshAllFlag) != 0 && mViewMan != nullptr)
        mViewMan->requestParameterRefresh();
}

uint32_t KT_View_Interface::dataRoomOf(const ParameterInfo& record)
{
    if (!(record.maxValue >= 1.f) || record.maxValue > float(kMaxDataBytes))
        return 0;
    return uint32_t(record.maxValue);
}

uint32_t KT_View_Interface::dataBytesOf(const ParameterInfo& record, const void* data)
{
    const uint32_t room = dataRoomOf(record);
    if (record.type != KT_PARAM_COMPLEX_TEXT || data == nullptr || room == 0)
        return room;
    return std::min(uint32_t(strnlen(static_cast<const char*>(data), room)) + 1, room);
}

void KT_View_Interface::setParameterFromEngine(int32_t index, const void* value, bool published)
{
    pushToPorts(index, value, published, nullptr);
}

void KT_View_Interface::pushToPorts(
    int32_t index, const void* value, bool published, const KT_ParameterPort* skipped)
{
    if (value == nullptr) {
        KT_STD::debugPrint("extern_setParameter with NULL value");
        return;
    }
    if (index < 0) {
        KT_STD::debugPrint("extern_setParameter with paramID %d", index);
        return;
    }
    if (published) {
        if (mPublishedMap.empty())
            return;
        if (index >= mNumAutomatable) {
            KT_STD::debugPrint("extern_setParameter with numAutomatable paramID %d (>=%d)", index,
                mNumAutomatable);
            return;
        }
        index = mPublishedMap[size_t(index)];
    }
    if (index < 0)
        return;
    if (index >= getNumAllParameters()) {
        KT_STD::debugPrint("extern_setParameter with excessive paramID %d", index);
        return;
    }
    const ParameterInfo* record = getParameterInfo(index, false);
    if (record == nullptr) {
        KT_STD::debugPrint("extern_setParameter with inParamInfo NULL %d", index);
        return;
    }
    if (isModulationParameter(record) && mViewMan != nullptr)
        mViewMan->scheduleModulatorActivityUpdate();
    noteShown(index, *record, value);

    if (mViewMan != nullptr) {
        if (index == mLedParameter)
            mViewMan->setLedValue(*static_cast<const float*>(value));
        if (index == mPageParameter
            && (mPagesOnParameter < 0 || getParameterValue(mPagesOnParameter, false) == 1.f)) {
            char name[32];
            KT_STD::sprintv(name, "#page%d", wholeOf(*static_cast<const float*>(value)));
            KT_STD::debugPrint("touch selecting page '%s'", name);
            mViewMan->highlightByName(name);
        }
    }

    KT_ParameterPort** slots = row(index);
    if (slots == nullptr)
        return;
    for (int32_t s = 0; s < kPerRow; ++s) {
        KT_ParameterPort* port = slots[s];
        if (port == nullptr || port == skipped)
            continue;
        if (port->control == nullptr || port->portNumber == nullptr)
            break;
        port->control->setParameterValue(*port->portNumber, value);
    }
}

void KT_View_Interface::getParameterText(int32_t index, const float* value, char* text, size_t size)
{
    if (text == nullptr || size == 0)
        return;
    const ParameterInfo* record = getParameterInfo(index, false);
    float v = 0.f;
    if (value != nullptr) {
        v = *value;
    } else {
        // A complex parameter's pointer is data, not a float.
        const void* current = (record != nullptr && KT_isComplexType(record->type))
            ? nullptr
            : getParameterValuePointer(index);
        if (current == nullptr) {
            KT_STD::sprintv(text, size, "void");
            return;
        }
        v = *static_cast<const float*>(current);
    }
    if (record != nullptr && record->type != kMetaType && record->type != kMeterType)
        KT_STD::sprintv(text, size, "%d", wholeOf(v));
    else
        KT_STD::sprintv(text, size, "%.2f", double(v));
}

// ---- meta parameters, MIDI assignments, locks --------------------------------------------------

int32_t KT_View_Interface::getNumMetaParameters()
{
    mMetaCursor = 0;
    return mNumMetaParameters;
}

const char* KT_View_Interface::getNextMetaParameterName()
{
    const int32_t n = getNumAllParameters();
    for (int32_t k = 0; k < n; ++k) {
        mMetaCursor = (mMetaCursor + 1) % n;
        const ParameterInfo* record = getParameterInfo(mMetaCursor, false);
        if (record != nullptr && record->type == kMetaType)
            return record->longName;
    }
    return "NoMeta";
}

int32_t KT_View_Interface::getMidiAssignTarget(int32_t page, int32_t slot)
{
    char name[32];
    KT_STD::sprintv(name, "MT%d%d", page + 1, slot + 1);
    const ParameterInfo* record = findParameter("PCore", name);
    if (record == nullptr)
        return -1;
    return wholeOf(getParameterValue(record->ParamID, false));
}

void KT_View_Interface::getMidiAssignText(int32_t page, int32_t target, int32_t slot)
{
    if (target >= 1 && target <= 0xFFFE && slot == -1) {
        int32_t lowestFree = -1;
        for (int32_t s = mNumMidiAssignSlots - 1; s >= 0; --s) {
            const int32_t current = getMidiAssignTarget(page, s);
            if (current == target) {
                target = -1; // assigned already: the same choice takes it away again
                lowestFree = s;
                break;
            }
            if (current == -1)
                lowestFree = s;
        }
        slot = lowestFree;
    }

    char name[32];
    const int32_t s = slot + 1;
    KT_STD::sprintv(name, "MT%d%d", page + 1, s);
    ParameterInfo* targetSlot = findParameter("PCore", name);
    if (targetSlot == nullptr)
        return;
    KT_STD::sprintv(name, "ML%d%d", page + 1, s);
    ParameterInfo* lowRange = findParameter("PCore", name);
    KT_STD::sprintv(name, "MR%d%d", page + 1, s);
    ParameterInfo* highRange = findParameter("PCore", name);

    const bool unassign = target < 0 || target == 0xFFFF;
    const float slotValue = unassign ? -1.f : float(target);
    setParameterFromEditor(targetSlot->ParamID, &slotValue);

    const ParameterInfo* targetRecord = unassign ? nullptr : getParameterInfo(target, false);
    std::string text = targetSlot->longName;
    text += targetRecord != nullptr ? std::string(" -> ") + targetRecord->longName : " unassigned";
    postInfoLine(getModuleInfo(targetSlot->moduleID), targetSlot->longName, text.c_str());

    float minimum = -100.f;
    float maximum = 100.f;
    float current = 0.f;
    if (targetRecord != nullptr) {
        minimum = targetRecord->minValue;
        maximum = targetRecord->maxValue;
        current = getParameterValue(target, false);
    }
    const float span = maximum - minimum;
    auto setRange = [this, span](ParameterInfo* record, float value) {
        if (record == nullptr)
            return;
        record->minValue = -span;
        record->maxValue = span;
        record->defaultValue = 0.f;
        setParameterFromEditor(record->ParamID, &value);
    };
    setRange(lowRange, maximum - current);
    setRange(highRange, minimum - current);
}

void KT_View_Interface::postInfoLine(
    const KT_ModuleRecord* module, const char* title, const char* text)
{
    mLastInfoLine = std::string(title) + ": " + text;
    KT_STD::debugPrint("%s", mLastInfoLine.c_str());
}

void KT_View_Interface::lockParameter(ParameterInfo* record, int32_t lock)
{
    if (record == nullptr)
        return;
    const bool locked = (record->flags & KT_PF_Locked) != 0;
    const char* subject = nullptr;
    if (lock == 1 && !locked) {
        record->flags |= KT_PF_Locked;
        subject = "lock Parameter";
    } else if (lock == 0 && locked) {
        record->flags &= ~KT_PF_Locked;
        subject = "unlock Parameter";
    } else {
        return;
    }
    char body[16];
    KT_STD::sprintv(body, "%d", record->ParamID);
    sendInterComMessage("PCore,GC1", subject, body);
}

// ---- modulation sources ------------------------------------------------------------------------

void KT_View_Interface::buildValueTexts(const ParameterInfo* record)
{
    mValueTexts.clear();
    // A broken range must not size the table: no texts for a non-finite or negative maximum,
    // and no more than a selector can sensibly offer.
    if (record == nullptr || !std::isfinite(record->maxValue) || record->maxValue < 0.f)
        return;
    const int32_t count = record->maxValue >= float(kMaxValueTexts - 1)
        ? kMaxValueTexts
        : int32_t(record->maxValue) + 1;
    mValueTexts.resize(size_t(count));
    for (int32_t k = 0; k < count; ++k) {
        const float value = float(k);
        getParameterText(record->ParamID, &value, mValueTexts[size_t(k)].text,
            sizeof(mValueTexts[size_t(k)].text));
    }
}

const KT_ValueText* KT_View_Interface::getValueTexts(int32_t* count) const
{
    if (count != nullptr)
        *count = int32_t(mValueTexts.size());
    return mValueTexts.empty() ? nullptr : mValueTexts.data();
}

void KT_View_Interface::updateModulationUsage(bool force)
{
    if (mNumModules <= 0 || mValueTexts.empty())
        return;
    uint32_t now[2] = { 0, 0 };
    for (int32_t w = 0; w < 2; ++w) {
        if (mUsageParameters[w] < 0)
            continue;
        if (const void* value = getParameterValuePointer(mUsageParameters[w]))
            std::memcpy(&now[w], value, sizeof(now[w])); // a bit pattern carried in a float
    }
    KT_GuiObject* root = mViewMan != nullptr ? mViewMan->getRootControl() : nullptr;
    const int32_t texts = int32_t(mValueTexts.size());
    for (int32_t w = 0; w < 2; ++w) {
        const int32_t bits = std::min(kSourcesPerUsageWord, texts - kSourcesPerUsageWord * w - 1);
        for (int32_t j = 0; j < bits; ++j) {
            const bool on = ((now[w] >> j) & 1u) != 0;
            const bool shown = ((mLastUsage[w] >> j) & 1u) != 0;
            if (on == shown && !force)
                continue;
            char* name = mValueTexts[size_t(kSourcesPerUsageWord * w + j + 1)].text;
            setModuleActiveByLongName(name, on);
            if (root != nullptr)
                root->sendMessage(kObjControl, 31, on ? 1 : 0, name);
        }
    }
    mLastUsage[0] = now[0];
    mLastUsage[1] = now[1];
}

bool KT_View_Interface::isModulationParameter(const ParameterInfo* record) const
{
    if (record == nullptr)
        return false;
    if (record->type == KT_PARAM_DISCRETE && (record->flags & KT_PF_ModSource) != 0)
        return true;
    if ((record->flags & kModulationRelevantFlag) != 0)
        return true;
    return (mUsageParameters[0] >= 0 && record->ParamID == mUsageParameters[0])
        || (mUsageParameters[1] >= 0 && record->ParamID == mUsageParameters[1]);
}

// ---- instance, presets, state
// --------------------------------------------------------------------

void KT_View_Interface::selectPage(int32_t page)
{
    if (mPageParameter < 0)
        return;
    const float value = float(page);
    setParameterFromEditor(mPageParameter, &value);
}

void KT_View_Interface::clearMidiLearnGroup()
{
    if (mViewMan != nullptr)
        mViewMan->clearMidiLearnGroup();
}

void KT_View_Interface::moduleSelected(const char* module)
{
    const KT_ObjectInfoRow* found = module != nullptr ? findModuleByName(module) : nullptr;
    if (found == nullptr) {
        mSelectedModuleName.clear();
        mSelectedModule = -1;
        return;
    }
    mSelectedModuleName = baseModuleName(module);
    KT_STD::debugPrint("module selected: %s as %s", module, mSelectedModuleName.c_str());
    mSelectedModule = found->moduleID;
}

void KT_View_Interface::setIntegerSetting(int32_t setting, int32_t value)
{
    if (setting == kSaveFormat)
        mSaveFormat = value;
}

int32_t KT_View_Interface::getIntegerSetting(int32_t setting) const
{
    return setting == kSaveFormat ? mSaveFormat : 0;
}

// ---- marks from other threads
// --------------------------------------------------------------------

void KT_View_Interface::markParameterChanged(int32_t index)
{
    if (index < 0)
        return;
    const int32_t word = index >> 6;
    if (word >= mMarkWords) {
        mMarkedAll.store(true, std::memory_order_release);
        return;
    }
    mMarks[size_t(word)].fetch_or(uint64_t(1) << (index & 63), std::memory_order_release);
}

void KT_View_Interface::markAllParametersChanged()
{
    mMarkedAll.store(true, std::memory_order_release);
}

void KT_View_Interface::prepareParameterMarks(int32_t count)
{
    const int32_t words = (std::max(count, 0) + 63) / 64;
    if (words <= mMarkWords)
        return;
    auto marks = std::make_unique<std::atomic<uint64_t>[]>(size_t(words));
    for (int32_t w = 0; w < words; ++w)
        marks[size_t(w)].store(
            w < mMarkWords ? mMarks[size_t(w)].load(std::memory_order_acquire) : 0,
            std::memory_order_relaxed);
    mMarks = std::move(marks);
    mMarkWords = words;
}

void KT_View_Interface::releaseConnections()
{
    clearModulePresetLists();
    mConnections.clear();
    mNumConnectionRows = 0;
    // The next editor's controls have been shown nothing.
    mShownKnown.assign(mShownKnown.size(), 0u);
    mViewMan = nullptr;
    attachViewManTarget();
}

void KT_View_Interface::applyParameterMarks()
{
    if (mConnections.empty())
        return; // kept until the rows exist
    if (mMarkedAll.exchange(false, std::memory_order_acq_rel))
        refreshChangedParameters();
    for (int32_t w = 0; w < mMarkWords; ++w) {
        uint64_t bits = mMarks[size_t(w)].exchange(0, std::memory_order_acq_rel);
        while (bits != 0) {
            const int32_t index = w * 64 + __builtin_ctzll(bits);
            bits &= bits - 1;
            if (index >= mNumConnectionRows)
                continue;
            if (const void* value = getParameterValuePointer(index))
                setParameterFromEngine(index, value, false);
        }
    }
}

namespace {

/** Parameters whose value is one float: their controls can be told a value is unchanged. */
bool isSingleValue(const ParameterInfo& record)
{
    return record.type == KT_PARAM_DISCRETE || record.type == KT_PARAM_CONTINUOUS
        || record.type == KT_PARAM_TARGET;
}

/** Data and text parameters: compared by a hash of their bytes (plain complex ones carry
    commands and are always passed on). */
bool isComparedData(const ParameterInfo& record)
{
    return record.type == KT_PARAM_COMPLEX_DATA || record.type == KT_PARAM_COMPLEX_GRID
        || record.type == KT_PARAM_COMPLEX_TEXT;
}

/** Larger data is always passed on: hashing it on every push would cost more than it saves. */
constexpr uint32_t kMaxComparedBytes = 1u << 16;

/** FNV-1a over the bytes. The render stores some data while it plays (the held keys' bits,
 *  atomically): the bytes are read the same way, a piece at a time. */
uint64_t contentHash(const void* data, uint32_t bytes)
{
    uint64_t hash = 14695981039346656037ull;
    const auto* from = static_cast<const unsigned char*>(data);
    unsigned char piece[256];
    for (uint32_t at = 0; at < bytes; at += uint32_t(sizeof piece)) {
        const uint32_t count = std::min(bytes - at, uint32_t(sizeof piece));
        KT_Relaxed::copy(piece, from + at, count);
        for (uint32_t i = 0; i < count; ++i)
            hash = (hash ^ piece[i]) * 1099511628211ull;
    }
    return hash;
}

} // namespace

void KT_View_Interface::noteShown(int32_t index, const ParameterInfo& record, const void* value)
{
    const bool single = isSingleValue(record);
    if (index < 0 || !(single || isComparedData(record)))
        return;
    if (size_t(index) >= mShownKnown.size()) {
        const size_t size = std::max(size_t(index) + 1, size_t(getNumAllParameters()));
        mShownBits.resize(size, 0u);
        mShownHashes.resize(size, 0u);
        mShownKnown.resize(size, 0u);
    }
    if (single) {
        std::memcpy(&mShownBits[size_t(index)], value, sizeof(uint32_t));
        mShownKnown[size_t(index)] = 1;
        return;
    }
    const uint32_t bytes = dataBytesOf(record, value);
    const bool compared = bytes > 0 && bytes <= kMaxComparedBytes;
    mShownHashes[size_t(index)] = compared ? contentHash(value, bytes) : 0u;
    mShownKnown[size_t(index)] = compared ? 1 : 0;
}

bool KT_View_Interface::isShown(int32_t index, const ParameterInfo& record, const void* value) const
{
    if (index < 0 || size_t(index) >= mShownKnown.size() || mShownKnown[size_t(index)] == 0)
        return false;
    if (isSingleValue(record))
        return std::memcmp(&mShownBits[size_t(index)], value, sizeof(uint32_t)) == 0;
    if (!isComparedData(record))
        return false;
    const uint32_t bytes = dataBytesOf(record, value);
    return bytes > 0 && bytes <= kMaxComparedBytes
        && contentHash(value, bytes) == mShownHashes[size_t(index)];
}

void KT_View_Interface::refreshChangedParameters()
{
    const int32_t n = getNumAllParameters();
    std::vector<int32_t>& changed = mChangedScratch;
    changed.clear();
    for (int32_t i = 0; i < n; ++i) {
        const ParameterInfo* record = getParameterInfo(i, false);
        if (record == nullptr || record->type == kMeterType
            || (record->flags & KT_PF_Internal) != 0)
            continue;
        const void* value = getParameterValuePointer(i);
        if (value == nullptr)
            continue;
        if (isShown(i, *record, value))
            continue;
        if ((record->flags & kRefreshAllFlag) != 0) {
            refreshAllParameters();
            return;
        }
        changed.push_back(i);
    }
    for (const int32_t i : changed)
        setParameterFromEngine(i, getParameterValuePointer(i), false);
}

int32_t KT_View_Interface::wholeOf(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483520.f)
        return INT32_MAX;
    if (value <= -2147483648.f)
        return INT32_MIN;
    return int32_t(value);
}
