// Board and notation: conversions both ways on positions reached by real
// moves, whole games replayed through both notations, and refusals with the
// reasons a person reads.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "shogi/board.h"
#include "shogi/notation.h"
#include "shogi_games.h"

namespace marvek::shogi {
namespace {

using fixtures::GAMES;
using fixtures::splitMoves;

// Renders the board through toSfen into a buffer of the full SFEN_SIZE and copies it into a
// string, so tests can compare positions with EXPECT_EQ and print them on failure.
std::string sfenOf(const Board& board) {
    char sfen[SFEN_SIZE];
    toSfen(board, sfen, sizeof sfen);
    return sfen;
}

// The board after `setup` (USI moves from the start position); fails the
// test if any setup move is refused.
Board boardAfter(const std::string& setup) {
    Board board = startPosition();
    for (const std::string& usi : splitMoves(setup)) {
        const MoveParse parsed = parseUsiMove(board, usi);
        EXPECT_TRUE(parsed.ok()) << "setup move " << usi << ": " << parsed.reason;
        // Both the parse and the apply are checked, so a setup string that no longer fits the
        // position fails here rather than in the case that uses it.
        EXPECT_TRUE(applyMove(board, parsed.move)) << usi;
    }
    return board;
}

// CSA writes a square as a file digit then a rank digit, and USI as a file digit then a rank
// letter a to i, so {7, 7} is "77" and "7g", g being the seventh letter; the cases cover all four
// corners and the centre.
TEST(Squares, CsaAndUsiNameTheSameSquare) {
    const struct {
        const char* csa;
        const char* usi;
        Square square;
    } cases[] = {{"77", "7g", {7, 7}}, {"11", "1a", {1, 1}}, {"99", "9i", {9, 9}},
                 {"19", "1i", {1, 9}}, {"91", "9a", {9, 1}}, {"55", "5e", {5, 5}}};
    for (const auto& c : cases) {
        Square fromCsa;
        Square fromUsi;
        // ASSERT ends the test at the first refused square, so the field comparisons never run on
        // a Square the parser refused.
        ASSERT_TRUE(parseCsaSquare(c.csa, fromCsa)) << c.csa;
        ASSERT_TRUE(parseUsiSquare(c.usi, fromUsi)) << c.usi;
        EXPECT_EQ(fromCsa.file, c.square.file) << c.csa;
        EXPECT_EQ(fromCsa.rank, c.square.rank) << c.csa;
        EXPECT_EQ(fromUsi.file, c.square.file) << c.usi;
        EXPECT_EQ(fromUsi.rank, c.square.rank) << c.usi;
        EXPECT_STREQ(csaSquare(c.square).text, c.csa);
        EXPECT_STREQ(usiSquare(c.square).text, c.usi);
    }
    Square ignored;
    // "0a" is refused by both parsers; the USI list also refuses rank j, a digit rank, an
    // upper-case letter and wrong lengths.
    for (const char* bad : {"00", "0a", "70", "7", "777", "a7"}) {
        EXPECT_FALSE(parseCsaSquare(bad, ignored)) << bad;
    }
    for (const char* bad : {"7j", "0a", "77", "7G", "7", "7gg"}) {
        EXPECT_FALSE(parseUsiSquare(bad, ignored)) << bad;
    }
}

// Promotion travels in the piece code in CSA and as a trailing '+' in USI: "8822UM" and "8822KA"
// are the same capture with and without promotion, while "+2212UM" moves a horse that is already
// promoted, so its USI form "2b1b" has no '+'.
TEST(Notation, ConvertsBothWaysOnRealPositions) {
    const struct {
        const char* setup;
        const char* csa;
        const char* usi;
    } cases[] = {
        {"", "7776FU", "7g7f"},
        {"", "+7776FU", "7g7f"},
        {"7g7f", "-3334FU", "3c3d"},
        {"7g7f 3c3d", "8822UM", "8h2b+"},                  // capture and promote
        {"7g7f 3c3d", "8822KA", "8h2b"},                   // capture, no promotion
        {"7g7f 3c3d 8h2b+", "-3122GI", "3a2b"},            // White takes the horse
        {"7g7f 3c3d 8h2b+ 4a3b", "+2212UM", "2b1b"},       // promoted piece moves
        {"7g7f 3c3d 8h2b+ 3a2b", "+0055KA", "B*5e"},       // Black drops
        {"7g7f 3c3d 6i7h", "-2288UM", "2b8h+"},            // White promotes
        {"7g7f 3c3d 6i7h 2b8h+ 7i8h", "-0055KA", "B*5e"},  // White drops
        {"7g7f 3c3d 6i7h 2b8h+ 7i8h", "-4132KI", "4a3b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setup) + " / " + c.csa);
        const Board board = boardAfter(c.setup);
        // The case's own form, signed or not, is asked back from usiToCsa so EXPECT_STREQ can
        // compare exact text; the trailing underscore is there because signed is a C++ keyword.
        const bool signed_ = c.csa[0] == '+' || c.csa[0] == '-';
        const Converted toUsi = csaToUsi(board, c.csa);
        ASSERT_TRUE(toUsi.ok()) << toUsi.text;
        EXPECT_STREQ(toUsi.text, c.usi);
        const Converted toCsa = usiToCsa(board, c.usi, signed_);
        ASSERT_TRUE(toCsa.ok()) << toCsa.text;
        EXPECT_STREQ(toCsa.text, c.csa);
    }
}

// Each ply goes USI to move, move to signed CSA, CSA back to move, and move back to USI, and the
// final board must match the SFEN the engine printed.
TEST(Notation, ReplaysWholeGamesThroughBothNotations) {
    // Hand-written CSA for the interesting plies of the first game (0-based).
    const std::map<int, std::string> expectedCsa = {
        {0, "+7776FU"},  {8, "+2423FU"},  // 2d2c captures a pawn, stays FU
        {10, "+2322TO"},                  // captures the bishop, promotes
        {12, "+2231TO"},                  // the tokin moves on, no '+'
        {15, "-5141OU"},                  // White's king takes the tokin
        {16, "+2821RY"},                  // rook takes the knight, promotes
        {18, "+0031KA"},                  // drop
        {20, "+3153KA"},                  // bishop stays unpromoted in the zone
    };
    for (const auto& game : GAMES) {
        SCOPED_TRACE(game.name);
        Board board = startPosition();
        int ply = 0;
        for (const std::string& usi : splitMoves(game.moves)) {
            SCOPED_TRACE("ply " + std::to_string(ply) + " " + usi);
            const MoveParse fromUsi = parseUsiMove(board, usi);
            ASSERT_TRUE(fromUsi.ok()) << fromUsi.reason;
            const std::string csa = csaMove(fromUsi.move, true).text;
            // The address comparison limits the hand-written CSA to the first fixture game; ply 10
            // of that game is "2c2b+", written "+2322TO" because the pawn becomes a tokin.
            if (&game == &GAMES[0] && expectedCsa.count(ply) != 0) {
                EXPECT_EQ(csa, expectedCsa.at(ply));
            }
            const MoveParse fromCsa = parseCsaMove(board, csa);
            ASSERT_TRUE(fromCsa.ok()) << csa << ": " << fromCsa.reason;
            EXPECT_EQ(usiMove(fromCsa.move).text, usi);
            // The unsigned form reads the same on this board.
            EXPECT_EQ(csaToUsi(board, csa.substr(1)).text, usi);
            // The board advances by the move read back from CSA, not the one from USI, so a CSA
            // reading that differs carries into every later ply and into the final SFEN.
            ASSERT_TRUE(applyMove(board, fromCsa.move));
            ++ply;
        }
        // The SFEN move number is the ply count plus one: bishop_mate has 21 plies and ends with
        // 22.
        EXPECT_STREQ(sfenOf(board).c_str(), game.finalSfen);
    }
}

// Each case runs through the USI or the CSA parser, as its flag says, and must give both the error
// and its exact reason. Cases with MoveError::None show that an accepted move carries an empty
// reason.
TEST(Notation, RefusesWithAReason) {
    const char* kExchanged = "7g7f 3c3d 8h2b+ 3a2b";  // both sides hold a bishop
    const struct {
        const char* setup;
        const char* text;
        bool usi;
        MoveError error;
        const char* reason;
    } cases[] = {
        {"", "5554FU", false, MoveError::NoPiece, "no piece on 55"},
        {"", "5e5d", true, MoveError::NoPiece, "no piece on 5e"},
        {"", "3334FU", false, MoveError::NotYourPiece, "not your piece on 33"},
        {"", "3c3d", true, MoveError::NotYourPiece, "not your piece on 3c"},
        {"", "-3334FU", false, MoveError::WrongSide, "not your turn"},
        {"", "0055KA", false, MoveError::NotInHand, "no KA in hand"},
        {"", "B*5e", true, MoveError::NotInHand, "no KA in hand"},
        {"7g7f", "+0055KA", false, MoveError::WrongSide, "not your turn"},
        {kExchanged, "0079KA", false, MoveError::TargetNotEmpty, "79 is occupied"},
        {kExchanged, "B*3c", true, MoveError::None, ""},
        {"", "7776KI", false, MoveError::WrongPiece, "piece on 77 is FU, not KI"},
        {"", "7776TO", false, MoveError::OutsideZone, "cannot promote outside the zone"},
        {"", "7g7f+", true, MoveError::OutsideZone, "cannot promote outside the zone"},
        {"7g7f 3c3d 8h2b+ 4a3b", "2b1b+", true, MoveError::CannotPromote, "UM cannot promote"},
        {"7g7f 3c3d 8h2b+ 4a3b", "2212KA", false, MoveError::WrongPiece,
         "piece on 22 is UM, not KA"},
        {"", "6958NG", false, MoveError::WrongPiece, "piece on 69 is KI, not NG"},
        {"", "2827HI", false, MoveError::OwnPieceOnTarget, "own piece on 27"},
        {"", "2h2g", true, MoveError::OwnPieceOnTarget, "own piece on 2g"},
        // The board checks no piece's reach, but a king is never taken:
        // the game is over before, and the board would lose a king.
        {"", "5951OU", false, MoveError::TakesKing, "cannot take the king on 51"},
        {"", "5i5a", true, MoveError::TakesKing, "cannot take the king on 5a"},
        {"7g7f 3c3d", "8822UM", false, MoveError::None, ""},
        {"7g7f 3c3d 8h2b+ 3a2b 2g2f 5a4b", "2h4b+", true, MoveError::TakesKing, "cannot take the king on 4b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setup) + " / " + c.text);
        const Board board = boardAfter(c.setup);
        const MoveParse parsed = c.usi ? parseUsiMove(board, c.text) : parseCsaMove(board, c.text);
        EXPECT_EQ(parsed.error, c.error);
        EXPECT_STREQ(parsed.reason, c.reason);
    }

    // Text that is malformed is reported as BadNotation before any piece is looked up, even where
    // the board would also refuse it: a move to its own square, a king or a promoted piece
    // dropped, a lower-case code, a stray prefix. Only the CSA loop also checks the reason text.
    const Board start = startPosition();
    for (const char* bad : {"", "7776", "77761FU", "7776XX", "0a76FU", "7777FU", "0055OU", "0055UM",
                            "*7776FU", "+7776fu"}) {
        const MoveParse parsed = parseCsaMove(start, bad);
        EXPECT_EQ(parsed.error, MoveError::BadNotation) << '"' << bad << '"';
        EXPECT_STREQ(parsed.reason, "bad notation") << bad;
    }
    for (const char* bad :
         {"", "7g7", "7g7f++", "7g7f=", "7g7g", "K*5e", "P*5j", "p*5e", "7g-7f", "B*55"}) {
        const MoveParse parsed = parseUsiMove(start, bad);
        EXPECT_EQ(parsed.error, MoveError::BadNotation) << '"' << bad << '"';
    }
}

// The rook moving onto its own pawn and the drop from an empty hand are both refused, and the SFEN
// taken before them must equal the one taken after. The last check pins that SFEN to the standard
// start position.
TEST(Board, RefusedMoveLeavesThePositionAlone) {
    Board board = startPosition();
    const std::string before = sfenOf(board);
    Move takeOwnPawn{Side::Black, {2, 8}, {2, 7}, Kind::HI, false};
    EXPECT_FALSE(applyMove(board, takeOwnPawn));
    Move dropFromEmptyHand{Side::Black, {0, 0}, {5, 5}, Kind::KA, false};
    EXPECT_FALSE(applyMove(board, dropFromEmptyHand));
    EXPECT_EQ(sfenOf(board), before);
    EXPECT_EQ(before, "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
}

TEST(Board, SfenStopsAtTheEndOfASmallBuffer) {
    const Board board = startPosition();
    char sfen[SFEN_SIZE];
    // Filling the buffer with 'x' makes any byte that toSfen did not write easy to spot.
    std::memset(sfen, 'x', sizeof sfen);
    // With a size of 10 there is room for nine characters and the terminator; the first rank
    // "lnsgkgsnl" is exactly nine, so index 10 must still hold 'x'.
    toSfen(board, sfen, 10);
    EXPECT_STREQ(sfen, "lnsgkgsnl");
    EXPECT_EQ(sfen[10], 'x') << "nothing written past the given size";
    // A size of 1 leaves room only for the terminator.
    toSfen(board, sfen, 1);
    EXPECT_STREQ(sfen, "");
}

}  // namespace
}  // namespace marvek::shogi
