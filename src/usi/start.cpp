#include "usi/start.h"

#include <cstdio>
#include <string_view>

#include "platform/console.h"
#include "platform/notice.h"
#include "text/format.h"
#include "text/words.h"
#include "usi/handshake.h"
#include "usi/options.h"
#include "usi/program.h"

namespace marvek {
namespace {

constexpr const char* CHECK_HINT = "; then run marvek --check in the start directory to test the set-up";

// The box holds the console's line as a sentence of its own.
void showBox(const char* text) {
    char box[2 * LINE_BUFFER_SIZE];
    formatInto(box, sizeof box, "%s", text);
    if (box[0] >= 'a' && box[0] <= 'z') box[0] = static_cast<char>(box[0] - 'a' + 'A');
    platform::showStartFailure(box);
}

// On the console, and in a box where the console may close with the bridge.
void failStart(const char* text) {
    platform::tellConsole(stderr, "ERROR: %s\n", text);
    std::fflush(stderr);
    showBox(text);
}

void warnAboutOption(std::string_view option, const char* finding) {
    platform::tellConsole(stderr,
                 "WARNING: marvek.cfg: USI_OPTION:%.*s: %s (it is sent all the same; marvek --check lists the "
                 "engine's options)\n",
                 static_cast<int>(option.size()), option.data(), finding);
}

bool startProgram(EngineLink link, const BridgeSettings& settings, UsiProgram& program) {
    char text[2 * LINE_BUFFER_SIZE];
    if (!findUsiProgram(settings.usiEngine, program)) {
        char problem[2 * LINE_BUFFER_SIZE];
        describeProgramProblem(settings.usiEngine, program, problem, sizeof problem);
        formatInto(text, sizeof text, "can't start the USI engine \"%s\" (USI_ENGINE in marvek.cfg): %s%s",
                      settings.usiEngine, problem, CHECK_HINT);
        failStart(text);
        return false;
    }
    char searched[LINE_BUFFER_SIZE] = "";
    if (!startEngineProcess(link.channel, program.path, nullptr, program.directory, settings.priority, searched,
                            sizeof searched)) {
        formatInto(text, sizeof text, "can't start the USI engine \"%s\" (USI_ENGINE in marvek.cfg): %s%s",
                      settings.usiEngine, searched, CHECK_HINT);
        failStart(text);
        return false;
    }
    platform::tellConsole(stdout, "start: %s\n", program.path);
    return true;
}

}  // namespace

bool startUsiProgram(EngineLink link, const BridgeSettings& settings, LineCarry& lines, char* engineName,
                     std::size_t engineNameSize) {
    UsiProgram program;
    if (!startProgram(link, settings, program)) return false;
    // Until the engine has told its name, it goes by its program's.
    formatInto(engineName, engineNameSize, "%s", programFileName(program.path));
    UsiHello hello;
    UsiStartFailure failure = awaitUsiok(link, lines, hello);
    if (failure != UsiStartFailure::None) {
        char reason[512];
        describeStartFailure(failure, hello, UsiLoad{}, reason, sizeof reason);
        char text[2 * LINE_BUFFER_SIZE];
        formatInto(text, sizeof text, "the USI engine %s (USI_ENGINE in marvek.cfg) %s%s; check that it is a USI "
                   "engine and that its files are beside it%s", program.path, reason, starvationHint(settings, failure),
                   CHECK_HINT);
        platform::tellConsole(stderr, "ERROR: %s\n", text);
        closeEngine(link.channel);
        showBox(text);
        return false;
    }
    if (hello.name[0] != '\0') formatInto(engineName, engineNameSize, "%s", hello.name);
    checkConfiguredOptions(hello.options, settings.usiOptions, warnAboutOption);
    return true;
}

void failFirstLoad(EngineLink link, UsiStartFailure failure, char* text, std::size_t size) {
    char reason[512];
    describeStartFailure(failure, UsiHello{}, UsiLoad{}, reason, sizeof reason);
    formatInto(text, size, "the USI engine %s (USI_ENGINE in marvek.cfg) %s; check that its files (evaluation, "
               "book) are beside it and its options fit this machine%s", link.channel.program, reason, CHECK_HINT);
    platform::tellConsole(stderr, "ERROR: %s\n", text);
    std::fflush(stderr);
}

const char* starvationHint(const BridgeSettings& settings, UsiStartFailure failure) {
    bool late = failure == UsiStartFailure::Silent || failure == UsiStartFailure::NoUsiok;
    if (!late || priorityLevelOf(settings.priority) != platform::PriorityLevel::Idle) return "";
    return " (at PRIORITY:-15 it runs only when the machine is otherwise idle, so a busy machine may hold it up: "
           "PRIORITY:0 runs it at normal priority)";
}

void sendUsiOptions(EngineLink link, const char* options) {
    char line[LINE_BUFFER_SIZE];
    for (std::string_view rest = options; !rest.empty();) {
        std::string_view option = nextTextLine(rest);
        std::size_t equals = option.find('=');
        if (equals == std::string_view::npos) continue;
        std::string_view name = option.substr(0, equals);
        std::string_view value = option.substr(equals + 1);
        formatInto(line, sizeof line, "setoption name %.*s value %.*s\n", static_cast<int>(name.size()), name.data(),
                      static_cast<int>(value.size()), value.data());
        sendToEngine(link.channel, line);
    }
}

}  // namespace marvek
