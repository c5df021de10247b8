// WAKE_ON_CHANGE:1 end to end: the GUI's line and the engine's move are
// relayed the moment they are written, long before the interval ends; a
// line written in parts is taken once and whole; other files changing do
// not wake the bridge for nothing; the heartbeat still counts intervals;
// and a notification that cannot be set up is named once, the bridge then
// polling as without the key.
//
// The intervals here are long (30 s) so that a relay by the wake and one
// by the poll cannot be mistaken for each other: every bound below is a
// generous bound on a wait, never a measure of speed (bench/latency.sh
// measures that).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "fixture.h"

namespace marvek::e2e {
namespace {

constexpr std::string_view SLOW_WAKING = "MONITOR_INTERVAL:30000\nWAKE_ON_CHANGE:1\n";
constexpr std::string_view FAST_WAKING = "MONITOR_INTERVAL:20\nWAKE_ON_CHANGE:1\n";
// Far less than the 30 s a poll would take, far more than a loaded machine needs.
constexpr auto RELAY_BOUND = 10s;

// The line the bridge prints at its end with the key on.
struct WakeFigures {
    bool found = false;
    unsigned long long cycles = 0, woken = 0, byCommandFile = 0, byEngine = 0, byInterval = 0, byOthers = 0;
};

WakeFigures wakeFigures(const std::string& out) {
    WakeFigures figures;
    std::size_t at = out.find("wake on change: ");
    if (at == std::string::npos) return figures;
    long long seconds = 0;
    long long tenths = 0;
    figures.found = std::sscanf(out.c_str() + at,
                                "wake on change: %llu cycles in %lld.%lld s; woken %llu times: %llu by command.g2b, "
                                "%llu by the engine's output, %llu at the end of an interval, %llu by other files' "
                                "changes",
                                &figures.cycles, &seconds, &tenths, &figures.woken, &figures.byCommandFile,
                                &figures.byEngine, &figures.byInterval, &figures.byOthers) == 8;
    return figures;
}

class WakeTest : public BridgeTest {
protected:
    std::string sentByGui() const { return withoutPings(received()); }

    bool replyIs(std::string_view bytes, std::chrono::milliseconds deadline = RELAY_BOUND) {
        return waitUntil([&] { return reply() == bytes; }, deadline);
    }

    // Writes command.g2b in place, in the given pieces, each flushed on its
    // own with a pause after it: a GUI that opens and truncates the file,
    // then writes its line.
    void writeInPieces(std::initializer_list<std::string_view> pieces) {
        std::FILE* file = std::fopen((dir.engineDir / "command.g2b").string().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fflush(file);
        std::this_thread::sleep_for(200ms);
        for (std::string_view piece : pieces) {
            std::fwrite(piece.data(), 1, piece.size(), file);
            std::fflush(file);
            std::this_thread::sleep_for(200ms);
        }
        std::fclose(file);
    }

    WakeFigures figures() const { return wakeFigures(out()); }
};

TEST_F(WakeTest, GuiLinesAndEngineMovesAreRelayedLongBeforeTheIntervalEnds) {
    struct Case {
        const char* name;
        std::string engine;
        std::string configExtra;
        std::string_view upAfter;  // what the engine is sent once the bridge is up
        std::string firstMoveSent;
        std::string secondMoveSent;
    };
    const Case cases[] = {
        {"the old engine", "moves=3334FU,8384FU\n", "", "ping\n", "7776FU\n", "2726FU\n"},
        {"a USI engine", "mode=usi\nmoves=3c3d,8c8d\n", "USI_ENGINE:./bonanza.exe\n", "setoption name USI_Ponder",
         "position startpos moves 7g7f\n", "position startpos moves 7g7f 3c3d 2g2f\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(std::string(SLOW_WAKING) + c.configExtra, c.engine);
        ASSERT_TRUE(receivedAtLeast(c.upAfter, 1)) << "the bridge did not come up: " << err();
        guiWrite(dir, "/NEW\r\n");
        ASSERT_TRUE(replyIs("/READY\r\n")) << "reply: " << reply() << "\n" << err();
        guiWrite(dir, "+7776FU\r\n");
        ASSERT_TRUE(replyIs("-3334FU\r")) << "reply: " << reply() << "\n" << err();
        guiWrite(dir, "+2726FU\r\n");
        ASSERT_TRUE(replyIs("-8384FU\r")) << "reply: " << reply() << "\n" << err();
        guiWrite(dir, "/EXIT\r\n");
        EXPECT_EQ(exitStatus(RELAY_BOUND + 5s), 0);
        EXPECT_EQ(countOf(received(), c.firstMoveSent), 1u) << received();
        EXPECT_EQ(countOf(received(), c.secondMoveSent), 1u) << received();
        WakeFigures woke = figures();
        ASSERT_TRUE(woke.found) << out();
        EXPECT_GE(woke.byCommandFile, 4u) << out();
        EXPECT_GE(woke.byEngine, 2u) << out();
        EXPECT_EQ(err().find("WARNING"), std::string::npos) << err();
        removeStartDir(dir);
    }
}

TEST_F(WakeTest, ALineWrittenInPiecesIsTakenOnceAndWhole) {
    struct Case {
        const char* name;
        std::string_view config;
        std::initializer_list<std::string_view> pieces;
    };
    const Case cases[] = {
        // Each piece wakes the bridge; only the one that ends the line
        // lets it take the line.
        {"truncated, then the move, then its line end", SLOW_WAKING, {"+77", "76FU", "\r", "\n"}},
        // A GUI that ends its line with nothing: the wake leaves it, the
        // poll at the end of the interval takes it as it stands.
        {"no line end at all", "MONITOR_INTERVAL:1000\nWAKE_ON_CHANGE:1\n", {"+7776FU"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAndWaitForFirstPing(c.config, "moves=3334FU\n");
        writeInPieces(c.pieces);
        ASSERT_TRUE(replyIs("-3334FU\r")) << "sent: " << sentByGui() << "\n" << err();
        // Another interval and more wakes, to show the line is not taken again.
        writeInPieces({"/MOVE\r\n"});
        ASSERT_TRUE(waitUntil([&] { return sentByGui().ends_with("move\n"); }, RELAY_BOUND)) << sentByGui();
        EXPECT_EQ(sentByGui(), "7776FU\nmove\n");
        guiWrite(dir, "/EXIT\r\n");
        EXPECT_EQ(exitStatus(RELAY_BOUND + 5s), 0);
        removeStartDir(dir);
    }
}

TEST_F(WakeTest, OtherFilesChangingDoNotWakeTheBridgeForNothing) {
    constexpr int APPENDS = 2000;
    constexpr int CREATED = 20;
    // The run's own files: the temporary files of guiWrite, command.b2g and
    // game.csa made afresh by /NEW.
    constexpr unsigned long long OWN_FILES = 10;
    startAndWaitForFirstPing(SLOW_WAKING, "moves=3334FU\n");
    guiWrite(dir, "/NEW\r\n");
    ASSERT_TRUE(replyIs("/READY\r\n")) << reply();
    // An engine's log written line by line, and files coming and going.
    std::FILE* log = std::fopen((dir.engineDir / "engine.log").string().c_str(), "wb");
    ASSERT_NE(log, nullptr);
    for (int i = 0; i < APPENDS; ++i) {
        std::fprintf(log, "info depth %d\n", i);
        std::fflush(log);
    }
    std::fclose(log);
    for (int i = 0; i < CREATED; ++i) {
        std::filesystem::path scratch = dir.engineDir / ("scratch-" + std::to_string(i) + ".txt");
        writeFile(scratch, "x");
        std::filesystem::remove(scratch);
    }
    // The bridge still relays at once.
    guiWrite(dir, "+7776FU\r\n");
    ASSERT_TRUE(replyIs("-3334FU\r")) << reply();
    guiWrite(dir, "/EXIT\r\n");
    EXPECT_EQ(exitStatus(RELAY_BOUND + 5s), 0);
    WakeFigures woke = figures();
    ASSERT_TRUE(woke.found) << out();
    if (onWindows()) {
        // Windows tells of every file's changes in the directory: each may
        // wake the bridge once, never more.
        EXPECT_LE(woke.byOthers, APPENDS + 2 * CREATED + OWN_FILES) << out();
    } else {
        // Linux watches command.g2b itself: writes to other files wake
        // nobody, only files created in the directory do.
        EXPECT_LE(woke.byOthers, CREATED + OWN_FILES) << out();
        EXPECT_LE(woke.woken, CREATED + 3 * OWN_FILES) << out();
    }
}

TEST_F(WakeTest, TheHeartbeatCountsIntervalsNotWakes) {
    struct Case {
        const char* name;
        std::string engine;
        int status;
    };
    const Case cases[] = {
        // Eleven cycles without a pong end the run, however many GUI lines
        // woke the bridge meanwhile; each cycle waits one second for the
        // engine's first byte after its interval, as without the key.
        {"a silent engine", "silent=1\n", 2},
        {"an engine that answers", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto started = Clock::now();
        startAndWaitForFirstPing(FAST_WAKING, c.engine);
        // A GUI line every 100 ms for three seconds: far more wakes than
        // cycles.
        for (int line = 0; line < 30; ++line) {
            guiWrite(dir, line % 2 == 0 ? "+7776FU\r\n" : "+2726FU\r\n");
            std::this_thread::sleep_for(100ms);
        }
        if (c.status == 0) guiWrite(dir, "/EXIT\r\n");
        EXPECT_EQ(exitStatus(60s), c.status);
        auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
        WakeFigures woke = figures();
        ASSERT_TRUE(woke.found) << out();
        // Most lines were taken, and woke the bridge.
        EXPECT_GE(countOf(sentByGui(), "FU\n"), 5u) << sentByGui();
        EXPECT_GE(woke.byCommandFile, 5u) << out();
        if (c.status == 2) {
            EXPECT_EQ(woke.cycles, 11u) << out();
            // Each cycle: its interval and the second for the first byte.
            EXPECT_GE(elapsedMs, 11 * 1020) << out();
        } else {
            // A cycle lasts its 20 ms interval at least.
            EXPECT_LE(woke.cycles, static_cast<unsigned long long>(elapsedMs / 20 + 1)) << out();
        }
        removeStartDir(dir);
    }
}

// The watch left out: a test library (no_inotify.cpp) loaded into the
// bridge makes inotify fail as the system does at its limits; at an
// interval of 0 there is nothing to wait for.
TEST_F(WakeTest, WithoutTheWatchTheBridgeSaysWhyOnceAndPolls) {
    struct Case {
        const char* name;
        std::string_view config;
        const char* failing;  // the inotify call made to fail; null: none
        const char* reason;   // why the watch cannot be set up; null: it is not wanted
    };
    const Case cases[] = {
        {"no inotify instance left", FAST_WAKING, "init",
         "inotify_init1 failed (Too many open files): the limit of inotify instances "
         "(fs.inotify.max_user_instances) or of open files is reached; raise it, or end other programs that "
         "watch files. It polls every 20 ms instead, as without the key"},
        {"no inotify watch left", FAST_WAKING, "watch",
         "inotify_add_watch on the directory failed (No space left on device): the limit of inotify watches "
         "(fs.inotify.max_user_watches) is reached; raise it with sysctl"},
        {"an interval of 0", "MONITOR_INTERVAL:0\nWAKE_ON_CHANGE:1\n", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.failing != nullptr && onWindows()) continue;  // the library is for Linux programs
        if (c.failing != nullptr) {
            std::string asan = std::getenv("ASAN_OPTIONS") != nullptr ? std::getenv("ASAN_OPTIONS") : "";
            setenv("LD_PRELOAD", MARVEK_NO_INOTIFY_LIBRARY, 1);
            setenv("MARVEK_TEST_INOTIFY_FAILS", c.failing, 1);
            // A sanitizer build wants its runtime first; the library only
            // stands in for two system calls.
            setenv("ASAN_OPTIONS", (asan + ":verify_asan_link_order=0").c_str(), 1);
            start(c.config, "moves=3334FU\n");
            unsetenv("LD_PRELOAD");
            unsetenv("MARVEK_TEST_INOTIFY_FAILS");
            setenv("ASAN_OPTIONS", asan.c_str(), 1);
        } else {
            start(c.config, "moves=3334FU\n");
        }
        ASSERT_TRUE(receivedAtLeast("ping\n", 1)) << err();
        guiWrite(dir, "+7776FU\r\n");
        ASSERT_TRUE(replyIs("-3334FU\r")) << err();
        guiWrite(dir, "/EXIT\r\n");
        EXPECT_EQ(exitStatus(), 0);
        std::string warning =
            c.reason != nullptr
                ? "WARNING: WAKE_ON_CHANGE:1 in marvek.cfg, but the bridge cannot watch " +
                      bridgePath(dir.engineDir / "command.g2b") + " for changes: " + c.reason
                : "WARNING: WAKE_ON_CHANGE:1 in marvek.cfg does nothing at MONITOR_INTERVAL:0, which polls without "
                  "pause; give MONITOR_INTERVAL the longest wait you accept (e.g. 1000) to wake on change instead.\n";
        EXPECT_NE(err().find(warning), std::string::npos) << err();
        EXPECT_EQ(countOf(err(), "WARNING"), 1u) << err();
        // It polls: no wakes, so no figures of them.
        EXPECT_FALSE(figures().found) << out();
        removeStartDir(dir);
    }
}

}  // namespace
}  // namespace marvek::e2e
