// The engine's pipes on Windows, and the bounded waits on them.
//
// An anonymous pipe has no timed read and no overlapped I/O, and
// FlushFileBuffers on the engine's input waits until the engine has read
// it. Each such wait is handed to a worker thread of its own pipe, which sits
// in ReadFile (or FlushFileBuffers) and sets an event when it returns; the
// caller waits for that event with its time limit. The caller wakes the
// moment bytes arrive, and waiting costs no processor time (a loop of
// PeekNamedPipe and Sleep would wake every 15.6 ms, the default timer tick,
// or need the system timer raised for the whole run).
//
// On a synchronous handle Windows queues every other call on it behind a
// call in progress, so while a worker waits the caller does not touch that
// handle: a read left waiting is taken up by the next read, a flush that
// runs out of time is cancelled (CancelSynchronousIo), and a pipe is closed
// only once its worker is out of the call.
#include <cstdint>
#include <cstring>

#include "platform/handle.win32.h"
#include "platform/pipe.h"
#include "platform/process.h"

namespace marvek::platform {
namespace {

// A flush waits this long at most for the engine to take its input.
constexpr DWORD FLUSH_BOUND_MS = 1000;
// How long a cancelled or abandoned call is given to return.
constexpr DWORD CANCEL_WAIT_MS = 200;
constexpr std::size_t WORKER_SLOTS = 8;
constexpr DWORD READ_BUFFER_SIZE = 4096;

enum class Job { Read, Flush };

struct PipeWorker {
    HANDLE pipe = nullptr;
    Job job = Job::Read;
    HANDLE thread = nullptr;
    HANDLE request = nullptr;  // auto-reset: the caller asks for the job, or for the end
    HANDLE done = nullptr;     // manual reset: the asked-for job has returned
    DWORD wanted = 0;
    DWORD count = 0;
    bool pending = false;  // the job was asked for and its result not yet taken
    bool ended = false;    // the pipe failed or its writer has gone
    bool closing = false;  // the caller asks the thread to end
    std::uint64_t taken = 0;        // read workers: bytes handed to callers so far
    std::uint64_t stuckAtTaken = 0;  // flush workers: the reader's `taken` when a flush ran out
    bool stuck = false;              // flush workers: a flush ran out of time
    char buffer[READ_BUFFER_SIZE];
};

PipeWorker workers[WORKER_SLOTS];

DWORD WINAPI runWorker(LPVOID parameter) {
    PipeWorker& worker = *static_cast<PipeWorker*>(parameter);
    for (;;) {
        WaitForSingleObject(worker.request, INFINITE);
        if (worker.closing) return 0;
        if (worker.job == Job::Flush) {
            FlushFileBuffers(worker.pipe);
            SetEvent(worker.done);
            continue;
        }
        DWORD count = 0;
        bool read = ReadFile(worker.pipe, worker.buffer, worker.wanted, &count, nullptr) != 0;
        worker.count = read ? count : 0;
        // ERROR_BROKEN_PIPE once the writer has gone; any failure ends it.
        worker.ended = !read;
        SetEvent(worker.done);
        if (!read) return 0;
    }
}

PipeWorker* findWorker(Handle pipe) {
    for (PipeWorker& worker : workers) {
        if (worker.pipe == toWin32(pipe)) return &worker;
    }
    return nullptr;
}

PipeWorker* workerOf(Handle pipe, Job job) {
    if (PipeWorker* found = findWorker(pipe)) return found;
    PipeWorker* slot = findWorker(fromWin32(nullptr));
    if (slot == nullptr) return nullptr;
    slot->request = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    slot->done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    slot->pipe = toWin32(pipe);
    slot->job = job;
    slot->pending = false;
    slot->ended = false;
    slot->closing = false;
    slot->stuck = false;
    slot->count = 0;
    slot->taken = 0;
    slot->thread = slot->request != nullptr && slot->done != nullptr
                       ? CreateThread(nullptr, 0, runWorker, slot, 0, nullptr)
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

// Waits for a worker's job to return, cancelling it if it has not within
// the time given; true when the worker is out of the call.
bool settle(PipeWorker& worker, DWORD milliseconds) {
    if (!worker.pending) return true;
    if (WaitForSingleObject(worker.done, milliseconds) == WAIT_OBJECT_0) return true;
    CancelSynchronousIo(worker.thread);
    return WaitForSingleObject(worker.done, CANCEL_WAIT_MS) == WAIT_OBJECT_0;
}

// Ends the pipe's worker; false when it is still inside its call, and the
// handle must then stay open (closing it would wait for that call).
bool releaseWorker(Handle pipe) {
    PipeWorker* worker = findWorker(pipe);
    if (worker == nullptr) return true;
    // By now the engine has ended or been told to, so a read still waiting
    // fails soon; a flush still waiting is cancelled at once.
    if (!settle(*worker, worker->job == Job::Read ? CHILD_KILL_WAIT_MS : 0)) return false;
    worker->closing = true;  // a thread that has already returned ignores it
    SetEvent(worker->request);
    WaitForSingleObject(worker->thread, INFINITE);
    closeIfOpen(worker->thread);
    closeIfOpen(worker->request);
    closeIfOpen(worker->done);
    worker->pipe = nullptr;
    return true;
}

// True when the child's output holds bytes not yet taken.
bool outputWaiting(Handle pipe) {
    PipeWorker* reader = findWorker(pipe);
    if (reader != nullptr && reader->pending) return WaitForSingleObject(reader->done, 0) == WAIT_OBJECT_0;
    DWORD waiting = 0;
    return PeekNamedPipe(toWin32(pipe), nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0;
}

// Flushes through the pipe's worker; true when the reader took everything
// within the bound. A flush that runs out of time is cancelled.
bool flushWithin(Handle pipe, DWORD bound) {
    PipeWorker* flusher = workerOf(pipe, Job::Flush);
    if (flusher == nullptr) return true;
    if (flusher->pending) {
        // A cancellation that did not stop the flush: calls on the handle
        // would queue behind it, so it is left be until it returns.
        if (WaitForSingleObject(flusher->done, 0) != WAIT_OBJECT_0) return false;
        flusher->pending = false;
    }
    ResetEvent(flusher->done);
    flusher->pending = true;
    SetEvent(flusher->request);
    if (WaitForSingleObject(flusher->done, bound) == WAIT_OBJECT_0) {
        flusher->pending = false;
        return true;
    }
    flusher->pending = !settle(*flusher, 0);
    return false;
}

// The bytes the child's output reader has handed out so far.
std::uint64_t outputTaken(Handle pipe) {
    PipeWorker* reader = findWorker(pipe);
    return reader != nullptr ? reader->taken : 0;
}

}  // namespace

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

// On the write end this waits until the engine has read everything sent,
// FLUSH_BOUND_MS at most (see the top of this file).
void flushPipe(Handle pipe) { flushWithin(pipe, FLUSH_BOUND_MS); }

void flushChild(const ChildProcess& child) {
    // An engine that let a flush run out of time takes nothing until it
    // writes again: the flush is skipped until then, so that a hung engine
    // costs a cycle the read's bound only.
    PipeWorker* flusher = findWorker(child.inputWriter);
    if (flusher != nullptr && flusher->stuck && outputTaken(child.outputReader) == flusher->stuckAtTaken) return;
    if (outputWaiting(child.outputReader)) return;
    bool inTime = flushWithin(child.inputWriter, FLUSH_BOUND_MS);
    if ((flusher = findWorker(child.inputWriter)) != nullptr) {
        flusher->stuck = !inTime;
        flusher->stuckAtTaken = outputTaken(child.outputReader);
    }
    // Flushing a read end does nothing, and would wait for a read the
    // worker may have begun; it is left out.
}

PipeRead readPipe(Handle pipe, char* buffer, std::size_t size, int timeoutMs) {
    PipeWorker* reader = workerOf(pipe, Job::Read);
    if (reader == nullptr || reader->ended) return {0, true};
    if (!reader->pending) {
        // What is there already is read at once, as a plain ReadFile would.
        DWORD waiting = 0;
        if (!PeekNamedPipe(reader->pipe, nullptr, 0, nullptr, &waiting, nullptr)) {
            reader->ended = true;
            return {0, true};
        }
        if (waiting > 0) {
            PipeRead got = readAvailable(reader->pipe, buffer, size);
            reader->taken += got.count;
            return got;
        }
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
    PipeRead got;
    got.count = reader->count < size ? reader->count : size;
    std::memcpy(buffer, reader->buffer, got.count);
    if (got.count < reader->count) {
        // Only when the caller asked for less than it did before: the rest
        // stays ready for the next call.
        std::memmove(reader->buffer, reader->buffer + got.count, reader->count - got.count);
        reader->count -= static_cast<DWORD>(got.count);
        reader->pending = true;
        SetEvent(reader->done);
    } else if (got.count < size && !reader->ended) {
        // The worker's read returned with the first bytes to arrive; what
        // followed them is taken too, as one ReadFile after the wait would.
        got.count += readAvailable(reader->pipe, buffer + got.count, size - got.count).count;
    }
    reader->taken += got.count;
    return got;
}

Handle pipeOutputSignal(Handle pipe) {
    PipeWorker* reader = workerOf(pipe, Job::Read);
    if (reader == nullptr || (reader->ended && !reader->pending)) return NO_HANDLE;
    if (!reader->pending) {
        // The worker's read returns at once when output is already there.
        reader->wanted = sizeof reader->buffer;
        reader->pending = true;
        SetEvent(reader->request);
    }
    return fromWin32(reader->done);
}

void closePipe(Handle& pipe) {
    if (pipe == NO_HANDLE) return;
    // A worker still inside its call keeps the handle; it goes with the
    // bridge's process.
    if (releaseWorker(pipe)) CloseHandle(toWin32(pipe));
    pipe = NO_HANDLE;
}

}  // namespace marvek::platform
