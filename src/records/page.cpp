// INTERIM, to be replaced by the real page writer: a minimal valid page
// (the title and the move list) so that the keeper can be built and tested.
#include "records/page.h"

#include "shogi/japanese.h"

namespace marvek {

void writeGamePage(const KeptGame& game, TextSink& sink) {
    put(sink, "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">\n<title>");
    putFormat(sink, "%s vs %s", game.blackName, game.whiteName);
    put(sink, "</title></head><body>\n<ol>\n");
    shogi::Square previousTo;
    for (int ply = 0; ply < game.plyCount; ++ply) {
        const shogi::Move& move = game.moves[ply].move;
        putFormat(sink, "<li>%s%s</li>\n", shogi::sideMark(move.side), shogi::japaneseMove(move, previousTo).text);
        previousTo = move.to;
    }
    put(sink, "</ol>\n</body></html>\n");
}

}  // namespace marvek
