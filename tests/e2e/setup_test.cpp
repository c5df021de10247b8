// What a person setting the bridge up by hand sees: the answers to --help
// and --version, the warnings about marvek.cfg, and why an engine that is
// there cannot run.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fixture.h"

namespace marvek::e2e {
namespace {

using HandSetUp = BridgeTest;

// Every file and directory below root, as paths relative to it.
std::set<std::string> filesBelow(const std::filesystem::path& root) {
    // The set keeps the names sorted, so two snapshots compare equal whatever order the directory
    // walk visits entries in.
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // generic_string writes '/' between parts on every system, so the same tree gives the same
        // names on Windows and Linux.
        files.insert(std::filesystem::relative(entry.path(), root).generic_string());
    }
    return files;
}

TEST_F(HandSetUp, HelpAndVersionAnswerWithoutStartingTheBridgeOrTouchingAnyFile) {
    struct Case {
        std::vector<std::string> arguments;
        bool inEngineDirectory;  // a bridge started there would write ../marvek.log into the start directory
        std::string stdoutStart;
    };
    // The "other" before "--version" shows that an unknown argument ahead of it does not stop the
    // version answer.
    const std::vector<Case> cases = {
        {{"--help"}, false, "marvek " MARVEK_VERSION ": the console bridge"},
        {{"-h"}, true, "marvek " MARVEK_VERSION ": the console bridge"},
        {{"other", "--version"}, false, "marvek " MARVEK_VERSION "\n"},
        {{"--version"}, true, "marvek " MARVEK_VERSION "\n"},
    };
    for (const Case& c : cases) {
        // The trace names only the last argument, so the two "--version" cases differ only by the
        // directory they run in.
        SCOPED_TRACE(c.arguments.back());
        dir = makeStartDir(FAST, "");
        // Taken after the start directory is made, so only what the bridge run adds, changes or
        // removes can differ.
        std::set<std::string> before = filesBelow(dir.root);
        // Starting in the engine directory is the case where a bridge that did start would leave a
        // log in the start directory, which the comparison below would catch.
        run = startBridgeIn(dir, c.inEngineDirectory ? dir.engineDir : dir.root, c.arguments);
        ASSERT_TRUE(waitForExit(run.process, 20s));
        EXPECT_EQ(run.process.exitStatus, 0);
        EXPECT_TRUE(out().starts_with(c.stdoutStart)) << out();
        EXPECT_EQ(err(), "");
        std::set<std::string> after = filesBelow(dir.root);
        // Both capture files are dropped before comparing, so any other new or vanished path fails
        // the case.
        after.erase("stdout.txt");
        after.erase("stderr.txt");
        EXPECT_EQ(after, before);
        removeStartDir(dir);
    }
    // The usage covers the layout, the settings and the exit statuses.
    dir = makeStartDir("", "");
    run = startBridgeIn(dir, dir.root, {"--help"});
    ASSERT_TRUE(waitForExit(run.process, 20s));
    for (const char* word : {"--version", "--check", "marvek.cfg", "COMMAND_BEGIN:", "USI_ENGINE:", "Exit status: 0",
                             "Any other argument is ignored."}) {
        EXPECT_NE(out().find(word), std::string::npos) << word;
    }
    // Paths as the system writes them; the GUI's commands keep their slash.
    const std::string separator = onWindows() ? "\\" : "/";
    // Each file is listed indented by two spaces and followed by a space, under a directory joined
    // with the system's separator.
    for (const char* name : {"bonanza.exe", "command.g2b", "command.b2g", "game.csa"}) {
        EXPECT_NE(out().find("  bonanza" + separator + name + " "), std::string::npos) << name << "\n" << out();
    }
    EXPECT_NE(out().find("moves into bonanza" + separator + " below"), std::string::npos) << out();
    EXPECT_NE(out().find("/NEW, /MOVE, /EXIT"), std::string::npos) << out();
}

TEST_F(HandSetUp, AnyOtherArgumentIsIgnored) {
    dir = makeStartDir(FAST, "");
    // "--helpless" begins with "--help" but is not it, so the bridge must start normally and send
    // its first ping.
    run = startBridgeIn(dir, dir.root, {"--helpless", "x"});
    ASSERT_TRUE(receivedAtLeast("ping\n", 1)) << err();
    exitBridge();
    EXPECT_TRUE(out().starts_with(BANNER)) << out();
}

TEST_F(HandSetUp, SettingsWarningsComeBeforeTheEchoAndChangeNoValue) {
    start("monitor_interval:100\nMONITOR_INTERVAL:20\nPRIORITY:abc\nUSI_OPTION:=64\n", "");
    ASSERT_TRUE(receivedAtLeast("ping\n", 1)) << err();
    exitBridge();
    EXPECT_TRUE(err().starts_with(
        "WARNING: marvek.cfg line 1: \"monitor_interval:100\" is ignored: outside COMMAND_BEGIN: ... COMMAND_END: "
        "a line is a setting, a comment (#) or blank, and keys are upper case, case-sensitive and start the line "
        "(PRIORITY:, MONITOR_INTERVAL:, COMMAND_BEGIN:, USI_ENGINE:, USI_OPTION:)\n"
        "WARNING: marvek.cfg line 3: \"PRIORITY:abc\" holds no number, so the priority is 0; write a decimal "
        "number right behind the key, e.g. PRIORITY:-15\n"
        "WARNING: marvek.cfg line 4: \"USI_OPTION:=64\" has no name before \"=\", so the line is ignored; write "
        "USI_OPTION:<name>=<value>, e.g. USI_OPTION:Skill Level=3, or USI_OPTION:<name> for a button\n"
        "set Thread Priority to : 0\nset Monitor Interval to : 20\nset Init-Command to :\nnew\n"))
        << err();
}

TEST_F(HandSetUp, AnEngineThatIsThereButCannotRunIsNamedWithTheReason) {
    struct Case {
        const char* name;
        std::string bytes;
        std::filesystem::perms permissions;
        std::string reason;
    };
    const auto runnable = std::filesystem::perms::owner_all;
    std::vector<Case> cases = {
        {"not a program", "this is no program\n", runnable,
         onWindows() ? "but it is not a program for this system: put a Windows build of the engine there"
                     : "but it is not a program for this system (Exec format error): put a Linux build of the "
                       "engine there"},
    };
    // The not-executable case runs only off Windows, where a missing execute bit is a reason of
    // its own.
    if (!onWindows()) {
        cases.push_back({"not executable", "#!/bin/sh\n",
                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                         "but it is not executable: chmod +x "});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With no engine from the fixture, the file written next is the only bonanza.exe the
        // bridge can find.
        dir = makeStartDir(FAST, "", /*withEngine=*/false);
        std::filesystem::path engine = dir.engineDir / "bonanza.exe";
        writeFile(engine, c.bytes);
        std::filesystem::permissions(engine, c.permissions);
        run = startBridge(dir);
        EXPECT_EQ(exitStatus(), 1);
        std::string message = err();
        // The chmod advice ends with the engine's path as the bridge writes it, so that path is
        // appended here.
        std::string reason = c.reason.ends_with("chmod +x ") ? c.reason + bridgePath(engine) : c.reason;
        std::size_t found = message.find("found " + bridgePath(engine) + ", " + reason);
        EXPECT_NE(found, std::string::npos) << message;
        // The places searched are all named, PATH included, before the file found.
        std::size_t path = message.find(onWindows() ? " and PATH; " : ", PATH (");
        EXPECT_NE(path, std::string::npos) << message;
        EXPECT_LT(path, found) << message;
        removeStartDir(dir);
    }
}

TEST_F(HandSetUp, AMissingBonanzaIsNamedWithWhatToDoInARunAsInCheck) {
    const std::string advice =
        "; put it (and its files) into the engine directory, or name a USI engine with USI_ENGINE: in marvek.cfg";
    start(FAST, "", /*withEngine=*/false);
    // On Windows the box says the same, as a sentence of its own.
    if (onWindows()) {
        // On Windows the same error also appears as a box that must be acknowledged before the
        // bridge exits; an image of it is kept in the output directory.
        EXPECT_EQ(acknowledgeBox("ERROR", outputDir() / "bonanza-missing.png", 40), 0) << err();
    }
    EXPECT_EQ(exitStatus(), 1);
    // The line is cut from the start of the error message, so the advice check below looks at its
    // end.
    std::string line = err().substr(err().find("ERROR: can't start \"bonanza.exe csa_shogi\": looked for bonanza.exe "
                                               "in "));
    EXPECT_TRUE(line.ends_with(advice + "\n")) << line;
    EXPECT_NE(line.find(bridgePath(dir.engineDir)), std::string::npos) << line;

    // The same start directory run with --check must fail with status 1 and give the same advice
    // on stdout.
    run = startBridgeIn(dir, dir.root, {"--check"});
    EXPECT_EQ(exitStatus(60s), 1);
    EXPECT_TRUE(out().ends_with(advice + "\n")) << out();
}

}  // namespace
}  // namespace marvek::e2e
