// command.g2b rewritten by the GUI any number of times with any bytes, each
// time parsed in memory and dispatched as in one cycle of the bridge. The
// engine's input is a real pipe, read back where a line should have sent
// something and at the end: it must carry exactly what the GUI lines ask
// for, in order, and the state must follow.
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

// What the GUI's lines should have done so far, read plainly. The fuzzer
// takes no coverage from this reading (it is the measure, not what is
// measured), and without it the reading costs little beside the bridge's.
struct Model {
    std::string last;  // the line taken last
    char sideMark = '+';
    BridgeState state = BridgeState::Idle;
};

// The first line as the bridge reads it: CRs dropped, at most
// LINE_BUFFER_SIZE - 1 characters, taken as a C string. Valid until the
// next call.
[[clang::no_sanitize("coverage")]] std::string_view firstLine(std::string_view file) {
    static char line[LINE_BUFFER_SIZE];
    std::size_t length = 0;
    for (char c : file) {
        if (c == '\n' || length == LINE_BUFFER_SIZE - 1) break;
        if (c != '\r') line[length++] = c;
    }
    std::string_view text(line, length);
    return text.substr(0, text.find('\0'));
}

// What the engine should get from one rewrite of the file, into `expected`,
// the model moved on by it. The strings keep their room from line to line:
// under the sanitizers an allocation costs more than the reading.
[[clang::no_sanitize("coverage")]] void expectFrom(std::string_view file, Model& model, const char* initCommand,
                                                  std::string& expected) {
    expected.clear();
    std::string_view taken = firstLine(file);
    if (taken.empty() || taken == model.last) return;
    model.last.assign(taken);
    static std::string line;
    line.assign(taken);
    for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (line[0] == '+' || line[0] == '-') {
        model.sideMark = line[0];
        expected.assign(line, 1).push_back('\n');
    } else if (line.starts_with("%TORYO")) {
        expected.assign("%TORYO\n");
    } else if (line.starts_with("/NEW")) {
        model.state = BridgeState::Initializing;
        model.last.clear();
        expected.assign(initCommand);
    } else if (line.starts_with("/EXIT")) {
        model.state = BridgeState::Exiting;
    } else if (line.starts_with("/MOVE")) {
        expected.assign("move\n");
    }
}

// What the pipe holds, into `bytes`. A dispatch writes a few KB at most,
// all of it before this is called, so one read nearly always takes it all.
void drain(int reader, std::string& bytes) {
    bytes.clear();
    static char buffer[1 << 16];
    for (ssize_t n = static_cast<ssize_t>(sizeof buffer); n == static_cast<ssize_t>(sizeof buffer);) {
        n = read(reader, buffer, sizeof buffer);
        if (n > 0) bytes.append(buffer, static_cast<std::size_t>(n));
    }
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
    chooseEngineDialect(*context);
    context->engine.process.inputWriter = engineInput[1];
    Model model;
    static std::string sent;
    while (input.remaining_bytes() > 0 && model.state != BridgeState::Exiting) {
        std::string file = input.ConsumeRandomLengthString(2 * LINE_BUFFER_SIZE);
        bool taken = parseCommandFile(file, context->work, context->lastCommand) == 1;
        if (taken) {
            Silence quiet;
            dispatchCommand(*context);
        }

        static std::string expected;
        expectFrom(file, model, context->settings.initCommand, expected);
        // The pipe is read where a line should have sent something, and at
        // the end: a line that sent what it should not shows up there, ahead
        // of what is expected. Reading after every line would cost a system
        // call for each of the many lines that send nothing.
        if (!expected.empty()) {
            drain(engineInput[0], sent);
            if (sent != expected) fail("the engine gets what the GUI line asks for", sent + " | expected | " + expected);
        }
        check(context->state == model.state, "the state follows the GUI line", file);
        check(context->sessions.bonanza.sideMark[0] == model.sideMark && context->sessions.bonanza.sideMark[1] == '\0',
              "the side mark is the last move's sign", file);
        check(model.last == context->lastCommand, "the line taken is remembered as it was written", model.last);
    }
    drain(engineInput[0], sent);
    check(sent.empty(), "the engine gets nothing the GUI lines do not ask for", sent);
    endTranscript(*context, false);
    return 0;
}
