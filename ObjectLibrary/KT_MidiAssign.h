#pragma once
/**
 * MIDI assignments: which controller on which channel drives which parameter, in which mode and
 * of which controller type, and the page layout that controller-driven page changes use.
 *
 * One `MidiAssignMap` exists per product in a process: the product's audio preferences create it
 * on first use and every instance of the product shares it (`KT_MidiAssignOwner` is what they
 * provide). It is stored as the text file "/support/com.<maker>.<product>.midiassign.txt" in the
 * product's file system:
 *
 *     // Global MidiCC Map
 *     <two empty lines>
 *     Page1:Main, 0, 2, 0, 0                              page ID, name, left, right, up, down
 *     1:74=VCF1:Cutoff, normal, 0, Continuous7bit, No //Filter:Cutoff
 *     0:7=none, normal, 0, Continuous7bit, No //no parameter
 *
 * Entry lines name the module and parameter by short name (the instance's parameter provider
 * maps them to global indices and back), then mode, page, controller type and whether the entry
 * only acts while its page is shown. MIDI learn adds entries; the editor changes them through
 * InterCom messages to the audio preferences, which write the file after each change and
 * announce it with "MIDI_ASSIGN_MAP_CHANGED" (text: the process-wide generation counter).
 *
 * Files come from anywhere: lines are scanned into bounded fields, malformed lines are skipped
 * with a log line, counts are capped (1023 entries, 127 pages). An entry line that names a
 * parameter this build does not have (a file from another version) is no entry here, but it is
 * the user's: the map keeps its text (`getKeptLines`) and the writer puts it back unchanged, at
 * its place among the entries. The file is written to a temporary file beside it that replaces
 * it only when everything was written; a failed write keeps the old file and answers false.
 *
 * Thread contract: the entries are shared between MIDI learn on the audio thread and InterCom
 * messages on the UI thread; changes hold the map's lock (`lock`/`try_lock`/`unlock`, so that
 * `std::lock_guard<MidiAssignMap>` works; the audio thread only tries it). Reading and writing
 * the file hold the process-wide file lock (then the map's lock), on the UI thread only.
 */
#include "KT_Files/KT_Path.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class KT_Filesystem;
class KT_IParameterProvider;
class KT_InterComObject;

/** Mode indices of an entry (names in `kMidiAssignModeNames`). */
enum MidiAssignMode : uint8_t {
    kMidiAssign_none = 0,
    kMidiAssign_normal = 1,
    kMidiAssign_integer = 2,
    kMidiAssign_fine = 3,
    kMidiAssign_octaves = 4,
    kMidiAssign_semitone = 5,
    kMidiAssign_selected = 6,
    kMidiAssign_fineSelected = 7,
    kMidiAssign_page = 8,
    kMidiAssign_pageUpDown = 9,
    kMidiAssign_pageLeftRight = 10,
    kMidiAssign_pageLeft = 11,
    kMidiAssign_pageRight = 12,
    kMidiAssign_pageUp = 13,
    kMidiAssign_pageDown = 14,
    kMidiAssign_NumModes = 15,
};

/** Controller type indices (names in `kMidiControllerTypeNames`). */
enum MidiControllerType : uint8_t {
    kMidiController_Encoder127 = 0,
    kMidiController_Encoder64 = 1,
    kMidiController_Continuous7bit = 2,
    kMidiController_Continuous14bit = 3,
    kMidiController_NumTypes = 4,
};

/** InterCom subjects about MIDI assignments. */
inline constexpr const char* kMidiAssignMapChangedSubject = "MIDI_ASSIGN_MAP_CHANGED";
inline constexpr const char* kAddMidiAssignSubject = "ADD_MIDI_ASSIGN";
inline constexpr const char* kSingleMidiAssignChangedSubject = "SINGLE_MIDI_ASSIGN_CHANGED";
inline constexpr const char* kSingleMidiAssignDeletedSubject = "SINGLE_MIDI_ASSIGN_DELETED";

/** One controller assignment. */
struct MidiAssignEntry {
    /** MIDI channel 1 to 16; 0: any channel. */
    uint8_t mChannel;
    /** Controller number (0 to 127; above for the 14-bit pairs). */
    uint8_t mController;
    /** Global parameter index; -1 for none. */
    int32_t mParameter;
    /** `MidiAssignMode`. */
    uint8_t mMode;
    /** Editor page the entry belongs to; 0 for none. */
    uint8_t mPage;
    /** Remainder of relative controller steps; 0 when stored. */
    int32_t mAccumulator;
    /** `MidiControllerType`. */
    uint8_t mType;
    /** 1 for entries made from text (file or message), 0 for entries made by MIDI learn. */
    uint8_t mLoaded;
    uint8_t mLoaded2;
    /** 1: acts only while its page is shown ("Yes"); 0: moving it shows its page ("No"). */
    uint8_t mPageBound;
};

/** An entry line naming a parameter this build does not have, kept to be written back. */
struct MidiAssignKeptLine {
    /** The line as read, without its line break (at most `kMaxKeptLineLength` characters). */
    std::string text;
    /** Entries that stood before it: it is written just before the entry of this index. */
    int32_t position;
};

/** One page of the controller page layout. */
struct MidiAssignPage {
    /** At most 23 characters. */
    char mName[24];
    uint8_t mPageID;
    /** Page IDs of the neighbours; 0 for none. */
    uint8_t mLeft;
    uint8_t mRight;
    uint8_t mUp;
    uint8_t mDown;
};

class MidiAssignMap {
public:
    /** Room of the entry block; at most kMaxEntries are kept. */
    static constexpr int32_t kEntryCapacity = 1024;
    static constexpr int32_t kMaxEntries = 1023;
    /** Room of the page block; at most kMaxPages are kept. */
    static constexpr int32_t kPageCapacity = 128;
    static constexpr int32_t kMaxPages = 127;
    /** Longest line the reader takes (longer lines are cut). */
    static constexpr int32_t kMaxLineLength = 127;
    /** Room for one written entry line (names, mode, type and the comment). */
    static constexpr size_t kLineBufferSize = 256;
    /** Kept lines: at most this many, each cut to this length (all a written line can hold). */
    static constexpr int32_t kMaxKeptLines = 1023;
    static constexpr int32_t kMaxKeptLineLength = int32_t(kLineBufferSize) - 1;

    /** Empty: no entries, no pages. Any thread. */
    MidiAssignMap();
    ~MidiAssignMap();
    MidiAssignMap(const MidiAssignMap&) = delete;
    MidiAssignMap& operator=(const MidiAssignMap&) = delete;

    // ---- the map's lock (Lockable) ----------------------------------------------------------
    /** UI thread; the audio thread uses try_lock. */
    void lock() { mLock.lock(); }
    bool try_lock() { return mLock.try_lock(); }
    void unlock() { mLock.unlock(); }

    // ---- look-ups (the caller holds the lock or accepts a concurrent change) ----------------
    /** First entry of channel and controller whose mode is neither "selected" nor
     *  "fineSelected"; null when none. */
    MidiAssignEntry* findEntry(int32_t channel, int32_t controller);
    /** First entry of the parameter whose mode is neither "selected" nor "fineSelected". */
    MidiAssignEntry* findEntryOfParameter(int32_t parameter);
    int32_t getMidiAssignCount() const { return mNumEntries; }
    MidiAssignEntry* getEntries() { return mEntries; }
    int32_t getPageCount() const { return mNumPages; }
    MidiAssignPage* getPages() { return mPages; }
    /** Lines of the last parsed text that name parameters this build lacks, in file order.
     *  UI thread, under the lock. */
    const std::vector<MidiAssignKeptLine>& getKeptLines() const { return mKeptLines; }

    // ---- changes ----------------------------------------------------------------------------
    /**
     * Appends an entry; the caller holds the lock. With kMaxEntries present logs "error: too
     * many midi assigns. cannot set any more!" and returns false.
     */
    bool add(const MidiAssignEntry& entry);
    /** Removes the entry at index under the lock; later entries move up, the freed slot is
     *  cleared, kept lines stay where they stood among the others. False for an index outside
     *  the entries. */
    bool remove(int32_t index);
    /** Removes the entry (a pointer into the entry block). */
    bool remove(const MidiAssignEntry* entry);
    /** Removes every entry of the parameter under the lock; returns how many went. */
    int32_t removeParameter(int32_t parameter);
    /** Sets the count under the lock: n below 1024 (at least 0); above, logs and sets 1023.
     *  Kept lines behind the last entry stay, at the end. */
    void setNumberOfMIDIassigns(int32_t n);
    /** Drops the kept lines under the lock (the user deleted every assignment). UI thread. */
    void clearKeptLines();

    // ---- text -------------------------------------------------------------------------------
    /**
     * Prints one entry line (no line break) into target (size bytes, cut to fit); module and
     * parameter names come from the provider. An entry whose parameter the provider does not
     * know is written without a parameter. Returns the characters written. UI thread.
     */
    static int writeEntry(
        char* target, size_t size, const MidiAssignEntry& entry, KT_IParameterProvider* provider);
    /**
     * One entry line to an entry (see the source for the fields); false for a line that does
     * not scan (logged unless it is blank or a comment) or names an unknown parameter. Any
     * thread that may use the provider.
     */
    static bool parseLine(
        const char* line, MidiAssignEntry& entry, KT_IParameterProvider* provider);
    /** Rebuilds entries, pages and kept lines from a whole file text under the lock. UI
     *  thread. */
    bool parse(const char* text, KT_IParameterProvider* provider);
    /**
     * Reads and parses the file under the process-wide file lock; false (and "No midiassign-file")
     * when it is missing or empty, leaving the map unchanged. UI thread.
     */
    bool readFile(KT_Filesystem& filesystem, const path& filePath, KT_IParameterProvider* provider);
    /**
     * Writes the whole map under the process-wide file lock through a temporary file that
     * replaces the old one; counts the generation on success. False when the file cannot be
     * opened or written (the old file is then left as it was). UI thread.
     */
    bool writeFile(
        KT_Filesystem& filesystem, const path& filePath, KT_IParameterProvider* provider);

    /** "/support/com.<maker>.<product>.midiassign.txt". */
    static std::string getMidiAssignPath(const char* product, const char* maker);
    /** The process-wide count of MIDI-assign file writes. Any thread. */
    static int32_t getMidiAssignMapGeneration();

private:
    /** Builds the file header once. */
    void buildHeader();

    std::mutex mLock;
    MidiAssignEntry mEntries[kEntryCapacity] {};
    int32_t mNumEntries = 0;
    MidiAssignPage mPages[kPageCapacity] {};
    int32_t mNumPages = 0;
    /** Changed only off the audio thread (MIDI learn only appends entries, which moves none). */
    std::vector<MidiAssignKeptLine> mKeptLines;
    char mHeader[128] {};
    int32_t mHeaderLength = 0;
};

/**
 * What the product's audio preferences provide for MIDI assignments: the map (created on first
 * use) and the announcement of a change. MIDI learn and the audio manager reach the map through
 * it. UI thread unless stated otherwise by the implementer.
 */
class KT_MidiAssignOwner {
public:
    /** The product's map, created empty on first use. */
    virtual MidiAssignMap* getMidiAssign() = 0;
    /** Announces a rewritten map (see `KT_sendMidiAssignMapChanged`). */
    virtual void sendUpdateMessage(KT_InterComObject* interCom) = 0;

protected:
    KT_MidiAssignOwner() = default;
    KT_MidiAssignOwner(const KT_MidiAssignOwner&) = default;
    KT_MidiAssignOwner& operator=(const KT_MidiAssignOwner&) = default;
    ~KT_MidiAssignOwner() = default;
};

/**
 * The announcement of a rewritten map: queues "MIDI_ASSIGN_MAP_CHANGED" with the generation
 * counter in decimal to "Preferences", "MidiLearnPane" and "MidiAssignMenu", then sends object
 * message 180 (mask 1, the audio manager) through the InterCom object. False (nothing sent)
 * without an InterCom object. UI thread.
 */
bool KT_sendMidiAssignMapChanged(KT_InterComObject* interCom);
