/*
 * Runs a command as a child in its own process group through posix_spawnp, its streams redirected
 * to files, and tracks it in a Process record. hasExited polls with waitpid WNOHANG and records
 * the status, waitForExit loops over it and falls back to killProcess, and killProcess signals the
 * whole group and reaps. Once finished is set, no later call waits or kills again.
 */
#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "support/launch.h"

extern char** environ;

namespace marvek::test {

Process startProcess(const std::vector<std::string>& command, const std::filesystem::path& directory,
                     const std::filesystem::path& stdoutPath, const std::filesystem::path& stderrPath) {
    std::vector<std::string> words;
    // The launcher, when set, becomes argv[0], the program posix_spawnp looks up on PATH.
    if (!launch().launcher.empty()) words.push_back(launch().launcher);
    words.insert(words.end(), command.begin(), command.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must live until the spawn call returns.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    if (stderrPath == stdoutPath) {
        // Descriptor 2 then shares descriptor 1's open file and offset, so both streams interleave
        // in write order.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    // Its own process group, so a kill reaches whatever it started.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Process group 0 with the flag gives the child a group id equal to its pid, which kill(-pid)
    // relies on.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    Process process;
    // A failed start is marked finished with pid -1, so hasExited reports true and killProcess
    // does nothing.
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
    // A child ended by SIGKILL (9) gives 128 + 9 = 137.
    process.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

bool waitForExit(Process& process, std::chrono::milliseconds deadline) {
    using namespace std::chrono_literals;
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        if (hasExited(process)) return true;
        if (std::chrono::steady_clock::now() >= until) {
            killProcess(process);
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
}

void killProcess(Process& process) {
    if (process.finished || process.pid <= 0) return;
    // A negative pid sends the signal to the whole process group.
    kill(-process.pid, SIGKILL);
    int status = 0;
    waitpid(process.pid, &status, 0);
    process.finished = true;
    process.exitStatus = 128 + SIGKILL;
}

}  // namespace marvek::test
