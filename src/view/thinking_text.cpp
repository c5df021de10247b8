/*
 * Formats the two lines of the console's thinking view into a caller's buffer through a memory
 * sink. formatMoveLine writes the ply and move, the score padded to a column, the search counts,
 * the time taken and the line the engine expected after its move. formatStatusLine writes the mode
 * and elapsed time, depth, score and counts, cuts that to STATUS_COLUMNS, then appends as many
 * whole expected moves as still fit. consoleColumns, cutToColumns and wholeMovesWithin share one
 * width rule: ASCII takes one column and any multibyte UTF-8 character takes two, so the cut and
 * the fit agree.
 */
#include "view/thinking_text.h"

#include <cstring>

#include "shogi/japanese.h"
#include "shogi/notation.h"
#include "text/sink.h"
#include "text/words.h"

namespace marvek::view {
namespace {

const char* sideName(shogi::Side side) { return side == shogi::Side::Black ? "先手" : "後手"; }

// Japanese lines name each move's origin, "(77)"; the console's short
// lines leave them out.
void dropOrigins(char* text) {
    // Edits in place: `to` never runs ahead of `from`, so the shortened text can share the buffer
    // it is read from.
    char* to = text;
    for (const char* from = text; *from != '\0';) {
        // Only two ASCII digits in parentheses count; the short-circuit stops at a '\0' before
        // reading past it. "▲７六歩(77)△３四歩(33)" becomes "▲７六歩△３四歩".
        bool origin = from[0] == '(' && from[1] >= '0' && from[1] <= '9' && from[2] >= '0' && from[2] <= '9' &&
                      from[3] == ')';
        if (origin) {
            from += 4;
        } else {
            *to++ = *from++;
        }
    }
    *to = '\0';
}

// The engine's line after its move: the pv less the move itself when it
// starts with it; the whole pv, from the position before the move, when it
// does not (a line of an earlier iteration).
void lineAfterMove(const MoveReport& report, char* out, std::size_t size) {
    std::string_view rest;
    std::string_view pv = report.info.pv;
    std::string_view first = firstWord(pv, rest);
    shogi::Board board = report.before;
    shogi::Square previous = report.previousTo;
    // Only when the pv's first word is the move just made, and that move applies to the copy of
    // the board, is it skipped; `previous` then becomes the move's destination, since the rest of
    // the pv follows it.
    if (first == shogi::usiMove(report.move).text && shogi::applyMove(board, report.move)) {
        pv = rest;
        previous = report.move.to;
    }
    shogi::japaneseLine(board, previous, pv, LINE_MOVES, out, size);
    dropOrigins(out);
}

void putSpaces(TextSink& sink, int count) {
    for (int i = 0; i < count; ++i) put(sink, " ");
}

// "  d18/24  1.2M 850k/s": what the search counted, each only when given.
void putSearchNumbers(TextSink& sink, const SearchInfo& info) {
    if (info.depth >= 0) {
        putFormat(sink, "  d%d", info.depth);
        if (info.seldepth >= 0) putFormat(sink, "/%d", info.seldepth);
    }
    char count[32];
    if (info.nodes >= 0) {
        formatShortCount(info.nodes, count, sizeof count);
        putFormat(sink, "  %s", count);
    }
    if (info.nps >= 0) {
        formatShortCount(info.nps, count, sizeof count);
        // After a node count nps gets one space, so "1.2M 850k/s" reads as a pair; alone it gets
        // the usual two.
        putFormat(sink, "%s%s/s", info.nodes >= 0 ? " " : "  ", count);
    }
}

void putScore(TextSink& sink, const Score& score, shogi::Side mover) {
    char text[96];
    formatScore(score, mover, text, sizeof text);
    // formatScore leaves the text empty for no score, so nothing is added.
    if (text[0] != '\0') putFormat(sink, "  %s", text);
}

// The length of the longest run of whole moves of `line` ("▲７六歩△３四歩")
// that fits in `columns`.
std::size_t wholeMovesWithin(std::string_view line, int columns) {
    std::size_t fits = 0;
    for (std::size_t at = 1; at <= line.size(); ++at) {
        // Cut points are the end and each byte where ▲ or △ starts; at starts from 1 so the empty
        // prefix is never a candidate. For "▲７六歩△３四歩" and 10 columns, the first move (12 bytes, 8
        // columns) fits and the whole line (16 columns) does not, so 12 is returned.
        bool moveEnds = at == line.size() || line.substr(at).starts_with("▲") || line.substr(at).starts_with("△");
        if (!moveEnds) continue;
        // A longer prefix never takes fewer columns, so the first cut that does not fit ends the
        // search.
        if (consoleColumns(line.substr(0, at)) > columns) break;
        fits = at;
    }
    return fits;
}

// The text cut to at most `columns` columns, at a character's start.
void cutToColumns(char* text, int columns) {
    int used = 0;
    for (std::size_t at = 0; text[at] != '\0'; ++at) {
        unsigned char c = static_cast<unsigned char>(text[at]);
        // Continuation bytes are skipped, so the cut always lands on a lead byte and never splits
        // a character.
        if ((c & 0xC0) == 0x80) continue;
        used += c < 0x80 ? 1 : 2;
        if (used > columns) {
            text[at] = '\0';
            return;
        }
    }
}

}  // namespace

int consoleColumns(std::string_view text) {
    int columns = 0;
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        // ASCII is one column, each lead byte of a multibyte character two, continuation bytes
        // none: "▲" is three bytes and two columns.
        if (byte < 0x80) {
            ++columns;
        } else if ((byte & 0xC0) != 0x80) {
            columns += 2;
        }
    }
    return columns;
}

void formatShortCount(std::int64_t count, char* out, std::size_t size) {
    static constexpr struct {
        std::int64_t unit;
        const char* name;
    } UNITS[] = {{1'000'000'000'000'000'000, "E"}, {1'000'000'000'000'000, "P"}, {1'000'000'000'000, "T"},
                 {1'000'000'000, "G"},             {1'000'000, "M"},             {1'000, "k"}};
    if (count < 0) {
        std::snprintf(out, size, "-");
        return;
    }
    // Units run largest first, so the first one not above the count is used. 1,234,567 gives
    // tenths 12 and "1.2M"; 850,000 gives tenths 8500, too many for one decimal, so "850k"; below
    // 1000 the plain number is written.
    for (const auto& unit : UNITS) {
        if (count < unit.unit) continue;
        // Each unit is a power of ten from 1000 up, so unit / 10 divides exactly.
        std::int64_t tenths = count / (unit.unit / 10);
        if (tenths < 1000) {
            std::snprintf(out, size, "%lld.%lld%s", static_cast<long long>(tenths / 10),
                          static_cast<long long>(tenths % 10), unit.name);
        } else {
            std::snprintf(out, size, "%lld%s", static_cast<long long>(count / unit.unit), unit.name);
        }
        return;
    }
    std::snprintf(out, size, "%lld", static_cast<long long>(count));
}

void formatElapsed(std::int64_t ms, char* out, std::size_t size) {
    if (ms < 0) ms = 0;
    // Tenths are truncated, not rounded: 59,999 ms is "59.9s"; 65,400 ms is "1m05s".
    if (ms < 60'000) {
        std::snprintf(out, size, "%lld.%llds", static_cast<long long>(ms / 1000), static_cast<long long>(ms % 1000 / 100));
    } else {
        std::snprintf(out, size, "%lldm%02llds", static_cast<long long>(ms / 60'000),
                      static_cast<long long>(ms % 60'000 / 1000));
    }
}

void formatScore(const Score& score, shogi::Side mover, char* out, std::size_t size) {
    if (size == 0) return;
    out[0] = '\0';
    const char* bound = score.bound ? "~" : "";
    if (score.kind == ScoreKind::Centipawns) {
        long long value = static_cast<long long>(score.value);
        // The engine's score is the mover's view; Black's view flips it when White moved: White at
        // -35 reads "-35 (先手 +35)".
        long long black = mover == shogi::Side::Black ? value : -value;
        std::snprintf(out, size, "%s%+lld (先手 %s%+lld)", bound, value, bound, black);
        return;
    }
    if (score.kind != ScoreKind::Mate) return;
    // 0: the mover is mated on the board now.
    bool mates = score.value > 0;
    shogi::Side winner = mates ? mover : shogi::opponent(mover);
    char length[32] = "";
    if (score.mateLengthKnown && score.value != 0) {
        std::snprintf(length, sizeof length, " %lld手", static_cast<long long>(mates ? score.value : -score.value));
    }
    std::snprintf(out, size, "%s%s%s (%s勝ち)", bound, mates ? "詰み" : "被詰み", length, sideName(winner));
}

void formatMoveLine(const MoveReport& report, char* out, std::size_t size) {
    MemoryText memory{out, size, 0};
    TextSink sink = memorySink(memory);
    shogi::JapaneseMove move = shogi::japaneseMove(report.move, report.previousTo);
    char moveText[64];
    std::snprintf(moveText, sizeof moveText, "%s%s", shogi::sideMark(report.move.side), move.text);
    putFormat(sink, "%4d %s", report.ply, moveText);
    const SearchInfo& info = report.info;
    if (report.hasInfo && info.score.kind != ScoreKind::None) {
        // "▲７六歩(77)" takes 12 columns, so 4 spaces pad it to 16; a move wider than MOVE_COLUMNS
        // gets none, as the count goes negative.
        putSpaces(sink, MOVE_COLUMNS - consoleColumns(moveText));
        putScore(sink, info.score, report.move.side);
    }
    if (report.hasInfo) putSearchNumbers(sink, info);
    char elapsed[32];
    formatElapsed(report.elapsedMs, elapsed, sizeof elapsed);
    putFormat(sink, "  %s", elapsed);
    // With no search info there is no pv, so the line ends at the elapsed time.
    if (!report.hasInfo) return;
    char line[VIEW_LINE_SIZE];
    lineAfterMove(report, line, sizeof line);
    if (line[0] != '\0') putFormat(sink, "  %s", line);
}

void formatStatusLine(const ThinkingNow& now, std::int64_t nowMs, char* out, std::size_t size) {
    // cutToColumns and strlen read `out`, so a zero-sized buffer must return before either.
    if (size == 0) return;
    MemoryText memory{out, size, 0};
    TextSink sink = memorySink(memory);
    char elapsed[32];
    formatElapsed(nowMs - now.sinceMs, elapsed, sizeof elapsed);
    putFormat(sink, "%-8s %6s", now.pondering ? "ponder" : "thinking", elapsed);
    const SearchInfo& info = now.info;
    if (info.depth >= 0) {
        putFormat(sink, "  d%d", info.depth);
        if (info.seldepth >= 0) putFormat(sink, "/%d", info.seldepth);
    }
    putScore(sink, info.score, now.position.toMove);
    // A copy with depth -1 keeps putSearchNumbers from writing the depth again, since here it
    // stands before the score.
    SearchInfo counts = info;
    counts.depth = -1;  // told above, before the score
    putSearchNumbers(sink, counts);
    cutToColumns(out, STATUS_COLUMNS);
    // After the cut the sink's count is set to the shortened text, so the pv is appended where the
    // text now ends.
    memory.used = std::strlen(out);
    char line[VIEW_LINE_SIZE];
    // Twice LINE_MOVES are rendered; only the whole moves that fit the remaining columns are kept.
    shogi::japaneseLine(now.position, now.previousTo, info.pv, 2 * LINE_MOVES, line, sizeof line);
    dropOrigins(line);
    // Two columns are kept for the spaces before the pv; with none left, no pv is shown.
    int left = STATUS_COLUMNS - consoleColumns(out) - 2;
    std::size_t fits = left > 0 ? wholeMovesWithin(line, left) : 0;
    if (fits > 0) putFormat(sink, "  %.*s", static_cast<int>(fits), line);
}

}  // namespace marvek::view
