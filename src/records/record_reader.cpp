/*
 * Reads game.csa text into a kept game by replaying it on a board from the starting position. Each
 * move line is checked with parseCsaMove against that board before it is stored. A T line sets the
 * time of the move just read, and a % marker sets the ending and the loser. The header gets the
 * start time and the first comment line seen before any move. Reading stops at the first marker or
 * bad line, and the result carries that line's number and a reason. A last marker not yet ended by
 * a line feed still counts.
 */
#include "records/record_reader.h"

#include <cstdio>
#include <cstdlib>

#include "text/utf8.h"

namespace marvek {
namespace {

// "T12      ,'000:12 " or "T12": the seconds behind the T.
std::int64_t timeLineSeconds(std::string_view line) {
    // Reads the digits after the T, up to the first non-digit. Once the value reaches 100000000 no
    // more digits are taken, which keeps it far from overflow. "T12      ,'000:12 " gives 12.
    std::int64_t seconds = 0;
    for (std::size_t at = 1; at < line.size() && line[at] >= '0' && line[at] <= '9' && seconds < 100000000; ++at) {
        seconds = seconds * 10 + (line[at] - '0');
    }
    return seconds;
}

void copyField(char* out, std::size_t size, std::string_view text) {
    // Copies at most size - 1 bytes and always NUL-ends them when size is not zero.
    std::snprintf(out, size, "%.*s", static_cast<int>(text.size()), text.data());
}

// An end marker and who lost by it; false for a marker the kept game has no
// ending for (the reading stops there).
bool takeEnding(std::string_view marker, const shogi::Board& board, KeptGame& game) {
    // The loser follows from the side to move when the marker comes. After 64 plies Black is to
    // move, so %TORYO makes Black the loser, while %KACHI (Black declaring) makes White the loser.
    shogi::Side mover = board.toMove;
    struct Marker {
        std::string_view text;
        GameEnding ending;
        bool moverLoses;
    };
    static constexpr Marker MARKERS[] = {
        {"%TORYO", GameEnding::Resigned, true},       {"%TSUMI", GameEnding::Mated, true},
        {"%KACHI", GameEnding::Declared, false},      {"%CHUDAN", GameEnding::Abandoned, true},
        {"%SENNICHITE", GameEnding::Repetition, true}, {"%ILLEGAL_MOVE", GameEnding::IllegalMove, true},
    };
    for (const Marker& known : MARKERS) {
        if (marker != known.text) continue;
        game.ending = known.ending;
        game.loser = known.moverLoses ? mover : shogi::opponent(mover);
        return true;
    }
    return false;
}

}  // namespace

RecordReading readGameRecord(std::string_view bytes, KeptGame& game, RecordHeader& header) {
    RecordReading reading;
    shogi::Board board = shogi::startPosition();
    // Only the count and the ending are reset; the stored moves are overwritten as they are read
    // again.
    game.plyCount = 0;
    game.ending = GameEnding::None;
    header = RecordHeader{};
    bool afterMove = false;  // a T line gives the time of the move before it
    int lineNumber = 0;
    // Only lines ended by '\n' are taken here; a last line without one is left in bytes for the
    // check after the loop.
    for (std::size_t end; (end = bytes.find('\n')) != std::string_view::npos;) {
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        if (line.front() == '\'') {
            // Only the first comment line seen before any move, in valid UTF-8, is taken as the
            // engine's name, cut to 64 bytes at a whole character.
            if (game.plyCount == 0 && header.engineName[0] == '\0' && isUtf8Text(line.substr(1))) {
                std::string_view name = line.substr(1);
                copyField(header.engineName, sizeof header.engineName, name.substr(0, utf8Prefix(name, 64)));
            }
            continue;
        }
        if (line.starts_with("$START_TIME:")) {
            // Skips the 12 bytes of "$START_TIME:".
            copyField(header.startTime, sizeof header.startTime, line.substr(12));
            continue;
        }
        if (line.front() == 'T') {
            // A T line counts only right after a move line. Comment and start-time lines continue
            // before afterMove is cleared, so they do not break that link.
            if (afterMove) game.moves[game.plyCount - 1].seconds = timeLineSeconds(line);
            afterMove = false;
            continue;
        }
        afterMove = false;
        if (line.front() == '%') {
            // Any marker ends the reading; only one with no known ending is reported as a bad
            // line.
            if (!takeEnding(line, board, game)) {
                reading.badLine = lineNumber;
                std::snprintf(reading.reason, sizeof reading.reason, "the end \"%.*s\" is not known here",
                              static_cast<int>(utf8Prefix(line, 40)), line.data());
            }
            break;
        }
        // A lone sign line (the side to move) and lines that are not moves are skipped.
        if ((line.front() != '+' && line.front() != '-') || line.size() == 1) continue;  // PI, V2.2, the side to move
        shogi::MoveParse parsed = shogi::parseCsaMove(board, line);
        // An unparsable move, or a move past KEPT_MAX_PLIES, stops the reading with the moves so
        // far kept.
        if (!parsed.ok() || game.plyCount >= KEPT_MAX_PLIES) {
            reading.badLine = lineNumber;
            copyField(reading.reason, sizeof reading.reason, parsed.ok() ? "the game is too long to keep" : parsed.reason);
            break;
        }
        shogi::applyMove(board, parsed.move);
        KeptMove& kept = game.moves[game.plyCount++];
        kept.move = parsed.move;
        kept.seconds = 0;
        afterMove = true;
    }
    // The record watch reports an end marker before its line feed comes:
    // a last line that is a whole marker already counts.
    if (!bytes.empty() && bytes.find('\n') == std::string_view::npos && bytes.front() == '%' &&
        game.ending == GameEnding::None && reading.badLine == 0) {
        if (bytes.back() == '\r') bytes.remove_suffix(1);
        takeEnding(bytes, board, game);
    }
    return reading;
}

}  // namespace marvek
