// The view manager's way into the product's view preferences: typed getters that store their
// default, the setters, listener registrations, option lists, the preferences file and the
// V_PROPERTY lines of scripts. The records belong to the product's KT_PreferencesView, which the
// instance record holds; this editor keeps only its listener registrations.

#include "KT_Editor/ViewMan/KT_ViewMan.h"

#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "ObjectLibrary/KT_Preferences.h"
#include "ObjectLibrary/KT_PreferencesEntry.h"
#include "ObjectLibrary/KT_PreferencesView.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr const char* kNoInstanceRecord = "no Inst rec to provide for prefs";

/** An editor without a product of its own ("KT_Plugin") has no preferences file to write. */
bool hasOwnProduct(const KT_PluginInfo& info)
{
    return info.productName[0] != 0
        && std::strncmp(info.productName, "KT_Plugin", sizeof(info.productName)) != 0;
}

} // namespace

KT_PreferencesView* KT_ViewMan::viewPreferences()
{
    KT_ViewInstanceRecord* record = getInstanceRecord();
    return record != nullptr ? record->preferences : nullptr;
}

// ---- values
// --------------------------------------------------------------------------------------

void KT_ViewMan::writePreference(const char* section, const char* key, const char* value,
    int32_t scope, int32_t kind, bool save, bool notify)
{
    KT_PreferencesView* preferences = viewPreferences();
    if (preferences == nullptr)
        return;
    const KT_PreferencesProduct product(mPluginInfo.vendor, mPluginInfo.productName);
    preferences->setPreferenceValue(section, key, value, scope, kind,
        hasOwnProduct(mPluginInfo) ? &product : nullptr, save, notify);
}

void KT_ViewMan::setPreference(
    const char* section, const char* key, const char* value, int32_t scope, int32_t kind, bool save)
{
    writePreference(section, key, value, scope, kind, save, false);
}

void KT_ViewMan::storePreference(
    const char* section, const char* key, const char* value, int32_t scope, int32_t kind, bool save)
{
    writePreference(section, key, value, scope, kind, save, true);
}

const char* KT_ViewMan::getPreferenceValue(const char* section, const char* key, int32_t scope)
{
    KT_PreferencesView* preferences = viewPreferences();
    if (preferences == nullptr) {
        KT_STD::debugPrint("%s", kNoInstanceRecord);
        return nullptr;
    }
    return preferences->getPreferenceValue(section, key, scope);
}

int32_t KT_ViewMan::getIntPreference(
    const char* section, const char* key, int32_t scope, int32_t defaultValue, int32_t kind)
{
    if (const char* text = getPreferenceValue(section, key, scope)) {
        int32_t number = 0;
        KT_STD::sscanv(text, "%d", &number);
        return number;
    }
    char text[32];
    KT_STD::sprintv(text, "%d", defaultValue);
    storePreference(section, key, text, scope, kind, true);
    return defaultValue;
}

float KT_ViewMan::getFloatPreference(
    const char* section, const char* key, int32_t scope, float defaultValue, int32_t kind)
{
    if (const char* text = getPreferenceValue(section, key, scope)) {
        float number = 0.f;
        KT_STD::sscanv(text, "%f", &number);
        return number;
    }
    char text[KT_STD::kMaxNumberText];
    KT_STD::sprintv(text, "%f", double(defaultValue));
    storePreference(section, key, text, scope, kind, true);
    return defaultValue;
}

std::string KT_ViewMan::getStringPreference(
    const char* section, const char* key, int32_t scope, const char* defaultValue, int32_t kind)
{
    if (const char* text = getPreferenceValue(section, key, scope))
        return text;
    if (defaultValue == nullptr)
        defaultValue = "";
    storePreference(section, key, defaultValue, scope, kind, true);
    return defaultValue;
}

bool KT_ViewMan::prefersSmoothText()
{
    // Read without the getters: each redraw asks, and an editor without preferences (no
    // instance record) neither logs that nor stores a default here.
    KT_PreferencesView* preferences = viewPreferences();
    const char* value = preferences != nullptr
        ? preferences->getPreferenceValue("AllViews", "Text Antialiasing", 0)
        : nullptr;
    return value == nullptr || std::strcmp(value, "YES") == 0;
}

// ---- options and listeners
// -----------------------------------------------------------------------

void KT_ViewMan::setPreferenceGUIInfo(
    const char* section, const char* key, int32_t scope, const PreferenceDescriptor* description)
{
    KT_PreferencesView* preferences = viewPreferences();
    if (preferences == nullptr) {
        KT_STD::debugPrint("%s", kNoInstanceRecord);
        return;
    }
    KT_PreferenceEntry* record = preferences->getSetupPreferences(section, key, scope);
    if (record == nullptr) {
        KT_STD::debugPrint("KT_ViewMan::setPreferenceGUIInfo -> no such prederence found: %s %s %d",
            section != nullptr ? section : "", key != nullptr ? key : "", scope);
        return;
    }
    preferences->setPreferenceUIInf(record, description);
}

bool KT_ViewMan::isRegistrationOf(const PreferenceListenerRegistration& registration,
    const KT_PreferencesView* preferences, const KT_PreferenceEntry& record, int32_t scope,
    const KT_View_IPreferenceListener* listener)
{
    return registration.preferences == preferences && registration.listener == listener
        && registration.scope == scope
        && record.matches(registration.section.c_str(), registration.key.c_str(), scope);
}

void KT_ViewMan::registerPreferenceListener(
    const char* section, const char* key, int32_t scope, KT_View_IPreferenceListener* listener)
{
    KT_PreferencesView* preferences = viewPreferences();
    if (preferences == nullptr)
        return;
    KT_PreferenceEntry* record = preferences->getSetupPreferences(section, key, scope);
    preferences->registerListenerToPreference(record, listener);
    if (record == nullptr || listener == nullptr)
        return;
    const bool known = std::any_of(mPreferenceListeners.begin(), mPreferenceListeners.end(),
        [&](const PreferenceListenerRegistration& r) {
            return isRegistrationOf(r, preferences, *record, scope, listener);
        });
    if (!known)
        mPreferenceListeners.push_back({ preferences, section, key, scope, listener });
}

void KT_ViewMan::unregisterPreferenceListener(
    const char* section, const char* key, int32_t scope, KT_View_IPreferenceListener* listener)
{
    KT_PreferencesView* preferences = viewPreferences();
    if (preferences == nullptr)
        return;
    KT_PreferenceEntry* record = preferences->getSetupPreferences(section, key, scope);
    preferences->unregisterListenerToPreference(record, listener);
    if (record == nullptr)
        return;
    std::erase_if(mPreferenceListeners, [&](const PreferenceListenerRegistration& r) {
        return isRegistrationOf(r, preferences, *record, scope, listener);
    });
}

void KT_ViewMan::unregisterAllPreferenceListeners()
{
    for (const PreferenceListenerRegistration& r : mPreferenceListeners) {
        KT_PreferenceEntry* record
            = r.preferences->getSetupPreferences(r.section.c_str(), r.key.c_str(), r.scope);
        if (record != nullptr)
            r.preferences->unregisterListenerToPreference(record, r.listener);
    }
    mPreferenceListeners.clear();
}

// ---- the file, script lines and the storage interface
// ---------------------------------------------

bool KT_ViewMan::loadViewPreferences()
{
    if (viewPreferences() == nullptr) {
        KT_STD::debugPrint("%s", kNoInstanceRecord);
        return false;
    }
    return KT_Preferences::loadPreferences(
        KT_PreferencesProduct(mPluginInfo.vendor, mPluginInfo.productName), mPreferencesStorage);
}

void KT_ViewMan::setViewManProperty(const char* name, int32_t id, const char* value)
{
    if (name == nullptr || value == nullptr)
        return;
    if (std::strcmp(name, "ObjectInstance") == 0) {
        int32_t next = 0;
        KT_STD::sscanv(value, "%d", &next);
        setNextObjectId(next);
    } else if (std::strcmp(name, "Author") == 0) {
        setAuthor(value);
    } else if (std::strcmp(name, "Preference") == 0) {
        KT_Preferences::parsePreferenceValue(id, value, mPreferencesStorage);
    }
}

void KT_ViewMan::setAuthor(const char* text)
{
    KT_PreferencesView::setAuthor(text);
}

std::string KT_ViewMan::getAuthor() const
{
    return KT_PreferencesView::getAuthor();
}

void KT_ViewMan::setNextObjectId(int32_t id)
{
    // A script's number: ids only count up from it, so a number near the top of the range
    // would run over after a few objects.
    constexpr int32_t kLargestStart = 1 << 30;
    if (id < 1 || id > kLargestStart) {
        KT_STD::debugPrint("ObjectInstance %d is outside 1 .. %d: %d used\n", int(id),
            int(kLargestStart), int(id < 1 ? 1 : kLargestStart));
        id = id < 1 ? 1 : kLargestStart;
    }
    mLastObjectId = id - 1;
}

void KT_ViewMan::PreferencesStorage::setPreference(
    const char* section, const char* key, const char* value, int32_t id, int32_t kind, bool save)
{
    mOwner.storePreference(section, key, value, id, kind, save);
}

const char* KT_ViewMan::PreferencesStorage::getPreference(
    const char* section, const char* key, int32_t id)
{
    return mOwner.getPreferenceValue(section, key, id);
}

void KT_ViewMan::PreferencesStorage::setAuthor(const char* text)
{
    mOwner.setAuthor(text);
}
