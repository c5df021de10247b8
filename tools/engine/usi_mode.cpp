#include "engine/usi_mode.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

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

// The first "isready" is where an engine loads its evaluation: ready_ms,
// with an empty line every keepalive_ms to say that it is alive, as engines
// that load for long do. It reads nothing meanwhile.
void load(Session& s) {
    s.loaded = true;
    for (int waited = 0; waited < s.cfg.readyMs;) {
        int step = s.cfg.readyMs - waited;
        if (s.cfg.keepaliveMs > 0 && step > s.cfg.keepaliveMs) step = s.cfg.keepaliveMs;
        std::this_thread::sleep_for(std::chrono::milliseconds(step));
        waited += step;
        if (s.cfg.keepaliveMs > 0 && waited < s.cfg.readyMs) writeStdout(s, s.cfg.eol);
    }
}

// The answer to "go": the next of moves=, or the end of the game.
std::string answerText(Session& s, int guiMoves) {
    std::string move;
    if (s.cfg.winAfter >= 0 && guiMoves >= s.cfg.winAfter) {
        move = "win";
    } else if (s.cfg.resignAfter >= 0 && guiMoves >= s.cfg.resignAfter) {
        move = "resign";
    } else {
        move = chooseMove(s);
        if (move.empty()) move = "resign";
    }
    return move[0] == '=' ? move.substr(1) : "bestmove " + move + s.cfg.eol;
}

// A search of think_ms runs on its own thread, telling its time in an "info"
// line every 50 ms, so that "isready" is answered meanwhile and "stop" ends
// it at once, as an engine does. Every other command waits for its end.
// Each output is one write of a few bytes, so lines of the two threads never
// mix.
void endSearch(UsiSearch& search, bool stop) {
    if (!search.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(search.mutex);
        search.stop = search.stop || stop;
    }
    search.wake.notify_all();
    search.thread.join();
}

void search(const Session& s, UsiSearch& search, std::string answer) {
    constexpr int STEP_MS = 50;
    std::unique_lock<std::mutex> lock(search.mutex);
    for (int elapsed = 0; elapsed < s.cfg.thinkMs && !search.stop;) {
        int step = std::min(STEP_MS, s.cfg.thinkMs - elapsed);
        if (search.wake.wait_for(lock, std::chrono::milliseconds(step), [&] { return search.stop; })) break;
        elapsed += step;
        writeStdout(s, "info time " + std::to_string(elapsed) + s.cfg.eol);
    }
    writeStdout(s, answer);
}

void answerGo(Session& s) {
    int guiMoves = s.positionPlies - s.answers;
    if (s.cfg.exitAfterGuiMoves >= 0 && guiMoves >= s.cfg.exitAfterGuiMoves) {
        quitWithLastWords(s);
        return;
    }
    if (s.cfg.hangAfterGuiMoves >= 0 && guiMoves >= s.cfg.hangAfterGuiMoves) {
        s.hung = true;
        return;
    }
    std::string answer = answerText(s, guiMoves);
    ++s.answers;
    if (s.cfg.thinkMs <= 0) {
        writeStdout(s, answer);
        return;
    }
    s.usiSearch->stop = false;
    s.usiSearch->thread = std::thread(search, std::cref(s), std::ref(*s.usiSearch), std::move(answer));
}

}  // namespace

void usiHandleLine(Session& s, std::string_view line) {
    std::string_view rest;
    std::string_view word = firstWord(line, rest);
    if (word.empty() || s.hung) return;
    if (!s.usiSearch) s.usiSearch = std::make_shared<UsiSearch>();
    if (word == "isready") {
        if (!s.loaded) load(s);
        writeStdout(s, "readyok" + s.cfg.eol);
        return;
    }
    endSearch(*s.usiSearch, word == "stop" || word == "quit");
    if (word == "usi") {
        answerUsi(s);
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
        // Nothing more to do: the search has ended.
    } else {
        writeStdout(s, "info string unknown command: " + std::string(line) + s.cfg.eol);
    }
}

void usiFinish(Session& s) {
    if (s.usiSearch) endSearch(*s.usiSearch, true);
}

}  // namespace engine
