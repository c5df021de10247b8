// The entering-king declaration judged on positions built square by square.
#include "shogi/declaration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shogi_games.h"

namespace marvek::shogi {
namespace {

using fixtures::Placed;

// Files and ranks are 1-based, so file 5, rank 1 lands in cells[0][4]; hand row 0 is Black's and
// row 1 White's, and only pawns go into a hand here.
Board boardOf(const std::vector<Placed>& pieces, int blackPawnsInHand, int whitePawnsInHand) {
    Board board;
    for (const Placed& p : pieces) board.cells[p.rank - 1][p.file - 1] = {p.kind, p.owner};
    board.hand[0][static_cast<int>(Kind::FU)] = blackPawnsInHand;
    board.hand[1][static_cast<int>(Kind::FU)] = whitePawnsInHand;
    return board;
}

// A rook and a bishop (5 points each) and `pawns` pawns in the side's enemy
// camp, its king at `kingRank` on file 5, the other king at home.
std::vector<Placed> camp(Side side, int pawns, int kingRank) {
    // Black's camp is taken as ranks 1 to 3 and White's as ranks 7 to 9, so the rook and bishop
    // sit on the far edge and the pawns on the camp's inner rank.
    const bool black = side == Side::Black;
    const int pieceRank = black ? 1 : 9;
    const int pawnRank = black ? 3 : 7;
    std::vector<Placed> pieces = {
        {5, kingRank, Kind::OU, side},
        {5, black ? 9 : 1, Kind::OU, opponent(side)},
        {9, pieceRank, Kind::HI, side},
        {8, pieceRank, Kind::KA, side},
    };
    // File 5 is skipped so the file between the kings stays open for the rook-check cases; the
    // ninth pawn takes file 7 on the edge rank, a square the rook, bishop and king leave free.
    const int files[] = {1, 2, 3, 4, 6, 7, 8, 9, 7};
    for (int i = 0; i < pawns; ++i) pieces.push_back({files[i], i < 8 ? pawnRank : pieceRank, Kind::FU, side});
    return pieces;
}

TEST(Declaration, TheRuleCountsTheCampTheHandAndTheKing) {
    struct Case {
        const char* name;
        Side side;
        std::vector<Placed> pieces;
        int pawnsInHand;
        bool holds;
        const char* missing;
        int points;
    };
    // With 8 pawns the camp holds 10 pieces worth 5 + 5 + 8 = 18, so 10 pawns in hand bring Black
    // to 28 and 9 bring White to 27; one pawn fewer misses by one.
    std::vector<Placed> blackInCheck = camp(Side::Black, 8, 1);
    blackInCheck.push_back({5, 2, Kind::KI, Side::White});  // a gold right below the king
    std::vector<Placed> whiteInCheckFromAfar = camp(Side::White, 8, 9);
    whiteInCheckFromAfar.push_back({5, 4, Kind::HI, Side::Black});  // down the open file
    std::vector<Placed> whiteShielded = whiteInCheckFromAfar;
    whiteShielded.push_back({5, 6, Kind::FU, Side::White});
    // points is reported even when the rule fails: in the nine-piece case 17 in camp plus 12 in
    // hand makes 29, over the threshold, yet too few pieces.
    const std::vector<Case> cases = {
        {"Black at exactly 28", Side::Black, camp(Side::Black, 8, 1), 10, true, "", 28},
        {"Black one point short", Side::Black, camp(Side::Black, 8, 1), 9, false, "fewer than 28 points", 27},
        {"White at exactly 27", Side::White, camp(Side::White, 8, 9), 9, true, "", 27},
        {"White one point short", Side::White, camp(Side::White, 8, 9), 8, false, "fewer than 27 points", 26},
        {"nine pieces in the camp", Side::Black, camp(Side::Black, 7, 2), 12, false, "fewer than 10", 29},
        {"the king outside the camp", Side::Black, camp(Side::Black, 8, 4), 10, false, "not in the enemy camp", 28},
        {"the king in check", Side::Black, blackInCheck, 10, false, "in check", 28},
        {"a rook's check down a file", Side::White, whiteInCheckFromAfar, 9, false, "in check", 27},
        {"the same rook blocked", Side::White, whiteShielded, 9, true, "", 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board = c.side == Side::Black ? boardOf(c.pieces, c.pawnsInHand, 0) : boardOf(c.pieces, 0, c.pawnsInHand);
        Declaration declaration = judgeDeclaration(board, c.side);
        EXPECT_EQ(declaration.holds, c.holds);
        // An empty expected reason matches any text at position 0, so holding cases also get the
        // exact empty string checked below.
        EXPECT_NE(std::string(declaration.missing).find(c.missing), std::string::npos) << declaration.missing;
        if (c.holds) {
            EXPECT_STREQ(declaration.missing, "");
        }
        EXPECT_EQ(declaration.points, c.points);
    }
}

TEST(Declaration, PromotedRooksAndBishopsCountFiveAndTheKingNothing) {
    std::vector<Placed> pieces = camp(Side::Black, 8, 1);
    // Indices 2 and 3 are the rook and bishop in camp's order; the kings at 0 and 1 stay.
    pieces[2].kind = Kind::RY;
    pieces[3].kind = Kind::UM;
    for (Placed& p : pieces) {
        if (p.kind == Kind::FU) p.kind = Kind::TO;
    }
    Board board = boardOf(pieces, 0, 0);
    // In camp 5 + 5 plus 8 promoted pawns at one each make 18, and the hand's 10 brings it to 28,
    // while the king adds neither a point nor a piece to the count of 10.
    board.hand[0][static_cast<int>(Kind::HI)] = 2;  // 10 points in hand
    Declaration declaration = judgeDeclaration(board, Side::Black);
    EXPECT_EQ(declaration.piecesInCamp, 10);
    EXPECT_EQ(declaration.points, 28);
    EXPECT_TRUE(declaration.holds) << declaration.missing;
}

TEST(Declaration, EachPieceGivesCheckOnlyAlongItsOwnMoves) {
    struct Case {
        Placed attacker;
        bool check;
    };
    // Black's king on 5e; White's pieces move toward rank 9.
    const Case cases[] = {
        {{5, 4, Kind::FU, Side::White}, true},   {{5, 6, Kind::FU, Side::White}, false},
        {{4, 3, Kind::KE, Side::White}, true},   {{4, 7, Kind::KE, Side::White}, false},
        {{4, 6, Kind::GI, Side::White}, true},   {{5, 6, Kind::GI, Side::White}, false},
        {{4, 6, Kind::KI, Side::White}, false},  {{5, 6, Kind::NG, Side::White}, true},
        {{5, 1, Kind::KY, Side::White}, true},   {{5, 9, Kind::KY, Side::White}, false},
        {{1, 1, Kind::KA, Side::White}, true},   {{5, 1, Kind::KA, Side::White}, false},
        {{4, 5, Kind::UM, Side::White}, true},   {{3, 3, Kind::RY, Side::White}, false},
        {{4, 4, Kind::RY, Side::White}, true},   {{5, 5, Kind::None, Side::White}, false},
        {{5, 4, Kind::FU, Side::Black}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kindName(c.attacker.kind)) + " on " + std::to_string(c.attacker.file) +
                     std::to_string(c.attacker.rank));
        // White's king on 9,9 is out of reach, so each case tests one attacker alone; the knight
        // on 4,3 jumps two ranks forward to 5,5, but from 4,7 it would have to move backward.
        std::vector<Placed> pieces = {{5, 5, Kind::OU, Side::Black}, {9, 9, Kind::OU, Side::White}};
        // The None case adds no piece, so two kings alone must give no check.
        if (c.attacker.kind != Kind::None) pieces.push_back(c.attacker);
        EXPECT_EQ(inCheck(boardOf(pieces, 0, 0), Side::Black), c.check);
    }
}

}  // namespace
}  // namespace marvek::shogi
