#pragma once
/**
 * `KT_AudioServices`: what one audio manager knows of its host and product, and the services
 * around them: host name and plug-in API, product name and version, the option table, the
 * preset adapters (clients, owned here), the product's audio preferences and the InterCom
 * object that carries messages between the instance and its editor.
 *
 * Thread contract: host name, plug-in API, product name and version, clients and the InterCom
 * object are set up on the UI thread (the InterCom object while engaging); the audio
 * preferences and `messageToInterCom` on the UI thread. `getOption` and
 * `hostEventsAtBlockStart` read atomics on any thread (the audio thread among them);
 * `setOption` runs on the UI thread or on the render thread between blocks;
 * `messageToInterComRealTime` on the audio thread.
 */
#include <atomic>
#include <cstdint>

class KT_AudioMan;
class KT_Object;
class KT_InterComObject;
class KT_InterComPreferencesReceiver;
class KT_PreferencesAudio;
class AudioPrefEnum;
class PresetAdapter;

class KT_AudioServices {
public:
    explicit KT_AudioServices(KT_AudioMan& owner);
    /** Deletes the clients still registered. */
    ~KT_AudioServices();
    KT_AudioServices(const KT_AudioServices&) = delete;
    KT_AudioServices& operator=(const KT_AudioServices&) = delete;

    // ---- host and product ----------------------------------------------------------------------
    /**
     * Logs "HOST '%s'" and keeps the name (at most 127 characters); Cubase and Nuendo get the
     * latency report mode 3. UI thread, before engage.
     */
    void setHostName(const char* name);
    const char* getHostName() { return mHostName; }
    /** The host's events all start the block (host "AULab"). Read per event by the audio thread. */
    bool hostEventsAtBlockStart() const
    {
        return mHostEventsAtBlockStart.load(std::memory_order_relaxed);
    }
    /** Logs "API '%s'" and keeps the plug-in API name (at most 127 characters). UI thread. */
    void setPluginAPI(const char* api);
    const char* getPluginAPI() { return mPluginAPI; }
    /** The product name preset texts carry in "#KT="; "KT_Plugin" until the product sets it. */
    const char* getProductName() { return mProductName; }
    /** Sets the product name (at most 63 characters) here and in the plug-in information.
     *  UI thread, before engage. */
    void setProductName(const char* name);
    /** Packed product version word (major * 65536 + minor * 256 + patch); 0 until set. */
    int32_t getProductVersion() { return mProductVersion; }
    void setProductVersion(int32_t version) { mProductVersion = version; }

    // ---- options
    // ---------------------------------------------------------------------------------
    /** Option value i as last set by `setOption`; 0 outside the options. Any thread. */
    int32_t getOption(int32_t index);
    /**
     * Stores option value i (0 .. 15; others are ignored) and applies it: 1 switches the
     * base-latency buffer (the latency is announced again), 2 prints the published parameters
     * to standard output, 4 sets the controller smoothing of the render record. Returns the
     * index. UI thread, or the render thread between blocks.
     */
    int32_t setOption(int32_t index, int32_t value);

    // ---- clients -------------------------------------------------------------------------------
    /** The preset adapter registered under a product name; null when none. UI thread. */
    PresetAdapter* findClient(const char* name);
    /**
     * Registers a client (a preset adapter under the name of the product it translates; owned
     * from now on) in the first free of 16 slots and returns the slot; with all 16 taken
     * nothing is stored, the client is deleted and -1 returned. UI thread.
     */
    int32_t addClient(const char* name, PresetAdapter* client);
    /** Deletes every registered client (the owner's release of the engaged instance). */
    void deleteClients();

    // ---- audio preferences
    // -------------------------------------------------------------------------
    /**
     * Sets the product's audio preference of `key` to the value named `value`; an item that
     * drives an option passes its new int value to the owner's `setOption`; then the owner's
     * `preferenceChanged`. When nothing matched logs "KT_AudioMan::setPreference called but
     * didn't find matching preference value for \"%s\"" and "KT_AudioMan setPreference called
     * but didn't find matching preference for \"%s\"". UI thread.
     */
    void setPreference(const char* key, const char* value);
    /** The product's audio preference item of `key`; null when none. UI thread. */
    const AudioPrefEnum* findAudioPreference(const char* key);
    /** Integer value of the audio preference `key`; false when there is none. UI thread. */
    bool findAudioPreferenceValue(const char* key, int32_t* value);
    /**
     * The product's audio preferences: the ones given to `setAudioPreferences`, else those of
     * the instance record; null when there are none. UI thread.
     */
    KT_PreferencesAudio* getAudioPreferences();
    /**
     * Uses `preferences` (not owned; null: back to the instance record's) and installs them
     * as the receiver of InterCom messages to "Preferences". UI thread.
     */
    void setAudioPreferences(KT_PreferencesAudio* preferences);
    /**
     * Object message 6: "COM_SET_AUDIO_PREF" (key ':' value) sets the preference through the
     * owner; "COM_REQUEST_AUDIO_PREF" (key) answers "COM_AUDIO_PREF_STATE_REPORT" (key ':'
     * value) to "ViewMan"; "PRESET_CHANGED_VIA_GUI" broadcasts message 82 to the audio objects.
     * UI thread.
     */
    void receiveInterComMessage(KT_Object* sender);

    // ---- InterCom
    // --------------------------------------------------------------------------------
    /**
     * Makes the InterCom object "iCom" (64 slots of 512 bytes) and keeps it for
     * `messageToInterCom`. The caller attaches it below the parameter manager, which then owns
     * it. Engaging thread.
     */
    KT_InterComObject* createInterCom();
    /** Replaces the kept InterCom object (null: none). Engaging thread. */
    void setInterCom(KT_InterComObject* interCom) { mInterCom = interCom; }
    /** The instance's InterCom object; null before engage. Any thread. */
    KT_InterComObject* getInterCom() const { return mInterCom; }
    /**
     * Queues a message for the editor through the InterCom object; without one logs
     * "KT_AudioMan::messageToInterCom can't send InterCom is NULL". Waits for the InterCom
     * mutex: any thread but the audio thread.
     */
    void messageToInterCom(const char* addressees, const char* subject, const char* body);
    /**
     * `messageToInterCom` for the audio thread: the message is dropped (and logged) while the
     * editor's poll holds the queue. Returns whether it was queued.
     */
    bool messageToInterComRealTime(const char* addressees, const char* subject, const char* body);
    /**
     * Installs the receiver of InterCom messages addressed to "Preferences" (the product's
     * audio preferences; not owned; null removes it). UI thread.
     */
    void setPreferencesReceiver(KT_InterComPreferencesReceiver* receiver)
    {
        mPreferencesReceiver = receiver;
    }
    KT_InterComPreferencesReceiver* getPreferencesReceiver() const { return mPreferencesReceiver; }

private:
    static constexpr int32_t kMaxClients = 16;
    static constexpr int32_t kNumOptions = 16;

    KT_AudioMan& mOwner;
    char mHostName[128] = "unknown";
    /** Set by `setHostName`, read per event by the audio thread. */
    std::atomic<bool> mHostEventsAtBlockStart { false };
    char mPluginAPI[128] = "unknown";
    char mProductName[64] = "KT_Plugin";
    int32_t mProductVersion = 0;
    /** The option table; read by the render paths while the UI thread may set it. */
    std::atomic<int32_t> mOptions[kNumOptions] {};
    PresetAdapter* mClients[kMaxClients] {};
    char mClientNames[kMaxClients][64] {};
    /** The InterCom object below the parameter manager (owned by the tree). */
    KT_InterComObject* mInterCom = nullptr;
    KT_InterComPreferencesReceiver* mPreferencesReceiver = nullptr;
    /** Audio preferences given by `setAudioPreferences` (not owned). */
    KT_PreferencesAudio* mAudioPreferences = nullptr;
};
