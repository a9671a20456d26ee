#pragma once
/**
 * `ControlEvent`: one controller value as the MIDI modules pass it on (continuous controllers
 * 0..999, pitch bend -1, key pressure 1100 + key).
 *
 * Only the controller and the value are serialised (12 bytes: tag 864, controller, value);
 * channel and time stay in memory. The reader also accepts records written without the tag.
 *
 * Thread contract: the stream operations run on any non-real-time thread (they may throw the
 * serialization's "s.good()" assertion); the plain fields are used on the audio thread.
 */
#include "KT_Files/KT_Serialization.h"
#include "KantilFrame/Midi/KT_MidiEvent.h"

#include <cstdint>

class ControlEvent : public KT_Serializable {
public:
    /** First value of a tagged record. */
    static constexpr int32_t kTag = 864;

    int32_t channel = 0;
    int32_t controller = 0;
    float value = 0.f;
    int32_t time = 0;

    /**
     * From a controller event: type 1 controller field1, type 2 pitch bend (-1), type 3 the
     * modulation wheel (1), type 4 pressure (1100 + key); channel id, value field2, time 0. Any
     * other type logs "ControlEvent fromMidiEvent(KT_MidiEvent e) bad type: %d" and gives
     * {channel -99, controller 0, value 0, time 0}. Audio thread.
     */
    static ControlEvent fromMidiEvent(const KT_MidiEvent& e);
    /** The way back; fails the assertion "Can't convert to KT_MidiEvent!" for foreign numbers. */
    KT_MidiEvent toMidiEvent() const;
    /** `toMidiEvent` without the assertion: false (out untouched) for foreign numbers. Audio
     * thread. */
    bool tryToMidiEvent(KT_MidiEvent& out) const;

    /** 12. */
    int32_t getSerializedSize() const override;
    /** Tag, controller, value. */
    void write(std::ostream& s) const override;
    /** One int: the tag (then the controller follows) or the controller itself; then the value. */
    void read(std::istream& s) override;
};
