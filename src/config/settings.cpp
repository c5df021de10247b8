#include "config/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/platform.h"

namespace marvek {
namespace {

constexpr std::string_view PRIORITY_KEY = "PRIORITY:";
constexpr std::string_view INTERVAL_KEY = "MONITOR_INTERVAL:";
constexpr std::string_view BEGIN_KEY = "COMMAND_BEGIN:";
constexpr std::string_view END_KEY = "COMMAND_END:";

void copyText(char* target, const char* text) {
    std::snprintf(target, LINE_BUFFER_SIZE, "%s", text);
}

// Appends line and a line feed when both fit whole; false otherwise.
bool appendCommandLine(char* command, std::string_view line) {
    std::size_t used = std::strlen(command);
    if (used + line.size() + 1 > LINE_BUFFER_SIZE - 1) return false;
    std::memcpy(command + used, line.data(), line.size());
    command[used + line.size()] = '\n';
    command[used + line.size() + 1] = '\0';
    return true;
}

void readSettingsFile(BridgeSettings& settings, std::FILE* file) {
    std::printf("read: marvek.cfg\n");
    copyText(settings.initCommand, "new\n");
    bool inBlock = false;
    bool blockFull = false;
    char line[LINE_BUFFER_SIZE];
    for (;;) {
        LineRead read = readTextLine(file, line, sizeof line);
        if (!read.gotLine) break;
        // A line too long for the buffer is taken by its first part only, so
        // its rest can never pass for a key of its own.
        if (!read.endedByLf) skipRestOfLine(file);
        std::string_view text(line);
        if (text.empty() || text.front() == '#') continue;
        if (text.starts_with(PRIORITY_KEY)) {
            settings.priority = parseSettingNumber(line + PRIORITY_KEY.size());
        }
        if (text.starts_with(INTERVAL_KEY)) {
            settings.monitorInterval = parseSettingNumber(line + INTERVAL_KEY.size());
        }
        if (text.starts_with(BEGIN_KEY)) {
            inBlock = true;
        } else if (text.starts_with(END_KEY)) {
            inBlock = false;
        } else if (inBlock && !blockFull && !appendCommandLine(settings.initCommand, text)) {
            blockFull = true;
            std::fprintf(stderr,
                         "WARNING: marvek.cfg: the engine commands exceed %zu bytes; "
                         "the commands from \"%.40s\" on are left out.\n",
                         LINE_BUFFER_SIZE - 1, line);
        }
    }
}

}  // namespace

void setDefaultSettings(BridgeSettings& settings) {
    copyText(settings.configPath, DEFAULT_CONFIG_PATH);
    settings.priority = DEFAULT_PRIORITY;
    settings.monitorInterval = DEFAULT_MONITOR_INTERVAL;
    copyText(settings.initCommand, DEFAULT_INIT_COMMAND);
}

std::int32_t parseSettingNumber(const char* text) {
    long long value = std::strtoll(text, nullptr, 10);
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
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
    std::fprintf(stderr, "set Thread Priority to : %d\n", static_cast<int>(settings.priority));
    std::fprintf(stderr, "set Monitor Interval to : %d\n", static_cast<int>(settings.monitorInterval));
    std::fprintf(stderr, "set Init-Command to :\n%s", settings.initCommand);
}

}  // namespace marvek
