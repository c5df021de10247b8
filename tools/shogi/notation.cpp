/*
 * Converts moves and squares between CSA and USI text through a shared Move, and checks every
 * parsed move against the board. Parsing fills in side, squares, piece and promotion, taking
 * whatever the notation leaves out from the piece on the source square. finish then runs
 * checkMove, and any refusal goes through refuse, which stores the MoveError with a readable
 * reason naming squares in the input's notation. Writing needs only the Move. csaToUsi and
 * usiToCsa chain a parse in one notation with a write in the other.
 */
#include "notation.h"

namespace marvek::shogi {

namespace {

// USI drop letters, in Kind order FU..HI.
constexpr char kUsiDropLetters[] = "PLNSGBR";

// A drop is a move whose from square is 0,0, which CSA writes as "00".
bool isDrop(const Move& move) { return move.from.file == 0 && move.from.rank == 0; }

bool digit1to9(char c) { return c >= '1' && c <= '9'; }

std::string square(Square sq, bool usi) { return usi ? usiSquare(sq) : csaSquare(sq); }

// The reason for a refusal, naming squares the way the input did.
std::string describe(const Board& board, const Move& move, MoveError error, bool usi) {
  // WrongPiece and CannotPromote read the piece on the from square, so `board` must be the
  // position before the move.
  switch (error) {
    case MoveError::None: return {};
    case MoveError::BadNotation: return "bad notation";
    case MoveError::WrongSide: return "not your turn";
    case MoveError::NoPiece: return "no piece on " + square(move.from, usi);
    case MoveError::NotYourPiece: return "not your piece on " + square(move.from, usi);
    case MoveError::NotInHand: return std::string("no ") + kindName(move.piece) + " in hand";
    case MoveError::WrongPiece:
      return "piece on " + square(move.from, usi) + " is " +
             kindName(pieceAt(board, move.from).kind) + ", not " + kindName(move.piece);
    case MoveError::CannotPromote:
      return std::string(kindName(pieceAt(board, move.from).kind)) + " cannot promote";
    case MoveError::OutsideZone: return "cannot promote outside the zone";
    case MoveError::OwnPieceOnTarget: return "own piece on " + square(move.to, usi);
    case MoveError::TargetNotEmpty: return square(move.to, usi) + " is occupied";
  }
  // Reached only for a MoveError value outside the cases above.
  return "bad notation";
}

MoveParse refuse(const Board& board, const Move& move, MoveError error, bool usi) {
  MoveParse result;
  result.move = move;
  result.error = error;
  result.reason = describe(board, move, error, usi);
  return result;
}

MoveParse finish(const Board& board, const Move& move, bool usi) {
  const MoveError error = checkMove(board, move);
  if (error != MoveError::None) return refuse(board, move, error, usi);
  MoveParse result;
  result.move = move;
  return result;
}

}  // namespace

bool parseCsaSquare(std::string_view text, Square& sq) {
  // Both characters must be 1..9, so "00" is refused here; parseCsaMove handles the drop form
  // before calling this.
  if (text.size() != 2 || !digit1to9(text[0]) || !digit1to9(text[1])) return false;
  sq = {text[0] - '0', text[1] - '0'};
  return true;
}

bool parseUsiSquare(std::string_view text, Square& sq) {
  if (text.size() != 2 || !digit1to9(text[0]) || text[1] < 'a' || text[1] > 'i') return false;
  // Rank letters a..i become 1..9: "7g" gives file 7, rank 7.
  sq = {text[0] - '0', text[1] - 'a' + 1};
  return true;
}

std::string csaSquare(Square sq) {
  if (sq.file == 0 && sq.rank == 0) return "00";
  if (!onBoard(sq)) return "??";
  return {static_cast<char>('0' + sq.file), static_cast<char>('0' + sq.rank)};
}

std::string usiSquare(Square sq) {
  if (!onBoard(sq)) return "??";
  return {static_cast<char>('0' + sq.file), static_cast<char>('a' + sq.rank - 1)};
}

MoveParse parseCsaMove(const Board& board, std::string_view text) {
  Move move;
  move.side = board.toMove;
  // A sign sets the mover; without one the side to move is assumed. The rest must be exactly six
  // characters: from, to, then the piece name after the move.
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    move.side = text[0] == '+' ? Side::Black : Side::White;
    text.remove_prefix(1);
  }
  Kind named = Kind::None;
  if (text.size() != 6 || !kindFromName(text.substr(4, 2), named)) {
    return refuse(board, move, MoveError::BadNotation, false);
  }
  move.piece = named;
  if (!parseCsaSquare(text.substr(2, 2), move.to)) {
    return refuse(board, move, MoveError::BadNotation, false);
  }
  if (text.substr(0, 2) == "00") return finish(board, move, false);  // a drop
  if (!parseCsaSquare(text.substr(0, 2), move.from)) {
    return refuse(board, move, MoveError::BadNotation, false);
  }
  // CSA names the piece after the move: a change of name is a promotion.
  const Kind before = pieceAt(board, move.from).kind;
  // Promotion is inferred only when the name changes to the promoted form of the piece standing on
  // the from square: "8822UM" with a KA on 88 sets promote, and "8822KA" does not.
  move.promote = before != Kind::None && named != before && named == promoted(before);
  return finish(board, move, false);
}

MoveParse parseUsiMove(const Board& board, std::string_view text) {
  Move move;
  move.side = board.toMove;
  // Drop form "B*5e": a letter's place in kUsiDropLetters plus one is its Kind value, so 'P' gives
  // 1. A letter not in the table leaves the piece None, which is refused.
  if (text.size() == 4 && text[1] == '*') {
    const char letter = text[0];
    for (int i = 0; kUsiDropLetters[i] != '\0'; ++i) {
      if (kUsiDropLetters[i] == letter) move.piece = static_cast<Kind>(i + 1);
    }
    if (move.piece == Kind::None || !parseUsiSquare(text.substr(2, 2), move.to)) {
      return refuse(board, move, MoveError::BadNotation, true);
    }
    return finish(board, move, true);
  }
  // Five characters are allowed only with a trailing '+'; any length other than 4 or 5 is refused.
  const bool promote = text.size() == 5 && text[4] == '+';
  if ((text.size() != 4 && !promote) || !parseUsiSquare(text.substr(0, 2), move.from) ||
      !parseUsiSquare(text.substr(2, 2), move.to)) {
    return refuse(board, move, MoveError::BadNotation, true);
  }
  const Kind before = pieceAt(board, move.from).kind;
  move.promote = promote;
  // The piece recorded is the kind after the move, promoted(before) when '+' is given.
  move.piece = promote ? promoted(before) : before;
  return finish(board, move, true);
}

std::string csaMove(const Move& move, bool withSign) {
  std::string out;
  if (withSign) out += move.side == Side::Black ? '+' : '-';
  out += csaSquare(move.from);
  out += csaSquare(move.to);
  out += kindName(move.piece);
  return out;
}

std::string usiMove(const Move& move) {
  if (isDrop(move)) {
    const int index = static_cast<int>(move.piece) - 1;
    // A kind that cannot be in hand prints '?' instead of indexing the letter table.
    const char letter = isHandKind(move.piece) ? kUsiDropLetters[index] : '?';
    return std::string(1, letter) + "*" + usiSquare(move.to);
  }
  std::string out = usiSquare(move.from) + usiSquare(move.to);
  if (move.promote) out += '+';
  return out;
}

// On failure the Converted text is the parse's reason, not a move.
Converted csaToUsi(const Board& board, std::string_view csa) {
  const MoveParse parsed = parseCsaMove(board, csa);
  if (!parsed.ok()) return {parsed.error, parsed.reason};
  return {MoveError::None, usiMove(parsed.move)};
}

Converted usiToCsa(const Board& board, std::string_view usi, bool withSign) {
  const MoveParse parsed = parseUsiMove(board, usi);
  if (!parsed.ok()) return {parsed.error, parsed.reason};
  return {MoveError::None, csaMove(parsed.move, withSign)};
}

}  // namespace marvek::shogi
