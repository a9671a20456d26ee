#include "KT_Files/NKS/NKS_Exceptions.h"

#include <cstdarg>
#include <cstdio>
#include <stdexcept>

std::string formatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        throw std::length_error("string too long");
    }
    std::string text(size_t(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    text.resize(size_t(length));
    return text;
}
