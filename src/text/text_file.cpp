#include "text/text_file.h"

#include <algorithm>
#include <cstring>

namespace marvek {

std::size_t gatherLine(LineGather& gather, char* line, std::size_t size, std::string_view bytes) {
    std::size_t lineFeed = bytes.find('\n');
    std::size_t taken = lineFeed == std::string_view::npos ? bytes.size() : lineFeed + 1;
    if (taken > 0) gather.started = true;
    gather.ended = lineFeed != std::string_view::npos;
    // The line's bytes in runs between CRs, as far as the buffer has room.
    std::string_view text = bytes.substr(0, taken - (gather.ended ? 1 : 0));
    while (!text.empty() && gather.length + 1 < size) {
        std::size_t run = std::min({text.find('\r'), text.size(), size - 1 - gather.length});
        std::memcpy(line + gather.length, text.data(), run);
        gather.length += run;
        text.remove_prefix(run);
        if (!text.empty() && text.front() == '\r') text.remove_prefix(1);
    }
    line[gather.length] = '\0';
    return taken;
}

std::size_t readRawLine(std::FILE* file, char* buffer, std::size_t size) {
    std::size_t length = 0;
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
        if (used + 2 > sizeof converted) {
            if (std::fwrite(converted, 1, used, file) != used) return false;
            used = 0;
        }
    }
    return used == 0 || std::fwrite(converted, 1, used, file) == used;
}

}  // namespace marvek
