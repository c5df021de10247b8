// Waking on change on Windows: ReadDirectoryChangesW on the directory,
// overlapped, so that its event and the engine pipe reader's event are
// waited for together in one WaitForMultipleObjects.
//
// Windows tells of every file's changes in the directory, with their
// names: a change to another file ends the system's wait, is passed over
// here, and the wait goes on.
#include <cstdint>
#include <cstdio>

#include "platform/clock.h"
#include "platform/handle.win32.h"
#include "platform/pipe.h"
#include "platform/wake.h"
#include "platform/wide.win32.h"

namespace marvek::platform {
namespace {

constexpr DWORD CHANGES = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;

// The one watch's notification in flight: the system writes into the
// buffer until the event is set.
OVERLAPPED pending;
bool inFlight = false;
DWORD notices[2048];  // DWORD-aligned, as ReadDirectoryChangesW requires

void describe(FileWatch& watch, const char* what, DWORD error) {
    const char* advice = "";
    if (error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED) {
        advice = ": its file system gives no change notifications (a network drive?)";
    } else if (error == ERROR_ACCESS_DENIED) {
        advice = ": no permission to list the directory";
    } else if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        advice = ": there is no such directory";
    }
    std::snprintf(watch.reason, sizeof watch.reason, "%s failed (Windows error %lu)%s", what,
                  static_cast<unsigned long>(error), advice);
}

// Asks for the next notification; false with the reason when the system refuses.
bool arm(FileWatch& watch) {
    ResetEvent(toWin32(watch.event));
    pending = OVERLAPPED{};
    pending.hEvent = toWin32(watch.event);
    inFlight = ReadDirectoryChangesW(toWin32(watch.handle), notices, sizeof notices, FALSE, CHANGES, nullptr,
                                     &pending, nullptr) != 0;
    if (inFlight) return true;
    describe(watch, "watching the directory", GetLastError());
    return false;
}

// Whether a notified file name (UTF-16, not terminated) is the watched
// name; ASCII letters in any case, as Windows compares them.
bool isWatchedName(const FileWatch& watch, const WCHAR* text, DWORD bytes) {
    const char* name = watch.name;
    DWORD length = bytes / sizeof(WCHAR);
    for (DWORD i = 0; i < length; ++i, ++name) {
        if (*name == '\0') return false;
        WCHAR c = text[i];
        if (c >= L'A' && c <= L'Z') c = static_cast<WCHAR>(c - L'A' + L'a');
        char n = *name >= 'A' && *name <= 'Z' ? static_cast<char>(*name - 'A' + 'a') : *name;
        if (c != static_cast<WCHAR>(static_cast<unsigned char>(n))) return false;
    }
    return *name == '\0';
}

// Takes the notification that has come and asks for the next one.
void takeNotices(FileWatch& watch, Wake& wake) {
    DWORD bytes = 0;
    inFlight = false;
    if (!GetOverlappedResult(toWin32(watch.handle), &pending, &bytes, FALSE)) {
        describe(watch, "reading the directory's changes", GetLastError());
        wake.lost = true;
        return;
    }
    // No bytes: more changes than the buffer holds were lost; look at the file.
    if (bytes == 0) wake.fileChanged = true;
    const char* at = reinterpret_cast<const char*>(notices);
    for (DWORD offset = 0; bytes > 0;) {
        const FILE_NOTIFY_INFORMATION* notice = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(at + offset);
        bool written = notice->Action != FILE_ACTION_REMOVED && notice->Action != FILE_ACTION_RENAMED_OLD_NAME;
        if (written && isWatchedName(watch, notice->FileName, notice->FileNameLength)) wake.fileChanged = true;
        if (notice->NextEntryOffset == 0) break;
        offset += notice->NextEntryOffset;
    }
    if (!arm(watch)) wake.lost = true;
}

}  // namespace

bool startFileWatch(FileWatch& watch, const char* directory, const char* name) {
    watch = FileWatch{};
    watch.directory = directory;
    watch.name = name;
    wchar_t wideDirectory[WIDE_PATH_SIZE];
    HANDLE opened = INVALID_HANDLE_VALUE;
    if (toWide(directory, wideDirectory, WIDE_PATH_SIZE)) {
        opened = CreateFileW(wideDirectory, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    }
    if (opened == INVALID_HANDLE_VALUE) {
        describe(watch, "opening the directory", GetLastError());
        return false;
    }
    watch.handle = fromWin32(opened);
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (event == nullptr) {
        describe(watch, "making an event for the directory", GetLastError());
        stopFileWatch(watch);
        return false;
    }
    watch.event = fromWin32(event);
    if (!arm(watch)) {
        stopFileWatch(watch);
        return false;
    }
    return true;
}

Wake waitForChange(FileWatch& watch, Handle pipe, int timeoutMs) {
    const std::int64_t deadline = monotonicMilliseconds() + timeoutMs;
    Wake wake;
    for (;;) {
        std::int64_t left = deadline - monotonicMilliseconds();
        if (left < 0) left = 0;
        HANDLE waited[2] = {toWin32(watch.event), nullptr};
        DWORD count = 1;
        Handle output = pipe != NO_HANDLE ? pipeOutputSignal(pipe) : NO_HANDLE;
        if (output != NO_HANDLE) waited[count++] = toWin32(output);
        DWORD result = WaitForMultipleObjects(count, waited, FALSE, static_cast<DWORD>(left));
        if (result == WAIT_TIMEOUT) return wake;
        if (result == WAIT_FAILED) {
            describe(watch, "WaitForMultipleObjects", GetLastError());
            wake.lost = true;
            return wake;
        }
        // The lowest index that is set comes back: look at both.
        if (WaitForSingleObject(waited[0], 0) == WAIT_OBJECT_0) takeNotices(watch, wake);
        wake.pipeReady = count == 2 && WaitForSingleObject(waited[1], 0) == WAIT_OBJECT_0;
        if (wake.fileChanged || wake.pipeReady || wake.lost) return wake;
        ++watch.otherChanges;
    }
}

void stopFileWatch(FileWatch& watch) {
    HANDLE directory = toWin32(watch.handle);
    if (watch.handle != NO_HANDLE) {
        // The notification in flight writes into the buffer until it is
        // cancelled and has returned.
        if (inFlight && CancelIoEx(directory, &pending)) {
            DWORD bytes = 0;
            GetOverlappedResult(directory, &pending, &bytes, TRUE);
        }
        inFlight = false;
        CloseHandle(directory);
    }
    HANDLE event = toWin32(watch.event);
    closeIfOpen(event);
    watch.handle = NO_HANDLE;
    watch.event = NO_HANDLE;
}

}  // namespace marvek::platform
