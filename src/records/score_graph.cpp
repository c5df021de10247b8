/*
 * Draws the score graph as SVG text pushed into a TextSink. writeScoreGraph fixes the ply axis
 * from the move count, then writes the grid and labels, the trend line and the linked points in
 * that order, so each later element paints over the earlier ones. Every position comes from xOf
 * and yOf over the fixed drawing box. Every score passes through blackViewScore first, so a move
 * without an engine score is simply absent, and formatScore gives each point's tooltip its score
 * text.
 */
#include "records/score_graph.h"

#include <cstdio>

#include "shogi/japanese.h"

namespace marvek {
namespace {

// The drawing, in the SVG's own units (it scales to the page's width).
constexpr int WIDTH = 800;
constexpr int HEIGHT = 320;
constexpr int LEFT = 64;
constexpr int RIGHT = WIDTH - 24;
constexpr int TOP = 20;
constexpr int BOTTOM = HEIGHT - 36;
// (20 + 284) / 2 = 152 is the y of a zero score. TOP is the y of +SCORE_GRAPH_LIMIT, and 2 *
// MIDDLE - TOP = 284 = BOTTOM is the y of the negative limit.
constexpr int MIDDLE = (TOP + BOTTOM) / 2;
constexpr int GRID_STEP = 1000;  // centipawns between the score lines

struct PlyAxis {
    int last = 0;  // the ply at the right edge
    int step = 0;  // plies between the labels
};

// At most some ten labels, the axis ending on one of them, and room for a
// short game to grow.
PlyAxis plyAxis(int plyCount) {
    // Steps are tried from the smallest, and the first whose ten labels cover plyCount wins. Past
    // 2000 plies the loop ends on 200 without a break, giving more than ten labels. Example: 57
    // plies gives step 10 and last (57 + 9) / 10 * 10 = 60; 150 plies gives step 20 and last 160.
    constexpr int STEPS[] = {10, 20, 50, 100, 200};
    PlyAxis axis;
    for (int step : STEPS) {
        axis.step = step;
        if (plyCount <= step * 10) break;
    }
    // A game under 20 plies still gets an axis to 20, so its few points do not spread over the
    // whole width. A count of 0 gives 0..20, which also keeps axis.last from being zero in xOf.
    int last = plyCount < 20 ? 20 : plyCount;
    axis.last = (last + axis.step - 1) / axis.step * axis.step;
    return axis;
}

double xOf(const PlyAxis& axis, int ply) {
    // Ply 0 sits on LEFT and axis.last on RIGHT. Example: ply 30 on a 60-ply axis lands at 64 +
    // 712 * 30 / 60 = 420.
    return LEFT + static_cast<double>(RIGHT - LEFT) * ply / axis.last;
}

// A mate is drawn at the edge of its winner, like any score past the limit.
double yOf(Score score) {
    std::int64_t value = score.value;
    if (score.kind == ScoreKind::Mate) value = score.value > 0 ? SCORE_GRAPH_LIMIT : -SCORE_GRAPH_LIMIT;
    if (value > SCORE_GRAPH_LIMIT) value = SCORE_GRAPH_LIMIT;
    if (value < -SCORE_GRAPH_LIMIT) value = -SCORE_GRAPH_LIMIT;
    // Example: +1500 maps to 152 - 132 * 1500 / 3000 = 86. Anything at or past +3000, and every
    // mate Black wins, maps to TOP = 20.
    return MIDDLE - static_cast<double>(MIDDLE - TOP) * static_cast<double>(value) / SCORE_GRAPH_LIMIT;
}

void writeGrid(const PlyAxis& axis, TextSink& sink) {
    // Seven score lines run from -3000 to +3000. The one at 0 gets the class "zero" so it can be
    // styled apart, and each label is signed by %+d ("+1000", "+0").
    for (int value = -SCORE_GRAPH_LIMIT; value <= SCORE_GRAPH_LIMIT; value += GRID_STEP) {
        const double y = yOf(Score{ScoreKind::Centipawns, value});
        putFormat(sink, "<line class=\"%s\" x1=\"%d\" y1=\"%.1f\" x2=\"%d\" y2=\"%.1f\"/>\n",
                  value == 0 ? "zero" : "grid", LEFT, y, RIGHT, y);
        putFormat(sink, "<text class=\"label\" x=\"%d\" y=\"%.1f\" text-anchor=\"end\">%+d</text>\n", LEFT - 6, y + 4,
                  value);
    }
    // Ticks run every axis.step plies from 0 up to and including axis.last. plyAxis made axis.last
    // a multiple of the step, so the right edge always carries a label.
    for (int ply = 0; ply <= axis.last; ply += axis.step) {
        const double x = xOf(axis, ply);
        putFormat(sink, "<line class=\"tick\" x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%d\"/>\n", x, BOTTOM, x,
                  BOTTOM + 5);
        putFormat(sink, "<text class=\"label\" x=\"%.1f\" y=\"%d\" text-anchor=\"middle\">%d</text>\n", x,
                  BOTTOM + 18, ply);
    }
    putFormat(sink, "<text class=\"axis\" x=\"%d\" y=\"%d\" text-anchor=\"end\">手数</text>\n", RIGHT, HEIGHT - 2);
    putFormat(sink, "<text class=\"axis\" x=\"%d\" y=\"%d\">▲先手有利</text>\n", LEFT + 6, TOP + 14);
    putFormat(sink, "<text class=\"axis\" x=\"%d\" y=\"%d\">△後手有利</text>\n", LEFT + 6, BOTTOM - 6);
}

// The line through the points first, so that the points lie on top of it.
void writeTrend(const KeptGame& game, int plyCount, const PlyAxis& axis, TextSink& sink) {
    put(sink, "<polyline class=\"trend\" points=\"");
    // A move with no score is skipped, so the line joins its neighbours straight across the gap.
    // The x is i + 1 because moves[i] is ply i + 1.
    for (int i = 0; i < plyCount; ++i) {
        Score score;
        if (blackViewScore(game.moves[i], score)) putFormat(sink, "%.1f,%.1f ", xOf(axis, i + 1), yOf(score));
    }
    put(sink, "\"/>\n");
}

void writePoints(const KeptGame& game, int plyCount, const PlyAxis& axis, TextSink& sink) {
    // {0, 0} is off the board, so the first move is never written with 同.
    shogi::Square previousTo{0, 0};
    for (int i = 0; i < plyCount; ++i) {
        const KeptMove& kept = game.moves[i];
        const shogi::Square to = kept.move.to;
        Score score;
        if (blackViewScore(kept, score)) {
            const int ply = i + 1;
            const bool mate = score.kind == ScoreKind::Mate;
            char scoreText[SCORE_TEXT_SIZE];
            formatScore(score, scoreText, sizeof scoreText);
            // Both the link target "#m<ply>" and data-ply carry the ply. A mate point gets the
            // extra class "mate" and a larger radius (6 against 4).
            putFormat(sink,
                      "<a href=\"#m%d\"><circle class=\"point%s\" data-ply=\"%d\" cx=\"%.1f\" cy=\"%.1f\" r=\"%d\">"
                      "<title>%d手目 %s%s 評価値 %s</title></circle></a>\n",
                      ply, mate ? " mate" : "", ply, xOf(axis, ply), yOf(score), mate ? 6 : 4, ply,
                      shogi::sideMark(kept.move.side), shogi::japaneseMove(kept.move, previousTo).text, scoreText);
        }
        // This is updated for every move, scored or not, so a 同 in a tooltip still refers to the
        // move actually played just before.
        previousTo = to;
    }
}

}  // namespace

bool blackViewScore(const KeptMove& move, Score& score) {
    // There is no score when the GUI played the move, when the engine sent no info, or when its
    // info held no score.
    if (!move.byEngine || !move.hasInfo || move.info.score.kind == ScoreKind::None) return false;
    score = move.info.score;
    // Black's own score is already from Black's view; a score for one of White's moves is from
    // White's view and must be turned.
    if (move.move.side == shogi::Side::Black) return true;
    // "Mated on the board now" has no sign to turn: from Black's view it is
    // a win of unknown length.
    if (score.kind == ScoreKind::Mate && score.value == 0) {
        score.value = 1;
        score.mateLengthKnown = false;
        return true;
    }
    // Any other score for one of White's moves is handed to otherSideView to be seen from Black's
    // side.
    score = otherSideView(score);
    return true;
}

void formatScore(Score score, char* out, std::size_t size) {
    if (size == 0) return;
    if (score.kind == ScoreKind::Centipawns) {
        // Zero is written "0" rather than "+0"; every other value carries its sign, so 45 becomes
        // "+45".
        std::snprintf(out, size, score.value == 0 ? "0" : "%+lld", static_cast<long long>(score.value));
    } else if (score.kind == ScoreKind::Mate) {
        const char* winner = score.value > 0 ? "先手勝ち" : "後手勝ち";
        // The sign says who wins and the magnitude is the length: -7 gives "詰み 後手勝ち:7手". A length
        // of 0, or one marked unknown, leaves off the ":N手".
        const long long length = score.value < 0 ? -score.value : score.value;
        if (score.mateLengthKnown && length > 0) {
            std::snprintf(out, size, "詰み %s:%lld手", winner, length);
        } else {
            std::snprintf(out, size, "詰み %s", winner);
        }
    } else {
        // ScoreKind::None writes an empty string, so `out` is still NUL-ended.
        out[0] = '\0';
    }
}

void writeScoreGraph(const KeptGame& game, int plyCount, TextSink& sink) {
    const PlyAxis axis = plyAxis(plyCount);
    putFormat(sink,
              "<svg class=\"graph\" viewBox=\"0 0 %d %d\" role=\"img\" aria-label=\"評価値グラフ（先手から見た評価値）\">\n",
              WIDTH, HEIGHT);
    writeGrid(axis, sink);
    writeTrend(game, plyCount, axis, sink);
    writePoints(game, plyCount, axis, sink);
    put(sink, "</svg>\n");
}

}  // namespace marvek
