/*
 * Parses CSA and USI move text against a board into a Move, has checkMove judge it, and writes a
 * Move back in either notation. Each parser fills in what its notation leaves out from the piece
 * standing on the from square: CSA's promotion flag comes from a change of piece name, and USI's
 * piece name comes from its promotion mark. Every refusal goes through refuse, which writes a
 * reason naming squares the way the input did. The converters chain one parser with the other
 * notation's writer.
 */
#include "shogi/notation.h"

#include <cstdio>

namespace marvek::shogi {
namespace {

// USI drop letters, in Kind order FU..HI.
constexpr char USI_DROP_LETTERS[] = "PLNSGBR";

// A drop is a move whose from square is file 0, rank 0, the square csaSquare writes as "00".
bool isDrop(const Move& move) { return move.from.file == 0 && move.from.rank == 0; }

bool digit1to9(char c) { return c >= '1' && c <= '9'; }

// Picks the notation of the input, so that a refusal of "7g7f" says "7g" and a refusal of "7776FU"
// says "77".
SquareText squareText(Square square, bool usi) {
    return usi ? usiSquare(square) : csaSquare(square);
}

// The reason for a refusal, naming squares the way the input did.
void describe(const Board& board, const Move& move, MoveError error, bool usi, char* reason,
              std::size_t size) {
    const SquareText fromText = squareText(move.from, usi);
    const SquareText toText = squareText(move.to, usi);
    // Looked up for every error, but only WrongPiece and CannotPromote put it into the reason.
    const char* standing = kindName(pieceAt(board, move.from).kind);
    switch (error) {
        case MoveError::None:
            // The size guard keeps a zero-sized buffer from being written at all.
            if (size > 0) reason[0] = '\0';
            return;
        // Breaks to the shared text below, which also covers any error value the switch does not
        // name.
        case MoveError::BadNotation: break;
        case MoveError::WrongSide: std::snprintf(reason, size, "not your turn"); return;
        case MoveError::NoPiece:
            std::snprintf(reason, size, "no piece on %s", fromText.text);
            return;
        case MoveError::NotYourPiece:
            std::snprintf(reason, size, "not your piece on %s", fromText.text);
            return;
        case MoveError::NotInHand:
            std::snprintf(reason, size, "no %s in hand", kindName(move.piece));
            return;
        case MoveError::WrongPiece:
            std::snprintf(reason, size, "piece on %s is %s, not %s", fromText.text, standing,
                          kindName(move.piece));
            return;
        case MoveError::CannotPromote:
            std::snprintf(reason, size, "%s cannot promote", standing);
            return;
        case MoveError::OutsideZone:
            std::snprintf(reason, size, "cannot promote outside the zone");
            return;
        case MoveError::OwnPieceOnTarget:
            std::snprintf(reason, size, "own piece on %s", toText.text);
            return;
        case MoveError::TargetNotEmpty:
            std::snprintf(reason, size, "%s is occupied", toText.text);
            return;
        case MoveError::TakesKing:
            std::snprintf(reason, size, "cannot take the king on %s", toText.text);
            return;
    }
    std::snprintf(reason, size, "bad notation");
}

// Keeps the move as far as it was parsed, next to the error and its reason.
MoveParse refuse(const Board& board, const Move& move, MoveError error, bool usi) {
    MoveParse result;
    result.move = move;
    result.error = error;
    describe(board, move, error, usi, result.reason, sizeof result.reason);
    return result;
}

// A move that parsed still has to pass checkMove; on success the reason stays empty.
MoveParse finish(const Board& board, const Move& move, bool usi) {
    const MoveError error = checkMove(board, move);
    if (error != MoveError::None) return refuse(board, move, error, usi);
    MoveParse result;
    result.move = move;
    return result;
}

// The text is either the move in the other notation (at most 15 characters) or the reason, and
// both fit the REASON_SIZE buffer.
Converted converted(const MoveParse& parsed, const MoveText& text) {
    Converted result;
    result.error = parsed.error;
    std::snprintf(result.text, sizeof result.text, "%s", parsed.ok() ? text.text : parsed.reason);
    return result;
}

}  // namespace

bool parseCsaSquare(std::string_view text, Square& square) {
    if (text.size() != 2 || !digit1to9(text[0]) || !digit1to9(text[1])) return false;
    // "77" gives file 7, rank 7. Zero is refused, so "00" never parses as a square.
    square = {text[0] - '0', text[1] - '0'};
    return true;
}

bool parseUsiSquare(std::string_view text, Square& square) {
    if (text.size() != 2 || !digit1to9(text[0]) || text[1] < 'a' || text[1] > 'i') return false;
    // "7g" gives file 7, rank 'g' - 'a' + 1 = 7.
    square = {text[0] - '0', text[1] - 'a' + 1};
    return true;
}

SquareText csaSquare(Square square) {
    SquareText out;
    // Tested before onBoard, because the drop square is off the board but still needs its CSA
    // form.
    if (square.file == 0 && square.rank == 0) {
        std::snprintf(out.text, sizeof out.text, "00");
    } else if (!onBoard(square)) {
        std::snprintf(out.text, sizeof out.text, "??");
    } else {
        std::snprintf(out.text, sizeof out.text, "%c%c", '0' + square.file, '0' + square.rank);
    }
    return out;
}

SquareText usiSquare(Square square) {
    SquareText out;
    // USI has no form for the drop square; usiMove writes drops in its own way.
    if (!onBoard(square)) {
        std::snprintf(out.text, sizeof out.text, "??");
    } else {
        std::snprintf(out.text, sizeof out.text, "%c%c", '0' + square.file,
                      'a' + square.rank - 1);
    }
    return out;
}

MoveParse parseCsaMove(const Board& board, std::string_view text) {
    Move move;
    move.side = board.toMove;
    // A sign sets the mover; a sign that differs from board.toMove is passed on through finish to
    // checkMove.
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        move.side = text[0] == '+' ? Side::Black : Side::White;
        text.remove_prefix(1);
    }
    Kind named = Kind::None;
    // Once the sign is gone there are exactly six characters: from, to, piece name. "7776FU" gives
    // "77", "76" and "FU".
    if (text.size() != 6 || !kindFromName(text.substr(4, 2), named)) {
        return refuse(board, move, MoveError::BadNotation, false);
    }
    move.piece = named;
    if (!parseCsaSquare(text.substr(2, 2), move.to)) {
        return refuse(board, move, MoveError::BadNotation, false);
    }
    // "0055KA" is a drop of KA on 55; from and promote keep the values the Move was built with.
    if (text.substr(0, 2) == "00") return finish(board, move, false);  // a drop
    if (!parseCsaSquare(text.substr(0, 2), move.from)) {
        return refuse(board, move, MoveError::BadNotation, false);
    }
    // CSA names the piece after the move: a change of name is a promotion.
    const Kind before = pieceAt(board, move.from).kind;
    // KA on 88 with "8822UM": named UM is promoted(KA), so promote is set. With "8822KA" the name
    // is unchanged and there is no promotion. With an empty from square there is no promotion
    // either.
    move.promote = before != Kind::None && named != before && named == promoted(before);
    return finish(board, move, false);
}

MoveParse parseUsiMove(const Board& board, std::string_view text) {
    Move move;
    move.side = board.toMove;
    // "B*5e": a letter, a '*', then a square. 'B' sits at index 5 of the letters, so the piece is
    // the Kind of value 6; a lowercase or unknown letter leaves None and is refused.
    if (text.size() == 4 && text[1] == '*') {
        const char letter = text[0];
        for (int i = 0; USI_DROP_LETTERS[i] != '\0'; ++i) {
            if (USI_DROP_LETTERS[i] == letter) move.piece = static_cast<Kind>(i + 1);
        }
        if (move.piece == Kind::None || !parseUsiSquare(text.substr(2, 2), move.to)) {
            return refuse(board, move, MoveError::BadNotation, true);
        }
        return finish(board, move, true);
    }
    // Five characters count only when the last is '+'; any other length but four is refused.
    const bool promote = text.size() == 5 && text[4] == '+';
    if ((text.size() != 4 && !promote) || !parseUsiSquare(text.substr(0, 2), move.from) ||
        !parseUsiSquare(text.substr(2, 2), move.to)) {
        return refuse(board, move, MoveError::BadNotation, true);
    }
    const Kind before = pieceAt(board, move.from).kind;
    move.promote = promote;
    // The move carries the piece after it: "8h2b+" with KA on 8h carries promoted(KA).
    move.piece = promote ? promoted(before) : before;
    return finish(board, move, true);
}

MoveText csaMove(const Move& move, bool withSign) {
    MoveText out;
    // The sign is written only on request, '+' for Black and '-' for White.
    const char* sign = !withSign ? "" : move.side == Side::Black ? "+" : "-";
    std::snprintf(out.text, sizeof out.text, "%s%s%s%s", sign, csaSquare(move.from).text,
                  csaSquare(move.to).text, kindName(move.piece));
    return out;
}

MoveText usiMove(const Move& move) {
    MoveText out;
    if (isDrop(move)) {
        const int index = static_cast<int>(move.piece) - 1;
        // Only a kind that can be held in hand indexes the letters; any other kind is written as
        // '?' instead of being read past the table.
        const char letter = isHandKind(move.piece) ? USI_DROP_LETTERS[index] : '?';
        std::snprintf(out.text, sizeof out.text, "%c*%s", letter, usiSquare(move.to).text);
    } else {
        std::snprintf(out.text, sizeof out.text, "%s%s%s", usiSquare(move.from).text,
                      usiSquare(move.to).text, move.promote ? "+" : "");
    }
    return out;
}

Converted csaToUsi(const Board& board, std::string_view csa) {
    const MoveParse parsed = parseCsaMove(board, csa);
    // The move is checked on the board before it is written; on failure the empty MoveText is
    // unused and the reason is copied instead.
    return converted(parsed, parsed.ok() ? usiMove(parsed.move) : MoveText{});
}

Converted usiToCsa(const Board& board, std::string_view usi, bool withSign) {
    const MoveParse parsed = parseUsiMove(board, usi);
    return converted(parsed, parsed.ok() ? csaMove(parsed.move, withSign) : MoveText{});
}

}  // namespace marvek::shogi
