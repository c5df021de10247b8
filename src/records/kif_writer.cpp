/*
 * Writes a kept game as UTF-8 KIF text: the header lines, then one line per move, then the ending
 * line and summary once the game has ended. The moves are replayed on a board from the starting
 * position. Each move can then be written against the square the previous move reached, and the
 * engine's view is written against the position before its move. Each side's running time total is
 * kept apart and printed beside its moves. kifEndingWord and putKifSummary are not local, so other
 * writers can use the same words.
 */
#include "records/kif_writer.h"

#include <cstring>
#include <string_view>

#include "records/engine_view.h"
#include "shogi/japanese.h"

namespace marvek {
namespace {

// KIF aligns the times behind a move as if full-width characters took two
// columns: the move or the end is padded to twelve.
constexpr int MOVE_COLUMNS = 12;

// Approximates display width from UTF-8 bytes: an ASCII byte counts one column, a lead byte (0xC0
// and up) counts two, and continuation bytes count nothing. For example, "７六歩(77)" has three
// full-width characters (6) plus four ASCII bytes (4), giving 10 columns, so two blanks pad it to
// 12.
int columns(std::string_view text) {
    int width = 0;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            ++width;
        } else if (byte >= 0xC0) {
            width += 2;
        }
    }
    return width;
}

// "   1 ７六歩(77)   ( 0:03/00:00:03)": the ply, the move, its time as
// minutes and seconds, its side's total as hours, minutes and seconds.
void putMoveLine(TextSink& sink, int ply, std::string_view text, std::int64_t seconds, std::int64_t total) {
    // The ply number is right-aligned in four columns, then a blank.
    putFormat(sink, "%4d ", ply);
    put(sink, text);
    // Text already at or past twelve columns gets no padding, so the time part simply moves right.
    for (int width = columns(text); width < MOVE_COLUMNS; ++width) put(sink, " ");
    // With seconds = 75 and total = 3725, this prints " ( 1:15/01:02:05)": 75/60 = 1 and 75%60 =
    // 15; 3725/3600 = 1, 3725/60%60 = 2 and 3725%60 = 5.
    putFormat(sink, " (%2lld:%02lld/%02lld:%02lld:%02lld)\n", static_cast<long long>(seconds / 60),
              static_cast<long long>(seconds % 60), static_cast<long long>(total / 3600),
              static_cast<long long>(total / 60 % 60), static_cast<long long>(total % 60));
}

// The move as a KIF move line has it: a declined promotion goes unmarked
// (readers such as tsshogi take no "不成" there).
shogi::JapaneseMove kifMove(const shogi::Move& move, shogi::Square previousTo) {
    shogi::JapaneseMove text = shogi::japaneseMove(move, previousTo);
    // Only the first "不成" is removed. The tail after it, including its NUL, is moved down over the
    // six bytes it takes in UTF-8.
    if (char* declined = std::strstr(text.text, "不成")) {
        std::memmove(declined, declined + std::strlen("不成"), std::strlen(declined + std::strlen("不成")) + 1);
    }
    return text;
}

// "各10分+秒読み30秒", "各10分", "秒読み1秒" or "なし".
void putTimeLimit(TextSink& sink, const KeptGame& game) {
    // Without a known time control the 持ち時間 line is left out entirely.
    if (!game.timeKnown) return;
    put(sink, "持ち時間：");
    // Minutes are truncated: 90 main seconds prints as 各1分.
    long long minutes = game.mainSeconds / 60;
    long long byoyomi = game.byoyomiSeconds;
    if (game.mainSeconds > 0 && byoyomi > 0) {
        putFormat(sink, "各%lld分+秒読み%lld秒\n", minutes, byoyomi);
    } else if (game.mainSeconds > 0) {
        putFormat(sink, "各%lld分\n", minutes);
    } else if (byoyomi > 0) {
        putFormat(sink, "秒読み%lld秒\n", byoyomi);
    } else {
        put(sink, "なし\n");
    }
}

}  // namespace

// GameEnding::None gives an empty string, which callers get only for a game not yet ended.
const char* kifEndingWord(GameEnding ending) {
    switch (ending) {
        case GameEnding::Resigned: return "投了";
        case GameEnding::Mated: return "詰み";
        case GameEnding::Declared: return "入玉勝ち";
        case GameEnding::Abandoned: return "中断";
        case GameEnding::Repetition: return "千日手";
        case GameEnding::IllegalMove: return "反則負け";
        case GameEnding::None: break;
    }
    return "";
}

// The winner is derived from loser for every ending, but it is only printed for the endings that
// have one. Both an abandoned game and one still going on read 中断.
void putKifSummary(TextSink& sink, const KeptGame& game, int plies) {
    const char* winner = japaneseSideName(shogi::opponent(game.loser));
    putFormat(sink, "まで%d手で", plies);
    switch (game.ending) {
        case GameEnding::Resigned:
        case GameEnding::Mated: putFormat(sink, "%sの勝ち", winner); break;
        case GameEnding::Declared: putFormat(sink, "%sの入玉勝ち", winner); break;
        case GameEnding::IllegalMove: putFormat(sink, "%sの反則負け", japaneseSideName(game.loser)); break;
        case GameEnding::Repetition: put(sink, "千日手"); break;
        case GameEnding::Abandoned:
        case GameEnding::None: put(sink, "中断"); break;
    }
}

// totals[0] holds Black's running time and totals[1] holds White's.
void writeKif(const KeptGame& game, TextSink& sink) {
    put(sink, "#KIF version=2.0 encoding=UTF-8\n");
    putFormat(sink, "開始日時：%s\n", game.startTime);
    if (game.endTime[0] != '\0') putFormat(sink, "終了日時：%s\n", game.endTime);
    put(sink, "手合割：平手\n");
    putFormat(sink, "先手：%s\n", game.blackName);
    putFormat(sink, "後手：%s\n", game.whiteName);
    putTimeLimit(sink, game);
    put(sink, "手数----指手---------消費時間--\n");
    shogi::Board board = shogi::startPosition();
    shogi::Square previousTo;
    std::int64_t totals[2] = {};
    for (int ply = 1; ply <= game.plyCount; ++ply) {
        const KeptMove& kept = game.moves[ply - 1];
        std::int64_t& total = totals[kept.move.side == shogi::Side::Black ? 0 : 1];
        total += kept.seconds;
        putMoveLine(sink, ply, kifMove(kept.move, previousTo).text, kept.seconds, total);
        // The view is written before applyMove, so it sees the position the engine moved from.
        putEngineView(sink, "**", kept, board, previousTo);
        shogi::applyMove(board, kept.move);
        previousTo = kept.move.to;
    }
    if (game.ending == GameEnding::None) return;
    // The ending line takes the next ply number and zero time. It shows the total of the side to
    // move, the one whose turn the game ended on.
    putMoveLine(sink, game.plyCount + 1, kifEndingWord(game.ending), 0, totals[board.toMove == shogi::Side::Black ? 0 : 1]);
    putKifSummary(sink, game, game.plyCount);
    put(sink, "\n");
}

}  // namespace marvek
