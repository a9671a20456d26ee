#include "ObjectLibrary/MidiModules/MM_MidiModule.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Base/KT_STD.h"
#include "ObjectLibrary/MidiModules/ControlEvent.h"

MM_MidiModule* MM_MidiModule::nullModule()
{
    static MM_Null instance;
    return &instance;
}

MM_MidiModule::MM_MidiModule()
    : next(nullModule())
{
}

MM_MidiModule::MM_MidiModule(NullTag)
    : next(nullptr)
{
}

bool MM_MidiModule::isPlayableNote(int32_t channel, float key)
{
    return channel >= 0 && channel < 16 && key >= 0.f && key <= 127.f;
}

bool MM_MidiModule::processEvent(KT_MidiEvent e)
{
    switch (e.type) {
    case KT_EVENT_Note: {
        // Foreign keys and channels stop here, before any element indexes a table with them.
        if (!isPlayableNote(e.id, e.field1)) {
            if (e.field1 < 0.f)
                KT_RTLog::post(
                    "key %d not in range 0-127", int32_t(e.field1 > -1.0e6f ? e.field1 : -1.0e6f));
            return true;
        }
        const MM_Note note { e.id, int32_t(e.field1), e.field2 };
        noteEvent(&note);
        return true;
    }
    case KT_EVENT_Controller:
    case KT_EVENT_PitchBend:
    case KT_EVENT_ModWheel:
    case KT_EVENT_Pressure:
        controlEvent(ControlEvent::fromMidiEvent(e));
        return true;
    case KT_EVENT_AllNotesOff:
        allNotesOff();
        return next->processEvent(e);
    case KT_EVENT_Sustain:
        sustainPedal(e.field2);
        return true;
    case KT_EVENT_ClockStep:
        clockEvent(e.field1, e.field2);
        return true;
    case KT_EVENT_ClockState:
        transportEvent(e.field1, (e.field2 > -1.0e6f && e.field2 < 1.0e6f) ? int32_t(e.field2) : 0);
        return true;
    default:
        return next->processEvent(e);
    }
}

void MM_MidiModule::setNext(MM_MidiModule* module)
{
    next = module != nullptr ? module : nullModule();
}

void MM_MidiModule::noteEvent(const MM_Note* e)
{
    const MM_Note copy = *e;
    next->noteEvent(&copy);
}

void MM_MidiModule::controlEvent(ControlEvent e)
{
    next->controlEvent(e);
}

void MM_MidiModule::allNotesOff()
{
    next->allNotesOff();
}

void MM_MidiModule::sustainPedal(float value)
{
    next->sustainPedal(value);
}

void MM_MidiModule::clockEvent(float position, float second)
{
    next->clockEvent(position, second);
}

void MM_MidiModule::transportEvent(float value, int32_t flag)
{
    next->transportEvent(value, flag);
}

void MM_MidiModule::extraEvent1(float a, float b, float c)
{
    next->extraEvent1(a, b, c);
}

void MM_MidiModule::extraEvent2(float a, float b, float c)
{
    next->extraEvent2(a, b, c);
}

bool MM_MidiModule::feedEvent(
    MM_MidiModule* module, int32_t type, int32_t id, float field1, float field2, uint32_t timestamp)
{
    return module->processEvent(KT_MidiEvent(type, id, field1, field2, timestamp));
}

// ---- chain end ------------------------------------------------------------------------------

MM_Null::MM_Null()
    : MM_MidiModule(NullTag {})
{
}

bool MM_Null::processEvent(KT_MidiEvent)
{
    return false;
}

void MM_Null::setNext(MM_MidiModule*)
{
    KT_ASSERT(false, "Can't setNext on null object!");
}

void MM_Null::noteEvent(const MM_Note*) { }
void MM_Null::controlEvent(ControlEvent) { }
void MM_Null::allNotesOff() { }
void MM_Null::sustainPedal(float) { }
void MM_Null::clockEvent(float, float) { }
void MM_Null::transportEvent(float, int32_t) { }
void MM_Null::extraEvent1(float, float, float) { }
void MM_Null::extraEvent2(float, float, float) { }
