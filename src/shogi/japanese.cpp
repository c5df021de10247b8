/*
 * Writes moves in Japanese notation from the Move alone, and whole USI lines by replaying them on
 * a copy of the board. japaneseMove needs only the previous move's destination to decide on 同.
 * japaneseLine carries that destination and the position forward move by move, so each 同 and each
 * parse sees the position the line has reached.
 */
#include "shogi/japanese.h"

#include <cstdio>
#include <cstring>

#include "shogi/notation.h"

namespace marvek::shogi {
namespace {

// Index 0 is empty so a file or rank indexes the table directly; japaneseMove reads it only after
// onBoard(move.to).
constexpr const char* FULL_WIDTH_DIGITS[] = {"", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
constexpr const char* KANJI_NUMERALS[] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};

bool isDrop(const Move& move) { return move.from.file == 0 && move.from.rank == 0; }

bool sameSquare(Square a, Square b) { return a.file == b.file && a.rank == b.rank; }

// Whether the move could have promoted and did not: a promotable piece
// moving into, within or out of the opponent's camp.
bool declinedPromotion(const Move& move) {
    // After a non-promoting move, `piece` is the kind that moved, so canPromote asks whether it
    // could have promoted. Example: a Black knight from 45 to 33 without promotion is written
    // "３三桂不成(45)".
    if (isDrop(move) || move.promote || !canPromote(move.piece)) return false;
    return inPromotionZone(move.side, move.from) || inPromotionZone(move.side, move.to);
}

// A name of one character takes a full-width space after 同, as in 同　歩;
// the two-character names do not (同成銀).
bool isOneCharacter(const char* name) { return std::strlen(name) == 3; }

}  // namespace

const char* sideMark(Side side) { return side == Side::Black ? "▲" : "△"; }

const char* japanesePieceName(Kind kind) {
    switch (kind) {
        case Kind::None: return "";
        case Kind::FU: return "歩";
        case Kind::KY: return "香";
        case Kind::KE: return "桂";
        case Kind::GI: return "銀";
        case Kind::KI: return "金";
        case Kind::KA: return "角";
        case Kind::HI: return "飛";
        case Kind::OU: return "玉";
        case Kind::TO: return "と";
        case Kind::NY: return "成香";
        case Kind::NK: return "成桂";
        case Kind::NG: return "成銀";
        case Kind::UM: return "馬";
        case Kind::RY: return "龍";
    }
    return "";
}

JapaneseMove japaneseMove(const Move& move, Square previousTo) {
    JapaneseMove out;
    if (!onBoard(move.to)) return out;
    // The piece as it stood before the move: a promoting move names the
    // unpromoted piece, then 成.
    const char* piece = japanesePieceName(move.promote ? demoted(move.piece) : move.piece);
    char target[16];
    // previousTo {0, 0} fails onBoard, so the first move of a game is never 同.
    if (onBoard(previousTo) && sameSquare(previousTo, move.to)) {
        std::snprintf(target, sizeof target, "同%s", isOneCharacter(piece) ? "　" : "");
    } else {
        std::snprintf(target, sizeof target, "%s%s", FULL_WIDTH_DIGITS[move.to.file], KANJI_NUMERALS[move.to.rank]);
    }
    const char* suffix = move.promote ? "成" : declinedPromotion(move) ? "不成" : "";
    if (isDrop(move)) {
        std::snprintf(out.text, sizeof out.text, "%s%s打", target, piece);
    } else {
        // The origin is two half-width digits, file then rank, so a move from 7g shows "(77)".
        std::snprintf(out.text, sizeof out.text, "%s%s%s(%d%d)", target, piece, suffix, move.from.file,
                      move.from.rank);
    }
    return out;
}

int japaneseLine(const Board& board, Square previousTo, std::string_view usiMoves, int maxMoves, char* out,
                 std::size_t size) {
    if (size == 0) return 0;
    out[0] = '\0';
    // The work is done on a copy, so the caller's board is untouched.
    Board position = board;
    Square last = previousTo;
    std::size_t used = 0;
    int written = 0;
    while (written < maxMoves) {
        // Any number of blanks between words is skipped. An empty or blank-only line writes
        // nothing and returns 0.
        std::size_t start = usiMoves.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        usiMoves.remove_prefix(start);
        std::size_t end = usiMoves.find(' ');
        std::string_view word = usiMoves.substr(0, end);
        usiMoves = end == std::string_view::npos ? std::string_view{} : usiMoves.substr(end);
        MoveParse parsed = parseUsiMove(position, word);
        if (!parsed.ok()) break;
        JapaneseMove text = japaneseMove(parsed.move, last);
        const char* mark = sideMark(parsed.move.side);
        std::size_t length = std::strlen(mark) + std::strlen(text.text);
        // Using >= keeps one byte for the NUL and ends the line after its last whole move.
        if (used + length >= size) break;
        std::snprintf(out + used, size - used, "%s%s", mark, text.text);
        used += length;
        ++written;
        last = parsed.move.to;
        // The move was parsed against `position`, and applying it hands the turn over for the next
        // word.
        applyMove(position, parsed.move);
    }
    return written;
}

}  // namespace marvek::shogi
