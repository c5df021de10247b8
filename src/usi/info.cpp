#include "usi/info.h"

#include <algorithm>
#include <cstring>

#include "text/words.h"

namespace marvek {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal word with an optional sign, clamped to +-INFO_COUNT_LIMIT
// (engines print 64-bit counters; a longer number is nonsense, not a
// reason to overflow). False for anything else ("12abc", "-", "").
bool readNumber(std::string_view word, std::int64_t& value) {
    bool negative = false;
    if (!word.empty() && (word.front() == '+' || word.front() == '-')) {
        negative = word.front() == '-';
        word.remove_prefix(1);
    }
    if (word.empty()) return false;
    std::int64_t magnitude = 0;
    for (char c : word) {
        if (!isDigit(c)) return false;
        int digit = c - '0';
        magnitude = magnitude > (INFO_COUNT_LIMIT - digit) / 10 ? INFO_COUNT_LIMIT : magnitude * 10 + digit;
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

// The number behind a keyword: taken, with the word, only when the word is
// one; otherwise the word is left to be read as a keyword.
bool takeNumber(std::string_view& rest, std::int64_t& value) {
    std::string_view after;
    std::string_view word = firstWord(rest, after);
    if (!readNumber(word, value)) return false;
    rest = after;
    return true;
}

// A count that cannot be negative: a negative one is not taken.
void takeCount(std::string_view& rest, std::int64_t& field) {
    std::int64_t value = 0;
    if (takeNumber(rest, value) && value >= 0) field = value;
}

void takeDepth(std::string_view& rest, int& field) {
    std::int64_t value = 0;
    if (takeNumber(rest, value) && value >= 0) field = static_cast<int>(std::min<std::int64_t>(value, INFO_PLY_LIMIT));
}

bool isBound(std::string_view word) { return word == "lowerbound" || word == "upperbound"; }

// "cp <n>", "mate <n>", "mate +", "mate -" (the mate's length unknown); a
// bound may stand before them too.
void takeScore(std::string_view& rest, Score& score, bool& bound) {
    std::string_view after;
    std::string_view kind = firstWord(rest, after);
    if (isBound(kind)) {
        bound = true;
        rest = after;
        kind = firstWord(rest, after);
    }
    if (kind != "cp" && kind != "mate") return;
    rest = after;
    std::int64_t value = 0;
    if (kind == "cp") {
        if (!takeNumber(rest, value)) return;
        // A later score of the line replaces an earlier one whole.
        score.kind = ScoreKind::Centipawns;
        score.value = std::clamp(value, -INFO_CENTIPAWN_LIMIT, INFO_CENTIPAWN_LIMIT);
        score.mateLengthKnown = true;
        return;
    }
    std::string_view sign = firstWord(rest, after);
    if (sign == "+" || sign == "-") {
        rest = after;
        score.kind = ScoreKind::Mate;
        score.value = sign == "+" ? 1 : -1;
        score.mateLengthKnown = false;
        return;
    }
    if (!takeNumber(rest, value)) return;
    score.kind = ScoreKind::Mate;
    score.value = std::clamp<std::int64_t>(value, -INFO_PLY_LIMIT, INFO_PLY_LIMIT);
    score.mateLengthKnown = true;
}

// The moves of the pv, one blank between them, while they look like moves
// and fit whole.
void takePv(std::string_view rest, char (&pv)[PV_TEXT_SIZE]) {
    std::size_t used = 0;
    for (;;) {
        std::string_view word = firstWord(rest, rest);
        if (!isUsiMoveShaped(word)) break;
        std::size_t blank = used > 0 ? 1 : 0;
        if (used + blank + word.size() >= sizeof pv) break;
        if (blank) pv[used++] = ' ';
        std::memcpy(pv + used, word.data(), word.size());
        used += word.size();
    }
    pv[used] = '\0';
}

bool isFile(char c) { return c >= '1' && c <= '9'; }
bool isRank(char c) { return c >= 'a' && c <= 'i'; }

}  // namespace

bool isUsiMoveShaped(std::string_view word) {
    if (word.size() == 4 && word[1] == '*') {
        return std::string_view("PLNSGBR").find(word[0]) != std::string_view::npos && isFile(word[2]) &&
               isRank(word[3]);
    }
    if (word.size() == 5 && word[4] != '+') return false;
    if (word.size() != 4 && word.size() != 5) return false;
    return isFile(word[0]) && isRank(word[1]) && isFile(word[2]) && isRank(word[3]);
}

InfoLine parseInfoLine(std::string_view words) {
    InfoLine line;
    SearchInfo& info = line.info;
    bool bound = false;
    std::string_view rest = words;
    while (!rest.empty()) {
        std::string_view word = firstWord(rest, rest);
        std::int64_t value = 0;
        if (word == "depth") {
            takeDepth(rest, info.depth);
        } else if (word == "seldepth") {
            takeDepth(rest, info.seldepth);
        } else if (word == "nodes") {
            takeCount(rest, info.nodes);
        } else if (word == "nps") {
            takeCount(rest, info.nps);
        } else if (word == "time") {
            takeCount(rest, info.timeMs);
        } else if (word == "multipv") {
            if (takeNumber(rest, value)) line.multipv = static_cast<int>(std::clamp<std::int64_t>(value, 0, INFO_PLY_LIMIT));
        } else if (word == "score") {
            takeScore(rest, info.score, bound);
        } else if (isBound(word)) {
            bound = true;
        } else if (word == "pv") {
            takePv(rest, info.pv);
            break;
        } else if (word == "string" || word == "refutation" || word == "currline") {
            break;  // free text, or moves that are not the engine's line
        }
        // Any other word (currmove and its move, hashfull, cpuload, a word
        // of a newer protocol) is passed over.
    }
    info.score.bound = bound && info.score.kind != ScoreKind::None;
    return line;
}

void resetSearchView(SearchView& view) { view = SearchView{}; }

void takeInfoLine(SearchView& view, std::string_view words) {
    InfoLine line = parseInfoLine(words);
    if (line.multipv != 1) return;
    const SearchInfo& said = line.info;
    SearchInfo& latest = view.latest;
    // A seldepth belongs to its depth: a new depth without one has none.
    if (said.depth >= 0) {
        latest.depth = said.depth;
        latest.seldepth = said.seldepth;
    } else if (said.seldepth >= 0) {
        latest.seldepth = said.seldepth;
    }
    if (said.nodes >= 0) latest.nodes = said.nodes;
    if (said.nps >= 0) latest.nps = said.nps;
    if (said.timeMs >= 0) latest.timeMs = said.timeMs;
    bool hasScore = said.score.kind != ScoreKind::None;
    bool hasPv = said.pv[0] != '\0';
    if (hasScore) latest.score = said.score;
    if (hasPv) std::memcpy(latest.pv, said.pv, sizeof latest.pv);
    bool exactKept = view.hasMoveView && !view.move.score.bound;
    if (hasScore && hasPv && (!said.score.bound || !exactKept)) {
        view.move = latest;
        view.hasMoveView = true;
    }
    if (!view.hasMoveView) return;
    // What counts the whole search goes on counting.
    view.move.nodes = latest.nodes;
    view.move.nps = latest.nps;
    view.move.timeMs = latest.timeMs;
}

}  // namespace marvek
