#include "engine/session.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "common/portable.h"
#include "engine/csa_move.h"
#include "engine/play.h"

namespace engine {

namespace {

void pause_ms(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void to_stderr(std::string_view bytes) { portable::write_fd(2, bytes.data(), bytes.size()); }

// split_at > 0 writes the bytes as two writes with a pause between, so the
// reader sees them in two reads; otherwise in one write.
void to_stdout(const Session& s, std::string_view bytes, int split_at) {
    if (s.cfg.silent || bytes.empty()) return;
    if (split_at > 0 && static_cast<std::size_t>(split_at) < bytes.size()) {
        std::size_t k = static_cast<std::size_t>(split_at);
        portable::write_fd(1, bytes.data(), k);
        pause_ms(s.cfg.split_pause_ms);
        portable::write_fd(1, bytes.data() + k, bytes.size() - k);
        return;
    }
    portable::write_fd(1, bytes.data(), bytes.size());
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
        std::size_t line_len = std::string_view(body).size() + eol.size();
        std::size_t left = total - out.size();
        if (left < 2 * line_len) {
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

std::string stderr_filler(int n) {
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
    std::size_t every = c.flood_pong_every > 0 ? static_cast<std::size_t>(c.flood_pong_every) : 0;
    std::string out;
    if (c.flood_long_line) {
        std::size_t total = c.flood_bytes > 4 ? static_cast<std::size_t>(c.flood_bytes) : 4;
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
    std::string lines = filler(c.flood_bytes, c.eol);
    if (every == 0) return lines;
    out.reserve(lines.size() + lines.size() / every * (c.pong_text.size() + c.eol.size() + 1));
    std::size_t since = 0;
    for (std::size_t start = 0; start < lines.size();) {
        std::size_t end = lines.find('\n', start);
        end = end == std::string::npos ? lines.size() : end + 1;
        out.append(lines, start, end - start);
        since += end - start;
        start = end;
        if (since >= every) {
            out += c.pong_text + c.eol;
            since = 0;
        }
    }
    return out;
}

// The GUI's "/EXIT", written as the GUI writes it (temporary file, rename),
// so a long run ends at a chosen cycle without the bridge knowing why.
void write_exit_command() {
    std::FILE* f = std::fopen("command.g2b.standin", "wb");
    if (f == nullptr) return;
    std::fputs("/EXIT\r\n", f);
    std::fclose(f);
    std::rename("command.g2b.standin", "command.g2b");
}

void quit_with_last_words(Session& s) {
    if (!s.cfg.exit_text.empty()) to_stdout(s, s.cfg.exit_text, 0);
    s.quit = true;
}

void answer_ping(Session& s) {
    ++s.pings;
    pause_ms(s.cfg.pong_delay_ms);
    if (!s.cfg.stderr_text.empty()) to_stderr(s.cfg.stderr_text + "\n");
    if (s.pings == 1 && s.cfg.stderr_flood_bytes > 0) to_stderr(stderr_filler(s.cfg.stderr_flood_bytes));

    std::string answer = std::move(s.held);
    s.held.clear();
    if (s.pings == 1 && s.cfg.flood_bytes > 0) answer += flood(s);
    answer += s.cfg.pong_text;
    answer += s.cfg.eol;
    to_stdout(s, answer, s.cfg.split_pong_at);

    // Again with every later pong: a GUI line written meanwhile may have
    // replaced it before the bridge read it.
    if (s.cfg.exit_command_after_pings >= 0 && s.pings >= s.cfg.exit_command_after_pings) write_exit_command();
    if (s.cfg.exit_after_pings >= 0 && s.pings >= s.cfg.exit_after_pings) quit_with_last_words(s);
    if (s.cfg.hang_after_pings >= 0 && s.pings >= s.cfg.hang_after_pings) hang_forever();
}

void emit_move(Session& s, std::string_view move) {
    std::string out = "move" + std::string(move) + s.cfg.eol + "info tt 000:01" + s.cfg.eol;
    switch (s.cfg.move_delivery) {
        case Delivery::now: to_stdout(s, out, 0); break;
        case Delivery::with_pong: s.held += out; break;
        case Delivery::split: to_stdout(s, out, s.cfg.move_split_at); break;
    }
}

// The record is written before stdout so that whoever sees the engine's
// answer finds the record already matching it.
void resign(Session& s) {
    record_end(s.record, s.cfg.marker, s.cfg.marker_pieces, s.cfg.split_pause_ms);
    to_stdout(s, "resign" + s.cfg.eol, 0);
}

void engine_turn(Session& s) {
    if (s.cfg.resign_after >= 0 && s.gui_moves >= s.cfg.resign_after) {
        resign(s);
        return;
    }
    std::string move = choose_move(s);
    if (move.empty()) {
        resign(s);
        return;
    }
    record_move(s.record, move);
    emit_move(s, move);
}

void gui_move(Session& s, std::string_view move) {
    if (s.cfg.exit_after_gui_moves >= 0 && s.gui_moves + 1 >= s.cfg.exit_after_gui_moves) {
        quit_with_last_words(s);
        return;
    }
    if (s.cfg.hang_after_gui_moves >= 0 && s.gui_moves + 1 >= s.cfg.hang_after_gui_moves) hang_forever();
    record_move(s.record, move);
    ++s.gui_moves;
    if (s.cfg.record_end_after >= 0 && s.gui_moves >= s.cfg.record_end_after) {
        // The GUI's move ended the game (e.g. mated the engine): only the
        // record shows it, stdout stays quiet.
        record_end(s.record, s.cfg.marker, s.cfg.marker_pieces, s.cfg.split_pause_ms);
        return;
    }
    engine_turn(s);
}

void new_game(Session& s) {
    record_open(s.record, s.record_path, kEngineName, s.cfg.start_time);
    s.gui_moves = 0;
    s.next_move = 0;
}

bool first_word_is(std::string_view line, std::string_view word) {
    return line.substr(0, word.size()) == word && (line.size() == word.size() || line[word.size()] == ' ');
}

}  // namespace

void session_start(Session& s) {
    new_game(s);
    if (s.cfg.mode == Mode::play && !play_start(s)) {
        s.quit = true;
        return;
    }
    if (s.cfg.banner) to_stdout(s, std::string(kEngineName) + s.cfg.eol, 0);
    if (s.cfg.exit_after_pings == 0) s.quit = true;
    if (s.cfg.hang_after_pings == 0) hang_forever();
}

void handle_line(Session& s, std::string_view line) {
    if (line.empty()) return;
    if (line == "ping") {
        answer_ping(s);
    } else if (s.play && play_handle_line(s, line)) {
        // Taken by play mode.
    } else if (line == "new") {
        new_game(s);
    } else if (line == "quit") {
        s.quit = true;
    } else if (first_word_is(line, "book") || first_word_is(line, "ponder") || first_word_is(line, "limit") ||
               first_word_is(line, "resign")) {
        // Settings: accepted without output, like the real engine.
    } else if (line == "move" || is_csa_move(line)) {
        if (s.record.ended) {
            to_stderr("\nWARNING: illegal move\n\n");
        } else if (line == "move") {
            engine_turn(s);
        } else {
            gui_move(s, line);
        }
    } else {
        to_stderr("\nWARNING: invalid command line\n\n");
    }
}

void hang_forever() {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

void session_finish(Session& s) {
    if (s.play) play_finish(s);
    to_stdout(s, s.held, 0);
    s.held.clear();
    record_close(s.record);
}

}  // namespace engine
