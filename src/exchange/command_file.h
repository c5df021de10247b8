// The GUI's side of the mailbox: command.g2b and the grammar of its lines.
#pragma once

#include <string_view>

namespace marvek {

enum class GuiCommandKind { None = 0, New = 1, Exit = 2, Move = 3 };

inline constexpr const char* COMMAND_FILE = "command.g2b";

// Reads the first line of command.g2b into `line` (LINE_BUFFER_SIZE bytes),
// by the rules of parseCommandFile. -1: the file cannot be opened or read
// (`line` is left as it was when it cannot be opened). With
// `wholeLineOnly`, a line that runs into the end of the file before its LF
// is still being written: 0, and it is not remembered.
int pollCommandFile(char* line, char* lastCommand, bool wholeLineOnly = false);

// The first line of command.g2b's bytes into `line` (LINE_BUFFER_SIZE
// bytes): CRs dropped, at most LINE_BUFFER_SIZE - 1 characters, taken as a C
// string. 1: a new line, now also copied into `lastCommand`; 0: empty or the
// same as `lastCommand`.
int parseCommandFile(std::string_view bytes, char* line, char* lastCommand);

// New, Exit or Move when the line begins with "/NEW", "/EXIT" or "/MOVE".
GuiCommandKind classifyCommand(const char* line);

// 1 when the line begins with "%TORYO", else 0.
int isResignCommand(const char* line);

}  // namespace marvek
