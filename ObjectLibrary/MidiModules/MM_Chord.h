#pragma once
/**
 * `MM_Chord`: collects the held notes (a key pressed twice is held twice; a note off removes the
 * first entry of its key on any channel) and passes every note on.
 *
 * Thread contract: audio thread; no allocation, no lock.
 */
#include "ObjectLibrary/MidiModules/KT_NoteList.h"
#include "ObjectLibrary/MidiModules/MM_MidiModule.h"

class MM_Chord : public MM_MidiModule {
public:
    /** Adds (velocity > 0, while not full) or removes (velocity 0), then passes the note on. */
    void noteEvent(const MM_Note* e) override;
    /** Clears the list; does not call next. */
    void allNotesOff() override;
    int32_t getNumNotes() const { return notes.size(); }
    const KT_NoteList& getNotes() const { return notes; }

private:
    KT_NoteList notes;
};
