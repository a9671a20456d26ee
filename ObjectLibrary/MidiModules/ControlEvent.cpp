#include "ObjectLibrary/MidiModules/ControlEvent.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Base/KT_STD.h"

namespace {
constexpr int32_t kPressureOffset = 1100;

/** Truncates a number from outside; values no int holds (or NaN) become a foreign -100000. */
int32_t truncated(float v)
{
    return (v > -1.0e6f && v < 1.0e6f) ? int32_t(v) : -100000;
}
} // namespace

ControlEvent ControlEvent::fromMidiEvent(const KT_MidiEvent& e)
{
    ControlEvent c;
    c.channel = e.id;
    c.value = e.field2;
    c.time = 0;
    switch (e.type) {
    case KT_EVENT_Controller:
        c.controller = truncated(e.field1);
        break;
    case KT_EVENT_PitchBend:
        c.controller = -1;
        break;
    case KT_EVENT_ModWheel:
        c.controller = 1;
        break;
    case KT_EVENT_Pressure:
        c.controller = truncated(e.field1) + kPressureOffset;
        break;
    default:
        KT_RTLog::post("ControlEvent fromMidiEvent(KT_MidiEvent e) bad type: %d", e.type);
        c.channel = -99;
        c.controller = 0;
        c.value = 0.f;
        break;
    }
    return c;
}

bool ControlEvent::tryToMidiEvent(KT_MidiEvent& out) const
{
    if (controller == -2 || controller == 1)
        out = KT_MidiEvent(KT_EVENT_ModWheel, channel, 1.f, value, 0);
    else if (controller >= 0 && controller <= 999)
        out = KT_MidiEvent(KT_EVENT_Controller, channel, float(controller), value, 0);
    else if (controller == -1)
        out = KT_MidiEvent(KT_EVENT_PitchBend, channel, 0.f, value, 0);
    else if (controller >= 1000 && controller <= 1999)
        out = KT_MidiEvent(
            KT_EVENT_Pressure, channel, float(controller - kPressureOffset), value, 0);
    else
        return false;
    return true;
}

KT_MidiEvent ControlEvent::toMidiEvent() const
{
    KT_MidiEvent out;
    const bool converted = tryToMidiEvent(out);
    KT_ASSERT(converted, "Can't convert to KT_MidiEvent!");
    return out;
}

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
