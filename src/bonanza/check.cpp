/*
 * Finds bonanza.exe where a run would start it, without starting it, and reports on it. Both
 * functions ask platform::findProgramAsStarted for the program's state. missingBonanzaAdvice turns
 * that state into advice or "". checkBonanza prints the engine it checks and fills result.summary
 * from the state. On any state but Runnable it writes that summary to stderr as an ERROR and sets
 * result.works to false.
 */
#include "bonanza/check.h"

#include <cstdio>

#include "bonanza/dialect.h"
#include "platform/console.h"
#include "platform/process.h"
#include "text/format.h"

namespace marvek {
namespace {

// Shared by the run's advice and the check's summary, so both say the same.
constexpr const char* MISSING_ADVICE =
    "put it (and its files) into the engine directory, or name a USI engine with USI_ENGINE: in marvek.cfg";

}  // namespace

const char* missingBonanzaAdvice() {
    char found[LINE_BUFFER_SIZE] = "";
    char searched[LINE_BUFFER_SIZE] = "";
    platform::ProgramFile state =
        platform::findProgramAsStarted(BONANZA_PROGRAM, found, sizeof found, searched, sizeof searched);
    // Only a missing file, or a directory in its place, gets the advice; a file that is there but
    // cannot run gets "".
    return state == platform::ProgramFile::Missing || state == platform::ProgramFile::Directory ? MISSING_ADVICE : "";
}

void checkBonanza(EngineCheck& result) {
    platform::tellConsole(stdout, "engine: %s %s (marvek.cfg names no USI_ENGINE)\n", BONANZA_PROGRAM,
                          BONANZA_ARGUMENT);
    char found[LINE_BUFFER_SIZE] = "";
    char searched[LINE_BUFFER_SIZE] = "";
    platform::ProgramFile state =
        platform::findProgramAsStarted(BONANZA_PROGRAM, found, sizeof found, searched, sizeof searched);
    switch (state) {
        case platform::ProgramFile::Runnable:
            platform::tellConsole(stdout,
                                  "  found %s, a program for this system; not started here, as it writes its own "
                                  "files where it runs\n", found);
            // The program is found and runnable, so the check returns here with works true and no
            // ERROR line.
            formatInto(result.summary, sizeof result.summary, "%s is there and can be run", found);
            result.works = true;
            return;
        case platform::ProgramFile::Missing:
        case platform::ProgramFile::Directory:
            // searched names the places looked in, as filled by findProgramAsStarted.
            formatInto(result.summary, sizeof result.summary, "%s is not there: looked for it in %s; %s",
                       BONANZA_PROGRAM, searched, MISSING_ADVICE);
            break;
        case platform::ProgramFile::NotExecutable:
            formatInto(result.summary, sizeof result.summary, "found %s, but it is not executable: chmod +x %s",
                          found, found);
            break;
        case platform::ProgramFile::NotAProgram:
            formatInto(result.summary, sizeof result.summary,
                          "found %s, but it is not a program for this system: put a build of the engine for this "
                          "system there", found);
            break;
    }
    // stdout is flushed first, so the engine line printed above comes before the ERROR line when
    // both reach one console.
    std::fflush(stdout);
    platform::tellConsole(stderr, "ERROR: %s\n", result.summary);
    std::fflush(stderr);
    result.works = false;
}

}  // namespace marvek
