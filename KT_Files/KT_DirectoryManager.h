#pragma once
/**
 * The directory manager: finds the product's data folder and resolves the product's folders.
 *
 * The data folder "Zarn.data" is looked for beside the library (the shared object, or the
 * executable for tools and tests; see `KT_Platform::libraryPath`): first a shortcut
 * "Zarn.data.lnk" (a symbolic link, or a small text file whose first line names the target
 * folder), then "Zarn.data" itself (a folder or a symbolic link to one), then, for a library
 * inside a VST3 bundle, "../Resources/Zarn.data" from the library's folder. When it is found,
 * the application folder A is the data folder and the product's folders lie directly below
 * it; otherwise A is the user's data folder (`KT_Platform::dataHomeFolder`, in place of the
 * program-files folder) and the folders lie below A/<maker>/<product>.
 *
 * Folder kinds of `getFolder` (brackets: skipped while the data folder is in use):
 *   1 data            A [/maker/product]/Data
 *   2 presets         A [/maker]/UserPresets (variant 1) or /Presets, then /sub-product or
 *                     /product
 *   3 modules         A [/maker/product]/Modules
 *   4 NKS             A [/maker/product]/NKS/sub-product (the sub-product is required)
 *   5 meta assignment A [/maker/product]/MetaAssignment
 *   6 tuning files    A [/maker/product]/Tunefiles
 *   7 controller maps A [/maker]/CCMaps
 *   8 documents       the documents folder
 *   9, 13 support     A [/maker]/Support
 *   10 VST            A/VST
 *   12 desktop        the desktop folder
 *   15 preset database A [/maker]/PresetDatabase
 *   11, 14, others    nothing (error 0)
 * Every level is created when missing. Folder paths end with '/'.
 *
 * The process-wide state (whether the data folder is in use, its text, the cached application
 * folder) is guarded by one mutex, so that instances and editors may resolve folders on
 * several threads at once.
 *
 * Thread contract: any thread except the audio thread and voice workers.
 */
#include "KT_Files/KT_FileObject.h"
#include "KT_Files/KT_String.h"

#include <cstddef>
#include <string>

namespace KT_DirectoryManager {

enum FolderKind {
    kFolderData = 1,
    kFolderPresets = 2,
    kFolderModules = 3,
    kFolderNKS = 4,
    kFolderMetaAssignment = 5,
    kFolderTuningFiles = 6,
    kFolderControllerMaps = 7,
    kFolderDocuments = 8,
    kFolderSupport = 9,
    kFolderVST = 10,
    kFolderNone11 = 11,
    kFolderDesktop = 12,
    kFolderSupportMenu = 13,
    kFolderNone14 = 14,
    kFolderPresetDatabase = 15,
};

/** Shell folder ids of `getShellFolder`. */
enum ShellFolder {
    kShellPersonal = 0x05,
    kShellDesktopDirectory = 0x10,
    kShellProgramFiles = 0x26,
    kShellCommonDocuments = 0x2e,
};

constexpr const char* kMakerName = "k-vz";
constexpr const char* kDataFolderName = "Zarn.data";
constexpr const char* kShortcutSuffix = ".lnk";
/** Longest shortcut path and target, in bytes. */
constexpr size_t kMaxLinkPathBytes = 511;
/** Largest shortcut text file that is read. */
constexpr size_t kMaxShortcutFileBytes = 4096;

/** Looks for the data folder again (see above) and returns its text (ending with '/'); the
 *  last found text stays when a later search finds nothing; empty until one was found. */
KT_String getAltDirString();

/** True when the last search found the data folder. */
bool isUsingAlternateDir();

/** The application folder A into `folder`. */
int SApplicationDir(KT_FileObject& folder);

/** A, then (unless the data folder is in use) A/maker/product, created when missing. */
int getMakerFolder(KT_FileObject& folder, const char* maker, const char* product);

/**
 * Resolves a folder kind into `folder`'s path, creating missing levels. `outError` receives 0
 * or the first error; the folder keeps the path reached so far. Null or empty names are
 * refused with 87 where the kind needs them. The NKS kind without a sub-product logs "NKS
 * needs pSubProduct to be passed" and fails its assertion.
 */
void getFolder(int& outError, KT_FileObject& folder, int kind, int variant, const char* maker,
    const char* product, const char* subProduct = nullptr);

/**
 * `getFolder` with the kind as an index (0 to 12 for kinds 1 to 13, any other index kind 15)
 * and the variant as an index (0, 1, 2 for variants 1, 2, 3); empty texts count as absent.
 * The folder path, or empty on error.
 */
std::u16string makeFolderPath(int kindIndex, int variantIndex, const std::u16string& maker,
    const std::u16string& product, const std::u16string& subProduct);

/**
 * The modules folder joined with `moduleName` (when given), created when missing; empty (with
 * the log line "SFindModuleDirectory failed for module :%s") on any failure, also for a module
 * name that holds a separator or is "." or "..".
 */
std::u16string SFindModuleDirectory(int variantIndex, const std::u16string& maker,
    const std::u16string& product, const std::u16string& subProduct,
    const std::u16string& moduleName);

/** The name later callers use for `SFindModuleDirectory`; it builds the folder the same way. */
inline std::u16string findFolderCaseInsensitive(int variantIndex, const std::u16string& maker,
    const std::u16string& product, const std::u16string& subProduct,
    const std::u16string& moduleName)
{
    return SFindModuleDirectory(variantIndex, maker, product, subProduct, moduleName);
}

/** The shell folder of the id into `folder` (created when missing, ending with '/'): program
 *  files is the user's data folder, both document ids the documents folder. 87 for another
 *  id, 3 when the folder cannot be made. */
int getShellFolder(KT_FileObject& folder, int folderId);

/**
 * The target of a shortcut: a symbolic link's target, or the first line of a regular text file
 * of at most kMaxShortcutFileBytes bytes (blanks, tabs and a byte-order mark trimmed; no NUL;
 * valid UTF-8). A relative target counts from the shortcut's folder. The target has no trailing
 * '/' and at most kMaxLinkPathBytes bytes. False when the file is no shortcut.
 */
bool resolveLink(const std::string& linkPath, std::string& target);

/** The same on a NUL-terminated buffer of `capacity` bytes, in and out; the target is written
 *  only when it fits. */
bool resolveLink(char* pathBuffer, size_t capacity);

/** Forgets the found data folder and the cached application folder (for tests and tools that
 *  move the library path). */
void resetForTesting();

} // namespace KT_DirectoryManager

/** Exported entries of the library. */
extern "C" {
/** Logs "HELLO WORLD!". */
__attribute__((visibility("default"))) void Function1();
/** Logs "Log: %S" with the text (null counts as empty). */
__attribute__((visibility("default"))) void Function2(const char16_t* text);
/**
 * The target of a shortcut file as UTF-8 (at most 259 bytes), or an empty text; the result
 * lives in a per-thread buffer that the thread's next call overwrites.
 */
__attribute__((visibility("default"))) const char* resolveShortcut(const char16_t* shortcutPath);
}
