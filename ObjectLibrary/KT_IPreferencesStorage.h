#pragma once
/**
 * `KT_IPreferencesStorage`: the consumer of a loaded preferences file.
 *
 * The preferences-file reader (`KT_Preferences::loadPreferences`) hands every stored preference
 * and the author line to one of these. The editor's view manager implements it over the
 * product's view preference storage (`KT_PreferencesView`); the audio side implements it over
 * its audio preferences (answering null to `getPreference` and ignoring `setAuthor`).
 *
 * Thread contract: UI thread (the reader runs on the thread that loads the file, under the
 * process-wide preferences lock); never the audio thread or a voice worker.
 */
#include <cstdint>

class KT_IPreferencesStorage {
public:
    /**
     * Stores one value. `kind` is 3 for an audio preference (section "AudioPrefs"), 0 or 1 for a
     * view preference, 2 for a skin default; `save` asks the storage to write the preferences
     * file afterwards (the reader always passes false).
     */
    virtual void setPreference(const char* section, const char* key, const char* value, int32_t id,
        int32_t kind, bool save)
        = 0;
    /** The stored value text, or null when there is none. */
    virtual const char* getPreference(const char* section, const char* key, int32_t id) = 0;
    /** Stores the value of the file's author line. */
    virtual void setAuthor(const char* text) = 0;

    virtual ~KT_IPreferencesStorage() = default;
};
