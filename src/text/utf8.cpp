#include "text/utf8.h"

namespace marvek {
namespace {

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    return (lead >> 3) == 0x1E ? 4 : 0;
}

}  // namespace

bool isUtf8Text(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = sequenceLength(lead);
        if (lead < 0x20 || lead == 0x7F || length == 0 || at + length > text.size()) return false;
        for (std::size_t next = 1; next < length; ++next) {
            if (!isContinuation(text[at + next])) return false;
        }
        at += length;
    }
    return true;
}

std::size_t utf8CutLength(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text.size();
    std::size_t length = limit;
    while (length > 0 && isContinuation(text[length])) --length;
    return length;
}

}  // namespace marvek
