#include "KT_Editor/Drawing/KT_PixMapCache.h"

#include "KantilFrame/Base/KT_STD.h"

#include <list>

bool KT_PixelMap::hasTransparency() const
{
    const size_t count = pixels.size() / 4;
    for (size_t i = 0; i < count; ++i)
        if (pixels[i * 4 + 3] != 255)
            return true;
    return false;
}

uint32_t KT_PixelMap::pixelAt(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
    if (at + 3 >= pixels.size())
        return 0;
    return uint32_t(pixels[at]) | uint32_t(pixels[at + 1]) << 8 | uint32_t(pixels[at + 2]) << 16
        | uint32_t(pixels[at + 3]) << 24;
}

namespace {

struct PixMapCacheEntry {
    std::string path;
    std::string fileName;
    std::unique_ptr<KT_PixelMap> map;
    int32_t uses = 0;
};

/** Newest first. Made on first use and never destroyed: graphics of editors that outlive static
 *  destruction (a host unloading late) still find a list to leave. */
std::list<PixMapCacheEntry>& pixMapCacheEntries()
{
    static auto* entries = new std::list<PixMapCacheEntry>();
    return *entries;
}

PixMapCacheEntry* pixMapCacheFind(const std::string& path, const std::string& fileName)
{
    for (PixMapCacheEntry& entry : pixMapCacheEntries())
        if (entry.fileName == fileName && entry.path == path)
            return &entry;
    return nullptr;
}

} // namespace

namespace KT_PixMapCache {

std::recursive_mutex& lock()
{
    static auto* mutex = new std::recursive_mutex();
    return *mutex;
}

KT_PixelMap* find(const std::string& path, const std::string& fileName)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    PixMapCacheEntry* entry = pixMapCacheFind(path, fileName);
    if (entry == nullptr)
        return nullptr;
    ++entry->uses;
    return entry->map.get();
}

void replacePixels(KT_PixelMap& map, KT_PixelMap&& fresh)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    const uint32_t generation = map.generation + 1;
    map.width = fresh.width;
    map.height = fresh.height;
    map.pixels = std::move(fresh.pixels);
    map.gamma = fresh.gamma;
    map.generation = generation;
}

KT_PixelMap* add(
    std::unique_ptr<KT_PixelMap> map, const std::string& path, const std::string& fileName)
{
    if (!map)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(lock());
    if (PixMapCacheEntry* entry = pixMapCacheFind(path, fileName)) {
        replacePixels(*entry->map, std::move(*map));
        ++entry->uses;
        return entry->map.get();
    }
    auto& entries = pixMapCacheEntries();
    entries.push_front(PixMapCacheEntry { path, fileName, std::move(map), 1 });
    return entries.front().map.get();
}

void release(KT_PixelMap* map)
{
    if (map == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> guard(lock());
    auto& entries = pixMapCacheEntries();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->map.get() != map)
            continue;
        if (--it->uses <= 0)
            entries.erase(it);
        return;
    }
    KT_STD::debugPrint("KT_PixMapCache::release: a pixel map the cache does not hold");
}

size_t entryCount()
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    return pixMapCacheEntries().size();
}

int32_t useCount(const KT_PixelMap* map)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    for (const PixMapCacheEntry& entry : pixMapCacheEntries())
        if (entry.map.get() == map)
            return entry.uses;
    return 0;
}

} // namespace KT_PixMapCache
