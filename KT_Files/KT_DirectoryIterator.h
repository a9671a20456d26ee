#pragma once
/**
 * `KT_DirectoryIterator`: walks the entries of one folder in the file system's order.
 *
 * Each call of `next` hands out a new `KT_File` or `KT_Directory` with the entry's full path;
 * "." and ".." never appear. A file whose name ends with ".lnk" is a shortcut: when it resolves
 * (see `KT_DirectoryManager::resolveLink`), the entry is a `KT_Directory` on its target (a
 * shortcut always stands for a folder). Symbolic links are followed by the system itself.
 *
 * Thread contract: one iterator is used by one thread at a time, never on the audio thread or
 * a voice worker.
 */
#include "KT_Files/KT_FileObject.h"

#include <functional>
#include <memory>

class KT_DirectoryIterator {
public:
    /** Answers true for the entries to hand out. */
    using Filter = std::function<bool(KT_FileObject*)>;

    /** Walks `folder` (not owned; it must outlive the iterator). */
    explicit KT_DirectoryIterator(KT_FileObject* folder, Filter filter = Filter());
    KT_DirectoryIterator(const KT_DirectoryIterator&) = delete;
    KT_DirectoryIterator& operator=(const KT_DirectoryIterator&) = delete;
    virtual ~KT_DirectoryIterator();

    /** The next entry, or none at the end (also when the folder cannot be read). */
    std::unique_ptr<KT_FileObject> next();

private:
    Filter mFilter;
    KT_FileObject* mFolder;
    void* mSearch = nullptr; // the open directory stream
    bool mStarted = false;
};
