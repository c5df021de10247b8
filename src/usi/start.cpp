/*
 * Brings a USI engine up for a run and puts each way that fails into words. startUsiProgram finds
 * the program, starts it in its own directory, waits through awaitUsiok for its answer to "usi",
 * takes its "id name", then warns about the configured options and fills `options` with the lines
 * that may be sent. A failed start goes to stderr first, flushed, and then to a box whose first
 * letter is made a capital. describeLoadFailure and failFirstLoad cover an engine that later fails
 * its first "isready", naming the USI_OPTION lines it had been sent, and sendUsiOptions turns
 * those lines into "setoption" commands.
 */
#include "usi/start.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/console.h"
#include "platform/notice.h"
#include "text/format.h"
#include "text/words.h"
#include "usi/command_block.h"
#include "usi/handshake.h"
#include "usi/options.h"
#include "usi/program.h"

namespace marvek {
namespace {

// Ends the text of every failure that stops a start, after its reason; describeLoadFailure leaves
// it off, and failFirstLoad adds it.
constexpr const char* CHECK_HINT = "; then run marvek --check in the start directory to test the set-up";

// The box holds the console's line as a sentence of its own.
void showBox(const char* text) {
    char box[2 * LINE_BUFFER_SIZE];
    formatInto(box, sizeof box, "%s", text);
    // Only a lowercase ASCII first letter changes: "can't start ..." becomes "Can't start ...",
    // while the console keeps the lowercase text.
    if (box[0] >= 'a' && box[0] <= 'z') box[0] = static_cast<char>(box[0] - 'a' + 'A');
    platform::showStartFailure(box);
}

// On the console, and in a box where the console may close with the bridge.
void failStart(const char* text) {
    platform::tellConsole(stderr, "ERROR: %s\n", text);
    // Flushed so that the line is on the console before the box is shown.
    std::fflush(stderr);
    showBox(text);
}

// The findings go to stderr after what stdout holds, so that they reach a
// shared console in order.
void warnAboutOption(std::string_view option, const char* finding) {
    std::fflush(stdout);
    platform::tellConsole(stderr, "WARNING: marvek.cfg: USI_OPTION:%.*s: %s\n", static_cast<int>(option.size()), option.data(),
                 finding);
    std::fflush(stderr);
}

void warnAboutCommand(const char* finding) {
    std::fflush(stdout);
    platform::tellConsole(stderr, "WARNING: marvek.cfg: %s\n", finding);
    std::fflush(stderr);
}

// "USI_OPTION:Threads=2, USI_OPTION:Clear Hash", cut to fit.
void listOptions(const char* options, char* text, std::size_t size) {
    // The text starts empty, so a list with no options leaves "", which describeLoadFailure tests
    // to choose its other sentence.
    formatInto(text, size, "%s", "");
    std::size_t used = 0;
    for (std::string_view rest = options; !rest.empty();) {
        std::string_view option = nextTextLine(rest);
        // Blank lines are skipped, so "Threads=2\n\nClear Hash\n" still gives
        // "USI_OPTION:Threads=2, USI_OPTION:Clear Hash".
        if (option.empty()) continue;
        formatInto(text + used, size - used, "%sUSI_OPTION:%.*s", used == 0 ? "" : ", ",
                   static_cast<int>(option.size()), option.data());
        // `used` advances by what was actually written, so the next option starts right after the
        // last one, with ", " between them.
        used += std::strlen(text + used);
    }
}

// Two failures are told apart: the program not found, explained by describeProgramProblem, and a
// process that would not start, explained by the text startEngineProcess leaves in `searched`;
// both end with CHECK_HINT.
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
                     std::size_t engineNameSize, char* options, std::size_t optionsSize) {
    UsiProgram program;
    if (!startProgram(link, settings, program)) return false;
    // Until the engine has told its name, it goes by its program's.
    formatInto(engineName, engineNameSize, "%s", programFileName(program.path));
    UsiHello hello;
    // Waits for "usiok" through `lines`, gathering the name and the declared options into `hello`.
    UsiStartFailure failure = awaitUsiok(link, lines, hello);
    if (failure != UsiStartFailure::None) {
        char reason[512];
        // No "isready" has been sent yet, so the load is described as empty.
        describeStartFailure(failure, hello, UsiLoad{}, reason, sizeof reason);
        char text[2 * LINE_BUFFER_SIZE];
        formatInto(text, sizeof text, "the USI engine %s (USI_ENGINE in marvek.cfg) %s%s; check that it is a USI "
                   "engine and that its files are beside it%s", program.path, reason,
                   silenceHint(settings, failure, program.path), CHECK_HINT);
        platform::tellConsole(stderr, "ERROR: %s\n", text);
        // The engine is closed before the box is shown, so nothing is left running while the box
        // waits.
        closeEngine(link.channel);
        showBox(text);
        return false;
    }
    // An engine that gave no "id name" keeps its program file's name.
    if (hello.name[0] != '\0') formatInto(engineName, engineNameSize, "%s", hello.name);
    // The number of warnings is not used here: findings warn but never stop the start.
    warnAboutUsiSettings(hello.options, settings, options, optionsSize);
    return true;
}

int warnAboutUsiSettings(const DeclaredOptions& declared, const BridgeSettings& settings, char* sendable,
                         std::size_t size) {
    // The options are checked against what the engine declares and against this machine's limits;
    // the command block's findings are added to make one count.
    int warnings = checkConfiguredOptions(declared, settings.usiOptions, machineOptionLimits(), warnAboutOption,
                                          sendable, size);
    return warnings + checkCommandBlock(settings.initCommand, warnAboutCommand);
}

void describeLoadFailure(const char* program, UsiStartFailure failure, const UsiHello& hello, const UsiLoad& load,
                         const char* options, char* text, std::size_t size) {
    char reason[512];
    describeStartFailure(failure, hello, load, reason, sizeof reason);
    char sent[LINE_BUFFER_SIZE + 512];
    listOptions(options, sent, sizeof sent);
    if (sent[0] == '\0') {
        formatInto(text, size, "the USI engine %s (USI_ENGINE in marvek.cfg) %s; it had been sent no USI_OPTION "
                   "line; check that its files (evaluation, book) are beside it", program, reason);
        return;
    }
    // Both sentences say to check the engine's files, and this one also says to check that the
    // listed options fit this machine.
    formatInto(text, size, "the USI engine %s (USI_ENGINE in marvek.cfg) %s; it had been sent %s; check that its "
               "files (evaluation, book) are beside it and that these options fit this machine", program, reason,
               sent);
}

void failFirstLoad(EngineLink link, UsiStartFailure failure, const char* options, char* text, std::size_t size) {
    char why[2 * LINE_BUFFER_SIZE];
    // Only the kind of failure is known here, so the hello and the load are passed empty.
    describeLoadFailure(link.channel.program, failure, UsiHello{}, UsiLoad{}, options, why, sizeof why);
    // `text` gets the same sentence as stderr, for the notice that ends the run; no box is shown
    // from here.
    formatInto(text, size, "%s%s", why, CHECK_HINT);
    platform::tellConsole(stderr, "ERROR: %s\n", text);
    std::fflush(stderr);
}

const char* silenceHint(const BridgeSettings& settings, UsiStartFailure failure, const char* program) {
    // Each hint is for silence only: any other failure gets "".
    if (failure != UsiStartFailure::Silent) return "";
    // A windowed program gets its hint whatever the priority; otherwise the hint is given only at
    // the idle priority level.
    if (inspectProgramKind(program) == ProgramKind::WindowsWindowed) {
        return " (it is a windowed program, not one that runs in a console as USI engines do)";
    }
    if (priorityLevelOf(settings.priority) != platform::PriorityLevel::Idle) return "";
    return " (at PRIORITY:-15 it runs only when the machine is otherwise idle, so a busy machine may hold it up: "
           "PRIORITY:0 runs it at normal priority)";
}

void sendUsiOptions(EngineLink link, const char* options) {
    char line[LINE_BUFFER_SIZE];
    for (std::string_view rest = options; !rest.empty();) {
        std::string_view text = nextTextLine(rest);
        if (text.empty()) continue;
        ConfiguredOption option = splitConfiguredOption(text);
        // "Threads=2" becomes "setoption name Threads value 2", and a button line "Clear Hash"
        // becomes "setoption name Clear Hash".
        if (option.hasValue) {
            formatInto(line, sizeof line, "setoption name %.*s value %.*s\n", static_cast<int>(option.name.size()),
                       option.name.data(), static_cast<int>(option.value.size()), option.value.data());
        } else {
            formatInto(line, sizeof line, "setoption name %.*s\n", static_cast<int>(option.name.size()),
                       option.name.data());
        }
        sendToEngine(link.channel, line);
    }
}

}  // namespace marvek
