#pragma once

#include <string_view>

namespace engine {

// A bare CSA move without sign as the bridge sends it: from-square (two
// digits 1-9, or "00" for a drop), to-square (two digits 1-9) and a CSA piece
// name, e.g. "7776FU", "0055KA", "8822UM". Legality is not checked.
bool isCsaMove(std::string_view s);

// A USI move as an engine writes it after "bestmove": "7g7f", "8h2b+",
// "B*5e". Only its shape is checked.
bool isUsiMove(std::string_view s);

}  // namespace engine
