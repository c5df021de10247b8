// The pong engine of the Wine rows of the relay latency table: marvek.exe
// under Wine starts it as bonanza.exe (bench/windows/latency.sh lays out the
// start directory). It plays the rounds of bench/latency_rounds.h as the
// Linux pong engine does, with Win32 calls only: a thread reads the bridge's
// lines and stamps each with the moment it was read; command.b2g is watched
// with a change notification on the directory, so no polling step of its
// own adds to a delay. The bridge's CPU time comes from Linux's /proc
// through Wine's drive of the root (Z:), summed over the bridge's threads,
// for the Linux process id the script wrote into ..\bridge.pid.
//
// Settings from the environment, which the bridge passes on:
//   MARVEK_BENCH_MODE      latency      the old engine's rounds
//                          usi-latency  the same for a USI engine
//                          idle         only answers pings: the bridge's
//                                       idle cost over CYCLES pings
//   MARVEK_BENCH_WARMUP    pings before the measured span (latency, idle)
//   MARVEK_BENCH_CYCLES    rounds, or pings measured (idle)
//   MARVEK_BENCH_INTERVAL  the bridge's MONITOR_INTERVAL (ms), over which
//                          the steps of a round are spread at random
//   MARVEK_BENCH_RESULT    file for the figures (latency_rounds.h; idle:
//                          cycles, seconds, cpu_ns)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "latency_rounds.h"

namespace {

using latency::Step;

constexpr const char* COMMAND_TEMP = "command.g2b.tmp";
constexpr char PONG[] = "pong\r\n";

double now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

long long numberFromEnvironment(const char* name, long long fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && text[0] != '\0' ? std::strtoll(text, nullptr, 10) : fallback;
}

void writeOut(const char* text, std::size_t size) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(size), &written, nullptr);
}

// Replaces a file by a rename, so the bridge never reads half a line.
void replaceFile(const char* path, const char* text) {
    HANDLE file = CreateFileA(COMMAND_TEMP, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
    CloseHandle(file);
    MoveFileExA(COMMAND_TEMP, path, MOVEFILE_REPLACE_EXISTING);
}

bool replyIs(const char* expected) {
    HANDLE file = CreateFileA(latency::REPLY_FILE, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    char text[64];
    DWORD length = 0;
    BOOL read = ReadFile(file, text, sizeof text - 1, &length, nullptr);
    CloseHandle(file);
    if (!read) return false;
    text[length] = '\0';
    return std::strcmp(text, expected) == 0;
}

// The first number of a small file, or -1.
long long firstNumberOf(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    char text[256];
    DWORD length = 0;
    BOOL read = ReadFile(file, text, sizeof text - 1, &length, nullptr);
    CloseHandle(file);
    if (!read || length == 0) return -1;
    text[length] = '\0';
    return std::strtoll(text, nullptr, 10);
}

// The bridge's CPU time in nanoseconds: the first field of each of its
// threads' /proc/PID/task/TID/schedstat (time on a CPU), summed; -1 when it
// cannot be read.
long long bridgeCpuNanoseconds() {
    long long pid = firstNumberOf("..\\bridge.pid");
    if (pid <= 0) return -1;
    char pattern[64];
    std::snprintf(pattern, sizeof pattern, "\\proc\\%lld\\task\\*", pid);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return -1;
    long long total = 0;
    do {
        if (found.cFileName[0] < '0' || found.cFileName[0] > '9') continue;
        char path[128];
        std::snprintf(path, sizeof path, "\\proc\\%lld\\task\\%s\\schedstat", pid, found.cFileName);
        long long onCpu = firstNumberOf(path);
        if (onCpu > 0) total += onCpu;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return total;
}

// --- the bridge's lines, read by a thread of their own -----------------------

struct Line {
    char text[64];
    double at;  // when it was read
};

struct Input {
    CRITICAL_SECTION lock;
    HANDLE ready = nullptr;  // auto-reset: lines are waiting, or the input ended
    Line lines[1024];
    unsigned head = 0;  // the next to take
    unsigned tail = 0;  // the next to fill
    bool ended = false;
};
Input input;

DWORD WINAPI readInput(LPVOID) {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    char buffer[4096];
    Line line{};
    std::size_t length = 0;
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(in, buffer, sizeof buffer, &count, nullptr) || count == 0) break;
        double at = now();
        EnterCriticalSection(&input.lock);
        for (DWORD i = 0; i < count; ++i) {
            char c = buffer[i];
            if (c == '\r') continue;
            if (c != '\n') {
                if (length < sizeof line.text - 1) line.text[length++] = c;
                continue;
            }
            line.text[length] = '\0';
            line.at = at;
            length = 0;
            if (input.tail - input.head < sizeof input.lines / sizeof input.lines[0]) {
                input.lines[input.tail++ % (sizeof input.lines / sizeof input.lines[0])] = line;
            }
        }
        LeaveCriticalSection(&input.lock);
        SetEvent(input.ready);
    }
    EnterCriticalSection(&input.lock);
    input.ended = true;
    LeaveCriticalSection(&input.lock);
    SetEvent(input.ready);
    return 0;
}

// Takes the next line read; false when none is waiting.
bool nextLine(Line& line, bool& ended) {
    EnterCriticalSection(&input.lock);
    bool got = input.head != input.tail;
    if (got) line = input.lines[input.head++ % (sizeof input.lines / sizeof input.lines[0])];
    ended = input.ended && !got;
    LeaveCriticalSection(&input.lock);
    return got;
}

// --- the runs ---------------------------------------------------------------------

struct Span {
    double seconds = 0;
    long long cpuNanoseconds = 0;
};

Span spanStart() { return {now(), bridgeCpuNanoseconds()}; }

long long cpuSince(const Span& start) {
    long long at = bridgeCpuNanoseconds();
    return at < 0 || start.cpuNanoseconds < 0 ? -1 : at - start.cpuNanoseconds;
}

int runIdle(long long warmup, long long cycles) {
    long long pings = 0;
    Span start;
    for (;;) {
        WaitForSingleObject(input.ready, INFINITE);
        Line line;
        bool ended = false;
        while (nextLine(line, ended)) {
            if (std::strcmp(line.text, "ping") != 0) continue;
            writeOut(PONG, sizeof PONG - 1);
            ++pings;
            if (pings == warmup) start = spanStart();
            if (pings == warmup + cycles) {
                const char* path = std::getenv("MARVEK_BENCH_RESULT");
                if (std::FILE* file = path != nullptr ? std::fopen(path, "w") : nullptr) {
                    std::fprintf(file, "cycles %lld\nseconds %.6f\ncpu_ns %lld\n", cycles, now() - start.seconds,
                                 cpuSince(start));
                    std::fclose(file);
                }
                replaceFile(latency::COMMAND_FILE, "/EXIT\n");
            }
        }
        if (ended) return 0;
    }
}

int runLatency(long long warmup, long long rounds, bool usi) {
    const latency::RoundScript& script = usi ? latency::USI_ROUNDS : latency::OLD_ENGINE_ROUNDS;
    const long long interval = numberFromEnvironment("MARVEK_BENCH_INTERVAL", 1000);
    const double spread = static_cast<double>(interval > 10 ? interval : 10) / 1000;
    if (rounds > latency::MAX_ROUNDS) rounds = latency::MAX_ROUNDS;
    HANDLE changes = FindFirstChangeNotificationA(
        ".", FALSE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE);
    if (changes == INVALID_HANDLE_VALUE) return 1;

    static latency::Delays toEngine;
    static latency::Delays toReply;
    unsigned int seed = 12345;
    auto pause = [&] {
        seed = seed * 1103515245u + 12345u;
        return now() + spread * static_cast<double>((seed >> 16) & 0x7fff) / 32767.0;
    };
    Step step = Step::Warmup;
    double due = 0;
    double startedAt = 0;
    long long round = 0;
    long long pings = 0;
    Span start;
    for (;;) {
        DWORD timeout = INFINITE;
        if (step == Step::BeforeGuiLine || step == Step::BeforeMove) {
            double left = (due - now()) * 1000;
            timeout = left > 0 ? static_cast<DWORD>(left) : 0;
        }
        HANDLE waited[2] = {input.ready, changes};
        DWORD woke = WaitForMultipleObjects(2, waited, FALSE, timeout);
        Line line;
        bool ended = false;
        while (nextLine(line, ended)) {
            if (std::strcmp(line.text, "ping") == 0) {
                writeOut(PONG, sizeof PONG - 1);
                if (step == Step::Warmup && ++pings >= warmup) {
                    start = spanStart();
                    step = Step::BeforeGuiLine;
                    due = pause();
                }
            } else if (std::strcmp(line.text, "usi") == 0) {
                writeOut(latency::USIOK, sizeof latency::USIOK - 1);
                replaceFile(latency::COMMAND_FILE, "/NEW\n");
                step = Step::AwaitReady;
            } else if (std::strcmp(line.text, "isready") == 0) {
                writeOut(latency::READYOK, sizeof latency::READYOK - 1);
            } else if (std::strcmp(line.text, "quit") == 0) {
                return 0;
            } else if (step == Step::AwaitEngineLine &&
                       std::strncmp(line.text, script.engineGets[round % 2],
                                    std::strlen(script.engineGets[round % 2])) == 0) {
                toEngine.values[toEngine.count++] = line.at - startedAt;
                step = Step::BeforeMove;
                due = pause();
            }
        }
        if (ended) return 0;
        if (woke == WAIT_OBJECT_0 + 1) {
            // Asked again before the file is read: a change after this wakes the next wait.
            FindNextChangeNotification(changes);
            if (step == Step::AwaitReady && replyIs("/READY\r\n")) {
                if (round == 0) start = spanStart();
                step = Step::BeforeGuiLine;
                due = pause();
            } else if (step == Step::AwaitReply && replyIs(script.replies[round % 2])) {
                toReply.values[toReply.count++] = now() - startedAt;
                if (++round == rounds) {
                    latency::writeFigures(std::getenv("MARVEK_BENCH_RESULT"), now() - start.seconds, cpuSince(start),
                                          toEngine, toReply);
                    replaceFile(latency::COMMAND_FILE, "/EXIT\n");
                    step = Step::Done;
                } else if (usi && round % latency::USI_ROUNDS_PER_GAME == 0) {
                    replaceFile(latency::COMMAND_FILE, "/NEW\n");
                    step = Step::AwaitReady;
                } else {
                    step = Step::BeforeGuiLine;
                    due = pause();
                }
            }
        }
        if (step == Step::BeforeGuiLine && now() >= due) {
            startedAt = now();
            replaceFile(latency::COMMAND_FILE, script.guiLines[round % 2]);
            step = Step::AwaitEngineLine;
        } else if (step == Step::BeforeMove && now() >= due) {
            startedAt = now();
            writeOut(script.engineMoves[round % 2], std::strlen(script.engineMoves[round % 2]));
            step = Step::AwaitReply;
        }
    }
}

}  // namespace

int main() {
    InitializeCriticalSection(&input.lock);
    input.ready = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (input.ready == nullptr || CreateThread(nullptr, 0, readInput, nullptr, 0, nullptr) == nullptr) return 1;
    const char* mode = std::getenv("MARVEK_BENCH_MODE");
    long long warmup = numberFromEnvironment("MARVEK_BENCH_WARMUP", 3);
    long long cycles = numberFromEnvironment("MARVEK_BENCH_CYCLES", 20);
    if (warmup < 1) warmup = 1;
    if (cycles < 1) cycles = 1;
    if (mode != nullptr && std::strcmp(mode, "idle") == 0) return runIdle(warmup, cycles);
    bool usi = mode != nullptr && std::strcmp(mode, "usi-latency") == 0;
    return runLatency(warmup, cycles, usi);
}
