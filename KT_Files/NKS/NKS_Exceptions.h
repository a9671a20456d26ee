#pragma once
/**
 * The errors of the NKS file code. Every failure of reading or writing an NKS sound file is an
 * exception of the `KT_Exception` family (its `what()` is the message); the callers that turn a
 * file into a preset or a preset into a file catch them and report a clear line. Errors of the
 * RIFF library, which do not derive from std::exception, never leave this code as they are: they
 * arrive as `ContainerException`.
 *
 * Thread contract: plain values; any thread.
 */
#include <exception>
#include <string>

class KT_Exception : public std::exception {
public:
    explicit KT_Exception(std::string message)
        : mMessage(std::move(message))
    {
    }
    const char* what() const noexcept override { return mMessage.c_str(); }

private:
    std::string mMessage;
};

/** Not an NKS file, or a damaged one. */
class FormatException : public KT_Exception {
    using KT_Exception::KT_Exception;
};
class NullPointerException : public KT_Exception {
    using KT_Exception::KT_Exception;
};
class IndexOutOfBoundsException : public KT_Exception {
    using KT_Exception::KT_Exception;
};
/** Content that hosts refuse (two adjacent controllers with the same section). */
class NotStandardConformException : public KT_Exception {
    using KT_Exception::KT_Exception;
};
/** A required key, list or page is missing. */
class ValueNotSetException : public KT_Exception {
    using KT_Exception::KT_Exception;
};
/** A key of the wrong chunk or of the wrong value type. */
class ValueTypeException : public KT_Exception {
    using KT_Exception::KT_Exception;
};
/** The RIFF library failed (its own message follows "RIFF: "). */
class ContainerException : public KT_Exception {
    using KT_Exception::KT_Exception;
};
/** A file could not be read, staged or written. */
class FileException : public KT_Exception {
    using KT_Exception::KT_Exception;
};

/** printf-style formatting into a new string; std::length_error when it cannot be formatted. */
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
