// The benchmarks' engine: answers every "ping" at once with "pong\r\n" and
// doubles as the measuring instrument of a bridge run. The bridge starts it
// as bonanza.exe in the engine directory, which is where the mailbox lives,
// so it can also play the GUI's part: it writes the GUI lines that put the
// bridge into the state to be measured and, after the measured pings,
// "/EXIT". The bridge's own loop is measured unchanged.
//
// Settings come from the environment, which the bridge passes on:
//   MARVEK_BENCH_MODE    floor   only answer pings (the floor program's child)
//                        idle    a GUI move line stays in command.g2b
//                        playing "/NEW", then a GUI move; the bridge scans
//                                game.csa every cycle
//                        latency the relay's two delays, round after round
//                                (below)
//                        usi-latency the same for a USI engine: the bridge
//                                started with USI_ENGINE naming this program
//   MARVEK_BENCH_WARMUP  pings before the measured span (default 1000)
//   MARVEK_BENCH_CYCLES  pings measured (default 100000); latency: rounds
//   MARVEK_BENCH_INTERVAL latency: the bridge's MONITOR_INTERVAL (ms), over
//                        which the moments of the GUI's lines and the
//                        engine's moves are spread at random
//   MARVEK_BENCH_RESULT  file for the figures (default: none)
// The figures, one "key value" per line: cycles, seconds, cycle_us, and the
// parent's (the bridge's) cpu_ns (sum_exec_runtime), cpu_ticks
// (utime+stime) over the span and vmhwm_kb (peak resident memory) at its end.
//
// A latency round: the engine writes a GUI move line into command.g2b (by a
// rename, as the GUI does) and times how long until the bridge hands it the
// move; then it prints a "move" line and times how long until command.b2g
// holds the reply (watched with inotify, so no polling step adds to it).
// Between the steps it waits a random part of the interval, so the steps
// fall anywhere in the bridge's cycle; pings are answered at once throughout.
// Figures: rounds, seconds, to_engine_ms / to_reply_ms as median, p90 and
// max, and cpu_pct, the bridge's CPU time as a share of one core.
//
// In USI (usi-latency) it answers "usi" with "usiok" and "isready" with
// "readyok", starts a game with "/NEW" and, once "/READY" is in
// command.b2g, plays the rounds: both kings step back and forth (GUI
// "+5968OU", "bestmove 5a4b", GUI "+6859OU", "bestmove 4b5a"), so that every
// move passes the bridge's check against the position it keeps; the first
// delay ends with the "go" that follows the GUI's move. A new game every
// 400 rounds keeps each game within the bridge's 1000 plies.
//
// Plain system calls only: nothing here should cost more than the floor's
// child does.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "latency_rounds.h"

namespace {

enum class Mode { Floor, Idle, Playing, Latency, UsiLatency };

constexpr const char* COMMAND_FILE = "command.g2b";
constexpr const char* COMMAND_TEMP = "command.g2b.tmp";
constexpr const char* GAME_RECORD = "game.csa";
constexpr char PONG[] = "pong\r\n";
// What Bonanza prints about a move it found, as the transcript would see it.
constexpr char MOVE_ANSWER[] =
    "info  1.50 +7776FU -3334FU +2726FU -8384FU\r\n"
    "move3334FU\r\n";

long long numberFromEnvironment(const char* name, long long fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && text[0] != '\0' ? std::strtoll(text, nullptr, 10) : fallback;
}

Mode modeFromEnvironment() {
    const char* text = std::getenv("MARVEK_BENCH_MODE");
    if (text == nullptr) return Mode::Floor;
    if (std::strcmp(text, "idle") == 0) return Mode::Idle;
    if (std::strcmp(text, "playing") == 0) return Mode::Playing;
    if (std::strcmp(text, "latency") == 0) return Mode::Latency;
    if (std::strcmp(text, "usi-latency") == 0) return Mode::UsiLatency;
    return Mode::Floor;
}

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written <= 0) return;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

// Replaces a file by a rename, so the bridge never reads half a line.
void replaceFile(const char* path, const char* text) {
    int fd = open(COMMAND_TEMP, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    writeAll(fd, text, std::strlen(text));
    close(fd);
    rename(COMMAND_TEMP, path);
}

// The number after `key` in a /proc file of the parent, or -1.
long long readProcField(const char* file, const char* key) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/%s", static_cast<int>(getppid()), file);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[8192];
    ssize_t length = read(fd, text, sizeof text - 1);
    close(fd);
    if (length <= 0) return -1;
    text[length] = '\0';
    const char* at = std::strstr(text, key);
    if (at == nullptr) return -1;
    at += std::strlen(key);
    while (*at == ' ' || *at == '\t' || *at == ':') ++at;
    return std::strtoll(at, nullptr, 10);
}

// Reads /proc/<parent>/<name> into text (NUL-terminated); false on failure.
bool readParentProcFile(const char* name, char* text, std::size_t size) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/%s", static_cast<int>(getppid()), name);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ssize_t length = read(fd, text, size - 1);
    close(fd);
    if (length <= 0) return false;
    text[length] = '\0';
    return true;
}

// The parent's CPU time in nanoseconds from /proc/PID/sched, whose
// sum_exec_runtime reads "milliseconds.nanoseconds".
long long parentCpuNanoseconds() {
    char text[8192];
    if (!readParentProcFile("sched", text, sizeof text)) return -1;
    const char* at = std::strstr(text, "se.sum_exec_runtime");
    if (at == nullptr) return -1;
    at = std::strchr(at, ':');
    if (at == nullptr) return -1;
    char* end = nullptr;
    long long milliseconds = std::strtoll(at + 1, &end, 10);
    long long nanoseconds = 0;
    if (end != nullptr && *end == '.') nanoseconds = std::strtoll(end + 1, nullptr, 10);
    return milliseconds * 1000000LL + nanoseconds;
}

// utime + stime of the parent in clock ticks, from /proc/PID/stat.
long long parentCpuTicks() {
    char text[1024];
    if (!readParentProcFile("stat", text, sizeof text)) return -1;
    // The command name may hold spaces: count fields after its ')'.
    const char* at = std::strrchr(text, ')');
    if (at == nullptr) return -1;
    long long fields[15] = {};
    int index = 2;  // the field after ')' is the third, the state
    for (const char* p = at + 2; *p != '\0' && index < 15; ++index) {
        fields[index] = std::strtoll(p, nullptr, 10);
        const char* space = std::strchr(p, ' ');
        if (space == nullptr) break;
        p = space + 1;
    }
    return fields[13] + fields[14];  // utime and stime, fields 14 and 15
}

double now() {
    struct timespec time;
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

struct Span {
    double seconds = 0;
    long long cpuNanoseconds = 0;
    long long cpuTicks = 0;
};

Span spanStart() {
    Span start;
    start.cpuNanoseconds = parentCpuNanoseconds();
    start.cpuTicks = parentCpuTicks();
    start.seconds = now();
    return start;
}

void writeResult(const Span& start, long long cycles) {
    double seconds = now() - start.seconds;
    long long cpuNanoseconds = parentCpuNanoseconds() - start.cpuNanoseconds;
    long long cpuTicks = parentCpuTicks() - start.cpuTicks;
    long long vmhwm = readProcField("status", "VmHWM");
    const char* path = std::getenv("MARVEK_BENCH_RESULT");
    if (path == nullptr || path[0] == '\0') return;
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) return;
    std::fprintf(file, "cycles %lld\nseconds %.6f\ncycle_us %.4f\ncpu_ns %lld\ncpu_ticks %lld\nvmhwm_kb %lld\n",
                 cycles, seconds, seconds * 1e6 / static_cast<double>(cycles), cpuNanoseconds, cpuTicks, vmhwm);
    std::fclose(file);
}

// --- relay latency ---------------------------------------------------------

using latency::Delays;
using latency::REPLY_FILE;
using latency::RoundScript;
using latency::Step;

bool replyIs(const char* expected) {
    int fd = open(REPLY_FILE, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[64];
    ssize_t length = read(fd, text, sizeof text - 1);
    close(fd);
    if (length < 0) return false;
    text[length] = '\0';
    return std::strcmp(text, expected) == 0;
}

void writeLatencyResult(const Span& start, Delays& toEngine, Delays& toReply) {
    long long cpuNanoseconds = parentCpuNanoseconds() - start.cpuNanoseconds;
    latency::writeFigures(std::getenv("MARVEK_BENCH_RESULT"), now() - start.seconds, cpuNanoseconds, toEngine, toReply);
}

int runLatency(long long warmup, long long rounds, bool usi) {
    const RoundScript& script = usi ? latency::USI_ROUNDS : latency::OLD_ENGINE_ROUNDS;
    const long long interval = numberFromEnvironment("MARVEK_BENCH_INTERVAL", 1000);
    // Spread over the interval, and over 10 ms at least, so that at
    // interval 0 the steps still fall at different points of the cycle.
    const double spread = static_cast<double>(std::max(interval, 10LL)) / 1000;
    rounds = std::min(rounds, latency::MAX_ROUNDS);
    int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0 || inotify_add_watch(watch, ".", IN_CLOSE_WRITE | IN_MOVED_TO) < 0) return 1;

    static Delays toEngine;
    static Delays toReply;
    unsigned int seed = 12345;
    auto pause = [&] { return now() + spread * (static_cast<double>(rand_r(&seed)) / RAND_MAX); };
    Step step = Step::Warmup;
    double due = 0;      // when the next step is taken (BeforeGuiLine, BeforeMove)
    double startedAt = 0;  // when the step being timed began
    long long round = 0;
    long long pings = 0;
    Span start;
    char input[4096];
    char line[64];
    std::size_t lineLength = 0;
    for (;;) {
        int timeoutMs = -1;
        if (step == Step::BeforeGuiLine || step == Step::BeforeMove) {
            timeoutMs = std::max(0, static_cast<int>((due - now()) * 1000));
        }
        struct pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {watch, POLLIN, 0}};
        poll(watched, 2, timeoutMs);
        if (watched[0].revents != 0) {
            ssize_t count = read(STDIN_FILENO, input, sizeof input);
            if (count <= 0) return 0;
            for (ssize_t i = 0; i < count; ++i) {
                if (input[i] != '\n') {
                    if (lineLength < sizeof line - 1) line[lineLength++] = input[i];
                    continue;
                }
                line[lineLength] = '\0';
                lineLength = 0;
                if (std::strcmp(line, "ping") == 0) {
                    writeAll(STDOUT_FILENO, PONG, sizeof PONG - 1);
                    if (step == Step::Warmup && ++pings >= warmup) {
                        start = spanStart();
                        step = Step::BeforeGuiLine;
                        due = pause();
                    }
                } else if (std::strcmp(line, "usi") == 0) {
                    writeAll(STDOUT_FILENO, latency::USIOK, sizeof latency::USIOK - 1);
                    replaceFile(COMMAND_FILE, "/NEW\n");
                    step = Step::AwaitReady;
                } else if (std::strcmp(line, "isready") == 0) {
                    writeAll(STDOUT_FILENO, latency::READYOK, sizeof latency::READYOK - 1);
                } else if (std::strcmp(line, "quit") == 0) {
                    return 0;
                } else if (step == Step::AwaitEngineLine &&
                           std::strncmp(line, script.engineGets[round % 2], std::strlen(script.engineGets[round % 2])) == 0) {
                    toEngine.values[toEngine.count++] = now() - startedAt;
                    step = Step::BeforeMove;
                    due = pause();
                }
            }
        }
        if (watched[1].revents != 0) {
            char events[4096];
            while (read(watch, events, sizeof events) > 0) {
            }
            if (step == Step::AwaitReady && replyIs("/READY\r\n")) {
                if (round == 0) start = spanStart();
                step = Step::BeforeGuiLine;
                due = pause();
            } else if (step == Step::AwaitReply && replyIs(script.replies[round % 2])) {
                toReply.values[toReply.count++] = now() - startedAt;
                if (++round == rounds) {
                    writeLatencyResult(start, toEngine, toReply);
                    replaceFile(COMMAND_FILE, "/EXIT\n");
                    step = Step::Done;
                } else if (usi && round % latency::USI_ROUNDS_PER_GAME == 0) {
                    replaceFile(COMMAND_FILE, "/NEW\n");
                    step = Step::AwaitReady;
                } else {
                    step = Step::BeforeGuiLine;
                    due = pause();
                }
            }
        }
        if (step == Step::BeforeGuiLine && now() >= due) {
            startedAt = now();
            replaceFile(COMMAND_FILE, script.guiLines[round % 2]);
            step = Step::AwaitEngineLine;
        } else if (step == Step::BeforeMove && now() >= due) {
            startedAt = now();
            writeAll(STDOUT_FILENO, script.engineMoves[round % 2], std::strlen(script.engineMoves[round % 2]));
            step = Step::AwaitReply;
        }
    }
}

}  // namespace

int main() {
    Mode mode = modeFromEnvironment();
    long long warmup = numberFromEnvironment("MARVEK_BENCH_WARMUP", 1000);
    long long cycles = numberFromEnvironment("MARVEK_BENCH_CYCLES", 100000);
    if (warmup < 1) warmup = 1;
    if (cycles < 1) cycles = 1;
    if (mode == Mode::Latency || mode == Mode::UsiLatency) return runLatency(warmup, cycles, mode == Mode::UsiLatency);

    if (mode == Mode::Playing) {
        // A record with the usual header and no end: scanned, never ending.
        int fd = open(GAME_RECORD, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            constexpr char HEADER[] = "N+\nN-\nPI\n+\n+7776FU\n-3334FU\n";
            writeAll(fd, HEADER, sizeof HEADER - 1);
            close(fd);
        }
        replaceFile(COMMAND_FILE, "/NEW\n");
    } else if (mode == Mode::Idle) {
        replaceFile(COMMAND_FILE, "+7776FU\n");
    }

    char input[4096];
    char line[64];
    std::size_t lineLength = 0;
    long long pings = 0;
    Span start;
    for (;;) {
        ssize_t count = read(STDIN_FILENO, input, sizeof input);
        if (count <= 0) return 0;
        for (ssize_t i = 0; i < count; ++i) {
            char c = input[i];
            if (c != '\n') {
                if (lineLength < sizeof line - 1) line[lineLength++] = c;
                continue;
            }
            line[lineLength] = '\0';
            lineLength = 0;
            if (std::strcmp(line, "ping") != 0) {
                // The bridge sent "new" after "/NEW": the GUI moves next.
                if (mode == Mode::Playing && std::strcmp(line, "new") == 0) replaceFile(COMMAND_FILE, "+7776FU\n");
                // The GUI's move arrived: answer it as Bonanza would.
                if (mode == Mode::Playing && std::strcmp(line, "7776FU") == 0) {
                    writeAll(STDOUT_FILENO, MOVE_ANSWER, sizeof MOVE_ANSWER - 1);
                }
                continue;
            }
            ++pings;
            if (mode != Mode::Floor && pings == warmup) start = spanStart();
            if (mode != Mode::Floor && pings == warmup + cycles) {
                writeResult(start, cycles);
                replaceFile(COMMAND_FILE, "/EXIT\n");
            }
            writeAll(STDOUT_FILENO, PONG, sizeof PONG - 1);
        }
    }
}
