#pragma once
/**
 * A tuning table read from a ".tun" text: the pitch of each of the 128 MIDI keys as a fractional
 * note number in semitones (the untuned key k has the value k; 69.0 is the A of key 69).
 *
 * The text's "[Tuning]" section is read first and its "[Exact Tuning]" section second, wherever
 * the two stand in the text, so exact values replace ordinary ones for the keys they name. A
 * section line is "note <key> = <cents>", the key's pitch in cents above key 0; ';' starts a
 * comment line and '[' ends the section. Keys named in neither section keep their value, and
 * parsing does not reset the table, so a second text changes only the keys it names.
 *
 * Tuning files come from anywhere: lines are read into a bounded buffer (longer lines are cut),
 * key numbers outside 0..127 are ignored, values that are not finite or lie beyond
 * +-kMaxCents are refused, and one parse logs at most kMaxLoggedProblems complaints.
 *
 * The module preset list builds a table from a chosen file and hands the 128 values of
 * `getNote` (keys 0..127) to the voice circuit's tuning table.
 *
 * Thread contract: a value object used by one thread, the thread that loads a tuning preset
 * (never the audio thread: parsing logs and may throw a failed assertion).
 */
#include <cstdint>

class KT_TuneFile {
public:
    static constexpr int32_t kNoteCount = 128;
    /** Characters of a line that are read (a 512-byte buffer with its terminator). */
    static constexpr int kLineCapacity = 511;
    /** Highest pitch `getNote` answers, in semitones. */
    static constexpr float kMaxNote = 150.0f;
    /** Largest magnitude of a cent value that a file may give (1000 semitones). */
    static constexpr float kMaxCents = 100000.0f;
    /** Complaints one parse writes to the log before it only counts them. */
    static constexpr int kMaxLoggedProblems = 16;

    /** The identity table: key k holds k. Any thread. */
    KT_TuneFile();
    /** The identity table, then `parse` (inSuffix, inContent). */
    KT_TuneFile(const char* inSuffix, const char* inContent);

    /**
     * True only for "tun" in any letter case, with or without one leading '.'. Asserts
     * "KT_STD::Strlen(inSuffix) < 16" (a null suffix fails it too). Any thread.
     */
    static bool isSuffixSupported(const char* inSuffix);

    /**
     * Reads the "[Tuning]" and then the "[Exact Tuning]" section of a zero-terminated text into
     * the table. Asserts, in this order, "inContent != nullptr", "inSuffix != nullptr" and
     * "isSuffixSupported(inSuffix)".
     */
    void parse(const char* inSuffix, const char* inContent);

    /** Reads note lines from the text after a section header up to the next '[' line or the
     *  end. Asserts "inContent != nullptr". */
    void parseSection(const char* inContent);

    /**
     * True when the last `parse` found a tuning section. A loader keeps the tuning it had when
     * this is false (the file is then logged as broken).
     */
    bool isUsable() const { return mSectionsFound > 0; }

    /** The key's pitch in semitones, at most kMaxNote. Asserts "inNote >= 0 && inNote < 128". */
    float getNote(int32_t inNote) const;
    /** Another name of `getNote`, used by the built-in self-test cases. */
    float getTargetNote(int32_t inNote) const { return getNote(inNote); }

private:
    void parseSection(const char* inContent, int& ioLogBudget);

    float mNotes[kNoteCount];
    int32_t mSectionsFound = 0;
};
