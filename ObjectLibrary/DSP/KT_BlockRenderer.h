#pragma once
/**
 * `KT_BlockRenderer`: lets an algorithm that works only on whole blocks of 4 samples serve calls
 * of any length. Every channel's input is gathered into the algorithm's block buffer; the
 * algorithm processes up to 4 whole blocks at a time; processed samples go back to every
 * channel's output one block (4 samples) later. Output sample i (counted since construction) is
 * processed input sample i - 4; the first four come from block positions 4 .. 7 as the buffer
 * held them at construction.
 *
 * The algorithm type gives the sample type (`Sample`), `getNumSamples()` (the current call's
 * length) and `processBlocks(numBlocks)` (numBlocks of 1 .. 4 whole blocks of the block buffers,
 * in place). A channel without input feeds zeros; one without output drops its samples. Input
 * and output may share storage, and so may the two block buffers (16 samples each at least).
 *
 * Thread contract: `addChannel` allocates (engaging or UI thread); `process` allocates nothing
 * and runs on the audio thread.
 */
#include <algorithm>
#include <cstdint>
#include <vector>

template <typename Algorithm> class KT_BlockRenderer {
public:
    using Sample = typename Algorithm::Sample;
    static constexpr int32_t kBlockSize = 4;
    static constexpr int32_t kMaxBlocks = 4;

    struct Channel {
        const Sample* input;
        Sample* output;
        Sample* blockInput;
        const Sample* blockOutput;
    };

    explicit KT_BlockRenderer(Algorithm* algorithm)
        : mAlgorithm(algorithm)
    {
    }

    void addChannel(
        const Sample* input, Sample* output, Sample* blockInput, const Sample* blockOutput)
    {
        mChannels.push_back(Channel { input, output, blockInput, blockOutput });
    }

    /** Renders one call of getNumSamples() samples over every channel. */
    void process()
    {
        const int32_t n = mAlgorithm->getNumSamples();
        mInPos = 0;
        mOutPos = 0;
        const int32_t room = kBlockSize - mBlockInPos;
        exchange(std::min(n, room));
        int32_t remaining = n - room;
        while (mBlockInPos == kBlockSize) {
            const int32_t numBlocks = std::min((mBlockInPos + remaining) / kBlockSize, kMaxBlocks);
            const int32_t count = numBlocks * kBlockSize - mBlockInPos;
            for (Channel& c : mChannels) {
                for (int32_t k = 0; k < count; ++k)
                    c.blockInput[mBlockInPos + k] = c.input ? c.input[mInPos + k] : Sample(0);
            }
            mBlockInPos += count;
            mInPos += count;
            mAlgorithm->processBlocks(numBlocks);

            const int32_t d = mInPos - mOutPos;
            mBlockOutPos = 0;
            if (d > 0) {
                for (Channel& c : mChannels) {
                    if (c.output) {
                        for (int32_t k = 0; k < d; ++k)
                            c.output[mOutPos + k] = c.blockOutput[k];
                    }
                }
            }
            mBlockOutPos += d;
            mOutPos += d;
            remaining -= d;

            const int32_t m = std::min(remaining, kBlockSize);
            mBlockInPos = 0;
            exchange(m);
            remaining -= kBlockSize;
        }
    }

private:
    /** m samples in and out of the current block, for every channel; m <= 0 does nothing. */
    void exchange(int32_t m)
    {
        if (m <= 0)
            return;
        for (Channel& c : mChannels) {
            for (int32_t k = 0; k < m; ++k) {
                if (c.input && c.output) {
                    const Sample x = c.input[mInPos + k];
                    c.output[mOutPos + k] = c.blockOutput[mBlockOutPos + k];
                    c.blockInput[mBlockInPos + k] = x;
                } else if (c.input) {
                    c.blockInput[mBlockInPos + k] = c.input[mInPos + k];
                } else if (c.output) {
                    c.output[mOutPos + k] = c.blockOutput[mBlockOutPos + k];
                    c.blockInput[mBlockInPos + k] = Sample(0);
                }
            }
        }
        mBlockInPos += m;
        mBlockOutPos += m;
        mInPos += m;
        mOutPos += m;
    }

    Algorithm* mAlgorithm;
    int32_t mBlockInPos = 0;
    int32_t mBlockOutPos = kBlockSize;
    int32_t mInPos = 0;
    int32_t mOutPos = 0;
    std::vector<Channel> mChannels;
};
