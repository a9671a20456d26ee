#pragma once
/**
 * `KT_OscModRows`: the oscillator renders' view of the modulation rows of one call.
 *
 * A modulation source s writes 16 values per 64-frame block into row s (one per control step
 * of four frames); a call that starts at sub-block `first` reads its control step k at element
 * 4 first + k. A selector holding a row that the record does not have (negative, beyond the
 * record's rows, or no rows at all) reads zeros instead of memory outside the rows.
 *
 * Thread contract: one object per render call, audio thread or voice worker.
 */
#include "KantilFrame/Objects/KT_RenderIO.h"

#include <cstdint>

class KT_OscModRows {
public:
    static constexpr int32_t kRowLength = 16;
    static constexpr int32_t kMaxRows = 64;

    KT_OscModRows(const KT_RenderIO& io, int32_t firstSubBlock)
        : mRows(io.mModRows)
        , mNumRows(io.mModRows != nullptr
                  ? (io.mNumModBuffers < kMaxRows ? io.mNumModBuffers : kMaxRows)
                  : 0)
        , mOffset(4 * firstSubBlock)
    {
    }

    /** Row `row`'s value at control step k of the call (0 for a row that does not exist). */
    float at(int32_t row, int32_t step) const
    {
        if (row < 0 || row >= mNumRows)
            return 0.0f;
        const int32_t element = mOffset + step;
        if (element < 0 || element >= kRowLength)
            return 0.0f;
        return mRows[kRowLength * row + element];
    }

    /**
     * Row `row` from the call's first control step on (16 - 4 first values, as `at` reads
     * them): zeros for a row that does not exist. For loops over a call's steps, which read
     * one row many times.
     */
    const float* steps(int32_t row) const
    {
        static constexpr float kZeros[kRowLength] = {};
        if (row < 0 || row >= mNumRows || mOffset < 0 || mOffset >= kRowLength)
            return kZeros;
        return mRows + kRowLength * row + mOffset;
    }

private:
    const float* mRows;
    int32_t mNumRows;
    int32_t mOffset;
};
