#pragma once
/**
 * `KT_FileObject`: a named entry of the disk (file or folder) with its kind, status and cached
 * modification date, and the folder operations (child lookup, entering and creating folders,
 * creating and finding files).
 *
 * Disk paths are `KT_String`s with the platform's separator '/'; a folder's path ends with '/'.
 * Every operation answers with the error numbers of `KT_FileErrors` (0 for success). A child
 * that is missing and whose name holds no '.' is also looked for as a shortcut "<name>.lnk"
 * (a symbolic link is followed by the system itself).
 *
 * Names handed to the folder operations may hold '/' (nested names), but no "." or ".." segment:
 * such a name is refused with `KT_FileErrors::kInvalidName`, so that a name taken from a file
 * cannot lead out of the folder. An empty path is no folder: the folder operations refuse it
 * with `KT_FileErrors::kPathNotFound` instead of working in the file system's root.
 *
 * Thread contract: one object is used by one thread at a time; the operations may run on any
 * thread except the audio thread and voice workers.
 */
#include "KT_Files/KT_String.h"

#include <string>

class KT_File;

class KT_FileObject {
public:
    /** Kinds. */
    static constexpr int kKindUnknown = 0;
    static constexpr int kKindFile = 1;
    static constexpr int kKindDirectory = 2;
    /** The separator of disk paths. */
    static constexpr char16_t kSeparator = u'/';

    /** A kind of 2 appends '/' when the (non-empty) path does not end with one. */
    KT_FileObject(const KT_String& path, int kind);
    KT_FileObject(const std::u16string& path, int kind);
    /** An empty path of the given kind. */
    explicit KT_FileObject(int kind);
    KT_FileObject(const KT_FileObject&) = default;
    KT_FileObject& operator=(const KT_FileObject&) = default;
    virtual ~KT_FileObject();

    /** "Directory" when `getKind` is 2, else "File". */
    virtual const char* getTypeName();

    /** The cached kind; while unknown, asks the disk (a missing entry stays unknown). */
    int getKind();

    /** The last component of the path (without a folder's trailing '/'); the whole path when
     *  it has no separator. */
    void getName(KT_String& out) const;
    void getPath(KT_String& out) const;
    const KT_String& getPathRef() const { return mPath; }
    std::u16string getPathWide() const;
    std::string getPathUtf8() const;
    /** Replaces the path; the cached kind and date are kept. */
    void setPath(const KT_String& path);

    /** The path up to its last separator before the last character, with that separator;
     *  `out` is left unchanged when there is none. Always 0. */
    int getParentPath(KT_String& out) const;
    /** Replaces the path by its parent; kPathNotFound (path unchanged) when it has none. */
    int enterParent();

    /** True when path + name exists (or, for a name without '.', path + name + ".lnk");
     *  `isDirectory` receives whether the found entry is a folder (a shortcut counts as a
     *  file). */
    bool findChild(const KT_String& name, bool* isDirectory = nullptr);
    bool findChild(const char* name, bool* isDirectory = nullptr)
    {
        return findChild(KT_String(name), isDirectory);
    }

    /** Creates the folder path + name. */
    int createSubDirectory(const KT_String& name);
    int createSubDirectory(const char* name) { return createSubDirectory(KT_String(name)); }

    /** Enters the child folder: 0, kFileExists (80) when it is a file, kFileNotFound (2) when
     *  it is missing and `create` is clear; with `create` a missing folder is made. */
    int enterSubDirectory(const KT_String& name, bool create);
    int enterSubDirectory(const char* name, bool create)
    {
        return enterSubDirectory(KT_String(name), create);
    }
    int createAndEnterSubDirectory(const KT_String& name);
    int createAndEnterSubDirectory(const char* name)
    {
        return createAndEnterSubDirectory(KT_String(name));
    }

    /**
     * Creates the file path + name (replacing an existing one when `always` is set, otherwise
     * failing when it exists) and closes it at once; `out` gets its path. On failure 5, and the
     * "k-vz Error 1" box once.
     */
    int createFile(const KT_String& name, KT_File& out, bool always);
    int createFile(const char* name, KT_File& out, bool always)
    {
        return createFile(KT_String(name), out, always);
    }

    /**
     * Creates an empty hidden temporary file beside path + name that is to replace it once it
     * is written (see `KT_VirtualFile_KTFile`): `temporary` gets its path and `target` the path
     * to replace (the final target when path + name is a symbolic link). The temporary takes an
     * existing target's permissions. 5 when a folder has the name or nothing can be created
     * (the "k-vz Error 1" box once, naming path + name). First removes the folder's temporaries
     * of exactly this naming pattern that no write has touched for five minutes (left by a write
     * that was killed); no other file is touched.
     */
    int createReplacementFile(const KT_String& name, KT_File& temporary, KT_String& target);

    /** Finds the child file: its path goes to `out` (0); 2 when it is a folder or missing
     *  (unless `create` makes it). */
    int getFile(const KT_String& name, KT_File& out, bool create);
    int getFile(const char* name, KT_File& out, bool create)
    {
        return getFile(KT_String(name), out, create);
    }

protected:
    /** Appends '/' to a non-empty path that does not end with one. False for an empty path. */
    bool ensureTrailingSeparator();
    /** The path as UTF-8 for the system calls. */
    std::string osPath() const { return mPath.toUtf8(); }

    KT_String mPath;
    int mKind = kKindUnknown;
    /** Set by `KT_File::open` to its access (1 read, 2 write, 3 both) and by the date query to
     *  1 (could be opened) or 0. */
    int mStatus = 0;
    /** 0 until queried, then the packed date (1 after a failed query). */
    int mDateModified = 0;
};

/** A folder: kind 2, its path ending with '/'. */
class KT_Directory : public KT_FileObject {
public:
    KT_Directory();
    explicit KT_Directory(const KT_String& path);
    explicit KT_Directory(const std::u16string& path);
    /** UTF-8 path. */
    explicit KT_Directory(const std::string& path);
};

/** True for the names of the temporaries of `createReplacementFile`. */
bool KT_isReplacementTemporaryName(const std::string& name);

/** True when the name is empty or has a "." or ".." segment that could lead out of a folder. */
bool KT_isUnsafeChildName(const KT_String& name);
