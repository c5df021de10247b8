// Small string helpers shared by the stand-in engine and the stand-in GUI.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Turns the escapes \n \r \t \s (space) and \\ into their characters; any
// other backslash sequence is kept as written.
std::string unescape(std::string_view in);

// Shows CR, LF, tab and backslash as escapes, for messages about file content.
std::string show(std::string_view in);

std::string_view trim(std::string_view s);
std::string_view stripLineEnd(std::string_view s);  // trailing CR/LF only

// Whole-string decimal integer (optional leading '-'); false if anything else.
bool parseInt(std::string_view s, int& out);

}  // namespace text
