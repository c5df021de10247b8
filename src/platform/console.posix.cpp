// The console on POSIX systems (Linux): UTF-8 is what terminals speak.
#include "platform/console.h"

namespace marvek::platform {

void writeConsole(std::FILE* stream, std::string_view utf8) { std::fwrite(utf8.data(), 1, utf8.size(), stream); }

}  // namespace marvek::platform
