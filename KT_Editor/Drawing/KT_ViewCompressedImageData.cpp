#include "KT_Editor/Drawing/KT_ViewCompressedImageData.h"

#include "KT_Editor/Drawing/KT_Context.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>

KT_ViewPixelRun::KT_ViewPixelRun(int x, int y, const uint32_t* pixels, uint16_t length)
    : mX(x)
    , mY(y)
    , mLength(length)
{
    if (length == 0 || !pixels) {
        KT_STD::debugPrint("error: KT_ViewPixelRun::KT_ViewPixelRun -> dataLengthInPixels == 0");
        mLength = 0;
        return;
    }
    mData.reset(new uint8_t[size_t(length) * 4]);
    uint8_t* out = mData.get();
    for (int k = 0; k < length; ++k, out += 4) {
        const uint32_t word = pixels[k];
        out[0] = uint8_t(word >> 16); // red
        out[1] = uint8_t(word >> 8); // green
        out[2] = uint8_t(word); // blue
        out[3] = uint8_t(word >> 24); // alpha
    }
}

KT_ViewPixelRun::~KT_ViewPixelRun() = default;

KT_ViewCompressedImageData::~KT_ViewCompressedImageData() = default;

void KT_ViewCompressedImageData::encode(const KT_Context* context)
{
    const uint32_t* pixels = context ? context->getPixels() : nullptr;
    const int width = pixels ? context->getWidth() : 0;
    const int height = pixels ? context->getHeight() : 0;
    const int stride = pixels ? context->getStride() : 0;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels + size_t(y) * size_t(stride);
        int start = -1;
        for (int x = 0; x <= width; ++x) {
            const bool visible = x < width && (row[x] >> 24) != 0;
            // A run ends at a transparent pixel, at the row's end, or when it is full.
            if (start >= 0 && (!visible || x - start == KT_ViewPixelRun::kMaxLength)) {
                mRuns.push_back(
                    std::make_unique<KT_ViewPixelRun>(start, y, row + start, uint16_t(x - start)));
                start = -1;
            }
            if (visible && start < 0)
                start = x;
        }
    }
    mFilled = true;
}

void KT_ViewCompressedImageData::draw(KT_Context* context, int dx, int dy)
{
    mBusy = true;
    uint32_t* pixels = context ? context->getPixels() : nullptr;
    if (!pixels)
        return;
    const int64_t width = context->getWidth();
    const int64_t height = context->getHeight();
    const size_t stride = size_t(context->getStride());
    for (const auto& run : mRuns) {
        const int64_t y = int64_t(run->mY) + dy;
        if (y < 0 || y >= height || run->mLength == 0)
            continue;
        const int64_t x0 = int64_t(run->mX) + dx;
        const int64_t from = x0 < 0 ? -x0 : 0;
        const int64_t to = std::min<int64_t>(run->mLength, width - x0);
        uint32_t* row = pixels + size_t(y) * stride;
        const uint8_t* data = run->mData.get();
        for (int64_t k = from; k < to; ++k) {
            const uint8_t* bytes = data + k * 4;
            // Back to the context's order: blue, green, red, alpha in memory.
            row[x0 + k] = uint32_t(bytes[2]) | (uint32_t(bytes[1]) << 8)
                | (uint32_t(bytes[0]) << 16) | (uint32_t(bytes[3]) << 24);
        }
    }
}

void KT_ViewCompressedImageData::clear()
{
    mRuns.clear();
    mFilled = false;
}
