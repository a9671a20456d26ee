#include "ObjectLibrary/MidiModules/MM_Chord.h"

void MM_Chord::noteEvent(const MM_Note* e)
{
    if (e->velocity > 0.f) {
        if (notes.size() < KT_NoteList::capacity())
            notes.add(*e);
    } else if (e->velocity == 0.f) {
        notes.removeKey(e->key);
    }
    MM_MidiModule::noteEvent(e);
}

void MM_Chord::allNotesOff()
{
    notes.clear();
}
