/*
 * Tests the file mailbox between the GUI side and the bridge. observe decides from a Watch's base
 * state whether a file counts as rewritten. writeReplace swaps a file's whole content. A script
 * runner sends lines to command.g2b and checks replies in command.b2g against a FakeBridge thread.
 * exchange reports long waits and missing bridges on its error stream.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "common/text.h"
#include "gui/link.h"
#include "gui/mailbox.h"
#include "gui/script.h"
#include "support/temp_dir.h"
#include "support/whole_file.h"

namespace {

namespace fs = std::filesystem;
using gui::FileState;
using marvek::test::readFile;
using marvek::test::TempDir;
using marvek::test::writeFile;

// Any change in existence, content or time since the base counts, including the same text written
// later. Once a file has gone missing, it still counts as rewritten when it comes back identical,
// so the Watch keeps state across calls.
TEST(GuiMailbox, ObserveDecidesWhatCountsAsRewritten) {
    const auto t0 = fs::file_time_type::clock::now();
    const auto t1 = t0 + std::chrono::seconds(1);
    const FileState none{};
    const FileState pong{true, "pong\r\n", t0};
    const FileState pongLater{true, "pong\r\n", t1};
    const FileState other{true, "ok\r\n", t0};
    struct Case {
        const char* name;
        FileState base;
        std::vector<FileState> seen;
        bool rewritten;
    } cases[] = {
        {"untouched", pong, {pong, pong}, false},
        {"still missing", none, {none}, false},
        {"created", none, {pong}, true},
        {"new content", pong, {other}, true},
        {"same text written again", pong, {pongLater}, true},
        {"deleted", pong, {none}, true},
        {"deleted and recreated identically", pong, {none, pong}, true},
    };
    for (const Case& c : cases) {
        gui::Watch w{c.base};
        bool result = false;
        // Only the result of the last observe call is compared.
        for (const FileState& s : c.seen) result = gui::observe(w, s);
        EXPECT_EQ(result, c.rewritten) << c.name;
    }
}

TEST(GuiMailbox, WriteReplaceSwapsWholeContent) {
    TempDir dir;
    fs::path p = dir.path / gui::TO_BRIDGE;
    writeFile(p, "a much longer old line\r\n");
    ASSERT_TRUE(gui::writeReplace(p, "7776FU\r\n"));
    EXPECT_EQ(readFile(p), "7776FU\r\n");
    // The file name checked is command.g2b.tmp, which must not remain after the replace.
    EXPECT_FALSE(fs::exists(dir.path / "command.g2b.tmp"));
}

// A bridge in a thread: answers each new command.g2b line after delayMs,
// "dup" for lines starting with "dup", else "ok LINE".
struct FakeBridge {
    // The thread compares whole file contents, so it answers a new command only when the text
    // differs from the last one it answered.
    fs::path dir;
    int delayMs;
    std::atomic<bool> stop{false};
    std::thread thread;

    FakeBridge(fs::path d, int delay) : dir(std::move(d)), delayMs(delay) {
        // The thread starts after the fields are set, since loop reads them at once.
        thread = std::thread([this] { loop(); });
    }
    // Stops and joins before the members are destroyed. Tests declare the TempDir before the
    // bridge, so the thread ends before its directory is removed.
    ~FakeBridge() {
        stop = true;
        thread.join();
    }
    void loop() {
        std::string last;
        while (!stop) {
            std::string cmd = readFile(dir / gui::TO_BRIDGE);
            if (!cmd.empty() && cmd != last) {
                last = cmd;
                std::string line(text::stripLineEnd(cmd));
                // The delay comes before the reply is written, so callers wait delayMs for each
                // answer.
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                writeFile(dir / gui::FROM_BRIDGE, line.rfind("dup", 0) == 0 ? "dup\r\n" : "ok " + line + "\r\n");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

// Parses the script line by line. The first line that fails to parse returns 2 with its reason in
// `log`. Otherwise the steps run against `dir`, with their output in a temporary file that becomes
// `log`, and runSteps' code is returned: 0 when every step passes and 1 on a failure, per the
// tests below.
int runScript(const fs::path& dir, const std::string& script, int timeoutMs, std::string& log) {
    std::vector<gui::Step> steps;
    int lineNo = 0;
    std::string_view rest = script;
    while (!rest.empty()) {
        std::size_t nl = rest.find('\n');
        gui::Step s;
        std::string why;
        if (!gui::parseStep(rest.substr(0, nl), s, why)) {
            log = why;
            return 2;
        }
        s.lineNo = ++lineNo;
        steps.push_back(s);
        // A trailing newline leaves `rest` empty and ends the loop, so it never makes an empty
        // step. A last line without a newline is taken whole.
        rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
    }
    TempDir logdir;
    fs::path logPath = logdir.path / "log.txt";
    gui::Runner r;
    r.dir = dir;
    r.timeoutMs = timeoutMs;
    r.out = std::fopen(logPath.string().c_str(), "wb");
    // Progress and results go to the same file, so `log` holds both.
    r.progress = r.out;
    int rc = gui::runSteps(r, steps);
    std::fclose(r.out);
    log = readFile(logPath);
    return rc;
}

TEST(GuiScript, FastRepliesAndRepeatedTextsAreSeen) {
    {
        // Replies faster than the next step starts: the snapshot must come
        // from before the send, or these are missed.
        TempDir dir;
        FakeBridge bridge(dir.path, 0);
        std::string log;
        EXPECT_EQ(runScript(dir.path, "send ping\nexpect ok ping\nsend 7776FU\nexpect ok 7776FU\n", 2000, log), 0)
            << log;
    }
    {
        // The same reply twice in a row is a second reply, not the old one.
        TempDir dir;
        FakeBridge bridge(dir.path, 30);
        std::string log;
        // Both commands get the text "dup\r\n", so the second expect passes only if the runner
        // sees the file rewritten, not merely holding the expected text.
        EXPECT_EQ(
            runScript(dir.path,
                      "# repeated reply\nsend dup 1\nexpect dup\nsend dup 2\nexpect dup\n"
                      "expect-unchanged 100\nwait-file command.g2b 2\\r\\n\nexpect-file command.g2b dup 2\\r\\n\n",
                      2000, log),
            0)
            << log;
    }
}

TEST(GuiScript, FailuresSayWhatWasExpectedAndFound) {
    TempDir dir;
    FakeBridge bridge(dir.path, 0);
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"send ping\nexpect pong\n", "expected command.b2g to be rewritten with \"pong\"; after "},
        {"send ping\nexpect ok ping\nexpect ok ping\n",
         "it held \"ok ping\\r\\n\" (not rewritten since the previous step)"},
        {"send a\nexpect-unchanged 300\n", "command.b2g changed after"},
        {"expect-gone command.g2b\n", "command.g2b still exists"},
    };
    for (const Case& c : cases) {
        std::string log;
        // Each failing script exits with 1, and its log names what was expected and what was
        // found.
        EXPECT_EQ(runScript(dir.path, c.script, 300, log), 1) << c.script;
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        EXPECT_NE(log.find("FAIL"), std::string::npos) << log;
    }
    std::string log;
    // A misspelled step is rejected while parsing, with code 2, before anything is sent.
    EXPECT_EQ(runScript(dir.path, "send ping\nexpct ok\n", 300, log), 2);
    EXPECT_NE(log.find("unknown step \"expct\""), std::string::npos) << log;
    // A non-numeric argument to expect-unchanged is also a parse error.
    EXPECT_EQ(runScript(dir.path, "expect-unchanged soon\n", 300, log), 2);
}

// What exchange() wrote on its error stream while waiting.
struct Exchanged {
    bool ok = false;
    std::string reply;
    std::string err;
};

// The Link is taken by value, so the error stream set here stays with this call. The file is read
// after fclose, so everything exchange wrote is there.
Exchanged exchangeWith(gui::Link link, std::string_view line) {
    TempDir errDir;
    const fs::path errPath = errDir.path / "err.txt";
    link.err = std::fopen(errPath.string().c_str(), "wb");
    Exchanged result;
    result.ok = gui::exchange(link, line, result.reply);
    std::fclose(link.err);
    result.err = readFile(errPath);
    return result;
}

TEST(GuiLink, WaitsQuietlyForAnOrdinaryReply) {
    // Over a second, as a reply takes when the engine thinks a second: no
    // line on stderr for that.
    TempDir dir;
    // With a 1.3 s reply and the default quiet span, the wait leaves stderr empty.
    FakeBridge bridge(dir.path, 1300);
    const Exchanged e = exchangeWith({dir.path, 10000}, "+7776FU");
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(e.reply, "ok +7776FU");
    EXPECT_EQ(e.err, "");
}

TEST(GuiLink, SaysWhatItAwaitsOnceTheWaitGrowsLong) {
    TempDir dir;
    FakeBridge bridge(dir.path, 1500);
    gui::Link link{dir.path, 10000};
    // A wait longer than quietMs brings a progress line. After about 1 s of a 10 s limit, it reads
    // "1 s of at most 10 s".
    link.quietMs = 200;
    const Exchanged e = exchangeWith(link, "+7776FU");
    EXPECT_TRUE(e.ok);
    EXPECT_NE(e.err.find("standin_gui: still waiting for the bridge's reply to \"+7776FU\" (1 s of at most 10 s)\n"),
              std::string::npos)
        << e.err;
}

TEST(GuiLink, ExplainsAMissingBridge) {
    TempDir dir;
    // No bridge runs, so the 1.2 s limit runs out. The limit is reported in whole seconds, as
    // "within 1 s".
    const Exchanged e = exchangeWith({dir.path, 1200}, "/NEW");
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.err.rfind("standin_gui: no reply from the bridge within 1 s: is marvek running in ", 0), 0u) << e.err;
    EXPECT_NE(e.err.find("command.g2b still holds the line: nobody has read it"), std::string::npos) << e.err;
    EXPECT_EQ(e.err.find("waiting"), std::string::npos) << "no progress line before the error: " << e.err;
}

}  // namespace
