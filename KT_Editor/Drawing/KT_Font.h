#pragma once
/**
 * `KT_Font`: a TrueType font file the editor can draw with. The drawing context that renders
 * text asks for the file's path as a narrow (UTF-8) text once and keeps it in the font's own
 * 512-byte path buffer; the software context only stores the font pointer.
 *
 * Thread contract: UI thread.
 */
#include "KT_Files/KT_FileObject.h"

#include <string>

class KT_Font {
public:
    /** Size of the path buffer, terminator included. */
    static constexpr int kPathBufferSize = 512;

    /** A font read from `file`; `name` is how skins and menus call it (the file name when
        empty). */
    explicit KT_Font(const KT_FileObject& file, const char* name = nullptr);
    ~KT_Font();
    KT_Font(const KT_Font&) = delete;
    KT_Font& operator=(const KT_Font&) = delete;

    const KT_FileObject& getFile() const { return mFile; }
    const std::string& getName() const { return mName; }
    /** The file's path as UTF-8, cut at whole characters to fit the buffer; null until
        `fillPathBuffer` ran. */
    const char* getPathBuffer() const { return mPathBuffer; }
    /** Makes the path buffer when there is none yet; answers it. */
    const char* fillPathBuffer();

private:
    KT_FileObject mFile;
    std::string mName;
    char* mPathBuffer = nullptr;
};
