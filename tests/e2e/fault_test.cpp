// Faults on every side of the bridge: an engine that ends (in both engine
// dialects), cuts its output anywhere or floods it (an engine that falls
// silent: silent_engine_test); a GUI mailbox that is half written,
// huge, binary, missing, unreadable or a directory; a game record that
// shrinks or cannot be read; a start directory without the engine's.
// The bridge must go on (or end as the README says), lose or repeat no move
// or marker, and keep in the transcript what it read.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "dialects.h"
#include "fixture.h"

namespace marvek::e2e {
namespace {

// What the stand-in prints on start, as the transcript keeps it (every LF
// written as CR LF).
constexpr std::string_view BANNER_IN_TRANSCRIPT = BONANZA.startTranscript;

class FaultTest : public BridgeTest {
protected:
    std::string sentByGui() const { return withoutPings(received()); }

    bool engineGets(std::string_view expected) {
        return waitUntil([&] { return sentByGui() == expected; }, 10s);
    }
    bool replyIs(std::string_view bytes) {
        return waitUntil([&] { return reply() == bytes; }, 10s);
    }
    void newGame() {
        guiWrite(dir, "/NEW\r\n");
        ASSERT_TRUE(replyIs("/READY\r\n")) << "reply: " << reply();
    }
    // Lets `cycles` more cycles of the bridge pass: each sends one ping.
    void letCyclesPass(std::size_t cycles) {
        std::size_t now = countOf(received(), "ping\n");
        ASSERT_TRUE(receivedAtLeast("ping\n", now + cycles)) << "the bridge stopped cycling";
    }
};

// --- the engine ends ----------------------------------------------------------

struct EngineEndsRow {
    const char* name;
    const EngineDialect* dialect;
    std::string engine;
    bool midGame;            // it ends on reading the GUI's second move of a game
    std::string transcript;  // what it said, all of it kept
};

using EngineEnds = DialectTest<EngineEndsRow>;

TEST_P(EngineEnds, TheRunEndsWithoutAnswerAndKeepsWhatItSaid) {
    const EngineEndsRow& row = GetParam();
    startIn(row.engine);
    if (row.midGame) {
        ASSERT_TRUE(receivedAtLeast(dialect().upMark, 1));
        // A /NEW taken before the engine's first words are read would put
        // them into the game's transcript.
        ASSERT_TRUE(waitUntil([&] { return transcript() == dialect().startTranscript; }, 10s)) << transcript();
        newGame();
        play("+7776FU", "-3334FU\r");
        guiWrite(dir, "+2726FU\r\n");
    }
    EXPECT_EQ(exitStatus(), 2);  // not 128 + SIGPIPE for what goes into the closed pipe (a USI engine's "quit")
    EXPECT_EQ(transcript(), row.transcript);
    EXPECT_EQ(reply(), row.midGame ? "-3334FU\r" : "");
    // On Windows the notice is a message box, acknowledged by the harness.
    if (!onWindows()) {
        EXPECT_NE(err().find(dialect().noResponseNotice), std::string::npos) << err();
    }
    EXPECT_TRUE(out().ends_with(FAREWELL)) << out();
}

INSTANTIATE_TEST_SUITE_P(
    BothDialects, EngineEnds,
    ::testing::Values(
        EngineEndsRow{"bonanza_before_the_first_pong", &BONANZA, "exit_after_pings=0\n", false,
                      std::string(BONANZA.startTranscript)},
        EngineEndsRow{"bonanza_mid_game", &BONANZA, "moves=3334FU\nexit_after_gui_moves=2\n", true,
                      "move3334FU\r\r\ninfo tt 000:01\r\r\n"},
        // Its last output breaks off inside a move line and inside a "pong":
        // nothing of it is relayed, all of it is in the transcript.
        EngineEndsRow{"bonanza_inside_a_move_line", &BONANZA,
                      "moves=3334FU\nexit_after_gui_moves=2\nexit_text=move8384FU\\rpon\n", true,
                      "move3334FU\r\r\ninfo tt 000:01\r\r\nmove8384FU\rpon"},
        // Its last line, without a line feed, goes into the transcript as it is.
        EngineEndsRow{"usi_mid_game", &USI, "moves=3c3d\nexit_after_gui_moves=2\nexit_text=info string bye\n", true,
                      "bestmove 3c3d\r\ninfo string bye"}),
    rowName<EngineEndsRow>);

TEST_F(FaultTest, AWriteToAnEngineThatHasEndedDoesNotKillTheBridge) {
    // The engine ends after its first pong; the bridge's next ping and the
    // GUI's move then go into a pipe nobody reads (EPIPE, no SIGPIPE).
    startAndWaitForFirstPing("MONITOR_INTERVAL:150\n", "exit_after_pings=1\n");
    guiWrite(dir, "+7776FU\r\n");
    EXPECT_EQ(exitStatus(), 2);  // not 128 + SIGPIPE
    EXPECT_EQ(received(), "ping\n");
}

// --- the engine's output cut anywhere ------------------------------------------

TEST_F(FaultTest, APongCutAtEveryBytePositionIsHeardAndKeptOutOfTheTranscript) {
    // Ended by CR LF as on Windows, or by LF alone as an engine built for
    // Linux ends it; whole (cut 0) or cut after each of its bytes.
    struct Case {
        std::string_view eol;
        std::string_view answer;
        std::string_view bannerInTranscript;  // every LF written as CR LF
    };
    const Case cases[] = {
        {"crlf", "pong\r\n", BANNER_IN_TRANSCRIPT},
        {"lf", "pong\n", "Stand-in Bonanza 1.0\r\n"},
    };
    for (const Case& c : cases) {
        for (std::size_t cut = 0; cut < c.answer.size(); ++cut) {
            SCOPED_TRACE(std::string(c.eol) + ", cut after byte " + std::to_string(cut));
            start(FAST, "eol=" + std::string(c.eol) + "\nsplit_pong_at=" + std::to_string(cut) +
                            "\nsplit_pause_ms=40\n");
            ASSERT_TRUE(receivedAtLeast("ping\n", 4)) << "a cut pong went unheard";
            exitBridge();
            // Nothing but the banner, and the start of a pong still on its
            // way when "/EXIT" came (held back until then, then kept: it was
            // output).
            std::string rest = transcript();
            ASSERT_TRUE(rest.starts_with(c.bannerInTranscript)) << rest;
            rest.erase(0, c.bannerInTranscript.size());
            EXPECT_TRUE(rest.size() < c.answer.size() && c.answer.starts_with(rest)) << rest;
            removeStartDir(dir);
        }
    }
}

TEST_F(FaultTest, AMoveLineCutAtEveryBytePositionIsRelayedOnceAndWhole) {
    for (int cut = 1; cut < 12; ++cut) {  // "move3334FU\r\n"
        SCOPED_TRACE("cut after byte " + std::to_string(cut));
        startAndWaitForFirstPing(FAST, "moves=3334FU\nmove_delivery=split:" + std::to_string(cut) +
                                           "\nsplit_pause_ms=40\n");
        newGame();
        guiWrite(dir, "+7776FU\r\n");
        ASSERT_TRUE(replyIs("-3334FU\r")) << reply();
        ASSERT_TRUE(waitUntil([&] { return transcript().ends_with("move3334FU\r\r\ninfo tt 000:01\r\r\n"); }, 5s))
            << transcript();
        exitBridge();
        EXPECT_EQ(reply(), "-3334FU\r");
        removeStartDir(dir);
    }
}

// --- the engine's output floods ------------------------------------------------

TEST_F(FaultTest, AHundredMegabyteFloodInOneWriteReachesTheTranscriptWhole) {
    // 5,000,000 lines "info filler NNNNNN" (20 bytes with CR LF), a pong line
    // after every 20,000 bytes so the heartbeat holds; at no pause the bridge
    // reads it 4048 bytes a cycle.
    // Every pong line in the flood draws a ping, which the engine reads only
    // once its flood is out. Linux pipes hold the 25 KB of pings of 100 MB;
    // Windows pipes hold 4 KB, so there a tenth of the flood keeps the
    // bridge's writes from waiting on an engine that does not read.
    const std::uintmax_t FLOOD = onWindows() ? 10'000'000 : 100'000'000;
    const std::uintmax_t LINES = FLOOD / 20;
    start("MONITOR_INTERVAL:0\n", "flood_bytes=" + std::to_string(FLOOD) + "\nflood_pong_every=20000\n");
    const std::uintmax_t expectedSize = BANNER_IN_TRANSCRIPT.size() + FLOOD + LINES;
    std::filesystem::path log = dir.root / "marvek.log";
    ASSERT_TRUE(waitUntil([&] {
        std::error_code ignored;
        return std::filesystem::file_size(log, ignored) == expectedSize;
    }, 120s)) << "transcript size " << std::filesystem::file_size(log);
    // The flood's closing "pong\r\n" may still be on its way, cut after its
    // first bytes: an "/EXIT" taken now would end the run with those bytes
    // held back as engine output. At no pause the bridge reads on at once.
    std::this_thread::sleep_for(500ms);
    exitBridge();
    // Every line, in order, once; no pong line among them.
    std::ifstream in(log, std::ios::binary);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line + "\n", BANNER_IN_TRANSCRIPT);
    std::uintmax_t number = 0;
    char expected[32];
    bool inOrder = true;
    for (; std::getline(in, line); ++number) {
        std::snprintf(expected, sizeof expected, "info filler %06d\r\r", static_cast<int>(number % 1000000));
        if (line != expected) {
            inOrder = false;
            ADD_FAILURE() << "line " << number << ": " << line;
            break;
        }
    }
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(number, LINES);
}

TEST_F(FaultTest, AMegabyteLineWithoutLineFeedIsKeptButNeverRelayed) {
    // One line "move777..." of 1 MiB: a bare "pong" inside it every 20,000
    // bytes keeps the heartbeat; far too long for a reply.
    constexpr std::size_t LENGTH = 1 << 20;
    std::string line = "move";
    for (std::size_t since = 0; line.size() < LENGTH;) {
        line += '7';
        if (++since >= 20000 && line.size() < LENGTH) {
            line += "pong";
            since = 0;
        }
    }
    start("MONITOR_INTERVAL:0\n", "moves=3334FU\nflood_long_line=1\nflood_pong_every=20000\nflood_bytes=" + std::to_string(LENGTH) + "\n");
    std::string expected = std::string(BANNER_IN_TRANSCRIPT) + line + "\r\r\n";
    ASSERT_TRUE(waitUntil([&] {
        std::error_code ignored;
        return std::filesystem::file_size(dir.root / "marvek.log", ignored) == expected.size();
    }, 60s)) << transcript().size() << " bytes";
    EXPECT_EQ(transcript(), expected);
    EXPECT_FALSE(std::filesystem::exists(dir.engineDir / "command.b2g"));
    newGame();
    guiWrite(dir, "+7776FU\r\n");
    EXPECT_TRUE(replyIs("-3334FU\r")) << reply();
    exitBridge();
}

TEST_F(FaultTest, HeavyStderrFromTheEngineNeitherStopsTheGameNorReachesTheTranscript) {
    startAndWaitForFirstPing(FAST, "moves=3334FU\nstderr_flood_bytes=10000000\n");
    newGame();
    guiWrite(dir, "+7776FU\r\n");
    ASSERT_TRUE(replyIs("-3334FU\r"));
    exitBridge();
    EXPECT_GE(err().size(), 10'000'000u);
    EXPECT_EQ(transcript().find("stderr filler"), std::string::npos);
}

// --- the GUI's mailbox ----------------------------------------------------------

TEST_F(FaultTest, OddCommandLinesAreTakenByTheRulesForLines) {
    using namespace std::string_literals;
    startAndWaitForFirstPing(FAST, "");
    // Written in place in two goes: the bridge may take the first part as a
    // line of its own (the README asks the GUI to write the file in one go).
    writeFile(dir.engineDir / "command.g2b", "+77");
    ASSERT_TRUE(engineGets("77\n"));
    writeFile(dir.engineDir / "command.g2b", "+7776FU\r\n");
    ASSERT_TRUE(engineGets("77\n7776FU\n"));
    // A first line of 1 MB: its first 4047 characters, upper-cased, count.
    guiWrite(dir, "+" + std::string(1 << 20, 'a') + "\r\n/EXIT\r\n");
    std::string sent = "77\n7776FU\n" + std::string(4046, 'A') + "\n";
    ASSERT_TRUE(engineGets(sent));
    // Binary bytes: upper-casing leaves them, a NUL ends the line.
    guiWrite(dir, "+\x01\xff\x80q\0/EXIT\r\n"s);
    sent += "\x01\xff\x80Q\n";
    ASSERT_TRUE(engineGets(sent));
    guiWrite(dir, "\0/EXIT\r\n"s);  // an empty line: nothing
    guiWrite(dir, "%toryo\xfe\r\n");
    sent += "%TORYO\n";
    ASSERT_TRUE(engineGets(sent));
    exitBridge();
}

TEST_F(FaultTest, ACommandFileThatCannotBeReadIsSkippedUntilItIsAFileAgain) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> obstruct;
    };
    std::vector<Case> cases = {
        {"deleted", [](const std::filesystem::path& file) { std::filesystem::remove(file); }},
        {"a directory", [](const std::filesystem::path& file) {
             std::filesystem::create_directory(file);
             writeFile(file / "inside", "/EXIT\r\n");
         }},
        // Permissions do not stop root; a link to itself stops everyone.
        {"a link to itself", [](const std::filesystem::path& file) { std::filesystem::create_symlink(file.filename(), file); }},
    };
    if (geteuid() != 0) {
        cases.push_back({"unreadable (mode 000)", [](const std::filesystem::path& file) {
                             writeFile(file, "/EXIT\r\n");
                             chmod(file.c_str(), 0);
                         }});
    }
    startAndWaitForFirstPing(FAST, "");
    std::filesystem::path file = dir.engineDir / "command.g2b";
    std::string sent;
    guiWrite(dir, "/MOVE\r\n");
    sent += "move\n";
    ASSERT_TRUE(engineGets(sent));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        std::filesystem::remove(file);
        cases[i].obstruct(file);
        letCyclesPass(5);
        EXPECT_EQ(sentByGui(), sent);
        std::filesystem::remove_all(file);
        // The line taken last does not count again when the file comes back...
        guiWrite(dir, "/MOVE\r\n");
        letCyclesPass(3);
        EXPECT_EQ(sentByGui(), sent);
        // ...a different one does.
        guiWrite(dir, "+" + std::to_string(i + 1) + "\r\n");
        sent += std::to_string(i + 1) + "\n";
        ASSERT_TRUE(engineGets(sent));
        guiWrite(dir, "/MOVE\r\n");
        sent += "move\n";
        ASSERT_TRUE(engineGets(sent));
    }
    EXPECT_FALSE(run.process.finished);
    exitBridge();
}

TEST_F(FaultTest, AReplyThatCannotBeWrittenIsLostButTheGameGoesOn) {
    startAndWaitForFirstPing(FAST, "moves=3334FU,8384FU\n");
    std::filesystem::path replyFile = dir.engineDir / "command.b2g";
    std::filesystem::create_directory(replyFile);
    writeFile(replyFile / "inside", "");  // not empty: it outlives the reset
    guiWrite(dir, "/NEW\r\n");
    ASSERT_TRUE(engineGets("new\n"));
    guiWrite(dir, "+7776FU\r\n");
    ASSERT_TRUE(engineGets("new\n7776FU\n"));
    ASSERT_TRUE(waitUntil([&] { return transcript().find("move3334FU") != std::string::npos; }, 5s));
    std::filesystem::remove_all(replyFile);
    guiWrite(dir, "+2726FU\r\n");
    EXPECT_TRUE(replyIs("-8384FU\r")) << reply();
    exitBridge();
}

// --- the game record ------------------------------------------------------------

TEST_F(FaultTest, ARecordStartedAfreshBelowTheWatermarkIsReadFromItsStart) {
    startAndWaitForFirstPing(FAST, "moves=3334FU,8384FU\n");
    newGame();
    guiWrite(dir, "+7776FU\r\n");
    ASSERT_TRUE(replyIs("-3334FU\r"));
    std::filesystem::path record = dir.engineDir / "game.csa";
    ASSERT_GT(std::filesystem::file_size(record), 30u);
    letCyclesPass(2);  // the bridge's watermark is past the moves now
    writeFile(record, "%TORYO\n");
    EXPECT_TRUE(replyIs("%TORYO\r\n")) << reply();
    std::this_thread::sleep_for(200ms);
    exitBridge();
    EXPECT_EQ(countOf(err(), "BONANZA RESIGNED.\n"), 1u) << err();
}

TEST_F(FaultTest, ARecordThatCannotBeReadEndsNoGameButStopsNothing) {
    for (std::string_view obstacle : {"directory", "link to itself"}) {
        SCOPED_TRACE(obstacle);
        startAndWaitForFirstPing(FAST, "moves=3334FU\nresign_after=1\n");
        std::filesystem::path record = dir.engineDir / "game.csa";
        std::filesystem::remove(record);
        if (obstacle == "directory") {
            std::filesystem::create_directory(record);
        } else {
            std::filesystem::create_symlink("game.csa", record);
        }
        newGame();
        guiWrite(dir, "+7776FU\r\n");
        ASSERT_TRUE(waitUntil([&] { return transcript().find("resign\r\r\n") != std::string::npos; }, 5s));
        letCyclesPass(3);
        EXPECT_EQ(reply(), "/READY\r\n");  // the engine resigned, but no record says so
        exitBridge();
        removeStartDir(dir);
    }
}

// --- the start directory --------------------------------------------------------

TEST_F(FaultTest, ASettingsFileThatIsADirectoryGivesTheDefaults) {
    dir = makeStartDir("", "");
    std::filesystem::create_directory(dir.root / "marvek.cfg");
    run = startBridge(dir);
    ASSERT_TRUE(receivedAtLeast("ping\n", 1));
    exitBridge();
    EXPECT_NE(out().find("can't read: marvek.cfg\nuse default setting of marvek.exe\n"), std::string::npos) << out();
    EXPECT_NE(err().find("set Monitor Interval to : 1000\n"), std::string::npos) << err();
}

TEST_F(FaultTest, StartedInsideTheEngineDirectoryItWorksFromThere) {
    // No bonanza/ below the current directory: the bridge says so and works
    // where it is, so the settings and the transcript are one level up, as
    // for a bridge that was placed inside the engine's own folder.
    dir = makeStartDir(FAST, "");
    run = startBridgeIn(dir, dir.engineDir, {});
    ASSERT_TRUE(receivedAtLeast("ping\n", 1)) << err();
    exitBridge();
    // The warning names the full paths the two files are then taken from.
    EXPECT_NE(err().find("WARNING: no engine directory " + bridgePath(dir.engineDir / "bonanza") +
                         "; working in the current directory, so the settings are read from " +
                         bridgePath(dir.root / "marvek.cfg") + " and the transcript is written to " +
                         bridgePath(dir.root / "marvek.log") + ". For the usual layout start the bridge in the "
                         "directory that holds marvek.cfg and bonanza/.\n"),
              std::string::npos)
        << err();
    EXPECT_NE(out().find("open: marvek.log\nread: marvek.cfg\n"), std::string::npos) << out();
    EXPECT_TRUE(std::filesystem::exists(dir.root / "marvek.log"));
}

}  // namespace
}  // namespace marvek::e2e
