// The machine's memory, for the settings that ask for some of it.
#pragma once

#include <cstdint>

namespace marvek::platform {

// The machine's physical memory in bytes; 0 when the system does not say.
std::uint64_t physicalMemoryBytes();

}  // namespace marvek::platform
