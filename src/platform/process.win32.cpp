// The engine process on Windows.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/handle.win32.h"
#include "platform/process.h"
#include "platform/wide.win32.h"

namespace marvek::platform {
namespace {

constexpr std::size_t PATH_BUFFER_SIZE = UTF8_PATH_SIZE;

// The directory of the running program file, without a trailing separator.
void directoryOfOwnProgram(char* directory, std::size_t size) {
    directory[0] = '\0';
    wchar_t widePath[WIDE_PATH_SIZE];
    DWORD length = GetModuleFileNameW(nullptr, widePath, static_cast<DWORD>(WIDE_PATH_SIZE));
    char path[PATH_BUFFER_SIZE];
    if (length == 0 || length >= WIDE_PATH_SIZE || !fromWide(widePath, path, sizeof path)) return;
    char* separator = std::strrchr(path, '\\');
    char* slash = std::strrchr(path, '/');
    if (slash != nullptr && (separator == nullptr || slash > separator)) separator = slash;
    if (separator != nullptr) *separator = '\0';
    std::snprintf(directory, size, "%s", path);
}

void currentDirectory(char* directory, std::size_t size) {
    wchar_t wide[WIDE_PATH_SIZE];
    DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(WIDE_PATH_SIZE), wide);
    if (length == 0 || length >= WIDE_PATH_SIZE || !fromWide(wide, directory, size)) directory[0] = '\0';
}

DWORD attributesOf(const char* path) {
    wchar_t widePath[WIDE_PATH_SIZE];
    return toWide(path, widePath, WIDE_PATH_SIZE) ? GetFileAttributesW(widePath) : INVALID_FILE_ATTRIBUTES;
}

bool isFile(const char* path) {
    DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// SearchPathW in `directories` (null: the system's own order) for a name,
// with the extension tried when the name has none; the file's full path in
// `found`, or false.
bool searchFor(const wchar_t* directories, const char* name, const wchar_t* extension, char* found, std::size_t size) {
    wchar_t wideName[WIDE_PATH_SIZE];
    wchar_t wideFound[WIDE_PATH_SIZE];
    if (!toWide(name, wideName, WIDE_PATH_SIZE)) return false;
    wchar_t* part = nullptr;
    DWORD length = SearchPathW(directories, wideName, extension, static_cast<DWORD>(WIDE_PATH_SIZE), wideFound, &part);
    return length > 0 && length < WIDE_PATH_SIZE && fromWide(wideFound, found, size);
}

// The file CreateProcessA would have taken, in its own search order; empty
// when there is none.
void locateProgram(const char* program, const char* own, const char* current, char* found, std::size_t size) {
    found[0] = '\0';
    for (const char* directory : {own, current}) {
        if (directory[0] == '\0') continue;
        std::snprintf(found, size, "%s\\%s", directory, program);
        if (isFile(found)) return;
    }
    if (!searchFor(nullptr, program, nullptr, found, size)) found[0] = '\0';
}

// What a failed start means for the file that was found, in words a user can
// act on.
const char* whyItCannotRun(DWORD error) {
    switch (error) {
        case ERROR_BAD_EXE_FORMAT:
        case ERROR_EXE_MACHINE_TYPE_MISMATCH:
        case ERROR_INVALID_EXE_SIGNATURE:
        case ERROR_BAD_FORMAT:
            return "it is not a program for this system: put a Windows build of the engine there";
        case ERROR_ACCESS_DENIED:
            return "Windows refused to run it: check the file's permissions and whether a virus scanner "
                   "blocks it";
        default:
            return "it could not run";
    }
}

// CreateProcessW with no application name looks in these places in this
// order; the message names them so a user knows where to put the engine.
void describeSearch(const char* program, char* searched, std::size_t searchedSize, DWORD error) {
    char own[PATH_BUFFER_SIZE];
    directoryOfOwnProgram(own, sizeof own);
    char current[PATH_BUFFER_SIZE];
    currentDirectory(current, sizeof current);
    int used = std::snprintf(searched, searchedSize,
                             "the directory of marvek.exe (%s), the current directory (%s), "
                             "the Windows system directories and PATH",
                             own, current);
    // "Not found" is what the list above explains; anything else (a broken
    // or 32-bit-only program file, a denied access) names the file found.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || used < 0 ||
        static_cast<std::size_t>(used) >= searchedSize) {
        return;
    }
    char found[PATH_BUFFER_SIZE];
    locateProgram(program, own, current, found, sizeof found);
    std::snprintf(searched + used, searchedSize - static_cast<std::size_t>(used),
                  "; found %s, but %s (Windows error %lu)", found[0] != '\0' ? found : program,
                  whyItCannotRun(error), static_cast<unsigned long>(error));
}

}  // namespace

bool startChild(const char* program, const char* argument, const char* directory, ChildProcess& child,
                char* searched, std::size_t searchedSize) {
    if (searchedSize > 0) searched[0] = '\0';
    HANDLE self = GetCurrentProcess();
    HANDLE savedOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE savedInput = GetStdHandle(STD_INPUT_HANDLE);

    SECURITY_ATTRIBUTES inheritable;
    inheritable.nLength = sizeof inheritable;
    inheritable.lpSecurityDescriptor = nullptr;
    inheritable.bInheritHandle = TRUE;

    HANDLE outputRead = nullptr;  // engine stdout, the bridge's end
    HANDLE outputWrite = nullptr;  // engine stdout, the engine's end
    HANDLE inputRead = nullptr;  // engine stdin, the engine's end
    HANDLE inputWrite = nullptr;  // engine stdin, the bridge's end
    if (!CreatePipe(&outputRead, &outputWrite, &inheritable, 0)) return false;
    if (!CreatePipe(&inputRead, &inputWrite, &inheritable, 0)) {
        closeIfOpen(outputRead);
        closeIfOpen(outputWrite);
        return false;
    }

    // With no STARTF_USESTDHANDLES the child takes the bridge's standard
    // handles at the moment of CreateProcess; stderr stays the console.
    SetStdHandle(STD_OUTPUT_HANDLE, outputWrite);
    SetStdHandle(STD_INPUT_HANDLE, inputRead);

    // The bridge's ends must not be inherited: an engine holding the write
    // end of its own stdout would keep that pipe open after it ends.
    HANDLE bridgeOutputRead = nullptr;
    HANDLE bridgeInputWrite = nullptr;
    bool duplicated =
        DuplicateHandle(self, outputRead, self, &bridgeOutputRead, 0, FALSE, DUPLICATE_SAME_ACCESS) &&
        DuplicateHandle(self, inputWrite, self, &bridgeInputWrite, 0, FALSE, DUPLICATE_SAME_ACCESS);
    closeIfOpen(outputRead);
    closeIfOpen(inputWrite);

    // CreateProcessW may write into the command line. A program without an
    // argument is named by its full path, quoted since it may hold spaces.
    char commandLine[2 * PATH_BUFFER_SIZE];
    if (argument != nullptr) {
        std::snprintf(commandLine, sizeof commandLine, "%s %s", program, argument);
    } else {
        std::snprintf(commandLine, sizeof commandLine, "\"%s\"", program);
    }
    wchar_t wideCommandLine[2 * WIDE_PATH_SIZE];
    wchar_t wideDirectory[WIDE_PATH_SIZE];
    bool converted = toWide(commandLine, wideCommandLine, 2 * WIDE_PATH_SIZE) &&
                     (directory == nullptr || toWide(directory, wideDirectory, WIDE_PATH_SIZE));
    STARTUPINFOW startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created;
    std::memset(&created, 0, sizeof created);
    bool started = duplicated && converted &&
                   CreateProcessW(nullptr, wideCommandLine, nullptr, nullptr, TRUE, 0, nullptr,
                                  directory != nullptr ? wideDirectory : nullptr, &startup, &created);
    DWORD error = started ? ERROR_SUCCESS : converted ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;

    SetStdHandle(STD_OUTPUT_HANDLE, savedOutput);
    SetStdHandle(STD_INPUT_HANDLE, savedInput);
    // Only the engine holds its ends now, so a read sees the end at once
    // when the engine has gone.
    closeIfOpen(inputRead);
    closeIfOpen(outputWrite);

    if (!started) {
        closeIfOpen(bridgeOutputRead);
        closeIfOpen(bridgeInputWrite);
        if (std::strpbrk(program, "\\/") != nullptr) {
            std::snprintf(searched, searchedSize, "%s (Windows error %lu)", program,
                          static_cast<unsigned long>(error));
        } else {
            describeSearch(program, searched, searchedSize, error);
        }
        return false;
    }
    child.process = fromWin32(created.hProcess);
    child.thread = fromWin32(created.hThread);
    child.inputWriter = fromWin32(bridgeInputWrite);
    child.outputReader = fromWin32(bridgeOutputRead);
    return true;
}

bool setChildPriority(const ChildProcess& child, PriorityLevel level) {
    DWORD priorityClass = NORMAL_PRIORITY_CLASS;
    switch (level) {
        case PriorityLevel::Idle: priorityClass = IDLE_PRIORITY_CLASS; break;
        case PriorityLevel::Lowest:
        case PriorityLevel::BelowNormal: priorityClass = BELOW_NORMAL_PRIORITY_CLASS; break;
        case PriorityLevel::Normal: priorityClass = NORMAL_PRIORITY_CLASS; break;
        case PriorityLevel::AboveNormal: priorityClass = ABOVE_NORMAL_PRIORITY_CLASS; break;
        // Never REALTIME_PRIORITY_CLASS: an engine at that class can starve
        // the GUI and the system itself.
        case PriorityLevel::Highest:
        case PriorityLevel::TimeCritical: priorityClass = HIGH_PRIORITY_CLASS; break;
    }
    return SetPriorityClass(toWin32(child.process), priorityClass) != 0;
}

bool waitForChild(const ChildProcess& child, int timeoutMs) {
    if (child.process == NO_HANDLE) return true;
    return WaitForSingleObject(toWin32(child.process), static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0;
}

bool terminateChild(const ChildProcess& child) {
    if (child.process == NO_HANDLE) return true;
    TerminateProcess(toWin32(child.process), 1);
    return waitForChild(child, CHILD_KILL_WAIT_MS);
}

void closeChild(ChildProcess& child) {
    if (child.thread != NO_HANDLE) CloseHandle(toWin32(child.thread));
    if (child.process != NO_HANDLE) CloseHandle(toWin32(child.process));
    child.thread = NO_HANDLE;
    child.process = NO_HANDLE;
}

bool isPathSeparator(char c) { return c == '\\' || c == '/'; }

bool findOnPath(const char* name, char* found, std::size_t size) {
    static wchar_t path[32767];  // the most an environment variable holds; off the stack
    DWORD length = GetEnvironmentVariableW(L"PATH", path, static_cast<DWORD>(sizeof path / sizeof path[0]));
    if (length == 0 || length >= sizeof path / sizeof path[0]) return false;
    return searchFor(path, name, L".exe", found, size);
}

ProgramFile inspectProgramFile(const char* path) {
    DWORD attributes = attributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return ProgramFile::Missing;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return ProgramFile::Directory;
    // A 32-bit program runs on 64-bit Windows too; anything else (a Linux
    // build, a text file, a DOS program) does not start.
    DWORD type = 0;
    wchar_t widePath[WIDE_PATH_SIZE];
    if (!toWide(path, widePath, WIDE_PATH_SIZE) || !GetBinaryTypeW(widePath, &type)) return ProgramFile::NotAProgram;
    return type == SCS_64BIT_BINARY || type == SCS_32BIT_BINARY ? ProgramFile::Runnable : ProgramFile::NotAProgram;
}

ProgramFile findProgramAsStarted(const char* program, char* found, std::size_t size, char* searched,
                                 std::size_t searchedSize) {
    describeSearch(program, searched, searchedSize, ERROR_FILE_NOT_FOUND);
    char own[PATH_BUFFER_SIZE];
    directoryOfOwnProgram(own, sizeof own);
    char current[PATH_BUFFER_SIZE];
    currentDirectory(current, sizeof current);
    locateProgram(program, own, current, found, size);
    return found[0] == '\0' ? ProgramFile::Missing : inspectProgramFile(found);
}

bool ownDirectory(char* buffer, std::size_t size) {
    directoryOfOwnProgram(buffer, size);
    return buffer[0] != '\0';
}

const char* programExtension() { return ".exe"; }

}  // namespace marvek::platform
