#include "tests/support/HeadlessPresetHost.h"

#include "KT_Files/Presets/KT_PresetDatabase.h"
#include "ObjectLibrary/KT_PreferencesView.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace {

/** Names the preferences of each host apart (at most 31 characters, the records' limit). */
std::string makePreferencesName()
{
    static std::atomic<int32_t> counter { 0 };
    return "ZarnPresetTest" + std::to_string(++counter);
}

void copyText(char* field, size_t size, const char* text)
{
    std::memset(field, 0, size);
    std::strncpy(field, text, size - 1);
}

} // namespace

HeadlessPresetHost::HeadlessPresetHost(std::filesystem::path dataFolder)
    : mPreferencesName(makePreferencesName())
    , mPreferencesProduct("k-vz", mPreferencesName.c_str())
    , mDataFolder(std::move(dataFolder))
{
    mPreferences = KT_PreferencesView::getInstance(mPreferencesName.c_str());
    if (mPreferences == nullptr)
        throw std::runtime_error("HeadlessPresetHost: no preferences instance left");
    copyText(mPluginInfo.makerName, sizeof mPluginInfo.makerName, "k-vz");
    copyText(mPluginInfo.productName, sizeof mPluginInfo.productName, "Zarn");
    copyText(mPluginInfo.subProductName, sizeof mPluginInfo.subProductName, "Zarn");
    for (const char* name : { "PFile", "PFold", "DFold" })
        mParameters[parameterKey("PCore", name)] = "";
}

HeadlessPresetHost::~HeadlessPresetHost()
{
    KT_PreferencesView::destroy(mPreferences);
}

const KT_PreferencesProduct* HeadlessPresetHost::getPreferencesProduct()
{
    return mSavesPreferences ? &mPreferencesProduct : nullptr;
}

std::string HeadlessPresetHost::parameterKey(const std::string& module, const std::string& name)
{
    return module + "/" + name;
}

bool HeadlessPresetHost::getStateInfo(const std::string& module, std::string& out)
{
    const auto it = mModuleStates.find(module);
    if (it == mModuleStates.end())
        return false;
    out = it->second;
    return true;
}

bool HeadlessPresetHost::setStateInfo(const void* data, size_t size, const std::string& module)
{
    std::string state(static_cast<const char*>(data), size);
    mStateCalls.emplace_back(module, state);
    if (!mAcceptsStates)
        return false;
    mAppliedStates.emplace_back(module, state);
    mModuleStates[module] = std::move(state);
    return true;
}

bool HeadlessPresetHost::findParameter(const char* module, const char* name)
{
    return mParameters.count(parameterKey(module, name)) != 0;
}

std::string HeadlessPresetHost::getParameterText(const char* module, const char* name)
{
    const auto it = mParameters.find(parameterKey(module, name));
    return it != mParameters.end() ? it->second : std::string();
}

bool HeadlessPresetHost::setParameterFromText(
    const char* module, const char* name, const char* text)
{
    const auto it = mParameters.find(parameterKey(module, name));
    if (it == mParameters.end())
        return false;
    it->second = text != nullptr ? text : "";
    mParameterWrites.emplace_back(it->first, it->second);
    return true;
}

bool HeadlessPresetHost::setParameterValue(int32_t index, const void* value)
{
    const auto it = mValueParameters.find(index);
    if (it == mValueParameters.end() || value == nullptr)
        return false;
    mValueWrites.emplace_back(index, std::string(static_cast<const char*>(value), it->second));
    return true;
}

std::optional<float> HeadlessPresetHost::getParameterNumber(const char* module, const char* name)
{
    const auto it = mNumbers.find(parameterKey(module, name));
    if (it == mNumbers.end())
        return std::nullopt;
    return it->second;
}

void HeadlessPresetHost::refreshModuleParameters(const std::string& module)
{
    mRefreshedModules.push_back(module);
}

void HeadlessPresetHost::sendInterComMessage(
    const char* addressees, const char* subject, const char* body)
{
    mInterComMessages.push_back({ addressees != nullptr ? addressees : "",
        subject != nullptr ? subject : "", body != nullptr ? body : "" });
}

int32_t HeadlessPresetHost::getIntegerSetting(int32_t setting)
{
    const auto it = mIntegerSettings.find(setting);
    return it != mIntegerSettings.end() ? it->second : 0;
}

void HeadlessPresetHost::postViewMessage(int32_t number, int32_t argument, const char* pointerText)
{
    mViewMessages.push_back({ number, argument, pointerText != nullptr ? pointerText : "" });
}

void HeadlessPresetHost::showMessage(const std::string& title, const std::string& text)
{
    mMessageBoxes.push_back({ title, text });
}

int32_t HeadlessPresetHost::askPresetExists(const std::string& fileName)
{
    mPresetExistsQuestions.push_back(fileName);
    if (mPresetExistsAnswers.empty())
        return 0;
    const int32_t answer = mPresetExistsAnswers.front();
    mPresetExistsAnswers.pop_front();
    return answer;
}

void HeadlessPresetHost::pushUndoState(const char* name)
{
    mUndoNames.emplace_back(name != nullptr ? name : "");
}

void HeadlessPresetHost::discardUndoState(const char* name)
{
    const std::string wanted = name != nullptr ? name : "";
    mDiscardedUndoNames.push_back(wanted);
    const auto it = std::find(mUndoNames.rbegin(), mUndoNames.rend(), wanted);
    if (it != mUndoNames.rend())
        mUndoNames.erase(std::next(it).base());
}

void HeadlessPresetHost::addTimerClient(KT_Presets::Database* database)
{
    if (database == nullptr)
        return;
    // Each list of the editor registers its database: it stays on the timer until the last
    // of them leaves.
    if (std::find(mTimerClients.begin(), mTimerClients.end(), database) == mTimerClients.end())
        mTimerClients.push_back(database);
    ++mTimerRegistrations[database];
}

void HeadlessPresetHost::removeTimerClient(KT_Presets::Database* database)
{
    const auto it = mTimerRegistrations.find(database);
    if (it == mTimerRegistrations.end())
        return;
    if (--it->second > 0)
        return;
    mTimerRegistrations.erase(it);
    mTimerClients.erase(
        std::remove(mTimerClients.begin(), mTimerClients.end(), database), mTimerClients.end());
}

void HeadlessPresetHost::tick()
{
    // A client may leave the timer while it is polled.
    const std::vector<KT_Presets::Database*> clients = mTimerClients;
    for (KT_Presets::Database* database : clients)
        if (std::find(mTimerClients.begin(), mTimerClients.end(), database) != mTimerClients.end())
            database->poll();
}

void HeadlessPresetHost::setParameter(
    const std::string& module, const std::string& name, std::string text)
{
    mParameters[parameterKey(module, name)] = std::move(text);
}

void HeadlessPresetHost::removeParameter(const std::string& module, const std::string& name)
{
    mParameters.erase(parameterKey(module, name));
}

std::optional<std::string> HeadlessPresetHost::parameter(
    const std::string& module, const std::string& name) const
{
    const auto it = mParameters.find(parameterKey(module, name));
    if (it == mParameters.end())
        return std::nullopt;
    return it->second;
}

void HeadlessPresetHost::setModuleState(const std::string& module, std::string state)
{
    mModuleStates[module] = std::move(state);
}

std::vector<int32_t> HeadlessPresetHost::getViewMessageNumbers() const
{
    std::vector<int32_t> numbers;
    numbers.reserve(mViewMessages.size());
    for (const ViewMessage& message : mViewMessages)
        numbers.push_back(message.number);
    return numbers;
}

size_t HeadlessPresetHost::countViewMessages(int32_t number) const
{
    return size_t(std::count_if(mViewMessages.begin(), mViewMessages.end(),
        [number](const ViewMessage& message) { return message.number == number; }));
}

void HeadlessPresetHost::clearRecords()
{
    mViewMessages.clear();
    mMessageBoxes.clear();
    mUndoNames.clear();
    mInterComMessages.clear();
    mParameterWrites.clear();
    mAppliedStates.clear();
    mPresetExistsQuestions.clear();
    mValueWrites.clear();
    mRefreshedModules.clear();
    mStateCalls.clear();
    mDiscardedUndoNames.clear();
}
