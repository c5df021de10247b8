#include "config/settings.h"

#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir_fixture.h"
#include "support/whole_file.h"

namespace marvek::test {
namespace {

using SettingsTest = TempDirTest;

struct Outcome {
    std::int32_t priority;
    std::int32_t interval;
    std::string initCommand;
    std::string usiEngine;
    std::string usiOptions;
    bool wakeOnChange;
};

// Reads marvek.cfg in the current directory as it stands, capturing what is
// printed and echoed.
Outcome readCurrentFile(std::string* out, std::string* err) {
    auto settings = std::make_unique<BridgeSettings>();
    setDefaultSettings(*settings);
    std::snprintf(settings->configPath, sizeof settings->configPath, "marvek.cfg");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    readSettings(*settings);
    std::string printed = testing::internal::GetCapturedStdout();
    std::string echoed = testing::internal::GetCapturedStderr();
    if (out != nullptr) *out = printed;
    if (err != nullptr) *err = echoed;
    return {settings->priority, settings->monitorInterval, settings->initCommand, settings->usiEngine,
            settings->usiOptions, settings->wakeOnChange};
}

Outcome readFrom(std::string_view fileBytes, std::string* out = nullptr, std::string* err = nullptr) {
    writeFile("marvek.cfg", fileBytes);
    return readCurrentFile(out, err);
}

TEST_F(SettingsTest, FileLinesOverTheDefaults) {
    struct Case {
        const char* name;
        std::string file;
        std::int32_t priority;
        std::int32_t interval;
        std::string initCommand;
    };
    const std::vector<Case> cases = {
        {"empty file replaces the command with new", "", -15, 1000, "new\n"},
        {"interval only", "MONITOR_INTERVAL:250\n", -15, 250, "new\n"},
        {"the documented example",
         "# engine set-up\nPRIORITY:-15\nMONITOR_INTERVAL:1000\nCOMMAND_BEGIN:\nbook on\n"
         "ponder off\nlimit time 0 1\nresign 1500\nCOMMAND_END:\n",
         -15, 1000, "new\nbook on\nponder off\nlimit time 0 1\nresign 1500\n"},
        {"number forms", "PRIORITY: 2\nMONITOR_INTERVAL:-15 ms\n", 2, -15, "new\n"},
        {"sign apart from digits gives 0", "PRIORITY:- 15\nMONITOR_INTERVAL:\n", 0, 0, "new\n"},
        {"clamped to 32 bits", "PRIORITY:99999999999\nMONITOR_INTERVAL:-99999999999\n", 2147483647,
         -2147483647 - 1, "new\n"},
        {"later lines win", "PRIORITY:1\nPRIORITY:2\n", 2, 1000, "new\n"},
        {"CR LF line ends", "PRIORITY:1\r\nCOMMAND_BEGIN:\r\nbook off\r\nCOMMAND_END:\r\n", 1, 1000,
         "new\nbook off\n"},
        {"indented key is no key but a command in the block",
         "COMMAND_BEGIN:\n PRIORITY:5\n  Keep  Spacing \nCOMMAND_END:\n", -15, 1000,
         "new\n PRIORITY:5\n  Keep  Spacing \n"},
        {"keys inside the block act and are sent", "COMMAND_BEGIN:\nPRIORITY:1\nCOMMAND_END:\n", 1, 1000,
         "new\nPRIORITY:1\n"},
        {"comments and empty lines in the block are skipped", "COMMAND_BEGIN:\n#x\n\nbook on\nCOMMAND_END:\n",
         -15, 1000, "new\nbook on\n"},
        {"unclosed block runs to the end; last line without LF", "COMMAND_BEGIN:\na\nb", -15, 1000,
         "new\na\nb\n"},
        {"lines outside the block are ignored", "book on\nCOMMAND_END:\nponder off\n", -15, 1000, "new\n"},
        {"key must be at the very start", "xPRIORITY:3\n", -15, 1000, "new\n"},
    };
    for (const Case& c : cases) {
        Outcome outcome = readFrom(c.file);
        EXPECT_EQ(outcome.priority, c.priority) << c.name;
        EXPECT_EQ(outcome.interval, c.interval) << c.name;
        EXPECT_EQ(outcome.initCommand, c.initCommand) << c.name;
    }
}

TEST_F(SettingsTest, UsiKeys) {
    struct Case {
        const char* name;
        std::string file;
        std::string usiEngine;
        std::string usiOptions;
        std::string initCommand;
    };
    const std::vector<Case> cases = {
        {"none", "PRIORITY:1\n", "", "", "new\n"},
        {"path with spaces, blanks around trimmed",
         "USI_ENGINE: \tC:\\Program Files\\Engine\\engine.exe \r\n", "C:\\Program Files\\Engine\\engine.exe", "",
         "new\n"},
        {"options in file order, trimmed around name and value",
         "USI_OPTION:Skill Level = 3\nUSI_OPTION: Hash=64 \nUSI_OPTION:Ponder=\n", "",
         "Skill Level=3\nHash=64\nPonder=\n", "new\n"},
        {"the value is split at the first =", "USI_OPTION:a=b=c\n", "", "a=b=c\n", "new\n"},
        {"inside the block they act and are not sent",
         "COMMAND_BEGIN:\nbook on\nUSI_ENGINE:/e\nUSI_OPTION:x=1\nponder off\nCOMMAND_END:\n", "/e", "x=1\n",
         "new\nbook on\nponder off\n"},
        {"the later engine wins", "USI_ENGINE:/a\nUSI_ENGINE:/b\n", "/b", "", "new\n"},
        {"empty engine keeps the one before", "USI_ENGINE:/a\nUSI_ENGINE:  \n", "/a", "", "new\n"},
        {"options without = or name are dropped", "USI_OPTION:Hash 64\nUSI_OPTION: =3\nUSI_OPTION:a=1\n", "",
         "a=1\n", "new\n"},
        {"keys are case-sensitive and start the line", "usi_engine:/a\n USI_ENGINE:/b\nCOMMAND_BEGIN:\n USI_OPTION:a=1\n",
         "", "", "new\n USI_OPTION:a=1\n"},
    };
    for (const Case& c : cases) {
        Outcome outcome = readFrom(c.file);
        EXPECT_EQ(outcome.usiEngine, c.usiEngine) << c.name;
        EXPECT_EQ(outcome.usiOptions, c.usiOptions) << c.name;
        EXPECT_EQ(outcome.initCommand, c.initCommand) << c.name;
    }
}

TEST_F(SettingsTest, EchoesTheUsiKeysOnlyWhenGiven) {
    std::string err;
    readFrom("USI_ENGINE:/usr/games/fairy-stockfish\nUSI_OPTION:Skill Level=3\nUSI_OPTION:Hash=16\n", nullptr, &err);
    EXPECT_EQ(err,
              "set Thread Priority to : -15\nset Monitor Interval to : 1000\nset Init-Command to :\nnew\n"
              "set USI Engine to : /usr/games/fairy-stockfish\n"
              "set USI Option to : Skill Level=3\nset USI Option to : Hash=16\n");
}

// WAKE_ON_CHANGE: 0 or 1, anything else off with a warning; acts wherever
// it stands, is never an engine command, and is echoed only when given.
TEST_F(SettingsTest, WakeOnChangeKey) {
    struct Case {
        const char* name;
        std::string file;
        bool wake;
        std::string echo;     // the key's echo line, "" for none
        std::string warning;  // the start of the one warning, "" for none
        std::string initCommand;
    };
    const std::string offWarning = "is neither 0 nor 1, so waking on change stays off; write WAKE_ON_CHANGE:1 to wake "
                                   "on change, or WAKE_ON_CHANGE:0 to poll";
    const std::vector<Case> cases = {
        {"absent", "MONITOR_INTERVAL:1000\n", false, "", "", "new\n"},
        {"on", "WAKE_ON_CHANGE:1\n", true, "set Wake On Change to : 1\n", "", "new\n"},
        {"off, given", "WAKE_ON_CHANGE:0\r\n", false, "set Wake On Change to : 0\n", "", "new\n"},
        {"blanks around the value", "WAKE_ON_CHANGE: 1 \t\n", true, "set Wake On Change to : 1\n", "", "new\n"},
        {"the later line wins", "WAKE_ON_CHANGE:1\nWAKE_ON_CHANGE:0\n", false, "set Wake On Change to : 0\n", "",
         "new\n"},
        {"inside the block it acts and is not sent", "COMMAND_BEGIN:\nbook on\nWAKE_ON_CHANGE:1\nCOMMAND_END:\n",
         true, "set Wake On Change to : 1\n", "", "new\nbook on\n"},
        {"a word", "WAKE_ON_CHANGE:yes\n", false, "set Wake On Change to : 0\n",
         "line 1: \"WAKE_ON_CHANGE:yes\" " + offWarning, "new\n"},
        {"no value", "WAKE_ON_CHANGE:\n", false, "set Wake On Change to : 0\n", "line 1: \"WAKE_ON_CHANGE:\" ",
         "new\n"},
        {"another number", "WAKE_ON_CHANGE:2\n", false, "set Wake On Change to : 0\n", "line 1: \"WAKE_ON_CHANGE:2\"",
         "new\n"},
        {"a bad value after a good one leaves it off", "WAKE_ON_CHANGE:1\nWAKE_ON_CHANGE:10\n", false,
         "set Wake On Change to : 0\n", "line 2: \"WAKE_ON_CHANGE:10\"", "new\n"},
        {"keys are case-sensitive and start the line", "wake_on_change:1\n WAKE_ON_CHANGE:1\n", false, "",
         "line 1: \"wake_on_change:1\" is ignored", "new\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err;
        Outcome outcome = readFrom(c.file, nullptr, &err);
        EXPECT_EQ(outcome.wakeOnChange, c.wake);
        EXPECT_EQ(outcome.initCommand, c.initCommand);
        // The echo: the usual lines, then the key's line when given.
        std::string echo = "set Thread Priority to : -15\nset Monitor Interval to : 1000\nset Init-Command to :\n" +
                           c.initCommand + c.echo;
        EXPECT_TRUE(err.ends_with(echo)) << err;
        if (c.warning.empty()) {
            EXPECT_EQ(err.find("WARNING"), std::string::npos) << err;
        } else {
            EXPECT_EQ(err.rfind("WARNING: marvek.cfg " + c.warning, 0), 0u) << err;
        }
    }
}

TEST_F(SettingsTest, TooManyUsiOptionsKeepThoseThatFitAndWarnOnce) {
    std::string option = "USI_OPTION:" + std::string(990, 'n') + "=1\n";  // 993 bytes stored
    std::string file;
    for (int i = 0; i < 6; ++i) file += option;
    std::string err;
    Outcome outcome = readFrom(file, nullptr, &err);
    EXPECT_EQ(outcome.usiOptions.size(), 4u * 993u);
    EXPECT_EQ(err.find("WARNING"), err.rfind("WARNING"));
    EXPECT_NE(err.find("WARNING: marvek.cfg line 5: the USI options exceed"), std::string::npos) << err;
}

// The warnings that come before the echo, one per line; the values stay what
// the file gives (the table above).
TEST_F(SettingsTest, WarnsAboutLinesThatAreProbablyMistakes) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> warnings;  // each the start of one warning line, in order
    };
    const std::vector<Case> cases = {
        {"a clean file", "# c\n\n \t\nPRIORITY:-1\nMONITOR_INTERVAL:50 ms\nCOMMAND_BEGIN:\nAny Thing\nCOMMAND_END:\n"
         "COMMAND_END:\nUSI_ENGINE:/e\nUSI_OPTION:a=1\n", {}},
        {"no digits", "MONITOR_INTERVAL:abc\nPRIORITY:- 15\n",
         {"line 1: \"MONITOR_INTERVAL:abc\" holds no number, so the monitor interval is 0; write a decimal number "
          "right behind the key, e.g. MONITOR_INTERVAL:1000",
          "line 2: \"PRIORITY:- 15\" holds no number, so the priority is 0"}},
        {"no digits inside the block too", "COMMAND_BEGIN:\nMONITOR_INTERVAL:\n",
         {"line 2: \"MONITOR_INTERVAL:\" holds no number"}},
        {"clamped", "PRIORITY:99999999999\nMONITOR_INTERVAL:-99999999999999999999999\n",
         {"line 1: \"PRIORITY:99999999999\" is out of range, so the priority is 2147483647; write a number from "
          "-2147483648 to 2147483647",
          "line 2: \"MONITOR_INTERVAL:-99999999999999999999999\" is out of range, so the monitor interval is "
          "-2147483648"}},
        {"not a setting outside the block", "monitor_interval:100\n MONITOR_INTERVAL:100\r\nPRIORITY = 2\nbook on\n",
         {"line 1: \"monitor_interval:100\" is ignored: outside COMMAND_BEGIN: ... COMMAND_END: a line is a setting, "
          "a comment (#) or blank, and keys are upper case, case-sensitive and start the line",
          "line 2: \" MONITOR_INTERVAL:100\" is ignored", "line 3: \"PRIORITY = 2\" is ignored",
          "line 4: \"book on\" is ignored"}},
        {"USI keys without their values", "USI_ENGINE:\t \nUSI_OPTION:Hash 64\nUSI_OPTION:=3\n",
         {"line 1: USI_ENGINE: names no program, so the line is ignored; write the engine's path right behind the "
          "key, e.g. USI_ENGINE:/usr/games/fairy-stockfish",
          "line 2: \"USI_OPTION:Hash 64\" has no \"=\", so the line is ignored; write USI_OPTION:<name>=<value>, "
          "e.g. USI_OPTION:Skill Level=3",
          "line 3: \"USI_OPTION:=3\" has no name before \"=\", so the line is ignored"}},
        {"line numbers count CR LF, blank, comment and overlong lines",
         "#\r\n\n" + std::string(LINE_BUFFER_SIZE + 10, '#') + "\nPRIORITY:x\n", {"line 4: \"PRIORITY:x\""}},
    };
    for (const Case& c : cases) {
        std::string err;
        readFrom(c.file, nullptr, &err);
        std::size_t echo = err.find("set Thread Priority to : ");
        ASSERT_NE(echo, std::string::npos) << c.name;
        EXPECT_EQ(err.find("set Thread Priority to : ", echo + 1), std::string::npos) << c.name;
        std::vector<std::string> lines;
        for (std::size_t start = 0; start < echo;) {
            std::size_t end = err.find('\n', start);
            lines.push_back(err.substr(start, end - start));
            start = end + 1;
        }
        ASSERT_EQ(lines.size(), c.warnings.size()) << c.name << "\n" << err;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].rfind("WARNING: marvek.cfg " + c.warnings[i], 0), 0u) << c.name << "\n" << lines[i];
        }
    }
}

TEST_F(SettingsTest, PrintsWhatItReadAndEchoesTheSettings) {
    std::string out;
    std::string err;
    readFrom("MONITOR_INTERVAL:250\nCOMMAND_BEGIN:\nbook on\n", &out, &err);
    EXPECT_EQ(out, "read: marvek.cfg\n");
    EXPECT_EQ(err,
              "set Thread Priority to : -15\nset Monitor Interval to : 250\n"
              "set Init-Command to :\nnew\nbook on\n");
}

TEST_F(SettingsTest, MissingOrDirectoryFileKeepsTheDefaults) {
    for (bool asDirectory : {false, true}) {
        if (asDirectory) std::filesystem::create_directory("marvek.cfg");
        std::string out;
        std::string err;
        Outcome outcome = readCurrentFile(&out, &err);
        EXPECT_EQ(outcome.initCommand, DEFAULT_INIT_COMMAND);
        EXPECT_EQ(out, "can't read: marvek.cfg\nuse default setting of marvek.exe\n");
        EXPECT_EQ(err,
                  "set Thread Priority to : -15\nset Monitor Interval to : 1000\nset Init-Command to :\n"
                  "new\nbook on\nponder off\nlimit time 0 1\nresign 1500\n");
    }
}

TEST_F(SettingsTest, OversizedBlockKeepsTheLinesThatFitAndWarnsOnce) {
    std::string line(1000, 'c');
    std::string file = "COMMAND_BEGIN:\n";
    for (int i = 0; i < 6; ++i) file += line + "\n";
    std::string err;
    Outcome outcome = readFrom(file, nullptr, &err);
    // "new\n" and four lines of 1001 bytes fit in 4047; the fifth does not.
    std::string expected = "new\n";
    for (int i = 0; i < 4; ++i) expected += line + "\n";
    EXPECT_EQ(outcome.initCommand, expected);
    EXPECT_EQ(err.find("WARNING"), err.rfind("WARNING"));
    EXPECT_NE(err.find("WARNING: marvek.cfg"), std::string::npos);
}

TEST_F(SettingsTest, OverlongLineIsTakenByItsFirstPartOnly) {
    // The tail of a long line must not pass for a key line of its own.
    std::string file = "COMMAND_BEGIN:\n" + std::string(LINE_BUFFER_SIZE - 1, 'x') + "PRIORITY:7\n";
    Outcome outcome = readFrom(file);
    EXPECT_EQ(outcome.priority, -15);
}

}  // namespace
}  // namespace marvek::test
