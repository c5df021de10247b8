#include "engine/usi_mode.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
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

bool hasWord(std::string_view words, std::string_view word) {
    while (!words.empty()) {
        std::string_view rest;
        if (firstWord(words, rest) == word) return true;
        words = rest;
    }
    return false;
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

// Every write goes through here, so that a long piece from the search thread
// is never cut by a short one from the command loop.
void say(const Session& s, UsiSearch& search, std::string_view bytes) {
    std::lock_guard<std::mutex> lock(search.output);
    writeStdout(s, bytes);
}

// --- declared options and the faults that come with them (usi_options,
// crash_on_bad_number, exit_on_isready) ----------------------------------------

constexpr std::string_view SKILL_LEVEL = "Skill Level type spin default 20 min -20 max 20";

std::string declaredOptions(const Config& c) {
    std::string out = "option name " + std::string(SKILL_LEVEL) + c.eol;
    for (const std::string& option : c.usiOptions) out += "option name " + option + c.eol;
    return out;
}

// Whether `name` is declared as a spin.
bool isDeclaredSpin(const Config& c, std::string_view name) {
    auto isSpin = [&](std::string_view declaration) {
        return declaration.starts_with(name) && declaration.substr(name.size()).starts_with(" type spin");
    };
    if (isSpin(SKILL_LEVEL)) return true;
    return std::any_of(c.usiOptions.begin(), c.usiOptions.end(), isSpin);
}

bool isWholeNumber(std::string_view value) {
    if (!value.empty() && (value[0] == '-' || value[0] == '+')) value.remove_prefix(1);
    return !value.empty() && value.find_first_not_of("0123456789") == std::string_view::npos;
}

// crash_on_bad_number: a spin set to something else ends the engine at
// once, as one that converts the value unchecked may crash.
void takeSetoption(const Session& s, std::string_view rest) {
    if (!s.cfg.crashOnBadNumber || !rest.starts_with("name ")) return;
    rest.remove_prefix(5);
    std::size_t at = rest.find(" value ");
    std::string_view name = rest.substr(0, at);
    std::string_view value = at == std::string_view::npos ? std::string_view{} : rest.substr(at + 7);
    if (!isDeclaredSpin(s.cfg, name) || isWholeNumber(value)) return;
    std::fprintf(stderr, "Stand-in USI: crashed on the value of %.*s\n", static_cast<int>(name.size()), name.data());
    std::fflush(stderr);
    std::_Exit(3);
}

// exit_on_isready: the engine dies while it loads (its hash too big for
// the machine, say), with no answer.
void dieWhileLoading(const Session& s) {
    if (!s.cfg.exitOnIsready || s.readyLoaded) return;
    std::fprintf(stderr, "Stand-in USI: died while loading\n");
    std::fflush(stderr);
    std::_Exit(3);
}

// -------------------------------------------------------------------------------

void answerUsi(Session& s) {
    if (!s.cfg.usiok) return;
    const std::string& eol = s.cfg.eol;
    say(s, *s.usiSearch,
        "id name " + std::string(USI_ENGINE_NAME) + eol + "id author marvek tests" + eol + declaredOptions(s.cfg) +
            "usiok" + eol);
}

// --- the engine's view before an answer (info_lines) -------------------------

// "info WORDS" before the answer from the index-th item of moves=, when
// info_lines= has words for it.
std::string infoBefore(const Config& c, std::size_t index) {
    if (index >= c.infoLines.size() || c.infoLines[index].empty()) return {};
    return "info " + c.infoLines[index] + c.eol;
}

// --- answers -------------------------------------------------------------------

// The answer to "go": the next of moves= (with its ponder_moves= and
// info_lines= items), or the end of the game.
std::string answerText(Session& s, int guiMoves) {
    std::string move;
    std::string info;
    if (s.cfg.winAfter >= 0 && guiMoves >= s.cfg.winAfter) {
        move = "win";
    } else if (s.cfg.resignAfter >= 0 && guiMoves >= s.cfg.resignAfter) {
        move = "resign";
    } else {
        std::size_t index = s.nextMove;
        move = chooseMove(s);
        info = infoBefore(s.cfg, index);
        if (move.empty()) {
            move = "resign";
        } else if (move[0] != '=' && index < s.cfg.ponderMoves.size() && !s.cfg.ponderMoves[index].empty()) {
            move += " ponder " + s.cfg.ponderMoves[index];
        }
    }
    return info + (move[0] == '=' ? move.substr(1) : "bestmove " + move + s.cfg.eol);
}

// --- what comes before each answer (multipv_lines, long_line_bytes,
// binary_bytes) ----------------------------------------------------------------

// N lines "info depth 20 seldepth 24 multipv K score cp S nodes 1000 pv 7g7f
// 3c3d ...", each exactly multipv_line_bytes long with its line end (the
// nodes' zeros make up the last few bytes) unless that is too short for one
// pv move.
std::string multipvLines(const Config& c) {
    static constexpr std::string_view PV[] = {"7g7f", "3c3d", "2g2f", "8c8d", "2f2e", "8d8e", "6i7h", "4a3b"};
    constexpr std::size_t MOVE_BYTES = 5;  // " 7g7f"
    std::size_t want = static_cast<std::size_t>(c.multipvLineBytes);
    std::string out;
    for (int k = 1; k <= c.multipvLines; ++k) {
        std::string head =
            "info depth 20 seldepth 24 multipv " + std::to_string(k) + " score cp " + std::to_string(50 - k) + " nodes 1";
        std::size_t fixed = head.size() + 3 + c.eol.size();  // " pv"
        std::size_t moves = want >= fixed + MOVE_BYTES ? (want - fixed) / MOVE_BYTES : 1;
        std::size_t zeros = want > fixed + moves * MOVE_BYTES ? want - fixed - moves * MOVE_BYTES : 0;
        out += head;
        out.append(zeros, '0');
        out += " pv";
        for (std::size_t i = 0; i < moves; ++i) {
            out += ' ';
            out += PV[i % std::size(PV)];
        }
        out += c.eol;
    }
    return out;
}

// The first n bytes of "info string xxxx...".
std::string longLine(int n) {
    std::string out = "info string ";
    out.resize(static_cast<std::size_t>(n), 'x');
    return out;
}

// Bytes 0, 1, ..., 255, 0, 1, ...: NUL, CR, LF, Ctrl-Z and 0xFF among them.
std::string binaryNoise(int n) {
    std::string out(static_cast<std::size_t>(n), '\0');
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(i % 256);
    return out;
}

// The answer with what comes before it, each piece in one write, all under
// the output lock: a long line or noise without a line end is ended by the
// line end written with the answer.
void printAnswer(const Session& s, UsiSearch& search, const std::string& answer) {
    const Config& c = s.cfg;
    std::lock_guard<std::mutex> lock(search.output);
    if (c.multipvLines > 0) writeStdout(s, multipvLines(c));
    if (c.longLineBytes > 0) writeStdout(s, longLine(c.longLineBytes));
    if (c.binaryBytes > 0) writeStdout(s, binaryNoise(c.binaryBytes));
    bool unended = c.longLineBytes > 0 || c.binaryBytes > 0;
    writeStdout(s, unended ? c.eol + answer : answer);
}

// --- the search -------------------------------------------------------------

// A search runs on its own thread, telling its time in an "info" line every
// 50 ms, so that "isready" is answered meanwhile and "stop" ends it at once,
// as an engine does. A timed search ends after think_ms; a ponder search
// only at "stop", or think_ms after "ponderhit". Every other command waits
// for its end (for good during a ponder search: an engine that reads nothing
// more is never told to stop).
void endSearch(UsiSearch& search, bool stop) {
    if (!search.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(search.mutex);
        search.stop = search.stop || stop;
    }
    search.wake.notify_all();
    search.thread.join();
}

void runSearch(const Session& s, UsiSearch& search, std::string answer) {
    constexpr int STEP_MS = 50;
    std::unique_lock<std::mutex> lock(search.mutex);
    bool pondering = search.pondering;
    int elapsed = 0;   // since "go", for the info lines
    int thinking = 0;  // since "go", or since "ponderhit"
    for (;;) {
        if (search.frozen) return;
        if (search.stop) break;
        if (pondering && !search.pondering) {
            pondering = false;
            thinking = 0;
        }
        if (!pondering && thinking >= search.thinkMs) break;
        int step = pondering ? STEP_MS : std::min(STEP_MS, search.thinkMs - thinking);
        auto woken = [&] { return search.stop || search.frozen || search.pondering != pondering; };
        if (search.wake.wait_for(lock, std::chrono::milliseconds(step), woken)) continue;
        elapsed += step;
        thinking += step;
        say(s, search, "info time " + std::to_string(elapsed) + s.cfg.eol);
    }
    // silent_ponder_stop: a ponder search told to stop just ends.
    if (!(pondering && s.cfg.silentPonderStop)) printAnswer(s, search, answer);
    search.searching = false;
}

// slow_searches: only the first N searches of a game take think_ms.
int thinkTime(Session& s) {
    ++s.searches;
    bool slow = s.cfg.slowSearches < 0 || s.searches <= s.cfg.slowSearches;
    return slow ? s.cfg.thinkMs : 0;
}

void startSearch(Session& s, UsiSearch& search, std::string answer, bool ponder, int thinkMs) {
    search.thinkMs = thinkMs;
    search.stop = false;
    search.frozen = false;
    search.pondering = ponder;
    search.searching = true;
    search.thread = std::thread(runSearch, std::cref(s), std::ref(search), std::move(answer));
}

// "ponderhit" during a ponder search: from now on a timed one, its answer a
// move of the game. False when there is no ponder search to turn.
bool ponderhit(Session& s, UsiSearch& search) {
    {
        std::lock_guard<std::mutex> lock(search.mutex);
        if (!search.searching || !search.pondering) return false;
        search.pondering = false;
    }
    search.wake.notify_all();
    ++s.answers;
    return true;
}

// hang_on_isready_in_search: true when a search was in progress, which then
// prints nothing more.
bool freezeSearch(UsiSearch& search) {
    std::lock_guard<std::mutex> lock(search.mutex);
    if (!search.searching) return false;
    search.frozen = true;
    search.wake.notify_all();
    return true;
}

void answerGo(Session& s, std::string_view rest) {
    int guiMoves = s.positionPlies - s.answers;
    if (s.cfg.exitAfterGuiMoves >= 0 && guiMoves >= s.cfg.exitAfterGuiMoves) {
        quitWithLastWords(s);
        return;
    }
    if (s.cfg.hangAfterGuiMoves >= 0 && guiMoves >= s.cfg.hangAfterGuiMoves) {
        s.hung = true;
        return;
    }
    UsiSearch& search = *s.usiSearch;
    std::string answer = answerText(s, guiMoves);
    // A ponder search's answer is a move of the game only after "ponderhit";
    // after "stop" the GUI drops it.
    bool ponder = hasWord(rest, "ponder");
    int thinkMs = thinkTime(s);
    if (ponder) {
        startSearch(s, search, std::move(answer), true, thinkMs);
        return;
    }
    ++s.answers;
    if (thinkMs <= 0) {
        printAnswer(s, search, answer);
        return;
    }
    startSearch(s, search, std::move(answer), false, thinkMs);
}

// --- readiness ----------------------------------------------------------------

// ready_load_ms: the first "isready" takes this long, an empty line every
// keepalive_ms meanwhile, as an engine loading its evaluation does. Nothing
// is read meanwhile.
void loadOnce(Session& s, UsiSearch& search) {
    if (s.readyLoaded) return;
    s.readyLoaded = true;
    const int total = s.cfg.readyLoadMs;
    const int every = s.cfg.keepaliveMs;
    for (int elapsed = 0; elapsed < total;) {
        int step = every > 0 ? std::min(every, total - elapsed) : total - elapsed;
        std::this_thread::sleep_for(std::chrono::milliseconds(step));
        elapsed += step;
        if (every > 0 && elapsed < total) say(s, search, s.cfg.eol);
    }
}

void answerIsready(Session& s, UsiSearch& search) {
    dieWhileLoading(s);
    if (s.cfg.hangOnIsreadyInSearch && freezeSearch(search)) hangForever();
    if (s.cfg.isreadyAfterSearch) endSearch(search, false);
    loadOnce(s, search);
    say(s, search, "readyok" + s.cfg.eol);
}

}  // namespace

void usiHandleLine(Session& s, std::string_view line) {
    std::string_view rest;
    std::string_view word = firstWord(line, rest);
    if (word.empty() || s.hung) return;
    if (!s.usiSearch) s.usiSearch = std::make_shared<UsiSearch>();
    UsiSearch& search = *s.usiSearch;
    if (word == "isready") {
        answerIsready(s, search);
        return;
    }
    if (word == "ponderhit" && ponderhit(s, search)) return;
    // "gameover" ends a search too, as in the leading engine family.
    endSearch(search, word == "stop" || word == "quit" || word == "gameover");
    if (word == "usi") {
        answerUsi(s);
    } else if (word == "usinewgame") {
        s.nextMove = 0;
        s.positionPlies = 0;
        s.answers = 0;
        s.searches = 0;
    } else if (word == "position") {
        s.positionPlies = countPlies(rest);
    } else if (word == "go") {
        answerGo(s, rest);
    } else if (word == "quit") {
        s.quit = true;
    } else if (word == "setoption") {
        takeSetoption(s, rest);
    } else if (word == "stop" || word == "gameover" || word == "ponderhit") {
        // Nothing more to do: the search has ended.
    } else {
        say(s, search, "info string unknown command: " + std::string(line) + s.cfg.eol);
    }
}

void usiFinish(Session& s) {
    if (s.usiSearch) endSearch(*s.usiSearch, true);
}

}  // namespace engine
