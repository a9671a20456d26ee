#pragma once
/**
 * `KT_NoteList`: up to 256 held notes in the order they were added, with the queries the
 * arpeggiator walks its pattern by. Queries scan in list order; ties go to the later entry; a
 * result with velocity 0 means that no note was found.
 *
 * Thread contract: audio thread; fixed storage, no allocation.
 */
#include "ObjectLibrary/MidiModules/MM_MidiModule.h"

#include <cstdint>

class KT_NoteList {
public:
    static constexpr int32_t MaxNumEvents = 256;

    /** Stores the note last; fails the assertion "numEvents < MaxNumEvents" when full. */
    void add(const MM_Note& note);
    /** Entry i; fails the assertion "i + nextEvent < numEvents" beyond the contents. */
    const MM_Note& get(int32_t i) const;
    int32_t size() const { return numEvents - nextEvent; }
    static constexpr int32_t capacity() { return MaxNumEvents; }
    /** Removes the first entry of key (any channel); nothing when the key is not held. */
    void removeKey(int32_t key);
    void clear()
    {
        numEvents = 0;
        nextEvent = 0;
    }

    MM_Note findKey(int32_t key) const;
    MM_Note nextAbove(int32_t key) const;
    MM_Note highest() const;
    MM_Note nextBelow(int32_t key) const;
    MM_Note lowest() const;
    MM_Note nextInPlayOrder(int32_t key) const;
    MM_Note first() const;
    /** Entry rand() mod size (C library generator). */
    MM_Note random() const;

private:
    int32_t numEvents = 0;
    int32_t nextEvent = 0;
    MM_Note entries[MaxNumEvents] {};
};
