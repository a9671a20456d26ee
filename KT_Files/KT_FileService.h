#pragma once
/**
 * The file layer of the base library.
 *
 * Logical files: every file the system reads or writes by name goes through a `KT_Filesystem`
 * built by `KT_FilesystemFactory` for a product. It maps rooted `path`s ("/patches/...",
 * "/support/...", "/data/...", "/module-patches/...") onto disk folders, one
 * `KT_PlatformFilesystem` per folder. Opening hands out a `KT_VirtualFile` (never an empty
 * pointer: a failed open is a `KT_VirtualErrorFile`); reading takes the whole content as one
 * zero-terminated buffer; writing goes into a temporary file that replaces the old file when
 * the virtual file is committed or released.
 *
 * Disk objects: `KT_FileObject`, `KT_Directory` and `KT_File` name entries of the disk with
 * '/'-separated `KT_String` paths and answer with the error numbers of `KT_FileErrors`;
 * `KT_DirectoryIterator` walks a folder and follows shortcuts. The directory manager finds the
 * data folder "Zarn.data" beside the library (or through a shortcut) and resolves the
 * product's folders below it, or below the user's data folder when there is none.
 *
 * Threads: the file layer is never used on the audio thread or a voice worker. Folder
 * resolution may run on several threads at once (its process-wide state has a lock); a file
 * system is built on one thread and then only queried; a file is used by one thread at a time.
 */
#include "KT_Files/KT_DirectoryIterator.h"
#include "KT_Files/KT_DirectoryManager.h"
#include "KT_Files/KT_File.h"
#include "KT_Files/KT_FileErrors.h"
#include "KT_Files/KT_FileObject.h"
#include "KT_Files/KT_Filesystem.h"
#include "KT_Files/KT_FilesystemFactory.h"
#include "KT_Files/KT_Path.h"
#include "KT_Files/KT_PlatformFilesystem.h"
#include "KT_Files/KT_VirtualFile.h"
#include "KT_Files/KT_VirtualFile_KTFile.h"
