// The watch over the engine's game record, game.csa.
#pragma once

#include <cstdint>

namespace marvek {

inline constexpr const char* GAME_RECORD_FILE = "game.csa";

// Reads the record from the watermark on. 1 when a line read holds "TORYO"
// or "TSUMI", else 0 (also when the file cannot be opened or has not grown).
// The watermark advances over the lines that were read and checked: past the
// line with a marker, or past the last complete line; a last line still
// without its line feed is read again, whole, by the next scan, unless it
// already shows a marker (reported once; the rest of that line is skipped).
// A record shorter than the watermark is read again from its start.
int scanGameRecord(std::int64_t& watermark);

}  // namespace marvek
