#pragma once
/**
 * `KT_FilesystemFactory`: builds a product's file system. It resolves the product's folders
 * with the directory manager (maker "k-vz", variant 2, created when missing) and mounts one
 * platform file system per folder:
 *   "/module-patches"  the support folder of the product
 *   "/patches"         the preset folder of product and sub-product (holding "MIDI Programs",
 *                      made when missing); an empty file system when the folder is missing
 *   "/support"         the support folder of the sub-product
 *   "/data"            the data folder of the sub-product
 * Entries named ".svn" are hidden. A subclass may redirect the three folder operations.
 *
 * Thread contract: made on the stack of the thread that creates an instance or an editor
 * (never the audio thread); the built file system is then only queried.
 */
#include "KT_Files/KT_Filesystem.h"
#include "KT_Files/KT_String.h"

#include <memory>

class KT_FilesystemFactory {
public:
    KT_FilesystemFactory() = default;
    virtual ~KT_FilesystemFactory();

    /** Presets folder (kind 2) of product and sub-product; empty on failure. */
    virtual KT_String getPresetFolder(const char* product, const char* subProduct);
    /** Support folder (kind 9); on failure logs "File Error in file %s line %d" and returns the
     *  path reached so far. */
    virtual KT_String getSupportFolder(const char* name);
    /** Data folder (kind 1); empty on failure. */
    virtual KT_String getDataFolder(const char* name);

    std::shared_ptr<KT_Filesystem> createFilesystem(const char* product, const char* subProduct);
};

/** The factory's filter: true when the last segment is exactly ".svn". */
bool KT_isSvnPath(const path& p);
