// UTF-8 text as the kept records need it: names from marvek.cfg and from an
// engine go into files that readers take as UTF-8.
#pragma once

#include <cstddef>
#include <string_view>

namespace marvek {

// True when `text` is whole UTF-8 characters with no control character
// (overlong forms are not looked for: the text is shown, not interpreted).
bool isUtf8Text(std::string_view text);

// The length of `text` cut to at most `limit` bytes at a character's start.
std::size_t utf8CutLength(std::string_view text, std::size_t limit);

}  // namespace marvek
