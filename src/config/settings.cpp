#include "config/settings.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/console.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "text/utf8.h"

namespace marvek {
namespace {

constexpr std::string_view PRIORITY_KEY = "PRIORITY:";
constexpr std::string_view INTERVAL_KEY = "MONITOR_INTERVAL:";
constexpr std::string_view BEGIN_KEY = "COMMAND_BEGIN:";
constexpr std::string_view END_KEY = "COMMAND_END:";
constexpr std::string_view USI_ENGINE_KEY = "USI_ENGINE:";
constexpr std::string_view USI_OPTION_KEY = "USI_OPTION:";
constexpr std::string_view WAKE_KEY = "WAKE_ON_CHANGE:";
constexpr std::string_view SHOW_THINKING_KEY = "SHOW_THINKING:";
constexpr std::string_view RECORD_FOLDER_KEY = "RECORD_FOLDER:";
constexpr std::string_view PLAYER_NAME_KEY = "PLAYER_NAME:";
constexpr std::string_view BLANKS = " \t";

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

// The bridge's console is stderr; the fuzz target and the tests read the
// same text from a buffer, which is cut rather than overrun.
void writeConsole(SettingsConsole& console, const char* format, va_list arguments) {
    if (console.buffer == nullptr) {
        char text[2 * LINE_BUFFER_SIZE];
        int length = std::vsnprintf(text, sizeof text, format, arguments);
        std::size_t size = length > 0 ? static_cast<std::size_t>(length) : 0;
        platform::writeConsole(stderr, std::string_view(text, std::min(size, sizeof text - 1)));
        return;
    }
    std::size_t room = console.size - console.used;
    if (room == 0) {
        console.cut = true;
        return;
    }
    int written = std::vsnprintf(console.buffer + console.used, room, format, arguments);
    if (written < 0 || static_cast<std::size_t>(written) >= room) {
        console.cut = true;
        console.used = console.size - 1;
        console.buffer[console.used] = '\0';  // not every C library ends a cut text
    } else {
        console.used += static_cast<std::size_t>(written);
    }
}

// One character, with no formatting to pay for.
void putConsole(SettingsConsole& console, char c) {
    if (console.buffer == nullptr) {
        std::fputc(c, stderr);
    } else if (console.used + 1 < console.size) {
        console.buffer[console.used++] = c;
        console.buffer[console.used] = '\0';
    } else {
        console.cut = true;
    }
}

__attribute__((format(printf, 2, 3))) void say(SettingsConsole& console, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    writeConsole(console, format, arguments);
    va_end(arguments);
}

// One warning line, naming the line of marvek.cfg; the message says what
// was wrong and what to do about it.
__attribute__((format(printf, 2, 3))) void warnAtLine(SettingsReading& reading, const char* format, ...) {
    say(*reading.console, "WARNING: marvek.cfg line %d: ", reading.lineNumber);
    va_list arguments;
    va_start(arguments, format);
    writeConsole(*reading.console, format, arguments);
    va_end(arguments);
    putConsole(*reading.console, '\n');
}

// The number behind a key, with a warning when it is probably not what the
// user meant; the value stays what the file format gives.
std::int32_t readNumber(SettingsReading& reading, const char* line, std::string_view key, const char* name,
                        const char* example) {
    SettingNumber number = parseSettingNumber(line + key.size());
    if (!number.hasDigits) {
        warnAtLine(reading, "\"%.60s\" holds no number, so the %s is 0; write a decimal number right behind the key, "
                   "e.g. %s", line, name, example);
    } else if (number.clamped) {
        warnAtLine(reading, "\"%.60s\" is out of range, so the %s is %d; write a number from %d to %d", line, name,
                   static_cast<int>(number.value), std::numeric_limits<std::int32_t>::min(),
                   std::numeric_limits<std::int32_t>::max());
    }
    return number.value;
}

// The value behind a key without its blanks. Explorer's "Copy as path"
// puts a path in double quotes: they go too.
std::string_view unquotedValue(std::string_view text, std::string_view key) {
    std::string_view value = trimBlanks(text.substr(key.size()));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = trimBlanks(value.substr(1, value.size() - 2));
    }
    return value;
}

void readUsiEngine(SettingsReading& reading, std::string_view text) {
    std::string_view program = unquotedValue(text, USI_ENGINE_KEY);
    if (program.empty()) {
        warnAtLine(reading, "USI_ENGINE: names no program, so the line is ignored; write the engine's path right "
                   "behind the key, e.g. USI_ENGINE:/usr/games/fairy-stockfish");
        return;
    }
    BridgeSettings& settings = *reading.settings;
    std::snprintf(settings.usiEngine, sizeof settings.usiEngine, "%.*s", static_cast<int>(program.size()),
                  program.data());
}

// Each line number whole; where the list has no room left, "..." ends it.
void noteOptionLine(SettingsReading& reading) {
    if (reading.firstOptionLine == 0) {
        reading.firstOptionLine = reading.lineNumber;
        return;
    }
    if (reading.optionLinesCut) return;
    char number[16];
    int length = std::snprintf(number, sizeof number, ", %d", reading.lineNumber);
    std::size_t used = std::strlen(reading.laterOptionLines);
    if (length < 0 || used + static_cast<std::size_t>(length) + sizeof ", ..." > sizeof reading.laterOptionLines) {
        std::memcpy(reading.laterOptionLines + used, ", ...", sizeof ", ...");
        reading.optionLinesCut = true;
        return;
    }
    std::memcpy(reading.laterOptionLines + used, number, static_cast<std::size_t>(length) + 1);
}

// Options are a USI engine's: without one they would be echoed as set and
// never used.
void dropOptionsWithoutEngine(SettingsReading& reading) {
    BridgeSettings& settings = *reading.settings;
    if (settings.usiEngine[0] != '\0' || reading.firstOptionLine == 0) return;
    bool several = reading.laterOptionLines[0] != '\0';
    say(*reading.console,
        "WARNING: marvek.cfg line %d%s%s%s: USI_OPTION is used only with a USI engine, and no USI_ENGINE: line names "
        "one, so %s ignored; add USI_ENGINE:<program> to play a USI engine, or remove %s\n",
        reading.firstOptionLine, several ? " (and " : "", several ? reading.laterOptionLines + 2 : "",
        several ? ")" : "", several ? "these lines are" : "the line is", several ? "them" : "it");
    settings.usiOptions[0] = '\0';
}

void readUsiOption(SettingsReading& reading, std::string_view text) {
    std::string_view option = text.substr(USI_OPTION_KEY.size());
    std::size_t equals = option.find('=');
    std::string_view name = trimBlanks(option.substr(0, equals));
    if (name.empty()) {
        warnAtLine(reading, "\"%.60s\" has no name%s, so the line is ignored; write USI_OPTION:<name>=<value>, "
                   "e.g. USI_OPTION:Skill Level=3, or USI_OPTION:<name> for a button", text.data(),
                   equals == std::string_view::npos ? "" : " before \"=\"");
        return;
    }
    noteOptionLine(reading);
    // A button takes no value: the name alone presses it.
    char joined[LINE_BUFFER_SIZE];
    if (equals == std::string_view::npos) {
        std::snprintf(joined, sizeof joined, "%.*s", static_cast<int>(name.size()), name.data());
    } else {
        std::string_view value = trimBlanks(option.substr(equals + 1));
        std::snprintf(joined, sizeof joined, "%.*s=%.*s", static_cast<int>(name.size()), name.data(),
                      static_cast<int>(value.size()), value.data());
    }
    if (!reading.optionsFull && !appendLine(reading.settings->usiOptions, joined)) {
        reading.optionsFull = true;
        warnAtLine(reading, "the USI options exceed %d bytes, so \"%.40s\" and the options after it are left "
                   "out; remove or shorten USI_OPTION lines", static_cast<int>(LINE_BUFFER_SIZE - 1), joined);
    }
}

// Only 0 and 1: anything else is probably a mistake, and the safe reading
// of a mistake is today's polling.
void readWakeOnChange(SettingsReading& reading, std::string_view text) {
    BridgeSettings& settings = *reading.settings;
    std::string_view value = trimBlanks(text.substr(WAKE_KEY.size()));
    settings.wakeOnChangeGiven = true;
    settings.wakeOnChange = value == "1";
    if (value != "0" && value != "1") {
        warnAtLine(reading, "\"%.60s\" is neither 0 nor 1, so waking on change stays off; write WAKE_ON_CHANGE:1 "
                   "to wake on change, or WAKE_ON_CHANGE:0 to poll", text.data());
    }
}

// Only 0 and 1: anything else is probably a mistake, and the thinking stays
// shown, as without the key.
void readShowThinking(SettingsReading& reading, std::string_view text) {
    BridgeSettings& settings = *reading.settings;
    std::string_view value = trimBlanks(text.substr(SHOW_THINKING_KEY.size()));
    settings.showThinkingGiven = true;
    settings.showThinking = value != "0";
    if (value != "0" && value != "1") {
        warnAtLine(reading, "\"%.60s\" is neither 0 nor 1, so the engine's thinking is shown; write SHOW_THINKING:0 "
                   "to show none of it, or SHOW_THINKING:1 to show it", text.data());
    }
}

void readRecordFolder(SettingsReading& reading, std::string_view text) {
    std::string_view folder = unquotedValue(text, RECORD_FOLDER_KEY);
    if (folder.empty()) {
        warnAtLine(reading, "RECORD_FOLDER: names no folder, so no game is kept; write the folder right behind the "
                   "key, e.g. RECORD_FOLDER:records, or remove the line");
        reading.settings->recordFolder[0] = '\0';
        return;
    }
    BridgeSettings& settings = *reading.settings;
    std::snprintf(settings.recordFolder, sizeof settings.recordFolder, "%.*s", static_cast<int>(folder.size()),
                  folder.data());
}

void readPlayerName(SettingsReading& reading, std::string_view text) {
    std::string_view name = unquotedValue(text, PLAYER_NAME_KEY);
    BridgeSettings& settings = *reading.settings;
    if (name.empty() || !isUtf8Text(name)) {
        warnAtLine(reading, "PLAYER_NAME: %s, so the kept games name the GUI's player %s; write the name right "
                   "behind the key and save marvek.cfg as UTF-8, e.g. PLAYER_NAME:Taro",
                   name.empty() ? "names no one" : "is not UTF-8 text", DEFAULT_PLAYER_NAME);
        return;
    }
    // Room for the name in a record, cut at a whole character.
    std::size_t length = utf8Prefix(name, 64);
    std::snprintf(settings.playerName, sizeof settings.playerName, "%.*s", static_cast<int>(length), name.data());
    settings.playerNameGiven = true;
}

enum class Key { None, UsiEngine, UsiOption, Wake, ShowThinking, RecordFolder, PlayerName, Priority, Interval, Begin, End };

// The key a line starts with. No key starts another, so one look at the
// first letter leaves one comparison at most; most lines (engine commands,
// mistakes) start with no key's letter, and the fuzz target reads millions.
// `text` is not empty.
Key keyOf(std::string_view text) {
    switch (text.front()) {
        case 'U':
            if (text.starts_with(USI_ENGINE_KEY)) return Key::UsiEngine;
            return text.starts_with(USI_OPTION_KEY) ? Key::UsiOption : Key::None;
        case 'W':
            return text.starts_with(WAKE_KEY) ? Key::Wake : Key::None;
        case 'S':
            return text.starts_with(SHOW_THINKING_KEY) ? Key::ShowThinking : Key::None;
        case 'R':
            return text.starts_with(RECORD_FOLDER_KEY) ? Key::RecordFolder : Key::None;
        case 'P':
            if (text.starts_with(PRIORITY_KEY)) return Key::Priority;
            return text.starts_with(PLAYER_NAME_KEY) ? Key::PlayerName : Key::None;
        case 'M':
            return text.starts_with(INTERVAL_KEY) ? Key::Interval : Key::None;
        case 'C':
            if (text.starts_with(BEGIN_KEY)) return Key::Begin;
            return text.starts_with(END_KEY) ? Key::End : Key::None;
        default:
            return Key::None;
    }
}

// One whole line, taken as a C string: nothing after a NUL counts.
void readLine(SettingsReading& reading, const char* line) {
    BridgeSettings& settings = *reading.settings;
    std::string_view text(line);
    if (text.empty() || text.front() == '#') return;
    Key key = keyOf(text);
    // The USI keys act wherever they stand and are never engine commands.
    if (key == Key::UsiEngine) return readUsiEngine(reading, text);
    if (key == Key::UsiOption) return readUsiOption(reading, text);
    if (key == Key::Wake) return readWakeOnChange(reading, text);
    if (key == Key::ShowThinking) return readShowThinking(reading, text);
    if (key == Key::RecordFolder) return readRecordFolder(reading, text);
    if (key == Key::PlayerName) return readPlayerName(reading, text);
    if (key == Key::Priority) {
        settings.priority = readNumber(reading, line, PRIORITY_KEY, "priority", "PRIORITY:-15");
    }
    if (key == Key::Interval) {
        settings.monitorInterval = readNumber(reading, line, INTERVAL_KEY, "monitor interval", "MONITOR_INTERVAL:1000");
    }
    if (key == Key::Begin) {
        reading.inBlock = true;
    } else if (key == Key::End) {
        reading.inBlock = false;
    } else if (reading.inBlock) {
        if (!reading.blockFull && !appendLine(settings.initCommand, text)) {
            reading.blockFull = true;
            warnAtLine(reading, "the engine commands exceed %d bytes, so \"%.40s\" and the commands after "
                       "it are left out; shorten the block between COMMAND_BEGIN: and COMMAND_END:",
                       static_cast<int>(LINE_BUFFER_SIZE - 1), line);
        }
    } else if (key != Key::Priority && key != Key::Interval && !trimBlanks(text).empty()) {
        warnAtLine(reading, "\"%.60s\" is ignored: outside COMMAND_BEGIN: ... COMMAND_END: a line is a "
                   "setting, a comment (#) or blank, and keys are upper case, case-sensitive and start the line "
                   "(PRIORITY:, MONITOR_INTERVAL:, COMMAND_BEGIN:, USI_ENGINE:, USI_OPTION:)", line);
    }
}

bool beyondAscii(const char* line) {
    for (const char* c = line; *c != '\0'; ++c) {
        if (static_cast<unsigned char>(*c) >= 0x80) return true;
    }
    return false;
}

void takeGatheredLine(SettingsReading& reading) {
    ++reading.lineNumber;
    // Line by line: an LF is never part of a character in the code pages
    // Windows uses, the double-byte ones (932 Shift_JIS...) included.
    if (reading.encoding == TextEncoding::Ansi && beyondAscii(reading.line)) {
        char decoded[LINE_BUFFER_SIZE];
        reading.decodeAnsi(reading.line, decoded, sizeof decoded);
        readLine(reading, decoded);
    } else {
        readLine(reading, reading.line);
    }
    reading.gather = LineGather{};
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
    settings.showThinking = true;
    settings.showThinkingGiven = false;
    settings.recordFolder[0] = '\0';
    copyText(settings.playerName, DEFAULT_PLAYER_NAME);
    settings.playerNameGiven = false;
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

void beginSettings(SettingsReading& reading, BridgeSettings& settings, SettingsConsole& console,
                   TextEncoding encoding) {
    reading.settings = &settings;
    reading.console = &console;
    reading.encoding = encoding;
    reading.decodeAnsi = platform::ansiToUtf8;
    reading.gather = LineGather{};
    reading.lineNumber = 0;
    reading.inBlock = false;
    reading.blockFull = false;
    reading.optionsFull = false;
    reading.atStart = true;
    reading.markMatched = 0;
    reading.firstOptionLine = 0;
    reading.laterOptionLines[0] = '\0';
    reading.optionLinesCut = false;
    // A file that can be read replaces the whole block; "new" always leads.
    copyText(settings.initCommand, "new\n");
}

namespace {

void feedLines(SettingsReading& reading, std::string_view bytes) {
    while (!bytes.empty()) {
        bytes.remove_prefix(gatherLine(reading.gather, reading.line, sizeof reading.line, bytes));
        if (reading.gather.ended) takeGatheredLine(reading);
    }
}

// What looked like the start of a byte-order mark and was not: text.
void endStart(SettingsReading& reading) {
    reading.atStart = false;
    feedLines(reading, UTF8_BYTE_ORDER_MARK.substr(0, reading.markMatched));
}

}  // namespace

// Notepad saves a file as UTF-8 with a byte-order mark at its start: it is
// held back until it is whole, and skipped, so the first line reads as
// written; bytes that only began like it are text.
void feedSettings(SettingsReading& reading, std::string_view bytes) {
    while (reading.atStart && !bytes.empty()) {
        if (bytes.front() != UTF8_BYTE_ORDER_MARK[reading.markMatched]) {
            endStart(reading);
            break;
        }
        bytes.remove_prefix(1);
        if (++reading.markMatched == UTF8_BYTE_ORDER_MARK.size()) reading.atStart = false;
    }
    feedLines(reading, bytes);
}

void finishSettings(SettingsReading& reading) {
    if (reading.atStart) endStart(reading);
    // The last line needs no LF; any byte at all makes it a line.
    if (reading.gather.started) takeGatheredLine(reading);
    dropOptionsWithoutEngine(reading);
}

void echoSettings(const BridgeSettings& settings, SettingsConsole& console) {
    say(console, "set Thread Priority to : %d\n", static_cast<int>(settings.priority));
    say(console, "set Monitor Interval to : %d\n", static_cast<int>(settings.monitorInterval));
    say(console, "set Init-Command to :\n%s", settings.initCommand);
    if (settings.usiEngine[0] != '\0') say(console, "set USI Engine to : %s\n", settings.usiEngine);
    std::string_view options(settings.usiOptions);
    while (!options.empty()) {
        std::size_t end = options.find('\n');
        say(console, "set USI Option to : %.*s\n", static_cast<int>(end), options.data());
        options.remove_prefix(end + 1);
    }
    if (settings.wakeOnChangeGiven) say(console, "set Wake On Change to : %d\n", settings.wakeOnChange ? 1 : 0);
    if (settings.showThinkingGiven) say(console, "set Show Thinking to : %d\n", settings.showThinking ? 1 : 0);
    if (settings.recordFolder[0] != '\0') say(console, "set Record Folder to : %s\n", settings.recordFolder);
    if (settings.playerNameGiven) say(console, "set Player Name to : %s\n", settings.playerName);
}

void parseSettings(BridgeSettings& settings, std::string_view bytes, SettingsConsole& console) {
    SettingsReading reading;
    beginSettings(reading, settings, console, encodingOf(bytes));
    feedSettings(reading, bytes);
    finishSettings(reading);
    echoSettings(settings, console);
}

namespace {

// Reads the file to its end in pieces of 4096 bytes.
template <typename Take>
void forEachPiece(std::FILE* file, Take take) {
    char chunk[4096];
    std::size_t got = sizeof chunk;
    while (got == sizeof chunk) {  // a short read is the end of the file (or an error)
        got = std::fread(chunk, 1, sizeof chunk, file);
        take(std::string_view(chunk, got));
    }
}

}  // namespace

void readSettings(BridgeSettings& settings) {
    SettingsConsole console;  // stderr
    std::FILE* file = platform::openSharedFile(settings.configPath, platform::FileMode::Read);
    // Unbuffered: each piece is read straight into the chunk below, and the C
    // library allocates no buffer of its own.
    if (file != nullptr) std::setvbuf(file, nullptr, _IONBF, 0);
    if (file != nullptr && platform::fileLength(file) < 0) {  // a directory is no file to read
        std::fclose(file);
        file = nullptr;
    }
    if (file == nullptr) {
        std::printf("can't read: marvek.cfg\nuse default setting of marvek.exe\n");
    } else {
        std::printf("read: marvek.cfg\n");
        EncodingSniff sniff;
        forEachPiece(file, [&sniff](std::string_view piece) { sniffEncoding(sniff, piece); });
        std::rewind(file);
        SettingsReading reading;
        beginSettings(reading, settings, console, sniffedEncoding(sniff));
        forEachPiece(file, [&reading](std::string_view piece) { feedSettings(reading, piece); });
        finishSettings(reading);
        std::fclose(file);
    }
    echoSettings(settings, console);
}

}  // namespace marvek
