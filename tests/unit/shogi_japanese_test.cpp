// Japanese notation: each kind of move as KIF writes it, on positions
// reached by real moves, and a line of USI moves written out.
#include <gtest/gtest.h>

#include <string>

#include "shogi/japanese.h"
#include "shogi/notation.h"
#include "shogi_games.h"

namespace marvek::shogi {
namespace {

using fixtures::splitMoves;

struct Played {
    Board board;
    Square lastTo;
};

Played play(const std::string& moves) {
    Played played{startPosition(), {0, 0}};
    for (const std::string& usi : splitMoves(moves)) {
        const MoveParse parsed = parseUsiMove(played.board, usi);
        EXPECT_TRUE(parsed.ok()) << "setup move " << usi << ": " << parsed.reason;
        applyMove(played.board, parsed.move);
        played.lastTo = parsed.move.to;
    }
    return played;
}

TEST(JapaneseMove, WritesEachKindOfMoveAsKifDoes) {
    const struct {
        const char* setup;
        const char* usi;
        const char* expected;
    } cases[] = {
        {"", "7g7f", "７六歩(77)"},
        {"7g7f", "3c3d", "３四歩(33)"},
        {"7g7f 3c3d", "8h2b+", "２二角成(88)"},
        {"7g7f 3c3d 8h2b+", "3a2b", "同　銀(31)"},
        {"7g7f 3c3d 8h2b+ 3a2b", "B*5e", "５五角打"},
        // A rook that could promote in the zone and does not.
        {"2g2f 8c8d 2f2e 8d8e 2e2d 2c2d", "2h2d", "同　飛(28)"},
        {"2g2f 8c8d 2f2e 8d8e 2e2d 2c2d 2h2d 8e8f 2d2c", "8f8g", "８七歩不成(86)"},
        {"2g2f 3c3d 2f2e 4a3b 2e2d 2c2d 2h2d 5a4a", "2d2c", "２三飛不成(24)"},
        {"2g2f 3c3d 2f2e 4a3b 2e2d 2c2d 2h2d 5a4a", "2d2c+", "２三飛成(24)"},
        {"5g5f 5c5d", "5i5h", "５八玉(59)"},
    };
    for (const auto& c : cases) {
        const Played played = play(c.setup);
        const MoveParse parsed = parseUsiMove(played.board, c.usi);
        ASSERT_TRUE(parsed.ok()) << c.usi << ": " << parsed.reason;
        EXPECT_EQ(japaneseMove(parsed.move, played.lastTo).text, std::string(c.expected)) << c.setup << " | " << c.usi;
    }
}

TEST(JapaneseMove, PromotedPiecesAndSameSquareWithTwoCharacterNames) {
    // Silver to 3c, promoting later: 同成銀 has no full-width space.
    Move toSquare{Side::Black, {2, 4}, {3, 3}, Kind::NG, false};
    EXPECT_EQ(japaneseMove(toSquare, {3, 3}).text, std::string("同成銀(24)"));
    Move horse{Side::White, {2, 2}, {5, 5}, Kind::UM, false};
    EXPECT_EQ(japaneseMove(horse, {0, 0}).text, std::string("５五馬(22)"));
    Move knight{Side::Black, {4, 5}, {3, 3}, Kind::KE, false};
    EXPECT_EQ(japaneseMove(knight, {0, 0}).text, std::string("３三桂不成(45)"));
    // Within its own camp a piece has no chance to promote.
    Move pawn{Side::White, {3, 3}, {3, 4}, Kind::FU, false};
    EXPECT_EQ(japaneseMove(pawn, {0, 0}).text, std::string("３四歩(33)"));
}

TEST(JapaneseLine, WritesTheEnginesLineWithMarksAndStopsWhereItCannotBePlayed) {
    const Played played = play("7g7f");
    char out[256];
    EXPECT_EQ(japaneseLine(played.board, played.lastTo, "3c3d 8h2b+ 3a2b", 10, out, sizeof out), 3);
    EXPECT_EQ(std::string(out), "△３四歩(33)▲２二角成(88)△同　銀(31)");
    // A move that cannot be played ends the line there.
    EXPECT_EQ(japaneseLine(played.board, played.lastTo, "3c3d 5e5d 2g2f", 10, out, sizeof out), 1);
    EXPECT_EQ(std::string(out), "△３四歩(33)");
    // At most maxMoves, and never a cut move.
    EXPECT_EQ(japaneseLine(played.board, played.lastTo, "3c3d 8h2b+ 3a2b", 2, out, sizeof out), 2);
    EXPECT_EQ(japaneseLine(played.board, played.lastTo, "3c3d 8h2b+", 10, out, 24), 1);
    EXPECT_EQ(std::string(out), "△３四歩(33)");
    EXPECT_EQ(japaneseLine(played.board, played.lastTo, "", 10, out, sizeof out), 0);
    EXPECT_EQ(std::string(out), "");
}

}  // namespace
}  // namespace marvek::shogi
