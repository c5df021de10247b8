#include "harness.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

extern char** environ;

namespace marvek::e2e {
namespace {

std::string fromEnvironment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : fallback;
}

}  // namespace

const Launch& launch() {
    static const Launch settings = {
        fromEnvironment("MARVEK_E2E_LAUNCHER", ""),
        fromEnvironment("MARVEK_E2E_BRIDGE", MARVEK_E2E_DEFAULT_BRIDGE),
        fromEnvironment("MARVEK_E2E_ENGINE", MARVEK_E2E_DEFAULT_ENGINE),
        fromEnvironment("MARVEK_E2E_GUI", MARVEK_E2E_DEFAULT_GUI),
        fromEnvironment("MARVEK_E2E_PLATFORM", "linux"),
    };
    return settings;
}

bool onWindows() { return launch().platform == "windows"; }

StartDir makeStartDir(std::string_view config, std::string_view engineConfig, bool withEngine) {
    std::random_device random;
    StartDir dir;
    dir.root = std::filesystem::temp_directory_path() / ("marvek-e2e-" + std::to_string(random()));
    dir.engineDir = dir.root / "bonanza";
    std::filesystem::create_directories(dir.engineDir);
    if (!config.empty()) writeBytes(dir.root / "marvek.cfg", config);
    if (!engineConfig.empty()) writeBytes(dir.engineDir / "standin.cfg", engineConfig);
    if (withEngine) {
        std::filesystem::copy_file(launch().engine, dir.engineDir / "bonanza.exe");
    }
    return dir;
}

void removeStartDir(const StartDir& dir) {
    std::error_code ignored;
    std::filesystem::remove_all(dir.root, ignored);
}

Process startProcess(const std::vector<std::string>& command, const std::filesystem::path& directory,
                     const std::filesystem::path& stdoutPath, const std::filesystem::path& stderrPath) {
    std::vector<std::string> words;
    if (!launch().launcher.empty()) words.push_back(launch().launcher);
    words.insert(words.end(), command.begin(), command.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    if (stderrPath == stdoutPath) {
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    // Its own process group, so a kill reaches whatever it started.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    Process process;
    if (posix_spawnp(&process.pid, argv[0], &actions, &attributes, argv.data(), environ) != 0) {
        process.pid = -1;
        process.finished = true;
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return process;
}

bool hasExited(Process& process) {
    if (process.finished) return true;
    int status = 0;
    if (waitpid(process.pid, &status, WNOHANG) != process.pid) return false;
    process.finished = true;
    process.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

bool waitForExit(Process& process, std::chrono::milliseconds deadline) {
    auto until = Clock::now() + deadline;
    for (;;) {
        if (hasExited(process)) return true;
        if (Clock::now() >= until) {
            killProcess(process);
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
}

void killProcess(Process& process) {
    if (process.finished || process.pid <= 0) return;
    kill(-process.pid, SIGKILL);
    int status = 0;
    waitpid(process.pid, &status, 0);
    process.finished = true;
    process.exitStatus = 128 + SIGKILL;
}

std::vector<pid_t> engineProcesses(const StartDir& dir) {
    std::vector<pid_t> found;
    std::error_code error;
    const std::filesystem::path engineDir = std::filesystem::canonical(dir.engineDir, error);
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
        std::string commandLine = readBytes(entry.path() / "cmdline");
        std::string program = commandLine.substr(0, commandLine.find('\0'));
        if (program.ends_with("bonanza.exe")) found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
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
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text += bytes[i];
    }
    return text;
}

namespace {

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

int acknowledgeBox(std::string_view caption, const std::filesystem::path& screenshot, int timeoutSeconds,
                   std::string_view beforeAck) {
    std::string script = fromEnvironment("MARVEK_WIN_ACK_BOX", "");
    if (script.empty()) return 3;
    std::string command = "bash " + shellQuoted(script) + " --timeout " + std::to_string(timeoutSeconds);
    if (!beforeAck.empty()) command += " --before-ack " + shellQuoted(beforeAck);
    command += " " + shellQuoted(caption) + " " + shellQuoted(screenshot.string()) + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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

BridgeRun startBridge(const StartDir& dir, bool combinedOutput) {
    BridgeRun run;
    run.dir = dir;
    run.stdoutPath = dir.root / "stdout.txt";
    run.stderrPath = combinedOutput ? run.stdoutPath : dir.root / "stderr.txt";
    run.process = startProcess({launch().bridge}, dir.root, run.stdoutPath, run.stderrPath);
    return run;
}

BridgeRun startBridgeIn(const StartDir& dir, const std::filesystem::path& directory,
                        const std::vector<std::string>& arguments) {
    BridgeRun run;
    run.dir = dir;
    run.stdoutPath = dir.root / "stdout.txt";
    run.stderrPath = dir.root / "stderr.txt";
    std::vector<std::string> command = {launch().bridge};
    command.insert(command.end(), arguments.begin(), arguments.end());
    run.process = startProcess(command, directory, run.stdoutPath, run.stderrPath);
    return run;
}

std::string bridgePath(const std::filesystem::path& path) {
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
        if (condition()) return true;
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(5ms);
    }
}

std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::size_t countOf(std::string_view text, std::string_view word) {
    std::size_t count = 0;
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
        if (line != heartbeat) rest += line;
        start = end;
    }
    return rest;
}

void guiWrite(const StartDir& dir, std::string_view line) {
    std::filesystem::path temporary = dir.engineDir / "command.g2b.tmp";
    writeBytes(temporary, line);
    std::filesystem::rename(temporary, dir.engineDir / "command.g2b");
}

int runGuiScript(const StartDir& dir, std::string_view script, std::string* output) {
    std::filesystem::path scriptPath = dir.root / "gui-script.txt";
    std::filesystem::path outputPath = dir.root / "gui-output.txt";
    writeBytes(scriptPath, script);
    Process gui = startProcess({launch().gui, "script", scriptPath.string()}, dir.engineDir, outputPath, outputPath);
    bool ended = waitForExit(gui, 60s);
    if (output != nullptr) *output = readBytes(outputPath);
    return ended ? gui.exitStatus : -1;
}

}  // namespace marvek::e2e
