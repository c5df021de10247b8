// marvek.cfg with any content, parsed over the defaults in memory. The
// settings in force, the echo and the engine's initialisation commands are
// checked against a plain reading of the file's lines, and the same bytes
// handed over in pieces (as readSettings reads a file) must give the same.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "config/settings.h"
#include "support.h"

using namespace marvek;
using marvek::fuzz::check;

namespace {

std::int32_t clampedNumber(std::string_view text) {
    long long value = std::strtoll(std::string(text).c_str(), nullptr, 10);
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

struct Expected {
    std::int32_t priority = DEFAULT_PRIORITY;
    std::int32_t interval = DEFAULT_MONITOR_INTERVAL;
    std::string initCommand = "new\n";
    bool blockFull = false;  // a line of the block did not fit
};

// The file's lines as the bridge sees them, byte by byte: a byte-order mark
// at the start skipped, CRs dropped, at
// most LINE_BUFFER_SIZE - 1 characters of each (the rest of a longer line is
// skipped), and nothing after a NUL. The fuzzer takes no coverage from the
// checks (they are the measure, not what is measured), and without it they
// cost a fraction of the parse they check.
[[clang::no_sanitize("coverage")]] void readPlainly(std::string_view file, Expected& expected) {
    expected.priority = DEFAULT_PRIORITY;
    expected.interval = DEFAULT_MONITOR_INTERVAL;
    expected.initCommand.assign("new\n");
    expected.blockFull = false;
    static char text[LINE_BUFFER_SIZE];
    // A UTF-8 byte-order mark at the very start is no part of the first line.
    if (file.starts_with("\xEF\xBB\xBF")) file.remove_prefix(3);
    const char* bytes = file.data();
    bool inBlock = false;
    for (std::size_t at = 0; at < file.size(); ++at) {  // ++at: past the LF
        std::size_t kept = 0;    // characters the buffer takes
        std::size_t length = 0;  // those before a NUL
        for (; at < file.size() && bytes[at] != '\n'; ++at) {
            if (bytes[at] == '\r' || kept == LINE_BUFFER_SIZE - 1) continue;
            if (length == kept && bytes[at] != '\0') text[length++] = bytes[at];
            ++kept;
        }
        std::string_view line(text, length);
        if (line.empty() || line[0] == '#') continue;
        // Most lines start with no key's letter: one look tells them.
        auto startsWith = [&line](std::string_view key) { return line[0] == key[0] && line.starts_with(key); };
        if (startsWith("PRIORITY:")) expected.priority = clampedNumber(line.substr(9));
        if (startsWith("MONITOR_INTERVAL:")) expected.interval = clampedNumber(line.substr(17));
        // The USI keys, WAKE_ON_CHANGE:, SHOW_THINKING:, RECORD_FOLDER: and
        // PLAYER_NAME: act wherever they stand and are never engine commands.
        if (startsWith("USI_ENGINE:") || startsWith("USI_OPTION:") || startsWith("WAKE_ON_CHANGE:") ||
            startsWith("SHOW_THINKING:") || startsWith("RECORD_FOLDER:") || startsWith("PLAYER_NAME:")) {
            continue;
        }
        if (startsWith("COMMAND_BEGIN:")) {
            inBlock = true;
        } else if (startsWith("COMMAND_END:")) {
            inBlock = false;
        } else if (inBlock && !expected.blockFull) {
            if (expected.initCommand.size() + line.size() + 1 > LINE_BUFFER_SIZE - 1) {
                expected.blockFull = true;
            } else {
                expected.initCommand.append(line).push_back('\n');
            }
        }
    }
}

// Room for everything the parse can say: the echo (well under 16 buffers'
// worth) and the warnings, under 400 bytes each and one a line, but for the
// two said once (the block's and the USI options' overflow).
std::size_t consoleRoom(std::string_view file) {
    std::size_t lines = 1;
    for (const void* at = file.data(); (at = std::memchr(at, '\n', file.end() - static_cast<const char*>(at)));) {
        ++lines;
        at = static_cast<const char*>(at) + 1;
    }
    return 16 * LINE_BUFFER_SIZE + lines * 512;
}

// A parse of the file over the defaults, kept from input to input: fresh
// memory for each would cost more than the parse.
struct Parse {
    BridgeSettings settings;
    std::vector<char> text;
    std::string_view console;
};

// The pieces are `piece` bytes long, or the file is taken whole when 0.
void parse(Parse& into, std::string_view file, std::size_t piece) {
    static const BridgeSettings defaults = [] {
        BridgeSettings settings;
        setDefaultSettings(settings);
        return settings;
    }();
    into.settings = defaults;
    into.text.resize(std::max(into.text.size(), consoleRoom(file)));
    SettingsConsole sink{into.text.data(), into.text.size()};
    if (piece == 0) {
        parseSettings(into.settings, file, sink);
    } else {
        SettingsReading reading;
        beginSettings(reading, into.settings, sink);
        for (std::size_t start = 0; start < file.size(); start += piece) feedSettings(reading, file.substr(start, piece));
        finishSettings(reading);
        echoSettings(into.settings, sink);
    }
    check(!sink.cut, "the console text fits the room made for it");
    into.console = std::string_view(into.text.data(), sink.used);
}

// The echo tells the settings in force (the USI lines only when given),
// after the warnings, each a line naming its line of marvek.cfg; one of
// them, exactly when the block did not fit whole, says so.
[[clang::no_sanitize("coverage")]] void checkConsole(const BridgeSettings& settings, std::string_view echoed,
                                                    bool blockFull) {
    static std::string echo;
    echo.assign("set Thread Priority to : ").append(std::to_string(settings.priority));
    echo.append("\nset Monitor Interval to : ").append(std::to_string(settings.monitorInterval));
    echo.append("\nset Init-Command to :\n").append(settings.initCommand);
    if (settings.usiEngine[0] != '\0') echo.append("set USI Engine to : ").append(settings.usiEngine).append("\n");
    std::string_view options(settings.usiOptions);
    for (std::size_t end; (end = options.find('\n')) != std::string_view::npos; options.remove_prefix(end + 1)) {
        echo.append("set USI Option to : ").append(options.substr(0, end + 1));
    }
    if (settings.wakeOnChangeGiven) echo.append(settings.wakeOnChange ? "set Wake On Change to : 1\n" : "set Wake On Change to : 0\n");
    if (settings.showThinkingGiven) echo.append(settings.showThinking ? "set Show Thinking to : 1\n" : "set Show Thinking to : 0\n");
    if (settings.recordFolder[0] != '\0') echo.append("set Record Folder to : ").append(settings.recordFolder).append("\n");
    if (settings.playerNameGiven) echo.append("set Player Name to : ").append(settings.playerName).append("\n");
    check(echoed.ends_with(echo), "the echo matches the settings in force", echoed);
    std::string_view before = echoed.substr(0, echoed.size() - echo.size());
    constexpr std::string_view BLOCK_FULL = ": the engine commands exceed 4047 bytes";
    std::size_t blockWarnings = 0;
    for (std::size_t end; (end = before.find('\n')) != std::string_view::npos; before.remove_prefix(end + 1)) {
        std::string_view warning(before.data(), end);
        constexpr std::string_view PREFIX = "WARNING: marvek.cfg line ";
        check(warning.starts_with(PREFIX), "only warnings naming a line come before the echo", warning);
        std::size_t said = PREFIX.size();
        while (said < warning.size() && warning[said] >= '0' && warning[said] <= '9') ++said;
        if (warning.compare(said, BLOCK_FULL.size(), BLOCK_FULL) == 0) ++blockWarnings;
    }
    check(before.empty(), "every warning is a whole line", before);
    check(blockWarnings == (blockFull ? 1u : 0u), "one warning exactly when the block does not fit", echoed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view file(reinterpret_cast<const char*>(data), size);
    static Parse whole;
    static Parse inPieces;
    parse(whole, file, 0);
    const BridgeSettings* settings = &whole.settings;
    std::string_view echoed = whole.console;

    // For one input in four (by its length), pieces of 1 to 4096 bytes,
    // chosen by its last byte and length; one piece as long as the file would
    // be the whole again.
    std::size_t piece = size == 0 ? 1 : 1 + (data[size - 1] * 31u + size) % 4096;
    if (size % 4 == 0 && piece < size) {
        parse(inPieces, file, piece);
        check(inPieces.console == echoed, "the pieces say what the whole says", inPieces.console);
        const BridgeSettings& other = inPieces.settings;
        check(other.priority == settings->priority && other.monitorInterval == settings->monitorInterval &&
                  std::strcmp(other.initCommand, settings->initCommand) == 0 &&
                  std::strcmp(other.usiEngine, settings->usiEngine) == 0 &&
                  std::strcmp(other.usiOptions, settings->usiOptions) == 0,
              "the pieces give the settings the whole gives", file);
    }

    std::string_view command(settings->initCommand);
    check(command.starts_with("new\n"), "the init command starts with new", command);
    check(command.size() < LINE_BUFFER_SIZE, "the init command fits its buffer");
    static Expected expected;
    readPlainly(file, expected);
    check(settings->priority == expected.priority, "the priority is the last PRIORITY: line's", file);
    check(settings->monitorInterval == expected.interval, "the interval is the last MONITOR_INTERVAL: line's", file);
    check(command == expected.initCommand, "the block's lines, in order, as far as they fit", command);

    checkConsole(*settings, echoed, expected.blockFull);
    return 0;
}
