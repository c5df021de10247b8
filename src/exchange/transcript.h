// The transcript log marvek.log: what the engine printed, less its heartbeat
// answers, and the bridge's notices about the engine's lines. The dialects
// hand it text; only this module writes the file.
#pragma once

#include <cstdio>
#include <string_view>

namespace marvek {

// The transcript log beside the engine directory (a path from inside it).
inline constexpr const char* TRANSCRIPT_PATH = "../marvek.log";

struct Transcript {
    std::FILE* file = nullptr;  // null when the log cannot be written
    // Called before a line for the person at the console is written, so
    // that it does not land on a status line that stands there.
    void (*beforeTelling)(void* target) = nullptr;
    void* beforeTellingTarget = nullptr;
};

// Opens "../marvek.log" afresh (empty); false when it cannot be written.
bool openTranscript(Transcript& transcript);

void closeTranscript(Transcript& transcript);

// Appends text as the text rules write it (LF as CR LF). The text waits in
// the stream until flushTranscript, so that a chunk of many lines costs one
// write through.
void appendTranscript(Transcript& transcript, std::string_view text);

// Appends a piece of a USI engine's output as it came, but for its line
// end: LF and CR LF alike are written CR LF, never CR CR LF. (The old
// engine's output goes in through appendTranscript, byte for byte as it
// always has.)
void appendEngineLine(Transcript& transcript, std::string_view raw);

// Writes through what was appended, so that a killed bridge or a closed
// console loses nothing.
void flushTranscript(Transcript& transcript);

// A line for the person at the console, on stderr and in the transcript,
// where it stands next to the engine output it is about.
void tellUser(Transcript& transcript, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace marvek
