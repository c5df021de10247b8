/*
 * Builds the game page as one HTML file with the style inline: the head, a summary table, the
 * score graph and the move table, in that order. writeGamePage clamps the ply count once and
 * passes it to every part, so no part reads past the kept moves. It also bounds the player names
 * to their fields, and every part escapes them before output. A refresh meta and a live notice are
 * written only while the ending is None, so a finished page no longer reloads.
 */
#include "records/page.h"

#include <string_view>

#include "records/kif_writer.h"
#include "records/score_graph.h"
#include "shogi/japanese.h"

namespace marvek {
namespace {

// How often a page of a game still being played reloads itself.
constexpr int RELOAD_SECONDS = 3;
// The engine's line in the move list: the whole of it, some 30 moves.
constexpr int LINE_MOVES = 32;
constexpr std::size_t LINE_TEXT_SIZE = LINE_MOVES * (3 + shogi::JAPANESE_MOVE_SIZE);

// The class names here match those the writers below put on the elements. tr:target highlights the
// move row whose id "m<n>" is named in the address's fragment.
constexpr std::string_view STYLE =
    "body{font-family:sans-serif;margin:1.5em auto;max-width:60em;padding:0 1em;color:#222}\n"
    "h1{font-size:1.4em}\n"
    ".summary th{text-align:left;padding-right:1em;font-weight:normal;color:#666}\n"
    ".result{font-size:1.2em;font-weight:bold}\n"
    ".graph{width:100%;height:auto;border:1px solid #ccc;background:#fcfcfc}\n"
    ".graph .grid{stroke:#e4e4e4}.graph .zero{stroke:#888}.graph .tick{stroke:#888}\n"
    ".graph .label{font-size:11px;fill:#666}.graph .axis{font-size:12px;fill:#444}\n"
    ".graph .trend{fill:none;stroke:#3a6fb0;stroke-width:1.5}\n"
    ".graph .point{fill:#3a6fb0}.graph .point.mate{fill:#c0392b}\n"
    ".graph a:hover .point{fill:#e67e22}\n"
    ".moves{border-collapse:collapse;width:100%;margin-top:1em}\n"
    ".moves th,.moves td{border-bottom:1px solid #ddd;padding:.2em .5em;text-align:left;vertical-align:top}\n"
    ".moves td.number,.moves td.score{text-align:right;white-space:nowrap}\n"
    ".moves td.move,.moves td.time{white-space:nowrap}\n"
    ".moves td.line{font-size:.85em;color:#555}.moves td.line span{white-space:nowrap}\n"
    ".moves th{white-space:nowrap}.moves th:nth-child(1),.moves th:nth-child(4){text-align:right}\n"
    ".moves tr:target{background:#fdebd0}\n";

// Clamps the count into 0..KEPT_MAX_PLIES so that moves[] is never indexed outside its array; a
// count of 1200 becomes 1000.
int keptPlies(const KeptGame& game) {
    return game.plyCount < 0 ? 0 : game.plyCount > KEPT_MAX_PLIES ? KEPT_MAX_PLIES : game.plyCount;
}

// Text from outside the bridge (the players' names) goes into the page
// escaped; control characters are left out.
void putEscaped(TextSink& sink, std::string_view text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char* entity = c == '&'   ? "&amp;"
                             : c == '<' ? "&lt;"
                             : c == '>' ? "&gt;"
                             : c == '"' ? "&quot;"
                             : c == '\'' ? "&#39;"
                             : static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ""
                                                                                   : nullptr;
        if (entity == nullptr) continue;
        put(sink, text.substr(start, i - start));
        put(sink, entity);
        start = i + 1;
    }
    // Flushes the run after the last special byte, or the whole text when there was none.
    put(sink, text.substr(start));
}

// A NUL-ended text in a field of `size` bytes, NUL or not.
std::string_view bounded(const char* text, std::size_t size) {
    // Reads at most size bytes; when the field has no NUL, find gives npos and the whole field is
    // kept.
    const std::string_view field(text, size);
    return field.substr(0, field.find('\0'));
}

// "10分", "1分30秒", "30秒".
void putDuration(TextSink& sink, std::int64_t seconds) {
    // 600 gives "10分", 90 gives "1分30秒", and 0 gives "0秒", since seconds are printed when there
    // are no minutes.
    const long long minutes = seconds / 60;
    const long long rest = seconds % 60;
    if (minutes > 0) putFormat(sink, "%lld分", minutes);
    if (rest > 0 || minutes == 0) putFormat(sink, "%lld秒", rest);
}

void putTimeControl(TextSink& sink, const KeptGame& game) {
    // Nonpositive values in both counts are shown as なし.
    if (game.mainSeconds <= 0 && game.byoyomiSeconds <= 0) {
        put(sink, "なし");
        return;
    }
    if (game.mainSeconds > 0) putDuration(sink, game.mainSeconds);
    // A full-width space separates the main time from the byoyomi only when both are shown.
    if (game.mainSeconds > 0 && game.byoyomiSeconds > 0) put(sink, "　");
    if (game.byoyomiSeconds > 0) {
        put(sink, "秒読み");
        putDuration(sink, game.byoyomiSeconds);
    }
}

// "まで64手で後手の勝ち", as KIF closes a game; "対局中" while it goes on.
void putResult(TextSink& sink, const KeptGame& game, int plies) {
    // KIF's own summary would read 中断 for an unfinished game, so the page says 対局中 instead.
    if (game.ending == GameEnding::None) {
        put(sink, "対局中");
        return;
    }
    putKifSummary(sink, game, plies);
}

void writeHead(TextSink& sink, const KeptGame& game, std::string_view black, std::string_view white) {
    put(sink, "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n");
    if (game.ending == GameEnding::None) putFormat(sink, "<meta http-equiv=\"refresh\" content=\"%d\">\n", RELOAD_SECONDS);
    put(sink, "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>");
    putEscaped(sink, black);
    put(sink, " vs ");
    putEscaped(sink, white);
    put(sink, "</title>\n<style>\n");
    put(sink, STYLE);
    put(sink, "</style>\n</head>\n<body>\n<h1>");
    putEscaped(sink, black);
    put(sink, " vs ");
    putEscaped(sink, white);
    put(sink, "</h1>\n");
}

void summaryRow(TextSink& sink, const char* heading, std::string_view text) {
    // The heading is written unescaped; the callers here pass only fixed literals.
    putFormat(sink, "<tr><th>%s</th><td>", heading);
    putEscaped(sink, text);
    put(sink, "</td></tr>\n");
}

void writeSummary(TextSink& sink, const KeptGame& game, int plies, std::string_view black, std::string_view white) {
    // The names are escaped here as in the title, since they come from outside.
    put(sink, "<table class=\"summary\">\n<tr><th>先手</th><td class=\"black\">▲");
    putEscaped(sink, black);
    put(sink, "</td></tr>\n<tr><th>後手</th><td class=\"white\">△");
    putEscaped(sink, white);
    put(sink, "</td></tr>\n");
    summaryRow(sink, "開始日時", bounded(game.startTime, sizeof game.startTime));
    if (game.endTime[0] != '\0') summaryRow(sink, "終了日時", bounded(game.endTime, sizeof game.endTime));
    if (game.timeKnown) {
        put(sink, "<tr><th>持ち時間</th><td class=\"time-control\">");
        putTimeControl(sink, game);
        put(sink, "</td></tr>\n");
    }
    put(sink, "<tr><th>結果</th><td class=\"result\">");
    putResult(sink, game, plies);
    put(sink, "</td></tr>\n</table>\n");
    if (game.ending == GameEnding::None) {
        putFormat(sink, "<p class=\"live\">対局中: このページは%d秒ごとに更新されます。</p>\n", RELOAD_SECONDS);
    }
}

// Unlike KIF, the minutes here are not padded.
void putClock(TextSink& sink, std::int64_t seconds, std::int64_t total) {
    putFormat(sink, "%lld:%02lld / %02lld:%02lld:%02lld", static_cast<long long>(seconds / 60),
              static_cast<long long>(seconds % 60), static_cast<long long>(total / 3600),
              static_cast<long long>(total / 60 % 60), static_cast<long long>(total % 60));
}

// Each move of the engine's line in a span of its own, so that a long line
// wraps between two moves, never inside one.
void putLine(TextSink& sink, std::string_view line) {
    // Splits the line at every occurrence of either side's mark.
    const std::string_view marks[] = {shogi::sideMark(shogi::Side::Black), shogi::sideMark(shogi::Side::White)};
    while (!line.empty()) {
        std::size_t next = std::string_view::npos;
        for (std::string_view mark : marks) {
            // The search starts at 1 so that a mark at the very front does not produce an empty
            // span. For example, "▲７六歩△３四歩" becomes two spans.
            const std::size_t at = line.find(mark, 1);
            if (at < next) next = at;
        }
        put(sink, "<span>");
        put(sink, line.substr(0, next));
        put(sink, "</span>");
        line = next == std::string_view::npos ? std::string_view{} : line.substr(next);
        // <wbr> offers a break point only between two spans, never after the last one.
        if (!line.empty()) put(sink, "<wbr>");
    }
}

// Depth and selective depth as hosts show them: "12/18", "12", or nothing.
void putDepth(TextSink& sink, const SearchInfo& info) {
    // A negative depth means none was reported; seldepth is added only when it is also
    // nonnegative.
    if (info.depth < 0) return;
    putFormat(sink, "%d", info.depth);
    if (info.seldepth >= 0) putFormat(sink, "/%d", info.seldepth);
}

// The board is replayed along the list for the engine's lines; a move that
// does not fit it (a kept game that is not whole) leaves the rest without.
void writeMoves(TextSink& sink, const KeptGame& game, int plies) {
    put(sink, "<h2>指し手</h2>\n<table class=\"moves\">\n<thead><tr><th>手数</th><th>指し手</th><th>消費時間</th>"
              "<th>評価値</th><th>深さ</th><th>読み筋</th></tr></thead>\n<tbody>\n");
    shogi::Board board = shogi::startPosition();
    // Goes false at the first move applyMove rejects; from then on no engine line is drawn.
    bool boardValid = true;
    shogi::Square previousTo{0, 0};
    std::int64_t totals[2] = {0, 0};
    for (int i = 0; i < plies; ++i) {
        const KeptMove& kept = game.moves[i];
        const int side = kept.move.side == shogi::Side::Black ? 0 : 1;
        // A negative time counts as zero, both in the cell and in the running total.
        const std::int64_t seconds = kept.seconds < 0 ? 0 : kept.seconds;
        totals[side] += seconds;
        putFormat(sink, "<tr id=\"m%d\" class=\"%s\"><td class=\"number\">%d</td><td class=\"move\">%s%s</td>"
                        "<td class=\"time\">",
                  i + 1, kept.byEngine ? "engine" : "player", i + 1, shogi::sideMark(kept.move.side),
                  shogi::japaneseMove(kept.move, previousTo).text);
        putClock(sink, seconds, totals[side]);
        put(sink, "</td><td class=\"score\">");
        Score score;
        // The score cell stays empty unless blackViewScore yields a score.
        if (blackViewScore(kept, score)) {
            char text[SCORE_TEXT_SIZE];
            formatScore(score, text, sizeof text);
            put(sink, text);
        }
        put(sink, "</td><td class=\"depth\">");
        if (kept.byEngine && kept.hasInfo) putDepth(sink, kept.info);
        put(sink, "</td><td class=\"line\">");
        // Depth and line are shown only for engine moves that came with a report.
        if (kept.byEngine && kept.hasInfo && boardValid) {
            char line[LINE_TEXT_SIZE];
            // The line is read against the board before this move is applied, which is the
            // position the engine searched. The pv is bounded to its field, since it may have no
            // NUL.
            shogi::japaneseLine(board, previousTo, bounded(kept.info.pv, sizeof kept.info.pv), LINE_MOVES, line,
                                sizeof line);
            putLine(sink, line);
        }
        put(sink, "</td></tr>\n");
        // Because of the &&, applyMove is no longer called once the board has gone invalid, so the
        // board stays at the last good position.
        boardValid = boardValid && shogi::applyMove(board, kept.move);
        previousTo = kept.move.to;
    }
    if (game.ending != GameEnding::None) {
        // The ending row takes the next ply number and KIF's word for the end, with empty cells in
        // the other columns.
        putFormat(sink, "<tr class=\"end\"><td class=\"number\">%d</td><td class=\"move\">%s</td>"
                        "<td></td><td></td><td></td><td></td></tr>\n",
                  plies + 1, kifEndingWord(game.ending));
    }
    put(sink, "</tbody>\n</table>\n");
}

}  // namespace

void writeGamePage(const KeptGame& game, TextSink& sink) {
    const int plies = keptPlies(game);
    const std::string_view black = bounded(game.blackName, sizeof game.blackName);
    const std::string_view white = bounded(game.whiteName, sizeof game.whiteName);
    writeHead(sink, game, black, white);
    writeSummary(sink, game, plies, black, white);
    put(sink, "<h2>評価値（先手から見た値）</h2>\n");
    writeScoreGraph(game, plies, sink);
    writeMoves(sink, game, plies);
    put(sink, "</body>\n</html>\n");
}

}  // namespace marvek
