// The GUI's side of the mailbox: command.g2b and the grammar of its lines.
#pragma once

namespace marvek {

enum class GuiCommandKind { None = 0, New = 1, Exit = 2, Move = 3 };

inline constexpr const char* COMMAND_FILE = "command.g2b";

// Reads the first line of command.g2b into `line` (LINE_BUFFER_SIZE bytes).
// 1: a new line, now also copied into `lastCommand`; 0: empty or the same as
// `lastCommand`; -1: the file cannot be opened (`line` is left as it was).
// With `wholeLineOnly`, a line that runs into the end of the file before its
// LF is still being written: 0, and it is not remembered.
int pollCommandFile(char* line, char* lastCommand, bool wholeLineOnly = false);

// New, Exit or Move when the line begins with "/NEW", "/EXIT" or "/MOVE".
GuiCommandKind classifyCommand(const char* line);

// 1 when the line begins with "%TORYO", else 0.
int isResignCommand(const char* line);

}  // namespace marvek
