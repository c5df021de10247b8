/*
 * Small string helpers: decoding and showing escapes, trimming whitespace and line ends, and
 * strict integer parsing. unescape and show are near inverses for \n, \r, \t and \\, but show
 * never produces \s.
 */
#include "common/text.h"

#include <charconv>

namespace text {

std::string unescape(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        // A backslash that is the last character has nothing to escape, so it is copied as it is.
        if (in[i] != '\\' || i + 1 == in.size()) {
            out += in[i];
            continue;
        }
        char c = in[i + 1];
        switch (c) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 's': out += ' '; break;
            case '\\': out += '\\'; break;
            default:
                // Unknown escapes stay as written: "\x" gives the two characters backslash and x.
                out += '\\';
                out += c;
                break;
        }
        // Skips the escaped character, so "a\\sb" gives "a\sb" rather than "a b".
        ++i;
    }
    return out;
}

std::string show(std::string_view in) {
    std::string out;
    for (char c : in) {
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\\': out += "\\\\"; break;
            default: out += c; break;
        }
    }
    return out;
}

std::string_view trim(std::string_view s) {
    const char* ws = " \t\r\n";
    std::size_t b = s.find_first_not_of(ws);
    // A string made only of whitespace, or an empty one, gives an empty view.
    if (b == std::string_view::npos) return {};
    std::size_t e = s.find_last_not_of(ws);
    // For "  ab \r\n", b is 2 and e is 3, so the result is "ab".
    return s.substr(b, e - b + 1);
}

std::string_view stripLineEnd(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

bool parseInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars rejects a leading '+' or space, and p stops early for input like "12x", so both
    // fail; an out-of-range value also fails, and out is written only on success.
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    out = v;
    return true;
}

}  // namespace text
