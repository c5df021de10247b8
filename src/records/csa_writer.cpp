/*
 * Writes a kept game as CSA text to a sink. writeCsa emits the header lines, then replays the
 * moves from the start position on its own board. The board is replayed so that putEngineView sees
 * each move's position before it is played, together with the square the previous move ended on.
 * endMarker turns the game's ending into the closing % line.
 */
#include "records/csa_writer.h"

#include "records/engine_view.h"
#include "shogi/notation.h"

namespace marvek {
namespace {

const char* endMarker(GameEnding ending) {
    switch (ending) {
        case GameEnding::Resigned: return "%TORYO";
        case GameEnding::Mated: return "%TSUMI";
        case GameEnding::Declared: return "%KACHI";
        case GameEnding::Repetition: return "%SENNICHITE";
        case GameEnding::IllegalMove: return "%ILLEGAL_MOVE";
        // Abandoned shares %CHUDAN with the fallback. writeCsa never asks for None, since it skips
        // the marker when there is no ending.
        case GameEnding::Abandoned:
        case GameEnding::None: break;
    }
    return "%CHUDAN";
}

}  // namespace

void writeCsa(const KeptGame& game, TextSink& sink) {
    put(sink, "V2.2\n");
    putFormat(sink, "N+%s\nN-%s\n", game.blackName, game.whiteName);
    putFormat(sink, "$START_TIME:%s\n", game.startTime);
    if (game.endTime[0] != '\0') putFormat(sink, "$END_TIME:%s\n", game.endTime);
    // HH:MM of main time for each side, then the byoyomi in seconds.
    if (game.timeKnown) {
        // Example: mainSeconds 5400 gives 90 minutes, written as "01:30". With a byoyomi of 10
        // seconds the line reads "$TIME_LIMIT:01:30+10".
        long long minutes = game.mainSeconds / 60;
        putFormat(sink, "$TIME_LIMIT:%02lld:%02lld+%02lld\n", minutes / 60, minutes % 60,
                  static_cast<long long>(game.byoyomiSeconds));
    }
    put(sink, "PI\n+\n");
    shogi::Board board = shogi::startPosition();
    // Starts as a default Square, which the first move's engine view gets as its previous square.
    shogi::Square previousTo;
    for (int ply = 1; ply <= game.plyCount; ++ply) {
        const KeptMove& kept = game.moves[ply - 1];
        putFormat(sink, "%s\nT%lld\n", shogi::csaMove(kept.move, true).text, static_cast<long long>(kept.seconds));
        putEngineView(sink, "'**", kept, board, previousTo);
        // The board is advanced only after the engine view, so the view's expected line is read
        // from the position the move was played on.
        shogi::applyMove(board, kept.move);
        previousTo = kept.move.to;
    }
    if (game.ending != GameEnding::None) putFormat(sink, "%s\n", endMarker(game.ending));
}

}  // namespace marvek
