// A long run of the real bridge at MONITOR_INTERVAL:0 against the stand-in
// engine, with the GUI's moves and the engine's answers flowing the whole
// time and a new game whenever the engine has resigned. The stand-in engine
// writes "/EXIT" into command.g2b once it has answered the chosen number of
// pings, so the run ends at a chosen cycle with no help from the bridge.
//
// At the end the bridge must hold as much resident memory and as many
// descriptors as after its first 1,000 cycles, and the transcript must be
// exactly what the engine printed in the last game.
//   MARVEK_SOAK_CYCLES    cycles to run (default 20000)
//   MARVEK_SOAK_VALGRIND  a file: run the bridge under valgrind memcheck,
//                         its log there (memory and descriptors are then
//                         valgrind's and are not compared)
//   MARVEK_SOAK_REPORT    a file to append the figures to
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "fixture.h"

namespace marvek::e2e {
namespace {

// The engine's moves in one game; after the last it resigns.
const std::vector<std::string> ENGINE_MOVES = {"3334FU", "8384FU", "8485FU", "2288UM", "3122GI",
                                               "4132KI", "5142OU", "7162GI", "6152KI", "9394FU"};
const std::string GUI_MOVES[2] = {"+7776FU\r\n", "+2726FU\r\n"};

struct Sample {
    std::size_t cycles = 0;
    long residentKb = -1;
    std::size_t descriptors = 0;
};

long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    }
    return -1;
}

// The bridge's open descriptors, in two counts. The mailbox files and the
// record are open for a moment within a cycle (a replaced command.g2b then
// shows as "(deleted)") and are left out. The transcript is closed and
// opened again by every new game, so it is counted on its own: never more
// than one.
struct Descriptors {
    std::size_t kept = 0;        // all but the transcript
    std::size_t transcript = 0;  // those open on marvek.log
};

Descriptors descriptors(pid_t pid) {
    Descriptors count;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
        std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
        if (target.empty()) continue;  // closed since the listing
        if (target.find("command.g2b") != std::string::npos || target.find("command.b2g") != std::string::npos ||
            target.find("game.csa") != std::string::npos) {
            continue;
        }
        if (target.find("marvek.log") != std::string::npos) {
            ++count.transcript;
        } else {
            ++count.kept;
        }
    }
    return count;
}

std::size_t fromEnvironment(const char* name, std::size_t fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::stoul(value) : fallback;
}


using Soak = BridgeTest;

TEST_F(Soak, MemoryDescriptorsAndTranscriptHoldOverALongRun) {
    if (onWindows()) GTEST_SKIP() << "reads the bridge's memory and descriptors from /proc";
    const std::size_t cycles = fromEnvironment("MARVEK_SOAK_CYCLES", 20000);
    const char* valgrindLog = std::getenv("MARVEK_SOAK_VALGRIND");
    const bool underValgrind = valgrindLog != nullptr && *valgrindLog != '\0';
    std::string moves;
    for (const std::string& move : ENGINE_MOVES) moves += (moves.empty() ? "" : ",") + move;
    dir = makeStartDir("MONITOR_INTERVAL:0\n", "moves=" + moves + "\nexit_command_after_pings=" +
                                                   std::to_string(cycles) + "\n");
    std::vector<std::string> command = {launch().bridge};
    if (underValgrind) {
        command = {"valgrind", "--tool=memcheck", "--leak-check=full", "--show-leak-kinds=all",
                   "--errors-for-leak-kinds=definite,indirect,possible", "--error-exitcode=99",
                   std::string("--log-file=") + valgrindLog, launch().bridge};
    }
    run.dir = dir;
    run.stdoutPath = dir.root / "stdout.txt";
    run.stderrPath = dir.root / "stderr.txt";
    run.process = startProcess(command, dir.root, run.stdoutPath, run.stderrPath);
    ASSERT_GT(run.process.pid, 0);
    ASSERT_TRUE(receivedAtLeast("ping\n", 1, 60s)) << err();

    Sample first;
    Sample last;
    std::size_t mostTranscripts = 0;
    auto sample = [&] {
        std::size_t pings = countOf(received(), "ping\n");
        // Near the chosen cycle "/EXIT" may already be on its way, and the
        // shutdown closes the engine's input and the transcript: the last
        // look is taken well before. Without pause the bridge runs some 20
        // cycles a millisecond, while a look at /proc takes longer.
        if (pings + 2000 >= cycles) return;
        Descriptors open = descriptors(run.process.pid);
        Sample now{pings, residentKb(run.process.pid), open.kept};
        if (now.residentKb < 0) return;  // ended meanwhile
        mostTranscripts = std::max(mostTranscripts, open.transcript);
        if (first.cycles < 1000 && pings >= 1000) first = now;
        last = now;
    };
    // The GUI's side: a game of GUI moves against the engine's, each reply
    // awaited; a new game once the engine resigns; until the bridge ends.
    std::size_t games = 0;
    std::size_t replies = 0;
    std::size_t repliedThisGame = 0;
    auto lastSample = Clock::now();
    bool ended = false;
    auto awaitReply = [&](std::string_view expected) {
        for (;;) {
            if (reply() == expected) return true;
            if (hasExited(run.process)) {
                ended = true;
                return false;
            }
            if (Clock::now() - lastSample > 10ms) {
                sample();
                lastSample = Clock::now();
            }
            std::this_thread::sleep_for(200us);
        }
    };
    bool newGameAsked = false;  // a "/NEW" written, its "/READY" not seen yet
    while (!ended) {
        guiWrite(dir, "/NEW\r\n");
        newGameAsked = true;
        if (!awaitReply("/READY\r\n")) break;
        newGameAsked = false;
        ++games;
        repliedThisGame = 0;
        for (std::size_t move = 0; move <= ENGINE_MOVES.size() && !ended; ++move) {
            guiWrite(dir, GUI_MOVES[move % 2]);
            std::string expected = move < ENGINE_MOVES.size() ? "-" + ENGINE_MOVES[move] + "\r" : "%TORYO\r\n";
            if (!awaitReply(expected)) break;
            ++replies;
            ++repliedThisGame;
        }
    }
    ASSERT_TRUE(waitForExit(run.process, 60s));
    EXPECT_EQ(run.process.exitStatus, 0) << err();
    std::size_t pings = countOf(received(), "ping\n");
    EXPECT_GE(pings, cycles);
    EXPECT_GT(games, 1u);

    // The last game's transcript: the engine's moves in order, each once,
    // perhaps one more whose reply the GUI had not seen yet, perhaps the
    // resignation; never a pong.
    std::string expected;
    std::string transcriptNow = transcript();
    for (std::size_t move = 0; move <= ENGINE_MOVES.size(); ++move) {
        if (move >= repliedThisGame && transcriptNow == expected) break;
        expected += move < ENGINE_MOVES.size() ? "move" + ENGINE_MOVES[move] + "\r\r\ninfo tt 000:01\r\r\n"
                                               : std::string("resign\r\r\n");
    }
    // The engine's "/EXIT" can follow a "/NEW" that the bridge took, which
    // emptied the transcript, before its "/READY" was seen.
    if (!(newGameAsked && transcriptNow.empty())) {
        EXPECT_EQ(transcriptNow, expected) << "after " << repliedThisGame << " replies in the last game";
    }

    std::string figures = "soak: " + std::to_string(pings) + " cycles, " + std::to_string(games) + " games, " +
                          std::to_string(replies) + " replies";
    if (underValgrind) {
        std::string log = readFile(valgrindLog);
        EXPECT_NE(log.find("ERROR SUMMARY: 0 errors"), std::string::npos) << log;
        bool noLeak = log.find("All heap blocks were freed") != std::string::npos ||
                      (log.find("definitely lost: 0 bytes") != std::string::npos &&
                       log.find("indirectly lost: 0 bytes") != std::string::npos &&
                       log.find("possibly lost: 0 bytes") != std::string::npos) ||
                      log.find("LEAK SUMMARY") == std::string::npos;
        EXPECT_TRUE(noLeak) << log;
        figures += "; valgrind: " + log.substr(log.find("HEAP SUMMARY"));
    } else {
        ASSERT_GE(first.cycles, 1000u) << "no sample after 1,000 cycles";
        ASSERT_GT(last.cycles, first.cycles);
        EXPECT_EQ(last.descriptors, first.descriptors);
        EXPECT_EQ(mostTranscripts, 1u) << "the transcript was open more than once, or never";
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer keeps freed memory in quarantine by design: the
        // resident size says nothing about the bridge here.
#else
        EXPECT_EQ(last.residentKb, first.residentKb);
#endif
        figures += "; at cycle " + std::to_string(first.cycles) + ": VmRSS " + std::to_string(first.residentKb) +
                   " kB, " + std::to_string(first.descriptors) + " descriptors; at cycle " +
                   std::to_string(last.cycles) + ": VmRSS " + std::to_string(last.residentKb) + " kB, " +
                   std::to_string(last.descriptors) + " descriptors (besides the transcript, open once)\n";
    }
    std::printf("%s", figures.c_str());
    if (const char* report = std::getenv("MARVEK_SOAK_REPORT"); report != nullptr && *report != '\0') {
        appendFile(report, figures);
    }
}

}  // namespace
}  // namespace marvek::e2e
