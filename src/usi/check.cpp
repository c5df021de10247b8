/*
 * Runs marvek --check for a USI engine and prints each step to stdout as it goes. It finds the
 * program, starts it in its own directory, and awaits "usiok". It then lists the declared options
 * and sends the USI_OPTION settings the engine can take. Finally it awaits "readyok" and sends
 * "quit". Every path ends by filling `result`: works and summary. A failure after the process is
 * started also closes the engine.
 */
#include "usi/check.h"

#include <cstdio>
#include <string_view>

#include "platform/console.h"
#include "text/format.h"
#include "usi/handshake.h"
#include "usi/options.h"
#include "usi/program.h"
#include "usi/start.h"

namespace marvek {
namespace {

// The check's report goes to stdout, its warnings and errors to stderr as
// in a run; each is flushed so that they reach a shared console in order.
void sayError(const char* text) {
    std::fflush(stdout);
    platform::tellConsole(stderr, "ERROR: %s\n", text);
    std::fflush(stderr);
}

void showLoadLine(std::string_view line) {
    // The view is not NUL-terminated, so it is printed by length with "%.*s"; printf takes that
    // precision as an int.
    platform::tellConsole(stdout, "  the engine says: %.*s\n", static_cast<int>(line.size()), line.data());
}

// For example, 1500 ms gives 1.5, which "%.2f" prints as "1.50".
double seconds(std::int64_t milliseconds) { return static_cast<double>(milliseconds) / 1000.0; }

void listOptions(const UsiHello& hello) {
    const DeclaredOptions& declared = hello.options;
    // The plural follows the count: 1 prints "1 option:", and 0 prints "0 options:".
    platform::tellConsole(stdout, "  %d option%s:\n", declared.count, declared.count == 1 ? "" : "s");
    // One buffer serves every option; describeDeclaredOption overwrites it each time round.
    char description[LINE_BUFFER_SIZE];
    for (int i = 0; i < declared.count; ++i) {
        const DeclaredOption& option = declared.options[i];
        describeDeclaredOption(declared, option, description, sizeof description);
        std::string_view name = textOf(declared, option.name);
        platform::tellConsole(stdout, "    %.*s: %s\n", static_cast<int>(name.size()), name.data(), description);
    }
    // Set when the engine declared more options than DeclaredOptions holds, so the listing above
    // is incomplete.
    if (declared.full) {
        platform::tellConsole(stdout, "    (more, which marvek cannot hold: names it does not know are not checked)\n");
    }
}

// Counts line feeds, so a last line with no '\n' is not counted: "a\nb\n" gives 2, "a\nb" gives 1,
// and "" gives 0.
int countOptions(const char* options) {
    int count = 0;
    for (const char* c = options; *c != '\0'; ++c) count += *c == '\n' ? 1 : 0;
    return count;
}

// Puts the message both on stderr and in result.summary, then marks the check as failed; callers
// return right after it.
void fail(EngineCheck& result, const char* text) {
    sayError(text);
    formatInto(result.summary, sizeof result.summary, "%s", text);
    result.works = false;
}

}  // namespace

void checkUsiSetUp(EngineLink link, const BridgeSettings& settings, EngineCheck& result) {
    char text[2 * LINE_BUFFER_SIZE];
    platform::tellConsole(stdout, "USI engine: \"%s\" (USI_ENGINE in marvek.cfg)\n", settings.usiEngine);
    UsiProgram program;
    // No process exists yet on this path, so there is nothing to close.
    if (!findUsiProgram(settings.usiEngine, program)) {
        char problem[2 * LINE_BUFFER_SIZE];
        describeProgramProblem(settings.usiEngine, program, problem, sizeof problem);
        formatInto(text, sizeof text, "the USI engine \"%s\" (USI_ENGINE in marvek.cfg) can't be started: %s",
                      settings.usiEngine, problem);
        return fail(result, text);
    }
    platform::tellConsole(stdout, "  found %s %s\n", program.path, program.place);
    // Receives startEngineProcess's account of the failure, printed after the colon.
    char searched[LINE_BUFFER_SIZE] = "";
    if (!startEngineProcess(link.channel, program.path, nullptr, program.directory, settings.priority, searched,
                            sizeof searched)) {
        formatInto(text, sizeof text, "the USI engine %s (USI_ENGINE in marvek.cfg) can't be started: %s",
                      program.path, searched);
        return fail(result, text);
    }
    platform::tellConsole(stdout, "  started in %s\n", program.directory);
    std::fflush(stdout);

    // One carry serves both waits, so a line split between the last read of "usi" and the first of
    // "isready" is still joined whole.
    LineCarry lines;
    UsiHello hello;
    UsiLoad load;
    // Echoes each non-empty line the engine prints while loading, so a slow load shows its
    // progress.
    load.show = showLoadLine;
    // Holds the option commands that warnAboutUsiSettings chose. They are sent before "isready"
    // and handed to describeLoadFailure, so a failed load can be told against what was sent.
    char sent[LINE_BUFFER_SIZE] = "";
    UsiStartFailure failure = awaitUsiok(link, lines, hello);
    if (failure == UsiStartFailure::None) {
        platform::tellConsole(stdout, "  \"usi\" answered with \"usiok\" after %.2f s\n  id name %s\n  id author %s\n",
                    seconds(hello.elapsedMs), hello.name[0] != '\0' ? hello.name : "(none given)",
                    hello.author[0] != '\0' ? hello.author : "(none given)");
        listOptions(hello);
        // Only counted here for the report; the checking itself is warnAboutUsiSettings' work.
        int options = countOptions(settings.usiOptions);
        platform::tellConsole(stdout, "  %d USI_OPTION line%s in marvek.cfg%s\n", options, options == 1 ? "" : "s",
                    options == 0 ? "" : ", checked against these options; those it can take are sent");
        std::fflush(stdout);
        result.warnings = warnAboutUsiSettings(hello.options, settings, sent, sizeof sent);
        sendUsiOptions(link, sent);
        // Awaited after the options are sent, so "readyok" shows that the engine loaded with them.
        failure = awaitReadyok(link, lines, load);
        if (failure != UsiStartFailure::None) {
            describeLoadFailure(program.path, failure, hello, load, sent, text, sizeof text);
        }
    } else {
        char reason[512];
        describeStartFailure(failure, hello, load, reason, sizeof reason);
        formatInto(text, sizeof text, "the USI engine %s (USI_ENGINE in marvek.cfg) %s%s", program.path, reason,
                   silenceHint(settings, failure, program.path));
    }
    // Both failure branches meet here with the message in `text`; the process was started, so it
    // is closed.
    if (failure != UsiStartFailure::None) {
        fail(result, text);
        closeEngine(link.channel);
        return;
    }
    platform::tellConsole(stdout,
                          "  \"isready\" answered with \"readyok\" after %.2f s: the time the engine takes to load\n",
                seconds(load.elapsedMs));
    // "quit" goes before the close so that the engine can end on its own.
    sendToEngine(link.channel, "quit\n");
    closeEngine(link.channel);
    platform::tellConsole(stdout, "  \"quit\": the engine has ended\n");
    // Without an "id name", the program's file name stands for the engine.
    const char* name = hello.name[0] != '\0' ? hello.name : programFileName(program.path);
    formatInto(result.summary, sizeof result.summary, "%s (%s) answered \"usi\" and loaded in %.2f s", name,
                  program.path, seconds(load.elapsedMs));
    result.works = true;
}

}  // namespace marvek
