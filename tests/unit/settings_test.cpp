#include "config/settings.h"

#include <memory>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace marvek::test {
namespace {

using SettingsTest = TempDirTest;

struct Outcome {
    std::int32_t priority;
    std::int32_t interval;
    std::string initCommand;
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
    return {settings->priority, settings->monitorInterval, settings->initCommand};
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
