// What a person setting up a USI engine by hand meets in a run: where a
// program named in USI_ENGINE is looked for, why one does not start or
// never gets ready (on the console and, on Windows, in a box, since a
// double-clicked console closes with the bridge), and the USI_OPTION lines
// checked against what the engine declares.
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"

namespace marvek::e2e {
namespace {

// This ends each start-failure message. The never-ready test drops its newline, so the same text
// can end with "\n" on its ERROR line and with ".\n" in the notice.
constexpr std::string_view CHECK_HINT = "; then run marvek --check in the start directory to test the set-up\n";
// After a silence at the default priority, idle.
constexpr std::string_view IDLE_HINT =
    " (at PRIORITY:-15 it runs only when the machine is otherwise idle, so a busy machine may hold it up: "
    "PRIORITY:0 runs it at normal priority)";

// These tests check the console and box messages of runs whose USI engine is named wrongly, won't
// start or never gets ready, and the USI_OPTION checks, in a run and in --check.
class UsiSetUp : public BridgeTest {
protected:
    // The end of a run whose engine did not come up. On Windows its box is
    // looked for by caption while the run waits on it.
    int failedStartStatus(const std::string& screenshot) {
        // On Windows the run waits on its ERROR box, so the box has to be acknowledged (and a
        // screenshot taken) before any exit status can be read.
        if (onWindows()) {
            EXPECT_EQ(acknowledgeBox("ERROR", outputDir() / (screenshot + ".png"), 40), 0)
                << "no ERROR box for a failed start; stderr: " << err();
        }
        return exitStatus(40s);
    }

    // The program file name as the system gives it.
    static std::string program(std::string_view name) { return std::string(name) + (onWindows() ? ".exe" : ""); }
};

// Each case writes a faulty USI_ENGINE value, sets up the files it names, and expects exit status
// 1 and a message that names the program, the problem and what to do.
TEST_F(UsiSetUp, AProgramThatCannotBeStartedIsNamedWithWhatToDo) {
    struct Case {
        const char* name;
        std::string configured;  // USI_ENGINE as written
        // The expected problem text, with "@" replaced by the engine directory in the bridge's own
        // path form.
        std::string problem;     // after the program's name; "@" stands for the engine directory
        // Runs after the start directory is made and before the bridge starts.
        void (*prepare)(const StartDir& dir);
    };
    const auto nothing = [](const StartDir&) {};
    // Paths in the messages use the running system's separator.
    const std::string separator = onWindows() ? "\\" : "/";
    std::vector<Case> cases = {
        {"no such file", "./no-such-engine.exe",
         "there is no file @" + separator + "no-such-engine.exe; give the full path of the engine's program file",
         nothing},
        {"a directory", "./engines",
         "@" + separator + "engines is a directory; give the path of the engine's program file in it",
         [](const StartDir& dir) { std::filesystem::create_directory(dir.engineDir / "engines"); }},
        // A text file is told as such, executable or not, named .exe or not.
        {"a text file named .exe", "./notes.exe",
         "@" + separator + "notes.exe is a text file, not a program: name the engine's program file (on Windows "
         "its .exe)",
         [](const StartDir& dir) {
             // Made executable and named .exe, the file must still be called a text file, so its
             // content, not its name or mode, decides the message.
             writeFile(dir.engineDir / "notes.exe", "no program\n");
             std::filesystem::permissions(dir.engineDir / "notes.exe", std::filesystem::perms::owner_all);
         }},
        {"a text file", "./README.txt",
         "@" + separator + "README.txt is a text file, not a program: name the engine's program file (on Windows "
         "its .exe)",
         [](const StartDir& dir) { writeFile(dir.engineDir / "README.txt", "Put the engine here.\r\n"); }},
        {"a document", "./engine.zip",
         "@" + separator + "engine.zip is not a program: name the engine's program file (on Windows its .exe)",
         [](const StartDir& dir) {
             // Eight binary bytes that are not text, made executable, so the "not a program"
             // message comes from the content alone.
             writeFile(dir.engineDir / "engine.zip", std::string("PK\x03\x04\x14\0\0\0", 8));
             std::filesystem::permissions(dir.engineDir / "engine.zip", std::filesystem::perms::owner_all);
         }},
        // A program of the other system: a Windows one here, a Linux one under Windows.
        {"a program for the other system", "./other.exe",
         "@" + separator + "other.exe is a " + std::string(onWindows() ? "Linux" : "Windows") +
             " program, which does not run on this system: put a build of the engine for this system there",
         [](const StartDir& dir) {
             // The file begins as a program of the other system would, padded with zeros to 0x200
             // bytes; the expected message names that system.
             std::string head = onWindows() ? std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10) : std::string("MZ");
             head.resize(0x200, '\0');
             // Off Windows, further header fields are set so the file is taken for the Windows
             // program that the expected message names.
             if (!onWindows()) {
                 head[0x3C] = '\x80';
                 head.replace(0x80, 4, std::string("PE\0\0", 4));
                 head[0x80 + 24 + 68] = 3;
             }
             writeFile(dir.engineDir / "other.exe", head);
             std::filesystem::permissions(dir.engineDir / "other.exe", std::filesystem::perms::owner_all);
         }},
        // A quote left at one end of the path, as when one of a pair was lost.
        {"a lone quote at the start", "\"./bonanza.exe",
         "the path has a double quote at its start only; put it between two double quotes, or write it without any",
         nothing},
        {"a lone quote at the end", "./bonanza.exe\"",
         "the path has a double quote at its end only; put it between two double quotes, or write it without any",
         nothing},
    };
    // The missing-directory case gets a different message on each system.
    if (onWindows()) {
        // Windows makes a full path of a directory that does not exist.
        cases.push_back({"no such directory", "no such dir/engine.exe",
                         "there is no file @\\no such dir\\engine.exe; give the full path of the engine's program file",
                         nothing});
    } else {
        // Elsewhere the path is named as written, with its missing directory.
        cases.push_back({"no such directory", "no such dir/engine.exe",
                         "the directory of \"no such dir/engine.exe\" does not exist; give the full path of the "
                         "engine's program file",
                         nothing});
        // Only POSIX has an execute bit, so this case and its chmod hint exist only there.
        cases.push_back({"not executable", "./engine", "@/engine is not executable: chmod +x @/engine",
                         [](const StartDir& dir) {
                             // A one-line script with read and write permission but no execute
                             // permission.
                             writeFile(dir.engineDir / "engine", "#!/bin/sh\n");
                             std::filesystem::permissions(dir.engineDir / "engine",
                                                          std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::owner_write);
                         }});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // MONITOR_INTERVAL:20 keeps each run short, and an empty engine config leaves only the
        // prepared files.
        dir = makeStartDir("MONITOR_INTERVAL:20\nUSI_ENGINE:" + c.configured + "\n", "");
        c.prepare(dir);
        run = startBridge(dir);
        // Status 1 marks a start that failed before any engine ran.
        EXPECT_EQ(failedStartStatus(std::string("start-failure-") + c.name), 1);
        std::string problem = c.problem;
        // Each "@" is replaced in turn by the engine directory as the bridge writes it.
        for (std::size_t at = problem.find('@'); at != std::string::npos; at = problem.find('@')) {
            problem.replace(at, 1, bridgePath(dir.engineDir));
        }
        EXPECT_NE(err().find("ERROR: can't start the USI engine \"" + c.configured +
                             "\" (USI_ENGINE in marvek.cfg): " + problem + std::string(CHECK_HINT)),
                  std::string::npos)
            << err();
        // No "start:" line means the bridge gave up before it launched anything.
        EXPECT_EQ(out().find("start:"), std::string::npos) << out();
        // The engine never received anything, because it never ran.
        EXPECT_FALSE(std::filesystem::exists(dir.engineDir / "standin.received"));
        removeStartDir(dir);
    }
}

// These engines are launched but never answer "usi" with "usiok", so each run ends with status 1
// and a message that tells what the program did: nothing, one line, or ending.
TEST_F(UsiSetUp, AnEngineThatDoesNotComeUpIsEndedAndNamedWithWhatItDid) {
    struct Case {
        const char* name;
        std::string engine;  // standin.cfg
        std::string failure;
        std::string received;
        // The engine's own lines are kept in the transcript with CR LF line ends.
        std::string transcript;  // what it said is kept, its line ends as CR LF
    };
    // Only a program that stayed silent may have been held up by the idle
    // priority: one that printed lines ran.
    const std::vector<Case> cases = {
        {"silent", "mode=usi\nusiok=0\n",
         "did not answer \"usi\" within 10 s: it printed nothing, so it is no USI engine or it hangs" +
             std::string(IDLE_HINT),
         "usi\n", ""},
        // The old engine prints its banner and takes "usi" for a bad command.
        {"the old engine", "",
         "did not answer \"usi\" with \"usiok\" within 10 s: it printed 1 line (the first: \"Stand-in Bonanza 1.0\"), "
         "so it is no USI engine or not in its USI mode",
         "usi\n", "Stand-in Bonanza 1.0\r\n"},
        {"ends", "exit_after_pings=0\n",
         "ended without answering \"usi\" with \"usiok\"; its last words: \"Stand-in Bonanza 1.0\"", "",
         "Stand-in Bonanza 1.0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The USI_OPTION line doesn't appear in these messages, since no option is sent before
        // "usiok".
        start("MONITOR_INTERVAL:20\nUSI_ENGINE:./bonanza.exe\nUSI_OPTION:Skill Level=3\n", c.engine);
        EXPECT_EQ(failedStartStatus(std::string("usi-failure-") + c.name), 1);
        EXPECT_NE(err().find("ERROR: the USI engine " + bridgePath(dir.engineDir / "bonanza.exe") +
                             " (USI_ENGINE in marvek.cfg) " + c.failure +
                             "; check that it is a USI engine and that its files are beside it" +
                             std::string(CHECK_HINT)),
                  std::string::npos)
            << err();
        // Unlike the cases above, the program was started, so its full path appears on a "start:"
        // line.
        EXPECT_NE(out().find("start: " + bridgePath(dir.engineDir / "bonanza.exe")), std::string::npos) << out();
        // The engine that ends at once received nothing; the other two got only "usi".
        EXPECT_EQ(received(), c.received);
        EXPECT_EQ(transcript(), c.transcript);
        EXPECT_FALSE(runsFrom(dir));
        removeStartDir(dir);
    }
}

TEST_F(UsiSetUp, AnEngineThatNeverGetsReadyForItsFirstGameIsAFailedStart) {
    // It takes the first "isready", at the first /NEW, for longer than the
    // minute an engine may be silent.
    start("MONITOR_INTERVAL:20\nUSI_ENGINE:./bonanza.exe\nUSI_OPTION:Skill Level=3\n",
          "mode=usi\nready_load_ms=90000\nkeepalive_ms=0\n");
    // The first setoption line shows that the handshake is done and the engine is waiting for its
    // first game.
    ASSERT_TRUE(receivedAtLeast("setoption name USI_Ponder", 1)) << err();
    // The first "isready" is only sent at the first /NEW.
    guiWrite(dir, "/NEW\r\n");
    ASSERT_TRUE(receivedAtLeast("isready\n", 1)) << err();
    if (onWindows()) {
        EXPECT_EQ(acknowledgeBox("ERROR", outputDir() / "usi-failure-never-ready.png", 90), 0) << err();
    }
    // A silence that lasts past the limit ends the run with status 2, the status of a lost engine.
    EXPECT_EQ(exitStatus(120s), 2);
    // This time the message names what was sent to the engine, the USI_OPTION line as written in
    // marvek.cfg.
    const std::string why = "the USI engine " + bridgePath(dir.engineDir / "bonanza.exe") +
                            " (USI_ENGINE in marvek.cfg) answered \"usi\", but not \"isready\" with \"readyok\": it "
                            "printed nothing for 60 s, so it hangs while loading; it had been sent USI_OPTION:Skill "
                            "Level=3; check that its files (evaluation, book) are beside it and that these options "
                            "fit this machine" +
                            std::string(CHECK_HINT.substr(0, CHECK_HINT.size() - 1));
    EXPECT_NE(err().find("ERROR: " + why + "\n"), std::string::npos) << err();
    // The notice that ends the run says the same.
    if (!onWindows()) {
        // Off Windows, the notice that ends the run is console text, and it repeats the same
        // reason, closed with a period.
        EXPECT_NE(err().find("[ERROR] ERROR: No response from Stand-in USI 1.0: " + why + ".\n"), std::string::npos)
            << err();
    }
    // No /READY reached the GUI.
    EXPECT_EQ(reply(), "");
    EXPECT_FALSE(runsFrom(dir));
}

// The stand-in with options of each type besides Skill Level (a spin from
// -20 to 20, default 20), crashing on a spin set to no whole number as an
// engine converting it unchecked does.
constexpr std::string_view CHOKING_ENGINE =
    "mode=usi\nmoves=3c3d\ncrash_on_bad_number=1\n"
    "usi_options=MultiPV type spin default 1 min 1 max 500;Style type combo default Normal var Normal var Solid;"
    "Own Book type check default true;Clear Hash type button;Threads type spin default 1 min 1 max 64\n";

// The WARNING lines about marvek.cfg, in order.
std::vector<std::string> settingsWarnings(const std::string& console) {
    // Collects each WARNING line about marvek.cfg, in the order they appear on the console.
    std::vector<std::string> lines;
    // The search goes on from the next byte after each match, so each warning is found once.
    for (std::size_t at = console.find("WARNING: marvek.cfg: "); at != std::string::npos;
         at = console.find("WARNING: marvek.cfg: ", at + 1)) {
        // If a warning has no newline after it, npos minus its start takes the rest of the
        // console.
        lines.push_back(console.substr(at, console.find('\n', at) - at));
    }
    return lines;
}

// One config with a faulty USI_OPTION line of each kind and four good ones: only the good ones may
// be sent, and --check must find the same.
TEST_F(UsiSetUp, OptionsTheEngineCouldChokeOnAreNamedAndNotSentTheSameInARunAndInCheck) {
    // The good lines are Skil Level=3 (misspelled but sent), Clear Hash, MultiPV=4 and
    // USI_Hash=16; the rest are faulty.
    const std::string options =
        "USI_OPTION:MultiPV=abc\nUSI_OPTION:USI_Hash=0\nUSI_OPTION:USI_Hash=40000000\nUSI_OPTION:USI_Ponder=yes\n"
        "USI_OPTION:Skill Level=30\nUSI_OPTION:Style=wild\nUSI_OPTION:Own Book=yes\nUSI_OPTION:Clear Hash=now\n"
        "USI_OPTION:Threads\nUSI_OPTION:MultiPV 4\nUSI_OPTION:Skil Level=3\nUSI_OPTION:Clear Hash\n"
        "USI_OPTION:MultiPV=4\nUSI_OPTION:USI_Hash=16\n";
    // "book on" and "resign 1500" are Bonanza commands, which must be named and not sent; "ponder
    // off" and "limit time" are used.
    start("MONITOR_INTERVAL:20\nUSI_ENGINE:./bonanza.exe\n" + options +
              "COMMAND_BEGIN:\nbook on\nponder off\nlimit time 0 1\nresign 1500\nCOMMAND_END:\n",
          CHOKING_ENGINE);
    // USI_Hash=16 is the last good line, so once it arrives all options are sent.
    ASSERT_TRUE(receivedAtLeast("setoption name USI_Hash value 16\n", 1)) << err();
    // Nothing it could choke on was sent: it plays.
    guiWrite(dir, "/NEW\r\n");
    ASSERT_TRUE(waitUntil([&] { return reply() == "/READY\r\n"; }, 10s)) << err();
    exitBridge();
    const std::string sentInARun = received();
    // USI_Ponder comes first, from "ponder off"; then the good lines follow in config order,
    // before "isready".
    EXPECT_TRUE(sentInARun.starts_with("usi\nsetoption name USI_Ponder value false\nsetoption name Skil Level value 3\n"
                                       "setoption name Clear Hash\nsetoption name MultiPV value 4\n"
                                       "setoption name USI_Hash value 16\nisready\n"))
        << sentInARun;

    const std::string keeps = "; it is not sent, so the engine keeps its ";
    const std::string memory = "USI_Hash takes a whole number of megabytes from 1 to ";
    // The warnings follow the config lines in order, then the command block's lines.
    const std::vector<std::string> expected = {
        "USI_OPTION:MultiPV=abc: \"abc\" is no whole number; MultiPV takes a whole number from 1 to 500" + keeps +
            "default 1",
        "USI_OPTION:USI_Hash=0: \"0\" is out of range; " + memory + "*, the memory of this machine" + keeps +
            "own default",
        "USI_OPTION:USI_Hash=40000000: \"40000000\" is out of range; " + memory + "*, the memory of this machine" +
            keeps + "own default",
        "USI_OPTION:USI_Ponder=yes: \"yes\" is neither true nor false, which USI_Ponder takes; it is not sent: "
        "\"ponder on\" or \"ponder off\" in the command block sets USI_Ponder",
        "USI_OPTION:Skill Level=30: \"30\" is out of range; Skill Level takes a whole number from -20 to 20" + keeps +
            "default 20",
        "USI_OPTION:Style=wild: \"wild\" is not one of the choices of Style: Normal, Solid" + keeps + "default Normal",
        "USI_OPTION:Own Book=yes: \"yes\" is neither true nor false, which Own Book takes" + keeps + "default true",
        "USI_OPTION:Clear Hash=now: Clear Hash is a button, which takes no value: write USI_OPTION:Clear Hash to "
        "press it; it is not sent, so the button is not pressed",
        "USI_OPTION:Threads: there is no \"=\" and no value, which only a button goes without; write "
        "USI_OPTION:Threads=<value> (spin, default 1, from 1 to 64)" + keeps + "default 1",
        "USI_OPTION:MultiPV 4: there is no \"=\" between the name and the value (did you mean USI_OPTION:MultiPV=4?)" +
            keeps + "default 1",
        "USI_OPTION:Skil Level=3: the engine has no such option; did you mean Skill Level? (it is sent all the same, "
        "as an engine may take an option it does not declare)",
        "\"book on\" in the command block is for bonanza.exe and is not sent to the USI engine (only \"limit time A "
        "B\" and \"ponder on|off\" are used there); a USI engine's own book is set with USI_OPTION",
        "\"resign 1500\" in the command block is for bonanza.exe and is not sent to the USI engine (only \"limit "
        "time A B\" and \"ponder on|off\" are used there); a USI engine resigns by its own rules, set with "
        "USI_OPTION where it has any",
    };
    std::vector<std::string> inARun = settingsWarnings(err());
    // The counts must match before the lines are compared one by one.
    ASSERT_EQ(inARun.size(), expected.size()) << err();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // "*" stands for the machine's memory in megabytes, a number above 16.
        std::string line = inARun[i];
        // "*" marks where the machine's memory, in megabytes, stands in the expected text.
        std::size_t star = expected[i].find('*');
        if (star != std::string::npos) {
            // The line has the 21-character prefix "WARNING: marvek.cfg: ", so the digits begin at
            // star + 21; for example, "*" at 90 means the digits start at 111.
            std::size_t digits = line.find_first_not_of("0123456789", star + 21);
            ASSERT_NE(digits, std::string::npos) << line;
            EXPECT_GT(std::stoll(line.substr(star + 21, digits - star - 21)), 16) << line;
            // The number is replaced by "*" so the whole line can be compared with the expected
            // text.
            line.replace(star + 21, digits - star - 21, "*");
        }
        EXPECT_EQ(line, "WARNING: marvek.cfg: " + expected[i]);
    }

    // marvek --check finds the same, in the same words, and sends the same.
    run = startBridgeIn(dir, dir.root, {"--check"});
    EXPECT_EQ(exitStatus(60s, false), 0);
    // --check writes the same warnings, word for word and in the same order.
    EXPECT_EQ(settingsWarnings(err()), inARun) << err();
    EXPECT_NE(out().find("marvek --check: the set-up works, but see the warnings above"), std::string::npos) << out();
    // The check run's messages follow the first run's in the same file; it sends no USI_Ponder
    // line and ends with "quit" after "isready".
    EXPECT_EQ(received().substr(sentInARun.size()),
              "usi\nsetoption name Skil Level value 3\nsetoption name Clear Hash\nsetoption name MultiPV value 4\n"
              "setoption name USI_Hash value 16\nisready\nquit\n");
}

// The engine ends when it gets "isready", so the run and --check must both call this a death while
// loading and name the options it was sent.
TEST_F(UsiSetUp, AnEngineThatDiesWhileItLoadsIsToldAsSuchNamingTheOptionsItWasSent) {
    start("MONITOR_INTERVAL:20\nUSI_ENGINE:./bonanza.exe\nUSI_OPTION:USI_Hash=64\nUSI_OPTION:Clear Hash\n",
          std::string(CHOKING_ENGINE) + "exit_on_isready=1\n");
    ASSERT_TRUE(receivedAtLeast("setoption name Clear Hash\n", 1)) << err();
    guiWrite(dir, "/NEW\r\n");
    ASSERT_TRUE(receivedAtLeast("isready\n", 1)) << err();
    // The options are named as written in marvek.cfg, in config order, separated by commas.
    const std::string why = "the USI engine " + bridgePath(dir.engineDir / "bonanza.exe") +
                            " (USI_ENGINE in marvek.cfg) answered \"usi\", but ended before it was ready (\"readyok\"); "
                            "it had been sent USI_OPTION:USI_Hash=64, USI_OPTION:Clear Hash; check that its files "
                            "(evaluation, book) are beside it and that these options fit this machine";
    if (onWindows()) {
        EXPECT_EQ(acknowledgeBox("ERROR", outputDir() / "usi-died-while-loading.png", 40), 0) << err();
    }
    // Status 2: the engine was started and then lost.
    EXPECT_EQ(exitStatus(40s), 2);
    EXPECT_NE(err().find("ERROR: " + why + std::string(CHECK_HINT)), std::string::npos) << err();
    EXPECT_EQ(reply(), "");

    // marvek --check tells it in the same words.
    run = startBridgeIn(dir, dir.root, {"--check"});
    // --check reports the failure with status 1.
    EXPECT_EQ(exitStatus(60s, false), 1);
    // Here the message ends with a newline, without the hint to run --check.
    EXPECT_NE(err().find("ERROR: " + why + "\n"), std::string::npos) << err();
    EXPECT_FALSE(runsFrom(dir));
}

// The USI example of the samples in the zip (packaging/windows): a whole
// marvek.cfg, copied as it stands but for the engine's path, warns of
// nothing in a run or in marvek --check.
TEST_F(UsiSetUp, TheSamplesUsiExampleIsWholeAndWarnsOfNothing) {
    // The samples are read from the source tree, so a change there is caught here.
    const std::filesystem::path samples = std::filesystem::path(MARVEK_SOURCE_DIR) / "packaging" / "windows";
    const std::string cfg = readFile(samples / "marvek.cfg");
    const std::string readme = readFile(samples / "README.txt");
    // Both say when marvek.cfg is read.
    EXPECT_NE(cfg.find("marvek reads this file when it starts"), std::string::npos) << cfg;
    EXPECT_NE(readme.find("marvek reads marvek.cfg when it starts"), std::string::npos) << readme;
    struct Sample {
        const char* name;
        std::string example;
    };
    // In marvek.cfg, the lines after its USI heading that are settings
    // behind a "#"; in README.txt, the indented block after its heading.
    std::string fromCfg;
    // Only the lines from the USI heading on are read.
    std::istringstream cfgLines(cfg.substr(cfg.find("# --- A USI engine instead of Bonanza")));
    for (std::string line; std::getline(cfgLines, line);) {
        // A setting is a "#" followed at once by a character other than a space, "#" or "-":
        // "#USI_ENGINE:x" gives "USI_ENGINE:x", while "# note", "##" and "#---" are skipped.
        if (line.size() > 1 && line[0] == '#' && line[1] != ' ' && line[1] != '#' && line[1] != '-') {
            fromCfg += line.substr(1) + "\n";
        }
    }
    std::string fromReadme;
    const std::size_t heading = readme.find("A WHOLE marvek.cfg FOR A USI ENGINE");
    ASSERT_NE(heading, std::string::npos) << readme;
    std::istringstream readmeLines(readme.substr(heading));
    bool inBlock = false;
    for (std::string line; std::getline(readmeLines, line);) {
        // A line counts as indented if it starts with two spaces and is not all blanks.
        bool indented = line.starts_with("  ") && line.find_first_not_of(' ') != std::string::npos;
        // The block ends at its first non-indented line, a blank line included; lines before the
        // block are skipped.
        if (inBlock && !indented) break;
        if (indented) {
            inBlock = true;
            fromReadme += line.substr(line.find_first_not_of(' ')) + "\n";
        }
    }
    for (const Sample& sample : {Sample{"marvek.cfg", fromCfg}, Sample{"README.txt", fromReadme}}) {
        SCOPED_TRACE(sample.name);
        // Whole: the engine, its options and the time control.
        for (const char* part : {"USI_ENGINE:", "USI_OPTION:", "COMMAND_BEGIN:", "limit time", "COMMAND_END:"}) {
            EXPECT_NE(sample.example.find(part), std::string::npos) << part << "\n" << sample.example;
        }
        std::string config;
        std::istringstream lines(sample.example);
        for (std::string line; std::getline(lines, line);) {
            // Only the engine path is replaced, so the test engine runs and the rest of the sample
            // is tried as it stands.
            config += line.starts_with("USI_ENGINE:") ? "USI_ENGINE:./bonanza.exe" : line;
            config += "\n";
        }
        // The test engine declares MultiPV, Style, Own Book, Clear Hash and Threads, so the
        // sample's options are checked against a real list.
        dir = makeStartDir(config, std::string(CHOKING_ENGINE));
        run = startBridge(dir);
        ASSERT_TRUE(receivedAtLeast("usi\n", 1)) << err();
        guiWrite(dir, "/NEW\r\n");
        ASSERT_TRUE(waitUntil([&] { return reply() == "/READY\r\n"; }, 20s)) << err();
        exitBridge();
        EXPECT_EQ(err().find("WARNING"), std::string::npos) << config << err();
        run = startBridgeIn(dir, dir.root, {"--check"});
        EXPECT_EQ(exitStatus(60s, false), 0);
        EXPECT_EQ(err().find("WARNING"), std::string::npos) << config << err();
        // The success line names the engine as it introduces itself.
        EXPECT_NE(out().find("marvek --check: the set-up works: Stand-in USI 1.0"), std::string::npos) << out();
        removeStartDir(dir);
    }
}

TEST_F(UsiSetUp, AWindowedProgramIsToldAsSuchWithoutThePriorityHint) {
    if (!onWindows()) GTEST_SKIP() << "windowed programs are Windows'";
    // Notepad, found on PATH, says nothing: a program with a window of its
    // own, no console engine, and no idle priority holds it up.
    start("MONITOR_INTERVAL:20\nUSI_ENGINE:notepad\n", "");
    EXPECT_EQ(failedStartStatus("usi-failure-windowed"), 1);
    EXPECT_NE(err().find(" (USI_ENGINE in marvek.cfg) did not answer \"usi\" within 10 s: it printed nothing, so it "
                         "is no USI engine or it hangs (it is a windowed program, not one that runs in a console as "
                         "USI engines do); check that it is a USI engine"),
              std::string::npos)
        << err();
    // The idle-priority hint is left out, since priority doesn't explain a windowed program.
    EXPECT_EQ(err().find("PRIORITY:0"), std::string::npos) << err();
}

TEST_F(UsiSetUp, AFileSavedByNotepadWithAQuotedPathAsExplorerCopiesIt) {
    // A byte-order mark and CR LF line ends, as Notepad saves UTF-8, and on
    // the first line a full path with blanks in double quotes.
    dir = makeStartDir("", "", false);
    // The blanks in the directory and program names need the quotes in marvek.cfg.
    const std::filesystem::path programDirectory = dir.root / "My Engines" / "Stand in";
    std::filesystem::create_directories(programDirectory);
    std::filesystem::copy_file(launch().engine, programDirectory / "stand in.exe");
    writeFile(programDirectory / "standin.cfg", "mode=usi\nmoves=3c3d\n");
    const std::string program = bridgePath(programDirectory / "stand in.exe");
    // The byte-order mark and CR LF line ends are written as Notepad saves UTF-8, with the quoted
    // full path on the first line.
    writeFile(dir.root / "marvek.cfg", "\xEF\xBB\xBFUSI_ENGINE:\"" + program + "\"\r\nMONITOR_INTERVAL:20\r\n");
    run = startBridge(dir);
    // The engine keeps its log beside its own program, so arrival of "usi" there shows that the
    // quoted path was found.
    ASSERT_TRUE(waitUntil([&] { return readFile(programDirectory / "standin.received").starts_with("usi\n"); }, 20s))
        << err();
    guiWrite(dir, "/NEW\r\n");
    ASSERT_TRUE(waitUntil([&] { return reply() == "/READY\r\n"; }, 10s)) << err();
    exitBridge();
    EXPECT_EQ(err().find("WARNING"), std::string::npos) << err();
    // The path is echoed without its quotes and without the byte-order mark.
    EXPECT_NE(err().find("set USI Engine to : " + program + "\n"), std::string::npos) << err();
    EXPECT_NE(out().find("start: " + program + "\n"), std::string::npos) << out();
}

TEST_F(UsiSetUp, UsiOptionsWithoutAUsiEngineAreNamedAndTheOldEnginePlaysWithoutThem) {
    start("MONITOR_INTERVAL:20\nUSI_OPTION:Skill Level=3\nUSI_OPTION:Threads=2\n", "");
    ASSERT_TRUE(receivedAtLeast("ping\n", 1)) << err();
    exitBridge();
    // The warning comes before the settings echo and names both lines together.
    EXPECT_TRUE(err().starts_with("WARNING: marvek.cfg line 2 (and 3): USI_OPTION is used only with a USI engine, and "
                                  "no USI_ENGINE: line names one, so these lines are ignored; add USI_ENGINE:<program> "
                                  "to play a USI engine, or remove them\nset Thread Priority to : -15\n"))
        << err();
    EXPECT_EQ(err().find("set USI Option"), std::string::npos) << err();
    // The old engine is started as usual.
    EXPECT_NE(out().find("start: bonanza.exe csa_shogi\n"), std::string::npos) << out();
}

TEST_F(UsiSetUp, ABareNameIsLookedForInTheEngineDirectoryThenBesideTheBridgeThenOnPath) {
    struct Case {
        const char* name;
        std::vector<std::string> placed;  // where copies of the engine are: "engine", "bridge", "path"
        std::string winner;
    };
    // The winner is the first place that has a copy, in this order: engine directory, beside the
    // bridge, PATH.
    const std::vector<Case> cases = {
        {"all three", {"engine", "bridge", "path"}, "engine"},
        {"beside the bridge and on PATH", {"bridge", "path"}, "bridge"},
        {"on PATH only", {"path"}, "path"},
    };
    // Under Windows the search path is WINEPATH.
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
        // A copy of the bridge in its own directory makes "beside the bridge" a place apart from
        // the engine directory.
        const std::filesystem::path bridge = bridgeDir / std::filesystem::path(launch().bridge).filename();
        std::filesystem::copy_file(launch().bridge, bridge);
        auto directoryOf = [&](const std::string& place) {
            return place == "engine" ? dir.engineDir : place == "bridge" ? bridgeDir : pathDir;
        };
        for (const std::string& place : c.placed) {
            // On Windows the copy is named with ".exe", which the system adds to the bare name.
            std::filesystem::copy_file(launch().engine, directoryOf(place) / program("my-usi-engine"));
            writeFile(directoryOf(place) / "standin.cfg", "mode=usi\nmoves=3c3d\n");
        }
        std::string path = bridgePath(pathDir);
        // Off Windows, the old PATH is kept after the test directory so system tools are still
        // found; under Windows the test directory is the only entry.
        if (!onWindows() && !previousPath.empty()) path += ":" + previousPath;
        // The environment is changed before the start, so the bridge inherits it.
        setenv(pathVariable, path.c_str(), 1);
        run = startBridgeAs(dir, bridge, {});
        // The old value is put back right after the start, so later cases and tests see it
        // unchanged.
        if (previous != nullptr) {
            setenv(pathVariable, previousPath.c_str(), 1);
        } else {
            unsetenv(pathVariable);
        }
        const std::filesystem::path winner = directoryOf(c.winner);
        // Only the winning copy's log shows "usi".
        ASSERT_TRUE(waitUntil([&] { return readFile(winner / "standin.received").starts_with("usi\n"); }, 20s))
            << err();
        guiWrite(dir, "/NEW\r\n");
        ASSERT_TRUE(waitUntil([&] { return reply() == "/READY\r\n"; }, 10s)) << err();
        exitBridge();
        EXPECT_NE(out().find("start: " + bridgePath(winner / program("my-usi-engine")) + "\n"), std::string::npos)
            << out();
        // No other copy ran, so none of them has a log.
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
