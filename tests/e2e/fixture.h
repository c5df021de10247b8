// A scenario's start directory and bridge run, cleaned up whatever happens.
#pragma once

#include <signal.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "harness.h"

namespace marvek::e2e {

class BridgeTest : public ::testing::Test {
protected:
    void TearDown() override {
        killProcess(run.process);
        if (!HasFailure()) removeStartDir(dir);
    }

    // Lays out the start directory and starts the bridge in it.
    void start(std::string_view config, std::string_view engineConfig, bool withEngine = true,
               bool combinedOutput = false) {
        dir = makeStartDir(config, engineConfig, withEngine);
        run = startBridge(dir, combinedOutput);
        ASSERT_GT(run.process.pid, 0) << "could not launch " << launch().bridge;
    }

    // The bridge clears the mailbox while it starts up: a GUI line written
    // before its first ping could be removed unread.
    void startAndWaitForFirstPing(std::string_view config, std::string_view engineConfig) {
        start(config, engineConfig);
        ASSERT_TRUE(receivedAtLeast("ping\n", 1)) << "the bridge did not come up: " << err();
    }

    // Waits for the bridge to end; a run that overstays is killed and fails.
    // On Windows the bridge's notices are message boxes: they are
    // acknowledged as they come, and a run that ended by its shutdown (the
    // GUI's /EXIT, an engine that stopped answering) must have shown the
    // "Exit." box since the last such check.
    // A --check run (showsExitBox false) has no such box.
    int exitStatus(std::chrono::milliseconds deadline = 20s, bool showsExitBox = true) {
        bool ended = onWindows() ? waitForExitAcknowledgingBoxes(run.process, deadline)
                                 : waitForExit(run.process, deadline);
        EXPECT_TRUE(ended) << "the bridge did not end in time";
        if (onWindows() && ended) {
            const std::vector<std::string>& boxes = acknowledgedBoxes();
            bool shutDown = showsExitBox && (run.process.exitStatus == 0 || run.process.exitStatus == 2);
            bool exitBoxSeen = std::find(boxes.begin() + static_cast<std::ptrdiff_t>(boxesChecked), boxes.end(), "") !=
                               boxes.end();
            EXPECT_TRUE(exitBoxSeen || !shutDown) << "the run ended without an \"Exit.\" box";
            boxesChecked = boxes.size();
        }
        return run.process.exitStatus;
    }

    // Console output; on Windows the C runtime ends its lines in CR LF.
    std::string out() const { return consoleText(readFile(run.stdoutPath)); }
    std::string err() const { return consoleText(readFile(run.stderrPath)); }
    std::string received() const { return readFile(dir.engineDir / "standin.received"); }
    std::string transcript() const { return readFile(dir.root / "marvek.log"); }
    std::string reply() const { return readFile(dir.engineDir / "command.b2g"); }

    bool receivedAtLeast(std::string_view word, std::size_t count, std::chrono::milliseconds deadline = 10s) {
        return waitUntil([&] { return countOf(received(), word) >= count; }, deadline);
    }

    // The running engine of this start directory (-1 when there is not
    // exactly one), and whether it is gone within the deadline.
    pid_t theEngine() {
        std::vector<pid_t> found;
        waitUntil([&] { return (found = engineProcesses(dir)).size() == 1; }, 10s);
        return found.size() == 1 ? found[0] : -1;
    }
    bool engineGone() {
        return waitUntil([&] { return engineProcesses(dir).empty(); }, 10s);
    }
    void killEngines() {
        for (pid_t pid : engineProcesses(dir)) kill(pid, SIGKILL);
    }

    // Sends "/EXIT" and expects the normal end.
    void exitBridge() {
        guiWrite(dir, "/EXIT\r\n");
        EXPECT_EQ(exitStatus(), 0);
    }

    StartDir dir;
    BridgeRun run;
    std::size_t boxesChecked = acknowledgedBoxes().size();  // boxes of earlier runs
};

inline constexpr std::string_view FAST = "MONITOR_INTERVAL:20\n";

}  // namespace marvek::e2e
