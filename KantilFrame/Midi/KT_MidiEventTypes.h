#pragma once
/**
 * The numbers MIDI input travels as: the status bytes of raw MIDI messages, the controller
 * numbers the audio manager treats apart, and the event types of `KT_MidiEvent` (and of the MIDI
 * event chain's five values).
 *
 * The event type values are part of the stored event form and of the chain's protocol: never
 * renumber them. The fields an event type uses are listed in KT_MidiEvent.h.
 */
#include <cstdint>

/** High nibble of a channel message's status byte (the low nibble is the channel). */
enum KT_MidiStatus : int32_t {
    KT_MIDI_NoteOff = 0x80,
    KT_MIDI_NoteOn = 0x90,
    KT_MIDI_PolyPressure = 0xA0,
    KT_MIDI_Controller = 0xB0,
    KT_MIDI_ProgramChange = 0xC0,
    KT_MIDI_ChannelPressure = 0xD0,
    KT_MIDI_PitchBend = 0xE0,
};

/** Controller numbers the audio manager treats apart from the other controllers. */
enum KT_MidiController : int32_t {
    KT_CC_BankSelect = 0,
    KT_CC_ModWheel = 1,
    KT_CC_Sustain = 64,
    KT_CC_AllNotesOff = 123,
};

/** `KT_MidiEvent::type`. */
enum KT_MidiEventType : int32_t {
    KT_EVENT_Note = 0,
    KT_EVENT_Controller = 1,
    KT_EVENT_PitchBend = 2,
    KT_EVENT_ModWheel = 3,
    KT_EVENT_Pressure = 4,
    KT_EVENT_AllNotesOff = 6,
    /** Handed to the parameter manager at once, never queued. */
    KT_EVENT_ParameterValue = 7,
    KT_EVENT_Sustain = 8,
    KT_EVENT_ClockStep = 11,
    KT_EVENT_ClockState = 12,
    KT_EVENT_ControlA = 16,
    KT_EVENT_ControlB = 17,
};

/**
 * Whether an event of this type may enter the MIDI chain at the audio manager (queued, or for
 * `KT_EVENT_ParameterValue` applied at once). The chain's clock link makes the clock events
 * from the host's transport, so any from outside are dropped, like the values that name no
 * event.
 */
constexpr bool KT_isInputEventType(int32_t type)
{
    switch (type) {
    case KT_EVENT_Note:
    case KT_EVENT_Controller:
    case KT_EVENT_PitchBend:
    case KT_EVENT_ModWheel:
    case KT_EVENT_Pressure:
    case KT_EVENT_AllNotesOff:
    case KT_EVENT_ParameterValue:
    case KT_EVENT_Sustain:
    case KT_EVENT_ControlA:
    case KT_EVENT_ControlB:
        return true;
    default:
        return false;
    }
}
