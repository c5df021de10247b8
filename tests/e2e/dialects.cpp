/*
 * Builds what end-to-end scenarios compare against for either engine dialect: the start line with
 * the engine's full path filled in, the USI position command, and the game record without its
 * clock-dependent time lines. Each dropped time line is checked against a fixed 17-character
 * layout, so a malformed one fails the test while the moves stay comparable.
 */
#include "dialects.h"

#include <algorithm>
#include <sstream>

namespace marvek::e2e {
namespace {

bool isDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::string startLine(const EngineDialect& dialect, const StartDir& dir) {
    std::string line(dialect.startLine);
    // Only the first "@" is replaced; BONANZA's start line has none and comes back unchanged.
    if (std::size_t at = line.find('@'); at != std::string::npos) {
        line.replace(at, 1, bridgePath(dir.engineDir / "bonanza.exe"));
    }
    return line;
}

std::string position(std::string_view moves) {
    return moves.empty() ? "position startpos\n" : "position startpos moves " + std::string(moves) + "\n";
}

bool isTimeLine(std::string_view line) {
    if (line.size() != 17 || line[0] != 'T' || line.substr(8, 2) != ",'" || line[13] != ':' || line[16] != ' ') {
        return false;
    }
    std::string_view seconds = line.substr(1, 7);
    // Padding runs from the first space of the seven-character seconds field, or is empty; "12
    // " gives seconds "12" and five spaces, so no space may precede a digit.
    std::string_view padding = seconds.substr(std::min(seconds.find(' '), seconds.size()));
    seconds.remove_suffix(padding.size());
    return isDigits(seconds) && padding.find_first_not_of(' ') == std::string_view::npos &&
           isDigits(line.substr(10, 3)) && isDigits(line.substr(14, 2));
}

std::string recordMoves(const StartDir& dir) {
    std::string moves;
    std::istringstream lines(readFile(dir.engineDir / "game.csa"));
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("T")) {
            // A failed check is reported, yet the loop goes on gathering the moves.
            EXPECT_TRUE(isTimeLine(line)) << '"' << line << '"';
            continue;
        }
        moves += line + "\n";
    }
    return moves;
}

}  // namespace marvek::e2e
