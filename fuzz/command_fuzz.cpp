// command.g2b rewritten by the GUI any number of times with any bytes, each
// time polled and dispatched as in one cycle of the bridge. The engine's
// input is a real pipe, read back after each cycle: it must carry exactly
// what the GUI line asks for, and the state must follow.
#include <fcntl.h>
#include <unistd.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <string>

#include "bridge/bridge.h"
#include "exchange/command_file.h"
#include "support.h"

using namespace marvek;
using marvek::fuzz::check;

namespace {

// The first line as the bridge reads it: CRs dropped, at most
// LINE_BUFFER_SIZE - 1 characters, taken as a C string.
std::string firstLine(std::string_view file) {
    std::string line;
    for (char c : file) {
        if (c == '\n' || line.size() == LINE_BUFFER_SIZE - 1) break;
        if (c != '\r') line += c;
    }
    return line.substr(0, line.find('\0'));
}

std::string drain(int reader) {
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    marvek::fuzz::enterScratchDirectory("bonanza");
    FuzzedDataProvider input(data, size);
    int engineInput[2];
    if (pipe2(engineInput, O_CLOEXEC) != 0) marvek::fuzz::fail("no pipe", "");
    fcntl(engineInput[0], F_SETFL, O_NONBLOCK);

    auto context = std::make_unique<BridgeContext>();
    setDefaultSettings(context->settings);
    chooseEngineDialect(*context);
    context->engine.process.inputWriter = engineInput[1];
    std::string last;
    char sideMark = '+';
    BridgeState state = BridgeState::Idle;
    while (input.remaining_bytes() > 0 && state != BridgeState::Exiting) {
        std::string file = input.ConsumeRandomLengthString(2 * LINE_BUFFER_SIZE);
        marvek::fuzz::writeWholeFile(COMMAND_FILE, file);
        marvek::fuzz::Capture err(2);
        if (pollCommandFile(context->work, context->lastCommand) == 1) dispatchCommand(*context);
        err.finish();

        std::string line = firstLine(file);
        std::string expected;
        if (!line.empty() && line != last) {
            last = line;
            for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (line[0] == '+' || line[0] == '-') {
                sideMark = line[0];
                expected = line.substr(1) + "\n";
            } else if (line.starts_with("%TORYO")) {
                expected = "%TORYO\n";
            } else if (line.starts_with("/NEW")) {
                expected = context->settings.initCommand;
                state = BridgeState::Initializing;
                last.clear();
            } else if (line.starts_with("/EXIT")) {
                state = BridgeState::Exiting;
            } else if (line.starts_with("/MOVE")) {
                expected = "move\n";
            }
        }
        std::string sent = drain(engineInput[0]);
        check(sent == expected, "the engine gets what the GUI line asks for", sent + " | expected | " + expected);
        check(context->state == state, "the state follows the GUI line", line);
        check(context->sessions.bonanza.sideMark[0] == sideMark && context->sessions.bonanza.sideMark[1] == '\0', "the side mark is the last move's sign",
              line);
        check(last == context->lastCommand, "the line taken is remembered as it was written", last);
    }
    endTranscript(*context, false);
    close(engineInput[0]);
    close(engineInput[1]);
    return 0;
}
