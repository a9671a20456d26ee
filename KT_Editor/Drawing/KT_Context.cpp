#include "KT_Editor/Drawing/KT_Context.h"

#include "KT_Files/KT_String.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <cmath>
#include <cstring>

uint32_t getContextPixel(const KT_Context* context, int x, int y)
{
    if (!context || !context->getPixels() || x < 0 || y < 0 || x >= context->getWidth()
        || y >= context->getHeight())
        return 0;
    return context->getPixels()[size_t(y) * size_t(context->getStride()) + size_t(x)];
}

KT_Context::KT_Context()
    : mPoints(new KT_Point[kScratchPoints]())
    , mExtraPoints(new KT_Point[kExtraScratchPoints]())
    , mStrokeLine(new KT_Point[kScratchPoints + 1]())
    , mStrokeOutline(new KT_Point[kScratchPoints]())
{
}

KT_Context::~KT_Context()
{
    if (mOwnsPixels && mPixels)
        KT_FREE(mPixels);
}

void KT_Context::setSize(int width, int height)
{
    mClipRect = { 0.f, 0.f, float(width), float(height) };
    sizeBlurLine(width, height);
    reserveFillRows(width, height);
    const int64_t capacity = int64_t(mHeight) * int64_t(mStride);
    mWidth = mStride = width;
    mHeight = height;
    const int64_t area = int64_t(width) * int64_t(height);
    if (capacity >= area && (mPixels || area == 0))
        return;
    if (mOwnsPixels && mPixels)
        KT_FREE(mPixels);
    mPixels = nullptr;
    mOwnsPixels = false;
    if (area > 0) {
        mPixels = static_cast<uint32_t*>(KT_ALLOC(size_t(area) * 4));
        std::memset(mPixels, 0, size_t(area) * 4);
        mOwnsPixels = true;
    }
}

void KT_Context::setOrigin(float x, float y)
{
    mOriginX = x;
    mOriginY = y;
}

void KT_Context::setScale(float scale, float width, float height)
{
    mScale = scale;
}

void KT_Context::setBlendMode(int mode)
{
    if (mode != 0)
        mBlendMode = mode;
}

KT_Colour* KT_Context::setColourRGBA(float r, float g, float b, float a)
{
    mPlainColour.setRGBA(r, g, b, a);
    mPaint = &mPlainColour;
    return &mPlainColour;
}

KT_Colour* KT_Context::setColour(uint32_t rgba)
{
    const KT_Colour packed(rgba);
    return setColourRGBA(packed.getRed(), packed.getGreen(), packed.getBlue(), packed.getAlpha());
}

void KT_Context::setColourAt(const KT_Colour* colour, float position)
{
    if (!colour) {
        setColourRGBA(0.f, 0.f, 0.f, 1.f);
        return;
    }
    mPlainColour.blend(colour, position);
    setColourRGBA(mPlainColour.getRed(), mPlainColour.getGreen(), mPlainColour.getBlue(),
        mPlainColour.getAlpha());
}

void KT_Context::setPaint(KT_Colour* colour)
{
    if (!colour) {
        setColourRGBA(0.f, 0.f, 0.f, 1.f);
        return;
    }
    mPlainColour.copyColour(*colour);
    setColourRGBA(mPlainColour.getRed(), mPlainColour.getGreen(), mPlainColour.getBlue(),
        mPlainColour.getAlpha());
    mPaint = colour;
}

KT_Colour* KT_Context::resolveColour(const KT_Colour* colour)
{
    if (colour)
        mResolvedColour.copyColour(*colour);
    if (mTintColour)
        mResolvedColour.tint(*mTintColour);
    return &mResolvedColour;
}

void KT_Context::fillPolygonWith(const KT_Point* points, int count, KT_Colour* paint)
{
    KT_Colour* saved = mPaint;
    mPaint = paint;
    fillPolygon(points, count, nullptr);
    mPaint = saved;
}

void KT_Context::strokePolylineWith(
    const KT_Point* points, int count, float width, bool closed, KT_Colour* paint)
{
    KT_Colour* saved = mPaint;
    mPaint = paint;
    strokePolyline(points, count, width, closed);
    mPaint = saved;
}

void KT_Context::drawLine(const KT_Point& a, const KT_Point& b, float width)
{
    mPoints[0] = a;
    mPoints[1] = b;
    strokePolyline(mPoints.get(), 2, width, false);
}

float KT_Context::getDeviceFontSize() const
{
    return std::floor(getScale() * mFontSize);
}

float KT_Context::getTextWidth(const KT_String& text)
{
    return getTextWidthDevice(text.toUtf8().c_str()) / mScale;
}

const char* KT_Context::fitText(const char* text, float maxWidth)
{
    if (!text)
        text = "";
    std::memset(mFitBuffer, 0, sizeof(mFitBuffer));
    // No room at all is an empty line; it also keeps the shortening below from dividing by a
    // margin-less width of 0.
    if (maxWidth <= 0.f)
        return mFitBuffer;
    const float w = getTextWidthDevice(text);
    if (maxWidth >= w - 8.f) {
        std::strncpy(mFitBuffer, text, kFitBufferSize - 1);
        return mFitBuffer;
    }
    // Here w - 8 > maxWidth > 0.
    const size_t length = std::strlen(text);
    int n = int(float(length) * maxWidth / (w - 8.f));
    if (n > kFitBufferSize - 1)
        n = kFitBufferSize - 1;
    KT_STD::truncateMiddle(mFitBuffer, text, n);
    return mFitBuffer;
}

std::string KT_Context::truncateText(const char* text, float maxWidth, KT_TextTruncationMode mode)
{
    KT_ASSERT_AT(mode != KT_TextTruncationMode::kNone, "KT_ViewGraphic", __LINE__,
        "mode != KT_TextTruncationMode::kNone");
    KT_ASSERT_AT(mode == KT_TextTruncationMode::kLeft || mode == KT_TextTruncationMode::kRight,
        "KT_ViewGraphic", __LINE__, "mode is kLeft or kRight");
    std::string work = text ? text : "";
    std::string result = work;
    while (maxWidth < getTextWidthDevice(result.c_str()) - 8.f) {
        if (work.empty())
            break;
        // Whole UTF-8 characters, so that what is left stays valid text.
        if (mode == KT_TextTruncationMode::kLeft) {
            int bytes = 1;
            KT_STD::decodeUtf8Char(work.c_str(), &bytes);
            work.erase(0, size_t(bytes < 1 ? 1 : bytes));
            result = "..." + work;
        } else {
            size_t last = work.size() - 1;
            while (last > 0 && (static_cast<unsigned char>(work[last]) & 0xC0) == 0x80)
                --last;
            work.erase(last);
            result = work + "...";
        }
    }
    return result;
}

void KT_Context::setTextOffset(float x, float y)
{
    mTextOffsetX = x;
    mTextOffsetY = y;
}

void KT_Context::drawTextUnbuffered(const char* text, const KT_Rect& r, int alignment, int flags)
{
    if (!mPixels)
        drawText(text, r, alignment, flags);
}

float KT_Context::drawTextInRect(
    const char* text, const KT_Rect& r, int alignment, float lineHeight)
{
    float used = 0.f;
    const float bottom = r.y + r.h - lineHeight * 0.5f;
    KT_Rect line { r.x, r.y, r.w, lineHeight };
    pushClip();
    intersectClipRect(r);
    const char* rest = text ? text : "";
    char buffer[kWrapLineSize];
    for (int pass = 0;; ++pass) {
        if (pass >= kWrapMaxPasses) {
            KT_STD::debugPrint("lots of iterations...");
            break;
        }
        int consumed = 0;
        int length = 0;
        int spaceLength = -1;
        int spaceAt = 0;
        bool finished = false;
        while (consumed < 127) {
            const char c = rest[consumed];
            if (c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' ') {
                buffer[length] = 0;
                if (r.w < getTextWidthDevice(buffer) / mScale) {
                    if (spaceLength >= 0) {
                        length = spaceLength;
                        consumed = spaceAt + 1;
                    }
                    break;
                }
                if (c == '\r' || c == '\n') {
                    const char pair = c == '\r' ? '\n' : '\r';
                    consumed += rest[consumed + 1] == pair ? 2 : 1;
                    break;
                }
                if (c == 0) {
                    finished = true;
                    break;
                }
                if (c == ' ') {
                    spaceLength = length;
                    spaceAt = consumed;
                }
            }
            buffer[length++] = c;
            ++consumed;
        }
        buffer[length] = 0;
        if (consumed == 0)
            break;
        if (line.y < bottom)
            drawText(buffer, line, alignment, 0);
        line.y += lineHeight;
        used += lineHeight;
        if (line.y > bottom || finished || rest[consumed] == 0)
            break;
        rest += consumed;
    }
    popClip();
    return used;
}

void KT_Context::intersectClipRect(const KT_Rect& r)
{
    mClipRect.intersect(r);
}

void KT_Context::pushClip()
{
    // The depth grows only when the entry fits: a push too many is logged and changes nothing
    // (no throw out of a drawing pass, no entry past the stack).
    try {
        KT_ASSERT_AT(mClipDepth + 1 < kClipStackSize, "KT_ViewGraphic", __LINE__,
            "currentState < (sizeof(stateClipBounds)/sizeof(KT_Rect*))");
    } catch (const char*) {
        return;
    }
    ++mClipDepth;
    mClipStack[mClipDepth] = mClipRect;
}

int KT_Context::popClip()
{
    mClipRect = mClipStack[mClipDepth];
    if (mClipDepth > 0)
        --mClipDepth;
    return mClipDepth;
}

void KT_Context::setShadowOffset(float x, float y)
{
    mShadowOffsetX = x;
    mShadowOffsetY = y;
}

void KT_Context::clear()
{
    if (mPixels)
        std::memset(mPixels, 0, size_t(mHeight) * size_t(mStride) * 4);
}

void KT_Context::addLight(KT_ContextLight* light)
{
    if (mNumLights >= kMaxLights)
        return;
    mLights[mNumLights++] = light;
    if (light)
        light->prepare(this);
}

void KT_Context::addPrimitive(KT_ContextPrimitive* primitive)
{
    if (mNumPrimitives >= kMaxPrimitives)
        return;
    mPrimitives[mNumPrimitives++] = primitive;
    if (primitive)
        primitive->prepare(this);
}

const KT_Colour& KT_Context::paintOrPlain()
{
    if (!mPaint) {
        KT_STD::debugPrint("PaintColour is NULL");
        return mPlainColour;
    }
    return *mPaint;
}
