#include "KT_Editor/Presets/KT_ViewPresetHost.h"

#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Controls/Text/KT_View_MessageBox.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_MessageBoxes.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Files/KT_DirectoryManager.h"
#include "KT_Files/KT_FileObject.h"
#include "KT_Files/Presets/KT_PresetDatabase.h"
#include "KT_Files/Presets/KT_PresetManager.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "ObjectLibrary/KT_PreferencesView.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

/** Largest data parameter read as a text. */
constexpr size_t kMostTextBytes = size_t(1) << 20;

/** A product name the plug-in information holds until the product sets its own. */
bool namesOwnProduct(const KT_PluginInfo& info)
{
    return info.productName[0] != '\0'
        && std::strncmp(info.productName, "KT_Plugin", sizeof(info.productName)) != 0;
}

/** Preference records of their own for each headless host (at most 31 characters). */
std::string makeOwnPreferencesName()
{
    static std::atomic<int32_t> counter { 0 };
    return "ViewPresetHost" + std::to_string(++counter);
}

std::string textOf(const char* text, size_t size)
{
    return std::string(text, strnlen(text, size));
}

} // namespace

KT_ViewPresetHost::KT_ViewPresetHost(KT_View_Interface& view)
    : mView(view)
{
}

KT_ViewPresetHost::~KT_ViewPresetHost()
{
    if (mOwnPreferences != nullptr)
        KT_PreferencesView::destroy(mOwnPreferences);
}

KT_ViewMan* KT_ViewPresetHost::viewMan() const
{
    return mView.getViewMan();
}

const ParameterInfo* KT_ViewPresetHost::record(const char* module, const char* name)
{
    if (module == nullptr || name == nullptr)
        return nullptr;
    return mView.findParameter(module, name);
}

// ---- preferences
// ---------------------------------------------------------------------------------

KT_PreferencesView* KT_ViewPresetHost::getPreferences()
{
    if (KT_ViewMan* editor = viewMan()) {
        KT_ViewInstanceRecord* instance = editor->getInstanceRecord();
        return instance != nullptr ? instance->preferences : nullptr;
    }
    if (mOwnPreferences == nullptr)
        mOwnPreferences = KT_PreferencesView::getInstance(makeOwnPreferencesName().c_str());
    return mOwnPreferences;
}

const KT_PreferencesProduct* KT_ViewPresetHost::getPreferencesProduct()
{
    KT_ViewMan* editor = viewMan();
    if (editor == nullptr || !namesOwnProduct(editor->getPluginInfo()))
        return nullptr;
    const KT_PluginInfo& info = editor->getPluginInfo();
    mPreferencesProduct = KT_PreferencesProduct(info.vendor, info.productName);
    return &mPreferencesProduct;
}

// ---- the instance
// ---------------------------------------------------------------------------------

bool KT_ViewPresetHost::getStateInfo(const std::string& module, std::string& out)
{
    const std::vector<uint8_t> state = mView.getStateInfo(module.c_str());
    if (state.empty())
        return false;
    out.assign(state.begin(), state.end());
    return true;
}

bool KT_ViewPresetHost::setStateInfo(const void* data, size_t size, const std::string& module)
{
    if (data == nullptr || size == 0 || size > size_t(INT32_MAX)) {
        KT_STD::debugPrint("KT_ViewPresetHost::setStateInfo: no state of %zu bytes", size);
        return false;
    }
    const bool whole = module.empty() || module == kDefaultPresetsModuleName;
    mView.setStateInfo(
        static_cast<const char*>(data), int32_t(size), whole ? nullptr : module.c_str());
    // A text the reader refused as damaged left the patch as it was: the list reports why.
    if (KT_AudioMan* audioMan = mView.getAudioMan()) {
        const KT_ParaMan* paraMan = audioMan->getParaManLoader() != nullptr
            ? audioMan->getParaManLoader()
            : audioMan->getParaMan();
        if (paraMan != nullptr && !paraMan->lastReadProblem().empty())
            throw std::runtime_error("the preset is damaged: " + paraMan->lastReadProblem());
    }
    return true;
}

bool KT_ViewPresetHost::findParameter(const char* module, const char* name)
{
    return record(module, name) != nullptr;
}

std::string KT_ViewPresetHost::getParameterText(const char* module, const char* name)
{
    const ParameterInfo* found = record(module, name);
    if (found == nullptr)
        return {};
    if (KT_isComplexType(found->type)) {
        const auto* data = static_cast<const char*>(mView.getParameterValuePointer(found->ParamID));
        if (data == nullptr)
            return {};
        const size_t room = found->maxValue >= 1.f && found->maxValue <= float(kMostTextBytes)
            ? size_t(found->maxValue)
            : 0;
        return textOf(data, room);
    }
    char text[KT_View_Interface::kParameterTextSize] {};
    mView.getParameterText(found->ParamID, nullptr, text, sizeof(text));
    return textOf(text, sizeof(text));
}

bool KT_ViewPresetHost::setParameterFromText(const char* module, const char* name, const char* text)
{
    const ParameterInfo* found = record(module, name);
    if (found == nullptr)
        return false;
    if (KT_isComplexType(found->type)) {
        mView.setParameterFromText(found, text);
        return true;
    }
    // A number parameter takes the number its text holds, and nothing else.
    const char* start = text != nullptr ? text : "";
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(start, &end);
    if (end == start || *end != '\0' || errno != 0 || !std::isfinite(value)) {
        KT_STD::debugPrint("KT_ViewPresetHost: '%s' is no number for %s:%s", start, module, name);
        return false;
    }
    mView.setParameterFromEditor(found->ParamID, &value);
    return true;
}

bool KT_ViewPresetHost::setParameterValue(int32_t index, const void* value)
{
    if (value == nullptr || mView.getParameterInfo(index, false) == nullptr)
        return false;
    mView.setParameterFromEditor(index, value);
    return true;
}

std::optional<float> KT_ViewPresetHost::getParameterNumber(const char* module, const char* name)
{
    const ParameterInfo* found = record(module, name);
    if (found == nullptr || KT_isComplexType(found->type))
        return std::nullopt;
    return mView.getParameterValue(found->ParamID, false);
}

void KT_ViewPresetHost::refreshModuleParameters(const std::string& module)
{
    const KT_ObjectInfoRow* found = mView.findModuleInfo(module.c_str());
    if (found == nullptr)
        found = mView.findModuleByName(module.c_str());
    if (found != nullptr)
        mView.refreshModuleParameters(found->moduleID);
}

int32_t KT_ViewPresetHost::getPluginMagic()
{
    const std::string product = getProductName();
    const KT_PluginDefinition* definition = findPluginDefinitionByName(product.c_str());
    if (definition == nullptr) {
        KT_STD::debugPrint("KT_ViewPresetHost: no plug-in definition of '%s'", product.c_str());
        return 0;
    }
    return int32_t(definition->pluginID);
}

void KT_ViewPresetHost::sendInterComMessage(
    const char* addressees, const char* subject, const char* body)
{
    mView.sendInterComMessage(addressees, subject, body);
}

int32_t KT_ViewPresetHost::getIntegerSetting(int32_t setting)
{
    return mView.getIntegerSetting(setting);
}

std::string KT_ViewPresetHost::getPresetSuffix()
{
    // The format ids of the preset library: 1 ".vzp" ... 5 ".vstpreset".
    const int32_t format = mView.getIntegerSetting(KT_View_Interface::kSaveFormat);
    return format >= 1 && format <= 5 ? getPresetFormatSuffix(format) : std::string(".vzp");
}

KT_PluginInfo KT_ViewPresetHost::getPluginInfoCopy()
{
    KT_PluginInfo info;
    mView.getPluginInfoCopy(info);
    if (!namesOwnProduct(info)) {
        if (KT_ViewMan* editor = viewMan())
            info = editor->getPluginInfo();
    }
    return info;
}

std::string KT_ViewPresetHost::getNativePresetSuffix()
{
    const char* suffix = mView.getPresetSuffix();
    return suffix != nullptr ? std::string(suffix) : std::string();
}

std::vector<uint8_t> KT_ViewPresetHost::getNativePresetImage()
{
    return mView.getFxpProgram();
}

std::vector<uint8_t> KT_ViewPresetHost::exportPatchXML()
{
    return mView.exportPatchXML();
}

void KT_ViewPresetHost::nativePresetChanged(const std::string& name)
{
    mView.nativePresetChanged(name.c_str());
}

void KT_ViewPresetHost::setInstanceFlag(bool on)
{
    mView.setInstanceFlag(on);
}

void KT_ViewPresetHost::addControllerPages(ControllerAssignmetChunk& chunk)
{
    mView.addControllerPages(chunk);
}

// ---- the editor
// ------------------------------------------------------------------------------------

std::filesystem::path KT_ViewPresetHost::getDataFolder()
{
    const std::string product = getProductName();
    KT_Directory folder;
    int error = 0;
    KT_DirectoryManager::getFolder(error, folder, KT_DirectoryManager::kFolderData, 2,
        KT_DirectoryManager::kMakerName, product.c_str(), nullptr);
    if (error != 0) {
        KT_STD::debugPrint(
            "KT_ViewPresetHost: no data folder for '%s' (%d)", product.c_str(), error);
        return {};
    }
    return std::filesystem::path(folder.getPathRef().toUtf8());
}

std::string KT_ViewPresetHost::getProductName()
{
    const KT_PluginInfo info = getPluginInfoCopy();
    return textOf(info.productName, sizeof(info.productName));
}

bool KT_ViewPresetHost::hasRootControl()
{
    KT_ViewMan* editor = viewMan();
    return editor != nullptr && editor->getRootControl() != nullptr;
}

void KT_ViewPresetHost::postViewMessage(int32_t number, int32_t argument, const char* pointerText)
{
    KT_ViewMan* editor = viewMan();
    KT_ViewControl* root = editor != nullptr ? editor->getRootControl() : nullptr;
    if (root == nullptr)
        return;
    // The receivers read the text; none writes to it.
    root->sendMessage(
        0, number, argument, const_cast<char*>(pointerText != nullptr ? pointerText : ""));
}

void KT_ViewPresetHost::showMessage(const std::string& title, const std::string& text)
{
    mLastMessageTitle = title;
    mLastMessageText = text;
    if (KT_ViewMan* editor = viewMan())
        editor->messageBoxes().showBox(title.c_str(), text.c_str());
    else
        KT_STD::debugPrint("%s: %s", title.c_str(), text.c_str());
}

int32_t KT_ViewPresetHost::askPresetExists(const std::string& fileName)
{
    if (mChosenAnswer && mChosenAnswer->first == fileName) {
        const int32_t answer = mChosenAnswer->second;
        mChosenAnswer.reset();
        return answer;
    }
    KT_ViewMan* editor = viewMan();
    if (editor == nullptr || !mRunningSave) {
        KT_STD::debugPrint("KT_ViewPresetHost: '%s' exists; not replaced", fileName.c_str());
        return 0;
    }
    // The box does not block: this save stops here, and the answer runs it again.
    const auto [module, name] = *mRunningSave;
    editor->messageBoxes().showModal(
        std::make_unique<KT_View_QuestionBox>(editor, kPresetExistsTitle,
            "A preset with that filename already exists!\n\nWhat do you want me to do?",
            "Backup + Save", "Overwrite", "Cancel",
            [this, module = module, name = name, fileName](int32_t answer) {
                if (answer != 1 && answer != 2) {
                    KT_STD::debugPrint("saving '%s' cancelled", fileName.c_str());
                    return;
                }
                mChosenAnswer = std::make_pair(fileName, answer);
                savePreset(module, name);
            }));
    return 0;
}

bool KT_ViewPresetHost::savePreset(const std::string& module, const std::string& name)
{
    PresetSaver saver = mSaverLookup ? mSaverLookup(module) : PresetSaver();
    if (!saver) {
        KT_STD::debugPrint("KT_ViewPresetHost: no saver for '%s'", module.c_str());
        mChosenAnswer.reset();
        showMessage("Saving preset failed",
            "Presets of '" + module + "' cannot be saved by this version of " + getProductName()
                + ".");
        return false;
    }
    const auto outer = mRunningSave;
    mRunningSave = std::make_pair(module, name);
    const bool saved = saver(name, false, false);
    mRunningSave = outer;
    // An answer that no question took belongs to no later save.
    mChosenAnswer.reset();
    return saved;
}

void KT_ViewPresetHost::pushUndoState(const char* name)
{
    KT_STD::debugPrint("KT_ViewPresetHost: undo entry '%s' not kept (no undo history)",
        name != nullptr ? name : "");
}

void KT_ViewPresetHost::discardUndoState(const char* name)
{
    KT_STD::debugPrint("KT_ViewPresetHost: no undo entry '%s' to discard (no undo history)",
        name != nullptr ? name : "");
}

// ---- the timer
// -----------------------------------------------------------------------------------

void KT_ViewPresetHost::addTimerClient(KT_Presets::Database* database)
{
    if (database == nullptr)
        return;
    for (auto& [known, count] : mTimerClients)
        if (known == database) {
            ++count;
            return;
        }
    mTimerClients.emplace_back(database, 1);
}

void KT_ViewPresetHost::removeTimerClient(KT_Presets::Database* database)
{
    const auto it = std::find_if(mTimerClients.begin(), mTimerClients.end(),
        [database](const auto& client) { return client.first == database; });
    if (it == mTimerClients.end())
        return;
    if (--it->second <= 0)
        mTimerClients.erase(it);
}

std::vector<KT_Presets::Database*> KT_ViewPresetHost::getTimerClients() const
{
    std::vector<KT_Presets::Database*> databases;
    for (const auto& client : mTimerClients)
        databases.push_back(client.first);
    return databases;
}

bool KT_ViewPresetHost::tick(std::chrono::steady_clock::time_point now)
{
    if (mLastDatabasePoll && now - *mLastDatabasePoll < kDatabaseRetryInterval)
        return false;
    mLastDatabasePoll = now;
    // A poll tells the lists, which may register or leave (the databases themselves stay with
    // the preset manager): the registrations are read afresh at each step, and nothing is
    // allocated on the way.
    for (size_t i = 0; i < mTimerClients.size(); ++i) {
        try {
            mTimerClients[i].first->poll();
        } catch (const std::exception& e) {
            KT_STD::debugPrint("preset database poll failed: %s", e.what());
        } catch (const char* message) {
            KT_STD::debugPrint("preset database poll failed: %s", message);
        }
    }
    for (size_t i = 0; i < mView.getModulePresetLists().size(); ++i) {
        ModulePresetList& list = *mView.getModulePresetLists()[i];
        try {
            // A list that could not open its database tries again; one that has it looks
            // whether another program (a host of the other format, say) changed it meanwhile.
            if (!list.retryDatabaseOpen())
                list.pollDatabase();
        } catch (const std::exception& e) {
            KT_STD::debugPrint(
                "preset database of '%s' not reopened: %s", list.getName().c_str(), e.what());
        } catch (const char* message) {
            KT_STD::debugPrint(
                "preset database of '%s' not reopened: %s", list.getName().c_str(), message);
        }
    }
    return true;
}
