#pragma once
/**
 * `KT_ParameterAccess`: the parameter services of an audio manager over its parameter manager's
 * global table. Until a parameter manager exists they answer "no parameters" (null, 0, -1).
 *
 * - Look-ups (KT_ParameterAccess.cpp): records, counts, module records, published positions,
 *   value lists, records and modules by name.
 * - The one gate of a parameter value from outside the engine (KT_ParameterAccess.cpp):
 *   `setParameterValue` and `setParameterNormalized`. The host adapters, the editor, MIDI
 *   assignments and modules' own writes come through it; values the engine sets itself
 *   (presets, snapshots, scripts) go to `KT_ParaMan::setParam`, which checks them its own way.
 * - Set-up services, value texts and the editor page (KT_ParameterSetup.cpp).
 * - The modulated-parameter slots (KT_ParameterSlots.cpp).
 *
 * Thread contract:
 * - The look-ups, `getValueList`, `getValueText`, `getModuleName`, `getParameterValue`: any
 *   thread; they read the table and allocate nothing. `findParameter`, `findParameterByName`,
 *   `findParameterID`, `findModule`, `getModuleOfParameter` and `getValueForValueString` log
 *   through the log file: UI thread. `findParameterRealTime` is their audio-thread form.
 * - The gate: the UI thread (editor, the VST3 controller) or the audio thread (host automation,
 *   MIDI assignments); it allocates nothing, never waits for a lock and logs through the
 *   real-time log. On the audio thread it writes at once (with the render lock taken by
 *   try-lock); on another thread it writes at once only while the host renders nothing and the
 *   render lock is free, else it only records the value, which the render writes at the start
 *   of its next block (`applyDeferredChanges`) and the getters answer meanwhile.
 * - `setParameterValueComplex` and the set-up services: UI thread (the product's
 *   `setupParameters` during engage for the set-up services).
 * - `setCurrentPage`: UI thread, or the audio thread when a MIDI assignment turns the page.
 * - `requestParameterRefresh`: any thread; `refreshModulatedParameters`: the render entry,
 *   before a block (audio thread, no allocation).
 */
#include "KantilFrame/Base/KT_Types.h"

#include <atomic>
#include <cstdint>

class KT_AudioMan;
class KT_AudioObject;
class KT_ParaMan;
struct KT_ObjectInfoRow;

class KT_ParameterAccess {
public:
    explicit KT_ParameterAccess(KT_AudioMan& owner);
    KT_ParameterAccess(const KT_ParameterAccess&) = delete;
    KT_ParameterAccess& operator=(const KT_ParameterAccess&) = delete;

    // ---- records and counts ---------------------------------------------------------------------
    /** The record of a parameter, or null. */
    ParameterInfo* getParameterInfo(int32_t index, bool published);
    /** Number of published parameters (published set), or of all parameters. */
    int32_t getNumParameters(bool published);
    int32_t getNumAllParameters();
    /** Number of module records. */
    int32_t getNumModules();
    /** The module record whose short (or alternative) name equals name, or null. */
    KT_ObjectInfoRow* findModuleInfo(const char* name);
    /** Module record index, or null outside 0 to count - 1. */
    KT_ObjectInfoRow* getModuleInfo(int32_t index);
    bool hasBypassParameter();
    /** The current value of a parameter; 0 without a parameter manager. */
    float getParameterValue(int32_t index, bool published);
    /** The published order (position to global index); null without a table. */
    int32_t* getParameterOrder();
    /** Value list of a parameter and its count (0: none). */
    int32_t getValueList(int32_t index, KT_ValueText** list, bool published);
    /** Data of a complex parameter: its storage, else the module's parameter data. */
    void* getParameterDataPointer(int32_t index);
    /** Published position of a parameter, -1 when it has none. */
    int32_t getParameterModuleIndex(int32_t index);
    /** Global index at a published position, -1 outside. */
    int32_t mapParameterIndex(int32_t published);
    /** Global index of the parameter (moduleID, moduleParamIndex); -1 without such a record. */
    int32_t findParameterIndex(int32_t moduleID, int32_t moduleParamIndex);

    // ---- records and modules by name --------------------------------------------------------
    /** Record by module short name and parameter short name; logs and answers null. */
    ParameterInfo* findParameter(const char* module, const char* name);
    /**
     * `findParameter` for the audio thread (MIDI learn, MIDI assignments): the same look-up,
     * allocating nothing, with a missing record reported through the real-time log.
     */
    ParameterInfo* findParameterRealTime(const char* module, const char* name);
    /** Record by module ID and parameter short name; logs and answers null. */
    ParameterInfo* findParameter(int32_t moduleID, const char* name);
    /** First record of any module with that short name; null without a log. */
    ParameterInfo* findParameterByName(const char* name);
    /** ParamID of findParameter (module, name); logs and answers -1. */
    int32_t findParameterID(const char* module, const char* name);
    /** Module record index by short (or alternative) name; -1 when none. */
    int32_t findModuleIndex(const char* name);
    /** Module object by long or short name; null when none. */
    KT_AudioObject* findModule(const char* name);
    /**
     * Index of the modulation source of that name (or of its alternative spelling); 0 (none)
     * when no source has it. Without the source table logs "can't not find modSource %s yet".
     */
    int32_t findModSource(const char* name);
    /** The module object of module record moduleIndex (found by its long name); null outside. */
    KT_AudioObject* getModuleOfParameter(int32_t moduleIndex);
    /** Full name ("short: long") of the module with that ID; null when none. */
    const char* getModuleName(int32_t moduleID);

    // ---- the gate of a value --------------------------------------------------------------------
    /** What the gate did with a value. */
    enum class Gate : int32_t {
        /** Handed to the parameter manager. */
        Written,
        /** Nothing to write: the current value already, or a complex parameter. */
        Unchanged,
        /** No parameter manager, or no record at that index. */
        NoParameter,
        /** NaN or infinity, refused. */
        NonFinite,
        /** A meter, which only the engine writes; refused. */
        Meter,
    };
    /**
     * The one gate of a plain value from outside the engine. In this order: a non-finite value
     * is refused (logged once per instance: "ALERT! KT_AudioMan::setParameterValue refused a
     * non-finite value for %d"); the index is resolved (published: a position); a meter is
     * refused (logged once per instance: "type = k_meter!"); a discrete or target value is
     * rounded half up; the index becomes the last one set; a value equal to the current one
     * stops here; the value is held to the record's range (`KT_ParaMan::clampToRange`, which
     * logs a value outside it) and written (`KT_ParaMan::writeParam`, not immediate) or
     * recorded for the render (see the thread contract).
     */
    Gate setParameterValue(int32_t index, float value, bool published);
    /**
     * The gate for a host's normalised value: the same steps, with the finite value held to
     * 0..1 and mapped onto the record's range (`KT_ParameterRange::toPlain`) before the
     * rounding.
     */
    Gate setParameterNormalized(int32_t index, double value, bool published);
    /** Forwards a text or binary value to the parameter manager. */
    void setParameterValueComplex(int32_t index, const void* data, int32_t size);
    /**
     * Writes the values the gate recorded for the render (the sample rate as the extra value).
     * With the render excluded: the audio thread at a block's start, or under the render lock.
     */
    void applyDeferredChanges();
    /** Index of the parameter last given to the gate; -1 before. Any thread. */
    int32_t getLastParameterSet() const { return mLastParameterSet.load(); }

    // ---- value texts (KT_ParameterSetup.cpp) ------------------------------------------------
    /** Value-list text of the parameter's current value; "n/a" when there is none. */
    const char* getValueText(int32_t index, bool published);
    /** Value whose list entry equals text; 0 (logged) when there is none. UI thread. */
    float getValueForValueString(int32_t index, const char* text, bool published);

    // ---- set-up services (KT_ParameterSetup.cpp) --------------------------------------------
    // On records found by module and parameter short name; a record not found is logged and
    // nothing changes. Record fields are written with relaxed atomic stores: the render may
    // read them at the same time.
    /** Preset-only: not published or listed, not MIDI-learnable, internal. */
    void makeParameterPresetOnly(const char* module, const char* name);
    /** Hidden: not published or listed, hidden, not MIDI-learnable. */
    void hideParameter(const char* module, const char* name);
    /** Not listed and not MIDI-learnable. */
    void hideParameterFromMIDILearn(const char* module, const char* name);
    /** Internal: not published or listed, hidden, internal. */
    void makeParameterInternal(const char* module, const char* name);
    /** Published, with the revision that sorts it into the published order. */
    void makeAutomatable(const char* module, const char* name, int32_t revision);
    /** Raises the maximum by amount. */
    void increaseMaxValue(const char* module, const char* name, int32_t amount);
    /** Every parameter of the module: not published or listed, hidden. Unknown module: nothing. */
    void hideModuleParameters(const char* module);
    /** Sets minimum, maximum and default. */
    void setParameterRange(
        const char* module, const char* name, float minimum, float maximum, float defaultValue);
    /** Default := index of the modulation source named source (`findModSource`). */
    void setDefaultModulation(const char* module, const char* name, const char* source);
    /** Sets the default value. */
    void setParameterDefault(const char* module, const char* name, float value);
    /** The same by the module's short name; a null module does nothing. */
    void setParameterDefault(KT_AudioObject* module, const char* name, float value);

    // ---- editor page (KT_ParameterSetup.cpp) ------------------------------------------------
    /**
     * When the page changes: keeps it, sets "PCore" "PAGE" and tells the host callback (when
     * set, also while engaging) the parameter (code 1) and the page (code 0).
     */
    void setCurrentPage(int32_t page);
    int32_t getCurrentPage() const { return mCurrentPage; }

    // ---- modulated-parameter slots (KT_ParameterSlots.cpp) ----------------------------------
    /** Asks the render entry to refresh the modulated-parameter slots before the next block. */
    void requestParameterRefresh() { mParameterRefreshRequested.store(true); }
    bool isParameterRefreshRequested() const { return mParameterRefreshRequested.load(); }
    void clearParameterRefreshRequest() { mParameterRefreshRequested.store(false); }
    /**
     * Rebuilds the per-circuit apply and restore lists of the modulated-parameter slots and
     * fills each slot's value pointer, range and limits; clears the refresh request.
     */
    void refreshModulatedParameters();

private:
    /** The look-up of both `findParameter` forms by names; moduleFound: the module exists. */
    ParameterInfo* lookUpParameter(const char* module, const char* name, bool& moduleFound);
    /** The record of that module ID with that short name; null without a log. */
    ParameterInfo* findInModule(int32_t moduleID, const char* name);
    /** The gate of both value forms; normalized: value is a host's 0..1. */
    Gate passGate(int32_t index, double value, bool published, bool normalized);
    /** The gate's last step: writes value now where that is safe, else records it. */
    void writeOrDefer(KT_ParaMan& paraMan, int32_t index, float value);
    /** The render record's sample rate, 44100 before one is set. */
    float sampleRate() const;

    KT_AudioMan& mOwner;
    std::atomic<int32_t> mLastParameterSet { -1 };
    /** Refused values (non-finite, or for a meter) are logged once per instance each. */
    std::atomic<bool> mNonFiniteValueReported { false };
    std::atomic<bool> mMeterValueReported { false };
    std::atomic<bool> mParameterRefreshRequested { false };
    /** Editor page last set by `setCurrentPage`; MIDI assignments read it on the audio thread. */
    std::atomic<int32_t> mCurrentPage { 0 };
};
