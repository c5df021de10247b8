// What a person setting up a USI engine by hand meets in a run: where a
// program named in USI_ENGINE is looked for, why one does not start or
// never gets ready (on the console and, on Windows, in a box, since a
// double-clicked console closes with the bridge), and the USI_OPTION lines
// checked against what the engine declares.
#include <cstdlib>
#include <string>
#include <vector>

#include "fixture.h"

namespace marvek::e2e {
namespace {

constexpr std::string_view CHECK_HINT = "; then run marvek --check in the start directory to test the set-up\n";
// After a silence at the default priority, idle.
constexpr std::string_view IDLE_HINT =
    " (at PRIORITY:-15 it runs only when the machine is otherwise idle, so a busy machine may hold it up: "
    "PRIORITY:0 runs it at normal priority)";

class UsiSetUp : public BridgeTest {
protected:
    // The end of a run whose engine did not come up. On Windows its box is
    // looked for by caption while the run waits on it.
    int failedStartStatus(const std::string& screenshot) {
        if (onWindows()) {
            EXPECT_EQ(acknowledgeBox("ERROR", outputDir() / (screenshot + ".png"), 40), 0)
                << "no ERROR box for a failed start; stderr: " << err();
        }
        return exitStatus(40s);
    }

    // The program file name as the system gives it.
    static std::string program(std::string_view name) { return std::string(name) + (onWindows() ? ".exe" : ""); }
};

TEST_F(UsiSetUp, AProgramThatCannotBeStartedIsNamedWithWhatToDo) {
    struct Case {
        const char* name;
        std::string configured;  // USI_ENGINE as written
        std::string problem;     // after the program's name; "@" stands for the engine directory
        void (*prepare)(const StartDir& dir);
    };
    const auto nothing = [](const StartDir&) {};
    const std::string separator = onWindows() ? "\\" : "/";
    std::vector<Case> cases = {
        {"no such file", "./no-such-engine.exe",
         "there is no file @" + separator + "no-such-engine.exe; give the full path of the engine's program file",
         nothing},
        {"a directory", "./engines",
         "@" + separator + "engines is a directory; give the path of the engine's program file in it",
         [](const StartDir& dir) { std::filesystem::create_directory(dir.engineDir / "engines"); }},
        {"no program", "./notes.exe",
         "@" + separator + "notes.exe is not a program for this system: put a build of the engine for this system "
         "there",
         [](const StartDir& dir) {
             writeFile(dir.engineDir / "notes.exe", "no program\n");
             std::filesystem::permissions(dir.engineDir / "notes.exe", std::filesystem::perms::owner_all);
         }},
    };
    if (onWindows()) {
        // Windows makes a full path of a directory that does not exist.
        cases.push_back({"no such directory", "no such dir/engine.exe",
                         "there is no file @\\no such dir\\engine.exe; give the full path of the engine's program file",
                         nothing});
    } else {
        cases.push_back({"no such directory", "no such dir/engine.exe",
                         "the directory of \"no such dir/engine.exe\" does not exist; give the full path of the "
                         "engine's program file",
                         nothing});
        cases.push_back({"not executable", "./engine", "@/engine is not executable: chmod +x @/engine",
                         [](const StartDir& dir) {
                             writeFile(dir.engineDir / "engine", "#!/bin/sh\n");
                             std::filesystem::permissions(dir.engineDir / "engine",
                                                          std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::owner_write);
                         }});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir = makeStartDir("MONITOR_INTERVAL:20\nUSI_ENGINE:" + c.configured + "\n", "");
        c.prepare(dir);
        run = startBridge(dir);
        EXPECT_EQ(failedStartStatus(std::string("start-failure-") + c.name), 1);
        std::string problem = c.problem;
        for (std::size_t at = problem.find('@'); at != std::string::npos; at = problem.find('@')) {
            problem.replace(at, 1, bridgePath(dir.engineDir));
        }
        EXPECT_NE(err().find("ERROR: can't start the USI engine \"" + c.configured +
                             "\" (USI_ENGINE in marvek.cfg): " + problem + std::string(CHECK_HINT)),
                  std::string::npos)
            << err();
        EXPECT_EQ(out().find("start:"), std::string::npos) << out();
        EXPECT_FALSE(std::filesystem::exists(dir.engineDir / "standin.received"));
        removeStartDir(dir);
    }
}

TEST_F(UsiSetUp, AnEngineThatDoesNotComeUpIsEndedAndNamedWithWhatItDid) {
    struct Case {
        const char* name;
        std::string engine;  // standin.cfg
        std::string failure;
        std::string received;
        std::string transcript;  // what it said is kept, its line ends as CR LF
    };
    const std::vector<Case> cases = {
        {"silent", "mode=usi\nusiok=0\n",
         "did not answer \"usi\" within 10 s: it printed nothing, so it is no USI engine or it hangs" +
             std::string(IDLE_HINT),
         "usi\n", ""},
        // The old engine prints its banner and takes "usi" for a bad command.
        {"the old engine", "",
         "did not answer \"usi\" with \"usiok\" within 10 s: it printed 1 line (the first: \"Stand-in Bonanza 1.0\"), "
         "so it is no USI engine or not in its USI mode" + std::string(IDLE_HINT),
         "usi\n", "Stand-in Bonanza 1.0\r\n"},
        {"ends", "exit_after_pings=0\n",
         "ended without answering \"usi\" with \"usiok\"; its last words: \"Stand-in Bonanza 1.0\"", "",
         "Stand-in Bonanza 1.0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start("MONITOR_INTERVAL:20\nUSI_ENGINE:./bonanza.exe\nUSI_OPTION:Skill Level=3\n", c.engine);
        EXPECT_EQ(failedStartStatus(std::string("usi-failure-") + c.name), 1);
        EXPECT_NE(err().find("ERROR: the USI engine " + bridgePath(dir.engineDir / "bonanza.exe") +
                             " (USI_ENGINE in marvek.cfg) " + c.failure +
                             "; check that it is a USI engine and that its files are beside it" +
                             std::string(CHECK_HINT)),
                  std::string::npos)
            << err();
        EXPECT_NE(out().find("start: " + bridgePath(dir.engineDir / "bonanza.exe")), std::string::npos) << out();
        EXPECT_EQ(received(), c.received);
        EXPECT_EQ(transcript(), c.transcript);
        EXPECT_FALSE(runsFrom(dir));
        removeStartDir(dir);
    }
}

TEST_F(UsiSetUp, AnEngineThatNeverGetsReadyForItsFirstGameIsAFailedStart) {
    // It takes the first "isready", at the first /NEW, for longer than the
    // minute an engine may be silent.
    start("MONITOR_INTERVAL:20\nUSI_ENGINE:./bonanza.exe\n", "mode=usi\nready_load_ms=90000\nkeepalive_ms=0\n");
    ASSERT_TRUE(receivedAtLeast("setoption name USI_Ponder", 1)) << err();
    guiWrite(dir, "/NEW\r\n");
    ASSERT_TRUE(receivedAtLeast("isready\n", 1)) << err();
    if (onWindows()) {
        EXPECT_EQ(acknowledgeBox("ERROR", outputDir() / "usi-failure-never-ready.png", 90), 0) << err();
    }
    EXPECT_EQ(exitStatus(120s), 2);
    const std::string why = "the USI engine " + bridgePath(dir.engineDir / "bonanza.exe") +
                            " (USI_ENGINE in marvek.cfg) answered \"usi\", but not \"isready\" with \"readyok\": it "
                            "printed nothing for 60 s, so it hangs while loading; check that its files (evaluation, "
                            "book) are beside it and its options fit this machine" +
                            std::string(CHECK_HINT.substr(0, CHECK_HINT.size() - 1));
    EXPECT_NE(err().find("ERROR: " + why + "\n"), std::string::npos) << err();
    // The notice that ends the run says the same.
    if (!onWindows()) {
        EXPECT_NE(err().find("[ERROR] ERROR: No response from Stand-in USI 1.0: " + why + ".\n"), std::string::npos)
            << err();
    }
    EXPECT_EQ(reply(), "");
    EXPECT_FALSE(runsFrom(dir));
}

TEST_F(UsiSetUp, OptionsTheEngineDoesNotTakeAreNamedOnTheConsoleAndSentAllTheSame) {
    start("MONITOR_INTERVAL:20\nUSI_ENGINE:./bonanza.exe\nUSI_OPTION:Skil Level=3\nUSI_OPTION:Skill Level=30\n"
          "USI_OPTION:Skill Level=-5\nUSI_OPTION:USI_Hash=256\n",
          "mode=usi\nmoves=3c3d\n");
    ASSERT_TRUE(receivedAtLeast("setoption name USI_Hash", 1)) << err();
    exitBridge();
    const std::string tail = " (it is sent all the same; marvek --check lists the engine's options)\n";
    EXPECT_NE(err().find("WARNING: marvek.cfg: USI_OPTION:Skil Level=3: the engine has no such option; did you mean "
                         "Skill Level?" + tail +
                         "WARNING: marvek.cfg: USI_OPTION:Skill Level=30: \"30\" is out of range; Skill Level takes "
                         "a whole number from -20 to 20" + tail),
              std::string::npos)
        << err();
    EXPECT_EQ(countOf(err(), "WARNING"), 2u) << err();
    EXPECT_TRUE(received().starts_with("usi\nsetoption name USI_Ponder value false\nsetoption name Skil Level value 3\n"
                                       "setoption name Skill Level value 30\nsetoption name Skill Level value -5\n"
                                       "setoption name USI_Hash value 256\n"))
        << received();
}

TEST_F(UsiSetUp, AFileSavedByNotepadWithAQuotedPathAsExplorerCopiesIt) {
    // A byte-order mark and CR LF line ends, as Notepad saves UTF-8, and on
    // the first line a full path with blanks in double quotes.
    dir = makeStartDir("", "", false);
    const std::filesystem::path programDirectory = dir.root / "My Engines" / "Stand in";
    std::filesystem::create_directories(programDirectory);
    std::filesystem::copy_file(launch().engine, programDirectory / "stand in.exe");
    writeFile(programDirectory / "standin.cfg", "mode=usi\nmoves=3c3d\n");
    const std::string program = bridgePath(programDirectory / "stand in.exe");
    writeFile(dir.root / "marvek.cfg", "\xEF\xBB\xBFUSI_ENGINE:\"" + program + "\"\r\nMONITOR_INTERVAL:20\r\n");
    run = startBridge(dir);
    ASSERT_TRUE(waitUntil([&] { return readFile(programDirectory / "standin.received").starts_with("usi\n"); }, 20s))
        << err();
    guiWrite(dir, "/NEW\r\n");
    ASSERT_TRUE(waitUntil([&] { return reply() == "/READY\r\n"; }, 10s)) << err();
    exitBridge();
    EXPECT_EQ(err().find("WARNING"), std::string::npos) << err();
    EXPECT_NE(err().find("set USI Engine to : " + program + "\n"), std::string::npos) << err();
    EXPECT_NE(out().find("start: " + program + "\n"), std::string::npos) << out();
}

TEST_F(UsiSetUp, UsiOptionsWithoutAUsiEngineAreNamedAndTheOldEnginePlaysWithoutThem) {
    start("MONITOR_INTERVAL:20\nUSI_OPTION:Skill Level=3\nUSI_OPTION:Threads=2\n", "");
    ASSERT_TRUE(receivedAtLeast("ping\n", 1)) << err();
    exitBridge();
    EXPECT_TRUE(err().starts_with("WARNING: marvek.cfg line 2 (and 3): USI_OPTION is used only with a USI engine, and "
                                  "no USI_ENGINE: line names one, so these lines are ignored; add USI_ENGINE:<program> "
                                  "to play a USI engine, or remove them\nset Thread Priority to : -15\n"))
        << err();
    EXPECT_EQ(err().find("set USI Option"), std::string::npos) << err();
    EXPECT_NE(out().find("start: bonanza.exe csa_shogi\n"), std::string::npos) << out();
}

TEST_F(UsiSetUp, ABareNameIsLookedForInTheEngineDirectoryThenBesideTheBridgeThenOnPath) {
    struct Case {
        const char* name;
        std::vector<std::string> placed;  // where copies of the engine are: "engine", "bridge", "path"
        std::string winner;
    };
    const std::vector<Case> cases = {
        {"all three", {"engine", "bridge", "path"}, "engine"},
        {"beside the bridge and on PATH", {"bridge", "path"}, "bridge"},
        {"on PATH only", {"path"}, "path"},
    };
    const char* pathVariable = onWindows() ? "WINEPATH" : "PATH";
    const char* previous = std::getenv(pathVariable);
    const std::string previousPath = previous != nullptr ? previous : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Named without ".exe": Windows adds it.
        dir = makeStartDir("MONITOR_INTERVAL:20\nUSI_ENGINE:my-usi-engine\n", "", false);
        const std::filesystem::path bridgeDir = dir.root / "bridge";
        const std::filesystem::path pathDir = dir.root / "on path";
        std::filesystem::create_directories(bridgeDir);
        std::filesystem::create_directories(pathDir);
        const std::filesystem::path bridge = bridgeDir / std::filesystem::path(launch().bridge).filename();
        std::filesystem::copy_file(launch().bridge, bridge);
        auto directoryOf = [&](const std::string& place) {
            return place == "engine" ? dir.engineDir : place == "bridge" ? bridgeDir : pathDir;
        };
        for (const std::string& place : c.placed) {
            std::filesystem::copy_file(launch().engine, directoryOf(place) / program("my-usi-engine"));
            writeFile(directoryOf(place) / "standin.cfg", "mode=usi\nmoves=3c3d\n");
        }
        std::string path = bridgePath(pathDir);
        if (!onWindows() && !previousPath.empty()) path += ":" + previousPath;
        setenv(pathVariable, path.c_str(), 1);
        run = startBridgeAs(dir, bridge, {});
        if (previous != nullptr) {
            setenv(pathVariable, previousPath.c_str(), 1);
        } else {
            unsetenv(pathVariable);
        }
        const std::filesystem::path winner = directoryOf(c.winner);
        ASSERT_TRUE(waitUntil([&] { return readFile(winner / "standin.received").starts_with("usi\n"); }, 20s))
            << err();
        guiWrite(dir, "/NEW\r\n");
        ASSERT_TRUE(waitUntil([&] { return reply() == "/READY\r\n"; }, 10s)) << err();
        exitBridge();
        EXPECT_NE(out().find("start: " + bridgePath(winner / program("my-usi-engine")) + "\n"), std::string::npos)
            << out();
        for (const std::string& place : c.placed) {
            if (place != c.winner) {
                EXPECT_FALSE(std::filesystem::exists(directoryOf(place) / "standin.received")) << place;
            }
        }
        removeStartDir(dir);
    }
}

}  // namespace
}  // namespace marvek::e2e
