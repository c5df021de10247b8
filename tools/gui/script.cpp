#include "gui/script.h"

#include <chrono>
#include <functional>
#include <thread>

#include "common/text.h"

namespace gui {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPollMs = 5;

long long ms_since(Clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
}

std::string_view next_word(std::string_view& rest) {
    std::size_t sp = rest.find(' ');
    std::string_view w = rest.substr(0, sp);
    rest = sp == std::string_view::npos ? std::string_view{} : rest.substr(sp + 1);
    return w;
}

// Polls `done` until it holds or the deadline passes, saying on the progress
// stream at most once a second what is still awaited.
bool wait_for(const Runner& r, int limit_ms, const std::string& what, const std::function<bool()>& done) {
    Clock::time_point t0 = Clock::now();
    long long next_note = 1000;
    for (;;) {
        if (done()) return true;
        long long waited = ms_since(t0);
        if (waited >= limit_ms) return false;
        if (waited >= next_note) {
            std::fprintf(r.progress, "standin_gui: still waiting for %s (%lld s)\n", what.c_str(), waited / 1000);
            std::fflush(r.progress);
            next_note += 1000;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
}

std::string reply_wait_label(const Runner& r) {
    return r.outstanding.empty() ? std::string("a reply in ") + kFromBridge
                                 : "the reply to \"" + text::show(r.outstanding) + "\"";
}

std::string describe(const FileState& st) {
    return st.exists ? "\"" + text::show(st.content) + "\"" : "no file";
}

// Returns an empty string on success, else the failure message.
std::string run_step(Runner& r, const Step& s) {
    const fs::path reply = r.dir / kFromBridge;
    switch (s.kind) {
        case StepKind::none:
            return {};
        case StepKind::send:
        case StepKind::send_raw: {
            // Snapshot before writing: a reply that comes back faster than
            // the next step starts must still count as new.
            r.baseline = read_state(reply);
            r.outstanding = s.text;
            bool ok = s.kind == StepKind::send ? write_replace(r.dir / kToBridge, s.text + "\r\n")
                                               : write_in_place(r.dir / kToBridge, s.text);
            return ok ? std::string{} : std::string("cannot write ") + kToBridge;
        }
        case StepKind::expect: {
            Watch w{r.baseline};
            FileState now;
            bool rewritten = false;
            Clock::time_point t0 = Clock::now();
            bool ok = wait_for(r, r.timeout_ms, reply_wait_label(r), [&] {
                now = read_state(reply);
                rewritten = observe(w, now);
                return rewritten && now.exists && text::strip_line_end(now.content) == s.text;
            });
            if (ok) {
                r.baseline = now;
                return {};
            }
            return "expected " + std::string(kFromBridge) + " to be rewritten with \"" + text::show(s.text) +
                   "\"; after " + std::to_string(ms_since(t0)) + " ms it held " + describe(now) +
                   (rewritten ? " (rewritten)" : " (not rewritten since the previous step)");
        }
        case StepKind::expect_unchanged: {
            Watch w{r.baseline};
            FileState now;
            Clock::time_point t0 = Clock::now();
            bool changed = wait_for(r, s.ms, "quiet in " + std::string(kFromBridge), [&] {
                now = read_state(reply);
                return observe(w, now);
            });
            if (!changed) return {};
            return std::string(kFromBridge) + " changed after " + std::to_string(ms_since(t0)) + " ms: it was " +
                   describe(r.baseline) + ", now " + describe(now);
        }
        case StepKind::expect_gone: {
            fs::path p = r.dir / s.file;
            if (wait_for(r, r.timeout_ms, s.file + " to disappear", [&] { return !read_state(p).exists; }))
                return {};
            return s.file + " still exists after " + std::to_string(r.timeout_ms) + " ms";
        }
        case StepKind::expect_file:
        case StepKind::wait_file: {
            fs::path p = r.dir / s.file;
            FileState now;
            bool exact = s.kind == StepKind::expect_file;
            bool ok = wait_for(r, r.timeout_ms, s.file + " to hold \"" + text::show(s.text) + "\"", [&] {
                now = read_state(p);
                if (!now.exists) return false;
                return exact ? now.content == s.text : now.content.find(s.text) != std::string::npos;
            });
            if (ok) return {};
            return "expected " + s.file + (exact ? " to be exactly \"" : " to contain \"") + text::show(s.text) +
                   "\"; after " + std::to_string(r.timeout_ms) + " ms it held " + describe(now);
        }
        case StepKind::sleep:
            std::this_thread::sleep_for(std::chrono::milliseconds(s.ms));
            return {};
        case StepKind::timeout:
            r.timeout_ms = s.ms;
            return {};
    }
    return "unknown step";
}

bool parse_ms(std::string_view word, int& ms, std::string& why) {
    if (text::parse_int(word, ms) && ms >= 0) return true;
    why = "expected milliseconds, got \"" + std::string(word) + "\"";
    return false;
}

}  // namespace

bool parse_step(std::string_view line, Step& out, std::string& why) {
    out = Step{};
    out.source = std::string(text::strip_line_end(line));
    std::string_view rest = out.source;
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (rest.empty() || rest.front() == '#') return true;

    std::string_view name = next_word(rest);
    auto need_text = [&](bool escapes) {
        out.text = escapes ? text::unescape(rest) : std::string(rest);
        if (!rest.empty()) return true;
        why = std::string(name) + " needs text";
        return false;
    };
    auto need_file = [&] {
        out.file = std::string(next_word(rest));
        if (!out.file.empty()) return true;
        why = std::string(name) + " needs a file name";
        return false;
    };

    if (name == "send") {
        out.kind = StepKind::send;
        return need_text(false);
    }
    if (name == "send-raw") {
        out.kind = StepKind::send_raw;
        return need_text(true);
    }
    if (name == "expect") {
        out.kind = StepKind::expect;
        return need_text(false);
    }
    if (name == "expect-unchanged" || name == "sleep" || name == "timeout") {
        out.kind = name == "sleep" ? StepKind::sleep : name == "timeout" ? StepKind::timeout : StepKind::expect_unchanged;
        return parse_ms(text::trim(rest), out.ms, why);
    }
    if (name == "expect-gone") {
        out.kind = StepKind::expect_gone;
        return need_file();
    }
    if (name == "expect-file" || name == "wait-file") {
        out.kind = name == "wait-file" ? StepKind::wait_file : StepKind::expect_file;
        return need_file() && need_text(true);
    }
    why = "unknown step \"" + std::string(name) + "\"";
    return false;
}

int run_steps(Runner& r, const std::vector<Step>& steps) {
    r.baseline = read_state(r.dir / kFromBridge);
    for (const Step& s : steps) {
        if (s.kind == StepKind::none) continue;
        std::fprintf(r.out, "line %d: %s\n", s.line_no, s.source.c_str());
        std::fflush(r.out);
        Clock::time_point t0 = Clock::now();
        std::string failure = run_step(r, s);
        if (!failure.empty()) {
            std::fprintf(r.out, "  FAIL: %s\n", failure.c_str());
            std::fflush(r.out);
            return 1;
        }
        std::fprintf(r.out, "  ok (%lld ms)\n", ms_since(t0));
        std::fflush(r.out);
    }
    return 0;
}

int send_once(Runner& r, std::string_view line) {
    Step send;
    send.kind = StepKind::send;
    send.text = std::string(line);
    std::string failure = run_step(r, send);
    Watch w{r.baseline};
    FileState now;
    if (failure.empty() && !wait_for(r, r.timeout_ms, reply_wait_label(r), [&] {
            now = read_state(r.dir / kFromBridge);
            return observe(w, now) && now.exists && !now.content.empty();
        })) {
        failure = "no reply in " + std::string(kFromBridge) + " within " + std::to_string(r.timeout_ms) + " ms";
    }
    if (!failure.empty()) {
        std::fprintf(stderr, "standin_gui: %s\n", failure.c_str());
        return 1;
    }
    std::string_view reply = text::strip_line_end(now.content);
    std::fprintf(r.out, "%.*s\n", static_cast<int>(reply.size()), reply.data());
    return 0;
}

}  // namespace gui
