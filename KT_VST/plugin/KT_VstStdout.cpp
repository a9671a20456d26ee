// Zarn.so writes nothing to standard output: the linker sends the library's own calls of the C
// library's standard-output functions here (--wrap, KT_VST/CMakeLists.txt), and what they would
// print goes to the log (KT_VstConsole::toLog). Writes to any other stream go on as they were.

#include "KT_VST/KT_VstConsole.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

extern "C" {

int __real_fputs(const char* text, FILE* stream);
size_t __real_fwrite(const void* data, size_t size, size_t count, FILE* stream);
int __real_fflush(FILE* stream);

int __wrap_printf(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length > 0)
        KT_VstConsole::toLog(text, std::strlen(text));
    return length;
}

int __wrap_puts(const char* text)
{
    if (text != nullptr)
        KT_VstConsole::toLog(text, std::strlen(text));
    return 1;
}

int __wrap_fputs(const char* text, FILE* stream)
{
    if (stream != stdout)
        return __real_fputs(text, stream);
    if (text != nullptr)
        KT_VstConsole::toLog(text, std::strlen(text));
    return 1;
}

size_t __wrap_fwrite(const void* data, size_t size, size_t count, FILE* stream)
{
    if (stream != stdout)
        return __real_fwrite(data, size, count, stream);
    if (data != nullptr && size != 0)
        KT_VstConsole::toLog(static_cast<const char*>(data), size * count);
    return count;
}

int __wrap_fflush(FILE* stream)
{
    // Nothing of the library waits in standard output's buffer.
    return stream == stdout ? 0 : __real_fflush(stream);
}
}
