/*
 * Formats printf-style text into a fixed buffer; vsnprintf cuts a longer message at the buffer's
 * end and keeps it NUL-ended.
 */
#include "text/format.h"

#include <cstdarg>
#include <cstdio>

namespace marvek {

void formatInto(char* out, std::size_t size, const char* format, ...) {
    if (size == 0) return;
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(out, size, format, arguments);
    va_end(arguments);
}

}  // namespace marvek
