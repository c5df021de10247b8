// marvek --check: the set-up looked at as a run would start it, from the
// start directory, telling what works and what does not, and touching no
// file and leaving no process behind.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fixture.h"

namespace marvek::e2e {
namespace {

// The closing line of every check begins with one of these; the tests match the last line of
// stdout against them.
constexpr std::string_view VERDICT_WORKS = "marvek --check: the set-up works";
constexpr std::string_view VERDICT_FAILS = "marvek --check: the set-up does not work: ";
// After a silence at the default priority, idle.
constexpr std::string_view IDLE_HINT =
    " (at PRIORITY:-15 it runs only when the machine is otherwise idle, so a busy machine may hold it up: "
    "PRIORITY:0 runs it at normal priority)";

// Every file and directory below root, with its bytes and its time of
// change, but the bridge's own console output.
std::map<std::string, std::string> snapshot(const std::filesystem::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // Keys are paths relative to root with forward slashes, so both platforms compare alike.
        std::string name = std::filesystem::relative(entry.path(), root).generic_string();
        // The bridge's captured stdout and stderr change during the check itself, so they are left
        // out.
        if (name == "stdout.txt" || name == "stderr.txt") continue;
        // The write time catches a file rewritten with the same bytes; directories are compared by
        // their time alone, regular files by time and contents.
        std::string seen = std::to_string(entry.last_write_time().time_since_epoch().count());
        if (entry.is_regular_file()) seen += ":" + readFile(entry.path());
        files[name] = seen;
    }
    return files;
}

class CheckTest : public BridgeTest {
protected:
    // Runs marvek --check in the start directory; its status.
    int check() {
        // The bridge is started from the start directory's root with only --check, as a run would
        // be.
        run = startBridgeIn(dir, dir.root, {"--check"});
        EXPECT_GT(run.process.pid, 0);
        return exitStatus(60s, false);
    }
    std::string lastLine() const {
        std::string text = out();
        // Without the trailing newline dropped, rfind would find the final newline and return an
        // empty line; with no newline at all, npos + 1 wraps to 0 and the whole text is returned.
        if (text.ends_with("\n")) text.pop_back();
        return text.substr(text.rfind('\n') + 1);
    }
};

TEST_F(CheckTest, AGoodSetUpAgainstFairyStockfishIsToldWithTheEnginesNameAndOptionsAndTouchesNothing) {
    if (onWindows()) GTEST_SKIP() << "fairy-stockfish is a Linux program";
    const std::filesystem::path fairy = "/usr/games/fairy-stockfish";
    if (!std::filesystem::exists(fairy)) GTEST_SKIP() << "needs the Debian package fairy-stockfish";
    // "Skil Level" is misspelt and 30 is out of range, to draw exactly the two warnings checked
    // below; Threads=1 is a valid option and draws none.
    dir = makeStartDir("MONITOR_INTERVAL:100\nUSI_ENGINE:fairy-stockfish\nUSI_OPTION:Skil Level=3\n"
                       "USI_OPTION:Skill Level=30\nUSI_OPTION:Threads=1\n",
                       "", false);
    // Found by its bare name in the engine directory, where it then runs, so
    // that a process left behind would show there.
    std::filesystem::create_symlink(fairy, dir.engineDir / "fairy-stockfish");
    // What a run would have left: a check must change none of it.
    writeFile(dir.root / "marvek.log", "the last game's transcript\n");
    // Files a run writes in the engine directory; the snapshot records them so any change by the
    // check shows.
    writeFile(dir.engineDir / "command.g2b", "+7776FU\r\n");
    writeFile(dir.engineDir / "command.b2g", "-3334FU\r");
    writeFile(dir.engineDir / "game.csa", "'an old record\n");
    const auto before = snapshot(dir.root);

    EXPECT_EQ(check(), 0);
    // Exit status 0 despite the warnings, and every file below root unchanged, bytes and times
    // alike.
    EXPECT_EQ(snapshot(dir.root), before);
    EXPECT_FALSE(runsFrom(dir));
    // The path shown is the symlink in the engine directory, not its target under /usr/games.
    const std::string engine = bridgePath(dir.engineDir) + "/fairy-stockfish";  // the link, not resolved
    for (const std::string& line : std::vector<std::string>{
             "USI engine: \"fairy-stockfish\" (USI_ENGINE in marvek.cfg)\n",
             "  found " + engine + " in the engine directory\n",
             "  started in " + bridgePath(dir.engineDir) + "\n",
             std::string("  id name Fairy-Stockfish 11.1 LB 64\n"),
             std::string("  id author Fabian Fichter\n"),
             std::string("    Skill Level: spin, default 20, from -20 to 20\n"),
             std::string("    Ponder: check, default false\n"),
             std::string("    Analysis Contempt: combo, default Both, choices Both, Off, White, Black\n"),
             std::string("  3 USI_OPTION lines in marvek.cfg, checked against these options; those it can take are "
                         "sent\n"),
             std::string("  \"quit\": the engine has ended\n"),
         }) {
        // Each line must appear somewhere in stdout; their order is not checked.
        EXPECT_NE(out().find(line), std::string::npos) << line << "\n" << out();
    }
    // The load time varies, so only the text before it is matched.
    EXPECT_NE(out().find("  \"isready\" answered with \"readyok\" after "), std::string::npos) << out();
    // The warnings turn the verdict into "works, but see the warnings above".
    EXPECT_TRUE(lastLine().starts_with(std::string(VERDICT_WORKS) + ", but see the warnings above: Fairy-Stockfish "
                                       "11.1 LB 64 (" + engine + ") answered \"usi\" and loaded in "))
        << lastLine();
    // The settings are read as a run reads them, and the findings follow.
    EXPECT_NE(err().find("set USI Engine to : fairy-stockfish\n"
                         "set USI Option to : Skil Level=3\n"
                         "set USI Option to : Skill Level=30\n"
                         "set USI Option to : Threads=1\n"
                         "WARNING: marvek.cfg: USI_OPTION:Skil Level=3: the engine has no such option; did you mean "
                         "Skill Level? (it is sent all the same, as an engine may take an option it does not "
                         "declare)\n"
                         "WARNING: marvek.cfg: USI_OPTION:Skill Level=30: \"30\" is out of range; Skill Level takes a "
                         "whole number from -20 to 20; it is not sent, so the engine keeps its default 20\n"),
              std::string::npos)
        << err();
    // Exactly two warnings: the valid Threads option adds none.
    EXPECT_EQ(countOf(err(), "WARNING"), 2u) << err();
}

TEST_F(CheckTest, AUsiEngineThatLoadsIsWaitedForAndItsLoadTimed) {
    // The stand-in in its USI mode runs on both platforms.
    dir = makeStartDir("USI_ENGINE:./bonanza.exe\nUSI_OPTION:Skill Level=3\n",
                       "mode=usi\nready_load_ms=1500\nkeepalive_ms=500\n");
    EXPECT_EQ(check(), 0);
    EXPECT_NE(out().find("  id name Stand-in USI 1.0\n  id author marvek tests\n  1 option:\n"
                         "    Skill Level: spin, default 20, from -20 to 20\n"),
              std::string::npos)
        << out();
    const std::string loaded = "  \"isready\" answered with \"readyok\" after ";
    std::size_t at = out().find(loaded);
    ASSERT_NE(at, std::string::npos) << out();
    // The number after the prefix is the measured load in seconds, so it must be at least 1.5.
    EXPECT_GE(std::stod(out().substr(at + loaded.size())), 1.5) << out();
    EXPECT_TRUE(lastLine().starts_with(std::string(VERDICT_WORKS) + ": Stand-in USI 1.0 (")) << lastLine();
    EXPECT_EQ(err().find("WARNING"), std::string::npos) << err();
    // It was asked what a run asks, and told to go.
    EXPECT_EQ(received(), "usi\nsetoption name Skill Level value 3\nisready\nquit\n");
    EXPECT_FALSE(runsFrom(dir));
}

TEST_F(CheckTest, ASetUpThatDoesNotWorkEndsWithTheReasonAndStatus1) {
    struct Case {
        const char* name;
        std::string engineConfig;  // the stand-in as bonanza.exe; empty: no engine file
        std::string configured;
        std::string reason;  // of the closing line; "@" stands for the engine directory
    };
    const std::string separator = onWindows() ? "\\" : "/";
    // Three failures in turn: no engine file at all, a program that prints but never says usiok,
    // and one that prints nothing, where the idle hint is added.
    const std::vector<Case> cases = {
        {"a missing program", "", "./my-engine.exe",
         "the USI engine \"./my-engine.exe\" (USI_ENGINE in marvek.cfg) can't be started: there is no file @" +
             separator + "my-engine.exe; give the full path of the engine's program file"},
        {"the old engine", "banner=1\n", "./bonanza.exe",
         "the USI engine @" + separator + "bonanza.exe (USI_ENGINE in marvek.cfg) did not answer \"usi\" with "
         "\"usiok\" within 10 s: it printed 1 line (the first: \"Stand-in Bonanza 1.0\"), so it is no USI engine or "
         "not in its USI mode"},
        {"a silent program", "mode=usi\nusiok=0\n", "./bonanza.exe",
         "the USI engine @" + separator + "bonanza.exe (USI_ENGINE in marvek.cfg) did not answer \"usi\" within 10 s: "
         "it printed nothing, so it is no USI engine or it hangs" + std::string(IDLE_HINT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The third argument follows the Case comment: an empty engine config means no engine file
        // is placed.
        dir = makeStartDir("USI_ENGINE:" + c.configured + "\n", c.engineConfig, !c.engineConfig.empty());
        EXPECT_EQ(check(), 1);
        std::string reason = c.reason;
        // Each reason holds a single "@", replaced by the engine directory as the bridge prints
        // it.
        reason.replace(reason.find('@'), 1, bridgePath(dir.engineDir));
        EXPECT_EQ(lastLine(), std::string(VERDICT_FAILS) + reason);
        // The same reason must also reach stderr as an ERROR line.
        EXPECT_NE(err().find("ERROR: " + reason + "\n"), std::string::npos) << err();
        EXPECT_FALSE(runsFrom(dir));
        EXPECT_FALSE(std::filesystem::exists(dir.root / "marvek.log"));
        // Removed so that the next case starts from a fresh directory.
        removeStartDir(dir);
    }
}

TEST_F(CheckTest, TheOldEngineIsLookedForButNotStarted) {
    // No USI_ENGINE, so the check looks for bonanza.exe, the old engine, instead.
    dir = makeStartDir("MONITOR_INTERVAL:100\n", "");
    EXPECT_EQ(check(), 0);
    const std::string engine = bridgePath(dir.engineDir / "bonanza.exe");
    EXPECT_NE(out().find("engine: bonanza.exe csa_shogi (marvek.cfg names no USI_ENGINE)\n  found " + engine +
                         ", a program for this system; not started here, as it writes its own files where it runs\n"),
              std::string::npos)
        << out();
    EXPECT_EQ(lastLine(), std::string(VERDICT_WORKS) + ": " + engine + " is there and can be run");
    // It would have written its arguments, its input and game.csa.
    EXPECT_FALSE(std::filesystem::exists(dir.engineDir / "standin.args"));
    EXPECT_FALSE(std::filesystem::exists(dir.engineDir / "game.csa"));
    removeStartDir(dir);

    // The output below reports marvek.cfg as unreadable, and with no engine file the check fails
    // with status 1.
    dir = makeStartDir("", "", false);
    EXPECT_EQ(check(), 1);
    EXPECT_TRUE(lastLine().starts_with(std::string(VERDICT_FAILS) + "bonanza.exe is not there: looked for it in "))
        << lastLine();
    EXPECT_TRUE(lastLine().ends_with("; put it (and its files) into the engine directory, or name a USI engine with "
                                     "USI_ENGINE: in marvek.cfg"))
        << lastLine();
    EXPECT_NE(lastLine().find(bridgePath(dir.engineDir)), std::string::npos) << lastLine();
    EXPECT_TRUE(out().starts_with("marvek --check: the set-up in " + bridgePath(dir.root) + ", looked at as a run "
                                  "would start it\ncan't read: marvek.cfg\n"))
        << out();
}

}  // namespace
}  // namespace marvek::e2e
