/*
 * Writes the engine's view of one of its moves as comment lines, each prefixed by `start`. The
 * score is turned to Black's view, or to a mate winner and length, before the line, depth and node
 * count that follow. Each line appears only when its value is known. Moves not played by the
 * engine, or played without search info, write nothing.
 */
#include "records/engine_view.h"

#include <cstdint>

#include "shogi/japanese.h"

namespace marvek {

const char* japaneseSideName(shogi::Side side) { return side == shogi::Side::Black ? "先手" : "後手"; }

void putEngineView(TextSink& sink, std::string_view start, const KeptMove& move, const shogi::Board& before,
                   shogi::Square previousTo) {
    if (!move.byEngine || !move.hasInfo) return;
    const SearchInfo& info = move.info;
    // The mover's score, kept where it can change sign.
    Score mover = info.score;
    // Negating INT64_MIN would overflow, so the lowest value is clamped to -INT64_MAX before
    // otherSideView or the absolute value below can negate it.
    if (mover.value < -INT64_MAX) mover.value = -INT64_MAX;
    // The field's hosts keep Black's view.
    Score black = move.move.side == shogi::Side::Black ? mover : otherSideView(mover);
    if (black.kind == ScoreKind::Centipawns) {
        put(sink, start);
        putFormat(sink, "評価値=%lld\n", static_cast<long long>(black.value));
    } else if (black.kind == ScoreKind::Mate) {
        // A mate the mover gives is positive from its view; 0 or less, it is mated.
        shogi::Side winner = mover.value > 0 ? move.move.side : shogi::opponent(move.move.side);
        long long plies = mover.value < 0 ? -mover.value : mover.value;
        put(sink, start);
        if (mover.mateLengthKnown) {
            putFormat(sink, "詰み=%s勝ち:%lld手\n", japaneseSideName(winner), plies);
        } else {
            putFormat(sink, "詰み=%s勝ち\n", japaneseSideName(winner));
        }
    }
    char line[PV_TEXT_SIZE * 8];
    // Nothing is written when the expected line renders to no text, such as an empty pv.
    if (shogi::japaneseLine(before, previousTo, info.pv, KEPT_PV_MOVES, line, sizeof line) > 0) {
        put(sink, start);
        put(sink, "読み筋=");
        put(sink, line);
        put(sink, "\n");
    }
    // A negative depth or node count marks it as unknown and drops its line.
    if (info.depth >= 0) {
        put(sink, start);
        putFormat(sink, "深さ=%d\n", info.depth);
    }
    if (info.nodes >= 0) {
        put(sink, start);
        putFormat(sink, "ノード数=%lld\n", static_cast<long long>(info.nodes));
    }
}

}  // namespace marvek
