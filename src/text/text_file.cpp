/*
 * Moves lines between byte streams and buffers. gatherLine builds one line from bytes that may
 * arrive in pieces, dropping CRs and the LF. readRawLine pulls raw bytes from a file up to an LF.
 * writeText writes text with each LF turned into CR LF.
 */
#include "text/text_file.h"

#include <cstring>

namespace marvek {

std::size_t gatherLine(LineGather& gather, char* line, std::size_t size, std::string_view bytes) {
    // Written first so the line stays NUL-ended even when no bytes come; gather.length must
    // already be below size.
    line[gather.length] = '\0';
    if (bytes.empty()) return 0;  // no pointer to search from
    const char* lineFeed = static_cast<const char*>(std::memchr(bytes.data(), '\n', bytes.size()));
    const char* end = lineFeed == nullptr ? bytes.data() + bytes.size() : lineFeed;
    gather.started = true;
    gather.ended = lineFeed != nullptr;
    // The line's bytes in runs between CRs, as far as the buffer has room.
    for (const char* at = bytes.data(); at < end && gather.length + 1 < size;) {
        const char* cr = static_cast<const char*>(std::memchr(at, '\r', static_cast<std::size_t>(end - at)));
        std::size_t run = static_cast<std::size_t>((cr == nullptr ? end : cr) - at);
        // With size 8 and 5 characters kept, a run is cut to 2.
        if (run > size - 1 - gather.length) run = size - 1 - gather.length;
        std::memcpy(line + gather.length, at, run);
        gather.length += run;
        at += run;
        if (at < end && *at == '\r') ++at;
    }
    line[gather.length] = '\0';
    // For "ab\r\ncd" this returns 4 and the line is "ab"; "cd" is left for the next line.
    return static_cast<std::size_t>(end - bytes.data()) + (lineFeed == nullptr ? 0 : 1);
}

std::size_t readRawLine(std::FILE* file, char* buffer, std::size_t size) {
    std::size_t length = 0;
    // Writes no NUL and stops after size bytes even mid-line; the caller works from the count.
    while (length < size) {
        int c = std::getc(file);
        if (c == EOF) break;
        buffer[length++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    return length;
}

bool writeText(std::FILE* file, std::string_view text) {
    // Convert in slices so that one fwrite carries many bytes.
    char converted[2 * 512];
    std::size_t used = 0;
    for (char c : text) {
        if (c == '\n') converted[used++] = '\r';
        converted[used++] = c;
        // Flushes while two slots are still free, since the next character may need two of them.
        if (used + 2 > sizeof converted) {
            if (std::fwrite(converted, 1, used, file) != used) return false;
            used = 0;
        }
    }
    return used == 0 || std::fwrite(converted, 1, used, file) == used;
}

}  // namespace marvek
