// game.csa as the bridge keeps it for a USI engine, in the layout of the
// old engine's own record: a header once the first move is made, then each
// move (or the end) followed by a time line, written through at once so
// that the record watch and the GUI see it as it grows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "exchange/game_record.h"

namespace marvek {

struct UsiRecord {
    std::FILE* file = nullptr;
    bool headerWritten = false;
    char engineName[128] = "";
    char startTime[32] = "";         // "2026/12/12 12:31:57"
    std::int64_t usedSeconds[2] = {};  // each side's total, Black then White
};

// Starts the record afresh (an empty game.csa), to be headed by
// record.engineName. False when the file cannot be written.
bool startRecord(UsiRecord& record);

// One line, a signed CSA move ("+7776FU") or an end ("%TORYO", "%KACHI"),
// and its time line, `seconds` being the time the mover took; `side` 0 for
// Black, 1 for White.
void recordLine(UsiRecord& record, std::string_view text, int side, std::int64_t seconds);

void closeRecord(UsiRecord& record);

}  // namespace marvek
