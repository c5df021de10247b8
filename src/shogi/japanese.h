// Moves in Japanese notation, as KIF records and players write them:
// "７六歩(77)", "２二角成(88)", "５五角打", "同　歩(23)", "同成銀(32)",
// "３三桂不成(45)". The destination in full-width digit and kanji, the piece
// as it stood before the move, 成 / 不成 / 打, then the origin in half-width
// digits in brackets. Text is UTF-8. No ▲/△: the caller adds the side mark
// where a display wants it (SIDE_MARK).
#pragma once

#include <cstddef>
#include <string_view>

#include "shogi/board.h"

namespace marvek::shogi {

// The longest move: "同　成香不成(99)" is 6 kanji/kana of 3 bytes, a full-width
// space, four ASCII characters: far below this.
inline constexpr std::size_t JAPANESE_MOVE_SIZE = 48;

struct JapaneseMove {
    char text[JAPANESE_MOVE_SIZE] = "";
};

// "▲" for Black, "△" for White.
const char* sideMark(Side side);

// The piece's name: "歩" ... "玉", "と", "成香", "成桂", "成銀", "馬", "龍".
const char* japanesePieceName(Kind kind);

// `move` as played on a board whose previous move ended on `previousTo`
// ({0, 0} when there is none): the same square is written 同. The move needs
// no board: it carries the piece after the move and whether it promoted.
JapaneseMove japaneseMove(const Move& move, Square previousTo);

// A line of USI moves ("7g7f 3c3d 2g2f") from `board`, whose last move ended
// on `previousTo`, written with side marks and no blanks:
// "▲７六歩(77)△３四歩(33)▲２六歩(27)". At most `maxMoves` moves; the line
// stops before the first move that cannot be played (the rest is not the
// engine's line any more). Cut at a whole move when `size` is reached;
// always NUL-ended. Returns the number of moves written.
int japaneseLine(const Board& board, Square previousTo, std::string_view usiMoves, int maxMoves, char* out,
                 std::size_t size);

}  // namespace marvek::shogi
