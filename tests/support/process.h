// The programs under test as processes (POSIX): started through the
// launcher (launch.h), watched without blocking, waited for with a deadline
// and killed with whatever they started.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace marvek::test {

struct Process {
    pid_t pid = -1;
    int exitStatus = -1;  // once finished: the exit code, or 128 + the signal
    bool finished = false;
};

// Starts the command (program and arguments) in `directory` through the
// launcher, standard input at end of file and the output into the given
// files (the same path for both puts them into one file in the order
// written). A command that cannot be started gives pid -1, finished.
Process startProcess(const std::vector<std::string>& command, const std::filesystem::path& directory,
                     const std::filesystem::path& stdoutPath, const std::filesystem::path& stderrPath);

// True once the process has ended (then reaped, its status kept); never
// waits and never kills.
bool hasExited(Process& process);

// Waits until the process ends or the deadline passes, and kills it then:
// false when it had to be killed.
bool waitForExit(Process& process, std::chrono::milliseconds deadline);

// Kills the process and its process group, and reaps it.
void killProcess(Process& process);

}  // namespace marvek::test
