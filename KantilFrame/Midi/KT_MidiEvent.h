#pragma once
/**
 * One musical event: notes, controllers, pitch bend, pressure, pedals and the MIDI modules'
 * clock events all travel as `KT_MidiEvent` records. The audio manager queues them with a
 * time stamp within the host block and hands their five values to the instance's MIDI event
 * chain before each render pass.
 *
 * Binary form (24 bytes, each value 4 bytes little-endian): int32 marker 999, int32 type,
 * int32 id, float field1, float field2, uint32 timestamp.
 *
 * Event types (`KT_MidiEventType`): 0 note (field1 key, field2 velocity 0..127, 0 = off),
 * 1 controller (number, value/127), 2 pitch bend (0, -1..8191/8192), 3 modulation wheel (1,
 * value/127), 4 pressure (key or -1, value/127), 6 all notes off, 7 parameter value (never
 * queued), 8 sustain pedal (64, raw value), 11 clock step, 12 clock state, 16 Control A,
 * 17 Control B.
 */
#include "KT_Files/KT_Serialization.h"
#include "KantilFrame/Midi/KT_MidiEventTypes.h"

#include <cstddef>
#include <cstdint>

class KT_MidiEvent : public KT_Serializable {
public:
    /** First value of every serialised event. */
    static constexpr int32_t kMarker = 999;
    /** Bytes of the serialised form. */
    static constexpr size_t kSerializedBytes = 24;

    /** A `KT_MidiEventType` value (kept as an int: the stored form holds any number). */
    int32_t type = 0;
    /** MIDI channel 0..15. */
    int32_t id = 0;
    float field1 = 0.f;
    float field2 = 0.f;
    /** Frame position: within the host block in the queue, within the render pass in the chain. */
    uint32_t timestamp = 0;

    KT_MidiEvent() = default;
    KT_MidiEvent(int32_t type, int32_t id, float field1, float field2, uint32_t timestamp);

    /** 24: the bytes `write` produces. Not on the audio thread (it allocates). */
    int32_t getSerializedSize() const override;

    /** Writes the 24-byte form. Any non-real-time thread; throws on a failing stream. */
    void write(std::ostream& s) const override;

    /**
     * Reads one record. A marker other than 999 consumes only the marker and leaves the event
     * unchanged. All five values are read before any is stored, so a stream that ends inside
     * the record fails the serialization's "s.good()" assertion (a thrown const char*) with the
     * event unchanged. Any non-real-time thread.
     */
    void read(std::istream& s) override;

    /**
     * Reads one record from a byte buffer without throwing or allocating (audio thread safe).
     * Returns true when an event was stored. `used` (may be null) receives the bytes consumed:
     * 24 for a stored event, 4 for a record whose marker is not 999 (event unchanged), 0 when
     * the buffer holds fewer bytes than the record needs (event unchanged).
     */
    bool readFrom(const uint8_t* bytes, size_t size, size_t* used);

    /** Same five values. */
    bool operator==(const KT_MidiEvent& other) const;
};
