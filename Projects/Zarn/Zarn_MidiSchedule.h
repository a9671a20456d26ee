#pragma once
/**
 * `Zarn_MidiSchedule`: MIDI channel messages placed at frames of a rendered stream, handed out
 * block by block in frame order. `Zarn_RenderSession` plays them into its instance; zarn-render
 * plays the same schedule into a plug-in through a host, so both renders get the same messages
 * at the same frames.
 *
 * Thread contract: used from one thread at a time (no engine state: any thread).
 */
#include <cstddef>
#include <cstdint>
#include <vector>

class Zarn_MidiSchedule {
public:
    /** One MIDI message (1 to 3 bytes) at a frame of the rendered stream. */
    struct MidiMessage {
        int64_t frame;
        uint8_t bytes[3];
        int32_t size;
    };

    explicit Zarn_MidiSchedule(double sampleRate)
        : mSampleRate(sampleRate)
    {
    }

    /** Frames of `seconds` at the schedule's rate (rounded, never negative). */
    int64_t framesOf(double seconds) const;

    /** Queues a MIDI message (channel messages; others are ignored) at `seconds`. */
    void queueMessage(double seconds, const uint8_t* bytes, int32_t size);
    /** Queues a note on at `start` and its note off `length` seconds later. */
    void queueNote(
        double start, double length, int32_t note, int32_t velocity, int32_t channel = 0);
    /** A short phrase: a rising arpeggio, then a held chord; returns its length in seconds. */
    double queueBuiltInPhrase();
    /** Seconds up to the last queued message (0 when there is none). */
    double eventsEndSeconds() const;
    /** Messages queued but not yet handed out. */
    int64_t pendingMessages() const { return int64_t(mEvents.size() - mNext); }

    /**
     * Hands out, in frame order, the messages not handed out yet whose frame lies before `end`
     * (among equal frames in queue order): `take(message)` for each.
     */
    template <class Take> void takeBefore(int64_t end, Take&& take)
    {
        sortEvents();
        while (mNext < mEvents.size() && mEvents[mNext].frame < end)
            take(mEvents[mNext++]);
    }

private:
    void sortEvents();

    double mSampleRate;
    std::vector<MidiMessage> mEvents;
    size_t mNext = 0;
    bool mSorted = true;
};
