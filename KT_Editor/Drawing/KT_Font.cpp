#include "KT_Editor/Drawing/KT_Font.h"

#include "KantilFrame/Base/KT_STD.h"

#include <cstring>

KT_Font::KT_Font(const KT_FileObject& file, const char* name)
    : mFile(file)
{
    if (name && *name) {
        mName = name;
    } else {
        KT_String fileName;
        mFile.getName(fileName);
        mName = fileName.toUtf8();
    }
}

KT_Font::~KT_Font()
{
    if (mPathBuffer)
        KT_FREE(mPathBuffer);
}

const char* KT_Font::fillPathBuffer()
{
    if (!mPathBuffer) {
        mPathBuffer = static_cast<char*>(KT_ALLOC(kPathBufferSize));
        // copyToBuffer zero-fills size + 1 bytes and cuts at whole characters.
        mFile.getPathRef().copyToBuffer(mPathBuffer, kPathBufferSize - 1, 0);
    }
    return mPathBuffer;
}
