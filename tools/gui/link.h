// The GUI's conversation with a running bridge in real games: a line into
// command.g2b, then the wait for the reply in command.b2g, with a word on
// stderr when the wait grows long and the likely cause when it fails.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace gui {

// A reply normally comes within the engine's time per move; before this the
// wait is not worth a line.
inline constexpr int QUIET_MS = 3000;

struct Link {
    std::filesystem::path dir;  // the engine directory with the mailbox files
    int timeoutMs = 10000;      // longest wait for one reply
    bool answered = false;      // the bridge has replied at least once in this run
    std::FILE* err = stderr;
    int quietMs = QUIET_MS;  // no progress line before this
};

// The bridge's poll interval from marvek.cfg beside the engine directory
// (1000 ms without it), to know how long a line with no reply takes to be
// read.
int bridgeIntervalMs(const std::filesystem::path& dir);

std::string absoluteDir(const std::filesystem::path& dir);

// Writes a line for which the bridge sends no reply ("-", "%TORYO", "/EXIT")
// and waits long enough for the bridge to have read it before the next line
// replaces it.
bool sendUnanswered(Link& link, std::string_view line);

// Writes the line and waits for command.b2g to be rewritten with a reply
// (`reply`, without its line end). Once the wait passes link.quietMs it says
// on stderr, once a second, what is outstanding; when no reply comes within
// link.timeoutMs it says why that may be and returns false.
bool exchange(Link& link, std::string_view line, std::string& reply);

}  // namespace gui
