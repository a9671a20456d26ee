#pragma once
/**
 * `KT_PreferencesView`: the preference records of one product, shared by all its editors in
 * the process.
 *
 * It keeps two lists, newest record first: `mPreferences` (kinds 0, 1 and 3: what the
 * preferences file holds) and `mSkinDefaults` (kind 2 and kinds above 3: the defaults a skin
 * declares with DEFAULT lines, written back by `writeDefaults` and never into the preferences
 * file). The view manager gets the product's instance when an editor opens, registers the
 * declared preferences (`PreferenceDescriptor`), loads the preferences file into it through its
 * `KT_IPreferencesStorage`, and saves the file after a change. Listeners
 * (`KT_View_IPreferenceListener`) hear of later value changes, synchronously.
 *
 * At most 32 products have an instance at a time. The instance table, its counter and the
 * author text (written into every saved file) are process-wide and guarded by one mutex, so
 * that two instances may start on two threads at once.
 *
 * Thread contract: `getInstance`, `destroy`, `setAuthor`, `getAuthor` and `getInstanceCount`:
 * any thread except the audio thread and voice workers. Everything else: UI thread (the records
 * of one instance are used by one thread at a time). Files are written under the preferences
 * lock of `KT_Preferences`.
 */
#include "KantilFrame/Objects/KT_Object.h"
#include "ObjectLibrary/KT_Preferences.h"
#include "ObjectLibrary/KT_PreferencesEntry.h"

#include <cstdint>
#include <string>

class KT_VirtualFile;

class KT_PreferencesView : public KT_Object {
public:
    static constexpr int32_t kMaxInstances = 32;
    static constexpr int32_t kAuthorBytes = 128;
    /** Most records a list takes; further new records are refused with a log line. */
    static constexpr int32_t kMaxRecords = 1024;

    /**
     * The product's instance (names compare by their first 31 characters), made in the first
     * free slot when there is none yet; null, after "ERROR more than %d %s KT_PreferencesView
     * instances!", when all 32 slots are taken.
     */
    static KT_PreferencesView* getInstance(const char* productName);
    /** Removes the instance from its object host and its slot and deletes it. */
    static void destroy(KT_PreferencesView* instance);
    /** Number of live instances. */
    static int32_t getInstanceCount();

    /** The process-wide author text (at most 127 characters) that every save writes. */
    static void setAuthor(const char* text);
    static std::string getAuthor();

    const char* getName() const override { return "Preferences"; }
    const char* getProductName() const { return mProductName; }

    /** The record of section, key and id: the preferences list first, then the skin defaults;
     *  null when none. Logs "KT_PreferencesView::getSetupPreferences: NO PREFS LOADED" while
     *  the preferences list is empty. */
    KT_PreferenceEntry* getSetupPreferences(const char* section, const char* key, int32_t id);
    KT_PreferenceEntry* getSetupPreferences(const PreferenceDescriptor& descriptor)
    {
        return getSetupPreferences(descriptor.section, descriptor.key, descriptor.id);
    }
    /** The record's value text, or null. */
    const char* getPreferenceValue(const char* section, const char* key, int32_t id);

    /** Records of the preferences list. */
    int32_t countPreferences() const;
    /** Record `index` of the preferences list (0 the newest), or null. */
    KT_PreferenceEntry* getPreferenceAt(int32_t index);

    /**
     * Sets an existing record's value (then, with `save` and no file being loaded, saves the
     * file; then, with `notify`, tells every listener in registration order), or makes a new
     * record of `kind` at the head of its list (saved the same way; nobody is told).
     * `pluginInfo` names the file; without it nothing is saved.
     */
    void setPreferenceValue(const char* section, const char* key, const char* value, int32_t id,
        int32_t kind, const KT_PreferencesProduct* pluginInfo, bool save, bool notify);

    /** Writes "com.%s.%s.Preferences.txt" with the preferences list; false when it failed. */
    bool savePreferences(const KT_PreferencesProduct& pluginInfo, const char* author);

    /** Gives the record a copy of the descriptor's options (option kind 2). */
    void setPreferenceUIInf(KT_PreferenceEntry* record, const PreferenceDescriptor* descriptor);

    /** Adds the listener once. */
    void registerListenerToPreference(
        KT_PreferenceEntry* record, KT_View_IPreferenceListener* listener);
    /** Removes the listener when present. */
    void unregisterListenerToPreference(
        KT_PreferenceEntry* record, KT_View_IPreferenceListener* listener);

    /** Writes the skin defaults as DEFAULT lines under a banner (nothing when there are none). */
    void writeDefaults(KT_VirtualFile& stream);

private:
    explicit KT_PreferencesView(const char* productName);
    ~KT_PreferencesView() override;

    static void deleteList(KT_PreferenceEntry* first);
    static int32_t countList(const KT_PreferenceEntry* first);
    void notifyListeners(KT_PreferenceEntry& record);

    char mProductName[32] {};
    KT_PreferenceEntry* mPreferences = nullptr;
    KT_PreferenceEntry* mSkinDefaults = nullptr;
};
