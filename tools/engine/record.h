// The engine's game record game.csa, written the way the real engine does:
// truncated at start and on "new", empty until the first move, LF line ends,
// flushed after every line.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace engine {

struct Record {
    std::FILE* file = nullptr;
    std::string engineName;
    std::string startTime;  // "yyyy/mm/dd hh:mm:ss"
    bool headerWritten = false;
    int ply = 0;  // moves written so far; even: '+' to move
    bool ended = false;
};

// Truncates (creates) the file and starts a new game. False if it cannot be
// opened; the other calls then do nothing.
bool recordOpen(Record& r, const std::string& path, std::string_view engineName, std::string_view startTime);
void recordClose(Record& r);

// Writes a move (without sign) for the side to move.
void recordMove(Record& r, std::string_view move);

// Writes "%<marker>" and a time line. pieces > 0 writes the marker line as
// two pieces, the first `pieces` bytes, then after pauseMs the rest, so a
// reader can be caught looking at a half-written end.
void recordEnd(Record& r, std::string_view marker, int pieces, int pauseMs);

// "yyyy/mm/dd hh:mm:ss" of the local clock now.
std::string localTimeNow();

}  // namespace engine
