#include "harness.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace marvek::e2e {
namespace {

// A variable that is set but empty is returned as the empty string, not the fallback.
std::string fromEnvironment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : fallback;
}

}  // namespace

// Compares each process's cwd link with the canonical engine directory, so symlinked or relative
// spellings of the same directory still match.
std::vector<pid_t> engineProcesses(const StartDir& dir) {
    std::vector<pid_t> found;
    std::error_code error;
    const std::filesystem::path engineDir = std::filesystem::canonical(dir.engineDir, error);
    // An engine directory that cannot be resolved yields no processes.
    if (error) return found;
    // Processes come and go while /proc is read: no step may throw.
    std::filesystem::directory_iterator entries("/proc", error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::filesystem::directory_entry& entry = *entries;
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        // An ended process has no working directory any more.
        std::error_code gone;
        std::filesystem::path cwd = std::filesystem::read_symlink(entry.path() / "cwd", gone);
        if (gone || cwd != engineDir) continue;
        std::string commandLine = readFile(entry.path() / "cmdline");
        // cmdline holds NUL-separated arguments; the text before the first NUL is the program, or
        // the whole string when there is no NUL.
        std::string program = commandLine.substr(0, commandLine.find('\0'));
        if (program.ends_with("bonanza.exe")) found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}

// Searches the raw cmdline bytes, every argument included, for the root's last path component, so
// any argument naming it counts.
bool runsFrom(const StartDir& dir) {
    const std::string name = dir.root.filename().string();
    std::error_code error;
    std::filesystem::directory_iterator entries("/proc", error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::string pid = entries->path().filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        if (readFile(entries->path() / "cmdline").find(name) != std::string::npos) return true;
    }
    return false;
}

std::filesystem::path outputDir() {
    std::filesystem::path dir = fromEnvironment("MARVEK_E2E_OUTPUT_DIR", "");
    if (dir.empty()) dir = std::filesystem::temp_directory_path() / "marvek-e2e-output";
    std::filesystem::create_directories(dir);
    return dir;
}

std::string consoleText(std::string bytes) {
    if (!onWindows()) return bytes;
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Only a CR directly before an LF is dropped: "a\r\nb\r" becomes "a\nb\r".
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text += bytes[i];
    }
    return text;
}

namespace {

// Each single quote closes the quoting, adds an escaped quote and reopens it: it's becomes
// 'it'\''s'.
std::string shellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

}  // namespace

std::vector<std::string>& acknowledgedBoxes() {
    // A function-local static, built on first use and kept for the whole test program.
    static std::vector<std::string> captions;
    return captions;
}

int acknowledgeBox(std::string_view caption, const std::filesystem::path& screenshot, int timeoutSeconds,
                   std::string_view beforeAck) {
    std::string script = fromEnvironment("MARVEK_WIN_ACK_BOX", "");
    // Without a configured script nothing runs and 3 is returned.
    if (script.empty()) return 3;
    std::string command = "bash " + shellQuoted(script) + " --timeout " + std::to_string(timeoutSeconds);
    if (!beforeAck.empty()) command += " --before-ack " + shellQuoted(beforeAck);
    // The script's stderr is discarded, so only its stdout is parsed below.
    command += " " + shellQuoted(caption) + " " + shellQuoted(screenshot.string()) + " 2>/dev/null";
    std::FILE* output = popen(command.c_str(), "r");
    if (output == nullptr) return -1;
    std::string said;
    char buffer[256];
    // All output is read before pclose, which then waits for the script to end.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, output)) > 0;) said.append(buffer, got);
    int status = pclose(output);
    // acknowledged box "CAPTION" (window ID)
    constexpr std::string_view SAID = "acknowledged box \"";
    // A caption is recorded only when the output starts with the prefix and the closing marker
    // follows: acknowledged box "Exit." (window 0x1) records Exit.
    if (said.starts_with(SAID)) {
        std::size_t end = said.find("\" (window ", SAID.size());
        if (end != std::string::npos) acknowledgedBoxes().push_back(said.substr(SAID.size(), end - SAID.size()));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each round runs the acknowledger for any caption with a one-second timeout, which also paces the
// loop. At the deadline the process is killed and false returned.
bool waitForExitAcknowledgingBoxes(Process& process, std::chrono::milliseconds deadline) {
    auto until = Clock::now() + deadline;
    while (!hasExited(process)) {
        if (Clock::now() >= until) {
            killProcess(process);
            return false;
        }
        acknowledgeBox("*", outputDir() / "last-box.png", 1);
    }
    return true;
}

std::string bridgePath(const std::filesystem::path& path) {
    // weakly_canonical resolves paths whose tail does not exist yet.
    std::string full = std::filesystem::weakly_canonical(path).string();
    if (!onWindows()) return full;
    // Wine maps the Linux root to drive Z:.
    for (char& c : full) {
        if (c == '/') c = '\\';
    }
    return "Z:" + full;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    auto until = Clock::now() + deadline;
    for (;;) {
        // The condition is tried before the deadline, so one already true succeeds even with a
        // zero deadline.
        if (condition()) return true;
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(5ms);
    }
}

std::size_t countOf(std::string_view text, std::string_view word) {
    std::size_t count = 0;
    // The search resumes after each match, so overlapping matches are not counted: "aa" occurs
    // once in "aaa".
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + word.size())) {
        ++count;
    }
    return count;
}

std::string withoutPings(std::string_view received) { return withoutLines(received, "ping\n"); }

std::string withoutLines(std::string_view received, std::string_view heartbeat) {
    std::string rest;
    for (std::size_t start = 0; start < received.size();) {
        std::size_t end = received.find('\n', start);
        end = end == std::string_view::npos ? received.size() : end + 1;
        std::string_view line = received.substr(start, end - start);
        // Only whole lines equal to the heartbeat, LF included, are dropped; a final line without
        // LF is kept unless it equals it exactly.
        if (line != heartbeat) rest += line;
        start = end;
    }
    return rest;
}

void guiWrite(const StartDir& dir, std::string_view line) {
    std::filesystem::path temporary = dir.engineDir / "command.g2b.tmp";
    // Writing a temporary file and renaming it means a reader of command.g2b sees the old or the
    // new content, never a partial write.
    writeFile(temporary, line);
    std::filesystem::rename(temporary, dir.engineDir / "command.g2b");
}

int runGuiScript(const StartDir& dir, std::string_view script, std::string* output) {
    std::filesystem::path scriptPath = dir.root / "gui-script.txt";
    std::filesystem::path outputPath = dir.root / "gui-output.txt";
    writeFile(scriptPath, script);
    // The GUI runs in the engine directory with stdout and stderr in one file; -1 is returned if
    // it has not ended within 60 seconds.
    Process gui = startProcess({launch().gui, "script", scriptPath.string()}, dir.engineDir, outputPath, outputPath);
    bool ended = waitForExit(gui, 60s);
    if (output != nullptr) *output = readFile(outputPath);
    return ended ? gui.exitStatus : -1;
}

}  // namespace marvek::e2e
