// The moves a person types in "play", and the help that shows how.
#include <gtest/gtest.h>

#include <string>

#include "gui/typed_move.h"
#include "shogi/notation.h"

namespace {

namespace shogi = marvek::shogi;
using shogi::Side;

// Plays 7g7f from the start position, so White is to move. EXPECT_TRUE only records a failed
// apply; the board is returned either way.
shogi::Board afterBlacksFirstMove() {
    shogi::Board board = shogi::startPosition();
    const shogi::MoveParse first = shogi::parseUsiMove(board, "7g7f");
    EXPECT_TRUE(shogi::applyMove(board, first.move));
    return board;
}

// parseTypedMove fills move, reason and csa. A CSA sign that belongs to the other side is refused,
// and the message offers both accepted forms. Unsigned CSA and USI forms are accepted for the
// player's side.
TEST(GuiTypedMove, AWrongSignIsNamedAsSuch) {
    const shogi::Board start = shogi::startPosition();
    const shogi::Board whiteToMove = afterBlacksFirstMove();
    struct Case {
        // A reference is enough because start and whiteToMove outlive the loop.
        const shogi::Board& board;
        Side you;
        const char* typed;
        // Other refusals must match the expected text exactly, and their wording follows the
        // notation typed: 55 for CSA, 5e for USI.
        const char* reason;  // empty: accepted
    } cases[] = {
        {whiteToMove, Side::White, "+3334FU", "the sign + is Black's; you play White (-): type -3334FU or 3334FU"},
        {whiteToMove, Side::White, "-3334fu", ""},
        {whiteToMove, Side::White, "3334FU", ""},
        {whiteToMove, Side::White, "3c3d", ""},
        {start, Side::Black, "-7776FU", "the sign - is White's; you play Black (+): type +7776FU or 7776FU"},
        {start, Side::Black, "+7776FU", ""},
        // Other refusals keep the board's reason, in the notation typed.
        {start, Side::Black, "5554FU", "no piece on 55"},
        {start, Side::Black, "5e5d", "no piece on 5e"},
        {start, Side::Black, "7776", "bad notation (try 7776FU or 7g7f; \"help\" shows more)"},
    };
    for (const Case& c : cases) {
        shogi::Move move;
        std::string reason;
        bool csa = false;
        const bool ok = gui::parseTypedMove(c.board, c.you, c.typed, move, reason, csa);
        // Acceptance must hold exactly when the expected reason is empty. The reason is printed so
        // an unexpected refusal is readable.
        EXPECT_EQ(ok, c.reason[0] == '\0') << c.typed << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.typed;
        if (ok) {
            // An accepted move must carry the player's own side.
            EXPECT_EQ(move.side, c.you) << c.typed;
        }
    }
}

// Each example must convert both ways on one board: CSA to USI gives the listed USI, and USI to
// CSA gives the listed CSA. The help must also show both forms on one line.
TEST(GuiTypedMove, HelpShowsEachExampleInBothNotationsAsOneMove) {
    // A position where every example is a move: Black holds a bishop.
    shogi::Board board = shogi::startPosition();
    // Gives Black one KA in hand so that any example needing a bishop in Black's hand still
    // converts.
    board.hand[static_cast<int>(Side::Black)][static_cast<int>(shogi::Kind::KA)] = 1;
    const std::string help = gui::playHelp();
    for (const gui::MoveExample& e : gui::MOVE_EXAMPLES) {
        const shogi::Converted toUsi = shogi::csaToUsi(board, e.csa);
        ASSERT_TRUE(toUsi.ok()) << e.csa << ": " << toUsi.text;
        EXPECT_STREQ(toUsi.text, e.usi) << e.csa;
        const shogi::Converted toCsa = shogi::usiToCsa(board, e.usi, false);
        ASSERT_TRUE(toCsa.ok()) << e.usi << ": " << toCsa.text;
        EXPECT_STREQ(toCsa.text, e.csa) << e.usi;
        // On one line of the help, the CSA form first.
        const std::size_t at = help.find(e.csa);
        ASSERT_NE(at, std::string::npos) << help;
        // The USI form must start after the CSA form and before the next newline. If the last line
        // has no newline, find returns npos, and any USI hit on that line still passes.
        EXPECT_LT(help.find(e.usi, at), help.find('\n', at)) << e.csa << " / " << e.usi << " in\n" << help;
    }
}

}  // namespace
