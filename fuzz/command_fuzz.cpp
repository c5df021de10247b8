// command.g2b rewritten by the GUI any number of times with any bytes, each
// time parsed in memory and dispatched as in one cycle of the bridge. The
// engine's input is a real pipe, read back after each cycle: it must carry
// exactly what the GUI line asks for, and the state must follow.
#include <fcntl.h>
#include <unistd.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "bridge/bridge.h"
#include "exchange/command_file.h"
#include "support.h"

using namespace marvek;
using marvek::fuzz::check;
using marvek::fuzz::fail;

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

// What a dispatch says on stderr ("Initialize... ", "PLAYER RESIGNED.")
// goes to /dev/null instead of the fuzzer's log. The bridge writes it
// through the C library's stderr, so swapping that stream costs no system
// call; libFuzzer and the sanitizers write through handles of their own and
// stay heard.
struct Silence {
    Silence() {
        static std::FILE* nowhere = std::fopen("/dev/null", "w");
        saved = stderr;
        stderr = nowhere;
    }
    ~Silence() { stderr = saved; }
    std::FILE* saved;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    marvek::fuzz::enterScratchDirectory("bonanza");
    FuzzedDataProvider input(data, size);
    // The pipe and the context serve every input: both are left as they
    // were found (the pipe empty, the context made afresh), and fresh ones
    // for each would cost more than the input's cycles.
    static int engineInput[2] = {-1, -1};
    if (engineInput[0] < 0) {
        if (pipe2(engineInput, O_CLOEXEC) != 0) marvek::fuzz::fail("no pipe", "");
        fcntl(engineInput[0], F_SETFL, O_NONBLOCK);
    }
    static BridgeContext* context = new BridgeContext;
    std::destroy_at(context);
    std::construct_at(context);
    setDefaultSettings(context->settings);
    context->engine.process.inputWriter = engineInput[1];
    std::string last;
    char sideMark = '+';
    BridgeState state = BridgeState::Idle;
    while (input.remaining_bytes() > 0 && state != BridgeState::Exiting) {
        std::string file = input.ConsumeRandomLengthString(2 * LINE_BUFFER_SIZE);
        bool taken = parseCommandFile(file, context->work, context->lastCommand) == 1;
        if (taken) {
            Silence quiet;
            dispatchCommand(*context);
        }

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
        // Only a dispatch writes to the pipe: without one it holds nothing.
        std::string sent = taken ? drain(engineInput[0]) : std::string();
        if (sent != expected) fail("the engine gets what the GUI line asks for", sent + " | expected | " + expected);
        check(context->state == state, "the state follows the GUI line", line);
        check(context->sideMark[0] == sideMark && context->sideMark[1] == '\0', "the side mark is the last move's sign",
              line);
        check(last == context->lastCommand, "the line taken is remembered as it was written", last);
    }
    closeTranscript(*context);
    return 0;
}
