#pragma once
/**
 * `KT_ProgramBanks`: the MIDI programs of an audio manager. The programs are built from the
 * "/patches/MIDI Programs" folder into the program bank that the instances of one plug-in ID
 * share through their instance record; a program change applies one of them. Beside the program
 * folders lies the bank cache, which the first instance of a product reads to learn whether it is
 * up to date and MIDI learn writes with the MIDI-assign file.
 *
 * Thread contract:
 * - `setMidiProgram`: the audio thread (program changes) or the UI thread; it reads only the
 *   bank kept at set-up, as a counted reader: no look-up, lock or allocation.
 * - Everything else: UI thread (`getMidiProgramBank` takes the instance records' lock on first
 *   use).
 */
#include "KT_Files/KT_Path.h"

#include <atomic>
#include <cstdint>
#include <vector>

class KT_AudioMan;
class KT_MidiProgramBank;
struct KT_MidiProgram;

class KT_ProgramBanks {
public:
    explicit KT_ProgramBanks(KT_AudioMan& owner);
    KT_ProgramBanks(const KT_ProgramBanks&) = delete;
    KT_ProgramBanks& operator=(const KT_ProgramBanks&) = delete;

    // ---- MIDI programs (KT_ProgramBanks.cpp) ----------------------------------------------------
    /**
     * Applies program `program` of the current bank select; copies its name into outText (64
     * bytes, may be null). False when there is none.
     */
    bool setMidiProgram(int32_t program, char* outText);
    /** Appends the programs of one folder listing (each preset loaded through `loadPreset`). */
    void createMidiBank(
        const std::vector<path>& files, int32_t bank, std::vector<KT_MidiProgram>& programs);
    /** The shared program bank of the instance record (made on first use); null without one. */
    KT_MidiProgramBank* getMidiProgramBank();

    // ---- MIDI bank cache (KT_ProgramBankCache.cpp) ----------------------------------------------
    /**
     * Reads "/patches/MIDI Programs/Midi.Bank.Cache.txt" and records in the instance record
     * whether it is up to date: it opens, holds more than one byte, is well-formed and names
     * only existing bank folders. A damaged cache is logged and counts as out of date (the
     * banks are built from the folders). Called by `loadPreferences` for the first instance.
     */
    bool readMidiBankCache();
    /** The instance record's bank-cache flag (false without a record). */
    bool isMidiBankCacheUpToDate();
    /**
     * Writes the bank cache through a temporary file renamed over the old one; false (logged,
     * the old file left as it was) when it cannot be written.
     */
    bool saveMidiBankCache();
    /** The bank cache's part of `KT_MidiInput::writeMidiAssignFile`. */
    void writeMidiBankCache();

private:
    KT_AudioMan& mOwner;
    /** The instance record's program bank, found on the UI thread for program changes. */
    std::atomic<KT_MidiProgramBank*> mProgramBank { nullptr };
};
