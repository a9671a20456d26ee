#pragma once
/**
 * Decoded images and the process-wide pixmap cache.
 *
 * A `KT_PixelMap` is one decoded PNG: 4 bytes a pixel in the order blue, green, red, alpha,
 * straight (not premultiplied) colour, rows top to bottom with no gap. Image graphics of every
 * editor in the process share decoded maps through the cache, keyed by the image's path and file
 * name: one entry (and one map) a key, counted by its users. When a user asks for the image at a
 * screen gamma other than the one the map was decoded for, the map is decoded again and its
 * pixels are replaced in place, so every graphic sharing it shows the new gamma; the map's
 * generation counts these replacements, so that copies made from it (scaled copies) can tell
 * they are stale.
 *
 * The image-load lock (`KT_PixMapCache::lock`) serialises loads and every change of the list; it
 * is recursive so that a load may call the cache's own operations while holding it.
 *
 * Thread contract: any thread; every operation takes the image-load lock.
 */
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct KT_PixelMap {
    int32_t width = 0;
    int32_t height = 0;
    /** width × height × 4 bytes: B, G, R, A. */
    std::vector<uint8_t> pixels;
    /** The screen gamma the pixels were decoded for. */
    float gamma = 0.f;
    /** Counts replacements of the pixels (a new decode at another gamma). */
    uint32_t generation = 0;

    bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
    /** Whether any pixel's alpha is below 255 (the scan stops at the first). */
    bool hasTransparency() const;
    /** The pixel word at x, y as 0xAARRGGBB; 0 outside. */
    uint32_t pixelAt(int32_t x, int32_t y) const;
};

namespace KT_PixMapCache {

/** The image-load lock: held for the whole of a load, and by every cache operation. */
std::recursive_mutex& lock();

/** The map of that key with its use count raised, or null. */
KT_PixelMap* find(const std::string& path, const std::string& fileName);

/**
 * Adds a freshly decoded map under the key with one use. When the key has an entry already, that
 * entry's map takes the new pixels in place (its generation advances), its use count is raised,
 * and the existing map is the answer: one entry a key, whoever decoded first.
 */
KT_PixelMap* add(
    std::unique_ptr<KT_PixelMap> map, const std::string& path, const std::string& fileName);

/** Replaces the map's pixels with those of `fresh` (same object; generation advances). */
void replacePixels(KT_PixelMap& map, KT_PixelMap&& fresh);

/** One use of the map ends; the last one deletes the entry and the map. Null is ignored; a map
 *  the cache does not hold is logged and left alone. */
void release(KT_PixelMap* map);

/** Entries in the cache (tests and logs). */
size_t entryCount();
/** Users of the map; 0 when the cache does not hold it. */
int32_t useCount(const KT_PixelMap* map);

} // namespace KT_PixMapCache
