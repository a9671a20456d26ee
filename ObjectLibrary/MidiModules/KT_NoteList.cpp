#include "ObjectLibrary/MidiModules/KT_NoteList.h"

#include "KantilFrame/Base/KT_STD.h"

#include <cstdlib>

void KT_NoteList::add(const MM_Note& note)
{
    KT_ASSERT(numEvents < MaxNumEvents, "numEvents < MaxNumEvents");
    entries[numEvents++] = note;
}

const MM_Note& KT_NoteList::get(int32_t i) const
{
    KT_ASSERT(i >= 0 && i + nextEvent < numEvents, "i + nextEvent < numEvents");
    return entries[nextEvent + i];
}

void KT_NoteList::removeKey(int32_t key)
{
    for (int32_t i = nextEvent; i < numEvents; ++i) {
        if (entries[i].key != key)
            continue;
        for (int32_t j = i + 1; j < numEvents; ++j)
            entries[j - 1] = entries[j];
        --numEvents;
        return;
    }
}

MM_Note KT_NoteList::findKey(int32_t key) const
{
    MM_Note result {};
    for (int32_t i = nextEvent; i < numEvents; ++i)
        if (entries[i].key == key)
            result = entries[i];
    return result;
}

MM_Note KT_NoteList::nextAbove(int32_t key) const
{
    MM_Note result { 0, 127, 0.f };
    for (int32_t i = nextEvent; i < numEvents; ++i)
        if (key < entries[i].key && entries[i].key <= result.key)
            result = entries[i];
    return result;
}

MM_Note KT_NoteList::highest() const
{
    MM_Note result {};
    for (int32_t i = nextEvent; i < numEvents; ++i)
        if (entries[i].key >= result.key)
            result = entries[i];
    return result;
}

MM_Note KT_NoteList::nextBelow(int32_t key) const
{
    MM_Note result {};
    for (int32_t i = nextEvent; i < numEvents; ++i)
        if (result.key <= entries[i].key && entries[i].key < key)
            result = entries[i];
    return result;
}

MM_Note KT_NoteList::lowest() const
{
    MM_Note result { 0, 127, 0.f };
    for (int32_t i = nextEvent; i < numEvents; ++i)
        if (entries[i].key <= result.key)
            result = entries[i];
    return result;
}

MM_Note KT_NoteList::nextInPlayOrder(int32_t key) const
{
    MM_Note result {};
    for (int32_t i = nextEvent; i + 1 < numEvents; ++i)
        if (entries[i].key == key)
            result = entries[i + 1];
    return result;
}

MM_Note KT_NoteList::first() const
{
    return size() > 0 ? entries[nextEvent] : MM_Note {};
}

MM_Note KT_NoteList::random() const
{
    const int32_t n = size();
    return n > 0 ? entries[nextEvent + std::rand() % n] : MM_Note {};
}
