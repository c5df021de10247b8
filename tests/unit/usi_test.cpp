// The USI side's pieces that stand on their own: lines whole across any cut
// of the reads, the time control, the position and "go" sent to the engine,
// and game.csa as the bridge writes it.
#include <string>
#include <vector>

#include "engine/line_carry.h"
#include "support/temp_dir_fixture.h"
#include "support/whole_file.h"
#include "text/words.h"
#include "usi/game.h"
#include "usi/record.h"

namespace marvek::test {
namespace {

// Collects what forEachLine passes on over several feed calls, so a test can compare every byte
// and every whole line against the engine's original output.
struct Seen {
    std::string raw;                 // every byte handed on, in order
    std::vector<std::string> lines;  // whole lines, without their line end
};

// Pushes one read through the carry. Each piece's raw bytes are appended whether or not its line
// has ended, but only pieces flagged whole count as lines, so a line split over reads shows up
// exactly once.
void feed(LineCarry& carry, std::string_view chunk, Seen& seen) {
    forEachLine(carry, chunk, [&](const EngineLine& piece) {
        seen.raw.append(piece.raw);
        if (piece.whole) seen.lines.emplace_back(piece.line);
    });
}

TEST(EngineLines, EveryLineIsSeenWholeOnceWhereverTheReadsAreCut) {
    // Mixes CR LF and LF endings, which the expected lines carry neither of. The last "usiok" has
    // no line end, so it never becomes a whole line and reaches raw only through flushLines.
    const std::string output = "id name Engine 1\r\nreadyok\ninfo depth 3 pv 7g7f\nbestmove 7g7f ponder 3c3d\nusiok";
    const std::vector<std::string> expected = {"id name Engine 1", "readyok", "info depth 3 pv 7g7f",
                                               "bestmove 7g7f ponder 3c3d"};
    // Every first cut from 0 to the end, and a second cut in steps of 7 from there, gives three
    // reads, any of which may be empty. For example, first 0 and second 0 give two empty reads and
    // then the whole output.
    for (std::size_t first = 0; first <= output.size(); ++first) {
        for (std::size_t second = first; second <= output.size(); second += 7) {
            LineCarry carry;
            Seen seen;
            feed(carry, std::string_view(output).substr(0, first), seen);
            feed(carry, std::string_view(output).substr(first, second - first), seen);
            feed(carry, std::string_view(output).substr(second), seen);
            EXPECT_EQ(seen.lines, expected) << "cut at " << first << " and " << second;
            // The lines are checked before flushing, and the flushed piece goes only to raw. So
            // the unterminated "usiok" must stay out of lines while raw still matches the output
            // byte for byte.
            flushLines(carry, [&](const EngineLine& piece) { seen.raw.append(piece.raw); });
            EXPECT_EQ(seen.raw, output) << "cut at " << first << " and " << second;
        }
    }
}

TEST(EngineLines, ALineTooLongToHoldIsPassedOnButNeverReadAsACommand) {
    // The bestmove line is twice the carry's buffer, so it can never be held whole. It must still
    // reach raw entirely, must never be handed on as a line, and must not stop the following
    // "readyok" from being recognised.
    std::string longLine = "bestmove " + std::string(LINE_BUFFER_SIZE * 2, 'x') + "\n";
    std::string output = longLine + "readyok\n";
    LineCarry carry;
    Seen seen;
    for (std::size_t at = 0; at < output.size(); at += 1000) feed(carry, std::string_view(output).substr(at, 1000), seen);
    EXPECT_EQ(seen.raw, output);
    EXPECT_EQ(seen.lines, std::vector<std::string>{"readyok"});
}

// firstWord skips leading spaces and returns the word. It sets rest to what follows once the
// separating spaces are skipped, so the two spaces in the first case leave nothing in front of
// "7g7f". Empty input gives an empty word.
TEST(EngineLines, FirstWordAndTheRest) {
    std::string_view rest;
    EXPECT_EQ(firstWord("bestmove  7g7f ponder 3c3d", rest), "bestmove");
    EXPECT_EQ(rest, "7g7f ponder 3c3d");
    EXPECT_EQ(firstWord("  readyok", rest), "readyok");
    EXPECT_EQ(rest, "");
    EXPECT_EQ(firstWord("", rest), "");
}

TEST(UsiGameTest, LimitTimeGivesMainTimeAndByoyomi) {
    struct Case {
        const char* line;
        bool ok;
        std::int64_t mainMs;
        std::int64_t byoyomiMs;
    };
    // Main time is in minutes and byoyomi in seconds: "10 30" gives 600000 and 30000 ms, and
    // doubled spaces are accepted. Every failing line leaves control at 0 ms main and 1000 ms
    // byoyomi, the values TimeControl{} starts with.
    for (Case c : {Case{"limit time 0 1", true, 0, 1000}, Case{"limit time 10 30", true, 600000, 30000},
                   Case{"limit  time 1 0", true, 60000, 0}, Case{"limit time 1", false, 0, 1000},
                   Case{"limit time -1 5", false, 0, 1000}, Case{"limit time 1 5 9", false, 0, 1000},
                   Case{"limit depth 5", false, 0, 1000}, Case{"book on", false, 0, 1000}}) {
        TimeControl control;
        EXPECT_EQ(parseLimitTime(c.line, control), c.ok) << c.line;
        EXPECT_EQ(control.mainMs, c.mainMs) << c.line;
        EXPECT_EQ(control.byoyomiMs, c.byoyomiMs) << c.line;
    }
}

// Plays CSA moves (signed) into the game, each taking `ms`.
void play(UsiGame& game, std::initializer_list<const char*> moves, std::int64_t ms) {
    for (const char* csa : moves) {
        // Each move is parsed against the board as it stands, so the list must be in playing
        // order. An ASSERT failing here ends only this helper, not the calling test.
        shogi::MoveParse parsed = shogi::parseCsaMove(game.board, csa);
        ASSERT_TRUE(parsed.ok()) << csa << ": " << parsed.reason;
        ASSERT_TRUE(playMove(game, parsed.move, ms)) << csa;
    }
}

TEST(UsiGameTest, TheEngineIsSentTheWholeGameAndBothClocks) {
    UsiGame game;
    resetGame(game, TimeControl{60000, 10000});
    char text[POSITION_COMMAND_SIZE];
    formatPosition(game, text, sizeof text);
    EXPECT_STREQ(text, "position startpos\n");
    // The drop "+0055KA" and the promoting capture "+8822UM" become "B*5e" and "8h2b+" in USI.
    play(game, {"+7776FU", "-3334FU", "+8822UM", "-3122GI", "+0055KA"}, 25000);
    formatPosition(game, text, sizeof text);
    EXPECT_STREQ(text, "position startpos moves 7g7f 3c3d 8h2b+ 3a2b B*5e\n");
    // Black made three moves of 25 s against 60 s of main time, White two.
    formatGo(game, text, sizeof text);
    // Black's 75 s exceed the 60 s of main time and btime shows 0. White's 50 s leave 60000 −
    // 50000 = 10000.
    EXPECT_STREQ(text, "go btime 0 wtime 10000 byoyomi 10000\n");
}

TEST(UsiGameTest, TheDefaultTimeControlIsOneSecondAMove) {
    UsiGame game;
    // The default control gives no main time and 1000 ms of byoyomi.
    resetGame(game, TimeControl{});
    char text[64];
    formatGo(game, text, sizeof text);
    EXPECT_STREQ(text, "go btime 0 wtime 0 byoyomi 1000\n");
}

TEST(UsiGameTest, AGameLongerThanTheBridgeKeepsIsRefusedNotOverrun) {
    UsiGame game;
    resetGame(game, TimeControl{});
    // Kings stepping back and forth: always possible, never legal to refuse.
    const char* cycle[] = {"+5958OU", "-5152OU", "+5859OU", "-5251OU"};
    // Exactly MAX_PLIES moves are all accepted. The next one is refused.
    for (int ply = 0; ply < MAX_PLIES; ++ply) {
        shogi::MoveParse parsed = shogi::parseCsaMove(game.board, cycle[ply % 4]);
        ASSERT_TRUE(parsed.ok() && playMove(game, parsed.move, 0)) << ply;
    }
    shogi::MoveParse parsed = shogi::parseCsaMove(game.board, cycle[0]);
    ASSERT_TRUE(parsed.ok());
    EXPECT_FALSE(playMove(game, parsed.move, 0));
    char text[POSITION_COMMAND_SIZE];
    formatPosition(game, text, sizeof text);
    // Each king step is four characters plus a space, so the command grows by 5 bytes a ply over
    // the bare "position startpos moves\n". The length shows that the refused move added nothing.
    EXPECT_EQ(std::string(text).size(), std::string("position startpos moves\n").size() + MAX_PLIES * 5);
}

using UsiRecordTest = TempDirTest;

// startRecord creates the file empty. The first recordLine writes the header: the engine name as a
// comment, the start time, PI and "+". Each move is followed by its seconds, padded to 8
// characters, and that side's running total as mm:ss. Black's 1 s and 2 s give '000:03, and
// White's 75 s give '001:15.
TEST_F(UsiRecordTest, TheRecordHasTheOldEnginesLayout) {
    UsiRecord record;
    std::snprintf(record.engineName, sizeof record.engineName, "Fairy-Stockfish 11.1");
    ASSERT_TRUE(startRecord(record));
    EXPECT_EQ(readFile(GAME_RECORD_FILE), "");  // empty until the first move
    recordLine(record, "+7776FU", 0, 1);
    recordLine(record, "-3334FU", 1, 75);
    recordLine(record, "%TORYO", 0, 2);
    closeRecord(record);
    std::string text = readFile(GAME_RECORD_FILE);
    std::string start = "'Fairy-Stockfish 11.1\n$START_TIME:" + std::string(record.startTime) + "\nPI\n+\n";
    EXPECT_EQ(text, start +
                        "+7776FU\nT1      ,'000:01 \n"
                        "-3334FU\nT75     ,'001:15 \n"
                        "%TORYO\nT2      ,'000:03 \n");
    // startRecord fills startTime, always 19 characters here.
    EXPECT_EQ(std::string(record.startTime).size(), 19u);
    // A new game starts the file afresh.
    ASSERT_TRUE(startRecord(record));
    closeRecord(record);
    EXPECT_EQ(readFile(GAME_RECORD_FILE), "");
}

}  // namespace
}  // namespace marvek::test
