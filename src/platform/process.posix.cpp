// The engine process on POSIX systems (Linux).
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/process.h"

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

bool isRegularFile(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// Text put together piece by piece in a caller's buffer: what does not fit
// is cut off, as snprintf cuts it, and the buffer always holds a string.
struct TextBuffer {
    char* data;
    std::size_t size;
    std::size_t used = 0;

    TextBuffer(char* buffer, std::size_t bufferSize) : data(buffer), size(bufferSize) {
        if (size > 0) data[0] = '\0';
    }

    void add(const char* text, std::size_t length) {
        if (size == 0) return;
        std::size_t room = size - 1 - used;
        if (length > room) length = room;
        std::memcpy(data + used, text, length);
        used += length;
        data[used] = '\0';
    }

    void add(const char* text) { add(text, std::strlen(text)); }
};

// directory (its first `length` characters) + "/" + name in `path`; false
// when that does not fit, and then no system call would take it either
// (PATH_MAX counts the closing NUL).
bool joinPath(char (&path)[PATH_MAX], const char* directory, std::size_t length, const char* name) {
    std::size_t nameLength = std::strlen(name);
    if (length + 1 + nameLength >= sizeof path) return false;
    std::memcpy(path, directory, length);
    path[length] = '/';
    std::memcpy(path + length + 1, name, nameLength + 1);
    return true;
}

// The directory of the bridge's own program file; empty when unknown.
void ownDirectory(char (&directory)[PATH_MAX]) {
    ssize_t length = readlink("/proc/self/exe", directory, sizeof directory - 1);
    if (length <= 0) {
        directory[0] = '\0';
        return;
    }
    directory[length] = '\0';
    char* slash = std::strrchr(directory, '/');
    if (slash == nullptr) {
        directory[0] = '\0';
        return;
    }
    slash[slash == directory ? 1 : 0] = '\0';
}

// What findProgram found.
struct ProgramSearch {
    char found[PATH_MAX] = "";          // the first executable file; empty when none
    char notExecutable[PATH_MAX] = "";  // the first file met before it that lacks the execute permission
};

void lookAt(ProgramSearch& search, const char* candidate) {
    if (search.found[0] != '\0' || !isRegularFile(candidate)) return;
    // A regular file's path is shorter than PATH_MAX, so it fits.
    if (access(candidate, X_OK) == 0) {
        std::snprintf(search.found, sizeof search.found, "%s", candidate);
    } else if (search.notExecutable[0] == '\0') {
        std::snprintf(search.notExecutable, sizeof search.notExecutable, "%s", candidate);
    }
}

void lookIn(ProgramSearch& search, const char* directory, std::size_t length, const char* program) {
    char candidate[PATH_MAX];
    if (joinPath(candidate, directory, length, program)) lookAt(search, candidate);
}

// The Windows search order, as far as Linux has it: the directory of the
// bridge's own program file, the current directory, then PATH. Every place
// is named in `searched`, also those after the one the program was found in.
void findProgram(const char* program, ProgramSearch& search, TextBuffer& searched) {
    // A program named with a directory is taken as it is.
    if (std::strchr(program, '/') != nullptr) {
        searched.add(program);
        lookAt(search, program);
        return;
    }
    char own[PATH_MAX];
    ownDirectory(own);
    char current[PATH_MAX];
    if (getcwd(current, sizeof current) == nullptr) std::snprintf(current, sizeof current, ".");
    const char* directories[2] = {own, current};
    for (const char* directory : directories) {
        if (directory[0] == '\0') continue;
        searched.add(directory);
        searched.add(", ");
        lookIn(search, directory, std::strlen(directory), program);
    }
    const char* path = std::getenv("PATH");
    searched.add("PATH (");
    searched.add(path != nullptr ? path : "");
    searched.add(")");
    for (const char* start = path; start != nullptr && *start != '\0';) {
        const char* end = std::strchr(start, ':');
        std::size_t length = end != nullptr ? static_cast<std::size_t>(end - start) : std::strlen(start);
        if (length == 0) {
            lookIn(search, ".", 1, program);
        } else {
            lookIn(search, start, length, program);
        }
        start = end != nullptr ? end + 1 : nullptr;
    }
}

// Why a program that was found cannot run, in words a user can act on.
void whyItCannotRun(TextBuffer& message, const char* path, int error) {
    message.add("found ");
    message.add(path);
    if (error == ENOEXEC) {
        message.add(", but it is not a program for this system (");
        message.add(std::strerror(error));
        message.add("): put a Linux build of the engine there");
    } else if (error == EACCES) {
        message.add(", but it may not be run (");
        message.add(std::strerror(error));
        message.add("): check the permissions of the file and its directories");
    } else {
        message.add(", but it could not run: ");
        message.add(std::strerror(error));
    }
}

}  // namespace

bool startChild(const char* program, const char* argument, const char* directory, ChildProcess& child,
                char* searched, std::size_t searchedSize) {
    TextBuffer message(searched, searchedSize);
    ProgramSearch search;
    findProgram(program, search, message);
    if (search.found[0] == '\0' && search.notExecutable[0] != '\0') {
        message.add("; found ");
        message.add(search.notExecutable);
        message.add(", but it is not executable: chmod +x ");
        message.add(search.notExecutable);
        return false;
    }
    if (search.found[0] == '\0') return false;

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
    char found[2 * PATH_MAX];
    std::snprintf(found, sizeof found, "%s", search.found);
    if (directory != nullptr && found[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) != nullptr) std::snprintf(found, sizeof found, "%s/%s", cwd, search.found);
    }
    char* arguments[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
    pid_t pid = -1;
    int error = posix_spawn(&pid, found, &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(input[0]);
    close(output[1]);
    if (error != 0) {
        close(input[1]);
        close(output[0]);
        message.add("; ");
        whyItCannotRun(message, found, error);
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

bool isPathSeparator(char c) { return c == '/'; }

ProgramFile inspectProgramFile(const char* path) {
    struct stat info;
    if (stat(path, &info) != 0) return ProgramFile::Missing;
    if (S_ISDIR(info.st_mode)) return ProgramFile::Directory;
    if (!S_ISREG(info.st_mode)) return ProgramFile::NotAProgram;
    if (access(path, X_OK) != 0) return ProgramFile::NotExecutable;
    // What the system starts: an ELF program, or a script that names its
    // interpreter. Anything else fails with ENOEXEC.
    char head[4] = {};
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ProgramFile::NotExecutable;
    ssize_t count = read(fd, head, sizeof head);
    close(fd);
    bool elf = count == 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0;
    bool script = count >= 2 && head[0] == '#' && head[1] == '!';
    return elf || script ? ProgramFile::Runnable : ProgramFile::NotAProgram;
}

ProgramFile findProgramAsStarted(const char* program, char* found, std::size_t size, char* searched,
                                 std::size_t searchedSize) {
    TextBuffer places(searched, searchedSize);
    ProgramSearch search;
    findProgram(program, search, places);
    const char* file = search.found[0] != '\0' ? search.found : search.notExecutable;
    std::snprintf(found, size, "%s", file);
    return file[0] == '\0' ? ProgramFile::Missing : inspectProgramFile(file);
}

bool ownDirectory(char* buffer, std::size_t size) {
    char own[PATH_MAX];
    ownDirectory(own);
    int written = std::snprintf(buffer, size, "%s", own);
    return own[0] != '\0' && written >= 0 && static_cast<std::size_t>(written) < size;
}

const char* programExtension() { return ""; }

bool findOnPath(const char* name, char* found, std::size_t size) {
    const char* path = std::getenv("PATH");
    for (const char* start = path; start != nullptr && *start != '\0';) {
        const char* end = std::strchr(start, ':');
        std::size_t length = end != nullptr ? static_cast<std::size_t>(end - start) : std::strlen(start);
        char candidate[PATH_MAX];
        bool fits = length == 0 ? joinPath(candidate, ".", 1, name) : joinPath(candidate, start, length, name);
        if (fits && isRegularFile(candidate) && access(candidate, X_OK) == 0) {
            int written = std::snprintf(found, size, "%s", candidate);
            return written >= 0 && static_cast<std::size_t>(written) < size;
        }
        start = end != nullptr ? end + 1 : nullptr;
    }
    return false;
}

}  // namespace marvek::platform
