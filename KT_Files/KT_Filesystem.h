#pragma once
/**
 * `KT_Filesystem`: a mount table and exclusion filters over logical paths.
 *
 * A lookup (`exists`, `isDirectory`, `open`, `list`) of a path goes to the mounted file system
 * whose mount point is the longest whole-segment prefix of the path (a root segment on either
 * side aside, so a rooted mount point covers the relative path handed down from an outer
 * mount, and a relative one a rooted path), with the rest of the path
 * made relative (no leading separator; the empty path for the mount point itself); a path that
 * no mount covers goes to the file system's own implementation operations (`existsImpl`,
 * `isDirectoryImpl`, `openImpl`, `listImpl`), which answer nothing in this base class. A mount
 * below an existing mount point is passed on into the covering file system.
 *
 * A path that any filter matches does not exist and is left out of listings; opening one is a
 * programming error. `open` never returns an empty pointer: a failed open yields a
 * `KT_VirtualErrorFile`. Listings are sorted by their text with ASCII letter case ignored.
 *
 * A file system is filled once (filters and mounts) right after creation and then only
 * queried. Thread contract: set up on one thread; queries from any thread except the audio
 * thread and voice workers, one query at a time per file system when its implementation
 * keeps state.
 */
#include "KT_Files/KT_Path.h"
#include "KT_Files/KT_VirtualFile.h"

#include <memory>
#include <vector>

class KT_Filesystem {
public:
    /** Open modes. */
    static constexpr int kRead = 0;
    static constexpr int kWrite = 1;

    /** True means "exclude". */
    using Filter = bool (*)(const path&);

    /** A new empty file system. */
    static std::shared_ptr<KT_Filesystem> create();

    KT_Filesystem() = default;
    KT_Filesystem(const KT_Filesystem&) = delete;
    KT_Filesystem& operator=(const KT_Filesystem&) = delete;
    virtual ~KT_Filesystem();

    void addFilter(Filter filter);
    void mount(const path& mountPoint, std::shared_ptr<KT_Filesystem> filesystem);

    /** True when any filter answers true (every filter is asked). */
    bool isExcluded(const path& p) const;
    bool exists(const path& p);
    bool isDirectory(const path& p);
    /** Never empty; fails the assertion "!isExcluded(p)" for an excluded path. */
    std::shared_ptr<KT_VirtualFile> open(const path& p, int mode);
    std::vector<path> list(const path& p);

protected:
    virtual bool existsImpl(const path& p);
    virtual bool isDirectoryImpl(const path& p);
    virtual void openImpl(const path& p, std::shared_ptr<KT_VirtualFile>& out, int mode);
    virtual void listImpl(const path& p, std::vector<path>& out);

private:
    struct MountEntry {
        path mountPoint;
        std::shared_ptr<KT_Filesystem> filesystem;
    };

    /** The covering mount (the most names; ties keep the earlier) or null, and the path
     *  relative to it. Names are matched segment by segment, rooted or relative, so that a path
     *  handed down into a mounted file system reaches the mounts inside it. */
    const MountEntry* findMount(const path& p, path& relative) const;
    /** Appends each mount point below `folder`, cut to the folder's segments plus 2 (plus 1
     *  more for the empty path), unless already present. */
    void addMountPointsBelow(const path& folder, std::vector<path>& result) const;

    std::vector<MountEntry> mMounts;
    std::vector<Filter> mFilters;
};
