#pragma once
/**
 * Error numbers of the file layer.
 *
 * The file layer answers with the error numbers of the platform the framework was designed on
 * (0 for success), so that every caller, log line and test sees the same values whatever the
 * system below. `fromErrno` maps POSIX errno values onto them.
 *
 * The two file-error message boxes ("k-vz Error 1" for a file that cannot be created, "k-vz
 * Error 3" for one that cannot be opened) appear at most once each while the library is loaded.
 *
 * Thread contract: any thread except the audio thread and voice workers.
 */
#include <string>

namespace KT_FileErrors {

constexpr int kSuccess = 0;
constexpr int kInvalidFunction = 1;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kInvalidHandle = 6;
constexpr int kNotEnoughMemory = 8;
constexpr int kNotSameDevice = 17;
constexpr int kWriteProtect = 19;
constexpr int kReadFault = 30;
constexpr int kGeneralFailure = 31;
constexpr int kSharingViolation = 32;
constexpr int kHandleEof = 38;
constexpr int kNotSupported = 50;
constexpr int kFileExists = 80;
constexpr int kInvalidParameter = 87;
constexpr int kDiskFull = 112;
constexpr int kInvalidName = 123;
constexpr int kNegativeSeek = 131;
constexpr int kDirNotEmpty = 145;
constexpr int kAlreadyExists = 183;
constexpr int kFileNameTooLong = 206;
constexpr int kFileTooLarge = 223;
constexpr int kCantResolveFileName = 1921;

/**
 * The error number for a POSIX errno value. For ENOENT the context path tells "file not found"
 * (its folder exists) from "path not found" (its folder is missing); without a context path
 * ENOENT is "file not found".
 */
int fromErrno(int errnoValue, const std::string& contextPath = std::string());

/** The address of the maker's FAQ page named in the file-error message boxes. */
extern const char* const kFaqAddress;

/**
 * Shows (logs and queues for the editor) the "k-vz Error 1" box for `fullPath` the first time
 * it is called while the library is loaded; later calls do nothing. True when it showed.
 */
bool showCreateErrorOnce(const std::string& fullPath);

/**
 * The "k-vz Error 3" box, once: the text for the write and read-and-write modes (mode != 0)
 * says "written to", for the read mode "opened". True when it showed.
 */
bool showOpenErrorOnce(const std::string& fullPath, int mode);

/** Sets both once-only flags again (for tests). */
void resetMessageBoxFlagsForTesting();

} // namespace KT_FileErrors
