#include "text/text_file.h"

namespace marvek {

LineRead readTextLine(std::FILE* file, char* line, std::size_t size) {
    LineRead result;
    std::size_t length = 0;
    for (;;) {
        // Stop before taking a byte that would not fit: it stays in the stream.
        if (length + 1 >= size) {
            int next = std::getc(file);
            if (next == EOF) break;
            if (next == '\r') {
                ++result.bytes;
                continue;
            }
            if (next == '\n') {
                ++result.bytes;
                result.endedByLf = true;
            } else {
                std::ungetc(next, file);
            }
            break;
        }
        int c = std::getc(file);
        if (c == EOF) break;
        ++result.bytes;
        if (c == '\r') continue;
        if (c == '\n') {
            result.endedByLf = true;
            break;
        }
        line[length++] = static_cast<char>(c);
    }
    line[length] = '\0';
    result.gotLine = result.bytes > 0;
    return result;
}

void skipRestOfLine(std::FILE* file) {
    for (int c = std::getc(file); c != EOF && c != '\n'; c = std::getc(file)) {
    }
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
