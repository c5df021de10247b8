// marvek.cfg with any content, read over the defaults. The settings in
// force, the echo on stderr and the engine's initialisation commands are
// checked against a plain reading of the file's lines.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "config/settings.h"
#include "support.h"

using namespace marvek;
using marvek::fuzz::check;

namespace {

std::int32_t clampedNumber(const std::string& text) {
    long long value = std::strtoll(text.c_str(), nullptr, 10);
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

// The file's lines as the bridge sees them: a byte-order mark at the start
// skipped, CRs dropped, at most
// LINE_BUFFER_SIZE - 1 characters of each (the rest of a longer line is
// skipped), and nothing after a NUL.
Expected readPlainly(std::string_view file) {
    Expected expected;
    bool inBlock = false;
    // A UTF-8 byte-order mark at the very start is no part of the first line.
    if (file.starts_with("\xEF\xBB\xBF")) file.remove_prefix(3);
    for (std::size_t start = 0; start < file.size();) {
        std::size_t lineFeed = file.find('\n', start);
        std::size_t end = lineFeed == std::string_view::npos ? file.size() : lineFeed;
        std::string line;
        for (char c : file.substr(start, end - start)) {
            if (c != '\r' && line.size() < LINE_BUFFER_SIZE - 1) line += c;
        }
        start = end + 1;
        line = line.substr(0, line.find('\0'));
        if (line.empty() || line[0] == '#') continue;
        if (line.starts_with("PRIORITY:")) expected.priority = clampedNumber(line.substr(9));
        if (line.starts_with("MONITOR_INTERVAL:")) expected.interval = clampedNumber(line.substr(17));
        // The USI keys act wherever they stand and are never engine commands.
        if (line.starts_with("USI_ENGINE:") || line.starts_with("USI_OPTION:")) continue;
        if (line.starts_with("COMMAND_BEGIN:")) {
            inBlock = true;
        } else if (line.starts_with("COMMAND_END:")) {
            inBlock = false;
        } else if (inBlock && !expected.blockFull) {
            if (expected.initCommand.size() + line.size() + 1 > LINE_BUFFER_SIZE - 1) {
                expected.blockFull = true;
            } else {
                expected.initCommand += line + "\n";
            }
        }
    }
    return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    marvek::fuzz::enterScratchDirectory(nullptr);
    std::string_view file(reinterpret_cast<const char*>(data), size);
    marvek::fuzz::writeWholeFile("marvek.cfg", file);
    auto settings = std::make_unique<BridgeSettings>();
    setDefaultSettings(*settings);
    std::snprintf(settings->configPath, sizeof settings->configPath, "marvek.cfg");

    marvek::fuzz::Capture out(1);
    marvek::fuzz::Capture err(2);
    readSettings(*settings);
    std::string echoed = err.finish();
    out.finish();

    std::string_view command(settings->initCommand);
    check(command.starts_with("new\n"), "the init command starts with new", command);
    check(command.size() < LINE_BUFFER_SIZE, "the init command fits its buffer");
    Expected expected = readPlainly(file);
    check(settings->priority == expected.priority, "the priority is the last PRIORITY: line's", file);
    check(settings->monitorInterval == expected.interval, "the interval is the last MONITOR_INTERVAL: line's", file);
    check(command == expected.initCommand, "the block's lines, in order, as far as they fit", command);

    // The echo tells the settings in force (the USI lines only when given),
    // after the warnings, each a line naming its line of marvek.cfg; one of
    // them, exactly when the block did not fit whole, says so.
    std::string echo = "set Thread Priority to : " + std::to_string(settings->priority) +
                       "\nset Monitor Interval to : " + std::to_string(settings->monitorInterval) +
                       "\nset Init-Command to :\n" + std::string(command);
    if (settings->usiEngine[0] != '\0') echo += "set USI Engine to : " + std::string(settings->usiEngine) + "\n";
    std::string_view options(settings->usiOptions);
    for (std::size_t end; (end = options.find('\n')) != std::string_view::npos; options.remove_prefix(end + 1)) {
        echo += "set USI Option to : " + std::string(options.substr(0, end + 1));
    }
    check(echoed.ends_with(echo), "the echo matches the settings in force", echoed);
    std::string_view before = std::string_view(echoed).substr(0, echoed.size() - echo.size());
    std::size_t blockWarnings = 0;
    for (std::size_t end; (end = before.find('\n')) != std::string_view::npos; before.remove_prefix(end + 1)) {
        std::string_view warning = before.substr(0, end);
        constexpr std::string_view PREFIX = "WARNING: marvek.cfg line ";
        check(warning.starts_with(PREFIX), "only warnings naming a line come before the echo", warning);
        std::string_view said = warning.substr(PREFIX.size());
        said.remove_prefix(std::min(said.find_first_not_of("0123456789"), said.size()));
        if (said.starts_with(": the engine commands exceed 4047 bytes")) ++blockWarnings;
    }
    check(before.empty(), "every warning is a whole line", before);
    check(blockWarnings == (expected.blockFull ? 1u : 0u), "one warning exactly when the block does not fit",
          echoed);
    return 0;
}
