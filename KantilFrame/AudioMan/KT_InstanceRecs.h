#pragma once
/**
 * `KT_InstanceRecs`: the process-wide records of the plug-in IDs in use (32 records).
 *
 * Each record holds what all live instances of one plug-in ID share: the number of live
 * instances, the published-parameter table, the listing of the "MIDI Programs" folder, the MIDI
 * program list and the product's audio preferences. The first live instance of an ID fills the
 * shared parts; later instances find them here. A record keeps its ID and contents when its
 * last instance goes, so the next instance of the ID finds them again; the records and what they
 * hold are released at process exit.
 *
 * Thread contract: any thread; one process-wide mutex guards the table. The contents of a
 * record are filled and replaced only under that mutex (instances may start on several host
 * threads at once); a shared part, once installed, stays while instances live, so a reader that
 * took it under the mutex may keep using it.
 */
#include "KantilFrame/Midi/KT_MidiPrograms.h"

#include <cstdint>
#include <memory>
#include <mutex>

class KT_PublishedParameterTable;
class KT_PreferencesAudio;

struct KT_InstanceRecord {
    /** Four-character plug-in ID; 0 = free. */
    uint32_t pluginID = 0;
    /** Live instances of the ID. */
    int32_t numInstances = 0;
    /** Published-parameter table, created once by the first instance. */
    std::shared_ptr<KT_PublishedParameterTable> customParamTable;
    /** Listing of the "MIDI Programs" folder, as programs. */
    std::shared_ptr<KT_MidiProgramList> midiProgramListing;
    /** The MIDI program bank: the program list with each program's data. */
    std::shared_ptr<KT_MidiProgramBank> midiPrograms;
    /**
     * Whether the shared parts (MIDI programs, published-parameter table, MIDI-assign map) were
     * loaded for the live instances; cleared when the last instance goes, so the next first
     * instance loads them afresh.
     */
    bool sharedPartsLoaded = false;
    /** Whether the first instance found the MIDI bank cache file up to date. */
    bool midiBankCacheUpToDate = false;
    /** The product's audio preferences (released through their own table at exit). */
    std::shared_ptr<KT_PreferencesAudio> preferences;
};

class KT_InstanceRecs {
public:
    static constexpr int32_t kNumRecords = 32;

    /**
     * Counts one more live instance of id: the record with that ID, else the first free record
     * takes the ID with count 1. Returns the record index, or -1 (logged "ALERT! No free
     * instance record for Plug-In ID %X") when all 32 records hold other IDs. Any thread.
     */
    static int32_t registerInstance(uint32_t id);
    /** Counts one live instance of id less (never below 0); returns the remaining count. */
    static int32_t unregisterInstance(uint32_t id);
    /** Index of the record of id, or -1. Any thread. */
    static int32_t find(uint32_t id);
    /** Live instances of id (0 without a record). Any thread. */
    static int32_t getInstanceCount(uint32_t id);
    /** The record at index (0..31), or null outside. Its contents: UI thread. */
    static KT_InstanceRecord* getRecord(int32_t index);
    /** The process-wide mutex of the table (held for compound updates of a record). */
    static std::recursive_mutex& mutex();
    /**
     * Frees every record without live instances, with its contents, so that a test starts from
     * an empty table. Tests only; UI thread.
     */
    static void releaseUnusedForTesting();
};
