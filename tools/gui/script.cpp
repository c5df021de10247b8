/*
 * Parses script lines into steps and runs them against the mailbox files in the runner's
 * directory. A send step records the reply file's state as the runner's baseline before writing,
 * and each later expect step polls the reply file through waitFor until observe reports a rewrite
 * against that baseline and the text matches; it then moves the baseline forward. runSteps seeds
 * the baseline from the reply file before the first step, logs each step with its timing and stops
 * at the first failure. sendOnce reuses runStep for one send and then waits for any non-empty
 * rewritten reply.
 */
#include "gui/script.h"

#include <chrono>
#include <functional>
#include <thread>

#include "common/text.h"

namespace gui {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Cuts off the text up to the first space and leaves the remainder in rest, or leaves rest empty
// when there is no space. For example, "expect-file a.txt hi" gives "expect-file" and leaves
// "a.txt hi". Two spaces in a row give an empty word.
std::string_view nextWord(std::string_view& rest) {
    std::size_t sp = rest.find(' ');
    std::string_view w = rest.substr(0, sp);
    rest = sp == std::string_view::npos ? std::string_view{} : rest.substr(sp + 1);
    return w;
}

// Polls `done` until it holds or the deadline passes, saying on the progress
// stream at most once a second what is still awaited.
bool waitFor(const Runner& r, int limitMs, const std::string& what, const std::function<bool()>& done) {
    Clock::time_point t0 = Clock::now();
    long long nextNote = 1000;
    for (;;) {
        // The condition is tested before the deadline, so a condition that already holds succeeds
        // even with limitMs 0.
        if (done()) return true;
        long long waited = msSince(t0);
        if (waited >= limitMs) return false;
        if (waited >= nextNote) {
            std::fprintf(r.progress, "standin_gui: still waiting for %s (%lld s)\n", what.c_str(), waited / 1000);
            std::fflush(r.progress);
            nextNote += 1000;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
    }
}

// Once a line has been sent, the label quotes that line; before any send, it names the reply file.
std::string replyWaitLabel(const Runner& r) {
    return r.outstanding.empty() ? std::string("a reply in ") + FROM_BRIDGE
                                 : "the reply to \"" + text::show(r.outstanding) + "\"";
}

std::string describe(const FileState& st) { return st.exists ? "\"" + text::show(st.content) + "\"" : "no file"; }

// Returns an empty string on success, else the failure message.
std::string runStep(Runner& r, const Step& s) {
    const fs::path reply = r.dir / FROM_BRIDGE;
    switch (s.kind) {
        case StepKind::None: return {};
        case StepKind::Send:
        case StepKind::SendRaw: {
            // Snapshot before writing: a reply that comes back faster than
            // the next step starts must still count as new.
            r.baseline = readState(reply);
            r.outstanding = s.text;
            // Send replaces the file with the text plus CRLF. SendRaw writes the text as it
            // stands, with escapes already resolved at parse time and no line end added.
            bool ok = s.kind == StepKind::Send ? writeReplace(r.dir / TO_BRIDGE, s.text + "\r\n")
                                               : writeInPlace(r.dir / TO_BRIDGE, s.text);
            return ok ? std::string{} : std::string("cannot write ") + TO_BRIDGE;
        }
        case StepKind::Expect: {
            // The watch starts from the baseline taken at the last send or the last passed expect,
            // so a reply that is merely still present does not count.
            Watch w{r.baseline};
            FileState now;
            bool rewritten = false;
            Clock::time_point t0 = Clock::now();
            bool ok = waitFor(r, r.timeoutMs, replyWaitLabel(r), [&] {
                now = readState(reply);
                rewritten = observe(w, now);
                // A rewrite is required as well as the text, so an old reply that already held the
                // same line does not pass.
                return rewritten && now.exists && text::stripLineEnd(now.content) == s.text;
            });
            if (ok) {
                // Moving the baseline forward makes the next expect wait for yet another rewrite.
                r.baseline = now;
                return {};
            }
            return "expected " + std::string(FROM_BRIDGE) + " to be rewritten with \"" + text::show(s.text) +
                   "\"; after " + std::to_string(msSince(t0)) + " ms it held " + describe(now) +
                   (rewritten ? " (rewritten)" : " (not rewritten since the previous step)");
        }
        case StepKind::ExpectUnchanged: {
            Watch w{r.baseline};
            FileState now;
            Clock::time_point t0 = Clock::now();
            // This inverts waitFor: success means the wait ran out for the whole s.ms without a
            // rewrite. The baseline is left unchanged.
            bool changed = waitFor(r, s.ms, "quiet in " + std::string(FROM_BRIDGE), [&] {
                now = readState(reply);
                return observe(w, now);
            });
            if (!changed) return {};
            return std::string(FROM_BRIDGE) + " changed after " + std::to_string(msSince(t0)) + " ms: it was " +
                   describe(r.baseline) + ", now " + describe(now);
        }
        case StepKind::ExpectGone: {
            fs::path p = r.dir / s.file;
            // The wait uses the runner's current timeout, which a timeout step can change.
            if (waitFor(r, r.timeoutMs, s.file + " to disappear", [&] { return !readState(p).exists; })) return {};
            return s.file + " still exists after " + std::to_string(r.timeoutMs) + " ms";
        }
        case StepKind::ExpectFile:
        case StepKind::WaitFile: {
            fs::path p = r.dir / s.file;
            FileState now;
            // ExpectFile needs the whole content to be equal, while WaitFile accepts a substring.
            // Text "ok" matches a file holding "ok\r\n" only under WaitFile.
            bool exact = s.kind == StepKind::ExpectFile;
            bool ok = waitFor(r, r.timeoutMs, s.file + " to hold \"" + text::show(s.text) + "\"", [&] {
                now = readState(p);
                if (!now.exists) return false;
                return exact ? now.content == s.text : now.content.find(s.text) != std::string::npos;
            });
            if (ok) return {};
            return "expected " + s.file + (exact ? " to be exactly \"" : " to contain \"") + text::show(s.text) +
                   "\"; after " + std::to_string(r.timeoutMs) + " ms it held " + describe(now);
        }
        case StepKind::Sleep: std::this_thread::sleep_for(std::chrono::milliseconds(s.ms)); return {};
        // The new timeout applies to every later step and to sendOnce's wait.
        case StepKind::Timeout: r.timeoutMs = s.ms; return {};
    }
    return "unknown step";
}

bool parseMs(std::string_view word, int& ms, std::string& why) {
    // A negative value such as "-5" is refused like a non-number.
    if (text::parseInt(word, ms) && ms >= 0) return true;
    why = "expected milliseconds, got \"" + std::string(word) + "\"";
    return false;
}

}  // namespace

bool parseStep(std::string_view line, Step& out, std::string& why) {
    // Blank and comment lines come back as kind None with their source kept, and the call still
    // returns true.
    out = Step{};
    out.source = std::string(text::stripLineEnd(line));
    std::string_view rest = out.source;
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (rest.empty() || rest.front() == '#') return true;

    std::string_view name = nextWord(rest);
    // The text is the whole rest of the line, inner spaces included. out.text is filled before the
    // emptiness check.
    auto needText = [&](bool escapes) {
        out.text = escapes ? text::unescape(rest) : std::string(rest);
        if (!rest.empty()) return true;
        why = std::string(name) + " needs text";
        return false;
    };
    auto needFile = [&] {
        out.file = std::string(nextWord(rest));
        if (!out.file.empty()) return true;
        why = std::string(name) + " needs a file name";
        return false;
    };

    if (name == "send") {
        out.kind = StepKind::Send;
        return needText(false);
    }
    if (name == "send-raw") {
        out.kind = StepKind::SendRaw;
        return needText(true);
    }
    if (name == "expect") {
        out.kind = StepKind::Expect;
        return needText(false);
    }
    if (name == "expect-unchanged" || name == "sleep" || name == "timeout") {
        out.kind = name == "sleep"     ? StepKind::Sleep
                   : name == "timeout" ? StepKind::Timeout
                                       : StepKind::ExpectUnchanged;
        // Trimming lets the number have spaces around it.
        return parseMs(text::trim(rest), out.ms, why);
    }
    if (name == "expect-gone") {
        out.kind = StepKind::ExpectGone;
        return needFile();
    }
    if (name == "expect-file" || name == "wait-file") {
        out.kind = name == "wait-file" ? StepKind::WaitFile : StepKind::ExpectFile;
        // The file name is the first word, and the text is everything after it, with escapes
        // resolved.
        return needFile() && needText(true);
    }
    why = "unknown step \"" + std::string(name) + "\"";
    return false;
}

int runSteps(Runner& r, const std::vector<Step>& steps) {
    // Reading the reply file first means that a reply already there before the first send is not
    // mistaken for a new one.
    r.baseline = readState(r.dir / FROM_BRIDGE);
    for (const Step& s : steps) {
        if (s.kind == StepKind::None) continue;
        std::fprintf(r.out, "line %d: %s\n", s.lineNo, s.source.c_str());
        std::fflush(r.out);
        Clock::time_point t0 = Clock::now();
        std::string failure = runStep(r, s);
        if (!failure.empty()) {
            std::fprintf(r.out, "  FAIL: %s\n", failure.c_str());
            std::fflush(r.out);
            return 1;
        }
        std::fprintf(r.out, "  ok (%lld ms)\n", msSince(t0));
        std::fflush(r.out);
    }
    return 0;
}

// Only a rewrite is awaited, not any particular text, so any non-empty new reply counts. Failures
// go to stderr, not to r.progress.
int sendOnce(Runner& r, std::string_view line) {
    Step send;
    send.kind = StepKind::Send;
    send.text = std::string(line);
    std::string failure = runStep(r, send);
    Watch w{r.baseline};
    FileState now;
    if (failure.empty() && !waitFor(r, r.timeoutMs, replyWaitLabel(r), [&] {
            now = readState(r.dir / FROM_BRIDGE);
            return observe(w, now) && now.exists && !now.content.empty();
        })) {
        failure = "no reply in " + std::string(FROM_BRIDGE) + " within " + std::to_string(r.timeoutMs) + " ms";
    }
    if (!failure.empty()) {
        std::fprintf(stderr, "standin_gui: %s\n", failure.c_str());
        return 1;
    }
    // The reply is printed without its own line end, followed by one newline.
    std::string_view reply = text::stripLineEnd(now.content);
    std::fprintf(r.out, "%.*s\n", static_cast<int>(reply.size()), reply.data());
    return 0;
}

}  // namespace gui
