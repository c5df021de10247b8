// The bridge's settings: their defaults and the reader of marvek.cfg.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/text_file.h"
#include "text/utf8.h"

namespace marvek {

struct BridgeSettings {
    char configPath[LINE_BUFFER_SIZE];
    std::int32_t priority;
    std::int32_t monitorInterval;  // milliseconds
    char initCommand[LINE_BUFFER_SIZE];
    char usiEngine[LINE_BUFFER_SIZE] = "";   // empty: the old engine, "bonanza.exe csa_shogi"
    char usiOptions[LINE_BUFFER_SIZE] = "";  // one "name=value\n" line per USI_OPTION, in file order
    // WAKE_ON_CHANGE:1: each cycle's wait ends early on a change to
    // command.g2b or output from the engine. Echoed only when the key is given.
    bool wakeOnChange = false;
    bool wakeOnChangeGiven = false;
    // SHOW_THINKING:0: the console shows nothing of a USI engine's search
    // (no line after its moves, no status line). Echoed only when given.
    bool showThinking = true;
    bool showThinkingGiven = false;
    // RECORD_FOLDER: where each game is kept (empty: no game is kept), as
    // written, relative to the start directory or absolute.
    char recordFolder[LINE_BUFFER_SIZE] = "";
    // PLAYER_NAME: the GUI's player in the kept games (UTF-8); never taken
    // from the account, so that a shared record gives nothing away.
    char playerName[LINE_BUFFER_SIZE] = "";
    bool playerNameGiven = false;
};

inline constexpr const char* DEFAULT_CONFIG_PATH = "../marvek.cfg";
inline constexpr std::int32_t DEFAULT_PRIORITY = -15;
inline constexpr std::int32_t DEFAULT_MONITOR_INTERVAL = 1000;
inline constexpr const char* DEFAULT_PLAYER_NAME = "\u4eba\u9593";  // 人間, "human"
inline constexpr const char* DEFAULT_INIT_COMMAND =
    "new\nbook on\nponder off\nlimit time 0 1\nresign 1500\n";

// Stores the defaults into every field.
void setDefaultSettings(BridgeSettings& settings);

// Where the reading of marvek.cfg writes its warnings and the echo: stderr,
// or a caller's buffer, filled no further than its size.
struct SettingsConsole {
    char* buffer = nullptr;  // null: stderr
    std::size_t size = 0;    // the buffer's capacity, its NUL included
    std::size_t used = 0;    // characters written so far
    bool cut = false;        // some text did not fit and was left out
};

// Reads the file named by settings.configPath over the settings, telling on
// stdout whether it could, then echoes the settings in force on stderr. The
// file is read twice in reads of 4096 bytes: once for its encoding, then fed
// to the parser below, so a file of any size reads as parseSettings reads
// its bytes.
void readSettings(BridgeSettings& settings);

// Takes the bytes of marvek.cfg over the settings, then echoes the settings
// in force. The bytes are decoded as encodingOf tells (text/utf8.h): a file
// in the system's ANSI code page is turned into UTF-8 line by line, so the
// settings hold UTF-8 whatever the editor wrote. A line that is probably a mistake (a number without digits or
// out of range, an unknown line outside the command block, a USI key without
// its value) gets a warning naming it before the echo; the values stay what
// the file gives.
void parseSettings(BridgeSettings& settings, std::string_view bytes, SettingsConsole& console);

// parseSettings for bytes that come in pieces, which may end anywhere: begin
// with the file's encoding, feed each piece, finish; then echoSettings. A UTF-8 byte-order mark at the
// very start (Notepad's UTF-8) is skipped; anywhere else it is text.
// USI_OPTION lines without a USI_ENGINE line are named in one warning at the
// finish and dropped.
// Turns a line in the system's ANSI code page into UTF-8, as
// platform::ansiToUtf8 does.
using AnsiDecoder = std::size_t (*)(std::string_view ansi, char* utf8, std::size_t size);

struct SettingsReading {
    BridgeSettings* settings = nullptr;
    SettingsConsole* console = nullptr;
    // An ANSI file's lines beyond ASCII go through decodeAnsi
    // (platform::ansiToUtf8, set by beginSettings).
    TextEncoding encoding = TextEncoding::Utf8;
    AnsiDecoder decodeAnsi = nullptr;
    char line[LINE_BUFFER_SIZE];  // the line being gathered
    LineGather gather;
    int lineNumber = 0;
    bool inBlock = false;
    bool blockFull = false;    // the engine commands have been cut; warned once
    bool optionsFull = false;  // the USI options have been cut; warned once
    // The first bytes, while they may still be a UTF-8 byte-order mark.
    bool atStart = true;
    std::size_t markMatched = 0;
    // The lines of the USI options, for the warning when no USI engine uses them.
    int firstOptionLine = 0;
    char laterOptionLines[128] = "";  // ", 5, 9"
    bool optionLinesCut = false;
};
void beginSettings(SettingsReading& reading, BridgeSettings& settings, SettingsConsole& console,
                   TextEncoding encoding = TextEncoding::Utf8);
void feedSettings(SettingsReading& reading, std::string_view bytes);
void finishSettings(SettingsReading& reading);

// The settings in force, one line each, on the console.
void echoSettings(const BridgeSettings& settings, SettingsConsole& console);

struct SettingNumber {
    std::int32_t value = 0;
    bool hasDigits = false;  // false: the text held no number, the value is 0
    bool clamped = false;    // true: the number lay outside the signed 32-bit range
};

// The decimal number at the start of text, as strtol reads it, clamped to
// the signed 32-bit range; no digits give 0.
SettingNumber parseSettingNumber(const char* text);

}  // namespace marvek
