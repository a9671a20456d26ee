#pragma once
/**
 * `EventToBufferConverter`: turns the timed value changes of one block of 64 frames into a step
 * row, each value holding from its event's frame up to the next event. `FramesPerValue` is 1 for
 * the audio-rate row (64 values) and 4 for the modulation-rate row (16 values); an event at
 * frame t takes effect from row index t / FramesPerValue.
 *
 * `addEvent` and `process` write the current value from the position up to the new index, so
 * each index of the processed length is written once per block; only the last value carries
 * into the next block. A frame beyond the block (below 0 or above 64) is clamped to the row, so
 * nothing is written outside it.
 *
 * Thread contract: a converter belongs to one render path (audio thread or voice worker); it
 * allocates nothing and fails in no way.
 */
#include <cstdint>

template <int32_t FramesPerValue> class EventToBufferConverter {
public:
    static constexpr int32_t kBlockFrames = 64;
    static constexpr int32_t kRowLength = kBlockFrames / FramesPerValue;

    /** Writes into the caller's row of kRowLength values. */
    explicit EventToBufferConverter(float* row)
        : mRow(row)
    {
    }
    EventToBufferConverter(const EventToBufferConverter&) = delete;
    EventToBufferConverter& operator=(const EventToBufferConverter&) = delete;

    void addEvent(int32_t frame, float value)
    {
        const int32_t index = rowIndex(frame);
        fill(index);
        mValue = value;
        mPosition = index;
    }

    /** Completes the block up to numFrames; the rest of the row stays as it was. */
    void process(int32_t numFrames)
    {
        fill(rowIndex(numFrames));
        mPosition = 0;
    }

    float getValue() const { return mValue; }

private:
    static int32_t rowIndex(int32_t frame)
    {
        const int32_t index = frame / FramesPerValue;
        return index < 0 ? 0 : (index > kRowLength ? kRowLength : index);
    }
    void fill(int32_t end)
    {
        for (int32_t i = mPosition; i < end; ++i)
            mRow[i] = mValue;
    }

    float* mRow;
    int32_t mPosition = 0;
    float mValue = 0.0f;
};

using KT_AudioEventBuffer = EventToBufferConverter<1>;
using KT_ModEventBuffer = EventToBufferConverter<4>;
