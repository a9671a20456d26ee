#pragma once
/**
 * `KT_VirtualFile`: what a mountable file system hands out when a path is opened. The caller
 * reads the whole content as one zero-terminated buffer, writes bytes, moves the position and
 * writes printf-style text without knowing where the bytes live. Files are shared through
 * `std::shared_ptr`; the last owner destroys the file.
 *
 * `KT_VirtualErrorFile` stands for an open that failed: it reports an error, answers false to
 * `canRead`/`canWrite`, and any data operation on it is a programming error (an assertion).
 *
 * Thread contract: a file is used by one thread at a time, never on the audio thread or a
 * voice worker.
 */
#include "KantilFrame/Base/KT_STD.h"

#include <cstdint>

class KT_VirtualFile {
public:
    /** Seek origins. */
    static constexpr int kFromStart = 0;
    static constexpr int kFromEnd = 1;
    static constexpr int kFromCurrent = 2;

    virtual ~KT_VirtualFile();
    virtual bool canWrite() = 0;
    virtual bool canRead() = 0;
    virtual bool hasError() = 0;
    virtual int64_t getSize() = 0;
    /** Year * 65536 + month * 256 + day of the last change (which = 0), else 0. */
    virtual int getDateModified(int which) = 0;
    /** True on failure. */
    virtual bool seek(int64_t offset, int origin) = 0;
    virtual int64_t tell() = 0;
    /** The number of bytes written. */
    virtual int write(const void* data, int count) = 0;
    /** The content, zero-terminated, owned by the file; null on error. */
    virtual char* getContentBuffer() = 0;

    /** The byte at `position` of the content (negative positions count from the end, -1 is the
     *  last byte; the size itself reads the terminating zero); 0 outside it or on error. */
    virtual char getChar(int64_t position);
    /**
     * Formats into a buffer of `maxLen` bytes and writes the text (without its zero). A text of
     * `maxLen` bytes or more logs "fprintv: length exceeded maxLen!: %d >= %d" and is written
     * cut to `maxLen` - 1 bytes. Nothing happens on a file with an error.
     */
    virtual void fprintv(unsigned maxLen, const char* format, KT_STD::ArgRecord& record);
    virtual void fprintf(unsigned maxLen, const char* format, ...);

    /**
     * Finishes the file: a file written through a temporary file replaces its target now (the
     * destructor does it otherwise). True when everything reached the disk; false after any
     * error, in which case an old target file is left as it was.
     */
    virtual bool commit();
    /** The number of content bytes `getChar` may address (the buffer holds one more, the 0). */
    virtual int64_t getContentSize();

    /** True while the file has no error. */
    bool isOpen() { return !hasError(); }
};

/** The result of an open that failed. */
class KT_VirtualErrorFile : public virtual KT_VirtualFile {
public:
    bool canWrite() override { return false; }
    bool canRead() override { return false; }
    bool hasError() override { return true; }
    int64_t getSize() override;
    int getDateModified(int which) override;
    bool seek(int64_t offset, int origin) override;
    int64_t tell() override;
    int write(const void* data, int count) override;
    char* getContentBuffer() override;
    bool commit() override { return false; }
    int64_t getContentSize() override { return 0; }
};
