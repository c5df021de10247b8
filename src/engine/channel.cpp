/*
 * Wraps the platform's child-process and pipe calls into the life of one engine: starting it at a
 * priority, writing text to its input, reading bounded, NUL-terminated chunks from its output, and
 * shutting it down. EngineChannel carries the child's handles between these calls, plus the
 * program name that the shutdown warning quotes. startEngineProcess must succeed before the others
 * are used, and closeEngine releases the handles, so it comes last.
 */
#include "engine/channel.h"

#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/pipe.h"
#include "text/text_file.h"

namespace marvek {

bool startEngineProcess(EngineChannel& engine, const char* program, const char* argument, const char* directory,
                        std::int32_t priority, char* searched, std::size_t searchedSize) {
    // On failure nothing is stored, so `program` keeps its earlier text; the name is copied only
    // for a started child and is cut to fit LINE_BUFFER_SIZE.
    if (!platform::startChild(program, argument, directory, engine.process, searched, searchedSize)) return false;
    std::snprintf(engine.program, sizeof engine.program, "%s", program);
    platform::setChildPriority(engine.process, priorityLevelOf(priority));
    return true;
}

void sendToEngine(EngineChannel& engine, const char* text) {
    platform::writePipe(engine.process.inputWriter, text, std::strlen(text));
}

void flushEngine(EngineChannel& engine) {
    platform::flushChild(engine.process);
}

std::size_t readFromEngine(EngineChannel& engine, char* buffer) {
    bool ended = false;
    return readFromEngineWithin(engine, buffer, ENGINE_READ_BOUND_MS, ended);
}

std::size_t readFromEngineWithin(EngineChannel& engine, char* buffer, int timeoutMs, bool& ended) {
    platform::PipeRead got = platform::readPipe(engine.process.outputReader, buffer, LINE_BUFFER_SIZE, timeoutMs);
    // The NUL goes at index got.count, up to LINE_BUFFER_SIZE, which is why callers pass a buffer
    // one byte longer than the read size.
    buffer[got.count] = '\0';
    ended = got.ended;
    return got.count;
}

void closeEngine(EngineChannel& engine) {
    // Closing the input first lets the engine see the end of its input and exit by itself; the
    // wait below only then has a chance to succeed.
    platform::closePipe(engine.process.inputWriter);
    if (!platform::waitForChild(engine.process, ENGINE_EXIT_WAIT_MS)) {
        platform::tellConsole(stderr,
                     "WARNING: %s was still running %d ms after the end of its input; terminating it "
                     "(an engine should end when its input ends)\n",
                     engine.program, ENGINE_EXIT_WAIT_MS);
        platform::terminateChild(engine.process);
    }
    platform::closePipe(engine.process.outputReader);
    platform::closeChild(engine.process);
}

platform::PriorityLevel priorityLevelOf(std::int32_t priority) {
    using platform::PriorityLevel;
    // Example: a configured 1 gives AboveNormal, while 3 or -3 fall to Normal.
    switch (priority) {
        case -15: return PriorityLevel::Idle;
        case -2: return PriorityLevel::Lowest;
        case -1: return PriorityLevel::BelowNormal;
        case 1: return PriorityLevel::AboveNormal;
        case 2: return PriorityLevel::Highest;
        case 15: return PriorityLevel::TimeCritical;
        default: return PriorityLevel::Normal;
    }
}

}  // namespace marvek
