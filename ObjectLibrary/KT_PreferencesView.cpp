#include "ObjectLibrary/KT_PreferencesView.h"

#include "KT_Files/KT_VirtualFile.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Guards the instance table, the counter and the author text.
std::mutex& tableMutex()
{
    static std::mutex mutex;
    return mutex;
}

KT_PreferencesView* gInstances[KT_PreferencesView::kMaxInstances] {};
int32_t gInstanceCount = 0;
char gAuthor[KT_PreferencesView::kAuthorBytes] {};

/** Room for one DEFAULT line (three 31-character texts, an id and the fixed text). */
constexpr unsigned kDefaultLineBytes = 512;

} // namespace

// ---- the process-wide table ----------------------------------------------------------------

KT_PreferencesView* KT_PreferencesView::getInstance(const char* productName)
{
    if (productName == nullptr)
        productName = "";
    std::lock_guard<std::mutex> lock(tableMutex());
    for (KT_PreferencesView* instance : gInstances) {
        if (instance != nullptr
            && std::strncmp(instance->mProductName, productName, sizeof instance->mProductName - 1)
                == 0) {
            KT_STD::debugPrint("found existing KT_PreferencesView");
            return instance;
        }
    }
    for (int32_t slot = 0; slot < kMaxInstances; ++slot) {
        if (gInstances[slot] == nullptr) {
            gInstances[slot] = new KT_PreferencesView(productName);
            ++gInstanceCount;
            KT_STD::debugPrint("new instance of KT_PreferencesView created for %s # %d, %d",
                gInstances[slot]->mProductName, gInstanceCount, slot);
            std::memset(gAuthor, 0, sizeof gAuthor);
            return gInstances[slot];
        }
    }
    KT_STD::debugPrint(
        "ERROR more than %d %s KT_PreferencesView instances!", kMaxInstances, productName);
    return nullptr;
}

void KT_PreferencesView::destroy(KT_PreferencesView* instance)
{
    if (instance == nullptr)
        return;
    std::lock_guard<std::mutex> lock(tableMutex());
    for (KT_PreferencesView*& slot : gInstances) {
        if (slot == instance) {
            KT_STD::debugPrint("KT_PreferencesView::destroy instance destroyed");
            if (instance->getHost() != nullptr)
                instance->setHost(nullptr);
            delete instance;
            slot = nullptr;
            return;
        }
    }
}

int32_t KT_PreferencesView::getInstanceCount()
{
    std::lock_guard<std::mutex> lock(tableMutex());
    return gInstanceCount;
}

void KT_PreferencesView::setAuthor(const char* text)
{
    std::lock_guard<std::mutex> lock(tableMutex());
    std::memset(gAuthor, 0, sizeof gAuthor);
    if (text != nullptr)
        std::strncpy(gAuthor, text, sizeof gAuthor - 1);
}

std::string KT_PreferencesView::getAuthor()
{
    std::lock_guard<std::mutex> lock(tableMutex());
    return gAuthor;
}

// ---- one instance --------------------------------------------------------------------------

KT_PreferencesView::KT_PreferencesView(const char* productName)
{
    KT_copyPreferenceText(mProductName, productName);
}

// Runs inside `destroy`, which holds the table's lock.
KT_PreferencesView::~KT_PreferencesView()
{
    --gInstanceCount;
    KT_STD::debugPrint(
        "KT_PreferencesView::~KT_PreferencesView(), instanceCount after destruction: %d",
        gInstanceCount);
    deleteList(mPreferences);
    deleteList(mSkinDefaults);
    mPreferences = nullptr;
    mSkinDefaults = nullptr;
    KT_STD::debugPrint("KT_PreferencesView::~KT_PreferencesView(), all preference entries in this "
                       "instance deleted");
}

void KT_PreferencesView::deleteList(KT_PreferenceEntry* first)
{
    while (first != nullptr) {
        KT_PreferenceEntry* next = first->next;
        delete first;
        first = next;
    }
}

int32_t KT_PreferencesView::countList(const KT_PreferenceEntry* first)
{
    int32_t count = 0;
    for (; first != nullptr; first = first->next)
        ++count;
    return count;
}

KT_PreferenceEntry* KT_PreferencesView::getSetupPreferences(
    const char* section, const char* key, int32_t id)
{
    if (mPreferences == nullptr)
        KT_STD::debugPrint("KT_PreferencesView::getSetupPreferences: NO PREFS LOADED");
    if (section == nullptr || key == nullptr)
        return nullptr;
    for (KT_PreferenceEntry* list : { mPreferences, mSkinDefaults })
        for (KT_PreferenceEntry* r = list; r != nullptr; r = r->next)
            if (r->matches(section, key, id))
                return r;
    return nullptr;
}

const char* KT_PreferencesView::getPreferenceValue(const char* section, const char* key, int32_t id)
{
    const KT_PreferenceEntry* r = getSetupPreferences(section, key, id);
    return r != nullptr ? r->value : nullptr;
}

int32_t KT_PreferencesView::countPreferences() const
{
    return countList(mPreferences);
}

KT_PreferenceEntry* KT_PreferencesView::getPreferenceAt(int32_t index)
{
    KT_PreferenceEntry* r = mPreferences;
    for (int32_t i = 0; r != nullptr && i < index; ++i)
        r = r->next;
    return index >= 0 ? r : nullptr;
}

void KT_PreferencesView::setPreferenceValue(const char* section, const char* key, const char* value,
    int32_t id, int32_t kind, const KT_PreferencesProduct* pluginInfo, bool save, bool notify)
{
    const bool mayWrite = save && pluginInfo != nullptr && !KT_Preferences::isLoading();
    if (KT_PreferenceEntry* r = getSetupPreferences(section, key, id)) {
        r->setValue(value);
        if (mayWrite)
            savePreferences(*pluginInfo, getAuthor().c_str());
        if (notify)
            notifyListeners(*r);
        return;
    }
    if (section == nullptr || key == nullptr)
        return;
    const bool skinDefault = kind == 2 || kind > 3;
    KT_PreferenceEntry*& head = skinDefault ? mSkinDefaults : mPreferences;
    if (countList(head) >= kMaxRecords) {
        KT_STD::debugPrint(
            "KT_PreferencesView: too many preferences, %s:%s not stored", section, key);
        return;
    }
    auto* r = new KT_PreferenceEntry(section, key, value, id, kind);
    r->next = head;
    head = r;
    if (mayWrite)
        savePreferences(*pluginInfo, getAuthor().c_str());
}

void KT_PreferencesView::notifyListeners(KT_PreferenceEntry& record)
{
    // Listeners get copies: one of them may set the preference again while the others wait.
    char key[32];
    char value[32];
    std::memcpy(key, record.key, sizeof key);
    std::memcpy(value, record.value, sizeof value);
    std::vector<KT_View_IPreferenceListener*>& listeners = record.listeners;
    // A listener may unregister itself while it is told; the walk goes on behind it.
    for (size_t i = 0; i < listeners.size();) {
        KT_View_IPreferenceListener* listener = listeners[i];
        listener->onPreferenceChanged(key, value);
        const auto at = std::find(listeners.begin(), listeners.end(), listener);
        i = at != listeners.end() ? size_t(at - listeners.begin()) + 1 : i;
    }
}

bool KT_PreferencesView::savePreferences(
    const KT_PreferencesProduct& pluginInfo, const char* author)
{
    return KT_Preferences::savePreferenceFile(
        KT_Preferences::makeFileName(KT_Preferences::kFileNameFormat, pluginInfo).c_str(),
        mPreferences, pluginInfo, author);
}

void KT_PreferencesView::setPreferenceUIInf(
    KT_PreferenceEntry* record, const PreferenceDescriptor* descriptor)
{
    if (record == nullptr) {
        if (descriptor != nullptr)
            KT_STD::debugPrint("KT_PreferencesView::setPreferenceUIInf: can't set description "
                               "because preference is null: %s",
                descriptor->key);
        else
            KT_STD::debugPrint("KT_PreferencesView::setPreferenceUIInf: can't set description "
                               "because preference is null");
        return;
    }
    if (descriptor != nullptr)
        record->options.setOptions(descriptor->options, descriptor->optionCount);
}

void KT_PreferencesView::registerListenerToPreference(
    KT_PreferenceEntry* record, KT_View_IPreferenceListener* listener)
{
    if (record == nullptr || listener == nullptr) {
        KT_STD::debugPrint(
            "KT_PreferencesView::registerListenerToPreference: why are you passing NULLs?");
        return;
    }
    std::vector<KT_View_IPreferenceListener*>& listeners = record->listeners;
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void KT_PreferencesView::unregisterListenerToPreference(
    KT_PreferenceEntry* record, KT_View_IPreferenceListener* listener)
{
    if (record == nullptr || listener == nullptr) {
        KT_STD::debugPrint(
            "KT_PreferencesView::unregisterListenerToPreference: why are you passing NULLs?");
        return;
    }
    std::vector<KT_View_IPreferenceListener*>& listeners = record->listeners;
    const auto at = std::find(listeners.begin(), listeners.end(), listener);
    if (at != listeners.end())
        listeners.erase(at);
}

void KT_PreferencesView::writeDefaults(KT_VirtualFile& stream)
{
    if (mSkinDefaults == nullptr)
        return;
    stream.fprintf(
        kDefaultLineBytes, "\n\n/********************************************************");
    stream.fprintf(
        kDefaultLineBytes, "\n*                                                       *");
    stream.fprintf(kDefaultLineBytes, "\n*\t\t\t\t\t   Default/Pref Properties           *");
    stream.fprintf(
        kDefaultLineBytes, "\n*                                                       *");
    stream.fprintf(
        kDefaultLineBytes, "\n********************************************************/");
    // The list holds the newest first; the lines go out in the order they were read, so that a
    // skin saved and read again keeps its order.
    std::vector<const KT_PreferenceEntry*> inOrder;
    for (const KT_PreferenceEntry* r = mSkinDefaults; r != nullptr; r = r->next)
        inOrder.push_back(r);
    int32_t count = 0;
    for (auto at = inOrder.rbegin(); at != inOrder.rend(); ++at) {
        const KT_PreferenceEntry* r = *at;
        stream.fprintf(kDefaultLineBytes, "\n\nDEFAULT type='%s' property='%s' id='%d' value='%s'",
            r->section, r->key, r->id, r->value);
        ++count;
    }
    KT_STD::debugPrint("%d preferences written", count);
}
