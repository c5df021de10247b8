#include "config/settings.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/file.h"

namespace marvek {
namespace {

constexpr std::string_view PRIORITY_KEY = "PRIORITY:";
constexpr std::string_view INTERVAL_KEY = "MONITOR_INTERVAL:";
constexpr std::string_view BEGIN_KEY = "COMMAND_BEGIN:";
constexpr std::string_view END_KEY = "COMMAND_END:";
constexpr std::string_view USI_ENGINE_KEY = "USI_ENGINE:";
constexpr std::string_view USI_OPTION_KEY = "USI_OPTION:";
constexpr std::string_view WAKE_KEY = "WAKE_ON_CHANGE:";
constexpr std::string_view BLANKS = " \t";

// What the reading of one file has to remember from line to line.
struct ReadState {
    int lineNumber = 0;
    bool inBlock = false;
    bool blockFull = false;    // the engine commands have been cut; warned once
    bool optionsFull = false;  // the USI options have been cut; warned once
};

void copyText(char* target, const char* text) {
    std::snprintf(target, LINE_BUFFER_SIZE, "%s", text);
}

// Appends line and a line feed when both fit whole; false otherwise.
bool appendLine(char* text, std::string_view line) {
    std::size_t used = std::strlen(text);
    if (used + line.size() + 1 > LINE_BUFFER_SIZE - 1) return false;
    std::memcpy(text + used, line.data(), line.size());
    text[used + line.size()] = '\n';
    text[used + line.size() + 1] = '\0';
    return true;
}

std::string_view trimBlanks(std::string_view text) {
    std::size_t first = text.find_first_not_of(BLANKS);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

// One warning line on stderr, naming the line of marvek.cfg; the message
// says what was wrong and what to do about it.
__attribute__((format(printf, 2, 3))) void warnAtLine(int lineNumber, const char* format, ...) {
    std::fprintf(stderr, "WARNING: marvek.cfg line %d: ", lineNumber);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
}

// The number behind a key, with a warning when it is probably not what the
// user meant; the value stays what the file format gives.
std::int32_t readNumber(const char* line, std::string_view key, const char* name, const char* example,
                        int lineNumber) {
    SettingNumber number = parseSettingNumber(line + key.size());
    if (!number.hasDigits) {
        warnAtLine(lineNumber, "\"%.60s\" holds no number, so the %s is 0; write a decimal number right behind the key, "
                   "e.g. %s", line, name, example);
    } else if (number.clamped) {
        warnAtLine(lineNumber, "\"%.60s\" is out of range, so the %s is %d; write a number from %d to %d", line, name,
                   static_cast<int>(number.value), std::numeric_limits<std::int32_t>::min(),
                   std::numeric_limits<std::int32_t>::max());
    }
    return number.value;
}

void readUsiEngine(BridgeSettings& settings, std::string_view text, int lineNumber) {
    std::string_view program = trimBlanks(text.substr(USI_ENGINE_KEY.size()));
    if (program.empty()) {
        warnAtLine(lineNumber, "USI_ENGINE: names no program, so the line is ignored; write the engine's path right "
                   "behind the key, e.g. USI_ENGINE:/usr/games/fairy-stockfish");
        return;
    }
    std::snprintf(settings.usiEngine, sizeof settings.usiEngine, "%.*s", static_cast<int>(program.size()),
                  program.data());
}

void readUsiOption(BridgeSettings& settings, ReadState& state, std::string_view text) {
    std::string_view option = text.substr(USI_OPTION_KEY.size());
    std::size_t equals = option.find('=');
    std::string_view name = trimBlanks(option.substr(0, equals));
    if (equals == std::string_view::npos || name.empty()) {
        warnAtLine(state.lineNumber, "\"%.60s\" %s, so the line is ignored; write USI_OPTION:<name>=<value>, "
                   "e.g. USI_OPTION:Skill Level=3", text.data(),
                   equals == std::string_view::npos ? "has no \"=\"" : "has no name before \"=\"");
        return;
    }
    std::string_view value = trimBlanks(option.substr(equals + 1));
    char joined[LINE_BUFFER_SIZE];
    std::snprintf(joined, sizeof joined, "%.*s=%.*s", static_cast<int>(name.size()), name.data(),
                  static_cast<int>(value.size()), value.data());
    if (!state.optionsFull && !appendLine(settings.usiOptions, joined)) {
        state.optionsFull = true;
        warnAtLine(state.lineNumber, "the USI options exceed %d bytes, so \"%.40s\" and the options after it are left "
                   "out; remove or shorten USI_OPTION lines", static_cast<int>(LINE_BUFFER_SIZE - 1), joined);
    }
}

// Only 0 and 1: anything else is probably a mistake, and the safe reading
// of a mistake is today's polling.
void readWakeOnChange(BridgeSettings& settings, std::string_view text, int lineNumber) {
    std::string_view value = trimBlanks(text.substr(WAKE_KEY.size()));
    settings.wakeOnChangeGiven = true;
    settings.wakeOnChange = value == "1";
    if (value != "0" && value != "1") {
        warnAtLine(lineNumber, "\"%.60s\" is neither 0 nor 1, so waking on change stays off; write WAKE_ON_CHANGE:1 "
                   "to wake on change, or WAKE_ON_CHANGE:0 to poll", text.data());
    }
}

bool isSettingKey(std::string_view text) {
    return text.starts_with(PRIORITY_KEY) || text.starts_with(INTERVAL_KEY);
}

void readLine(BridgeSettings& settings, ReadState& state, const char* line) {
    std::string_view text(line);
    if (text.empty() || text.front() == '#') return;
    // The USI keys act wherever they stand and are never engine commands.
    if (text.starts_with(USI_ENGINE_KEY)) return readUsiEngine(settings, text, state.lineNumber);
    if (text.starts_with(USI_OPTION_KEY)) return readUsiOption(settings, state, text);
    if (text.starts_with(WAKE_KEY)) return readWakeOnChange(settings, text, state.lineNumber);
    if (text.starts_with(PRIORITY_KEY)) {
        settings.priority = readNumber(line, PRIORITY_KEY, "priority", "PRIORITY:-15", state.lineNumber);
    }
    if (text.starts_with(INTERVAL_KEY)) {
        settings.monitorInterval =
            readNumber(line, INTERVAL_KEY, "monitor interval", "MONITOR_INTERVAL:1000", state.lineNumber);
    }
    if (text.starts_with(BEGIN_KEY)) {
        state.inBlock = true;
    } else if (text.starts_with(END_KEY)) {
        state.inBlock = false;
    } else if (state.inBlock) {
        if (!state.blockFull && !appendLine(settings.initCommand, text)) {
            state.blockFull = true;
            warnAtLine(state.lineNumber, "the engine commands exceed %d bytes, so \"%.40s\" and the commands after "
                       "it are left out; shorten the block between COMMAND_BEGIN: and COMMAND_END:",
                       static_cast<int>(LINE_BUFFER_SIZE - 1), line);
        }
    } else if (!isSettingKey(text) && !trimBlanks(text).empty()) {
        warnAtLine(state.lineNumber, "\"%.60s\" is ignored: outside COMMAND_BEGIN: ... COMMAND_END: a line is a "
                   "setting, a comment (#) or blank, and keys are upper case, case-sensitive and start the line "
                   "(PRIORITY:, MONITOR_INTERVAL:, COMMAND_BEGIN:, USI_ENGINE:, USI_OPTION:)", line);
    }
}

void readSettingsFile(BridgeSettings& settings, std::FILE* file) {
    std::printf("read: marvek.cfg\n");
    copyText(settings.initCommand, "new\n");
    ReadState state;
    char line[LINE_BUFFER_SIZE];
    for (;;) {
        LineRead read = readTextLine(file, line, sizeof line);
        if (!read.gotLine) break;
        // A line too long for the buffer is taken by its first part only, so
        // its rest can never pass for a key of its own.
        if (!read.endedByLf) skipRestOfLine(file);
        ++state.lineNumber;
        readLine(settings, state, line);
    }
}

void echoSettings(const BridgeSettings& settings) {
    std::fprintf(stderr, "set Thread Priority to : %d\n", static_cast<int>(settings.priority));
    std::fprintf(stderr, "set Monitor Interval to : %d\n", static_cast<int>(settings.monitorInterval));
    std::fprintf(stderr, "set Init-Command to :\n%s", settings.initCommand);
    if (settings.usiEngine[0] != '\0') std::fprintf(stderr, "set USI Engine to : %s\n", settings.usiEngine);
    std::string_view options(settings.usiOptions);
    while (!options.empty()) {
        std::size_t end = options.find('\n');
        std::fprintf(stderr, "set USI Option to : %.*s\n", static_cast<int>(end), options.data());
        options.remove_prefix(end + 1);
    }
    if (settings.wakeOnChangeGiven) std::fprintf(stderr, "set Wake On Change to : %d\n", settings.wakeOnChange ? 1 : 0);
}

}  // namespace

void setDefaultSettings(BridgeSettings& settings) {
    copyText(settings.configPath, DEFAULT_CONFIG_PATH);
    settings.priority = DEFAULT_PRIORITY;
    settings.monitorInterval = DEFAULT_MONITOR_INTERVAL;
    copyText(settings.initCommand, DEFAULT_INIT_COMMAND);
    settings.usiEngine[0] = '\0';
    settings.usiOptions[0] = '\0';
    settings.wakeOnChange = false;
    settings.wakeOnChangeGiven = false;
}

SettingNumber parseSettingNumber(const char* text) {
    char* end = nullptr;
    long long value = std::strtoll(text, &end, 10);
    SettingNumber number;
    number.hasDigits = end != text;
    number.clamped = true;
    if (value > std::numeric_limits<std::int32_t>::max()) {
        number.value = std::numeric_limits<std::int32_t>::max();
    } else if (value < std::numeric_limits<std::int32_t>::min()) {
        number.value = std::numeric_limits<std::int32_t>::min();
    } else {
        number.value = static_cast<std::int32_t>(value);
        number.clamped = false;
    }
    return number;
}

void readSettings(BridgeSettings& settings) {
    std::FILE* file = platform::openSharedFile(settings.configPath, platform::FileMode::Read);
    if (file != nullptr && platform::fileLength(file) < 0) {  // a directory is no file to read
        std::fclose(file);
        file = nullptr;
    }
    if (file == nullptr) {
        std::printf("can't read: marvek.cfg\nuse default setting of marvek.exe\n");
    } else {
        readSettingsFile(settings, file);
        std::fclose(file);
    }
    echoSettings(settings);
}

}  // namespace marvek
