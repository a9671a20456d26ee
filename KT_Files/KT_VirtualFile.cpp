#include "KT_Files/KT_VirtualFile.h"

#include "KantilFrame/Base/KT_Print.h"

#include <cstdarg>
#include <vector>

namespace {

// Assertions of the error file: data operations on it are programming errors.
#define KT_ERROR_FILE_ASSERT(line)                                                                 \
    KT_ASSERT_AT(false, "kt_files/KT_FileService", line, "!hasError()")

// A formatted text's whole length, measured in growing buffers up to a bound.
int measuredLength(const char* format, const KT_STD::ArgRecord& record, size_t start, int known)
{
    static constexpr size_t kMeasureLimit = size_t(1) << 20;
    int length = known;
    for (size_t size = start * 2; size <= kMeasureLimit; size *= 2) {
        std::vector<char> probe(size);
        length = KT_STD::sprintvRecord(probe.data(), size, format, record);
        if (size_t(length) + 1 < size)
            break;
    }
    return length;
}

} // namespace

KT_VirtualFile::~KT_VirtualFile() = default;

char KT_VirtualFile::getChar(int64_t position)
{
    if (hasError())
        return 0;
    if (position < 0) {
        const int64_t fromEnd = position + getSize();
        return fromEnd >= 0 ? getChar(fromEnd) : 0;
    }
    const char* content = getContentBuffer();
    if (content == nullptr || position > getContentSize())
        return 0;
    return content[position];
}

void KT_VirtualFile::fprintv(unsigned maxLen, const char* format, KT_STD::ArgRecord& record)
{
    if (hasError() || format == nullptr)
        return;
    // One byte more than maxLen tells a text of exactly maxLen bytes from a shorter one.
    std::vector<char> buffer(size_t(maxLen) + 1);
    const int length = KT_STD::sprintvRecord(buffer.data(), buffer.size(), format, record);
    if (size_t(length) >= maxLen) {
        const int whole = measuredLength(format, record, buffer.size(), length);
        KT_STD::debugPrint("fprintv: length exceeded maxLen!: %d >= %d", whole, int(maxLen));
        if (maxLen > 1)
            write(buffer.data(), int(maxLen - 1));
        return;
    }
    if (length > 0)
        write(buffer.data(), length);
}

void KT_VirtualFile::fprintf(unsigned maxLen, const char* format, ...)
{
    if (format == nullptr)
        return;
    KT_STD::ArgRecord record;
    va_list args;
    va_start(args, format);
    KT_STD::captureArgs(record, format, args, false);
    va_end(args);
    fprintv(maxLen, format, record);
}

bool KT_VirtualFile::commit()
{
    return !hasError();
}

int64_t KT_VirtualFile::getContentSize()
{
    return getSize();
}

int64_t KT_VirtualErrorFile::getSize()
{
    KT_ERROR_FILE_ASSERT(141);
    return 0;
}

int KT_VirtualErrorFile::getDateModified(int)
{
    KT_ERROR_FILE_ASSERT(142);
    return 0;
}

bool KT_VirtualErrorFile::seek(int64_t, int)
{
    KT_ERROR_FILE_ASSERT(144);
    return true;
}

int64_t KT_VirtualErrorFile::tell()
{
    KT_ERROR_FILE_ASSERT(145);
    return 0;
}

int KT_VirtualErrorFile::write(const void*, int)
{
    KT_ERROR_FILE_ASSERT(147);
    return 0;
}

char* KT_VirtualErrorFile::getContentBuffer()
{
    KT_ERROR_FILE_ASSERT(148);
    return nullptr;
}
