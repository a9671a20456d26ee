#include "KT_Editor/Drawing/KT_AGG_Graphic.h"

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_PngDecoder.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

/** Longest name taken from a file name. */
constexpr size_t kAggGraphicNameChars = 30;
/** Scaled copies are made up to this many pixels a side. */
constexpr float kAggGraphicMaxCopySide = 8192.f;

} // namespace

KT_AGG_Graphic::KT_AGG_Graphic(
    KT_ViewMan* viewMan, const char* path, const char* fileName, int32_t themeId)
    : KT_PngGraphic(viewMan, fileName, themeId)
{
    const char* full = path != nullptr ? path : "";
    if (std::strlen(full) < sizeof(mPath))
        std::snprintf(mPath, sizeof(mPath), "%s", full);
    else
        KT_STD::debugPrint(
            "KT_AGG_Graphic: the path of %s is too long; it will not load", getFileName());
    char name[kAggGraphicNameChars + 1] {};
    const size_t length = std::strlen(getFileName());
    size_t kept = length <= kAggGraphicNameChars ? (length > 4 ? length - 4 : length)
                                                 : kAggGraphicNameChars;
    // Cut on a character boundary.
    while (kept > 0 && kept < length && (uint8_t(getFileName()[kept]) & 0xC0) == 0x80)
        --kept;
    std::memcpy(name, getFileName(), kept);
    name[kept] = '\0';
    setName(name);
}

KT_AGG_Graphic::~KT_AGG_Graphic()
{
    unloadImage();
}

float KT_AGG_Graphic::screenGammaFor(int32_t graphicsGamma)
{
    switch (graphicsGamma) {
    case 0:
        return 2.6f;
    case 1:
        return 2.4f;
    case 3:
        return 2.05f;
    case 4:
        return 1.9f;
    default:
        return 2.2f;
    }
}

float KT_AGG_Graphic::getScreenGamma() const
{
    return mViewMan != nullptr ? screenGammaFor(mViewMan->getGraphicsGamma()) : 2.2f;
}

void KT_AGG_Graphic::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (code == kMsgDropCopies)
        dropScaledCopies();
    KT_PngGraphic::receiveMessage(sender, code, argument, pointer);
}

float KT_AGG_Graphic::getWidth() const
{
    // A size query loads, as drawing does: the graphic is not changed as the skin sees it.
    auto* self = const_cast<KT_AGG_Graphic*>(this);
    if (!isLoaded() && !mLoadFailed)
        self->loadImage();
    return mPixelMap != nullptr ? float(mPixelMap->width) : KT_PngGraphic::getWidth();
}

float KT_AGG_Graphic::getHeight() const
{
    auto* self = const_cast<KT_AGG_Graphic*>(this);
    if (!isLoaded() && !mLoadFailed)
        self->loadImage();
    return mPixelMap != nullptr ? float(mPixelMap->height) : KT_PngGraphic::getHeight();
}

bool KT_AGG_Graphic::loadImage()
{
    if (!isLoaded())
        mLoadFailed = !loadPng(getScreenGamma());
    return isLoaded();
}

bool KT_AGG_Graphic::ensureLoaded()
{
    if (mLoadFailed || !isLoaded()) {
        mLoadFailed = false;
        loadImage();
    }
    return isLoaded();
}

void KT_AGG_Graphic::unloadImage()
{
    dropScaledCopies();
    if (mPixelMap == nullptr)
        return;
    KT_PixMapCache::release(mPixelMap);
    mPixelMap = nullptr;
}

const KT_PixelMap* KT_AGG_Graphic::getPixelMap()
{
    if (!isLoaded() && !mLoadFailed)
        loadImage();
    return mPixelMap;
}

bool KT_AGG_Graphic::loadPng(float screenGamma)
{
    std::lock_guard<std::recursive_mutex> guard(KT_PixMapCache::lock());
    if (mPixelMap != nullptr)
        return true;
    if (mPath[0] == '\0')
        return false;
    const std::string path = mPath;
    const std::string fileName = getFileName();
    KT_PixelMap* map = KT_PixMapCache::find(path, fileName);
    if (map != nullptr && map->gamma != screenGamma) {
        // Shared at another gamma: decoded again in place, for every graphic that shares it.
        KT_PixelMap fresh;
        std::string error;
        if (KT_PngDecoder::decodeFile(mPath, screenGamma, fresh, error))
            KT_PixMapCache::replacePixels(*map, std::move(fresh));
        else
            KT_STD::debugPrint("problem reading '%s': %s", mPath, error.c_str());
    }
    if (map == nullptr) {
        auto fresh = std::make_unique<KT_PixelMap>();
        std::string error;
        if (!KT_PngDecoder::decodeFile(mPath, screenGamma, *fresh, error)) {
            if (error == "no such file" || error == "the file cannot be opened")
                KT_STD::debugPrint("Can't open '%s'", mPath);
            else
                KT_STD::debugPrint("problem reading '%s': %s", mPath, error.c_str());
            return false;
        }
        map = KT_PixMapCache::add(std::move(fresh), path, fileName);
        if (map == nullptr)
            return false;
    }
    mPixelMap = map;
    setWidth(float(map->width));
    setHeight(float(map->height));
    mGraphicFlags = map->hasTransparency() ? 1 : 0;
    if (mGraphicFlags == 0 && mViewMan != nullptr && mViewMan->isEditMode()) {
        mGraphicFlags = 1;
        KT_STD::debugPrint("overriding Alpha - %s\n", getFileName());
    }
    return true;
}

bool KT_AGG_Graphic::reloadOwnImage()
{
    if (!isLoaded())
        return KT_PngGraphic::reloadOwnImage();
    unloadImage();
    mLoadFailed = !loadPng(getScreenGamma());
    sendMessage(kObjControl, kMsgImageReloaded, 0, this);
    return true;
}

void KT_AGG_Graphic::dropScaledCopies()
{
    for (auto& copy : mScaledCopies)
        copy.reset();
}

int32_t KT_AGG_Graphic::getScaledCopyCount() const
{
    int32_t count = 0;
    for (const auto& copy : mScaledCopies)
        count += copy ? 1 : 0;
    return count;
}

void KT_AGG_Graphic::draw(KT_Context* context, const KT_Rect& rect, float value, float rotation,
    float opacity, KT_Colour* colourA, KT_Colour* colourB)
{
    if (!isLoaded() && !mLoadFailed)
        loadImage();
    if (opacity != 1.f || rotation != 0.f) {
        if (auto* agg = dynamic_cast<KT_AGG_Context*>(context))
            agg->drawGraphicRotated(this, rect, rotation, opacity);
        return;
    }
    drawImage(context, rect);
}

namespace {

/** The image stretched to w × h through an offscreen context, kept as straight colour. */
void aggGraphicScale(const KT_PixelMap& image, int32_t w, int32_t h, KT_PixelMap& out)
{
    KT_AGG_Context offscreen(w, h);
    offscreen.drawPixelMapStretched(image, { 0.f, 0.f, float(w), float(h) }, true);
    out.width = w;
    out.height = h;
    out.pixels.resize(size_t(w) * size_t(h) * 4);
    uint8_t* to = out.pixels.data();
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x, to += 4) {
            const uint32_t p = getContextPixel(&offscreen, x, y);
            const uint32_t a = p >> 24;
            for (int c = 0; c < 3; ++c) {
                const uint32_t v = (p >> (8 * c)) & 0xFF;
                to[c] = a == 0 ? 0 : uint8_t(std::min<uint32_t>(255, (v * 255 + a / 2) / a));
            }
            to[3] = uint8_t(a);
        }
    }
}

} // namespace

void KT_AGG_Graphic::drawImage(KT_Context* context, const KT_Rect& rect)
{
    auto* agg = dynamic_cast<KT_AGG_Context*>(context);
    if (agg == nullptr || getPixelMap() == nullptr)
        return;
    const KT_PixelMap& image = *mPixelMap;
    const float w = std::ceil(agg->getScale() * rect.w);
    const bool blend = mGraphicFlags != 0;
    if (w != float(image.width) && w >= 1.f && w <= kAggGraphicMaxCopySide) {
        int32_t freeSlot = -1;
        for (int32_t i = 0; i < kScaledCopies; ++i) {
            auto& slot = mScaledCopies[i];
            if (slot && slot->generation != image.generation)
                slot.reset(); // made from pixels that have changed since
            if (!slot) {
                freeSlot = freeSlot < 0 ? i : freeSlot;
            } else if (float(slot->map.width) == w) {
                agg->drawPixelMapStretched(slot->map, rect, blend);
                return;
            }
        }
        const float h = std::ceil(float(image.height) * w / float(image.width));
        if (freeSlot >= 0 && h >= 1.f && h <= kAggGraphicMaxCopySide) {
            auto copy = std::make_unique<ScaledCopy>();
            copy->generation = image.generation;
            aggGraphicScale(image, int32_t(w), int32_t(h), copy->map);
            mScaledCopies[freeSlot] = std::move(copy);
            agg->drawPixelMapStretched(mScaledCopies[freeSlot]->map, rect, blend);
            return;
        }
        if (freeSlot < 0 && !mNoCacheLogged) {
            mNoCacheLogged = true;
            KT_STD::debugPrint("no cache for %s", getName());
        }
    }
    agg->drawGraphicStretched(this, rect);
}

bool KT_AGG_Graphic::makeMenuBitmap(int32_t size, std::vector<uint32_t>& out)
{
    out.clear();
    if (size < 1 || size > 256 || getPixelMap() == nullptr)
        return false;
    KT_AGG_Context picture(size, size);
    picture.drawPixelMapStretched(*mPixelMap, { 0.f, 0.f, float(size), float(size) }, true);
    out.reserve(size_t(size) * size_t(size));
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x)
            out.push_back(getContextPixel(&picture, x, y));
    return true;
}
