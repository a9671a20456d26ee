#include "KT_Editor/Interface/KT_Base_View_Interface.h"

#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_StateExchange.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

void putBigEndian(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value >> 24);
    at[1] = uint8_t(value >> 16);
    at[2] = uint8_t(value >> 8);
    at[3] = uint8_t(value);
}

/** Program name field of the program image: 27 characters and a terminator. */
constexpr size_t kProgramNameBytes = 28;
constexpr size_t kFxpHeaderBytes = 60;

/** What a host is shown in place of a name's cut-off tail. */
constexpr const char* kCutMark = "...";

/**
 * Whether a program name is the preset's name: the same, or as a host is shown a long one, its
 * head followed by "...".
 */
bool namesPreset(const std::string& programName, const std::string& presetName)
{
    if (programName == presetName)
        return true;
    const size_t mark = std::strlen(kCutMark);
    if (programName.size() <= mark || programName.size() - mark >= presetName.size()
        || programName.compare(programName.size() - mark, mark, kCutMark) != 0)
        return false;
    return presetName.compare(
               0, programName.size() - mark, programName, 0, programName.size() - mark)
        == 0;
}

} // namespace

KT_Base_View_Interface::KT_Base_View_Interface(int32_t markCapacity)
    : KT_View_Interface(markCapacity)
{
    KT_STD::debugPrint("KT_Base_View_Interface::KT_Base_View_Interface()");
    mPresetSuffix = "fxp";
}

KT_Base_View_Interface::~KT_Base_View_Interface()
{
    KT_STD::debugPrint("KT_Base_View_Interface::~KT_Base_View_Interface()");
    mLiveTag = 0;
}

void KT_Base_View_Interface::initializeConnections(KT_ViewMan* viewMan)
{
    mModules.clear();
    mRecords.clear();
    mPublishedMap.clear();
    mNumAutomatable = 0;
    int32_t selector = -1;
    if (KT_AudioMan* audioMan = getAudioMan()) {
        const int32_t numModules = std::max(audioMan->getNumModules(), 0);
        for (int32_t m = 0; m < numModules; ++m) {
            if (const KT_ObjectInfoRow* row = audioMan->getModuleInfo(m)) {
                mModules.push_back(*row);
                // The copy's flags word is the view's own: every module starts active.
                mModules.back().inheritedTag = kModuleActive;
            }
        }
        const int32_t numRecords = std::max(audioMan->getNumParameters(false), 0);
        mRecords.reserve(size_t(numRecords));
        for (int32_t i = 0; i < numRecords; ++i) {
            const ParameterInfo* record = audioMan->getParameterInfo(i, false);
            mRecords.push_back(record != nullptr ? *record : ParameterInfo());
            ParameterInfo& copy = mRecords.back();
            copy.ParamID = i; // the view addresses a record by its place in the full table
            if ((copy.flags & KT_PF_Automatable) != 0)
                ++mNumAutomatable;
            if (copy.type == KT_PARAM_DISCRETE && (copy.flags & KT_PF_ModSource) != 0)
                selector = i;
        }
    }
    mNumModules = int32_t(mModules.size());

    KT_View_Interface::initializeConnections(viewMan);

    if (mNumAutomatable > 0) {
        mPublishedMap.assign(size_t(mNumAutomatable), -1);
        for (int32_t i = 0; i < int32_t(mRecords.size()); ++i) {
            const ParameterInfo& record = mRecords[size_t(i)];
            if (KT_isComplexType(record.type) || (record.flags & KT_PF_Automatable) == 0)
                continue;
            if (record.hostIndex >= 0 && record.hostIndex < mNumAutomatable)
                mPublishedMap[size_t(record.hostIndex)] = i;
            else
                KT_STD::debugPrint("published index %d of %s outside %d", record.hostIndex,
                    record.shortName, mNumAutomatable);
        }
    }
    if (selector >= 0)
        buildValueTexts(&mRecords[size_t(selector)]);
    if (mViewMan != nullptr)
        mViewMan->refreshPresetNameDisplay();
}

ParameterInfo* KT_Base_View_Interface::getParameterInfo(int32_t index, bool published)
{
    if (mRecords.empty())
        return nullptr;
    if (published) {
        if (mPublishedMap.empty() || index < 0 || index >= int32_t(mPublishedMap.size()))
            return nullptr;
        index = mPublishedMap[size_t(index)];
    }
    if (index < 0 || index >= int32_t(mRecords.size()))
        return nullptr;
    return &mRecords[size_t(index)];
}

int32_t KT_Base_View_Interface::getNumParameters(bool published)
{
    return published ? mNumAutomatable : int32_t(mRecords.size());
}

const void* KT_Base_View_Interface::getParameterValuePointer(int32_t index)
{
    KT_AudioMan* audioMan = getAudioMan();
    const ParameterInfo* record = getParameterInfo(index, false);
    if (record != nullptr && KT_isComplexType(record->type))
        return audioMan != nullptr ? audioMan->getParameterDataPointer(index) : nullptr;
    mValue = index >= 0 && audioMan != nullptr ? audioMan->getParameterValue(index, false) : 0.f;
    return &mValue;
}

void KT_Base_View_Interface::getParameterText(
    int32_t index, const float* value, char* text, size_t size)
{
    const ParameterInfo* record = getParameterInfo(index, false);
    if (record == nullptr || record->type != KT_PARAM_DISCRETE) {
        KT_View_Interface::getParameterText(index, value, text, size);
        return;
    }
    if (text == nullptr || size == 0)
        return;
    const void* current = value != nullptr ? value : getParameterValuePointer(index);
    if (current == nullptr) {
        KT_STD::sprintv(text, size, "void");
        return;
    }
    const int32_t whole = wholeOf(*static_cast<const float*>(current));
    KT_ValueText* list = nullptr;
    KT_AudioMan* audioMan = getAudioMan();
    const int32_t count = audioMan != nullptr ? audioMan->getValueList(index, &list, false) : 0;
    // The value comes from outside the list's reach (host, preset, a stale range): read the
    // list only inside its count.
    const int64_t position = int64_t(whole) - int64_t(wholeOf(record->minValue));
    if (list != nullptr && position >= 0 && position < count) {
        const KT_ValueText& entry = list[position];
        const size_t length = std::min(strnlen(entry.text, sizeof(entry.text)), size - 1);
        std::memcpy(text, entry.text, length);
        text[length] = '\0';
        return;
    }
    KT_STD::sprintv(text, size, "%d", whole);
}

void KT_Base_View_Interface::getPluginInfoCopy(KT_PluginInfo& info)
{
    KT_AudioMan* audioMan = getAudioMan();
    if (const KT_PluginInfo* source = audioMan != nullptr ? audioMan->getPluginInfo() : nullptr)
        info = *source;
}

void KT_Base_View_Interface::nativePresetChanged(const char* name)
{
    KT_STD::debugPrint(
        "KT_Base_View_Interface::nativePresetChanged( %s )", name != nullptr ? name : "");
    if (mViewMan != nullptr) {
        // A preset changes values: the controls whose values changed are drawn again.
        mViewMan->requestChangedParameterRefresh();
        mViewMan->refreshPresetNameDisplay();
    }
}

std::string KT_Base_View_Interface::currentPresetName()
{
    return presetsListName();
}

void KT_Base_View_Interface::externSetPresetName(const char* name)
{
    const std::string programName = name != nullptr ? name : "";
    // The state names its preset file too ("PFile", with its extension): when the program name
    // is that preset's (or that file's, as a VST3 state's name line has it), the list shows the
    // file itself, under its whole name.
    std::string presetName = programName;
    std::string suffix = ".fxp";
    const std::string stored = getStoredPresetFile();
    std::string stripped = stored;
    KT_StateExchange::stripPresetExtension(stripped.data());
    stripped.resize(std::strlen(stripped.c_str()));
    if (stripped.size() < stored.size() && !stripped.empty()
        && (namesPreset(programName, stripped) || programName == stored)) {
        presetName = stripped;
        suffix = stored.substr(stripped.size());
    }
    if (ModulePresetList* list = findModulePresetList(kDefaultPresetsModuleName))
        list->setCurrentPreset(presetName, suffix);
    if (mViewMan != nullptr)
        mViewMan->refreshPresetNameDisplay();
    KT_STD::debugPrint("externSetPresetName");
}

void KT_Base_View_Interface::presentPresetChanged()
{
    KT_STD::debugPrint("KT_Base_View_Interface::presentPresetChanged()");
    ModulePresetList* list = findModulePresetList(kDefaultPresetsModuleName);
    if (mIgnorePresetNotification) {
        mIgnorePresetNotification = false;
        KT_STD::debugPrint("ignorePresetNotification true");
    } else {
        const std::string current = list != nullptr ? list->getCurrentPresetName() : std::string();
        if (list != nullptr)
            list->setCurrentPreset(current == "..." ? "initialize" : current, mPresetSuffix);
        bringInStepWithStoredName(list);
    }
    KT_View_Interface::presentPresetChanged();
    if (mViewMan != nullptr) {
        mViewMan->requestChangedParameterRefresh();
        mViewMan->refreshPresetNameDisplay();
    }
}

void KT_Base_View_Interface::bringInStepWithStoredName(ModulePresetList* list)
{
    std::string stored = getStoredPresetFile();
    if (stored.empty())
        return;
    if (stored == "...")
        stored = "initialize";
    KT_STD::debugPrint("presentPresetChanged saved in state is %s", stored.c_str());
    if (list == nullptr || stored.size() <= 4)
        return;
    // "<name>.<extension>[.<more>]": the name ends at the first dot, the extension at the next.
    std::string name;
    std::string extension;
    if (!splitPresetFileName(stored, 0, name, extension))
        return;
    if (name == list->getCurrentPresetName())
        list->setCurrentPreset(name, extension);
}

std::vector<uint8_t> KT_Base_View_Interface::getFxpProgram()
{
    KT_AudioMan* audioMan = getAudioMan();
    if (audioMan == nullptr)
        return {};
    int32_t size = 0;
    const char* state = audioMan->getStateInfo(&size, true, nullptr);
    if (state == nullptr || size <= 0)
        return {};
    std::vector<uint8_t> image(size_t(size) + kFxpHeaderBytes, 0);
    std::memcpy(image.data() + kFxpHeaderBytes, state, size_t(size));
    std::memcpy(image.data(), "CcnK", 4);
    putBigEndian(image.data() + 4, uint32_t(size) + 52);
    std::memcpy(image.data() + 8, "FPCh", 4);
    putBigEndian(image.data() + 12, 1);
    putBigEndian(image.data() + 16, uint32_t(audioMan->getPluginID()));
    putBigEndian(image.data() + 20, 1);
    putBigEndian(image.data() + 24, uint32_t(getNumParameters(true)));
    std::string name = currentPresetName();
    if (name.empty())
        name = "init";
    name.resize(std::min(name.size(), kProgramNameBytes - 1));
    std::memcpy(image.data() + 28, name.data(), name.size());
    putBigEndian(image.data() + 56, uint32_t(size));
    return image;
}
