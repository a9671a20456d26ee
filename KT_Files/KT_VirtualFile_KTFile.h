#pragma once
/**
 * `KT_VirtualFile_KTFile`: the virtual file over a disk file (`KT_File`), made by the platform
 * file system. Open from construction to destruction.
 *
 * Every failing operation sets the error flag, which is never cleared; once it is set, every
 * operation but `hasError` returns at once with a neutral result (false, 0, no buffer; `seek`
 * answers true).
 *
 * A file opened for writing by the platform file system is written into a temporary file
 * beside its target; `commit` (or the destructor) flushes it, renames it over the target and
 * syncs the folder, so that a failed write never leaves a half-written user file behind and a
 * finished one survives a power loss. Temporaries that writes killed half way left behind are
 * removed by the next write into the same folder (`KT_FileObject::createReplacementFile`).
 *
 * Thread contract: one thread at a time, never the audio thread or a voice worker.
 */
#include "KT_Files/KT_File.h"
#include "KT_Files/KT_VirtualFile.h"

#include <memory>

class KT_VirtualFile_KTFile : public virtual KT_VirtualFile, public KT_File {
public:
    /** Open modes. */
    static constexpr int kModeRead = 0;
    static constexpr int kModeWrite = 1;
    static constexpr int kModeReadWrite = 2;
    /** Seek origins (the same in both bases). */
    static constexpr int kFromStart = KT_VirtualFile::kFromStart;
    static constexpr int kFromEnd = KT_VirtualFile::kFromEnd;
    static constexpr int kFromCurrent = KT_VirtualFile::kFromCurrent;
    /** Largest content `getContentBuffer` loads; a larger file is an error. */
    static constexpr int64_t kMaxContentBytes = int64_t(256) << 20;

    /**
     * Copies the disk file and opens it in `mode` unless `failed` is set (which starts the file
     * with its error flag). A non-empty `replaceTarget` makes the disk file a temporary that
     * replaces that path when the file is committed.
     */
    KT_VirtualFile_KTFile(
        const KT_File& file, int mode, bool failed, const KT_String& replaceTarget = KT_String());
    ~KT_VirtualFile_KTFile() override;

    /** The virtual file's meaning: true while it has no error. */
    using KT_VirtualFile::isOpen;

    bool canWrite() override;
    bool canRead() override;
    bool hasError() override { return mError; }
    /** The caller found the content wrong: a replacing file is then removed, never renamed. */
    void markFailed() { mError = true; }
    int64_t getSize() override;
    int getDateModified(int which) override;
    bool seek(int64_t offset, int origin) override;
    int64_t tell() override;
    int write(const void* data, int count) override;
    char* getContentBuffer() override;
    bool commit() override;
    int64_t getContentSize() override;

private:
    int mMode;
    std::unique_ptr<char[]> mContent;
    int64_t mContentSize = 0;
    bool mError;
    KT_String mReplaceTarget;
    bool mCommitted = false;
};
