#pragma once
/**
 * `KT_File`: a disk file with a handle: open, read, write, seek, size, modification date,
 * deletion to the Trash and revealing in the file browser.
 *
 * Errors are the numbers of `KT_FileErrors` (0 for success). Only regular files open: a folder,
 * a device or a pipe is refused with 5 (access denied) and never blocks the caller.
 *
 * The file owns its handle: the destructor closes it, and a copy holds a duplicate of it (the
 * same open file and position), so that no copy can close another's handle.
 *
 * Thread contract: one file is used by one thread at a time, never on the audio thread or a
 * voice worker.
 */
#include "KT_Files/KT_FileObject.h"

#include <cstdint>

class KT_File : public KT_FileObject {
public:
    /** Open modes. */
    static constexpr int kModeRead = 0;
    static constexpr int kModeWrite = 1;
    static constexpr int kModeReadWrite = 2;
    /** Seek origins. */
    static constexpr int kFromStart = 0;
    static constexpr int kFromEnd = 1;
    static constexpr int kFromCurrent = 2;

    KT_File();
    explicit KT_File(const KT_String& path);
    explicit KT_File(const std::u16string& path);
    /** UTF-8 path. */
    explicit KT_File(const std::string& path);
    KT_File(const KT_File& other);
    KT_File& operator=(const KT_File& other);
    ~KT_File() override;

    /**
     * Opens the existing file: mode 0 reads, 1 writes, any other reads and writes; the status
     * becomes 1, 2 or 3. An open handle is closed first. On failure the "k-vz Error 3" box, once.
     */
    int open(int mode);
    int openForReading() { return open(kModeRead); }
    /** Closes the handle (invalid in every case). */
    int close();
    bool isOpen() const { return mHandle >= 0; }

    /** Reads up to `count` bytes; fewer at the end of the file. */
    int read(void* buffer, int count, int& bytesRead);
    /** Writes `count` bytes; a short write (a full disk) is an error. */
    int write(const void* data, int count, int& bytesWritten);
    /** Origin 0 from the start, 1 from the end, 2 from the current position; any other counts
     *  from the start. A position before the start is kNegativeSeek (131). */
    int seek(int64_t offset, int origin);
    int tell(int64_t& position);
    int getSize(int64_t& size);
    /** Flushes the written bytes to the disk. */
    int sync();

    /** Year * 65536 + month * 256 + day of the last write (UTC), computed once; 1 when the
     *  entry cannot be opened. */
    int getDateModified();
    /** True when the entry (file or folder) could be opened for the date query. */
    bool existsOnDisk();
    /** Moves the file or folder to the Trash. */
    bool moveToRecycleBin();
    /** Opens the folder that holds the entry in the file browser. */
    bool revealInExplorer();

private:
    int mHandle = -1;
};
