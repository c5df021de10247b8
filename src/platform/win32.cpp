// The platform layer on Windows (Win32, built with MinGW-w64).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/platform.h"

namespace marvek::platform {
namespace {

constexpr std::size_t PATH_BUFFER_SIZE = MAX_PATH + 1;

// A Handle is an intptr_t so platform.h needs no Windows header; NO_HANDLE
// (-1) has the same bits as INVALID_HANDLE_VALUE.
HANDLE toWin32(Handle handle) { return reinterpret_cast<HANDLE>(handle); }
Handle fromWin32(HANDLE handle) { return reinterpret_cast<Handle>(handle); }

void closeIfOpen(HANDLE& handle) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = nullptr;
}

// The directory of the running program file, without a trailing separator.
void ownDirectory(char* directory, std::size_t size) {
    directory[0] = '\0';
    char path[PATH_BUFFER_SIZE];
    DWORD length = GetModuleFileNameA(nullptr, path, static_cast<DWORD>(sizeof path));
    if (length == 0 || length >= sizeof path) return;
    char* separator = std::strrchr(path, '\\');
    char* slash = std::strrchr(path, '/');
    if (slash != nullptr && (separator == nullptr || slash > separator)) separator = slash;
    if (separator != nullptr) *separator = '\0';
    std::snprintf(directory, size, "%s", path);
}

bool isFile(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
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
    DWORD length = SearchPathA(nullptr, program, nullptr, static_cast<DWORD>(size), found, nullptr);
    if (length == 0 || length >= size) found[0] = '\0';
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

// CreateProcessA with no application name looks in these places in this
// order; the message names them so a user knows where to put the engine.
void describeSearch(const char* program, char* searched, std::size_t searchedSize, DWORD error) {
    char own[PATH_BUFFER_SIZE];
    ownDirectory(own, sizeof own);
    char current[PATH_BUFFER_SIZE] = "";
    DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(sizeof current), current);
    if (length == 0 || length >= sizeof current) current[0] = '\0';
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

// A user who double-clicked marvek.exe would otherwise see the console
// vanish before reading the error line; the box holds it until acknowledged.
void reportStartFailure(const char* program, const char* searched) {
    char text[2048];
    std::snprintf(text, sizeof text, "The engine %s could not be started.\n\nLooked for it in %s.",
                  program, searched);
    std::fflush(stdout);
    MessageBoxA(nullptr, text, "ERROR", MB_OK);
}


// --- the bounded read ------------------------------------------------------
//
// An anonymous pipe has no timed read and no overlapped I/O. A waiting read
// is handed to a thread of its own, which sits in ReadFile and sets an event
// when bytes come; the caller waits for that event with its time limit. The
// caller wakes the moment bytes arrive, and waiting costs no processor time
// (a loop of PeekNamedPipe and Sleep would either wake every 15.6 ms, the
// default timer tick, or need the system timer raised for the whole run).
// One reader per pipe handle, made when the handle is first read; only the
// engine's output is ever read, so a few slots are plenty.

constexpr int CHILD_KILL_WAIT_MS = 1000;
constexpr std::size_t READER_SLOTS = 4;
constexpr DWORD READER_BUFFER_SIZE = 4096;

struct PipeReader {
    HANDLE pipe = nullptr;
    HANDLE thread = nullptr;
    HANDLE request = nullptr;  // auto-reset: the caller asks for a read, or for the end
    HANDLE done = nullptr;     // manual reset: the asked-for read has finished
    DWORD wanted = 0;
    DWORD count = 0;
    bool pending = false;  // a read was asked for and its bytes not yet taken
    bool ended = false;    // the pipe failed or its writer has gone
    bool closing = false;  // the caller asks the thread to end
    char buffer[READER_BUFFER_SIZE];
};

PipeReader readers[READER_SLOTS];

DWORD WINAPI runReader(LPVOID parameter) {
    PipeReader& reader = *static_cast<PipeReader*>(parameter);
    for (;;) {
        WaitForSingleObject(reader.request, INFINITE);
        if (reader.closing) return 0;
        DWORD count = 0;
        bool read = ReadFile(reader.pipe, reader.buffer, reader.wanted, &count, nullptr) != 0;
        reader.count = read ? count : 0;
        // ERROR_BROKEN_PIPE once the writer has gone; any failure ends it.
        reader.ended = !read;
        SetEvent(reader.done);
        if (!read) return 0;
    }
}

PipeReader* findReader(Handle pipe) {
    for (PipeReader& reader : readers) {
        if (reader.pipe == toWin32(pipe)) return &reader;
    }
    return nullptr;
}

PipeReader* readerOf(Handle pipe) {
    if (PipeReader* found = findReader(pipe)) return found;
    PipeReader* slot = findReader(fromWin32(nullptr));
    if (slot == nullptr) return nullptr;
    slot->request = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    slot->done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    slot->pipe = toWin32(pipe);
    slot->pending = false;
    slot->ended = false;
    slot->closing = false;
    slot->count = 0;
    slot->thread = slot->request != nullptr && slot->done != nullptr
                       ? CreateThread(nullptr, 0, runReader, slot, 0, nullptr)
                       : nullptr;
    if (slot->thread == nullptr) {
        closeIfOpen(slot->request);
        closeIfOpen(slot->done);
        slot->pipe = nullptr;
        return nullptr;
    }
    return slot;
}

// Takes what the pipe holds now, without waiting.
PipeRead readAvailable(HANDLE pipe, char* buffer, std::size_t size) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) return {0, true};
    if (waiting == 0) return {0, false};
    DWORD wanted = size > waiting ? waiting : static_cast<DWORD>(size);
    DWORD count = 0;
    if (!ReadFile(pipe, buffer, wanted, &count, nullptr)) return {0, true};
    return {count, false};
}

// Ends the pipe's reader thread; false when it is still inside ReadFile
// (the writer has not gone), and the handle must then stay open.
bool releaseReader(Handle pipe) {
    PipeReader* reader = findReader(pipe);
    if (reader == nullptr) return true;
    // The child has ended or been terminated by now, so a waiting ReadFile
    // fails at once unless another process still holds the writer.
    if (reader->pending && WaitForSingleObject(reader->done, CHILD_KILL_WAIT_MS) != WAIT_OBJECT_0) return false;
    reader->closing = true;  // a thread that has already returned ignores it
    SetEvent(reader->request);
    WaitForSingleObject(reader->thread, INFINITE);
    closeIfOpen(reader->thread);
    closeIfOpen(reader->request);
    closeIfOpen(reader->done);
    reader->pipe = nullptr;
    return true;
}

// True when the child's output holds bytes not yet taken. While the reader
// thread sits in ReadFile the handle is not touched: on a synchronous handle
// Windows queues every other call on it behind that read.
bool outputWaiting(Handle pipe) {
    PipeReader* reader = findReader(pipe);
    if (reader != nullptr && reader->pending) return WaitForSingleObject(reader->done, 0) == WAIT_OBJECT_0;
    DWORD waiting = 0;
    return PeekNamedPipe(toWin32(pipe), nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0;
}

}  // namespace

void sleepMilliseconds(int milliseconds) {
    if (milliseconds <= 0) return;
    Sleep(static_cast<DWORD>(milliseconds));
}

bool changeDirectory(const char* path) { return SetCurrentDirectoryA(path) != 0; }

bool fullPath(const char* path, char* buffer, std::size_t size) {
    DWORD length = GetFullPathNameA(path, static_cast<DWORD>(size), buffer, nullptr);
    return length > 0 && length < size;
}

void showNotice(const char* text, const char* caption) {
    std::fflush(stdout);
    MessageBoxA(nullptr, text, caption, MB_OK);
}

std::FILE* openSharedFile(const char* path, FileMode mode) {
    const bool reading = mode == FileMode::Read;
    // No security attributes: the handle is not inheritable, so the engine,
    // started while the transcript is open, never holds the file. Without
    // FILE_FLAG_BACKUP_SEMANTICS a directory does not open.
    HANDLE handle = CreateFileA(path, reading ? GENERIC_READ : GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                reading ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                     _O_BINARY | (reading ? _O_RDONLY : 0));
    if (descriptor < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, reading ? "rb" : "wb");
    if (file == nullptr) _close(descriptor);  // closes the handle too
    return file;
}

std::int64_t fileLength(std::FILE* file) {
    LARGE_INTEGER size;
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE || !GetFileSizeEx(handle, &size)) return -1;
    return static_cast<std::int64_t>(size.QuadPart);
}

bool removeFile(const char* path) { return DeleteFileA(path) != 0; }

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

    // CreateProcessA may write into the command line. A program without an
    // argument is named by its full path, quoted since it may hold spaces.
    char commandLine[2 * PATH_BUFFER_SIZE];
    if (argument != nullptr) {
        std::snprintf(commandLine, sizeof commandLine, "%s %s", program, argument);
    } else {
        std::snprintf(commandLine, sizeof commandLine, "\"%s\"", program);
    }
    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created;
    std::memset(&created, 0, sizeof created);
    bool started = duplicated && CreateProcessA(nullptr, commandLine, nullptr, nullptr, TRUE, 0, nullptr,
                                                directory, &startup, &created);
    DWORD error = started ? ERROR_SUCCESS : GetLastError();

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
        reportStartFailure(program, searched);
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

bool writePipe(Handle pipe, const char* data, std::size_t size) {
    while (size > 0) {
        DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        // A pipe whose reader has gone fails with ERROR_NO_DATA; Windows
        // has no signal to raise.
        if (!WriteFile(toWin32(pipe), data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

// On the write end this waits until the engine has read everything sent.
void flushPipe(Handle pipe) { FlushFileBuffers(toWin32(pipe)); }

void flushChild(const ChildProcess& child) {
    if (!outputWaiting(child.outputReader)) flushPipe(child.inputWriter);
    // Flushing a read end does nothing, and must wait for a read the reader
    // thread may have begun; it is left out.
}

PipeRead readPipe(Handle pipe, char* buffer, std::size_t size, int timeoutMs) {
    PipeReader* reader = readerOf(pipe);
    if (reader == nullptr) return {0, true};
    if (reader->ended) return {0, true};
    PipeRead got;
    if (!reader->pending) {
        // What is there already is read at once, as a plain ReadFile would.
        DWORD waiting = 0;
        if (!PeekNamedPipe(reader->pipe, nullptr, 0, nullptr, &waiting, nullptr)) {
            reader->ended = true;
            return {0, true};
        }
        if (waiting > 0) return readAvailable(reader->pipe, buffer, size);
        reader->wanted = size < sizeof reader->buffer ? static_cast<DWORD>(size) : sizeof reader->buffer;
        reader->pending = true;
        SetEvent(reader->request);
    }
    // A read begun in an earlier call may still be waiting: its bytes are
    // the next ones, whichever call takes them.
    DWORD waited = WaitForSingleObject(reader->done, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
    if (waited != WAIT_OBJECT_0) return {0, false};
    ResetEvent(reader->done);
    reader->pending = false;
    if (reader->count == 0 && reader->ended) return {0, true};
    std::size_t taken = reader->count < size ? reader->count : size;
    std::memcpy(buffer, reader->buffer, taken);
    got.count = taken;
    if (taken < reader->count) {
        // Only when the caller asked for less than it did before.
        std::memmove(reader->buffer, reader->buffer + taken, reader->count - taken);
        reader->count -= static_cast<DWORD>(taken);
        reader->pending = true;
        SetEvent(reader->done);
        return got;
    }
    // The thread's read returned with the first bytes to arrive; whatever
    // followed them is taken too, as one ReadFile after the wait would.
    if (taken < size && !reader->ended) {
        PipeRead more = readAvailable(reader->pipe, buffer + taken, size - taken);
        got.count += more.count;
    }
    return got;
}

void closePipe(Handle& pipe) {
    if (pipe == NO_HANDLE) return;
    if (!releaseReader(pipe)) {
        // The reader thread is still inside ReadFile on this handle; closing
        // it under the thread could hand the number to another object. It
        // goes with the bridge's process.
        pipe = NO_HANDLE;
        return;
    }
    CloseHandle(toWin32(pipe));
    pipe = NO_HANDLE;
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

bool isPathSeparator(char c) { return c == '\\' || c == '/'; }

bool findOnPath(const char* name, char* found, std::size_t size) {
    char path[32767];
    DWORD length = GetEnvironmentVariableA("PATH", path, static_cast<DWORD>(sizeof path));
    if (length == 0 || length >= sizeof path) return false;
    char* part = nullptr;
    DWORD foundLength = SearchPathA(path, name, ".exe", static_cast<DWORD>(size), found, &part);
    return foundLength > 0 && foundLength < size;
}

void closeChild(ChildProcess& child) {
    if (child.thread != NO_HANDLE) CloseHandle(toWin32(child.thread));
    if (child.process != NO_HANDLE) CloseHandle(toWin32(child.process));
    child.thread = NO_HANDLE;
    child.process = NO_HANDLE;
}

std::int64_t monotonicMilliseconds() { return static_cast<std::int64_t>(GetTickCount64()); }

}  // namespace marvek::platform
