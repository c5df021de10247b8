// The bridge's settings: their defaults and the reader of marvek.cfg.
#pragma once

#include <cstdint>

#include "text/text_file.h"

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
};

inline constexpr const char* DEFAULT_CONFIG_PATH = "../marvek.cfg";
inline constexpr std::int32_t DEFAULT_PRIORITY = -15;
inline constexpr std::int32_t DEFAULT_MONITOR_INTERVAL = 1000;
inline constexpr const char* DEFAULT_INIT_COMMAND =
    "new\nbook on\nponder off\nlimit time 0 1\nresign 1500\n";

// Stores the defaults into every field.
void setDefaultSettings(BridgeSettings& settings);

// Reads the file named by settings.configPath over the settings, then echoes
// the settings in force on stderr. A line that is probably a mistake (a
// number without digits or out of range, an unknown line outside the command
// block, a USI key without its value) gets a warning on stderr before the
// echo; the values stay what the file gives.
void readSettings(BridgeSettings& settings);

struct SettingNumber {
    std::int32_t value = 0;
    bool hasDigits = false;  // false: the text held no number, the value is 0
    bool clamped = false;    // true: the number lay outside the signed 32-bit range
};

// The decimal number at the start of text, as strtol reads it, clamped to
// the signed 32-bit range; no digits give 0.
SettingNumber parseSettingNumber(const char* text);

}  // namespace marvek
