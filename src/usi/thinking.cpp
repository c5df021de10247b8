/*
 * Keeps the position a search runs on and where the move before it ended, so that the status line
 * and the report of the played move can show them. beginThinking empties the view and copies the
 * game's board, advanced by the ponder move for a ponder search; reportPlayedMove fills
 * events.moveReport from that state, and describeThinking fills ThinkingNow with the latest info.
 */
#include "usi/thinking.h"

#include <string_view>

#include "shogi/notation.h"

namespace marvek {
namespace {

// Every USI move ends on its destination: "7g7f", "8h2b+", "B*5e".
shogi::Square destinationOf(const shogi::MoveText& move) {
    shogi::Square square;
    std::string_view text(move.text);
    // For a drop ("B*5e") and for a board move ("7g7f") alike, characters 2 and 3 are the
    // destination; text shorter than 4 characters, or a square that does not parse, gives a
    // default square.
    if (text.size() < 4 || !shogi::parseUsiSquare(text.substr(2, 2), square)) return {};
    return square;
}

}  // namespace

void beginThinking(UsiThinking& thinking, const UsiGame& game, const shogi::Move* ponderMove, std::int64_t nowMs) {
    resetSearchView(thinking.view);
    thinking.position = game.board;
    thinking.previousTo = game.plyCount > 0 ? destinationOf(game.plies[game.plyCount - 1]) : shogi::Square{};
    // previousTo becomes the ponder move's destination only when the move applies.
    if (ponderMove != nullptr && shogi::applyMove(thinking.position, *ponderMove)) thinking.previousTo = ponderMove->to;
    thinking.startMs = nowMs;
}

void reportPlayedMove(const UsiThinking& thinking, const shogi::Move& move, int ply, std::int64_t elapsedMs,
                      EngineEvents& events) {
    MoveReport& report = events.moveReport;
    report.ply = ply;
    report.before = thinking.position;
    report.previousTo = thinking.previousTo;
    report.move = move;
    report.elapsedMs = elapsedMs;
    report.hasInfo = thinking.view.hasMoveView;
    // Without a view of the move from the search, the report carries a default SearchInfo, and
    // hasInfo is false.
    report.info = thinking.view.hasMoveView ? thinking.view.move : SearchInfo{};
    events.hasMoveReport = true;
}

void describeThinking(const UsiThinking& thinking, bool pondering, std::int64_t sinceMs, ThinkingNow& now) {
    now.pondering = pondering;
    now.sinceMs = sinceMs;
    now.position = thinking.position;
    now.previousTo = thinking.previousTo;
    now.info = thinking.view.latest;
}

}  // namespace marvek
