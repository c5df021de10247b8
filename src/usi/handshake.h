// How a USI engine is brought up, the same for a run and for marvek
// --check: "usi" answered by the engine's name, its options and "usiok";
// then "isready" answered by "readyok" once the engine has loaded (its
// evaluation, its book, its hash), which may take from a fraction of a
// second to many seconds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/dialect.h"
#include "engine/line_carry.h"
#include "usi/options.h"

namespace marvek {

inline constexpr int USI_HANDSHAKE_MS = 10000;  // "usi" must be answered by "usiok" within this
// The wait for "readyok" ends only after this long without any output: an
// engine may load its evaluation for a long time, with a keep-alive line.
inline constexpr std::int64_t USI_READY_SILENCE_MS = 60000;

// What the engine said in answer to "usi".
struct UsiHello {
    char name[128] = "";    // "id name"
    char author[128] = "";  // "id author"
    DeclaredOptions options;
    int lines = 0;  // lines printed, whatever they were
    // The first and the last line that was not empty, for the message about a
    // program that is no USI engine.
    char firstLine[100] = "";
    char lastLine[100] = "";
    std::int64_t elapsedMs = 0;
};

// How long the engine took to load, and what it printed meanwhile.
struct UsiLoad {
    std::int64_t elapsedMs = 0;
    int lines = 0;
    char lastLine[100] = "";
    // Called with each line that is not empty (none for the run, which has
    // them in its transcript; --check shows them).
    void (*show)(std::string_view line) = nullptr;
};

enum class UsiStartFailure {
    None,
    Silent,            // nothing at all in answer to "usi"
    NoUsiok,           // it printed lines, but no "usiok"
    EndedBeforeUsiok,  // its output ended
    NoReadyok,           // "isready" got no "readyok" and nothing else for USI_READY_SILENCE_MS
    EndedBeforeReadyok,  // its output ended before it was ready
};

// Sends "usi" and reads until "usiok", the end of the output or the
// deadline; every line goes into the transcript as it came.
UsiStartFailure awaitUsiok(EngineLink link, LineCarry& lines, UsiHello& hello);

// Sends "isready" and reads until "readyok" (kept out of the transcript, as
// a run keeps it), the end of the output, or USI_READY_SILENCE_MS without
// any output; every other line goes into the transcript.
UsiStartFailure awaitReadyok(EngineLink link, LineCarry& lines, UsiLoad& load);

// The failure as the end of a sentence about the program: "did not answer
// \"usi\" within 10 s: it printed nothing, ...". Cut to fit `size`.
void describeStartFailure(UsiStartFailure failure, const UsiHello& hello, const UsiLoad& load, char* text,
                          std::size_t size);

}  // namespace marvek
