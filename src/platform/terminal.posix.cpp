// A console on POSIX systems (Linux): a terminal.
#include <unistd.h>

#include "platform/terminal.h"

namespace marvek::platform {

bool isConsole(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

}  // namespace marvek::platform
