// The rules beyond the board's structure: each way a move that the board
// takes is still illegal, and mate, on real games and on positions built
// square by square.
#include "shogi/legal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shogi/notation.h"
#include "shogi_games.h"

namespace marvek::shogi {
namespace {

using fixtures::Placed;

// The kings on 5i (Black) and 9a (White) unless placed, Black to move.
Board boardOf(const std::vector<Placed>& pieces, Kind blackHand = Kind::None) {
    // Each placed piece goes to cells[rank - 1][file - 1], so the gold the pin cases place on 5h
    // lands in cells[7][4].
    Board board;
    // Records whether each side's king was placed, indexed by the Side's integer value, with index
    // 0 for Black as the defaults below show; a position that places its own king gets no second
    // one.
    bool kings[2] = {};
    for (const Placed& p : pieces) {
        board.cells[p.rank - 1][p.file - 1] = {p.kind, p.owner};
        if (p.kind == Kind::OU) kings[static_cast<int>(p.owner)] = true;
    }
    // cells[8][4] is rank i, file 5, that is 5i; cells[0][8] is rank a, file 9, that is 9a.
    if (!kings[0]) board.cells[8][4] = {Kind::OU, Side::Black};
    if (!kings[1]) board.cells[0][8] = {Kind::OU, Side::White};
    // Black gets exactly one piece of the given kind in hand, which is all the drop cases need.
    if (blackHand != Kind::None) board.hand[0][static_cast<int>(blackHand)] = 1;
    return board;
}

// Replays space-separated USI moves from the start position. A move that fails to parse or apply
// is a non-fatal failure naming that move. Because of the &&, a move that did not parse is never
// applied.
Board afterMoves(const std::string& moves) {
    Board board = startPosition();
    for (const std::string& move : fixtures::splitMoves(moves)) {
        MoveParse parsed = parseUsiMove(board, move);
        EXPECT_TRUE(parsed.ok() && applyMove(board, parsed.move)) << move;
    }
    return board;
}

// Each case pairs a board with one USI move that parseUsiMove accepts, plus the reason checkLegal
// should give. The reasons are compared as text, so a failure prints words rather than enum
// values.
TEST(Legal, EachRuleTheBoardDoesNotKnow) {
    struct Case {
        const char* name;
        Board board;
        const char* move;
        Illegal expected;
    };
    const Board start = startPosition();
    // White's king is on 1a, with Black's gold on 2c and knight on 3c. A pawn dropped on 1b gives
    // check; the gold guards 1b and 2b and the knight covers 2a, so the drop mates. In
    // pawnDropCheck the knight is absent, so the king escapes to 2a.
    const std::vector<Placed> pawnDropMate = {
        {1, 1, Kind::OU, Side::White}, {2, 3, Kind::KI, Side::Black}, {3, 3, Kind::KE, Side::Black}};
    const std::vector<Placed> pawnDropCheck = {{1, 1, Kind::OU, Side::White}, {2, 3, Kind::KI, Side::Black}};
    const Case cases[] = {
        {"a pawn's step", start, "7g7f", Illegal::None},
        {"a pawn two squares ahead", start, "7g7e", Illegal::Unreachable},
        {"a bishop through its own pawn", start, "8h2b+", Illegal::Unreachable},
        {"a bishop's capture on an open line", afterMoves("7g7f 3c3d"), "8h2b+", Illegal::None},
        {"a knight's jump", afterMoves("7g7f 3c3d"), "8i7g", Illegal::None},
        {"a gold sideways", start, "6i5h", Illegal::None},
        {"a gold backwards on the diagonal", afterMoves("6i5h 3c3d"), "5h6i", Illegal::Unreachable},
        {"a pinned gold leaves its line",
         boardOf({{5, 8, Kind::KI, Side::Black}, {5, 1, Kind::HI, Side::White}}),
         "5h4h",
         Illegal::LeavesKingInCheck},
        {"a pinned gold along its line",
         boardOf({{5, 8, Kind::KI, Side::Black}, {5, 1, Kind::HI, Side::White}}),
         "5h5g",
         Illegal::None},
        {"the king next to a gold", boardOf({{5, 7, Kind::KI, Side::White}}), "5i5h", Illegal::LeavesKingInCheck},
        {"a pawn onto the last rank", boardOf({{1, 2, Kind::FU, Side::Black}}), "1b1a", Illegal::MustPromote},
        {"a pawn promoting there", boardOf({{1, 2, Kind::FU, Side::Black}}), "1b1a+", Illegal::None},
        {"a knight onto the second rank", boardOf({{1, 4, Kind::KE, Side::Black}}), "1d2b", Illegal::MustPromote},
        {"a pawn dropped on the last rank", boardOf({}, Kind::FU), "P*1a", Illegal::DeadDrop},
        {"a lance dropped on the last rank", boardOf({}, Kind::KY), "L*1a", Illegal::DeadDrop},
        {"a knight dropped on the second rank", boardOf({}, Kind::KE), "N*1b", Illegal::DeadDrop},
        {"a knight dropped on the third rank", boardOf({}, Kind::KE), "N*1c", Illegal::None},
        {"a second pawn on a file", boardOf({{5, 7, Kind::FU, Side::Black}}, Kind::FU), "P*5e", Illegal::TwoPawns},
        {"a pawn beside a promoted one", boardOf({{5, 7, Kind::TO, Side::Black}}, Kind::FU), "P*5e", Illegal::None},
        {"a pawn dropped to mate", boardOf(pawnDropMate, Kind::FU), "P*1b", Illegal::PawnDropMate},
        {"a pawn dropped to check, the king escaping", boardOf(pawnDropCheck, Kind::FU), "P*1b", Illegal::None},
    };
    // ASSERT_TRUE ends the whole test at the first case that does not parse, since checkLegal
    // needs a parsed move; SCOPED_TRACE names the case in each failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveParse parsed = parseUsiMove(c.board, c.move);
        ASSERT_TRUE(parsed.ok()) << parsed.reason;
        EXPECT_EQ(illegalReason(checkLegal(c.board, parsed.move)), std::string(illegalReason(c.expected)));
    }
}

// Each fixture game is replayed move by move. No position before a move may already be mate, and
// every move must pass checkLegal. The final position must then match the fixture's SFEN and be
// mate with no legal move.
TEST(Legal, RealGamesEndInMateAndNotBefore) {
    for (const fixtures::Game& game : fixtures::GAMES) {
        SCOPED_TRACE(game.name);
        Board board = startPosition();
        for (const std::string& move : fixtures::splitMoves(game.moves)) {
            EXPECT_FALSE(isMated(board)) << "before " << move;
            MoveParse parsed = parseUsiMove(board, move);
            ASSERT_TRUE(parsed.ok()) << move;
            EXPECT_EQ(checkLegal(board, parsed.move), Illegal::None) << move;
            // This is fatal because every later move of the game is parsed against this board.
            ASSERT_TRUE(applyMove(board, parsed.move));
        }
        char sfen[SFEN_SIZE];
        toSfen(board, sfen, sizeof sfen);
        // The position is checked before the mate tests, so a replay gone wrong shows as a
        // different position rather than as a puzzling mate result.
        ASSERT_EQ(std::string(sfen), game.finalSfen);
        EXPECT_TRUE(isMated(board));
        EXPECT_FALSE(hasLegalMove(board));
    }
}

TEST(Legal, MateNeedsACheckAndNoWayOut) {
    struct Case {
        const char* name;
        Board board;
        bool mated;
    };
    // Black's pawn on 1b checks White's king on 1a and is guarded by the gold on 2c, while the
    // knight on 3c covers 2a. boardOf leaves Black to move, so the side is switched to White.
    Board whiteToMove = boardOf({{1, 1, Kind::OU, Side::White}, {2, 3, Kind::KI, Side::Black},
                                 {3, 3, Kind::KE, Side::Black}, {1, 2, Kind::FU, Side::Black}});
    whiteToMove.toMove = Side::White;
    Board escapes = whiteToMove;
    escapes.cells[2][2] = {};  // the knight that held 2a gone
    Board takes = whiteToMove;
    takes.cells[0][1] = {Kind::GI, Side::White};  // a silver on 2a takes the pawn
    const Case cases[] = {
        {"the start", startPosition(), false},
        {"a pawn's mate", whiteToMove, true},
        {"a check with a square to go to", escapes, false},
        {"a check whose piece can be taken", takes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isMated(c.board), c.mated);
    }
}

}  // namespace
}  // namespace marvek::shogi
