// The formatted console text, the same on every platform.
#include <cstdarg>

#include "platform/console.h"

namespace marvek::platform {

void tellConsole(std::FILE* stream, const char* format, ...) {
    char text[12 * 1024];
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length < 0) return;
    std::size_t size = static_cast<std::size_t>(length);
    writeConsole(stream, std::string_view(text, size < sizeof text ? size : sizeof text - 1));
}

}  // namespace marvek::platform
