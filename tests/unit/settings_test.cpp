/*
 * Tests how the bridge reads marvek.cfg into BridgeSettings: which keys act, which lines go into
 * the init command, the warnings written before the settings are echoed, and how the text encoding
 * is told apart. readSettings reads the file in the current directory, printing which file it read
 * on stdout and the warnings and echo on stderr. parseSettings takes bytes in memory and writes
 * the same text into a caller's SettingsConsole buffer. The streamed path must give what the whole
 * parse gives, however the bytes are split: beginSettings, then feedSettings any number of times,
 * then finishSettings and echoSettings. Every case starts from setDefaultSettings.
 */
#include "config/settings.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "support/temp_dir_fixture.h"
#include "support/whole_file.h"

namespace marvek::test {
namespace {

using SettingsTest = TempDirTest;

// The settings a test compares, held as values so they outlive the BridgeSettings they came from;
// the std::string members take copies of its text fields.
struct Outcome {
    std::int32_t priority;
    std::int32_t interval;
    std::string initCommand;
    std::string usiEngine;
    std::string usiOptions;
    bool wakeOnChange;
    bool showThinking;
};

// Reads marvek.cfg in the current directory as it stands, capturing what is
// printed and echoed.
Outcome readCurrentFile(std::string* out, std::string* err) {
    auto settings = std::make_unique<BridgeSettings>();
    // Starts from the defaults, so any value that differs shows what the file changed.
    setDefaultSettings(*settings);
    // A relative name, looked up in the current directory where readFrom writes the file; snprintf
    // stops at the array's size and always terminates the text.
    std::snprintf(settings->configPath, sizeof settings->configPath, "marvek.cfg");
    // Both streams are captured before the read: the "read:" or "can't read:" line goes to stdout,
    // and the warnings and echo go to stderr. Each GetCaptured call below ends its capture.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    readSettings(*settings);
    std::string printed = testing::internal::GetCapturedStdout();
    std::string echoed = testing::internal::GetCapturedStderr();
    // Either pointer may be null to drop that text.
    if (out != nullptr) *out = printed;
    if (err != nullptr) *err = echoed;
    return {settings->priority, settings->monitorInterval, settings->initCommand, settings->usiEngine,
            settings->usiOptions, settings->wakeOnChange, settings->showThinking};
}

std::size_t countOf(std::string_view text, std::string_view word) {
    std::size_t count = 0;
    // Counts non-overlapping matches: each search resumes after the end of the last match, so "aa"
    // in "aaaa" counts 2, not 3.
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + word.size())) ++count;
    return count;
}

// Bytes of the system's ANSI code page as the bridge shows them, in UTF-8
// (the same bytes on Linux).
std::string fromAnsi(std::string_view bytes) {
    char text[LINE_BUFFER_SIZE];
    std::size_t length = platform::ansiToUtf8(bytes, text, sizeof text);
    // Only the returned length is used, so the result does not rely on a terminating NUL in text.
    return std::string(text, length);
}

// Whether this system has an ANSI code page that text is decoded from
// (Windows); elsewhere its bytes stay as they are.
bool platformConvertsAnsi() { return fromAnsi("\x89") != "\x89"; }

Outcome readFrom(std::string_view fileBytes, std::string* out = nullptr, std::string* err = nullptr) {
    // Overwrites the file on each call, so a case never sees the lines of the one before.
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
    // The defaults are priority -15 and interval 1000. Any file that is read, even an empty one,
    // starts the init command as new and then adds the block's lines, each ending in LF. A number
    // may follow blanks and is an optional sign right before digits; trailing text is ignored. So
    // " 2" gives 2 and "-15 ms" gives -15, while "- 15" and an empty value give 0, and 99999999999
    // clamps to 2147483647. PRIORITY: inside the block both sets the priority and is sent as a
    // command.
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
    // Each failure carries the case name, since all the cases share one test.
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
    // USI_ENGINE: keeps its value with blanks trimmed and one pair of enclosing quotes removed, so
    // ""/e"" gives "/e"; an empty result keeps the earlier engine. USI_OPTION: lines are stored as
    // name=value lines in file order, trimmed around name and value and split at the first '=', so
    // "Skill Level = 3" gives "Skill Level=3". Unlike PRIORITY:, these keys act inside the block
    // but are never sent. Options are kept only if some line names an engine, even a line after
    // them.
    const std::vector<Case> cases = {
        {"none", "PRIORITY:1\n", "", "", "new\n"},
        {"path with spaces, blanks around trimmed",
         "USI_ENGINE: \tC:\\Program Files\\Engine\\engine.exe \r\n", "C:\\Program Files\\Engine\\engine.exe", "",
         "new\n"},
        {"options in file order, trimmed around name and value",
         "USI_OPTION:Skill Level = 3\nUSI_OPTION: Hash=64 \nUSI_OPTION:Ponder=\nUSI_ENGINE:/e\n", "/e",
         "Skill Level=3\nHash=64\nPonder=\n", "new\n"},
        {"the value is split at the first =", "USI_ENGINE:/e\nUSI_OPTION:a=b=c\n", "/e", "a=b=c\n", "new\n"},
        {"inside the block they act and are not sent",
         "COMMAND_BEGIN:\nbook on\nUSI_ENGINE:/e\nUSI_OPTION:x=1\nponder off\nCOMMAND_END:\n", "/e", "x=1\n",
         "new\nbook on\nponder off\n"},
        {"the later engine wins", "USI_ENGINE:/a\nUSI_ENGINE:/b\n", "/b", "", "new\n"},
        {"empty engine keeps the one before", "USI_ENGINE:/a\nUSI_ENGINE:  \n", "/a", "", "new\n"},
        // A button takes no value: its name alone presses it.
        {"an option without = is a button's, one without a name is dropped",
         "USI_OPTION: Clear Hash \nUSI_OPTION: =3\nUSI_OPTION:\nUSI_OPTION:a=1\nUSI_ENGINE:/e\n", "/e",
         "Clear Hash\na=1\n", "new\n"},
        {"options without an engine are not used", "USI_OPTION:a=1\nCOMMAND_BEGIN:\nUSI_OPTION:b=2\n", "", "", "new\n"},
        // Explorer's "Copy as path" gives a path in quotes: one pair is taken off.
        {"a path in quotes", "USI_ENGINE:\"C:\\Program Files\\Engine\\engine.exe\"\r\n",
         "C:\\Program Files\\Engine\\engine.exe", "", "new\n"},
        {"blanks around and inside the quotes", "USI_ENGINE: \" /my engines/e \" \n", "/my engines/e", "", "new\n"},
        {"only one pair of quotes", "USI_ENGINE:\"\"/e\"\"\n", "\"/e\"", "", "new\n"},
        {"a quote on one side only stays", "USI_ENGINE:\"/e\n", "\"/e", "", "new\n"},
        {"quotes inside the path stay", "USI_ENGINE:/my \"best\" e\n", "/my \"best\" e", "", "new\n"},
        {"empty quotes name no program", "USI_ENGINE:/a\nUSI_ENGINE:\" \"\n", "/a", "", "new\n"},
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
    // The echo lists priority, interval and the init command first, then the engine, then one line
    // per option in file order.
    EXPECT_EQ(err,
              "set Thread Priority to : -15\nset Monitor Interval to : 1000\nset Init-Command to :\nnew\n"
              "set USI Engine to : /usr/games/fairy-stockfish\n"
              "set USI Option to : Skill Level=3\nset USI Option to : Hash=16\n");
}

// A key of 0 or 1 read: the usual echo, then the key's line when given
// (`echo`), and its one warning (`warning`: the start of it after
// "WARNING: marvek.cfg ", "" for none).
void expectKeysEcho(const std::string& err, const std::string& initCommand, const std::string& echo,
                    const std::string& warning) {
    // The key's line must follow right after the init command's text, with nothing between or
    // after it.
    EXPECT_TRUE(err.ends_with("set Thread Priority to : -15\nset Monitor Interval to : 1000\nset Init-Command to :\n" +
                              initCommand + echo))
        << err;
    if (warning.empty()) {
        // No warning of any kind may appear when none is expected.
        EXPECT_EQ(err.find("WARNING"), std::string::npos) << err;
    } else {
        // rfind from position 0 can only match at index 0, so this asserts that the text starts
        // with the warning, ahead of the echo.
        EXPECT_EQ(err.rfind("WARNING: marvek.cfg " + warning, 0), 0u) << err;
    }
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
    // An invalid value turns the key off, even after an earlier 1, and the echo then reports 0.
    // The warning quotes the line as written and gives its number. A lower-case key is warned
    // about as ignored and is not echoed.
    std::vector<Case> cases = {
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
        // SCOPED_TRACE tags every failure below with the case name, including failures inside
        // expectKeysEcho.
        SCOPED_TRACE(c.name);
        std::string err;
        Outcome outcome = readFrom(c.file, nullptr, &err);
        EXPECT_EQ(outcome.wakeOnChange, c.wake);
        EXPECT_EQ(outcome.initCommand, c.initCommand);
        expectKeysEcho(err, c.initCommand, c.echo, c.warning);
    }
}

// SHOW_THINKING: on unless 0; anything but 0 or 1 leaves it on with a
// warning; echoed only when given, never an engine command.
TEST_F(SettingsTest, ShowThinkingKey) {
    const std::string onWarning = "is neither 0 nor 1, so the engine's thinking is shown; write SHOW_THINKING:0 to "
                                  "show none of it, or SHOW_THINKING:1 to show it";
    // An invalid value here falls back to shown. So each of the two keys falls back to its own
    // default: off for WAKE_ON_CHANGE, on for SHOW_THINKING.
    const struct {
        const char* name;
        std::string file;
        bool shown;
        std::string echo;
        std::string warning;
        std::string initCommand;
    } cases[] = {
        {"absent", "MONITOR_INTERVAL:1000\n", true, "", "", "new\n"},
        {"off", "SHOW_THINKING:0\r\n", false, "set Show Thinking to : 0\n", "", "new\n"},
        {"on, given, with blanks", "SHOW_THINKING: 1 \n", true, "set Show Thinking to : 1\n", "", "new\n"},
        {"inside the block it acts and is not sent", "COMMAND_BEGIN:\nbook on\nSHOW_THINKING:0\nCOMMAND_END:\n",
         false, "set Show Thinking to : 0\n", "", "new\nbook on\n"},
        {"a word", "SHOW_THINKING:off\n", true, "set Show Thinking to : 1\n",
         "line 1: \"SHOW_THINKING:off\" " + onWarning, "new\n"},
        {"a bad value after 0", "SHOW_THINKING:0\nSHOW_THINKING:\n", true, "set Show Thinking to : 1\n",
         "line 2: \"SHOW_THINKING:\" " + onWarning, "new\n"},
        {"keys are case-sensitive", "show_thinking:0\n", true, "", "line 1: \"show_thinking:0\" is ignored", "new\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err;
        Outcome outcome = readFrom(c.file, nullptr, &err);
        EXPECT_EQ(outcome.showThinking, c.shown);
        EXPECT_EQ(outcome.initCommand, c.initCommand);
        expectKeysEcho(err, c.initCommand, c.echo, c.warning);
    }
}

// RECORD_FOLDER: and PLAYER_NAME: act wherever they stand, lose their
// quotes as USI_ENGINE: does, are echoed only when given, and name their
// line when they name nothing.
TEST_F(SettingsTest, RecordFolderAndPlayerNameKeys) {
    struct Case {
        const char* name;
        std::string file;
        std::string folder;
        std::string player;
        std::string echo;     // the keys' echo lines
        std::string warning;  // the start of the one warning, "" for none
    };
    const std::string human = DEFAULT_PLAYER_NAME;
    // An empty RECORD_FOLDER: clears an earlier folder, while an empty PLAYER_NAME: leaves the
    // default. Either way the echo shows only the final value, so an empty one is not echoed and a
    // warning names the line instead.
    std::vector<Case> cases = {
        {"absent", "MONITOR_INTERVAL:1000\n", "", human, "", ""},
        {"a folder", "RECORD_FOLDER:records\r\n", "records", human, "set Record Folder to : records\n", ""},
        {"quoted, with blanks", "RECORD_FOLDER: \"C:\\My Games\\kept\" \n", "C:\\My Games\\kept", human,
         "set Record Folder to : C:\\My Games\\kept\n", ""},
        {"inside the block, not sent", "COMMAND_BEGIN:\nRECORD_FOLDER:/tmp/k\nPLAYER_NAME:Taro\nCOMMAND_END:\n",
         "/tmp/k", "Taro", "set Record Folder to : /tmp/k\nset Player Name to : Taro\n", ""},
        {"a Japanese name", "PLAYER_NAME:\u7fbd\u751f \u592a\u90ce\n", "", "\u7fbd\u751f \u592a\u90ce",
         "set Player Name to : \u7fbd\u751f \u592a\u90ce\n", ""},
        {"an empty folder keeps nothing", "RECORD_FOLDER:records\nRECORD_FOLDER:  \n", "", human, "",
         "line 2: RECORD_FOLDER: names no folder"},
        {"an empty name keeps the default", "PLAYER_NAME:\"\"\n", "", human, "", "line 1: PLAYER_NAME: names no one"},
    };
    // A file that is not UTF-8 is read in the ANSI code page: on Windows its
    // text comes out as UTF-8; elsewhere the bytes stay as they are, and a
    // name that is no UTF-8 cannot go into a record.
    if (!platformConvertsAnsi()) {
        // Added only where bytes are not converted. There these bytes stay as they are and are not
        // UTF-8, so the name is rejected and the default is kept.
        cases.push_back({"a Shift_JIS name keeps the default", "PLAYER_NAME:\x89\x48\x90\xb6\n", "", human, "",
                         "line 1: PLAYER_NAME: is not UTF-8 text"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = std::make_unique<BridgeSettings>();
        setDefaultSettings(*settings);
        // parseSettings works on the bytes directly, so no file is read and the console text lands
        // in this 4096-byte buffer; out.used counts the bytes written.
        char console[4096];
        SettingsConsole out{console, sizeof console};
        parseSettings(*settings, c.file, out);
        std::string err(console, out.used);
        EXPECT_EQ(settings->recordFolder, c.folder);
        EXPECT_EQ(settings->playerName, c.player);
        // Never an engine command; the keys' lines after the usual echo.
        EXPECT_EQ(settings->initCommand, std::string("new\n"));
        // The keys' echo follows directly after the init command new, so it is the last thing
        // written.
        EXPECT_TRUE(err.ends_with("set Init-Command to :\nnew\n" + c.echo)) << err;
        if (c.warning.empty()) {
            EXPECT_EQ(err.find("WARNING"), std::string::npos) << err;
        } else {
            // The warning must open the console text, ahead of the echo.
            EXPECT_EQ(err.rfind("WARNING: marvek.cfg " + c.warning, 0), 0u) << err;
        }
    }
}

TEST_F(SettingsTest, TooManyUsiOptionsKeepThoseThatFitAndWarnOnce) {
    std::string option = "USI_OPTION:" + std::string(990, 'n') + "=1\n";  // 993 bytes stored
    std::string file;
    for (int i = 0; i < 6; ++i) file += option;
    // The engine comes last, yet the options before it are still used.
    file += "USI_ENGINE:/e\n";
    std::string err;
    Outcome outcome = readFrom(file, nullptr, &err);
    EXPECT_EQ(outcome.usiOptions.size(), 4u * 993u);
    // find and rfind meet only when at most one WARNING appears; the next line checks that there
    // is one.
    EXPECT_EQ(err.find("WARNING"), err.rfind("WARNING"));
    EXPECT_NE(err.find("WARNING: marvek.cfg line 5: the USI options exceed"), std::string::npos) << err;
}

TEST_F(SettingsTest, UsiOptionsWithoutAUsiEngineAreNamedInOneWarningAndNotEchoed) {
    struct Case {
        const char* name;
        std::string file;
        std::string warning;  // empty: the options are used
    };
    // The part shared by every form of this warning, between its list of lines and its ending.
    const std::string used = ": USI_OPTION is used only with a USI engine, and no USI_ENGINE: line names one, so ";
    std::string many;
    // Forty options and no engine: more line numbers than the warning will list.
    for (int i = 0; i < 40; ++i) many += "USI_OPTION:o" + std::to_string(i) + "=1\n";
    const std::vector<Case> cases = {
        {"one line", "PRIORITY:1\nUSI_OPTION:Skill Level=3\n",
         "WARNING: marvek.cfg line 2" + used + "the line is ignored; add USI_ENGINE:<program> to play a USI engine, "
         "or remove it\n"},
        {"several, a bad one apart", "USI_OPTION:a=1\nUSI_OPTION:=bad\n#\nUSI_OPTION:b=2\nUSI_OPTION:c=3\n",
         "WARNING: marvek.cfg line 1 (and 4, 5)" + used + "these lines are ignored; add USI_ENGINE:<program> to play a "
         "USI engine, or remove them\n"},
        {"many: the list ends where the warning would grow too long", many,
         "WARNING: marvek.cfg line 1 (and 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, "
         "23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, ...)" + used + "these lines are ignored; "
         "add USI_ENGINE:<program> to play a USI engine, or remove them\n"},
        {"an engine after them uses them", "USI_OPTION:a=1\nUSI_ENGINE:/e\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err;
        Outcome outcome = readFrom(c.file, nullptr, &err);
        // All the text before the echo's first line is warnings.
        std::string warnings = err.substr(0, err.find("set Thread Priority to : "));
        if (c.warning.empty()) {
            EXPECT_EQ(outcome.usiOptions, "a=1\n");
            EXPECT_NE(err.find("set USI Option to : a=1\n"), std::string::npos) << err;
            EXPECT_EQ(warnings, "");
            continue;
        }
        EXPECT_EQ(outcome.usiOptions, "");
        EXPECT_EQ(err.find("set USI Option"), std::string::npos) << err;
        // The options warning must come last, after any per-line warning such as the one for
        // "=bad".
        EXPECT_TRUE(warnings.ends_with(c.warning)) << warnings;
        // One warning names all the lines, however many there are.
        EXPECT_EQ(countOf(warnings, "USI_OPTION is used only"), 1u) << warnings;
    }
}

// A UTF-8 byte-order mark at the very start (Notepad's "UTF-8") is no part of
// the first line; anywhere else it is.
TEST_F(SettingsTest, AByteOrderMarkAtTheStartIsSkipped) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        std::string file;
        std::int32_t priority;
        std::string usiEngine;
        std::string warning;  // the start of the one warning, or empty
    };
    // The mark counts only as the first three bytes of the file. A second mark, or one after the
    // first line, is text, so its line is no key and is warned about as ignored.
    const std::vector<Case> cases = {
        {"a key on the first line", bom + "PRIORITY:2\r\nMONITOR_INTERVAL:5\r\n", 2, "", ""},
        {"a USI engine on the first line", bom + "USI_ENGINE:/e\n", -15, "/e", ""},
        {"the mark alone", bom, -15, "", ""},
        {"a mark on the second line", "PRIORITY:1\n" + bom + "PRIORITY:2\n", 1, "",
         "WARNING: marvek.cfg line 2: \"" + bom + "PRIORITY:2\" is ignored"},
        {"two marks: the second is text", bom + bom + "PRIORITY:2\n", -15, "",
         "WARNING: marvek.cfg line 1: \"" + bom + "PRIORITY:2\" is ignored"},
        // Not UTF-8: the bytes are text of the ANSI code page.
        {"a mark cut short", "\xEF\xBBPRIORITY:2\n", -15, "",
         "WARNING: marvek.cfg line 1: \"" + fromAnsi("\xEF\xBB") + "PRIORITY:2\""},
        {"a short file", "\xEF\xBB", -15, "",
         "WARNING: marvek.cfg line 1: \"" + fromAnsi("\xEF\xBB") + "\" is ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err;
        Outcome outcome = readFrom(c.file, nullptr, &err);
        EXPECT_EQ(outcome.priority, c.priority);
        EXPECT_EQ(outcome.usiEngine, c.usiEngine);
        // The text before the echo holds the warnings.
        std::string warnings = err.substr(0, err.find("set Thread Priority to : "));
        if (c.warning.empty()) {
            EXPECT_EQ(warnings, "");
        } else {
            EXPECT_TRUE(warnings.starts_with(c.warning)) << warnings;
            EXPECT_EQ(countOf(warnings, "WARNING"), 1u) << warnings;
        }
        // Read a byte at a time, a mark cut by the reads is still the mark.
        auto settings = std::make_unique<BridgeSettings>();
        setDefaultSettings(*settings);
        static char text[1 << 14];
        SettingsConsole console{text, sizeof text};
        SettingsReading reading;
        beginSettings(reading, *settings, console, encodingOf(c.file));
        for (char byte : c.file) feedSettings(reading, std::string_view(&byte, 1));
        finishSettings(reading);
        // echoSettings appends the echo after the warnings, as readSettings does.
        echoSettings(*settings, console);
        EXPECT_EQ(settings->priority, c.priority);
        EXPECT_EQ(std::string(settings->usiEngine), c.usiEngine);
        EXPECT_EQ(std::string(text, console.used), err);
    }
}

// A stand-in for the system's ANSI code page, the same on every platform:
// code page 1252's letters of Latin-1, each byte one character.
std::size_t latin1ToUtf8(std::string_view ansi, char* utf8, std::size_t size) {
    std::string text;
    for (char c : ansi) {
        unsigned char byte = static_cast<unsigned char>(c);
        // ASCII bytes are the same in UTF-8.
        if (byte < 0x80) {
            text += c;
        } else {
            // Any other byte becomes two UTF-8 bytes: 0xE9 gives 0xC0|3 = 0xC3 and then 0x80|0x29
            // = 0xA9.
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    // One byte is kept for the terminating NUL. The returned length leaves it out, and longer
    // output is cut to fit.
    std::size_t length = std::min(text.size(), size - 1);
    text.copy(utf8, length);
    utf8[length] = '\0';
    return length;
}

// UTF-8, with or without Notepad's mark, is kept as it is; anything else is
// in the ANSI code page, and each line beyond ASCII is decoded into UTF-8:
// inside, the settings are UTF-8 whatever the editor wrote.
TEST(SettingsBytes, AFileInTheAnsiCodePageIsDecodedIntoUtf8) {
    const std::string shogi = "\xE5\xB0\x86\xE6\xA3\x8B";  // 将棋
    struct Case {
        const char* name;
        std::string file;
        std::string usiEngine;
        std::string initCommand;
        std::string usiOptions;
    };
    // With latin1ToUtf8 as the decoder, each 0xE9 becomes 0xC3 0xA9 in the decoded fields. In the
    // last case the one stray 0xE9 makes the whole file ANSI, so the UTF-8 bytes of the path are
    // decoded one by one too: 0xE5 becomes 0xC3 0xA5, and 0xB0 becomes 0xC2 0xB0.
    const std::vector<Case> cases = {
        {"UTF-8 with a mark", "\xEF\xBB\xBFUSI_ENGINE:C:\\" + shogi + "\\e.exe\r\n", "C:\\" + shogi + "\\e.exe",
         "new\n", ""},
        {"UTF-8 without a mark",
         "# " + shogi + "\nUSI_ENGINE:C:\\" + shogi + "\\e.exe\nUSI_OPTION:Book=" + shogi + ".db\n",
         "C:\\" + shogi + "\\e.exe", "new\n", "Book=" + shogi + ".db\n"},
        {"the ANSI code page",
         "USI_ENGINE:C:\\caf\xE9\\e.exe\nUSI_OPTION:Book=\xE9t\xE9.db\nCOMMAND_BEGIN:\nsay \xE9t\xE9\nCOMMAND_END:\n",
         "C:\\caf\xC3\xA9\\e.exe", "new\nsay \xC3\xA9t\xC3\xA9\n", "Book=\xC3\xA9t\xC3\xA9.db\n"},
        // One byte that is not UTF-8 makes the whole file ANSI.
        {"UTF-8 but for one byte", "USI_ENGINE:C:\\" + shogi + "\\e.exe\n# caf\xE9\n",
         "C:\\\xC3\xA5\xC2\xB0\xC2\x86\xC3\xA6\xC2\xA3\xC2\x8B\\e.exe", "new\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each file is fed once whole and once a byte at a time, and both must give the same
        // settings.
        for (std::size_t piece : {c.file.size(), std::size_t{1}}) {
            auto settings = std::make_unique<BridgeSettings>();
            setDefaultSettings(*settings);
            static char text[1 << 14];
            SettingsConsole console{text, sizeof text};
            SettingsReading reading;
            // encodingOf decides from the whole file before any byte is fed, so single-byte pieces
            // are still decoded the way the whole file is.
            beginSettings(reading, *settings, console, encodingOf(c.file));
            // Decoding through latin1ToUtf8 makes the expected bytes the same on every platform.
            reading.decodeAnsi = latin1ToUtf8;
            for (std::size_t start = 0; start < c.file.size(); start += piece) {
                feedSettings(reading, std::string_view(c.file).substr(start, piece));
            }
            finishSettings(reading);
            EXPECT_EQ(std::string(settings->usiEngine), c.usiEngine);
            EXPECT_EQ(std::string(settings->initCommand), c.initCommand);
            EXPECT_EQ(std::string(settings->usiOptions), c.usiOptions);
            // None of these files warns, and echoSettings is not called, so nothing is written to
            // the console.
            EXPECT_EQ(std::string(text, console.used), "");
        }
    }
}

// The encoding is told from the whole file, also when the byte that tells
// it lies beyond the first read.
TEST_F(SettingsTest, TheWholeFileTellsItsEncoding) {
    // A comment line of over 5000 bytes puts the last line, whose bytes decide the encoding, far
    // from the start of the file.
    const std::string comments = "# " + std::string(5000, '-') + "\n";
    const std::string shogi = "\xE5\xB0\x86\xE6\xA3\x8B";
    // UTF-8 throughout, so the path keeps its bytes.
    EXPECT_EQ(readFrom("USI_ENGINE:C:\\" + shogi + "\\e.exe\n" + comments + "# " + shogi + "\n").usiEngine,
              "C:\\" + shogi + "\\e.exe");
    // Decoded as a whole line: in a double-byte code page a byte may take
    // the backslash behind it as its second.
    EXPECT_EQ(readFrom("USI_ENGINE:C:\\" + shogi + "\\e.exe\n" + comments + "# caf\xE9\n").usiEngine,
              fromAnsi("C:\\" + shogi + "\\e.exe"));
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
        {"USI keys without their values", "USI_ENGINE:\t \nUSI_OPTION: \nUSI_OPTION:=3\n",
         {"line 1: USI_ENGINE: names no program, so the line is ignored; write the engine's path right behind the "
          "key, e.g. USI_ENGINE:/usr/games/fairy-stockfish",
          "line 2: \"USI_OPTION: \" has no name, so the line is ignored; write USI_OPTION:<name>=<value>, "
          "e.g. USI_OPTION:Skill Level=3, or USI_OPTION:<name> for a button",
          "line 3: \"USI_OPTION:=3\" has no name before \"=\", so the line is ignored"}},
        {"line numbers count CR LF, blank, comment and overlong lines",
         "#\r\n\n" + std::string(LINE_BUFFER_SIZE + 10, '#') + "\nPRIORITY:x\n", {"line 4: \"PRIORITY:x\""}},
    };
    for (const Case& c : cases) {
        std::string err;
        readFrom(c.file, nullptr, &err);
        // The echo is written exactly once, and everything before it must be warnings.
        std::size_t echo = err.find("set Thread Priority to : ");
        ASSERT_NE(echo, std::string::npos) << c.name;
        EXPECT_EQ(err.find("set Thread Priority to : ", echo + 1), std::string::npos) << c.name;
        std::vector<std::string> lines;
        // Splits the text before the echo at each LF, one warning per line.
        for (std::size_t start = 0; start < echo;) {
            std::size_t end = err.find('\n', start);
            lines.push_back(err.substr(start, end - start));
            start = end + 1;
        }
        ASSERT_EQ(lines.size(), c.warnings.size()) << c.name << "\n" << err;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Each warning must start with its expected text, in the order of the file's lines.
            EXPECT_EQ(lines[i].rfind("WARNING: marvek.cfg " + c.warnings[i], 0), 0u) << c.name << "\n" << lines[i];
        }
    }
}

TEST_F(SettingsTest, PrintsWhatItReadAndEchoesTheSettings) {
    std::string out;
    std::string err;
    // The block is never closed, so it runs to the end of the file and book on is sent.
    readFrom("MONITOR_INTERVAL:250\nCOMMAND_BEGIN:\nbook on\n", &out, &err);
    // stdout holds only the name of the file read; all the rest goes to stderr.
    EXPECT_EQ(out, "read: marvek.cfg\n");
    EXPECT_EQ(err,
              "set Thread Priority to : -15\nset Monitor Interval to : 250\n"
              "set Init-Command to :\nnew\nbook on\n");
}

TEST_F(SettingsTest, MissingOrDirectoryFileKeepsTheDefaults) {
    // First with no file at all, then with a directory of that name, which can't be read as a file
    // either.
    for (bool asDirectory : {false, true}) {
        if (asDirectory) std::filesystem::create_directory("marvek.cfg");
        std::string out;
        std::string err;
        Outcome outcome = readCurrentFile(&out, &err);
        // A file that is read starts the command again from new; here the full default command is
        // kept instead.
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
    // The fifth and sixth lines are both dropped, yet only one warning is written.
    EXPECT_EQ(err.find("WARNING"), err.rfind("WARNING"));
    EXPECT_NE(err.find("WARNING: marvek.cfg"), std::string::npos);
}

TEST_F(SettingsTest, OverlongLineIsTakenByItsFirstPartOnly) {
    // The tail of a long line must not pass for a key line of its own.
    std::string file = "COMMAND_BEGIN:\n" + std::string(LINE_BUFFER_SIZE - 1, 'x') + "PRIORITY:7\n";
    Outcome outcome = readFrom(file);
    // The x's alone are LINE_BUFFER_SIZE - 1 bytes long. So "PRIORITY:7" lies in the dropped tail,
    // and the priority stays at -15.
    EXPECT_EQ(outcome.priority, -15);
}


// The bytes parsed in memory, the console text in a buffer.
struct Parsed {
    Outcome outcome;
    std::string console;
};

// Parses in memory into a 64 KiB console buffer, so a test can compare the whole console text.
Parsed parseBytes(std::string_view bytes) {
    auto settings = std::make_unique<BridgeSettings>();
    setDefaultSettings(*settings);
    static char text[1 << 16];
    SettingsConsole console{text, sizeof text};
    parseSettings(*settings, bytes, console);
    // cut is set when console text does not fit, and the comparisons need all of it.
    EXPECT_FALSE(console.cut);
    return {{settings->priority, settings->monitorInterval, settings->initCommand, settings->usiEngine,
             settings->usiOptions, settings->wakeOnChange, settings->showThinking},
            std::string(text, console.used)};
}

// Compares all seven fields, for the checks of a whole parse against a parse in pieces.
bool operator==(const Outcome& a, const Outcome& b) {
    return a.priority == b.priority && a.interval == b.interval && a.initCommand == b.initCommand &&
           a.usiEngine == b.usiEngine && a.usiOptions == b.usiOptions && a.wakeOnChange == b.wakeOnChange &&
           a.showThinking == b.showThinking;
}

// Bytes a text editor seldom writes: a line is taken as a C string, a CR
// alone is dropped (and still makes a line), and the last line needs no LF.
TEST(SettingsBytes, NulCrAndUnendedLines) {
    struct Case {
        const char* name;
        std::string bytes;
        std::int32_t priority;
        std::string initCommand;
        std::string warnings;  // the console text before the echo
    };
    using namespace std::string_literals;
    const std::vector<Case> cases = {
        {"NUL ends the line's text", "PRIORITY:5\0junk\nCOMMAND_BEGIN:\nbook\0 on\n"s, 5, "new\nbook\n", ""},
        {"NUL first leaves an empty line", "\0PRIORITY:5\n"s, -15, "new\n", ""},
        {"CR only, then a line", "\r\r\nPRIORITY:x\n", 0, "new\n",
         "WARNING: marvek.cfg line 2: \"PRIORITY:x\" holds no number, so the priority is 0; write a decimal "
         "number right behind the key, e.g. PRIORITY:-15\n"},
        {"CRs inside a line are dropped", "PRI\rORITY:\r7\r", 7, "new\n", ""},
        {"a last line of CRs only counts but says nothing", "PRIORITY:1\n\r\r", 1, "new\n", ""},
        {"a last line without LF warns with its number", "#\nbook on", -15, "new\n",
         "WARNING: marvek.cfg line 2: \"book on\" is ignored: outside COMMAND_BEGIN: ... COMMAND_END: a line is a "
         "setting, a comment (#) or blank, and keys are upper case, case-sensitive and start the line (PRIORITY:, "
         "MONITOR_INTERVAL:, COMMAND_BEGIN:, USI_ENGINE:, USI_OPTION:)\n"},
    };
    for (const Case& c : cases) {
        Parsed parsed = parseBytes(c.bytes);
        EXPECT_EQ(parsed.outcome.priority, c.priority) << c.name;
        EXPECT_EQ(parsed.outcome.initCommand, c.initCommand) << c.name;
        // The whole console text before the echo must match, not only its start.
        EXPECT_EQ(parsed.console.substr(0, parsed.console.find("set Thread Priority")), c.warnings) << c.name;
    }
}

// A file read in pieces that may end anywhere: between CR and LF, inside a
// key, inside an overlong line, before a last line without LF.
TEST(SettingsBytes, PiecesEndingAnywhereGiveWhatTheWholeGives) {
    // The bytes place CR LF pairs, an invalid number, an overlong line whose tail holds a key, a
    // line after COMMAND_END: and a last line without LF where pieces can end.
    const std::string bytes = "# set-up\r\nPRIORITY:3\r\nMONITOR_INTERVAL:abc\nCOMMAND_BEGIN:\nbook on\r\n" +
                              std::string(LINE_BUFFER_SIZE + 5, 'x') + "PRIORITY:9\n\r\nUSI_OPTION:Hash=1\n"
                              "COMMAND_END:\nstray\nUSI_ENGINE:/e";
    Parsed whole = parseBytes(bytes);
    // The whole parse must warn, so the comparisons below cover warning text as well as the echo.
    ASSERT_NE(whole.console.find("WARNING"), std::string::npos);
    static char text[1 << 16];
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{4096}}) {
        // The first piece grows by 1 + first/8: 0 through 8 one by one, then 10, 12, 14, 16, 19,
        // with the gap widening further on.
        for (std::size_t first = 0; first <= bytes.size(); first += 1 + first / 8) {
            auto settings = std::make_unique<BridgeSettings>();
            setDefaultSettings(*settings);
            SettingsConsole console{text, sizeof text};
            SettingsReading reading;
            beginSettings(reading, *settings, console);
            // When first is 0 this feeds an empty piece, which must change nothing.
            feedSettings(reading, std::string_view(bytes).substr(0, first));
            for (std::size_t start = first; start < bytes.size(); start += piece) {
                feedSettings(reading, std::string_view(bytes).substr(start, piece));
            }
            finishSettings(reading);
            // echoSettings runs after finishSettings, so the console text lines up with
            // parseBytes, whose text already holds the echo.
            echoSettings(*settings, console);
            Outcome outcome{settings->priority, settings->monitorInterval, settings->initCommand, settings->usiEngine,
                            settings->usiOptions, settings->wakeOnChange, settings->showThinking};
            ASSERT_TRUE(outcome == whole.outcome) << "first piece " << first << ", then pieces of " << piece;
            ASSERT_EQ(std::string(text, console.used), whole.console) << "first piece " << first << ", then " << piece;
        }
    }
}

// The file is read in pieces too: whatever lies where one read ends, the
// bridge reads the file as the parse reads its bytes.
TEST_F(SettingsTest, AFileLongerThanAReadReadsAsItsBytes) {
    for (std::size_t shift = 0; shift < 24; shift += 3) {
        // Filler lines of fifteen bytes inside the block are added until the text reaches 4090 -
        // shift bytes. For shift 0 the text ends at byte 4096, and for shift 9 at 4081, so the
        // lines after the filler start at different offsets.
        std::string bytes = "COMMAND_BEGIN:\r\n";
        while (bytes.size() < 4090 - shift) bytes += "# filler line\r\n";
        // PRIORITY:12 acts and is sent, and the 9000-byte comment is an overlong line.
        // MONITOR_INTERVAL:x sets 0 and is sent, and the last line has no LF.
        bytes += "PRIORITY:12\r\nbook on\r\n" + std::string(9000, '#') + "\r\nMONITOR_INTERVAL:x\r\nponder off";
        std::string out;
        std::string err;
        Outcome outcome = readFrom(bytes, &out, &err);
        Parsed parsed = parseBytes(bytes);
        // The file that is read must give what the in-memory parse of the same bytes gives.
        EXPECT_TRUE(outcome == parsed.outcome) << "shift " << shift;
        EXPECT_EQ(outcome.priority, 12) << "shift " << shift;
        EXPECT_EQ(outcome.interval, 0) << "shift " << shift;
        EXPECT_EQ(outcome.initCommand, "new\nPRIORITY:12\nbook on\nMONITOR_INTERVAL:x\nponder off\n")
            << "shift " << shift;
        EXPECT_EQ(out, "read: marvek.cfg\n");
        EXPECT_EQ(err, parsed.console) << "shift " << shift;
    }
}

// Console text goes into a caller's buffer no further than its size.
TEST(SettingsBytes, ConsoleBufferIsFilledNoFurtherThanItsSize) {
    // Gives two warnings, one for PRIORITY:x and one for stray, ahead of the echo.
    const std::string bytes = "PRIORITY:x\nstray\n";
    std::string full = parseBytes(bytes).console;
    // The sizes are 1 (room only for the NUL), 16, full.size() (one byte short) and full.size() +
    // 1 (just enough).
    for (std::size_t size : {std::size_t{1}, std::size_t{16}, full.size(), full.size() + 1}) {
        // Eight '~' bytes past the given size show whether anything is written beyond it.
        std::vector<char> text(size + 8, '~');
        auto settings = std::make_unique<BridgeSettings>();
        setDefaultSettings(*settings);
        SettingsConsole console{text.data(), size};
        parseSettings(*settings, bytes, console);
        // The text fits only with a byte to spare for the terminating NUL.
        bool fits = size > full.size();
        EXPECT_EQ(console.cut, !fits) << size;
        // used never passes size - 1, and the text written is the start of the full text.
        EXPECT_EQ(std::string(text.data(), console.used), full.substr(0, std::min(size - 1, full.size()))) << size;
        // The text is terminated even when it is cut.
        EXPECT_EQ(text[console.used], '\0') << size;
        EXPECT_EQ(std::string(text.data() + size, 8), "~~~~~~~~") << size;
    }
}

}  // namespace
}  // namespace marvek::test
