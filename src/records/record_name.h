// The name a kept game's files share: "<start time>_<black>_vs_<white>",
// as "20261213-100000_人間_vs_Fairy-Stockfish 14", safe as a file name on
// Windows too.
#pragma once

#include <cstddef>

#include "records/kept_game.h"

namespace marvek {

// Far below the 255 bytes a name may have on any system, with room for a
// suffix and an extension; each player's name is cut to a third of it.
inline constexpr std::size_t RECORD_NAME_SIZE = 112;

// The start time "2026/12/13 10:00:00" as "20261213-100000", then the two
// names. A character Windows refuses in a name (\ / : * ? " < > |) or a
// control character becomes "_", as does a byte that is not UTF-8; the
// name ends in neither a dot nor a blank; a name cut to fit is cut at a
// whole character. Always NUL-ended.
void keptGameName(const KeptGame& game, char* out, std::size_t size);

}  // namespace marvek
