#pragma once
/**
 * `KT_PlatformFilesystem`: a file system over one disk folder (its root). Paths handed to it
 * are taken relative to the root, whatever separators they carry.
 *
 * - `exists`/`isDirectory` look the last segment up in its folder (a name without '.' is also
 *   found as a shortcut "<name>.lnk").
 * - `list` names the folder's entries relative to the root ("subfolder/subtestfile.txt");
 *   a folder that is missing or cannot be read lists nothing.
 * - `open` for reading takes the existing file; for writing it creates the file anew: the
 *   bytes go to a temporary file beside it that replaces the old file when the virtual file
 *   is committed or released.
 * A path with a ".." segment never leaves the root: it does not exist, lists nothing and
 * opens nothing. A file system with an empty root holds nothing.
 *
 * Thread contract: any thread except the audio thread and voice workers.
 */
#include "KT_Files/KT_Filesystem.h"

#include <string>

class KT_PlatformFilesystem : public KT_Filesystem {
public:
    /** UTF-8 root folder. */
    explicit KT_PlatformFilesystem(const char* root);
    explicit KT_PlatformFilesystem(const std::string& root);
    /** Wide root folder. */
    explicit KT_PlatformFilesystem(const char16_t* root);
    explicit KT_PlatformFilesystem(const std::u16string& root);
    explicit KT_PlatformFilesystem(const KT_String& root);

    const path& getRoot() const { return mRoot; }

protected:
    bool existsImpl(const path& p) override;
    bool isDirectoryImpl(const path& p) override;
    void openImpl(const path& p, std::shared_ptr<KT_VirtualFile>& out, int mode) override;
    void listImpl(const path& p, std::vector<path>& out) override;

private:
    /** Splits root / p into its folder and last segment for the disk; false when p may not
     *  be served. */
    bool locate(const path& p, std::string& folder, std::string& name, std::string& full) const;
    bool lookUp(const path& p, bool* isDirectory) const;

    path mRoot;
};
