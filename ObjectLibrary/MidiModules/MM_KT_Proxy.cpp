#include "ObjectLibrary/MidiModules/MM_KT_Proxy.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_MidiEventChain.h"
#include "ObjectLibrary/MidiModules/ControlEvent.h"

bool MM_KT_Proxy::processEvent(KT_MidiEvent e)
{
    if (MM_MidiModule::processEvent(e))
        return true;
    KT_ASSERT(receiver1 != nullptr, "have no receiver.");
    receiver1->processMidiEvent(e.type, e.id, e.field1, e.field2, e.timestamp);
    return false;
}

void MM_KT_Proxy::noteEvent(const MM_Note* e)
{
    KT_ASSERT(e->key >= 0, "e.key >= 0");
    KT_ASSERT(e->key <= 127, "e.key <= 127");
    send(KT_MidiEvent(KT_EVENT_Note, e->channel, float(e->key), e->velocity, 0));
}

void MM_KT_Proxy::controlEvent(ControlEvent e)
{
    KT_MidiEvent out;
    if (!e.tryToMidiEvent(out)) {
        KT_RTLog::post("MM_KT_Proxy: controller %d has no MIDI form", e.controller);
        return;
    }
    send(out);
}

void MM_KT_Proxy::allNotesOff()
{
    send(KT_MidiEvent(KT_EVENT_AllNotesOff, 0, 0.f, 0.f, 0));
}

void MM_KT_Proxy::sustainPedal(float value)
{
    send(KT_MidiEvent(KT_EVENT_Sustain, 0, 0.f, value, 0));
}

void MM_KT_Proxy::clockEvent(float position, float second)
{
    send(KT_MidiEvent(KT_EVENT_ClockStep, 0, position, second, 0));
}

void MM_KT_Proxy::transportEvent(float value, int32_t flag)
{
    send(KT_MidiEvent(KT_EVENT_ClockState, 0, value, float(flag), 0));
}

bool MM_KT_Proxy::filterControl(const KT_MidiEvent&)
{
    return false;
}

void MM_KT_Proxy::send(const KT_MidiEvent& e)
{
    if (e.type >= KT_EVENT_Controller && e.type <= KT_EVENT_ModWheel) {
        if (receiver2 != nullptr && !filterControl(e))
            receiver2->processMidiEvent(e.type, e.id, e.field1, e.field2, e.timestamp);
        return;
    }
    KT_ASSERT(receiver1 != nullptr, "have no receiver.");
    receiver1->processMidiEvent(e.type, e.id, e.field1, e.field2, e.timestamp);
}
