/*
 * Plays shogi moves chosen by fuzz bytes and checks that the pieces stay a full set. chooseMove
 * lists what the side to move can move, takes one by the bytes, then scans the squares from a
 * chosen start for the first one it may go to. playChosenMoves applies each choice and runs
 * checkConsistent after it, and sfenOf gives the board as text for failure reports.
 */
#include "shogi_play.h"

#include "support.h"

namespace marvek::fuzz {
namespace {

using shogi::Kind;
using shogi::Side;
using shogi::Square;

constexpr int SQUARES = shogi::BOARD_SIZE * shogi::BOARD_SIZE;

// Index is (rank - 1) * BOARD_SIZE + (file - 1); with a size of 9, index 10 gives file 2, rank 2.
Square squareAt(int index) { return {index % shogi::BOARD_SIZE + 1, index / shogi::BOARD_SIZE + 1}; }

// How many of each unpromoted kind a set holds, indexed like Kind (FU..OU).
constexpr int SET_COUNTS[] = {0, 18, 4, 4, 4, 4, 2, 2, 2};

}  // namespace

shogi::Move chooseMove(const shogi::Board& board, FuzzedDataProvider& input) {
    const Side side = board.toMove;
    // What can move: each square with a piece of the mover, then each kind in hand.
    int origins[SQUARES + shogi::HAND_KINDS];
    int originCount = 0;
    for (int i = 0; i < SQUARES; ++i) {
        const shogi::Piece piece = shogi::pieceAt(board, squareAt(i));
        if (piece.kind != Kind::None && piece.owner == side) origins[originCount++] = i;
    }
    // Kind 0 is skipped, as its SET_COUNTS entry of 0 shows it is no piece.
    for (int kind = 1; kind < shogi::HAND_KINDS; ++kind) {
        if (shogi::handCount(board, side, static_cast<Kind>(kind)) > 0) origins[originCount++] = SQUARES + kind;
    }
    check(originCount > 0, "the side to move has a piece", sfenOf(board));
    const int origin = origins[input.ConsumeIntegralInRange<int>(0, originCount - 1)];
    // All three values are drawn even for a drop, so the bytes used per move do not depend on the
    // origin chosen.
    const int start = input.ConsumeIntegralInRange<int>(0, SQUARES - 1);
    const bool wantsPromotion = input.ConsumeBool();

    shogi::Move move;
    move.side = side;
    // The scan wraps around from the chosen start, so every square is tried once and the first one
    // allowed wins.
    for (int step = 0; step < SQUARES; ++step) {
        const Square to = squareAt((start + step) % SQUARES);
        const shogi::Piece target = shogi::pieceAt(board, to);
        if (origin >= SQUARES) {
            if (target.kind != Kind::None) continue;
            move.to = to;
            move.piece = static_cast<Kind>(origin - SQUARES);
            return move;
        }
        // A board piece may go to an empty square or take an opposing piece other than the king.
        if (target.kind == Kind::OU || (target.kind != Kind::None && target.owner == side)) continue;
        const Square from = squareAt(origin);
        const Kind kind = shogi::pieceAt(board, from).kind;
        move.from = from;
        move.to = to;
        // Promotion needs the wish, a kind that can promote, and the start or the destination in
        // the mover's zone.
        move.promote = wantsPromotion && shogi::canPromote(kind) &&
                       (shogi::inPromotionZone(side, from) || shogi::inPromotionZone(side, to));
        move.piece = move.promote ? shogi::promoted(kind) : kind;
        return move;
    }
    // With 40 pieces on 81 squares every piece has somewhere to go.
    fail("a piece has no square to go to", sfenOf(board));
}

void playChosenMoves(shogi::Board& board, FuzzedDataProvider& input, int plies) {
    // Stops early once the fuzz bytes run out.
    for (int i = 0; i < plies && input.remaining_bytes() > 0; ++i) {
        const shogi::Move move = chooseMove(board, input);
        check(shogi::applyMove(board, move), "a chosen move is accepted", sfenOf(board));
        checkConsistent(board, "after a chosen move");
    }
}

void checkConsistent(const shogi::Board& board, std::string_view context) {
    // Promoted pieces count as their demoted kind, and owner 0 or 1 picks the row.
    int counts[2][9] = {};  // [side][unpromoted kind]
    for (int i = 0; i < SQUARES; ++i) {
        const shogi::Piece piece = shogi::pieceAt(board, squareAt(i));
        if (piece.kind == Kind::None) continue;
        ++counts[static_cast<int>(piece.owner)][static_cast<int>(shogi::demoted(piece.kind))];
    }
    // Every rule is checked and the last broken one is reported, in a single fail.
    const char* broken = nullptr;
    for (int side = 0; side < 2; ++side) {
        for (int kind = 1; kind < shogi::HAND_KINDS; ++kind) {
            const int held = board.hand[side][kind];
            if (held < 0) broken = "no hand count is negative";
            // A held piece counts the same as one on the board, so captures keep the totals.
            counts[side][kind] += held;
        }
        if (counts[side][static_cast<int>(Kind::OU)] != 1) broken = "one king a side";
    }
    for (int kind = 1; kind <= static_cast<int>(Kind::OU); ++kind) {
        // For example, FU needs 18 between both sides.
        if (counts[0][kind] + counts[1][kind] != SET_COUNTS[kind]) broken = "every piece of the set is still there";
    }
    if (broken != nullptr) fail(broken, sfenOf(board) + " " + std::string(context));
}

std::string sfenOf(const shogi::Board& board) {
    char text[shogi::SFEN_SIZE * 2];
    shogi::toSfen(board, text, sizeof text);
    return text;
}

}  // namespace marvek::fuzz
