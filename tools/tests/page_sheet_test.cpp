// Game sheets: a sheet read into a kept game, its mistakes named by line,
// and an engine's info line taken apart.
#include "page/game_sheet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using marvek::KeptGame;
using marvek::ScoreKind;
using marvek::SearchInfo;

// Covers a comment line, a CRLF ending, "time 600 10" read as main and byoyomi seconds, move lines
// written as USI, seconds and player or engine, an engine move followed by an info line, and
// "ending resigned +" read as Black losing.
TEST(GameSheet, ReadsAGameWithItsEnginesView) {
    auto game = std::make_unique<KeptGame>();
    const page::SheetResult read = page::readGameSheet(
        "# a comment\nblack 人間\r\nwhite Fairy-Stockfish\nstart 2026/12/13 10:00:00\ntime 600 10\n"
        "move 7g7f 3 player\nmove 3c3d 2 engine info depth 9 score cp 31 pv 3c3d 2g2f\nending resigned +\n",
        *game);
    // Prints the parser's error so a failed read is readable.
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_STREQ(game->blackName, "人間");
    EXPECT_STREQ(game->whiteName, "Fairy-Stockfish");
    EXPECT_EQ(game->mainSeconds, 600);
    EXPECT_EQ(game->byoyomiSeconds, 10);
    ASSERT_EQ(game->plyCount, 2);
    EXPECT_FALSE(game->moves[0].byEngine);
    EXPECT_EQ(game->moves[0].seconds, 3);
    EXPECT_TRUE(game->moves[1].byEngine && game->moves[1].hasInfo);
    EXPECT_EQ(game->moves[1].info.score.value, 31);
    EXPECT_STREQ(game->moves[1].info.pv, "3c3d 2g2f");
    EXPECT_EQ(game->ending, marvek::GameEnding::Resigned);
    EXPECT_EQ(game->loser, marvek::shogi::Side::Black);
}

TEST(GameSheet, NamesTheLineOfEachMistake) {
    const struct {
        const char* sheet;
        const char* error;
    } cases[] = {
        {"black a\nmove 7g7g 1 player\n", "line 2: move 7g7g"},
        {"move 7g7f x player\n", "line 1: not a number of seconds: x"},
        {"move 7g7f 1 somebody\n", "line 1: expected: move USI SECONDS player|engine"},
        {"move 7g7f 1 player info depth 3 pv 7g7f\n", "line 1: a player's move carries no engine info"},
        {"move 7g7f 1 engine info depth 3 score cp 5\n", "line 1: an info line without a pv"},
        {"\n\nending won +\n", "line 3: expected: ending"},
        {"time 10\n", "line 1: expected: time"},
        {"blakc x\n", "line 1: unknown line"},
    };
    for (const auto& c : cases) {
        // Each case reads into its own fresh game, so no state carries over between cases.
        auto game = std::make_unique<KeptGame>();
        const page::SheetResult read = page::readGameSheet(c.sheet, *game);
        EXPECT_FALSE(read.ok) << c.sheet;
        EXPECT_EQ(read.error.rfind(c.error, 0), 0u) << read.error;
    }
}

TEST(GameSheet, TakesAnInfoLineApart) {
    SearchInfo info;
    ASSERT_TRUE(page::parseInfoLine(
        "info depth 14 seldepth 18 multipv 1 score cp -72 upperbound nodes 239590 nps 199326 time 1202 pv 6a5b 3i3h",
        info));
    EXPECT_EQ(info.score.kind, ScoreKind::Centipawns);
    EXPECT_EQ(info.score.value, -72);
    // The upperbound token sets bound on the score.
    EXPECT_TRUE(info.score.bound);
    EXPECT_EQ(info.depth, 14);
    EXPECT_EQ(info.seldepth, 18);
    EXPECT_EQ(info.nodes, 239590);
    EXPECT_EQ(info.nps, 199326);
    EXPECT_EQ(info.timeMs, 1202);
    EXPECT_STREQ(info.pv, "6a5b 3i3h");

    SearchInfo mate;
    // "mate -" with no count gives only the sign: value -1, with mateLengthKnown false.
    ASSERT_TRUE(page::parseInfoLine("info score mate - pv 5a4a", mate));
    EXPECT_EQ(mate.score.kind, ScoreKind::Mate);
    EXPECT_EQ(mate.score.value, -1);
    EXPECT_FALSE(mate.score.mateLengthKnown);

    // A line longer than a kept pv is cut at a whole move.
    std::string pv;
    // Builds 60 moves of five characters each, space included, 300 characters in all. A line cut
    // after n whole moves is 5n-1 characters long, so its size mod 5 is 4.
    for (int i = 0; i < 60; ++i) pv += i % 2 == 0 ? " 5i4h" : " 4h5i";
    SearchInfo longLine;
    ASSERT_TRUE(page::parseInfoLine("info score cp 0 pv" + pv, longLine));
    const std::string kept = longLine.pv;
    EXPECT_LT(kept.size(), marvek::PV_TEXT_SIZE);
    EXPECT_EQ(kept.size() % 5, 4u) << kept;
}

}  // namespace
