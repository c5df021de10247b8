// Play mode on Linux: the stand-in engine thinks with fairy-stockfish and
// keeps its own board to turn USI moves into CSA moves and back.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "common/portable.h"
#include "common/text.h"
#include "engine/csa_move.h"
#include "engine/play.h"
#include "shogi/board.h"
#include "shogi/notation.h"
#include "shogi/usi.h"

namespace engine {

namespace shogi = marvek::shogi;
using Clock = std::chrono::steady_clock;

struct PlayGame {
    shogi::Engine usi;
    shogi::Board board = shogi::startPosition();
    std::vector<std::string> moves;  // USI, from the start position
    std::atomic<int> limitMs{0};     // from "limit time"; 0: none received
    std::thread worker;
    std::atomic<bool> thinking{false};
    std::atomic<bool> stopping{false};  // end of input: cut the search short
    std::mutex toUsi;                   // startSearch and stopSearch both write
    bool searching = false;             // guarded by toUsi
    Clock::duration used{};             // the engine's thinking time this game
};

namespace {

// Answers that come at once (perft, isready) still get generous time on a
// loaded machine.
constexpr int QUICK_MS = 10000;
// What fairy-stockfish may overrun its movetime by before it is told to stop.
constexpr int SLACK_MS = 2000;
constexpr int DEFAULT_MOVE_MS = 1000;

void toStderr(std::string_view bytes) { portable::writeFd(2, bytes.data(), bytes.size()); }

void toStdout(const Session& s, std::string_view bytes) {
    if (!s.cfg.silent) portable::writeFd(1, bytes.data(), bytes.size());
}

void warnIllegal() { toStderr("\nWARNING: illegal move\n\n"); }

void report(const shogi::UsiStatus& status) { toStderr("\nERROR: fairy-stockfish: " + status.detail + "\n\n"); }

// "limit time A B": A minutes for the game plus B seconds per move. B gives
// the time per move; with B = 0 the game time is spread over 40 moves.
bool parseLimit(std::string_view line, int& ms) {
    constexpr std::string_view PREFIX = "limit time ";
    if (line.substr(0, PREFIX.size()) != PREFIX) return false;
    std::string_view rest = line.substr(PREFIX.size());
    std::size_t sp = rest.find(' ');
    if (sp == std::string_view::npos) return false;
    int minutes = 0;
    int seconds = 0;
    if (!text::parseInt(text::trim(rest.substr(0, sp)), minutes) ||
        !text::parseInt(text::trim(rest.substr(sp + 1)), seconds) || minutes < 0 || seconds < 0 || minutes > 600 ||
        seconds > 3600)
        return false;
    ms = seconds > 0 ? seconds * 1000 : minutes * 60 * 1000 / 40;
    return true;
}

int movetimeMs(const Session& s) {
    int ms = s.play->limitMs.load();
    if (ms <= 0) ms = DEFAULT_MOVE_MS;
    if (s.cfg.thinkMs > 0 && s.cfg.thinkMs < ms) ms = s.cfg.thinkMs;
    return ms;
}

void joinWorker(PlayGame& g) {
    if (g.worker.joinable()) g.worker.join();
}

// The record first, then stdout, as in scripted mode: whoever reads the
// engine's answer finds the record already matching it.
void resign(Session& s) {
    recordEnd(s.record, "TORYO", 0, 0);
    toStdout(s, "resign" + s.cfg.eol);
}

std::string timeUsed(Clock::duration used) {
    long long seconds = std::chrono::duration_cast<std::chrono::seconds>(used).count();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%03lld:%02lld", seconds / 60, seconds % 60);
    return buf;
}

// The worker: one search and its outcome. It alone touches the game while
// `thinking` is set.
void think(Session& s) {
    PlayGame& g = *s.play;
    Clock::time_point t0 = Clock::now();
    int ms = movetimeMs(s);
    shogi::BestMove best;
    {
        std::lock_guard<std::mutex> lock(g.toUsi);
        // Input already ended: answer at once, as the real engine does.
        if (g.stopping) ms = 1;
        best.status = shogi::startSearch(g.usi, g.moves, ms);
        g.searching = best.status.ok();
    }
    if (best.status.ok()) best = shogi::awaitBestMove(g.usi, ms, SLACK_MS);
    {
        std::lock_guard<std::mutex> lock(g.toUsi);
        g.searching = false;
    }
    g.used += Clock::now() - t0;

    if (!best.status.ok()) {
        report(best.status);
        resign(s);
    } else if (best.move == "resign") {
        resign(s);
    } else if (best.move == "win") {
        // A declaration win (entering king): the record shows it, like the
        // real engine's record would; there is no stdout form for it.
        recordEnd(s.record, "KACHI", 0, 0);
    } else {
        shogi::MoveParse parsed = shogi::parseUsiMove(g.board, best.move);
        if (!parsed.ok()) {
            toStderr("\nERROR: fairy-stockfish played " + best.move + ": " + parsed.reason + "\n\n");
            resign(s);
        } else {
            std::string csa = shogi::csaMove(parsed.move, false).text;
            shogi::applyMove(g.board, parsed.move);
            g.moves.push_back(best.move);
            recordMove(s.record, csa);
            // One write, so a pong written meanwhile cannot land inside it.
            toStdout(s, "move" + csa + s.cfg.eol + "info tt " + timeUsed(g.used) + s.cfg.eol);
        }
    }
    g.thinking = false;
}

void startThinking(Session& s) {
    PlayGame& g = *s.play;
    joinWorker(g);
    g.thinking = true;
    g.worker = std::thread(think, std::ref(s));
}

void newGame(Session& s) {
    PlayGame& g = *s.play;
    recordOpen(s.record, s.recordPath, ENGINE_NAME, s.cfg.startTime);
    s.guiMoves = 0;
    g.board = shogi::startPosition();
    g.moves.clear();
    g.used = {};
    shogi::UsiStatus status = shogi::newGame(g.usi, QUICK_MS);
    if (!status.ok()) report(status);
}

// A move from the GUI for the side to move: checked against fairy-stockfish's
// legal moves, played, and answered at once with the engine's move, or, when
// it leaves the engine without a legal move, ended in the record only.
void guiMove(Session& s, std::string_view csa) {
    PlayGame& g = *s.play;
    shogi::MoveParse parsed = shogi::parseCsaMove(g.board, csa);
    if (!parsed.ok()) {
        warnIllegal();
        return;
    }
    std::string usi = shogi::usiMove(parsed.move).text;
    shogi::LegalMoves legal = shogi::legalMoves(g.usi, g.moves, QUICK_MS);
    if (!legal.status.ok()) {
        report(legal.status);
        return;
    }
    bool found = false;
    for (const std::string& m : legal.moves) found = found || m == usi;
    if (!found) {
        warnIllegal();
        return;
    }
    shogi::applyMove(g.board, parsed.move);
    g.moves.push_back(usi);
    recordMove(s.record, csa);
    ++s.guiMoves;

    bool mated = false;
    shogi::UsiStatus status = shogi::noLegalMoves(g.usi, g.moves, QUICK_MS, mated);
    if (!status.ok()) report(status);
    if (mated) {
        // The GUI mated the engine: only the record tells.
        recordEnd(s.record, "TSUMI", 0, 0);
        return;
    }
    startThinking(s);
}

}  // namespace

bool playStart(Session& s) {
    auto g = std::make_shared<PlayGame>();
    shogi::UsiStatus status = shogi::startEngine(g->usi, shogi::FAIRY_STOCKFISH_PATH, QUICK_MS);
    if (!status.ok()) {
        toStderr("\nERROR: play mode cannot start fairy-stockfish: " + status.detail +
                 " (Debian: apt-get install fairy-stockfish)\n\n");
        return false;
    }
    if (s.cfg.skill != 20) {
        status = shogi::setOption(g->usi, "Skill Level", std::to_string(s.cfg.skill), QUICK_MS);
        if (!status.ok()) report(status);
    }
    s.play = std::move(g);
    return true;
}

bool playHandleLine(Session& s, std::string_view line) {
    PlayGame& g = *s.play;
    int ms = 0;
    if (parseLimit(line, ms)) {
        g.limitMs = ms;
        return true;
    }
    if (line == "new") {
        if (g.thinking) {
            toStderr("I'm busy in thinking now\n");
            return true;
        }
        joinWorker(g);
        newGame(s);
        return true;
    }
    if (line != "move" && !isCsaMove(line)) return false;
    // A move command waits for the search in progress to end.
    joinWorker(g);
    if (s.record.ended) {
        warnIllegal();
    } else if (line == "move") {
        startThinking(s);
    } else {
        guiMove(s, line);
    }
    return true;
}

void playFinish(Session& s) {
    PlayGame& g = *s.play;
    g.stopping = true;
    {
        std::lock_guard<std::mutex> lock(g.toUsi);
        if (g.searching) shogi::stopSearch(g.usi);
    }
    joinWorker(g);
    shogi::quitEngine(g.usi, 1000);
}

}  // namespace engine
