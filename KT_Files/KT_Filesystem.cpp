#include "KT_Files/KT_Filesystem.h"

#include <algorithm>

namespace {

char foldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Case-insensitive order of UTF-8 texts: ASCII letters folded, other bytes by value.
bool lessIgnoringCase(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(foldAscii(a[i]));
        const unsigned char y = static_cast<unsigned char>(foldAscii(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

bool isRooted(const path& p)
{
    return !p.empty() && p.text().front() == path::kSeparator;
}

// A mount point inside a mounted file system is stored relative ("subfs"), one made at the top
// rooted ("/presets"), and the path a lookup hands down is relative: the names are compared one
// by one, each side's root segment aside. Returns how many of p's segments (its root included)
// the mount point covers, or -1 when it is no whole-segment prefix of p.
int coveredSegments(const path& p, const path& mountPoint)
{
    path::iterator at = p.begin();
    const path::iterator pEnd = p.end();
    int covered = 0;
    if (isRooted(p)) {
        ++at;
        ++covered;
    }
    path::iterator name = mountPoint.begin();
    const path::iterator mountEnd = mountPoint.end();
    if (isRooted(mountPoint))
        ++name;
    for (; name != mountEnd; ++name, ++at, ++covered) {
        if (at == pEnd || *at != *name)
            return -1;
    }
    return covered;
}

} // namespace

std::shared_ptr<KT_Filesystem> KT_Filesystem::create()
{
    return std::make_shared<KT_Filesystem>();
}

KT_Filesystem::~KT_Filesystem() = default;

void KT_Filesystem::addFilter(Filter filter)
{
    if (filter != nullptr)
        mFilters.push_back(filter);
}

void KT_Filesystem::mount(const path& mountPoint, std::shared_ptr<KT_Filesystem> filesystem)
{
    path relative;
    if (const MountEntry* covering = findMount(mountPoint, relative)) {
        covering->filesystem->mount(relative, std::move(filesystem));
        return;
    }
    mMounts.push_back(MountEntry { mountPoint, std::move(filesystem) });
}

bool KT_Filesystem::isExcluded(const path& p) const
{
    bool excluded = false;
    for (Filter filter : mFilters)
        excluded = filter(p) || excluded;
    return excluded;
}

const KT_Filesystem::MountEntry* KT_Filesystem::findMount(const path& p, path& relative) const
{
    const MountEntry* best = nullptr;
    int bestNames = -1;
    int bestCovered = 0;
    for (const MountEntry& entry : mMounts) {
        if (entry.mountPoint.empty())
            continue;
        const int names = entry.mountPoint.getNumSegments() - (isRooted(entry.mountPoint) ? 1 : 0);
        if (names <= bestNames)
            continue;
        const int covered = coveredSegments(p, entry.mountPoint);
        if (covered >= 0) {
            best = &entry;
            bestNames = names;
            bestCovered = covered;
        }
    }
    if (best != nullptr)
        relative = p.getSubSegments(bestCovered, p.getNumSegments());
    return best;
}

bool KT_Filesystem::exists(const path& p)
{
    if (isExcluded(p))
        return false;
    path relative;
    if (const MountEntry* covering = findMount(p, relative))
        return covering->filesystem->exists(relative);
    return existsImpl(p);
}

bool KT_Filesystem::isDirectory(const path& p)
{
    if (isExcluded(p))
        return false;
    path relative;
    if (const MountEntry* covering = findMount(p, relative))
        return covering->filesystem->isDirectory(relative);
    return isDirectoryImpl(p);
}

std::shared_ptr<KT_VirtualFile> KT_Filesystem::open(const path& p, int mode)
{
    KT_ASSERT_AT(!isExcluded(p), "KT_Files/KT_Filesystem", 72, "!isExcluded(p)");
    std::shared_ptr<KT_VirtualFile> file;
    path relative;
    if (const MountEntry* covering = findMount(p, relative))
        file = covering->filesystem->open(relative, mode);
    else
        openImpl(p, file, mode);
    if (!file)
        file = std::make_shared<KT_VirtualErrorFile>();
    return file;
}

std::vector<path> KT_Filesystem::list(const path& p)
{
    std::vector<path> entries;
    path relative;
    if (const MountEntry* covering = findMount(p, relative)) {
        entries = covering->filesystem->list(relative);
        for (path& entry : entries)
            entry = covering->mountPoint / entry;
    } else {
        listImpl(p, entries);
        addMountPointsBelow(p, entries);
    }
    for (size_t i = entries.size(); i-- > 0;) {
        if (isExcluded(entries[i]))
            entries.erase(entries.begin() + std::ptrdiff_t(i));
    }
    std::vector<std::string> keys;
    keys.reserve(entries.size());
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        keys.push_back(entries[i].utf8());
        order[i] = i;
    }
    std::sort(order.begin(), order.end(),
        [&keys](size_t a, size_t b) { return lessIgnoringCase(keys[a], keys[b]); });
    std::vector<path> sorted;
    sorted.reserve(entries.size());
    for (size_t index : order)
        sorted.push_back(entries[index]);
    return sorted;
}

void KT_Filesystem::addMountPointsBelow(const path& folder, std::vector<path>& result) const
{
    const int keep = folder.getNumSegments() + 2 + (folder.empty() ? 1 : 0);
    for (const MountEntry& entry : mMounts) {
        if (!entry.mountPoint.hasPrefix(folder))
            continue;
        const path shown = entry.mountPoint.getSubSegments(0, keep);
        if (std::find(result.begin(), result.end(), shown) == result.end())
            result.push_back(shown);
    }
}

bool KT_Filesystem::existsImpl(const path&)
{
    return false;
}

bool KT_Filesystem::isDirectoryImpl(const path&)
{
    return false;
}

void KT_Filesystem::openImpl(const path&, std::shared_ptr<KT_VirtualFile>&, int) { }

void KT_Filesystem::listImpl(const path&, std::vector<path>&) { }
