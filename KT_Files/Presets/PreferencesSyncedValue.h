#pragma once
/**
 * `PreferencesSyncedValue<T>`: a browser preference mirrored in memory and kept equal to the
 * editor's preference records.
 *
 * The value is read once from the host's preferences (the record's default text when none is
 * stored) and then follows the record's change notifications; a getter never reads the storage.
 * Writing goes through the preferences, which save the file and tell every other listener of the
 * product (the other editors' lists). The optional callback hears of every change of the value,
 * from either side, once.
 *
 * Only `bool` over a two-option record ("NO", "YES") is provided.
 *
 * Thread contract: editor (UI) thread, like the preference records.
 */
#include "KT_Files/Presets/KT_PresetListHost.h"
#include "KantilFrame/Base/KT_STD.h"
#include "ObjectLibrary/KT_PreferencesDescriptors.h"
#include "ObjectLibrary/KT_PreferencesEntry.h"
#include "ObjectLibrary/KT_PreferencesView.h"

#include <cstring>
#include <functional>
#include <utility>

template <typename T> class PreferencesSyncedValue;

template <> class PreferencesSyncedValue<bool> : public KT_View_IPreferenceListener {
public:
    using Callback = std::function<void(bool)>;

    /** Reads the value and registers with the host's preferences, whose record for the
     *  descriptor must exist. */
    PreferencesSyncedValue(
        KT_PresetListHost* host, const PreferenceDescriptor& descriptor, Callback callback = {})
        : mHost(host)
        , mDescriptor(&descriptor)
        , mCallback(std::move(callback))
    {
        KT_ASSERT(mHost);
        KT_PreferencesView* prefs = mHost->getPreferences();
        KT_ASSERT(prefs, "prefs");
        const char* text
            = prefs->getPreferenceValue(descriptor.section, descriptor.key, descriptor.id);
        if (text == nullptr)
            text = descriptor.defaultValue;
        mValue = parse(descriptor, text);
        KT_PreferenceEntry* entry = prefs->getSetupPreferences(descriptor);
        KT_ASSERT(entry, "entry");
        prefs->registerListenerToPreference(entry, this);
    }

    PreferencesSyncedValue(const PreferencesSyncedValue&) = delete;
    PreferencesSyncedValue& operator=(const PreferencesSyncedValue&) = delete;

    ~PreferencesSyncedValue() override
    {
        // A destructor must not throw: a vanished record or storage only means nothing is left
        // to unregister from.
        mCallback = nullptr;
        KT_PreferencesView* prefs = mHost != nullptr ? mHost->getPreferences() : nullptr;
        if (prefs == nullptr) {
            KT_STD::debugPrint(
                "PreferencesSyncedValue: no preferences to leave (%s)", mDescriptor->key);
            return;
        }
        KT_PreferenceEntry* entry = prefs->getSetupPreferences(*mDescriptor);
        if (entry == nullptr) {
            KT_STD::debugPrint("PreferencesSyncedValue: record %s is gone", mDescriptor->key);
            return;
        }
        prefs->unregisterListenerToPreference(entry, this);
    }

    bool get() const
    {
        KT_ASSERT(mHost);
        return mValue;
    }

    /** Writes "YES" or "NO" through the preferences (saved, other listeners told), then tells
     *  the callback. */
    void set(bool value)
    {
        KT_ASSERT(mHost);
        KT_ASSERT(mDescriptor->getNumberOfOptions() == 2, "inDesc->getNumberOfOptions() == 2");
        KT_PreferencesView* prefs = mHost->getPreferences();
        KT_ASSERT(prefs, "prefs");
        // Stored first: the preferences tell this listener too, which then sees no change.
        mValue = value;
        prefs->setPreferenceValue(mDescriptor->section, mDescriptor->key,
            mDescriptor->getOption(value ? 1 : 0), mDescriptor->id, mDescriptor->kind,
            mHost->getPreferencesProduct(), true, true);
        if (mCallback)
            mCallback(value);
    }

    bool isPreference(const char* key) const
    {
        return key != nullptr && std::strncmp(key, mDescriptor->key, sizeof mDescriptor->key) == 0;
    }

    const PreferenceDescriptor& getDescriptor() const { return *mDescriptor; }

    void onPreferenceChanged(const char* key, const char* value) override
    {
        if (!isPreference(key) || value == nullptr)
            return;
        const bool parsed = parse(*mDescriptor, value);
        if (parsed == mValue)
            return;
        mValue = parsed;
        if (mCallback)
            mCallback(parsed);
    }

private:
    static bool parse(const PreferenceDescriptor& descriptor, const char* text)
    {
        KT_ASSERT(descriptor.getNumberOfOptions() == 2, "inDesc->getNumberOfOptions() == 2");
        KT_ASSERT(text, "inValueString");
        const char* yes = descriptor.getOption(1);
        return yes != nullptr && std::strcmp(text, yes) == 0;
    }

    KT_PresetListHost* mHost;
    const PreferenceDescriptor* mDescriptor;
    bool mValue = false;
    Callback mCallback;
};
