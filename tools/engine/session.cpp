#include "engine/session.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "common/portable.h"
#include "engine/csa_move.h"
#include "engine/play.h"
#include "engine/usi_mode.h"

namespace engine {

namespace {

void pauseMs(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void toStderr(std::string_view bytes) { portable::writeFd(2, bytes.data(), bytes.size()); }

// splitAt > 0 writes the bytes as two writes with a pause between, so the
// reader sees them in two reads; otherwise in one write.
void toStdout(const Session& s, std::string_view bytes, int splitAt) {
    if (s.cfg.silent || bytes.empty()) return;
    if (splitAt > 0 && static_cast<std::size_t>(splitAt) < bytes.size()) {
        std::size_t k = static_cast<std::size_t>(splitAt);
        portable::writeFd(1, bytes.data(), k);
        pauseMs(s.cfg.splitPauseMs);
        portable::writeFd(1, bytes.data() + k, bytes.size() - k);
        return;
    }
    portable::writeFd(1, bytes.data(), bytes.size());
}

// Exactly n bytes of whole lines that never contain "move" or "pong"; the
// last line absorbs the remainder. n is raised to one character plus eol.
std::string filler(int n, std::string_view eol) {
    std::size_t total = n > 0 ? static_cast<std::size_t>(n) : 0;
    if (total < eol.size() + 1) total = eol.size() + 1;
    std::string out;
    out.reserve(total);
    for (int i = 0;; ++i) {
        char body[32];
        std::snprintf(body, sizeof body, "info filler %06d", i % 1000000);
        std::size_t lineLen = std::string_view(body).size() + eol.size();
        std::size_t left = total - out.size();
        if (left < 2 * lineLen) {
            // Last line: pad (or cut) the body so the total comes out exact.
            std::string last(body);
            last.resize(left - eol.size(), '.');
            out += last;
            out += eol;
            return out;
        }
        out += body;
        out += eol;
    }
}

std::string stderrFiller(int n) {
    std::string out;
    std::size_t total = n > 0 ? static_cast<std::size_t>(n) : 0;
    while (out.size() < total) out += "stderr filler line\n";
    out.resize(total);
    return out;
}

// --- faults for the bridge's fault and soak tests ---------------------------

// The first ping's flood: filler lines with a pong line after every
// flood_pong_every bytes, or one long "move" line without a line feed until
// its end, its pongs bare words inside it.
std::string flood(const Session& s) {
    const Config& c = s.cfg;
    std::size_t every = c.floodPongEvery > 0 ? static_cast<std::size_t>(c.floodPongEvery) : 0;
    std::string out;
    if (c.floodLongLine) {
        std::size_t total = c.floodBytes > 4 ? static_cast<std::size_t>(c.floodBytes) : 4;
        out = "move";
        for (std::size_t since = 0; out.size() < total;) {
            out += '7';
            if (every > 0 && ++since >= every && out.size() < total) {
                out += "pong";
                since = 0;
            }
        }
        return out + c.eol;
    }
    std::string lines = filler(c.floodBytes, c.eol);
    if (every == 0) return lines;
    out.reserve(lines.size() + lines.size() / every * (c.pongText.size() + c.eol.size() + 1));
    std::size_t since = 0;
    for (std::size_t start = 0; start < lines.size();) {
        std::size_t end = lines.find('\n', start);
        end = end == std::string::npos ? lines.size() : end + 1;
        out.append(lines, start, end - start);
        since += end - start;
        start = end;
        if (since >= every) {
            out += c.pongText + c.eol;
            since = 0;
        }
    }
    return out;
}

// The GUI's "/EXIT", written as the GUI writes it (temporary file, rename),
// so a long run ends at a chosen cycle without the bridge knowing why.
void writeExitCommand() {
    std::FILE* f = std::fopen("command.g2b.standin", "wb");
    if (f == nullptr) return;
    std::fputs("/EXIT\r\n", f);
    std::fclose(f);
    std::rename("command.g2b.standin", "command.g2b");
}

void answerPing(Session& s) {
    ++s.pings;
    pauseMs(s.cfg.pongDelayMs);
    if (!s.cfg.stderrText.empty()) toStderr(s.cfg.stderrText + "\n");
    if (s.pings == 1 && s.cfg.stderrFloodBytes > 0) toStderr(stderrFiller(s.cfg.stderrFloodBytes));

    std::string answer = std::move(s.held);
    s.held.clear();
    if (s.pings == 1 && s.cfg.floodBytes > 0) answer += flood(s);
    answer += s.cfg.pongText;
    answer += s.cfg.eol;
    toStdout(s, answer, s.cfg.splitPongAt);

    // Again with every later pong: a GUI line written meanwhile may have
    // replaced it before the bridge read it.
    if (s.cfg.exitCommandAfterPings >= 0 && s.pings >= s.cfg.exitCommandAfterPings) writeExitCommand();
    if (s.cfg.exitAfterPings >= 0 && s.pings >= s.cfg.exitAfterPings) quitWithLastWords(s);
    if (s.cfg.hangAfterPings >= 0 && s.pings >= s.cfg.hangAfterPings) hangForever();
}

void emitMove(Session& s, std::string_view move) {
    std::string out = "move" + std::string(move) + s.cfg.eol + "info tt 000:01" + s.cfg.eol;
    switch (s.cfg.moveDelivery) {
        case Delivery::Now: toStdout(s, out, 0); break;
        case Delivery::WithPong: s.held += out; break;
        case Delivery::Split: toStdout(s, out, s.cfg.moveSplitAt); break;
    }
}

// The record is written before stdout so that whoever sees the engine's
// answer finds the record already matching it.
void resign(Session& s) {
    recordEnd(s.record, s.cfg.marker, s.cfg.markerPieces, s.cfg.splitPauseMs);
    toStdout(s, "resign" + s.cfg.eol, 0);
}

void engineTurn(Session& s) {
    if (s.cfg.resignAfter >= 0 && s.guiMoves >= s.cfg.resignAfter) {
        resign(s);
        return;
    }
    std::string move = chooseMove(s);
    if (move.empty()) {
        resign(s);
        return;
    }
    recordMove(s.record, move);
    emitMove(s, move);
}

void guiMove(Session& s, std::string_view move) {
    if (s.cfg.exitAfterGuiMoves >= 0 && s.guiMoves + 1 >= s.cfg.exitAfterGuiMoves) {
        quitWithLastWords(s);
        return;
    }
    if (s.cfg.hangAfterGuiMoves >= 0 && s.guiMoves + 1 >= s.cfg.hangAfterGuiMoves) hangForever();
    recordMove(s.record, move);
    ++s.guiMoves;
    if (s.cfg.recordEndAfter >= 0 && s.guiMoves >= s.cfg.recordEndAfter) {
        // The GUI's move ended the game (e.g. mated the engine): only the
        // record shows it, stdout stays quiet.
        recordEnd(s.record, s.cfg.marker, s.cfg.markerPieces, s.cfg.splitPauseMs);
        return;
    }
    engineTurn(s);
}

void newGame(Session& s) {
    recordOpen(s.record, s.recordPath, ENGINE_NAME, s.cfg.startTime);
    s.guiMoves = 0;
    s.nextMove = 0;
}

bool firstWordIs(std::string_view line, std::string_view word) {
    return line.substr(0, word.size()) == word && (line.size() == word.size() || line[word.size()] == ' ');
}

}  // namespace

void writeStdout(const Session& s, std::string_view bytes) { toStdout(s, bytes, 0); }

void quitWithLastWords(Session& s) {
    if (!s.cfg.exitText.empty()) toStdout(s, s.cfg.exitText, 0);
    s.quit = true;
}

void sessionStart(Session& s) {
    // A USI engine keeps no record: the bridge writes game.csa then.
    if (s.cfg.mode == Mode::Usi) return;
    newGame(s);
    if (s.cfg.mode == Mode::Play && !playStart(s)) {
        s.quit = true;
        return;
    }
    if (s.cfg.banner) toStdout(s, std::string(ENGINE_NAME) + s.cfg.eol, 0);
    if (s.cfg.exitAfterPings == 0) s.quit = true;
    if (s.cfg.hangAfterPings == 0) hangForever();
}

void handleLine(Session& s, std::string_view line) {
    if (s.cfg.mode == Mode::Usi) {
        usiHandleLine(s, line);
        return;
    }
    if (line.empty()) return;
    if (line == "ping") {
        answerPing(s);
    } else if (s.play && playHandleLine(s, line)) {
        // Taken by play mode.
    } else if (line == "new") {
        newGame(s);
    } else if (line == "quit") {
        s.quit = true;
    } else if (firstWordIs(line, "book") || firstWordIs(line, "ponder") || firstWordIs(line, "limit") ||
               firstWordIs(line, "resign")) {
        // Settings: accepted without output, like the real engine.
    } else if (line == "move" || isCsaMove(line)) {
        if (s.record.ended) {
            toStderr("\nWARNING: illegal move\n\n");
        } else if (line == "move") {
            engineTurn(s);
        } else {
            guiMove(s, line);
        }
    } else {
        toStderr("\nWARNING: invalid command line\n\n");
    }
}

void hangForever() {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

void sessionFinish(Session& s) {
    if (s.play) playFinish(s);
    usiFinish(s);
    toStdout(s, s.held, 0);
    s.held.clear();
    recordClose(s.record);
}

}  // namespace engine
