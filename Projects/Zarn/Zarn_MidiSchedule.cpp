#include "Projects/Zarn/Zarn_MidiSchedule.h"

#include <algorithm>
#include <cmath>

namespace {

/** Data bytes that follow a channel status byte; -1 for anything that is not a channel message. */
int32_t channelMessageLength(uint8_t status)
{
    switch (status & 0xF0) {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0:
        return 3;
    case 0xC0:
    case 0xD0:
        return 2;
    default:
        return -1;
    }
}

} // namespace

int64_t Zarn_MidiSchedule::framesOf(double seconds) const
{
    if (!(seconds > 0.0))
        return 0;
    return int64_t(std::llround(seconds * mSampleRate));
}

void Zarn_MidiSchedule::queueMessage(double seconds, const uint8_t* bytes, int32_t size)
{
    if (bytes == nullptr || size < 1)
        return;
    const int32_t length = channelMessageLength(bytes[0]);
    if (length < 0 || size < length)
        return;
    MidiMessage message { framesOf(seconds), { bytes[0], 0, 0 }, length };
    for (int32_t k = 1; k < length; ++k)
        message.bytes[k] = uint8_t(bytes[k] & 0x7F);
    if (!mEvents.empty() && message.frame < mEvents.back().frame)
        mSorted = false;
    mEvents.push_back(message);
}

void Zarn_MidiSchedule::queueNote(
    double start, double length, int32_t note, int32_t velocity, int32_t channel)
{
    const uint8_t status = uint8_t(std::clamp(channel, 0, 15));
    const uint8_t key = uint8_t(std::clamp(note, 0, 127));
    const uint8_t on[3] = { uint8_t(0x90 | status), key, uint8_t(std::clamp(velocity, 1, 127)) };
    const uint8_t off[3] = { uint8_t(0x80 | status), key, 0 };
    queueMessage(start, on, 3);
    queueMessage(start + std::max(0.0, length), off, 3);
}

double Zarn_MidiSchedule::queueBuiltInPhrase()
{
    // A rising arpeggio of C major, then the chord held: single voices first, then several.
    const int32_t arpeggio[4] = { 48, 52, 55, 60 };
    for (int32_t k = 0; k < 4; ++k)
        queueNote(0.5 * k, 0.45, arpeggio[k], 100);
    for (const int32_t note : { 48, 55, 64 })
        queueNote(2.0, 1.5, note, 90);
    return 3.5;
}

double Zarn_MidiSchedule::eventsEndSeconds() const
{
    int64_t last = 0;
    for (const MidiMessage& m : mEvents)
        last = std::max(last, m.frame);
    return double(last) / mSampleRate;
}

void Zarn_MidiSchedule::sortEvents()
{
    if (mSorted)
        return;
    // Messages already handed out stay where they are; the rest keep their queue order among
    // equal frames (a note off queued before a note on of the same frame stays first).
    std::stable_sort(mEvents.begin() + std::ptrdiff_t(mNext), mEvents.end(),
        [](const MidiMessage& a, const MidiMessage& b) { return a.frame < b.frame; });
    mSorted = true;
}
