#pragma once
/**
 * `KT_PreferencesAudio`: the audio-side preferences of one product in the process.
 *
 * It holds the current value of each audio preference (`AudioPrefEnum` members), reads them
 * from the product's preferences file (section "AudioPrefs"), owns the product's MIDI-assignment
 * map and answers the editor's InterCom messages that change single MIDI assignments. Every
 * instance of the product shares the one object; each instance's audio manager applies the
 * values through its `setPreference`.
 *
 * The items, in this order: "SmoothMidiCtrls", "BaseLatencyBuffer16", then "Control A Default"
 * and "Control B Default" for products with the Control A and B sources, else "RT Latency
 * Compensation", then "Auto Tag Features", "NKS Auto Map", "NKS Colour Fit".
 *
 * At most 32 products have an object at a time; the table and its counter are process-wide and
 * guarded by one mutex, so two instances may start on two threads at once.
 *
 * Thread contract: `getInstance`, `destroy` and `getInstanceCount`: any thread except the audio
 * thread and voice workers. The item slots are atomic: `findPreference`, `setPreference`,
 * `setPreferenceByKey` and the decoders allocate nothing and take no lock (any thread).
 * Loading the file, the MIDI-assignment messages and `sendUpdateMessage`: UI thread.
 */
#include "KT_Files/KT_Path.h"
#include "KantilFrame/Objects/KT_InterCom.h"
#include "KantilFrame/Objects/KT_Object.h"
#include "ObjectLibrary/KT_AudioPrefEnum.h"
#include "ObjectLibrary/KT_IPreferencesStorage.h"
#include "ObjectLibrary/KT_MidiAssign.h"
#include "ObjectLibrary/KT_Preferences.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class KT_Filesystem;
class KT_IParameterProvider;
class KT_PreferencesAudio;
struct KT_PluginInfo;

/** Hands the audio preferences of a loaded preferences file to their items. UI thread. */
class AudioPreferenceExtractor : public KT_IPreferencesStorage {
public:
    explicit AudioPreferenceExtractor(KT_PreferencesAudio& preferences)
        : mPreferences(preferences)
    {
    }
    /** Kind 3 replaces the item of key by its member named value; other kinds are ignored. */
    void setPreference(const char* section, const char* key, const char* value, int32_t id,
        int32_t kind, bool save) override;
    const char* getPreference(const char* section, const char* key, int32_t id) override;
    void setAuthor(const char* text) override;

private:
    KT_PreferencesAudio& mPreferences;
};

class KT_PreferencesAudio : public KT_Object,
                            public KT_InterComPreferencesReceiver,
                            public KT_MidiAssignOwner {
public:
    static constexpr int32_t kMaxInstances = 32;
    /** Bytes of each text the InterCom decoders and `setPreferenceByKey` write. */
    static constexpr int32_t kTextBytes = 128;
    /** Longest body an "ADD_MIDI_ASSIGN" message is read to. */
    static constexpr int32_t kMaxEntryText = 499;
    /** Most items a product has. */
    static constexpr int32_t kMaxItems = 8;

    /**
     * The product's object (products compare by their first 31 characters), made in the first
     * free slot when there is none yet; null, after "ERROR more than %d %s KT_PreferencesAudio
     * instances!", when all 32 slots are taken. hasControlAB: the product has the Control A
     * and B sources (decides the item list of a new object).
     */
    static KT_PreferencesAudio* getInstance(
        const KT_PreferencesProduct& pluginInfo, bool hasControlAB);
    /** The same for the plug-in information of an instance (maker, product, mHasControlAB). */
    static KT_PreferencesAudio* getInstance(const KT_PluginInfo& pluginInfo);
    /** Removes the object from its object host and its slot and deletes it. */
    static void destroy(KT_PreferencesAudio* instance);
    /** Live objects. */
    static int32_t getInstanceCount();

    const char* getMaker() const { return mMaker; }
    const char* getProduct() const { return mProduct; }
    const KT_PreferencesProduct& getPluginInfo() const { return mPluginInfo; }

    // ---- items --------------------------------------------------------------------------------
    /** The current values, in item order (a snapshot). */
    std::vector<const AudioPrefEnum*> getItems() const;
    int32_t getNumItems() const { return mNumItems; }
    /** The current value of item i, or null. */
    const AudioPrefEnum* getItem(int32_t i) const;
    /** The current value of the item whose key is `key`; null when none. */
    const AudioPrefEnum* findPreference(const char* key) const;
    /**
     * Gives the item of `key` its member named `valueText` and returns it. Null when the key is
     * unknown, and null after "KT_AudioMan::setPreference called but didn't find matching
     * preference value for \"%s\"" when the value is unknown; the item keeps its value then.
     */
    const AudioPrefEnum* setPreference(const char* key, const char* valueText);
    /**
     * Writes key, ':' and the item's value name into buffer (cut to fit); false, with an empty
     * buffer, when no item has that key.
     */
    bool setPreferenceByKey(char (&buffer)[kTextBytes], const char* key) const;

    /** Reads the product's preferences file into the items. True when a file was read. */
    bool loadPreferences();

    // ---- InterCom texts -------------------------------------------------------------------------
    /**
     * Splits "key:value" at the first ':' (each part cut to 127 characters); without one logs
     * "error: KT_PreferencesAudio::decodeIntercomMessage no delimiter ':' found" and returns
     * false with both texts empty.
     */
    static bool decodeIntercomMessage(
        const char* text, char (&key)[kTextBytes], char (&value)[kTextBytes]);
    /** The same split of a "COM_AUDIO_PREF_STATE_REPORT" text, with its own log line. */
    static bool decodeAudioPreferenceStateIntercomMessage(
        const char* text, char (&key)[kTextBytes], char (&value)[kTextBytes]);

    // ---- MIDI assignments
    // -------------------------------------------------------------------------
    MidiAssignMap* getMidiAssign() override;
    /** Creates the map when needed and reads the file into it. UI thread. */
    bool loadMidiAssignMap(
        KT_Filesystem& filesystem, const path& filePath, KT_IParameterProvider* provider);
    /**
     * Announces a changed map: "MIDI_ASSIGN_MAP_CHANGED" to "Preferences", "MidiLearnPane" and
     * "MidiAssignMenu", then object message 180; without an InterCom object logs
     * "KT_PreferencesAudio::sendUpdateMessage: can't send message because intercom pointer is
     * NULL!".
     */
    void sendUpdateMessage(KT_InterComObject* interCom) override;
    /** Delivery from the InterCom object; the file system is the audio manager's. */
    void receiveCom(const char* subject, const char* body, KT_InterComObject* interCom,
        KT_IParameterProvider* provider) override;
    /**
     * "SINGLE_MIDI_ASSIGN_CHANGED" (index "->" line), "ADD_MIDI_ASSIGN" (line) and
     * "SINGLE_MIDI_ASSIGN_DELETED" (index) change the map, write its file (when there is a file
     * system) and announce the change; malformed texts are logged and change nothing.
     */
    void receiveCom(const char* subject, const char* body, KT_InterComObject* interCom,
        KT_IParameterProvider* provider, KT_Filesystem* filesystem);

    /** Message 180 logs "got the message! Host= %s". */
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;

private:
    friend class AudioPreferenceExtractor;

    KT_PreferencesAudio(const KT_PreferencesProduct& pluginInfo, bool hasControlAB);
    ~KT_PreferencesAudio() override;

    /** The slot of the item whose key is `key`, or -1. */
    int32_t findSlot(const char* key) const;
    /** Writes the map's file and announces the change. */
    void mapChanged(
        KT_InterComObject* interCom, KT_IParameterProvider* provider, KT_Filesystem* filesystem);

    KT_PreferencesProduct mPluginInfo;
    char mMaker[32] {};
    char mProduct[32] {};
    std::mutex mMidiAssignCreation;
    std::atomic<MidiAssignMap*> mMidiAssign { nullptr };
    std::atomic<const AudioPrefEnum*> mItems[kMaxItems] {};
    int32_t mNumItems = 0;
};
