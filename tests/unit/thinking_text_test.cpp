// The console's thinking view as text: the line after an engine move and
// the status line, on positions reached by real moves.
#include <gtest/gtest.h>

#include <string>

#include "shogi/notation.h"
#include "shogi_games.h"
#include "view/thinking_text.h"

namespace marvek::view {
namespace {

// The position after `moves`, where the last of them ended, and the next
// move read on it.
struct Position {
    // The board begins at the start position, so after("") gives the start position with lastTo
    // left default-constructed.
    shogi::Board board = shogi::startPosition();
    shogi::Square lastTo;
};

// Replays the moves in order, each parsed on the board as it stands after the ones before it. A
// move that fails to parse is reported with its text and reason, and the replay goes on.
Position after(const std::string& moves) {
    Position position;
    for (const std::string& usi : shogi::fixtures::splitMoves(moves)) {
        const shogi::MoveParse parsed = shogi::parseUsiMove(position.board, usi);
        EXPECT_TRUE(parsed.ok()) << usi << ": " << parsed.reason;
        shogi::applyMove(position.board, parsed.move);
        // Kept so that reportOf can pass it as previousTo; in the mate case 3a2b lands on 2b,
        // where 8h2b+ ended, and the expected line shows 同.
        position.lastTo = parsed.move.to;
    }
    return position;
}

// In the tables -1 marks a number the engine did not give. The pv is copied with snprintf, so it
// is cut to the size of info.pv and always ends in NUL.
SearchInfo searched(Score score, int depth, int seldepth, std::int64_t nodes, std::int64_t nps, const char* pv) {
    SearchInfo info;
    info.score = score;
    info.depth = depth;
    info.seldepth = seldepth;
    info.nodes = nodes;
    info.nps = nps;
    std::snprintf(info.pv, sizeof info.pv, "%s", pv);
    return info;
}

// The move is parsed on the position before it, and report.before is that board. So
// reportOf("7g7f", "3c3d", ...) reports ply 2, which the expected line shows as "   2". With a
// null info, hasInfo is false and info keeps its defaults.
MoveReport reportOf(const std::string& before, const char* move, std::int64_t elapsedMs, const SearchInfo* info) {
    const Position position = after(before);
    MoveReport report;
    report.ply = position.board.moveNumber;
    report.before = position.board;
    report.previousTo = position.lastTo;
    report.move = shogi::parseUsiMove(position.board, move).move;
    report.elapsedMs = elapsedMs;
    report.hasInfo = info != nullptr;
    if (info != nullptr) report.info = *info;
    return report;
}

// The text is taken up to the first NUL that formatMoveLine writes into the VIEW_LINE_SIZE buffer.
std::string moveLine(const MoveReport& report) {
    char line[VIEW_LINE_SIZE];
    formatMoveLine(report, line, sizeof line);
    return line;
}

// The Score fields are, in order, kind, value, whether a mate length is known, and bound. A
// centipawn score always has a known length, and a mate is never a bound.
constexpr Score cp(std::int64_t value, bool bound = false) { return {ScoreKind::Centipawns, value, true, bound}; }
constexpr Score mate(std::int64_t value, bool known = true) { return {ScoreKind::Mate, value, known, false}; }

TEST(ThinkingText, ShortCountsTimesAndScores) {
    const struct {
        std::int64_t count;
        const char* text;
    } counts[] = {{-1, "-"},          {0, "0"},           {999, "999"},        {1000, "1.0k"},
                  {12345, "12.3k"},   {99999, "99.9k"},   {100000, "100k"},    {850000, "850k"},
                  {999999, "999k"},   {12300000, "12.3M"}, {4567890123, "4.5G"}, {1'000'000'000'000'000'000, "1.0E"},
                  {INT64_MAX, "9.2E"}};
    // Counts are exact below 1000. Above that they get one decimal while under 100 of the unit,
    // and are cut rather than rounded: 99999 gives 99.9k and 4567890123 gives 4.5G. From 100 of a
    // unit there is no decimal. -1 gives "-".
    for (const auto& c : counts) {
        char text[32];
        formatShortCount(c.count, text, sizeof text);
        EXPECT_EQ(std::string(text), c.text) << c.count;
    }
    const struct {
        std::int64_t ms;
        const char* text;
    } times[] = {{-5, "0.0s"}, {0, "0.0s"}, {2345, "2.3s"}, {59999, "59.9s"}, {60000, "1m00s"}, {75000, "1m15s"},
                 {3600000, "60m00s"}};
    // Negative times show as 0.0s. Tenths are cut, so 59999 gives 59.9s. From one minute on the
    // time is minutes and two-digit seconds, with no hours: 3600000 gives 60m00s.
    for (const auto& c : times) {
        char text[32];
        formatElapsed(c.ms, text, sizeof text);
        EXPECT_EQ(std::string(text), c.text) << c.ms;
    }
    const struct {
        Score score;
        shogi::Side mover;
        const char* text;
    } scores[] = {
        {cp(123), shogi::Side::Black, "+123 (先手 +123)"},
        {cp(123), shogi::Side::White, "+123 (先手 -123)"},
        {cp(-35), shogi::Side::White, "-35 (先手 +35)"},
        {cp(0), shogi::Side::Black, "+0 (先手 +0)"},
        {cp(80, true), shogi::Side::Black, "~+80 (先手 ~+80)"},
        {mate(7), shogi::Side::Black, "詰み 7手 (先手勝ち)"},
        {mate(3), shogi::Side::White, "詰み 3手 (後手勝ち)"},
        {mate(-6), shogi::Side::Black, "被詰み 6手 (後手勝ち)"},
        {mate(1, false), shogi::Side::White, "詰み (後手勝ち)"},
        {mate(-1, false), shogi::Side::White, "被詰み (先手勝ち)"},
        {mate(0), shogi::Side::Black, "被詰み (後手勝ち)"},
        {Score{}, shogi::Side::Black, ""},
    };
    // The first score is from the mover's side, and the bracket turns it to black's (先手) side, so
    // White's +123 is 先手 -123. A bound gets "~". A mate of 0 reads as being mated, an unknown
    // length drops the count, and Score{} gives empty text.
    for (const auto& c : scores) {
        char text[96];
        formatScore(c.score, c.mover, text, sizeof text);
        EXPECT_EQ(std::string(text), c.text);
    }
}

TEST(ThinkingText, TheLineAfterAnEngineMove) {
    const SearchInfo opening = searched(cp(123), 18, 24, 12345678, 850000, "7g7f 3c3d 2g2f 8c8d 2f2e 8d8e 6i7h 4a3b");
    const SearchInfo otherLine = searched(cp(-35), 12, 20, 1234567, -1, "8c8d 2g2f");
    const SearchInfo mating = searched(mate(3), 9, -1, -1, -1, "3a2b");
    const SearchInfo bareScore = searched(cp(5), -1, -1, -1, -1, "");
    const struct {
        const char* name;
        MoveReport report;
        const char* line;
    } cases[] = {
        // The pv starts with the move: what follows it, six moves, origins left out.
        {"black's move with all the engine said", reportOf("", "7g7f", 2345, &opening),
         "   1 ▲７六歩(77)      +123 (先手 +123)  d18/24  12.3M 850k/s  2.3s  "
         "△３四歩▲２六歩△８四歩▲２五歩△８五歩▲７八金"},
        // A pv that does not start with the move: all of it, from before the move.
        {"white's move, the pv of another line", reportOf("7g7f", "3c3d", 1400, &otherLine),
         "   2 △３四歩(33)      -35 (先手 +35)  d12/20  1.2M  1.4s  △８四歩▲２六歩"},
        {"a mate, on the square just moved to", reportOf("7g7f 3c3d 8h2b+", "3a2b", 75000, &mating),
         "   4 △同　銀(31)      詰み 3手 (後手勝ち)  d9  1m15s"},
        {"a score and nothing else", reportOf("7g7f 3c3d", "8h2b+", 100, &bareScore),
         "   3 ▲２二角成(88)    +5 (先手 +5)  0.1s"},
        // A book move, or one played at once.
        {"no search information", reportOf("7g7f 3c3d 8h2b+", "3a2b", 0, nullptr), "   4 △同　銀(31)  0.0s"},
    };
    // Parts the engine did not give are left out: no nps means no "/s" figure, a seldepth of -1
    // gives "d9" with no slash, and a depth of -1 drops the depth.
    for (const auto& c : cases) {
        EXPECT_EQ(moveLine(c.report), c.line) << c.name;
    }
}

TEST(ThinkingText, TheStatusLineFitsAConsoleOf80Columns) {
    ThinkingNow now;
    now.position = shogi::startPosition();
    now.sinceMs = 1000;
    now.info = searched(cp(123), 18, 24, 12345678, 850000, "7g7f 3c3d 2g2f 8c8d 2f2e 8d8e 6i7h 4a3b 3i3h 7a7b");
    char line[VIEW_LINE_SIZE];
    // Elapsed time is now minus sinceMs: 13345 - 1000 = 12345 gives 12.3s. Only two of the nine pv
    // moves fit in STATUS_COLUMNS.
    formatStatusLine(now, 13345, line, sizeof line);
    // Whole moves of the line, as many as fit.
    EXPECT_EQ(std::string(line), "thinking  12.3s  d18/24  +123 (先手 +123)  12.3M 850k/s  ▲７六歩△３四歩");
    EXPECT_LE(consoleColumns(line), STATUS_COLUMNS);

    // A ponder search that has said nothing yet.
    ThinkingNow ponder;
    ponder.pondering = true;
    ponder.position = after("7g7f 3c3d").board;
    ponder.sinceMs = 500;
    // 4500 - 500 = 4000 gives 4.0s. With no info yet, only the label and the time are shown.
    formatStatusLine(ponder, 4500, line, sizeof line);
    EXPECT_EQ(std::string(line), "ponder     4.0s");

    // Everything at its largest: cut at a character, never past the columns.
    ThinkingNow huge = now;
    huge.sinceMs = 0;
    huge.info = searched(cp(-1000000, true), 9999, 9999, INT64_MAX, INT64_MAX, "7g7f 3c3d");
    // sinceMs is 0 and now is huge, so every field is at its largest; the line must still start
    // with the label and keep within the columns.
    formatStatusLine(huge, INT64_MAX / 2, line, sizeof line);
    EXPECT_LE(consoleColumns(line), STATUS_COLUMNS) << line;
    EXPECT_TRUE(std::string(line).starts_with("thinking ")) << line;
}

TEST(ThinkingText, ConsoleColumnsCountWideCharactersAsTwo) {
    EXPECT_EQ(consoleColumns(""), 0);
    EXPECT_EQ(consoleColumns("d18/24"), 6);
    // ASCII counts one column and ▲, the full-width digits and the kanji count two each: 4 × 2 + 4
    // = 12.
    EXPECT_EQ(consoleColumns("▲７六歩(77)"), 12);
    EXPECT_EQ(consoleColumns("同　歩"), 6);
}

}  // namespace
}  // namespace marvek::view
