/*
 * Carries the GUI's side of one conversation with the bridge over the mailbox files. writeLine
 * replaces command.g2b whole, and exchange then polls command.b2g every POLL_MS through a Watch
 * until it counts as rewritten with non-empty text, noting progress on link.err and giving
 * explainNoReply the last word when timeoutMs runs out. sendUnanswered is for lines with no reply:
 * it sleeps long enough for the bridge to read the line before the next write replaces it.
 * Link.answered, set by the first reply, decides which explanation a timeout gets.
 */
#include "gui/link.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "common/text.h"
#include "gui/mailbox.h"

namespace gui {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

bool writeLine(Link& link, std::string_view line) {
    // The line is sent with a CRLF end and through writeReplace, so the bridge never reads half a
    // line.
    if (writeReplace(link.dir / TO_BRIDGE, std::string(line) + "\r\n")) return true;
    std::fprintf(link.err, "standin_gui: cannot write %s in %s\n", TO_BRIDGE, absoluteDir(link.dir).c_str());
    return false;
}

void explainNoReply(const Link& link, std::string_view line) {
    const std::string where = absoluteDir(link.dir);
    // With no reply yet in this run, whether command.g2b still holds the line separates "the
    // bridge never read it" from "it read it and stayed silent".
    if (!link.answered) {
        FileState pending = readState(link.dir / TO_BRIDGE);
        std::fprintf(link.err,
                     "standin_gui: no reply from the bridge within %d s: is marvek running in %s/..?\n"
                     "standin_gui: (%s %s)\n",
                     link.timeoutMs / 1000, where.c_str(), TO_BRIDGE,
                     pending.exists ? "still holds the line: nobody has read it"
                                    : "was taken away: the bridge saw it but gave no reply; is the engine "
                                      "bonanza.exe starting? see the bridge's console");
    } else {
        std::fprintf(link.err,
                     "standin_gui: no reply to \"%.*s\" within %d s: the bridge answered before, so the engine "
                     "may have stopped; see %s/../marvek.log and the bridge's console\n",
                     static_cast<int>(line.size()), line.data(), link.timeoutMs / 1000, where.c_str());
    }
}

}  // namespace

int bridgeIntervalMs(const fs::path& dir) {
    // Stays 1000 when the file cannot be opened or has no matching line; with several matching
    // lines the last one that parses wins, as each overwrites `interval`.
    int interval = 1000;
    std::FILE* f = std::fopen((dir / ".." / "marvek.cfg").string().c_str(), "rb");
    if (f == nullptr) return interval;
    char line[256];
    constexpr std::string_view KEY = "MONITOR_INTERVAL:";
    while (std::fgets(line, sizeof line, f) != nullptr) {
        std::string_view l = text::stripLineEnd(line);
        // Plain prefix match: the key must start the line, with no leading spaces.
        if (l.substr(0, KEY.size()) == KEY) text::parseInt(text::trim(l.substr(KEY.size())), interval);
    }
    std::fclose(f);
    // Clamped so a bad setting cannot stall sendUnanswered: 30000 becomes 10000, a wait of 20050
    // ms.
    return std::clamp(interval, 0, 10000);
}

std::string absoluteDir(const fs::path& dir) {
    std::error_code ec;
    fs::path p = fs::absolute(dir, ec);
    // When the absolute path cannot be built, the path is reported as given.
    return (ec ? dir : p.lexically_normal()).string();
}

bool sendUnanswered(Link& link, std::string_view line) {
    if (!writeLine(link, line)) return false;
    // Two poll intervals plus 50 ms: with the default 1000 ms this sleeps 2050 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * bridgeIntervalMs(link.dir) + 50));
    return true;
}

bool exchange(Link& link, std::string_view line, std::string& reply) {
    const fs::path replyPath = link.dir / FROM_BRIDGE;
    // The base is taken before writing, so a reply that lands right after the write already
    // differs from it.
    Watch watch{readState(replyPath)};
    if (!writeLine(link, line)) return false;
    Clock::time_point t0 = Clock::now();
    long long nextNote = link.quietMs;
    for (;;) {
        FileState now = readState(replyPath);
        // Content that is empty once its line end is stripped is not taken as a reply; polling
        // goes on.
        if (observe(watch, now) && now.exists && !text::stripLineEnd(now.content).empty()) {
            reply = std::string(text::stripLineEnd(now.content));
            link.answered = true;
            return true;
        }
        long long waited = msSince(t0);
        if (waited >= link.timeoutMs) break;
        // With the defaults, quietMs 3000 and timeoutMs 10000, notes come at about 3, 4, ... 9 s,
        // and the timeout check above ends the wait at 10 s.
        if (waited >= nextNote) {
            std::fprintf(link.err, "standin_gui: still waiting for the bridge's reply to \"%.*s\" (%lld s of at most %d s)\n",
                         static_cast<int>(line.size()), line.data(), waited / 1000, link.timeoutMs / 1000);
            std::fflush(link.err);
            nextNote += 1000;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
    }
    explainNoReply(link, line);
    return false;
}

}  // namespace gui
