#include "ObjectLibrary/MidiModules/ControlEvent.h"

int32_t ControlEvent::getSerializedSize() const
{
    return 12;
}

void ControlEvent::write(std::ostream& s) const
{
    KT_Serialization::writeInt(s, kTag);
    KT_Serialization::writeInt(s, controller);
    KT_Serialization::writeFloat(s, value);
}

void ControlEvent::read(std::istream& s)
{
    int32_t first = 0;
    KT_Serialization::readInt(s, first);
    if (first == kTag)
        KT_Serialization::readInt(s, controller);
    else
        controller = first;
    KT_Serialization::readFloat(s, value);
}
