// The GUI's side of the mailbox files: writing command.g2b and noticing when
// the bridge has rewritten command.b2g.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace gui {

inline constexpr const char* TO_BRIDGE = "command.g2b";
inline constexpr const char* FROM_BRIDGE = "command.b2g";

// How often a wait looks at a mailbox file again.
inline constexpr int POLL_MS = 5;

// Milliseconds since t0, for waits and the times they report.
long long msSince(std::chrono::steady_clock::time_point t0);

struct FileState {
    bool exists = false;
    std::string content;
    std::filesystem::file_time_type mtime{};
};

FileState readState(const std::filesystem::path& p);

// A file counts as rewritten since `base` when its content, existence or
// modification time differs, or when it was seen missing in between (the
// bridge deletes command.b2g on a new game and writes it afresh). The
// modification time is what lets the same text written twice in a row count
// as a new reply.
struct Watch {
    FileState base;
    bool seenGone = false;
};

// Feeds one observation; true once the file counts as rewritten.
bool observe(Watch& w, const FileState& now);

// Replaces the file's content through a temporary file and a rename, so a
// reader sees either the old or the whole new content. Retries the rename for
// a while, as on Windows it fails while the reader has the file open.
bool writeReplace(const std::filesystem::path& target, std::string_view content);

// Truncates and writes in place: for tests of a reader facing odd writes.
bool writeInPlace(const std::filesystem::path& target, std::string_view content);

}  // namespace gui
