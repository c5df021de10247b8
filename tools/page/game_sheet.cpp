/*
 * Reads a text game sheet into a KeptGame, replaying each move on a local board from the starting
 * position so that each USI move is checked in the position where it was played. readGameSheet
 * splits the text into lines, skips blank and '#' lines and sends each keyed line to readLine, and
 * the first error stops reading with its line number. parseInfoLine reads the words of a USI info
 * line into a SearchInfo; readMove uses it for engine moves.
 */
#include "page/game_sheet.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "shogi/notation.h"

namespace page {
namespace {

using marvek::GameEnding;
using marvek::KeptGame;
using marvek::KeptMove;
using marvek::ScoreKind;
using marvek::SearchInfo;

std::vector<std::string> words(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> out;
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

// Refuses empty text and any trailing characters, so both "12x" and "" fail.
bool number(const std::string& text, std::int64_t& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtoll(text.c_str(), &end, 10);
    return *end == '\0';
}

// Copies text into a fixed field, cut to fit.
template <std::size_t N>
void copyField(char (&field)[N], std::string_view text) {
    // For example, with N 8 and 10 characters of text, 7 are copied and a terminator goes at index
    // 7.
    const std::size_t length = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

bool endingFromName(const std::string& name, GameEnding& ending) {
    const struct {
        const char* name;
        GameEnding ending;
    } NAMES[] = {
        {"resigned", GameEnding::Resigned},     {"mated", GameEnding::Mated},
        {"declared", GameEnding::Declared},     {"abandoned", GameEnding::Abandoned},
        {"repetition", GameEnding::Repetition}, {"illegal", GameEnding::IllegalMove},
    };
    for (const auto& entry : NAMES) {
        if (name == entry.name) {
            ending = entry.ending;
            return true;
        }
    }
    return false;
}

// "move USI SECONDS player|engine [info ...]" on the board so far.
std::string readMove(std::string_view rest, KeptGame& game, marvek::shogi::Board& board) {
    const std::vector<std::string> w = words(rest);
    if (w.size() < 3 || (w[2] != "player" && w[2] != "engine")) return "expected: move USI SECONDS player|engine";
    if (game.plyCount >= marvek::KEPT_MAX_PLIES) return "more moves than a kept game holds";
    const marvek::shogi::MoveParse parsed = marvek::shogi::parseUsiMove(board, w[0]);
    if (!parsed.ok()) return "move " + w[0] + ": " + parsed.reason;
    // The slot is filled in place, but plyCount only grows after every check passes, so a refused
    // line does not count as a ply.
    KeptMove& kept = game.moves[game.plyCount];
    if (!number(w[1], kept.seconds) || kept.seconds < 0) return "not a number of seconds: " + w[1];
    kept.move = parsed.move;
    kept.byEngine = w[2] == "engine";
    // "info" may appear anywhere in the line. The substring passed on starts at "info", which
    // parseInfoLine skips as its first word.
    const std::size_t info = rest.find("info ");
    if (info != std::string_view::npos) {
        if (!kept.byEngine) return "a player's move carries no engine info";
        kept.hasInfo = parseInfoLine(rest.substr(info), kept.info);
        if (!kept.hasInfo) return "an info line without a pv";
    }
    // The board advances only after all checks pass, so the next move is parsed in the position
    // after this one.
    marvek::shogi::applyMove(board, parsed.move);
    ++game.plyCount;
    return "";
}

std::string readLine(std::string_view key, std::string_view rest, KeptGame& game, marvek::shogi::Board& board) {
    if (key == "black") copyField(game.blackName, rest);
    else if (key == "white") copyField(game.whiteName, rest);
    else if (key == "start") copyField(game.startTime, rest);
    else if (key == "end") copyField(game.endTime, rest);
    else if (key == "time") {
        const std::vector<std::string> w = words(rest);
        if (w.size() != 2 || !number(w[0], game.mainSeconds) || !number(w[1], game.byoyomiSeconds)) {
            return "expected: time MAIN_SECONDS BYOYOMI_SECONDS";
        }
        game.timeKnown = true;
    } else if (key == "move") {
        return readMove(rest, game, board);
    } else if (key == "ending") {
        const std::vector<std::string> w = words(rest);
        if (w.size() != 2 || !endingFromName(w[0], game.ending) || (w[1] != "+" && w[1] != "-")) {
            return "expected: ending resigned|mated|declared|abandoned|repetition|illegal +|-";
        }
        // The sign names the loser: "+" is Black.
        game.loser = w[1] == "+" ? marvek::shogi::Side::Black : marvek::shogi::Side::White;
    } else {
        return "unknown line";
    }
    return "";
}

}  // namespace

SheetResult readGameSheet(std::string_view text, KeptGame& game) {
    marvek::shogi::Board board = marvek::shogi::startPosition();
    // The count includes skipped blank and comment lines, so error messages cite the physical
    // line.
    int number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Lines ending in CRLF are accepted as well as LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;
        const std::size_t blank = line.find(' ');
        const std::string_view key = line.substr(0, blank);
        const std::string_view rest = blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1);
        const std::string error = readLine(key, rest, game, board);
        if (!error.empty()) return {false, "line " + std::to_string(number) + ": " + error};
    }
    return {};
}

bool parseInfoLine(std::string_view line, SearchInfo& info) {
    const std::vector<std::string> w = words(line);
    bool hasPv = false;
    // Starting at index 1 skips the leading word, "info".
    for (std::size_t i = 1; i < w.size(); ++i) {
        const std::string& key = w[i];
        const bool hasValue = i + 1 < w.size();
        std::int64_t value = 0;
        if (key == "pv") {
            std::string pv;
            // The pv takes the remaining words while the text still fits in PV_TEXT_SIZE, and
            // stops at the first word that would not fit. Since pv ends the loop, words after it
            // are never read as keys.
            for (std::size_t k = i + 1; k < w.size() && pv.size() + w[k].size() + 1 < marvek::PV_TEXT_SIZE; ++k) {
                pv += (pv.empty() ? "" : " ") + w[k];
            }
            copyField(info.pv, pv);
            hasPv = !pv.empty();
            break;
        }
        // A score needs both a kind and an amount. An amount of "+" or "-" means the mate length
        // is unknown; for example, "score mate -" sets value -1 and mateLengthKnown false.
        if (key == "score" && i + 2 < w.size()) {
            info.score.kind = w[i + 1] == "mate" ? ScoreKind::Mate : ScoreKind::Centipawns;
            const std::string& amount = w[i + 2];
            info.score.mateLengthKnown = amount != "+" && amount != "-";
            if (info.score.mateLengthKnown) {
                if (!number(amount, info.score.value)) return false;
            } else {
                info.score.value = amount == "+" ? 1 : -1;
            }
            i += 2;
            if (i + 1 < w.size() && (w[i + 1] == "lowerbound" || w[i + 1] == "upperbound")) {
                info.score.bound = true;
                ++i;
            }
        } else if (hasValue && number(w[i + 1], value)) {
            if (key == "depth") info.depth = static_cast<int>(value);
            else if (key == "seldepth") info.seldepth = static_cast<int>(value);
            else if (key == "nodes") info.nodes = value;
            else if (key == "nps") info.nps = value;
            else if (key == "time") info.timeMs = value;
            ++i;
        }
    }
    // A line with no pv, or with an empty pv, makes readMove refuse the move.
    return hasPv;
}

}  // namespace page
