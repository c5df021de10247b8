// An engine speaks in lines, but a read may end anywhere: the line being
// read when a chunk ends is carried into the next one, so every line is
// handled whole, once, whatever the cuts.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/text_file.h"

namespace marvek {

struct LineCarry {
    char text[LINE_BUFFER_SIZE] = "";
    std::size_t length = 0;
    bool overlong = false;  // the current line outgrew the buffer: it is passed on in pieces
};

// One piece of the engine's output as it came (`raw`, its line end
// included) and, for a whole line, its text without the line end
// (`line`; CR dropped). `whole` is false for the pieces of an overlong line,
// which are never read as commands.
struct EngineLine {
    std::string_view raw;
    std::string_view line;
    bool whole = false;
};

// Calls take(EngineLine) for every line the chunk completes, in order, and for
// the pieces of a line too long to hold.
template <typename Take>
void forEachLine(LineCarry& carry, std::string_view chunk, Take take);

// What is left in the carry (a last line without its line end), handed out
// as a piece when the output ends.
template <typename Take>
void flushLines(LineCarry& carry, Take take);

// --- implementation --------------------------------------------------------

template <typename Take>
void forEachLine(LineCarry& carry, std::string_view chunk, Take take) {
    while (!chunk.empty()) {
        std::size_t lineFeed = chunk.find('\n');
        std::size_t pieceSize = lineFeed == std::string_view::npos ? chunk.size() : lineFeed + 1;
        std::string_view piece = chunk.substr(0, pieceSize);
        chunk.remove_prefix(pieceSize);
        if (carry.length + piece.size() > sizeof carry.text) {
            // Too long to be a command: pass it on as it came.
            if (carry.length > 0) take(EngineLine{std::string_view(carry.text, carry.length), {}, false});
            take(EngineLine{piece, {}, false});
            carry.length = 0;
            carry.overlong = lineFeed == std::string_view::npos;
            continue;
        }
        for (char c : piece) carry.text[carry.length++] = c;
        if (lineFeed == std::string_view::npos) break;
        std::string_view raw(carry.text, carry.length);
        if (carry.overlong) {
            take(EngineLine{raw, {}, false});
        } else {
            std::string_view line = raw.substr(0, raw.size() - 1);
            while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            take(EngineLine{raw, line, true});
        }
        carry.length = 0;
        carry.overlong = false;
    }
}

template <typename Take>
void flushLines(LineCarry& carry, Take take) {
    if (carry.length > 0) take(EngineLine{std::string_view(carry.text, carry.length), {}, false});
    carry.length = 0;
    carry.overlong = false;
}

}  // namespace marvek
