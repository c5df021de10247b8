// The record folder (RECORD_FOLDER:): every game kept as its own files,
// <name>.kifu, <name>.csa and <name>.html (records/record_name.h), brought
// up to date after every move so that a console closed at any moment
// leaves the game so far, and never overwritten by a later game.
//
// The moves, their times and the end come from game.csa, which both
// dialects keep (the old engine itself, the bridge for a USI engine); the
// engine's view of its moves from the move reports. Each file is written
// to a temporary file in the folder and renamed over the old one, so no
// reader sees half a game. A folder that cannot be made or written is told
// once, and that game is not tried again; the game itself goes on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/report.h"
#include "records/kept_game.h"
#include "records/record_name.h"
#include "text/text_file.h"

namespace marvek {

// game.csa of the longest game with room to spare (a move and its time line
// take some 30 bytes).
inline constexpr std::size_t RECORD_BYTES_SIZE = 64 * 1024;

struct KeeperSetup {
    const char* folder = "";      // as the current directory reaches it; empty: keep nothing
    const char* playerName = "";  // the GUI's player
    bool timeKnown = false;
    std::int64_t mainSeconds = 0;
    std::int64_t byoyomiSeconds = 0;
};

struct RecordKeeper {
    bool on = false;
    char folder[LINE_BUFFER_SIZE] = "";
    char playerName[KEPT_NAME_SIZE] = "";
    // The game being kept.
    bool open = false;            // its moves may still come
    bool moved = false;           // a move was made in it (game.csa may still hold an earlier run's game before)
    bool gaveUp = false;          // the folder failed it: no more tries
    bool recordWarned = false;    // game.csa held a move that does not fit, told once
    bool guiSideKnown = false;
    shogi::Side guiSide = shogi::Side::Black;
    char name[RECORD_NAME_SIZE + 8] = "";  // with its suffix; empty until first written
    // What the files hold, to write only what changed.
    int writtenPlies = -1;
    int writtenViews = 0;
    GameEnding writtenEnding = GameEnding::None;
    int views = 0;  // engine views taken this game
    char recordBytes[RECORD_BYTES_SIZE];
    KeptGame game;
};

// At start-up: the folder and the names; the first game begins.
void startKeeping(RecordKeeper& keeper, const KeeperSetup& setup);

// The GUI told its side with a lone sign, '+' or '-' (a move line tells it too).
void noteGuiSide(RecordKeeper& keeper, char sign);

// The engine played a move (its reply starts with its sign); `report` is
// its view of it when the dialect has one (null: none). The files are
// brought up to date.
void keepEngineMove(RecordKeeper& keeper, char sign, const MoveReport* report);

// The GUI's move (its sign '+' or '-') has been passed on: the files are
// brought up to date.
void keepGuiMove(RecordKeeper& keeper, char sign);

// The game ends: with what game.csa shows, else as `ending` (a resignation
// by the GUI's player, or 中断 when the game was left) at this moment. Its
// files are written a last time; later calls do nothing until the next game.
void endKeptGame(RecordKeeper& keeper, GameEnding ending);

// "/NEW": the game running ends (left unfinished unless game.csa shows its
// end) and a new one begins. Called before the engine starts game.csa afresh.
void keepNewGame(RecordKeeper& keeper);

// Writes the game's three files under keeper.name in the folder, each to a
// temporary file renamed over the old one. False, with nothing half-written
// left, when one cannot be written; `failed` then names the file.
bool writeKeptFiles(RecordKeeper& keeper, char* failed, std::size_t size);

}  // namespace marvek
