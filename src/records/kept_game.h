// A game as it is kept in the record folder: who played, the time control,
// every move with its time and (for the engine's moves) the engine's view,
// and how it ended. One model for every file written of it (KIF, CSA, the
// page); each writer reads it and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/report.h"
#include "shogi/board.h"

namespace marvek {

inline constexpr int KEPT_MAX_PLIES = 1000;
inline constexpr std::size_t KEPT_NAME_SIZE = 128;  // UTF-8
inline constexpr std::size_t KEPT_TIME_SIZE = 20;   // "2026/12/13 10:00:00"

enum class GameEnding : std::uint8_t {
    None,         // still being played (the files are brought up to date after each move)
    Resigned,     // 投了, %TORYO: `loser` resigned
    Mated,        // 詰み, %TSUMI: `loser` is mated
    Declared,     // 入玉勝ち, %KACHI: the winner declared; `loser` is the other side
    Abandoned,    // 中断, %CHUDAN: left for a new game, the end of the run or of the engine
    Repetition,   // 千日手, %SENNICHITE
    IllegalMove,  // 反則負け, %ILLEGAL_MOVE: `loser` made it
};

struct KeptMove {
    shogi::Move move;
    std::int64_t seconds = 0;  // the time the mover took, as game.csa's T line gives it
    bool byEngine = false;
    bool hasInfo = false;      // the engine said what it thought of this move
    SearchInfo info;           // its score is from the mover's view
};

struct KeptGame {
    char startTime[KEPT_TIME_SIZE] = "";  // local time, "YYYY/MM/DD HH:MM:SS"
    char endTime[KEPT_TIME_SIZE] = "";    // empty while the game goes on
    char blackName[KEPT_NAME_SIZE] = "";
    char whiteName[KEPT_NAME_SIZE] = "";
    bool timeKnown = false;               // the time control below was set
    std::int64_t mainSeconds = 0;         // for each side
    std::int64_t byoyomiSeconds = 0;
    int plyCount = 0;
    KeptMove moves[KEPT_MAX_PLIES];
    GameEnding ending = GameEnding::None;
    shogi::Side loser = shogi::Side::Black;  // for the endings that have one
};

}  // namespace marvek
