/*
 * Keeps the game state that is sent to a USI engine. resetGame sets the start position and full
 * clocks. playMove applies a move to the board, appends its USI text to the ply list and charges
 * its mover whole seconds. The two position formatters and formatGo build "position" and "go"
 * commands from that state. parseLimitTime turns the old engine's "limit time A B" line into the
 * TimeControl that resetGame uses.
 */
#include "usi/game.h"

#include <cstdio>
#include <cstring>

#include "text/words.h"

namespace marvek {
namespace {

// A whole non-negative decimal number, at most six digits.
bool parseCount(std::string_view text, std::int64_t& value) {
    // Six digits at most keeps values up to 999999, so minutes * 60000 stays far inside int64.
    if (text.empty() || text.size() > 6) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

void resetGame(UsiGame& game, const TimeControl& timeControl) {
    game.board = shogi::startPosition();
    game.plyCount = 0;
    game.timeControl = timeControl;
    // Only main time is kept per side; byoyomi stays in timeControl and is sent unchanged with
    // each "go".
    game.remainingMs[0] = game.remainingMs[1] = timeControl.mainMs;
}

bool parseLimitTime(std::string_view line, TimeControl& timeControl) {
    std::string_view words[5];
    // Takes five words so that any word after B makes words[4] non-empty and the line is rejected.
    // "limit time 30 10" gives mainMs 1800000 and byoyomiMs 10000.
    for (std::string_view& word : words) word = firstWord(line, line);
    std::int64_t minutes = 0;
    std::int64_t seconds = 0;
    if (words[0] != "limit" || words[1] != "time" || !parseCount(words[2], minutes) ||
        !parseCount(words[3], seconds) || !words[4].empty()) {
        return false;
    }
    timeControl.mainMs = minutes * 60000;
    timeControl.byoyomiMs = seconds * 1000;
    return true;
}

// Whole seconds, rounded down: 1999 ms gives 1, and 0 or a negative time gives 0.
std::int64_t chargedSeconds(std::int64_t elapsedMs) { return elapsedMs <= 0 ? 0 : elapsedMs / 1000; }

bool playMove(UsiGame& game, const shogi::Move& move, std::int64_t elapsedMs) {
    // The ply limit is tested first, so a full game is refused before the board is touched.
    if (game.plyCount >= MAX_PLIES || !shogi::applyMove(game.board, move)) return false;
    game.plies[game.plyCount++] = shogi::usiMove(move);
    std::int64_t& remaining = game.remainingMs[sideIndex(move.side)];
    const std::int64_t charged = chargedSeconds(elapsedMs) * 1000;
    // The clock stops at zero: 3000 ms left with 5000 ms charged leaves 0, not -2000.
    remaining = charged >= remaining ? 0 : remaining - charged;
    return true;
}

void formatPosition(const UsiGame& game, char* out, std::size_t size) {
    formatPositionWith(game, nullptr, out, size);
}

void formatPositionWith(const UsiGame& game, const char* extraMove, char* out, std::size_t size) {
    std::size_t used = 0;
    auto append = [&](const char* text) {
        std::size_t length = std::strlen(text);
        // A piece that would not fit, with one byte kept for the terminator, is skipped whole, so
        // no move is ever cut in half.
        if (used + length + 1 > size) return;
        std::memcpy(out + used, text, length);
        used += length;
    };
    out[0] = '\0';
    // "moves" is written only when at least one move follows it.
    bool moves = game.plyCount > 0 || extraMove != nullptr;
    append(moves ? "position startpos moves" : "position startpos");
    for (int i = 0; i < game.plyCount; ++i) {
        append(" ");
        append(game.plies[i].text);
    }
    if (extraMove != nullptr) {
        append(" ");
        append(extraMove);
    }
    append("\n");
    out[used] = '\0';
}

void formatGo(const UsiGame& game, char* out, std::size_t size, bool ponder) {
    // Both clocks and byoyomi are always sent, Black's clock first as btime.
    std::snprintf(out, size, ponder ? "go ponder btime %lld wtime %lld byoyomi %lld\n" : "go btime %lld wtime %lld byoyomi %lld\n", static_cast<long long>(game.remainingMs[0]),
                  static_cast<long long>(game.remainingMs[1]), static_cast<long long>(game.timeControl.byoyomiMs));
}

}  // namespace marvek
