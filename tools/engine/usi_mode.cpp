#include "engine/usi_mode.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "engine/play.h"

namespace engine {

namespace {

std::string_view firstWord(std::string_view line, std::string_view& rest) {
    std::size_t end = line.find(' ');
    rest = end == std::string_view::npos ? std::string_view{} : line.substr(end + 1);
    return line.substr(0, end);
}

// "position startpos moves 7g7f 3c3d": 2.
int countPlies(std::string_view rest) {
    std::size_t at = rest.find("moves");
    if (at == std::string_view::npos) return 0;
    int plies = 0;
    bool inWord = false;
    for (char c : rest.substr(at + 5)) {
        if (c != ' ' && !inWord) ++plies;
        inWord = c != ' ';
    }
    return plies;
}

void answerUsi(Session& s) {
    if (!s.cfg.usiok) return;
    const std::string& eol = s.cfg.eol;
    writeStdout(s, "id name " + std::string(USI_ENGINE_NAME) + eol + "id author marvek tests" + eol +
                       "option name Skill Level type spin default 20 min -20 max 20" + eol + "usiok" + eol);
}

// think_ms: the search's time, told in an "info" line every 50 ms as an
// engine does, so that the bridge goes on cycling (the commands it sends
// meanwhile are read once the bestmove is out).
void think(const Session& s) {
    constexpr int STEP_MS = 50;
    for (int elapsed = 0; elapsed < s.cfg.thinkMs;) {
        int step = std::min(STEP_MS, s.cfg.thinkMs - elapsed);
        std::this_thread::sleep_for(std::chrono::milliseconds(step));
        elapsed += step;
        writeStdout(s, "info time " + std::to_string(elapsed) + s.cfg.eol);
    }
}

// The answer to "go": the next of moves=, or the end of the game.
void answerGo(Session& s) {
    int guiMoves = s.positionPlies - s.answers;
    if (s.cfg.exitAfterGuiMoves >= 0 && guiMoves >= s.cfg.exitAfterGuiMoves) {
        quitWithLastWords(s);
        return;
    }
    think(s);
    std::string move;
    if (s.cfg.winAfter >= 0 && guiMoves >= s.cfg.winAfter) {
        move = "win";
    } else if (s.cfg.resignAfter >= 0 && guiMoves >= s.cfg.resignAfter) {
        move = "resign";
    } else {
        move = chooseMove(s);
        if (move.empty()) move = "resign";
    }
    ++s.answers;
    if (move[0] == '=') {
        writeStdout(s, std::string_view(move).substr(1));
    } else {
        writeStdout(s, "bestmove " + move + s.cfg.eol);
    }
}

}  // namespace

void usiHandleLine(Session& s, std::string_view line) {
    std::string_view rest;
    std::string_view word = firstWord(line, rest);
    if (word.empty()) return;
    if (word == "usi") {
        answerUsi(s);
    } else if (word == "isready") {
        writeStdout(s, "readyok" + s.cfg.eol);
    } else if (word == "usinewgame") {
        s.nextMove = 0;
        s.positionPlies = 0;
        s.answers = 0;
    } else if (word == "position") {
        s.positionPlies = countPlies(rest);
    } else if (word == "go") {
        answerGo(s);
    } else if (word == "quit") {
        s.quit = true;
    } else if (word == "setoption" || word == "stop" || word == "gameover" || word == "ponderhit") {
        // Nothing to do: every search has ended before the next line is read.
    } else {
        writeStdout(s, "info string unknown command: " + std::string(line) + s.cfg.eol);
    }
}

}  // namespace engine
