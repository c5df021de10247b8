// What the bridge takes from each chunk of engine output: the engine's move,
// the heartbeat's answer, and the text for the transcript. A read may end
// anywhere, so each of the three carries what a chunk left unfinished into
// the next one: the result never depends on where the reads were cut.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/text_file.h"

namespace marvek {

// The line that was being read when the last chunk ended.
struct MoveLineCarry {
    char text[LINE_BUFFER_SIZE] = "";  // the move text so far, or the line's last bytes
    std::size_t length = 0;
    bool inMove = false;   // "move" has been seen in this line
    bool tooLong = false;  // the move text outgrew the reply buffer (or holds a NUL)
};

// Up to the last three bytes of the previous chunk, so that a "pong" cut by a
// read boundary is still heard.
struct PongTail {
    char text[3] = {};
    std::size_t length = 0;
};

// The end of the previous chunk that may yet become a heartbeat answer
// ("pong\r\n" or "pong\n").
struct TranscriptCarry {
    char text[5] = {};
    std::size_t length = 0;
};

// Room for a chunk, the carried bytes and a NUL.
inline constexpr std::size_t TRANSCRIPT_BUFFER_SIZE = LINE_BUFFER_SIZE + sizeof(TranscriptCarry::text) + 1;

// Builds the reply for the first move line completed in this chunk in
// `outgoing` (LINE_BUFFER_SIZE bytes): the opposite of the side mark, then
// the text after the first "move" of that line up to its LF (a CR included).
// Returns 1 when a move line was completed, else 0 (`outgoing` untouched).
// A move line not yet ended by its LF waits for a later chunk; a line with
// nothing after "move", or a move text too long for the reply or holding a
// NUL byte, is never relayed.
int extractEngineMove(char* outgoing, std::string_view chunk, char sideMark, MoveLineCarry& carry);

// Copies the chunk into `transcript` (TRANSCRIPT_BUFFER_SIZE bytes, NUL
// terminated) with every heartbeat answer taken out: "pong\r\n" as a
// text-mode engine on Windows ends it, "pong\n" as an engine built for Linux
// does. The chunk's last bytes that may still begin an answer are held back
// in the carry and come first next time. Returns the number of bytes copied.
std::size_t stripPongLines(std::string_view chunk, char* transcript, TranscriptCarry& carry);

// True when "pong" stands in the chunk, or across the previous chunk's end
// and this one's start.
bool holdsPong(std::string_view chunk, PongTail& tail);

}  // namespace marvek
