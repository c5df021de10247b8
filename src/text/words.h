// Words and lines of the bridge's own texts and of an engine's lines.
#pragma once

#include <cstddef>
#include <string_view>

namespace marvek {

// The first word of a line; `rest` gets what follows it, blanks skipped.
inline std::string_view firstWord(std::string_view line, std::string_view& rest) {
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    line.remove_prefix(start);
    std::size_t end = line.find_first_of(" \t");
    std::string_view word = line.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : line.substr(end);
    std::size_t next = rest.find_first_not_of(" \t");
    rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next);
    return word;
}

// The next line of a text of "\n"-ended lines (the bridge's own settings),
// taken off the front of `rest`.
inline std::string_view nextTextLine(std::string_view& rest) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return line;
}

}  // namespace marvek
