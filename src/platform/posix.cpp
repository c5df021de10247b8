// The platform layer on POSIX systems (Linux).
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"

extern char** environ;

namespace marvek::platform {
namespace {

// How often the wait for a child's end looks again, and how long a killed
// child is given to be gone (SIGKILL cannot be caught, so this is ample).
constexpr int CHILD_WAIT_STEP_MS = 10;
constexpr int CHILD_KILL_WAIT_MS = 1000;

// Moves a descriptor above the three standard ones, so that wiring the
// child's stdin and stdout can never clash with it.
int aboveStandard(int fd) {
    if (fd > STDERR_FILENO) return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    return moved;
}

bool makePipe(int ends[2]) {
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    ends[0] = aboveStandard(ends[0]);
    ends[1] = aboveStandard(ends[1]);
    return ends[0] >= 0 && ends[1] >= 0;
}

bool isRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string ownDirectory() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    std::string self(path, static_cast<std::size_t>(length));
    std::size_t slash = self.rfind('/');
    return slash == std::string::npos ? std::string{} : self.substr(0, slash == 0 ? 1 : slash);
}

// Where findProgram looked and what it found there.
struct ProgramSearch {
    std::string found;           // the first executable file; empty when none
    std::string notExecutable;   // the first file met before it that lacks the execute permission
    std::string searched;        // every place looked in, for the message
};

// The Windows search order, as far as Linux has it: the directory of the
// bridge's own program file, the current directory, then PATH. Every place
// is named in `searched`, also those after the one the program was found in.
ProgramSearch findProgram(const char* program) {
    ProgramSearch search;
    auto lookAt = [&](const std::string& candidate) {
        if (!search.found.empty() || !isRegularFile(candidate)) return;
        if (access(candidate.c_str(), X_OK) == 0) {
            search.found = candidate;
        } else if (search.notExecutable.empty()) {
            search.notExecutable = candidate;
        }
    };
    auto lookIn = [&](const std::string& directory) { lookAt(directory + "/" + program); };
    // A program named with a directory is taken as it is.
    if (std::strchr(program, '/') != nullptr) {
        search.searched = program;
        lookAt(program);
        return search;
    }
    std::string directories[2] = {ownDirectory(), "."};
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) != nullptr) directories[1] = cwd;
    for (const std::string& directory : directories) {
        if (directory.empty()) continue;
        search.searched += directory + ", ";
        lookIn(directory);
    }
    const char* path = std::getenv("PATH");
    search.searched += std::string("PATH (") + (path != nullptr ? path : "") + ")";
    for (const char* start = path; start != nullptr && *start != '\0';) {
        const char* end = std::strchr(start, ':');
        std::string directory(start, end != nullptr ? static_cast<std::size_t>(end - start) : std::strlen(start));
        lookIn(directory.empty() ? std::string(".") : directory);
        start = end != nullptr ? end + 1 : nullptr;
    }
    return search;
}

// Why a program that was found cannot run, in words a user can act on.
std::string whyItCannotRun(const std::string& path, int error) {
    if (error == ENOEXEC) {
        return "found " + path + ", but it is not a program for this system (" + std::strerror(error) +
               "): put a Linux build of the engine there";
    }
    if (error == EACCES) {
        return "found " + path + ", but it may not be run (" + std::strerror(error) +
               "): check the permissions of the file and its directories";
    }
    return "found " + path + ", but it could not run: " + std::strerror(error);
}

}  // namespace

void sleepMilliseconds(int milliseconds) {
    if (milliseconds <= 0) return;
    struct timespec wait = {milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

bool changeDirectory(const char* path) { return chdir(path) == 0; }

bool fullPath(const char* path, char* buffer, std::size_t size) {
    // The directory part must exist for realpath; the name behind it need not.
    std::string relative(path);
    std::size_t slash = relative.rfind('/');
    std::string directory = slash == std::string::npos ? "." : relative.substr(0, slash == 0 ? 1 : slash);
    std::string name = slash == std::string::npos ? relative : relative.substr(slash + 1);
    char resolved[PATH_MAX];
    if (realpath(directory.c_str(), resolved) == nullptr) return false;
    std::string full(resolved);
    if (!name.empty()) full += (full == "/" ? "" : "/") + name;
    return std::snprintf(buffer, size, "%s", full.c_str()) < static_cast<int>(size);
}

void showNotice(const char* text, const char* caption) {
    std::fflush(stdout);
    std::fprintf(stderr, "[%s] %s\n(press Enter)\n", caption[0] != '\0' ? caption : "marvek", text);
    // Any line, or the end of input, acknowledges the notice.
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
    }
}

std::FILE* openSharedFile(const char* path, FileMode mode) {
    return std::fopen(path, mode == FileMode::Read ? "rbe" : "wbe");
}

std::int64_t fileLength(std::FILE* file) {
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<std::int64_t>(info.st_size);
}

// unlink, not remove(): an empty directory named like a mailbox file stays.
bool removeFile(const char* path) { return unlink(path) == 0; }

bool startChild(const char* program, const char* argument, const char* directory, ChildProcess& child,
                char* searched, std::size_t searchedSize) {
    ProgramSearch search = findProgram(program);
    std::string found = search.found;
    if (found.empty() && !search.notExecutable.empty()) {
        std::snprintf(searched, searchedSize, "%s; found %s, but it is not executable: chmod +x %s",
                      search.searched.c_str(), search.notExecutable.c_str(), search.notExecutable.c_str());
        return false;
    }
    std::snprintf(searched, searchedSize, "%s", search.searched.c_str());
    if (found.empty()) return false;

    // A write to an engine that has ended must fail, not kill the bridge.
    signal(SIGPIPE, SIG_IGN);
    int input[2];
    int output[2];
    if (!makePipe(input)) return false;
    if (!makePipe(output)) {
        close(input[0]);
        close(input[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    if (directory != nullptr) posix_spawn_file_actions_addchdir_np(&actions, directory);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    // The found path is absolute unless the program was named relative to
    // the current directory: the child, started elsewhere, needs it whole.
    if (directory != nullptr && found[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) != nullptr) found = std::string(cwd) + "/" + found;
    }
    char* arguments[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
    pid_t pid = -1;
    int error = posix_spawn(&pid, found.c_str(), &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(input[0]);
    close(output[1]);
    if (error != 0) {
        close(input[1]);
        close(output[0]);
        std::snprintf(searched, searchedSize, "%s; %s", search.searched.c_str(),
                      whyItCannotRun(found, error).c_str());
        return false;
    }
    child.process = pid;
    child.thread = NO_HANDLE;
    child.inputWriter = input[1];
    child.outputReader = output[0];
    // readPipe reads first and waits only on an empty pipe. Only the
    // bridge's end: the child's end is an open file of its own.
    fcntl(output[0], F_SETFL, fcntl(output[0], F_GETFL) | O_NONBLOCK);
    return true;
}

bool setChildPriority(const ChildProcess& child, PriorityLevel level) {
    int nice = 0;
    switch (level) {
        case PriorityLevel::Idle: nice = 19; break;
        case PriorityLevel::Lowest: nice = 10; break;
        case PriorityLevel::BelowNormal: nice = 5; break;
        case PriorityLevel::Normal: nice = 0; break;
        case PriorityLevel::AboveNormal: nice = -5; break;
        case PriorityLevel::Highest: nice = -10; break;
        case PriorityLevel::TimeCritical: nice = -20; break;
    }
    return setpriority(PRIO_PROCESS, static_cast<id_t>(child.process), nice) == 0;
}

bool writePipe(Handle pipe, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = write(static_cast<int>(pipe), data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Pipes on POSIX have nothing to flush: written bytes are the reader's at once.
void flushPipe(Handle) {}

void flushChild(const ChildProcess&) {}

// The bridge's end of the child's output is non-blocking (startChild): what
// is there is read at once, in one system call as before, and only an empty
// pipe costs the poll.
PipeRead readPipe(Handle pipe, char* buffer, std::size_t size, int timeoutMs) {
    const int fd = static_cast<int>(pipe);
    const std::int64_t deadline = monotonicMilliseconds() + timeoutMs;
    bool waited = false;
    for (;;) {
        ssize_t count = read(fd, buffer, size);
        if (count > 0) return {static_cast<std::size_t>(count), false};
        if (count == 0) return {0, true};
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return {0, true};
        if (waited && timeoutMs >= 0 && monotonicMilliseconds() >= deadline) return {0, false};
        int left = -1;
        if (timeoutMs >= 0) {
            std::int64_t remaining = deadline - monotonicMilliseconds();
            left = remaining > 0 ? static_cast<int>(remaining) : 0;
        }
        struct pollfd watched = {fd, POLLIN, 0};
        int ready = poll(&watched, 1, left);
        if (ready < 0 && errno != EINTR) return {0, true};
        if (ready == 0) return {0, false};
        waited = true;  // readable, hung up, or interrupted: read again
    }
}

bool isPathSeparator(char c) { return c == '/'; }

bool findOnPath(const char* name, char* found, std::size_t size) {
    const char* path = std::getenv("PATH");
    for (const char* start = path; start != nullptr && *start != '\0';) {
        const char* end = std::strchr(start, ':');
        std::string directory(start, end != nullptr ? static_cast<std::size_t>(end - start) : std::strlen(start));
        std::string candidate = (directory.empty() ? std::string(".") : directory) + "/" + name;
        if (isRegularFile(candidate) && access(candidate.c_str(), X_OK) == 0) {
            int length = std::snprintf(found, size, "%s", candidate.c_str());
            return length >= 0 && static_cast<std::size_t>(length) < size;
        }
        start = end != nullptr ? end + 1 : nullptr;
    }
    return false;
}

void closePipe(Handle& pipe) {
    if (pipe != NO_HANDLE) close(static_cast<int>(pipe));
    pipe = NO_HANDLE;
}

bool waitForChild(const ChildProcess& child, int timeoutMs) {
    if (child.process == NO_HANDLE) return true;
    const std::int64_t deadline = monotonicMilliseconds() + timeoutMs;
    for (;;) {
        pid_t ended = waitpid(static_cast<pid_t>(child.process), nullptr, WNOHANG);
        // ECHILD: already reaped, so it has ended too.
        if (ended != 0 && !(ended < 0 && errno == EINTR)) return true;
        if (monotonicMilliseconds() >= deadline) return false;
        // No child-exit event to wait on portably; a short sleep keeps the
        // wait cheap, and only shutdown waits here.
        sleepMilliseconds(CHILD_WAIT_STEP_MS);
    }
}

bool terminateChild(const ChildProcess& child) {
    if (child.process == NO_HANDLE) return true;
    kill(static_cast<pid_t>(child.process), SIGKILL);
    return waitForChild(child, CHILD_KILL_WAIT_MS);
}

void closeChild(ChildProcess& child) {
    // A pid is no handle to close; reap the engine if it has already ended so
    // it does not linger as a zombie.
    if (child.process != NO_HANDLE) waitpid(static_cast<pid_t>(child.process), nullptr, WNOHANG);
    child.process = NO_HANDLE;
    child.thread = NO_HANDLE;
}

std::int64_t monotonicMilliseconds() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace marvek::platform
