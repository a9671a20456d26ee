#pragma once
// How failing checks print a MIDI event: in the global namespace, the event's own, where the
// test framework's output looks for it.

#include "KantilFrame/Midi/KT_MidiEvent.h"

#include <ostream>

inline std::ostream& operator<<(std::ostream& os, const KT_MidiEvent& e)
{
    return os << "{" << e.type << ", " << e.id << ", " << e.field1 << ", " << e.field2 << ", "
              << e.timestamp << "}";
}
