#include "KantilFrame/Midi/KT_MidiEvent.h"

#include <bit>
#include <sstream>

// The queue of the audio manager is sized for 32-byte events (a table pointer and five words).
static_assert(sizeof(KT_MidiEvent) == 32, "KT_MidiEvent must stay 32 bytes");

KT_MidiEvent::KT_MidiEvent(
    int32_t inType, int32_t inId, float inField1, float inField2, uint32_t inTimestamp)
    : type(inType)
    , id(inId)
    , field1(inField1)
    , field2(inField2)
    , timestamp(inTimestamp)
{
}

int32_t KT_MidiEvent::getSerializedSize() const
{
    std::ostringstream s;
    write(s);
    return int32_t(s.str().size());
}

void KT_MidiEvent::write(std::ostream& s) const
{
    KT_Serialization::writeInt(s, kMarker);
    KT_Serialization::writeInt(s, type);
    KT_Serialization::writeInt(s, id);
    KT_Serialization::writeFloat(s, field1);
    KT_Serialization::writeFloat(s, field2);
    KT_Serialization::writeUInt(s, timestamp);
}

void KT_MidiEvent::read(std::istream& s)
{
    int32_t marker = 0;
    KT_Serialization::readInt(s, marker);
    if (marker != kMarker)
        return;
    // Locals first: a record cut short throws part-way and must not leave half an event.
    int32_t newType = 0;
    int32_t newId = 0;
    float newField1 = 0.f;
    float newField2 = 0.f;
    uint32_t newTimestamp = 0;
    KT_Serialization::readInt(s, newType);
    KT_Serialization::readInt(s, newId);
    KT_Serialization::readFloat(s, newField1);
    KT_Serialization::readFloat(s, newField2);
    KT_Serialization::readUInt(s, newTimestamp);
    id = newId;
    field1 = newField1;
    field2 = newField2;
    timestamp = newTimestamp;
    type = newType;
}

bool KT_MidiEvent::readFrom(const uint8_t* bytes, size_t size, size_t* used)
{
    if (used)
        *used = 0;
    if (!bytes || size < 4)
        return false;
    if (std::bit_cast<int32_t>(KT_Serialization::decodeUInt(bytes)) != kMarker) {
        if (used)
            *used = 4;
        return false;
    }
    if (size < kSerializedBytes)
        return false;
    id = std::bit_cast<int32_t>(KT_Serialization::decodeUInt(bytes + 8));
    field1 = std::bit_cast<float>(KT_Serialization::decodeUInt(bytes + 12));
    field2 = std::bit_cast<float>(KT_Serialization::decodeUInt(bytes + 16));
    timestamp = KT_Serialization::decodeUInt(bytes + 20);
    type = std::bit_cast<int32_t>(KT_Serialization::decodeUInt(bytes + 4));
    if (used)
        *used = kSerializedBytes;
    return true;
}

bool KT_MidiEvent::operator==(const KT_MidiEvent& other) const
{
    return type == other.type && id == other.id && field1 == other.field1 && field2 == other.field2
        && timestamp == other.timestamp;
}
