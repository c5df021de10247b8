// Whether a standard stream is a console (a terminal window) rather than a
// file or a pipe: text rewritten in place is for a console only.
#pragma once

#include <cstdio>

namespace marvek::platform {

bool isConsole(std::FILE* stream);

}  // namespace marvek::platform
