#pragma once
/**
 * `KT_Instance`: the plug-in instance as its modules see it.
 *
 * Modules, circuits, the voice circuit, the parameter manager, the InterCom object, the object
 * library and the instrument's modules reach their instance only through this interface
 * (`KT_AudioObject::getAudioMan`): the render record, random draws, host calls, names and
 * options, the module and parameter registry, the state-change count, MIDI-learn marks, meters,
 * InterCom and the product hooks the parameter manager calls while it builds its table. The
 * audio manager (`KT_AudioMan`) implements it; nothing below the engine includes the audio
 * manager itself.
 *
 * It is the head link of the instance's MIDI event chain (the voice circuit sends its internal
 * notes through it) and answers the parameter services of `KT_IParameterProvider`.
 *
 * The render record and the random generators are read from renders and per-module set-up, so
 * they live here as plain members with inline accessors rather than behind virtual calls.
 *
 * Instances are owned and deleted as their audio manager, never through this interface.
 */
#include "KantilFrame/Objects/KT_IParameterProvider.h"
#include "KantilFrame/Objects/KT_MidiEventChain.h"

#include <cstdint>
#include <cstring>
#include <memory>

struct KT_RenderIO;
struct KT_ValueText;
struct KT_LevelDisplay;
struct KT_PluginInfo;
class KT_AudioObject;
class KT_CircuitObject;
struct KT_ActivePair;
class KT_ParaMan;
class KT_InterComObject;
class KT_InterComPreferencesReceiver;
class KT_Filesystem;
class KT_FFT;
class PresetAdapter;

class KT_Instance : public KT_MidiEventChain, public KT_IParameterProvider {
public:
    // ---- render record and random draws -----------------------------------------------------
    /**
     * The instance's render record; null until `engage` has allocated it, then it never moves
     * while the instance lives. Any thread.
     */
    KT_RenderIO* getIORecord() const { return mIORecord; }
    /**
     * A pseudo-random float in [a, b) from the instance's two multiply-with-carry generators.
     * Any thread, never two at once: randomisation runs on the UI thread, module resets under
     * the render lock.
     */
    float nextRandom(float a, float b)
    {
        mRandomA = (mRandomA & 0xffffu) * 36969u + (mRandomA >> 16);
        mRandomB = (mRandomB & 0xffffu) * 18000u + (mRandomB >> 16);
        const uint32_t bits = ((mRandomA << 16) + mRandomB) & 0x7fffffu;
        const uint32_t pattern = 0x3f800000u | bits; // a float in [1, 2)
        float unit;
        std::memcpy(&unit, &pattern, sizeof(unit));
        return a + (b - a) * (unit - 1.f);
    }

    // ---- host, product and options ----------------------------------------------------------
    /**
     * Calls the host callback with (code, value, user data) while the instance is engaged and
     * returns its result; otherwise does nothing and returns 0. Codes: 0 page, 1 parameter
     * changed, 2 preset name changed, 3 latency, 8 MIDI assignments. Any thread (the host
     * decides which it accepts calls on).
     */
    virtual int32_t callHost(int32_t code, int32_t value) = 0;
    /** The host's name as the adapter reported it ("unknown" before). Any thread. */
    virtual const char* getHostName() = 0;
    /** The plug-in API name as the adapter reported it ("unknown" before). Any thread. */
    virtual const char* getPluginAPI() = 0;
    /**
     * The product name preset texts carry in "#KT="; "KT_Plugin" until the product sets it.
     * Any thread.
     */
    virtual const char* getProductName() = 0;
    /** Packed product version (major * 65536 + minor * 256 + patch); 0 until set. Any thread. */
    virtual int32_t getProductVersion() = 0;
    /** Description of the plug-in. Any thread. */
    virtual KT_PluginInfo* getPluginInfo() = 0;
    /** Option value i as last set by `setOption`; 0 outside the options. Any thread. */
    virtual int32_t getOption(int32_t index) = 0;
    /**
     * Stores option value i (0 .. 15; others are ignored) and applies it; returns the index.
     * UI thread, or the audio thread between blocks.
     */
    virtual int32_t setOption(int32_t index, int32_t value) = 0;
    /** The instance's file system; empty until the product creates one. UI thread. */
    virtual std::shared_ptr<KT_Filesystem> getFilesystem() = 0;
    /** The instance's FFT, shared by the modules that build tables with it. Engaging thread. */
    virtual KT_FFT& getFFT() = 0;

    // ---- module and parameter registry ------------------------------------------------------
    /** The root of the module tree ("main: Main Output"); null before engage. Any thread. */
    virtual KT_AudioObject* getRoot() const = 0;
    /** The instance's parameter manager; null before engage. Any thread. */
    virtual KT_ParaMan* getParaMan() = 0;
    /** Module object by long or short name; null when none. UI thread. */
    virtual KT_AudioObject* findModule(const char* name) = 0;
    /**
     * Index of the modulation source of that name (or of its alternative spelling); 0 (none)
     * when no source has it. Any thread, once the source table exists.
     */
    virtual int32_t findModSource(const char* name) = 0;
    /** Modulation sources of the instance, "none" included. Any thread. */
    virtual int32_t getNumModSources() = 0;
    /**
     * Global index of the parameter (moduleID, moduleParamIndex); -1 without such a record.
     * Any thread (read-only).
     */
    virtual int32_t findParameterIndex(int32_t moduleID, int32_t moduleParamIndex) = 0;
    /**
     * Record by module short name and parameter short name; logs and answers null when there is
     * none. UI thread or engaging thread.
     */
    virtual ParameterInfo* findParameter(const char* module, const char* name) = 0;
    /** The same by module ID. UI thread or engaging thread. */
    virtual ParameterInfo* findParameter(int32_t moduleID, const char* name) = 0;
    /** Global index at a published position, -1 outside. Any thread. */
    virtual int32_t mapParameterIndex(int32_t published) = 0;
    /** Value list of a parameter and its count (0: none). Any thread. */
    virtual int32_t getValueList(int32_t index, KT_ValueText** list, bool published) = 0;
    /** Data of a complex parameter: its storage, else the module's parameter data. UI thread. */
    virtual void* getParameterDataPointer(int32_t index) = 0;
    /**
     * Routing hook: a circuit's "Circuit Routing" parameter changed to value; pairs are the
     * circuit's Active pairs. UI thread or audio thread, whichever changed the parameter.
     */
    virtual void routingChanged(KT_CircuitObject* circuit, int32_t value, KT_ActivePair* pairs) = 0;
    /**
     * Asks the render entry to refresh the modulated-parameter slots before the next block.
     * Any thread.
     */
    virtual void requestParameterRefresh() = 0;

    // ---- product hooks of the parameter table and the preset text ---------------------------
    /** Product hook: ranges, defaults and flags, called by the table build. Engaging thread. */
    virtual void setupParameters() = 0;
    /**
     * Integer value of the product's audio preference key; false while the product has no such
     * preference. UI thread.
     */
    virtual bool findAudioPreferenceValue(const char* key, int32_t* value) = 0;
    /** The preset adapter registered under a product name; null when none. UI thread. */
    virtual PresetAdapter* findClient(const char* name) = 0;
    /**
     * The feature tags of the current patch as a text from the tracked allocator, which the
     * caller releases; null when the product computes none. UI thread.
     */
    virtual char* getFeatureTags() = 0;

    // ---- state changes ----------------------------------------------------------------------
    /** State changes counted so far (two per state load; odd while one runs). Any thread. */
    virtual int32_t getStateChangeCount() const = 0;
    /** Whether a state load is under way (the render entry stays silent meanwhile). Any thread. */
    virtual bool isStateChangeInProgress() const = 0;

    // ---- MIDI-learn marks and assignments ---------------------------------------------------
    /**
     * The list of parameters marked for MIDI learn becomes the one index (empty when negative);
     * true for index >= 0. UI thread.
     */
    virtual bool setMarkedIndex(int32_t index) = 0;
    /** Appends a non-negative index while fewer than 8 are marked. UI thread. */
    virtual void addMarkedIndex(int32_t index) = 0;
    /** Removes every MIDI assignment of the parameter. UI thread. */
    virtual void deleteMidiAssignsOfParameter(int32_t index) = 0;
    /** Removes every MIDI assignment. UI thread. */
    virtual void deleteAllMidiAssigns() = 0;

    // ---- meters -----------------------------------------------------------------------------
    /** Input bank value i (0..15 levels, 16..31 peaks); 0 outside. Any thread. */
    virtual float getMeterLevel(int32_t i) const = 0;
    /** Output bank value i. Any thread. */
    virtual float getMeterLevelB(int32_t i) const = 0;
    /**
     * The level and activity values of the meters: the audio thread writes them, the parameter
     * manager takes their addresses on the engaging thread.
     */
    virtual KT_LevelDisplay& getLevelDisplay() = 0;

    // ---- InterCom ---------------------------------------------------------------------------
    /** The instance's InterCom object; null before engage. Any thread. */
    virtual KT_InterComObject* getInterCom() const = 0;
    /** Replaces the kept InterCom object (null: none). Engaging thread or UI thread. */
    virtual void setInterCom(KT_InterComObject* interCom) = 0;
    /** The receiver of InterCom messages addressed to "Preferences"; null when none. UI thread. */
    virtual KT_InterComPreferencesReceiver* getPreferencesReceiver() const = 0;

protected:
    KT_Instance() = default;
    KT_Instance(const KT_Instance&) = default;
    KT_Instance& operator=(const KT_Instance&) = default;
    ~KT_Instance() = default;

    /** Installed by `engage`, which owns the record's memory block. */
    KT_RenderIO* mIORecord = nullptr;
    /** State of the two multiply-with-carry generators of `nextRandom`. */
    uint32_t mRandomA = 5687865;
    uint32_t mRandomB = 65107134;
};
