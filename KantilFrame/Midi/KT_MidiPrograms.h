#pragma once
/**
 * MIDI programs: numbered presets built from the "/patches/MIDI Programs" folder (bank 0 the
 * files directly in it, banks 1, 2, ... its subfolders in listing order), each keeping the
 * parameter manager's binary value state of its preset, so that a program change applies it
 * without touching a file.
 *
 * The list lives in the instance record of the plug-in ID and is shared by its instances
 * (`KT_MidiProgramBank`). A rebuild makes the new list off the audio thread and publishes it by
 * an atomic pointer swap. A reader (`KT_MidiProgramReader`, held by a program change) counts
 * itself in before it loads the pointer, so an old list is freed only when no reader is
 * counted: at once when none is, else later (the next rebuild, the next timer tick of an
 * instance, or the bank's end).
 *
 * Thread contract: `publish`, `collectRetired` UI thread; readers any thread (a reader never
 * waits, allocates or locks).
 */
#include "KT_Files/KT_Path.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

/** One program: the preset path, its "%d:%d %s" name, bank, number and value state. */
struct KT_MidiProgram {
    path file;
    /** At most 63 characters and a terminator. */
    char name[64] {};
    int32_t bank = 0;
    int32_t program = 0;
    /** The binary parameter state (its size plus 4 bytes reserved, as the state asks). */
    std::vector<uint8_t> state;
    int32_t stateSize = 0;
};

using KT_MidiProgramList = std::vector<KT_MidiProgram>;

class KT_MidiProgramBank {
public:
    KT_MidiProgramBank() = default;
    ~KT_MidiProgramBank();
    KT_MidiProgramBank(const KT_MidiProgramBank&) = delete;
    KT_MidiProgramBank& operator=(const KT_MidiProgramBank&) = delete;

    /** Makes list current (taking it over); the old list is freed once no reader holds it. */
    void publish(KT_MidiProgramList* list);
    /** Frees retired lists when no reader is counted. UI thread. */
    void collectRetired();
    /** Lists waiting to be freed. UI thread. */
    int32_t getNumRetired();
    /** The bank folders of the last build (for the bank cache). UI thread. */
    void setFolders(std::vector<path> folders);
    std::vector<path> getFolders();
    /** Readers counted right now. Any thread. */
    int32_t getNumReaders() const { return mReaders.load(); }

private:
    friend class KT_MidiProgramReader;
    std::atomic<KT_MidiProgramList*> mCurrent { nullptr };
    std::atomic<int32_t> mReaders { 0 };
    std::mutex mRetiredLock;
    std::vector<KT_MidiProgramList*> mRetired;
    std::vector<path> mFolders;
};

/** Holds the current list for reading while it lives. Any thread; never waits. */
class KT_MidiProgramReader {
public:
    explicit KT_MidiProgramReader(KT_MidiProgramBank* bank);
    ~KT_MidiProgramReader();
    KT_MidiProgramReader(const KT_MidiProgramReader&) = delete;
    KT_MidiProgramReader& operator=(const KT_MidiProgramReader&) = delete;
    /** The list seen at construction; null without a bank or list. */
    const KT_MidiProgramList* get() const { return mList; }

private:
    KT_MidiProgramBank* mBank;
    const KT_MidiProgramList* mList = nullptr;
};
