// The bridge's side of the mailbox: command.b2g and the reset of both files.
#pragma once

namespace marvek {

inline constexpr const char* REPLY_FILE = "command.b2g";

// Replaces command.b2g's content with text (as a text file). 1, or -1 when
// the file cannot be opened.
int writeReplyFile(const char* text);

// Removes command.g2b and command.b2g, each on its own, so a stale reply
// never outlives a reset. 0 when both were removed, 1 otherwise.
int resetMailbox();

}  // namespace marvek
