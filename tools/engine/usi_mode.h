// The stand-in engine speaking USI (mode=usi), as the bridge's USI adapter
// is tested against it on Linux and under Wine alike: it answers at once
// from the moves= list and never thinks.
#pragma once

#include <string_view>

#include "engine/session.h"

namespace engine {

inline constexpr std::string_view USI_ENGINE_NAME = "Stand-in USI 1.0";

// One USI command, line end already removed.
void usiHandleLine(Session& s, std::string_view line);

}  // namespace engine
