// The end-to-end harness: runs the real bridge in a scratch start directory
// with the stand-in engine (and, where a test wants it, the stand-in GUI),
// and waits on what can be seen from outside: files, output, exit status.
// How the bridge and the stand-ins are launched is decided in one place,
// tests/support/launch.h, so the same scenarios run against the Linux build
// and against marvek.exe under Wine.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "support/bridge_run.h"
#include "support/launch.h"
#include "support/process.h"
#include "support/start_dir.h"
#include "support/whole_file.h"

namespace marvek::e2e {

// The shared test support (tests/support): the launch of the bridge and the
// stand-ins, their start directory, whole files.
using namespace marvek::test;

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The processes running this start directory's engine: a program file named
// bonanza.exe working in the engine directory. Under Wine /proc shows the
// Windows program's own file, so this finds the engine there too. A process
// that has ended (also one not yet reaped) is not among them.
std::vector<pid_t> engineProcesses(const StartDir& dir);

// True while a process whose command line names this start directory runs
// (the bridge's does not, unless it was copied there): an engine started from
// anywhere below it, under Wine too.
bool runsFrom(const StartDir& dir);

// Like waitForExit, acknowledging each message box of the bridge (through
// MARVEK_WIN_ACK_BOX) as it shows; for runs under Wine.
bool waitForExitAcknowledgingBoxes(Process& process, std::chrono::milliseconds deadline);

// Runs the box acknowledger for one box with this caption ("*" for any):
// its exit status (0 acknowledged; see scripts/windows/ack-box.sh).
// Each box acknowledged adds its caption to acknowledgedBoxes.
int acknowledgeBox(std::string_view caption, const std::filesystem::path& screenshot, int timeoutSeconds,
                   std::string_view beforeAck = {});

// The captions of the boxes acknowledged so far in this test program, in
// order ("" for "Exit.").
std::vector<std::string>& acknowledgedBoxes();

// Where tests leave files for a person to look at (screenshots).
std::filesystem::path outputDir();

// Console text with CR LF line ends read as LF on Windows.
std::string consoleText(std::string bytes);

// A path as the bridge names it in its messages: the full path on Linux, the
// Wine drive path (Z:\...) on Windows.
std::string bridgePath(const std::filesystem::path& path);

// Polls until the condition holds or the deadline passes.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline);

std::size_t countOf(std::string_view text, std::string_view word);

// Removes every "ping\n" from what the engine received: what is left are the
// commands that came from the GUI's lines.
std::string withoutPings(std::string_view received);
// The same for any heartbeat line ("isready\n" to a USI engine).
std::string withoutLines(std::string_view received, std::string_view line);

// The GUI's side done by hand: replaces command.g2b's content, atomically.
void guiWrite(const StartDir& dir, std::string_view line);

// Runs the stand-in GUI's script mode in the engine directory; returns its
// exit status and its output.
int runGuiScript(const StartDir& dir, std::string_view script, std::string* output);

inline constexpr std::string_view BANNER =
    "This Console is I/F program for bonanza.\n"
    "Don't close this while playing \"VARNEL SHOGI vs bonanza\".\n";
inline constexpr std::string_view FAREWELL = "\nExit.\nThank you for playing.\n";

}  // namespace marvek::e2e
