/*
 * Drives a USI engine as a child process whose stdin and stdout are pipes. startEngine spawns it
 * and runs the handshake: usi until usiok, then the variant option, then isready until readyok.
 * After that, setOption, newGame, bestMove and legalMoves send commands and read answers on the
 * same Engine. Every write goes through sendLine, which turns a closed engine input into an
 * EngineDied status rather than a SIGPIPE. Every read goes through readLine, which keeps
 * unfinished output in Engine::buffered between calls and stops at an absolute deadline.
 * quitEngine closes both pipes, reaps the child, and resets the Engine so startEngine accepts it
 * again.
 */
#include "shogi/usi.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace marvek::shogi {

namespace {

using Clock = std::chrono::steady_clock;

// How long to wait for "bestmove" after sending "stop" to an engine that
// overran its time.
constexpr int STOP_GRACE_MS = 1000;

// Deadlines are steady-clock points, so a change of the wall clock neither cuts nor stretches a
// wait.
Clock::time_point deadlineIn(int ms) { return Clock::now() + std::chrono::milliseconds(ms); }

UsiStatus fail(UsiError error, std::string detail) { return {error, std::move(detail)}; }

// Writes one command line. SIGPIPE is blocked around the write so that an
// engine that died turns into EPIPE here instead of killing the caller; a
// SIGPIPE raised by this write is consumed before unblocking.
UsiStatus sendLine(Engine& engine, std::string_view line) {
    if (engine.toEngine < 0) return fail(UsiError::NotStarted, "engine not running");
    std::string data(line);
    data += '\n';

    sigset_t pipeOnly;
    sigset_t previous;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    // Blocking first and then reading the pending set tells a SIGPIPE raised by this write apart
    // from one pending before. Only a new one is consumed below, so a signal already pending is
    // still delivered when the old mask returns.
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    sigset_t pending;
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;

    std::size_t done = 0;
    int writeError = 0;
    // A pipe write may take only part of the data, so this loops until the whole line and its '\n'
    // are written, retrying after EINTR.
    while (done < data.size()) {
        const ssize_t n = write(engine.toEngine, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            writeError = errno;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // A zero timeout makes sigtimedwait take the pending SIGPIPE without blocking; it must happen
    // while SIGPIPE is still blocked, or restoring the mask would deliver it.
    if (writeError == EPIPE && !alreadyPending) {
        const timespec noWait{};
        sigtimedwait(&pipeOnly, nullptr, &noWait);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    if (writeError == EPIPE) return fail(UsiError::EngineDied, "engine closed its input");
    if (writeError != 0) {
        return fail(UsiError::EngineDied,
                    std::string("write failed: ") + std::strerror(writeError));
    }
    return {};
}

// Reads one line (without the line end) before the deadline.
UsiStatus readLine(Engine& engine, Clock::time_point deadline, std::string& line) {
    if (engine.fromEngine < 0) return fail(UsiError::NotStarted, "engine not running");
    for (;;) {
        // Buffered lines are served before any new read, so one read that brought several lines
        // serves several calls: with "readyok\r\nbestmove 7g7f\n" buffered, this returns "readyok"
        // and leaves "bestmove 7g7f\n".
        const std::size_t end = engine.buffered.find('\n');
        if (end != std::string::npos) {
            line.assign(engine.buffered, 0, end);
            engine.buffered.erase(0, end + 1);
            // Dropping one trailing CR lets CRLF output compare equal to expected texts such as
            // "usiok".
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return {};
        }
        // The time left is recomputed each pass, so signals and output that never completes a line
        // still end at the deadline; the cast truncates, so under 1 ms left counts as none.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return fail(UsiError::Timeout, "engine did not answer in time");
        pollfd pfd{engine.fromEngine, POLLIN, 0};
        const int ready = poll(&pfd, 1, static_cast<int>(left));
        if (ready < 0 && errno != EINTR) {
            return fail(UsiError::EngineDied, std::string("poll failed: ") + std::strerror(errno));
        }
        if (ready <= 0) continue;  // EINTR or timeout: the deadline check decides
        char chunk[4096];
        const ssize_t n = read(engine.fromEngine, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return fail(UsiError::EngineDied, std::string("read failed: ") + std::strerror(errno));
        }
        if (n == 0) return fail(UsiError::EngineDied, "engine exited");
        engine.buffered.append(chunk, static_cast<std::size_t>(n));
    }
}

// Reads lines until one equal to `expected`.
UsiStatus waitForLine(Engine& engine, std::string_view expected, Clock::time_point deadline) {
    std::string line;
    for (;;) {
        UsiStatus status = readLine(engine, deadline, line);
        if (!status.ok()) {
            status.detail += " (waiting for " + std::string(expected) + ")";
            return status;
        }
        if (line == expected) return {};
    }
}

// isready is answered with readyok only after the engine has handled the commands before it, so
// this confirms a preceding setoption or usinewgame was handled.
UsiStatus syncReady(Engine& engine, int timeoutMs) {
    UsiStatus status = sendLine(engine, "isready");
    if (!status.ok()) return status;
    return waitForLine(engine, "readyok", deadlineIn(timeoutMs));
}

// Move texts go into a command line: refuse anything that could break it
// (spaces, line ends) or that is no USI move.
bool plausibleUsiMove(std::string_view move) {
    // Length 4 or 5 drawn from the digits 1 to 9, files a to i, '*', '+' and the piece letters
    // covers "7g7f", "8h2b+" and "B*5e"; no space or line end can pass.
    if (move.size() < 4 || move.size() > 5) return false;
    for (char c : move) {
        const bool ok = (c >= '1' && c <= '9') || (c >= 'a' && c <= 'i') ||
                        std::string_view("*+PLNSGBR").find(c) != std::string_view::npos;
        if (!ok) return false;
    }
    return true;
}

UsiStatus sendPosition(Engine& engine, const std::vector<std::string>& moves) {
    std::string command = "position startpos";
    if (!moves.empty()) command += " moves";
    for (const std::string& move : moves) {
        // The whole command is built before sending, so a bad move stops it before the engine sees
        // any part of the position.
        if (!plausibleUsiMove(move)) return fail(UsiError::Protocol, "not a USI move: " + move);
        command += ' ';
        command += move;
    }
    return sendLine(engine, command);
}

void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

}  // namespace

UsiStatus startEngine(Engine& engine, const char* path, int timeoutMs) {
    // A running engine is refused, since overwriting pid and the pipes would lose the old child.
    if (engine.pid > 0) return fail(UsiError::SpawnFailed, "engine already running");
    if (access(path, X_OK) != 0) {
        return fail(UsiError::NotFound, std::string("no engine at ") + path);
    }
    int toChild[2];
    int fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0) {
        return fail(UsiError::SpawnFailed, std::string("pipe: ") + std::strerror(errno));
    }
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        const int saved = errno;
        close(toChild[0]);
        close(toChild[1]);
        return fail(UsiError::SpawnFailed, std::string("pipe: ") + std::strerror(saved));
    }

    // dup2 onto 0 and 1 clears close-on-exec there; every other descriptor of
    // ours stays out of the engine.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    char* argv[] = {const_cast<char*>(path), nullptr};
    pid_t pid = -1;
    const int spawnError = posix_spawn(&pid, path, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends: if it kept fromChild[1], reads would never see end of
    // file when the engine exits, since a write end would still be open.
    close(toChild[0]);
    close(fromChild[1]);
    if (spawnError != 0) {
        close(toChild[1]);
        close(fromChild[0]);
        return fail(spawnError == ENOENT ? UsiError::NotFound : UsiError::SpawnFailed,
                    std::string("cannot start ") + path + ": " + std::strerror(spawnError));
    }
    engine.pid = pid;
    engine.toEngine = toChild[1];
    engine.fromEngine = fromChild[0];
    engine.buffered.clear();
    engine.name.clear();

    // This deadline covers only the wait for usiok; syncReady sets its own, so a start can take up
    // to about twice timeoutMs.
    const auto deadline = deadlineIn(timeoutMs);
    UsiStatus status = sendLine(engine, "usi");
    std::string line;
    while (status.ok()) {
        status = readLine(engine, deadline, line);
        if (!status.ok()) {
            status.detail += " (waiting for usiok)";
            break;
        }
        // "id name " is 8 characters, so "id name X 1.0" stores "X 1.0"; other lines before usiok,
        // such as option lists, are skipped.
        if (line.rfind("id name ", 0) == 0) engine.name = line.substr(8);
        if (line == "usiok") break;
    }
    if (status.ok()) status = sendLine(engine, "setoption name UCI_Variant value shogi");
    if (status.ok()) status = syncReady(engine, timeoutMs);
    // A failed start quits with a 100 ms wait so no half-started child is left and the Engine is
    // reset.
    if (!status.ok()) quitEngine(engine, 100);
    return status;
}

UsiStatus setOption(Engine& engine, std::string_view name, std::string_view value, int timeoutMs) {
    if (name.find('\n') != std::string_view::npos || value.find('\n') != std::string_view::npos) {
        return fail(UsiError::Protocol, "line break in option");
    }
    UsiStatus status =
        sendLine(engine, "setoption name " + std::string(name) + " value " + std::string(value));
    if (!status.ok()) return status;
    return syncReady(engine, timeoutMs);
}

UsiStatus newGame(Engine& engine, int timeoutMs) {
    UsiStatus status = sendLine(engine, "usinewgame");
    if (!status.ok()) return status;
    return syncReady(engine, timeoutMs);
}

UsiStatus startSearch(Engine& engine, const std::vector<std::string>& moves, int movetimeMs) {
    UsiStatus status = sendPosition(engine, moves);
    if (status.ok()) status = sendLine(engine, "go movetime " + std::to_string(movetimeMs));
    return status;
}

UsiStatus stopSearch(Engine& engine) { return sendLine(engine, "stop"); }

BestMove awaitBestMove(Engine& engine, int movetimeMs, int slackMs) {
    BestMove result;
    // With movetimeMs 1000 and slackMs 500, bestmove is awaited for 1.5 s; on timeout stop is sent
    // and STOP_GRACE_MS more is allowed, 2.5 s in all, before a second Timeout ends the wait.
    auto deadline = deadlineIn(movetimeMs + slackMs);
    bool stopSent = false;
    std::string line;
    for (;;) {
        UsiStatus status = readLine(engine, deadline, line);
        if (status.error == UsiError::Timeout && !stopSent) {
            // An engine that overruns may still answer when told to stop.
            stopSent = true;
            deadline = deadlineIn(STOP_GRACE_MS);
            status = stopSearch(engine);
            if (status.ok()) continue;
        }
        if (!status.ok()) {
            status.detail += " (waiting for bestmove)";
            result.status = status;
            break;
        }
        if (line.rfind("info ", 0) == 0) {
            // The last info line with a pv is kept, skipping multipv 2 and up: "info depth 5
            // multipv 2 ... pv 7g7f" is skipped, while lines with "multipv 1" or no multipv are
            // kept.
            const bool laterLine =
                line.find(" multipv ") != std::string::npos && line.find(" multipv 1 ") == std::string::npos;
            if (line.find(" pv ") != std::string::npos && !laterLine) result.info = line;
            continue;
        }
        if (line.rfind("bestmove ", 0) != 0) continue;
        // 9 is the length of "bestmove "; the move ends at the next space, so "bestmove 7g7f
        // ponder 3c3d" gives "7g7f" and "bestmove resign" gives "resign".
        const std::size_t start = 9;
        const std::size_t end = line.find(' ', start);
        result.move = line.substr(start, end == std::string::npos ? end : end - start);
        if (result.move.empty()) result.status = fail(UsiError::Protocol, "empty bestmove");
        break;
    }
    return result;
}

BestMove bestMove(Engine& engine, const std::vector<std::string>& moves, int movetimeMs,
                  int slackMs) {
    BestMove result;
    result.status = startSearch(engine, moves, movetimeMs);
    if (!result.status.ok()) return result;
    return awaitBestMove(engine, movetimeMs, slackMs);
}

LegalMoves legalMoves(Engine& engine, const std::vector<std::string>& moves, int timeoutMs) {
    LegalMoves result;
    result.status = sendPosition(engine, moves);
    // perft at depth 1 lists each legal move once, which is how the legal moves are collected.
    if (result.status.ok()) result.status = sendLine(engine, "go perft 1");
    const auto deadline = deadlineIn(timeoutMs);
    std::string line;
    while (result.status.ok()) {
        UsiStatus status = readLine(engine, deadline, line);
        if (!status.ok()) {
            status.detail += " (waiting for perft)";
            result.status = status;
            break;
        }
        // perft prints "<move>: <count>" per move, then "Nodes searched: <total>".
        constexpr std::string_view TOTAL = "Nodes searched: ";
        if (line.rfind(TOTAL, 0) == 0) {
            // At depth 1 each move counts one node, so the total must equal the number collected:
            // 30 listed moves need exactly the text "Nodes searched: 30".
            if (line.substr(TOTAL.size()) != std::to_string(result.moves.size())) {
                result.status =
                    fail(UsiError::Protocol, "perft total does not match its list: " + line);
            }
            break;
        }
        const std::size_t colon = line.find(": ");
        // Lines without ": " or whose head has no USI move shape are skipped.
        if (colon != std::string::npos && plausibleUsiMove(line.substr(0, colon))) {
            result.moves.push_back(line.substr(0, colon));
        }
    }
    // On any failure the list is emptied, so a partial list never looks like a position with few
    // moves.
    if (!result.status.ok()) result.moves.clear();
    return result;
}

UsiStatus noLegalMoves(Engine& engine, const std::vector<std::string>& moves, int timeoutMs,
                       bool& noMoves) {
    const LegalMoves legal = legalMoves(engine, moves, timeoutMs);
    // noMoves is true only when the list was read without error and is empty; a failed read leaves
    // it false.
    noMoves = legal.status.ok() && legal.moves.empty();
    return legal.status;
}

void quitEngine(Engine& engine, int timeoutMs) {
    if (engine.toEngine >= 0) sendLine(engine, "quit");
    closeFd(engine.toEngine);  // EOF on its input also tells it to go
    if (engine.pid > 0) {
        const auto deadline = deadlineIn(timeoutMs);
        bool reaped = false;
        while (!reaped) {
            // Polls every 5 ms until the child exits or the deadline passes; a waitpid error other
            // than EINTR also ends the wait.
            const pid_t done = waitpid(engine.pid, nullptr, WNOHANG);
            if (done == engine.pid || (done < 0 && errno != EINTR)) {
                reaped = true;
            } else if (Clock::now() >= deadline) {
                // SIGKILL cannot be ignored, and the blocking waitpid, retried after EINTR, reaps
                // the child so it does not stay a zombie.
                kill(engine.pid, SIGKILL);
                while (waitpid(engine.pid, nullptr, 0) < 0 && errno == EINTR) {
                }
                reaped = true;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }
    closeFd(engine.fromEngine);
    engine.pid = -1;
    engine.buffered.clear();
}

}  // namespace marvek::shogi
