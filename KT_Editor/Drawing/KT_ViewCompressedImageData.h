#pragma once
/**
 * `KT_ViewCompressedImageData`: a mostly transparent picture (the modulation wires drawn over the
 * whole editor) kept as the horizontal runs of its non-transparent pixels. The wire code draws
 * the wires once into a scratch context, `encode`s that context, and on each redraw `draw`s the
 * runs back into a context instead of painting the wires again.
 *
 * Byte order. A run stores its pixels as the bytes red, green, blue, alpha (premultiplied, as in
 * the context), while contexts hold blue, green, red, alpha. `encode` swaps red and blue into
 * the run and `draw` swaps them back, so a picture drawn from its runs is the same, byte for
 * byte, as the context it was encoded from: a cached wire looks exactly like a painted one.
 *
 * `draw` replaces the destination pixels (no blending) and skips what falls outside the buffer.
 *
 * Thread contract: one thread at a time: the worker that paints and encodes the wires, or the UI
 * thread that draws them; the owner hands the object over between the two (`isBusy`).
 */
#include <cstdint>
#include <memory>
#include <vector>

class KT_Context;

/** One horizontal run of non-transparent pixels. */
class KT_ViewPixelRun {
public:
    /** The most pixels one run holds; a longer stretch becomes several runs. */
    static constexpr int kMaxLength = 65535;

    /**
     * The run at column x of row y from `length` context pixel words (0xAARRGGBB), stored as the
     * bytes red, green, blue, alpha. A length of 0 is logged and makes an empty run.
     */
    KT_ViewPixelRun(int x, int y, const uint32_t* pixels, uint16_t length);
    virtual ~KT_ViewPixelRun();
    KT_ViewPixelRun(const KT_ViewPixelRun&) = delete;
    KT_ViewPixelRun& operator=(const KT_ViewPixelRun&) = delete;

    int mX = 0;
    int mY = 0;
    /** 4 × mLength bytes: red, green, blue, alpha a pixel. */
    std::unique_ptr<uint8_t[]> mData;
    uint16_t mLength = 0;
};

class KT_ViewCompressedImageData {
public:
    KT_ViewCompressedImageData() = default;
    virtual ~KT_ViewCompressedImageData();
    KT_ViewCompressedImageData(const KT_ViewCompressedImageData&) = delete;
    KT_ViewCompressedImageData& operator=(const KT_ViewCompressedImageData&) = delete;

    /** Appends the runs of the context's pixels with alpha above 0, row by row, left to right
        (none without a buffer); then the data is filled. */
    void encode(const KT_Context* context);
    /** Writes every run into the context shifted by (dx, dy), replacing the pixels there, red
        and blue back in the context's order; pixels outside the buffer are skipped. */
    void draw(KT_Context* context, int dx, int dy);
    /** Deletes all runs; the data is no longer filled. */
    void clear();

    bool isFilled() const { return mFilled; }
    bool isBusy() const { return mBusy; }
    int getNumRuns() const { return int(mRuns.size()); }
    /** Run i in encoding order (0 .. getNumRuns() - 1). */
    const KT_ViewPixelRun* getRun(int i) const { return mRuns[size_t(i)].get(); }

private:
    std::vector<std::unique_ptr<KT_ViewPixelRun>> mRuns;
    bool mFilled = false;
    bool mBusy = false;
};
