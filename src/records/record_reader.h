// game.csa read back into a kept game: the old engine's own record and the
// one the bridge writes for a USI engine have the same layout (a comment
// line naming the engine, $START_TIME, PI, +, then each move or the end
// followed by its T line). The reader takes the bytes in memory; the
// keeper reads the file.
#pragma once

#include <string_view>

#include "records/kept_game.h"
#include "shogi/notation.h"

namespace marvek {

// What the record says besides the moves.
struct RecordHeader {
    char engineName[KEPT_NAME_SIZE] = "";  // its first comment line, when that is UTF-8 text
    char startTime[KEPT_TIME_SIZE] = "";   // $START_TIME, "YYYY/MM/DD HH:MM:SS"
};

struct RecordReading {
    int badLine = 0;  // the line of the first move that does not fit the game (0: none)
    char reason[shogi::REASON_SIZE] = "";
};

// Fills game.moves (move and seconds), game.plyCount and game.ending with
// its loser from the record's whole lines (a last line without its line
// feed is still being written and waits for the next reading, unless it is
// a whole end marker already). Each move is
// replayed on a board from the start position: the reading stops at the
// first that does not fit, and says where and why. The moves' engine views
// and everything else in `game` are left as they are.
RecordReading readGameRecord(std::string_view bytes, KeptGame& game, RecordHeader& header);

}  // namespace marvek
